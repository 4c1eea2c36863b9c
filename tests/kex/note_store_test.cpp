// The note database: schema and version check, notes and their ranges, items, context.
#include "kex/store/sqlite_note_store.h"

#include <gtest/gtest.h>

#include <cstring>
#include <fstream>

#include "kex/store/summary_select.h"
#include "support/note_builder.h"
#include "support/packed_value.h"
#include "support/test_support.h"

namespace quince::kex {
namespace {

using quince::testing::TempDir;

// An end of 0 means the note has no end. An id of 0 is for notes that get their id from AddNote,
// and for the templates of a summary.
NoteRecord Note(std::uint32_t id, TimeValue start, TimeValue end, std::int16_t type = 2) {
  return quince::testing::MakeNote({.id = id, .type = type, .start = start, .end = end});
}

// Keeps the order of the list, so the comparisons check the sorting as well as the selection.
std::vector<std::uint32_t> Ids(const std::vector<NoteRecord>& notes) {
  std::vector<std::uint32_t> ids;
  for (const NoteRecord& note : notes) ids.push_back(note.noteId);
  return ids;
}

// Writes a big-endian 32-bit word into the database file's header.
void PatchHeader(const std::string& path, std::size_t offset, std::uint32_t value) {
  // Opened for reading and writing together, since opening for output alone would empty the file.
  std::fstream file(path, std::ios::in | std::ios::out | std::ios::binary);
  // Shifting puts the high byte first, whatever the byte order of the machine.
  const unsigned char bytes[4] = {
      static_cast<unsigned char>(value >> 24), static_cast<unsigned char>(value >> 16),
      static_cast<unsigned char>(value >> 8), static_cast<unsigned char>(value)};
  file.seekp(static_cast<std::streamoff>(offset));
  file.write(reinterpret_cast<const char*>(bytes), 4);
}

TEST(NoteStore, CreatesTheSchemaAndRefusesForeignAndNewerFiles) {
  TempDir dir;
  const std::string path = (dir.path() / "NOTE.KEX").string();
  SqliteNoteStore store;
  // Asked before the file exists: this mode must fail without creating it, or Created() would not
  // be true after the next Open.
  EXPECT_EQ(store.Open(path, OpenMode::kMustExist), kStoreNotFound);
  ASSERT_EQ(store.Open(path, OpenMode::kCreate), kStoreOk);
  EXPECT_TRUE(store.Created());
  // The fallback passed is 0, so 9999 can only come from the store itself.
  EXPECT_EQ(store.Setting("max_delivery", 0), 9999);
  store.Close();
  ASSERT_EQ(store.Open(path, OpenMode::kMustExist), kStoreOk);
  EXPECT_FALSE(store.Created());
  store.Close();

  // The header is changed while the store is closed, so the next Open reads the new value from the
  // file.
  PatchHeader(path, 60, kSchemaVersion + 1);  // user_version
  EXPECT_EQ(store.Open(path, OpenMode::kMustExist), kStoreRefused);
  EXPECT_NE(store.LastError().find("newer program"), std::string::npos) << store.LastError();
  // The right version goes back first, so that the application id is the only reason left to
  // refuse.
  PatchHeader(path, 60, kSchemaVersion);
  PatchHeader(path, 68, 0x12345678);  // application_id
  EXPECT_EQ(store.Open(path, OpenMode::kMustExist), kStoreRefused);
  EXPECT_NE(store.LastError().find("not a Quince note database"), std::string::npos);

  const std::string text = (dir.path() / "text").string();
  // Longer than the 100-byte header of an SQLite file, so it is refused for its content and not
  // for being too short.
  quince::testing::WriteFileBytes(text, std::string(600, 'x'));
  EXPECT_EQ(store.Open(text, OpenMode::kMustExist), kStoreRefused);
}

TEST(NoteStore, KeepsTheWholeRecordAndFindsOverlapsShortAndLong) {
  TempDir dir;
  SqliteNoteStore store;
  ASSERT_EQ(store.Open((dir.path() / "NOTE.KEX").string(), OpenMode::kCreate), kStoreOk);
  const TimeValue day = 1797840000;  // 2026-12-21 00:00 Pacific
  NoteRecord odd = Note(10, day + 3600, day + 7200);
  // These fields play no part in the searches below. Their odd values show that the store keeps
  // the record whole and not just what it looks up.
  odd.reserved42 = 0xDEADBEEF;
  odd.repeatLink = 77;
  odd.snoozeTime = 12345;
  ASSERT_EQ(store.AddNote(&odd), kStoreOk);
  NoteRecord point = Note(11, day + 50000, 0);                        // no end: counts at its start
  NoteRecord before = Note(12, day - 3600, day + 60);                 // reaches into the day
  // Starts twenty days before the range and ends after it, so a search among notes that start near
  // the day would miss it.
  NoteRecord vacation = Note(13, day - 20 * 86400, day + 5 * 86400);  // a long note
  // Starts one second after the last second of the range, so it must stay out.
  NoteRecord after = Note(14, day + 86400, day + 90000);
  for (NoteRecord* note : {&point, &before, &vacation, &after}) ASSERT_EQ(store.AddNote(note), 0);

  NoteRecord back;
  ASSERT_EQ(store.GetNote(10, &back), kStoreOk);
  EXPECT_EQ(std::memcmp(&back, &odd, sizeof odd), 0);

  std::vector<NoteRecord> found;
  ASSERT_EQ(store.NotesOverlapping(day, day + 86399, &found), kStoreOk);
  // Sorted by start and not by id: 13 starts twenty days earlier, 12 an hour before midnight, 10
  // an hour after it and 11 later in the day.
  EXPECT_EQ(Ids(found), (std::vector<std::uint32_t>{13, 12, 10, 11}));

  // Moves the note past the end of the range at day + 86399. Replacing must also update what the
  // range search goes by, or note 10 would still be found.
  odd.startTime = day + 100000;
  odd.endTime = 0;
  ASSERT_EQ(store.ReplaceNote(odd), kStoreOk);
  found.clear();
  store.NotesOverlapping(day, day + 86399, &found);
  EXPECT_EQ(Ids(found), (std::vector<std::uint32_t>{13, 12, 11}));
  EXPECT_EQ(store.DeleteNote(13), kStoreOk);
  EXPECT_EQ(store.DeleteNote(13), kStoreNotFound);
  // Five notes were added and one deleted; the second delete found nothing and changed nothing.
  EXPECT_EQ(store.NoteCount(), 4);
}

TEST(NoteStore, NewIdsAreUniqueAndItemsAreFoundByTypeAndName) {
  TempDir dir;
  SqliteNoteStore store;
  ASSERT_EQ(store.Open((dir.path() / "NOTE.KEX").string(), OpenMode::kCreate), kStoreOk);
  // Both ask for a new id with 0. AddNote writes the id it chose back into the record, and the
  // second is one above the first.
  NoteRecord a = Note(0, 1797840000, 0);
  NoteRecord b = Note(0, 1797840000, 0);
  ASSERT_EQ(store.AddNote(&a), 0);
  ASSERT_EQ(store.AddNote(&b), 0);
  EXPECT_NE(quince::testing::Value(a.noteId), 0u);
  EXPECT_EQ(quince::testing::Value(b.noteId), a.noteId + 1);

  StoredItem work;
  work.type = kItemGroup;
  work.name = "Work";
  InitItemRecord(work.type, 0, work.name, work.record);
  ASSERT_EQ(store.AddItem(&work), 0);
  StoredItem found;
  // Names match without regard to case, while the record keeps the spelling it was stored with.
  ASSERT_EQ(store.ItemByName(kItemGroup, "WORK", 0, &found), kStoreOk);
  EXPECT_EQ(found.id, work.id);
  EXPECT_EQ(ItemRecordName(found.record), "Work");
  EXPECT_EQ(store.ItemByName(kItemGroup, "", work.id + 1, &found), kStoreNotFound);
  // The type is part of the lookup: a group's name does not find a person.
  EXPECT_EQ(store.ItemByName(kItemPerson, "Work", 0, &found), kStoreNotFound);

  // An extended item's name lies behind its header.
  std::uint8_t record[480] = {};
  record[20] = 0xFF;
  record[21] = 0x00;
  record[23] = 0xCB;
  record[24] = 30;
  // Nine bytes: the eight letters and the null that ends them.
  std::memcpy(record + 50, "Extended", 9);
  EXPECT_EQ(ItemRecordName(record), "Extended");
}

TEST(SummarySelect, GroupTypeAndStatusNarrowADatedList) {
  TempDir dir;
  SqliteNoteStore store;
  ASSERT_EQ(store.Open((dir.path() / "NOTE.KEX").string(), OpenMode::kCreate), kStoreOk);
  const TimeValue day = 1797840000;
  NoteRecord a = Note(1, day + 100, 0, 2);
  a.groupId = 5;
  NoteRecord b = Note(2, day + 200, 0, 4);
  NoteRecord c = Note(3, day + 300, 0, 7);
  c.status = kStatusCompleted;
  // Has the same type as note 2 but the phone-book time, so the day's list must leave it out.
  NoteRecord phone = Note(4, PhoneBookTime, PhoneBookTime, 4);
  for (NoteRecord* note : {&a, &b, &c, &phone}) ASSERT_EQ(store.AddNote(note), 0);

  // Type 0 and group 0 narrow nothing: notes of types 2, 4 and 7 all come back, whatever their
  // group.
  NoteRecord templ = Note(0, day, day + 86399, 0);
  std::vector<NoteRecord> out;
  std::string problem;
  ASSERT_EQ(SelectSummary(store, templ, 100, &out, &problem), 0);
  EXPECT_EQ(Ids(out), (std::vector<std::uint32_t>{1, 2, 3}));
  templ.groupId = 5;
  // Emptied before each query, because SelectSummary adds to the list it is given.
  out.clear();
  SelectSummary(store, templ, 100, &out, &problem);
  EXPECT_EQ(Ids(out), (std::vector<std::uint32_t>{1}));
  templ.groupId = 0;
  templ.selectFlags = kSelectByStatus;
  templ.status = -1;
  out.clear();
  SelectSummary(store, templ, 100, &out, &problem);
  EXPECT_EQ(Ids(out), (std::vector<std::uint32_t>{3}));
  out.clear();
  // The limit counts the notes selected, not those looked at. Notes 1 and 2 fail the status test,
  // and with a limit of 2 note 3 is still reached.
  SelectSummary(store, templ, 2, &out, &problem);
  EXPECT_EQ(out.size(), 1u);

  // A lookup of type 4 from the phone-book time (0x0040 with 0x0080) reaches the entries.
  NoteRecord lookup = Note(0, PhoneBookTime, PhoneBookTime, 4);
  lookup.selectFlags = kSelectLookup | kSelectPhoneBook;
  out.clear();
  SelectSummary(store, lookup, 100, &out, &problem);
  EXPECT_EQ(Ids(out), (std::vector<std::uint32_t>{4}));
}

// Occurrences of a repeating note fall in among the plain notes by their start; what the
// list held before stays in front, and the limit counts only what this summary adds.
TEST(SummarySelect, OccurrencesMergeIntoThePlainNotesAfterWhatTheListHeld) {
  TempDir dir;
  SqliteNoteStore store;
  ASSERT_EQ(store.Open((dir.path() / "NOTE.KEX").string(), OpenMode::kCreate), kStoreOk);
  const TimeValue day = 1797840000;
  NoteRecord early = Note(1, day + 100, 0, 2);
  NoteRecord late = Note(3, day + 300, 0, 2);
  // Starts the day before at 200 seconds past midnight, so its occurrence in the range falls
  // between the plain notes at 100 and 300.
  NoteRecord daily = Note(2, day - 86400 + 200, 0, 2);
  // The low byte holds the unit and the high byte the interval, here every single day.
  daily.repeatEvery = 6 | (1 << 8);
  for (NoteRecord* note : {&early, &late, &daily}) ASSERT_EQ(store.AddNote(note), 0);

  const NoteRecord templ = Note(0, day, day + 86399, 0);
  std::vector<NoteRecord> out = {Note(99, 5, 0)};
  std::string problem;
  ASSERT_EQ(SelectSummary(store, templ, 100, &out, &problem), 0);
  EXPECT_EQ(Ids(out), (std::vector<std::uint32_t>{99, 1, 2, 3}));
  // The occurrence keeps the id of its note but carries its own start, one day after the stored
  // one.
  EXPECT_EQ(quince::testing::Value(out[2].startTime), day + 200);

  out = {Note(99, 5, 0)};
  // The limit applies to the merged order. If plain notes were taken first, 1 and 3 would fill it
  // and the occurrence of 2 would be lost.
  ASSERT_EQ(SelectSummary(store, templ, 2, &out, &problem), 0);
  EXPECT_EQ(Ids(out), (std::vector<std::uint32_t>{99, 1, 2}));
}

}  // namespace
}  // namespace quince::kex
