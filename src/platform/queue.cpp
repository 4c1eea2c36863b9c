// Queues over Unix datagram sockets.
//
// Layout: socket helpers; the wire form; create, open, write; read, count, close.
//
// The owner's thread takes every datagram off the socket as it arrives, into a list that
// reads and the element count are served from: one thread receives, so the list keeps the
// order of arrival.
#include "platform/queue.h"

#include <fcntl.h>
#include <poll.h>
#include <pthread.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <atomic>
#include <cstdint>
#include <condition_variable>
#include <deque>
#include <memory>
#include <mutex>
#include <thread>
#include <cerrno>
#include <cstring>
#include <vector>

#include "platform/exit_list.h"
#include "platform/host_error.h"
#include "platform/os2_codes.h"
#include "platform/runtime_dir.h"

namespace os2 {
namespace {

constexpr std::size_t kHeaderSize = 12;
constexpr std::size_t kMaxDatagram = kHeaderSize + quince::kMaxServiceBuffer;
constexpr int kReceiveBuffer = 4 * 1024 * 1024;

std::atomic<int> g_writeWaitMs{5000};

bool FillAddress(const std::string& path, sockaddr_un* address) {
  std::memset(address, 0, sizeof *address);
  address->sun_family = AF_UNIX;
  if (path.empty() || path.size() >= sizeof address->sun_path) return false;
  std::memcpy(address->sun_path, path.c_str(), path.size());
  return true;
}

int NewSocket() { return socket(AF_UNIX, SOCK_DGRAM | SOCK_CLOEXEC, 0); }

// When a socket file was made, in nanoseconds: its modification time, which nothing that
// goes through the socket changes (its change time moves with the owner's chmod).
std::int64_t MadeStamp(const struct stat& info) {
  return static_cast<std::int64_t>(info.st_mtim.tv_sec) * 1000000000 + info.st_mtim.tv_nsec;
}

// Whether a live socket answers at path.
bool SomeoneListens(const std::string& path) {
  sockaddr_un address;
  if (!FillAddress(path, &address)) return false;
  int probe = NewSocket();
  if (probe < 0) return false;
  bool alive = connect(probe, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0;
  close(probe);
  return alive;
}

// Takes one datagram off the socket. 0 with a message, 342 when none is there (with
// flags MSG_DONTWAIT), or another code. Datagrams that break the wire form are dropped.
int ReceiveOne(int fd, QueueMessage* message, int flags) {
  // Left uncleared: the kernel writes what arrives, and a cleared 64 KiB would cost a short
  // program sixteen page faults before its first message.
  static thread_local const std::unique_ptr<std::uint8_t[]> bytes =
      std::make_unique_for_overwrite<std::uint8_t[]>(kMaxDatagram + 1);
  for (;;) {
    iovec part{bytes.get(), kMaxDatagram + 1};
    alignas(cmsghdr) char control[CMSG_SPACE(sizeof(ucred))];
    msghdr header{};
    header.msg_iov = &part;
    header.msg_iovlen = 1;
    header.msg_control = control;
    header.msg_controllen = sizeof control;
    ssize_t got = recvmsg(fd, &header, flags | MSG_CMSG_CLOEXEC);
    if (got < 0) {
      if (errno == EINTR) continue;
      if (errno == EAGAIN || errno == EWOULDBLOCK) return ERROR_QUE_EMPTY;
      return Os2QueueCodeFromErrno(errno);
    }
    std::uint32_t word[3] = {};
    if (static_cast<std::size_t>(got) < kHeaderSize || (header.msg_flags & MSG_TRUNC)) continue;
    std::memcpy(word, bytes.get(), kHeaderSize);
    if (word[2] != static_cast<std::size_t>(got) - kHeaderSize) continue;
    // Only the user's own programs may speak to a queue: a datagram of another user (or
    // one the kernel gave no credentials for) is dropped unread.
    bool fromUser = false;
    int writerPid = 0;
    for (cmsghdr* c = CMSG_FIRSTHDR(&header); c != nullptr; c = CMSG_NXTHDR(&header, c)) {
      if (c->cmsg_level == SOL_SOCKET && c->cmsg_type == SCM_CREDENTIALS) {
        ucred credentials;
        std::memcpy(&credentials, CMSG_DATA(c), sizeof credentials);
        writerPid = credentials.pid;
        fromUser = credentials.uid == geteuid();
      }
    }
    if (!fromUser) continue;
    message->request = word[0];
    message->priority = word[1];
    message->writerPid = writerPid;
    message->buffer = word[2] == 0 ? quince::ServiceBuffer()
                                   : quince::ServiceBuffer(bytes.get() + kHeaderSize, word[2]);
    return NO_ERROR;
  }
}

}  // namespace

// The owner's side: messages taken off the socket wait here, in order of arrival.
struct Queue::Inbox {
  std::mutex lock;
  std::condition_variable arrived;
  std::condition_variable room;
  std::deque<QueueMessage> messages;
  std::size_t bytes = 0;
  bool stopping = false;
  int readers = 0;                 // threads inside a read of this queue
  std::condition_variable readersLeft;
  int wake[2] = {-1, -1};  // written to stop the thread, or a reader waiting on the socket
  std::thread drainer;     // none when the readers take datagrams off the socket themselves

