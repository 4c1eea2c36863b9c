// Reading the stored view options.
#include "session/view_options.h"

#include "common/log_file.h"
#include "common/profile_access.h"
#include "common/selection.h"
#include "pages/view_display_option.h"

namespace quince {
namespace {

// Reads the stored view options and hands them out: the display option and the person go to their
// own setters, the rest into g_view for the getters. The caller must have made the right profile
// current, as the anchor is not used.
struct ViewOptionState {
  ViewOptions options;
  std::int16_t viewedType = 0;
};
ViewOptionState g_view;

}  // namespace

int ReadViewOptions(os2::HAB, const char* application) {
  std::int32_t v[kViewOptionCount] = {};
  ReadProfileInts(application, "ViewOptionsInfo", kViewOptionCount, v);
  // With no record v[0] is still 0 and fails this test too; nothing has been changed by then.
  if (v[0] < 220 || v[0] > 299) return -1;
  // Positions count from the first option value, behind the two header words.
  const std::int32_t* option = v + 2;
  SetViewDisplayOption(option[0]);
  g_view.options.listSelection = option[1];
  g_view.options.stored5 = option[5];
  g_view.options.stored7 = option[7];
  g_view.options.stored9 = option[9];
  g_view.options.stored10 = option[10];
  // Person id 0 means none stored, and the current person stays.
  if (option[11] != 0)
    SetCurrentPerson(static_cast<std::uint32_t>(option[11]), nullptr,
                     static_cast<std::uint16_t>(option[12] & 0xFFFF));
  g_view.options.loaded = true;
  return 0;
}

const ViewOptions& CurrentViewOptions() { return g_view.options; }

void SetViewedNoteType(std::int16_t type) {
  g_view.viewedType = type;
  LogLine("Viewed note type set to %d\n", type);
}

std::int16_t ViewedNoteType() { return g_view.viewedType; }

void ResetViewOptions() {
  g_view = ViewOptionState{};
  SetViewDisplayOption(0);
}

}  // namespace quince
