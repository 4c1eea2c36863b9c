// The two 16-bit flag words that steer a summary line.
#pragma once

#include <cstdint>

namespace quince {

// Line flags (first word).
inline constexpr std::uint16_t kLineLabelAsIs = 0x0001;      // label untrimmed, two blanks
inline constexpr std::uint16_t kLineNoLabel = 0x0002;        // no type label; no blank after times
inline constexpr std::uint16_t kLineNoDetailsText = 0x0004;  // "(No details available.)"
inline constexpr std::uint16_t kLineStart = 0x0008;          // start-time column
inline constexpr std::uint16_t kLineEnd = 0x0010;            // end-time column
inline constexpr std::uint16_t kLineAlarm = 0x0020;          // status column: alarm set
inline constexpr std::uint16_t kLineDeferred = 0x0040;       // status column: deferred
inline constexpr std::uint16_t kLinePriority = 0x0080;       // priority column
inline constexpr std::uint16_t kLineCompleted = 0x0100;      // status: completed, cancelled
inline constexpr std::uint16_t kLineMemo = 0x0200;           // memo column
inline constexpr std::uint16_t kLineMarkerSet1 = 0x0400;
inline constexpr std::uint16_t kLineMarkerSet2 = 0x0800;
inline constexpr std::uint16_t kLineShortForms = 0x1000;     // type tag, "Acpt "/"Rtrn "
inline constexpr std::uint16_t kLineJoinDetails = 0x2000;    // who, where and what
inline constexpr std::uint16_t kLineRepeat = 0x4000;         // repetition column
inline constexpr std::uint16_t kLineCutAtBlank = 0x8000;     // cut details at a blank

// Line flags2 (second word).
inline constexpr std::uint16_t kLine2OwnerTag = 0x0001;
inline constexpr std::uint16_t kLine2Initials = 0x0002;
inline constexpr std::uint16_t kLine2NoOwnTag = 0x0004;      // none for nobody or the user
inline constexpr std::uint16_t kLine2BracketNames = 0x0008;  // "[" names of the view count
inline constexpr std::uint16_t kLine2NoBrackets = 0x0010;
inline constexpr std::uint16_t kLine2CommentMore = 0x0040;
inline constexpr std::uint16_t kLine2MultiLine = 0x0080;
inline constexpr std::uint16_t kLine2Snoozing = 0x0100;      // status column with "Z"
inline constexpr std::uint16_t kLine2Comment = 0x0200;       // comment tail
inline constexpr std::uint16_t kLine2Tentative = 0x0400;     // status column with "?"
inline constexpr std::uint16_t kLine2NoHandled = 0x0800;     // no accepted/returned note
inline constexpr std::uint16_t kLine2Tabs = 0x1000;          // tab-separated columns
inline constexpr std::uint16_t kLine2BlankBeforeStart = 0x2000;
inline constexpr std::uint16_t kLine2HideShared = 0x4000;    // sharing modes hide details
inline constexpr std::uint16_t kLine2Times = 0x8000;         // times column

}  // namespace quince
