// The icons the pages show, carried inside qwebgen (the build puts the files of
// data/GRAPHICS into it), so that a published site has them wherever qwebgen runs from.
#pragma once

#include <span>
#include <string_view>

namespace quince {

struct EmbeddedFile {
  std::string_view name;   // "appt.gif"
  std::string_view bytes;
};

std::span<const EmbeddedFile> SiteIcons();

}  // namespace quince
