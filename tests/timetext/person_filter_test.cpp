// SetPersonFilter: the person filter of a summary-request template.
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "common/selection.h"
#include "support/note_builder.h"
#include "support/packed_value.h"
#include "support/test_support.h"
#include "timetext/client_context.h"
#include "timetext/note_record.h"
#include "timetext/person_filter.h"

namespace quince {
namespace {

using testing::Value;

using testing::ScopedEnv;

constexpr std::uint32_t kNow = 1797444000;
constexpr std::uint32_t kMe = 5;
// Neither this nor the next value is a person: in ownerId they tell which field holds the list of
// ids, commentMore or comment.
constexpr std::uint32_t kListInMoreId = 0xFFFFFFFF;  // -1
constexpr std::uint32_t kListInCommentId = 0xFFFFFFFE;  // -2

// The current person and the context user start out equal; a test that needs them to differ
// changes the context user afterwards. View, person and context live outside the fixture, so they
// are reset before and after each test.
class PersonFilter : public ::testing::Test {
 protected:
  static void SetContextUser(std::uint32_t user) {
    ClientContext context = CurrentContext();
    context.userId = user;
    StoreContext(context, nullptr);
  }

  void SetUp() override {
    ResetSelection();
    ResetContext();
    SetCurrentPerson(kMe, "Me", 0);
    SetContextUser(kMe);
    templ_ = testing::NewNote();
    // Both fields are filled to the last byte, so a first byte that still reads 'c' or 'm' shows
    // that no list was put there.
    std::memset(templ_.comment, 'c', sizeof templ_.comment);
    std::memset(templ_.commentMore, 'm', sizeof templ_.commentMore);
    templ_.memoId = 0x12345678;
  }
  void TearDown() override {
    ResetSelection();
    ResetContext();
  }

  void ViewOf(std::uint32_t id, std::initializer_list<std::uint32_t> people) {
    IdList list(kIdListNamed);
    for (std::uint32_t person : people) IdListAdd(person, "P", &list);
    SetViewList(id, "View", 0, &list);
  }

  // The ids of the list stored in a template field.
  template <std::size_t N>
  static std::vector<std::uint32_t> StoredIds(const char (&field)[N]) {
    IdList list;
    // N is the declared size of the field, which bounds the read. The checks are EXPECT because
    // ASSERT cannot be used in a function that returns a value.
    EXPECT_EQ(IdListFromBlock(field, N, &list), 0);
    EXPECT_EQ(list.kind(), kIdListIds);
    std::vector<std::uint32_t> ids;
    for (std::size_t i = 0; i < list.count(); ++i) ids.push_back(list.IdAt(i));
    return ids;
  }

