// Loading and saving the viewer's settings.
#include "session/options.h"

#include <cstring>

#include "common/directory_ops.h"
#include "common/install_layout.h"
#include "common/log_file.h"
#include "common/profile_access.h"
#include "platform/clock.h"
#include "platform/drive_map.h"
#include "platform/drive_path.h"
#include "platform/profile.h"
#include "timetext/client_context.h"
#include "timetext/format_time.h"

namespace quince {
namespace {

// Moves the viewer's settings between its profile and memory. The user options sit in the one
// g_options, which LoadUserOptions fills and SaveUserOptions writes back; the dialog's last
// choices travel in the caller's ViewRequest instead. Both loads and both saves first make the
// viewer's profile current, since the reads and writes after that name only a section and a key.
// Number settings are stored as arrays by position, so a load and its save must keep the same
// order.
constexpr const char kUserApp[] = "UserOptions";
constexpr const char kDialogApp[] = "DlgOptions";

UserOptions g_options;

int UseViewerProfile() { return OpenProfile(0, kViewerProfile); }

// A text stored with its NUL; a longer one than the area is cut to the area less one.
void ReadText(const char* key, char (&area)[kOptionPathSize]) {
  // Zeroed first, so that a missing key leaves an empty text, which LoadUserOptions takes as the
  // sign to fill in a default.
  std::memset(area, 0, sizeof area);
  std::uint32_t size = sizeof area;
  os2::PrfQueryProfileData(CurrentProfile(), kUserApp, key, area, &size);
  area[sizeof area - 1] = '\0';
}

void WriteText(const char* key, const char* text) {
  // The NUL is stored with the text: "HTML" takes 5 bytes.
  WriteProfileData(kUserApp, key, static_cast<std::uint32_t>(std::strlen(text) + 1), text);
}

}  // namespace

UserOptions& CurrentUserOptions() { return g_options; }

void ResetUserOptions() { g_options = UserOptions{}; }

int LoadUserOptions() {
  UseViewerProfile();
  ReadText("DefaultDir", g_options.defaultDir);
  // A default chosen here stays in memory until SaveUserOptions stores it; before that, each load
  // works it out again.
  if (g_options.defaultDir[0] == '\0' && InstalledInSystemFolders()) {
    // A program in the system's folders has the user's own HTML folder, made with its icons
    // and start page the first time it is needed, so that the first page needs no set-up.
    SetFieldText(g_options.defaultDir, Os2PathOfHost(UserHtmlFolder()));
    // A folder that cannot be made is named by whoever needs it.
    if (PrepareUserHtmlFolder() != 0) LogLine("Can't make the HTML folder: %d\n", -1);
  } else if (g_options.defaultDir[0] == '\0') {
    char current[kOptionPathSize] = {};
    CurrentDirectory(current, static_cast<int>(sizeof current));
    SetFieldText(g_options.defaultDir, JoinDrivePath(current, "HTML"));
  }
  ReadText("IconDir", g_options.iconDir);
  if (g_options.iconDir[0] == '\0') SetFieldText(g_options.iconDir, ".\\GRAPHICS");
  // Places that the read does not fill stay 0, which leaves those switches off.
  std::int32_t values[3] = {};
  ReadProfileInts(kUserApp, "Option1", 3, values);
  g_options.autoSave = values[0];
  g_options.promptOverwrite = values[1];
  g_options.desktopShadow = values[2];
  return 0;
}

int SaveUserOptions() {
  UseViewerProfile();
  WriteText("DefaultDir", g_options.defaultDir);
  WriteText("IconDir", g_options.iconDir);
  const std::int32_t values[3] = {g_options.autoSave, g_options.promptOverwrite,
                                  g_options.desktopShadow};
  WriteProfileInts(kUserApp, "Option1", 3, values);
  return 0;
}

int LoadDialogOptions(ViewRequest* request) {
  UseViewerProfile();
  std::int32_t v[12] = {};
  ReadProfileInts(kDialogApp, "DlgOption1", 12, v);
  // The request kind doubles as the mark of a stored record: 0 there replaces all twelve values,
  // giving view type 0 and unit 6, with the legend and memo off and the other show switches on.
  if (v[0] == 0) {
    const std::int32_t defaults[12] = {kRequestUnset, 0, 6, 1, 0, 1, 1, 1, 1, 0, 1, 1};
    std::memcpy(v, defaults, sizeof v);
  }
  request->kind = v[0];
  request->viewType = static_cast<std::uint8_t>(v[1]);
  request->viewUnit = static_cast<TimeUnit>(v[2]);
  request->showHeaders = v[3];
  request->showLegend = v[4];
  request->showIcons = v[5];
  request->showType = v[6];
  request->showStatus = v[7];
  request->showRepeat = v[8];
  request->showMemo = v[9];
  request->showPriority = v[10];
  request->spareOption = v[11];
  // Loads only what belongs to the kind; for a kind without a case here the caller's times, note
  // and pod path stay as they were.
  switch (request->kind) {
    case kRequestView: {
      const std::uint16_t format = CurrentContext().timeFormat;
      if (ReadProfileData(kDialogApp, "StartTime", 4, &request->startTime) != 0) {
        request->startText[0] = '\0';
        request->startTime = ClockNow();
      }
      if (ReadProfileData(kDialogApp, "EndTime", 4, &request->endTime) != 0) {
        request->endText[0] = '\0';
        request->endTime = 0;
      }
      // The texts are not stored but made anew from the times, so they follow the context's
      // present time format.
      SetFieldText(request->startText, FormatTime(request->viewUnit, request->startTime, format));
      SetFieldText(request->endText, FormatTime(request->viewUnit, request->endTime, format));
      break;
    }
    case kRequestNote:
      // The note is stored as raw bytes. After a failed read all of it is zeroed before
      // InitNoteRecord, so nothing of the caller's earlier note remains.
      if (ReadProfileData(kDialogApp, "Model", sizeof request->note, &request->note) != 0) {
        std::memset(&request->note, 0, sizeof request->note);
        InitNoteRecord(&request->note);
      }
      request->hasNote = 1;
      break;
    case kRequestPod:
      if (ReadProfileData(kDialogApp, "ModelFile", sizeof request->podPath, request->podPath) != 0)
        request->podPath[0] = '\0';
      // Stored bytes need not end in a NUL, so one is forced into the last place.
      request->podPath[sizeof request->podPath - 1] = '\0';
      break;
    default:
      break;
  }
  return 0;
}

int SaveDialogOptions(const ViewRequest& request) {
  UseViewerProfile();
  // The places must match those LoadDialogOptions unpacks. A request saved with kind 0 comes back
  // as the defaults.
  const std::int32_t v[12] = {request.kind,       request.viewType,   request.viewUnit,
                              request.showHeaders, request.showLegend, request.showIcons,
                              request.showType,   request.showStatus, request.showRepeat,
                              request.showMemo,   request.showPriority, request.spareOption};
  WriteProfileInts(kDialogApp, "DlgOption1", 12, v);
  // Writes only the keys of this kind: saving a pod request leaves the StartTime and EndTime of an
  // earlier view in the profile.
  switch (request.kind) {
    case kRequestView:
      WriteProfileData(kDialogApp, "StartTime", 4, &request.startTime);
      WriteProfileData(kDialogApp, "EndTime", 4, &request.endTime);
      break;
    case kRequestNote:
      WriteProfileData(kDialogApp, "Model", sizeof request.note, &request.note);
      break;
    case kRequestPod:
      WriteProfileData(kDialogApp, "ModelFile", sizeof request.podPath, request.podPath);
      break;
    default:
      break;
  }
  return 0;
}

}  // namespace quince
