// Finding calendars and address books.
//
// Layout: one collection from its properties; the homes of a principal; the walk from the
// URL given.
#include "kex/sync/discovery.h"

#include <algorithm>
#include <set>

namespace quince::kex {
namespace {

// Finds calendars and address books by asking a server step by step, from the URL given towards
// the homes of its user. DiscoverCollections queries the start path first and is done if that is a
// collection itself; otherwise it looks for a principal, gathers the homes and lists their
// members. AddIfCollection filters the resources on the way, with one set of seen paths shared by
// all steps so that nothing is listed twice. A refused or gone code ends the walk at once, while
// other failures only skip the step they hit.
const std::vector<const char*> kCollectionProps = {
    "d:resourcetype", "d:displayname", "c:supported-calendar-component-set"};
const std::vector<const char*> kStartProps = {
    "d:resourcetype",         "d:displayname",          "c:supported-calendar-component-set",
    "d:current-user-principal", "c:calendar-home-set", "a:addressbook-home-set"};
const std::vector<const char*> kHomeProps = {"c:calendar-home-set", "a:addressbook-home-set"};

std::string LastPart(const std::string& path) {
  std::string trimmed = path;
  while (trimmed.size() > 1 && trimmed.back() == '/') trimmed.pop_back();
  // For "/ann/work/" the trailing slash is dropped first, then the text after the last slash is
  // taken: "work". Without the trimming the name would be empty.
  const std::size_t slash = trimmed.rfind('/');
  return slash == std::string::npos ? trimmed : trimmed.substr(slash + 1);
}

// A calendar that takes none of the components a note can be is no place for notes.
bool TakesNotes(const DavResource& resource) {
  // The property is optional in CalDAV, and a calendar without it accepts every component type, so
  // an empty list means yes.
  if (resource.components.empty()) return true;
  for (const std::string& name : resource.components)
    if (name == "VEVENT" || name == "VTODO" || name == "VJOURNAL") return true;
  return false;
}

void AddIfCollection(const DavUrl& server, const DavResource& resource,
                     std::vector<FoundCollection>* found, std::set<std::string>* seen) {
  if (!resource.calendar && !resource.addressBook) return;
  if (resource.calendar && !TakesNotes(resource)) return;
  const std::string path = CollectionPath(ResolveHref(server, resource.href));
  // The root is never listed as a collection. insert reports false for a path already seen, which
  // happens when a start URL and a home, or two homes, lead to the same place.
  if (path == "/" || !seen->insert(path).second) return;
  FoundCollection collection;
  collection.url = server.At(path);
  // A resource marked as both counts as a calendar.
  collection.kind = resource.calendar ? CollectionKind::kCalendar : CollectionKind::kAddressBook;
  collection.name = resource.displayName.empty() ? LastPart(path) : resource.displayName;
  collection.components = resource.components;
  found->push_back(collection);
}

}  // namespace

int DiscoverCollections(DavSession& dav, const DavUrl& start, std::vector<FoundCollection>* found) {
  found->clear();
  std::set<std::string> seen;
  const DavUrl& server = dav.Server();
  Multistatus answer;
  // Depth 0 asks about the start path alone, not its members. All the start properties go into one
  // request, so a server that answers them fully saves the later lookups.
  int code = dav.Properties(start.path, 0, kStartProps, &answer);
  if (code == kDavRefused || code == kDavGone) return code;
  std::string principal;
  std::vector<std::string> homes;
  if (code == kDavOk) {
    for (const DavResource& resource : answer.resources) {
      AddIfCollection(server, resource, found, &seen);
      if (!resource.principal.empty()) principal = ResolveHref(server, resource.principal);
      for (const auto* list : {&resource.calendarHomes, &resource.addressHomes})
        for (const std::string& href : *list) homes.push_back(ResolveHref(server, href));
    }
    if (!found->empty()) return kDavOk;  // the URL is a collection
  }
  // A server's root may not say who the user is; its well-known addresses lead there.
  for (const char* known : {"/.well-known/caldav", "/.well-known/carddav"}) {
    // Once a principal is known, from the start URL or the first well-known address, no further
    // address is asked.
    if (!principal.empty()) break;
    Multistatus led;
    code = dav.Properties(known, 0, {"d:current-user-principal"}, &led, true);
    if (code == kDavRefused || code == kDavGone) return code;
    if (code != kDavOk) continue;
    for (const DavResource& resource : led.resources)
      if (!resource.principal.empty()) principal = ResolveHref(server, resource.principal);
  }
  if (!principal.empty()) {
    Multistatus own;
    code = dav.Properties(principal, 0, kHomeProps, &own);
    if (code == kDavRefused || code == kDavGone) return code;
    // Other failures here are not fatal: homes named by the start URL, and the start path itself,
    // are still tried below.
    if (code == kDavOk)
      for (const DavResource& resource : own.resources)
        for (const auto* list : {&resource.calendarHomes, &resource.addressHomes})
          for (const std::string& href : *list) homes.push_back(ResolveHref(server, href));
  }
  // The URL itself may be a home: its members are looked at too.
  homes.push_back(start.path);
  std::set<std::string> asked;
  for (const std::string& home : homes) {
    // ResolveHref gives an empty path for an href on another server, which is skipped. Comparing
    // in collection form makes "/ann" and "/ann/" one home, so it is asked once.
    if (home.empty() || !asked.insert(CollectionPath(home)).second) continue;
    Multistatus members;
    // Depth 1 returns the home itself along with its members; AddIfCollection drops it unless it
    // is a calendar or address book.
    code = dav.Properties(CollectionPath(home), 1, kCollectionProps, &members);
    if (code == kDavRefused || code == kDavGone) return code;
    if (code != kDavOk) continue;
    for (const DavResource& resource : members.resources) AddIfCollection(server, resource, found, &seen);
  }
  // Compares the enum values, so the order in which CollectionKind declares its kinds decides
  // which comes first. The stable sort keeps the order of discovery within each kind.
  std::stable_sort(found->begin(), found->end(), [](const FoundCollection& a, const FoundCollection& b) {
    return a.kind < b.kind;
  });
  return kDavOk;
}

}  // namespace quince::kex
