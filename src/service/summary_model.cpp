// The summary model: what the page asks for, sending it, and waiting for the delivery.
#include <algorithm>
#include <chrono>
#include <cstring>

#include "common/log_file.h"
#include "platform/clock.h"
#include "platform/critical_section.h"
#include "platform/os2_codes.h"
#include "protocol/buffer_layout.h"
#include "protocol/request_ids.h"
#include "service/background.h"
#include "service/connection.h"
#include "service/summary_list.h"
#include "service/summary_state.h"
#include "timetext/calendar.h"
#include "timetext/note_text.h"

namespace quince {
namespace summary_detail {

// Holds the current summary query, sends it to the service and lets a caller wait for the notes.
// SetSummaryDisplayModel completes the model, empties the published list, marks a delivery as
// pending and forwards the request. The delivery code then builds a new list and calls
// SummaryArrived, which ends the wait in WaitForSummary. Both sides share the one object State()
// returns; its published list and the conflict and handled counts change only under CritSecLock.
// The sequence number ties the chunks to the model that asked for them.
SummaryState& State() {
  static SummaryState state;
  return state;
}

// One event serves all deliveries: SummaryArrived posts it, MarkSummaryPending and WaitForSummary
// reset it.
os2::EventSem& UpdateEvent() {
  static os2::EventSem event;
  return event;
}

}  // namespace summary_detail

using summary_detail::State;
using summary_detail::UpdateEvent;

namespace {

// kKindNone means that no model was set yet. The getters then fall back to the day schedule of
// today, and since the reset sets a real kind, this happens only once.
void EnsureModel() {
  if (State().kind == kKindNone) ResetSummaryModel();
}

// The delivery code marks conflicts for the same five kinds, so the two lists must agree. Overdue
// and inbox count as dated here although SetSummaryDisplayModel does not move their start to the
// beginning of a unit.
bool IsDatedKind(std::uint8_t kind) {
  return kind == kKindDated || kind == kKindSchedule || kind == kKindLookup ||
         kind == kKindOverdue || kind == kKindInbox;
}

// Builds the flags from the kind and the completed model. Only to-do and floating lists keep bits
// the caller set: a to-do model with 0x8000 ends as 0xA000, and SummaryTitle later reads that
// 0x8000 to choose its wording.
std::uint16_t ComputeSelectFlags(const NoteRecord& model, std::uint8_t kind) {
  std::uint16_t flags = 0;
  if ((kind == kKindDated || kind == kKindSchedule) &&
      (model.noteType == 0 || model.noteType == kNoteAny) && model.groupId == 0 &&
      model.ownerId == 0) {
    if (model.displayNext == 0 || model.displayNext == 1 ||
        (model.repeatLink == 0 && model.repeatParent == 0) ||
        model.repeatLink == model.startTime)
      flags = 0x0010;
  } else if (kind == kKindToDo || kind == kKindFloating) {
    flags = model.selectFlags;
  }
  if (kind == kKindToDo) flags |= 0x2000;
  if (kind == kKindLookup) {
    flags |= 0x0040;
    if (model.startTime >= LatestTime) flags |= 0x0080;
  }
  if (kind == kKindOverdue || kind == kKindInbox) flags |= 0x1000;
  if (kind == kKindPhoneBook) flags |= 0x0080;
  else flags &= static_cast<std::uint16_t>(~0x0080);
  return flags;
}

// How often a wait for a delivery looks whether the service is still there, and how long
// it still waits for chunks already on their way once it is not.
constexpr std::chrono::milliseconds kServiceCheckInterval{100};
constexpr std::chrono::milliseconds kGoneServiceGrace{500};

// Waits for the update event in slices, so that a service that has gone in the middle of a
// delivery ends the wait at once instead of at its time-out. 0, 121 at the time-out, 343
// when the service has gone, or the semaphore's code.
// The same for a program without a background thread: it reads the chunks itself while it
// waits.
int ServeUntilDelivered(std::chrono::milliseconds total) {
  // The deadline is fixed once, on a clock that setting the system time does not move, so chunks
  // that keep coming do not extend the wait.
  const auto deadline = std::chrono::steady_clock::now() + total;
  auto& state = State();
  while (state.pending) {
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
        deadline - std::chrono::steady_clock::now());
    if (left.count() <= 0) return os2::ERROR_TIMEOUT;
    const int code = ServeRequests(std::min(left, kServiceCheckInterval));
    // A served request may be just one chunk of several, so success alone does not end the wait;
    // the loop ends when SummaryArrived has cleared pending.
    if (code == os2::NO_ERROR) continue;
    if (code != os2::ERROR_TIMEOUT) return code;
    if (!ServiceReachable()) {
      // What the service sent before it went is still taken in.
      while (state.pending && ServeRequests(kGoneServiceGrace) == os2::NO_ERROR) {
      }
      // A list completed from what was still queued counts as delivered, even though the service
      // is gone.
      return state.pending ? os2::ERROR_QUE_NAME_NOT_EXIST : os2::NO_ERROR;
    }
  }
  return os2::NO_ERROR;
}

int WaitForDelivery(std::chrono::milliseconds total) {
  if (State().servedHere) return ServeUntilDelivered(total);
  const auto deadline = std::chrono::steady_clock::now() + total;
  for (;;) {
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
        deadline - std::chrono::steady_clock::now());
    if (left.count() <= 0) return os2::ERROR_TIMEOUT;
    // Each slice is at most 100 ms: with 250 ms left and nothing posted, the waits are about 100,
    // 100 and 50 ms, with a look at the service after each.
    const int code = os2::DosWaitEventSem(UpdateEvent(), std::min(left, kServiceCheckInterval));
    if (code != os2::ERROR_TIMEOUT) return code;
    if (!ServiceReachable()) {
      // What the service sent before it went is still taken in.
      const int last = os2::DosWaitEventSem(UpdateEvent(), kGoneServiceGrace);
      // A time-out of this last wait is turned into 343, so that WaitForSummary can tell a
      // vanished service from a slow one.
      return last == os2::ERROR_TIMEOUT ? os2::ERROR_QUE_NAME_NOT_EXIST : last;
    }
  }
}

}  // namespace

