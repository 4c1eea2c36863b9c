// A summary asked of a running service by a client of its own queues, as the service
// benchmarks time it: from the request for a buffer to the last chunk in the client's hands.
#pragma once

#include <chrono>
#include <cstdint>
#include <cstring>
#include <utility>

#include "platform/queue.h"
#include "protocol/buffer_layout.h"
#include "protocol/request_ids.h"
#include "timetext/note_record.h"

// The notes delivered for first..last, or 0 when an answer did not come within 10 s.
inline std::size_t AskSummary(os2::Queue& server, os2::Queue& response, os2::Queue& request,
                              quince::TimeValue first, quince::TimeValue last,
                              std::uint32_t sequence) {
  os2::DosWriteQueue(server, quince::kRequestBuffer, {}, quince::kPriorityNotice);
  os2::QueueMessage answer;
  if (os2::DosReadQueue(response, &answer, std::chrono::seconds(10)) != 0) return 0;
  quince::NoteRecord templ;
  std::memset(&templ, 0, sizeof templ);
  quince::InitNoteRecord(&templ);
  templ.noteType = 0;
  templ.startTime = first;
  templ.endTime = last;
  std::memcpy(answer.buffer.data() + quince::RecordOffset(0), &templ, sizeof templ);
  answer.buffer.SetU32(quince::kBufferSequence, sequence);
  os2::DosWriteQueue(server, quince::kRequestSummary, std::move(answer.buffer),
                     quince::kPriorityData);
  std::size_t notes = 0;
  for (;;) {
    os2::QueueMessage chunk;
    if (os2::DosReadQueue(request, &chunk, std::chrono::seconds(10)) != 0) return 0;
    notes += chunk.buffer.U16(quince::kBufferRecordCount);
    if (chunk.buffer.U16(quince::kBufferChunk) == 0) return notes;
  }
}
