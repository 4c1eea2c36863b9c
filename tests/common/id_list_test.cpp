// IdList: the block layout, checked intake of outside blocks and the entry operations.
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "common/id_list.h"

namespace quince {
namespace {

// Returns the ids in the order of their entries, which the tests on removal depend on.
std::vector<std::uint32_t> Ids(const IdList& list) {
  std::vector<std::uint32_t> ids;
  for (std::size_t i = 0; i < list.count(); ++i) ids.push_back(list.IdAt(i));
  return ids;
}

// Builds a list through IdListAdd, so names go through the same cutting as in ordinary use.
IdList Named(std::uint8_t kind, std::initializer_list<std::pair<std::uint32_t, const char*>> entries) {
  IdList list(kind);
  for (const auto& [id, name] : entries) IdListAdd(id, name, &list);
  return list;
}

// The header takes 4 bytes, an id alone 4 and a named entry 46, so three named entries make 4 + 3
// * 46 = 142. Both named kinds have entries of the same size. An unknown kind gives 0, which no
// real list can have.
TEST(IdList, SizeFormula) {
  EXPECT_EQ(IdListSize(0, kIdListIds), 4u);
  EXPECT_EQ(IdListSize(3, kIdListIds), 16u);
  EXPECT_EQ(IdListSize(3, kIdListNamed), 142u);
  EXPECT_EQ(IdListSize(2, kIdListNamedExtra), 96u);
  EXPECT_EQ(IdListSize(5, 3), 0u);
}

TEST(IdList, BlockBytesOfBothKinds) {
  IdList ids;
  IdListAdd(0x01020304, nullptr, &ids);
  IdListAdd(7, nullptr, &ids);
  // Byte 1 is the kind and bytes 2 and 3 are the count, low byte first. The ids follow, also low
  // byte first, so 0x01020304 is stored as 4, 3, 2, 1.
  const std::uint8_t idBytes[] = {0, 0, 2, 0, 4, 3, 2, 1, 7, 0, 0, 0};
  ASSERT_EQ(ids.size(), sizeof idBytes);
  EXPECT_EQ(std::memcmp(ids.data(), idBytes, sizeof idBytes), 0);

  IdList named = Named(kIdListNamed, {{9, "Ann"}});
  // One entry after the header: the id at 4, a name field of 36 bytes at 8, and 6 bytes of extra
  // values from 44 to 49. They are present in this kind too, but stay zero.
  ASSERT_EQ(named.size(), 50u);
  const std::uint8_t* b = named.data();
  EXPECT_EQ(b[0], 0);
  EXPECT_EQ(b[1], 1);
  EXPECT_EQ(b[2], 1);
  EXPECT_EQ(b[4], 9);
  EXPECT_EQ(std::memcmp(b + 8, "Ann\0", 4), 0);
  for (int i = 44; i < 50; ++i) EXPECT_EQ(b[i], 0) << "extra byte " << i;
}

// The name field has 36 bytes and the last is kept for the terminator. Of the forty characters
// those up to "i" remain, and replacing an entry obeys the same limit as adding one.
TEST(IdList, NamesAreCutTo35Characters) {
  const char* forty = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmn";
  IdList list = Named(kIdListNamed, {{1, forty}});
  EXPECT_EQ(IdListName(1, &list), std::string(forty, 35));
  IdListReplace(1, 1, forty, &list);
  EXPECT_EQ(IdListName(1, &list)->size(), 35u);
}

TEST(IdList, RemoveMovesTheLastEntryIntoTheGap) {
  IdList list;
  for (std::uint32_t id : {10u, 20u, 30u}) IdListAdd(id, nullptr, &list);
  // The last id, 30, takes the place of 10, so a removal changes the order. A loop that removes
  // entries while counting upwards would skip the one that was moved.
  EXPECT_EQ(IdListRemove(10, &list), 0);
  EXPECT_EQ(Ids(list), (std::vector<std::uint32_t>{30, 20}));

  IdList three;
  for (std::uint32_t id : {10u, 20u, 30u}) IdListAdd(id, nullptr, &three);
  // Removing the last entry moves nothing; the block just becomes one entry shorter.
  EXPECT_EQ(IdListRemove(30, &three), 0);
  EXPECT_EQ(Ids(three), (std::vector<std::uint32_t>{10, 20}));
  EXPECT_EQ(three.size(), IdListSize(2, kIdListIds));

  IdList one = Named(kIdListNamed, {{5, "Bo"}});
  EXPECT_EQ(IdListRemove(5, &one), 0);
  EXPECT_EQ(one.count(), 0);
  // The id is gone by now, so a second removal reports -1, as a null list does.
  EXPECT_EQ(IdListRemove(5, &one), -1);
  EXPECT_EQ(IdListRemove(5, nullptr), -1);
}

TEST(IdList, ConvertKeepsTheDestinationKind) {
  IdList ids;
  IdListAdd(3, nullptr, &ids);
  IdListAdd(4, nullptr, &ids);
  IdList named(kIdListNamed);
  // The destination stays a named list and takes over the two ids. The source has no names to
  // give, so they become empty rather than absent.
  IdListConvert(&named, &ids);
  EXPECT_EQ(named.kind(), kIdListNamed);
  EXPECT_EQ(named.count(), 2);
  EXPECT_EQ(IdListName(3, &named), "");
  EXPECT_EQ(IdListName(4, &named), "");

  // Names pass between named kinds; extras only between kind-2 lists.
  IdList extra(kIdListNamedExtra);
  // A block written by hand: kind 2, one entry, id 8, name "Eva". Offset 44 is the 4 bytes of the
  // header plus 40 within the entry.
  std::uint8_t block[50] = {0, 2, 1, 0, 8, 0, 0, 0, 'E', 'v', 'a'};
  block[44] = 0x34;  // value16 at entry offset 40
  block[46] = 0x78;  // value32 at entry offset 42
  ASSERT_EQ(IdListFromBlock(block, sizeof block, &extra), 0);
  IdList target(kIdListNamedExtra);
  IdListConvert(&target, &extra);
  std::string name;
  std::uint32_t v32 = 1;
  std::uint16_t v16 = 1;
  EXPECT_EQ(IdListFind(8, &target, &name, &v32, &v16), 1);
  EXPECT_EQ(name, "Eva");
  EXPECT_EQ(v32, 0x78u);
  EXPECT_EQ(v16, 0x34u);
  IdList plain(kIdListNamed);
  IdListConvert(&plain, &extra);
  // The variables still hold 0x78 and 0x34 from the lookup before, so the zeros prove that the
  // extras were dropped and that the lookup writes its outputs.
  EXPECT_EQ(IdListFind(8, &plain, &name, &v32, &v16), 1);
  EXPECT_EQ(name, "Eva");
  EXPECT_EQ(v32, 0u);
  EXPECT_EQ(v16, 0u);

  IdList back;
  // A list of ids alone keeps only the id; the name and the extras are lost.
  IdListConvert(&back, &extra);
  EXPECT_EQ(back.kind(), kIdListIds);
  EXPECT_EQ(Ids(back), (std::vector<std::uint32_t>{8}));
}

TEST(IdList, LookupsOnMissingEntriesAndNullLists) {
  IdList list = Named(kIdListNamed, {{1, "One"}, {2, "Two"}});
  EXPECT_EQ(IdListContains(2, &list), 1);
  EXPECT_EQ(IdListContains(3, &list), 0);
  EXPECT_EQ(IdListContains(1, nullptr), 0);
  EXPECT_EQ(IdListName(3, &list), std::nullopt);
  EXPECT_EQ(IdListName(1, nullptr), std::nullopt);
  IdList ids;
  IdListAdd(1, "ignored", &ids);
  EXPECT_EQ(IdListName(1, &ids), std::nullopt);  // ids only: no names

  // Old values are set first to show that a failed lookup clears its outputs instead of leaving
  // them alone.
  std::string name = "old";
  std::uint32_t v32 = 9;
  std::uint16_t v16 = 9;
  EXPECT_EQ(IdListFind(7, &list, &name, &v32, &v16), 0);
  EXPECT_EQ(name, "");
  EXPECT_EQ(v32, 0u);
  EXPECT_EQ(v16, 0u);

  EXPECT_EQ(IdListReplace(2, 22, nullptr, &list), 0);
  EXPECT_EQ(IdListName(22, &list), "Two");  // no name given: the name stays
  // Entry 2 became 22 just above, so there is nothing left to replace.
  EXPECT_EQ(IdListReplace(2, 23, "X", &list), -1);
  EXPECT_EQ(IdListReplace(1, 2, "X", nullptr), -1);
}

TEST(IdList, CopyAndClear) {
  IdList source = Named(kIdListNamed, {{1, "One"}});
  IdList copy;
  // A copy takes over the kind of its source, unlike IdListConvert. A null source leaves an empty
  // list of ids, and clearing a named list also turns it into the ids kind with only its header of
  // 4 bytes.
  IdListCopy(&copy, &source);
  EXPECT_EQ(copy.size(), source.size());
  EXPECT_EQ(std::memcmp(copy.data(), source.data(), copy.size()), 0);
  IdListCopy(&copy, nullptr);
  EXPECT_EQ(copy.kind(), kIdListIds);
  EXPECT_EQ(copy.count(), 0);
  IdListClear(&source);
  EXPECT_EQ(source.kind(), kIdListIds);
  EXPECT_EQ(source.size(), 4u);
}

TEST(IdList, OutsideBlocksAreCheckedBeforeTheyAreRead) {
  struct Case {
    std::vector<std::uint8_t> block;
    int result;
  } cases[] = {
      {{0, 0, 2, 0, 1, 0, 0, 0, 2, 0, 0, 0}, 0},
      {{0, 0, 2, 0, 1, 0, 0, 0, 2, 0, 0, 0, 99, 99}, 0},  // room to spare is fine
      {{0, 0, 3, 0, 1, 0, 0, 0, 2, 0, 0, 0}, -1},         // count larger than the block
      {{0, 1, 1, 0, 1, 0, 0, 0}, -1},                     // a named entry needs 46 bytes
      {{0, 3, 0, 0}, -1},                                 // unknown kind
      {{0, 0, 0}, -1},                                    // no whole header
      {{0, 0, 0, 0}, 0},
  };
  for (std::size_t i = 0; i < std::size(cases); ++i) {
    IdList list;
    // The list holds an id beforehand, so that a refused block can be seen to leave the old
    // contents untouched.
    IdListAdd(77, nullptr, &list);
    const auto& c = cases[i];
    EXPECT_EQ(IdListFromBlock(c.block.data(), c.block.size(), &list), c.result) << "row " << i + 1;
    if (c.result != 0) {
      EXPECT_EQ(Ids(list), std::vector<std::uint32_t>{77}) << "row " << i + 1;
    }
  }
  IdList list;
  const std::uint8_t good[] = {0, 0, 2, 0, 1, 0, 0, 0, 2, 0, 0, 0, 99};
  // Two ids need 4 + 2 * 4 = 12 bytes. The thirteenth byte is accepted but not kept in the list.
  ASSERT_EQ(IdListFromBlock(good, sizeof good, &list), 0);
  EXPECT_EQ(list.size(), 12u);
  EXPECT_EQ(Ids(list), (std::vector<std::uint32_t>{1, 2}));
}

TEST(IdList, NamesFromOutsideNeedNoTerminator) {
  std::uint8_t block[50] = {0, 1, 1, 0, 5, 0, 0, 0};
  // All 36 bytes are used and no zero follows, so reading has to stop at the end of the field.
  // Such a name is one character longer than IdListAdd would store.
  std::memset(block + 8, 'N', 36);  // a name that fills its field
  IdList list;
  ASSERT_EQ(IdListFromBlock(block, sizeof block, &list), 0);
  EXPECT_EQ(IdListName(5, &list), std::string(36, 'N'));
}

TEST(IdList, WriteBlockKeepsToItsRoom) {
  IdList list;
  for (std::uint32_t id = 1; id <= 12; ++id) IdListAdd(id, nullptr, &list);
  std::uint8_t room[44];
  std::memset(room, 0xAA, sizeof room);
  // Twelve ids need 52 bytes. With 40 the list is cut to nine whole entries, and the count in the
  // written header is 9 as well, so the block stays consistent.
  EXPECT_EQ(IdListWriteBlock(list, room, 40), 9);  // (40 - 4) / 4
  EXPECT_EQ(room[2], 9);
  EXPECT_EQ(room[36], 9);  // the ninth id
  // The buffer is 4 bytes larger than the room stated; these bytes show that nothing is written
  // past it.
  for (int i = 40; i < 44; ++i) EXPECT_EQ(room[i], 0xAA) << "byte " << i;

  IdList small;
  IdListAdd(6, nullptr, &small);
  // One id ends at byte 8, and the rest of the stated room is cleared, so nothing of the earlier
  // nine entries remains.
  EXPECT_EQ(IdListWriteBlock(small, room, 40), 1);
  for (int i = 8; i < 40; ++i) EXPECT_EQ(room[i], 0) << "byte " << i;
  // Three bytes cannot hold even the header, so nothing can be written and the result is -1, not a
  // count of 0.
  EXPECT_EQ(IdListWriteBlock(small, room, 3), -1);
}

}  // namespace
}  // namespace quince
