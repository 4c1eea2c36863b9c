// What qwebgen's grid and site runs share: the request of one period's page, the grid's
// layout from the options, and how a page that could not be made is said.
#pragma once

#include <filesystem>

#include "pages/month_grid.h"
#include "pages/view_request.h"
#include "tools/qwebgen/qwebgen_site.h"

namespace quince {

// The form qwebgen writes a period's start back in, which the page reads again.
inline constexpr std::uint16_t kSiteTimeFormat = 0x6015;

// A view of viewType starting at start, with the display choices of base.
ViewRequest PeriodRequest(const ViewRequest& base, TimeValue start, std::uint8_t viewType);

GridSettings GridSettingsOf(const SiteOptions& options, const ViewRequest& request);

// Says on stderr that a page's notes did not come: the service was not reached, or it said
// that it could not read them.
void SayNoDelivery();

// Says on stderr why page could not be made (a page code of the dispatcher or the
// platform's code), with the host's words for hostError when it is given (an errno value)
// and else for the platform's last failure; returns exit status 1.
int SayPageFailure(int code, const std::filesystem::path& page, int hostError = 0);

}  // namespace quince