  // Takes up to most of what the socket holds into the list.
  void TakeArrived(int fd, std::size_t most = SIZE_MAX);
  void Drain(int fd);
  bool WaitOnSocket(int fd, std::unique_lock<std::mutex>* hold, int timeoutMs);
  void Stop();
};

namespace {

// How much an owner keeps before its writers have to wait.
constexpr std::size_t kInboxMessages = 20000;
constexpr std::size_t kInboxBytes = 32u * 1024 * 1024;

}  // namespace

// Takes what the socket holds into the list while there is room. Called with the lock
// held: every receive and its append happen under it, so the list keeps the order of
// arrival whichever thread receives.
void Queue::Inbox::TakeArrived(int fd, std::size_t most) {
  for (std::size_t taken = 0;
       taken < most && !stopping && messages.size() < kInboxMessages && bytes < kInboxBytes;
       ++taken) {
    QueueMessage message;
    if (ReceiveOne(fd, &message, MSG_DONTWAIT) != NO_ERROR) return;
    bytes += message.buffer.size();
    messages.push_back(std::move(message));
    arrived.notify_all();
  }
}

void Queue::Inbox::Drain(int fd) {
  pthread_setname_np(pthread_self(), "queue inbox");
  for (;;) {
    {
      std::unique_lock<std::mutex> hold(lock);
      room.wait(hold, [&] {
        return stopping || (messages.size() < kInboxMessages && bytes < kInboxBytes);
      });
      if (stopping) return;
    }
    pollfd watch[2] = {{fd, POLLIN, 0}, {wake[0], POLLIN, 0}};
    if (poll(watch, 2, -1) < 0 && errno != EINTR) return;
    if (watch[1].revents != 0) return;
    std::lock_guard<std::mutex> hold(lock);
    TakeArrived(fd);
  }
}

void Queue::Inbox::Stop() {
  {
    std::lock_guard<std::mutex> hold(lock);
    stopping = true;
    arrived.notify_all();
  }
  // A thread blocked in a read of the queue (a background thread reading without limit,
  // on the list or on the socket itself) is woken and sees the queue closed; the list is
  // not taken down before it has left.
  if (wake[1] >= 0) {
    const char byte = 0;
    [[maybe_unused]] ssize_t written = write(wake[1], &byte, 1);
  }
  {
    std::unique_lock<std::mutex> hold(lock);
    readersLeft.wait(hold, [&] { return readers == 0; });
  }
  room.notify_all();
  if (drainer.joinable()) drainer.join();
  for (int& end : wake) {
    if (end >= 0) close(end);
    end = -1;
  }
}

namespace {

void CloseHandle(int* fd, bool owner, const std::string& path, unsigned long inode) {
  if (*fd < 0) return;
  if (owner) {
    // Remove the socket file only while it is still ours: a later owner may have replaced
    // it after we were taken for gone.
    struct stat info;
    if (stat(path.c_str(), &info) == 0 && info.st_ino == inode) unlink(path.c_str());
  }
  close(*fd);
  *fd = -1;
}

}  // namespace

Queue::Queue() = default;

bool Queue::IsOpen() const {
  std::lock_guard<std::mutex> hold(use_);
  return fd_ >= 0;
}

bool Queue::OwnerAlive() const {
  std::lock_guard<std::mutex> hold(use_);
  if (fd_ < 0) return false;
  if (owner_) return true;
  // The owner connected to: a service started again after this handle was opened owns a
  // new socket of the same name, which this handle does not reach. A new file may get the
  // old one's inode number, but not its time of making as well.
  struct stat info;
  return SomeoneListens(path_) && stat(path_.c_str(), &info) == 0 && info.st_ino == inode_ &&
         MadeStamp(info) == made_;
}

Queue::~Queue() { DosCloseQueue(*this); }

Queue::Queue(Queue&& other) noexcept {
  std::lock_guard<std::mutex> hold(other.use_);
  fd_ = other.fd_;
  owner_ = other.owner_;
  path_ = std::move(other.path_);
  inode_ = other.inode_;
  made_ = other.made_;
  inbox_ = std::move(other.inbox_);
  other.fd_ = -1;
}

Queue& Queue::operator=(Queue&& other) noexcept {
  if (this != &other) {
    DosCloseQueue(*this);
    std::scoped_lock hold(use_, other.use_);
    fd_ = other.fd_;
    owner_ = other.owner_;
    path_ = std::move(other.path_);
    inode_ = other.inode_;
    made_ = other.made_;
    inbox_ = std::move(other.inbox_);
    other.fd_ = -1;
  }
  return *this;
}

int DosCreateQueue(Queue* queue, std::string_view name) {
  return quince::CreateQueue(queue, name, quince::QueueReading::kDrained);
}

}  // namespace os2

namespace quince {

using namespace os2;

int CreateQueue(os2::Queue* queue, std::string_view name, QueueReading reading) {
  if (queue == nullptr) return ERROR_INVALID_PARAMETER;
  const std::string path = quince::RuntimePath(name);
  sockaddr_un address;
  if (!FillAddress(path, &address)) return ERROR_INVALID_PARAMETER;
  int fd = NewSocket();
  if (fd < 0) return Os2QueueCodeFromErrno(errno);
  // The credentials of every datagram, from the first on: the reader checks the sender.
  int on = 1;
  setsockopt(fd, SOL_SOCKET, SO_PASSCRED, &on, sizeof on);
  if (bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0) {
    if (errno != EADDRINUSE) {
      int code = Os2QueueCodeFromErrno(errno);
      close(fd);
      return code;
    }
    if (SomeoneListens(path)) {
      close(fd);
      return ERROR_QUE_DUPLICATE;
    }
    unlink(path.c_str());  // left behind by an owner that has gone
    if (bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0) {
      int code = errno == EADDRINUSE ? ERROR_QUE_DUPLICATE : Os2QueueCodeFromErrno(errno);
      close(fd);
      return code;
    }
  }
  // Only the user may connect to it (the folder is private too).
  chmod(path.c_str(), 0600);
  int size = kReceiveBuffer;
  if (setsockopt(fd, SOL_SOCKET, SO_RCVBUFFORCE, &size, sizeof size) != 0)
    setsockopt(fd, SOL_SOCKET, SO_RCVBUF, &size, sizeof size);
  struct stat info;
  unsigned long inode = stat(path.c_str(), &info) == 0 ? info.st_ino : 0;

  auto inbox = std::make_shared<Queue::Inbox>();
  if (pipe2(inbox->wake, O_CLOEXEC) != 0) {
    close(fd);
    unlink(path.c_str());
    return ERROR_TOO_MANY_OPEN_FILES;
  }
  Queue::Inbox* raw = inbox.get();
  if (reading == QueueReading::kDrained) inbox->drainer = std::thread([raw, fd] { raw->Drain(fd); });

  DosCloseQueue(*queue);
  std::lock_guard<std::mutex> hold(queue->use_);
  queue->fd_ = fd;
  queue->owner_ = true;
  queue->path_ = path;
  queue->inode_ = inode;
  queue->inbox_ = std::move(inbox);
  return NO_ERROR;
}

}  // namespace quince

namespace os2 {

int DosOpenQueue(Queue* queue, std::string_view name) {
  if (queue == nullptr) return ERROR_INVALID_PARAMETER;
  const std::string path = quince::RuntimePath(name);
  sockaddr_un address;
  if (!FillAddress(path, &address)) return ERROR_QUE_NAME_NOT_EXIST;
  int fd = NewSocket();
  if (fd < 0) return Os2QueueCodeFromErrno(errno);
  if (connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0) {
    int code = Os2QueueCodeFromErrno(errno);
    close(fd);
    return code;
  }
  struct stat info {};
  if (stat(path.c_str(), &info) != 0) info = {};
  DosCloseQueue(*queue);
  std::lock_guard<std::mutex> hold(queue->use_);
  queue->fd_ = fd;
  queue->owner_ = false;
  queue->path_ = path;
  queue->inode_ = info.st_ino;
  queue->made_ = MadeStamp(info);
  return NO_ERROR;
}

namespace {

// Sends one message, waiting up to waitMs for room. 0, 334 when there was none in time, or
// the socket's code; the buffer is not touched.
int SendMessage(int fd, bool owner, const std::string& path, std::uint32_t request,
                const quince::ServiceBuffer& buffer, std::uint32_t priority, int waitMs) {
  std::uint32_t word[3] = {request, priority, static_cast<std::uint32_t>(buffer.size())};
  iovec parts[2] = {{word, kHeaderSize},
                    {const_cast<std::uint8_t*>(buffer.data()), buffer.size()}};
  msghdr header{};
  sockaddr_un address;
  if (owner) {
    // The owner writes to itself through its own address.
    FillAddress(path, &address);
    header.msg_name = &address;
    header.msg_namelen = sizeof address;
  }
  header.msg_iov = parts;
  header.msg_iovlen = buffer.empty() ? 1 : 2;

  auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(waitMs);
  for (;;) {
    if (sendmsg(fd, &header, MSG_DONTWAIT | MSG_NOSIGNAL) >= 0) return NO_ERROR;
    if (errno == EINTR) continue;
    if (errno != EAGAIN && errno != EWOULDBLOCK) return Os2QueueCodeFromErrno(errno);
    auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
        deadline - std::chrono::steady_clock::now());
    if (left.count() <= 0) return ERROR_QUE_NO_MEMORY;
    pollfd watch{fd, POLLOUT, 0};
    // A full peer does not always wake POLLOUT on an unconnected socket: look again soon.
    poll(&watch, 1, static_cast<int>(std::min<long long>(left.count(), 50)));
  }
}

}  // namespace

int DosWriteQueue(Queue& queue, std::uint32_t request, quince::ServiceBuffer buffer,
                  std::uint32_t priority) {
  std::lock_guard<std::mutex> hold(queue.use_);  // to the write's end: a close waits for it
  if (queue.fd_ < 0) return ERROR_INVALID_HANDLE;
  if (buffer.size() > quince::kMaxServiceBuffer) return ERROR_INVALID_PARAMETER;
  return SendMessage(queue.fd_, queue.owner_, queue.path_, request, buffer, priority,
                     g_writeWaitMs.load(std::memory_order_relaxed));
}

int TryWriteQueue(Queue& queue, std::uint32_t request, quince::ServiceBuffer& buffer,
                  std::uint32_t priority) {
  std::lock_guard<std::mutex> hold(queue.use_);
  if (queue.fd_ < 0) return ERROR_INVALID_HANDLE;
  if (buffer.size() > quince::kMaxServiceBuffer) return ERROR_INVALID_PARAMETER;
  const int code = SendMessage(queue.fd_, queue.owner_, queue.path_, request, buffer, priority, 0);
  if (code != ERROR_QUE_NO_MEMORY) buffer.Free();
  return code;
}

// A reader of a queue without a drainer waits on the socket itself (and on the wake pipe,
// which a close writes to): one wake-up from a datagram to its reader instead of two. The
// lock is released while it waits. false when the time ran out with nothing there.
bool Queue::Inbox::WaitOnSocket(int fd, std::unique_lock<std::mutex>* hold, int timeoutMs) {
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
  while (messages.empty() && !stopping) {
    // A program that acts on signals at its safe points stops waiting when one came (the
    // signal breaks the poll below).
    if (quince::SignalPending()) return false;
    int wait = -1;
    if (timeoutMs > 0) {
      const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
          deadline - std::chrono::steady_clock::now());
      if (left.count() <= 0) return false;
      wait = static_cast<int>(std::min<long long>(left.count() + 1, INT32_MAX));
    }
    pollfd watch[2] = {{fd, POLLIN, 0}, {wake[0], POLLIN, 0}};
    hold->unlock();
    const int ready = poll(watch, 2, wait);
    hold->lock();
    if (ready < 0 && errno != EINTR) return false;
    TakeArrived(fd, 1);
  }
  return true;
}

