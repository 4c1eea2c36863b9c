// Pod pages: saved views read from profile files.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "common/profile_access.h"
#include "common/id_list.h"
#include "common/selection.h"
#include "page_fixture.h"
#include "pages/dispatcher.h"
#include "pages/pod_page.h"
#include "pages/schedule_table.h"
#include "pages/view_request.h"
#include "platform/profile.h"
#include "support/local_time.h"
#include "support/note_builder.h"
#include "support/packed_value.h"
#include "timetext/client_context.h"

namespace quince {
namespace {

using testing::Local;
using testing::Value;
using testing::PageTest;

std::size_t OneEntry() { return 1; }
std::string DentistLine(std::size_t) { return "      \t 9:00 Wed Dec 16\t\tAppointment: \tDentist"; }

class PodTest : public PageTest {
 protected:
  void SetUp() override {
    PageTest::SetUp();
    SetNotes({});
    path_ = (home_.path() / "week.pod").string();
  }
  void TearDown() override {
    ResetProfileAccess();
    PageTest::TearDown();
  }
  // A pod holding a weekly schedule saved in 2020, relative to today.
  void WritePod(std::int32_t version = 250, std::uint32_t modelSize = sizeof(NoteRecord),
                std::uint32_t groupId = 0, std::uint32_t personId = 42) {
    ASSERT_EQ(OpenProfile(0, path_.c_str()), 0);
    const std::int32_t podVersion[2] = {0, 1};
    WriteProfileInts(kPodApplication, "PodVersion", 2, podVersion);
    os2::PrfWriteProfileString(CurrentProfile(), kPodApplication, "PodTitle",
                               "2\x07Team <view>\x07second");
    const std::int32_t info[5] = {version, 0, 2, 1, 0};
    WriteProfileInts(kPodViewApplication, "ViewInfo", 5, info);
    NoteRecord model = testing::NewNote();
    model.timeUnit = kUnitWeek;
    model.startTime = Local(2020, 3, 1);
    model.endTime = Local(2020, 3, 8) - 1;
    model.duration = model.endTime - model.startTime;
    model.groupId = groupId;
    std::vector<char> bytes(modelSize, 0);
    std::memcpy(bytes.data(), &model, std::min<std::size_t>(modelSize, sizeof model));
    WriteProfileData(kPodViewApplication, "ViewModel", modelSize, bytes.data());
    ViewListInfo header;
    std::memset(&header, 0, sizeof header);
    header.version = 250;
    header.personId = personId;
    std::strcpy(header.personName, "Ann Lee");
    IdList people(kIdListNamed);
    IdListAdd(42, "Ann Lee", &people);
    IdListAdd(43, "Bo Park", &people);
    header.viewListSize = static_cast<std::uint32_t>(people.size());
    WriteProfileData(kPodViewApplication, "ViewListInfo", sizeof header, &header);
    WriteProfileData(kPodViewApplication, "ViewList", header.viewListSize, people.data());
    ResetProfileAccess();
  }
  ViewRequest PodRequest() {
    ViewRequest request;
    request.kind = kRequestPod;
    SetFieldText(request.podPath, path_);
    return request;
  }
  std::string path_;
};

TEST_F(PodTest, RelativeWeekGolden) {
  WritePod();
  SetSummarySource({OneEntry, DentistLine});
  EXPECT_EQ(Generate(PodRequest()), Golden("pod.htm"));
  const std::vector<NoteRecord> models = Models();
  ASSERT_EQ(models.size(), 1u);
  EXPECT_EQ(Value(models[0].startTime), Local(2026, 12, 13));
  EXPECT_EQ(Value(models[0].endTime), Local(2026, 12, 20) - 1);
  EXPECT_EQ(ViewListCount(), 2);
  EXPECT_EQ(ViewListPersonName(43), "Bo Park");
}

// The people a saved view shows go into the request: one person and nobody's notes, or a
// list of people with the user and nobody added; a view without people is the user's own.
TEST_F(PodTest, PeopleOfTheSavedViewReachTheRequest) {
  ClientContext context{};
  context.userId = 7;
  StoreContext(context, nullptr);
  const struct {
    std::uint32_t person;  // of the view; 0xFFFFFFFF: its list
    bool withPeople;
    std::vector<std::uint32_t> asked;
  } cases[] = {
      {42, true, {42, 0}},
      {0xFFFFFFFF, true, {42, 43, 7, 0}},
      {42, false, {7, 0}},
  };
  for (const auto& c : cases) {
    std::filesystem::remove(path_);
    WritePod(250, sizeof(NoteRecord), 0, c.person);
    if (!c.withPeople) {
      ASSERT_EQ(OpenProfile(0, path_.c_str()), 0);
      os2::PrfWriteProfileData(CurrentProfile(), kPodViewApplication, "ViewListInfo", nullptr, 0);
      ResetProfileAccess();
    }
    Generate(PodRequest());
    const NoteRecord sent = Models().back();
    EXPECT_EQ(Value(sent.ownerId), 0xFFFFFFFFu) << c.person;
    IdList list;
    ASSERT_EQ(IdListFromBlock(sent.commentMore, sizeof sent.commentMore, &list), 0);
    std::vector<std::uint32_t> asked;
    for (std::size_t i = 0; i < list.count(); ++i) asked.push_back(list.IdAt(i));
    EXPECT_EQ(asked, c.asked) << c.person << (c.withPeople ? "" : " without people");
    EXPECT_EQ(Value(sent.handledBy), 7u);
  }
}

// The group of a saved view is looked up from its id on: a group that is still there
// stays; one that was removed gives way to the next group the service knows, asked for in
// a second model; with no group left the view shows every group.
TEST_F(PodTest, GroupOfTheSavedViewIsLookedUp) {
  const struct {
    std::uint32_t saved;
    std::vector<std::uint32_t> known;
    std::vector<std::uint32_t> asked;  // the groupId of each model sent, in order
  } cases[] = {{0, {9}, {0}}, {9, {9}, {9}}, {7, {3, 9, 12}, {7, 9}}, {7, {3}, {0}}};
  std::size_t before = 0;
  for (const auto& c : cases) {
    SetGroups(c.known);
    WritePod(250, sizeof(NoteRecord), c.saved);
    SetSummarySource({OneEntry, DentistLine});
    EXPECT_NE(Generate(PodRequest()).find("Dentist"), std::string::npos) << c.saved;
    const std::vector<NoteRecord> models = Models();
    std::vector<std::uint32_t> asked;
    for (std::size_t i = before; i < models.size(); ++i) asked.push_back(models[i].groupId);
    before = models.size();
    EXPECT_EQ(asked, c.asked) << "saved group " << c.saved;
  }
}

TEST_F(PodTest, VersionsAndModelSizeThatAreRefused) {
  const struct {
    std::int32_t version;
    std::uint32_t size;
    bool shown;
  } cases[] = {{209, 480, false}, {210, 480, true}, {299, 480, true},
               {300, 480, false}, {250, 479, false}, {250, 481, false}};
  for (const auto& c : cases) {
    std::filesystem::remove(path_);
    WritePod(c.version, c.size);
    const std::size_t before = Models().size();
    // A pod without a view it can show is an error, not a blank page.
    const std::string page =
        c.shown ? Generate(PodRequest()) : GenerateFailing(PodRequest(), kPageNoView);
    EXPECT_EQ(Models().size() > before, c.shown) << c.version << "/" << c.size;
    EXPECT_EQ(page.find("<TR><TH") != std::string::npos, c.shown);
    // Head and end are written either way.
    EXPECT_EQ(page.rfind("<HTML><TITLE>Team &lt;view&gt;</TITLE>", 0), 0u);
  }
}

TEST_F(PodTest, PodTypeMustBeAPlainFileName) {
  for (const char* type : {"..\\QUINCE.INI", "C:\\other.pod", "sub/x.pod", "..", "0", ""}) {
    ASSERT_EQ(OpenProfile(0, path_.c_str()), 0);
    os2::PrfWriteProfileString(CurrentProfile(), kPodApplication, "PodType",
                               (std::string("1\x07") + type).c_str());
    EXPECT_EQ(OpenPodTypeFile(), -1) << type;
    EXPECT_EQ(ProfileHostPath(CurrentProfile()), std::filesystem::path(path_)) << type;
  }
}

}  // namespace
}  // namespace quince
