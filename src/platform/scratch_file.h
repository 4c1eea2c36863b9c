// Files a program makes for itself: scratch files (the page output between pages, the copy
// of the last request), a private folder to keep them in, and a file that replaces another
// only once it is complete.
#pragma once

#include <sys/types.h>

#include <cstdio>
#include <filesystem>
#include <memory>
#include <string>

namespace quince {

// A scratch file: made new, never through a link and never over a file someone else made;
// rewritten in place for each use; removed at the end only while it is still the file this
// process made. It is held locked while it is open, so that one left behind by a process
// that ended without removing it (a crash, a kill) is known and replaced.
class ScratchFile {
 public:
  ScratchFile() = default;
  ~ScratchFile() { Close(); }
  ScratchFile(const ScratchFile&) = delete;
  ScratchFile& operator=(const ScratchFile&) = delete;

  // 0, or the platform's code: 5 when the name is taken (a link, a folder, a file that a
  // running process holds or another user made).
  int Create(const std::filesystem::path& host);
  bool IsOpen() const { return stream_ != nullptr; }
  // The stream to write to; null when the file could not be made.
  std::FILE* Stream() const { return stream_; }
  // Empties the file for its next use. 0 or the platform's code.
  int Restart();
  // Closes the file and removes it, when the name still holds the file made here.
  void Remove();
  // Closes the file and leaves it where it is.
  void Close();

 private:
  std::FILE* stream_ = nullptr;
  std::filesystem::path path_;
  dev_t device_ = 0;
  ino_t inode_ = 0;
};

// Makes a folder only this user can enter, under $TMPDIR (else /tmp), named after prefix:
// its host path, or empty when it cannot be made.
std::filesystem::path MakePrivateFolder(const char* prefix);
// Removes such a folder with the plain files in it (nothing is followed through a link).
void RemovePrivateFolder(const std::filesystem::path& folder);

// A file written beside its target and renamed over it when complete, so a reader sees the
// old file or the new one, never half of one, and a failure leaves the old one in place.
class ReplacingFile {
 public:
  ReplacingFile() = default;
  ~ReplacingFile() { Abandon(); }
  ReplacingFile(const ReplacingFile&) = delete;
  ReplacingFile& operator=(const ReplacingFile&) = delete;

  // Starts the new file for target (a host path). The new file takes the permissions of the
  // target it replaces, or the usual ones of a new file. 0 or the platform's code; a target
  // that is a folder or read-only is refused (5).
  int Open(const std::filesystem::path& target);
  std::FILE* Stream() const { return stream_; }
  // The new file's own name until it is committed or abandoned, for whoever must remove it
  // should the process end before.
  const std::filesystem::path& Temporary() const { return temporary_; }
  // Writes out what is buffered and renames the file over its target. 0 or the code.
  int Commit();
  // Removes the unfinished file; the target stays as it was.
  void Abandon();

 private:
  std::FILE* stream_ = nullptr;
  std::unique_ptr<char[]> buffer_;  // the stream's, freed after it is closed
  std::filesystem::path temporary_;
  std::filesystem::path target_;
};

}  // namespace quince
