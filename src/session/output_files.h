// The files of a page: the temporary page it is generated into, the default name it is
// saved under, and saving it.
#pragma once

#include <string>

#include "pages/view_request.h"

namespace quince {

// The default HTML directory, a backslash when needed, and "QWEB%4.4x.HTM" with the low
// 16 bits of the current time.
std::string TemporaryPagePath();
// The same name for another number (its low 16 bits).
std::string TemporaryPagePathAt(unsigned number);
// A temporary page that no other program is writing: the clock's name, or the next one
// that is free when another program (a second qwebgen of the same second) holds it. The
// file is made, empty, so that the name stays taken until the page is written.
std::string ReserveTemporaryPage();

// Writes the default output path of the request's view type into its outputPath.
void DefaultOutputPath(ViewRequest* request);

// Copies the temporary page onto target. The copy is written beside the target and
// renamed over it, so a failed save leaves the page saved before intact. 0, -1 when the
// user declined to overwrite, or the platform's code (the message was shown).
int SavePage(const std::string& temporaryPage, const std::string& target);

}  // namespace quince
