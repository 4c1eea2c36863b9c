// NoteSummaryLine and NoteLineTail.
//
// The line is built left to right: status, repetition and memo markers, the times and
// priority columns, the start and end times, then the tail. Outside the tab form every
// column has a fixed width; in the tab form each ends with a tab instead, which the page
// body splits on.
#include "timetext/summary_line.h"

#include <algorithm>

#include "timetext/format_time.h"
#include "timetext/note_text.h"
#include "timetext/person_tag.h"
#include "timetext/utf8_text.h"

namespace quince {
namespace {

// Turns one note into a line of text under two flag words that switch its parts on and off.
// NoteSummaryLine writes the front columns, hands the width they leave to NoteLineTail and appends
// what comes back. The tail spends that width from left to right, so the details and comment get
// only what the tags and label leave. Widths count bytes, not characters. Nothing is kept here
// between calls.
constexpr std::size_t kTimesColumnWidth = 12;
constexpr std::size_t kPriorityColumnWidth = 6;
constexpr std::string_view kLateStart = "->->";  // began before the period / goes on after it
constexpr std::string_view kNoStart = "----";

// Set 2 wins when both flags are given.
int MarkerSet(std::uint16_t flags) {
  if (flags & kLineMarkerSet2) return 2;
  if (flags & kLineMarkerSet1) return 1;
  return 0;
}

// Picks the marker of the set: {set 0, set 1, set 2}.
char Pick(int set, char set0, char set1, char set2) {
  return set == 1 ? set1 : set == 2 ? set2 : set0;
}

void EndInBlank(std::string* line) {
  if (line->empty() || line->back() != ' ') *line += ' ';
}

// A time column outside the tab form: padded or cut to the time width, when there is one.
void AppendTimeColumn(std::string* line, std::string text, int timeWidth) {
  if (timeWidth > 0) text.resize(static_cast<std::size_t>(timeWidth), ' ');
  *line += text;
}

// Unless line breaks are allowed, each becomes ", ", with "\r\n" counted as one: "a\r\nb\nc" gives
// "a, b, c".
std::string CommentText(const NoteRecord& note, std::uint16_t flags2) {
  std::string text(FieldText(note.comment));
  if (flags2 & kLine2CommentMore) text += FieldText(note.commentMore);
  if (flags2 & kLine2MultiLine) return text;
  std::string joined;
  joined.reserve(text.size());
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (text[i] == '\r' || text[i] == '\n') {
      if (text[i] == '\r' && i + 1 < text.size() && text[i + 1] == '\n') ++i;
      joined += ", ";
    } else {
      joined += text[i];
    }
  }
  return joined;
}

// Whether flags2 0x4000 hides the details of another user's note from user.
bool DetailsHidden(const NoteRecord& note, std::uint16_t flags2, std::uint32_t user) {
  if (!(flags2 & kLine2HideShared) || note.ownerId == 0 || note.ownerId == user) return false;
  // From here on the note belongs to someone else, and a mode that neither test below lets through
  // hides the details.
  const std::uint16_t mode = note.shareState & kShareModeMask;
  if (mode == kShareDetails) return false;
  if (mode == kShareDetailsToHandler && user == note.handledBy) return false;
  return true;
}

}  // namespace

char StatusMarker(const NoteRecord& note, std::uint16_t flags, std::uint16_t flags2) {
  const int set = MarkerSet(flags);
  char marker = ' ';
  if ((flags2 & kLine2Tentative) && note.status == kStatusTentative) marker = '?';
  if ((flags & kLineAlarm) && note.status == kStatusAlarmSet)
    marker = Pick(set, kMarkerAlarm, '@', kMarkerAlarm);
  if ((flags & kLineDeferred) && note.status == kStatusDeferred) marker = '!';
  if ((flags & kLineCompleted) && note.status == kStatusCompleted)
    marker = Pick(set, kMarkerCompleted, '#', '\x9E');
  if ((flags & kLineCompleted) && note.status == kStatusCancelled) marker = 'x';
  if ((flags2 & kLine2Snoozing) && note.status == kStatusSnoozing) marker = 'Z';
  return marker;
}

