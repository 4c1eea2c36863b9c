// Finding a user's calendars and address books from the URL they give: a collection
// itself, or a server, where the account's principal (current-user-principal, else by
// /.well-known/caldav and /.well-known/carddav, RFC 6764) names its calendar and address
// book homes (RFC 4791, RFC 6352), whose members are the collections.
#pragma once

#include <string>
#include <vector>

#include "kex/sync/dav_session.h"

namespace quince::kex {

struct FoundCollection {
  std::string url;   // without an account, ending in "/"
  CollectionKind kind = CollectionKind::kCalendar;
  std::string name;  // the display name, else the last part of the path
  std::vector<std::string> components;  // what a calendar takes: VEVENT, VTODO, VJOURNAL
};

// The collections at or under start, calendars first; a DavCode, with dav.Problem() saying
// why. An empty list with kDavOk: the server holds none for the account.
int DiscoverCollections(DavSession& dav, const DavUrl& start, std::vector<FoundCollection>* found);

}  // namespace quince::kex
