// Direct manipulation: the records and calls of a drag and drop. A drop target answers
// DM_DRAGOVER and DM_DROP; it reads the dragged items through the drag information, asks
// their source to render them with DM_RENDER, and hears of the result by
// DM_RENDERCOMPLETE. Strings travel as string handles.
//
// Drags from outside the program (a file manager, another program's times and notes)
// arrive through the backend, which stands in for their source: it answers DM_RENDER by
// writing the dragged data to the file asked for and reports DM_RENDERCOMPLETE.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "platform/pm/types.h"

namespace os2 {

inline constexpr ULONG DM_DISCARDOBJECT = 0x031F;
inline constexpr ULONG DM_PRINTOBJECT = 0x0320;
inline constexpr ULONG DM_RENDERFILE = 0x0322;
inline constexpr ULONG DM_FILERENDERED = 0x0323;
inline constexpr ULONG DM_EMPHASIZETARGET = 0x0325;
inline constexpr ULONG DM_RENDERPREPARE = 0x0327;
inline constexpr ULONG DM_RENDERCOMPLETE = 0x0328;
inline constexpr ULONG DM_RENDER = 0x0329;
inline constexpr ULONG DM_ENDCONVERSATION = 0x032B;
inline constexpr ULONG DM_DROPHELP = 0x032C;
inline constexpr ULONG DM_DRAGLEAVE = 0x032D;
inline constexpr ULONG DM_DRAGOVER = 0x032E;
inline constexpr ULONG DM_DROP = 0x032F;

// Answers to DM_DRAGOVER (low half) and operations (high half).
inline constexpr USHORT DOR_NODROP = 0;
inline constexpr USHORT DOR_DROP = 1;
inline constexpr USHORT DOR_NODROPOP = 2;
inline constexpr USHORT DOR_NEVERDROP = 3;
inline constexpr USHORT DO_UNKNOWN = 0xBFFE;
inline constexpr USHORT DO_DEFAULT = 0xBFFE;
inline constexpr USHORT DO_COPY = 0x0010;
inline constexpr USHORT DO_MOVE = 0x0020;
inline constexpr USHORT DO_COPYABLE = 0x0001;
inline constexpr USHORT DO_MOVEABLE = 0x0002;

// Item control flags.
inline constexpr USHORT DC_OPEN = 0x0001;
inline constexpr USHORT DC_REF = 0x0002;
inline constexpr USHORT DC_PREPARE = 0x0010;

// Replies of a rendering source (DRAGTRANSFER::fsReply, DM_RENDERCOMPLETE's mp2).
inline constexpr USHORT DMFL_TARGETSUCCESSFUL = 0x0001;
inline constexpr USHORT DMFL_TARGETFAIL = 0x0002;
inline constexpr USHORT DMFL_NATIVERENDER = 0x0004;
inline constexpr USHORT DMFL_RENDERRETRY = 0x0008;
inline constexpr USHORT DMFL_RENDEROK = 0x0010;
inline constexpr USHORT DMFL_RENDERFAIL = 0x0020;

using HSTR = std::uintptr_t;

struct DRAGITEM {
  HWND hwndItem = NULLHANDLE;  // the window that renders the item
  ULONG ulItemID = 0;
  HSTR hstrType = 0;           // "Quince Time,Quince Date": the true type first
  HSTR hstrRMF = 0;            // "<DRM_OS2FILE,DRF_QUINCEVIEW>"
  HSTR hstrContainerName = 0;
  HSTR hstrSourceName = 0;
  HSTR hstrTargetName = 0;
  SHORT cxOffset = 0;
  SHORT cyOffset = 0;
  USHORT fsControl = 0;
  USHORT fsSupportedOps = 0;
};

struct DRAGINFO {
  ULONG cbDraginfo = sizeof(DRAGINFO);
  USHORT cbDragitem = sizeof(DRAGITEM);
  USHORT usOperation = DO_DEFAULT;
  HWND hwndSource = NULLHANDLE;
  SHORT xDrop = 0;
  SHORT yDrop = 0;
  USHORT cditem = 0;
};

struct DRAGTRANSFER {
  ULONG cb = sizeof(DRAGTRANSFER);
  HWND hwndClient = NULLHANDLE;
  DRAGITEM* pditem = nullptr;
  HSTR hstrSelectedRMF = 0;
  HSTR hstrRenderToName = 0;
  ULONG ulTargetInfo = 0;
  USHORT usOperation = 0;
  USHORT fsReply = 0;
};

HSTR DrgAddStrHandle(const char* text);
bool DrgDeleteStrHandle(HSTR handle);
// Copies the string into buffer (cut to size - 1) and returns its length; 0 for a null or
// unknown handle.
ULONG DrgQueryStrName(HSTR handle, ULONG size, char* buffer);
ULONG DrgQueryStrNameLen(HSTR handle);

// Drag information with room for `items` items; it lives until every holder has freed
// it (the allocation is one hold, each DrgAccessDraginfo another).
DRAGINFO* DrgAllocDraginfo(ULONG items);
bool DrgAccessDraginfo(DRAGINFO* info);
bool DrgFreeDraginfo(DRAGINFO* info);
ULONG DrgQueryDragitemCount(const DRAGINFO* info);
DRAGITEM* DrgQueryDragitemPtr(DRAGINFO* info, ULONG index);
bool DrgSetDragitem(DRAGINFO* info, const DRAGITEM* item, ULONG size, ULONG index);

// Whether the item's true type (the first of its types) is `type`.
bool DrgVerifyTrueType(const DRAGITEM* item, const char* type);
// Whether the item offers the rendering mechanism and format.
bool DrgVerifyRMF(const DRAGITEM* item, const char* mechanism, const char* format);

DRAGTRANSFER* DrgAllocDragtransfer(ULONG count);
bool DrgFreeDragtransfer(DRAGTRANSFER* transfer);
// Sends a direct-manipulation message to the window that renders an item.
MRESULT DrgSendTransferMsg(HWND window, ULONG message, MPARAM mp1, MPARAM mp2);

}  // namespace os2

