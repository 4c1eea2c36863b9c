// The WebDAV, CalDAV and CardDAV requests of a sync, on one server: properties (PROPFIND),
// the changes since a token (sync-collection, RFC 6578), objects by href (calendar- and
// addressbook-multiget), and an object's GET, conditional PUT and DELETE.
//
// Every answer becomes one of the codes below and a one-line text that names the server,
// and for a refusal the account, never a password.
#pragma once

#include <string>
#include <vector>

#include "kex/sync/dav_url.h"
#include "kex/sync/dav_xml.h"
#include "kex/sync/http_client.h"

namespace quince::kex {

enum DavCode : int {
  kDavOk = 0,
  kDavRefused = 1,       // 401 or 403: the account may not
  kDavNotFound = 2,      // 404 or 410
  kDavPrecondition = 3,  // 412: the object is not as the condition said
  kDavGone = 4,          // no answer: the server cannot be reached, or went away
  kDavFailed = 5,        // another status, or an answer that cannot be read
  kDavTokenExpired = 6,  // the sync token is no longer valid: list the collection again
};

// What a collection holds: its kind decides the multiget and the content type.
enum class CollectionKind { kCalendar = 1, kAddressBook = 2 };

class DavSession {
 public:
  // The server of the URL, with the account known for it (from the URL, the secret store's
  // user or ~/.netrc) for messages.
  bool Open(const DavUrl& server, const HttpSettings& settings, std::string* why);

  // PROPFIND of the named properties (elements with their namespace prefix: d: DAV, c:
  // CalDAV, a: CardDAV, cs: the collection tag's) at depth 0 or 1.
  int Properties(const std::string& path, int depth, const std::vector<const char*>& props,
                 Multistatus* out, bool followRedirects = false);
  // The members changed and gone since token ("" for all of them), with their ETags.
  int SyncCollection(const std::string& collection, const std::string& token, Multistatus* out);
  // The ETag and data of each member path (decoded).
  int Multiget(const std::string& collection, CollectionKind kind,
               const std::vector<std::string>& paths, Multistatus* out);
  int Get(const std::string& path, std::string* body, std::string* etag);
  // Puts an object: over the version with etag, or (etag empty) only where none exists.
  // newEtag: the server's ETag of what it stored, empty when it gave none.
  int Put(const std::string& path, CollectionKind kind, const std::string& body,
          const std::string& etag, std::string* newEtag);
  // Deletes an object of that version (etag empty: whatever version).
  int Delete(const std::string& path, const std::string& etag);

  const std::string& Problem() const { return problem_; }
  const DavUrl& Server() const { return server_; }
  // The account for messages: "the account ann", or "no account" when none is known.
  std::string AccountText() const;
  // Where the last request was redirected to (discovery), decoded path.
  const std::string& RedirectedPath() const { return redirected_; }
  int Requests() const { return http_.Requests(); }
  int Writes() const { return http_.Writes(); }

 private:
  int Exchange(const HttpRequest& request, HttpResponse* response, const char* what,
               const std::string& path);
  int Classify(const HttpResponse& response, const char* what, const std::string& path);

  DavUrl server_;
  std::string account_;
  HttpClient http_;
  std::string problem_;
  std::string redirected_;
};

}  // namespace quince::kex
