// Direct manipulation: string handles, drag information and transfer records, and the
// stand-in source of drags that come from outside the program. The stand-in is a hidden
// window that holds the dragged data; asked to render an item (DM_RENDER) it writes the
// data to the file named and posts DM_RENDERCOMPLETE to the target, as a rendering
// source of the original platform does.
//
// Sections: string handles; drag information; transfers; the stand-in source; drags from
// outside.
#include <algorithm>
#include <cstring>
#include <map>
#include <set>

#include "platform/file_io.h"
#include "platform/pm/drag.h"
#include "platform/pm/pm_internal.h"
#include "platform/pm/test_driver.h"

namespace quince::pm {

namespace {

// Callers hold the address of info, which is also the key in DragState::blocks, so a block must
// stay where it was allocated. The items must not be resized after allocation either: pointers to
// them are handed out, and Render finds an item's index from its address.
struct DragBlock {
  os2::DRAGINFO info;
  std::vector<os2::DRAGITEM> items;
  // The count starts at 1 for the caller that allocated the block. Each DrgAccessDraginfo adds
  // one, each DrgFreeDraginfo takes one off, and the block goes at 0.
  int holds = 1;
  // String handles deleted together with the block, when its last hold ends.
  std::vector<os2::HSTR> ownedStrings;
};

struct SourceItem {
  std::string data;
  // How many render requests are still turned down before the data is written; retry decides
  // whether the refusal invites another try.
  int refusals = 0;
  bool retry = true;
};

struct DragState {
  // Guards all the members below. It is not recursive, so no function may call another that locks
  // it while holding it.
  std::mutex lock;
  std::map<os2::HSTR, std::string> strings;
  // Counts up from a value above 0, which leaves 0 free to mean "no string".
  os2::HSTR nextString = 0x400;
  std::map<os2::DRAGINFO*, std::unique_ptr<DragBlock>> blocks;
  std::set<os2::DRAGTRANSFER*> transfers;
  std::map<os2::HWND, std::vector<SourceItem>> sources;  // by stand-in window
  int renderRequests = 0;
};

DragState& Drags() {
  static DragState state;
  return state;
}

// Needs Drags().lock held by the caller. The pointer serves as a lookup key and is not
// dereferenced, so null or an unknown address just gives null.
DragBlock* BlockOf(const os2::DRAGINFO* info) {
  auto found = Drags().blocks.find(const_cast<os2::DRAGINFO*>(info));
  return found != Drags().blocks.end() ? found->second.get() : nullptr;
}

// The true type: the first of the item's comma-separated types.
std::string TrueTypeOf(const os2::DRAGITEM* item) {
  char types[256] = {};
  os2::DrgQueryStrName(item->hstrType, sizeof(types), types);
  std::string text = types;
  // "Text,Data" gives "Text", and a type without a comma is returned whole. A handle of 0 leaves
  // the buffer empty and gives an empty type.
  const std::size_t comma = text.find(',');
  return comma == std::string::npos ? text : text.substr(0, comma);
}

}  // namespace

void ResetDrags() {
  // The window handles are collected under the lock and the windows destroyed after it is
  // released, because destroying one can run window procedures, and those may need the lock.
  std::vector<os2::HWND> sources;
  {
    DragState& state = Drags();
    std::lock_guard guard(state.lock);
    for (auto& [window, items] : state.sources) sources.push_back(window);
    state.sources.clear();
    state.blocks.clear();
    for (os2::DRAGTRANSFER* transfer : state.transfers) delete[] transfer;
    state.transfers.clear();
    // nextString is not set back, so a handle from before the reset does not come to name a new
    // string.
    state.strings.clear();
    state.renderRequests = 0;
  }
  for (os2::HWND window : sources) os2::WinDestroyWindow(window);
}

}  // namespace quince::pm

