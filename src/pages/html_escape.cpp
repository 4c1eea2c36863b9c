// Escaping of outside text for pages.
#include "pages/html_escape.h"

namespace quince {

std::string EscapeHtml(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  for (char c : text) {
    switch (c) {
      case '&':
        out += "&amp;";
        break;
      case '<':
        out += "&lt;";
        break;
      case '>':
        out += "&gt;";
        break;
      case '"':
        out += "&quot;";
        break;
      default:
        out.push_back(c);
    }
  }
  return out;
}

std::string ConvertDescription(std::string_view text) {
  std::string kept;
  std::size_t room = kDescriptionLimit;
  for (char c : text) {
    if (c == '\n') {
      if (room >= 4) {
        kept.push_back(c);
        room -= 4;
      }
      continue;
    }
    if (room == 0) break;
    kept.push_back(c);
    --room;
  }
  const std::string escaped = EscapeHtml(kept);
  std::string out;
  out.reserve(escaped.size() + 16);
  for (char c : escaped) {
    if (c == '\n') out += "<BR>";
    else out.push_back(c);
  }
  return out;
}

}  // namespace quince
