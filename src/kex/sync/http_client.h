// One conversation with a calendar server over HTTP, through libcurl: a request and its
// answer at a time, on one connection kept open between them.
//
// Security: TLS is always verified (the system's authorities, or the one file --ca names);
// the password comes from ~/.netrc, which libcurl reads itself, or from the desktop's secret
// store (handed in as Credentials), never from a command line; it is sent only to the
// server the URL names (a redirect to another host goes without it) and never shown. A
// redirect from https never leads to http.
//
// libcurl stays inside http_client.cpp.
#pragma once

#include <memory>
#include <string>
#include <vector>

namespace quince::kex {

struct HttpRequest {
  std::string method;  // GET, PUT, DELETE, PROPFIND, REPORT ...
  std::string url;
  std::vector<std::string> headers;  // "Name: value"
  std::string body;
  bool followRedirects = false;  // discovery follows /.well-known/ to where it leads
};

struct HttpResponse {
  long status = 0;
  std::string body;
  std::string etag;         // the ETag header, as sent (quotes kept)
  std::string location;     // Location, for a redirect
  std::string finalUrl;     // where the request ended after redirects
  std::string error;        // why no answer came (status 0)
  bool tlsRefused = false;  // the server's certificate was not trusted
};

struct HttpSettings {
  std::string caFile;      // a private authority's certificate (PEM); empty: the system's
  std::string user;        // the account, when known from the URL or the secret store
  std::string password;    // only from the secret store; empty: ~/.netrc
  long connectSeconds = 10;
  long stallSeconds = 30;  // a server that sends nothing for this long has gone
  bool trace = false;      // each request's method, URL (no account) and status on stderr
};

class HttpClient {
 public:
  HttpClient();
  ~HttpClient();
  HttpClient(const HttpClient&) = delete;
  HttpClient& operator=(const HttpClient&) = delete;

  // false (with why) when libcurl cannot be set up.
  bool Setup(const HttpSettings& settings, std::string* why);
  // Sends the request and waits for the whole answer. true when an answer came (of any
  // status); false with response->error when none did.
  bool Send(const HttpRequest& request, HttpResponse* response);
  // Requests sent so far, and of them those that may change what the server holds.
  int Requests() const { return requests_; }
  int Writes() const { return writes_; }

 private:
  struct Handle;
  std::unique_ptr<Handle> handle_;
  HttpSettings settings_;
  int requests_ = 0;
  int writes_ = 0;
};

}  // namespace quince::kex
