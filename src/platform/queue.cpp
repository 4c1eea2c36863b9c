// Queues over Unix datagram sockets.
//
// Layout: socket helpers; the wire form; create, open, write; read, count, close.
//
// The element count of a datagram socket is not available from the kernel, so the owner
// takes whatever has arrived off the socket into its own list when asked for the count;
// reads serve that list first, which keeps the order of arrival.
#include "platform/queue.h"

#include <fcntl.h>
#include <poll.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstring>
#include <vector>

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

int CodeOfSocketError(int error) {
  switch (error) {
    case ENOENT:
    case ECONNREFUSED:
    case ENOTDIR:
      return ERROR_QUE_NAME_NOT_EXIST;
    case EACCES:
    case EPERM:
      return ERROR_ACCESS_DENIED;
    case ENOMEM:
    case ENOBUFS:
      return ERROR_NOT_ENOUGH_MEMORY;
    case EMFILE:
    case ENFILE:
      return ERROR_TOO_MANY_OPEN_FILES;
    default:
      return ERROR_INVALID_PARAMETER;
  }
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
  static thread_local std::vector<std::uint8_t> bytes(kMaxDatagram + 1);
  for (;;) {
    iovec part{bytes.data(), bytes.size()};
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
      return CodeOfSocketError(errno);
    }
    std::uint32_t word[3] = {};
    if (static_cast<std::size_t>(got) < kHeaderSize || (header.msg_flags & MSG_TRUNC)) continue;
    std::memcpy(word, bytes.data(), kHeaderSize);
    if (word[2] != static_cast<std::size_t>(got) - kHeaderSize) continue;
    message->request = word[0];
    message->priority = word[1];
    message->writerPid = 0;
    for (cmsghdr* c = CMSG_FIRSTHDR(&header); c != nullptr; c = CMSG_NXTHDR(&header, c)) {
      if (c->cmsg_level == SOL_SOCKET && c->cmsg_type == SCM_CREDENTIALS) {
        ucred credentials;
        std::memcpy(&credentials, CMSG_DATA(c), sizeof credentials);
        message->writerPid = credentials.pid;
      }
    }
    message->buffer = word[2] == 0 ? quince::ServiceBuffer()
                                   : quince::ServiceBuffer(bytes.data() + kHeaderSize, word[2]);
    return NO_ERROR;
  }
}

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

Queue::~Queue() { CloseHandle(&fd_, owner_, path_, inode_); }

Queue::Queue(Queue&& other) noexcept
    : fd_(other.fd_), owner_(other.owner_), path_(std::move(other.path_)),
      inode_(other.inode_), pending_(std::move(other.pending_)) {
  other.fd_ = -1;
}

Queue& Queue::operator=(Queue&& other) noexcept {
  if (this != &other) {
    CloseHandle(&fd_, owner_, path_, inode_);
    fd_ = other.fd_;
    owner_ = other.owner_;
    path_ = std::move(other.path_);
    inode_ = other.inode_;
    pending_ = std::move(other.pending_);
    other.fd_ = -1;
  }
  return *this;
}

int DosCreateQueue(Queue* queue, std::string_view name) {
  if (queue == nullptr) return ERROR_INVALID_PARAMETER;
  const std::string path = quince::RuntimePath(name);
  sockaddr_un address;
  if (!FillAddress(path, &address)) return ERROR_INVALID_PARAMETER;
  int fd = NewSocket();
  if (fd < 0) return CodeOfSocketError(errno);
  if (bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0) {
    if (errno != EADDRINUSE) {
      int code = CodeOfSocketError(errno);
      close(fd);
      return code;
    }
    if (SomeoneListens(path)) {
      close(fd);
      return ERROR_QUE_DUPLICATE;
    }
    unlink(path.c_str());  // left behind by an owner that has gone
    if (bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0) {
      int code = errno == EADDRINUSE ? ERROR_QUE_DUPLICATE : CodeOfSocketError(errno);
      close(fd);
      return code;
    }
  }
  int on = 1;
  setsockopt(fd, SOL_SOCKET, SO_PASSCRED, &on, sizeof on);
  int size = kReceiveBuffer;
  if (setsockopt(fd, SOL_SOCKET, SO_RCVBUFFORCE, &size, sizeof size) != 0)
    setsockopt(fd, SOL_SOCKET, SO_RCVBUF, &size, sizeof size);
  struct stat info;
  unsigned long inode = stat(path.c_str(), &info) == 0 ? info.st_ino : 0;

  *queue = Queue();
  queue->fd_ = fd;
  queue->owner_ = true;
  queue->path_ = path;
  queue->inode_ = inode;
  return NO_ERROR;
}