int ReadQueueFor(Queue& queue, QueueMessage* message, int timeoutMs) {
  // The socket and the inbox are taken under the handle's lock; the inbox stays while this
  // read holds it, and a close marks it stopping before the socket goes, so the socket is
  // used only after the inbox said it is still open.
  int fd = -1;
  std::shared_ptr<Queue::Inbox> held;
  {
    std::lock_guard<std::mutex> use(queue.use_);
    fd = queue.fd_;
    held = queue.inbox_;
  }
  if (fd < 0 || !held || message == nullptr) return ERROR_INVALID_HANDLE;
  Queue::Inbox& inbox = *held;
  std::unique_lock<std::mutex> hold(inbox.lock);
  if (inbox.stopping) return ERROR_INVALID_HANDLE;
  ++inbox.readers;
  struct Leave {
    Queue::Inbox& inbox;
    ~Leave() {
      if (--inbox.readers == 0) inbox.readersLeft.notify_all();
    }
  } leave{inbox};
  // A reader of its own socket takes one message at a time: what it has not asked for yet
  // stays with the writer instead of filling this process's memory.
  const bool direct = !inbox.drainer.joinable();
  if (!direct || inbox.messages.empty()) inbox.TakeArrived(fd, direct ? 1 : SIZE_MAX);
  auto any = [&] { return !inbox.messages.empty() || inbox.stopping; };
  if (timeoutMs == 0) {
    if (!any()) return ERROR_QUE_EMPTY;
  } else if (direct) {
    if (!inbox.WaitOnSocket(fd, &hold, timeoutMs)) return ERROR_TIMEOUT;
  } else if (timeoutMs < 0) {
    inbox.arrived.wait(hold, any);
  } else if (!inbox.arrived.wait_for(hold, std::chrono::milliseconds(timeoutMs), any)) {
    return ERROR_TIMEOUT;
  }
  if (inbox.messages.empty()) return ERROR_INVALID_HANDLE;  // closed while waiting
  *message = std::move(inbox.messages.front());
  inbox.messages.pop_front();
  inbox.bytes -= message->buffer.size();
  inbox.room.notify_all();
  return NO_ERROR;
}

