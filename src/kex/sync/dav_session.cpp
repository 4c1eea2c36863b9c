// The DAV requests of a sync.
//
// Layout: bodies of the requests; the exchange and its codes; the requests.
#include "kex/sync/dav_session.h"

#include "kex/sync/netrc_account.h"

namespace quince::kex {
namespace {

// Turns each step of a sync into one HTTP request and its answer into a DavCode. The request
// methods build headers and body and pass them to Exchange, which sends them and lets Classify
// judge the status; the methods that list or fetch members then parse the body into a Multistatus.
// Paths come in decoded and are encoded only when a URL or href is written. problem_ and
// redirected_ describe the latest exchange alone, so they must be read before the next request.
constexpr const char kNamespaces[] =
    " xmlns:d=\"DAV:\" xmlns:c=\"urn:ietf:params:xml:ns:caldav\""
    " xmlns:a=\"urn:ietf:params:xml:ns:carddav\" xmlns:cs=\"http://calendarserver.org/ns/\"";

// Names are written as they come, so each needs a prefix that kNamespaces declares: d, c, a or cs.
std::string PropList(const std::vector<const char*>& props) {
  std::string text = "<d:prop>";
  for (const char* prop : props) text += std::string("<") + prop + "/>";
  return text + "</d:prop>";
}

std::string Head() { return "<?xml version=\"1.0\" encoding=\"utf-8\"?>\n"; }

const char* ContentType(CollectionKind kind) {
  return kind == CollectionKind::kCalendar ? "Content-Type: text/calendar; charset=utf-8"
                                           : "Content-Type: text/vcard; charset=utf-8";
}

std::string StatusText(long status) {
  switch (status) {
    case 401: return "401 Unauthorized";
    case 403: return "403 Forbidden";
    case 404: return "404 Not Found";
    case 405: return "405 Method Not Allowed";
    case 409: return "409 Conflict";
    case 412: return "412 Precondition Failed";
    case 415: return "415 Unsupported Media Type";
    case 500: return "500 Internal Server Error";
    case 507: return "507 Insufficient Storage";
    default: return std::to_string(status);
  }
}

}  // namespace

// account_ serves the messages only; http_ gets the settings as they came. The first source that
// is not empty wins: the user of the settings, the user of the URL, then the netrc login for this
// host.
bool DavSession::Open(const DavUrl& server, const HttpSettings& settings, std::string* why) {
  server_ = server;
  account_ = !settings.user.empty() ? settings.user : server.user;
  if (account_.empty()) account_ = NetrcLogin(NetrcPath(), server.host);
  return http_.Setup(settings, why);
}

std::string DavSession::AccountText() const {
  return account_.empty() ? "no account (there is no entry for " + server_.host + " in ~/.netrc)"
                          : "the account " + account_;
}

int DavSession::Classify(const HttpResponse& response, const char* what, const std::string& path) {
  const long status = response.status;
  // Every 2xx is a success, so 201, 204 and 207 all give kDavOk and leave problem_ empty.
  if (status >= 200 && status <= 299) return kDavOk;
  const std::string where = server_.At(path);
  if (status == 401 || status == 403) {
    problem_ = "the server " + server_.Server() + " refused " + AccountText() + " (" +
               StatusText(status) + " for " + what + " " + where + ")";
    return kDavRefused;
  }
  problem_ = StatusText(status) + " for " + what + " " + where;
  // 410 is treated like 404, since the object is gone either way.
  if (status == 404 || status == 410) return kDavNotFound;
  if (status == 412) return kDavPrecondition;
  return kDavFailed;
}

int DavSession::Exchange(const HttpRequest& request, HttpResponse* response, const char* what,
                         const std::string& path) {
  // Cleared first, so that a request that succeeds does not show the problem or the redirect of
  // the one before.
  problem_.clear();
  redirected_.clear();
  if (!http_.Send(request, response)) {
    problem_ = response->tlsRefused
                   ? "the certificate of " + server_.Server() + " is not trusted (" +
                         response->error + "); --ca FILE names a private authority"
                   : "cannot reach " + server_.Server() + ": " + response->error;
    return kDavGone;
  }
  if (!response->finalUrl.empty()) {
    DavUrl final;
    std::string why;
    // redirected_ is a bare path and would lose the name of another host, so only a final URL on
    // the same origin is kept. It is set before the status is judged and is therefore there for an
    // error status as well.
    if (ParseDavUrl(response->finalUrl, &final, &why) && final.Origin() == server_.Origin())
      redirected_ = final.path;
  }
  return Classify(*response, what, path);
}

int DavSession::Properties(const std::string& path, int depth,
                           const std::vector<const char*>& props, Multistatus* out,
                           bool followRedirects) {
  HttpRequest request;
  request.method = "PROPFIND";
  request.url = server_.At(path);
  request.headers = {"Depth: " + std::to_string(depth), "Content-Type: application/xml; charset=utf-8"};
  request.body = Head() + "<d:propfind" + kNamespaces + ">" + PropList(props) + "</d:propfind>";
  request.followRedirects = followRedirects;
  HttpResponse response;
  if (int code = Exchange(request, &response, "PROPFIND", path); code != kDavOk) return code;
  std::string why;
  // A success status is not enough: a body that cannot be read as a multistatus gives kDavFailed,
  // with the parser's reason in problem_.
  if (!ReadMultistatus(response.body, out, &why)) {
    problem_ = "PROPFIND " + server_.At(path) + ": " + why;
    return kDavFailed;
  }
  return kDavOk;
}

int DavSession::SyncCollection(const std::string& collection, const std::string& token,
                               Multistatus* out) {
  HttpRequest request;
  request.method = "REPORT";
  request.url = server_.At(collection);
  request.headers = {"Depth: 1", "Content-Type: application/xml; charset=utf-8"};
  // Only the ETags are asked for, which keeps the answer small; Multiget fetches the data. The
  // token is the server's own text and may hold any character, so it is escaped for XML.
  request.body = Head() + "<d:sync-collection" + kNamespaces + "><d:sync-token>" +
                 XmlEscaped(token) + "</d:sync-token><d:sync-level>1</d:sync-level>" +
                 PropList({"d:getetag"}) + "</d:sync-collection>";
  HttpResponse response;
  const int code = Exchange(request, &response, "REPORT sync-collection", collection);
  if (code != kDavOk) {
    // An old token: the server forgot it (RFC 6578, 3.2), 403 or 409 with this condition.
    if ((response.status == 403 || response.status == 409 || response.status == 400) &&
        DavErrorCondition(response.body) == "valid-sync-token")
      return kDavTokenExpired;
    return code;
  }
  std::string why;
  if (!ReadMultistatus(response.body, out, &why)) {
    problem_ = "REPORT " + server_.At(collection) + ": " + why;
    return kDavFailed;
  }
  return kDavOk;
}

int DavSession::Multiget(const std::string& collection, CollectionKind kind,
                         const std::vector<std::string>& paths, Multistatus* out) {
  const bool calendar = kind == CollectionKind::kCalendar;
  HttpRequest request;
  request.method = "REPORT";
  request.url = server_.At(collection);
  request.headers = {"Depth: 1", "Content-Type: application/xml; charset=utf-8"};
  std::string body = Head() + (calendar ? "<c:calendar-multiget" : "<a:addressbook-multiget") +
                     kNamespaces + ">" +
                     PropList({"d:getetag", calendar ? "c:calendar-data" : "a:address-data"});
  // Two escapes, in this order: PercentEncodePath keeps the & of a name, which XML does not allow
  // bare. "/cal/a&b c" becomes "/cal/a&b%20c", and XmlEscaped then deals with the &.
  for (const std::string& path : paths)
    body += "<d:href>" + XmlEscaped(PercentEncodePath(path)) + "</d:href>";
  body += calendar ? "</c:calendar-multiget>" : "</a:addressbook-multiget>";
  request.body = std::move(body);
  HttpResponse response;
  if (int code = Exchange(request, &response, "REPORT multiget", collection); code != kDavOk)
    return code;
  std::string why;
  if (!ReadMultistatus(response.body, out, &why)) {
    problem_ = "REPORT " + server_.At(collection) + ": " + why;
    return kDavFailed;
  }
  return kDavOk;
}

int DavSession::Get(const std::string& path, std::string* body, std::string* etag) {
  HttpRequest request;
  request.method = "GET";
  request.url = server_.At(path);
  HttpResponse response;
  // On a failure body and etag are left as the caller had them.
  if (int code = Exchange(request, &response, "GET", path); code != kDavOk) return code;
  *body = std::move(response.body);
  *etag = response.etag;
  return kDavOk;
}

int DavSession::Put(const std::string& path, CollectionKind kind, const std::string& body,
                    const std::string& etag, std::string* newEtag) {
  HttpRequest request;
  request.method = "PUT";
  request.url = server_.At(path);
  // The condition protects a change made by another client: with an ETag the PUT replaces that
  // version only, without one it creates only. Where the condition does not hold, the server
  // answers 412, which becomes kDavPrecondition.
  request.headers = {ContentType(kind), etag.empty() ? "If-None-Match: *" : "If-Match: " + etag};
  request.body = body;
  HttpResponse response;
  // newEtag is written whatever the code is, so the code must be looked at first.
  const int code = Exchange(request, &response, "PUT", path);
  // A weak ETag says nothing of the bytes stored (RFC 4791, 5.3.4): the next listing tells.
  *newEtag = response.etag.rfind("W/", 0) == 0 ? std::string() : response.etag;
  return code;
}

int DavSession::Delete(const std::string& path, const std::string& etag) {
  HttpRequest request;
  request.method = "DELETE";
  request.url = server_.At(path);
  // If the object has changed since that ETag, the server answers 412 and keeps it.
  if (!etag.empty()) request.headers = {"If-Match: " + etag};
  HttpResponse response;
  return Exchange(request, &response, "DELETE", path);
}

}  // namespace quince::kex
