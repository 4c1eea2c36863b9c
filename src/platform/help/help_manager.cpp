// The help stand-in: help instances as object windows that answer the help manager's
// messages, a help window (a frame with a web viewer) per instance, and the hold on F1
// and WM_HELP for the windows bound to an instance.
//
// Sections: instances; the help window; showing panels; the instance procedure; help
// requests; the platform's calls.
#include "platform/drive_path.h"
#include "platform/help/help_manager.h"

#include <algorithm>
#include <map>
#include <string>
#include <vector>

#include "platform/file_io.h"
#include "platform/file_ops.h"
#include "platform/pm/frame_window.h"
#include "platform/pm/menus.h"
#include "platform/pm/message_queue.h"
#include "platform/pm/messages.h"
#include "platform/pm/resources.h"
#include "platform/pm/windows.h"
#include "platform/webview/webview.h"

namespace quince::help {

namespace {

// Shows help panels, the .htm files of a library folder, in a viewer window for the windows bound
// to a help instance. An instance is an object window whose handle is the key of its record in one
// shared map. Requests arrive as HM_ messages to that window, as F1 or WM_HELP through the hook,
// or through ShowHelpTopic; whatever shows a panel goes through ShowPanelFile, which makes the
// frame on first need and reuses it later. An instance has to be created before windows are
// associated with it, and the first of those windows gets its questions and errors.
constexpr char kInstanceClass[] = "#HelpInstance";
constexpr char kHelpClientClass[] = "QuinceHelpWindow";
constexpr char kDefaultTitle[] = "Help";
constexpr char kIndexPanel[] = "INDEX.htm";
constexpr os2::USHORT kViewerId = 456;
constexpr os2::LONG kHelpWidth = 600;
constexpr os2::LONG kHelpHeight = 480;

// ---- Instances -----------------------------------------------------------------------

struct Instance {
  std::string library;  // OS/2 path of the library folder
  std::string title;
  // Copied when the instance is created; only idExtPanel is read here, where 0 means that there is
  // no general panel.
  os2::HELPTABLE table;
  std::vector<os2::HWND> associated;  // the first is the application window
  // Set by HM_SET_ACTIVE_WINDOW; used for placement only when the focus leads to no window or to
  // the help window itself.
  os2::HWND active = os2::NULLHANDLE;
  // NULLHANDLE until the first panel is shown. Closing or dismissing only hides the frame, so this
  // handle and the viewer's stay good for the next panel.
  os2::HWND frame = os2::NULLHANDLE;
  os2::HWND viewer = os2::NULLHANDLE;
  // The number given with the last panel loaded by ShowPanelFile: 0 before the first one, for the
  // index and for topics shown by name. A link followed in the viewer does not change it.
  os2::ULONG panel = 0;
};

std::map<os2::HWND, Instance>& Instances() {
  static std::map<os2::HWND, Instance> instances;
  return instances;
}

// The pointer leads into the map. Adding or erasing other instances leaves it valid, but it
// dangles once its own instance is destroyed, so look it up again after sending a message that may
// do that.
Instance* InstanceOf(os2::HWND handle) {
  auto found = Instances().find(handle);
  return found != Instances().end() ? &found->second : nullptr;
}

// When the first window is unbound, the next in the list takes over its role.
os2::HWND ApplicationWindow(const Instance& instance) {
  return instance.associated.empty() ? os2::NULLHANDLE : instance.associated.front();
}

// The instance bound to the window, to its frame or dialog, or to an owner of those.
os2::HWND InstanceFor(os2::HWND window) {
  // Bounds the climb, so that a ring of owners cannot keep the loop running.
  constexpr int kLongestChain = 32;
  os2::HWND at = window;
  for (int step = 0; step < kLongestChain && at != os2::NULLHANDLE && at != os2::HWND_DESKTOP; ++step) {
    // The instances are searched at every step of the climb, so the binding nearest to the window
    // wins over one further up.
    for (auto& [handle, instance] : Instances()) {
      if (std::find(instance.associated.begin(), instance.associated.end(), at) != instance.associated.end()) {
        return handle;
      }
    }
    const os2::HWND parent = os2::WinQueryWindow(at, os2::QW_PARENT);
    // Parents are followed up to the top level; from there the climb goes on through the owner,
    // which leads from a dialog to the window that owns it.
    at = parent != os2::HWND_DESKTOP && parent != os2::NULLHANDLE ? parent : os2::WinQueryWindow(at, os2::QW_OWNER);
  }
  return os2::NULLHANDLE;
}

// ---- The help window -----------------------------------------------------------------

os2::MRESULT HelpClientProcedure(os2::HWND window, os2::ULONG message, os2::MPARAM mp1, os2::MPARAM mp2) {
  switch (message) {
    case os2::WM_SIZE:
      // The viewer always fills the client area; mp2 carries the new width in its low half and the
      // new height in its high half.
      os2::WinSetWindowPos(os2::WinWindowFromID(window, kViewerId), os2::NULLHANDLE, 0, 0, os2::SHORT1FROMMP(mp2),
                           os2::SHORT2FROMMP(mp2), os2::SWP_MOVE | os2::SWP_SIZE);
      return 0;
    case os2::WM_CLOSE:
      // Closing the help window hides it; the program goes on.
      os2::WinShowWindow(os2::WinQueryWindow(window, os2::QW_PARENT), false);
      return 0;
    case os2::WXVN_ANCHOR: {
      // A link between panels is followed here.
      const os2::HWND viewer = os2::HWNDFROMMP(mp1);
      const auto* event = static_cast<const os2::WXVIEWEVENT*>(os2::PVOIDFROMMP(mp2));
      os2::WXVIEWANCHOR anchor;
      if (event->value == 0 || os2::WXViewFindAnchor(viewer, event->x, event->y, &anchor) == -1) return 0;
      // One more than the length leaves room for the terminating null; c_str() below then ends the
      // name at the first null.
      std::string target(static_cast<std::size_t>(os2::WXViewQueryAnchorTargetLength(viewer, &anchor)) + 1, '\0');
      os2::WXViewQueryAnchorTarget(viewer, &anchor, target.data(), static_cast<os2::LONG>(target.size()));
      os2::WXViewLoad(viewer, target.c_str(), 1, 0);
      return 0;
    }
    default:
      return os2::WinDefWindowProc(window, message, mp1, mp2);
  }
}

bool MakeHelpWindow(Instance& instance) {
  if (instance.frame != os2::NULLHANDLE) return true;
  os2::ULONG flags = os2::FCF_TITLEBAR | os2::FCF_SYSMENU | os2::FCF_SIZEBORDER | os2::FCF_MINMAX | os2::FCF_SHELLPOSITION;
  os2::HWND client = os2::NULLHANDLE;
  // Created with style 0, so not visible: ShowPanelFile can still place the frame before it shows
  // it.
  instance.frame = os2::WinCreateStdWindow(os2::HWND_DESKTOP, 0, &flags, kHelpClientClass, instance.title.c_str(), 0,
                                           0, 0, &client);
  if (instance.frame == os2::NULLHANDLE) return false;
  // SWP_SIZE alone, so the zeros are not taken as a position. The size is set before the client
  // rectangle is read, because the viewer is created with that rectangle.
  os2::WinSetWindowPos(instance.frame, os2::NULLHANDLE, 0, 0, kHelpWidth, kHelpHeight, os2::SWP_SIZE);
  os2::RECTL area;
  os2::WinQueryWindowRect(client, &area);
  const os2::WXVIEWCTLDATA data;
  instance.viewer = os2::WinCreateWindow(client, os2::WC_WXVIEW, "", os2::WS_VISIBLE, 0, 0, area.xRight, area.yTop,
                                         client, os2::HWND_TOP, kViewerId, &data, nullptr);
  return instance.viewer != os2::NULLHANDLE;
}

// ---- Showing panels ------------------------------------------------------------------

void ReportError(const Instance& instance, os2::ULONG error) {
  os2::WinSendMsg(ApplicationWindow(instance), os2::HM_ERROR, os2::MPFROMLONG(static_cast<os2::LONG>(error)), 0);
}

// The window that asked for help: the top level with the keyboard (a dialog, the main
// window), unless that is the help window itself.
os2::HWND AskingWindow(const Instance& instance) {
  os2::HWND top = os2::WinQueryFocus(os2::HWND_DESKTOP);
  // Climbs from the focused control to the window whose parent is the desktop or nothing.
  while (top != os2::NULLHANDLE && os2::WinQueryWindow(top, os2::QW_PARENT) != os2::HWND_DESKTOP &&
         os2::WinQueryWindow(top, os2::QW_PARENT) != os2::NULLHANDLE) {
    top = os2::WinQueryWindow(top, os2::QW_PARENT);
  }
  if (top == os2::NULLHANDLE || top == instance.frame) top = instance.active;
  return top;
}

// A help window that comes up goes beside the window it explains, so that both can be
// read and used at once: to its right where the screen has room, else to its left, else
// on the side with more room, narrower when that makes it fit (down to a width still worth
// reading); its top level with the window's top, inside the screen.
void PlaceBeside(Instance& instance, os2::HWND asking) {
  os2::SWP help, at;
  // Without an asking window that has a position and a real size, the frame stays where it is.
  if (asking == os2::NULLHANDLE || !os2::WinQueryWindowPos(instance.frame, &help) ||
      !os2::WinQueryWindowPos(asking, &at) || at.cx <= 0 || at.cy <= 0)
    return;
  constexpr os2::LONG kGap = 8;
  constexpr os2::LONG kNarrowest = 320;
  const os2::LONG width = os2::WinQuerySysValue(os2::HWND_DESKTOP, os2::SV_CXSCREEN);
  const os2::LONG height = os2::WinQuerySysValue(os2::HWND_DESKTOP, os2::SV_CYSCREEN);
  const os2::LONG roomRight = width - (at.x + at.cx + kGap);
  const os2::LONG roomLeft = at.x - kGap;
  const bool toTheRight = roomRight >= kHelpWidth || roomRight >= roomLeft;
  const os2::LONG room = toTheRight ? roomRight : roomLeft;
  // On a screen 1024 wide, a window at x 100 and 500 wide leaves 416 on its right and 92 on its
  // left: help goes right at x 608, narrowed to 416. With less than 320 on the better side it
  // keeps the full 600 and overlaps the window.
  const os2::LONG cx = room < kHelpWidth && room >= kNarrowest ? room : kHelpWidth;
  os2::LONG x = toTheRight ? at.x + at.cx + kGap : at.x - kGap - cx;
  // Pulls the frame back inside the screen; the outer max wins, so a frame wider than the screen
  // starts at 0.
  x = std::max<os2::LONG>(0, std::min(x, width - cx));
  // y counts from the bottom of the screen, so equal tops mean subtracting the help height from
  // the window's top edge: 200 + 500 - 480 gives 220. A low window, 0 + 300 - 480, would give -180
  // and is raised to 0.
  const os2::LONG y = std::max<os2::LONG>(0, std::min(at.y + at.cy - help.cy, height - help.cy));
  os2::WinSetWindowPos(instance.frame, os2::NULLHANDLE, x, y, cx, help.cy, os2::SWP_MOVE | os2::SWP_SIZE);
}

void ShowPanelFile(Instance& instance, const std::string& name, os2::ULONG panel) {
  const std::string path = JoinDrivePath(instance.library, name);
  os2::FileStatus status;
  // The file is checked first, so a missing panel does not bring up an empty help window. A window
  // that cannot be made is reported with the same code.
  if (os2::DosQueryPathInfo(path, &status) != 0 || !MakeHelpWindow(instance)) {
    ReportError(instance, os2::HMERR_RES_NOT_FOUND);
    return;
  }
  os2::WXViewLoad(instance.viewer, ("file:///" + path).c_str(), 1, 0);
  instance.panel = panel;
  // Where the user put it, it stays while it is open.
  if (!os2::WinIsWindowVisible(instance.frame)) PlaceBeside(instance, AskingWindow(instance));
  os2::WinShowWindow(instance.frame, true);
}

// ---- The instance procedure ----------------------------------------------------------

os2::MRESULT InstanceProcedure(os2::HWND window, os2::ULONG message, os2::MPARAM mp1, os2::MPARAM mp2) {
  Instance* instance = InstanceOf(window);
  // Covers messages that come while the handle has no record: inside WinCreateWindow, before the
  // record is added, and during destruction, after it is erased.
  if (instance == nullptr) return os2::WinDefWindowProc(window, message, mp1, mp2);
  switch (message) {
    case os2::HM_DISPLAY_HELP: {
      const os2::ULONG panel = os2::SHORT1FROMMP(mp1);
      ShowPanelFile(*instance, std::to_string(panel) + ".htm", panel);
      return 0;
    }
    case os2::HM_HELP_INDEX:
    case os2::HM_HELP_CONTENTS:
      ShowPanelFile(*instance, kIndexPanel, 0);
      return 0;
    case os2::HM_KEYS_HELP: {
      // The application window chooses the keys panel; an answer of 0 shows nothing.
      const os2::ULONG panel = os2::SHORT1FROMMR(os2::WinSendMsg(ApplicationWindow(*instance), os2::HM_QUERY_KEYS_HELP, 0, 0));
      if (panel != 0) ShowPanelFile(*instance, std::to_string(panel) + ".htm", panel);
      return 0;
    }
    case os2::HM_EXT_HELP:
      if (instance->table.idExtPanel != 0) {
        ShowPanelFile(*instance, std::to_string(instance->table.idExtPanel) + ".htm", instance->table.idExtPanel);
      } else {
        os2::WinSendMsg(ApplicationWindow(*instance), os2::HM_EXT_HELP_UNDEFINED, 0, 0);
      }
      return 0;
    case os2::HM_SET_ACTIVE_WINDOW:
      instance->active = os2::HWNDFROMMP(mp1);
      return 1;
    case os2::HM_SET_HELP_WINDOW_TITLE:
      instance->title = static_cast<const char*>(os2::PVOIDFROMMP(mp1));
      // Before the frame exists, storing the title is enough, as MakeHelpWindow uses it then.
      if (instance->frame != os2::NULLHANDLE) os2::WinSetWindowText(instance->frame, instance->title.c_str());
      return 1;
    case os2::HM_DISMISS_WINDOW:
      if (instance->frame != os2::NULLHANDLE) os2::WinShowWindow(instance->frame, false);
      return 1;
    default:
      return os2::WinDefWindowProc(window, message, mp1, mp2);
  }
}

// ---- Help requests -------------------------------------------------------------------

// F1 (fromKey) or WM_HELP in a window bound to an instance: the help tables here hold no
// subtopics, so the application window is asked for the panel of the control.
bool OnHelpRequest(os2::HWND window, os2::USHORT id, bool fromKey) {
  const os2::HWND handle = InstanceFor(window);
  Instance* instance = InstanceOf(handle);
  // False tells the caller that no instance took the request.
  if (instance == nullptr) return false;
  const os2::HWND focus = os2::WinQueryFocus(os2::HWND_DESKTOP);
  const os2::USHORT focusId = focus != os2::NULLHANDLE ? os2::WinQueryWindowUShort(focus, os2::QWS_ID) : id;
  os2::HWND top = window;
  while (os2::WinQueryWindow(top, os2::QW_PARENT) != os2::HWND_DESKTOP &&
         os2::WinQueryWindow(top, os2::QW_PARENT) != os2::NULLHANDLE) {
    top = os2::WinQueryWindow(top, os2::QW_PARENT);
  }
  // F1 in control 101 of dialog 200 sends HLPM_WINDOW with topic 200 and subtopic 101. WM_HELP
  // with id 300 while control 101 has the focus sends HLPM_FRAME with 300 and 101.
  const os2::USHORT topic = fromKey ? os2::WinQueryWindowUShort(top, os2::QWS_ID) : id;
  const os2::USHORT subtopic = fromKey ? id : focusId;
  const os2::LONG kind = fromKey ? os2::HLPM_WINDOW : os2::HLPM_FRAME;
  const os2::MRESULT handled = os2::WinSendMsg(ApplicationWindow(*instance), os2::HM_HELPSUBITEM_NOT_FOUND,
                                               os2::MPFROMLONG(kind), os2::MPFROM2SHORT(topic, subtopic));
  // A zero reply means the application showed nothing itself, so general help is asked for. The
  // instance is looked up again because the application may have destroyed it while it handled the
  // message.
  if (handled == 0 && InstanceOf(handle) != nullptr) os2::WinSendMsg(handle, os2::HM_EXT_HELP, 0, 0);
  return true;
}

// Runs for every new instance, ahead of the creation of its window, which needs the class.
void RegisterClasses(os2::HAB anchor) {
  os2::WinRegisterClass(anchor, kInstanceClass, InstanceProcedure, 0, 0);
  os2::WinRegisterClass(anchor, kHelpClientClass, HelpClientProcedure, os2::CS_SIZEREDRAW, 0);
  os2::WXViewRegisterClass(anchor);
  SetHelpRequestHook(OnHelpRequest);
}

}  // namespace

}  // namespace quince::help

