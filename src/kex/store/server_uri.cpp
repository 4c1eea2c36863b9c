// Reading postgresql:// URIs the way libpq splits them: the user part ends at the first
// "@" before the first "/", its password after the first ":"; parameters follow "?",
// separated by "&", their names percent-decoded.
#include "kex/store/server_uri.h"

#include <cctype>

namespace quince::kex {
namespace {

constexpr std::string_view kSchemes[] = {"postgresql://", "postgres://"};
constexpr std::string_view kMask = "****";

std::size_t SchemeLength(std::string_view text) {
  for (std::string_view scheme : kSchemes)
    if (text.substr(0, scheme.size()) == scheme) return scheme.size();
  return 0;
}

int HexValue(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  const char lower = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  if (lower >= 'a' && lower <= 'f') return lower - 'a' + 10;
  return -1;
}

std::string PercentDecoded(std::string_view text) {
  std::string out;
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (text[i] == '%' && i + 2 < text.size()) {
      const int high = HexValue(text[i + 1]);
      const int low = HexValue(text[i + 2]);
      if (high >= 0 && low >= 0) {
        out += static_cast<char>(high * 16 + low);
        i += 2;
        continue;
      }
    }
    out += text[i];
  }
  return out;
}

bool IsSecretParameter(std::string_view name) {
  const std::string decoded = PercentDecoded(name);
  return decoded == "password" || decoded == "sslpassword";
}

// Where the password of the user part lies in the URI: [begin, end), or begin == end.
struct Span {
  std::size_t begin = 0;
  std::size_t end = 0;
};

Span UserPassword(std::string_view uri, std::size_t start) {
  const std::size_t stop = uri.find_first_of("@/?", start);
  if (stop == std::string_view::npos || uri[stop] != '@') return {};
  const std::size_t colon = uri.find(':', start);
  if (colon == std::string_view::npos || colon > stop) return {};
  return {colon + 1, stop};
}

// Calls take(name begin, value begin, value end) for every parameter.
template <typename Take>
void ForEachParameter(std::string_view uri, Take take) {
  std::size_t at = uri.find('?');
  while (at != std::string_view::npos && at < uri.size()) {
    const std::size_t begin = at + 1;
    std::size_t end = uri.find('&', begin);
    if (end == std::string_view::npos) end = uri.size();
    const std::size_t equals = uri.find('=', begin);
    if (equals != std::string_view::npos && equals < end)
      take(uri.substr(begin, equals - begin), equals + 1, end);
    at = end;
  }
}

}  // namespace

bool IsServerUri(std::string_view text) { return SchemeLength(text) != 0; }

bool ServerUriHasPassword(std::string_view uri) {
  const std::size_t start = SchemeLength(uri);
  if (start == 0) return false;
  const Span user = UserPassword(uri, start);
  bool found = user.end > user.begin;
  ForEachParameter(uri, [&](std::string_view name, std::size_t begin, std::size_t end) {
    if (IsSecretParameter(name) && end > begin) found = true;
  });
  return found;
}

std::string MaskServerUri(std::string_view uri) {
  const std::size_t start = SchemeLength(uri);
  if (start == 0) return std::string(uri);
  // The spans to replace, in order of position: the user's password, then parameters.
  std::string out;
  std::size_t copied = 0;
  auto replace = [&](std::size_t begin, std::size_t end) {
    out.append(uri.substr(copied, begin - copied));
    out.append(kMask);
    copied = end;
  };
  const Span user = UserPassword(uri, start);
  if (user.end > user.begin) replace(user.begin, user.end);
  ForEachParameter(uri, [&](std::string_view name, std::size_t begin, std::size_t end) {
    if (IsSecretParameter(name) && begin >= copied) replace(begin, end);
  });
  out.append(uri.substr(copied));
  return out;
}

std::string PasswordRefusal(std::string_view uri) {
  return "the URI " + MaskServerUri(uri) +
         " holds a password, which every user of this machine could read in the list of "
         "processes; keep it in ~/.pgpass (or the file PGPASSFILE names) instead";
}

}  // namespace quince::kex
