// Addresses of a calendar server: the parts of an http(s) URL that a sync needs, hrefs of
// a server's answers resolved against the request's URL, and the percent escapes of a path.
//
// Paths are kept decoded (as text), so that "/ann/a%40b.ics" and "/ann/a@b.ics" are one
// object, and encoded again when a URL is made of them.
#pragma once

#include <string>
#include <string_view>

namespace quince::kex {

struct DavUrl {
  std::string scheme;  // "http" or "https", lower case
  std::string user;    // the account named in the URL (user@host), decoded; often empty
  std::string host;    // as written, lower case ([::1] keeps its brackets)
  std::string port;    // empty: the scheme's own
  std::string path;    // decoded, never empty ("/")
  bool hasPassword = false;  // user:password@ was written: refused by every caller

  // scheme://host[:port], without the account.
  std::string Origin() const;
  // The URL of a decoded path on this server, without the account.
  std::string At(std::string_view decodedPath) const;
  // The URL itself, without the account: what messages show.
  std::string Text() const { return At(path); }
  // host[:port], for messages.
  std::string Server() const;
  bool IsLoopback() const;
};

// Reads an http:// or https:// URL. false with why for anything else (no scheme, another
// scheme, no host, a query or fragment, an escape that is no escape).
bool ParseDavUrl(std::string_view text, DavUrl* url, std::string* why);

// The decoded path an href of a server's answer names, relative to base (the URL that was
// asked): an absolute URL on the same server, an absolute path, or a relative reference.
// Empty when the href names another server or cannot be read.
std::string ResolveHref(const DavUrl& base, std::string_view href);

// A collection's path always ends with "/", so that its members resolve beneath it.
std::string CollectionPath(std::string path);

std::string PercentDecode(std::string_view text, bool* ok);
// Every byte outside the unreserved set and "/", "@", ":", "!", "$", "&", "'", "(", ")",
// "*", "+", ",", ";", "=" as %XX.
std::string PercentEncodePath(std::string_view decoded);

}  // namespace quince::kex
