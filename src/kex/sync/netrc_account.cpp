// The login names of a netrc file.
#include "kex/sync/netrc_account.h"

#include <cstdlib>
#include <fstream>
#include <sstream>
#include <vector>

namespace quince::kex {

// Looks up which login a netrc file names for a host, without keeping any password. NetrcPath
// gives the usual file, or an empty path without HOME, which NetrcLogin answers with an empty
// login just as it does for a file it cannot open.
std::string NetrcPath() {
  const char* home = std::getenv("HOME");
  return home != nullptr && *home != '\0' ? std::string(home) + "/.netrc" : std::string();
}

std::string NetrcLogin(const std::string& path, const std::string& host) {
  if (path.empty()) return {};
  std::ifstream in(path);
  if (!in) return {};
  // Tokens separated by white space: machine NAME | default, then login, password, account
  // with their values; macdef bodies end at a blank line.
  std::string line, token, found, fallback;
  std::string machine;
  bool inDefault = false, inMacro = false, matched = false;
  std::vector<std::string> tokens;
  while (std::getline(in, line)) {
    if (inMacro) {
      if (line.find_first_not_of(" \t\r") == std::string::npos) inMacro = false;
      continue;
    }
    std::istringstream words(line);
    while (words >> token) tokens.push_back(token);
    // The flags outlive the line, so a login may stand on a line below its machine.
    for (std::size_t i = 0; i < tokens.size(); ++i) {
      const std::string& word = tokens[i];
      const bool valued = i + 1 < tokens.size();
      if (word == "machine" && valued) {
        // Values are consumed together with their keyword, so a login or password that reads
        // "machine" is not taken for one.
        machine = tokens[++i];
        inDefault = false;
        matched = machine == host;
      } else if (word == "default") {
        machine.clear();
        inDefault = true;
        matched = false;
      } else if (word == "login" && valued) {
        const std::string& login = tokens[++i];
        // The first login wins, here and for default.
        if (matched && found.empty()) found = login;
        if (inDefault && fallback.empty()) fallback = login;
      } else if ((word == "password" || word == "account") && valued) {
        ++i;  // never kept
      } else if (word == "macdef") {
        // The rest of this line is skipped, and so are the following ones up to a blank line.
        inMacro = true;
        break;
      }
    }
    tokens.clear();
  }
  // With "machine a login ann" and "default login guest", host a gives ann and host b gives guest.
  return found.empty() ? fallback : found;
}

}  // namespace quince::kex
