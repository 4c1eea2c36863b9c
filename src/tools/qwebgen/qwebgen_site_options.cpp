// qwebgen's options of the month grid and the site.
#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>

#include "pages/view_request.h"
#include "tools/qwebgen/qwebgen_site.h"

namespace quince {
namespace {

// Returns 2 so that a caller can say the reason and fail in one return statement; both the parser
// and the check below pass that 2 on unchanged.
int Refuse(const std::string& text) {
  std::fprintf(stderr, "qwebgen: %s (qwebgen --help says more)\n", text.c_str());
  return 2;
}

}  // namespace

const char* SiteOptionsHelp() {
  return "  --grid                      with --view month: the month as a calendar grid\n"
         "  --monday                    weeks of the grid start on Monday\n"
         "  --site DIR                  publish a linked site into DIR: today, tomorrow, this\n"
         "                              and next week, the months, their grids, the to-do\n"
         "                              list, the phone book, calendar files beside them\n"
         "  --months N                  months of the site, this one included (default 2)\n"
         "  --title TEXT                the site's title\n"
         "  --stylesheet URL            a style sheet for every page of the site\n"
         "  --no-private                leave other users' private notes out entirely\n"
         "  --conflicts                 mark notes that overlap another\n"
         "  --changed                   print the site's files that changed, not its index\n";
}

int ParseSiteOption(int argc, char** argv, int* i, SiteOptions* options) {
  const std::string_view arg = argv[*i];
  // Steps *i onto the value only when there is one, so an option that ends the command line leaves
  // *i and out as they were. The next argument is taken whatever it looks like: "--title --grid"
  // makes "--grid" the title.
  auto value = [&](std::string* out) {
    if (*i + 1 >= argc) return false;
    *out = argv[++*i];
    return true;
  };
  std::string v;
  if (arg == "--grid") {
    options->grid = true;
  } else if (arg == "--monday") {
    options->monday = true;
  } else if (arg == "--no-private") {
    options->noPrivate = true;
  } else if (arg == "--conflicts") {
    options->conflicts = true;
  } else if (arg == "--changed") {
    options->changed = true;
  } else if (arg == "--site") {
    if (!value(&v) || v.empty()) return Refuse("--site needs a folder");
    options->site = v;
  } else if (arg == "--months") {
    if (!value(&v)) return Refuse("--months needs a number");
    char* end = nullptr;
    const long n = std::strtol(v.c_str(), &end, 10);
    // strtol stops at the first character it cannot use, so "12x" leaves end at the x and is
    // refused. A number too large for long comes back as LONG_MAX, which the upper bound refuses
    // without a look at errno.
    if (v.empty() || *end != '\0' || n < 1 || n > kMostSiteMonths)
      return Refuse("--months takes 1 to " + std::to_string(kMostSiteMonths) + ", not \"" + v +
                    "\"");
    options->months = static_cast<int>(n);
  } else if (arg == "--title") {
    // Unlike --site and --stylesheet, an empty text is accepted here; title then holds an empty
    // string, which still counts as given in CheckSiteOptions.
    if (!value(&v)) return Refuse("--title needs a text");
    options->title = v;
  } else if (arg == "--stylesheet") {
    if (!value(&v) || v.empty()) return Refuse("--stylesheet needs a URL");
    options->stylesheet = v;
  } else {
    // Neither *i nor options has been touched at this point, so the caller can try the same
    // argument as another option.
    return -1;
  }
  return 0;
}

int CheckSiteOptions(const SiteOptions& options, bool hasOutput, bool hasInput,
                     std::optional<int> view) {
  // This branch returns before the grid's checks, which is why --monday, --no-private and
  // --conflicts pass with --site although --grid is refused beside it.
  if (options.site) {
    if (hasOutput) return Refuse("--site makes its own pages: -o does not go with it");
    if (hasInput) return Refuse("--site does not go with --note, --pod or --time");
    if (view || options.grid) return Refuse("--site makes every view: --view does not go with it");
    return 0;
  }
  // The 2 has to stay equal to the default of SiteOptions::months; if only one of them changed, a
  // run that gives none of these options would be refused.
  if (options.months != 2 || options.title || options.stylesheet || options.changed)
    return Refuse("--months, --title, --stylesheet and --changed go with --site");
  if (options.grid && hasInput) return Refuse("--grid does not go with --note, --pod or --time");
  // An empty view compares unequal to kViewMonth, so --grid without any --view is refused here
  // too.
  if (options.grid && view != kViewMonth) return Refuse("--grid goes with --view month");
  if (!options.grid && (options.monday || options.noPrivate || options.conflicts))
    return Refuse("--monday, --no-private and --conflicts go with --grid or --site");
  return 0;
}

}  // namespace quince
