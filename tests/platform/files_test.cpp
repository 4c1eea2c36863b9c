// The file calls: open actions and sharing, read and write, copy, move, delete, create
// directory, path information, free space, current directory, local or remote drives.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <string>

#include "platform/disk_info.h"
#include "platform/file_io.h"
#include "platform/file_ops.h"
#include "platform/os2_codes.h"
#include "support/free_space.h"
#include "support/test_support.h"

namespace os2 {
namespace {

namespace fs = std::filesystem;
using quince::ScopedFile;
using quince::testing::ReadFileBytes;
using quince::testing::ScopedEnv;
using quince::testing::TestHome;
using quince::testing::WriteFileBytes;

// The two halves cover both cases: a file that exists is emptied and one that is missing is made,
// so an open with these flags can fail only for another reason, such as the folder, the attribute
// or sharing.
constexpr std::uint32_t kReplaceOrCreate =
    OPEN_ACTION_REPLACE_IF_EXISTS | OPEN_ACTION_CREATE_IF_NEW;
// Never creates: a missing file is an error, and the bytes of one that exists are kept.
constexpr std::uint32_t kOpenExisting = OPEN_ACTION_OPEN_IF_EXISTS | OPEN_ACTION_FAIL_IF_NEW;

// Tests the owner's write bit instead of trying to write, so the answer does not depend on the
// user who runs the tests. A path that stat cannot read gives false too, so a false result does
// not show that the file exists.
bool IsReadOnly(const fs::path& path) {
  struct stat info {};
  return stat(path.c_str(), &info) == 0 && (info.st_mode & S_IWUSR) == 0;
}

// Takes the write bits from owner, group and others and leaves the read bits, so the tests can
// still read the contents back afterwards.
void MakeReadOnly(const fs::path& path) {
  fs::permissions(path, fs::perms::owner_write | fs::perms::group_write | fs::perms::others_write,
                  fs::perm_options::remove);
}

// GoogleTest builds a new fixture for each test, so every test has its own TestHome and may reuse
// names such as SRC.TXT. c_ is the host folder behind drive C: tests prepare and check files
// through it, and make the calls with drive paths.
class Files : public ::testing::Test {
 protected:
  void SetUp() override { c_ = home_.Drive('c'); }
  TestHome home_;
  fs::path c_;
};

// The rows share one folder and run in order. OLD.TXT must be opened as an existing file before
// the row that truncates it, and the check after the loop relies on that truncation.
TEST_F(Files, OpenActions) {
  WriteFileBytes(c_ / "OLD.TXT", "old text");
  fs::create_directories(c_ / "DIR");
  struct Case {
    const char* path;
    std::uint32_t flags;
    std::uint32_t mode;
    int rc;
    std::uint32_t action;
  } cases[] = {
      {"C:\\NEW.TXT", kReplaceOrCreate, OPEN_ACCESS_WRITEONLY, NO_ERROR, FILE_CREATED},
      // Made empty and opened for reading, as a reader that creates what is missing does.
      {"C:\\EMPTY.TXT", OPEN_ACTION_OPEN_IF_EXISTS | OPEN_ACTION_CREATE_IF_NEW, OPEN_ACCESS_READONLY | OPEN_SHARE_DENYWRITE,
       NO_ERROR, FILE_CREATED},
      {"C:\\old.txt", kOpenExisting, OPEN_ACCESS_READONLY, NO_ERROR, FILE_EXISTED},
      {"C:\\OLD.TXT", kReplaceOrCreate, OPEN_ACCESS_WRITEONLY, NO_ERROR, FILE_TRUNCATED},
      {"C:\\MISSING.TXT", kOpenExisting, OPEN_ACCESS_READONLY, ERROR_OPEN_FAILED, 0},
      {"C:\\OLD.TXT", OPEN_ACTION_CREATE_IF_NEW, OPEN_ACCESS_WRITEONLY, ERROR_OPEN_FAILED, 0},
      {"C:\\NODIR\\X.TXT", kReplaceOrCreate, OPEN_ACCESS_WRITEONLY, ERROR_PATH_NOT_FOUND, 0},
      {"C:\\NODIR\\X.TXT", kOpenExisting, OPEN_ACCESS_READONLY, ERROR_PATH_NOT_FOUND, 0},
      {"C:\\DIR", kOpenExisting, OPEN_ACCESS_READONLY, ERROR_ACCESS_DENIED, 0},
  };
  for (const Case& test : cases) {
    ScopedFile file;
    // 99 is none of the expected results, so the rows that expect 0 prove that a failed open
    // writes the action as well and does not leave the caller's old value.
    std::uint32_t action = 99;
    EXPECT_EQ(DosOpen(test.path, file.out(), &action, 0, FILE_NORMAL, test.flags, test.mode),
              test.rc)
        << test.path;
    EXPECT_EQ(action, test.action) << test.path;
    // The handle must agree with the return code in both directions: a refused open leaves
    // kNoFile, so a caller may test either one.
    EXPECT_EQ(file.get() != kNoFile, test.rc == NO_ERROR) << test.path;
  }
  EXPECT_EQ(ReadFileBytes(c_ / "OLD.TXT"), "");  // replaced
  // Takes over the variable that could give drive Q a folder, so a setting in the tester's own
  // environment cannot make the open succeed.
  ScopedEnv gone("QUINCE_DRIVE_Q", "");
  HFILE file = kNoFile;
  std::uint32_t action = 0;
  EXPECT_EQ(DosOpen("Q:\\X", &file, &action, 0, 0, kReplaceOrCreate, OPEN_ACCESS_WRITEONLY),
            ERROR_INVALID_DRIVE);
}

TEST_F(Files, WriteReadAndAppend) {
  ScopedFile file;
  std::uint32_t action = 0;
  ASSERT_EQ(DosOpen("C:\\Log.Txt", file.out(), &action, 0, FILE_NORMAL, kReplaceOrCreate,
                    OPEN_ACCESS_WRITEONLY | OPEN_FLAGS_WRITE_THROUGH),
            0);
  std::uint32_t written = 0;
  ASSERT_EQ(DosWrite(file.get(), "first\n", 6, &written), 0);
  EXPECT_EQ(written, 6u);
  // Closed first, so that the bytes are checked as a finished file and the name is free to be
  // opened again below.
  file.Close();
  EXPECT_EQ(ReadFileBytes(c_ / "Log.Txt"), "first\n");  // the name keeps its case

  ASSERT_EQ(DosOpen("C:\\LOG.TXT", file.out(), &action, 0, FILE_NORMAL, kOpenExisting,
                    OPEN_ACCESS_READWRITE),
            0);
  std::uint32_t position = 0;
  // An offset of 0 from the end gives the file's length as the new position: "first\n" is 6 bytes.
  // The next write therefore appends, and the file grows to 6 + 7 = 13 bytes.
  ASSERT_EQ(DosSetFilePtr(file.get(), 0, FILE_END, &position), 0);
  EXPECT_EQ(position, 6u);
  ASSERT_EQ(DosWrite(file.get(), "second\n", 7, &written), 0);
  // Reading and writing share one position, which stands at 13 after the write. Without going back
  // to the start the read would find nothing.
  ASSERT_EQ(DosSetFilePtr(file.get(), 0, FILE_BEGIN, &position), 0);
  char buffer[32] = {};
  std::uint32_t got = 0;
  // Asks for 32 bytes where 13 are left: a short read is a success, and only the count tells how
  // much of the buffer is valid.
  ASSERT_EQ(DosRead(file.get(), buffer, sizeof buffer, &got), 0);
  EXPECT_EQ(std::string(buffer, got), "first\nsecond\n");
  ASSERT_EQ(DosRead(file.get(), buffer, sizeof buffer, &got), 0);
  EXPECT_EQ(got, 0u);  // end of file
  // The origin must be one of the FILE_ constants; 7 is none of them.
  EXPECT_EQ(DosSetFilePtr(file.get(), 0, 7, &position), ERROR_INVALID_PARAMETER);
  // Release hands the handle over, so that DosClose itself is tested and the holder does not close
  // it a second time.
  EXPECT_EQ(DosClose(file.Release()), 0);
  EXPECT_EQ(DosClose(-1), ERROR_INVALID_HANDLE);
}

TEST_F(Files, ReadOnlyFilesRefuseWriting) {
  WriteFileBytes(c_ / "RO.TXT", "keep");
  MakeReadOnly(c_ / "RO.TXT");
  ScopedFile file;
  std::uint32_t action = 0;
  EXPECT_EQ(DosOpen("C:\\RO.TXT", file.out(), &action, 0, 0, kOpenExisting, OPEN_ACCESS_WRITEONLY),
            ERROR_ACCESS_DENIED);
  // The replacing open is the dangerous one: if the file were emptied before the attribute was
  // looked at, the call could fail and still lose the contents. The later check for "keep" covers
  // this.
  EXPECT_EQ(
      DosOpen("C:\\RO.TXT", file.out(), &action, 0, 0, kReplaceOrCreate, OPEN_ACCESS_READWRITE),
      ERROR_ACCESS_DENIED);
  EXPECT_EQ(DosOpen("C:\\RO.TXT", file.out(), &action, 0, 0, kOpenExisting, OPEN_ACCESS_READONLY),
            0);
  EXPECT_EQ(ReadFileBytes(c_ / "RO.TXT"), "keep");
  // A file created with the read-only attribute is read-only once closed.
  EXPECT_EQ(DosOpen("C:\\NEWRO.TXT", file.out(), &action, 0, FILE_READONLY, kReplaceOrCreate,
                    OPEN_ACCESS_WRITEONLY),
            0);
  // The attribute must not hinder the handle that created the file, which was opened for writing,
  // so it is looked at only after the close.
  file.Close();
  EXPECT_TRUE(IsReadOnly(c_ / "NEWRO.TXT"));
}

// The holder writes and denies writing to others. Every later open that asks for write access is
// refused, whatever sharing it offers itself; a reader that denies nothing gets in.
TEST_F(Files, DenyWriteExcludesWriters) {
  WriteFileBytes(c_ / "SHARED.LOG", "held");
  ScopedFile holder;
  std::uint32_t action = 0;
  ASSERT_EQ(DosOpen("C:\\SHARED.LOG", holder.out(), &action, 0, 0, kOpenExisting,
                    OPEN_ACCESS_WRITEONLY | OPEN_SHARE_DENYWRITE),
            0);
  struct Case {
    std::uint32_t flags;
    std::uint32_t mode;
    int rc;
  } cases[] = {
      {kOpenExisting, OPEN_ACCESS_WRITEONLY | OPEN_SHARE_DENYNONE, ERROR_SHARING_VIOLATION},
      {kOpenExisting, OPEN_ACCESS_READWRITE | OPEN_SHARE_DENYNONE, ERROR_SHARING_VIOLATION},
      {kOpenExisting, OPEN_ACCESS_WRITEONLY | OPEN_SHARE_DENYWRITE, ERROR_SHARING_VIOLATION},
      {kReplaceOrCreate, OPEN_ACCESS_WRITEONLY | OPEN_SHARE_DENYWRITE, ERROR_SHARING_VIOLATION},
      {kOpenExisting, OPEN_ACCESS_READONLY | OPEN_SHARE_DENYNONE, NO_ERROR},
  };
  for (const Case& test : cases) {
    ScopedFile other;
    EXPECT_EQ(DosOpen("C:\\SHARED.LOG", other.out(), &action, 0, 0, test.flags, test.mode), test.rc)
        << std::hex << test.flags << " " << test.mode;
  }
  // The refused replace did not empty the file its holder protects.
  EXPECT_EQ(ReadFileBytes(c_ / "SHARED.LOG"), "held");
  // The same open that was refused above must now work. This shows that the holder alone caused
  // the refusals, and that the refused attempts left no lock of their own.
  holder.Close();
  ScopedFile after;
  EXPECT_EQ(DosOpen("C:\\SHARED.LOG", after.out(), &action, 0, 0, kOpenExisting,
                    OPEN_ACCESS_WRITEONLY | OPEN_SHARE_DENYWRITE),
            0);
}

TEST_F(Files, CopyReplacesOnlyWhenAsked) {
  WriteFileBytes(c_ / "SRC.TXT", "source");
  WriteFileBytes(c_ / "DST.TXT", "old");
  EXPECT_EQ(DosCopy("C:\\SRC.TXT", "C:\\DST.TXT", 0), ERROR_ACCESS_DENIED);
  EXPECT_EQ(ReadFileBytes(c_ / "DST.TXT"), "old");
  EXPECT_EQ(DosCopy("C:\\src.txt", "C:\\dst.txt", DCPY_EXISTING), 0);
  EXPECT_EQ(ReadFileBytes(c_ / "DST.TXT"), "source");
  EXPECT_EQ(DosCopy("C:\\SRC.TXT", "C:\\New.Txt", 0), 0);
  EXPECT_EQ(ReadFileBytes(c_ / "New.Txt"), "source");
  EXPECT_EQ(DosCopy("C:\\NONE.TXT", "C:\\X.TXT", DCPY_EXISTING), ERROR_FILE_NOT_FOUND);
  EXPECT_EQ(DosCopy("C:\\SRC.TXT", "C:\\NODIR\\X.TXT", DCPY_EXISTING), ERROR_PATH_NOT_FOUND);
  // With DCPY_EXISTING a copy onto itself could empty the source before reading it, so it must be
  // refused and the contents must survive.
  EXPECT_EQ(DosCopy("C:\\SRC.TXT", "C:\\SRC.TXT", DCPY_EXISTING), ERROR_ACCESS_DENIED);
  EXPECT_EQ(ReadFileBytes(c_ / "SRC.TXT"), "source");
  // Across drives, too.
  EXPECT_EQ(DosCopy("C:\\SRC.TXT", "D:\\SRC.TXT", 0), 0);
  EXPECT_EQ(ReadFileBytes(home_.Drive('d') / "SRC.TXT"), "source");
  // Nothing of the copying is left behind.
  int entries = 0;
  // Counts SRC.TXT, DST.TXT and New.Txt. A forgotten temporary, or an X.TXT made by the copy whose
  // source is missing, would raise the count to 4.
  for (const auto& entry : fs::directory_iterator(c_)) entries += entry.is_regular_file();
  EXPECT_EQ(entries, 3);
}

// A copy killed before it could rename its temporary leaves it beside the target; the next
// copy to that target removes it, but never the temporary of a copy that still runs.
TEST_F(Files, CopyRemovesWhatAKilledCopyLeft) {
  WriteFileBytes(c_ / "SRC.TXT", "source");
  // Obtains a process id that no longer belongs to a running process. The child must also be
  // waited for: until then it remains as a zombie, and its id still counts as in use.
  const pid_t gone = fork();
  if (gone == 0) _exit(0);
  ASSERT_GT(gone, 0);
  waitpid(gone, nullptr, 0);
  const fs::path killed = c_ / ("DST.TXT.qcopy" + std::to_string(gone) + "-0");
  // The parent of this test is a process that is certainly not the one copying, so its id stands
  // for a copy still running elsewhere.
  const fs::path running = c_ / ("DST.TXT.qcopy" + std::to_string(getppid()) + "-3");
  const fs::path other = c_ / ("OTHER.TXT.qcopy" + std::to_string(gone) + "-0");
  for (const fs::path& left : {killed, running, other}) WriteFileBytes(left, "half");
  ASSERT_EQ(DosCopy("C:\\SRC.TXT", "C:\\DST.TXT", DCPY_EXISTING), 0);
  EXPECT_EQ(ReadFileBytes(c_ / "DST.TXT"), "source");
  EXPECT_FALSE(fs::exists(killed));
  EXPECT_TRUE(fs::exists(running));
  EXPECT_TRUE(fs::exists(other));  // another file's, left for its next copy
}

// A large file arrives whole, and so does a file of the system's own that reports a
// size of 0 and gives its bytes only to reading.
TEST_F(Files, CopyTakesEveryByteOfLargeAndSystemFiles) {
  // 307207 bytes: in blocks of 4096 that is 75 full ones and a last one of 7 bytes, so a copy that
  // handles only full blocks would lose the tail.
  std::string large(300 * 1024 + 7, '\0');
  // The pattern repeats every 26 bytes, which divides no power of two. A block of such a size that
  // is lost, doubled or misplaced therefore shifts the letters and shows in the comparison.
  for (std::size_t i = 0; i < large.size(); ++i) large[i] = static_cast<char>('a' + i % 26);
  WriteFileBytes(c_ / "LARGE.HTM", large);
  ASSERT_EQ(DosCopy("C:\\LARGE.HTM", "C:\\COPY.HTM", DCPY_EXISTING), 0);
  EXPECT_EQ(ReadFileBytes(c_ / "COPY.HTM"), large);

  ASSERT_EQ(DosCopy("Z:\\proc\\self\\status", "C:\\STATUS.TXT", DCPY_EXISTING), 0);
  // Only a field name is looked for, because the system writes this text anew at each reading and
  // a second reading could differ.
  EXPECT_NE(ReadFileBytes(c_ / "STATUS.TXT").find("Pid:"), std::string::npos);
}

TEST_F(Files, CopyAndReadOnlyAttribute) {
  WriteFileBytes(c_ / "MEDIUM.TXT", "from a write-protected medium");
  MakeReadOnly(c_ / "MEDIUM.TXT");
  ASSERT_EQ(DosCopy("C:\\MEDIUM.TXT", "C:\\COPY.TXT", DCPY_EXISTING), 0);
  EXPECT_TRUE(IsReadOnly(c_ / "COPY.TXT"));  // the copy takes the source's attributes
  // A read-only target is refused until its attribute is cleared.
  EXPECT_EQ(DosCopy("C:\\MEDIUM.TXT", "C:\\COPY.TXT", DCPY_EXISTING), ERROR_ACCESS_DENIED);
  ASSERT_EQ(DosSetPathInfo("C:\\COPY.TXT", FILE_NORMAL), 0);
  EXPECT_FALSE(IsReadOnly(c_ / "COPY.TXT"));
  EXPECT_EQ(DosCopy("C:\\MEDIUM.TXT", "C:\\COPY.TXT", DCPY_EXISTING), 0);
  // The copy just made took the read-only attribute from its source again. It is cleared here so
  // that the next call is what sets it.
  ASSERT_EQ(DosSetPathInfo("C:\\COPY.TXT", FILE_NORMAL), 0);
  ASSERT_EQ(DosSetPathInfo("C:\\COPY.TXT", FILE_READONLY), 0);
  EXPECT_TRUE(IsReadOnly(c_ / "COPY.TXT"));
  EXPECT_EQ(DosSetPathInfo("C:\\NONE.TXT", FILE_READONLY), ERROR_FILE_NOT_FOUND);
}

TEST_F(Files, MoveDeleteAndCreateDirectory) {
  WriteFileBytes(c_ / "STARTUP.CMD", "startup");
  WriteFileBytes(c_ / "STARTUP.BAK", "backup");
  // A move never replaces its target, so STARTUP.BAK has to be deleted before the same move
  // succeeds.
  EXPECT_EQ(DosMove("C:\\STARTUP.CMD", "C:\\STARTUP.BAK"), ERROR_ACCESS_DENIED);
  EXPECT_EQ(DosDelete("C:\\startup.bak"), 0);
  EXPECT_FALSE(fs::exists(c_ / "STARTUP.BAK"));
  EXPECT_EQ(DosMove("C:\\STARTUP.CMD", "C:\\STARTUP.BAK"), 0);
  EXPECT_EQ(ReadFileBytes(c_ / "STARTUP.BAK"), "startup");
  // Names are found in any case, so the target is found to exist: it is the source itself. That
  // must not count as a file in the way.
  EXPECT_EQ(DosMove("C:\\STARTUP.BAK", "C:\\Startup.Bak"), 0);  // a new case only
  EXPECT_TRUE(fs::exists(c_ / "Startup.Bak"));
  // DosCopy goes from C to D, but a move does not: the caller has to copy and then delete.
  EXPECT_EQ(DosMove("C:\\Startup.Bak", "D:\\Startup.Bak"), ERROR_NOT_SAME_DEVICE);
  EXPECT_EQ(DosMove("C:\\NONE", "C:\\OTHER"), ERROR_FILE_NOT_FOUND);

  EXPECT_EQ(DosDelete("C:\\NONE.TXT"), ERROR_FILE_NOT_FOUND);
  EXPECT_EQ(DosDelete("C:\\NODIR\\NONE.TXT"), ERROR_PATH_NOT_FOUND);
  MakeReadOnly(c_ / "Startup.Bak");
  // On the host, deleting depends on the folder's permissions and not on the file's, so unlink
  // alone would remove this file. The refusal has to come from DosDelete looking at the attribute.
  EXPECT_EQ(DosDelete("C:\\Startup.Bak"), ERROR_ACCESS_DENIED);
  EXPECT_TRUE(fs::exists(c_ / "Startup.Bak"));

  EXPECT_EQ(DosCreateDir("C:\\QUINCE"), 0);
  EXPECT_TRUE(fs::is_directory(c_ / "QUINCE"));
  EXPECT_EQ(DosCreateDir("C:\\quince"), ERROR_ACCESS_DENIED);  // exists, in another case
  EXPECT_EQ(DosCreateDir("C:\\NODIR\\SUB"), ERROR_PATH_NOT_FOUND);
  EXPECT_EQ(DosDelete("C:\\QUINCE"), ERROR_ACCESS_DENIED);
}

TEST_F(Files, PathInformation) {
  WriteFileBytes(c_ / "NOTE.DAT", std::string(480, 'n'));
  fs::create_directories(c_ / "HTML");
  FileStatus status;
  ASSERT_EQ(DosQueryPathInfo("C:\\note.dat", &status), 0);
  EXPECT_EQ(status.size, 480u);
  // Only these two bits are tested; other attributes may be set on a plain file.
  EXPECT_EQ(status.attributes & (FILE_DIRECTORY | FILE_READONLY), 0u);
  EXPECT_GT(status.lastWrite, 1600000000u);
  ASSERT_EQ(DosQueryPathInfo("C:\\HTML", &status), 0);
  EXPECT_TRUE(status.attributes & FILE_DIRECTORY);
  MakeReadOnly(c_ / "NOTE.DAT");
  ASSERT_EQ(DosQueryPathInfo("C:\\NOTE.DAT", &status), 0);
  EXPECT_TRUE(status.attributes & FILE_READONLY);
  EXPECT_EQ(DosQueryPathInfo("C:\\NONE", &status), ERROR_FILE_NOT_FOUND);
  EXPECT_EQ(DosQueryPathInfo("C:\\NODIR\\NONE", &status), ERROR_PATH_NOT_FOUND);
}

TEST_F(Files, FreeSpace) {
  FsAllocate space;
  // Drives are numbered from 1 for A, so 3 is C; 0 means the current drive.
  ASSERT_EQ(DosQueryFSInfo(3, FSIL_ALLOC, &space), 0);
  EXPECT_EQ(space.bytesPerSector, 512);
  EXPECT_GE(space.sectorsPerUnit, 1u);
  EXPECT_GT(space.units, 0u);
  EXPECT_LE(space.unitsAvailable, space.units);
  // The product the programs compute in 32 bits never wraps.
  const std::uint64_t freeBytes =
      std::uint64_t{space.unitsAvailable} * space.sectorsPerUnit * space.bytesPerSector;
  // The product is formed in 64 bits, as in 32 bits a wrapped value would pass. For example,
  // 8388608 units of one 512-byte sector make 4294967296, one more than the limit.
  EXPECT_LE(freeBytes, 0xFFFFFFFFull);
  ScopedEnv gone("QUINCE_DRIVE_Q", "");
  EXPECT_EQ(DosQueryFSInfo('Q' - 'A' + 1, FSIL_ALLOC, &space), ERROR_INVALID_DRIVE);
  // One past Z, which is 26.
  EXPECT_EQ(DosQueryFSInfo(27, FSIL_ALLOC, &space), ERROR_INVALID_DRIVE);
  EXPECT_EQ(DosQueryFSInfo(3, 2, &space), ERROR_INVALID_LEVEL);
  fs::current_path(c_);
  EXPECT_EQ(DosQueryFSInfo(0, FSIL_ALLOC, &space), 0);  // the current drive
}

TEST_F(Files, FreeSpaceIsTheFileSystemsOwn) {
  FsAllocate space;
  // The test's full disk stands in front of the file system for drive C's folder only.
  quince::testing::ScopedFreeSpace full(c_, 4096);
  ASSERT_EQ(DosQueryFSInfo(3, FSIL_ALLOC, &space), 0);
  // 4096 bytes are 8 sectors of 512, so the product is exact only if sectorsPerUnit divides 8. A
  // larger unit would round the free space down to 0.
  EXPECT_EQ(std::uint64_t{space.unitsAvailable} * space.sectorsPerUnit * space.bytesPerSector, 4096u);
  EXPECT_GT(space.units, 0u);  // the size of the drive stays its own
  ASSERT_EQ(DosQueryFSInfo(4, FSIL_ALLOC, &space), 0);
  EXPECT_GT(std::uint64_t{space.unitsAvailable} * space.sectorsPerUnit * space.bytesPerSector, 4096u);
  // The programs know no setting of their own for it.
  ScopedEnv old("QUINCE_FREE_SPACE_D", "4096");
  ASSERT_EQ(DosQueryFSInfo(4, FSIL_ALLOC, &space), 0);
  EXPECT_GT(std::uint64_t{space.unitsAvailable} * space.sectorsPerUnit * space.bytesPerSector, 4096u);
}

TEST_F(Files, CurrentDiskAndDirectory) {
  fs::create_directories(c_ / "TOOLS" / "WEB");
  fs::current_path(c_ / "TOOLS" / "WEB");
  std::uint32_t drive = 0, map = 0;
  ASSERT_EQ(DosQueryCurrentDisk(&drive, &map), 0);
  EXPECT_EQ(drive, 3u);
  // Bit 0 is drive A, so drive n has bit n - 1: C, drive 3, has bit 2, and Z has bit 25.
  EXPECT_TRUE(map & (1u << 2));
  EXPECT_TRUE(map & (1u << 25));

  // "TOOLS\WEB" and its zero: 10 bytes.
  std::uint32_t length = 0;
  // With no room given, the call only reports the length needed, so a caller can ask first and
  // then provide the buffer.
  EXPECT_EQ(DosQueryCurrentDir(0, nullptr, &length), ERROR_BUFFER_OVERFLOW);
  EXPECT_EQ(length, 10u);
  char buffer[10];
  // Nine bytes would hold the text but not its zero. The failed call sets length to 10, and the
  // next call relies on that value.
  length = 9;
  EXPECT_EQ(DosQueryCurrentDir(0, buffer, &length), ERROR_BUFFER_OVERFLOW);
  EXPECT_EQ(length, 10u);
  ASSERT_EQ(DosQueryCurrentDir(3, buffer, &length), 0);
  EXPECT_STREQ(buffer, "TOOLS\\WEB");
  // Every other drive stands at its root.
  length = sizeof buffer;
  ASSERT_EQ(DosQueryCurrentDir(4, buffer, &length), 0);
  // The text has neither the drive nor a leading backslash, so a root directory is the empty
  // string.
  EXPECT_STREQ(buffer, "");
  EXPECT_EQ(DosQueryCurrentDir(30, buffer, &length), ERROR_INVALID_DRIVE);
}

// The number of fields before the lone "-" varies: the nfs4 row has no "shared" field. The type is
// therefore the first word after the dash. The last row has no such form and must be passed over
// without spoiling the others.
TEST(MountTable, FileSystemOfAPath) {
  const std::string table =
      "22 1 8:1 / / rw,relatime shared:1 - ext4 /dev/sda1 rw\n"
      "40 22 0:35 / /home rw shared:2 - xfs /dev/sda2 rw\n"
      "41 40 0:36 / /home/user/lan rw - nfs4 server:/export rw,vers=4.2\n"
      "42 22 0:37 / /mnt/with\\040blank rw - cifs //pc/share rw\n"
      "43 22 0:38 / /mnt/ssh rw,nosuid - fuse.sshfs user@host: rw\n"
      "44 22 0:39 / /mnt/ssh rw - tmpfs tmpfs rw\n"
      "45 22 0:40 / /media/stick rw - fuse.exfat /dev/sdb1 rw\n"
      "broken line\n";
  struct Case {
    const char* path;
    const char* type;
  } cases[] = {
      {"/usr/bin", "ext4"},           {"/home/user", "xfs"},   {"/home/user/lan/docs", "nfs4"},
      {"/home/user/lanx", "xfs"},  // only a prefix of the name, not of the path
      {"/mnt/with blank/x", "cifs"},  {"/mnt/ssh/x", "tmpfs"},  // mounted over the earlier one
      {"/media/stick", "fuse.exfat"},
  };
  // The deepest mount point that leads the path decides: "/home/user/lan/docs" lies under "/",
  // "/home" and "/home/user/lan", and gets the last one's type. Of two mounts at the same point
  // the later one counts.
  for (const Case& test : cases)
    EXPECT_EQ(quince::FileSystemTypeAt(table, test.path), test.type) << test.path;
  // Without a matching mount there is no type, and the list of local types below includes that
  // case, so an unknown file system is taken as local.
  EXPECT_EQ(quince::FileSystemTypeAt("", "/x"), "");

  for (const char* network : {"nfs", "nfs4", "cifs", "smb3", "smbfs", "fuse.sshfs"})
    EXPECT_TRUE(quince::IsNetworkFileSystem(network)) << network;
  // For FUSE the part after the dot decides: fuse.sshfs is a network file system, while fuse.exfat
  // and plain fuse are not.
  for (const char* local : {"ext4", "xfs", "tmpfs", "fuse.exfat", "fuse", "overlay", ""})
    EXPECT_FALSE(quince::IsNetworkFileSystem(local)) << local;
}

TEST_F(Files, RemoteDrives) {
  FsAttachInfo info;
  ASSERT_EQ(DosQueryFSAttach("C:", &info), 0);
  EXPECT_FALSE(info.fileSystem.empty());
  const std::uint16_t detected = info.type;
  // Either answer is right here, since it depends on where the machine running the tests keeps its
  // files.
  EXPECT_TRUE(detected == FSAT_LOCALDRV || detected == FSAT_REMOTEDRV);
  // The setting is a row of drive letters in either case. C stands second here, so the whole row
  // must be searched, and a match overrides what was detected.
  ScopedEnv remote("QUINCE_REMOTE_DRIVES", "lc");
  ASSERT_EQ(DosQueryFSAttach("c:\\", &info), 0);
  EXPECT_EQ(info.type, FSAT_REMOTEDRV);
  ScopedEnv gone("QUINCE_DRIVE_Q", "");
  EXPECT_EQ(DosQueryFSAttach("Q:", &info), ERROR_INVALID_DRIVE);
  // Only a drive is accepted, with or without its root's backslash. A letter without the colon and
  // a path below the root are both refused as an invalid drive.
  EXPECT_EQ(DosQueryFSAttach("C", &info), ERROR_INVALID_DRIVE);
  EXPECT_EQ(DosQueryFSAttach("C:\\X", &info), ERROR_INVALID_DRIVE);
}

}  // namespace
}  // namespace os2
