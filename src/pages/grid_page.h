// The page of a month grid: the month's notes asked of the service as the month schedule
// asks for them, laid out as a calendar (pages/month_grid.h) between the page head and the
// footer that every page carries.
#pragma once

#include <cstdio>
#include <string>
#include <vector>

#include "pages/month_grid.h"
#include "pages/view_request.h"
#include "timetext/note_record.h"

namespace quince {

// The notes of the published summary list as the grid shows them; other users' notes whose
// details are hidden are left out when leaveOutPrivate is set. records, when given, are the
// note records of that delivery: the comments of the notes whose details the user may see
// come from them.
std::vector<GridNote> PublishedGridNotes(bool leaveOutPrivate,
                                         const std::vector<NoteRecord>* records = nullptr);

// The comment of a note as pages show it under the note's text: its two comment fields
// joined, blanks at either end taken off.
std::string NoteCommentText(const NoteRecord& note);

// Writes the grid page of the month that request starts in (now without a start) into an
// open file. grid gives the layout; its year and month are set from the request. The days
// whose notes do not all fit go to overfull, for the caller to make their day pages.
// 0, or one of the dispatcher's page codes.
int WriteMonthGridPage(std::FILE* file, const ViewRequest& request, bool leaveOutPrivate,
                       GridSettings* grid, std::vector<int>* overfull);

// The same page from the summary list already published, when it holds that month's
// schedule (a site makes the grid right after the month's schedule): no new request.
// records are the note records of that delivery.
int WritePublishedMonthGridPage(std::FILE* file, const ViewRequest& request,
                                bool leaveOutPrivate, const std::vector<NoteRecord>& records,
                                GridSettings* grid, std::vector<int>* overfull);

}  // namespace quince
