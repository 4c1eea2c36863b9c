// Text from notes, pods, profiles and the user enters a page only through here: it is
// escaped so that it shows as text and never becomes markup of its own.
#pragma once

#include <string>
#include <string_view>

namespace quince {

// "&", "<", ">" and the double quote become entities; everything else stays.
std::string EscapeHtml(std::string_view text);
void AppendEscapedHtml(std::string* out, std::string_view text);

// The longest converted description a cell holds.
inline constexpr std::size_t kDescriptionLimit = 259;

// A description as a cell shows it: cut to what fits in 259 characters once every line
// feed has become "<BR>" (a line feed that would not fit whole is left out), escaped, and
// the line feeds turned into "<BR>". The cut is made on the raw text so that it never
// falls inside an entity or a tag.
std::string ConvertDescription(std::string_view text);
void AppendDescription(std::string* out, std::string_view text);

}  // namespace quince