namespace os2 {

using namespace quince::pm;

// ---- String handles ------------------------------------------------------------------

HSTR DrgAddStrHandle(const char* text) {
  if (text == nullptr) return 0;
  DragState& state = Drags();
  std::lock_guard guard(state.lock);
  // Every call makes a new handle, even for a text added before, so each one is deleted on its
  // own.
  const HSTR handle = state.nextString++;
  state.strings[handle] = text;
  return handle;
}

bool DrgDeleteStrHandle(HSTR handle) {
  DragState& state = Drags();
  std::lock_guard guard(state.lock);
  return state.strings.erase(handle) > 0;
}

ULONG DrgQueryStrName(HSTR handle, ULONG size, char* buffer) {
  // Emptied before the lookup, so an unknown handle leaves a terminated, empty text instead of old
  // contents.
  if (buffer != nullptr && size > 0) buffer[0] = '\0';
  DragState& state = Drags();
  std::lock_guard guard(state.lock);
  auto found = state.strings.find(handle);
  if (found == state.strings.end() || buffer == nullptr || size == 0) return 0;
  // One byte is kept for the terminator: with a size of 4, "abcdef" is copied as "abc" and 3 is
  // returned.
  const std::size_t length = std::min<std::size_t>(found->second.size(), size - 1);
  std::memcpy(buffer, found->second.data(), length);
  buffer[length] = '\0';
  return static_cast<ULONG>(length);
}

ULONG DrgQueryStrNameLen(HSTR handle) {
  DragState& state = Drags();
  std::lock_guard guard(state.lock);
  auto found = state.strings.find(handle);
  // The length leaves out the terminator, so a buffer for the whole string needs one byte more.
  return found != state.strings.end() ? static_cast<ULONG>(found->second.size()) : 0;
}

// ---- Drag information ----------------------------------------------------------------

DRAGINFO* DrgAllocDraginfo(ULONG items) {
  auto block = std::make_unique<DragBlock>();
  block->items.resize(items);
  block->info.cditem = static_cast<USHORT>(items);
  // The address is taken before the move and stays valid, since moving the unique_ptr into the map
  // does not move the block itself.
  DRAGINFO* info = &block->info;
  DragState& state = Drags();
  std::lock_guard guard(state.lock);
  state.blocks.emplace(info, std::move(block));
  return info;
}

// Every successful call must be matched by a DrgFreeDraginfo, or the block and its strings stay
// until ResetDrags.
bool DrgAccessDraginfo(DRAGINFO* info) {
  DragState& state = Drags();
  std::lock_guard guard(state.lock);
  DragBlock* block = BlockOf(info);
  if (block == nullptr) return false;
  ++block->holds;
  return true;
}

bool DrgFreeDraginfo(DRAGINFO* info) {
  // The handles are copied out because the block is erased under the lock, while
  // DrgDeleteStrHandle takes the same lock and would deadlock inside that scope.
  std::vector<HSTR> strings;
  {
    DragState& state = Drags();
    std::lock_guard guard(state.lock);
    DragBlock* block = BlockOf(info);
    if (block == nullptr) return false;
    // With one extra access the count is 2: the first free leaves 1 and keeps the block, and the
    // second reaches 0 and erases it. Both return true.
    if (--block->holds > 0) return true;
    strings = block->ownedStrings;
    state.blocks.erase(info);
  }
  for (HSTR handle : strings) DrgDeleteStrHandle(handle);
  return true;
}

ULONG DrgQueryDragitemCount(const DRAGINFO* info) {
  std::lock_guard guard(Drags().lock);
  DragBlock* block = BlockOf(info);
  return block != nullptr ? static_cast<ULONG>(block->items.size()) : 0;
}

DRAGITEM* DrgQueryDragitemPtr(DRAGINFO* info, ULONG index) {
  std::lock_guard guard(Drags().lock);
  DragBlock* block = BlockOf(info);
  if (block == nullptr || index >= block->items.size()) return nullptr;
  // Points into the block itself, so it is valid only while someone holds the drag information.
  return &block->items[index];
}

bool DrgSetDragitem(DRAGINFO* info, const DRAGITEM* item, ULONG size, ULONG index) {
  std::lock_guard guard(Drags().lock);
  DragBlock* block = BlockOf(info);
  // The size must cover a whole DRAGITEM, since one is copied. The strings are copied as handles
  // only, and whoever made them still has to delete them.
  if (block == nullptr || item == nullptr || size < sizeof(DRAGITEM) || index >= block->items.size()) {
    return false;
  }
  block->items[index] = *item;
  return true;
}

bool DrgVerifyTrueType(const DRAGITEM* item, const char* type) {
  return item != nullptr && type != nullptr && TrueTypeOf(item) == type;
}

bool DrgVerifyRMF(const DRAGITEM* item, const char* mechanism, const char* format) {
  if (item == nullptr) return false;
  char text[256] = {};
  DrgQueryStrName(item->hstrRMF, sizeof(text), text);
  // Pairs "<mechanism,format>"; a null argument matches any.
  const std::string rmf = text;
  // In "<A,B>,<C,D>" the first pass finds '<' at 0, the comma at 2 and '>' at 4, which gives "A"
  // and "B"; the next starts from the '<' at 6. Mechanism and format must match within the same
  // pair, so "A" with "D" fails.
  for (std::size_t open = rmf.find('<'); open != std::string::npos; open = rmf.find('<', open + 1)) {
    const std::size_t close = rmf.find('>', open);
    const std::size_t comma = rmf.find(',', open);
    // A pair without a comma or a closing bracket ends the search, which also covers a last pair
    // cut off by the 256-byte buffer.
    if (close == std::string::npos || comma == std::string::npos || comma > close) break;
    const std::string m = rmf.substr(open + 1, comma - open - 1);
    const std::string f = rmf.substr(comma + 1, close - comma - 1);
    if ((mechanism == nullptr || m == mechanism) && (format == nullptr || f == format)) return true;
  }
  return false;
}

// ---- Transfers -----------------------------------------------------------------------

DRAGTRANSFER* DrgAllocDragtransfer(ULONG count) {
  if (count == 0) return nullptr;
  auto* transfer = new DRAGTRANSFER[count];
  std::lock_guard guard(Drags().lock);
  // Remembered so that DrgFreeDragtransfer can recognise the array and ResetDrags can release
  // those still left.
  Drags().transfers.insert(transfer);
  return transfer;
}

bool DrgFreeDragtransfer(DRAGTRANSFER* transfer) {
  std::lock_guard guard(Drags().lock);
  // Erasing first means that null, a foreign pointer or an array already freed is refused before
  // delete[] is reached.
  if (Drags().transfers.erase(transfer) == 0) return false;
  delete[] transfer;
  return true;
}

MRESULT DrgSendTransferMsg(HWND window, ULONG message, MPARAM mp1, MPARAM mp2) {
  return WinSendMsg(window, message, mp1, mp2);
}

}  // namespace os2

