// The viewer's service client against a real vovevare: connect as role 5, fetch the
// context, ask summaries and read the published lists, and see a context change arrive.
#include <gtest/gtest.h>

#include <chrono>
#include <cstring>
#include <thread>

#include "kex/store/sqlite_note_store.h"
#include "protocol/roles.h"
#include "service/background.h"
#include "service/connection.h"
#include "service/context_fetch.h"
#include "service/summary_list.h"
#include "support/note_builder.h"
#include "support/packed_value.h"
#include "support/service_harness.h"
#include "timetext/client_context.h"

namespace quince {
namespace {

using testing::LocalTime;
using testing::ServiceProcess;
using testing::ServiceWorld;

NoteRecord Template(TimeValue start, TimeUnit unit) {
  return testing::MakeNote({.start = start, .unit = unit});
}

// Sends the model and waits for its list; the number of rows published.
std::size_t Ask(const NoteRecord& templ, std::uint8_t kind) {
  EXPECT_EQ(SetSummaryDisplayModel(templ, kind), 0);
  EXPECT_EQ(WaitForSummary(15000), 0);
  EXPECT_FALSE(SummaryPending());
  return SummaryCount();
}

TEST(ClientAndService, SummariesOfEachKindAndAPushedContext) {
  ServiceWorld world;
  ASSERT_EQ(world
                .Kexnote({"add", "appointment", "--start", "next monday 10am", "--end", "11am",
                          "--what", "Dentist"})
                .status,
            0);
  ASSERT_EQ(world.Kexnote({"add", "todo", "--start", "dec 18 2026", "--what", "Tax"}).status, 0);
  ASSERT_EQ(world.Kexnote({"add", "todo", "--what", "Paint", "--status", "completed"}).status, 0);
  ASSERT_EQ(world.Kexnote({"add", "phonebook", "--who", "Anna Smith", "--what", "555-1"}).status,
            0);
  ASSERT_EQ(world.Kexnote({"add", "phonebook", "--who", "Zed Adams", "--what", "555-2"}).status, 0);
  {
    kex::SqliteNoteStore store;
    ASSERT_EQ(store.Open(world.Database().string(), kex::OpenMode::kMustExist), 0);
    ASSERT_EQ(store.Begin(), 0);
    for (std::uint32_t i = 0; i < 12000; ++i) {
      NoteRecord note = Template(LocalTime("2027-03-01T00:00:00") + i * 200, kUnitMinute);
      note.noteType = kNoteAppointment;
      note.noteId = 100 + i;
      std::snprintf(note.what, sizeof note.what, "Slot %u", i);
      ASSERT_EQ(store.AddNote(&note), 0);
    }
    ASSERT_EQ(store.Commit(), 0);
  }
  ServiceProcess service;
  ASSERT_TRUE(service.Ready());
  ASSERT_EQ(OpenServiceConnection(kRoleClient), 0);
  ASSERT_EQ(FetchContext(), 0);
  EXPECT_EQ(testing::Value(CurrentContext().userId), 1u);
  EXPECT_EQ(testing::Value(CurrentContext().timeFormat), 0x0016);
  ASSERT_EQ(StartBackground(kRoleClient), 0);

  // The day of the dentist (next monday from Wed Dec 16 2026 is Dec 21).
  ASSERT_EQ(Ask(Template(LocalTime("2026-12-21T09:00:00"), kUnitDay), 2), 1u);
  EXPECT_NE(SummaryEntryText(1).find("Dentist"), std::string::npos) << SummaryEntryText(1);
  EXPECT_EQ(SummaryEntryStart(1), LocalTime("2026-12-21T10:00:00"));

  // The to-do list, then its open items only.
  NoteRecord todo = Template(0, kUnitDay);
  EXPECT_EQ(Ask(todo, 3), 2u);
  todo.selectFlags = 0x8000;
  todo.status = 1;
  ASSERT_EQ(Ask(todo, 3), 1u);
  EXPECT_NE(SummaryEntryText(1).find("Tax"), std::string::npos) << SummaryEntryText(1);

  // The phone book sorted by last name: Adams before Smith.
  NoteRecord phone = Template(0, kUnitDay);
  MakePhoneBookEntry(&phone);
  phone.noteFlags = 0x0100;
  ASSERT_EQ(Ask(phone, 9), 2u);
  EXPECT_NE(SummaryEntryText(1).find("Zed Adams"), std::string::npos) << SummaryEntryText(1);
  EXPECT_NE(SummaryEntryText(2).find("Anna Smith"), std::string::npos) << SummaryEntryText(2);

  // A month of 12,000 notes: 9,999 rows, published once the last chunk is in.
  EXPECT_EQ(Ask(Template(LocalTime("2027-03-01T00:00:00"), kUnitMonth), 2), 9999u);
  EXPECT_EQ(SummaryEntryNoteId(1), 100u);

  // A change of the context by another program reaches the client as message 19.
  ASSERT_EQ(world.Kexnote({"context", "listTimeFormat", "0x0014"}).status, 0);
  const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(8);
  while (CurrentContext().listTimeFormat != 0x0014 && std::chrono::steady_clock::now() < until)
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
  EXPECT_EQ(testing::Value(CurrentContext().listTimeFormat), 0x0014);

  EXPECT_EQ(CloseServiceConnection(), 0);
}

}  // namespace
}  // namespace quince
