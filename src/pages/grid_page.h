// The page of a month grid: the month's notes asked of the service as the month schedule
// asks for them, laid out as a calendar (pages/month_grid.h) between the page head and the
// footer that every page carries.
#pragma once

#include <cstdio>
#include <vector>

#include "pages/month_grid.h"
#include "pages/view_request.h"

namespace quince {

// The notes of the published summary list as the grid shows them; other users' notes whose
// details are hidden are left out when leaveOutPrivate is set.
std::vector<GridNote> PublishedGridNotes(bool leaveOutPrivate);

// Writes the grid page of the month that request starts in (now without a start) into an
// open file. grid gives the layout; its year and month are set from the request. The days
// whose notes do not all fit go to overfull, for the caller to make their day pages.
// 0, or one of the dispatcher's page codes.
int WriteMonthGridPage(std::FILE* file, const ViewRequest& request, bool leaveOutPrivate,
                       GridSettings* grid, std::vector<int>* overfull);

// The same page from the summary list already published, when it holds that month's
// schedule (a site makes the grid right after the month's schedule): no new request.
int WritePublishedMonthGridPage(std::FILE* file, const ViewRequest& request,
                                bool leaveOutPrivate, GridSettings* grid,
                                std::vector<int>* overfull);

}  // namespace quince
