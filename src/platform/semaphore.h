// Semaphores: private event and mutex semaphores within a process, and the named mutex
// that must be exclusive across processes (an exclusive lock on a file in the runtime
// folder, released by the kernel when its holder ends).
#pragma once

#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <mutex>
#include <string_view>

namespace os2 {

inline constexpr std::chrono::milliseconds kWaitForever{-1};

class EventSem {
 public:
  EventSem() = default;
  EventSem(const EventSem&) = delete;
  EventSem& operator=(const EventSem&) = delete;

 private:
  friend int DosPostEventSem(EventSem&);
  friend int DosResetEventSem(EventSem&, std::uint32_t*);
  friend int DosWaitEventSem(EventSem&, std::chrono::milliseconds);

  std::mutex lock_;
  std::condition_variable changed_;
  std::uint32_t postCount_ = 0;  // posts since the last reset; posted while above 0
};

// 0, or 299 when it was posted already (the post still counts).
int DosPostEventSem(EventSem& sem);
// 0 with the number of posts since the last reset, or 300 when it was reset already.
int DosResetEventSem(EventSem& sem, std::uint32_t* postCount);
// 0 once posted, 121 when the time-out passed first; kWaitForever waits without limit.
int DosWaitEventSem(EventSem& sem, std::chrono::milliseconds timeout);

class MutexSem {
 public:
  MutexSem() = default;
  MutexSem(const MutexSem&) = delete;
  MutexSem& operator=(const MutexSem&) = delete;

 private:
  friend int DosRequestMutexSem(MutexSem&, std::chrono::milliseconds);
  friend int DosReleaseMutexSem(MutexSem&);
  std::timed_mutex lock_;
};

// 0 once held, 121 when the time-out passed first.
int DosRequestMutexSem(MutexSem& sem, std::chrono::milliseconds timeout);
int DosReleaseMutexSem(MutexSem& sem);

// A mutex named "\SEM32\..." held by one process at a time.
class NamedMutex {
 public:
  NamedMutex() = default;
  ~NamedMutex();
  NamedMutex(NamedMutex&& other) noexcept : fd_(other.fd_) { other.fd_ = -1; }
  NamedMutex& operator=(NamedMutex&& other) noexcept;
  NamedMutex(const NamedMutex&) = delete;
  NamedMutex& operator=(const NamedMutex&) = delete;
  bool IsHeld() const { return fd_ >= 0; }

 private:
  friend int DosCreateMutexSem(NamedMutex*, std::string_view);
  friend int DosCloseMutexSem(NamedMutex&);
  int fd_ = -1;
};

// Creates (and holds) the named mutex; 285 while another process holds it.
int DosCreateMutexSem(NamedMutex* sem, std::string_view name);
int DosCloseMutexSem(NamedMutex& sem);

}  // namespace os2
