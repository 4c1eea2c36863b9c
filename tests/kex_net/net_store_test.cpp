// The server's store itself: whole records back as they went in, and the notes that
// overlap a period, those that start before it and reach into it included.
#include <gtest/gtest.h>

#include <cstring>

#include "kex/store/note_store.h"
#include "server_environment.h"
#include "support/service_harness.h"
#include "support/packed_value.h"

namespace quince {
namespace {

using testing::NetTest;
using testing::ServiceWorld;
using testing::StoreKind;

NoteRecord Note(const kex::NoteStore& store, std::uint32_t id, TimeValue start, TimeValue end) {
  NoteRecord note;
  std::memset(&note, 0, sizeof note);
  InitNoteRecord(&note);
  note.noteId = id;
  note.startTime = start;
  note.endTime = end;
  note.noteType = kNoteAppointment;
  note.ownerId = store.DefaultOwner();
  return note;
}

std::vector<std::uint32_t> Ids(const std::vector<NoteRecord>& notes) {
  std::vector<std::uint32_t> ids;
  for (const NoteRecord& note : notes) ids.push_back(note.noteId);
  return ids;
}

using NetStore = NetTest;

TEST_F(NetStore, KeepsTheWholeRecordAndFindsOverlapsShortAndLong) {
  ServiceWorld world(StoreKind::kServer);
  std::unique_ptr<kex::NoteStore> store = world.OpenStore();
  ASSERT_TRUE(store);
  const TimeValue day = 1797840000;  // 2026-12-21 00:00 Pacific
  NoteRecord odd = Note(*store, 10, day + 3600, day + 7200);
  odd.reserved42 = 0xDEADBEEF;
  odd.repeatLink = 77;
  odd.snoozeTime = 12345;
  ASSERT_EQ(store->AddNote(&odd), kex::kStoreOk) << store->LastError();
  const struct {
    std::uint32_t id;
    TimeValue start;
    TimeValue end;
  } notes[] = {
      {11, day + 50000, 0},                     // no end: counts at its start
      {12, day - 3600, day + 60},               // reaches into the day
      {13, day - 20 * 86400, day + 5 * 86400},  // a long note
      {14, day - 2 * 86400, day + 600},         // longer than a day: long on the server
      {15, day - 2 * 86400, day - 1},           // ends just before the day
      {16, day + 86400, day + 90000},           // the next day
  };
  for (const auto& n : notes) {
    NoteRecord note = Note(*store, n.id, n.start, n.end);
    ASSERT_EQ(store->AddNote(&note), kex::kStoreOk) << n.id << store->LastError();
  }
  NoteRecord back;
  ASSERT_EQ(store->GetNote(10, &back), kex::kStoreOk);
  EXPECT_EQ(std::memcmp(&back, &odd, sizeof odd), 0);

  std::vector<NoteRecord> found;
  ASSERT_EQ(store->NotesOverlapping(day, day + 86399, &found), kex::kStoreOk);
  EXPECT_EQ(Ids(found), (std::vector<std::uint32_t>{13, 14, 12, 10, 11}));

  odd.startTime = day + 100000;
  odd.endTime = 0;
  ASSERT_EQ(store->ReplaceNote(odd), kex::kStoreOk);
  found.clear();
  ASSERT_EQ(store->NotesOverlapping(day, day + 86399, &found), kex::kStoreOk);
  EXPECT_EQ(Ids(found), (std::vector<std::uint32_t>{13, 14, 12, 11}));
  EXPECT_EQ(store->DeleteNote(13), kex::kStoreOk);
  EXPECT_EQ(store->DeleteNote(13), kex::kStoreNotFound);
  EXPECT_EQ(store->NoteCount(), 6);
}

}  // namespace
}  // namespace quince
