// The page tests' fixture.
#include "page_fixture.h"

#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <filesystem>

#include "pages/dispatcher.h"
#include "pages/html_writer.h"
#include "pages/view_request.h"
#include "platform/os2_codes.h"
#include "protocol/buffer_layout.h"
#include "protocol/request_ids.h"
#include "service/background.h"
#include "service/connection.h"
#include "service/typed_item.h"
#include "support/note_builder.h"
#include "timetext/client_context.h"

namespace quince::testing {

// Generates pages against a scripted service and hands their bytes to the tests. SetUp starts the
// service and then opens a client connection; from there the handler answers buffer, group and
// summary requests out of the lists filled by SetNotes and SetGroups, so those must be called
// before Generate. Each summary request also leaves its model for Models to return. The handler
// and the tests share these lists, and lock_ guards them.
void PageTest::SetUp() {
  ServiceClientTest::SetUp();
  // Pages are generated under the relative name page.htm but read back from home_, so the two must
  // be the same folder.
  std::filesystem::current_path(home_.path());
  ResetDispatcher();
  ResetHtmlWriter();
  SetIconDirectory(".\\GRAPHICS");
  service_ = std::make_unique<ScriptedService>([this](ScriptedService& s, ServiceMessage& m) {
    if (m.id == kRequestBuffer) s.Answer(m.pid, kRequestBuffer, MakeBuffer(kMaxServiceBuffer));
    if (m.id == kRequestItemByName) {
      TypedItem item;
      std::memcpy(&item, m.buffer.data() + RecordOffset(0), sizeof item);
      std::uint32_t found = 0;
      {
        std::lock_guard<std::mutex> hold(lock_);
        // Finds the smallest id not below the one asked for, in whatever order the groups stand; 0
        // means none yet. With groups 7, 3, 5 and a request for 4, found becomes 7, stays 7, then
        // becomes 5.
        for (std::uint32_t id : groups_)
          if (item.type == kItemGroup && id >= item.id && (found == 0 || id < found)) found = id;
      }
      item.id = found;
      std::snprintf(item.text, sizeof item.text, "Group %u", found);
      std::memcpy(m.buffer.data() + RecordOffset(0), &item, sizeof item);
      // A record count of 0 is how the answer says that no group was found.
      m.buffer.SetU16(kBufferRecordCount, found != 0 ? 1 : 0);
      s.Answer(m.pid, kRequestItemByName, std::move(m.buffer));
      return;
    }
    if (m.id != kRequestSummary) return;
    std::vector<NoteRecord> notes;
    {
      // Held only while the lists are copied, not during the delivery below.
      std::lock_guard<std::mutex> hold(lock_);
      NoteRecord model;
      std::memcpy(&model, m.buffer.data() + RecordOffset(0), sizeof model);
      models_.push_back(model);
      notes = notes_;
    }
    // The offset of the record after the last one is the size needed for all of them.
    ServiceBuffer chunk = MakeBuffer(RecordOffset(notes.size()),
                                     static_cast<std::int16_t>(notes.size()));
    chunk.SetU16(kBufferChunk, 0);
    chunk.SetU32(kBufferSequence, m.buffer.U32(kBufferSequence));
    for (std::size_t i = 0; i < notes.size(); ++i)
      std::memcpy(chunk.data() + RecordOffset(i), &notes[i], sizeof notes[i]);
    // After a failed delivery there is no message to read from the queue.
    if (s.Deliver(m.pid, kMessageSummaryFirst, std::move(chunk)) != os2::NO_ERROR) return;
    // The client's background thread would take it from here.
    ServiceMessage delivery;
    if (ReadRequestQueue(&delivery) == os2::NO_ERROR) DispatchRequest(&delivery);
  });
  ASSERT_EQ(OpenServiceConnection(kRoleClient), os2::NO_ERROR);
}

void PageTest::TearDown() {
  // The connection is closed while the service still exists, and the service goes before the base
  // fixture because its handler uses this object.
  ResetServiceConnection();
  service_.reset();
  ResetDispatcher();
  ServiceClientTest::TearDown();
}

void PageTest::SetNotes(std::vector<NoteRecord> notes) {
  std::lock_guard<std::mutex> hold(lock_);
  notes_ = std::move(notes);
}

void PageTest::SetGroups(std::vector<std::uint32_t> ids) {
  std::lock_guard<std::mutex> hold(lock_);
  groups_ = std::move(ids);
}

std::vector<NoteRecord> PageTest::Models() {
  std::lock_guard<std::mutex> hold(lock_);
  return models_;
}

NoteRecord PageTest::Note(std::uint32_t id, std::int16_t type, TimeValue start, TimeValue end,
                          const char* what) {
  return MakeNote({.id = id,
                   .type = type,
                   .start = start,
                   .end = end,
                   .duration = end > start ? end - start : 0,
                   .unit = kUnitMinute,
                   .what = what});
}

std::string PageTest::Generate(const ViewRequest& request) {
  // EXPECT, because ASSERT cannot be used in a function that returns a value; the file is read
  // even when the code differs.
  EXPECT_EQ(GeneratePage("page.htm", request), 0);
  return ReadFileBytes(home_.path() / "page.htm");
}

std::string PageTest::GenerateFailing(const ViewRequest& request, int code) {
  EXPECT_EQ(GeneratePage("page.htm", request), code);
  return ReadFileBytes(home_.path() / "page.htm");
}

std::string PageTest::Golden(const std::string& name) {
  return ReadFileBytes(std::filesystem::path(QUINCE_GOLDEN_DIR) / name);
}

}  // namespace quince::testing
