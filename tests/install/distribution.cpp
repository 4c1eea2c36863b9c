// The packaged distribution of the installer's tests.
#include "install/distribution.h"

#include <gtest/gtest.h>

#include <memory>

namespace quince::testing {
namespace {

// Makes the distributions by running scripts/package into a temporary folder. PackagedDistribution
// keeps one Packaged for the whole form and one for the split form in static pointers, each made
// on first request, so the script runs at most once per form. The returned paths are shared by the
// tests, and the folders stay until the program ends.
struct Packaged {
  TempDir dir;
  std::filesystem::path path;
  explicit Packaged(bool split) {
    path = dir.path() / "dist";
    ScopedEnv where("DIST_DIR", path.string());
    // Two levels up from the program: build/install/qweb-install gives build.
    ScopedEnv build("BUILD_DIR", ProgramPath("qweb-install").parent_path().parent_path().string());
    std::vector<std::string> arguments;
    if (split) arguments.push_back("--split");
    const auto run = RunProgram((SourceTree() / "scripts" / "package").string(), arguments);
    EXPECT_EQ(run.status, 0) << run.err;
  }
};

}  // namespace

const std::filesystem::path& PackagedDistribution(bool split) {
  static std::unique_ptr<Packaged> whole, disks;
  std::unique_ptr<Packaged>& made = split ? disks : whole;
  if (!made) made = std::make_unique<Packaged>(split);
  return made->path;
}

std::filesystem::path CopyDistribution(const std::filesystem::path& from, const std::filesystem::path& into) {
  const std::filesystem::path copy = into / "dist";
  std::filesystem::copy(from, copy, std::filesystem::copy_options::recursive);
  return copy;
}

std::string Os2PathOf(const std::filesystem::path& host) {
  std::string path = "Z:" + host.string();
  for (char& c : path)
    if (c == '/') c = '\\';
  return path;
}

}  // namespace quince::testing
