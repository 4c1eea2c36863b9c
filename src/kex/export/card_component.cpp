// One phone-book entry as one vCard (3.0): FN the who text, N the name's parts, a TEL or an
// EMAIL for each number or address of the what text, the where text as EMAIL or ORG, the
// address (the comment) as the street of ADR, a line a part. A whole note carries what
// those do not bring back as it was (calendar_fields.h).
#include <string>
#include <vector>

#include "kex/export/calendar_export.h"
#include "kex/export/calendar_fields.h"
#include "kex/export/calendar_lines.h"

namespace quince::kex {
namespace {

constexpr const char kHiddenText[] = "(No details available.)";

// The numbers and addresses of a list "555-0101, ann@example.org", each without blanks
// around it.
std::vector<std::string> SplitList(const std::string& text) {
  std::vector<std::string> parts;
  std::size_t at = 0;
  while (at <= text.size()) {
    std::size_t comma = text.find(',', at);
    if (comma == std::string::npos) comma = text.size();
    std::string part = text.substr(at, comma - at);
    while (!part.empty() && part.front() == ' ') part.erase(part.begin());
    while (!part.empty() && part.back() == ' ') part.pop_back();
    if (!part.empty()) parts.push_back(part);
    at = comma + 1;
  }
  return parts;
}

bool IsMailAddress(const std::string& text) { return text.find('@') != std::string::npos; }

}  // namespace

std::string NoteCardText(const NoteRecord& note, const CalendarExport& options) {
  if (!IsPhoneBookEntry(note)) return {};
  const bool visible = options.allDetails || CanSeeDetails(note, options.user);
  if (!visible && options.leaveOutPrivate) return {};
  std::string out = "BEGIN:VCARD\r\nVERSION:3.0\r\n";
  AppendLine(&out, "UID:" + NoteUid(note.noteId, options.database));
  if (!visible) {
    AppendLine(&out, std::string("FN:") + kHiddenText);
    return out + "CLASS:PRIVATE\r\nEND:VCARD\r\n";
  }
  const std::string who = CleanText(FieldText(note.who));
  AppendLine(&out, "FN:" + EscapedText(who));
  // "Lee, Ann" is a family name and a given one.
  const std::size_t comma = who.find(", ");
  AppendLine(&out, comma == std::string::npos
                       ? "N:" + EscapedText(who) + ";;;;"
                       : "N:" + EscapedText(who.substr(0, comma)) + ";" +
                             EscapedText(who.substr(comma + 2)) + ";;;");
  const std::string what = CleanText(FieldText(note.what));
  std::string phones;  // what a reader makes of the TEL lines alone
  for (const std::string& part : SplitList(what)) {
    AppendLine(&out, (IsMailAddress(part) ? "EMAIL:" : "TEL:") + EscapedText(part));
    if (!IsMailAddress(part)) phones += (phones.empty() ? "" : ", ") + part;
  }
  const std::string where = CleanText(FieldText(note.where));
  if (IsMailAddress(where)) AppendLine(&out, "EMAIL:" + EscapedText(where));
  else if (!where.empty()) AppendLine(&out, "ORG:" + EscapedText(where));
  const std::string comment = CleanText(FieldText(note.comment));
  const std::string address = comment + CleanText(FieldText(note.commentMore));
  // The address is kept a line a part; the card's street takes it whole.
  if (!address.empty()) AppendLine(&out, "ADR:;;" + EscapedText(address) + ";;;;");
  if (options.wholeNotes) {
    if (phones != what) AppendText(&out, kCardWhatProperty, what);
    AppendText(&out, kCardWhereProperty, where);
    if (comment.size() != NaturalCommentLength(address))
      AppendLine(&out, std::string(kCommentSplitProperty) + ":" + std::to_string(comment.size()));
    const char* share = ClassOfShare(note.shareState);
    AppendLine(&out, std::string("CLASS:") + share);
    if (ShareOfClass(share) != note.shareState)
      AppendLine(&out, std::string(kShareProperty) + ":" + std::to_string(note.shareState));
    if (note.priority != -1)
      AppendLine(&out, std::string(kPriorityProperty) + ":" + std::to_string(note.priority));
    if (note.status != kStatusNew)
      AppendLine(&out, std::string(kStatusProperty) + ":" + CalendarStatusWord(note.status));
    const NoteNames names = options.namesOf ? options.namesOf(note) : NoteNames();
    AppendText(&out, kGroupProperty, names.group);
    AppendText(&out, kOwnerProperty, names.owner);
  }
  return out + "END:VCARD\r\n";
}

}  // namespace quince::kex
