// The body of every page that lists notes: one table whose caption names the view, the
// number of notes and the period, whose columns are those the listed notes carry, and
// whose rows are the entries of the published summary list. The footer follows it.
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

#include "common/id_list.h"
#include "timetext/note_record.h"
#include "timetext/time_value.h"

namespace quince {

inline constexpr std::size_t kMaxTableRows = 30000;
inline constexpr int kMaxColumns = 13;
inline constexpr std::size_t kRememberedDateSize = 35;

class PageOutput;

// Where the renderer reads the entries: the published summary list unless a test puts
// another source in its place (nullptr functions restore the list).
struct SummarySource {
  std::size_t (*count)() = nullptr;
  std::string (*text)(std::size_t row) = nullptr;
};
void SetSummarySource(SummarySource source);

// The rows a table shows and the summary they belong to.
struct TableRows {
  SummarySource source;  // nullptr functions: the published summary list
  NoteRecord model{};
  std::uint8_t kind = 0;
  TimeUnit unit = 0;
  std::string title;  // "Daily Schedule", ...
};

// The rows of the published summary list (or of the source a test set) and its model.
TableRows PublishedTableRows();

// Writes the whole body, the table and its footer, for params (a parameter string) and
// rows, to output.
void RenderSummaryTable(std::string_view params, const TableRows& rows, PageOutput* output);

// Fills the column set (a named id list) from the rows, at most `maximum` columns.
void ChooseColumns(const TableRows& rows, IdList* columns, int maximum);

// Takes out the columns that HIDECol pairs of params name.
void RemoveHiddenColumns(IdList* columns, std::string_view params);

// Where the date part of a start or end field begins; none when the field is a time only.
std::optional<std::size_t> SplitTimeAndDate(std::string_view field);

}  // namespace quince
