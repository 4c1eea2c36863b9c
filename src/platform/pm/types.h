// The window system's basic types: handles, message parameters and the small records
// that its calls fill in. Message parameters are pointer-sized words; the helpers below
// pack and unpack them the way the window system's callers expect (two 16-bit halves, a
// 32-bit value, a pointer).
#pragma once

#include <cstdint>

#include "platform/swp.h"

namespace os2 {

using HAB = std::uintptr_t;
using HMQ = std::uintptr_t;
using HWND = std::uintptr_t;
using HPS = std::uintptr_t;
using HACCEL = std::uintptr_t;
using HMODULE = std::uintptr_t;
using HPOINTER = std::uintptr_t;
using MPARAM = std::uintptr_t;
using MRESULT = std::uintptr_t;
using ULONG = std::uint32_t;
using LONG = std::int32_t;
using USHORT = std::uint16_t;
using SHORT = std::int16_t;
using BOOL = std::uint32_t;

inline constexpr std::uintptr_t NULLHANDLE = 0;

// The desktop stands for "no parent": top-level windows and calls that act on the focus.
inline constexpr HWND HWND_DESKTOP = 1;
inline constexpr HWND HWND_OBJECT = 2;
// z-order positions of WinSetWindowPos.
inline constexpr HWND HWND_TOP = 3;
inline constexpr HWND HWND_BOTTOM = 4;

// A window procedure: what a window does with each message.
using PFNWP = MRESULT (*)(HWND window, ULONG message, MPARAM mp1, MPARAM mp2);

struct POINTL {
  LONG x = 0;
  LONG y = 0;
};

// Rectangles count y upwards from the bottom edge, as the window system does.
struct RECTL {
  LONG xLeft = 0;
  LONG yBottom = 0;
  LONG xRight = 0;
  LONG yTop = 0;
};

// One message taken from a queue.
struct QMSG {
  HWND hwnd = NULLHANDLE;
  ULONG msg = 0;
  MPARAM mp1 = 0;
  MPARAM mp2 = 0;
  ULONG time = 0;
  POINTL ptl;
};

// Packing and unpacking of message parameters.
inline constexpr MPARAM MPVOID = 0;
inline constexpr MPARAM MPFROMLONG(LONG value) { return static_cast<MPARAM>(static_cast<ULONG>(value)); }
inline constexpr MPARAM MPFROMSHORT(USHORT value) { return static_cast<MPARAM>(value); }
inline constexpr MPARAM MPFROM2SHORT(USHORT low, USHORT high) {
  return static_cast<MPARAM>(static_cast<ULONG>(low) | (static_cast<ULONG>(high) << 16));
}
inline constexpr MPARAM MPFROMHWND(HWND window) { return static_cast<MPARAM>(window); }
inline MPARAM MPFROMP(const void* pointer) { return reinterpret_cast<MPARAM>(pointer); }
inline constexpr ULONG LONGFROMMP(MPARAM mp) { return static_cast<ULONG>(mp); }
inline constexpr USHORT SHORT1FROMMP(MPARAM mp) { return static_cast<USHORT>(mp & 0xFFFF); }
inline constexpr USHORT SHORT2FROMMP(MPARAM mp) { return static_cast<USHORT>((mp >> 16) & 0xFFFF); }
inline constexpr HWND HWNDFROMMP(MPARAM mp) { return static_cast<HWND>(mp); }
inline void* PVOIDFROMMP(MPARAM mp) { return reinterpret_cast<void*>(mp); }
inline constexpr MRESULT MRFROMLONG(LONG value) { return static_cast<MRESULT>(static_cast<ULONG>(value)); }
inline constexpr MRESULT MRFROM2SHORT(USHORT low, USHORT high) { return MPFROM2SHORT(low, high); }
inline constexpr ULONG LONGFROMMR(MRESULT mr) { return static_cast<ULONG>(mr); }
inline constexpr USHORT SHORT1FROMMR(MRESULT mr) { return static_cast<USHORT>(mr & 0xFFFF); }

}  // namespace os2
