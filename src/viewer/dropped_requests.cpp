// A note file, pod or time given to the main window (dropped on the page or named on the
// command line) becomes the current request and is shown at once.
#include "dialogs/drop_handler.h"
#include "platform/pm/message_box.h"
#include "pages/dispatcher.h"
#include "timetext/calendar.h"
#include "timetext/client_context.h"
#include "timetext/format_time.h"
#include "session/dropped_inputs.h"
#include "viewer/main_window.h"
#include "session/output_files.h"
#include "viewer/page_session.h"

namespace quince {
namespace {

void Beep(unsigned frequency, unsigned milliseconds) { os2::DosBeep(frequency, milliseconds); }

void ShowCurrent() {
  ViewRequest& request = CurrentPageSession().current;
  DefaultOutputPath(&request);
  // A request of no kind makes no page and says nothing: its file was refused already.
  if (request.kind == kRequestNone) return;
  const int code = ShowRequest(request);
  if (code != 0) ReportPageFailure(code, false);
}

}  // namespace

void TakeDroppedFile(const char* path) {
  ViewRequest& request = CurrentPageSession().current;
  if (IsPodFile(path)) {
    request.kind = kRequestPod;
    SetFieldText(request.podPath, path);
  } else {
    request.kind = kRequestNote;
    if (ReadNoteFile(path, &request.note, Beep)) {
      request.hasNote = 1;
    } else {
      request.kind = kRequestNone;
      request.hasNote = 0;
    }
  }
  ShowCurrent();
}

void TakeDroppedTime(TimeValue time) {
  ViewRequest& request = CurrentPageSession().current;
  request.startTime = time;
  request.viewUnit = NaturalUnit(time);
  request.viewType = static_cast<std::uint8_t>(ViewTypeOfUnit(request.viewUnit));
  SetFieldText(request.startText, FormatTime(request.viewUnit, time, CurrentContext().timeFormat));
  request.hasNote = 0;
  request.kind = kRequestView;
  ShowCurrent();
}

}  // namespace quince