  ScopedEnv now_{"QUINCE_NOW", std::to_string(kNow)};
  NoteRecord templ_;
};

TEST_F(PersonFilter, OnePersonOfTheUserGetsAListWithNobody) {
  SetViewList(12, "Kim", 0, nullptr);
  SetPersonFilter(&templ_, kFilterListInMore);
  EXPECT_EQ(Value(templ_.ownerId), kListInMoreId);
  // 0 is nobody. The user is not added here, unlike in a view with a list of people.
  EXPECT_EQ(StoredIds(templ_.commentMore), (std::vector<std::uint32_t>{12, 0}));
  EXPECT_EQ(templ_.comment[0], 'c');
  EXPECT_EQ(Value(templ_.handledBy), kMe);
  EXPECT_EQ(Value(templ_.handledTime), kNow);
}

TEST_F(PersonFilter, OnePersonSeenByAnotherUser) {
  SetContextUser(6);  // the page is not made for the workstation's user
  SetViewList(12, "Kim", 0, nullptr);
  SetPersonFilter(&templ_, kFilterListInMore);
  EXPECT_EQ(Value(templ_.ownerId), 12u);
  EXPECT_EQ(templ_.commentMore[0], 'm');
  // The handler is the current person, 5, not the context user, 6.
  EXPECT_EQ(Value(templ_.handledBy), kMe);
}

TEST_F(PersonFilter, NoViewIdMeansTheCurrentPerson) {
  SetViewList(0, nullptr, 0, nullptr);
  SetPersonFilter(&templ_, kFilterListInMore);
  EXPECT_EQ(Value(templ_.ownerId), kListInMoreId);
  EXPECT_EQ(StoredIds(templ_.commentMore), (std::vector<std::uint32_t>{kMe, 0}));

  NoteRecord other = templ_;
  // 77 is neither the -1 left by the first call nor the user, so reading 5 afterwards proves that
  // the second call wrote it.
  other.ownerId = 77;
  SetPersonFilter(&other, 0);  // without 0x01 the id is the filter itself
  EXPECT_EQ(Value(other.ownerId), kMe);
}

TEST_F(PersonFilter, AListOfPeopleGoesIntoCommentMore) {
  ViewOf(kListInMoreId, {21, 22, 23});
  SetPersonFilter(&templ_, kFilterListInMore);
  EXPECT_EQ(Value(templ_.ownerId), kListInMoreId);
  EXPECT_EQ(StoredIds(templ_.commentMore), (std::vector<std::uint32_t>{21, 22, 23, kMe, 0}));
  EXPECT_EQ(templ_.comment[0], 'c');
}

TEST_F(PersonFilter, MoreThanEightPeopleGoIntoComment) {
  ViewOf(kListInMoreId, {21, 22, 23, 24, 25, 26, 27, 28, 29});
  SetPersonFilter(&templ_, kFilterListInMore);
  // Nine people no longer go into commentMore: the -1 of the view becomes -2, and eleven ids, with
  // the user and nobody, go into comment.
  EXPECT_EQ(Value(templ_.ownerId), kListInCommentId);
  EXPECT_EQ(StoredIds(templ_.comment),
            (std::vector<std::uint32_t>{21, 22, 23, 24, 25, 26, 27, 28, 29, kMe, 0}));
  EXPECT_EQ(templ_.commentMore[0], 'm');
}

TEST_F(PersonFilter, ListsStayInsideTheirField) {
  // Eight people, the user and nobody make ten ids; commentMore holds nine.
  ViewOf(0xFFFFFFFD, {21, 22, 23, 24, 25, 26, 27, 28});
  SetPersonFilter(&templ_, kFilterListInMore);
  // The cut falls at the end of the list: the closing 0 is lost and the user, in ninth place, is
  // kept.
  EXPECT_EQ(StoredIds(templ_.commentMore),
            (std::vector<std::uint32_t>{21, 22, 23, 24, 25, 26, 27, 28, kMe}));
  EXPECT_EQ(Value(templ_.memoId), 0x12345678u);

  // Thirty people: comment holds nineteen, commentMore is not touched.
  std::memset(&templ_.commentMore, 'm', sizeof templ_.commentMore);
  IdList many;
  for (std::uint32_t id = 100; id < 130; ++id) IdListAdd(id, nullptr, &many);
  SetViewList(kListInMoreId, "Many", 0, &many);
  SetPersonFilter(&templ_, kFilterListInMore);
  const auto ids = StoredIds(templ_.comment);
  // Of the ids 100 to 129 the first nineteen end at 118, which leaves no room for the user or
  // nobody.
  ASSERT_EQ(ids.size(), 19u);
  EXPECT_EQ(ids.front(), 100u);
  EXPECT_EQ(ids.back(), 118u);
  EXPECT_EQ(templ_.commentMore[0], 'm');
  EXPECT_EQ(Value(templ_.memoId), 0x12345678u);
}

TEST_F(PersonFilter, AListIsFilledOnlyWhenAsked) {
  ViewOf(kListInMoreId, {21, 22});
  SetPersonFilter(&templ_, 0);
  // The marker is set although no ids were written, so ownerId alone does not prove that a list is
  // present.
  EXPECT_EQ(Value(templ_.ownerId), kListInMoreId);
  EXPECT_EQ(templ_.commentMore[0], 'm');
  EXPECT_EQ(templ_.comment[0], 'c');
}

TEST_F(PersonFilter, NoHandlerFlagLeavesTheHandlerAlone) {
  SetViewList(12, "Kim", 0, nullptr);
  // 3 and 4 differ from the user and the pinned time, so a handler written in spite of the flag
  // would show.
  templ_.handledBy = 3;
  templ_.handledTime = 4;
  SetPersonFilter(&templ_, kFilterListInMore | kFilterNoHandler);
  EXPECT_EQ(Value(templ_.handledBy), 3u);
  EXPECT_EQ(Value(templ_.handledTime), 4u);
}

}  // namespace
}  // namespace quince
