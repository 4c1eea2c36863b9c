// Queues and semaphores between threads and real processes.
#include <gtest/gtest.h>

#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstring>
#include <filesystem>
#include <functional>
#include <thread>

#include "platform/os2_codes.h"
#include "platform/queue.h"
#include "platform/runtime_dir.h"
#include "platform/semaphore.h"
#include "support/test_support.h"

namespace os2 {
namespace {

using quince::ServiceBuffer;
using quince::testing::ScopedEnv;
using quince::testing::TempDir;
using namespace std::chrono_literals;

// Each test gets a new fixture and with it an empty folder of its own, so that names such as
// \QUEUES\B10 and \QUEUES\A5 can serve in several tests without meeting a file from another one.
class QueueTest : public ::testing::Test {
 protected:
  TempDir runtime_;
  // Must stay below runtime_: members are built in the order they are declared, and this one reads
  // the folder's path. They are torn down in reverse, so the variable is released before its
  // folder goes.
  ScopedEnv env_{"QUINCE_RUNTIME", runtime_.path().string()};

  // Runs body in a child process; its exit status is body's result.
  static int InChild(const std::function<int()>& body) {
    // The child leaves through _exit, so it neither runs the parent's destructors nor goes on with
    // the remaining tests. An EXPECT that fails in the child would not reach the parent's report;
    // bodies therefore answer with small exit codes. A child killed by a signal gives -1, which no
    // body returns.
    pid_t pid = fork();
    if (pid == 0) _exit(body());
    int status = 0;
    waitpid(pid, &status, 0);
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  }
};

// Fills the block with a rising pattern that wraps at 256, so that a lost or shifted byte shows.
// With first = 7, byte 248 is 255 and byte 249 is 0 again.
ServiceBuffer Bytes(std::size_t size, std::uint8_t first) {
  ServiceBuffer buffer(size);
  for (std::size_t i = 0; i < size; ++i) buffer.data()[i] = static_cast<std::uint8_t>(first + i);
  return buffer;
}

TEST_F(QueueTest, NamesMapIntoTheRuntimeFolder) {
  const std::string root = runtime_.path().string();
  EXPECT_EQ(quince::RuntimePath("\\QUEUES\\B1234"), root + "/QUEUES/B1234");
  // Lower case is raised, and a backslash after the folder part becomes a dot, so the file lies
  // directly in QUEUES and no deeper folder is needed.
  EXPECT_EQ(quince::RuntimePath("\\queues\\vovevare\\net"), root + "/QUEUES/VOVEVARE.NET");
  EXPECT_EQ(quince::RuntimePath("\\SEM32\\VOVEVARE\\STARTUP"), root + "/SEM32/VOVEVARE.STARTUP");
  // Refused names give an empty path: no leading backslash, no name after the folder, a step
  // upwards, a slash, a dot in the folder part, nothing at all, or a control character. Callers
  // must check for the empty string before they use the path.
  for (const char* bad : {"QUEUES\\X", "\\QUEUES\\", "\\QUEUES", "\\QUEUES\\..", "\\..\\X",
                          "\\QUEUES\\a/b", "\\Q.X\\A", "", "\\QUEUES\\A\nB"})
    EXPECT_EQ(quince::RuntimePath(bad), "") << bad;
}

TEST_F(QueueTest, MessagesKeepTheirWordsBytesAndOrder) {
  Queue owner;
  ASSERT_EQ(DosCreateQueue(&owner, "\\QUEUES\\B42"), NO_ERROR);
  Queue writer;
  ASSERT_EQ(DosOpenQueue(&writer, "\\QUEUES\\B42"), NO_ERROR);

  ServiceBuffer buffer = Bytes(1000, 7);
  EXPECT_EQ(DosWriteQueue(writer, 0x1206, std::move(buffer), 0), NO_ERROR);
  EXPECT_TRUE(buffer.empty());  // the block went with the message
  // A message without data is valid. Its priority of 15 is carried along but moves it nowhere: the
  // reads below still return 0x1206 first, although both were waiting by then.
  EXPECT_EQ(DosWriteQueue(writer, 55, ServiceBuffer(), 15), NO_ERROR);
  // The limit itself is allowed and one byte more is refused. The refused message must leave no
  // trace, hence a count of 3 after four more or less similar writes.
  EXPECT_EQ(DosWriteQueue(writer, 10, Bytes(quince::kMaxServiceBuffer, 1), 0), NO_ERROR);
  EXPECT_EQ(DosWriteQueue(writer, 10, Bytes(quince::kMaxServiceBuffer + 1, 1), 0),
            ERROR_INVALID_PARAMETER);

  // Asked straight after the writes without any pause, so the count has to include messages that
  // were only just sent.
  std::uint32_t count = 0;
  EXPECT_EQ(DosQueryQueue(owner, &count), NO_ERROR);
  EXPECT_EQ(count, 3u);

  QueueMessage message;
  ASSERT_EQ(DosReadQueueNoWait(owner, &message), NO_ERROR);
  EXPECT_EQ(message.request, 0x1206u);
  EXPECT_EQ(message.priority, 0u);
  EXPECT_EQ(message.writerPid, getpid());
  ASSERT_EQ(message.buffer.size(), 1000u);
  EXPECT_EQ(message.buffer.data()[0], 7);
  // 7 + 999 = 1006, which is 238 in one byte; the cast makes the same wrap as Bytes does.
  EXPECT_EQ(message.buffer.data()[999], static_cast<std::uint8_t>(7 + 999));
  ASSERT_EQ(DosReadQueue(owner, &message, 100ms), NO_ERROR);
  EXPECT_EQ(message.request, 55u);
  EXPECT_EQ(message.priority, 15u);
  EXPECT_TRUE(message.buffer.empty());
  ASSERT_EQ(DosReadQueue(owner, &message), NO_ERROR);
  EXPECT_EQ(message.buffer.size(), quince::kMaxServiceBuffer);

  EXPECT_EQ(DosQueryQueue(owner, &count), NO_ERROR);
  EXPECT_EQ(count, 0u);
  // The two reads tell an empty queue apart: the one that does not wait reports it as empty, the
  // one with a limit reports that its time ran out.
  EXPECT_EQ(DosReadQueueNoWait(owner, &message), ERROR_QUE_EMPTY);
  EXPECT_EQ(DosReadQueue(owner, &message, 30ms), ERROR_TIMEOUT);
}

TEST_F(QueueTest, TheWriterPidComesFromTheKernel) {
  Queue owner;
  ASSERT_EQ(DosCreateQueue(&owner, "\\QUEUES\\VOVEVARE"), NO_ERROR);
  // Forked only after the queue exists, so the child needs no retry to open it. The child leaves
  // by _exit, which keeps its inherited copy of owner from being closed by a destructor.
  pid_t child = fork();
  if (child == 0) {
    Queue writer;
    if (DosOpenQueue(&writer, "\\QUEUES\\VOVEVARE") != NO_ERROR) _exit(1);
    _exit(DosWriteQueue(writer, 27, Bytes(520, 0), 0) == NO_ERROR ? 0 : 2);
  }
  QueueMessage message;
  // The limit turns a child that failed to write into a failed test instead of one that hangs.
  ASSERT_EQ(DosReadQueue(owner, &message, 5000ms), NO_ERROR);
  int status = 0;
  waitpid(child, &status, 0);
  EXPECT_EQ(WEXITSTATUS(status), 0);
  // The write call is given no process id, so the value has to come from the receiving side.
  EXPECT_EQ(message.writerPid, child);
  EXPECT_EQ(message.request, 27u);
  EXPECT_EQ(message.buffer.size(), 520u);
}

TEST_F(QueueTest, OwnersComeAndGo) {
  Queue writer;
  EXPECT_EQ(DosOpenQueue(&writer, "\\QUEUES\\A77"), ERROR_QUE_NAME_NOT_EXIST);

  Queue owner;
  ASSERT_EQ(DosCreateQueue(&owner, "\\QUEUES\\A77"), NO_ERROR);
  Queue second;
  // Names are compared after folding, so the lower-case spelling is the same queue and the second
  // creator is turned away.
  EXPECT_EQ(DosCreateQueue(&second, "\\queues\\a77"), ERROR_QUE_DUPLICATE);
  ASSERT_EQ(DosOpenQueue(&writer, "\\QUEUES\\A77"), NO_ERROR);

  EXPECT_EQ(DosCloseQueue(owner), NO_ERROR);
  // The handle was opened while the owner lived; a write through it must notice that the owner has
  // closed since, and not report success.
  EXPECT_EQ(DosWriteQueue(writer, 5, ServiceBuffer(), 15), ERROR_QUE_NAME_NOT_EXIST);
  EXPECT_EQ(DosOpenQueue(&writer, "\\QUEUES\\A77"), ERROR_QUE_NAME_NOT_EXIST);

  // An owner that died leaves its socket file: the name does not exist for writers, and
  // the next creator takes it over.
  EXPECT_EQ(InChild([] {
              // Returning from the body would destroy q before InChild reaches its own _exit. The
              // direct _exit is what imitates a crash; the return after it is never reached.
              Queue q;
              if (DosCreateQueue(&q, "\\QUEUES\\A78") != NO_ERROR) return 1;
              _exit(0);  // no destructor: the file stays
              return 0;
            }),
            0);
  EXPECT_TRUE(std::filesystem::exists(runtime_.path() / "QUEUES" / "A78"));
  // The file alone does not make a queue: with no process behind the socket, opening fails just as
  // for a name that was never created.
  EXPECT_EQ(DosOpenQueue(&writer, "\\QUEUES\\A78"), ERROR_QUE_NAME_NOT_EXIST);
  Queue heir;
  EXPECT_EQ(DosCreateQueue(&heir, "\\QUEUES\\A78"), NO_ERROR);
  EXPECT_EQ(DosOpenQueue(&writer, "\\QUEUES\\A78"), NO_ERROR);
}

// A writer's handle reaches the owner it was opened on: once that owner has gone, a new
// owner of the same name does not make it alive again (its socket may even get the old
// one's inode number); a handle opened anew reaches the new owner.
TEST_F(QueueTest, AWriterKnowsTheOwnerItWasOpenedOn) {
  // Whether a new socket gets the old inode number is up to the file system, so one round could
  // pass by luck. Each round also relies on the destructor of next to free the name, or the
  // following create would fail.
  for (int round = 0; round < 20; ++round) {
    Queue owner;
    ASSERT_EQ(DosCreateQueue(&owner, "\\QUEUES\\A79"), NO_ERROR);
    Queue writer;
    ASSERT_EQ(DosOpenQueue(&writer, "\\QUEUES\\A79"), NO_ERROR);
    EXPECT_TRUE(writer.OwnerAlive());
    ASSERT_EQ(DosCloseQueue(owner), NO_ERROR);
    EXPECT_FALSE(writer.OwnerAlive());
    Queue next;
    ASSERT_EQ(DosCreateQueue(&next, "\\QUEUES\\A79"), NO_ERROR);
    // The check that matters: the name is alive again, but the handle belongs to the owner that
    // went.
    EXPECT_FALSE(writer.OwnerAlive()) << "round " << round;
    // Opening into a handle that still refers to the dead owner replaces that connection; no close
    // is needed first.
    ASSERT_EQ(DosOpenQueue(&writer, "\\QUEUES\\A79"), NO_ERROR);
    EXPECT_TRUE(writer.OwnerAlive());
    EXPECT_EQ(DosWriteQueue(writer, 5, ServiceBuffer(), 15), NO_ERROR);
  }
}

// A datagram starts with three 32-bit words, the request first and the byte count third, followed
// by the data. The test writes to the socket directly, since DosWriteQueue would not send a wrong
// form.
TEST_F(QueueTest, DatagramsThatBreakTheWireFormAreDropped) {
  Queue owner;
  ASSERT_EQ(DosCreateQueue(&owner, "\\QUEUES\\B9"), NO_ERROR);
  int raw = socket(AF_UNIX, SOCK_DGRAM, 0);
  sockaddr_un address{};
  address.sun_family = AF_UNIX;
  const std::string path = quince::RuntimePath("\\QUEUES\\B9");
  std::strcpy(address.sun_path, path.c_str());
  const std::uint32_t lying[4] = {6, 0, 5000, 0};  // claims 5000 bytes, carries 4
  // Five bytes cannot hold the header of twelve, so there is no count to compare.
  const std::uint8_t shortOne[5] = {1, 2, 3, 4, 5};
  sendto(raw, lying, sizeof lying, 0, reinterpret_cast<sockaddr*>(&address), sizeof address);
  sendto(raw, shortOne, sizeof shortOne, 0, reinterpret_cast<sockaddr*>(&address), sizeof address);
  // Sent last on purpose. Datagrams on a local socket keep their order, so once this one is read
  // the two before it have been dealt with, and the empty queue afterwards shows that neither was
  // kept.
  const std::uint32_t good[3] = {67, 15, 0};
  sendto(raw, good, sizeof good, 0, reinterpret_cast<sockaddr*>(&address), sizeof address);
  close(raw);

  QueueMessage message;
  ASSERT_EQ(DosReadQueue(owner, &message, 1000ms), NO_ERROR);
  EXPECT_EQ(message.request, 67u);
  EXPECT_EQ(DosReadQueueNoWait(owner, &message), ERROR_QUE_EMPTY);
}

// Only the user's own programs are heard. The test opens the folder and the socket to
// everyone on purpose, so that another user's datagram reaches the socket at all; the
// reader must still drop it. Needs root to speak as another user.
TEST_F(QueueTest, DatagramsOfAnotherUserAreDropped) {
  if (geteuid() != 0) GTEST_SKIP() << "speaking as another user needs root";
  Queue owner;
  ASSERT_EQ(DosCreateQueue(&owner, "\\QUEUES\\B10"), NO_ERROR);
  const std::string path = quince::RuntimePath("\\QUEUES\\B10");
  // A new socket is open to its owner alone (0600). The mask leaves only the permission bits in
  // the comparison.
  EXPECT_EQ(std::filesystem::status(path).permissions() & std::filesystem::perms::all,
            std::filesystem::perms::owner_read | std::filesystem::perms::owner_write);
  chmod(runtime_.path().c_str(), 0777);
  chmod((runtime_.path() / "QUEUES").c_str(), 0777);
  chmod(path.c_str(), 0666);
  // True only if all twelve bytes went out, so that a datagram stopped on its way is not mistaken
  // for one the reader dropped.
  auto send = [&path](std::uint32_t request) {
    int raw = socket(AF_UNIX, SOCK_DGRAM, 0);
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    std::strcpy(address.sun_path, path.c_str());
    const std::uint32_t word[3] = {request, 0, 0};
    const bool sent = sendto(raw, word, sizeof word, 0, reinterpret_cast<sockaddr*>(&address),
                             sizeof address) == sizeof word;
    close(raw);
    return sent;
  };
  EXPECT_EQ(InChild([&] {
              // The group goes first: once the user id is given up, the process may no longer
              // change its group. It happens in a child, so the test itself stays root.
              if (setresgid(65534, 65534, 65534) != 0 || setresuid(65534, 65534, 65534) != 0)
                return 1;
              return send(4) ? 0 : 2;
            }),
            0);
  // The same datagram form from the queue's own user must arrive. Reading 55 first, though 4 was
  // sent earlier, shows that the sender decided it and not the form.
  EXPECT_TRUE(send(55));
  QueueMessage message;
  ASSERT_EQ(DosReadQueue(owner, &message, 1000ms), NO_ERROR);
  EXPECT_EQ(message.request, 55u);
  EXPECT_EQ(DosReadQueueNoWait(owner, &message), ERROR_QUE_EMPTY);
}

// The runtime folder is the user's alone: one that is a link, another user's, or open to
// others is refused (and said); a missing one is made closed to others.
TEST(RuntimeFolder, OnlyAPrivateFolderIsUsed) {
  TempDir tmp;
  // With these two variables out of the way the folder is looked for under TMPDIR, where its name
  // carries the effective user id.
  ScopedEnv runtime("QUINCE_RUNTIME", std::nullopt);
  ScopedEnv xdg("XDG_RUNTIME_DIR", std::nullopt);
  ScopedEnv tmpdir("TMPDIR", tmp.path().string());
  const std::filesystem::path folder = tmp.path() / ("quince-" + std::to_string(geteuid()));

  // The call does more than answer: it creates the missing folder with mode 0700.
  EXPECT_EQ(quince::RuntimeDirectory(), folder.string());
  EXPECT_EQ(std::filesystem::status(folder).permissions() & std::filesystem::perms::all,
            std::filesystem::perms::owner_all);

  // Mode 0755 lets others list the folder, which is enough for an empty answer; the mode is not
  // quietly corrected.
  chmod(folder.c_str(), 0755);
  EXPECT_EQ(quince::RuntimeDirectory(), "");
  std::filesystem::remove(folder);
  std::filesystem::create_directory(tmp.path() / "elsewhere");
  // The target is private and the user's own, so only the link itself can be the reason for the
  // refusal.
  chmod((tmp.path() / "elsewhere").c_str(), 0700);
  std::filesystem::create_directory_symlink(tmp.path() / "elsewhere", folder);
  EXPECT_EQ(quince::RuntimeDirectory(), "");
  std::filesystem::remove(folder);
  if (geteuid() == 0) {
    std::filesystem::create_directory(folder);
    chmod(folder.c_str(), 0700);
    // Mode 0700 is right here and only the owner is wrong. Giving a folder away needs root, hence
    // the condition.
    ASSERT_EQ(chown(folder.c_str(), 65534, 65534), 0);
    EXPECT_EQ(quince::RuntimeDirectory(), "");
    std::filesystem::remove(folder);
  }
  {
    // TMPDIR is still set, so this also shows that XDG_RUNTIME_DIR comes before it. The folder
    // there is plain "quince", without the user id.
    ScopedEnv mine("XDG_RUNTIME_DIR", tmp.path().string());
    EXPECT_EQ(quince::RuntimeDirectory(), (tmp.path() / "quince").string());
  }
}

TEST_F(QueueTest, HoldsFarMoreThanTheKernelsTenMessagesInOrder) {
  Queue owner;
  ASSERT_EQ(DosCreateQueue(&owner, "\\QUEUES\\B10"), NO_ERROR);
  Queue writer;
  ASSERT_EQ(DosOpenQueue(&writer, "\\QUEUES\\B10"), NO_ERROR);
  SetQueueWriteWait(1000ms);  // without the owner's list the eleventh write would fail
  for (std::uint32_t i = 0; i < 300; ++i)
    ASSERT_EQ(DosWriteQueue(writer, i, Bytes(4000, static_cast<std::uint8_t>(i)), 0), NO_ERROR) << i;
  // The wait is set without naming a queue, so a changed value would carry over into later tests
  // of the same process.
  SetQueueWriteWait(5000ms);
  std::uint32_t count = 0;
  EXPECT_EQ(DosQueryQueue(owner, &count), NO_ERROR);
  EXPECT_EQ(count, 300u);
  for (std::uint32_t i = 0; i < 300; ++i) {
    QueueMessage message;
    ASSERT_EQ(DosReadQueueNoWait(owner, &message), NO_ERROR);
    EXPECT_EQ(message.request, i);
    // The first byte wraps with the number: message 299 starts with 43.
    EXPECT_EQ(message.buffer.data()[0], static_cast<std::uint8_t>(i));
  }
}

TEST_F(QueueTest, AWriterGivesUpOnAReaderThatDoesNotRead) {
  Queue owner;
  ASSERT_EQ(DosCreateQueue(&owner, "\\QUEUES\\A5"), NO_ERROR);
  Queue writer;
  ASSERT_EQ(DosOpenQueue(&writer, "\\QUEUES\\A5"), NO_ERROR);
  SetQueueWriteWait(100ms);
  int code = NO_ERROR;
  int written = 0;
  // The count also rises for the write that fails, so a first write refused at once leaves 1. That
  // is why the check below asks for more than 1: at least one message was accepted. The cap of
  // 10000 ends the loop if no write is ever refused.
  for (; written < 10000 && code == NO_ERROR; ++written)
    code = DosWriteQueue(writer, 31, Bytes(quince::kMaxServiceBuffer, 0), 0);
  SetQueueWriteWait(5000ms);
  EXPECT_EQ(code, ERROR_QUE_NO_MEMORY);
  EXPECT_GT(written, 1);
}

// A queue whose reader takes the datagrams off the socket itself: messages of another
// process in order, the waits of a read, and a reader without limit woken by the close.
TEST_F(QueueTest, ADirectQueueIsReadWithoutAThread) {
  Queue owner;
  ASSERT_EQ(quince::CreateQueue(&owner, "\\QUEUES\\A5", quince::QueueReading::kDirect), NO_ERROR);
  QueueMessage message;
  EXPECT_EQ(DosReadQueueNoWait(owner, &message), ERROR_QUE_EMPTY);
  EXPECT_EQ(DosReadQueue(owner, &message, 30ms), ERROR_TIMEOUT);
  // The child has ended before the parent reads, so the messages must outlive their writer.
  EXPECT_EQ(InChild([] {
              Queue writer;
              if (DosOpenQueue(&writer, "\\QUEUES\\A5") != NO_ERROR) return 1;
              for (std::uint32_t id : {30u, 31u, 19u})
                if (DosWriteQueue(writer, id, Bytes(100, static_cast<std::uint8_t>(id)), 0) != 0)
                  return 2;
              return 0;
            }),
            0);
  std::uint32_t count = 0;
  EXPECT_EQ(DosQueryQueue(owner, &count), NO_ERROR);
  EXPECT_EQ(count, 3u);
  // The ids are not in rising order, so a queue that sorted them would be caught.
  for (std::uint32_t id : {30u, 31u, 19u}) {
    ASSERT_EQ(DosReadQueue(owner, &message, 1000ms), NO_ERROR);
    EXPECT_EQ(message.request, id);
    EXPECT_EQ(message.buffer.data()[0], id);
  }
  int result = NO_ERROR;
  // Only the thread writes result, and it is read after the join, so no lock is needed.
  std::thread blocked([&] {
    QueueMessage none;
    result = DosReadQueue(owner, &none);
  });
  std::this_thread::sleep_for(20ms);  // let it block; the close must wake it whenever it does
  EXPECT_EQ(DosCloseQueue(owner), NO_ERROR);
  blocked.join();
  EXPECT_EQ(result, ERROR_INVALID_HANDLE);
}

// The service waits for its next request or for room in a client's full queue, whichever
// comes first.
TEST_F(QueueTest, WaitForQueueOrRoom) {
  Queue service, client, toClient;
  ASSERT_EQ(quince::CreateQueue(&service, "\\QUEUES\\VOVEVARE", quince::QueueReading::kDirect),
            NO_ERROR);
  ASSERT_EQ(quince::CreateQueue(&client, "\\QUEUES\\A6", quince::QueueReading::kDirect), NO_ERROR);
  ASSERT_EQ(DosOpenQueue(&toClient, "\\QUEUES\\A6"), NO_ERROR);
  ServiceBuffer chunk = Bytes(60000, 1);
  int written = 0;
  // The buffer is handed over by reference and emptied only when the write succeeds; each round
  // therefore builds a new one, and the last, refused one stays whole for the write further down.
  while (TryWriteQueue(toClient, 30, chunk, 0) == NO_ERROR) {
    chunk = Bytes(60000, 1);
    ++written;
  }
  EXPECT_GT(written, 0);
  EXPECT_EQ(chunk.size(), 60000u);  // a refused write leaves the buffer with the writer
  // No request is waiting and the client is full, so neither condition holds and the time must run
  // out.
  EXPECT_EQ(quince::WaitForQueueOrRoom({&service}, {&toClient}, 30ms), ERROR_TIMEOUT);
  std::thread reader([&] {
    std::this_thread::sleep_for(20ms);
    QueueMessage taken;
    while (DosReadQueue(client, &taken, 200ms) == NO_ERROR) {
    }
  });
  // NO_ERROR does not say which of the two came; the caller finds out by trying to read or write.
  EXPECT_EQ(quince::WaitForQueueOrRoom({&service}, {&toClient}, 5000ms), NO_ERROR);
  // Joined before the next write, so the client's queue has been emptied and that write cannot be
  // refused for lack of room.
  reader.join();
  EXPECT_EQ(TryWriteQueue(toClient, 30, chunk, 0), NO_ERROR);
  EXPECT_TRUE(chunk.empty());

  Queue toService;
  ASSERT_EQ(DosOpenQueue(&toService, "\\QUEUES\\VOVEVARE"), NO_ERROR);
  ASSERT_EQ(DosWriteQueue(toService, 27, ServiceBuffer(), 0), NO_ERROR);
  EXPECT_EQ(quince::WaitForQueueOrRoom({&service}, {}, 5000ms), NO_ERROR);
  QueueMessage request;
  EXPECT_EQ(DosReadQueueNoWait(service, &request), NO_ERROR);
  EXPECT_EQ(request.request, 27u);
}

TEST(EventSem, PostsResetsAndWaits) {
  EventSem sem;
  // Starts at 99 so that the 0 below proves the call stored a count even though it returned an
  // error.
  std::uint32_t count = 99;
  EXPECT_EQ(DosResetEventSem(sem, &count), ERROR_ALREADY_RESET);
  EXPECT_EQ(count, 0u);
  EXPECT_EQ(DosWaitEventSem(sem, 20ms), ERROR_TIMEOUT);
  EXPECT_EQ(DosPostEventSem(sem), NO_ERROR);
  // A repeated post is reported but still counted: the reset below returns 2. The wait in between
  // does not clear the event, or that reset would find nothing to do.
  EXPECT_EQ(DosPostEventSem(sem), ERROR_ALREADY_POSTED);
  EXPECT_EQ(DosWaitEventSem(sem, 0ms), NO_ERROR);
  EXPECT_EQ(DosResetEventSem(sem, &count), NO_ERROR);
  EXPECT_EQ(count, 2u);

  std::thread poster([&] {
    std::this_thread::sleep_for(20ms);
    DosPostEventSem(sem);
  });
  // The reset above cleared the event, so only the new post can end this wait. It also succeeds if
  // the post comes first, because a posted event stays posted.
  EXPECT_EQ(DosWaitEventSem(sem, kWaitForever), NO_ERROR);
  poster.join();
}

TEST(MutexSem, ExcludesOtherThreads) {
  MutexSem sem;
  ASSERT_EQ(DosRequestMutexSem(sem, kWaitForever), NO_ERROR);
  int other = -1;
  std::thread contender([&] { other = DosRequestMutexSem(sem, 20ms); });
  // Joined while the semaphore is still held, so the contender can only time out.
  contender.join();
  EXPECT_EQ(other, ERROR_TIMEOUT);
  EXPECT_EQ(DosReleaseMutexSem(sem), NO_ERROR);
  // The taker releases what it took on its own thread, since a mutex belongs to the thread that
  // requested it.
  std::thread taker([&] {
    other = DosRequestMutexSem(sem, 1000ms);
    DosReleaseMutexSem(sem);
  });
  taker.join();
  EXPECT_EQ(other, NO_ERROR);
}

TEST_F(QueueTest, NamedMutexIsHeldByOneProcess) {
  const char* name = "\\SEM32\\VOVEVARE\\STARTUP";
  NamedMutex first;
  ASSERT_EQ(DosCreateMutexSem(&first, name), NO_ERROR);
  NamedMutex second;
  // Unlike a lock that one process may take twice, the name is refused even to the process that
  // already holds it.
  EXPECT_EQ(DosCreateMutexSem(&second, name), ERROR_DUPLICATE_NAME);
  EXPECT_EQ(InChild([&] {
              NamedMutex mine;
              return DosCreateMutexSem(&mine, name) == ERROR_DUPLICATE_NAME ? 0 : 1;
            }),
            0);
  EXPECT_EQ(DosCloseMutexSem(first), NO_ERROR);
  EXPECT_EQ(DosCreateMutexSem(&second, name), NO_ERROR);
  // Closed so that the child below can take the name itself.
  EXPECT_EQ(DosCloseMutexSem(second), NO_ERROR);

  // A holder that dies without closing leaves the name free.
  EXPECT_EQ(InChild([&] {
              // The child skips its destructors, so the name has to become free through the end of
              // the process alone.
              NamedMutex mine;
              DosCreateMutexSem(&mine, name);
              _exit(0);
              return 0;
            }),
            0);
  EXPECT_EQ(DosCreateMutexSem(&second, name), NO_ERROR);
}

}  // namespace
}  // namespace os2
