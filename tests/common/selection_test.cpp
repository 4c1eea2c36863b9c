// The selection state: current person, view list and person list.
#include <gtest/gtest.h>

#include <string>

#include "common/selection.h"

namespace quince {
namespace {

// The selection is held outside the fixture and would carry over from test to test, hence the
// reset on both sides.
class Selection : public ::testing::Test {
 protected:
  void SetUp() override { ResetSelection(); }
  void TearDown() override { ResetSelection(); }
};

IdList People(std::initializer_list<std::pair<std::uint32_t, const char*>> entries) {
  // The list must be of the named kind, as the tests look people up by id and compare their names.
  IdList list(kIdListNamed);
  for (const auto& [id, name] : entries) IdListAdd(id, name, &list);
  return list;
}

TEST_F(Selection, CurrentPerson) {
  SetCurrentPerson(42, "Pat Doe", 0x0003);
  EXPECT_EQ(CurrentPersonId(), 42u);
  EXPECT_EQ(CurrentPersonFlags(), 0x0003);
  EXPECT_EQ(CurrentPersonName(), "Pat Doe");
  // A longer name is not refused but cut: 100 characters become 79.
  SetCurrentPerson(7, std::string(100, 'x').c_str(), 0);
  EXPECT_EQ(CurrentPersonName().size(), 79u);
}

TEST_F(Selection, ViewListCountAndNames) {
  SetViewList(-1u, "Team", 3, nullptr);
  // Without a list the view counts as one entry, itself.
  EXPECT_EQ(ViewListCount(), 1);
  EXPECT_EQ(ViewListPersonName(0), "Team");
  EXPECT_EQ(ViewListPersonName(5), "Team");  // no list: the view's own name

  IdList people = People({{5, "Ann"}, {6, "Bob"}, {7, "Cy"}});
  SetViewList(-1u, "Team", 3, &people);
  IdListClear(&people);  // the view list holds its own copy
  EXPECT_EQ(ViewListCount(), 3);
  EXPECT_EQ(ViewListPersonName(6), "Bob");
  EXPECT_EQ(ViewListPersonName(0), "Team");  // id 0 is the view even with a list
  EXPECT_EQ(ViewListPersonName(9), "Team");  // not in the list: falls back to the view

  std::uint32_t id = 0;
  std::string name;
  std::uint16_t value = 0;
  const IdList* held = nullptr;
  ViewListState(&id, &name, &value, &held);
  EXPECT_EQ(id, 0xFFFFFFFFu);
  EXPECT_EQ(name, "Team");
  EXPECT_EQ(value, 3);
  ASSERT_NE(held, nullptr);
  EXPECT_EQ(held->count(), 3);

  // Setting a view without a list drops the earlier one: id 6 no longer gives "Bob" but the view's
  // own name, which is empty for a null pointer.
  SetViewList(8, nullptr, 0, nullptr);
  EXPECT_EQ(ViewListCount(), 1);
  EXPECT_EQ(ViewListPersonName(6), "");
}

TEST_F(Selection, UnexpandedListIsHeldApart) {
  IdList chosen = People({{1, "A"}});
  SetUnexpandedViewList(&chosen);
  ASSERT_NE(UnexpandedViewList(), nullptr);
  EXPECT_EQ(UnexpandedViewList()->count(), 1);
  EXPECT_EQ(ViewListCount(), 1);
  SetUnexpandedViewList(nullptr);
  EXPECT_EQ(UnexpandedViewList(), nullptr);
}

TEST_F(Selection, PersonListIsReplacedWhole) {
  // Unlike the view list, this one has no name to fall back to, so an unknown id gives no value at
  // all.
  EXPECT_EQ(PersonListName(5), std::nullopt);
  IdList people = People({{5, "Ann"}});
  SetPersonList(&people);
  EXPECT_EQ(PersonListName(5), "Ann");
  IdList others = People({{6, "Bob"}});
  SetPersonList(&others);
  // Ann is gone, so the new list took the place of the old one and was not added to it.
  EXPECT_EQ(PersonListName(5), std::nullopt);
  EXPECT_EQ(PersonListName(6), "Bob");
  SetPersonList(nullptr);
  EXPECT_EQ(HeldPersonList(), nullptr);
}

}  // namespace
}  // namespace quince
