// The keyword table and its lookups.
#include "pages/keywords.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <iterator>

namespace quince {
namespace {

// Turns a keyword id into its word by binary search in one constant table, whose order is checked
// while compiling. KeywordText and KeywordCopy both go through KeywordWord, which reports an id
// without an entry as a view whose data pointer is null; both then use the text from
// UnsupportedText instead. They differ in where the result goes: a new string, or a buffer of the
// caller's that may cut it. Nothing is changed between calls, so they may come in any order.
struct KeywordEntry {
  KeywordId id;
  // Points at a string literal, so a view of it stays valid for the whole run.
  const char* word;
};

// Sorted by id; numbers between the listed ids name nothing.
constexpr KeywordEntry kKeywords[] = {
    {kwDefaultTitle, "QuinceWeb 1.0 "},
    {kwTimeStamp, "TimeStamp"},
    {kwStartTime, "StartTime"},
    {kwEndTime, "EndTime"},
    {kwViewType, "ViewType"},
    {kwOrigViewType, "OrigViewType"},
    {kwAction, "Action"},
    {kwLookup, "Lookup"},
    {kwAdd, "Add"},
    {kwDelete, "Delete"},
    {kwSave, "Save"},
    {kwCancel, "Cancel"},
    {kwOk, "Ok"},
    {kwNoteID, "NoteID"},
    {kwNoLinks, "NoLinks"},
    {kwNoIcons, "NoIcons"},
    {kwBGCOLOR, "BGCOLOR"},
    {kwFGCOLOR, "FGCOLOR"},
    {kwFeature, "Feature"},
    {kwType, "Type"},
    {kwRepetition, "Repetition"},
    {kwReminder, "Reminder"},
    {kwGroup, "Group"},
    {kwMemo, "Memo"},
    {kwWho, "Who"},
    {kwWhat, "What"},
    {kwWhere, "Where"},
    {kwStartTimeDate, "StartTimeDate"},
    {kwEndTimeDate, "EndTimeDate"},
    {kwAlarmTimeDate, "AlarmTimeDate"},
    {kwNoteType, "NoteType"},
    {kwAnyNote, "AnyNote"},
    {kwNotation, "Notation"},
    {kwMeeting, "Meeting"},
    {kwAppointment, "Appointment"},
    {kwPhoneCall, "PhoneCall"},
    {kwRunProg, "RunProg"},
    {kwTodo, "Todo"},
    {kwNoteTypeSave, "NoteTypeSave"},
    {kwMemoText, "MemoText"},
    {kwNoteIDField, "NoteID"},
    {kwRepeatType, "RepeatType"},
    {kwRepeatForever, "RepeatForever"},
    {kwRepeatNone, "RepeatNone"},
    {kwRepeatUntil, "RepeatUntil"},
    {kwRepeatUntilText, "RepeatUntilText"},
    {kwRepeatPeriod, "RepeatPeriod"},
    {kwRepeatDaily, "RepeatDaily"},
    {kwRepeatWeekly, "RepeatWeekly"},
    {kwRepeatMonthly, "RepeatMonthly"},
    {kwRepeatYearly, "RepeatYearly"},
    {kwRepeatCertainMonthly, "RepeatCertainMonthly"},
    {kwRepeatCertainYearly, "RepeatCertainYearly"},
    {kwRepeatMonthOption, "RepeatMonthOption"},
    {kwMonthWeek, "MonthWeek"},
    {kwMFirst, "MFirst"},
    {kwMSecond, "MSecond"},
    {kwMThird, "MThird"},
    {kwMonthlyFourth, "MonthlyFourth"},
    {kwMFifth, "MFifth"},
    {kwMLast, "MLast"},
    {kwMonthDay, "MonthDay"},
    {kwMMon, "MMon"},
    {kwMTues, "MTues"},
    {kwMWed, "MWed"},
    {kwMThurs, "MThurs"},
    {kwMFri, "MFri"},
    {kwMSat, "MSat"},
    {kwMSun, "MSun"},
    {kwYOption, "YOption"},
    {kwYearlyWeek, "YearlyWeek"},
    {kwYFirst, "YFirst"},
    {kwYSecond, "YSecond"},
    {kwYearlyThird, "YearlyThird"},
    {kwYFourth, "YFourth"},
    {kwYFifth, "YFifth"},
    {kwYLast, "YLast"},
    {kwYDay, "YDay"},
    {kwYMon, "YMon"},
    {kwYTues, "YTues"},
    {kwYWed, "YWed"},
    {kwYThurs, "YThurs"},
    {kwYFri, "YFri"},
    {kwYSat, "YSat"},
    {kwYSun, "YSun"},
    {kwPeriodcally, "Periodcally"},
    {kwRepeatText, "RepeatText"},
    {kwSoManyText, "SoManyText"},
    {kwDisplayNext, "DisplayNext"},
    {kwZap, "Zap"},
    {kwRepeatSave, "RepeatSave"},
    {kwReminderStyle, "ReminderStyle"},
    {kwDetail, "Detail"},
    {kwSummary, "Summary"},
    {kwChimeOnly, "ChimeOnly"},
    {kwPrivate, "Private"},
    {kwReminderNone, "ReminderNone"},
    {kwReminderStyleSave, "ReminderStyleSave"},
    {kwNoHeaders, "NoHeaders"},
    {kwDayView, "DayView"},
    {kwWeekView, "WeekView"},
    {kwMonthView, "MonthView"},
    {kwPhoneView, "PhoneView"},
    {kwTodoView, "TodoView"},
    {kwTodayView, "TodayView"},
    {kwLookupView, "LookupView"},
    {kwNoteView, "NoteView"},
    {kwDirection, "Direction"},
    {kwDirectionForward, "DirectionForward"},
    {kwDirectionBackward, "DirectionBackward"},
    {kwDirectionCurrent, "DirectionCurrent"},
    {kwLookupStartTime, "LookupStartTime"},
    {kwLookupEndTime, "LookupEndTime"},
    {kwViewSave, "ViewSave"},
    {kwGroupList, "GroupList"},
    {kwGroupName, "GroupName"},
    {kwGroupSave, "GroupSave"},
    {kwGroupOK, "GroupOK"},
    {kwStatus, "Status"},
    {kwCompleted, "Completed"},
    {kwOpen, "Open"},
    {kwStatusColumn, "Status"},
    {kwStart, "Start"},
    {kwStartDate, "Start Date"},
    {kwEnd, "End"},
    {kwEndDate, "End Date"},
    {kwMemoColumn, "Memo"},
    {kwRepeat, "Repeat"},
    {kwTypeColumn, "Type"},
    {kwDescription, "Description"},
    {kwAddress, "Address"},
    {kwDefer, "Defer"},
    {kwPriority, "Priority"},
    {kwDesc3, "Desc3"},
    {kwListType, "ListType"},
    {kwPeople, "People"},
    {kwPeopleList, "PeopleList"},
    {kwPeopleRequest, "PeopleRequest"},
    {kwPeopleSave, "PeopleSave"},
    {kwPeopleNew, "PeopleNew"},
    {kwPlaces, "Places"},
    {kwPlacesList, "PlacesList"},
    {kwPlacesRequest, "PlacesRequest"},
    {kwThings, "Things"},
    {kwThingsList, "ThingsList"},
    {kwThingsRequest, "ThingsRequest"},
    {kwPrivacy, "Privacy"},
    {kwHIDECol, "HIDECol"},
    {kwHideType, "HideType"},
    {kwHideStatus, "HideStatus"},
    {kwHideRepeat, "HideRepeat"},
    {kwHideMemo, "HideMemo"},
    {kwHideTodo, "HideTodo"},
    {kwShowLegend, "ShowLegend"},
    {kwProductLine, "QuinceWeb Version 1.0"},};

// Compares each entry with the one before it. The test is >=, so a repeated id fails as well as a
// falling one: 4109 then 4111 passes, 4111 then 4111 does not.
constexpr bool SortedById() {
  for (std::size_t i = 1; i < std::size(kKeywords); ++i)
    if (kKeywords[i - 1].id >= kKeywords[i].id) return false;
  return true;
}
// The binary search in KeywordWord relies on this order; an entry put in the wrong place stops the
// build instead of making lookups miss.
static_assert(SortedById(), "the keyword table must stay sorted by id");

// The longest result fits in the 32 bytes: 15 characters of fixed text, up to 11 for a 32-bit
// number with its sign, and the NUL make 27.
std::string UnsupportedText(KeywordId id) {
  char text[32];
  std::snprintf(text, sizeof text, "Unsupported ID %i", static_cast<int>(id));
  return text;
}

}  // namespace

// Finds the first entry whose id is not below the wanted one, then checks that it is the same id.
// For 4110 the search stops at 4111, which differs, so the empty view comes back.
std::string_view KeywordWord(KeywordId id) {
  const auto* end = std::end(kKeywords);
  const auto* found = std::lower_bound(
      std::begin(kKeywords), end, id,
      [](const KeywordEntry& entry, KeywordId wanted) { return entry.id < wanted; });
  // The end test must come first, since an id above the last entry leaves found at end, where
  // there is no entry to read.
  if (found == end || found->id != id) return {};
  return found->word;
}

std::size_t KeywordCopy(char* buffer, std::size_t size, KeywordId id) {
  // With size 0 the size - 1 below would wrap round to a huge length.
  if (buffer == nullptr || size == 0) return 0;
  std::string_view word = KeywordWord(id);
  // Declared outside the branch because word may become a view of it and is still read by the
  // memcpy.
  std::string unsupported;
  if (word.data() == nullptr) {
    unsupported = UnsupportedText(id);
    word = unsupported;
  }
  // One byte is kept back for the NUL. With size 8, "TimeStamp" is cut to "TimeSta" and 7 is
  // returned, so the result alone does not tell that a cut was made.
  const std::size_t length = std::min(word.size(), size - 1);
  std::memcpy(buffer, word.data(), length);
  // At least one byte remains here, so the buffer always ends in a NUL; "Add" in 16 bytes is
  // followed by 13 of them.
  std::memset(buffer + length, 0, size - length);
  return length;
}

std::string KeywordText(KeywordId id) {
  std::string_view word = KeywordWord(id);
  // A null data pointer, not an empty length, marks a missing id; kwTimeStamp gives "TimeStamp",
  // 4110 gives "Unsupported ID 4110".
  if (word.data() == nullptr) return UnsupportedText(id);
  return std::string(word);
}

}  // namespace quince
