// The requests and settings that qwebgen's grid and site runs share.
#include "tools/qwebgen/qwebgen_site_pages.h"

#include <cstdio>
#include <cstring>
#include <string>

#include "pages/dispatcher.h"
#include "platform/clock.h"
#include "platform/host_error.h"
#include "service/summary_list.h"
#include "timetext/format_time.h"

namespace quince {

// Starts from a full copy of base, so a field not set below keeps its value from there. Note,
// period, end and filter are overwritten because base may carry those of another view.
ViewRequest PeriodRequest(const ViewRequest& base, TimeValue start, std::uint8_t viewType) {
  // Indexed by viewType, so the order must follow the numbers of the view types: 1 gives
  // kUnitWeek, 2 gives kUnitMonth. A type past the end of the table falls back to kUnitDay.
  static const TimeUnit kUnits[] = {kUnitDay, kUnitWeek, kUnitMonth, kUnitDay, 0, kUnitDay, kUnitDay};
  ViewRequest request = base;
  request.kind = kRequestView;
  request.hasNote = 0;
  request.viewType = viewType;
  request.viewUnit = viewType < std::size(kUnits) ? kUnits[viewType] : kUnitDay;
  request.startTime = start;
  request.endTime = 0;
  request.endText[0] = '\0';
  request.todoFilter = kTodoAll;
  if (viewType == kViewTodo || viewType == kViewPhone)
    request.startText[0] = '\0';
  else
    SetFieldText(request.startText, FormatTime(kUnitDay, start, kSiteTimeFormat));
  return request;
}

GridSettings GridSettingsOf(const SiteOptions& options, const ViewRequest& request) {
  GridSettings grid;
  grid.mondayFirst = options.monday;
  grid.conflicts = options.conflicts;
  grid.icons = request.showIcons != 0;
  // The clock is read on each call, so grids that must agree on the current time need to share one
  // GridSettings.
  grid.now = ClockNow();
  return grid;
}

void SayNoDelivery() {
  if (SummaryDeliveryFailed())
    std::fprintf(stderr, "qwebgen: The KEX Service process could not read the notes (is its "
                         "database there?); nothing was replaced\n");
  else
    std::fprintf(stderr, "qwebgen: Error communicating with KEX Service process\n");
}

int SayPageFailure(int code, const std::filesystem::path& page, int hostError) {
  // Tested before hostError, since a failed delivery has its own message and the page's path and
  // error text are left out of it.
  if (code == kPageNoDelivery) {
    SayNoDelivery();
    return 1;
  }
  const std::string reason = hostError != 0 ? std::strerror(hostError) : os2::LastHostErrorText();
  std::fprintf(stderr, "qwebgen: Error %d saving %s%s%s\n", code, page.c_str(),
               reason.empty() ? "" : ": ", reason.c_str());
  return 1;
}

}  // namespace quince