int DosOpenQueue(Queue* queue, std::string_view name) {
  if (queue == nullptr) return ERROR_INVALID_PARAMETER;
  const std::string path = quince::RuntimePath(name);
  sockaddr_un address;
  if (!FillAddress(path, &address)) return ERROR_QUE_NAME_NOT_EXIST;
  int fd = NewSocket();
  if (fd < 0) return CodeOfSocketError(errno);
  if (connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0) {
    int code = CodeOfSocketError(errno);
    close(fd);
    return code;
  }
  *queue = Queue();
  queue->fd_ = fd;
  queue->path_ = path;
  return NO_ERROR;
}

int DosWriteQueue(Queue& queue, std::uint32_t request, quince::ServiceBuffer buffer,
                  std::uint32_t priority) {
  if (queue.fd_ < 0) return ERROR_INVALID_HANDLE;
  if (buffer.size() > quince::kMaxServiceBuffer) return ERROR_INVALID_PARAMETER;
  std::uint32_t word[3] = {request, priority, static_cast<std::uint32_t>(buffer.size())};
  iovec parts[2] = {{word, kHeaderSize}, {buffer.data(), buffer.size()}};
  msghdr header{};
  sockaddr_un address;
  if (queue.owner_) {
    // The owner writes to itself through its own address.
    FillAddress(queue.path_, &address);
    header.msg_name = &address;
    header.msg_namelen = sizeof address;
  }
  header.msg_iov = parts;
  header.msg_iovlen = buffer.empty() ? 1 : 2;

  auto deadline = std::chrono::steady_clock::now() +
                  std::chrono::milliseconds(g_writeWaitMs.load(std::memory_order_relaxed));
  for (;;) {
    if (sendmsg(queue.fd_, &header, MSG_DONTWAIT | MSG_NOSIGNAL) >= 0) return NO_ERROR;
    if (errno == EINTR) continue;
    if (errno != EAGAIN && errno != EWOULDBLOCK) return CodeOfSocketError(errno);
    auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
        deadline - std::chrono::steady_clock::now());
    if (left.count() <= 0) return ERROR_QUE_NO_MEMORY;
    pollfd watch{queue.fd_, POLLOUT, 0};
    // A full peer does not always wake POLLOUT on an unconnected socket: look again soon.
    poll(&watch, 1, static_cast<int>(std::min<long long>(left.count(), 50)));
  }
}

int ReadQueueFor(Queue& queue, QueueMessage* message, int timeoutMs) {
  if (queue.fd_ < 0 || !queue.owner_ || message == nullptr) return ERROR_INVALID_HANDLE;
  if (!queue.pending_.empty()) {
    *message = std::move(queue.pending_.front());
    queue.pending_.pop_front();
    return NO_ERROR;
  }
  if (timeoutMs == 0) return ReceiveOne(queue.fd_, message, MSG_DONTWAIT);
  if (timeoutMs < 0) return ReceiveOne(queue.fd_, message, 0);
  auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
  for (;;) {
    int code = ReceiveOne(queue.fd_, message, MSG_DONTWAIT);
    if (code != ERROR_QUE_EMPTY) return code;
    auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
        deadline - std::chrono::steady_clock::now());
    if (left.count() <= 0) return ERROR_TIMEOUT;
    pollfd watch{queue.fd_, POLLIN, 0};
    poll(&watch, 1, static_cast<int>(left.count()));
  }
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
  if (queue.fd_ < 0 || !queue.owner_ || count == nullptr) return ERROR_INVALID_HANDLE;
  for (;;) {
    QueueMessage message;
    int code = ReceiveOne(queue.fd_, &message, MSG_DONTWAIT);
    if (code == ERROR_QUE_EMPTY) break;
    if (code != NO_ERROR) return code;
    queue.pending_.push_back(std::move(message));
  }
  *count = static_cast<std::uint32_t>(queue.pending_.size());
  return NO_ERROR;
}

int DosCloseQueue(Queue& queue) {
  if (queue.fd_ < 0) return ERROR_INVALID_HANDLE;
  CloseHandle(&queue.fd_, queue.owner_, queue.path_, queue.inode_);
  queue.pending_.clear();
  return NO_ERROR;
}

void SetQueueWriteWait(std::chrono::milliseconds wait) {
  g_writeWaitMs.store(static_cast<int>(wait.count()), std::memory_order_relaxed);
}

}  // namespace os2
