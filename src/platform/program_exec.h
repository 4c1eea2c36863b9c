// Starting programs: a child process (waited for, or not), or a session, which here is a
// detached process. Program paths go through the drive map; `NAME.EXE` also finds a file
// `name`; "CMD.EXE /c FILE.CMD args" runs the command file with /bin/sh. The argument text
// is split into words at blanks, with double quotes grouping. A detached program (a
// background child or a session) gets a session of its own, /dev/null for its standard
// streams and its own folder as working folder, never its starter's. Every program starts
// with the interrupt and quit signals as the system sets them, whatever its starter ignores.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "platform/exit_list.h"

namespace os2 {

enum class ExecMode { kSynchronous, kAsynchronous, kBackground };

// Termination codes of a synchronous child (TC_EXIT and TC_KILLPROCESS are the exit
// list's).
inline constexpr std::uint32_t TC_EXCEPTION = 4;

struct ResultCodes {
  std::uint32_t terminationCode = TC_EXIT;  // normally, killed, or by an exception
  int resultCode = 0;                       // its exit status
};

// Starts program with the argument text. 0, 2 (file not found), 3 (path not found) or
// another code. A synchronous start waits and fills result; kBackground detaches.
int DosExecPgm(std::string_view program, std::string_view arguments, ExecMode mode,
               ResultCodes* result);

// Starts program as an independent session (detached, not the caller's child).
int DosStartSession(std::string_view title, std::string_view program, std::string_view arguments);

// The words of an argument text.
std::vector<std::string> SplitArguments(std::string_view arguments);

// The program that stands in for the platform's book reader "VIEW.EXE": it shows a book
// (a folder of HTML topics) at a topic in the help window. It lies beside the programs.
inline constexpr char kBookReader[] = "qview";

// The host file of a program name: the name through the drive map, or the same without
// ".EXE"; a bare name (no drive or separator) is looked for in the current directory and
// then along PATH. The bare name "VIEW.EXE" is the book reader beside the running program,
// and nothing else. 0, 2 or 3.
int FindProgram(std::string_view program, std::string* hostPath);

}  // namespace os2
