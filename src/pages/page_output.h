// The current page output: where the HTML writer's text goes. The page dispatcher binds it
// to the file of the page being generated and back to the scratch file afterwards; the
// writer only appends to whatever is bound. Nothing bound: the text is dropped.
#pragma once

#include <cstdio>
#include <string>
#include <string_view>

namespace quince {

class PageOutput {
 public:
  virtual ~PageOutput() = default;
  virtual void Write(std::string_view text) = 0;
};

// Collects the text in memory (tests, pages built before they are stored).
class StringPageOutput final : public PageOutput {
 public:
  void Write(std::string_view text) override { text_.append(text); }
  const std::string& Text() const { return text_; }
  void Clear() { text_.clear(); }

 private:
  std::string text_;
};

// Streams the text to a file that its owner opened and will close. A failed write is
// remembered, so that a page that did not reach its file is not reported as made.
class FilePageOutput final : public PageOutput {
 public:
  explicit FilePageOutput(std::FILE* file) : file_(file) {}
  void Write(std::string_view text) override;
  bool Failed() const { return failed_; }

 private:
  std::FILE* file_;
  bool failed_ = false;
};

void BindPageOutput(PageOutput* output);
PageOutput* CurrentPageOutput();

// Binds an output for the lifetime of the object and restores the previous one after.
class ScopedPageOutput {
 public:
  explicit ScopedPageOutput(PageOutput* output) : previous_(CurrentPageOutput()) {
    BindPageOutput(output);
  }
  ~ScopedPageOutput() { BindPageOutput(previous_); }
  ScopedPageOutput(const ScopedPageOutput&) = delete;
  ScopedPageOutput& operator=(const ScopedPageOutput&) = delete;

 private:
  PageOutput* previous_;
};

}  // namespace quince
