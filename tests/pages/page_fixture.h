// The fixture of the page tests: a private home, runtime and working folder, a clock
// fixed on Wednesday 16 December 2026 at 08:00, and a scripted service that answers every
// summary request with the notes the test put in its database.
#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "../service/scripted_service.h"
#include "../service/service_fixture.h"
#include "pages/view_request.h"
#include "timetext/note_record.h"

namespace quince::testing {

class PageTest : public ServiceClientTest {
 protected:
  void SetUp() override;
  void TearDown() override;

  // The notes the service delivers for every model it is sent, in this order.
  void SetNotes(std::vector<NoteRecord> notes);
  // The models the service was sent, oldest first.
  std::vector<NoteRecord> Models();
  // The ids of the groups the service knows; a lookup finds the first one from its id on.
  void SetGroups(std::vector<std::uint32_t> ids);

  // A note of type at start..end (unit minutes) with the what text.
  static NoteRecord Note(std::uint32_t id, std::int16_t type, TimeValue start, TimeValue end,
                         const char* what);

  // Generates the page of request into page.htm and returns its bytes.
  std::string Generate(const ViewRequest& request);
  // The same, for a page that is made but reported as failed with code.
  std::string GenerateFailing(const ViewRequest& request, int code);
  static std::string Golden(const std::string& name);

  ScopedEnv now_{"QUINCE_NOW", "2026-12-16T08:00:00"};
  std::unique_ptr<ScriptedService> service_;

 private:
  std::mutex lock_;
  std::vector<NoteRecord> notes_;
  std::vector<NoteRecord> models_;
  std::vector<std::uint32_t> groups_;
};

}  // namespace quince::testing
