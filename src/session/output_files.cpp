// Page file names and saving.
#include "session/output_files.h"

#include <cstdio>

#include "common/directory_ops.h"
#include "session/options.h"
#include "pages/dispatcher.h"
#include "platform/clock.h"
#include "platform/drive_path.h"
#include "platform/file_io.h"
#include "platform/file_ops.h"
#include "platform/host_error.h"
#include "platform/os2_codes.h"
#include "platform/path_resolve.h"

namespace quince {
namespace {

std::string HtmlDirectory() { return FolderWithSeparator(CurrentUserOptions().defaultDir); }

}  // namespace

std::string TemporaryPagePath() { return TemporaryPagePathAt(ClockNow() & 0xFFFF); }

std::string TemporaryPagePathAt(unsigned number) {
  char name[16];
  std::snprintf(name, sizeof name, "QWEB%4.4x.HTM", number & 0xFFFF);
  return (HtmlDirectory() + name).substr(0, kRequestPathSize - 1);
}

std::string ReserveTemporaryPage() {
  const unsigned first = ClockNow() & 0xFFFF;
  for (unsigned step = 0; step <= 0xFFFF; ++step) {
    const std::string path = TemporaryPagePathAt(first + step);
    ScopedFile file;
    std::uint32_t action = 0;
    const int code = os2::DosOpen(
        path, file.out(), &action, 0, os2::FILE_NORMAL,
        os2::OPEN_ACTION_FAIL_IF_EXISTS | os2::OPEN_ACTION_CREATE_IF_NEW,
        os2::OPEN_ACCESS_WRITEONLY | os2::OPEN_SHARE_DENYNONE | os2::OPEN_FLAGS_NOINHERIT);
    // Held by another program: the next number. Any other failure is the page's own open
    // to report.
    if (code != os2::ERROR_OPEN_FAILED) return path;
  }
  return TemporaryPagePathAt(first);
}

void DefaultOutputPath(ViewRequest* request) {
  static const char* const kNames[] = {"Day.htm",  "Week.htm",    "Month.htm",
                                       "Todo.htm", "Phonebk.htm"};
  const char* name = request->viewType < 5 ? kNames[request->viewType] : "Quince.htm";
  SetFieldText(request->outputPath, HtmlDirectory() + name);
}

int SavePage(const std::string& temporaryPage, const std::string& target) {
  // The viewer asks before overwriting (when the user wants that); without a window the
  // question is not asked and the page is replaced.
  os2::ClearLastHostError();
  const int code = os2::DosCopy(temporaryPage, target, os2::DCPY_EXISTING);
  if (code != 0) {
    char text[360];
    std::snprintf(text, sizeof text, "Error %li saving %s(%s)", static_cast<long>(code),
                  HostPathText(target).c_str(), HostPathText(temporaryPage).c_str());
    // The platform's text, and the system's reason when it gave one.
    std::string shown = text;
    if (const std::string reason = os2::LastHostErrorText(); !reason.empty())
      shown += ": " + reason;
    ShowPageMessage(shown, "QuinceWeb error");
    return code;
  }
  return 0;
}

}  // namespace quince
