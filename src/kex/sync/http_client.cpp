// One conversation with a calendar server over libcurl.
//
// Layout: the handle; the headers of an answer; one request.
#include "kex/sync/http_client.h"

#include <curl/curl.h>

#include <cctype>
#include <cstdio>
#include <cstring>
#include <mutex>

#include "kex/sync/dav_url.h"

namespace quince::kex {
namespace {

// Sends single HTTP requests over a libcurl handle that is reused between calls. Setup must
// succeed before the first Send, because Send uses the handle without testing it. Each Send wipes
// the handle's options and sets them anew from the stored settings and the request; while the
// transfer runs, libcurl calls TakeBody and TakeHeader, which fill the caller's HttpResponse
// directly. The return value says whether an answer came at all, and its HTTP status is left for
// the caller to judge.
struct ListFree {
  void operator()(curl_slist* list) const { curl_slist_free_all(list); }
};

// libcurl delivers the body in pieces, hence append. Returning anything but the full byte count
// would make it abort the transfer.
std::size_t TakeBody(char* data, std::size_t size, std::size_t count, void* user) {
  static_cast<HttpResponse*>(user)->body.append(data, size * count);
  return size * count;
}

std::string Trimmed(std::string_view text) {
  while (!text.empty() && std::isspace(static_cast<unsigned char>(text.front()))) text.remove_prefix(1);
  while (!text.empty() && std::isspace(static_cast<unsigned char>(text.back()))) text.remove_suffix(1);
  return std::string(text);
}

// Headers of the last answer only: a redirect's or a 100's come first and are dropped.
std::size_t TakeHeader(char* data, std::size_t size, std::size_t count, void* user) {
  auto* response = static_cast<HttpResponse*>(user);
  const std::string_view line(data, size * count);
  // A status line opens a new block of headers, so whatever an earlier block left is cleared.
  // Without this, a redirect's Location would survive into a final answer that has none.
  if (line.rfind("HTTP/", 0) == 0) {
    response->etag.clear();
    response->location.clear();
    return size * count;
  }
  const std::size_t colon = line.find(':');
  // The blank line that ends the headers comes through here too and has no colon. It must still be
  // reported as taken in full.
  if (colon == std::string_view::npos) return size * count;
  std::string name(line.substr(0, colon));
  // Header names are case-insensitive, and HTTP/2 sends them in lower case. The value is left as
  // it is, since an ETag is compared exactly.
  for (char& c : name) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  if (name == "etag") response->etag = Trimmed(line.substr(colon + 1));
  if (name == "location") response->location = Trimmed(line.substr(colon + 1));
  return size * count;
}

bool IsWrite(const std::string& method) {
  // Lists the methods that only read, so an unfamiliar one counts as a write.
  return method != "GET" && method != "HEAD" && method != "PROPFIND" && method != "REPORT" &&
         method != "OPTIONS";
}

// The URL as messages show it: without any account.
std::string Shown(const std::string& url) {
  DavUrl parsed;
  std::string why;
  // A URL that cannot be parsed is replaced by fixed text instead of being echoed, as it might
  // contain an account.
  return ParseDavUrl(url, &parsed, &why) ? parsed.Text() : "(an unreadable URL)";
}

}  // namespace

struct HttpClient::Handle {
  CURL* curl = nullptr;
  ~Handle() {
    if (curl != nullptr) curl_easy_cleanup(curl);
  }
};

// Defined here and not in the header, because unique_ptr needs the complete Handle type to destroy
// it.
HttpClient::HttpClient() = default;
HttpClient::~HttpClient() = default;

bool HttpClient::Setup(const HttpSettings& settings, std::string* why) {
  // libcurl's global start runs once per process, however many clients there are. Its result is
  // static, so a later client sees an earlier failure as well.
  static std::once_flag started;
  static CURLcode global = CURLE_OK;
  std::call_once(started, [] { global = curl_global_init(CURL_GLOBAL_DEFAULT); });
  if (global != CURLE_OK) {
    *why = std::string("cannot start libcurl: ") + curl_easy_strerror(global);
    return false;
  }
  handle_ = std::make_unique<Handle>();
  handle_->curl = curl_easy_init();
  if (handle_->curl == nullptr) {
    *why = "cannot start libcurl";
    return false;
  }
  settings_ = settings;
  return true;
}

bool HttpClient::Send(const HttpRequest& request, HttpResponse* response) {
  *response = HttpResponse{};
  CURL* curl = handle_->curl;
  // Clears the options of the previous request, such as its body and headers, but keeps open
  // connections, which is how the next request to the server can reuse one.
  curl_easy_reset(curl);
  char problem[CURL_ERROR_SIZE] = "";
  curl_easy_setopt(curl, CURLOPT_ERRORBUFFER, problem);
  curl_easy_setopt(curl, CURLOPT_URL, request.url.c_str());
  // Sets the method's name on the wire, also for requests that POSTFIELDS below would otherwise
  // turn into a POST.
  curl_easy_setopt(curl, CURLOPT_CUSTOMREQUEST, request.method.c_str());
  curl_easy_setopt(curl, CURLOPT_NOSIGNAL, 1L);
  curl_easy_setopt(curl, CURLOPT_PROTOCOLS_STR, "http,https");
  const bool secure = request.url.rfind("https:", 0) == 0;
  // The scheme of the first URL decides for the whole chain of redirects.
  curl_easy_setopt(curl, CURLOPT_REDIR_PROTOCOLS_STR, secure ? "https" : "http,https");
  curl_easy_setopt(curl, CURLOPT_FOLLOWLOCATION, request.followRedirects ? 1L : 0L);
  curl_easy_setopt(curl, CURLOPT_MAXREDIRS, 5L);
  // Never verified less: a calendar's password and contents travel this way.
  curl_easy_setopt(curl, CURLOPT_SSL_VERIFYPEER, 1L);
  curl_easy_setopt(curl, CURLOPT_SSL_VERIFYHOST, 2L);
  if (!settings_.caFile.empty()) curl_easy_setopt(curl, CURLOPT_CAINFO, settings_.caFile.c_str());
  curl_easy_setopt(curl, CURLOPT_CONNECTTIMEOUT, settings_.connectSeconds);
  curl_easy_setopt(curl, CURLOPT_LOW_SPEED_LIMIT, 1L);
  // Together with the limit of 1 byte per second this ends a transfer that stands still for
  // stallSeconds. There is no limit on the total time, so a large but moving answer may take as
  // long as it needs.
  curl_easy_setopt(curl, CURLOPT_LOW_SPEED_TIME, settings_.stallSeconds);
  curl_easy_setopt(curl, CURLOPT_HTTPAUTH, static_cast<long>(CURLAUTH_BASIC));
  if (!settings_.password.empty()) {
    curl_easy_setopt(curl, CURLOPT_USERNAME, settings_.user.c_str());
    curl_easy_setopt(curl, CURLOPT_PASSWORD, settings_.password.c_str());
  } else {
    // Reached only without a stored password. If a user is set too, libcurl looks for the netrc
    // entry with that login, which matters when a host has several.
    curl_easy_setopt(curl, CURLOPT_NETRC, static_cast<long>(CURL_NETRC_OPTIONAL));
    if (!settings_.user.empty()) curl_easy_setopt(curl, CURLOPT_USERNAME, settings_.user.c_str());
  }
  curl_easy_setopt(curl, CURLOPT_UNRESTRICTED_AUTH, 0L);
  curl_easy_setopt(curl, CURLOPT_USERAGENT, "QuinceWeb-kexnote/" QUINCE_VERSION);
  std::unique_ptr<curl_slist, ListFree> headers;
  // Appending returns the head of the list, so ownership is released for the call and taken back
  // from its result. libcurl does not copy the list: headers has to live until the transfer is
  // over.
  for (const std::string& header : request.headers)
    headers.reset(curl_slist_append(headers.release(), header.c_str()));
  // No "Expect: 100-continue" round trip before a body.
  headers.reset(curl_slist_append(headers.release(), "Expect:"));
  curl_easy_setopt(curl, CURLOPT_HTTPHEADER, headers.get());
  // These methods get a body even when it is empty, so that a length of 0 is sent. libcurl adds a
  // form content type of its own unless request.headers names another.
  if (!request.body.empty() || IsWrite(request.method) || request.method == "PROPFIND" ||
      request.method == "REPORT") {
    // The body is not copied, so request must stay unchanged during the transfer. The explicit
    // size lets it contain zero bytes.
    curl_easy_setopt(curl, CURLOPT_POSTFIELDS, request.body.data());
    curl_easy_setopt(curl, CURLOPT_POSTFIELDSIZE_LARGE,
                     static_cast<curl_off_t>(request.body.size()));
  }
  curl_easy_setopt(curl, CURLOPT_WRITEFUNCTION, TakeBody);
  curl_easy_setopt(curl, CURLOPT_WRITEDATA, response);
  curl_easy_setopt(curl, CURLOPT_HEADERFUNCTION, TakeHeader);
  curl_easy_setopt(curl, CURLOPT_HEADERDATA, response);

  // Counted before the transfer, so failed attempts are included; followed redirects are not
  // counted separately.
  ++requests_;
  if (IsWrite(request.method)) ++writes_;
  const CURLcode code = curl_easy_perform(curl);
  // Only a failed transfer lands here. A 404 or 500 is an answer and makes Send return true.
  if (code != CURLE_OK) {
    // The buffer has the more detailed text but may be left empty, in which case the general text
    // for the code is used. status stays 0, though body may already hold part of an answer.
    response->error = problem[0] != '\0' ? problem : curl_easy_strerror(code);
    response->tlsRefused = code == CURLE_PEER_FAILED_VERIFICATION || code == CURLE_SSL_CACERT_BADFILE ||
                           code == CURLE_SSL_CERTPROBLEM;
    if (settings_.trace)
      std::fprintf(stderr, "%s %s: %s\n", request.method.c_str(), Shown(request.url).c_str(),
                   response->error.c_str());
    return false;
  }
  curl_easy_getinfo(curl, CURLINFO_RESPONSE_CODE, &response->status);
  char* effective = nullptr;
  // The string belongs to the handle, so it is copied into the response before the handle is used
  // again.
  if (curl_easy_getinfo(curl, CURLINFO_EFFECTIVE_URL, &effective) == CURLE_OK && effective != nullptr)
    response->finalUrl = effective;
  if (settings_.trace)
    std::fprintf(stderr, "%s %s %ld\n", request.method.c_str(), Shown(request.url).c_str(),
                 response->status);
  return true;
}

}  // namespace quince::kex
