// The view dialog.
//
// Divisions: the template and the per-view table; opening; fields and enabling; time
// stepping; drops; OK.
#include "dialogs/view_dialog.h"

#include <cassert>
#include <cstring>
#include <optional>
#include <string>

#include "common/profile_access.h"
#include "dialogs/drop_handler.h"
#include "dialogs/field_helpers.h"
#include "dialogs/help_binding.h"
#include "session/options.h"
#include "pages/dispatcher.h"
#include "platform/clock.h"
#include "platform/pm/dialogs.h"
#include "platform/pm/menus.h"
#include "platform/pm/message_queue.h"
#include "platform/pm/messages.h"
#include "platform/pm/pm_state.h"
#include "platform/pm/resources.h"
#include "platform/pm/windows.h"
#include "timetext/calendar.h"
#include "timetext/client_context.h"
#include "timetext/dateparse/date_parser.h"
#include "timetext/dateparse/time_step.h"
#include "timetext/format_time.h"
#include "session/dropped_inputs.h"
#include "session/output_files.h"

namespace quince {
namespace {

using namespace os2;

constexpr const char kPlacementApp[] = "WindowGroup";
constexpr const char kPlacementKey[] = "ViewDlg";
// What OK reads of the start text, and the form both texts are written back in.
constexpr LONG kStartTextRead = 32;
constexpr std::uint16_t kWrittenBackFormat = 0x6015;
constexpr std::size_t kFileFieldLimit = 260;
constexpr ULONG kAnimationMilliseconds = 1000;

// The one dialog open at a time, the request it edits and the road its OK starts. The
// request is the caller's: it is the dialog's from WM_INITDLG until the dialog has ended.
struct ViewDialogState {
  HWND dialog = NULLHANDLE;
  ViewRequest* request = nullptr;
  USHORT lastTimeField = 0;  // the time field the stepping buttons act on
};
ViewDialogState g_dialog;
ViewDialogRoad g_road{};

// The request of the open dialog; only its own messages read it, once it is open.
ViewRequest& RequestOf(HWND dialog) {
  assert(g_dialog.dialog == dialog && g_dialog.request != nullptr);
  return *g_dialog.request;
}

// Returns a copy of the control's text, cut to what a buffer of kRequestPathSize bytes holds with
// its terminator.
std::string ControlText(HWND dialog, USHORT id) {
  char text[kRequestPathSize] = {};
  WinQueryDlgItemText(dialog, id, static_cast<LONG>(sizeof text), text);
  return text;
}

void ShowControl(HWND dialog, USHORT id, bool show) {
  WinShowWindow(WinWindowFromID(dialog, id), show);
}

bool Checked(HWND dialog, USHORT id) { return WinQueryButtonCheckstate(dialog, id) != 0; }

}  // namespace

// ---- The template and the per-view table ---------------------------------------------------

ViewTypeLayout ViewTypeLayoutOf(std::uint8_t viewType) {
  //                 title              unit start  end    todo   custom clrSt  clrEnd type   status repeat prio   help
  switch (viewType) {
    // The values follow the order of the ViewTypeLayout fields, which the column heads above
    // abbreviate. The run of bools gives the compiler no way to notice two swapped values, so a
    // new field has to be added at the same position in every row.
    case kViewDay:
      return {"View Day", kUnitDay, true, false, false, false, false, true, true, true, true, false, 700};
    case kViewWeek:
      return {"View Week", kUnitWeek, true, false, false, false, false, true, true, true, true, false, 701};
    case kViewMonth:
      return {"View Month", kUnitMonth, true, false, false, false, false, true, true, true, true, false, 702};
    case kViewTodo:
      return {"View To Do", kUnitDay, false, false, true, false, false, false, false, true, true, true, 704};
    case kViewPhone:
      return {"View Phone Book", kUnitNone, false, false, false, false, true, true, false, false, false, false, 705};
    case kViewPeriod:
      return {"View Period", kUnitDay, true, true, false, false, false, false, true, true, true, false, 703};
    default:
      // Any view type without a case of its own gets the custom layout, so callers always receive
      // a usable title and unit.
      return {"View Custom", kUnitDay, false, false, false, true, false, false, true, true, true, true, 706};
  }
}

// Has to run before RunViewDialog, which names the template only by kViewDialogId.
void RegisterViewDialog() {
  RegisterDialog(
      0, kViewDialogId,
      DialogTemplate{
          "View", WS_VISIBLE, 0, 0,
          {Label(kStartLabel, "~Starting:"), EntryField(kStartField, 60), TextField(kStartShown, {}, 0),
           Label(kEndLabel, "~Ending:"), EntryField(kEndField, 60), TextField(kEndShown, {}, 0),
           Label(kFileLabel, "~File name:"), EntryField(kFileField, 260),
           RadioButton(kTodoAllButton, "~All notes", WS_TABSTOP | WS_GROUP),
           RadioButton(kTodoCompletedButton, "Onl~y completed notes", WS_TABSTOP),
           RadioButton(kTodoOpenButton, "Only ~uncompleted notes", WS_TABSTOP),
           GroupBox(1117, "Include"), CheckBox(kTypeBox, "~Note type"),
           CheckBox(kStatusBox, "N~ote status"), CheckBox(kRepeatBox, "~Repetition"),
           CheckBox(kMemoBox, "~Memo indicator"), CheckBox(kPriorityBox, "~Priority"),
           CheckBox(kGroupBox, "~Group", WS_TABSTOP),
           GroupBox(1104, "Options"), CheckBox(kIconsBox, "Use graph~ics"),
           CheckBox(kHeadersBox, "~HTML headers"), CheckBox(kLegendBox, "~Legend"),
           BitmapControl(kDropIcon, kDropIcon, 0), BitmapControl(kDropIconAlternate, kDropIconAlternate),
           PushButton(kStepBack, ""), PushButton(kStepToday, ""), PushButton(kStepForward, ""),
           PushButton(DID_OK, "OK", WS_VISIBLE | WS_TABSTOP | BS_DEFAULT),
           PushButton(DID_CANCEL, "Cancel"), PushButton(kHelpButton, "Help")}});
  // F4 to F6 send the same command numbers as the three stepping buttons, so keys and buttons
  // share one path through WM_COMMAND. F7 and F8 change the precision and have no button.
  RegisterAccelTable(0, kViewDialogId,
                     AccelTableTemplate{{{AF_VIRTUALKEY, VK_F4, kStepToday},
                                         {AF_VIRTUALKEY, VK_F5, kStepBack},
                                         {AF_VIRTUALKEY, VK_F6, kStepForward},
                                         {AF_VIRTUALKEY, VK_F7, kStepFiner},
                                         {AF_VIRTUALKEY, VK_F8, kStepCoarser}}});
}

ULONG RunViewDialog(HWND owner, ViewRequest* request, const ViewDialogRoad& road) {
  assert(road.generateAndShow != nullptr && road.reportFailure != nullptr &&
         road.stopLoading != nullptr);
  g_road = road;
  const ULONG result = WinDlgBox(HWND_DESKTOP, owner, ViewDialogProcedure, 0, kViewDialogId, request);
  // The request goes back to its caller, who may let it go.
  g_dialog = ViewDialogState{};
  return result;
}

void ResetViewDialog() {
  g_dialog = ViewDialogState{};
  g_road = ViewDialogRoad{};
}

// ---- Fields and enabling -------------------------------------------------------------------

namespace {

// Affects only the buttons. The accelerator keys still reach StepTimeField, which makes its own
// check of the focused field.
void EnableStepping(HWND dialog, bool enable) {
  for (USHORT id : {kStepBack, kStepToday, kStepForward}) WinEnableControl(dialog, id, enable);
}

// The Legend box stands for the columns that show icons: it is offered when icons are on
// and at least one such column is.
void UpdateLegendBox(HWND dialog, bool countGroup) {
  bool anyColumn = Checked(dialog, kTypeBox) || Checked(dialog, kStatusBox) ||
                   Checked(dialog, kRepeatBox) || Checked(dialog, kMemoBox);
  // Opening the dialog leaves the Group box out of the count; a later click on one of the column
  // boxes includes it.
  if (countGroup) anyColumn = anyColumn || Checked(dialog, kGroupBox);
  // Only the enabling changes. The box keeps its check mark while disabled, and ReadFlags still
  // reads that mark on OK.
  WinEnableControl(dialog, kLegendBox, Checked(dialog, kIconsBox) && anyColumn);
}

// OK needs a file name, and a start where the view has a start field. A custom view has
// its period once something was dropped.
void UpdateOkButton(HWND dialog) {
  const ViewTypeLayout layout = ViewTypeLayoutOf(RequestOf(dialog).viewType);
  bool allowed = !ControlText(dialog, kFileField).empty();
  if (layout.startShown) allowed = allowed && !ControlText(dialog, kStartField).empty();
  WinEnableControl(dialog, DID_OK, allowed);
}

void SetChecks(HWND dialog, const ViewRequest& request) {
  const struct {
    USHORT id;
    std::int32_t value;
  } boxes[] = {{kTypeBox, request.showType},     {kStatusBox, request.showStatus},
               {kRepeatBox, request.showRepeat}, {kMemoBox, request.showMemo},
               {kPriorityBox, request.showPriority}, {kIconsBox, request.showIcons},
               {kHeadersBox, request.showHeaders}, {kLegendBox, request.showLegend}};
  // Any nonzero flag counts as set and is brought to 1, since the button takes a check state and
  // not a plain truth value.
  for (const auto& box : boxes) WinCheckButton(dialog, box.id, box.value != 0 ? 1 : 0);
}

// Fits the title, the visible controls and the request itself to the view type. It must run before
// FillTimeFields, which formats with the viewUnit set here and relies on the unwanted times having
// been cleared.
void ApplyViewType(HWND dialog, ViewRequest* request) {
  const ViewTypeLayout layout = ViewTypeLayoutOf(request->viewType);
  WinSetWindowText(dialog, layout.title);
  request->viewUnit = layout.unit;
  // Clearing both text and time keeps a period left in the request from reaching a view that has
  // no use for it. A phone book loses start and end, while a day view loses only its end.
  if (layout.clearStart) {
    request->startText[0] = '\0';
    request->startTime = 0;
  }
  if (layout.clearEnd) {
    request->endText[0] = '\0';
    request->endTime = 0;
  }
  // A custom view shows the labels with display texts in place of the entry fields. A to-do list
  // or a phone book shows neither labels nor fields for the period.
  const bool labels = layout.startShown || layout.custom;
  ShowControl(dialog, kStartLabel, labels);
  ShowControl(dialog, kStartField, layout.startShown);
  ShowControl(dialog, kStartShown, layout.custom);
  ShowControl(dialog, kEndLabel, layout.endShown || layout.custom);
  ShowControl(dialog, kEndField, layout.endShown);
  ShowControl(dialog, kEndShown, layout.custom);
  for (USHORT id : {kTodoAllButton, kTodoCompletedButton, kTodoOpenButton})
    ShowControl(dialog, id, layout.todoButtons);
  if (layout.todoButtons) {
    // A filter value other than completed or open selects the All button.
    const USHORT selected = request->todoFilter == kTodoCompleted ? kTodoCompletedButton
                            : request->todoFilter == kTodoOpen    ? kTodoOpenButton
                                                                  : kTodoAllButton;
    WinCheckButton(dialog, selected, 1);
  }
  WinEnableControl(dialog, kTypeBox, layout.typeEnabled);
  WinEnableControl(dialog, kStatusBox, layout.statusEnabled);
  WinEnableControl(dialog, kRepeatBox, layout.repeatEnabled);
  WinEnableControl(dialog, kPriorityBox, layout.priorityEnabled);
  // Only the custom view animates its drop icon. CloseDialog stops the timer again.
  if (layout.custom) WinStartTimer(WinQueryAnchorBlock(dialog), dialog, kAnimationTimer, kAnimationMilliseconds);
}

void FillTimeFields(HWND dialog, const ViewRequest& request) {
  const ViewTypeLayout layout = ViewTypeLayoutOf(request.viewType);
  const std::uint16_t format = CurrentContext().timeFormat;
  if (layout.startShown) {
    // A start of 0 means none was given, so the field proposes the present moment. A missing end
    // stays blank instead, because an end is optional.
    const TimeValue start = request.startTime != 0 ? request.startTime : ClockNow();
    WinSetDlgItemText(dialog, kStartField, FormatTime(request.viewUnit, start, format).c_str());
  }
  if (layout.endShown) {
    const std::string end =
        request.endTime != 0 ? FormatTime(request.viewUnit, request.endTime, format) : "";
    WinSetDlgItemText(dialog, kEndField, end.c_str());
  }
}

void OpenDialog(HWND dialog, ViewRequest* request) {
  g_dialog = ViewDialogState{dialog, request, 0};
  const ViewTypeLayout layout = ViewTypeLayoutOf(request->viewType);
  AssociateHelp(dialog);
  g_road.stopLoading();
  SWP placement;
  if (ReadWindowPlacement(kPlacementApp, kPlacementKey, &placement) == 0 && placement.cx >= 1)
    WinSetWindowPos(dialog, NULLHANDLE, placement.x, placement.y, 0, 0, SWP_MOVE);
  AttachDropHandler(WinWindowFromID(dialog, kDropIcon), dialog);
  AttachDropHandler(WinWindowFromID(dialog, kDropIconAlternate), dialog);
  ShowControl(dialog, kDropIcon, false);
  ShowControl(dialog, kDropIconAlternate, true);
  WinSetAccelTable(WinQueryAnchorBlock(dialog), WinLoadAccelTable(WinQueryAnchorBlock(dialog), 0, kViewDialogId), dialog);
  SetDirectionGlyphs(dialog);

  EnableStepping(dialog, false);
  SetChecks(dialog, *request);
  UpdateLegendBox(dialog, false);
  WinSendDlgItemMsg(dialog, kStartField, EM_SETTEXTLIMIT, MPFROMSHORT(60), 0);
  WinSendDlgItemMsg(dialog, kEndField, EM_SETTEXTLIMIT, MPFROMSHORT(60), 0);
  WinSendDlgItemMsg(dialog, kFileField, EM_SETTEXTLIMIT, MPFROMSHORT(kFileFieldLimit), 0);
  DefaultOutputPath(request);
  request->kind = kRequestView;
  ApplyViewType(dialog, request);
  WinSetDlgItemText(dialog, kFileField, PathForField(request->outputPath, kFileFieldLimit).c_str());
  ShowControl(dialog, kStepBack, true);
  ShowControl(dialog, kStepToday, true);
  ShowControl(dialog, kStepForward, true);
  FillTimeFields(dialog, *request);
  UpdateOkButton(dialog);
  // The first field the user can type in: a hidden start field takes no focus.
  WinSetFocus(HWND_DESKTOP, WinWindowFromID(dialog, layout.startShown ? kStartField : kFileField));
}

void OnFieldFocus(HWND dialog, USHORT id, USHORT code) {
  // Presentation Manager reuses the same notification numbers for different control classes, so a
  // button click can look like a focus change. Checking the id first limits the codes below to the
  // two entry fields.
  if (id != kStartField && id != kEndField) return;
  if (code == EN_SETFOCUS) {
    g_dialog.lastTimeField = id;
    // Remembering the field matters because a click on a stepping button moves the focus away
    // before the command arrives.
    EnableStepping(dialog, true);
  } else if (code == EN_KILLFOCUS) {
    // A click on a stepping button takes the focus there; the buttons stay usable for it.
    const HWND focus = WinQueryFocus(HWND_DESKTOP);
    // With no focus window the id becomes 0, which matches no stepping button, so the buttons are
    // disabled.
    const USHORT focusId = focus != NULLHANDLE ? WinQueryWindowUShort(focus, QWS_ID) : 0;
    if (focusId != kStepBack && focusId != kStepToday && focusId != kStepForward)
      EnableStepping(dialog, false);
  }
}

}  // namespace

// ---- Time stepping ---------------------------------------------------------------------------

void StepTimeField(HWND dialog, USHORT command) {
  const HWND focus = WinQueryFocus(HWND_DESKTOP);
  USHORT field = focus != NULLHANDLE && WinQueryWindow(focus, QW_PARENT) == dialog
                     ? WinQueryWindowUShort(focus, QWS_ID)
                     : 0;
  // A stepping button acts on the field it was offered for.
  if ((field == kStepBack || field == kStepToday || field == kStepForward) &&
      (command == kStepBack || command == kStepToday || command == kStepForward))
    field = g_dialog.lastTimeField;
  if (field != kStartField && field != kEndField) return;
  TimeStepKey key = TimeStepKey::kToday;
  switch (command) {
    case kStepToday: key = TimeStepKey::kToday; break;
    case kStepBack: key = TimeStepKey::kBack; break;
    case kStepForward: key = TimeStepKey::kForward; break;
    case kStepFiner: key = TimeStepKey::kFiner; break;
    case kStepCoarser: key = TimeStepKey::kCoarser; break;
    default: return;
  }
  const ClientContext& context = CurrentContext();
  const std::optional<std::string> text =
      SteppedTimeText(field == kStartField ? TimeStepField::kStart : TimeStepField::kEnd, key,
                      TimeStepTexts{ControlText(dialog, kStartField), ControlText(dialog, kEndField)}, ClockNow(),
                      context.listTimeFormat, context.timeFormat);
  if (text) WinSetDlgItemText(dialog, field, text->c_str());
}

// ---- Drops -------------------------------------------------------------------------------------

void ShowDroppedNotePeriod(HWND dialog, const NoteRecord& note) {
  WinEnableControl(dialog, DID_OK, true);
  ShowControl(dialog, kStartShown, true);
  ShowControl(dialog, kStartField, false);
  // A note with a start shows its times at its own unit. If start and end are equal, only the
  // start is written and the end controls are left as they are.
  if (note.startTime != 0) {
    WinSetDlgItemText(dialog, kStartShown, FormatTime(NoteUnit(note), note.startTime, kWrittenBackFormat).c_str());
    if (note.endTime != note.startTime) {
      WinSetDlgItemText(dialog, kEndShown, FormatTime(NoteUnit(note), note.endTime, kWrittenBackFormat).c_str());
      ShowControl(dialog, kEndShown, true);
      ShowControl(dialog, kEndField, false);
    }
    return;
  }
  const char* text = "";
  // Without a start, the end value tells the lists apart. An end of 0xFFFFFFFF is a to-do entry
  // named by its status, so status 7 shows "Overdue List"; an end of 0 shows "Phone Book". Any
  // other end leaves the text empty, which also removes the text of an earlier drop.
  if (note.endTime == 0xFFFFFFFF) {
    switch (note.status) {
      case 7: text = "Overdue List"; break;
      case -9: text = "Completed To Do List"; break;
      default: text = "To Do List"; break;
    }
  } else if (note.endTime == 0) {
    text = "Phone Book";
  }
  WinSetDlgItemText(dialog, kStartShown, text);
}

namespace {

void OnDroppedFile(HWND dialog, const char* path) {
  ViewRequest* request = &RequestOf(dialog);
  if (IsPodFile(path)) {
    request->kind = kRequestPod;
    SetFieldText(request->podPath, path);
    WinSetDlgItemText(dialog, kStartShown, "Quince Pod");
    WinSetDlgItemText(dialog, kStartLabel, "Type:");
    WinSetDlgItemText(dialog, kEndLabel, "Name:");
    const char* slash = std::strrchr(path, '\\');
    WinSetDlgItemText(dialog, kEndShown, slash != nullptr ? slash + 1 : path);
    ShowControl(dialog, kStartShown, true);
    ShowControl(dialog, kEndShown, true);
    ShowControl(dialog, kStartField, false);
    ShowControl(dialog, kEndField, false);
    WinEnableControl(dialog, DID_OK, !ControlText(dialog, kFileField).empty());
    return;
  }
  if (ReadNoteFile(path, &request->note)) {
    request->kind = kRequestNote;
    request->hasNote = 1;
    ShowDroppedNotePeriod(dialog, request->note);
  } else {
    request->kind = kRequestNone;
    request->hasNote = 0;
  }
}

void OnDroppedTime(HWND dialog, TimeValue time) {
  ViewRequest* request = &RequestOf(dialog);
  request->startTime = time;
  request->viewUnit = NaturalUnit(time);
  request->viewType = static_cast<std::uint8_t>(ViewTypeOfUnit(request->viewUnit));
  SetFieldText(request->startText, FormatTime(request->viewUnit, time, CurrentContext().timeFormat));
  WinSetDlgItemText(dialog, kStartShown, request->startText);
  WinSetDlgItemText(dialog, kStartField, request->startText);
  request->endTime = request->startTime;
  SetFieldText(request->endText, request->startText);
  WinSetDlgItemText(dialog, kEndShown, request->endText);
  WinSetDlgItemText(dialog, kEndField, request->endText);
  request->kind = kRequestView;
  UpdateOkButton(dialog);
}

// ---- OK ----------------------------------------------------------------------------------------

// Reads a period text, or tells the user what the parser found wrong with it (the box, then
// the focus back in the field) and gives false. An empty text names no time and reads.
bool ReadTimeText(HWND dialog, USHORT field, const char* text, TimeValue reference,
                  TimeUnit defaultUnit, std::uint16_t flags, TimeValue* start, TimeValue* end,
                  TimeUnit* unit) {
  FieldMessage message;
  ParseTimeText(&message, reference, defaultUnit, flags, text, start, end, unit);
  if (message.code == kFieldOk) return true;
  ReportFieldError(dialog, field, text, kReportShow, nullptr, message);
  return false;
}

// The request's period from the texts of the dialog. False when a text does not read: the
// user was told why, and nothing is generated from a time the user never named.
bool ReadViewTimes(HWND dialog, ViewRequest* request) {
  const ViewTypeLayout layout = ViewTypeLayoutOf(request->viewType);
  const bool custom = layout.custom;
  const USHORT startField = custom ? kStartShown : kStartField;
  const USHORT endField = custom ? kEndShown : kEndField;
  const std::uint16_t format = CurrentContext().timeFormat;
  char start[kStartTextRead] = {};
  WinQueryDlgItemText(dialog, startField, kStartTextRead, start);
  const std::string end = ControlText(dialog, endField);
  TimeUnit unit = request->viewUnit;
  // The last second of a start that names a longer period ("dec 5 through dec 9").
  TimeValue periodEnd = 0;
  // An empty text names no time: the view has none (a to-do list, a phone book, a period
  // without an end).
  if (start[0] != '\0') {
    TimeValue startTime = 0;
    if (!ReadTimeText(dialog, startField, start, ClockNow(), kUnitDay, format, &startTime,
                      &periodEnd, &unit))
      return false;
    request->startTime = startTime;
    SetFieldText(request->startText, FormatTime(unit, request->startTime, kWrittenBackFormat));
  } else {
    request->startText[0] = '\0';
  }
  if (!end.empty()) {
    // The end lies after the start: it is read forward from it, whatever the user's time
    // format says of reading towards the past.
    TimeUnit endUnit = unit;
    TimeValue endTime = 0, ignored = 0;
    if (!ReadTimeText(dialog, endField, end.c_str(), request->startTime, unit,
                      format | kParseForward, &endTime, &ignored, &endUnit))
      return false;
    request->endTime = endTime;
    SetFieldText(request->endText, FormatTime(endUnit, request->endTime, kWrittenBackFormat));
  } else if ((layout.endShown || custom) && start[0] != '\0' && periodEnd > request->startTime) {
    // A start that names a whole period is that period, as if its end had been typed.
    request->endTime = periodEnd;
    SetFieldText(request->endText, FormatTime(unit, periodEnd, kWrittenBackFormat));
  } else {
    request->endText[0] = '\0';
    request->endTime = 0;
  }
  if (layout.todoButtons) {
    request->todoFilter = Checked(dialog, kTodoCompletedButton) ? kTodoCompleted
                          : Checked(dialog, kTodoOpenButton)    ? kTodoOpen
                                                                : kTodoAll;
  }
  if (request->endTime == request->startTime) request->endTime = 0;
  return true;
}

void ReadFlags(HWND dialog, ViewRequest* request) {
  SetFieldText(request->outputPath,
               PathFromField(ControlText(dialog, kFileField), request->outputPath, kFileFieldLimit));
  request->showType = Checked(dialog, kTypeBox);
  request->showStatus = Checked(dialog, kStatusBox);
  request->showRepeat = Checked(dialog, kRepeatBox);
  request->showMemo = Checked(dialog, kMemoBox);
  request->showPriority = Checked(dialog, kPriorityBox);
  request->showIcons = Checked(dialog, kIconsBox);
  request->showHeaders = Checked(dialog, kHeadersBox);
  request->showLegend = Checked(dialog, kLegendBox);
}

// OK, Cancel and WM_CLOSE all end here. The timer is stopped while the window it belongs to still
// exists.
void CloseDialog(HWND dialog, ULONG result) {
  WinStopTimer(WinQueryAnchorBlock(dialog), dialog, kAnimationTimer);
  WinDismissDlg(dialog, result);
}

void OnOk(HWND dialog) {
  ViewRequest* request = &RequestOf(dialog);
  if (request->kind == kRequestView && !ReadViewTimes(dialog, request)) return;
  ReadFlags(dialog, request);
  const int code = g_road.generateAndShow(*request);
  if (code != 0) {
    // Nothing new is shown, so the page on the screen keeps its request; the dialog stays
    // with what the user chose, to be put right (another file name, the service back) or
    // cancelled.
    g_road.reportFailure(code);
    return;
  }
  SWP placement;
  if (WinQueryWindowPos(dialog, &placement)) WriteWindowPlacement(kPlacementApp, kPlacementKey, placement);
  SaveDialogOptions(*request);
  CloseDialog(dialog, DID_OK);
}

void OnAnimationTick(HWND dialog) {
  // One visibility query drives both icons, so exactly one is switched on at each tick without any
  // counter to maintain.
  const bool first = WinIsWindowVisible(WinWindowFromID(dialog, kDropIcon));
  ShowControl(dialog, kDropIcon, !first);
  ShowControl(dialog, kDropIconAlternate, first);
}

}  // namespace

MRESULT ViewDialogProcedure(HWND dialog, ULONG message, MPARAM mp1, MPARAM mp2) {
  switch (message) {
    case WM_INITDLG:
      OpenDialog(dialog, static_cast<ViewRequest*>(PVOIDFROMMP(mp2)));
      return 1;  // the focus is set
    case WM_CONTROL: {
      const USHORT id = SHORT1FROMMP(mp1);
      const USHORT code = SHORT2FROMMP(mp1);
      if (code == EN_CHANGE && (id == kStartField || id == kFileField)) UpdateOkButton(dialog);
      if (code == EN_SETFOCUS || code == EN_KILLFOCUS) OnFieldFocus(dialog, id, code);
      if (code == BN_CLICKED && id == kIconsBox)
        WinEnableControl(dialog, kLegendBox, Checked(dialog, kIconsBox));
      if (code == BN_CLICKED &&
          (id == kTypeBox || id == kStatusBox || id == kRepeatBox || id == kMemoBox || id == kGroupBox))
        UpdateLegendBox(dialog, true);
      return 0;
    }
    case WM_COMMAND:
      switch (SHORT1FROMMP(mp1)) {
        case DID_OK:
          OnOk(dialog);
          return 0;
        case DID_CANCEL:
          CloseDialog(dialog, DID_CANCEL);
          return 0;
        case kHelpButton:
          ShowHelpPanel(ViewTypeLayoutOf(RequestOf(dialog).viewType).helpPanel);
          return 0;
        default:
          StepTimeField(dialog, SHORT1FROMMP(mp1));
          return 0;
      }
    case WM_TIMER:
      if (LONGFROMMP(mp1) == kAnimationTimer) OnAnimationTick(dialog);
      return 0;
    case kDroppedFileMessage:
      OnDroppedFile(dialog, static_cast<const char*>(PVOIDFROMMP(mp1)));
      return 0;
    case kDroppedTimeMessage:
      OnDroppedTime(dialog, static_cast<TimeValue>(LONGFROMMP(mp1)));
      return 0;
    case kFieldErrorMessage:
      // A text that did not read was reported: the user goes on where it stands.
      WinSetFocus(HWND_DESKTOP, WinWindowFromID(dialog, SHORT1FROMMP(mp1)));
      return 0;
    case WM_CLOSE:
      CloseDialog(dialog, DID_CANCEL);
      return 0;
    default:
      return WinDefDlgProc(dialog, message, mp1, mp2);
  }
}

}  // namespace quince
