// Switches, response files and INSTALL.CFG.
//
// Sections: the command line; response files; INSTALL.CFG.
#include "install/install_options.h"

#include <cctype>
#include <cstring>

#include "common/log_file.h"
#include "install/line_reader.h"
#include "platform/drive_path.h"
#include "platform/file_io.h"
#include "platform/os2_codes.h"

namespace quince {
namespace {

// Turns switches, response files and INSTALL.CFG into the values the installer works from.
// ParseCommandLine and ReadResponseFile write into the same InstallOptions, so whichever sets an
// option last decides it. ReadResponseFile and TakeResponseLine call each other for Include=
// lines, passing a depth that bounds the nesting. Bad input is remembered in the options and does
// not end the reading, which leaves the caller to check for it. INSTALL.CFG is kept apart as
// numbered lines, and ConfigNumber reads the numeric ones.
constexpr int kMaxIncludeDepth = 6;

bool StartsWithIgnoringCase(const std::string& text, const char* prefix) {
  const std::size_t length = std::strlen(prefix);
  if (text.size() < length) return false;
  // The casts matter: tolower is undefined for negative values, which a plain char above 127 can
  // have.
  for (std::size_t i = 0; i < length; ++i)
    if (std::tolower(static_cast<unsigned char>(text[i])) != std::tolower(static_cast<unsigned char>(prefix[i])))
      return false;
  return true;
}

std::string CutOption(std::string value) {
  // Keeps the length that a buffer of kOptionSize holds beside its terminating zero.
  if (value.size() > kOptionSize - 1) value.resize(kOptionSize - 1);
  return value;
}

// Yes/no options hold "1" or "0"; an empty value says yes.
std::string YesNo(const std::string& value) {
  // Only the first character counts: "Yes" and "1" give "1", while "true" and "no" give "0".
  if (value.empty() || value[0] == '1' || value[0] == 'Y' || value[0] == 'y') return "1";
  return "0";
}

bool IsSpace(char c) { return std::isspace(static_cast<unsigned char>(c)) != 0; }

}  // namespace

// ---- The command line ----------------------------------------------------------------

void ParseCommandLine(const std::vector<std::string>& arguments, InstallOptions* options) {
  // A switch given twice keeps its last value, and of several unknown arguments only the last is
  // remembered.
  for (const std::string& argument : arguments) {
    std::string* option = nullptr;
    std::string value;
    if (StartsWithIgnoringCase(argument, "/S:")) {
      option = &options->source;
      value = argument.substr(3);
    } else if (StartsWithIgnoringCase(argument, "/R:")) {
      option = &options->specificResponse;
      value = argument.substr(3);
    } else if (StartsWithIgnoringCase(argument, "/G:")) {
      option = &options->generalResponse;
      value = argument.substr(3);
    } else if (StartsWithIgnoringCase(argument, "/L")) {
      // "/L1:D:\LOGS\Q.LOG": the value begins after the log's number and its colon.
      option = &options->logFile;
      // For "/L1:D:\LOGS\Q.LOG" index 3 is the colon, so the value starts at 4. A bare "/L" has
      // size 2; the minimum keeps substr within the text and gives an empty value.
      std::size_t start = std::min<std::size_t>(3, argument.size());
      if (start < argument.size() && argument[start] == ':') ++start;
      value = argument.substr(start);
    } else if (StartsWithIgnoringCase(argument, "/T:")) {
      option = &options->target;
      value = argument.substr(3);
    }
    // An unknown argument does not turn unattended mode on.
    if (option == nullptr) {
      options->invalidArgument = CutOption(argument);
      continue;
    }
    *option = CutOption(value);
    options->unattended = true;
  }
}

// ---- Response files ------------------------------------------------------------------

void NormaliseResponseLine(std::string* line) {
  // Key names are matched without inner spaces and with their "=", so "Target Path =  C:\Q" has to
  // become "TargetPath=C:\Q". A line without "=" stays as it is.
  const std::size_t equals = line->find('=');
  if (equals == std::string::npos) return;
  std::string key;
  for (std::size_t i = 0; i < equals; ++i)
    if (!IsSpace((*line)[i])) key += (*line)[i];
  std::size_t value = equals + 1;
  while (value < line->size() && IsSpace((*line)[value])) ++value;
  *line = key + "=" + line->substr(value);
}

namespace {

// Takes one normalised line; false when no key matches (or its include failed).
bool TakeResponseLine(const std::string& line, int depth, InstallOptions* options) {
  // Ties a key to the option it sets through a member pointer; yesNo selects YesNo instead of
  // CutOption for the value.
  struct Key {
    const char* name;
    std::string InstallOptions::*option;
    bool yesNo;
  };
  static const Key kKeys[] = {
      {"TargetPath=", &InstallOptions::target, false},
      {"SourcePath=", &InstallOptions::source, false},
      {"UpdateStartupCmd=", &InstallOptions::updateStartup, true},
      {"Log1PathAndFile=", &InstallOptions::logFile, false},
      {"AllowTargetUpdate=", &InstallOptions::allowUpdate, true},
      {"AllowTargetSameAsSource=", &InstallOptions::allowSame, true},
      {"AllowTargetSpaceTooLow=", &InstallOptions::allowLowSpace, true},
  };
  // Each name ends in "=", so a longer key that merely begins alike does not match.
  for (const Key& key : kKeys) {
    if (!StartsWithIgnoringCase(line, key.name)) continue;
    const std::string value = line.substr(std::strlen(key.name));
    options->*key.option = key.yesNo ? YesNo(value) : CutOption(value);
    return true;
  }
  if (StartsWithIgnoringCase(line, "Include=")) {
    // The included file is read right here into the same options, so lines after the Include= can
    // still override its values.
    return ReadResponseFile(line.substr(std::strlen("Include=")), depth + 1, options) == os2::NO_ERROR;
  }
  return false;
}

// Opens a response or configuration file for reading; says in the log when it cannot.
int OpenConfigurationFile(const std::string& name, os2::HFILE* file) {
  std::uint32_t action = 0;
  // The flags open an existing file only; a missing one is an error and is not created.
  const int opened = os2::DosOpen(name, file, &action, 0, os2::FILE_NORMAL,
                                  os2::OPEN_ACTION_OPEN_IF_EXISTS | os2::OPEN_ACTION_FAIL_IF_NEW,
                                  os2::OPEN_ACCESS_READONLY | os2::OPEN_SHARE_DENYNONE);
  if (opened != os2::NO_ERROR) LogLine("Can't open configuration file: %d\n", opened);
  return opened;
}

}  // namespace

int ReadResponseFile(const std::string& name, int depth, InstallOptions* options) {
  // The file named by a switch has depth 0 and includes may reach depth 6. A file that includes
  // itself is thus refused at depth 7, and the Include= line at depth 6 becomes the invalid line.
  if (depth > kMaxIncludeDepth) return -1;
  os2::HFILE file = os2::kNoFile;
  if (const int opened = OpenConfigurationFile(name, &file); opened != os2::NO_ERROR)
    return opened;
  int result = os2::NO_ERROR;
  for (;;) {
    char buffer[kOptionSize];
    bool endOfFile = false;
    result = ReadTrimmedLine(file, buffer, sizeof buffer, &endOfFile);
    if (result != os2::NO_ERROR) break;
    if (endOfFile) {
      // The line the file ends in without a line end is not taken; say so, so that an
      // administrator sees why the setting did not apply.
      if (buffer[0] != '\0') options->ignoredLastLines.push_back(buffer);
      break;
    }
    std::string line = buffer;
    NormaliseResponseLine(&line);
    if (line.empty() || line[0] == '*' || line[0] == ';') continue;
    // Reading goes on after a bad line, so the last bad one is kept, and valid lines after it
    // still take effect.
    if (!TakeResponseLine(line, depth, options)) options->invalidResponseLine = CutOption(line);
  }
  // Reached after a read error as well as at the end of the file, so the handle is closed either
  // way.
  os2::DosClose(file);
  return result;
}

// ---- INSTALL.CFG ---------------------------------------------------------------------

int ReadProductConfig(const std::string& installerDirectory, ProductConfig* config) {
  const std::string name = JoinDrivePath(installerDirectory, "INSTALL.CFG");
  LogLine(name.c_str(), 0);
  LogLine("\n", 0);
  os2::HFILE file = os2::kNoFile;
  if (const int opened = OpenConfigurationFile(name, &file); opened != os2::NO_ERROR)
    return opened;
  for (int index = 0; index < kConfigLines; ++index) {
    char buffer[kConfigLineSize];
    bool endOfFile = false;
    if (ReadTrimmedLine(file, buffer, sizeof buffer, &endOfFile) != os2::NO_ERROR || endOfFile) break;
    config->lines[index] = buffer;
  }
  os2::DosClose(file);
  return os2::NO_ERROR;
}

// "  -12x" gives -12: the spaces are skipped, the sign is noted, 1 and 12 are built up and the x
// stops the loop.
long ConfigNumber(const std::string& text) {
  std::size_t i = 0;
  while (i < text.size() && IsSpace(text[i])) ++i;
  bool negative = false;
  if (i < text.size() && (text[i] == '+' || text[i] == '-')) negative = text[i++] == '-';
  long value = 0;
  for (; i < text.size() && std::isdigit(static_cast<unsigned char>(text[i])); ++i) {
    // Stops long digit strings before they overflow: fourteen nines end as 999999999999, after
    // twelve digits.
    if (value > 100000000000L) break;  // far beyond any byte count or mask
    value = value * 10 + (text[i] - '0');
  }
  return negative ? -value : value;
}

}  // namespace quince
