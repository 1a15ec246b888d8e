// What the parts of a file replacement share and nothing else sees.
#pragma once

#include <sys/stat.h>
#include <unistd.h>

#include <cstddef>
#include <string>
#include <string_view>

// No DOS code: the rename cannot keep everything the old file has, so the
// file is written in place instead.
inline constexpr int kWriteInPlace = -1;

// The new contents of a replacement: bytes in memory, or a staging file that
// holds them from its start (a printout written as it was made).
struct NewContents {
  std::string_view bytes;
  int staging_fd = -1;
};

// A descriptor closed at the end of its scope.
class Descriptor {
 public:
  explicit Descriptor(int fd = -1) : fd_(fd) {}
  ~Descriptor() { reset(-1); }
  Descriptor(const Descriptor&) = delete;
  Descriptor& operator=(const Descriptor&) = delete;
  int get() const { return fd_; }
  void reset(int fd) {
    if (fd_ >= 0) close(fd_);
    fd_ = fd;
  }
  // Gives the descriptor up to the caller.
  int release() {
    const int fd = fd_;
    fd_ = -1;
    return fd;
  }

 private:
  int fd_;
};

// file_copying.cpp
// The contents written at the descriptor's position; false with errno set.
bool WriteContents(int fd, const NewContents& contents);
// Every byte of `from`, read from its start, written at the position of
// `to`; false with errno set. Async-signal-safe.
bool CopyWholeFile(int from, int to);
// The code of a failed step of a write: 5 for what the user may not do, 3
// for a directory gone, 4 for no descriptor left, 101 for everything else
// (EIO included: nothing was being read).
int WriteFailureCode(int error_number);
// Syncs the directory, so that a name just made or renamed in it survives a
// crash; 0, or the write failure's code. A file system that cannot sync a
// directory, and a directory the user may not open, leave it unsynced.
int SyncDirectory(int directory_fd);

// replacement_undo.cpp
// The two files an ending signal removes: the temporary file that holds the
// new contents, and the old bytes' copy of a write in place.
enum class UndoSlot { kNewContents, kOldBytes };
void ArmRemoval(UndoSlot slot, int directory_fd, const std::string& name);
void DisarmRemoval(UndoSlot slot);
// While a file is written in place: the old bytes are in the copy, which a
// crash puts back (the ending signals are held back meanwhile). A copy fd of
// -1: no copy could be made.
void ArmInPlaceUndo(int fd, int copy_fd);
void DisarmInPlaceUndo();
// Writes the bytes of `from` over the file from its start and cuts it after
// them, then flushes it; async-signal-safe. False when any step failed.
bool OverwriteFileFrom(int fd, int from);

// temporary_files.cpp
// Six random letters and digits, capitals, small letters and digits among
// them, which make a name nobody else takes.
std::string RandomSuffix();
// A hidden name that no configuration ever has: a dot, as much of the
// target's name as fits, a dot and a random suffix.
std::string TemporaryName(std::string_view target_name);
bool IsTemporaryNameOf(std::string_view entry, std::string_view target_name);
// A file of a directory under a temporary name, created never over
// anything and recorded for the undo before a signal can see it.
struct TemporaryEntry {
  int directory_fd = -1;
  int fd = -1;
  std::string name;  // empty once renamed or removed
  UndoSlot slot = UndoSlot::kNewContents;
};
// 0 or the errno value.
int CreateTemporary(int directory_fd, std::string_view target_name, mode_t mode,
                    TemporaryEntry& entry);
// Renames it to target (over it, or never over anything); 0 or the errno
// value. The undo forgets it.
int RenameTemporary(TemporaryEntry& entry, const std::string& target, bool replace);
// Closes it and removes it unless it was renamed.
void RemoveTemporary(TemporaryEntry& entry);

// A temporary file removed unless it was renamed, also when an exception
// unwinds through its owner.
class TemporaryFile {
 public:
  explicit TemporaryFile(int directory_fd, UndoSlot slot = UndoSlot::kNewContents) {
    entry_.directory_fd = directory_fd;
    entry_.slot = slot;
  }
  ~TemporaryFile() { RemoveTemporary(entry_); }
  TemporaryFile(const TemporaryFile&) = delete;
  TemporaryFile& operator=(const TemporaryFile&) = delete;
  TemporaryEntry& entry() { return entry_; }
  int fd() const { return entry_.fd; }
  // The descriptor, which the caller closes from now on.
  int release_fd() {
    const int fd = entry_.fd;
    entry_.fd = -1;
    return fd;
  }

 private:
  TemporaryEntry entry_;
};

// stale_temporaries.cpp
// Removes the temporary files of the target's naming in the directory that a
// kill left at least ten minutes ago: the user's own, regular, not links.
void RemoveStaleTemporaries(int directory_fd, std::string_view target_name);

// cache_directory.cpp
// The user's cache directory (CacheDirectoryPath, dos.h), made (mode 700) where missing and opened
// (O_PATH); -1 with errno set.
int OpenCacheDirectory();

// replacement_by_rename.cpp
// Where the file that fd reached stands, as the kernel keeps it: its
// directory, opened, and its name there; -1 when it cannot be found or the
// name now stands for another file.
int ReachedDirectory(int fd, const struct stat& reached, std::string& name);
// Whether a rename in that directory keeps the file: a file of one name, and
// in a sticky directory one of the user's own.
bool RenameKeepsFile(int directory_fd, const struct stat& old);
// A new file of the host path, as a plain create would make it: written
// under a temporary name beside it and renamed to it without replacing
// anything that appeared meanwhile. 0 or the DOS code.
int CreateByRename(const std::string& host_path, const NewContents& contents);
// Renames a new file, already written, over the old one in its directory:
// its owner, group, mode, extended attributes and inode flags taken over,
// synced, and refused when the name no longer reaches the old file. 0, the
// DOS code, or kWriteInPlace when the rename cannot keep all of that. bytes:
// what the new file holds, when they are in memory (SettleEmergencyCopy).
int FinishByRename(int old_fd, const struct stat& old, int directory_fd, const std::string& name,
                   TemporaryEntry& temporary, std::string_view bytes);
// A temporary file beside the old one written with the contents, then as
// FinishByRename. 0, the DOS code, or kWriteInPlace.
int ReplaceByRename(int old_fd, const struct stat& old, int directory_fd, const std::string& name,
                    const NewContents& contents);

// old_bytes_copy.cpp
// A complete copy of a file's old bytes, synced under its own name before
// the file is written in place: beside the file when its directory takes
// it, else in the cache directory.
struct OldBytesCopy {
  int directory_fd = -1;  // owned
  int fd = -1;
  std::string name;
};
// 0 or the DOS code. directory_fd: the file's own directory, or -1; path:
// the file's whole path, which names the copy in the cache directory.
int KeepOldBytes(int fd, int directory_fd, const std::string& name, const std::string& path,
                 OldBytesCopy& copy);
// Removes the copy (the new bytes are safe) and closes it.
void DropOldBytes(OldBytesCopy& copy);
// Closes the copy and leaves it where it is.
void LeaveOldBytes(OldBytesCopy& copy);

// replacement_in_place.cpp
// Overwrites the file old_fd reached, a complete copy of its old bytes on
// disk first and the ending signals held back while the bytes change; any
// failure puts the old bytes back. directory_fd and name: where the file
// stands (-1 when unknown); path: its whole path. 0 or the DOS code.
int WriteInPlace(int old_fd, int directory_fd, const std::string& name, const std::string& path,
                 const NewContents& contents);
