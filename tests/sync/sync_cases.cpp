// The worlds of the sync tests.
#include "sync_cases.h"

#include <sstream>

namespace quince::testing {

// Builds the world in member order: the note store, a temporary home, HOME pointed at it, then the
// server. A missing program or a failed start leaves ready_ false and the reason in why_, so
// callers check Ready() before anything else. The other methods run the program in this
// environment.
SyncWorld::SyncWorld(DavServerKind server, StoreKind store)
    : world_(store), homeEnv_("HOME", home_.path().string()),
      // No desktop's secret store: the password comes from the world's ~/.netrc alone.
      busEnv_("DBUS_SESSION_BUS_ADDRESS", std::nullopt) {
  why_ = DavServer::Missing(server);
  if (!why_.empty()) return;
  if (!server_.Start(server)) {
    why_ = server_.Error();
    return;
  }
  WriteNetrc(server_.NetrcLine());
  ready_ = true;
}

void SyncWorld::WriteNetrc(const std::string& text) const {
  WriteFileBytes(home_.path() / ".netrc", text);
}

ProgramRun SyncWorld::Sync(std::vector<std::string> args) const {
  args.insert(args.begin(), "sync");
  return world_.Kexnote(args);
}

std::vector<std::string> SyncWorld::December() const {
  const ProgramRun list = world_.Kexnote({"list", "--from", "2026-12-01", "--to", "2026-12-31"});
  std::vector<std::string> lines;
  std::istringstream in(list.out);
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  return lines;
}

int LinesWith(const std::vector<std::string>& lines, const std::string& needle) {
  int count = 0;
  // The comparison adds 0 or 1, so a line that holds needle twice still counts once.
  for (const std::string& line : lines) count += line.find(needle) != std::string::npos;
  return count;
}

}  // namespace quince::testing
