// The commands of kexnote, the family's note tool. Each takes the arguments after its name
// and returns the exit status: 0 done, 2 bad usage or input (after a one-line message on
// stderr), 1 not found (the database, a note, a person or group).
#pragma once

namespace quince {

inline constexpr int kExitUsage = 2;

int RunFormatCommand(int argc, char** argv);
int RunParseCommand(int argc, char** argv);
int RunShowCommand(int argc, char** argv);

// The database commands (kexnote_notes.cpp, kexnote_import.cpp, kexnote_sync.cpp ...).
int RunAddCommand(int argc, char** argv);
int RunListCommand(int argc, char** argv);
int RunDeleteCommand(int argc, char** argv);
int RunDoneCommand(int argc, char** argv);
int RunExportCommand(int argc, char** argv);
int RunContextCommand(int argc, char** argv);
int RunPersonCommand(int argc, char** argv);
int RunGroupCommand(int argc, char** argv);
int RunImportCommand(int argc, char** argv);
int RunAgendaCommand(int argc, char** argv);
int RunSearchCommand(int argc, char** argv);
int RunSyncCommand(int argc, char** argv);

}  // namespace quince
