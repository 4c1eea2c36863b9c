// Escaping of outside text for pages.
#include "pages/html_escape.h"

namespace quince {
namespace {

// The entity of a character that must not appear as itself; nullptr for the others.
const char* EntityOf(char c) {
  switch (c) {
    case '&':
      return "&amp;";
    case '<':
      return "&lt;";
    case '>':
      return "&gt;";
    case '"':
      return "&quot;";
    default:
      return nullptr;
  }
}

}  // namespace

void AppendEscapedHtml(std::string* out, std::string_view text) {
  std::size_t plain = 0;  // start of the run of characters that need nothing
  for (std::size_t at = 0; at < text.size(); ++at) {
    const char* entity = EntityOf(text[at]);
    if (entity == nullptr) continue;
    out->append(text.data() + plain, at - plain);
    out->append(entity);
    plain = at + 1;
  }
  out->append(text.data() + plain, text.size() - plain);
}

std::string EscapeHtml(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  AppendEscapedHtml(&out, text);
  return out;
}

void AppendDescription(std::string* out, std::string_view text) {
  // The cut is counted on the converted form, the escaping is not: a line feed takes the
  // four characters of "<BR>", any other character one.
  std::size_t room = kDescriptionLimit;
  std::size_t plain = 0;
  auto flush = [&](std::size_t at) {
    AppendEscapedHtml(out, text.substr(plain, at - plain));
    plain = at + 1;
  };
  std::size_t at = 0;
  for (; at < text.size(); ++at) {
    if (text[at] == '\n') {
      flush(at);
      if (room >= 4) {
        out->append("<BR>");
        room -= 4;
      }
      continue;
    }
    if (room == 0) break;
    --room;
  }
  AppendEscapedHtml(out, text.substr(plain, at - plain));
}

std::string ConvertDescription(std::string_view text) {
  std::string out;
  out.reserve(text.size() + 16);
  AppendDescription(&out, text);
  return out;
}

}  // namespace quince
