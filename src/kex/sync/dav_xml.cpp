// WebDAV's multistatus answers read through libxml2.
//
// Layout: the document and its walk; one property; one response; the entry points.
#include "kex/sync/dav_xml.h"

#include <libxml/parser.h>
#include <libxml/tree.h>

#include <cstdlib>
#include <cstring>
#include <memory>

namespace quince::kex {
namespace {

// Turns the XML a WebDAV server answers with into plain structs and strings. ReadMultistatus
// parses the body, checks its root and passes each response element to ReadResponse, which hands
// the properties of successful propstats to ReadProperty one at a time. DavErrorCondition parses
// in the same way but wants just the name of one element. What these functions return is copied
// out of the tree, because the nodes die with the Document that owns them when the entry point
// ends.
constexpr const char kDav[] = "DAV:";
constexpr const char kCalDav[] = "urn:ietf:params:xml:ns:caldav";
constexpr const char kCardDav[] = "urn:ietf:params:xml:ns:carddav";
constexpr const char kCalendarServer[] = "http://calendarserver.org/ns/";

struct DocumentFree {
  void operator()(xmlDoc* document) const { xmlFreeDoc(document); }
};
using Document = std::unique_ptr<xmlDoc, DocumentFree>;

// A null node is simply no match, so a document's root can be passed in untested. An element
// without a namespace never matches, whatever its name, and both comparisons are case-sensitive.
bool Is(const xmlNode* node, const char* space, const char* name) {
  return node != nullptr && node->type == XML_ELEMENT_NODE && node->ns != nullptr &&
         node->ns->href != nullptr &&
         std::strcmp(reinterpret_cast<const char*>(node->ns->href), space) == 0 &&
         std::strcmp(reinterpret_cast<const char*>(node->name), name) == 0;
}

// The text inside an element (CDATA included), whitespace at its ends kept as written.
std::string TextOf(const xmlNode* node) {
  // libxml2 allocates this copy for the caller, so it has to go back through xmlFree once the
  // string is built.
  xmlChar* content = xmlNodeGetContent(node);
  if (content == nullptr) return {};
  std::string text(reinterpret_cast<const char*>(content));
  xmlFree(content);
  return text;
}

std::string Trim(std::string text) {
  const char* space = " \t\r\n";
  // For "\n /a/ \n" first is 2 and the last other character is at 4, so 4 - 2 + 1 = 3 characters
  // remain: "/a/". Text that is all white space has no first and comes back empty.
  const std::size_t first = text.find_first_not_of(space);
  if (first == std::string::npos) return {};
  return text.substr(first, text.find_last_not_of(space) - first + 1);
}

// "HTTP/1.1 404 Not Found" as 404.
int StatusOf(const std::string& line) {
  // The code is read from behind the first space, and atoi stops at the space after the digits. A
  // line without a space gives 0, which ReadResponse does not count as 2xx.
  const std::size_t space = line.find(' ');
  if (space == std::string::npos) return 0;
  return std::atoi(line.c_str() + space + 1);
}

template <typename Visit>
void ForChildren(const xmlNode* node, Visit visit) {
  // Indented answers have white space text nodes between their elements; the type test keeps those
  // and comments away from visit. Only direct children are visited, not deeper ones.
  for (const xmlNode* child = node->children; child != nullptr; child = child->next)
    if (child->type == XML_ELEMENT_NODE) visit(child);
}

std::vector<std::string> HrefsIn(const xmlNode* node) {
  std::vector<std::string> hrefs;
  ForChildren(node, [&](const xmlNode* child) {
    if (Is(child, kDav, "href")) hrefs.push_back(Trim(TextOf(child)));
  });
  return hrefs;
}

// --- one property

void ReadProperty(const xmlNode* prop, DavResource* resource) {
  if (Is(prop, kDav, "getetag")) {
    resource->etag = Trim(TextOf(prop));
  } else if (Is(prop, kCalendarServer, "getctag")) {
    resource->ctag = Trim(TextOf(prop));
  } else if (Is(prop, kDav, "sync-token")) {
    resource->syncToken = Trim(TextOf(prop));
  } else if (Is(prop, kDav, "displayname")) {
    resource->displayName = Trim(TextOf(prop));
  } else if (Is(prop, kCalDav, "calendar-data") || Is(prop, kCardDav, "address-data")) {
    // Left untrimmed, unlike the other texts, so the object stays as the server sent it. hasData
    // tells an empty object from a property that was not returned.
    resource->data = TextOf(prop);
    resource->hasData = true;
  } else if (Is(prop, kDav, "current-user-principal")) {
    const auto hrefs = HrefsIn(prop);
    // The first href wins. Without one, principal keeps what it had.
    if (!hrefs.empty()) resource->principal = hrefs.front();
  } else if (Is(prop, kCalDav, "calendar-home-set")) {
    resource->calendarHomes = HrefsIn(prop);
  } else if (Is(prop, kCardDav, "addressbook-home-set")) {
    resource->addressHomes = HrefsIn(prop);
  } else if (Is(prop, kDav, "resourcetype")) {
    // The flags add up: a calendar normally lists both collection and calendar here, so the tests
    // are not exclusive.
    ForChildren(prop, [&](const xmlNode* type) {
      if (Is(type, kDav, "collection")) resource->collection = true;
      if (Is(type, kCalDav, "calendar")) resource->calendar = true;
      if (Is(type, kCardDav, "addressbook")) resource->addressBook = true;
    });
  } else if (Is(prop, kCalDav, "supported-calendar-component-set")) {
    ForChildren(prop, [&](const xmlNode* comp) {
      if (!Is(comp, kCalDav, "comp")) return;
      // xmlGetProp returns an allocated copy, freed below after the string has taken its text. A
      // comp without a name attribute is left out.
      xmlChar* name = xmlGetProp(comp, reinterpret_cast<const xmlChar*>("name"));
      if (name == nullptr) return;
      resource->components.emplace_back(reinterpret_cast<const char*>(name));
      xmlFree(name);
    });
  }
}

// --- one response

DavResource ReadResponse(const xmlNode* response) {
  DavResource resource;
  ForChildren(response, [&](const xmlNode* part) {
    // Only the first non-empty href is kept; a later one matches no other branch and is passed
    // over.
    if (Is(part, kDav, "href") && resource.href.empty()) {
      resource.href = Trim(TextOf(part));
    } else if (Is(part, kDav, "status")) {
      resource.status = StatusOf(Trim(TextOf(part)));
    } else if (Is(part, kDav, "propstat")) {
      int status = 0;
      const xmlNode* props = nullptr;
      // The status usually follows prop inside a propstat, so both are collected before any
      // property is read. Reading prop on sight would let in the properties of a 404 block.
      ForChildren(part, [&](const xmlNode* piece) {
        if (Is(piece, kDav, "status")) status = StatusOf(Trim(TextOf(piece)));
        if (Is(piece, kDav, "prop")) props = piece;
      });
      // Leaves only this propstat; the lambda runs again for the next part of the response. A
      // missing status is still 0 and fails the test too. With one propstat of 200 and one of 404,
      // only the first fills the resource.
      if (props == nullptr || status < 200 || status > 299) return;
      ForChildren(props, [&](const xmlNode* prop) { ReadProperty(prop, &resource); });
    }
  });
  return resource;
}

Document Parse(std::string_view body) {
  // No DTD, no entities expanded, no network: an answer is data, never instructions.
  return Document(xmlReadMemory(body.data(), static_cast<int>(body.size()), "answer.xml", nullptr,
                                XML_PARSE_NONET | XML_PARSE_NOERROR | XML_PARSE_NOWARNING));
}

}  // namespace

bool ReadMultistatus(std::string_view body, Multistatus* out, std::string* why) {
  *out = Multistatus{};
  // Parse casts the size to int for xmlReadMemory, and 0x7FFFFFFF is the largest value that fits.
  // This has to come before the call.
  if (body.size() > 0x7FFFFFFF) {
    *why = "the answer is too large";
    return false;
  }
  Document document = Parse(body);
  if (!document) {
    *why = "the answer is no XML";
    return false;
  }
  const xmlNode* root = xmlDocGetRootElement(document.get());
  if (!Is(root, kDav, "multistatus")) {
    *why = "the answer is no WebDAV multistatus";
    return false;
  }
  ForChildren(root, [&](const xmlNode* child) {
    // The order of the answer is kept, and a response with an error status is stored as well, so
    // callers must look at each resource's status.
    if (Is(child, kDav, "response")) out->resources.push_back(ReadResponse(child));
    // This token is a direct child of the root and belongs to the whole report. A sync-token
    // inside a prop goes to the resource in ReadProperty instead.
    if (Is(child, kDav, "sync-token")) out->syncToken = Trim(TextOf(child));
  });
  return true;
}

std::string XmlEscaped(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  // Each input character is looked at once and the output is never rescanned, so the ampersand of
  // an inserted escape is not escaped again. Apostrophes pass unchanged: the result suits element
  // text and double-quoted attributes.
  for (char c : text) {
    switch (c) {
      case '&': out += "&amp;"; break;
      case '<': out += "&lt;"; break;
      case '>': out += "&gt;"; break;
      case '"': out += "&quot;"; break;
      default: out += c;
    }
  }
  return out;
}

std::string DavErrorCondition(std::string_view body) {
  if (body.empty()) return {};
  Document document = Parse(body);
  if (!document) return {};
  const xmlNode* root = xmlDocGetRootElement(document.get());
  if (!Is(root, kDav, "error")) return {};
  std::string condition;
  ForChildren(root, [&](const xmlNode* child) {
    // Takes the first child element's local name in whatever namespace it has, since servers may
    // add conditions of their own. The name is copied because it belongs to the document.
    if (condition.empty()) condition = reinterpret_cast<const char*>(child->name);
  });
  return condition;
}

}  // namespace quince::kex
