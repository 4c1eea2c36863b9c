// The view dialog (1100): the period of a view as free text, the file name, the columns
// and the display options of a request, the time-stepping keys, and for the custom view
// the period of a note, time or saved view dropped on its animated icon. On OK it
// normalises the texts, has the page generated and shown, and keeps its choices; a text
// the date parser cannot read, or a page that cannot be made, is reported and the dialog
// stays open for the user to put it right.
#pragma once

#include "pages/view_request.h"
#include "platform/pm/types.h"
#include "timetext/note_record.h"

namespace quince {

inline constexpr os2::ULONG kViewDialogId = 1100;

// Controls of the dialog.
inline constexpr os2::USHORT kStartLabel = 351;
inline constexpr os2::USHORT kStartField = 301;
inline constexpr os2::USHORT kStartShown = 1212;
inline constexpr os2::USHORT kEndLabel = 352;
inline constexpr os2::USHORT kEndField = 302;
inline constexpr os2::USHORT kEndShown = 1213;
inline constexpr os2::USHORT kFileLabel = 1102;
inline constexpr os2::USHORT kFileField = 1201;
inline constexpr os2::USHORT kTodoAllButton = 1105;
inline constexpr os2::USHORT kTodoCompletedButton = 1107;
inline constexpr os2::USHORT kTodoOpenButton = 1108;
inline constexpr os2::USHORT kTypeBox = 1109;
inline constexpr os2::USHORT kStatusBox = 1118;
inline constexpr os2::USHORT kRepeatBox = 1127;
inline constexpr os2::USHORT kMemoBox = 1128;
inline constexpr os2::USHORT kPriorityBox = 1129;
inline constexpr os2::USHORT kGroupBox = 1130;
inline constexpr os2::USHORT kIconsBox = 1101;
inline constexpr os2::USHORT kHeadersBox = 1103;
inline constexpr os2::USHORT kLegendBox = 1211;
inline constexpr os2::USHORT kDropIcon = 1119;
inline constexpr os2::USHORT kDropIconAlternate = 1120;
inline constexpr os2::USHORT kHelpButton = 2001;

// Time-stepping commands (buttons and keys F4 to F8).
inline constexpr os2::USHORT kStepBack = 107;
inline constexpr os2::USHORT kStepToday = 109;
inline constexpr os2::USHORT kStepForward = 108;
inline constexpr os2::USHORT kStepFiner = 87;
inline constexpr os2::USHORT kStepCoarser = 88;

// The custom view's icon changes once a second.
inline constexpr os2::ULONG kAnimationTimer = 32667;

// What each view type does to the dialog.
struct ViewTypeLayout {
  const char* title;
  TimeUnit unit;
  bool startShown;
  bool endShown;
  bool todoButtons;
  bool custom;           // labels only: the period comes from a drop
  bool clearStart;
  bool clearEnd;
  bool typeEnabled;
  bool statusEnabled;
  bool repeatEnabled;
  bool priorityEnabled;
  os2::ULONG helpPanel;
};
ViewTypeLayout ViewTypeLayoutOf(std::uint8_t viewType);

// Registers the dialog's template and accelerator table.
void RegisterViewDialog();

// The page road the dialog starts on OK, handed to it by the program that owns the page
// shown: generate the request's page and show it (0, or the code of the failure), tell the
// user why it failed, and stop a page that is still loading while the dialog is open.
struct ViewDialogRoad {
  int (*generateAndShow)(const ViewRequest& request);
  void (*reportFailure)(int code);
  void (*stopLoading)();
};

// Runs the dialog modally on request, owned by owner, with the page road it starts on OK.
// DID_OK or DID_CANCEL.
os2::ULONG RunViewDialog(os2::HWND owner, ViewRequest* request, const ViewDialogRoad& road);
// Forgets the dialog and its road (tests).
void ResetViewDialog();

os2::MRESULT ViewDialogProcedure(os2::HWND dialog, os2::ULONG message, os2::MPARAM mp1,
                                 os2::MPARAM mp2);

// The stepping commands on the focused time field (301 or 302); nothing elsewhere.
void StepTimeField(os2::HWND dialog, os2::USHORT command);
// Shows the period of a dropped note in the dialog.
void ShowDroppedNotePeriod(os2::HWND dialog, const NoteRecord& note);

}  // namespace quince
