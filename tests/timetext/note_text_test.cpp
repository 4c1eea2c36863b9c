// Type labels and tags, the detail text and person tags.
#include <gtest/gtest.h>

#include <cstring>

#include "common/selection.h"
#include "support/note_builder.h"
#include "timetext/note_text.h"
#include "timetext/person_tag.h"
#include "timetext/summary_flags.h"
#include "timetext/summary_line.h"
#include "timetext/utf8_text.h"

namespace quince {
namespace {

using testing::MakeNote;
using testing::NewNote;

NoteRecord Note(std::int16_t type, TimeValue start = 1797444000) {
  return MakeNote({.type = type, .start = start});
}

TEST(NoteText, TypeLabelsAndTags) {
  struct Case {
    std::int16_t type;
    TimeValue start;
    const char* label;
    const char* tag;
  } cases[] = {
      {1, 1797444000, "Notation:    ", "Note: "},
      {2, 1797444000, "Appointment: ", "Appt: "},
      {3, 1797444000, "Meeting:     ", "Meet: "},
      {4, PhoneBookTime, "Phone Book:  ", "Book: "},
      {4, 1797444000, "Phone Call:  ", "Call: "},
      {4, 0, "Phone Call:  ", "Call: "},
      {5, 1797444000, "Run Program: ", "Prog: "},
      {6, 1797444000, "Note:        ", "Note: "},
      {7, 1797444000, "To Do Item:  ", "ToDo: "},
      {8, 1797444000, "Note:        ", "Note: "},
      {9, 1797444000, "Any Note:    ", "Note: "},
      {10, 1797444000, "Note:        ", "Note: "},
      {-1, 1797444000, "Note:        ", "Note: "},
      {2, PhoneBookTime, "Appointment: ", "Appt: "},  // the marker only counts for calls
  };
  for (std::size_t i = 0; i < std::size(cases); ++i) {
    const NoteRecord n = Note(cases[i].type, cases[i].start);
    EXPECT_STREQ(NoteTypeLabel(n), cases[i].label) << "row " << i + 1;
    EXPECT_STREQ(NoteTypeTag(n), cases[i].tag) << "row " << i + 1;
  }
}

TEST(NoteText, DetailText) {
  struct Case {
    const char* who;
    const char* where;
    const char* what;
    int limit;
    std::uint16_t flags, flags2;
    const char* text;
  } cases[] = {
      {"Ann", "Room 4", "Budget", 100, 0x0000, 0, "Ann"},
      {"", "Room 4", "Budget", 100, 0x0000, 0, "Room 4"},
      {"", "", "Budget", 100, 0x0000, 0, "Budget"},
      {"Ann", "Room 4", "Budget", 100, 0x2000, 0, "Ann: Room 4: Budget"},
      {"", "Room 4", "Budget", 100, 0x2000, 0, "Room 4: Budget"},
      {"Ann", "", "Budget", 100, 0x2000, 0, "Ann: Budget"},
      {"Ann", "Room 4", "", 100, 0x2000, 0x0080, "Ann\n    Room 4"},
      {"", "", "", 100, 0x2000, 0, ""},
      // Cuts: inside a word, on a blank, with no blank to go back to.
      {"Lunch with Bob", "", "", 12, 0x0000, 0, "Lunch with B"},
      {"Lunch with Bob", "", "", 12, 0x8000, 0, "Lunch with"},
      {"Lunch with Bob", "", "", 11, 0x8000, 0, "Lunch with"},
      {"Lunch with Bob", "", "", 10, 0x8000, 0, "Lunch with"},
      {"Lunch with Bob", "", "", 14, 0x8000, 0, "Lunch with Bob"},
      {"Supercalifragilistic", "", "", 5, 0x8000, 0, "Super"},
      {"Ann", "Room 4", "Budget", 8, 0xA000, 0, "Ann:"},
      {"Ann", "Room 4", "Budget", 9, 0xA000, 0, "Ann: Room"},
      {"Ann", "", "", 0, 0x0000, 0, ""},
      {"Ann", "", "", -3, 0x0000, 0, ""},
  };
  for (std::size_t i = 0; i < std::size(cases); ++i) {
    const Case& c = cases[i];
    NoteRecord n = Note(2);
    SetFieldText(n.who, c.who);
    SetFieldText(n.where, c.where);
    SetFieldText(n.what, c.what);
    EXPECT_EQ(NoteDetailText(n, c.limit, c.flags, c.flags2), c.text) << "row " << i + 1;
  }
}

TEST(NoteText, DetailFieldsWithoutTerminatorAreBounded) {
  NoteRecord n = Note(2);
  SetFieldText(n.who, std::string(79, 'a'));
  SetFieldText(n.where, std::string(79, 'b'));
  SetFieldText(n.what, std::string(79, 'c'));
  std::memset(n.what, 'c', sizeof n.what);  // a field without its NUL, as from outside
  const std::string text = NoteDetailText(n, 1000, 0x2000, 0x0080);
  // 79 + 5 + 79 + 5 + 80 = 248: the full field and not a byte past it.
  EXPECT_EQ(text.size(), 248u);
  EXPECT_EQ(text.substr(text.size() - 80), std::string(80, 'c'));
}

TEST(NoteText, AppendBounded) {
  std::string text = "ab";
  AppendBounded(&text, "cdef", 2);
  EXPECT_EQ(text, "abcd");
  AppendBounded(&text, "xyz", 0);
  AppendBounded(&text, "xyz", -1);
  EXPECT_EQ(text, "abcd");
  AppendBounded(&text, "xy", 10);
  EXPECT_EQ(text, "abcdxy");
  AppendBounded(&text, "\xC3\xA9\xC3\xA9", 3);  // é é: the second would be split
  EXPECT_EQ(text, "abcdxy\xC3\xA9");
}

// Cuts of the detail text and of the whole line fall between UTF-8 characters.
TEST(NoteText, CutsKeepCharactersWhole) {
  NoteRecord n = NewNote();
  SetFieldText(n.who, "\xC3\xA9\xC3\xA9\xC3\xA9");
  EXPECT_EQ(NoteDetailText(n, 3, 0, 0), "\xC3\xA9");
  for (int width = 1; width < 30; ++width) {
    const std::string line = NoteSummaryLine(n, width, 0x0002, 0, 0, 0, 0, 0, 0);
    EXPECT_TRUE(IsValidUtf8(line)) << "width " << width;
  }
}

// The service's answers for the person lookup.
int g_lookups = 0;
int ServiceNames(std::uint16_t type, std::uint32_t id, std::string* name) {
  ++g_lookups;
  if (type != kTypedItemPerson) return -1;
  if (id == 40) *name = "Sam Service";
  else if (id == 41) return 121;  // timed out
  return 0;
}

class PersonTags : public ::testing::Test {
 protected:
  void SetUp() override {
    ResetSelection();
    g_lookups = 0;
    IdList people(kIdListNamed);
    IdListAdd(7, "Kim Park", &people);
    IdListAdd(8, "[Group]", &people);
    IdListAdd(22, "\xC3\x89mile Zola", &people);
    SetPersonList(&people);
    IdList view(kIdListNamed);
    IdListAdd(20, "Val View", &view);
    IdListAdd(21, "[Team A]", &view);
    IdListAdd(7, "", &view);
    SetViewList(-1u, "", 0, &view);
  }
  void TearDown() override {
    SetTypedItemNameLookup(nullptr);
    ResetSelection();
  }
};

TEST_F(PersonTags, NamesAndForms) {
  SetTypedItemNameLookup(ServiceNames);
  struct Case {
    std::uint32_t person, user;
    std::uint16_t flags2;
    const char* tag;
  } cases[] = {
      {7, 9, 0x0000, ""},            // no tags asked for
      {20, 9, 0x0001, "[Val View]"},  // from the view list
      {7, 9, 0x0001, "[Kim Park]"},   // empty in the view list: the person list
      {40, 9, 0x0001, "[Sam Service]"},  // known only to the service
      {41, 9, 0x0001, ""},            // the service did not answer
      {42, 9, 0x0001, ""},            // nobody knows the person
      {21, 9, 0x0001, ""},            // "[" names of the view are not taken ...
      {21, 9, 0x0009, "[Team A]"},    // ... unless asked for, and keep their brackets
      {8, 9, 0x0001, "[Group]"},
      {7, 9, 0x0003, "[KP]"},
      {20, 9, 0x0013, "VV"},
      {7, 9, 0x0011, "Kim Park"},
      {22, 9, 0x0003, "[\xC3\x89Z]"},  // initials are whole characters
      {7, 7, 0x0005, ""},             // the user's own
      {0, 9, 0x0005, ""},             // nobody
      {7, 7, 0x0001, "[Kim Park]"},
  };
  for (std::size_t i = 0; i < std::size(cases); ++i) {
    const Case& c = cases[i];
    EXPECT_EQ(PersonTag(c.person, c.user, 0, c.flags2), c.tag) << "row " << i + 1;
  }
}

TEST_F(PersonTags, TheServiceIsAskedLast) {
  SetTypedItemNameLookup(ServiceNames);
  EXPECT_EQ(PersonTag(7, 9, 0, 0x0001), "[Kim Park]");
  EXPECT_EQ(g_lookups, 0);
  SetTypedItemNameLookup(nullptr);
  EXPECT_EQ(PersonTag(40, 9, 0, 0x0001), "");  // no service: no name
  EXPECT_EQ(g_lookups, 0);
}

TEST_F(PersonTags, TheViewNameStandsForPeopleOutsideItsList) {
  IdList view(kIdListNamed);
  IdListAdd(20, "Val View", &view);
  SetViewList(-1u, "Sales", 0, &view);
  EXPECT_EQ(PersonTag(7, 9, 0, 0x0001), "[Sales]");
  EXPECT_EQ(PersonTag(0, 9, 0, 0x0001), "[Sales]");
}

}  // namespace
}  // namespace quince
