// The installer's own window classes: the prompt line along the bottom of the main window
// ("Quince.ClientPrompt") and the progress ruler ("Quince.ProgRule"), their messages, the
// colour and font tables they draw with, and the three kinds of message box.
#pragma once

#include <string>

#include "platform/pm/types.h"

namespace quince {

// Prompt line messages.
inline constexpr os2::ULONG WM_PROMPT_FONT = 0x1005;
inline constexpr os2::ULONG WM_PROMPT_FORID = 0x1050;
inline constexpr os2::ULONG WM_PROMPT_FIT = 0x1191;
inline constexpr os2::ULONG WM_PROMPT_TEXT = 0x1192;
inline constexpr os2::ULONG WM_PROMPT_PLACE = 0x1193;

// Ruler messages.
inline constexpr os2::ULONG WM_RULER_RANGE = 0x1050;
inline constexpr os2::ULONG WM_RULER_COLORS = 0x1052;
inline constexpr os2::ULONG WM_RULER_OPTIONS = 0x1054;
inline constexpr os2::ULONG WM_RULER_CAPTION = 0x1055;
inline constexpr os2::ULONG WM_RULER_QUERYOPTIONS = 0x105E;
inline constexpr os2::ULONG WM_RULER_START = 0x10BE;
inline constexpr os2::ULONG WM_RULER_STOP = 0x10BF;
inline constexpr os2::ULONG WM_RULER_PROGRESS = 0x10C0;
inline constexpr os2::ULONG WM_RULER_PAUSE = 0x10C1;
inline constexpr os2::ULONG WM_RULER_RESUME = 0x10C2;
inline constexpr os2::ULONG WM_RULER_BAND = 0x12BC;
inline constexpr os2::ULONG WM_RULER_FIT = 0x12BD;
inline constexpr os2::ULONG WM_RULER_PLACE = 0x12BF;
inline constexpr os2::ULONG WM_RULER_LAYOUT = 0x12C0;

inline constexpr char kPromptClass[] = "Quince.ClientPrompt";
inline constexpr char kRulerClass[] = "Quince.ProgRule";
inline constexpr os2::USHORT kPromptId = 1022;
inline constexpr os2::USHORT kRulerId = 2057;

// The colour of (window kind, element): element 0 the background, 2 text and lines.
os2::LONG InstallColor(int kind, int element);
// The font of (window kind, element), "points.face".
const char* InstallFont(int kind, int element);

// The prompt for a control id (empty for an id not listed).
const char* PromptTextForId(os2::ULONG id);

// What the ruler knows, as its window keeps it.
struct RulerState {
  int elapsed = 0;
  int total = 0;
  int bandFrom = 0;
  int bandTo = 0;
  bool bandShown = false;
  bool running = false;
  bool paused = false;
  int pixelsPerTick = 0;
  int scaleLeft = 0;
  int scaleWidth = 0;
};
bool QueryRulerState(os2::HWND ruler, RulerState* state);

bool RegisterInstallWindowClasses(os2::HAB anchor);

// The prompt line's record, and the rulers' shared measures, back to their state at start
// (tests: a later window system may have other fonts).
void ResetPromptLine();
void ResetRulerMetrics();

// Message boxes with the installer's title: a yes/no question (true for yes), an error,
// a note.
bool ConfirmBox(os2::HWND owner, const std::string& caption, const char* text);
void ErrorBox(os2::HWND owner, const std::string& caption, const char* text);
void InfoBox(os2::HWND owner, const std::string& caption, const char* text);

}  // namespace quince
