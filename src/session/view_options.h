// The stored Quince view options ("ViewOptionsInfo" of the family profile) and the note
// type of the view being shown.
#pragma once

#include <cstdint>

#include "platform/profile.h"

namespace quince {

inline constexpr int kViewOptionCount = 22;

// 0, or -1 when the record is missing or of a version this program does not read.
int ReadViewOptions(os2::HAB anchor, const char* application);

// The values kept from the record (valid once loaded).
struct ViewOptions {
  bool loaded = false;
  std::int32_t listSelection = 0;
  std::int32_t stored5 = 0, stored7 = 0, stored9 = 0, stored10 = 0;
};
const ViewOptions& CurrentViewOptions();

void SetViewedNoteType(std::int16_t type);
std::int16_t ViewedNoteType();

void ResetViewOptions();

}  // namespace quince
