// The platform's return codes. The layer hands these to the subsystems above, whose
// decisions and log lines depend on them; errno is translated into them in one place.
#pragma once

namespace os2 {

// These numbers are the values callers compare, return and log, so changing one changes behaviour
// and not just a name. Zero alone means success, which lets callers such as ResolvePath pass on
// whatever is not NO_ERROR. Most host failures arrive through the two errno switches, while path
// resolution also returns codes directly.
inline constexpr int NO_ERROR = 0;
inline constexpr int ERROR_INVALID_FUNCTION = 1;
inline constexpr int ERROR_FILE_NOT_FOUND = 2;
inline constexpr int ERROR_PATH_NOT_FOUND = 3;
inline constexpr int ERROR_TOO_MANY_OPEN_FILES = 4;
inline constexpr int ERROR_ACCESS_DENIED = 5;
inline constexpr int ERROR_INVALID_HANDLE = 6;
inline constexpr int ERROR_NOT_ENOUGH_MEMORY = 8;
inline constexpr int ERROR_BAD_FORMAT = 11;
inline constexpr int ERROR_INVALID_DRIVE = 15;
inline constexpr int ERROR_NOT_SAME_DEVICE = 17;
inline constexpr int ERROR_NO_MORE_FILES = 18;
inline constexpr int ERROR_WRITE_PROTECT = 19;
inline constexpr int ERROR_READ_FAULT = 30;
// What Os2CodeFromErrno gives for an errno it has no case for; the stored errno then still tells
// the actual reason.
inline constexpr int ERROR_GEN_FAILURE = 31;
inline constexpr int ERROR_SHARING_VIOLATION = 32;
inline constexpr int ERROR_HANDLE_EOF = 38;
inline constexpr int ERROR_CANNOT_MAKE = 82;
// Also the fallback of Os2QueueCodeFromErrno, so from a queue it need not mean a bad argument.
inline constexpr int ERROR_INVALID_PARAMETER = 87;
inline constexpr int ERROR_OPEN_FAILED = 110;
inline constexpr int ERROR_BUFFER_OVERFLOW = 111;
inline constexpr int ERROR_DISK_FULL = 112;
inline constexpr int ERROR_TIMEOUT = 121;
inline constexpr int ERROR_INVALID_LEVEL = 124;
inline constexpr int ERROR_FILENAME_EXCED_RANGE = 206;
inline constexpr int ERROR_DUPLICATE_NAME = 285;
inline constexpr int ERROR_ALREADY_POSTED = 299;
inline constexpr int ERROR_ALREADY_RESET = 300;
inline constexpr int ERROR_QUE_DUPLICATE = 332;
inline constexpr int ERROR_QUE_NO_MEMORY = 334;
inline constexpr int ERROR_QUE_EMPTY = 342;
inline constexpr int ERROR_QUE_NAME_NOT_EXIST = 343;

}  // namespace os2
