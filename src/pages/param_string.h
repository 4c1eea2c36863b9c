// Parameter strings: "?ViewType=DayView?StartTime=today?NoLinks=Yes". Every page is described
// by one; the request set-up writes it, the normalisation edits it and the generators read
// their options from it.
//
// The first character is the separator ("?" inside the program). Names compare exactly and
// case-sensitively; the same name may occur more than once, and ParamGet sees the first.
//
// A missing name or value is a string_view without data (std::string_view{}); an empty one
// ("") is present and empty.
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

#include "pages/keywords.h"

namespace quince {

using ParamString = std::string;

inline constexpr std::size_t kParamCapacity = 4096;   // characters, the NUL included
inline constexpr std::size_t kParamValueLimit = 1023;  // longest value ParamGet hands out
inline constexpr char kParamSeparator = '?';
inline constexpr char kParamEntrySeparator = '&';      // accepted on entry only

// The value of the first pair named name (cut to 1023 characters), or nothing.
std::optional<std::string> ParamGet(std::string_view params, std::string_view name);
std::optional<std::string> ParamGet(std::string_view params, KeywordId name);

// 0 done; 1 when params, name or value is missing; 2 when the string would grow past its
// capacity (nothing is changed).
int ParamAppend(ParamString* params, std::string_view name, std::string_view value);
int ParamAppend(ParamString* params, KeywordId name, std::string_view value);

// Replaces the value of the first pair named name, which keeps its place, or appends the
// pair. 0 done; -1 when the pair could not be edited or added (nothing is changed).
int ParamSet(ParamString* params, std::string_view name, std::string_view value);
int ParamSet(ParamString* params, KeywordId name, std::string_view value);

// Removes the first pair named name with the separator before it. 0 done, -1 none found.
int ParamRemove(ParamString* params, std::string_view name);
int ParamRemove(ParamString* params, KeywordId name);

// Keeps only the newest value of name, moved to the end; an empty newest value leaves no
// pair at all. Always works with "?" as the separator.
void ParamCollapse(ParamString* params, std::string_view name);
void ParamCollapse(ParamString* params, KeywordId name);

// The parameter string of the page being generated (nothing outside a page). The page
// dispatcher sets it; the generators, the schedule renderer and the footer read it.
void SetCurrentParams(const ParamString* params);
const ParamString* CurrentParams();

}  // namespace quince
