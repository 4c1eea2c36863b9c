// The network edition next to the single-machine one on the same data: 1,000,000 notes of
// 100 users, inserted in random order, in a SQLite file and on a private PostgreSQL server.
// Measured for each store:
//   - the store's own read of a month (the notes of one month, as the service reads them);
//   - a month summary through a real vovevare (vovevare -net as user001 for the server),
//     from request 27 to the last chunk in the client's hands: 9,999 notes, and 100;
//   - qwebgen --view month, a whole run from its start to the page written: 9,999 and 100.
//
// The data: 100 calendar months from January 2020 with 9,999 notes each, and May 2028 with
// the remaining 100; note i belongs to user (i mod 100) + 1 and is private, shared or busy
// by i mod 3, so user001 sees most of a month's notes without their details.
//
// Both stores are built once into $QUINCE_BENCH_DIR/net (default /tmp/quince-bench-kex/net)
// and reused: the first run takes some minutes and about 2 GB. The server's cluster lives
// there too and runs only while the benchmark does.
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <filesystem>
#include <memory>
#include <numeric>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include "kex/store/note_store.h"
#include "kex/store/pg_connection.h"
#include "kex/store/pg_note_store.h"
#include "kex/store/pg_schema.h"
#include "kex/store/repetition.h"
#include "kex/store/sqlite_note_store.h"
#include "platform/queue.h"
#include "summary_request.h"
#include "protocol/buffer_layout.h"
#include "protocol/request_ids.h"
#include "platform/time_zone.h"
#include "support/pg_cluster.h"
#include "timetext/client_context.h"
#include "timetext/note_record.h"

// Both stores are filled from MakeNote, which derives a note from its number alone, so the file
// and the server hold the same data. The first benchmark to run calls TheWorld, which sets the
// time zone, builds or reuses the stores, starts one service per store and opens a direct
// connection to each store. The BM_ functions turn their two arguments into a store and a month
// and hand them to StoreRead, Summary or QwebgenMonth. The process environment is shared state:
// the time zone and the runtime folder are set in it before the calls that depend on them. An exit
// handler stops the services and then the cluster.
extern char** environ;

