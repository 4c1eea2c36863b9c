// qwebgen --view month --grid: the grid page, and the schedules of its overfull days that
// its "+N more" links open, all written beside each other.
#include <cstdio>
#include <string>
#include <vector>

#include "pages/dispatcher.h"
#include "pages/grid_page.h"
#include "platform/host_error.h"
#include "platform/local_time.h"
#include "platform/scratch_file.h"
#include "tools/qwebgen/qwebgen_site.h"
#include "tools/qwebgen/qwebgen_site_pages.h"

namespace quince {

// Writes the grid first, which collects in overfull the days that need a page, then makes one day
// schedule for each of them. The first failure ends the run with its status, and pages committed
// before it stay.
int WriteGridPageFile(const ViewRequest& request, const SiteOptions& options,
                      const std::filesystem::path& page) {
  GridSettings grid = GridSettingsOf(options, request);
  std::vector<int> overfull;
  ReplacingFile file;
  os2::ClearLastHostError();
  int code = file.Open(page);
  // Each step runs only while code is 0, so a page that failed midway is never committed and the
  // first error is the one reported.
  if (code == 0) code = WriteMonthGridPage(file.Stream(), request, options.noPrivate, &grid, &overfull);
  if (code == 0) code = file.Commit();
  if (code != 0) return SayPageFailure(code, page);
  for (int day : overfull) {
    // With page out/grid.htm, the day pages go into out as well.
    const std::filesystem::path dayPage =
        page.parent_path() / DayPageName(grid.year, grid.month, day);
    // A clock change can skip or repeat a wall clock time, so the conversion is told which moment
    // to take.
    const TimeValue start = static_cast<TimeValue>(LocalTimeOf(
        WallClockFields(grid.year, grid.month, day), DaylightRule::kGapForwardRepeatDaylight));
    ReplacingFile dayFile;
    code = dayFile.Open(dayPage);
    if (code == 0) code = WritePage(dayFile.Stream(), PeriodRequest(request, start, kViewDay));
    if (code == 0) code = dayFile.Commit();
    if (code != 0) return SayPageFailure(code, dayPage);
  }
  return 0;
}

}  // namespace quince
