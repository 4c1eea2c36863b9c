// Reading text files one line at a time, as the installer reads its list file, its
// response files, INSTALL.CFG and STARTUP.CMD: byte by byte, the end-of-file character
// (Ctrl-Z) ending the file.
#pragma once

#include <string>

#include "platform/file_io.h"

namespace quince {

inline constexpr char kEndOfFileChar = 0x1A;

// Reads one line into buffer (at most size - 1 bytes, always zero-terminated); the line
// feed stays in it. At the end of the file `*endOfFile` is set and, when the line had
// bytes, CR LF is appended as far as it fits. A longer line comes back in pieces. 0 or
// the read error.
int ReadLine(os2::HFILE file, char* buffer, int size, bool* endOfFile);

// ReadLine, then trailing blanks, tabs, CR, LF, VT and FF removed.
int ReadTrimmedLine(os2::HFILE file, char* buffer, int size, bool* endOfFile);

// One line whatever its length, exactly as it stands in the file (its line feed, if it
// has one, included; nothing appended at the end of the file). 0 or the read error.
int ReadWholeLine(os2::HFILE file, std::string* line, bool* endOfFile);

// Removes the trailing white space ReadTrimmedLine removes.
void TrimTrailingSpace(char* text);

}  // namespace quince