int DosReadQueueNoWait(Queue& queue, QueueMessage* message) {
  return ReadQueueFor(queue, message, 0);
}

int DosReadQueue(Queue& queue, QueueMessage* message, std::chrono::milliseconds timeout) {
  long long ms = timeout.count();
  if (ms <= 0) ms = 1;
  if (ms > INT32_MAX) ms = INT32_MAX;
  return ReadQueueFor(queue, message, static_cast<int>(ms));
}

int DosReadQueue(Queue& queue, QueueMessage* message) { return ReadQueueFor(queue, message, -1); }

int DosQueryQueue(Queue& queue, std::uint32_t* count) {
  std::lock_guard<std::mutex> use(queue.use_);
  if (queue.fd_ < 0 || !queue.inbox_ || count == nullptr) return ERROR_INVALID_HANDLE;
  std::lock_guard<std::mutex> hold(queue.inbox_->lock);
  queue.inbox_->TakeArrived(queue.fd_);
  *count = static_cast<std::uint32_t>(queue.inbox_->messages.size());
  return NO_ERROR;
}

int DosCloseQueue(Queue& queue) {
  std::shared_ptr<Queue::Inbox> inbox;
  {
    std::lock_guard<std::mutex> use(queue.use_);
    if (queue.fd_ < 0) return ERROR_INVALID_HANDLE;
    inbox = std::move(queue.inbox_);
  }
  // Outside the handle's lock: a reader waiting without limit is woken, and left, first.
  if (inbox) inbox->Stop();
  std::lock_guard<std::mutex> use(queue.use_);
  CloseHandle(&queue.fd_, queue.owner_, queue.path_, queue.inode_);
  return NO_ERROR;
}

