// kexnote parse [options] TEXT: how the date parser reads a text, as the note entry
// commands and the view dialog will read it.
#include <cstdio>
#include <cstring>
#include <optional>
#include <string_view>

#include "tools/kexnote/command_args.h"
#include "tools/kexnote/kexnote_commands.h"
#include "timetext/client_context.h"
#include "timetext/dateparse/date_parser.h"
#include "timetext/format_time.h"

namespace quince {
namespace {

constexpr std::uint16_t kShownFormat = 0x0015;  // 12-hour clock with the weekday
// The count starts at 0 for midnight, so 86399 is 23:59:59. It bounds both day options and fills
// in for a missing --day-end.
constexpr std::uint32_t kLastSecondOfDay = 86399;

// The optional fields keep "not given" apart from 0, which is a valid value: --day-start 0 means
// midnight. A non-null text also records that TEXT was already seen.
struct ParseOptions {
  std::uint16_t flags = 0;
  std::optional<std::uint32_t> reference;
  TimeUnit unit = kUnitDay;
  std::optional<std::uint32_t> dayStart;
  std::optional<std::uint32_t> dayEnd;
  const char* text = nullptr;
};

struct FlagOption {
  const char* name;
  std::uint16_t bit;
};

// ReadOptions ORs in the bit of the matching row, so a repeated option changes nothing and a new
// plain flag needs only a row here.
constexpr FlagOption kFlagOptions[] = {
    {"--forward", kParseForward},         {"--dmy", kParseDayMonthYear},
    {"--dash-date", kParseDashIsDate},    {"--no-year20", kParseBare20IsTime},
    {"--infer-ampm", kParseInferAmPm},
};

int Usage(const char* problem, const char* value) {
  std::fprintf(stderr, "kexnote parse: %s%s%s\n", problem, value != nullptr ? " " : "",
               value != nullptr ? value : "");
  return kExitUsage;
}

// Reads the options; 0 when they are good, else the exit status after the message.
int ReadOptions(int argc, char** argv, ParseOptions* options) {
  // Once a bare "--" has been read, the next word is taken as TEXT even if it starts with two
  // dashes.
  bool optionsEnded = false;
  for (int i = 0; i < argc; ++i) {
    const std::string_view arg = argv[i];
    // The size test leaves a bare "--" to the branch further down. A word with one dash, such as
    // "-3d", is not an option here and becomes the TEXT.
    if (!optionsEnded && arg.size() > 2 && arg.substr(0, 2) == "--") {
      bool matched = false;
      for (const FlagOption& option : kFlagOptions) {
        if (arg == option.name) {
          options->flags |= option.bit;
          matched = true;
        }
      }
      if (matched) continue;
      const bool takesValue = arg == "--reference" || arg == "--unit" || arg == "--day-start" ||
                              arg == "--day-end";
      if (!takesValue) return Usage("unknown option", argv[i]);
      // This must come before argv[++i], which would otherwise step past the last word.
      if (i + 1 == argc) return Usage("missing value after", argv[i]);
      const char* value = argv[++i];
      if (arg == "--reference") {
        options->reference = ParseTimeArg(value);
        if (!options->reference)
          return Usage("--reference must be seconds since 1970 or 'now', not", value);
      } else if (arg == "--unit") {
        auto unit = ParseNumberArg(value, kUnitLast);
        if (!unit) return Usage("--unit must be a time unit from 0 to 10, not", value);
        options->unit = static_cast<TimeUnit>(*unit);
      } else {
        // Both day options share this branch. The word arg still holds the option's name, because
        // the value was read into its own variable, so it can pick the field to fill.
        auto seconds = ParseNumberArg(value, kLastSecondOfDay);
        if (!seconds) return Usage("a time of day must be 0 to 86399 seconds, not", value);
        (arg == "--day-start" ? options->dayStart : options->dayEnd) =
            static_cast<std::uint32_t>(*seconds);
      }
      continue;
    }
    if (!optionsEnded && arg == "--") {
      optionsEnded = true;
      continue;
    }
    // An unquoted text such as next friday arrives as two words, and the second one is refused
    // here.
    if (options->text != nullptr)
      return Usage("expected one TEXT; quote a text with blanks:", argv[i]);
    options->text = argv[i];
  }
  if (options->text == nullptr) return Usage("expected a TEXT to read", nullptr);
  return 0;
}

}  // namespace

int RunParseCommand(int argc, char** argv) {
  ParseOptions options;
  if (const int status = ReadOptions(argc, argv, &options)) return status;
  // One edge is enough to set a range; the other goes to the end of the day. With --day-start
  // 28800 alone the range is 28800 to 86399. It must be stored before ParseTimeText runs.
  if (options.dayStart || options.dayEnd) {
    ClientContext context = CurrentContext();
    context.dayStart = options.dayStart.value_or(0);
    context.dayEnd = options.dayEnd.value_or(kLastSecondOfDay);
    context.options |= kContextUseDayRange;
    StoreContext(context, nullptr);
  }
  const TimeValue reference = options.reference ? *options.reference : 0;
  FieldMessage message;
  TimeValue start = 0, end = 0;
  TimeUnit unit = 0;
  ParseTimeText(&message, reference, options.unit, options.flags, options.text, &start, &end,
                &unit);
  // The unit that the parser handed back shapes both times, not the one given with --unit.
  std::printf("start %u  %s\n", start, FormatTime(unit, start, kShownFormat).c_str());
  std::printf("end %u  %s\n", end, FormatTime(unit, end, kShownFormat).c_str());
  std::printf("unit %d\n", unit);
  if (message.text[0] != '\0') {
    std::printf("code %d %s\n", message.code, message.text);
  } else {
    std::printf("code %d\n", message.code);
  }
  return 0;
}

}  // namespace quince