void ResetSummaryModel() {
  auto& state = State();
  NoteRecord model;
  std::memset(&model, 0, sizeof model);
  InitNoteRecord(&model);
  model.noteType = kNoteAny;
  model.timeUnit = kUnitDay;
  model.startTime = StartOfUnit(kUnitDay, ClockNow());
  state.model = model;
  state.sequence = 0;
  state.kind = kKindSchedule;
  CritSecLock lock;
  state.published.clear();
}

int SetSummaryDisplayModel(const NoteRecord& given, std::uint8_t kind) {
  auto& state = State();
  NoteRecord model = given;
  if (model.timeUnit < 2) model.timeUnit = 0;
  const TimeUnit unit = NoteUnit(model);
  const bool undated = kind == kKindToDo || kind == kKindOverdue || kind == kKindInbox ||
                       kind == kKindPhoneBook || kind == kKindFloating;
  // Undated kinds keep the given start. For the others a start before EarliestTime becomes the
  // current time and is then moved to the start of its unit; one beyond LatestTime stays as it is.
  if (!undated) {
    if (model.startTime < EarliestTime) model.startTime = ClockNow();
    if (model.startTime <= LatestTime) model.startTime = StartOfUnit(unit, model.startTime);
  }
  // Only an end that does not lie after the start is filled in, and only then is the duration
  // computed anew. In the general case the end is the last moment before the next unit: if
  // StepForward gives 5000, the end is 4999.
  if (model.endTime <= model.startTime) {
    if (kind == kKindToDo) model.endTime = LatestTime;
    else if (kind == kKindFloating) model.endTime = 86400;
    else model.endTime = StepForward(unit, model.startTime, model.startTime) - 1;
    model.duration = model.endTime - model.startTime;
  }
  // Must follow the steps above, because the flags depend on the adjusted start time.
  model.selectFlags = ComputeSelectFlags(model, kind);
  state.model = model;

  ServiceBuffer buffer;
  int code = RequestServiceBuffer(kRequestBuffer, &buffer);
  if (code != os2::NO_ERROR) {
    LogLine("Buffer Request error: %d\n", code);
    return code;
  }
  // RecordOffset(1) is where a second record would begin, so a buffer of that size holds the
  // header and the one record copied below.
  if (buffer.size() < RecordOffset(1)) {
    ReleaseServiceBuffer(std::move(buffer));
    LogLine("Buffer Request error: %d\n", -1);
    return -1;
  }
  const std::uint32_t now = ClockNow();
  // Keeps the number rising even when the clock has not moved: with 1000 as both the last number
  // and the time, the new one is 1001. Two models set in quick succession thus never share a
  // number.
  const std::uint32_t sequence = now > state.sequence ? now : state.sequence + 1;
  buffer.SetU32(kBufferSequence, sequence);
  NoteRecord sent = model;
  // Only the sent copy has kNoteAny replaced by 0; the stored model keeps it.
  if (sent.noteType == kNoteAny) sent.noteType = 0;
  std::memcpy(buffer.data() + RecordOffset(0), &sent, sizeof sent);

  state.kind = kind;
  // Has to be stored before the request goes out, since ReceiveSummaryChunk drops every chunk
  // whose number differs from this one.
  state.sequence = sequence;
  {
    CritSecLock lock;
    state.published.clear();
    state.conflicts = 0;
    state.handled = 0;
  }
  // Comes before the sending: marked afterwards, a quick delivery could already have cleared
  // pending, and setting it again would leave the caller waiting for nothing.
  MarkSummaryPending();
  code = ForwardToServer(kRequestSummary, std::move(buffer));
  if (code != os2::NO_ERROR) {
    LogLine("Summary parameter forwarding error: %d/n", code);
    // No delivery will follow, so the pending mark is taken back; the caller learns of the failure
    // from the returned code.
    SummaryArrived();
  }
  return code;
}

void SummaryModel(NoteRecord* model, std::uint8_t* kind) {
  EnsureModel();
  if (model != nullptr) *model = State().model;
  if (kind != nullptr) *kind = State().kind;
}