namespace {

using quince::TimeValue;

// 100 months of 9,999 notes make 999,900; the 100 left over go to month 100. Changing one of these
// constants shifts that remainder, and existing stores with another count are refused, not
// rebuilt.
constexpr std::uint32_t kNotes = 1000000;
constexpr int kUsers = 100;
constexpr int kMonths = 100;
constexpr std::uint32_t kPerMonth = 9999;
constexpr int kFullMonth = 54;    // July 2024: 9,999 notes
constexpr int kSmallMonth = 100;  // May 2028: 100 notes

// An empty variable counts as unset. The subfolder keeps this NOTE.KEX apart from the one that
// kex_service_bench.cpp builds directly in the same base folder.
std::string BenchDir() {
  const char* set = std::getenv("QUINCE_BENCH_DIR");
  return std::string(set != nullptr && *set != '\0' ? set : "/tmp/quince-bench-kex") + "/net";
}

// The first second of month m after January 2020 (local time).
TimeValue MonthStart(int m) {
  // mktime reads the process time zone, so this gives the right months only after TheWorld has set
  // it. Month 54 becomes year 120 + 4 and month index 6, which is July 2024; tm_isdst of -1 lets
  // mktime work out daylight saving for that date.
  std::tm fields{};
  fields.tm_year = 120 + m / 12;
  fields.tm_mon = m % 12;
  fields.tm_mday = 1;
  fields.tm_isdst = -1;
  return static_cast<TimeValue>(std::mktime(&fields));
}

// The same month arithmetic as MonthStart, as text: 54 gives 2024-07-01. The two must change
// together, or qwebgen would be asked for another month than the one the other benchmarks read.
std::string MonthText(int m) {
  char text[16];
  std::snprintf(text, sizeof text, "%04d-%02d-01", 2020 + m / 12, m % 12 + 1);
  return text;
}

std::string UserRole(int user) {
  char text[16];
  std::snprintf(text, sizeof text, "user%03d", user);
  return text;
}

// Note i of the data, both stores alike.
quince::NoteRecord MakeNote(std::uint32_t i) {
  quince::NoteRecord note;
  // The record goes to the server as raw bytes, so it starts from zeros, without stray stack
  // contents in the bytes that nothing sets.
  std::memset(&note, 0, sizeof note);
  quince::InitNoteRecord(&note);
  int month = static_cast<int>(i / kPerMonth);
  std::uint32_t within = i % kPerMonth;
  std::uint32_t count = kPerMonth;
  // For the last 100 notes it is the count that matters: with 100 instead of 9,999 they spread
  // over the whole of May 2028 and do not crowd into its first hours.
  if (month >= kMonths) {
    month = kSmallMonth;
    within = i - kMonths * kPerMonth;
    count = kNotes - kMonths * kPerMonth;
  }
  const TimeValue first = MonthStart(month);
  // Leaving out the 1,800 seconds of a note's length keeps even the last note's end inside its
  // month, so no note reaches into the next one. May 2028 has 2,678,400 seconds, so its span is
  // 2,676,600 and its 100 notes start 26,766 seconds apart. The product is formed in 64 bits
  // because 9,998 times a month's seconds exceeds 32.
  const TimeValue span = MonthStart(month + 1) - first - 1800;
  note.noteId = 1000 + i;
  note.startTime =
      first + static_cast<TimeValue>(static_cast<std::uint64_t>(within) * span / count);
  note.endTime = note.startTime + 1800;
  note.duration = 1800;
  note.noteType = static_cast<std::int16_t>(2 + i % 3);
  note.timeUnit = quince::kUnitMinute;
  // Owners run from 1 to 100, matching the person ids that both builders create. As 100 and 3
  // share no factor, a user's notes go through the three share states: user 1 owns notes 0, 100
  // and 200, with states 0, 1 and 2.
  note.ownerId = i % kUsers + 1;
  note.shareState = static_cast<std::uint16_t>(i % 3);
  std::snprintf(note.what, sizeof note.what, "Meeting about the quarterly figures");
  std::snprintf(note.who, sizeof note.who, "Dr. Anna Smith");
  return note;
}

std::vector<std::uint32_t> RandomOrder() {
  std::vector<std::uint32_t> order(kNotes);
  std::iota(order.begin(), order.end(), 0u);
  // The fixed seed gives both stores the same insertion order, and the same again when a store is
  // rebuilt with the same standard library.
  std::mt19937 random(1997);
  std::shuffle(order.begin(), order.end(), random);
  return order;
}

quince::ClientContext UserContext(int user) {
  quince::ClientContext context{};
  context.userId = user;
  context.timeFormat = 0x0016;
  context.listTimeFormat = 0x0004;
  std::snprintf(context.userName, sizeof context.userName, "%s", UserRole(user).c_str());
  return context;
}

bool BuildFile(const std::string& path) {
  quince::kex::SqliteNoteStore store;
  if (store.Open(path, quince::kex::OpenMode::kCreate) != 0) return false;
  // A full store is reused as it is. Any other count but zero, such as one left by an interrupted
  // build, is refused, and the file has to be deleted before it can be built again.
  if (store.NoteCount() == kNotes) return true;
  if (store.NoteCount() != 0) return false;
  // A cache of 1 GiB for the build, since inserts in random order touch pages all over the file.
  store.SetCacheKiB(1024 * 1024);
  if (store.Begin() != 0) return false;
  for (int user = 1; user <= kUsers; ++user) {
    quince::kex::StoredItem person;
    person.id = user;
    person.type = quince::kex::kItemPerson;
    person.name = UserRole(user);
    quince::kex::InitItemRecord(person.type, person.id, person.name, person.record);
    if (store.AddItem(&person) != 0) return false;
  }
  if (store.PutContext(UserContext(1)) != 0 || store.PutSetting("current_user", 1) != 0 ||
      store.Commit() != 0)
    return false;
  const std::vector<std::uint32_t> order = RandomOrder();
  for (std::size_t at = 0; at < order.size();) {
    if (store.Begin() != 0) return false;
    // A commit per 50,000 notes makes 20 transactions, which spares the cost of a commit per note
    // and keeps a single transaction from holding the whole million.
    for (std::size_t n = 0; n < 50000 && at < order.size(); ++n, ++at) {
      quince::NoteRecord note = MakeNote(order[at]);
      if (store.AddNote(&note) != 0) return false;
    }
    if (store.Commit() != 0) return false;
  }
  return true;
}

// The server's notes go in as its administrator, straight into the table: the policies
// would have each user add their own.
constexpr quince::kex::PgStatement kLoadNote = {
    "bench_load",
    "INSERT INTO quince.notes (id, start, end_time, type, status, grp, alarm, repeating, long,"
    " record) VALUES ($1, $2, $3, $4, $5, 0, 0, false, false, $6)"};
constexpr quince::kex::PgStatement kCountNotes = {"bench_count",
                                                  "SELECT count(*) FROM quince.notes"};

bool BuildServer(quince::testing::PgCluster& cluster) {
  quince::kex::PgConnection admin;
  const std::string uri = "postgresql://postgres@/postgres?host=" + cluster.SocketFolder();
  if (admin.Connect(uri, "bench") != 0) return false;
  int before = 0, after = 0;
  std::string problem;
  if (quince::kex::MigrateServerSchema(admin, &before, &after, &problem) != 0) {
    std::fprintf(stderr, "%s\n", problem.c_str());
    return false;
  }
  quince::kex::PgRows rows;
  if (admin.Run(kCountNotes, {}, &rows) != 0) return false;
  if (rows.Number(0, 0) == kNotes) return true;
  if (rows.Number(0, 0) != 0) return false;
  for (int user = 1; user <= kUsers; ++user) {
    std::uint32_t person = 0;
    bool added = false;
    // The notes name their owner by number, so enrolment must hand out the ids 1 to 100 in this
    // order. A different id stops the build, as the notes would otherwise belong to the wrong
    // user.
    if (quince::kex::EnrolServerUser(admin, UserRole(user), UserRole(user), UserContext(user),
                                     &person, &added, &problem) != 0 ||
        person != static_cast<std::uint32_t>(user)) {
      std::fprintf(stderr, "%s\n", problem.c_str());
      return false;
    }
  }
  const std::vector<std::uint32_t> order = RandomOrder();
  for (std::size_t at = 0; at < order.size();) {
    if (admin.RunFixed("BEGIN") != 0) return false;
    for (std::size_t n = 0; n < 50000 && at < order.size(); ++n, ++at) {
      const quince::NoteRecord note = MakeNote(order[at]);
      using quince::kex::PgValue;
      // The values follow the order of $1 to $6. The owner has no column in this statement and
      // travels only inside the record bytes.
      if (admin.Run(kLoadNote,
                    {PgValue::Number(note.noteId), PgValue::Number(note.startTime),
                     PgValue::Number(note.endTime), PgValue::Number(note.noteType),
                     PgValue::Number(note.status), PgValue::Bytes(&note, sizeof note)},
                    nullptr) != 0) {
        std::fprintf(stderr, "%s\n", admin.Error().c_str());
        return false;
      }
    }
    if (admin.RunFixed("COMMIT") != 0) return false;
  }
  // PostgreSQL refuses VACUUM inside a transaction block, so it comes after the last COMMIT.
  // ANALYZE gives the planner its statistics on the new rows before anything is measured.
  return admin.RunFixed("VACUUM ANALYZE quince.notes") == 0;
}

// Starts a program with this process's environment, the variables of env set over it.
pid_t Spawn(const std::vector<std::string>& args, const std::vector<std::string>& env) {
  std::vector<std::string> environment(env);
  for (char** entry = environ; *entry != nullptr; ++entry) {
    const std::string text = *entry;
    bool replaced = false;
    // The names are compared with their equals sign, so PGHOST= replaces an inherited PGHOST= but
    // leaves PGHOSTADDR= alone.
    for (const std::string& set : env)
      replaced = replaced || text.compare(0, set.find('=') + 1, set, 0, set.find('=') + 1) == 0;
    if (!replaced) environment.push_back(text);
  }
  // These arrays only point into args and environment, so environment must be complete by now:
  // another push_back could move its strings.
  std::vector<char*> argv, envp;
  for (const std::string& arg : args) argv.push_back(const_cast<char*>(arg.c_str()));
  for (const std::string& entry : environment) envp.push_back(const_cast<char*>(entry.c_str()));
  argv.push_back(nullptr);
  envp.push_back(nullptr);
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  // The child's standard output is dropped, so that it does not mix with the benchmark's report;
  // its errors still appear.
  posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
  pid_t pid = -1;
  if (posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), envp.data()) != 0) pid = -1;
  posix_spawn_file_actions_destroy(&actions);
  return pid;
}

