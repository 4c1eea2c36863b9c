// Fuzz target for the service's reading of one request, without a queue: any request word
// and buffer must be read without a crash or a read outside the buffer; what the request
// asks of the database (the notes of a summary, a typed item) is then read from a small
// database in memory as the service reads it, and must come back within the delivery
// limit, without running away.
//
// Input layout: 4 bytes request word (little-endian), then the buffer that came with it
// (none when the input ends there), at most the 65,536 bytes a message carries.
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>

#include "kex/store/note_store.h"
#include "kex/store/repetition.h"
#include "kex/store/sqlite_note_store.h"
#include "kex/service/service_request.h"
#include "kex/store/summary_select.h"
#include "platform/clock.h"
#include "platform/time_zone.h"

namespace {

using namespace quince;

constexpr std::size_t kDeliveryLimit = 9999;  // the service's default

void Require(bool condition) {
  if (!condition) std::abort();
}

kex::SqliteNoteStore& Store() {
  static kex::SqliteNoteStore store;
  return store;
}

NoteRecord Note(std::int16_t type, TimeValue start, TimeValue end, const char* what) {
  NoteRecord note;
  std::memset(&note, 0, sizeof note);
  InitNoteRecord(&note);
  note.noteId = 0;
  note.noteType = type;
  note.startTime = start;
  note.endTime = end;
  note.duration = end > start ? end - start : 0;
  note.timeUnit = kUnitMinute;
  SetFieldText(note.what, what);
  return note;
}

// Notes of every kind a summary treats apart: plain, long, repeating in each way, a
// to-do item without a date, a phone-book entry; a person and a group.
void FillStore(kex::NoteStore& store) {
  const TimeValue now = ClockNow();
  std::vector<NoteRecord> notes = {
      Note(kNoteAppointment, now, now + 3600, "plain"),
      Note(kNoteMeeting, now - 30 * 86400, now + 30 * 86400, "long"),
      Note(kNoteToDo, 0, 0, "undated"),
  };
  notes.back().timeUnit = kUnitYearNoStart;
  NoteRecord book = Note(kNotePhoneCall, PhoneBookTime, PhoneBookTime, "555-1234");
  notes.push_back(book);
  const std::uint16_t every[] = {kUnitDay | 1 << 8, kUnitWeek | 2 << 8, kUnitMonth | 1 << 8,
                                 kUnitYear | 1 << 8};
  for (std::uint16_t unit : every) {
    NoteRecord repeating = Note(kNotePhoneCall, EarliestTime + 86400 * 31 + 3600, 0, "every");
    repeating.repeatEvery = unit;
    notes.push_back(repeating);
  }
  NoteRecord pattern = Note(kNoteAppointment, now - 400 * 86400, now - 400 * 86400 + 1800, "days");
  pattern.repeatPattern = 0x0100 | 0x8000 | 0x0002;  // the first and last Monday
  pattern.repeatRule = kex::kRepeatRuleUtc;
  notes.push_back(pattern);
  store.Begin();
  for (NoteRecord& note : notes) Require(store.AddNote(&note) == kex::kStoreOk);
  for (std::uint16_t type : {kex::kItemPerson, kex::kItemGroup}) {
    kex::StoredItem item;
    item.type = type;
    item.name = type == kex::kItemPerson ? "Ann" : "Work";
    kex::InitItemRecord(type, 0, item.name, item.record);
    Require(store.AddItem(&item) == kex::kStoreOk);
  }
  Require(store.Commit() == kex::kStoreOk);
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  setenv("QUINCE_TZ", "PST8PDT", 1);
  setenv("QUINCE_NOW", "2026-12-16T10:00:00", 1);
  SetProcessTimeZone();
  Require(Store().Open(":memory:", kex::OpenMode::kCreate) == kex::kStoreOk);
  FillStore(Store());
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size < 4 || size > 4 + kMaxServiceBuffer) return 0;
  std::uint32_t word = 0;
  std::memcpy(&word, data, sizeof word);
  const ServiceBuffer buffer =
      size == 4 ? ServiceBuffer() : ServiceBuffer(data + 4, size - 4);
  const kex::ServiceRequest request = kex::DecodeServiceRequest(word, buffer);
  Require(request.id == (word & 0xFF));
  switch (request.kind) {
    case kex::ServiceRequestKind::kSummary: {
      if (!request.templ) break;
      std::size_t delivered = 0;
      std::string problem;
      Require(kex::VisitSummary(Store(), *request.templ, kDeliveryLimit,
                                [&delivered](const NoteRecord&) {
                                  ++delivered;
                                  return true;
                                },
                                &problem) == kex::kStoreOk);
      Require(delivered <= kDeliveryLimit);
      break;
    }
    case kex::ServiceRequestKind::kItemById:
    case kex::ServiceRequestKind::kItemByName: {
      kex::StoredItem item;
      const int code = kex::LookUpTypedItem(Store(), request, &item);
      Require(code == kex::kStoreOk || code == kex::kStoreNotFound);
      break;
    }
    default:
      break;
  }
  return 0;
}
