// qprf: lists, prints, sets and deletes the entries of profile (INI) files.
//
// Exit status: 0 done, 1 application or key not found, or the file cannot be written (a
// full disk); 2 bad usage or a file that is not a valid profile (or cannot be read); every
// failure prints one line on stderr.
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

#include "platform/os2_codes.h"
#include "platform/path_resolve.h"
#include "platform/profile.h"
#include "platform/profile_file.h"
#include "platform/profile_format.h"

namespace {

namespace fs = std::filesystem;
using quince::Profile;
using quince::ProfileApplication;
using quince::ProfileKey;

// Shares its number with kExitNotWritten, so the status alone can't tell the two apart. From set,
// which never calls NotFound, 1 means the save failed; from delete it may be either, and the
// stderr line says which.
constexpr int kExitNotFound = 1;
constexpr int kExitNotWritten = 1;
constexpr int kExitBad = 2;

// Goes to stdout because help was asked for; mistakes go through Usage to stderr. The command list
// here is separate from kCommands, so a new command has to be entered in both.
void PrintHelp() {
  std::printf(
      "usage: qprf COMMAND [--hex] FILE [ARGUMENTS]\n\n"
      "commands:\n"
      "  list FILE [APP]              the applications, or the keys of APP, one a line\n"
      "  get [--hex] FILE APP KEY     the value of a key\n"
      "  set FILE APP KEY TEXT        store TEXT with a terminating zero (a profile string)\n"
      "  set --hex FILE APP KEY HEX   store raw bytes given as hexadecimal pairs\n"
      "  delete FILE APP [KEY]        delete a key, or an application with all its keys\n"
      "  dump [--hex] FILE            every entry as APP/KEY=value\n\n"
      "FILE is an OS/2 path (C:\\QUINCE\\QUINCE.INI), a host path, USER (the user profile)\n"
      "or SYSTEM (the system profile). Values that are printable text with one terminating\n"
      "zero print as text, others as lower-case hexadecimal pairs; --hex forces hexadecimal.\n"
      "Exit status: 0 done, 1 application or key not found or the file cannot be written,\n"
      "2 bad usage or bad file.\n");
}

// Returns the exit status so that a caller can report and leave in one statement.
int Usage(const char* problem) {
  std::fprintf(stderr, "qprf: %s (qprf --help lists the commands)\n", problem);
  return kExitBad;
}

// The command's arguments once "--hex" is taken out.
struct Arguments {
  bool hex = false;
  std::vector<std::string> positional;
};

// Takes --hex at any place among the arguments. Returns false at the first other argument that
// begins with two dashes; one with a single dash, such as -5, is positional.
bool SplitArguments(int argc, char** argv, Arguments* out) {
  bool options = true;
  for (int i = 0; i < argc; ++i) {
    const std::string_view arg = argv[i];
    if (options && arg == "--") {
      // From here on everything is positional, so a value or name that itself begins with two
      // dashes can be given: set FILE APP KEY -- --hex stores the text "--hex".
      options = false;
    } else if (options && arg == "--hex") {
      out->hex = true;
    } else if (options && arg.size() > 1 && arg[0] == '-' && arg[1] == '-') {
      return false;
    } else {
      out->positional.emplace_back(arg);
    }
  }
  return true;
}

// A profile file named on the command line.
struct ProfileFile {
  std::string name;  // as the user gave it, for messages
  fs::path host;
  Profile profile;
};

// USER and SYSTEM match only in capitals and as the whole name; any other spelling goes to
// ResolvePath as a path. On false the message is already printed and host must not be used.
bool ResolveFile(const std::string& name, ProfileFile* file) {
  file->name = name;
  if (name == "USER") {
    file->host = quince::UserProfilePath();
  } else if (name == "SYSTEM") {
    file->host = quince::SystemProfilePath();
  } else if (quince::ResolvePath(name, &file->host) != os2::NO_ERROR) {
    std::fprintf(stderr, "qprf: %s: no such drive\n", name.c_str());
    return false;
  }
  return true;
}

// Loads the file; a missing one is an empty profile only when `missingIsEmpty`.
bool LoadFile(ProfileFile* file, bool missingIsEmpty) {
  std::string why;
  const int rc = quince::ReadProfileFile(file->host, &file->profile, &why);
  if (rc == os2::NO_ERROR) return true;
  // Lets set start a new file. Only ERROR_FILE_NOT_FOUND counts as empty; ERROR_PATH_NOT_FOUND
  // fails whatever missingIsEmpty says.
  if (rc == os2::ERROR_FILE_NOT_FOUND && missingIsEmpty) return true;
  if (rc == os2::ERROR_FILE_NOT_FOUND || rc == os2::ERROR_PATH_NOT_FOUND) why = "no such file";
  std::fprintf(stderr, "qprf: %s: %s\n", file->name.c_str(), why.c_str());
  return false;
}

bool SaveFile(const ProfileFile& file) {
  std::string why;
  // Only the two named profiles get their folders made. For a path the user typed, no folder is
  // created, so a mistyped directory shows up as an error.
  if (file.name == "USER" || file.name == "SYSTEM") {
    // The error_code overload keeps a failure from throwing; if the folder can't be made, the
    // write below fails and reports it.
    std::error_code ignored;
    fs::create_directories(file.host.parent_path(), ignored);
  }
  if (quince::WriteProfileFile(file.host, file.profile, &why) == os2::NO_ERROR) return true;
  std::fprintf(stderr, "qprf: %s: %s\n", file.name.c_str(), why.c_str());
  return false;
}

// True when the last byte is zero and all before it lie in 0x20 to 0x7E. A zero inside the value,
// a tab or a byte above 0x7E makes it false. A lone zero byte counts as text (the empty string),
// while a value of no bytes does not.
bool IsProfileText(std::string_view value) {
  if (value.empty() || value.back() != '\0') return false;
  for (std::size_t i = 0; i + 1 < value.size(); ++i) {
    const unsigned char c = static_cast<unsigned char>(value[i]);
    if (c < 0x20 || c > 0x7E) return false;
  }
  return true;
}

// The bytes 41 42 00 give "AB", or "414200" when hex is set. Neither form contains a zero byte, so
// callers can print the result with %s and lose nothing.
std::string ValueText(std::string_view value, bool hex) {
  if (!hex && IsProfileText(value)) return std::string(value.substr(0, value.size() - 1));
  static const char kDigits[] = "0123456789abcdef";
  std::string text;
  text.reserve(value.size() * 2);
  for (char c : value) {
    // Where char is signed, a byte such as 0xE9 would be negative and its shift would index before
    // kDigits; as unsigned it gives 14 and 9, "e9".
    const unsigned char byte = static_cast<unsigned char>(c);
    text += kDigits[byte >> 4];
    text += kDigits[byte & 0x0F];
  }
  return text;
}

// Returns 0 to 15, or -1 for any other character, which ParseHex tests before combining digits.
int HexDigit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

// Accepts both letter cases but no spaces or 0x prefix. "4a" becomes 4 * 16 + 10 = 74. Empty text
// succeeds with no bytes; after a false return bytes may hold the pairs read so far.
bool ParseHex(std::string_view text, std::string* bytes) {
  // An even length also keeps text[i + 1] within bounds in the loop.
  if (text.size() % 2 != 0) return false;
  bytes->clear();
  for (std::size_t i = 0; i < text.size(); i += 2) {
    const int high = HexDigit(text[i]);
    const int low = HexDigit(text[i + 1]);
    if (high < 0 || low < 0) return false;
    bytes->push_back(static_cast<char>(high * 16 + low));
  }
  return true;
}

// A null key means that the application itself is missing; otherwise the message names both.
int NotFound(const ProfileFile& file, const std::string& application, const std::string* key) {
  if (key == nullptr)
    std::fprintf(stderr, "qprf: %s: no application \"%s\"\n", file.name.c_str(),
                 application.c_str());
  else
    std::fprintf(stderr, "qprf: %s: no key \"%s\" in application \"%s\"\n", file.name.c_str(),
                 key->c_str(), application.c_str());
  return kExitNotFound;
}

int RunList(const Arguments& args) {
  if (args.hex || args.positional.empty() || args.positional.size() > 2)
    return Usage("list takes FILE and an optional APP");
  ProfileFile file;
  // ResolveFile has to run first, since LoadFile reads the host path it fills in; the || also
  // stops after the first failure, so one message is printed.
  if (!ResolveFile(args.positional[0], &file) || !LoadFile(&file, false)) return kExitBad;
  if (args.positional.size() == 1) {
    for (const ProfileApplication& application : file.profile.applications)
      std::printf("%s\n", application.name.c_str());
    return 0;
  }
  const ProfileApplication* application = quince::FindApplication(file.profile, args.positional[1]);
  if (application == nullptr) return NotFound(file, args.positional[1], nullptr);
  for (const ProfileKey& key : application->keys) std::printf("%s\n", key.name.c_str());
  return 0;
}

int RunGet(const Arguments& args) {
  if (args.positional.size() != 3) return Usage("get takes FILE APP KEY");
  ProfileFile file;
  if (!ResolveFile(args.positional[0], &file) || !LoadFile(&file, false)) return kExitBad;
  const ProfileApplication* application = quince::FindApplication(file.profile, args.positional[1]);
  if (application == nullptr) return NotFound(file, args.positional[1], nullptr);
  const ProfileKey* key = quince::FindKey(*application, args.positional[2]);
  if (key == nullptr) return NotFound(file, args.positional[1], &args.positional[2]);
  // Without --hex the output can be ambiguous: the text "41" with its zero and the single byte
  // 0x41 both print as 41. With --hex they print as 343100 and 41.
  std::printf("%s\n", ValueText(key->value, args.hex).c_str());
  return 0;
}

// Value and names are checked before the file is opened, so a usage error leaves it untouched.
int RunSet(const Arguments& args) {
  if (args.positional.size() != 4) return Usage("set takes FILE APP KEY VALUE");
  std::string value;
  if (args.hex) {
    if (!ParseHex(args.positional[3], &value))
      return Usage("the value of set --hex must be pairs of hexadecimal digits");
  } else {
    value = args.positional[3];
    // The zero is part of the stored value and counts towards kMaxIniValue, so text can be one
    // byte shorter than the limit. With --hex no zero is added.
    value.push_back('\0');
  }
  if (value.size() > quince::kMaxIniValue) return Usage("a value holds at most 65535 bytes");
  if (args.positional[1].size() > quince::kMaxIniName ||
      args.positional[2].size() > quince::kMaxIniName)
    return Usage("a name holds at most 65534 characters");
  ProfileFile file;
  if (!ResolveFile(args.positional[0], &file) || !LoadFile(&file, true)) return kExitBad;
  quince::SetProfileValue(&file.profile, args.positional[1], args.positional[2], value);
  return SaveFile(file) ? 0 : kExitNotWritten;
}

// The file is written back only after something was really removed; a name that isn't found leaves
// it as it was.
int RunDelete(const Arguments& args) {
  if (args.hex || args.positional.size() < 2 || args.positional.size() > 3)
    return Usage("delete takes FILE APP and an optional KEY");
  ProfileFile file;
  if (!ResolveFile(args.positional[0], &file) || !LoadFile(&file, false)) return kExitBad;
  const std::string& application = args.positional[1];
  if (args.positional.size() == 2) {
    if (!quince::DeleteProfileApplication(&file.profile, application))
      return NotFound(file, application, nullptr);
  } else if (!quince::DeleteProfileKey(&file.profile, application, args.positional[2])) {
    // DeleteProfileKey returns the same false for a missing application and a missing key, so this
    // lookup picks the right message.
    if (quince::FindApplication(file.profile, application) == nullptr)
      return NotFound(file, application, nullptr);
    return NotFound(file, application, &args.positional[2]);
  }
  return SaveFile(file) ? 0 : kExitNotWritten;
}

// Each value chooses text or hexadecimal for itself, so one dump can mix both unless --hex is
// given.
int RunDump(const Arguments& args) {
  if (args.positional.size() != 1) return Usage("dump takes FILE");
  ProfileFile file;
  if (!ResolveFile(args.positional[0], &file) || !LoadFile(&file, false)) return kExitBad;
  for (const ProfileApplication& application : file.profile.applications)
    for (const ProfileKey& key : application.keys)
      std::printf("%s/%s=%s\n", application.name.c_str(), key.name.c_str(),
                  ValueText(key.value, args.hex).c_str());
  return 0;
}

struct QprfCommand {
  const char* name;
  int (*run)(const Arguments& args);
};

// main looks commands up here by exact name.
constexpr QprfCommand kCommands[] = {
    {"list", RunList}, {"get", RunGet}, {"set", RunSet}, {"delete", RunDelete}, {"dump", RunDump},
};

}  // namespace

int main(int argc, char** argv) {
  if (argc < 2) return Usage("no command given");
  const std::string_view command = argv[1];
  if (command == "--help" || command == "-h" || command == "help") {
    PrintHelp();
    return 0;
  }
  if (command == "--version") {
    std::printf("qprf %s\n", QUINCE_VERSION);
    return 0;
  }
  for (const QprfCommand& entry : kCommands) {
    if (command != entry.name) continue;
    Arguments args;
    // Skips the program name and the command, so the command must come first: qprf --hex get is an
    // unknown command.
    if (!SplitArguments(argc - 2, argv + 2, &args)) return Usage("unknown option");
    const int status = entry.run(args);
    // Output is buffered, so a failed write may only surface at this flush. It then replaces the
    // command's own status, though a set or delete has already saved its file.
    if (std::fflush(stdout) != 0) {
      std::fprintf(stderr, "qprf: cannot write the output\n");
      return kExitBad;
    }
    return status;
  }
  std::fprintf(stderr, "qprf: unknown command '%s' (qprf --help lists the commands)\n", argv[1]);
  return kExitBad;
}