char RepeatMarker(const NoteRecord& note, std::uint16_t flags) {
  const int set = MarkerSet(flags);
  char marker = ' ';
  if (HasRepeatRule(note)) marker = Pick(set, kMarkerRepeatFirst, '=', kMarkerRepeatFirst);
  // Tested last, so a note that meets both conditions shows the later marker.
  if (IsRepeatOccurrence(note)) marker = Pick(set, kMarkerRepeatLater, '+', kMarkerRepeatLater);
  return marker;
}

char MemoMarker(const NoteRecord& note, std::uint16_t flags) {
  if (note.memoId == 0) return ' ';
  return Pick(MarkerSet(flags), kMarkerMemo, 'P', kMarkerMemo);
}

std::string NoteSummaryLine(const NoteRecord& note, int width, std::uint16_t flags,
                            std::uint16_t flags2, std::uint32_t user, int timeWidth,
                            std::uint16_t timeFlags, TimeValue periodStart,
                            TimeValue periodEnd) {
  const bool tabs = (flags2 & kLine2Tabs) != 0;
  std::string line;
  line.reserve(160);

  // One such flag is enough to reserve both characters, even for a blank marker, so that notes
  // with and without a status line up.
  if ((flags & (kLineAlarm | kLineDeferred | kLineCompleted)) ||
      (flags2 & (kLine2Snoozing | kLine2Tentative))) {
    line += StatusMarker(note, flags, flags2);
    line += ' ';
  }
  if (flags & kLineRepeat) {
    line += RepeatMarker(note, flags);
    line += ' ';
  }
  if (flags & kLineMemo) {
    line += MemoMarker(note, flags);
    line += ' ';
  }

  if (flags2 & kLine2Times) {
    std::string column;
    if (note.timesCount != 0)
      column = "[" + std::to_string(note.timesCount) +
               (note.timesCount == 1 ? " time]" : " times]");
    // "[3 times]" is 9 characters and is padded to 12, but takes just one blank when a tab or the
    // priority column follows.
    if (tabs || (flags & kLinePriority)) column += ' ';
    else column.resize(kTimesColumnWidth, ' ');
    line += column;
  }
  if (flags & kLinePriority) {
    std::string column;
    if (note.priority >= 0) column = "(" + std::to_string(note.priority) + ")";
    if (!tabs) column.resize(kPriorityColumnWidth, ' ');
    line += column;
  }
  // Markers, times and priority share the first tab column. Later columns that are switched off
  // still write their tab, so the page body finds each field at the same position.
  if (tabs) line += '\t';

  const TimeUnit unit = NoteUnit(note);
  const bool startShown = (flags & kLineStart) != 0;
  // A start before the page shows "->->" if it is a valid time and "----" if it lies below
  // EarliestTime, as 0 does.
  if (startShown) {
    std::string text;
    if (note.startTime < periodStart)
      text = note.startTime >= EarliestTime ? kLateStart : kNoStart;
    else
      text = FormatTime(unit, note.startTime, timeFlags);
    if (tabs) {
      if ((flags2 & kLine2BlankBeforeStart) && !text.empty() && text[0] == ' ') line += ' ';
      line += text;
      line += '\t';
    } else {
      AppendTimeColumn(&line, std::move(text), timeWidth);
    }
  } else if (tabs) {
    line += '\t';
  }

  if (flags & kLineEnd) {
    // An end that is not after the start is left blank when the start is shown. The blanks take
    // the place of "to " and the time column, so the tail begins where it does on other lines. A
    // negative timeWidth must become 0 before the cast, or it would turn into a huge count.
    if (note.endTime <= note.startTime && startShown) {
      if (tabs) {
        line += '\t';
      } else {
        EndInBlank(&line);
        line += "   ";  // stands for "to "
        line.append(static_cast<std::size_t>(std::max(timeWidth, 0)), ' ');
      }
    } else {
      if (startShown && !tabs) {
        EndInBlank(&line);
        line += "to ";
      }
      std::string text = note.endTime > periodEnd ? std::string(kLateStart)
                                                  : FormatTime(unit, note.endTime, timeFlags);
      if (tabs) {
        line += text;
        line += '\t';
      } else {
        AppendTimeColumn(&line, std::move(text), timeWidth);
      }
    }
  } else if (tabs) {
    line += '\t';
  }

  if (!(flags & kLineNoLabel) && !tabs) line += ' ';
  // The front columns are not cut, so the width passed on can be zero or negative; the tail is
  // then empty.
  line += NoteLineTail(note, width - static_cast<int>(line.size()), flags, flags2, user);
  return line;
}

