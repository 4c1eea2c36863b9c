// The installer's string table and page texts.
#pragma once

#include <string>

namespace quince {

// The text of string `id`, empty for an id the table does not hold.
const char* InstallString(int id);

// Page text 1 to 5: lines ending with CR LF.
const char* InstallPageText(int page);

}  // namespace quince
