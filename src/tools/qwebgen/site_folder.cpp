// Comparing and swapping a site's folder.
//
// Layout: the fresh folder; comparing files; the swap.
#include "tools/qwebgen/site_folder.h"

#include <unistd.h>

#include <algorithm>
#include <fstream>
#include <iterator>
#include <set>
#include <system_error>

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

}  // namespace

fs::path MakeFreshSiteFolder(const fs::path& site, std::string* error) {
  if (!MayReplace(site, error)) return {};
  const fs::path parent = site.has_parent_path() ? site.parent_path() : fs::path(".");
  const fs::path fresh =
      parent / ("." + site.filename().string() + ".new-" + std::to_string(getpid()));
  std::error_code code;
  fs::remove_all(fresh, code);
  if (!fs::create_directories(fresh, code) || code) {
    *error = "cannot make " + fresh.string() + ": " + code.message();
    return {};
  }
  std::ofstream marker(fresh / kSiteMarker);
  marker << "A calendar site made by qwebgen --site; the next run replaces this folder.\n";
  if (!marker) {
    *error = "cannot write in " + fresh.string();
    fs::remove_all(fresh, code);
    return {};
  }
  return fresh;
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
