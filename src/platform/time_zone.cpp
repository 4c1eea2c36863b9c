// Setting the process time zone.
//
// Divisions: whether the C runtime knows a zone name; choosing the zone and telling the
// runtime.
#include "platform/time_zone.h"

#include <sys/stat.h>

#include <cctype>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <string>

namespace quince {
namespace {

// A name of the zone database: a file under TZDIR (or an absolute path to one).
bool IsZoneFile(std::string_view name) {
  if (name.empty() || name.find("..") != std::string_view::npos) return false;
  std::string path;
  if (name.front() == '/') {
    path = name;
  } else {
    const char* dir = std::getenv("TZDIR");
    path = std::string(dir != nullptr && *dir != '\0' ? dir : "/usr/share/zoneinfo") + "/";
    path += name;
  }
  struct stat info {};
  return stat(path.c_str(), &info) == 0 && S_ISREG(info.st_mode);
}

// The abbreviation of a rule: three or more letters, or anything in angle brackets.
bool SkipZoneAbbreviation(std::string_view* text) {
  std::size_t length = 0;
  if (!text->empty() && text->front() == '<') {
    const std::size_t close = text->find('>');
    if (close == std::string_view::npos || close < 4) return false;
    length = close + 1;
  } else {
    while (length < text->size() && std::isalpha(static_cast<unsigned char>((*text)[length])))
      ++length;
    if (length < 3) return false;
  }
  text->remove_prefix(length);
  return true;
}

// An offset: an optional sign and an hour, with minutes and seconds after colons.
bool SkipZoneOffset(std::string_view* text) {
  if (!text->empty() && (text->front() == '+' || text->front() == '-')) text->remove_prefix(1);
  for (int part = 0; part < 3; ++part) {
    std::size_t digits = 0;
    while (digits < text->size() && std::isdigit(static_cast<unsigned char>((*text)[digits])))
      ++digits;
    if (digits == 0 || digits > 3) return false;
    text->remove_prefix(digits);
    if (text->empty() || text->front() != ':') return true;
    text->remove_prefix(1);
  }
  return false;
}

// A rule in the POSIX form, such as "PST8PDT" or "CET-1CEST,M3.5.0,M10.5.0/3": the
// standard abbreviation and offset are checked; what follows is the runtime's to read.
bool IsZoneRule(std::string_view text) {
  if (!SkipZoneAbbreviation(&text) || !SkipZoneOffset(&text)) return false;
  return text.empty() || std::isalpha(static_cast<unsigned char>(text.front())) ||
         text.front() == '<' || text.front() == ',';
}

}  // namespace

bool IsKnownTimeZone(std::string_view zone) {
  if (!zone.empty() && zone.front() == ':') zone.remove_prefix(1);
  return IsZoneFile(zone) || IsZoneRule(zone);
}

void SetProcessTimeZone() {
  const char* chosen = std::getenv("QUINCE_TZ");
  const char* from = "QUINCE_TZ";
  if (chosen == nullptr || *chosen == '\0') {
    chosen = std::getenv("TZ");
    from = "TZ";
  }
  if (chosen != nullptr && *chosen != '\0') {
    if (IsKnownTimeZone(chosen)) {
      setenv("TZ", chosen, 1);
      tzset();
      return;
    }
    // The runtime would read an unknown name as UTC without a word; the user is told, and
    // the system's own zone is the better guess.
    std::fprintf(stderr, "%s: unknown time zone \"%s\" (%s); using the system's zone\n",
                 program_invocation_short_name, chosen, from);
  }
  unsetenv("TZ");
  tzset();
}

}  // namespace quince
