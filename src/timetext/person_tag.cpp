// PersonTag. A name is looked for in the view list first, then in the person list that
// the service last sent, and only then asked of the service.
#include "timetext/person_tag.h"

#include <algorithm>
#include <atomic>

#include "common/selection.h"
#include "timetext/summary_flags.h"
#include "timetext/utf8_text.h"

namespace quince {
namespace {

std::atomic<TypedItemNameLookup> g_lookup{nullptr};

// The first character of each word: a whole UTF-8 character, never its first byte alone.
std::string Initials(const std::string& name) {
  std::string initials;
  bool atWordStart = true;
  for (std::size_t at = 0; at < name.size(); ++at) {
    if (name[at] == ' ') {
      atWordStart = true;
    } else if (atWordStart) {
      const std::size_t length = std::max<std::size_t>(1, Utf8CharacterLength(name, at));
      initials.append(name, at, length);
      at += length - 1;
      atWordStart = false;
    }
  }
  return initials;
}

std::string PersonName(std::uint32_t personId, std::uint16_t flags2) {
  std::string name = ViewListPersonName(personId);
  if (!name.empty() && (name[0] != '[' || (flags2 & kLine2BracketNames))) return name;
  if (auto listed = PersonListName(personId); listed && !listed->empty()) return *listed;
  name.clear();
  if (TypedItemNameLookup lookup = g_lookup.load()) {
    if (lookup(kTypedItemPerson, personId, &name) != 0) name.clear();
  }
  return name;
}

}  // namespace

void SetTypedItemNameLookup(TypedItemNameLookup lookup) { g_lookup.store(lookup); }

std::string PersonTag(std::uint32_t personId, std::uint32_t user, std::uint16_t /*flags*/,
                      std::uint16_t flags2) {
  if (!(flags2 & kLine2OwnerTag)) return {};
  if ((flags2 & kLine2NoOwnTag) && (personId == 0 || personId == user)) return {};
  std::string name = PersonName(personId, flags2);
  if (name.empty()) return {};
  if (flags2 & kLine2Initials) name = Initials(name);
  if (name.empty()) return {};  // a name of blanks has no initials
  if (name[0] == '[' || (flags2 & kLine2NoBrackets)) return name;
  return "[" + name + "]";
}

}  // namespace quince
