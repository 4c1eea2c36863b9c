// Program and session starts.
#include "platform/program_exec.h"

#include <fcntl.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cctype>
#include <csignal>
#include <cerrno>
#include <cstdlib>
#include <filesystem>
#include <thread>

#include "platform/host_error.h"
#include "platform/os2_codes.h"
#include "platform/path_resolve.h"

// Turns a program name and one argument text into a host file and an argv, spawns it with this
// process's environment, and then waits for the child or hands it to a helper thread. DosExecPgm
// and DosStartSession both go through Start, which finds the file with FindProgram, or with
// PrepareCommandFile for the command interpreter, and passes it to Spawn. A failed lookup returns
// its platform code before a process is created. Calls share no state of their own, but the lookup
// depends on PATH.
extern char** environ;

namespace os2 {
namespace {

bool EndsWithNoCase(std::string_view text, std::string_view tail) {
  if (text.size() < tail.size()) return false;
  for (std::size_t i = 0; i < tail.size(); ++i) {
    // toupper is undefined for negative values, which a plain char above 0x7F may be, hence the
    // casts.
    if (std::toupper(static_cast<unsigned char>(text[text.size() - tail.size() + i])) !=
        std::toupper(static_cast<unsigned char>(tail[i])))
      return false;
  }
  return true;
}

bool EqualsNoCase(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i)
    if (std::toupper(static_cast<unsigned char>(a[i])) != std::toupper(static_cast<unsigned char>(b[i])))
      return false;
  return true;
}

// stat follows links, so a link to a regular file counts and a directory does not. The execute bit
// is not examined, so a command file without it can still be found and given to /bin/sh.
bool IsRunnableFile(const std::filesystem::path& path) {
  struct stat info;
  return stat(path.c_str(), &info) == 0 && S_ISREG(info.st_mode);
}

bool IsBareName(std::string_view program) {
  return program.find_first_of("\\/:") == std::string_view::npos;
}

// The platform path as given, and without ".EXE".
std::vector<std::string> NameForms(std::string_view program) {
  std::vector<std::string> forms{std::string(program)};
  // "TOOL.EXE" yields "TOOL.EXE" and then "TOOL"; the size check keeps a lone ".EXE" from adding
  // an empty name.
  if (EndsWithNoCase(program, ".EXE") && program.size() > 4)
    forms.emplace_back(program.substr(0, program.size() - 4));
  return forms;
}

// The first form that names a regular file wins. On failure hostPath is left alone and the code is
// that of the last form tried.
int FindThroughDriveMap(std::string_view program, std::string* hostPath) {
  int code = ERROR_FILE_NOT_FOUND;
  for (const std::string& form : NameForms(program)) {
    std::filesystem::path host;
    int resolved = quince::ResolvePath(form, &host);
    if (resolved != NO_ERROR) {
      code = resolved;
      continue;
    }
    if (IsRunnableFile(host)) {
      *hostPath = host.string();
      return NO_ERROR;
    }
    code = std::filesystem::is_directory(host.parent_path()) ? ERROR_FILE_NOT_FOUND
                                                              : ERROR_PATH_NOT_FOUND;
  }
  return code;
}

// A child nobody waits for would stay a zombie after it ends, so a detached thread blocks on this
// one pid. The pid is captured by value because the thread outlives the call.
void ReapLater(pid_t pid) {
  std::thread([pid] {
    int status = 0;
    while (waitpid(pid, &status, 0) < 0 && errno == EINTR) {
    }
  }).detach();
}

// The signals a starter may ignore while it works (the installer ignores the interrupt and
// break keys); its programs start with them as the system sets them.
constexpr int kSignalsToDefault[] = {SIGINT, SIGQUIT};

// Starts file with words. A detached program gets a session of its own, /dev/null for its
// standard streams and `folder` as its working folder: it may outlive its starter, and a
// starter whose output is read through a pipe must not wait for it to end.
int Spawn(const std::string& file, const std::vector<std::string>& words, bool detach,
          const std::filesystem::path& folder, pid_t* pid) {
  std::vector<char*> argv;
  argv.push_back(const_cast<char*>(file.c_str()));
  for (const std::string& word : words) argv.push_back(const_cast<char*>(word.c_str()));
  argv.push_back(nullptr);
  posix_spawnattr_t attributes;
  posix_spawnattr_init(&attributes);
  sigset_t defaults;
  sigemptyset(&defaults);
  for (int signal : kSignalsToDefault) sigaddset(&defaults, signal);
  posix_spawnattr_setsigdefault(&attributes, &defaults);
  short flags = POSIX_SPAWN_SETSIGDEF;
  if (detach) flags |= POSIX_SPAWN_SETSID;
  posix_spawnattr_setflags(&attributes, flags);
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  if (detach) {
    posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
    if (!folder.empty()) posix_spawn_file_actions_addchdir_np(&actions, folder.c_str());
  }
  int error = posix_spawn(pid, file.c_str(), &actions, &attributes, argv.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  posix_spawnattr_destroy(&attributes);
  if (error == 0) return NO_ERROR;
  std::filesystem::path subject(file);
  return Os2CodeFromErrno(error, &subject);
}

// "CMD.EXE /c FILE args": the file (through the drive map) under /bin/sh.
int PrepareCommandFile(std::string_view arguments, std::string* file,
                       std::vector<std::string>* words) {
  std::vector<std::string> given = SplitArguments(arguments);
  if (given.size() < 2 || (given[0] != "/c" && given[0] != "/C")) return ERROR_INVALID_PARAMETER;
  std::string script;
  int code = FindThroughDriveMap(given[1], &script);
  if (code != NO_ERROR) return code;
  *file = "/bin/sh";
  // "/c BUILD.CMD a b" becomes the script's host path, "a", "b"; Spawn puts /bin/sh in front as
  // argv[0].
  words->assign({script});
  words->insert(words->end(), given.begin() + 2, given.end());
  return NO_ERROR;
}

int Start(std::string_view program, std::string_view arguments, ExecMode mode,
          ResultCodes* result) {
  std::string file;
  std::vector<std::string> words;
  // The folder of the program itself: a command file's, not the shell's.
  std::filesystem::path folder;
  int code;
  if (EndsWithNoCase(program, "CMD.EXE") && IsBareName(program)) {
    code = PrepareCommandFile(arguments, &file, &words);
    if (code == NO_ERROR) folder = std::filesystem::path(words.front()).parent_path();
  } else {
    code = FindProgram(program, &file);
    words = SplitArguments(arguments);
    folder = std::filesystem::path(file).parent_path();
  }
  if (code != NO_ERROR) return code;

  pid_t pid = 0;
  code = Spawn(file, words, mode == ExecMode::kBackground, folder, &pid);
  if (code != NO_ERROR) return code;
  if (mode != ExecMode::kSynchronous) {
    ReapLater(pid);
    return NO_ERROR;
  }
  int status = 0;
  while (waitpid(pid, &status, 0) < 0) {
    if (errno != EINTR) return ERROR_INVALID_PARAMETER;
  }
  if (result != nullptr) {
    if (WIFEXITED(status)) {
      result->terminationCode = TC_EXIT;
      result->resultCode = WEXITSTATUS(status);
    } else {
      result->terminationCode = WTERMSIG(status) == SIGKILL ? TC_KILLPROCESS : TC_EXCEPTION;
      result->resultCode = 0;
    }
  }
  return NO_ERROR;
}

}  // namespace

// Quotes toggle grouping anywhere in a word and are dropped: a "b c"d "" gives "a", "b cd" and an
// empty word. inWord is kept apart from the word's text so that the empty one survives. An
// unclosed quote runs to the end of the text.
std::vector<std::string> SplitArguments(std::string_view arguments) {
  std::vector<std::string> words;
  std::string word;
  bool inWord = false, quoted = false;
  for (char c : arguments) {
    if (c == '"') {
      quoted = !quoted;
      inWord = true;
    } else if ((c == ' ' || c == '\t') && !quoted) {
      if (inWord) words.push_back(word);
      word.clear();
      inWord = false;
    } else {
      word.push_back(c);
      inWord = true;
    }
  }
  if (inWord) words.push_back(word);
  return words;
}

int FindProgram(std::string_view program, std::string* hostPath) {
  if (program.empty()) return ERROR_FILE_NOT_FOUND;
  if (!IsBareName(program)) return FindThroughDriveMap(program, hostPath);
  // The platform's book reader is ours, beside the running program: a "view" along PATH
  // is some other program (commonly a text editor).
  if (EqualsNoCase(program, "VIEW.EXE") || EqualsNoCase(program, "VIEW")) {
    std::error_code error;
    const std::filesystem::path self = std::filesystem::read_symlink("/proc/self/exe", error);
    const std::filesystem::path reader = self.parent_path() / kBookReader;
    if (error || !IsRunnableFile(reader)) return ERROR_FILE_NOT_FOUND;
    *hostPath = reader.string();
    return NO_ERROR;
  }
  // A bare name: the current directory first, then the directories of PATH.
  if (FindThroughDriveMap(program, hostPath) == NO_ERROR) return NO_ERROR;
  const char* path = std::getenv("PATH");
  std::string_view dirs = path != nullptr ? path : "";
  while (!dirs.empty()) {
    std::size_t colon = dirs.find(':');
    std::string_view dir = dirs.substr(0, colon);
    dirs = colon == std::string_view::npos ? std::string_view() : dirs.substr(colon + 1);
    // An empty PATH entry is skipped; the current directory has already been tried above.
    if (dir.empty()) continue;
    for (const std::string& form : NameForms(program)) {
      // Each form is tried as given and then in lower case, so "TOOL.EXE" looks for TOOL.EXE,
      // tool.exe, TOOL and tool in one directory before moving to the next.
      for (const std::string& name : {form, [&] {
             std::string lower = form;
             for (char& c : lower) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
             return lower;
           }()}) {
        std::filesystem::path candidate = std::filesystem::path(dir) / name;
        if (IsRunnableFile(candidate)) {
          *hostPath = candidate.string();
          return NO_ERROR;
        }
      }
    }
  }
  return ERROR_FILE_NOT_FOUND;
}

int DosExecPgm(std::string_view program, std::string_view arguments, ExecMode mode,
               ResultCodes* result) {
  return Start(program, arguments, mode, result);
}

int DosStartSession(std::string_view /*title*/, std::string_view program,
                    std::string_view arguments) {
  // Background mode gives the child its own session through POSIX_SPAWN_SETSID and returns without
  // waiting, so there is no result to fill.
  return Start(program, arguments, ExecMode::kBackground, nullptr);
}

}  // namespace os2
