// Keyword ids and their words. Every parameter name, value word, column heading and the
// footer's product line is named by a KeywordId; KeywordText turns the id into the word.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace quince {

using KeywordId = std::int32_t;

// Equal to kwDefaultTitle, the first entry of the table. The range up to kLastKeywordId has gaps,
// so an id between the two bounds may still have no word.
inline constexpr KeywordId kFirstKeywordId = 4097;
// Equal to kwProductLine, the last entry of the table; an id added above that one would need this
// bound raised too.
inline constexpr KeywordId kLastKeywordId = 8096;

// The ids, named after their words. Words that occur under two ids ("NoteID", "Type",
// "Memo", "Status") are separate entries: the second names the note field or the column.
inline constexpr KeywordId kwDefaultTitle = 4097;
// An id declared here gets its word only from an entry in the table of keywords.cpp. The check
// there covers the order of the entries, not their completeness, so an id without one still
// compiles and KeywordText returns "Unsupported ID" and the number.
inline constexpr KeywordId kwTimeStamp = 4098;
inline constexpr KeywordId kwStartTime = 4099;
inline constexpr KeywordId kwEndTime = 4100;
inline constexpr KeywordId kwViewType = 4101;
inline constexpr KeywordId kwOrigViewType = 4102;
inline constexpr KeywordId kwAction = 4103;
inline constexpr KeywordId kwLookup = 4104;
inline constexpr KeywordId kwAdd = 4105;
inline constexpr KeywordId kwDelete = 4106;
inline constexpr KeywordId kwSave = 4107;
inline constexpr KeywordId kwCancel = 4108;
inline constexpr KeywordId kwOk = 4109;
// 4110 is skipped and names nothing. This id and kwNoteIDField both give "NoteID", so the word
// alone does not tell which of the two was meant.
inline constexpr KeywordId kwNoteID = 4111;
inline constexpr KeywordId kwNoLinks = 4112;
inline constexpr KeywordId kwNoIcons = 4113;
inline constexpr KeywordId kwBGCOLOR = 4114;
inline constexpr KeywordId kwFGCOLOR = 4115;
inline constexpr KeywordId kwFeature = 4116;
inline constexpr KeywordId kwType = 4117;
inline constexpr KeywordId kwRepetition = 4118;
inline constexpr KeywordId kwReminder = 4119;
inline constexpr KeywordId kwGroup = 4120;
inline constexpr KeywordId kwMemo = 4121;
// The numbering jumps here from 4121 to 4196. Gaps like this one cost nothing in the lookup, which
// searches the entries and does not index by id.
inline constexpr KeywordId kwWho = 4196;
inline constexpr KeywordId kwWhat = 4197;
inline constexpr KeywordId kwWhere = 4198;
inline constexpr KeywordId kwStartTimeDate = 4199;
inline constexpr KeywordId kwEndTimeDate = 4200;
inline constexpr KeywordId kwAlarmTimeDate = 4201;
inline constexpr KeywordId kwNoteType = 4202;
inline constexpr KeywordId kwAnyNote = 4203;
inline constexpr KeywordId kwNotation = 4204;
inline constexpr KeywordId kwMeeting = 4205;
inline constexpr KeywordId kwAppointment = 4206;
inline constexpr KeywordId kwPhoneCall = 4207;
inline constexpr KeywordId kwRunProg = 4208;
inline constexpr KeywordId kwTodo = 4209;
inline constexpr KeywordId kwNoteTypeSave = 4210;
inline constexpr KeywordId kwMemoText = 4216;
// Gives the same word as kwNoteID, 4111, under a number of its own.
inline constexpr KeywordId kwNoteIDField = 4246;
inline constexpr KeywordId kwRepeatType = 4296;
inline constexpr KeywordId kwRepeatForever = 4297;
// The word is "RepeatNone" with its prefix, which keeps it apart from "ReminderNone" of
// kwReminderNone.
inline constexpr KeywordId kwRepeatNone = 4298;
inline constexpr KeywordId kwRepeatUntil = 4299;
inline constexpr KeywordId kwRepeatUntilText = 4300;
inline constexpr KeywordId kwRepeatPeriod = 4306;
inline constexpr KeywordId kwRepeatDaily = 4307;
inline constexpr KeywordId kwRepeatWeekly = 4308;
inline constexpr KeywordId kwRepeatMonthly = 4309;
inline constexpr KeywordId kwRepeatYearly = 4310;
inline constexpr KeywordId kwRepeatCertainMonthly = 4311;
inline constexpr KeywordId kwRepeatCertainYearly = 4312;
// From here to kwMSun the ids run without a gap, 4316 to 4331, and the block from kwYOption
// repeats the same sequence 30 higher.
inline constexpr KeywordId kwRepeatMonthOption = 4316;
inline constexpr KeywordId kwMonthWeek = 4317;
inline constexpr KeywordId kwMFirst = 4318;
inline constexpr KeywordId kwMSecond = 4319;
inline constexpr KeywordId kwMThird = 4320;
// The word is "MonthlyFourth", unlike the short forms around it, so it cannot be built from a
// prefix and an ordinal; take it from the table.
inline constexpr KeywordId kwMonthlyFourth = 4321;
inline constexpr KeywordId kwMFifth = 4322;
inline constexpr KeywordId kwMLast = 4323;
inline constexpr KeywordId kwMonthDay = 4324;
// The weekdays run from Monday, 4325, to Sunday, 4331. A tm_wday counts from Sunday as 0, so it
// cannot simply be added to this id: Sunday would give Monday's.
inline constexpr KeywordId kwMMon = 4325;
inline constexpr KeywordId kwMTues = 4326;
inline constexpr KeywordId kwMWed = 4327;
inline constexpr KeywordId kwMThurs = 4328;
inline constexpr KeywordId kwMFri = 4329;
inline constexpr KeywordId kwMSat = 4330;
inline constexpr KeywordId kwMSun = 4331;
// Each id from here to kwYSun is its monthly counterpart plus 30: kwMFirst 4318 and kwYFirst 4348,
// kwMSun 4331 and kwYSun 4361. A number changed in one block breaks that match.
inline constexpr KeywordId kwYOption = 4346;
inline constexpr KeywordId kwYearlyWeek = 4347;
inline constexpr KeywordId kwYFirst = 4348;
inline constexpr KeywordId kwYSecond = 4349;
// As with kwMonthlyFourth, the word is the long form, "YearlyThird", while its neighbours are
// "YSecond" and "YFourth".
inline constexpr KeywordId kwYearlyThird = 4350;
inline constexpr KeywordId kwYFourth = 4351;
inline constexpr KeywordId kwYFifth = 4352;
inline constexpr KeywordId kwYLast = 4353;
inline constexpr KeywordId kwYDay = 4354;
inline constexpr KeywordId kwYMon = 4355;
inline constexpr KeywordId kwYTues = 4356;
inline constexpr KeywordId kwYWed = 4357;
inline constexpr KeywordId kwYThurs = 4358;
inline constexpr KeywordId kwYFri = 4359;
inline constexpr KeywordId kwYSat = 4360;
inline constexpr KeywordId kwYSun = 4361;
// The word has exactly the spelling of this name, and whatever compares or writes it must use the
// same letters.
inline constexpr KeywordId kwPeriodcally = 4366;
inline constexpr KeywordId kwRepeatText = 4367;
inline constexpr KeywordId kwSoManyText = 4368;
inline constexpr KeywordId kwDisplayNext = 4369;
inline constexpr KeywordId kwZap = 4370;
inline constexpr KeywordId kwRepeatSave = 4395;
inline constexpr KeywordId kwReminderStyle = 4396;
inline constexpr KeywordId kwDetail = 4397;
inline constexpr KeywordId kwSummary = 4398;
inline constexpr KeywordId kwChimeOnly = 4399;
inline constexpr KeywordId kwPrivate = 4400;
inline constexpr KeywordId kwReminderNone = 4401;
inline constexpr KeywordId kwReminderStyleSave = 4495;
inline constexpr KeywordId kwNoHeaders = 4596;
// The eight view words have consecutive ids, 4696 to 4703, with kwDirection following directly at
// 4704.
inline constexpr KeywordId kwDayView = 4696;
inline constexpr KeywordId kwWeekView = 4697;
inline constexpr KeywordId kwMonthView = 4698;
inline constexpr KeywordId kwPhoneView = 4699;
inline constexpr KeywordId kwTodoView = 4700;
inline constexpr KeywordId kwTodayView = 4701;
inline constexpr KeywordId kwLookupView = 4702;
inline constexpr KeywordId kwNoteView = 4703;
inline constexpr KeywordId kwDirection = 4704;
inline constexpr KeywordId kwDirectionForward = 4705;
inline constexpr KeywordId kwDirectionBackward = 4706;
inline constexpr KeywordId kwDirectionCurrent = 4707;
inline constexpr KeywordId kwLookupStartTime = 4708;
inline constexpr KeywordId kwLookupEndTime = 4709;
inline constexpr KeywordId kwViewSave = 4746;
inline constexpr KeywordId kwGroupList = 4796;
inline constexpr KeywordId kwGroupName = 4797;
inline constexpr KeywordId kwGroupSave = 4798;
inline constexpr KeywordId kwGroupOK = 4895;
inline constexpr KeywordId kwStatus = 4896;
inline constexpr KeywordId kwCompleted = 4897;
inline constexpr KeywordId kwOpen = 4898;
// Gives "Status", as kwStatus does at 4896; changing the word of one entry leaves the other as it
// was.
inline constexpr KeywordId kwStatusColumn = 5096;
inline constexpr KeywordId kwStart = 5097;
// The word is "Start Date" with a space, as kwEndDate is "End Date", so the word cannot be derived
// from the constant's name.
inline constexpr KeywordId kwStartDate = 5098;
inline constexpr KeywordId kwEnd = 5099;
inline constexpr KeywordId kwEndDate = 5100;
// Shares the word "Memo" with kwMemo, 4121.
inline constexpr KeywordId kwMemoColumn = 5101;
inline constexpr KeywordId kwRepeat = 5102;
// Shares the word "Type" with kwType, 4117.
inline constexpr KeywordId kwTypeColumn = 5103;
inline constexpr KeywordId kwDescription = 5104;
inline constexpr KeywordId kwAddress = 5105;
inline constexpr KeywordId kwDefer = 5106;
inline constexpr KeywordId kwPriority = 5107;
inline constexpr KeywordId kwDesc3 = 5108;
inline constexpr KeywordId kwListType = 5996;
inline constexpr KeywordId kwPeople = 6096;
inline constexpr KeywordId kwPeopleList = 6097;
inline constexpr KeywordId kwPeopleRequest = 6098;
inline constexpr KeywordId kwPeopleSave = 6099;
inline constexpr KeywordId kwPeopleNew = 6100;
inline constexpr KeywordId kwPlaces = 6196;
inline constexpr KeywordId kwPlacesList = 6197;
inline constexpr KeywordId kwPlacesRequest = 6198;
inline constexpr KeywordId kwThings = 6296;
inline constexpr KeywordId kwThingsList = 6297;
inline constexpr KeywordId kwThingsRequest = 6298;
inline constexpr KeywordId kwPrivacy = 6396;
// Starts a run of six consecutive ids, 7096 to 7101, the later five each naming one thing to hide.
inline constexpr KeywordId kwHIDECol = 7096;
inline constexpr KeywordId kwHideType = 7097;
inline constexpr KeywordId kwHideStatus = 7098;
inline constexpr KeywordId kwHideRepeat = 7099;
inline constexpr KeywordId kwHideMemo = 7100;
inline constexpr KeywordId kwHideTodo = 7101;
inline constexpr KeywordId kwShowLegend = 7196;
// The word is "QuinceWeb Version 1.0", a separate text from the "QuinceWeb 1.0 " of
// kwDefaultTitle, so a change of version has to be made in both entries.
inline constexpr KeywordId kwProductLine = 8096;

// The word of id, or nothing when the table has no such id.
std::string_view KeywordWord(KeywordId id);

// Copies the word of id (or "Unsupported ID <id>") into buffer, padding the rest of the
// buffer with NULs and cutting to size less one; returns the length of what it holds.
std::size_t KeywordCopy(char* buffer, std::size_t size, KeywordId id);

// The word of id as text, or "Unsupported ID <id>" for an id the table does not hold.
std::string KeywordText(KeywordId id);

}  // namespace quince
