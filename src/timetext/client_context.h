// The client context: the service's per-user record (time formats, working day, current
// user). The service client fetches it at start and replaces it when the service sends a
// new one; the date parser, the note text and the pages read its fields.
#pragma once

#include <cstddef>
#include <cstdint>

#include "platform/endian.h"

namespace quince {

#pragma pack(push, 1)
struct ClientContext {
  std::uint8_t reserved0[4];
  std::uint16_t options;          // 0x0001 field operations; 0x0010 use dayStart/dayEnd;
                                  // 0x0200 and 0x1000 choose the summary line layout
  std::uint16_t timeFormat;       // FormatTime word for pages and the view dialog
  std::uint16_t listTimeFormat;   // FormatTime word for summary lists and date fields
  std::uint8_t reserved10[6];
  std::uint32_t dayStart;         // seconds after midnight
  std::uint32_t dayEnd;           // seconds after midnight
  std::uint8_t reserved24[376];
  std::uint32_t alarmReference;   // TimeValue that snoozing notes are tested against
  std::uint32_t userId;           // person id of the current user
  char userName[56];              // NUL-terminated
  std::uint8_t displayFlags;      // 0x02 keep summary time words; 0x08 phone book as is
  std::uint8_t displayFlags2;     // 0x08 add the compact stamp to summary times
  std::uint8_t reserved466[14];
};
#pragma pack(pop)

static_assert(sizeof(ClientContext) == 480);
static_assert(offsetof(ClientContext, options) == 4);
static_assert(offsetof(ClientContext, timeFormat) == 6);
static_assert(offsetof(ClientContext, listTimeFormat) == 8);
static_assert(offsetof(ClientContext, dayStart) == 16);
static_assert(offsetof(ClientContext, dayEnd) == 20);
static_assert(offsetof(ClientContext, alarmReference) == 400);
static_assert(offsetof(ClientContext, userId) == 404);
static_assert(offsetof(ClientContext, userName) == 408);
static_assert(offsetof(ClientContext, displayFlags) == 464);
static_assert(offsetof(ClientContext, displayFlags2) == 465);

inline constexpr std::uint16_t kContextFieldOptions = 0x0001;
inline constexpr std::uint16_t kContextUseDayRange = 0x0010;

// The process's two slots: the first record, and a second one when the service sends it.
// Both are zero until the first fetch. The background thread stores the contexts the
// service pushes while other threads read: a reader gets a copy, taken inside the process
// critical section, so that it sees one context whole, the older or the newer.
ClientContext CurrentContext();
ClientContext SecondContext();

// Stores a context inside the process critical section; second may be null. A program
// that sets a field of its own (a working day given on the command line) stores a changed
// copy.
void StoreContext(const ClientContext& first, const ClientContext* second);

// Both slots back to zero (tests).
void ResetContext();

}  // namespace quince
