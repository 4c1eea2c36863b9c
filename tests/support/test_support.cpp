// Shared test helpers.
#include "support/test_support.h"

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cctype>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <stdexcept>

// Gives tests a private environment and temporary folders, and runs programs inside them.
// ScopedEnv changes this process's environment, which Spawn() hands to children, so settings made
// before a start reach the program. TestHome combines a TempDir with such settings, and both undo
// their work in their destructors. RunProgram() and StartProgram() share Spawn(): the first waits
// and collects output through files in a TempDir, the second returns at once and leaves the
// reaping to its caller.
extern char** environ;

namespace quince::testing {

// The old value is copied before setenv, which may invalidate the pointer from getenv. An unset
// variable leaves saved_ empty, so the destructor can tell it from one set to an empty string.
// Objects for the same variable must end in reverse order of creation, or an outer value comes
// back wrong.
ScopedEnv::ScopedEnv(std::string name, std::optional<std::string> value)
    : name_(std::move(name)) {
  if (const char* old = std::getenv(name_.c_str())) saved_ = old;
  if (value) setenv(name_.c_str(), value->c_str(), 1);
  else unsetenv(name_.c_str());
}

ScopedEnv::~ScopedEnv() {
  if (saved_) setenv(name_.c_str(), saved_->c_str(), 1);
  else unsetenv(name_.c_str());
}

TempDir::TempDir() {
  std::string pattern = (std::filesystem::temp_directory_path() / "quince-test-XXXXXX").string();
  // mkdtemp replaces the X's in place, so pattern holds the real path afterwards.
  if (mkdtemp(pattern.data()) == nullptr) throw std::runtime_error("mkdtemp failed");
  path_ = pattern;
}

TempDir::~TempDir() {
  // The error_code overload keeps a failed removal from throwing out of the destructor.
  std::error_code ignored;
  std::filesystem::remove_all(path_, ignored);
}

std::filesystem::path ProgramPath(const std::string& name) {
  const char* bin = std::getenv("QUINCE_BIN");
  if (bin == nullptr) bin = QUINCE_BIN_DIR;
  return std::filesystem::path(bin) / name;
}

TestHome::TestHome() : savedCwd_(std::filesystem::current_path()) {
  env_.push_back(std::make_unique<ScopedEnv>("QUINCE_HOME", dir_.path().string()));
  // Clears QUINCE_DRIVE_A through QUINCE_DRIVE_Z, whether or not the caller had them set.
  for (char letter = 'A'; letter <= 'Z'; ++letter)
    env_.push_back(
        std::make_unique<ScopedEnv>(std::string("QUINCE_DRIVE_") + letter, std::nullopt));
  for (const char* name : {"QUINCE_BOOT_DRIVE", "QUINCE_REMOTE_DRIVES", "QUINCE_OS2_VERSION"})
    env_.push_back(std::make_unique<ScopedEnv>(name, std::nullopt));
}

// This body runs before the members are destroyed, so the process has left the private folder by
// the time dir_ removes it.
TestHome::~TestHome() {
  std::error_code ignored;
  std::filesystem::current_path(savedCwd_, ignored);
}

std::filesystem::path TestHome::Drive(char letter) const {
  // 'C' and 'c' both give drives/c. The cast to unsigned char is needed because tolower is
  // undefined for negative char values.
  const char lower = static_cast<char>(std::tolower(static_cast<unsigned char>(letter)));
  std::filesystem::path root = dir_.path() / "drives" / std::string(1, lower);
  std::filesystem::create_directories(root);
  return root;
}

std::filesystem::path SourceTree() {
  const char* source = std::getenv("QUINCE_SOURCE");
  return std::filesystem::path(source != nullptr ? source : QUINCE_SOURCE_DIR);
}

std::filesystem::path SharedTestData() {
  const std::filesystem::path data = SourceTree() / ".." / "shared" / "testdata";
  std::error_code error;
  if (!std::filesystem::is_directory(data, error)) return {};
  // Resolves the ".." so callers get a direct path; an error here also yields an empty path.
  return std::filesystem::canonical(data, error);
}

std::string ReadFileBytes(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

void WriteFileBytes(const std::filesystem::path& path, const std::string& bytes) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out << bytes;
  if (!out) throw std::runtime_error("cannot write " + path.string());
}

namespace {

std::string ReadWhole(const std::filesystem::path& path) { return ReadFileBytes(path); }

}  // namespace

namespace {

// A name with a slash is a path of its own (a copy of a program placed by the test).
std::string ProgramFile(const std::string& name) {
  return name.find('/') != std::string::npos ? name : ProgramPath(name).string();
}

// Starts program with args, its output going to outPath and errPath (null: where this
// process's goes); 0 or the error of posix_spawn.
int Spawn(const std::string& program, const std::vector<std::string>& args, const char* outPath,
          const char* errPath, pid_t* pid) {
  // The pointers borrow from program and args, which outlive the call. posix_spawn takes non-const
  // pointers but does not change the strings.
  std::vector<char*> argv;
  argv.push_back(const_cast<char*>(program.c_str()));
  for (const auto& arg : args) argv.push_back(const_cast<char*>(arg.c_str()));
  argv.push_back(nullptr);
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
  if (outPath != nullptr)
    posix_spawn_file_actions_addopen(&actions, 1, outPath, O_WRONLY | O_CREAT | O_TRUNC, 0600);
  if (errPath != nullptr)
    posix_spawn_file_actions_addopen(&actions, 2, errPath, O_WRONLY | O_CREAT | O_TRUNC, 0600);
  // posix_spawn does not search the PATH, so program must be a path. It returns the error number
  // instead of setting errno.
  const int rc = posix_spawn(pid, program.c_str(), &actions, nullptr, argv.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  return rc;
}

}  // namespace

// Standard error is not redirected, so the program's complaints show up in the test's own output.
pid_t StartProgram(const std::string& name, const std::vector<std::string>& args) {
  pid_t pid = -1;
  return Spawn(ProgramFile(name), args, "/dev/null", nullptr, &pid) == 0 ? pid : -1;
}

// Output goes to files, not pipes, so a program that prints a lot cannot block on a full pipe
// while this waits for it. When the start fails, status keeps its -1 and err says which program it
// was.
ProgramRun RunProgram(const std::string& name, const std::vector<std::string>& args) {
  TempDir scratch;
  const std::string outPath = (scratch.path() / "out").string();
  const std::string errPath = (scratch.path() / "err").string();
  const std::string program = ProgramFile(name);
  pid_t pid = 0;
  const int rc = Spawn(program, args, outPath.c_str(), errPath.c_str(), &pid);
  ProgramRun run;
  if (rc != 0) {
    run.err = "could not start " + program;
    return run;
  }
  int status = 0;
  // Waits again when a signal interrupts waitpid; the files are read only once the child has ended
  // and its output is complete.
  while (waitpid(pid, &status, 0) < 0) {
  }
  run.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  run.out = ReadWhole(outPath);
  run.err = ReadWhole(errPath);
  return run;
}

}  // namespace quince::testing
