// NoteSortKey and its name parser.
//
// The who text is scanned once for double quotes: a comma outside quotes means the
// "Last, First" form; an asterisk outside quotes marks a text that is not a name at all.
// The first-name form skips leading titles; the last-name form takes the last word and
// steps back over suffixes. A quoted part counts as one word.
#include "timetext/sort_key.h"

#include <cctype>
#include <vector>

namespace quince {
namespace {

constexpr std::string_view kTitleWords = "MR MS MISS MRS DR REV HON ";
constexpr std::string_view kSuffixWords = "JR SR II III IV MD M.D JD J.D PHD PH.D ";

// The word upper-cased, with one final "." removed and one blank added, anywhere in the
// word list: so single letters and endings of listed words count too.
bool OccursIn(std::string_view words, std::string_view word) {
  if (!word.empty() && word.back() == '.') word.remove_suffix(1);
  std::string probe;
  probe.reserve(word.size() + 1);
  for (char c : word) probe += static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  probe += ' ';
  return words.find(probe) != std::string_view::npos;
}

std::string Cut(std::string key) {
  if (key.size() > kSortKeyMax) key.resize(kSortKeyMax);
  return key;
}

// Step 3: the text behind the titles, after the comma of the "Last, First" form.
std::string FirstNameKey(std::string_view who, std::size_t comma) {
  std::size_t p = comma == std::string_view::npos ? 0 : comma + 1;
  for (;;) {
    while (p < who.size() && who[p] == ' ') ++p;
    const std::size_t blank = who.find(' ', p);
    const std::size_t end = blank == std::string_view::npos ? who.size() : blank;
    if (p >= who.size() || !IsTitleWord(who.substr(p, end - p))) break;
    // A title at the very end leaves no name: a who text of titles alone keys as itself.
    p = blank == std::string_view::npos ? who.size() : blank + 1;
  }
  if (p >= who.size()) return std::string(who);
  std::string key(who.substr(p));
  key += kSortKeySeparator;
  key += who;
  return key;
}

// Step 4 on text (the first-name key, or who): the last word outside quotes, stepping back
// over suffixes; the name part runs from that word up to the suffixes.
std::string LastNameKey(const std::string& text, bool hadComma) {
  std::string_view name = text;
  if (!hadComma) {
    // Which characters stand inside quotes (a quote character counts as inside).
    std::vector<bool> quoted(text.size());
    bool inside = false;
    for (std::size_t i = 0; i < text.size(); ++i) {
      if (text[i] == '"') inside = !inside;
      quoted[i] = inside;
    }
    auto isBreak = [&](std::size_t i) { return text[i] == ' ' && !quoted[i]; };
    // Start of the word that ends at end (exclusive).
    auto wordStart = [&](std::size_t end) {
      std::size_t start = end;
      while (start > 0 && !isBreak(start - 1)) --start;
      return start;
    };

    std::size_t end = text.size();
    std::size_t start = wordStart(end);
    std::size_t suffix = std::string::npos;
    while (start > 0 && IsSuffixWord(std::string_view(text).substr(start, end - start))) {
      std::size_t before = start;
      while (before > 0 && isBreak(before - 1)) --before;
      if (before == 0) break;  // nothing but blanks before it
      suffix = start;
      end = before;
      start = wordStart(end);
    }
    const std::size_t stop = suffix == std::string::npos ? text.size() : suffix;
    name = std::string_view(text).substr(start, stop - start);
  }
  if (!name.empty() && name.back() == ',') name.remove_suffix(1);
  std::string key(name);
  key += kSortKeySeparator;
  key += text;
  return key;
}

}  // namespace

bool IsTitleWord(std::string_view word) { return OccursIn(kTitleWords, word); }
bool IsSuffixWord(std::string_view word) { return OccursIn(kSuffixWords, word); }

std::string NoteSortKey(const NoteRecord& note, std::uint16_t flags) {
  if (flags & kSortByComment) return std::string(FieldText(note.comment));
  if (flags & kSortByWhat) return std::string(FieldText(note.what));
  if (flags & kSortByWhere) return std::string(FieldText(note.where));

  const std::string_view who = FieldText(note.who);
  if (who.empty()) return {};

  std::size_t comma = std::string_view::npos;
  bool inside = false;
  for (std::size_t i = 0; i < who.size(); ++i) {
    if (who[i] == '"') {
      inside = !inside;
    } else if (!inside) {
      if (who[i] == '*') return std::string(who);
      if (who[i] == ',' && comma == std::string_view::npos) comma = i;
    }
  }

  std::string key = (flags & kSortByFirstName) ? FirstNameKey(who, comma) : std::string(who);
  if (flags & kSortByLastName)
    key = LastNameKey(key, comma != std::string_view::npos);
  return Cut(std::move(key));
}

}  // namespace quince
