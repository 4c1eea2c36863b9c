// The viewer's own settings in Qweb.ini: the user options (HTML and graphics directories,
// automatic save, overwrite prompt, desktop shadow) and the last choices of the view
// dialog, which seed every new request.
#pragma once

#include <cstdint>

#include "pages/view_request.h"

namespace quince {

inline constexpr const char kViewerProfile[] = "Qweb.ini";
inline constexpr std::size_t kOptionPathSize = 260;

struct UserOptions {
  char defaultDir[kOptionPathSize] = {};
  char iconDir[kOptionPathSize] = {};
  std::int32_t autoSave = 0;
  std::int32_t promptOverwrite = 0;
  std::int32_t desktopShadow = 0;
};

// The process's options (read at start, written after the options dialog).
UserOptions& CurrentUserOptions();

int LoadUserOptions();
int SaveUserOptions();

int LoadDialogOptions(ViewRequest* request);
int SaveDialogOptions(const ViewRequest& request);

// Back to the state of a new process (tests).
void ResetUserOptions();

}  // namespace quince
