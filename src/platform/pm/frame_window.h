// Standard frame windows: a frame with its title bar and, by the creation flags, the menu
// bar and accelerator table of a resource, and a client window that fills it.
#pragma once

#include "platform/pm/types.h"

namespace os2 {

// Frame creation flags of WinCreateStdWindow.
inline constexpr ULONG FCF_TITLEBAR = 0x00000001;
inline constexpr ULONG FCF_SYSMENU = 0x00000002;
inline constexpr ULONG FCF_MENU = 0x00000004;
inline constexpr ULONG FCF_SIZEBORDER = 0x00000008;
inline constexpr ULONG FCF_MINBUTTON = 0x00000010;
inline constexpr ULONG FCF_MAXBUTTON = 0x00000020;
inline constexpr ULONG FCF_MINMAX = 0x00000030;
inline constexpr ULONG FCF_DLGBORDER = 0x00000100;
inline constexpr ULONG FCF_BORDER = 0x00000200;
inline constexpr ULONG FCF_SHELLPOSITION = 0x00000400;
inline constexpr ULONG FCF_TASKLIST = 0x00000800;
inline constexpr ULONG FCF_ICON = 0x00004000;
inline constexpr ULONG FCF_ACCELTABLE = 0x00008000;
inline constexpr ULONG FCF_STANDARD = 0x0000CC3F;

// A frame with a title bar and, by the flags, the menu and accelerator table of
// `resourceId`, and a client window of `clientClass` (id FID_CLIENT) filling it.
HWND WinCreateStdWindow(HWND parent, ULONG frameStyle, ULONG* createFlags,
                        const char* clientClass, const char* title, ULONG clientStyle,
                        HMODULE module, ULONG resourceId, HWND* client);

}  // namespace os2
