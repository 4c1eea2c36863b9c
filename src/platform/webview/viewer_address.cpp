// Addresses of the viewer: "file:///" + an OS/2 path in, the viewer's own scheme inside,
// and back again for the targets of links.
#include "platform/webview/viewer_address.h"

#include <cctype>
#include <cstring>

#include "platform/drive_map.h"
#include "platform/path_resolve.h"

namespace quince::webview {

namespace {

// Turns file addresses into OS/2 paths and carries those paths through the viewer's own scheme and
// back. A path going in is resolved to a host file, named again from it, given forward slashes and
// percent-escaped. One coming out loses its leading slashes and is decoded, and a link's target
// gets backslashes again. Unescape undoes Escape, so the order of slash changes, cuts and decoding
// matters. The functions share no state.
constexpr std::string_view kFilePrefix = "file:";

bool StartsWithNoCase(std::string_view text, std::string_view prefix) {
  if (text.size() < prefix.size()) return false;
  for (std::size_t i = 0; i < prefix.size(); ++i) {
    if (std::tolower(static_cast<unsigned char>(text[i])) != std::tolower(static_cast<unsigned char>(prefix[i]))) {
      return false;
    }
  }
  return true;
}

int HexValue(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

std::string Unescape(std::string_view text) {
  std::string plain;
  for (std::size_t i = 0; i < text.size(); ++i) {
    // Two characters must follow the percent sign and both be hex digits, else it is kept as text:
    // "50%" stays "50%", while "%2E" gives 2 * 16 + 14 = 46, a full stop.
    if (text[i] == '%' && i + 2 < text.size()) {
      const int high = HexValue(text[i + 1]);
      const int low = HexValue(text[i + 2]);
      if (high >= 0 && low >= 0) {
        plain += static_cast<char>(high * 16 + low);
        i += 2;
        continue;
      }
    }
    plain += text[i];
  }
  return plain;
}

// Escapes what a path of an address may not hold as it is.
std::string Escape(std::string_view text) {
  static const char kHex[] = "0123456789ABCDEF";
  std::string escaped;
  for (char c : text) {
    const auto byte = static_cast<unsigned char>(c);
    // The percent sign is not in the list, so it becomes %25 and a literal "%20" in a file name
    // survives decoding; # and ? are escaped too, so neither can end the path early.
    if (std::isalnum(byte) || std::strchr("-._~/:!$&'()*+,;=@", c) != nullptr) {
      escaped += c;
    } else {
      escaped += '%';
      escaped += kHex[byte >> 4];
      escaped += kHex[byte & 0x0F];
    }
  }
  return escaped;
}

}  // namespace

bool IsFileAddress(std::string_view address) { return StartsWithNoCase(address, kFilePrefix); }

std::string Os2PathOfFileAddress(std::string_view address) {
  if (!IsFileAddress(address)) return {};
  std::string_view rest = address.substr(kFilePrefix.size());
  // "file:///C:\X" and "file://C:\X" both name C:\X; "file:////usr/x" names /usr/x.
  std::size_t slashes = 0;
  while (slashes < rest.size() && (rest[slashes] == '/' || rest[slashes] == '\\')) ++slashes;
  // At most three slashes go, so a fourth is left as the root of a host path.
  return Unescape(rest.substr(std::min<std::size_t>(slashes, 3)));
}

int ViewerAddressOfOs2Path(std::string_view os2Path, std::string* address) {
  std::filesystem::path host;
  if (const int code = ResolvePath(os2Path, &host); code != 0) return code;
  std::string whole = Os2PathOfHost(host);
  // Done before escaping, which would write a backslash as %5C.
  for (char& c : whole) {
    if (c == '\\') c = '/';
  }
  *address = std::string(kViewerScheme) + ":///" + Escape(whole);
  return 0;
}

std::string Os2PathOfViewerPath(std::string_view path) {
  while (!path.empty() && path.front() == '/') path.remove_prefix(1);
  return Unescape(path);
}

std::string ProgramAddressOf(std::string_view viewerAddress) {
  const std::string prefix = std::string(kViewerScheme) + ":";
  if (!StartsWithNoCase(viewerAddress, prefix)) return std::string(viewerAddress);
  std::string_view rest = viewerAddress.substr(prefix.size());
  // Whatever follows the path (a fragment) stays as the page wrote it.
  const std::size_t hash = rest.find('#');
  // Cut before decoding, so an escaped %23 in a file name is not taken for the start of a
  // fragment.
  const std::string_view fragment = hash == std::string_view::npos ? std::string_view() : rest.substr(hash);
  std::string path = Os2PathOfViewerPath(rest.substr(0, hash));
  for (char& c : path) {
    if (c == '/') c = '\\';
  }
  return "file:///" + path + std::string(fragment);
}

const char* ContentTypeOf(const std::filesystem::path& file) {
  // The extension keeps its dot; a name without one gives an empty text and falls through to
  // application/octet-stream.
  std::string extension = file.extension().string();
  for (char& c : extension) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  if (extension == ".htm" || extension == ".html") return "text/html";
  if (extension == ".gif") return "image/gif";
  if (extension == ".png") return "image/png";
  if (extension == ".jpg" || extension == ".jpeg") return "image/jpeg";
  if (extension == ".bmp") return "image/bmp";
  if (extension == ".css") return "text/css";
  if (extension == ".txt") return "text/plain";
  return "application/octet-stream";
}

}  // namespace quince::webview
