// The C library's free memory: how much there is, and handing it back.
#include "platform/free_memory.h"

#include <malloc.h>

namespace quince {

std::size_t FreeHeapBytes() {
  const struct mallinfo2 info = mallinfo2();
  return info.fordblks + info.fsmblks;
}

void ReturnFreeMemory(std::size_t keep) { malloc_trim(keep); }

}  // namespace quince
