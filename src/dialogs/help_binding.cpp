// The program's help instance and its answers to the help manager.
#include "dialogs/help_binding.h"

#include <algorithm>
#include <string>

#include "common/install_layout.h"
#include "dialogs/field_helpers.h"
#include "platform/drive_path.h"
#include "platform/pm/message_queue.h"
#include "platform/pm/windows.h"

namespace quince {

namespace {

// Owns the program's single help instance, binds it to windows and answers the help manager's
// notifications. CreateHelp has to succeed first; until then AssociateHelp returns -1 and messages
// are dropped with result 0. Panel requests go out through ShowHelpPanel, and HelpNotification
// turns failed lookups into new requests of that kind. All functions share one static state
// record.
constexpr int kHelpSetupFailed = -999;
constexpr long kCannotDisplayHelp = -999;  // "Sorry, cannot display help information."
constexpr os2::USHORT kMainWindowId = 1;
constexpr os2::USHORT kClientSubtopic = 0x8008;
// Controls whose help id is in their first window word and not in their window id; HelpIdOfControl
// reads this list.
constexpr os2::USHORT kWindowWordControls[] = {201, 271, 273, 282, 283, 284, 286, 287, 523, 524, 533, 534};
constexpr os2::USHORT kOwnExtendedHelp[] = {1023, 1025, 1027, 1041};

// A failed setup clears `enabled`, so later CreateHelp calls return -1 at once until
// SetHelpEnabled or ResetHelp sets it again. `anchor` is kept for the error box, since
// notifications carry none.
struct HelpState {
  os2::HWND instance = os2::NULLHANDLE;
  bool enabled = true;
  bool showingError = false;
  os2::HAB anchor = os2::NULLHANDLE;
};

HelpState& State() {
  static HelpState state;
  return state;
}

os2::USHORT IdOf(os2::HWND window) {
  return window != os2::NULLHANDLE ? os2::WinQueryWindowUShort(window, os2::QWS_ID) : 0;
}

}  // namespace

int CreateHelp(os2::HAB anchor, os2::HWND appWindow, const char* title, const char* libraryName,
               const os2::HELPTABLE* table) {
  HelpState& state = State();
  if (!state.enabled) return -1;
  state.anchor = anchor;
  const std::string library = JoinDrivePath(ProgramDataDirectory(), libraryName != nullptr ? libraryName : "");
  // Static, so the table outlives this call along with the instance that was given its address.
  static const os2::HELPTABLE kMainWindowTable{kMainWindowId, nullptr, 0};
  os2::HELPINIT init;
  init.cb = 44;
  init.phtHelpTable = table != nullptr ? table : &kMainWindowTable;
  init.pszHelpWindowTitle = title != nullptr && title[0] != '\0' ? title : kDefaultHelpTitle;
  init.fShowPanelId = os2::CMIC_HIDE_PANEL_ID;
  // Points into `library`, which must therefore stay alive until the instance is created.
  init.pszHelpLibraryName = library.c_str();
  const os2::HWND instance = os2::WinCreateHelpInstance(anchor, &init);
  if (instance == os2::NULLHANDLE) {
    state.enabled = false;
    return init.ulReturnCode != 0 ? static_cast<int>(init.ulReturnCode) : kHelpSetupFailed;
  }
  if (!os2::WinAssociateHelpInstance(instance, appWindow)) {
    // An instance that cannot be bound is destroyed here; the state only receives one that passed
    // both steps.
    os2::WinDestroyHelpInstance(instance);
    state.enabled = false;
    return kHelpSetupFailed;
  }
  state.instance = instance;
  return 0;
}

void DestroyHelp(os2::HWND window) {
  HelpState& state = State();
  if (state.instance == os2::NULLHANDLE) return;
  // Unbound before it is destroyed, so the window is not left tied to a dead instance. `enabled`
  // stays as it is, so CreateHelp can run again.
  os2::WinAssociateHelpInstance(os2::NULLHANDLE, window);
  os2::WinDestroyHelpInstance(state.instance);
  state.instance = os2::NULLHANDLE;
}

int AssociateHelp(os2::HWND window) {
  const os2::HWND instance = State().instance;
  return instance != os2::NULLHANDLE && os2::WinAssociateHelpInstance(instance, window) ? 0 : -1;
}

os2::MRESULT SendHelpMessage(os2::ULONG message, os2::MPARAM p1, os2::MPARAM p2) {
  const os2::HWND instance = State().instance;
  return instance != os2::NULLHANDLE ? os2::WinSendMsg(instance, message, p1, p2) : 0;
}

void ShowHelpPanel(os2::ULONG panelId) {
  os2::ULONG panel = panelId;
  // Folds negative 16-bit ids into positive panel numbers: -221 arrives as 65315, reads as -221
  // again when signed, and gives 30221.
  if ((panel & 0x8000) != 0) panel = static_cast<os2::ULONG>(30000 - static_cast<os2::SHORT>(panel & 0xFFFF));
  const os2::HWND focus = os2::WinQueryFocus(os2::HWND_DESKTOP);
  if (focus != os2::NULLHANDLE && IdOf(focus) == panel) {
    // A help id of 0 means the control has none set, so the requested panel stays.
    if (const os2::USHORT own = HelpIdOfControl(focus); own != 0) panel = own;
  }
  SendHelpMessage(os2::HM_DISPLAY_HELP, os2::MPFROMLONG(static_cast<os2::LONG>(panel)),
                  os2::MPFROMSHORT(os2::HM_RESOURCEID));
}

os2::USHORT HelpIdOfControl(os2::HWND window) {
  const os2::USHORT id = IdOf(window);
  if (std::find(std::begin(kWindowWordControls), std::end(kWindowWordControls), id) != std::end(kWindowWordControls)) {
    return os2::WinQueryWindowUShort(window, 0);
  }
  return id;
}

bool HelpCommand(os2::USHORT command) {
  // False leaves the command to the caller.
  if (command != kUsingHelpCommand) return false;
  ShowHelpPanel(kUsingHelpPanel);
  return true;
}

os2::MRESULT HelpNotification(os2::ULONG message, os2::MPARAM p1, os2::MPARAM p2) {
  switch (message) {
    case os2::HM_HELPSUBITEM_NOT_FOUND: {
      const os2::USHORT subtopic = os2::SHORT2FROMMP(p2);
      // The client area has no help of its own: the help manager shows the extended help.
      if (subtopic == kClientSubtopic) return 0;
      os2::ULONG panel = subtopic;
      const os2::HWND focus = os2::WinQueryFocus(os2::HWND_DESKTOP);
      if (focus != os2::NULLHANDLE && IdOf(focus) == subtopic) panel = HelpIdOfControl(focus);
      // Read as signed for the range test, while the panel takes the unsigned word. A box with id
      // -999 gives 64537, which ShowHelpPanel turns into 30999.
      const auto topic = static_cast<os2::SHORT>(os2::SHORT1FROMMP(p2));
      // A message box's Help asks for the box's own id.
      if (static_cast<os2::LONG>(os2::LONGFROMMP(p1)) == os2::HLPM_FRAME && topic >= -999 && topic <= -100) {
        panel = os2::SHORT1FROMMP(p2);
      }
      ShowHelpPanel(panel);
      return 1;
    }
    case os2::HM_EXT_HELP_UNDEFINED: {
      const os2::USHORT active = IdOf(os2::WinQueryActiveWindow(os2::HWND_DESKTOP));
      const bool own = std::find(std::begin(kOwnExtendedHelp), std::end(kOwnExtendedHelp), active) != std::end(kOwnExtendedHelp);
      // With no active window the id is 0, which is not in the list, so the default panel is
      // shown.
      ShowHelpPanel(own ? active : kDefaultExtendedHelpPanel);
      return 1;
    }
    case os2::HM_ERROR: {
      const os2::ULONG error = os2::LONGFROMMP(p1);
      // A panel or subitem that was not found counts as handled, without a box.
      if (error == os2::HMERR_HELPITEM_NOT_FOUND || error == os2::HMERR_HELPSUBITEM_NOT_FOUND) return 1;
      HelpState& state = State();
      // One box at a time: help asked for from the box itself must not stack boxes.
      if (!state.showingError) {
        // Set around the call because the box runs its own message loop, in which another HM_ERROR
        // can arrive before it closes.
        state.showingError = true;
        ShowErrorBox(state.anchor, os2::HWND_DESKTOP, 0, kCannotDisplayHelp, "");
        state.showingError = false;
      }
      return 1;
    }
    default:
      return 1;
  }
}

// Switching help off keeps the instance, so both conditions are tested.
bool HelpAvailable() { return State().enabled && State().instance != os2::NULLHANDLE; }

void SetHelpEnabled(bool enabled) { State().enabled = enabled; }

// Forgets the instance without destroying it; DestroyHelp does that.
void ResetHelp() { State() = HelpState{}; }

}  // namespace quince
