// The private PostgreSQL server of the tests.
#include "support/pg_cluster.h"

#include <fcntl.h>
#include <grp.h>
#include <pwd.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <fstream>
#include <thread>

#include "support/test_support.h"

namespace quince::testing {
namespace {

using Clock = std::chrono::steady_clock;

// The server's settings: durability is of no use to a test's cluster.
const std::vector<std::string> kFastSettings = {
    "listen_addresses=",    "fsync=off",           "synchronous_commit=off",
    "full_page_writes=off", "max_connections=100", "unix_socket_permissions=0700"};

// Sets up, runs and removes a PostgreSQL server for the tests, reached through a Unix socket in
// its own folder. Start finds the programs, prepares the folder, runs initdb if there is no
// cluster yet, launches postgres and polls until it is ready. Both programs go through
// RunAsServerUser, which changes the user when the tests run as root. Sql and NewDatabase then
// work through psql and need a running server. Stop ends the server, and the destructor also
// deletes a folder made here. The reason for a failure is left in error_.
bool IsExecutable(const std::filesystem::path& path) { return access(path.c_str(), X_OK) == 0; }

// The highest version of /usr/lib/postgresql/<version>/bin that holds initdb.
std::filesystem::path NewestPackagedPrograms() {
  std::filesystem::path best;
  int bestVersion = -1;
  std::error_code error;
  // With an error code passed in, a missing folder does not throw: the loop has nothing to visit
  // and the result is empty.
  for (const auto& entry : std::filesystem::directory_iterator("/usr/lib/postgresql", error)) {
    const std::string name = entry.path().filename().string();
    // Compared as numbers, so 16 ranks above 9, which it would not as text.
    const int version = std::atoi(name.c_str());
    if (version > bestVersion && IsExecutable(entry.path() / "bin" / "initdb")) {
      bestVersion = version;
      best = entry.path() / "bin";
    }
  }
  return best;
}

// Where a temporary cluster goes: the temporary folder, unless the server's user could not
// reach it (root's own may be closed to others) or the socket's path would be too long
// for a Unix socket (about 100 characters); then /tmp.
std::filesystem::path ClusterParent() {
  const std::filesystem::path folder = std::filesystem::temp_directory_path();
  // mkdtemp replaces the six X's one for one, so the pattern is as long as the real path will be.
  const std::size_t socketPath = (folder / "quince-pg-XXXXXX/.s.PGSQL.5432").string().size();
  if (geteuid() == 0 || socketPath > 100) return "/tmp";
  return folder;
}

}  // namespace

std::filesystem::path PgCluster::ServerPrograms() {
  // A folder set here is final: if it holds no initdb the result is empty, and neither the
  // packages nor PATH are searched.
  if (const char* set = std::getenv("QUINCE_PG_BIN"); set != nullptr && *set != '\0')
    return IsExecutable(std::filesystem::path(set) / "initdb") ? set : "";
  if (auto packaged = NewestPackagedPrograms(); !packaged.empty()) return packaged;
  const char* path = std::getenv("PATH");
  std::string rest = path != nullptr ? path : "";
  while (!rest.empty()) {
    const std::size_t colon = rest.find(':');
    const std::filesystem::path folder = rest.substr(0, colon);
    // Empty entries of PATH, which a shell reads as the current directory, are passed over.
    if (!folder.empty() && IsExecutable(folder / "initdb") && IsExecutable(folder / "postgres"))
      return folder;
    rest = colon == std::string::npos ? "" : rest.substr(colon + 1);
  }
  return {};
}

// Starts argv as the server's user (this process's own when it is not root). With wait,
// waits for it and tells whether it ended well; else leaves it running in *started, to be
// told to quit should this process die.
bool PgCluster::RunAsServerUser(const std::vector<std::string>& argv,
                                const std::filesystem::path& log, bool wait, pid_t* started) {
  uid_t uid = getuid();
  gid_t gid = getgid();
  if (geteuid() == 0) {
    const passwd* user = getpwnam(kAdmin);
    if (user == nullptr) {
      error_ = "running as root, and there is no user postgres to run the server as";
      return false;
    }
    uid = user->pw_uid;
    gid = user->pw_gid;
  }
  // Built before the fork, so the child has no strings or arrays to allocate. The pointers lead
  // into argv's own strings, which outlive the call.
  std::vector<char*> args;
  for (const std::string& arg : argv) args.push_back(const_cast<char*>(arg.c_str()));
  args.push_back(nullptr);
  const std::string logPath = log.string();
  const std::string folder = folder_.string();
  const pid_t parent = getpid();
  const pid_t child = fork();
  if (child < 0) {
    error_ = "cannot fork";
    return false;
  }
  if (child == 0) {
    // The order matters: after setuid the process has lost the right to change its groups.
    if (geteuid() == 0 && (setgroups(0, nullptr) != 0 || setgid(gid) != 0 || setuid(uid) != 0))
      _exit(126);
    if (!wait) {
      // After the change of user, which clears it: the server quits with this process.
      prctl(PR_SET_PDEATHSIG, SIGQUIT);
      // If the parent died before prctl took effect, no signal would come any more; a different
      // parent id reveals that.
      if (getppid() != parent) _exit(1);
    }
    const int out = open(logPath.c_str(), O_WRONLY | O_CREAT | O_APPEND, 0600);
    const int in = open("/dev/null", O_RDONLY);
    if (out < 0 || in < 0 || dup2(in, 0) < 0 || dup2(out, 1) < 0 || dup2(out, 2) < 0) _exit(126);
    if (chdir(folder.c_str()) != 0) _exit(126);
    execv(args[0], args.data());
    // Reached only when the program could not be run. A waiting caller sees the status at once;
    // otherwise WaitUntilReady finds that the child has ended.
    _exit(127);
  }
  if (!wait) {
    *started = child;
    return true;
  }
  int status = 0;
  while (waitpid(child, &status, 0) < 0) {
  }
  if (WIFEXITED(status) && WEXITSTATUS(status) == 0) return true;
  error_ = argv[0] + " failed: " + ReadFileBytes(log);
  return false;
}

bool PgCluster::MakeCluster() {
  const std::filesystem::path programs = ServerPrograms();
  // With trust authentication no password is asked for. The server listens on no network address,
  // and its socket lies in a folder of mode 0700.
  return RunAsServerUser({(programs / "initdb").string(), "-D", (folder_ / "data").string(), "-U",
                          kAdmin, "-A", "trust", "-E", "UTF8", "--locale=C", "--no-sync"},
                         folder_ / "initdb.log", true, nullptr);
}

bool PgCluster::Start(const std::filesystem::path& folder) {
  if (Running()) return true;
  const std::filesystem::path programs = ServerPrograms();
  if (programs.empty()) {
    error_ = "no PostgreSQL server programs (initdb, postgres) are installed";
    return false;
  }
  // Once set, folder_ stays: a Start after Stop runs the same cluster again, whatever folder is
  // passed.
  if (folder_.empty()) {
    if (folder.empty()) {
      std::string pattern = (ClusterParent() / "quince-pg-XXXXXX").string();
      if (mkdtemp(pattern.data()) == nullptr) {
        error_ = "cannot make a temporary folder";
        return false;
      }
      folder_ = pattern;
      ownFolder_ = true;
    } else {
      folder_ = folder;
      std::filesystem::create_directories(folder_);
    }
    // PostgreSQL refuses to run as root, so the folder must belong to the user its programs run
    // as.
    if (geteuid() == 0) {
      const passwd* user = getpwnam(kAdmin);
      if (user == nullptr || chown(folder_.c_str(), user->pw_uid, user->pw_gid) != 0) {
        error_ = "cannot give " + folder_.string() + " to the user postgres";
        return false;
      }
    }
    chmod(folder_.c_str(), 0700);
    // initdb writes PG_VERSION, so a folder that already holds a cluster keeps its data.
    if (!std::filesystem::exists(folder_ / "data" / "PG_VERSION") && !MakeCluster()) return false;
  }
  std::vector<std::string> argv = {(programs / "postgres").string(),
                                   "-D",
                                   (folder_ / "data").string(),
                                   "-k",
                                   folder_.string(),
                                   "-p",
                                   kPort};
  for (const std::string& setting : kFastSettings) {
    argv.push_back("-c");
    argv.push_back(setting);
  }
  if (const char* more = std::getenv("QUINCE_PG_SETTINGS"); more != nullptr) {
    // Extra settings, blank-separated, for a benchmark's bigger cache.
    std::string rest = more;
    while (!rest.empty()) {
      // A blank at position 0 is an empty piece and adds nothing: "a=1  b=2" with two blanks still
      // gives two settings.
      const std::size_t blank = rest.find(' ');
      if (blank != 0) {
        argv.push_back("-c");
        argv.push_back(rest.substr(0, blank));
      }
      rest = blank == std::string::npos ? "" : rest.substr(blank + 1);
    }
  }
  if (!RunAsServerUser(argv, folder_ / "server.log", false, &pid_)) return false;
  return WaitUntilReady();
}

// The server is ready when its pid file says so (its eighth line).
bool PgCluster::WaitUntilReady() {
  const auto until = Clock::now() + std::chrono::seconds(60);
  while (Clock::now() < until) {
    int status = 0;
    // Looked at in each round, so a server that fails at once is reported with its log and not
    // after 60 seconds. The child is reaped here, so its id must not be used again.
    if (waitpid(pid_, &status, WNOHANG) == pid_) {
      pid_ = -1;
      error_ = "the server ended at its start: " + ReadFileBytes(folder_ / "server.log");
      return false;
    }
    std::ifstream pidFile(folder_ / "data" / "postmaster.pid");
    std::string line;
    for (int i = 0; i < 8 && std::getline(pidFile, line); ++i) {
    }
    // The status can be padded with blanks, so only its beginning is compared. The socket must
    // exist too, since psql connects through it.
    if (line.rfind("ready", 0) == 0 &&
        std::filesystem::exists(folder_ / (std::string(".s.PGSQL.") + kPort)))
      return true;
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
  error_ = "the server did not get ready: " + ReadFileBytes(folder_ / "server.log");
  return false;
}

bool PgCluster::Stop() {
  // Besides skipping a server that is not running, this keeps 0 and -1 away from kill, which would
  // signal many processes.
  if (pid_ <= 0) return true;
  // A fast shutdown: the sessions are ended, the data written.
  kill(pid_, SIGINT);
  const auto until = Clock::now() + std::chrono::seconds(30);
  int status = 0;
  while (waitpid(pid_, &status, WNOHANG) != pid_) {
    // A server that has not ended after 30 seconds is told to quit without a clean shutdown; the
    // blocking wait then reaps it.
    if (Clock::now() >= until) {
      kill(pid_, SIGQUIT);
      waitpid(pid_, &status, 0);
      break;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  pid_ = -1;
  return true;
}

PgCluster::~PgCluster() {
  // The server must be gone before its files are. A folder given by the caller stays, with its
  // cluster.
  Stop();
  if (ownFolder_) {
    std::error_code ignored;
    std::filesystem::remove_all(folder_, ignored);
  }
}

std::optional<std::string> PgCluster::Sql(const std::string& database, const std::string& sql,
                                          const std::string& role) {
  // -X keeps a personal psqlrc out of it, and -q, -A and -t leave just the bare values in the
  // output.
  const ProgramRun run =
      RunProgram((ServerPrograms() / "psql").string(),
                 {"-X", "-q", "-A", "-t", "-v", "ON_ERROR_STOP=1", "-h", SocketFolder(), "-p",
                  kPort, "-U", role, "-d", database, "-c", sql});
  if (run.status != 0) {
    error_ = "psql: " + run.err;
    return std::nullopt;
  }
  return run.out;
}

std::string PgCluster::NewDatabase() {
  // The process id keeps test processes that share a cluster apart, the counter the calls within
  // one: the third call in process 812 makes calendar_812_3. A failed attempt uses up its number,
  // and the name returned is then empty.
  const std::string name =
      "calendar_" + std::to_string(getpid()) + "_" + std::to_string(++databases_);
  if (!Sql("postgres", "CREATE DATABASE " + name)) return {};
  return name;
}

}  // namespace quince::testing