namespace quince::pm {

// ---- The stand-in source -------------------------------------------------------------

namespace {

// Writes the rendered bytes to the file the target named (an OS/2 path).
bool WriteRendering(const std::string& path, const std::string& data) {
  ScopedFile file;
  os2::ULONG action = 0;
  if (os2::DosOpen(path, file.out(), &action, 0, os2::FILE_NORMAL,
                   os2::OPEN_ACTION_REPLACE_IF_EXISTS | os2::OPEN_ACTION_CREATE_IF_NEW,
                   os2::OPEN_ACCESS_WRITEONLY | os2::OPEN_SHARE_DENYWRITE) != 0) {
    return false;
  }
  os2::ULONG written = 0;
  // Success needs both a return code of 0 and the full byte count, so a partly written file is
  // reported as a failed rendering.
  return os2::DosWrite(file.get(), data.data(), static_cast<os2::ULONG>(data.size()), &written) == 0 &&
         written == data.size();
}

os2::MRESULT Render(os2::HWND source, os2::DRAGTRANSFER* transfer) {
  // A copy of the held item, so that the file is written without the lock. DrgQueryStrName below
  // locks it too and would deadlock if it were still held.
  SourceItem item;
  {
    DragState& state = Drags();
    std::lock_guard guard(state.lock);
    // Counted before any check, so refused requests are part of the number ExternalRenderRequests
    // returns.
    ++state.renderRequests;
    auto found = state.sources.find(source);
    if (found == state.sources.end() || found->second.empty()) return 0;
    std::size_t index = 0;
    for (auto& [info, block] : state.blocks) {
      // The item's position in its block is found by address. It is also the position of its data,
      // because BeginExternalDrag fills both lists in the same order. An item that lies in no
      // block, such as the target's own copy, gets index 0.
      if (transfer->pditem >= block->items.data() &&
          transfer->pditem < block->items.data() + block->items.size()) {
        index = static_cast<std::size_t>(transfer->pditem - block->items.data());
      }
    }
    if (index >= found->second.size()) index = 0;
    SourceItem& held = found->second[index];
    // With refusals at 2, the first two requests are answered with 0 and the third is rendered.
    // fsReply tells the target whether to ask again.
    if (held.refusals > 0) {
      --held.refusals;
      transfer->fsReply = held.retry ? os2::DMFL_RENDERRETRY : 0;
      return 0;
    }
    item = held;
  }
  char target[os2::CCHMAXPATH] = {};
  os2::DrgQueryStrName(transfer->hstrRenderToName, sizeof(target), target);
  const bool written = WriteRendering(target, item.data);
  // Posted, so the target handles it after DM_RENDER has returned. A failed write also returns 1,
  // and the failure travels in this message. The transfer record must stay allocated until the
  // target has handled it.
  os2::WinPostMsg(transfer->hwndClient, os2::DM_RENDERCOMPLETE, os2::MPFROMP(transfer),
                  os2::MPFROMSHORT(written ? os2::DMFL_RENDEROK : os2::DMFL_RENDERFAIL));
  return 1;
}

}  // namespace

os2::MRESULT DragSourceProcedure(os2::HWND window, os2::ULONG message, os2::MPARAM mp1,
                                 os2::MPARAM mp2) {
  if (message == os2::DM_RENDER) {
    return Render(window, static_cast<os2::DRAGTRANSFER*>(os2::PVOIDFROMMP(mp1)));
  }
  return os2::WinDefWindowProc(window, message, mp1, mp2);
}

}  // namespace quince::pm

