// Queues between processes. A queue "\QUEUES\NAME" is a Unix datagram socket in the
// runtime folder: its owner creates and reads it, any process opens and writes it. One
// datagram is one message, little-endian: u32 request word, u32 priority, u32 buffer
// length (0: no buffer), then exactly that many buffer bytes. The kernel tells the reader
// the writer's process id, so no writer can claim another's.
//
// The kernel keeps only a few datagrams for a socket (ten by default), far fewer than a
// queue of the platform holds. An owned queue therefore has a thread that takes messages
// off the socket as they arrive into the owner's own list, up to a generous limit; only a
// reader that stops reading altogether makes its writers wait, and then not for ever.
#pragma once

#include <chrono>
#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <vector>

#include "platform/service_buffer.h"

namespace os2 {
class Queue;
}  // namespace os2

namespace quince {

// How an owned queue's datagrams reach its reader.
enum class QueueReading {
  // A thread of the queue takes them off the socket as they arrive, into a list of up to
  // 20,000 messages: writers wait only for a reader that stops reading altogether.
  kDrained,
  // The reader takes them off the socket itself when it reads: no thread, one wake-up less
  // per message, and the socket's own few places (about ten datagrams) before a writer
  // finds it full. For a reader that reads as messages come and writers that do not wait
  // on it (the service keeps what a full client queue cannot take).
  kDirect,
};

// Creates and owns a queue, as DosCreateQueue does (which is kDrained).
int CreateQueue(os2::Queue* queue, std::string_view name, QueueReading reading);

// Waits until one of readers (kDirect queues) has a message, or one of writers (opened
// queues) has room for one, or the time runs out. 0, or 121 when it ran out.
int WaitForQueueOrRoom(const std::vector<os2::Queue*>& readers,
                       const std::vector<const os2::Queue*>& writers,
                       std::chrono::milliseconds timeout);

}  // namespace quince

namespace os2 {

struct QueueMessage {
  std::uint32_t request = 0;
  std::uint32_t priority = 0;
  int writerPid = 0;
  quince::ServiceBuffer buffer;  // empty when the message carries none
};

// A queue handle: the owner's (created) or a writer's (opened). Closed on destruction.
// One handle may be used by several threads at once: a background thread reading without
// limit while another writes, asks or closes. Its fields change only under its own lock,
// which a write holds to its end, so that a close waits for it; a read holds it only to
// take the inbox, and then goes by the inbox's lock and count of readers, so that a close
// wakes it and waits until it has left.
class Queue {
 public:
  Queue();
  ~Queue();
  Queue(Queue&& other) noexcept;
  Queue& operator=(Queue&& other) noexcept;
  Queue(const Queue&) = delete;
  Queue& operator=(const Queue&) = delete;

  bool IsOpen() const;
  bool IsOwner() const { return owner_; }
  // Whether the queue's owner is still there to read it (a writer's handle asks whether the
  // socket it was opened on still answers, so a queue made again by a new owner counts as
  // gone for it; the owner's own handle is alive while open).
  bool OwnerAlive() const;

 private:
  friend int quince::CreateQueue(Queue*, std::string_view, quince::QueueReading);
  friend int quince::WaitForQueueOrRoom(const std::vector<Queue*>&,
                                        const std::vector<const Queue*>&,
                                        std::chrono::milliseconds);
  friend int DosOpenQueue(Queue*, std::string_view);
  friend int DosWriteQueue(Queue&, std::uint32_t, quince::ServiceBuffer, std::uint32_t);
  friend int TryWriteQueue(Queue&, std::uint32_t, quince::ServiceBuffer&, std::uint32_t);
  friend int ReadQueueFor(Queue&, QueueMessage*, int);
  friend int DosQueryQueue(Queue&, std::uint32_t*);
  friend int DosCloseQueue(Queue&);

  struct Inbox;  // the owner's list of received messages and the thread that fills it

  mutable std::mutex use_;
  int fd_ = -1;
  bool owner_ = false;
  std::string path_;
  // Of the owner's socket file: so that the owner's close removes only it, and a writer
  // knows the socket it was opened on.
  unsigned long inode_ = 0;
  std::int64_t made_ = 0;  // a writer's: when the socket file it opened was made
  std::shared_ptr<Inbox> inbox_;
};

// Creates and owns the queue. 332 while a live owner holds the name; a socket left by an
// owner that has gone is replaced.
int DosCreateQueue(Queue* queue, std::string_view name);

// Opens the queue for writing. 343 when the name does not exist or its owner has gone.
// (The owner's process id is not known to a datagram writer; nothing here needs it.)
int DosOpenQueue(Queue* queue, std::string_view name);

// Writes one message; the buffer (if any) moves with it and is gone from the writer
// whatever the result. Waits a bounded time for a reader that does not drain its queue,
// then gives up with 334; 343 when the owner has gone.
int DosWriteQueue(Queue& queue, std::uint32_t request, quince::ServiceBuffer buffer,
                  std::uint32_t priority);

// Reads the first message: without waiting (342 when empty), or waiting up to timeout
// (121 when none came), or without limit.
int DosReadQueueNoWait(Queue& queue, QueueMessage* message);
int DosReadQueue(Queue& queue, QueueMessage* message, std::chrono::milliseconds timeout);
int DosReadQueue(Queue& queue, QueueMessage* message);

// Writes one message if the reader has room for it now: 0, and the buffer has gone with it;
// 334 when the reader's queue is full, and the buffer stays with the caller for a later
// try; 343 when the owner has gone. Never waits (for a writer that serves many readers and
// must not be held up by one that does not read).
int TryWriteQueue(Queue& queue, std::uint32_t request, quince::ServiceBuffer& buffer,
                  std::uint32_t priority);

// The number of messages waiting.
int DosQueryQueue(Queue& queue, std::uint32_t* count);

int DosCloseQueue(Queue& queue);

// How long a write waits for room in a reader's queue before it gives up.
void SetQueueWriteWait(std::chrono::milliseconds wait);

}  // namespace os2
