// Drive paths as text: a name joined to its folder, by the rules of drive_path.h.
#include "platform/drive_path.h"

namespace quince {

std::string FolderWithSeparator(std::string_view folder) {
  std::string path(folder);
  if (path.empty() || (path.back() != '\\' && path.back() != '/')) path.push_back('\\');
  return path;
}

std::string JoinDrivePath(std::string_view folder, std::string_view name) {
  std::string path = FolderWithSeparator(folder);
  path.append(name);
  return path;
}

}  // namespace quince
