// ViewRequest: the record of one page request. The View menu and its dialog, a dropped
// note, time or pod, and a refresh all fill one in; the dispatcher turns it into a page.
#pragma once

#include <cstdint>

#include "timetext/note_record.h"
#include "timetext/time_value.h"

namespace quince {

// Kinds of request.
inline constexpr std::int32_t kRequestNone = 0;
inline constexpr std::int32_t kRequestView = 1;
inline constexpr std::int32_t kRequestNote = 2;
inline constexpr std::int32_t kRequestPod = 3;
inline constexpr std::int32_t kRequestUnset = 9;  // restored from settings that held none

// View types.
inline constexpr std::uint8_t kViewDay = 0;
inline constexpr std::uint8_t kViewWeek = 1;
inline constexpr std::uint8_t kViewMonth = 2;
inline constexpr std::uint8_t kViewTodo = 3;
inline constexpr std::uint8_t kViewPhone = 4;
inline constexpr std::uint8_t kViewCustom = 5;
inline constexpr std::uint8_t kViewPeriod = 6;

// To-do filters.
inline constexpr std::int16_t kTodoAll = 0;
inline constexpr std::int16_t kTodoCompleted = 9;
inline constexpr std::int16_t kTodoOpen = -9;

inline constexpr std::size_t kRequestTextSize = 32;
inline constexpr std::size_t kRequestPathSize = 260;

struct ViewRequest {
  std::int32_t kind = kRequestNone;
  std::int32_t showHeaders = 1;
  std::int32_t showIcons = 1;
  std::int32_t showLegend = 0;
  std::int32_t showType = 1;
  std::int32_t showStatus = 1;
  std::int32_t showRepeat = 1;
  std::int32_t showMemo = 0;
  std::int32_t showPriority = 1;
  std::int32_t spareOption = 1;
  char startText[kRequestTextSize] = {};
  char endText[kRequestTextSize] = {};
  char outputPath[kRequestPathSize] = {};
  TimeValue startTime = 0;
  TimeValue endTime = 0;
  TimeUnit viewUnit = 0;
  std::uint8_t viewType = kViewDay;
  std::int16_t todoFilter = kTodoAll;
  std::uint8_t bgColour[3] = {};
  std::int32_t hasBgColour = 0;
  std::int32_t hasNote = 0;
  NoteRecord note{};  // the dropped note of a note request, valid when hasNote
  char podPath[kRequestPathSize] = {};
};

}  // namespace quince
