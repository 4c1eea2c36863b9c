// The two-way sync against real servers, written once for both stores: a world (a note
// database of either store, a home with a ~/.netrc) and a calendar server of either kind.
#pragma once

#include <string>
#include <vector>

#include "dav_server.h"
#include "support/service_harness.h"
#include "support/test_support.h"

namespace quince::testing {

class SyncWorld {
 public:
  SyncWorld(DavServerKind server, StoreKind store);
  bool Ready() const { return ready_; }
  const std::string& Why() const { return why_; }
  DavServer& Server() { return server_; }
  ServiceWorld& Notes() { return world_; }
  // kexnote sync with the arguments.
  ProgramRun Sync(std::vector<std::string> args = {}) const;
  ProgramRun Kexnote(std::vector<std::string> args) const { return world_.Kexnote(std::move(args)); }
  // The notes of December 2026 as kexnote list prints them, one a line.
  std::vector<std::string> December() const;
  void WriteNetrc(const std::string& text) const;

 private:
  ServiceWorld world_;
  TempDir home_;
  ScopedEnv homeEnv_;
  ScopedEnv busEnv_;
  DavServer server_;
  bool ready_ = false;
  std::string why_;
};

// The text of kexnote list lines that hold needle.
int LinesWith(const std::vector<std::string>& lines, const std::string& needle);

}  // namespace quince::testing
