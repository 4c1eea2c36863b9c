// Event, mutex and named mutex semaphores.
#include "platform/semaphore.h"

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <string>

#include "platform/os2_codes.h"
#include "platform/runtime_dir.h"

namespace os2 {

// Event semaphores are a post count guarded by a mutex, with a condition variable to wake waiters;
// mutex semaphores wrap a timed mutex. A named mutex is an open descriptor holding an exclusive
// flock on a runtime folder file, so holding the name and keeping the descriptor open are the same
// thing. In the timed calls a negative time-out means no limit.
int DosPostEventSem(EventSem& sem) {
  std::lock_guard<std::mutex> hold(sem.lock_);
  bool already = sem.postCount_ > 0;
  ++sem.postCount_;
  sem.changed_.notify_all();
  return already ? ERROR_ALREADY_POSTED : NO_ERROR;
}

int DosResetEventSem(EventSem& sem, std::uint32_t* postCount) {
  std::lock_guard<std::mutex> hold(sem.lock_);
  if (postCount != nullptr) *postCount = sem.postCount_;
  if (sem.postCount_ == 0) return ERROR_ALREADY_RESET;
  sem.postCount_ = 0;
  return NO_ERROR;
}

// Waiting does not use up the post: every waiter passes, at once if already posted, until a reset
// sets the count to 0.
int DosWaitEventSem(EventSem& sem, std::chrono::milliseconds timeout) {
  std::unique_lock<std::mutex> hold(sem.lock_);
  auto posted = [&] { return sem.postCount_ > 0; };
  if (timeout.count() < 0) {
    sem.changed_.wait(hold, posted);
    return NO_ERROR;
  }
  return sem.changed_.wait_for(hold, timeout, posted) ? NO_ERROR : ERROR_TIMEOUT;
}

int DosRequestMutexSem(MutexSem& sem, std::chrono::milliseconds timeout) {
  if (timeout.count() < 0) {
    sem.lock_.lock();
    return NO_ERROR;
  }
  return sem.lock_.try_lock_for(timeout) ? NO_ERROR : ERROR_TIMEOUT;
}

// Must be called by the thread that holds the mutex, as std::timed_mutex requires.
int DosReleaseMutexSem(MutexSem& sem) {
  sem.lock_.unlock();
  return NO_ERROR;
}

NamedMutex::~NamedMutex() {
  if (fd_ >= 0) close(fd_);
}

NamedMutex& NamedMutex::operator=(NamedMutex&& other) noexcept {
  if (this != &other) {
    // Closing gives up the lock held so far before the other's is taken over.
    if (fd_ >= 0) close(fd_);
    fd_ = other.fd_;
    other.fd_ = -1;
  }
  return *this;
}

int DosCreateMutexSem(NamedMutex* sem, std::string_view name) {
  if (sem == nullptr) return ERROR_INVALID_PARAMETER;
  const std::string path = quince::RuntimePath(name);
  if (path.empty()) return ERROR_INVALID_PARAMETER;
  // An existing file is normal here, so no O_EXCL; O_CLOEXEC keeps a program started later from
  // inheriting the descriptor and with it the lock.
  int fd = open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
  if (fd < 0) return ERROR_ACCESS_DENIED;
  // The file stays; only the lock says who holds the name, and the kernel drops it with
  // its holder, so a crashed process never leaves the name taken.
  if (flock(fd, LOCK_EX | LOCK_NB) != 0) {
    close(fd);
    return ERROR_DUPLICATE_NAME;
  }
  *sem = NamedMutex();
  sem->fd_ = fd;
  return NO_ERROR;
}

int DosCloseMutexSem(NamedMutex& sem) {
  if (sem.fd_ < 0) return ERROR_INVALID_HANDLE;
  close(sem.fd_);
  sem.fd_ = -1;
  return NO_ERROR;
}

}  // namespace os2