std::uint8_t SummaryKind() {
  EnsureModel();
  return State().kind;
}

TimeValue SummaryStart() {
  EnsureModel();
  return State().model.startTime;
}

TimeUnit SummaryUnit() {
  EnsureModel();
  return NoteUnit(State().model);
}

std::uint32_t SummarySequence() { return State().sequence; }

bool SummaryIsDated(std::uint8_t kind) {
  EnsureModel();
  return IsDatedKind(kind == 0 ? State().kind : kind);
}

std::string SummaryTitle(const NoteRecord* model, std::uint8_t kind) {
  EnsureModel();
  // A null model and a kind of 0 are replaced by the current ones independently of each other.
  const NoteRecord& m = model != nullptr ? *model : State().model;
  if (kind == 0) kind = State().kind;
  const bool split = (m.selectFlags & 0x8000) != 0;
  switch (kind) {
    case kKindDated:
      return "Schedule";
    case kKindSchedule:
      switch (NoteUnit(m)) {
        case kUnitDay:
          return "Daily Schedule";
        case kUnitWeek:
          return "Weekly Schedule";
        case kUnitMonth:
          return "Monthly Schedule";
        default:
          return "Schedule";
      }
    case kKindToDo:
      if (split && m.status < 0) return "Completed To Do List";
      if (split && m.status > 0) return "Uncompleted To Do List";
      return "To Do List";
    case kKindLookup: {
      std::string label = NoteTypeLabel(m);
      // The label is cut at its first colon: "Call: home" would give "Lookup Call".
      std::size_t colon = label.find(':');
      if (colon != std::string::npos) label.resize(colon);
      return "Lookup " + label;
    }
    case kKindOverdue:
      return "Overdue List";
    case kKindInbox:
      return "Inbox";
    case kKindPhoneBook:
      return "Phone Book";
    case kKindFloating:
      if (split && m.status < 0) return "Completed Floating Notes";
      if (split && m.status > 0) return "Uncompleted Floating Notes";
      return "Floating Notes";
    default:
      return "Schedule";
  }
}

void MarkSummaryPending() {
  auto& state = State();
  state.deliveryFailed = false;
  state.pending = true;
  // The event comes into use with the first real wait. From then on a post left by an earlier
  // delivery must be cleared, or the next wait would end at once.
  if (state.eventCreated) {
    std::uint32_t count = 0;
    os2::DosResetEventSem(UpdateEvent(), &count);
    LogLine("... event count from reset: %ld\n", static_cast<int>(count));
  }
}

void ServeRequestsWhileWaiting(bool on) { State().servedHere = on; }

void SummaryArrived() {
  auto& state = State();
  // Cleared before eventCreated is looked at; WaitForSummary does the reverse, setting
  // eventCreated and then checking pending.
  state.pending = false;
  if (state.eventCreated) {
    int code = os2::DosPostEventSem(UpdateEvent());
    if (code != os2::NO_ERROR && code != os2::ERROR_ALREADY_POSTED)
      LogLine("Summary Update Semaphore Clear Error: %d\n", code);
  }
}

bool SummaryPending() { return State().pending; }

bool SummaryDeliveryFailed() { return State().deliveryFailed; }

namespace {

// A delivery that came, but only to say that the service could not read the notes, is a
// failure too: its empty list is no answer.
int DeliveredOrFailed() {
  if (!State().deliveryFailed) return os2::NO_ERROR;
  LogLine("Summary delivery failed at the service: %d\n", kSummaryNotRead);
  return kSummaryNotRead;
}

}  // namespace

int WaitForSummary(int milliseconds) {
  auto& state = State();
  if (!state.pending) return DeliveredOrFailed();
  // Zero, negative and too large values all become the cap: 0 and 20000 both wait up to 15000 ms,
  // 500 stays 500.
  if (milliseconds <= 0 || milliseconds > kSummaryWaitCap) milliseconds = kSummaryWaitCap;
  state.eventCreated = true;
  // Catches a delivery that arrived before eventCreated was set, for which nothing was posted. One
  // that arrives later finds the flag set and posts.
  if (!state.pending) return DeliveredOrFailed();
  LogLine("Waiting for Summary Update...\n", 0);
  const int code = WaitForDelivery(std::chrono::milliseconds(milliseconds));
  std::uint32_t count = 0;
  os2::DosResetEventSem(UpdateEvent(), &count);
  LogLine("... event count from reset: %ld\n", static_cast<int>(count));
  // A delivery that did not come is a failure: the page would otherwise show "No Notes"
  // where the service simply did not answer.
  if (code == os2::ERROR_TIMEOUT) {
    LogLine("Summary Update wait timeout: %d\n", code);
    return code;
  }
  if (code == os2::ERROR_QUE_NAME_NOT_EXIST) {
    LogLine("Summary Update wait ended, the service has gone: %d\n", code);
    return code;
  }
  if (code != os2::NO_ERROR) {
    LogLine("Summary Update Semaphore SetWait Error: %d\n", code);
    return code;
  }
  return DeliveredOrFailed();
}

}  // namespace quince
