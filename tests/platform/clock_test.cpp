// The clock and the process time zone.
#include <gtest/gtest.h>

#include <ctime>

#include "platform/clock.h"
#include "platform/local_time.h"
#include "platform/time_zone.h"
#include "support/test_support.h"

namespace quince {
namespace {

using testing::ScopedEnv;

// Checks how the text of a clock setting becomes seconds since 1970 UTC, how QUINCE_NOW pins the
// clock and how the process time zone is chosen. A setting is either a plain count or a local date
// and time; the latter is converted in the process time zone, so its result depends on what
// SetProcessTimeZone last put in force. The Clock expectations are worked out in Pacific time.
TEST(Clock, ReadsItsSettings) {
  EXPECT_EQ(ParseClockSetting("315561600"), 315561600u);
  EXPECT_EQ(ParseClockSetting("0"), 0u);
  // The largest unsigned 32-bit value; one more, 4294967296, is among the refused settings below.
  EXPECT_EQ(ParseClockSetting("4294967295"), 4294967295u);
  EXPECT_EQ(ParseClockSetting("1980-01-01T00:00:00"), 315561600u);  // Pacific time
  // 10:00 PST is 18:00 UTC; in July, 12:00 PDT is 19:00 UTC, seven hours ahead instead of eight.
  EXPECT_EQ(ParseClockSetting("2026-12-16T10:00:00"), 1797444000u);
  EXPECT_EQ(ParseClockSetting("2026-07-01T12:00:00"), 1782932400u);  // daylight time
  for (const char* bad : {"", "4294967296", "-5", "12x", "2026-12-16", "2026-13-01T00:00:00",
                          "2026-12-16 10:00:00", "2026-12-16T24:00:00", "now"})
    EXPECT_FALSE(ParseClockSetting(bad)) << bad;
}

// A setting in the autumn's repeated hour is read in standard time, one in the spring's gap
// an hour on, whatever the runtime converted last.
TEST(Clock, SettingsAcrossTheChanges) {
  // 00:59:59 and 01:00:00 on November 1 are 3601 seconds apart, not one: the first pass through
  // the repeated hour, in daylight time, is skipped.
  struct Case {
    const char* setting;
    std::uint32_t time;
  } cases[] = {
      {"2026-11-01T01:30:00", 1793525400u},  // 01:30 PST, 09:30 UTC
      {"2026-11-01T01:00:00", 1793523600u},  // 01:00 PST
      {"2026-11-01T00:59:59", 1793519999u},  // 00:59:59 PDT
      {"2026-03-08T02:30:00", 1772965800u},  // 03:30 PDT, 10:30 UTC
  };
  for (const Case& c : cases) {
    // For an ambiguous hour mktime may settle on the offset its previous conversion used, so each
    // setting is read after a summer and after a winter date.
    for (int month : {7, 12}) {
      // The runtime's last conversion: of a summer or of a winter time.
      std::tm before = WallClockFields(2026, month, 15, 12);
      before.tm_isdst = -1;
      std::mktime(&before);
      EXPECT_EQ(ParseClockSetting(c.setting), c.time) << c.setting << " after month " << month;
    }
  }
}

TEST(Clock, PinnedByQuinceNow) {
  {
    ScopedEnv now("QUINCE_NOW", "2026-12-16T10:00:00");
    EXPECT_EQ(ClockNow(), 1797444000u);
  }
  {
    ScopedEnv now("QUINCE_NOW", "123456789");
    EXPECT_EQ(ClockNow(), 123456789u);
  }
  // Removes a QUINCE_NOW inherited from the environment, which would pin the clock. The real time
  // is read before ClockNow, hence the lower bound; five seconds allow for a slow run.
  ScopedEnv unset("QUINCE_NOW", std::nullopt);
  const auto real = static_cast<std::uint32_t>(std::time(nullptr));
  EXPECT_GE(ClockNow(), real);
  EXPECT_LE(ClockNow(), real + 5);
}

TEST(TimeZone, DefaultAndReplacement) {
  ScopedEnv tz("TZ", std::nullopt);
  {
    ScopedEnv zone("QUINCE_TZ", "UTC");
    SetProcessTimeZone();
    EXPECT_STREQ(std::getenv("TZ"), "UTC");
    EXPECT_EQ(ParseClockSetting("1980-01-01T08:00:00"), 315561600u);
  }
  {
    // An empty QUINCE_TZ counts as unset and leaves TZ alone; a filled one replaces it.
    ScopedEnv zone("QUINCE_TZ", "");
    ScopedEnv tz("TZ", "PST8PDT");
    SetProcessTimeZone();
    EXPECT_STREQ(std::getenv("TZ"), "PST8PDT");
  }
  {
    ScopedEnv zone("QUINCE_TZ", std::nullopt);
    ScopedEnv berlin("TZ", "Europe/Berlin");
    SetProcessTimeZone();
    EXPECT_STREQ(std::getenv("TZ"), "Europe/Berlin");
    // 09:00 in Berlin, 08:00 UTC and midnight Pacific are the same instant, so one number checks
    // all three zones.
    EXPECT_EQ(ParseClockSetting("1980-01-01T09:00:00"), 315561600u);
  }
  ScopedEnv zone("QUINCE_TZ", "PST8PDT");
  SetProcessTimeZone();
  EXPECT_STREQ(std::getenv("TZ"), "PST8PDT");
  EXPECT_EQ(ParseClockSetting("1980-01-01T00:00:00"), 315561600u);
}

// A zone is known by its database name, with or without a leading colon, or by its form as a POSIX
// rule. "XYZ5" therefore passes though it names no place, while "X5" has too short a name and
// "<+03" lacks its closing bracket and offset.
TEST(TimeZone, KnownNames) {
  struct Case {
    const char* zone;
    bool known;
  } cases[] = {
      {"PST8PDT", true},       {"Europe/Berlin", true},  {":America/New_York", true},
      {"UTC", true},           {"<+03>-3", true},        {"CET-1CEST,M3.5.0,M10.5.0/3", true},
      {"EST5", true},          {"Mars/Olympus", false},  {"Europe/../../etc/passwd", false},
      {"XYZ5", true},          {"X5", false},            {"", false},
      {"Berlin", false},       {"<+03", false},
  };
  for (const Case& c : cases) EXPECT_EQ(IsKnownTimeZone(c.zone), c.known) << c.zone;
}

}  // namespace
}  // namespace quince