std::string NoteLineTail(const NoteRecord& note, int width, std::uint16_t flags,
                         std::uint16_t flags2, std::uint32_t user) {
  const bool tabs = (flags2 & kLine2Tabs) != 0;
  const bool shortForms = (flags & kLineShortForms) != 0;
  const int available = width - 1;
  int room = available;  // d: what is left after the tags
  std::string tail;

  if (flags2 & kLine2OwnerTag) {
    const std::string tag = PersonTag(note.ownerId, user, flags, flags2);
    if (!tag.empty() && width != 1 && available >= 0) {
      AppendBounded(&tail, tag, available);
      // The full tag length and two blanks are deducted: with 40 available, a 4-character tag
      // leaves 34. A tag that is too long makes room negative, which skips the handled note and
      // the label.
      room = available - static_cast<int>(tag.size()) - 2;
      if (room >= 0) tail += "  ";
    }
  }

  if ((note.shareState & (kShareAccepted | kShareReturned)) && !(flags2 & kLine2NoHandled) &&
      room > 0) {
    const std::string_view word =
        (note.shareState & kShareAccepted) ? (shortForms ? "Acpt " : "Accepted ")
                                           : (shortForms ? "Rtrn " : "Returned ");
    AppendBounded(&tail, word, room);
    room -= static_cast<int>(word.size());
    // The handler is named even when it is the user.
    const auto handlerFlags2 =
        static_cast<std::uint16_t>((flags2 | kLine2OwnerTag) & ~kLine2NoOwnTag);
    const std::string by = PersonTag(note.handledBy, user, flags, handlerFlags2);
    if (!by.empty() && room > 3) {
      tail += "by ";
      AppendBounded(&tail, by, room - 3);
      // The 4 covers "by " and the closing blank. From a room of 34, "Accepted " leaves 25 and a
      // 4-character name leaves 17.
      room -= static_cast<int>(by.size()) + 4;
      if (room >= 0) tail += ' ';
    }
  }

  if ((flags & kLineNoLabel) || room < 2) {
    if (tabs) tail += '\t';
  } else {
    // Keeps the trimming below inside the label, so the blanks after the tags survive.
    const std::size_t labelAt = tail.size();
    AppendBounded(&tail, shortForms ? NoteTypeTag(note) : NoteTypeLabel(note), room);
    if (tabs) {
      tail += '\t';
    } else if (!(flags & kLineLabelAsIs)) {
      while (tail.size() > labelAt && tail.back() == ' ') tail.pop_back();
      tail += "  ";
    }
  }

  const bool hidden = DetailsHidden(note, flags2, user);
  // Measured from the tail itself, since the tab or blanks after the label were not deducted from
  // room.
  const int detailRoom = available - static_cast<int>(tail.size());
  if (detailRoom > 0) {
    std::string text;
    if (hidden) {
      const bool emptyByMode = (note.shareState & kShareModeMask) == kShareEmptyDetails;
      if (!emptyByMode && (flags & kLineNoDetailsText)) text = kNoDetailsText;
    } else {
      text = NoteDetailText(note, detailRoom, flags, flags2);
      if (text.empty() && (flags & kLineNoDetailsText)) text = kNoDetailsText;
    }
    AppendBounded(&tail, text, detailRoom);
  }

  const int commentRoom = available - static_cast<int>(tail.size());
  // Two characters are set aside for the separator, even where it is a single tab or line break.
  // An empty comment still gets its separator.
  if ((flags2 & kLine2Comment) && !hidden && commentRoom > 3) {
    tail += tabs ? "\t" : (flags2 & kLine2MultiLine) ? "\n" : ": ";
    AppendBounded(&tail, CommentText(note, flags2), commentRoom - 2);
  }

  // Tabs and blanks were added without a check, so the limit is enforced here. The cut does not
  // split a character: with 10 bytes available and a two-byte character at offsets 9 and 10, the
  // tail ends after 9 bytes.
  if (tail.size() > static_cast<std::size_t>(std::max(available, 0)))
    tail.resize(Utf8CutLength(tail, static_cast<std::size_t>(std::max(available, 0))));
  return tail;
}

}  // namespace quince
