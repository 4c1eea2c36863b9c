// WebDAV's answers read through libxml2: a multistatus (RFC 4918) of PROPFIND and REPORT,
// with the properties of calendars (RFC 4791), address books (RFC 6352), collection
// synchronisation (RFC 6578) and the collection tag servers add (getctag).
//
// Every namespace is matched by its URI, never by its prefix. A property counts only from a
// propstat whose status is 2xx; a response's own status (a member gone from a
// sync-collection report: 404) is kept. The parser loads no DTD, expands no entity and
// reaches no network. libxml2 stays inside dav_xml.cpp.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace quince::kex {

struct DavResource {
  std::string href;          // as the server wrote it
  int status = 0;            // the response's own status line, 0 when it gave none
  std::string etag;          // getetag, quotes kept
  std::string ctag;          // the collection tag
  std::string syncToken;     // a collection's sync-token property
  std::string displayName;
  std::string data;          // calendar-data or address-data
  std::string principal;     // current-user-principal's href
  std::vector<std::string> calendarHomes;  // calendar-home-set hrefs
  std::vector<std::string> addressHomes;   // addressbook-home-set hrefs
  std::vector<std::string> components;     // supported-calendar-component-set names
  bool collection = false;
  bool calendar = false;
  bool addressBook = false;
  bool hasData = false;
};

struct Multistatus {
  std::vector<DavResource> resources;
  std::string syncToken;  // the report's new token (sync-collection)
};

// Reads a multistatus body. false with why when it is no XML or no multistatus.
bool ReadMultistatus(std::string_view body, Multistatus* out, std::string* why);

// An XML text with &, <, > and " escaped: hrefs in a report's body.
std::string XmlEscaped(std::string_view text);

// The precondition an error body names (RFC 4918, 16): "valid-sync-token", "no-uid-conflict"
// ...; empty when the body names none.
std::string DavErrorCondition(std::string_view body);

}  // namespace quince::kex