void SetQueueWriteWait(std::chrono::milliseconds wait) {
  g_writeWaitMs.store(static_cast<int>(wait.count()), std::memory_order_relaxed);
}

}  // namespace os2

namespace quince {

int WaitForQueueOrRoom(const std::vector<os2::Queue*>& readers,
                       const std::vector<const os2::Queue*>& writers,
                       std::chrono::milliseconds timeout) {
  std::vector<pollfd> watch;
  for (os2::Queue* reader : readers) {
    if (reader == nullptr) continue;
    std::lock_guard<std::mutex> use(reader->use_);
    if (reader->fd_ < 0 || !reader->inbox_) continue;
    std::lock_guard<std::mutex> hold(reader->inbox_->lock);
    if (reader->inbox_->messages.empty()) reader->inbox_->TakeArrived(reader->fd_, 1);
    if (!reader->inbox_->messages.empty()) return os2::NO_ERROR;
    watch.push_back({reader->fd_, POLLIN, 0});
  }
  for (const os2::Queue* writer : writers) {
    if (writer == nullptr) continue;
    std::lock_guard<std::mutex> use(writer->use_);
    if (writer->fd_ >= 0) watch.push_back({writer->fd_, POLLOUT, 0});
  }
  const int ready = poll(watch.data(), watch.size(),
                         static_cast<int>(std::min<long long>(timeout.count(), INT32_MAX)));
  return ready > 0 ? os2::NO_ERROR : os2::ERROR_TIMEOUT;
}

}  // namespace quince