// One machine: its runtime folder, its service and a client's queues there.
struct Machine {
  std::string runtime;
  std::vector<std::string> env;
  pid_t service = -1;
  os2::Queue request;
  os2::Queue response;
  os2::Queue server;
};

std::string ProgramFolder() {
  char self[4096];
  // readlink does not end the text with a zero, so the string is built from the returned length.
  // If the call fails, ./x makes the cut at the last slash give the current folder.
  const ssize_t got = readlink("/proc/self/exe", self, sizeof self - 1);
  const std::string path = got > 0 ? std::string(self, got) : std::string("./x");
  return path.substr(0, path.rfind('/'));
}

void StartMachine(Machine& machine, const std::string& name, std::vector<std::string> args,
                  std::vector<std::string> env) {
  machine.runtime = BenchDir() + "/" + name;
  mkdir(machine.runtime.c_str(), 0700);
  env.push_back("QUINCE_RUNTIME=" + machine.runtime);
  env.push_back("QUINCE_HOME=" + machine.runtime + "/home");
  machine.env = env;
  args.insert(args.begin(), ProgramFolder() + "/vovevare");
  machine.service = Spawn(args, env);
  // The queue calls take no folder, so this process has to switch to the machine's runtime folder
  // before it opens or creates queues there. The second machine's call switches it again, while
  // the first one's queues stay open in its Machine.
  setenv("QUINCE_RUNTIME", machine.runtime.c_str(), 1);
  // The service needs a moment to create its queue, so opening it is tried every 10 ms, for about
  // 5 seconds at most.
  for (int i = 0; i < 500 && os2::DosOpenQueue(&machine.server, "\\QUEUES\\VOVEVARE") != 0; ++i)
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  const std::string pid = std::to_string(getpid());
  os2::DosCreateQueue(&machine.request, "\\QUEUES\\A" + pid);
  os2::DosCreateQueue(&machine.response, "\\QUEUES\\B" + pid);
}

