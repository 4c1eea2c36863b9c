// Parameter string operations.
#include "pages/param_string.h"

namespace quince {
namespace {

// Reads and edits a string of name=value pairs in place, without splitting it into a table first.
// Lookups go through FindPair, whose offsets let a read cut out the value, a set replace it and a
// removal erase the pair. The get, append, set and remove calls take the separator from the
// string's first character, and the keyword forms forward the keyword's text to them.
struct ParamState {
  // Borrowed, not copied: the string must stay alive until another pointer, or null for no page,
  // is set.
  const ParamString* current = nullptr;
};
ParamState g_params;

// Where one pair lies: its separator, its "=" and the end of its value.
struct PairSpan {
  // Offsets into the searched string, valid until it is edited. For B in "?A=1?B=22" they are 4, 6
  // and 9.
  std::size_t separator;
  std::size_t equals;
  std::size_t end;
};

char SeparatorOf(std::string_view params) {
  return params.empty() ? kParamSeparator : params.front();
}

std::optional<PairSpan> FindPair(std::string_view params, std::string_view name,
                                 char separator) {
  std::size_t at = params.find(separator);
  while (at != std::string_view::npos) {
    std::size_t next = params.find(separator, at + 1);
    std::size_t end = next == std::string_view::npos ? params.size() : next;
    // This search can run on into a later pair, so the result counts only when it lies before end.
    // In "?A?B=1" the pair A ends at 2 but the "=" found is at 4, so A is passed over.
    std::size_t equals = params.find('=', at + 1);
    // A pair without "=" never matches.
    if (equals != std::string_view::npos && equals < end &&
        params.substr(at + 1, equals - at - 1) == name)
      return PairSpan{at, equals, end};
    at = next;
  }
  return std::nullopt;
}

std::optional<std::string> GetWith(std::string_view params, std::string_view name,
                                   char separator) {
  auto pair = FindPair(params, name, separator);
  if (!pair) return std::nullopt;
  std::string_view value = params.substr(pair->equals + 1, pair->end - pair->equals - 1);
  if (value.size() > kParamValueLimit) value = value.substr(0, kParamValueLimit);
  return std::string(value);
}

bool Missing(std::string_view text) { return text.data() == nullptr; }

int AppendWith(ParamString* params, std::string_view name, std::string_view value,
               char separator) {
  if (params == nullptr || Missing(name) || Missing(value)) return 1;
  // Tested before the first change, so a refusal leaves the string as it was. The 2 stands for the
  // separator and the "=".
  if (params->size() + name.size() + value.size() + 2 > kParamCapacity) return 2;
  // A string that holds only its separator receives no second one.
  if (params->empty() || params->back() != separator) params->push_back(separator);
  params->append(name);
  params->push_back('=');
  params->append(value);
  return 0;
}

int RemoveWith(ParamString* params, std::string_view name, char separator) {
  if (params == nullptr || Missing(name)) return -1;
  auto pair = FindPair(*params, name, separator);
  if (!pair) return -1;
  // The next pair's separator stays: removing B from "?A=1?B=2?C=3" erases offsets 4 to 7 and
  // leaves "?A=1?C=3".
  params->erase(pair->separator, pair->end - pair->separator);
  return 0;
}

}  // namespace

std::optional<std::string> ParamGet(std::string_view params, std::string_view name) {
  if (Missing(params) || Missing(name)) return std::nullopt;
  return GetWith(params, name, SeparatorOf(params));
}

int ParamAppend(ParamString* params, std::string_view name, std::string_view value) {
  // SeparatorOf needs the string itself, so null is turned away before AppendWith can test for it.
  if (params == nullptr) return 1;
  return AppendWith(params, name, value, SeparatorOf(*params));
}

int ParamSet(ParamString* params, std::string_view name, std::string_view value) {
  if (params == nullptr || Missing(name) || Missing(value)) return -1;
  auto pair = FindPair(*params, name, SeparatorOf(*params));
  if (!pair) {
    // Appending is the edit here; a refused append is not a success.
    return ParamAppend(params, name, value) == 0 ? 0 : -1;
  }
  const std::size_t oldLength = pair->end - pair->equals - 1;
  // The result may have at most 4095 characters, which leaves room for the NUL. In a string of
  // 4090, a value of 3 can grow to 8 but not to 9.
  if (params->size() - oldLength + value.size() > kParamCapacity - 1) return -1;
  params->replace(pair->equals + 1, oldLength, value);
  return 0;
}

int ParamRemove(ParamString* params, std::string_view name) {
  if (params == nullptr) return -1;
  return RemoveWith(params, name, SeparatorOf(*params));
}

void ParamCollapse(ParamString* params, std::string_view name) {
  if (params == nullptr || Missing(name)) return;
  std::optional<std::string> newest;
  // Each round takes out the first pair left, so the loop ends and newest holds the last value:
  // "?A=1?B=2?A=3" becomes "?B=2?A=3".
  while (auto value = GetWith(*params, name, kParamSeparator)) {
    newest = std::move(value);
    RemoveWith(params, name, kParamSeparator);
  }
  if (newest && !newest->empty()) AppendWith(params, name, *newest, kParamSeparator);
}

std::optional<std::string> ParamGet(std::string_view params, KeywordId name) {
  return ParamGet(params, std::string_view(KeywordText(name)));
}
int ParamAppend(ParamString* params, KeywordId name, std::string_view value) {
  return ParamAppend(params, std::string_view(KeywordText(name)), value);
}
int ParamSet(ParamString* params, KeywordId name, std::string_view value) {
  return ParamSet(params, std::string_view(KeywordText(name)), value);
}
int ParamRemove(ParamString* params, KeywordId name) {
  return ParamRemove(params, std::string_view(KeywordText(name)));
}
void ParamCollapse(ParamString* params, KeywordId name) {
  ParamCollapse(params, std::string_view(KeywordText(name)));
}

void SetCurrentParams(const ParamString* params) { g_params.current = params; }
const ParamString* CurrentParams() { return g_params.current; }

}  // namespace quince
