// Addresses of a calendar server.
#include "kex/sync/dav_url.h"

#include <cctype>

namespace quince::kex {
namespace {

// Reads the URL of a server into its parts and writes addresses back from them. ParseDavUrl
// splits, checks and normalises the text, so that different spellings of one server give the same
// Origin, by which ResolveHref turns away hrefs of other servers. In between, paths are held
// decoded and without dot segments. Encoding belongs at the way out, in At, and must happen once:
// a second pass would turn each % into %25.
std::string Lower(std::string_view text) {
  std::string out(text);
  for (char& c : out) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return out;
}

int HexDigit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

// The / is kept, so a whole path can be encoded at once. The characters %, ? and # are not: a name
// "50%?" is sent as "50%25%3F" and cannot start a query.
bool KeptInPath(unsigned char c) {
  return std::isalnum(c) || std::string_view("-._~/@:!$&'()*+,;=").find(static_cast<char>(c)) !=
                                std::string_view::npos;
}

// "/a/b/../c/./d" as "/a/c/d": a relative href may climb.
std::string RemoveDotSegments(std::string_view path) {
  std::string out;
  std::size_t at = 0;
  while (at < path.size()) {
    // The search starts behind the segment's own slash; from at itself it would find that slash
    // again and the loop would not advance.
    std::size_t slash = path.find('/', at + 1);
    if (slash == std::string_view::npos) slash = path.size();
    std::string_view segment = path.substr(at, slash - at);  // "/name"
    if (segment == "/..") {
      const std::size_t last = out.rfind('/');
      // Drops the last segment kept: "/a/b" becomes "/a". At the root there is nothing to drop, so
      // "/../x" gives "/x".
      out.erase(last == std::string::npos ? 0 : last);
      // A path that ends in a dot segment names a directory and keeps a final slash: "/a/b/.."
      // gives "/a/".
      if (slash == path.size()) out += '/';
    } else if (segment == "/.") {
      if (slash == path.size()) out += '/';
    } else {
      out += segment;
    }
    at = slash;
  }
  return out.empty() ? "/" : out;
}

}  // namespace

std::string PercentDecode(std::string_view text, bool* ok) {
  *ok = true;
  std::string out;
  out.reserve(text.size());
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (text[i] != '%') {
      out += text[i];
      continue;
    }
    // An escape cut off by the end of the text, such as "%2", counts as bad, and one bad escape
    // rejects the whole text.
    const int high = i + 2 < text.size() ? HexDigit(text[i + 1]) : -1;
    const int low = i + 2 < text.size() ? HexDigit(text[i + 2]) : -1;
    if (high < 0 || low < 0) {
      *ok = false;
      return {};
    }
    out += static_cast<char>(high * 16 + low);
    i += 2;
  }
  return out;
}

std::string PercentEncodePath(std::string_view decoded) {
  static const char kHex[] = "0123456789ABCDEF";
  std::string out;
  out.reserve(decoded.size());
  for (char c : decoded) {
    const auto byte = static_cast<unsigned char>(c);
    if (KeptInPath(byte)) {
      out += c;
    } else {
      out += '%';
      out += kHex[byte >> 4];
      out += kHex[byte & 15];
    }
  }
  return out;
}

std::string DavUrl::Origin() const {
  return scheme + "://" + host + (port.empty() ? "" : ":" + port);
}

std::string DavUrl::At(std::string_view decodedPath) const {
  return Origin() + PercentEncodePath(decodedPath);
}

std::string DavUrl::Server() const { return host + (port.empty() ? "" : ":" + port); }

bool DavUrl::IsLoopback() const {
  // ParseDavUrl keeps the brackets of an IPv6 host and puts the host in lower case, which these
  // comparisons count on.
  return host == "localhost" || host == "[::1]" || host.rfind("127.", 0) == 0;
}

