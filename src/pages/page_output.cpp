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
  if (std::fwrite(text.data(), 1, text.size(), file_) != text.size()) failed_ = true;
}

void BindPageOutput(PageOutput* output) { g_output.current = output; }

PageOutput* CurrentPageOutput() { return g_output.current; }

}  // namespace quince
