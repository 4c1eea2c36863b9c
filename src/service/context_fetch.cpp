// The client context from the service.
#include "service/context_fetch.h"

#include <cstring>

#include "common/log_file.h"
#include "platform/os2_codes.h"
#include "protocol/buffer_layout.h"
#include "protocol/request_ids.h"
#include "service/connection.h"
#include "timetext/client_context.h"

namespace quince {

bool StoreContextFromBuffer(const ServiceBuffer& buffer) {
  if (buffer.size() < RecordOffset(1)) return false;
  ClientContext first;
  std::memcpy(&first, buffer.data() + RecordOffset(0), sizeof first);
  const bool withSecond =
      buffer.size() >= RecordOffset(2) &&
      buffer.U16(RecordOffset(1) + kSecondContextMarkOffset) == kSecondContextMark;
  if (withSecond) {
    ClientContext second;
    std::memcpy(&second, buffer.data() + RecordOffset(1), sizeof second);
    StoreContext(first, &second);
  } else {
    StoreContext(first, nullptr);
  }
  return withSecond;
}

int FetchContext() {
  ServiceBuffer buffer;
  int code = RequestServiceBuffer(kRequestContext, &buffer);
  if (code != os2::NO_ERROR) {
    LogLine("Context Request error: %d\n", code);
    return code;
  }
  // An answer without a whole record holds no context; running on zeros would show every
  // time and every person wrong, so it is a failure like no answer at all.
  const bool whole = buffer.size() >= RecordOffset(1);
  if (whole) StoreContextFromBuffer(buffer);
  code = ReleaseServiceBuffer(std::move(buffer));
  if (!whole) {
    LogLine("Context Request error: %d\n", -1);
    return -1;
  }
  if (code != os2::NO_ERROR) LogLine("Context release error: %d\n", code);
  return code;
}

}  // namespace quince
