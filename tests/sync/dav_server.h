// A calendar server for the tests: Radicale or Xandikos, started on a free loopback port
// with its data in a temporary folder and its users in an htpasswd file, and stopped (with
// everything it wrote) when the object goes. It is this process's child and is told to end
// when this process dies, however it dies, so none is ever left running.
//
// It also speaks to the server as another client would (a phone, another computer), with
// the user's password: to put, change and delete objects behind the sync's back.
#pragma once

#include <sys/types.h>

#include <filesystem>
#include <string>
#include <utility>
#include <vector>

namespace quince::testing {

enum class DavServerKind { kRadicale, kXandikos };

const char* DavServerName(DavServerKind kind);

class DavServer {
 public:
  // Why the server cannot run here (its program is not installed); empty when it can.
  static std::string Missing(DavServerKind kind);

  DavServer() = default;
  ~DavServer();
  DavServer(const DavServer&) = delete;
  DavServer& operator=(const DavServer&) = delete;

  // Starts the server with the users (name, password); the first is the one the other
  // calls speak as. Each user has a calendar and an address book.
  bool Start(DavServerKind kind, std::vector<std::pair<std::string, std::string>> users = {
                                     {"ann", "secret"}});
  void Stop();
  // A proxy in front of the server (dav-proxy) that forwards count requests, then drops
  // the next one's answer and ends; -1: forwards all. Its port.
  int StartProxy(int count, int port = 0);
  void StopProxy();

  const std::string& Error() const { return error_; }
  int Port() const { return port_; }
  std::string Root() const { return "http://127.0.0.1:" + std::to_string(port_) + "/"; }
  std::string CalendarPath() const;
  std::string AddressBookPath() const;
  std::string CalendarUrl() const { return Root() + CalendarPath().substr(1); }
  std::string AddressBookUrl() const { return Root() + AddressBookPath().substr(1); }
  // A ~/.netrc line for the first user (or with another password).
  std::string NetrcLine(const std::string& password = "") const;

  // A request as the first user: its status (0 when none came); body and ETag of the answer.
  long Request(const std::string& method, const std::string& path, const std::string& body = "",
               const std::vector<std::string>& headers = {}, std::string* answer = nullptr,
               std::string* etag = nullptr) const;
  long Put(const std::string& path, const std::string& body) const;
  // The hrefs (decoded paths) of a collection's members.
  std::vector<std::string> Members(const std::string& collection) const;
  // The collection's own ETag and tag, as a client sees whether it changed.
  std::string CollectionTag(const std::string& collection) const;

 private:
  bool WaitForPort(int port, pid_t pid);
  bool MakeCollections();

  DavServerKind kind_ = DavServerKind::kRadicale;
  std::filesystem::path folder_;
  std::vector<std::pair<std::string, std::string>> users_;
  pid_t pid_ = -1;
  pid_t proxy_ = -1;
  int port_ = 0;
  std::string error_;
};

// An iCalendar object of one event, start and end in UTC ("20261221T180000Z").
std::string EventText(const std::string& uid, const std::string& summary, const std::string& start,
                      const std::string& end, const std::string& more = "");

}  // namespace quince::testing
