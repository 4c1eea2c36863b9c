// The current page output.
#include "pages/page_output.h"

namespace quince {
namespace {

struct PageOutputState {
  PageOutput* current = nullptr;
};
PageOutputState g_output;

}  // namespace

void FilePageOutput::Write(std::string_view text) {
  if (file_ == nullptr || text.empty()) return;
  // Only the thread that makes the page writes to its file, so the stream's own lock is
  // not needed around each of the many small pieces of a page.
  if (fwrite_unlocked(text.data(), 1, text.size(), file_) != text.size()) failed_ = true;
}

void BindPageOutput(PageOutput* output) { g_output.current = output; }

PageOutput* CurrentPageOutput() { return g_output.current; }

}  // namespace quince