namespace os2 {

using namespace quince::help;

// ---- The platform's calls ------------------------------------------------------------

HWND WinCreateHelpInstance(HAB anchor, HELPINIT* init) {
  if (init == nullptr) return NULLHANDLE;
  init->ulReturnCode = 0;
  const std::string library = init->pszHelpLibraryName != nullptr ? init->pszHelpLibraryName : "";
  FileStatus status;
  // The library has to be an existing directory, because each panel is a file of its own in it.
  if (library.empty() || DosQueryPathInfo(library, &status) != 0 || (status.attributes & FILE_DIRECTORY) == 0) {
    init->ulReturnCode = HMERR_OPEN_LIB_FILE;
    return NULLHANDLE;
  }
  RegisterClasses(anchor);
  const HWND handle = WinCreateWindow(HWND_OBJECT, kInstanceClass, "", 0, 0, 0, 0, 0, NULLHANDLE, HWND_TOP, 0,
                                      nullptr, nullptr);
  if (handle == NULLHANDLE) {
    init->ulReturnCode = HMERR_HELP_INSTANCE_UNDEFINE;
    return NULLHANDLE;
  }
  Instance& instance = Instances()[handle];
  instance.library = library;
  if (!instance.library.empty() && (instance.library.back() == '\\' || instance.library.back() == '/')) {
    instance.library.pop_back();
  }
  instance.title = init->pszHelpWindowTitle != nullptr ? init->pszHelpWindowTitle : kDefaultTitle;
  if (init->phtHelpTable != nullptr) instance.table = *init->phtHelpTable;
  return handle;
}

bool WinDestroyHelpInstance(HWND helpInstance) {
  Instance* instance = InstanceOf(helpInstance);
  if (instance == nullptr) return false;
  if (instance->frame != NULLHANDLE) WinDestroyWindow(instance->frame);
  // Erased before the object window goes, so that messages sent during its destruction find no
  // record and get the default handling.
  Instances().erase(helpInstance);
  WinDestroyWindow(helpInstance);
  return true;
}

bool WinAssociateHelpInstance(HWND helpInstance, HWND window) {
  if (!WinIsWindow(1, window)) return false;
  // Taking the window out of every list first keeps it bound to one instance at most and listed
  // once. Binding it again to the same instance moves it to the end, so with A and B listed,
  // binding A anew makes B the application window.
  for (auto& [handle, instance] : Instances()) std::erase(instance.associated, window);
  // A null instance only unbinds the window.
  if (helpInstance == NULLHANDLE) return true;
  Instance* instance = InstanceOf(helpInstance);
  if (instance == nullptr) return false;
  instance->associated.push_back(window);
  return true;
}

HWND WinQueryHelpInstance(HWND window) { return InstanceFor(window); }

}  // namespace os2

namespace quince {

os2::HWND HelpWindowOf(os2::HWND helpInstance) {
  help::Instance* instance = help::InstanceOf(helpInstance);
  return instance != nullptr ? instance->frame : os2::NULLHANDLE;
}

bool ShowHelpTopic(os2::HWND helpInstance, const std::string& topic) {
  help::Instance* instance = help::InstanceOf(helpInstance);
  // A topic is a bare name without extension, such as keys for keys.htm; separators and colons are
  // refused, so that it names a file directly in the library folder.
  if (instance == nullptr || topic.find_first_of("\\/:") != std::string::npos) return false;
  help::ShowPanelFile(*instance, topic + ".htm", 0);
  return instance->frame != os2::NULLHANDLE && os2::WinIsWindowVisible(instance->frame);
}

os2::ULONG HelpPanelShown(os2::HWND helpInstance) {
  help::Instance* instance = help::InstanceOf(helpInstance);
  return instance != nullptr ? instance->panel : 0;
}

}  // namespace quince
