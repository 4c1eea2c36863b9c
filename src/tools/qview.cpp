// qview: the platform's book reader ("VIEW.EXE BOOK TOPIC"). A book is a folder of HTML
// topics, as a help library is; the reader shows the topic in the help window and ends
// when that window is closed.
//
//   qview BOOK [TOPIC]
//
// BOOK is an OS/2 path (C:\QUINCE\QWEBMAN.INF) or a host path; TOPIC names a topic file
// without its ".htm" (default: the book's index). Exit status 0, 1 when the book or topic
// cannot be shown, 2 bad usage.
#include <cstdio>
#include <cstring>
#include <string>

#include "platform/help/help_manager.h"
#include "platform/path_resolve.h"
#include "platform/pm/message_queue.h"
#include "platform/pm/messages.h"
#include "platform/pm/pm_state.h"
#include "platform/pm/windows.h"
#include "platform/webview/webview.h"

namespace {

using namespace os2;

constexpr char kReaderClass[] = "QuinceBookReader";
constexpr ULONG kWatchTimer = 1;
constexpr ULONG kWatchMilliseconds = 250;

struct Reader {
  HWND instance = NULLHANDLE;
  bool failed = false;
};
Reader g_reader;

// The reader's own window hears the help manager's notices and watches the help window.
MRESULT ReaderProcedure(HWND window, ULONG message, MPARAM mp1, MPARAM mp2) {
  switch (message) {
    case HM_ERROR:
      g_reader.failed = true;
      WinPostMsg(NULLHANDLE, WM_QUIT, 0, 0);
      return 0;
    case WM_TIMER: {
      const HWND help = quince::HelpWindowOf(g_reader.instance);
      if (help == NULLHANDLE || !WinIsWindowVisible(help)) WinPostMsg(NULLHANDLE, WM_QUIT, 0, 0);
      return 0;
    }
    default:
      return WinDefWindowProc(window, message, mp1, mp2);
  }
}

}  // namespace

int main(int argc, char** argv) {
  if (argc >= 2 && (std::strcmp(argv[1], "--help") == 0 || std::strcmp(argv[1], "-h") == 0)) {
    std::printf("usage: qview BOOK [TOPIC]\n\nShows a book (a folder of HTML topics) at a topic.\n");
    return 0;
  }
  if (argc >= 2 && std::strcmp(argv[1], "--version") == 0) {
    std::printf("qview %s\n", QUINCE_VERSION);
    return 0;
  }
  if (argc < 2 || argc > 3) {
    std::fprintf(stderr, "qview: usage: qview BOOK [TOPIC]\n");
    return 2;
  }
  const std::string book = argv[1];
  const std::string topic = argc == 3 ? argv[2] : "";
  const HAB anchor = WinInitialize(0);
  const HMQ queue = anchor != NULLHANDLE ? WinCreateMsgQueue(anchor, 0) : NULLHANDLE;
  if (queue == NULLHANDLE || !quince::WindowsCanBeUsed()) {
    std::fprintf(stderr, "qview: no display could be opened to show the book on\n");
    return 1;
  }
  WXViewRegisterClass(anchor);
  WinRegisterClass(anchor, kReaderClass, ReaderProcedure, 0, 0);
  const HWND window = WinCreateWindow(HWND_OBJECT, kReaderClass, "", 0, 0, 0, 0, 0, NULLHANDLE, HWND_TOP, 1,
                                      nullptr, nullptr);
  HELPINIT init;
  const HELPTABLE table{1, nullptr, 0};
  init.phtHelpTable = &table;
  const std::string title = "Book - " + book.substr(book.find_last_of("\\/") + 1);
  init.pszHelpWindowTitle = title.c_str();
  init.pszHelpLibraryName = book.c_str();
  g_reader.instance = WinCreateHelpInstance(anchor, &init);
  if (g_reader.instance == NULLHANDLE || !WinAssociateHelpInstance(g_reader.instance, window)) {
    std::fprintf(stderr, "qview: %s: not a book (error %lu)\n", quince::HostPathText(book).c_str(),
                 static_cast<unsigned long>(init.ulReturnCode));
    return 1;
  }
  const bool shown = topic.empty() ? (WinSendMsg(g_reader.instance, HM_HELP_INDEX, 0, 0), true)
                                   : quince::ShowHelpTopic(g_reader.instance, topic);
  if (!shown || g_reader.failed) {
    std::fprintf(stderr, "qview: %s: no topic \"%s\"\n", quince::HostPathText(book).c_str(), topic.c_str());
    return 1;
  }
  WinStartTimer(anchor, window, kWatchTimer, kWatchMilliseconds);
  QMSG message;
  while (WinGetMsg(anchor, &message, NULLHANDLE, 0, 0)) WinDispatchMsg(anchor, &message);
  WinDestroyHelpInstance(g_reader.instance);
  WinDestroyWindow(window);
  WinDestroyMsgQueue(queue);
  WinTerminate(anchor);
  return g_reader.failed ? 1 : 0;
}
