// Fuzz target for ParseTimeText: any text of up to 200 bytes, under any flag word, default
// unit, reference and working day, must come back without a crash or an out-of-bounds
// access, with a start inside the window, an end no later than its end, and one of the
// parser's codes with a NUL-terminated message.
//
// Input layout: 2 bytes flag word, 1 byte default unit, 4 bytes reference, 1 byte working
// day (0: none, else start and end hours), then the text.
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>

#include "platform/time_zone.h"
#include "timetext/client_context.h"
#include "timetext/dateparse/date_parser.h"

namespace {

constexpr std::size_t kHeader = 8;
constexpr std::size_t kLongestText = 200;

void Require(bool condition) {
  if (!condition) std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  unsetenv("QUINCE_TZ");
  setenv("QUINCE_NOW", "2026-12-16T10:00:00", 1);
  quince::SetProcessTimeZone();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace quince;
  if (size < kHeader || size > kHeader + kLongestText) return 0;
  const auto flags = static_cast<std::uint16_t>(data[0] | data[1] << 8);
  const TimeUnit defaultUnit = data[2];
  TimeValue reference = 0;
  std::memcpy(&reference, data + 3, sizeof reference);
  ClientContext context = CurrentContext();
  context.options = data[7] != 0 ? kContextUseDayRange : 0;
  context.dayStart = (data[7] & 0x0F) * 3600u;
  context.dayEnd = (12 + (data[7] >> 4)) * 3600u;
  StoreContext(context, nullptr);
  const std::string text(reinterpret_cast<const char*>(data + kHeader), size - kHeader);

  FieldMessage message;
  TimeValue start = 0, end = 0;
  TimeUnit unit = 0;
  Require(ParseTimeText(&message, reference, defaultUnit, flags, text.c_str(), &start, &end,
                        &unit) == 0);
  Require(start >= EarliestTime && start <= LatestTime);
  Require(end <= LatestTime);
  Require(message.code == 0 || message.code == kParseNotUseful ||
          message.code == kParseNotMeaningful || message.code == kParseBadRange);
  Require(std::memchr(message.text, '\0', sizeof message.text) != nullptr);
  Require((message.code == 0) == (message.text[0] == '\0'));
  return 0;
}
