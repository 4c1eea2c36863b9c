// qwebgen's month grid and published site: the options that ask for them, and the runs
// that make them over the one connection qwebgen holds.
#pragma once

#include <filesystem>
#include <optional>
#include <string>

#include "pages/view_request.h"

namespace quince {

struct SiteOptions {
  bool grid = false;       // --grid: the month view as a calendar grid
  bool monday = false;     // --monday: weeks start on Monday
  std::optional<std::string> site;  // --site DIR
  int months = 2;          // --months N
  std::optional<std::string> title, stylesheet;
  bool noPrivate = false;  // --no-private
  bool conflicts = false;  // --conflicts
  bool changed = false;    // --changed
};

inline constexpr int kMostSiteMonths = 24;

// Reads the option at argv[*i] when it is one of the grid's or the site's (moving *i past
// its value): 0 read, 2 a bad value (said on stderr), -1 not one of these options.
int ParseSiteOption(int argc, char** argv, int* i, SiteOptions* options);

// The lines of --help for these options.
const char* SiteOptionsHelp();

// Options that do not go together with the site, said on stderr; 0 or 2.
int CheckSiteOptions(const SiteOptions& options, bool hasOutput, bool hasInput,
                     std::optional<int> view);

// Writes the grid page of request (a month view) to page (a host path), through a new file
// renamed over it, and beside it the schedules of the days whose notes do not all fit in
// their cells. 0, or qwebgen's exit status 1 (said on stderr).
int WriteGridPageFile(const ViewRequest& request, const SiteOptions& options,
                      const std::filesystem::path& page);

// Publishes the site into options.site (see qwebgen --help); request carries the display
// choices of the saved dialog options. 0, or exit status 1 (said on stderr).
int RunSite(const ViewRequest& request, const SiteOptions& options);

}  // namespace quince
