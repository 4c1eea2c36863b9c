// The tokenizer: cuts the text into numbers and table words, builds the canonical string
// (each token's table word, or its digits) and notes which characters some word covers,
// so that the characters nothing understood can be quoted back to the user.
#include "timetext/dateparse/date_parse_work.h"

namespace quince::dateparse {
namespace {

bool IsDigit(char c) { return c >= '0' && c <= '9'; }

char Lower(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }

void Cover(ParseWork* work, int start, int length) {
  for (int i = start; i < start + length; ++i) work->covered[i] = true;
}

void AddToken(ParseWork* work, int wordClass, int value, int word, int sourceStart,
              int sourceLength, const char* canonical, int canonicalLength) {
  if (work->tokenCount == kMaxTokens) return;
  Token& token = work->tokens[work->tokenCount++];
  token.wordClass = wordClass;
  token.value = value;
  token.word = word;
  token.sourceStart = sourceStart;
  token.sourceLength = sourceLength;
  const int room = kCanonicalLength - work->canonicalLength;
  const int copied = canonicalLength < room ? canonicalLength : room;
  token.canonicalStart = work->canonicalLength;
  token.canonicalLength = copied;
  for (int i = 0; i < copied; ++i) work->canonical[work->canonicalLength++] = canonical[i];
  work->canonical[work->canonicalLength] = '\0';
}

int LastClass(const ParseWork& work) {
  return work.tokenCount > 0 ? work.tokens[work.tokenCount - 1].wordClass : kClassConsumed;
}

bool FollowsNumber(const ParseWork& work) { return LastClass(work) == kClassNumber; }

// A run of digits: one number of one or two digits, a year 1970..1999 as its last two
// digits, else chunks of two with a single digit first when the run is odd.
int ReadDigits(ParseWork* work, int start) {
  const char* text = work->source;
  int end = start;
  while (end < work->sourceLength && IsDigit(text[end]) && end - start < kMaxDigitRun) ++end;
  const int length = end - start;
  Cover(work, start, length);
  auto valueOf = [text](int from, int count) {
    int value = 0;
    for (int i = from; i < from + count; ++i) value = value * 10 + (text[i] - '0');
    return value;
  };
  if (length <= 2) {
    AddToken(work, kClassNumber, valueOf(start, length), -1, start, length, text + start, length);
    return end;
  }
  if (length == 4) {
    const int year = valueOf(start, 4);
    if (year >= 1970 && year <= 1999) {
      AddToken(work, kClassNumber, year % 100, -1, start, 4, text + start, 4);
      return end;
    }
  }
  int chunk = length % 2 == 1 ? 1 : 2;
  for (int at = start; at < end; at += chunk, chunk = 2)
    AddToken(work, kClassNumber, valueOf(at, chunk), -1, at, chunk, text + at, chunk);
  return end;
}

// Grows a word by prefix: while the entry found so far goes on with the next character
// the word grows along it; else the first entry that begins with the longer text takes
// over; when there is none the word ends.
int ReadWord(ParseWork* work, const char* lower, int start) {
  const bool dashIsDate = work->settings.dashIsDate;
  int entry = FindDateWord(lower + start, 1, dashIsDate);
  if (entry < 0) return start + 1;  // begins no word: covered by nothing
  int length = 1;
  while (start + length < work->sourceLength) {
    const char next = lower[start + length];
    const char* word = DateWordAt(entry, dashIsDate).word;
    if (length < kLongestDateWord && word[length] == next) {
      ++length;
      continue;
    }
    const int longer = FindDateWord(lower + start, length + 1, dashIsDate);
    if (longer < 0) break;
    entry = longer;
    ++length;
  }
  // A suffix that ends the text right after a number is matched as if its blank followed,
  // so that "25th" is the ordinal "th " rather than the thursday that "th" alone means.
  if (start + length == work->sourceLength && start > 0 && IsDigit(lower[start - 1]) &&
      length < kLongestDateWord && DateWordAt(entry, dashIsDate).word[length] != ' ') {
    char withBlank[kLongestDateWord + 1];
    for (int i = 0; i < length; ++i) withBlank[i] = lower[start + i];
    withBlank[length] = ' ';
    const int blanked = FindDateWord(withBlank, length + 1, dashIsDate);
    if (blanked >= 0) entry = blanked;
  }
  const DateWord word = DateWordAt(entry, dashIsDate);
  int wordLength = 0;
  while (word.word[wordLength] != '\0') ++wordLength;
  switch (word.wordClass) {
    case kClassNoise:
      Cover(work, start, length);
      break;
    case kClassComma:
      // A comma is welcome only after a number ("dec 5, 1997").
      if (FollowsNumber(*work)) Cover(work, start, length);
      break;
    case kClassColon:
    case kClassSlash:
      // A separator belongs after a number, and a date separator also after a month
      // name ("25/dec/97").
      if (FollowsNumber(*work) ||
          (word.wordClass == kClassSlash && LastClass(*work) == kClassMonthName)) {
        Cover(work, start, length);
        AddToken(work, word.wordClass, word.value, entry, start, length, word.word, wordLength);
      }
      break;
    default:
      Cover(work, start, length);
      AddToken(work, word.wordClass, word.value, entry, start, length, word.word, wordLength);
      break;
  }
  return start + length;
}

}  // namespace

void Tokenize(ParseWork* work) {
  char lower[kMaxSourceChars + 1];
  for (int i = 0; i < work->sourceLength; ++i) {
    lower[i] = Lower(work->source[i]);
    work->covered[i] = false;
  }
  lower[work->sourceLength] = '\0';
  work->tokenCount = 0;
  work->canonicalLength = 0;
  work->canonical[0] = '\0';
  int at = 0;
  while (at < work->sourceLength) {
    at = IsDigit(lower[at]) ? ReadDigits(work, at) : ReadWord(work, lower, at);
  }
}

}  // namespace quince::dateparse
