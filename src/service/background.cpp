// The background request thread.
#include "service/background.h"

#include <pthread.h>

#include <chrono>
#include <thread>

#include "common/id_list.h"
#include "common/log_file.h"
#include "common/selection.h"
#include "platform/critical_section.h"
#include "platform/os2_codes.h"
#include "protocol/buffer_layout.h"
#include "protocol/request_ids.h"
#include "service/context_fetch.h"
#include "service/summary_list.h"

namespace quince {
namespace {

// Reads messages from the request queue and acts on each by its id, either in a detached thread
// that loops or one at a time for a caller that waits a limited time. Both ways go through
// DispatchRequest, which stores contexts, summary chunks and person lists where the rest of the
// program finds them, and then gives the message's buffer back to the service.
constexpr int kMaxReadErrors = 60;  // the 62nd consecutive error ends the loop
// 40 bytes of header plus 44 into the first record: byte 84 of the buffer.
constexpr std::size_t kPersonListOffset = RecordOffset(0) + kIdListRecordOffset;

struct BackgroundState {
  std::uint8_t role = 0;
};
BackgroundState g_background;

void ReplacePersonList(const ServiceBuffer& buffer) {
  // A buffer that ends at or before byte 84 has no list at all, which clears the current one. A
  // list that is present but cannot be read is only logged, and the current one stays.
  if (buffer.size() <= kPersonListOffset) {
    SetPersonList(nullptr);
    return;
  }
  IdList list;
  if (IdListFromBlock(buffer.data() + kPersonListOffset, buffer.size() - kPersonListOffset,
                      &list) == 0)
    SetPersonList(&list);
  else
    LogLine("Person list does not fit its buffer: %d\n", static_cast<int>(buffer.size()));
}

}  // namespace

void DispatchRequest(ServiceMessage* message) {
  switch (message->id) {
    case kMessageEndNotice:
      return;  // a shutdown notice without data: nothing to give back
    case kMessageGoodbyeNotice:
    case kMessageShutdown:
    case kMessageWakeUp:
      break;
    case kMessageContextChanged: {
      // The lock covers only the storing of the context; the case's braces end it before the
      // buffer is released below.
      CritSecLock lock;
      if (StoreContextFromBuffer(message->buffer)) LogLine("Also set Context2\n", 0);
      break;
    }
    case kMessageSummaryFirst:
      ReceiveSummaryChunk(message->buffer, false);
      break;
    case kMessageSummaryMore:
      ReceiveSummaryChunk(message->buffer, true);
      break;
    case kMessageInterfaceStep:
    case kMessageInterfaceStepOther:
      // Meant for a step of a user interface the viewer does not have. The thread does not
      // suspend itself (nothing would resume it): the buffer goes back and reading goes on.
      LogLine("Request for an interface step ignored: %d\n", message->id);
      break;
    case kMessageTimeoutsAllowed:
    case kMessageTimeoutsAllowedAgain:
      LogLine("Allowing IPC timeout...\n", 0);
      AllowTimeouts();
      break;
    case kMessageIdList:
      ReplacePersonList(message->buffer);
      break;
    default:
      LogLine("Role invalid request ID: %d\n", message->id);
      break;
  }
  // Reached by each id except the end notice, unknown ones included, so that an ignored message
  // still returns its buffer. The move leaves the message without a usable buffer afterwards.
  if (!message->buffer.empty()) {
    int code = ReleaseServiceBuffer(std::move(message->buffer));
    if (code != os2::NO_ERROR) LogLine("Buffer release error: %d\n", code);
  }
}

void RunBackgroundLoop(int pauseMs) {
  pthread_setname_np(pthread_self(), "background");
  LogLine("Background startup!\n", 0);
  int errors = 0;
  for (;;) {
    ServiceMessage message;
    int code = ReadRequestQueue(&message);
    if (code != os2::NO_ERROR) {
      LogLine("Error waiting for request: %d\n", code);
      std::this_thread::sleep_for(std::chrono::milliseconds(pauseMs));
      // Tested after the pause and before the count goes up, so with a pause of 1000 ms the loop
      // gives up after at least 62 seconds of unbroken failures.
      if (errors > kMaxReadErrors) {
        LogLine("Too many request errors -- exiting!\n", 0);
        break;
      }
      ++errors;
      continue;
    }
    // One successful read starts the count again, so scattered errors never add up to an exit.
    errors = 0;
    LogLine("Request received... Request ID: %d\n", message.id);
    DispatchRequest(&message);
  }
  LogLine("Background shutdown!\n", 0);
}

// Handles at most one message. A failed read, which includes running out of time, is returned to
// the caller without logging or counting.
int ServeRequests(std::chrono::milliseconds wait) {
  ServiceMessage message;
  const int code = ReadRequestQueueFor(&message, wait);
  if (code != os2::NO_ERROR) return code;
  LogLine("Request received... Request ID: %d\n", message.id);
  DispatchRequest(&message);
  return os2::NO_ERROR;
}

int StartBackground(std::uint8_t role) {
  g_background.role = role;
  try {
    // Detached, so nobody joins it and it runs until its loop gives up. std::thread reports
    // failure by throwing, which is turned into -1 here.
    std::thread(RunBackgroundLoop, 1000).detach();
  } catch (...) {
    LogLine("Background create error: %d\n", -1);
    return -1;
  }
  return os2::NO_ERROR;
}

}  // namespace quince
