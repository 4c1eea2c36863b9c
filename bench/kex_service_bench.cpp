// The service's summaries on a database of a user's years: 1,000,000 notes inserted in
// random order. Measures, from the summary request to the last chunk in the client's hands, a month
// of 9,999 notes and a period of about 100, through a real vovevare process.
//
// The database is built once into $QUINCE_BENCH_DIR (default /tmp/quince-bench-kex) and
// reused by later runs; building it takes a minute or two.
#include <benchmark/benchmark.h>
#include <signal.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <cstring>
#include <numeric>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include "kex/store/sqlite_note_store.h"
#include "platform/queue.h"
#include "summary_request.h"
#include "platform/time_zone.h"
#include "protocol/buffer_layout.h"
#include "protocol/request_ids.h"
#include "protocol/roles.h"
#include "timetext/note_record.h"

// A real service process is timed from the client's side of its queues. The first call of
// TheService builds or reuses the database, starts vovevare from this program's own folder and
// opens the queues; later calls return the same object. Run asks once untimed and then repeats the
// request in the timed loop. Note times are plain arithmetic from kFirst, without calendar months,
// so the benchmarks can work out which notes fall into a period.
extern char** environ;

namespace {

constexpr std::uint32_t kNotes = 1000000;
constexpr quince::TimeValue kFirst = 1577865600;        // 2020-01-01 00:00 Pacific
// 259,200,000 seconds over 1,000,000 notes puts a start every 259.2 seconds. Both benchmark
// periods rest on this spacing.
constexpr quince::TimeValue kSpan = 100u * 30 * 86400;  // 100 months of 30 days: 10,000 a month

std::string BenchDir() {
  const char* set = std::getenv("QUINCE_BENCH_DIR");
  return set != nullptr && *set != '\0' ? set : "/tmp/quince-bench-kex";
}

bool BuildDatabase(const std::string& path) {
  quince::kex::SqliteNoteStore store;
  if (store.Open(path, quince::kex::OpenMode::kCreate) != 0) return false;
  // Only an empty or a complete database is accepted. One left half filled by an interrupted build
  // makes the run fail until the file is deleted.
  if (store.NoteCount() == kNotes) return true;
  if (store.NoteCount() != 0) return false;
  store.SetCacheKiB(1024 * 1024);
  std::vector<std::uint32_t> order(kNotes);
  std::iota(order.begin(), order.end(), 0u);
  std::mt19937 random(1997);
  std::shuffle(order.begin(), order.end(), random);
  // One record serves for the whole build: the texts are set once, and the loop overwrites the
  // fields that differ between notes.
  quince::NoteRecord note;
  std::memset(&note, 0, sizeof note);
  quince::InitNoteRecord(&note);
  std::snprintf(note.what, sizeof note.what, "Meeting about the quarterly figures");
  std::snprintf(note.who, sizeof note.who, "Dr. Anna Smith");
  for (std::size_t at = 0; at < order.size();) {
    if (store.Begin() != 0) return false;
    for (std::size_t n = 0; n < 50000 && at < order.size(); ++n, ++at) {
      const std::uint32_t i = order[at];
      note.noteId = 1000 + i;
      note.startTime =
          kFirst + static_cast<quince::TimeValue>((static_cast<std::uint64_t>(i) * kSpan) / kNotes);
      note.endTime = note.startTime + 1800;
      note.duration = 1800;
      note.noteType = static_cast<std::int16_t>(2 + i % 3);
      note.timeUnit = quince::kUnitMinute;
      if (store.AddNote(&note) != 0) return false;
    }
    if (store.Commit() != 0) return false;
  }
  return true;
}

struct Service {
  pid_t pid = -1;
  os2::Queue request;
  os2::Queue response;
  os2::Queue server;
};

Service* TheService() {
  static Service* service = [] {
    quince::SetProcessTimeZone();
    const std::string dir = BenchDir();
    // mkdir makes one level only, so the base folder comes before the runtime folder in it. On
    // later runs both exist and the calls change nothing.
    mkdir(dir.c_str(), 0700);
    const std::string runtime = dir + "/runtime";
    mkdir(runtime.c_str(), 0700);
    // Set before the spawn and before the queue calls: the service inherits the variables, so both
    // sides meet in the same runtime folder.
    setenv("QUINCE_RUNTIME", runtime.c_str(), 1);
    setenv("QUINCE_HOME", (dir + "/home").c_str(), 1);
    const std::string database = dir + "/NOTE.KEX";
    if (!BuildDatabase(database)) {
      std::fprintf(stderr, "cannot build %s\n", database.c_str());
      std::exit(1);
    }
    auto* made = new Service;
    std::string program = "/proc/self/exe";
    char self[4096];
    ssize_t got = readlink("/proc/self/exe", self, sizeof self - 1);
    // If the link cannot be read, the folder is a lone dot; with no slash in it, the cut below
    // leaves it whole.
    std::string folder = got > 0 ? std::string(self, got) : std::string(".");
    folder = folder.substr(0, folder.rfind('/'));
    const std::string vovevare = folder + "/vovevare";
    std::vector<char*> argv = {const_cast<char*>(vovevare.c_str()), const_cast<char*>("-db"),
                               const_cast<char*>(database.c_str()), nullptr};
    if (posix_spawn(&made->pid, vovevare.c_str(), nullptr, nullptr, argv.data(), environ) != 0) {
      std::fprintf(stderr, "cannot start %s\n", vovevare.c_str());
      std::exit(1);
    }
    for (int i = 0; i < 500 && os2::DosOpenQueue(&made->server, quince::kServiceQueue) != 0; ++i)
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
    const int pid = static_cast<int>(getpid());
    os2::DosCreateQueue(&made->request, quince::ClientRequestQueueName(pid));
    os2::DosCreateQueue(&made->response, quince::ClientResponseQueueName(pid));
    // Registered only once the service has been started. Waiting after the signal means that the
    // service has ended before this program does.
    std::atexit([] {
      kill(TheService()->pid, SIGTERM);
      waitpid(TheService()->pid, nullptr, 0);
    });
    return made;
  }();
  return service;
}

void Run(benchmark::State& state, quince::TimeValue first, quince::TimeValue last) {
  // Fetched before the loop, so that the minutes of a first build are never timed.
  Service& service = *TheService();
  std::uint32_t sequence = 1;
  auto ask = [&] {
    return AskSummary(service.server, service.response, service.request, first, last, sequence++);
  };
  std::size_t notes = ask();  // warm the cache
  for (auto _ : state) notes = ask();
  state.counters["notes"] = static_cast<double>(notes);
}

// The month of 2024-06 (months 54 of the 100): 10,000 notes, delivered as 9,999.
void BM_MonthSummary9999(benchmark::State& state) {
  // 54 periods of 30 days are 139,968,000 seconds, so the period starts with note 540,000 and its
  // last start is that of note 549,999. By the calendar it begins on 8 June 2024.
  const quince::TimeValue first = kFirst + 54u * 30 * 86400;
  Run(state, first, first + 30 * 86400 - 1);
}
BENCHMARK(BM_MonthSummary9999)->Unit(benchmark::kMillisecond)->MinTime(2.0);

// A period of 7.2 hours in the same month: 100 notes.
void BM_PeriodSummary100(benchmark::State& state) {
  // Three days further on is exactly the start of note 541,000, and 25,920 seconds hold 100
  // starts, up to note 541,099. The six notes before them, from 540,994 on, are still running when
  // the period opens.
  const quince::TimeValue first = kFirst + 54u * 30 * 86400 + 3 * 86400;
  Run(state, first, first + 25920 - 1);
}
BENCHMARK(BM_PeriodSummary100)->Unit(benchmark::kMillisecond)->MinTime(2.0);

}  // namespace

BENCHMARK_MAIN();
