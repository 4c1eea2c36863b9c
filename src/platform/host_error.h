// The one place where the host's errno becomes a platform return code. Every call of the
// layer that fails in the host reports through here, so the subsystems above see the
// same codes (and write the same log lines) whatever the host said.
#pragma once

#include <filesystem>
#include <string>

namespace os2 {

// The platform code for a host errno value. ENOENT is "file not found" (2) unless
// `subject` is given and the directory that should hold it is missing too: then it is
// "path not found" (3), as the platform tells the two apart.
int Os2CodeFromErrno(int error, const std::filesystem::path* subject = nullptr);

// The platform code for a host errno value of a queue's socket: a socket that no owner
// listens on is a queue that does not exist (343).
int Os2QueueCodeFromErrno(int error);

// The host's own words for the last failure that this thread turned into a code ("Read-only
// file system"), so that a message can keep the platform's text and add the reason. Empty
// when nothing failed yet.
std::string LastHostErrorText();
// Forgets that failure, before a call whose own refusals (a read-only target, say) set no
// host error, so that its message does not borrow an older reason.
void ClearLastHostError();

}  // namespace os2
