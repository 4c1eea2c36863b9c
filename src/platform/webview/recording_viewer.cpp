// The recording viewer (headless backend): a load reads the page file through the drive
// map, keeps it as the page shown and reports its <TITLE>; a file that cannot be read is
// a load error. Nothing is drawn and no page's icons are fetched.
#include <cctype>

#include "platform/file_io.h"
#include "platform/webview/viewer_address.h"
#include "platform/webview/viewer_state.h"

namespace quince::webview {

namespace {

// Reads a whole file named by an OS/2 path; false when it cannot be read.
bool ReadPageFile(const std::string& os2Path, std::string* text) {
  ScopedFile file;
  os2::ULONG action = 0;
  if (os2::DosOpen(os2Path, file.out(), &action, 0, os2::FILE_NORMAL,
                   os2::OPEN_ACTION_OPEN_IF_EXISTS | os2::OPEN_ACTION_FAIL_IF_NEW,
                   os2::OPEN_ACCESS_READONLY | os2::OPEN_SHARE_DENYWRITE) != 0) {
    return false;
  }
  char buffer[65536];
  for (;;) {
    os2::ULONG read = 0;
    if (os2::DosRead(file.get(), buffer, sizeof(buffer), &read) != 0) return false;
    if (read == 0) return true;
    text->append(buffer, read);
  }
}

std::string Lower(std::string text) {
  for (char& c : text) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return text;
}

// The text of the page's <TITLE>, its white space closed up and the entities a page
// writer escapes with turned back.
std::string TitleOf(const std::string& page) {
  const std::string lower = Lower(page);
  const std::size_t open = lower.find("<title");
  if (open == std::string::npos) return {};
  const std::size_t start = lower.find('>', open);
  const std::size_t end = lower.find("</title", start);
  if (start == std::string::npos || end == std::string::npos) return {};
  const std::string raw = page.substr(start + 1, end - start - 1);
  static const std::pair<const char*, char> kEntities[] = {
      {"&amp;", '&'}, {"&lt;", '<'}, {"&gt;", '>'}, {"&quot;", '"'}, {"&#39;", '\''}};
  std::string title;
  bool blank = false;
  for (std::size_t i = 0; i < raw.size(); ++i) {
    if (std::isspace(static_cast<unsigned char>(raw[i]))) {
      blank = !title.empty();
      continue;
    }
    if (blank) title += ' ';
    blank = false;
    bool entity = false;
    for (const auto& [name, value] : kEntities) {
      if (raw.compare(i, std::char_traits<char>::length(name), name) == 0) {
        title += value;
        i += std::char_traits<char>::length(name) - 1;
        entity = true;
        break;
      }
    }
    if (!entity) title += raw[i];
  }
  return title;
}

void Create(ViewerState&) {}
void Destroy(ViewerState&) {}

void Load(ViewerState& viewer, const std::string& address) {
  const std::string prefix = std::string(kViewerScheme) + ":";
  std::string path = address.substr(prefix.size());
  if (const std::size_t hash = path.find('#'); hash != std::string::npos) path.erase(hash);
  std::string page;
  if (!ReadPageFile(Os2PathOfViewerPath(path), &page)) {
    NotifyOwner(viewer, os2::WXVN_LOADERROR, 0);
    return;
  }
  const std::string title = TitleOf(page);
  if (!title.empty()) NotifyTitle(viewer, title);
}

void Stop(ViewerState&) {}
bool Loading(ViewerState&) { return false; }
void Resize(ViewerState&) {}
bool Evaluate(ViewerState&, const std::string&, std::string*, int) { return false; }

ViewerBackend MakeBackend() {
  ViewerBackend backend;
  backend.create = Create;
  backend.destroy = Destroy;
  backend.load = Load;
  backend.stop = Stop;
  backend.loading = Loading;
  backend.resize = Resize;
  backend.evaluate = Evaluate;
  return backend;
}

}  // namespace

const ViewerBackend& RecordingBackend() {
  static const ViewerBackend backend = MakeBackend();
  return backend;
}

}  // namespace quince::webview