namespace quince {

// ---- Drags from outside --------------------------------------------------------------

namespace {

os2::DRAGINFO* BeginExternalDrag(const std::vector<ExternalDragItem>& items, os2::LONG x,
                                 os2::LONG y) {
  // The source window is not destroyed with the drag information: a target may ask for a rendering
  // after the drop call has returned. ResetDrags destroys it.
  const os2::HWND source = os2::WinCreateWindow(os2::HWND_DESKTOP, "#DragSource", "", 0, 0, 0, 0,
                                                0, os2::NULLHANDLE, os2::HWND_TOP, 0, nullptr, nullptr);
  if (source == os2::NULLHANDLE) return nullptr;
  os2::DRAGINFO* info = os2::DrgAllocDraginfo(static_cast<os2::ULONG>(items.size()));
  info->hwndSource = source;
  info->xDrop = static_cast<os2::SHORT>(x);
  info->yDrop = static_cast<os2::SHORT>(y);
  info->usOperation = os2::DO_DEFAULT;
  std::vector<pm::SourceItem> held;
  std::vector<os2::HSTR> owned;
  // An empty text gets handle 0 and no entry. Every other handle is noted in owned, so that it is
  // deleted with the block.
  auto add = [&owned](const std::string& text) -> os2::HSTR {
    if (text.empty()) return 0;
    const os2::HSTR handle = os2::DrgAddStrHandle(text.c_str());
    owned.push_back(handle);
    return handle;
  };
  for (std::size_t i = 0; i < items.size(); ++i) {
    const ExternalDragItem& from = items[i];
    os2::DRAGITEM item;
    item.hwndItem = source;
    item.ulItemID = from.itemId;
    item.hstrType = add(from.type);
    item.hstrRMF = add(from.mechanism);
    item.hstrContainerName = add(from.container);
    item.hstrSourceName = add(from.source);
    item.hstrTargetName = add(from.source.empty() ? std::string("QUINCE.DAT") : from.source);
    item.fsSupportedOps = os2::DO_COPYABLE;
    os2::DrgSetDragitem(info, &item, sizeof(item), static_cast<os2::ULONG>(i));
    held.push_back(pm::SourceItem{from.data, from.refusals, from.retry});
  }
  // Locked only here, because the calls above that add strings and set items each take the same
  // lock themselves.
  pm::DragState& state = pm::Drags();
  std::lock_guard guard(state.lock);
  state.sources[source] = std::move(held);
  if (pm::DragBlock* block = pm::BlockOf(info)) block->ownedStrings = owned;
  return info;
}

DragOverAnswer AskTarget(os2::HWND target, os2::DRAGINFO* info, os2::LONG x, os2::LONG y) {
  const os2::MRESULT reply = os2::WinSendMsg(
      target, os2::DM_DRAGOVER, os2::MPFROMP(info),
      os2::MPFROM2SHORT(static_cast<os2::USHORT>(x), static_cast<os2::USHORT>(y)));
  // The reply holds two 16-bit values: 0x00020001 gives 1 from the low half and 2 from the high
  // half.
  return DragOverAnswer{os2::SHORT1FROMMR(reply), static_cast<os2::USHORT>((reply >> 16) & 0xFFFF)};
}

}  // namespace

// Moves a drag over the target and away again without dropping. The caller gets a default answer
// if the source window could not be made.
DragOverAnswer DragOverWindow(os2::HWND target, const std::vector<ExternalDragItem>& items,
                              os2::LONG x, os2::LONG y) {
  os2::DRAGINFO* info = BeginExternalDrag(items, x, y);
  if (info == nullptr) return {};
  const DragOverAnswer answer = AskTarget(target, info, x, y);
  os2::WinSendMsg(target, os2::DM_DRAGLEAVE, os2::MPFROMP(info), 0);
  os2::DrgFreeDraginfo(info);
  return answer;
}

bool DropOnWindow(os2::HWND target, const std::vector<ExternalDragItem>& items, os2::LONG x,
                  os2::LONG y) {
  os2::DRAGINFO* info = BeginExternalDrag(items, x, y);
  if (info == nullptr) return false;
  const DragOverAnswer answer = AskTarget(target, info, x, y);
  // The target gets either DM_DRAGLEAVE or DM_DROP after DM_DRAGOVER, not both, and any answer
  // other than DOR_DROP means leaving.
  if (answer.indicator != os2::DOR_DROP) {
    os2::WinSendMsg(target, os2::DM_DRAGLEAVE, os2::MPFROMP(info), 0);
    os2::DrgFreeDraginfo(info);
    return false;
  }
  os2::WinSendMsg(target, os2::DM_DROP, os2::MPFROMP(info), 0);
  // Gives up only the hold from the allocation. A target that called DrgAccessDraginfo keeps the
  // block, with its items and strings, until it frees its own hold.
  os2::DrgFreeDraginfo(info);
  return true;
}

bool OfferDrag(os2::HWND window, const ExternalDragItem& item) {
  pm::Window* record = pm::Find(window);
  return record != nullptr && pm::Driver().offerDrag(*record, item);
}

// Counts from the last ResetExternalDrags, over all sources together.
int ExternalRenderRequests() {
  std::lock_guard guard(pm::Drags().lock);
  return pm::Drags().renderRequests;
}

void ResetExternalDrags() { pm::ResetDrags(); }

}  // namespace quince
