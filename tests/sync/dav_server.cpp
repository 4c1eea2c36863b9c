// The calendar servers of the tests.
#include "dav_server.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <fstream>
#include <thread>

#include "kex/sync/dav_session.h"
#include "kex/sync/http_client.h"
#include "support/test_support.h"

namespace quince::testing {
namespace {

// Runs a real calendar server, Radicale or Xandikos, on a loopback port for the sync tests and
// lets them look at it directly. Start writes the users file, spawns the server, waits for its
// port and sees that the collections exist; the path helpers, StartProxy and Request rely on what
// it stored. Put, Members and CollectionTag all go through Request, which logs in as the first
// user, so the user list must not be empty. The server and the optional proxy are child processes
// with logs in the private folder, and both are ended before that folder is removed.
constexpr const char kRadicale[] = "/usr/bin/radicale";
constexpr const char kPython[] = "/usr/bin/python3";

// Binding to port 0 lets the kernel pick a free port, which getsockname then reads back. The
// socket is closed again, so the port is found but not reserved. 0 means that none was found.
int FreePort() {
  const int probe = socket(AF_INET, SOCK_STREAM, 0);
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  socklen_t size = sizeof address;
  int port = 0;
  if (bind(probe, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0 &&
      getsockname(probe, reinterpret_cast<sockaddr*>(&address), &size) == 0)
    port = ntohs(address.sin_port);
  close(probe);
  return port;
}

// A bare connect and close: it shows that something listens on the port, not that it answers
// requests.
bool Accepts(int port) {
  const int probe = socket(AF_INET, SOCK_STREAM, 0);
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  address.sin_port = htons(static_cast<std::uint16_t>(port));
  const bool ok = connect(probe, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0;
  close(probe);
  return ok;
}

pid_t Spawn(const std::vector<std::string>& argv, const std::filesystem::path& log,
            const std::filesystem::path& home) {
  const pid_t pid = fork();
  // The parent leaves here with the child's pid, or with -1 when fork failed. Everything below
  // runs in the child.
  if (pid != 0) return pid;
  // Has the kernel send SIGTERM when the parent dies, so a crashed test leaves no server behind.
  // The setting survives execv.
  prctl(PR_SET_PDEATHSIG, SIGTERM);
  // In a process group of its own, the child is not hit by a Ctrl+C meant for the test.
  setpgid(0, 0);
  FILE* out = std::fopen(log.c_str(), "a");
  if (out != nullptr) {
    dup2(fileno(out), STDOUT_FILENO);
    dup2(fileno(out), STDERR_FILENO);
  }
  // Settings that the program looks up under HOME come from the test's folder and not from the
  // caller's account.
  setenv("HOME", home.c_str(), 1);
  std::vector<char*> args;
  for (const std::string& arg : argv) args.push_back(const_cast<char*>(arg.c_str()));
  args.push_back(nullptr);
  // There is no PATH search, so argv[0] must be a full path. execv returns only when it fails.
  execv(args[0], args.data());
  // _exit skips the exit handlers and buffered output copied from the parent, which would
  // otherwise run or be written twice.
  _exit(127);
}

// Asks with SIGTERM and polls for up to 100 times 20 ms, about 2 s, before using SIGKILL. The pid
// is cleared through the pointer, so a second call does nothing.
void End(pid_t* pid) {
  if (*pid <= 0) return;
  kill(*pid, SIGTERM);
  int status = 0;
  for (int i = 0; i < 100; ++i) {
    if (waitpid(*pid, &status, WNOHANG) == *pid) {
      *pid = -1;
      return;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
  kill(*pid, SIGKILL);
  waitpid(*pid, &status, 0);
  *pid = -1;
}

// The resourcetype in this body is what makes MKCOL create a calendar rather than a plain
// collection.
const char kMakeCalendar[] =
    "<?xml version=\"1.0\"?><d:mkcol xmlns:d=\"DAV:\" xmlns:c=\"urn:ietf:params:xml:ns:caldav\">"
    "<d:set><d:prop><d:resourcetype><d:collection/><c:calendar/></d:resourcetype>"
    "<d:displayname>Work</d:displayname></d:prop></d:set></d:mkcol>";
const char kMakeAddressBook[] =
    "<?xml version=\"1.0\"?><d:mkcol xmlns:d=\"DAV:\" xmlns:a=\"urn:ietf:params:xml:ns:carddav\">"
    "<d:set><d:prop><d:resourcetype><d:collection/><a:addressbook/></d:resourcetype>"
    "<d:displayname>Contacts</d:displayname></d:prop></d:set></d:mkcol>";

}  // namespace

const char* DavServerName(DavServerKind kind) {
  return kind == DavServerKind::kRadicale ? "Radicale" : "Xandikos";
}

// Returns an empty string when the server can be run, otherwise a reason fit for a skipped test.
std::string DavServer::Missing(DavServerKind kind) {
  if (kind == DavServerKind::kRadicale)
    return access(kRadicale, X_OK) == 0 ? "" : "Radicale (Debian package radicale) is not installed";
  if (access(kPython, X_OK) != 0) return "python3 is not installed";
  // Xandikos is used as a Python module, so finding the interpreter is not enough; the import
  // itself is tried, with its error output thrown away.
  const int status = std::system("/usr/bin/python3 -c 'import xandikos.web, aiohttp' 2>/dev/null");
  return status == 0 ? "" : "Xandikos (Debian package xandikos) is not installed";
}

// The proxy goes before the server it is pointed at, and the folder last, because both write
// there. The error_code overload keeps a failed removal from throwing out of the destructor.
DavServer::~DavServer() {
  StopProxy();
  Stop();
  if (!folder_.empty()) {
    std::error_code ignored;
    std::filesystem::remove_all(folder_, ignored);
  }
}

// For a first user ann this is /ann/calendar/ on Radicale and /ann/calendars/calendar/ on
// Xandikos.
std::string DavServer::CalendarPath() const {
  const std::string& user = users_.front().first;
  return kind_ == DavServerKind::kRadicale ? "/" + user + "/calendar/" : "/" + user + "/calendars/calendar/";
}

std::string DavServer::AddressBookPath() const {
  const std::string& user = users_.front().first;
  return kind_ == DavServerKind::kRadicale ? "/" + user + "/contacts/" : "/" + user + "/contacts/addressbook/";
}

// An empty argument means the user's real password; passing another one gives a line with a login
// to be refused.
std::string DavServer::NetrcLine(const std::string& password) const {
  return "machine 127.0.0.1 login " + users_.front().first + " password " +
         (password.empty() ? users_.front().second : password) + "\n";
}

bool DavServer::Start(DavServerKind kind, std::vector<std::pair<std::string, std::string>> users) {
  kind_ = kind;
  users_ = std::move(users);
  // A later Start keeps the folder, and with it the data the server stored there.
  if (folder_.empty()) {
    char pattern[] = "/tmp/quince-dav-XXXXXX";
    if (mkdtemp(pattern) == nullptr) return error_ = "no temporary folder", false;
    folder_ = pattern;
  }
  {
    // The inner block closes the stream, so the file is complete on disk before the server reads
    // it.
    std::ofstream out(folder_ / "users");
    for (const auto& [name, password] : users_) out << name << ":" << password << "\n";
  }
  port_ = FreePort();
  std::vector<std::string> argv;
  if (kind == DavServerKind::kRadicale) {
    argv = {kRadicale, "--config", "", "--server-hosts", "127.0.0.1:" + std::to_string(port_),
            "--storage-filesystem-folder", (folder_ / "data").string(), "--auth-type", "htpasswd",
            "--auth-htpasswd-filename", (folder_ / "users").string(),
            "--auth-htpasswd-encryption", "plain", "--rights-type", "owner_only",
            "--logging-level", "warning"};
  } else {
    argv = {kPython, (SourceTree() / "tests/sync/xandikos-htpasswd").string(),
            (folder_ / "data").string(), std::to_string(port_), (folder_ / "users").string()};
  }
  pid_ = Spawn(argv, folder_ / "server.log", folder_);
  if (!WaitForPort(port_, pid_)) {
    error_ = std::string(DavServerName(kind)) + " did not start: " + ReadFileBytes(folder_ / "server.log");
    End(&pid_);
    return false;
  }
  return MakeCollections();
}

// Tries for up to 500 times 20 ms, about 10 s, and gives up at once when the child has ended, so a
// server that fails at start does not use up the whole time.
bool DavServer::WaitForPort(int port, pid_t pid) {
  for (int i = 0; i < 500; ++i) {
    if (Accepts(port)) return true;
    int status = 0;
    if (waitpid(pid, &status, WNOHANG) == pid) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
  return false;
}

bool DavServer::MakeCollections() {
  if (kind_ == DavServerKind::kXandikos) return true;  // it makes both for each user
  const std::string user = "/" + users_.front().first + "/";
  // Radicale creates a user's home on the first request with that login, and MKCOL needs the
  // parent to exist. The answer itself is not looked at.
  Request("PROPFIND", user, "", {"Depth: 0"});
  const long calendar = Request("MKCOL", CalendarPath(), kMakeCalendar,
                                {"Content-Type: application/xml"});
  const long book = Request("MKCOL", AddressBookPath(), kMakeAddressBook,
                            {"Content-Type: application/xml"});
  // 201 is HTTP's "Created"; a 0 in the message means that no answer came at all.
  if (calendar != 201 || book != 201) {
    error_ = "cannot make the collections: " + std::to_string(calendar) + " " + std::to_string(book);
    return false;
  }
  return true;
}

void DavServer::Stop() { End(&pid_); }

// Needs a started server, since it uses port_ and folder_. A given port lets a new proxy take the
// place of an old one at the same address; 0 picks a free one. The result is the port in use, or 0
// on failure.
int DavServer::StartProxy(int count, int port) {
  StopProxy();
  if (port == 0) port = FreePort();
  proxy_ = Spawn({kPython, (SourceTree() / "tests/sync/dav-proxy").string(), std::to_string(port),
                  std::to_string(port_), std::to_string(count)},
                 folder_ / "proxy.log", folder_);
  return WaitForPort(port, proxy_) ? port : 0;
}

void DavServer::StopProxy() { End(&proxy_); }

// Returns the HTTP status, or 0 when the request could not be made, in which case answer and etag
// are left as they were. Error statuses such as 404 come back like any other.
long DavServer::Request(const std::string& method, const std::string& path, const std::string& body,
                        const std::vector<std::string>& headers, std::string* answer,
                        std::string* etag) const {
  kex::HttpClient http;
  kex::HttpSettings settings;
  settings.user = users_.front().first;
  settings.password = users_.front().second;
  std::string why;
  if (!http.Setup(settings, &why)) return 0;
  kex::HttpRequest request;
  request.method = method;
  // The path must begin with a slash, which is cut off before it is joined to Root().
  request.url = Root() + path.substr(1);
  request.headers = headers;
  request.body = body;
  kex::HttpResponse response;
  if (!http.Send(request, &response)) return 0;
  if (answer != nullptr) *answer = response.body;
  if (etag != nullptr) *etag = response.etag;
  return response.status;
}

long DavServer::Put(const std::string& path, const std::string& body) const {
  // The content type follows from the body, so callers can put cards and events alike.
  const bool card = body.find("BEGIN:VCARD") != std::string::npos;
  return Request("PUT", path, body,
                 {card ? "Content-Type: text/vcard; charset=utf-8" : "Content-Type: text/calendar; charset=utf-8"});
}

std::vector<std::string> DavServer::Members(const std::string& collection) const {
  std::string body;
  Request("PROPFIND", collection,
          "<?xml version=\"1.0\"?><d:propfind xmlns:d=\"DAV:\"><d:prop><d:getetag/></d:prop></d:propfind>",
          {"Depth: 1", "Content-Type: application/xml"}, &body);
  kex::Multistatus answer;
  std::string why;
  std::vector<std::string> members;
  // The request's status is not checked: a failed one leaves the body empty, which is no
  // multistatus, and the list comes back empty.
  if (!kex::ReadMultistatus(body, &answer, &why)) return members;
  kex::DavUrl base;
  kex::ParseDavUrl(Root() + collection.substr(1), &base, &why);
  for (const kex::DavResource& resource : answer.resources) {
    const std::string path = kex::ResolveHref(base, resource.href);
    // Depth 1 also lists the collection itself, which is dropped here, along with entries that
    // have no etag.
    if (kex::CollectionPath(path) != collection && !resource.etag.empty()) members.push_back(path);
  }
  return members;
}

// Joins three change marks into one string to compare before and after a step. A server may leave
// some out, so "|7|" is possible; a wholly empty string means that the collection could not be
// read.
std::string DavServer::CollectionTag(const std::string& collection) const {
  std::string body;
  Request("PROPFIND", collection,
          "<?xml version=\"1.0\"?><d:propfind xmlns:d=\"DAV:\" xmlns:cs=\"http://calendarserver.org/ns/\">"
          "<d:prop><d:getetag/><cs:getctag/><d:sync-token/></d:prop></d:propfind>",
          {"Depth: 0", "Content-Type: application/xml"}, &body);
  kex::Multistatus answer;
  std::string why;
  if (!kex::ReadMultistatus(body, &answer, &why) || answer.resources.empty()) return {};
  const kex::DavResource& own = answer.resources.front();
  return own.etag + "|" + own.ctag + "|" + own.syncToken;
}

// Values are inserted without escaping, and more must consist of whole lines, each ending in CRLF,
// as END:VEVENT follows directly. The fixed DTSTAMP makes equal arguments give equal bytes.
std::string EventText(const std::string& uid, const std::string& summary, const std::string& start,
                      const std::string& end, const std::string& more) {
  return "BEGIN:VCALENDAR\r\nVERSION:2.0\r\nPRODID:-//Tests//EN\r\nBEGIN:VEVENT\r\nUID:" + uid +
         "\r\nDTSTAMP:20261201T000000Z\r\nDTSTART:" + start + "\r\nDTEND:" + end + "\r\nSUMMARY:" +
         summary + "\r\n" + more + "END:VEVENT\r\nEND:VCALENDAR\r\n";
}

}  // namespace quince::testing
