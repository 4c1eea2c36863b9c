// Comparing and swapping a site's folder.
//
// Layout: the fresh folder; comparing files; runs that ended before their swap; the swap.
#include "tools/qwebgen/site_folder.h"

#include <fcntl.h>
#include <signal.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include <algorithm>
#include <fstream>
#include <iterator>
#include <set>
#include <system_error>
#include <vector>

#include "platform/path_exchange.h"

namespace quince {
namespace {

namespace fs = std::filesystem;

// ---- the fresh folder --------------------------------------------------------------------

// Whether a folder may be replaced by a site: missing, empty, or marked as a site.
bool MayReplace(const fs::path& site, std::string* error) {
  std::error_code code;
  const fs::file_status status = fs::symlink_status(site, code);
  if (status.type() == fs::file_type::not_found) return true;
  if (status.type() != fs::file_type::directory) {
    *error = site.string() + " exists and is not a folder";
    return false;
  }
  if (fs::is_empty(site, code) || fs::exists(site / kSiteMarker, code)) return true;
  *error = site.string() +
           " holds files of its own that a site would replace: give a new or empty folder";
  return false;
}

// ---- comparing files ---------------------------------------------------------------------

bool SameBytes(const fs::path& a, const fs::path& b) {
  std::error_code code;
  if (!fs::is_regular_file(b, code) || fs::file_size(a, code) != fs::file_size(b, code))
    return false;
  std::ifstream left(a, std::ios::binary), right(b, std::ios::binary);
  if (!left || !right) return false;
  return std::equal(std::istreambuf_iterator<char>(left), std::istreambuf_iterator<char>(),
                    std::istreambuf_iterator<char>(right), std::istreambuf_iterator<char>());
}

std::set<std::string> FilesUnder(const fs::path& root) {
  std::set<std::string> files;
  std::error_code code;
  if (!fs::is_directory(root, code)) return files;
  for (auto it = fs::recursive_directory_iterator(root, code);
       !code && it != fs::recursive_directory_iterator(); it.increment(code))
    if (it->is_regular_file(code)) files.insert(fs::relative(it->path(), root, code).string());
  return files;
}

// Puts the current file in the place of an equal fresh one, so that it keeps its identity
// and times; a copy with its time kept when the file system cannot link.
bool KeepCurrentFile(const fs::path& current, const fs::path& fresh) {
  std::error_code code;
  const fs::path spare = fresh.string() + ".same";
  fs::rename(fresh, spare, code);
  if (code) return false;
  fs::create_hard_link(current, fresh, code);
  if (code) {
    code.clear();
    fs::copy_file(current, fresh, fs::copy_options::overwrite_existing, code);
    if (!code) fs::last_write_time(fresh, fs::last_write_time(current, code), code);
  }
  if (code) {
    fs::rename(spare, fresh, code);
    return false;
  }
  fs::remove(spare, code);
  return true;
}

// ---- runs that ended before their swap ---------------------------------------------------

// The process id of a fresh folder of site named name (".calendar.new-4711"), or 0 when
// the name is not one.
pid_t FreshFolderOwner(const std::string& name, const std::string& site) {
  const std::string prefix = "." + site + ".new-";
  if (name.size() <= prefix.size() || name.compare(0, prefix.size(), prefix) != 0) return 0;
  long long pid = 0;
  for (std::size_t k = prefix.size(); k < name.size(); ++k) {
    if (name[k] < '0' || name[k] > '9' || pid > 1'000'000'000) return 0;
    pid = pid * 10 + (name[k] - '0');
  }
  return static_cast<pid_t>(pid);
}

bool ProcessIsGone(pid_t pid) { return kill(pid, 0) != 0 && errno == ESRCH; }

}  // namespace

void RemoveLeftFreshFolders(const fs::path& site) {
  const fs::path parent = site.has_parent_path() ? site.parent_path() : fs::path(".");
  std::error_code code;
  std::vector<fs::path> left;
  for (auto it = fs::directory_iterator(parent, code); !code && it != fs::directory_iterator();
       it.increment(code)) {
    const pid_t owner = FreshFolderOwner(it->path().filename().string(), site.filename().string());
    // Only a folder this program made (it holds the marker) of a run that has ended: a
    // running one is still making its site.
    if (owner <= 0 || owner == getpid() || !it->is_directory(code) || it->is_symlink(code)) continue;
    if (fs::exists(it->path() / kSiteMarker, code) && ProcessIsGone(owner)) left.push_back(it->path());
  }
  for (const fs::path& folder : left) fs::remove_all(folder, code);
}

fs::path MakeFreshSiteFolder(const fs::path& site, std::string* error) {
  if (!MayReplace(site, error)) return {};
  RemoveLeftFreshFolders(site);
  const fs::path parent = site.has_parent_path() ? site.parent_path() : fs::path(".");
  const fs::path fresh =
      parent / ("." + site.filename().string() + ".new-" + std::to_string(getpid()));
  std::error_code code;
  fs::remove_all(fresh, code);
  if (!fs::create_directories(fresh, code) || code) {
    *error = "cannot make " + fresh.string() + ": " + code.message();
    return {};
  }
  static const char kMarkerText[] =
      "A calendar site made by qwebgen --site; the next run replaces this folder.\n";
  if (const int failure = WriteFileBytes(fresh / kSiteMarker, kMarkerText); failure != 0) {
    *error = "cannot write in " + fresh.string() + ": " + std::strerror(failure);
    fs::remove_all(fresh, code);
    return {};
  }
  return fresh;
}

int WriteFileBytes(const fs::path& path, std::string_view bytes) {
  const int fd = open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
  if (fd < 0) return errno;
  int failure = 0;
  for (std::size_t done = 0; done < bytes.size() && failure == 0;) {
    const ssize_t wrote = write(fd, bytes.data() + done, bytes.size() - done);
    if (wrote < 0 && errno == EINTR) continue;
    if (wrote <= 0) failure = wrote < 0 ? errno : EIO;
    else done += static_cast<std::size_t>(wrote);
  }
  // A file system that keeps the bytes back until the file is closed says only then that
  // it has no room for them.
  if (close(fd) != 0 && failure == 0) failure = errno;
  if (failure != 0) unlink(path.c_str());
  return failure;
}

// ---- the swap ----------------------------------------------------------------------------

int PublishSiteFolder(const fs::path& fresh, const fs::path& site,
                      std::vector<std::string>* changed, std::string* error) {
  std::error_code code;
  changed->clear();
  const std::set<std::string> now = FilesUnder(fresh);
  const std::set<std::string> before = FilesUnder(site);
  for (const std::string& name : now) {
    if (before.count(name) && SameBytes(fresh / name, site / name) &&
        KeepCurrentFile(site / name, fresh / name))
      continue;
    changed->push_back(name);
  }
  for (const std::string& name : before)
    if (!now.count(name)) changed->push_back(name);
  std::sort(changed->begin(), changed->end());

  if (changed->empty()) {
    fs::remove_all(fresh, code);
    return 0;
  }
  if (!fs::exists(site, code)) {
    fs::rename(fresh, site, code);
  } else if (ExchangePaths(fresh, site) != 0) {
    // A file system that cannot exchange: the old folder steps aside for a moment.
    const fs::path aside = fresh.string() + ".old";
    fs::rename(site, aside, code);
    if (!code) {
      fs::rename(fresh, site, code);
      if (code) fs::rename(aside, site);
      else fs::rename(aside, fresh, code);
    }
  }
  if (code) {
    *error = "cannot put the new site in place of " + site.string() + ": " + code.message();
    fs::remove_all(fresh, code);
    return 1;
  }
  // fresh now holds the old site (or nothing).
  fs::remove_all(fresh, code);
  return 0;
}

}  // namespace quince
