// The keyword table: words by id, the gaps between blocks, the bounded copy.
#include <gtest/gtest.h>

#include <cstring>

#include "pages/keywords.h"

namespace quince {
namespace {

// Checks the table that turns numeric ids into words. KeywordText gives the word or, for an
// unlisted id, a message with the number, while KeywordWord gives an empty result for such an id.
// KeywordCopy puts the text into a caller's buffer and returns the length copied, without the
// terminator.
TEST(Keywords, WordsAtTheEdgesOfEveryBlock) {
  struct Case {
    KeywordId id;
    const char* word;
  } cases[] = {
      {4097, "QuinceWeb 1.0 "},  // the trailing blank belongs to the title
      {4098, "TimeStamp"},       {4109, "Ok"},           {4111, "NoteID"},
      {4121, "Memo"},            {4196, "Who"},          {4210, "NoteTypeSave"},
      {4216, "MemoText"},        {4246, "NoteID"},       {4296, "RepeatType"},
      {4321, "MonthlyFourth"},   {4350, "YearlyThird"},  {4366, "Periodcally"},
      {4395, "RepeatSave"},      {4396, "ReminderStyle"}, {4495, "ReminderStyleSave"},
      {4596, "NoHeaders"},       {4696, "DayView"},      {4746, "ViewSave"},
      {4796, "GroupList"},       {4895, "GroupOK"},      {4898, "Open"},
      {5096, "Status"},          {5098, "Start Date"},   {5108, "Desc3"},
      {5996, "ListType"},        {6100, "PeopleNew"},    {6396, "Privacy"},
      {7096, "HIDECol"},         {7101, "HideTodo"},     {7196, "ShowLegend"},
      {8096, "QuinceWeb Version 1.0"},
  };
  for (const Case& c : cases) EXPECT_EQ(KeywordText(c.id), c.word) << "id " << c.id;
  // Two ids may share one word, so a word does not lead back to a single id.
  EXPECT_EQ(KeywordText(kwStatus), KeywordText(kwStatusColumn));
  EXPECT_NE(kwStatus, kwStatusColumn);
}

TEST(Keywords, NumbersBetweenTheListedIdsNameNothing) {
  // Mostly direct neighbours of listed ids, such as 4110 between 4109 and 4111.
  for (KeywordId id : {4096, 4110, 4122, 4195, 4211, 4215, 4247, 4301, 4747, 5109, 7102,
                       8095, 8097, -1, 0}) {
    EXPECT_EQ(KeywordText(id), "Unsupported ID " + std::to_string(id));
    EXPECT_TRUE(KeywordWord(id).empty()) << id;
  }
}

TEST(Keywords, CopyPadsAndCuts) {
  char buffer[16];
  // The filler shows that the zeros behind the word come from the copy.
  std::memset(buffer, 'x', sizeof buffer);
  EXPECT_EQ(KeywordCopy(buffer, sizeof buffer, kwViewType), 8u);
  EXPECT_STREQ(buffer, "ViewType");
  for (std::size_t i = 8; i < sizeof buffer; ++i) EXPECT_EQ(buffer[i], '\0') << i;

  // Five bytes hold four characters and the terminator.
  EXPECT_EQ(KeywordCopy(buffer, 5, kwTimeStamp), 4u);
  EXPECT_STREQ(buffer, "Time");

  // The message is cut as well: 15 characters fit, which drops the number.
  EXPECT_EQ(KeywordCopy(buffer, sizeof buffer, 4110), 15u);
  EXPECT_STREQ(buffer, "Unsupported ID ");
  EXPECT_EQ(KeywordCopy(nullptr, 10, kwViewType), 0u);
}

}  // namespace
}  // namespace quince