struct World {
  std::unique_ptr<quince::testing::PgCluster> cluster;
  Machine file;
  Machine server;
  std::unique_ptr<quince::kex::SqliteNoteStore> fileStore;
  std::unique_ptr<quince::kex::PgNoteStore> serverStore;
};

World* TheWorld() {
  static World* world = [] {
    // Must come before BuildFile and BuildServer, whose note times come from mktime. The programs
    // started later inherit the variable and so share the zone.
    setenv("QUINCE_TZ", "PST8PDT", 1);
    quince::SetProcessTimeZone();
    const std::string dir = BenchDir();
    std::filesystem::create_directories(dir);
    // The server's cache holds the month being read, as the file's does.
    setenv("QUINCE_PG_SETTINGS", "shared_buffers=256MB", 0);
    auto* made = new World;
    const std::string file = dir + "/NOTE.KEX";
    if (!BuildFile(file)) {
      std::fprintf(stderr, "cannot build %s\n", file.c_str());
      std::exit(1);
    }
    made->cluster = std::make_unique<quince::testing::PgCluster>();
    if (!made->cluster->Start(dir + "/pg") || !BuildServer(*made->cluster)) {
      std::fprintf(stderr, "cannot build the server's notes: %s\n", made->cluster->Error().c_str());
      std::exit(1);
    }
    const std::string host = made->cluster->SocketFolder();
    StartMachine(made->file, "file", {"-db", file}, {});
    // The service finds the server through libpq's own environment variables, and connects as
    // user001 and not as the administrator who loaded the notes.
    StartMachine(made->server, "server", {"-net"},
                 {"PGHOST=" + host, "PGDATABASE=postgres", "PGUSER=" + UserRole(1)});
    made->fileStore = std::make_unique<quince::kex::SqliteNoteStore>();
    made->fileStore->Open(file, quince::kex::OpenMode::kMustExist);
    made->fileStore->SetCacheKiB(64 * 1024);
    made->serverStore = std::make_unique<quince::kex::PgNoteStore>();
    made->serverStore->Open("postgresql://" + UserRole(1) + "@/postgres?host=" + host, "bench");
    // Whatever is connected to the server goes before the server does: first the services, waited
    // for until they have ended, then this process's own store, and last the cluster.
    std::atexit([] {
      World* world = TheWorld();
      for (Machine* machine : {&world->file, &world->server}) {
        kill(machine->service, SIGTERM);
        waitpid(machine->service, nullptr, 0);
      }
      world->serverStore.reset();
      world->cluster.reset();
    });
    return made;
  }();
  return world;
}

