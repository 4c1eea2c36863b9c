// Starts the tests' server before the first case and stops it after the last.
#include "server_environment.h"

namespace quince::testing {
namespace {

PgCluster* g_cluster = nullptr;

class ServerEnvironment : public ::testing::Environment {
 public:
  void SetUp() override {
    if (PgCluster::ServerPrograms().empty()) {
      UseTestServer(nullptr,
                    "skipped: the PostgreSQL server's programs (initdb, postgres) are not "
                    "installed; scripts/setup-deps installs them");
      return;
    }
    cluster_ = std::make_unique<PgCluster>();
    if (!cluster_->Start()) {
      // Installed but not working: that is a failure, not a reason to skip.
      UseTestServer(nullptr, "the test server did not start: " + cluster_->Error());
      FAIL() << "the test server did not start: " << cluster_->Error();
    }
    g_cluster = cluster_.get();
    UseTestServer(g_cluster);
  }

  void TearDown() override {
    UseTestServer(nullptr);
    g_cluster = nullptr;
    cluster_.reset();
  }

 private:
  std::unique_ptr<PgCluster> cluster_;
};

[[maybe_unused]] ::testing::Environment* const kServerEnvironment =
    ::testing::AddGlobalTestEnvironment(new ServerEnvironment);

}  // namespace

PgCluster* NetServer() { return g_cluster; }

}  // namespace quince::testing
