// The three messages of the parser, as the dialogs show them. A quoted piece is cut so
// that the text up to it stays short ("Sorry, \"wednesda...\"").
#include <string>

#include "timetext/dateparse/date_parse_work.h"
#include "timetext/dateparse/date_parser.h"

namespace quince::dateparse {
namespace {

constexpr std::size_t kQuoteLimit = 18;    // text up to and including the quoted piece
constexpr std::size_t kGuessLimit = 28;    // text up to and including the table word
constexpr int kLongestRun = 30;

// Appends piece without its trailing blanks; when the text grows past limit it is cut
// there and "..." marks the cut.
void AppendPiece(std::string* text, const char* piece, int length, std::size_t limit) {
  text->append(piece, static_cast<std::size_t>(length));
  while (!text->empty() && text->back() == ' ') text->pop_back();
  if (text->size() > limit) {
    text->resize(limit);
    text->append("...");
  }
}

bool SameIgnoringCase(const char* a, int aLength, const char* b, int bLength) {
  if (aLength != bLength) return false;
  for (int i = 0; i < aLength; ++i) {
    char x = a[i], y = b[i];
    if (x >= 'A' && x <= 'Z') x = static_cast<char>(x - 'A' + 'a');
    if (y >= 'A' && y <= 'Z') y = static_cast<char>(y - 'A' + 'a');
    if (x != y) return false;
  }
  return true;
}

// Tokens that are never blamed: "at" and "@", ordinal suffixes, and days of the week
// (a weekday beside a date is simply not needed).
bool IsNeverReported(const Token& token) {
  return token.wordClass == kClassAt || token.wordClass == kClassOrdinal ||
         (token.wordClass == kClassWeekday && token.value >= 1 && token.value <= 7);
}

}  // namespace

bool ReportNotMeaningful(const ParseWork& work, FieldMessage* message) {
  int first = 0;
  while (first < work.sourceLength && (work.covered[first] || work.source[first] == ' '))
    ++first;
  if (first == work.sourceLength) return false;
  int end = first;
  while (end < work.sourceLength && !work.covered[end] && end - first < kLongestRun) ++end;
  std::string text = "Sorry, \"";
  AppendPiece(&text, work.source + first, end - first, kQuoteLimit);
  text += "\" is not meaningful.";
  SetFieldMessage(message, kParseNotMeaningful, text);
  return true;
}

namespace {

// "Sorry, \"piece\" (word?) is not useful." for the tokens first..last: their source text,
// and the table words they were taken for when those read otherwise.
void SetNotUseful(const ParseWork& work, int first, int last, FieldMessage* message) {
  const Token& from = work.tokens[first];
  const Token& to = work.tokens[last];
  const char* source = work.source + from.sourceStart;
  const int sourceLength = to.sourceStart + to.sourceLength - from.sourceStart;
  const char* word = work.canonical + from.canonicalStart;
  const int wordLength = to.canonicalStart + to.canonicalLength - from.canonicalStart;
  std::string text = "Sorry, \"";
  AppendPiece(&text, source, sourceLength, kQuoteLimit);
  text += "\" ";
  // An abbreviation, or a word at the very end without its blank, is shown with the
  // word it was taken for.
  if (!SameIgnoringCase(source, sourceLength, word, wordLength)) {
    text += "(";
    AppendPiece(&text, word, wordLength, kGuessLimit);
    text += "?) ";
  }
  text += "is not useful.";
  SetFieldMessage(message, kParseNotUseful, text);
}

}  // namespace

bool ReportNotUseful(const ParseWork& work, const TokenMask& used, FieldMessage* message) {
  for (int i = 0; i < work.tokenCount; ++i) {
    // A date the calendar does not hold is quoted whole: "2040", not its "20".
    if (i == work.rejectedFirst) {
      SetNotUseful(work, work.rejectedFirst, work.rejectedLast, message);
      return true;
    }
    if (used.test(i) || IsNeverReported(work.tokens[i])) continue;
    SetNotUseful(work, i, i, message);
    return true;
  }
  return false;
}

void ReportBadRange(FieldMessage* message) {
  SetFieldMessage(message, kParseBadRange, "Not a valid range of dates (or times).");
}

}  // namespace quince::dateparse
