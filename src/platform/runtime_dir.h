// The folder of queues and locks: $QUINCE_RUNTIME, else $XDG_RUNTIME_DIR/quince, else
// $TMPDIR/quince-$UID (/tmp/quince-$UID). Every process of one user meets the others there,
// and no other user may: the folder must be the user's own and closed to others.
#pragma once

#include <string>
#include <string_view>

namespace quince {

// The folder (created with mode 0700 when missing); empty when it cannot be made, or when
// it is a link, belongs to another user or is open to others (said once on stderr).
std::string RuntimeDirectory();

// The host path of a platform name such as "\QUEUES\B1234" or "\SEM32\VOVEVARE\STARTUP":
// the first component is a folder under the runtime folder, the rest one file name with
// "." for the inner backslashes ("\QUEUES\VOVEVARE\NET" is QUEUES/VOVEVARE.NET), upper-case
// as the platform's names are case-insensitive. Empty for a name that is not of this form
// or would leave the folder ("..", "/", control characters).
std::string RuntimePath(std::string_view name);

}  // namespace quince
