// The body of every page that lists notes: one table whose caption names the view, the
// number of notes and the period, whose columns are those the listed notes carry, and
// whose rows are the entries of the published summary list. The footer follows it.
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

#include "common/id_list.h"

namespace quince {

inline constexpr std::size_t kMaxTableRows = 30000;
inline constexpr int kMaxColumns = 13;
inline constexpr std::size_t kRememberedDateSize = 35;

// Writes the whole body for the current parameter string and the summary list.
void RenderSummaryTable();

// Fills the column set (a named id list) from the entries, at most `maximum` columns.
void ChooseColumns(IdList* columns, int maximum);

// Takes out the columns that HIDECol pairs of params name.
void RemoveHiddenColumns(IdList* columns, std::string_view params);

// Where the date part of a start or end field begins; none when the field is a time only.
std::optional<std::size_t> SplitTimeAndDate(std::string_view field);

// Where the renderer reads the entries: the published summary list unless a test puts
// another source in its place (nullptr functions restore the list).
struct SummarySource {
  std::size_t (*count)() = nullptr;
  std::string (*text)(std::size_t row) = nullptr;
};
void SetSummarySource(SummarySource source);

}  // namespace quince
