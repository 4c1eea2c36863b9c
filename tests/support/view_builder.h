// View requests for page tests: a view of a type over the period that the start and end
// texts name, as the view dialog fills it.
#pragma once

#include <cstdint>

#include "pages/view_request.h"

namespace quince::testing {

inline ViewRequest View(std::uint8_t type, const char* start = "today", const char* end = "") {
  ViewRequest request;
  request.kind = kRequestView;
  request.viewType = type;
  SetFieldText(request.startText, start);
  SetFieldText(request.endText, end);
  return request;
}

}  // namespace quince::testing