namespace quince {

// One item of a drag that comes from outside the program (or from a test).
struct ExternalDragItem {
  std::string type;       // the item's types, true type first
  std::string mechanism = "<DRM_OS2FILE,DRF_QUINCEVIEW>";
  os2::ULONG itemId = 0xFFFFFFFF;
  std::string container;  // with the source name: a file that exists already
  std::string source;
  std::string data;       // what the stand-in source writes when asked to render
  int refusals = 0;       // render requests refused before one is accepted
  bool retry = true;      // a refusal asks for another try
};

// What the target answered to DM_DRAGOVER.
struct DragOverAnswer {
  os2::USHORT indicator = os2::DOR_NODROP;
  os2::USHORT operation = os2::DO_UNKNOWN;
};

// Shows the drag to the target window (DM_DRAGOVER) and returns its answer.
DragOverAnswer DragOverWindow(os2::HWND target, const std::vector<ExternalDragItem>& items,
                              os2::LONG x, os2::LONG y);
// Drops the items on the target window (DM_DROP). A drop that the target did not accept
// in DM_DRAGOVER is not delivered: false.
bool DropOnWindow(os2::HWND target, const std::vector<ExternalDragItem>& items, os2::LONG x,
                  os2::LONG y);

// The type of a file dragged from the desktop (an OS/2 path): what the program's hook
// says, "Quince View" without one. The program knows its own file types (a pod, a note).
void SetDropFileTypeHook(std::function<std::string(const std::string& os2Path)> hook);
std::string DroppedFileType(const std::string& os2Path);

// Makes the window a source of drags on the desktop (GTK only; false elsewhere): a user
// who drags from it drags the item, a time as application/x-quince-time, a note record
// (its data) as application/x-quince-view, a file (container and source name) as a
// text/uri-list, as another program would offer them.
bool OfferDrag(os2::HWND window, const ExternalDragItem& item);

// How many render requests the stand-in sources have been sent since the last reset.
int ExternalRenderRequests();
void ResetExternalDrags();

}  // namespace quince
