// Shared helpers of the tests: a fixed zone and clock, private folders, runs of programs.
#pragma once

#include <sys/types.h>

#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace quince::testing {

// Sets (or, with nullopt, unsets) an environment variable for the lifetime of the object.
class ScopedEnv {
 public:
  ScopedEnv(std::string name, std::optional<std::string> value);
  ~ScopedEnv();
  ScopedEnv(const ScopedEnv&) = delete;
  ScopedEnv& operator=(const ScopedEnv&) = delete;

 private:
  std::string name_;
  std::optional<std::string> saved_;
};

// A fresh directory under the system's temporary folder, removed with everything in it.
class TempDir {
 public:
  TempDir();
  ~TempDir();
  TempDir(const TempDir&) = delete;
  TempDir& operator=(const TempDir&) = delete;
  const std::filesystem::path& path() const { return path_; }

 private:
  std::filesystem::path path_;
};

// A private drive map for one test: QUINCE_HOME is a fresh directory, and no drive
// mapping, boot drive, remote-drive list or version from the caller's environment
// leaks in. The working directory is put back when the object goes.
class TestHome {
 public:
  TestHome();
  ~TestHome();
  TestHome(const TestHome&) = delete;
  TestHome& operator=(const TestHome&) = delete;
  const std::filesystem::path& path() const { return dir_.path(); }
  // The host directory of drive `letter` (lower case inside QUINCE_HOME), made if missing.
  std::filesystem::path Drive(char letter) const;

 private:
  TempDir dir_;
  std::filesystem::path savedCwd_;
  std::vector<std::unique_ptr<ScopedEnv>> env_;
};

// The project's source tree (QUINCE_SOURCE when set).
std::filesystem::path SourceTree();

// The shared folder of test files nobody here wrote (shared/testdata beside the source
// tree, or beside QUINCE_SOURCE), or an empty path when this checkout has none.
std::filesystem::path SharedTestData();

// The whole content of a file (empty when it cannot be read).
std::string ReadFileBytes(const std::filesystem::path& path);

// Writes bytes to a file, replacing it.
void WriteFileBytes(const std::filesystem::path& path, const std::string& bytes);

// The result of running a program of build/bin.
struct ProgramRun {
  int status = -1;  // exit status, or -1 when it did not exit normally
  std::string out;
  std::string err;
};

// The path of a program in build/bin (or in QUINCE_BIN when that is set).
std::filesystem::path ProgramPath(const std::string& name);

// Runs a program of build/bin (or, given a path with a slash, that file) with arguments (no
// shell) and collects its output and exit status.
ProgramRun RunProgram(const std::string& name, const std::vector<std::string>& args);

// Starts such a program in the background, with no input and its standard output thrown
// away; its pid (the caller waits for it), or -1 when it could not be started.
pid_t StartProgram(const std::string& name, const std::vector<std::string>& args);

}  // namespace quince::testing
