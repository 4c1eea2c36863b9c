// The prompt line ("Quince.ClientPrompt"): one line of help along the bottom of the
// installer's main window; the colour and font tables; the prompts by control id; the
// message boxes.
//
// Sections: tables; the prompt line; message boxes.
#include <cstring>

#include "install/install_windows.h"
#include "platform/pm/gpi.h"
#include "platform/pm/message_box.h"
#include "platform/pm/message_queue.h"
#include "platform/pm/messages.h"
#include "platform/pm/resources.h"
#include "platform/pm/windows.h"

namespace quince {
namespace {

using namespace os2;

// ---- Tables --------------------------------------------------------------------------

const char* const kFontNames[] = {"10.System Proportional", "8.Helv",  "10.Helv",
                                  "12.Helv",                "14.Helv", "18.Helv",
                                  "10.System Monospaced",   "6.Helv"};

// Shows help texts in a one-line window: an entry pairs a control id with its text,
// PromptTextForId finds it, the window procedure keeps the pointer in g_prompt, and painting draws
// from there. Place messages only record numbers, which a fit message then applies. The colour and
// font functions serve the drawing, and the message boxes stand apart from that state.
struct PromptEntry {
  ULONG id;
  const char* text;
};

constexpr PromptEntry kPrompts[] = {
    {0x8007, "  Move, size, or close window."},
    {0x8000, "  Change window size."},
    {0x8001, "  Change window position."},
    {0x8002, "  Reduce window to icon."},
    {0x8003, "  Enlarge window to full size."},
    {0x8004, "  Close window (or cancel dialog)."},
    {0x8008, "  Restore window to normal size."},
    {0x8011, "  Switch to another running program."},
    {921, "  Please Wait..."},
    {1, "  Complete the current dialog."},
    {9, "  Complete the current dialog."},
    {11, "  Complete the current dialog."},
    {2, "  Cancel the current dialog."},
    {12, "  Cancel the current dialog."},
    {6, "  Confirm that the requested action should be performed."},
    {7, "  Do not perform the requested action."},
    {22, "  Do not perform the requested action."},
    {871, "  Continue with installation process."},
    {872, "  Exit program without installing QuinceWeb"},
    {881, "  Drive which contains QuinceWeb Installation Disk."},
    {882, "  Drive and path where QuinceWeb will be installed."},
    {891, "  Start KEX Service Process when OS/2 is started."},
    {892, "  Do not start KEX Service Process when OS/2 is started."},
    {43, "  Use \x18\x19 to select help topic (then press Enter)."},
    {44, "  Cancel the display of help information."},
    {45, "  Display the highlighted help topic."},
    {14, "  Display help information about the current field."},
    {81, "  Display help information about the current field."},
};

// ---- The prompt line -----------------------------------------------------------------

struct PromptLine {
  HWND window = NULLHANDLE;
  // A negative cx or cy means as far as the parent's right or top edge.
  SHORT x = 0, y = 0, cx = -1, cy = -1;
  // Kept as a pointer, not a copy: a text passed in must stay valid for as long as it may be
  // painted.
  const char* text = "  ";
  LONG averageWidth = 0;
  LONG baselineExtent = 0;
};

// One record for the class, not one per window, so it serves a single prompt line.
PromptLine g_prompt;

void QueryFont(HWND window) {
  const HPS space = WinGetPS(window);
  FONTMETRICS metrics;
  if (GpiQueryFontMetrics(space, sizeof metrics, &metrics)) {
    g_prompt.averageWidth = metrics.lAveCharWidth;
    g_prompt.baselineExtent = metrics.lMaxBaselineExt;
  }
  WinReleasePS(space);
}

void FitPrompt(HWND parent) {
  RECTL area;
  WinQueryWindowRect(parent, &area);
  const LONG cx = g_prompt.cx < 0 ? area.xRight - g_prompt.x : g_prompt.cx;
  const LONG cy = g_prompt.cy < 0 ? area.yTop - g_prompt.y : g_prompt.cy;
  // SWP_ZORDER is what makes HWND_BOTTOM count; the line then lies behind its siblings.
  WinSetWindowPos(g_prompt.window, HWND_BOTTOM, g_prompt.x, g_prompt.y, cx, cy, SWP_MOVE | SWP_SIZE | SWP_ZORDER);
}

MRESULT PromptProcedure(HWND window, ULONG message, MPARAM mp1, MPARAM mp2) {
  switch (message) {
    case WM_CREATE:
      g_prompt.window = window;
      // The font must be in place before it is measured. WinSendMsg returns only when the message
      // has been handled, which a posted one would not ensure.
      WinSendMsg(window, WM_PROMPT_FONT, 0, 0);
      QueryFont(window);
      // One and a half lines: an extent of 16 gives 24.
      g_prompt.cy = static_cast<SHORT>(g_prompt.baselineExtent + g_prompt.baselineExtent / 2);
      return 0;
    case WM_PROMPT_FONT: {
      const char* font = InstallFont(1, 2);
      WinSetPresParam(window, PP_FONTNAMESIZE, static_cast<ULONG>(std::strlen(font) + 1), font);
      WinInvalidateRect(window, nullptr, false);
      return 0;
    }
    case WM_PROMPT_FORID:
      g_prompt.text = PromptTextForId(LONGFROMMP(mp1));
      WinSetWindowText(window, g_prompt.text);
      WinInvalidateRect(window, nullptr, false);
      return 0;
    case WM_PROMPT_FIT:
      FitPrompt(HWNDFROMMP(mp1));
      return 0;
    case WM_PROMPT_TEXT:
      // Null becomes an empty text, so painting has a string to read.
      g_prompt.text = PVOIDFROMMP(mp1) != nullptr ? static_cast<const char*>(PVOIDFROMMP(mp1)) : "";
      WinSetWindowText(window, g_prompt.text);
      WinInvalidateRect(window, nullptr, false);
      return 0;
    case WM_PROMPT_PLACE:
      // The casts turn 0xFFFF into -1, which for a size means up to the parent's edge. The height
      // found at creation is replaced too.
      g_prompt.x = static_cast<SHORT>(SHORT1FROMMP(mp1));
      g_prompt.cx = static_cast<SHORT>(SHORT2FROMMP(mp1));
      g_prompt.y = static_cast<SHORT>(SHORT1FROMMP(mp2));
      g_prompt.cy = static_cast<SHORT>(SHORT2FROMMP(mp2));
      return 0;
    case WM_PAINT: {
      RECTL update;
      const HPS space = WinBeginPaint(window, NULLHANDLE, &update);
      RECTL area;
      WinQueryWindowRect(window, &area);
      // DT_ERASERECT paints the background in the same call, so the old text needs no clearing of
      // its own. Under DT_MNEMONIC a tilde is taken as a mnemonic mark, not drawn.
      WinDrawText(space, -1, g_prompt.text, &area, InstallColor(1, 2), InstallColor(1, 0),
                  DT_ERASERECT | DT_WORDBREAK | DT_MNEMONIC | DT_VCENTER | DT_LEFT);
      WinEndPaint(space);
      return 0;
    }
    case WM_DESTROY:
      // Drops the handle of the dying window and lets the next one start from the defaults.
      g_prompt = PromptLine{};
      return 0;
    default:
      return WinDefWindowProc(window, message, mp1, mp2);
  }
}

}  // namespace

// Kind 1 is the prompt line with its fixed colours; other kinds, such as the ruler's 5, follow the
// system's colours.
LONG InstallColor(int kind, int element) {
  if (kind == 1 && element == 0) return CLR_DARKBLUE;
  if (kind == 1 && element == 2) return CLR_CYAN;
  if (element == 0) return SYSCLR_DIALOGBACKGROUND;
  return SYSCLR_WINDOWSTATICTEXT;
}

const char* InstallFont(int kind, int element) {
  // Only (1, 2) is in use; every other entry is the first name too.
  (void)kind;
  (void)element;
  return kFontNames[0];
}

void ResetPromptLine() { g_prompt = PromptLine{}; }

const char* PromptTextForId(ULONG id) {
  for (const PromptEntry& entry : kPrompts)
    if (entry.id == id) return entry.text;
  // The result is never null, so callers can draw it unchecked; the texts are literals and outlive
  // the windows.
  return "";
}

// Outside the unnamed namespace because RegisterInstallWindowClasses calls it. No extra window
// bytes are asked for, as the state is in g_prompt.
bool RegisterPromptClass(HAB anchor) {
  return WinRegisterClass(anchor, kPromptClass, PromptProcedure, WS_CLIPSIBLINGS, 0);
}

// ---- Message boxes -------------------------------------------------------------------

bool ConfirmBox(HWND owner, const std::string& caption, const char* text) {
  WinAlarm(HWND_DESKTOP, WA_WARNING);
  // No is the default button, so a hasty Enter declines. A box that could not be shown returns
  // none of the accepted answers and counts as no.
  const ULONG answer = WinMessageBox(HWND_DESKTOP, owner, text, caption.c_str(), 0,
                                     MB_YESNO | MB_DEFBUTTON2 | MB_WARNING | MB_MOVEABLE);
  return answer == MBID_YES || answer == MBID_OK || answer == MBID_ENTER;
}

void ErrorBox(HWND owner, const std::string& caption, const char* text) {
  WinAlarm(HWND_DESKTOP, WA_WARNING);
  WinMessageBox(HWND_DESKTOP, owner, text, caption.c_str(), 0, MB_CANCEL | MB_ERROR | MB_MOVEABLE);
}

void InfoBox(HWND owner, const std::string& caption, const char* text) {
  WinMessageBox(HWND_DESKTOP, owner, text, caption.c_str(), 0, MB_OK | MB_INFORMATION | MB_MOVEABLE);
}

}  // namespace quince
