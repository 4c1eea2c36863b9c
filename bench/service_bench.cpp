// The service client between two processes: a buffer asked for and given back, and a
// delivery of 9,999 notes in 64 KiB chunks turned into a published, sorted list. The
// service is a child process speaking the wire form over the platform's queues.
#include <benchmark/benchmark.h>

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "platform/queue.h"
#include "platform/time_zone.h"
#include "service/background.h"
#include "protocol/buffer_layout.h"
#include "protocol/request_ids.h"
#include "protocol/roles.h"
#include "service/connection.h"
#include "service/summary_list.h"
#include "timetext/note_record.h"

namespace {

using namespace quince;

// Times a client against a forked child that plays the service. Each benchmark starts its own
// child, waits until that child's queue can be opened, connects, runs its timed loop and resets
// the connection before the child is stopped. Requests go to the child's one queue, and answers
// return on queues named after the writer's process id. Parent and child share no memory after the
// fork, only the environment set up in main and the messages.
constexpr std::size_t kNotes = 9999;
// Rounded down to whole records after the header, so a full chunk never exceeds kMaxServiceBuffer.
constexpr std::size_t kPerChunk = (kMaxServiceBuffer - kBufferHeaderSize) / kRecordSize;

std::vector<NoteRecord> Notes() {
  std::vector<NoteRecord> notes(kNotes);
  const TimeValue start = 1796112000;  // 2026-12-01 00:00 Pacific
  for (std::size_t i = 0; i < kNotes; ++i) {
    NoteRecord& note = notes[i];
    std::memset(&note, 0, sizeof note);
    InitNoteRecord(&note);
    note.noteId = static_cast<std::uint32_t>(i + 1);
    note.noteType = static_cast<std::int16_t>(i % 3 == 0 ? kNoteMeeting : kNoteAppointment);
    note.timeUnit = kUnitMinute;
    // Starts lie four minutes apart: the last, i = 9998, falls 2,399,520 s after the first, on 28
    // December at 18:32, so all the notes stay within the one month that the delivery benchmark's
    // model names.
    note.startTime = start + static_cast<TimeValue>(i) * 240;
    note.endTime = note.startTime + 1800;
    // The number has no leading zeros, so as plain text "10" comes before "2" and the text order
    // differs from the order of sending.
    SetFieldText(note.what, "Review of the quarterly figures " + std::to_string(i));
    SetFieldText(note.who, i % 2 ? "Ann Lee" : "Mr John Smith");
  }
  return notes;
}

// The child: answers a request for a buffer with a 1000-byte buffer, swallows releases,
// and answers a summary model with the notes in chunks on the client's request queue.
[[noreturn]] void ServeForever() {
  os2::Queue queue;
  // _exit leaves out the exit handlers and stream buffers the child inherited from the parent.
  if (os2::DosCreateQueue(&queue, kServiceQueue) != 0) _exit(1);
  const std::vector<NoteRecord> notes = Notes();
  for (;;) {
    os2::QueueMessage message;
    if (os2::DosReadQueue(queue, &message) != 0) continue;
    const int pid = message.writerPid;
    const RequestId id = RequestIdOf(message.request);
    if (id == kRequestEnd) _exit(0);
    if (id == kRequestBuffer) {
      os2::Queue client;
      if (os2::DosOpenQueue(&client, ClientResponseQueueName(pid)) == 0)
        os2::DosWriteQueue(client, kRequestBuffer, ServiceBuffer(RecordOffset(2)), kPriorityData);
    } else if (id == kRequestSummary) {
      const std::uint32_t sequence = message.buffer.U32(kBufferSequence);
      os2::Queue client;
      if (os2::DosOpenQueue(&client, ClientRequestQueueName(pid)) != 0) continue;
      std::uint16_t chunk = 1;
      for (std::size_t first = 0; first < kNotes; first += kPerChunk, ++chunk) {
        const std::size_t count = std::min(kPerChunk, kNotes - first);
        const bool last = first + count == kNotes;
        ServiceBuffer buffer(RecordOffset(count));
        // Chunks count 1, 2, 3 and so on, but the last carries 0 to mark the end. The message id
        // below goes by the counter instead, so a sole chunk would still be sent as the first.
        buffer.SetU16(kBufferChunk, last ? 0 : chunk);
        buffer.SetU32(kBufferSequence, sequence);
        buffer.SetU16(kBufferRecordCount, static_cast<std::uint16_t>(count));
        // Copies a run of neighbouring vector elements at once, which relies on a NoteRecord being
        // exactly kRecordSize bytes.
        std::memcpy(buffer.data() + RecordOffset(0), &notes[first], count * kRecordSize);
        os2::DosWriteQueue(client, chunk == 1 ? kMessageSummaryFirst : kMessageSummaryMore,
                           std::move(buffer), kPriorityData);
      }
    }
  }
}

struct ServiceProcess {
  pid_t pid = -1;
  ServiceProcess() {
    pid = fork();
    if (pid == 0) ServeForever();
    // Up to 500 tries 2 ms apart, about a second in all. Running out is not reported here; the
    // caller learns of it from OpenServiceConnection.
    for (int i = 0; i < 500; ++i) {
      os2::Queue probe;
      if (os2::DosOpenQueue(&probe, kServiceQueue) == 0) break;
      usleep(2000);
    }
  }
  ~ServiceProcess() {
    kill(pid, SIGTERM);
    // Reaps the child, so none is left as a zombie when the next benchmark forks.
    waitpid(pid, nullptr, 0);
  }
};

void BM_RequestAndRelease(benchmark::State& state) {
  ServiceProcess service;
  if (OpenServiceConnection(kRoleClient) != 0) {
    state.SkipWithError("no connection");
    return;
  }
  for (auto _ : state) {
    ServiceBuffer buffer;
    if (RequestServiceBuffer(kRequestBuffer, &buffer) != 0) state.SkipWithError("request failed");
    ReleaseServiceBuffer(std::move(buffer));
  }
  ResetServiceConnection();
}
BENCHMARK(BM_RequestAndRelease)->Unit(benchmark::kMicrosecond);

void BM_Deliver9999Notes(benchmark::State& state) {
  ServiceProcess service;
  if (OpenServiceConnection(kRoleClient) != 0) {
    state.SkipWithError("no connection");
    return;
  }
  NoteRecord model;
  std::memset(&model, 0, sizeof model);
  InitNoteRecord(&model);
  model.noteType = kNoteAny;
  model.timeUnit = kUnitMonth;
  model.startTime = 1796112000;
  // The child takes only the sequence number from the request, so this order has to be made on the
  // client's side.
  model.noteFlags = 0x0004;  // sorted by their what texts
  for (auto _ : state) {
    SetSummaryDisplayModel(model, kKindSchedule);
    // The delivery is handled on this thread, one message at a time. A failed read ends the loop
    // early, and the count below then shows the shortfall.
    while (SummaryPending()) {
      ServiceMessage message;
      if (ReadRequestQueue(&message) != 0) break;
      DispatchRequest(&message);
    }
    if (SummaryCount() != kNotes) state.SkipWithError("the list is incomplete");
  }
  ResetServiceConnection();
}
BENCHMARK(BM_Deliver9999Notes)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
  char folder[] = "/tmp/quince-bench-XXXXXX";
  if (mkdtemp(folder) == nullptr) return 1;
  // Set before any benchmark forks, so that the child inherits the same folder.
  setenv("QUINCE_RUNTIME", folder, 1);
  setenv("QUINCE_HOME", folder, 1);
  unsetenv("QUINCE_TZ");
  SetProcessTimeZone();
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  std::error_code ignored;
  std::filesystem::remove_all(folder, ignored);
  return 0;
}
