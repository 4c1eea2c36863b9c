// The command processor's reading of a start-up command file (C:\STARTUP.CMD): the lines
// it runs and the lines it only reports. It runs nothing it does not understand.
#pragma once

#include <string>

namespace quince {

// What a line asks for.
enum class StartupLineKind {
  kNothing,      // empty, or part of a REXX comment
  kCommandFile,  // a command file named by a drive path, plain or quoted (REXX form, or
                 // a path with blanks)
  kUnknown,      // anything else: reported, never run
};

struct StartupLine {
  StartupLineKind kind = StartupLineKind::kNothing;
  std::string commandFile;  // for kCommandFile: the path as the line names it
};

// Reads one line; `inComment` carries an open REXX comment from line to line.
StartupLine ClassifyStartupLine(const std::string& line, bool* inComment);

// Runs the command files a start-up file names, one after another, and reports the other
// lines on stderr and in the log. 0 when the file was read, else the open error.
int RunStartupFile(const std::string& path);

}  // namespace quince