// For https, the rest "ann@Cal:443/x/../home/" gives the user "ann", the host "cal", no port and
// the path "/home/". On false, url may be partly filled.
bool ParseDavUrl(std::string_view text, DavUrl* url, std::string* why) {
  *url = DavUrl{};
  const std::size_t colon = text.find("://");
  if (colon == std::string_view::npos) {
    *why = "not an http:// or https:// URL";
    return false;
  }
  url->scheme = Lower(text.substr(0, colon));
  if (url->scheme != "http" && url->scheme != "https") {
    *why = "not an http:// or https:// URL";
    return false;
  }
  std::string_view rest = text.substr(colon + 3);
  // Looked for before decoding, so an escaped %3F passes as part of a name.
  if (rest.find_first_of("?#") != std::string_view::npos) {
    *why = "a calendar's URL has no query or fragment";
    return false;
  }
  const std::size_t slash = rest.find('/');
  std::string_view authority = rest.substr(0, slash);
  const std::string_view path = slash == std::string_view::npos ? "/" : rest.substr(slash);
  // The last @ ends the account, so one inside a user name stays with it. Of a password only its
  // presence is recorded.
  const std::size_t at = authority.rfind('@');
  bool ok = true;
  if (at != std::string_view::npos) {
    std::string_view account = authority.substr(0, at);
    const std::size_t secret = account.find(':');
    url->hasPassword = secret != std::string_view::npos;
    url->user = PercentDecode(account.substr(0, secret), &ok);
    authority.remove_prefix(at + 1);
  }
  std::string_view host = authority;
  // The colons inside the brackets belong to the address, so a port is looked for only behind the
  // ].
  if (!host.empty() && host.front() == '[') {
    const std::size_t close = host.find(']');
    if (close == std::string_view::npos) {
      *why = "the host's address is not closed with ]";
      return false;
    }
    if (close + 1 < host.size()) {
      if (host[close + 1] != ':') {
        *why = "cannot read the host";
        return false;
      }
      url->port = std::string(host.substr(close + 2));
    }
    host = host.substr(0, close + 1);
  } else if (const std::size_t portColon = host.rfind(':'); portColon != std::string_view::npos) {
    url->port = std::string(host.substr(portColon + 1));
    host = host.substr(0, portColon);
  }
  for (char c : url->port) {
    if (!std::isdigit(static_cast<unsigned char>(c))) {
      *why = "the port is not a number";
      return false;
    }
  }
  if (host.empty()) {
    *why = "the URL names no host";
    return false;
  }
  url->host = Lower(host);
  // The scheme's own port is no port: one server, one origin.
  if ((url->scheme == "https" && url->port == "443") || (url->scheme == "http" && url->port == "80"))
    url->port.clear();
  // Decoded first, so that dots written as %2E%2E are removed as well.
  url->path = RemoveDotSegments(PercentDecode(path, &ok));
  if (!ok) {
    *why = "the URL holds a % that is no escape";
    return false;
  }
  return true;
}

// An empty result means that the href cannot be read or lies on another origin. A relative one
// replaces what follows the last slash of the base: "a.ics" on "/cal/work/" gives
// "/cal/work/a.ics", but on "/cal/work" it gives "/cal/a.ics".
std::string ResolveHref(const DavUrl& base, std::string_view href) {
  if (href.find("://") != std::string_view::npos) {
    DavUrl other;
    std::string why;
    if (!ParseDavUrl(href, &other, &why)) return {};
    if (other.host != base.host || other.Origin() != base.Origin()) return {};
    return other.path;
  }
  bool ok = true;
  std::string decoded = PercentDecode(href, &ok);
  if (!ok || decoded.empty()) return {};
  if (decoded.front() == '/') return RemoveDotSegments(decoded);
  const std::size_t last = base.path.rfind('/');
  return RemoveDotSegments(base.path.substr(0, last + 1) + decoded);
}

// Adds the final slash that ResolveHref needs to keep the collection's own name.
std::string CollectionPath(std::string path) {
  if (path.empty() || path.back() != '/') path += '/';
  return path;
}

}  // namespace quince::kex
