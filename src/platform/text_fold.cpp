// Unicode case folding and normalisation through GLib, which knows every script's letters;
// GLib's headers stay in this file.
#include "platform/text_fold.h"

#include <glib.h>

#include <memory>

namespace quince {
namespace {

struct GFreeDeleter {
  void operator()(gchar* text) const { g_free(text); }
};
using GText = std::unique_ptr<gchar, GFreeDeleter>;

}  // namespace

std::string FoldForSearch(std::string_view text) {
  const GText valid(g_utf8_make_valid(text.data(), static_cast<gssize>(text.size())));
  // Compose before folding and after it: folding may take a letter apart ("ß" becomes "ss",
  // a capital with an accent its small letter and the accent), and the same letter may come
  // written whole or as a base with combining marks.
  const GText composed(g_utf8_normalize(valid.get(), -1, G_NORMALIZE_ALL_COMPOSE));
  if (!composed) return std::string(valid.get());
  const GText folded(g_utf8_casefold(composed.get(), -1));
  const GText result(g_utf8_normalize(folded.get(), -1, G_NORMALIZE_ALL_COMPOSE));
  return std::string(result ? result.get() : folded.get());
}

bool ContainsFolded(std::string_view haystack, std::string_view needle) {
  return FoldForSearch(haystack).find(FoldForSearch(needle)) != std::string::npos;
}

}  // namespace quince