Machine& MachineOf(bool server) { return server ? TheWorld()->server : TheWorld()->file; }

void Summary(benchmark::State& state, bool server, int month) {
  // This comes before MonthStart because the first use of TheWorld sets the time zone that
  // MonthStart reads. It also keeps the building of the stores out of the timed loop.
  Machine& machine = MachineOf(server);
  const TimeValue first = MonthStart(month);
  const TimeValue last = MonthStart(month + 1) - 1;
  std::uint32_t sequence = 1;
  auto ask = [&] {
    return AskSummary(machine.server, machine.response, machine.request, first, last, sequence++);
  };
  std::size_t notes = ask();  // warm the caches
  for (auto _ : state) notes = ask();
  state.counters["notes"] = static_cast<double>(notes);
}

void StoreRead(benchmark::State& state, bool server, int month) {
  quince::kex::NoteStore& store =
      server ? static_cast<quince::kex::NoteStore&>(*TheWorld()->serverStore)
             : static_cast<quince::kex::NoteStore&>(*TheWorld()->fileStore);
  const TimeValue first = MonthStart(month);
  const TimeValue last = MonthStart(month + 1) - 1;
  std::size_t notes = 0;
  auto count = [&notes](const quince::NoteRecord&) { return ++notes, true; };
  store.VisitNotesOverlapping(first, last, count);
  for (auto _ : state) {
    // Set back before each read, so that the counter shows the notes of one read and not the sum
    // over the iterations.
    notes = 0;
    store.VisitNotesOverlapping(first, last, count);
  }
  state.counters["notes"] = static_cast<double>(notes);
}

void QwebgenMonth(benchmark::State& state, bool server, int month) {
  Machine& machine = MachineOf(server);
  const std::string page = machine.runtime + "/Month.htm";
  std::vector<std::string> env = machine.env;
  // Noon on the first day of the month asked for, so 2024-07-01T12:00:00 for month 54, whatever
  // day the benchmark runs on.
  env.push_back("QUINCE_NOW=" + MonthText(month) + "T12:00:00");
  const std::vector<std::string> args = {
      ProgramFolder() + "/qwebgen", "--view", "month", "--start", MonthText(month), "-o", page};
  auto run = [&] {
    const pid_t pid = Spawn(args, env);
    int status = 0;
    waitpid(pid, &status, 0);
    return WIFEXITED(status) && WEXITSTATUS(status) == 0;
  };
  // An untimed first run warms the service and shows a failure before anything is measured.
  if (!run()) state.SkipWithError("qwebgen failed");
  for (auto _ : state) run();
}

void BM_StoreReadMonth(benchmark::State& state) {
  // Only 9999 selects July 2024; any other count reads the month of 100 notes, so a new value in
  // Stores needs a case here and in the two functions below.
  StoreRead(state, state.range(0) != 0, state.range(1) == 9999 ? kFullMonth : kSmallMonth);
}
void BM_MonthSummary(benchmark::State& state) {
  Summary(state, state.range(0) != 0, state.range(1) == 9999 ? kFullMonth : kSmallMonth);
}
void BM_QwebgenMonth(benchmark::State& state) {
  QwebgenMonth(state, state.range(0) != 0, state.range(1) == 9999 ? kFullMonth : kSmallMonth);
}

// Arguments: the store (0 the file, 1 the server), the month's notes.
void Stores(benchmark::internal::Benchmark* bench) {
  bench->ArgNames({"server", "notes"});
  for (int server : {0, 1})
    for (int notes : {9999, 100}) bench->Args({server, notes});
  bench->Unit(benchmark::kMillisecond)->MinTime(2.0);
}

BENCHMARK(BM_StoreReadMonth)->Apply(Stores);
BENCHMARK(BM_MonthSummary)->Apply(Stores);
// The work is done in child processes, whose CPU time does not count as this one's, so wall time
// has to decide the number of iterations.
BENCHMARK(BM_QwebgenMonth)->Apply(Stores)->UseRealTime();

}  // namespace

BENCHMARK_MAIN();
