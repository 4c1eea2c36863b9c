// The commands of kexnote, the family's note tool. Each takes the arguments after its name
// and returns the exit status: 0 done, 2 bad usage (after a one-line message on stderr).
#pragma once

namespace quince {

inline constexpr int kExitUsage = 2;

int RunFormatCommand(int argc, char** argv);
int RunParseCommand(int argc, char** argv);
int RunShowCommand(int argc, char** argv);

}  // namespace quince
