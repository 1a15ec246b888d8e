// The DOS file, directory and device services over the Linux file system.
//
// A failed operation leaves a DOS result code pending; LastIoResult takes and
// clears it, StopOnIoError stops the program on it. A failure does not
// overwrite a code that is already pending. Names are host names: "\" and "/"
// both separate directories, "C:" names the root drive, and a name that does
// not exist as spelled is looked up case-insensitively in its directory.
#pragma once

#include <sys/types.h>

#include <climits>
#include <csignal>
#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "bounded_string.h"
#include "result_codes.h"

// The longest path the host takes (its path limit counts a closing zero).
inline constexpr std::size_t kHostPathMaximum = PATH_MAX - 1;

// What the DOS services hold for the whole run. The pending code is read and
// cleared only through the routines of io_result.cpp.
struct DosState {
  int PendingIoResult = 0;
  // SIGPIPE is ignored for the whole run (IgnorePipeSignal), so writes to a
  // pipe need no guard of their own.
  bool pipe_signal_ignored = false;
  // The words the program was given, each whole (empty words left out).
  std::vector<std::string> arguments;
};
extern DosState dos;

// io_result.cpp
// Takes the pending code (0 = none) and clears it.
int LastIoResult();
// The pending code, left pending.
int PeekIoResult();
// Drops the pending code, as when a later failure explains it better.
void ClearIoResult();
// Records a failure unless a code is already pending.
void SetIoResult(int code);
// The automatic test after a statement: a pending code stops the program with
// the run-time error report, the code being the exit status.
void StopOnIoError();

// pipe_writes.cpp
// Ignores SIGPIPE from now on: a pipe whose reader has gone makes a write
// fail with EPIPE. The program's entry calls it once at start, for a
// program that writes large outputs.
void IgnorePipeSignal();

// dos_codes.cpp
// The DOS code for a host errno value.
int DosCodeFromErrno(int error_number);
// The DOS code for a failed operation on host_path: "no such file" becomes
// kPathNotFound when a directory of the path is missing.
int DosCodeForPath(int error_number, const std::string& host_path);

// What a text file stands for, each kind one table of operations: a file of
// the host (file_device.cpp), standard input and output for "CON" and "-"
// (console_device.cpp), the character device "NUL" that discards
// (null_device.cpp), and the printer command for "LPT1".."LPT3" and "PRN"
// (printer_device.cpp). The record's routines (text_file.cpp) check the
// mode and leave the codes of a wrong use; the operations do the rest.
struct TextFile;
struct TextDevice {
  // Opens the device for the file: true with file.fd set (-1 where the
  // device needs none), or false with the code left pending.
  bool (*open_for_reading)(TextFile& file);
  bool (*open_for_writing)(TextFile& file);
  // One write statement: `blanks` blanks, then the item.
  void (*write_statement)(TextFile& file, std::size_t blanks, std::string_view item);
  // Bytes that reach the host at once, after what is buffered; false when
  // the host refused, with errno telling why.
  bool (*write_block)(TextFile& file, std::string_view bytes);
  // Hands over what is buffered and gives the handle back; a failure leaves
  // its code.
  void (*close)(TextFile& file);
  // What callers may ask of a device. A host file is one the name reaches
  // on the host's file system: it may be erased or replaced, and compared
  // with other files.
  bool host_file;
  // Writes go to the program's standard output.
  bool standard_output;
  // The output's reader is a command this program started: its going away
  // is that command's failure, which the close reports with its cause.
  bool runs_command;
};
extern const TextDevice kFileDevice, kConsoleDevice, kNullDevice, kPrinterDevice;

// device_names.cpp
// The device a name denotes ("CON", "-", "NUL", "LPT1".."LPT3", "PRN", any
// case, a colon after it allowed); kFileDevice for every other name.
const TextDevice& DeviceNamed(std::string_view name);

// host_names.cpp
// The host path for a DOS-style name: separators mapped, "C:" stripped, and
// an existing file of the same name in another case found. Gives a code
// (kInvalidDrive) through `code` when the name cannot be mapped.
std::string HostPath(std::string_view name, int* code = nullptr);
// Opens an existing file by its DOS-style name for reading, close-on-exec,
// without waiting for a writer when it is a named pipe. Returns the
// descriptor, or -1 with the DOS code left pending (a directory gives 5).
int OpenFileForReading(std::string_view name);
// DOS wildcard match ("*", "?", "*.*" matches every name), case-insensitive.
bool MatchesPattern(std::string_view pattern, std::string_view name);

// path_parts.cpp
// The directory part of a host path ("." for a bare name) and its last part.
std::string DirectoryOfPath(std::string_view host_path);
std::string LastPartOfPath(std::string_view host_path);

// text_file.cpp
struct TextFile {
  // The name as the DOS file record holds it, cut to 79 characters.
  BoundedString<79> Name;
  // The name as assigned, whole: a host path may be longer than the DOS
  // record holds, and the file is always opened by this one, never by a
  // cut name that could denote another file.
  std::string full_name;
  // What the name denotes, fixed when it is assigned.
  const TextDevice* device = &kFileDevice;
  enum class Mode { kClosed, kInput, kOutput } mode = Mode::kClosed;
  int fd = -1;
  bool assigned = false;
  // Input: bytes read ahead. Output: bytes not yet handed to the host.
  std::string buffer;
  std::size_t buffer_pos = 0;
  bool at_physical_end = false;
  // Input: how many more bytes may be taken from the host (LimitReading).
  std::size_t bytes_left = SIZE_MAX;
};
void AssignFile(TextFile& file, std::string_view name);
void OpenForReading(TextFile& file);
// Reads no more than `bytes` more of the open file: past them the file
// reads as ended, so that a reader that needs a known amount never reads on
// without end (a kernel file that never ends, a file of gigabytes). A read
// that would have to wait, on a file opened not to, fails as access denied.
void LimitReading(TextFile& file, std::size_t bytes);
// Creates or empties a file of the name, or opens the device.
void OpenForWriting(TextFile& file);
// Reads characters up to a CR into line, cut to its capacity; skips the rest
// through the CR and a following LF. Character 26 and the physical end of the
// file end the text and are never passed over.
std::string ReadTextLineRaw(TextFile& file, std::size_t capacity);
template <std::size_t N>
void ReadTextLine(TextFile& file, BoundedString<N>& line) {
  line = ReadTextLineRaw(file, N);
}
// True when the next character is 26 or the file has no more bytes.
bool AtEndOfText(TextFile& file);
// A width larger than the item writes blanks before it; width 0 none. To a
// device each call is a statement that reaches it when it ends; files and the
// printer are buffered and keep exactly the same bytes.
void WriteToFile(TextFile& file, std::string_view text, int width = 0);
void WriteToFile(TextFile& file, char c, int width = 0);
void WriteToFile(TextFile& file, long number, int width = 0);
// CR LF.
void EndFileLine(TextFile& file);
// One write statement of any size that reaches the host at once, after what
// is buffered, on a device too: no copy of the bytes is kept. False, with
// kDiskWriteError pending and errno telling why, when the host refused.
bool WriteFileBlock(TextFile& file, std::string_view bytes);
void CloseFile(TextFile& file);
void EraseFile(TextFile& file);

// cache_directory.cpp
// The user's cache directory for the programs ($XDG_CACHE_HOME/cfgedit, else
// ~/.cache/cfgedit), where a save keeps what finds no room beside the file;
// empty when the user has no home.
std::string CacheDirectoryPath();

// file_identity.cpp
// What tells one version of a file from another: the same file (device and
// inode), the same size and the same modification time to the nanosecond.
struct FileIdentity {
  bool known = false;  // false: nothing stood there
  dev_t device = 0;
  ino_t inode = 0;
  off_t size = 0;
  std::int64_t modified_seconds = 0;
  long modified_nanoseconds = 0;
  friend bool operator==(const FileIdentity&, const FileIdentity&) = default;
};
FileIdentity IdentityOfDescriptor(int fd);
// The file a DOS-style name reaches, links followed.
FileIdentity IdentityOfName(std::string_view name);

// link_rule.cpp
// Opens a host path as open(2) would with the flags (and the mode, for
// O_CREAT), its symbolic links followed here so that the kernel's rule for
// shared sticky directories holds whatever fs.protected_symlinks says: a
// link in a sticky directory that every user may write is followed only
// when its owner is the user or the directory's owner; any other gives
// EACCES. -1 with errno set.
int OpenFollowingLinkRule(const std::string& host_path, int flags, mode_t mode = 0);
// True when that rule refuses a link on the way (to say why an open failed).
bool LinkRuleRefuses(const std::string& host_path);

// file_replacement.cpp
// The existence test before a replacement: true unless the host says that
// nothing stands under the name, or a directory does (which no save may
// replace). A file the user may not read, a link (dangling too) and a name
// in a directory the user may not search count.
bool NameIsPresent(std::string_view name);
// A file being replaced, a record of its own beside the text file. The new
// contents wait in buffer, or in the staging file of a streamed replacement,
// until the commit; nothing touches the file before.
struct FileReplacement {
  enum class Target {
    kNone,        // not open
    kFile,        // a regular file the name reached, or a new one (fd -1)
    kAsItStands,  // a device file or a pipe, which cannot be renamed over
    kDosDevice,   // a DOS device name, which gets the contents at the commit
  } target = Target::kNone;
  std::string name;       // as given, whole
  std::string host_path;  // where a new file is made (also for one removed meanwhile)
  int fd = -1;            // the file the name reached
  std::string buffer;
  // A streamed replacement's staging file: the temporary file, beside the
  // file, that the commit renames over it (staging_name set), or an unnamed
  // file whose bytes the commit writes in place.
  int staging_fd = -1;
  int staging_directory_fd = -1;  // the directory of the file, where found
  std::string staging_name;
  std::string reached_name;  // the file's name in that directory
  // After a successful commit: the file that holds the contents now.
  FileIdentity written;
};
// OpenReplacement opens the name (a refusal leaves 5: a link the rule of
// shared sticky directories refuses, a dangling link, which is never
// followed to create a file, a named pipe nobody reads); a replacement still
// open is abandoned first, never committed. The writes append to the record
// as they would to a text file. CommitReplacement gives the contents to the
// file that open reached: by a temporary file beside it, synced and renamed
// over it, where that keeps the owner, group, mode, extended attributes
// (ACLs, security labels, capabilities) and inode flags, and in a sticky
// directory only over the user's own file or in the user's own directory;
// otherwise (several hard links, an unwritable directory, an owner the user
// cannot give, no inode left) written in place, a synced copy of the old
// bytes beside the file or in the cache directory until the new ones are
// synced. The directory of a renamed file is synced too. It also removes
// what a kill left of its own temporary files there. AbandonReplacement
// drops the contents and leaves no code. Every failure leaves one code and
// the old file byte for byte as it was; the record is closed after a commit,
// whatever its outcome.
void OpenReplacement(FileReplacement& replacement, std::string_view name);
// Opens the assigned text file for writing, the careful way for what its
// name reaches: an existing regular file gets the bytes in a staging file,
// and only CommitReplacement, once the text file is closed, gives them to it
// as it gives contents in memory; a new file is created as a plain open
// creates it and takes the bytes as they come; a device file or a pipe (one
// that nobody reads refused at once, 5) is written as it stands, and a DOS
// device opened as OpenForWriting opens it. The links on the way follow the
// rule of shared sticky directories. Only the existing file leaves the
// replacement open.
void OpenForReplacement(TextFile& file, FileReplacement& replacement);
void WriteToFile(FileReplacement& replacement, std::string_view text, int width = 0);
void WriteToFile(FileReplacement& replacement, char c, int width = 0);
void WriteToFile(FileReplacement& replacement, long number, int width = 0);
void EndFileLine(FileReplacement& replacement);
void CommitReplacement(FileReplacement& replacement);
void AbandonReplacement(FileReplacement& replacement);

// Abandons a replacement still open when the guard ends, as when a program
// stop unwinds through the code that writes it.
class ReplacementGuard {
 public:
  explicit ReplacementGuard(FileReplacement& replacement) : replacement_(replacement) {}
  ~ReplacementGuard() { AbandonReplacement(replacement_); }
  ReplacementGuard(const ReplacementGuard&) = delete;
  ReplacementGuard& operator=(const ReplacementGuard&) = delete;

 private:
  FileReplacement& replacement_;
};

// replacement_undo.cpp
// What an ending signal must undo while a replacement is being committed:
// its temporary file goes, and a file caught while written in place gets
// its old bytes back from their copy, which goes only then. Plain data, so
// that a signal handler may use it.
struct ReplacementUndo {
  // A file of a directory to remove.
  struct Removal {
    volatile sig_atomic_t armed = 0;
    int directory_fd = -1;
    char name[NAME_MAX + 1] = {};
  };
  // The temporary file of the new contents, and the copy of the old bytes.
  Removal new_contents, old_bytes;
  volatile sig_atomic_t in_place = 0;
  int file_fd = -1;
  int copy_fd = -1;  // -1: a file the user may not read has no copy
};
extern ReplacementUndo replacement_undo;
// Removes the temporary file, or puts the old bytes back; async-signal-safe,
// for the handlers of the signals that end the program.
void AbandonReplacementOnSignal();

// emergency_copy.cpp
// What an ending signal writes so that edits not yet saved survive the end of
// the program: the bytes, to a new file under a name that never replaces
// anything (STEM.EXT, STEM2.EXT, ... up to 99), created with mode 600 and
// synced, in the first of the places that takes it, the cache directory
// ($XDG_CACHE_HOME/cfgedit, else ~/.cache/cfgedit) last. Plain data, so that
// a signal handler may use it; it changes only with the signals held back.
struct EmergencyCopy {
  static constexpr int kPlaces = 3;
  volatile sig_atomic_t armed = 0;
  char places[kPlaces][PATH_MAX] = {};
  int place_count = 0;
  bool cache_is_last = false;
  char cache_base[PATH_MAX] = {};  // made, as the cache directory, where missing
  char stem[NAME_MAX + 1] = {};
  char extension[16] = {};
  char contents[4096] = {};
  std::size_t size = 0;
  char kept_text[128] = {};  // then the whole path of the copy and a line end
  char lost_text[128] = {};  // a whole line
  // What the handler did: nothing yet, the copy kept (written names it), or lost.
  volatile sig_atomic_t outcome = 0;
  char written[PATH_MAX + NAME_MAX + 2] = {};
};
extern EmergencyCopy emergency_copy;
struct EmergencyCopyPlan {
  std::vector<std::string> directories;  // whole paths, in the order tried
  std::string stem, extension, contents, kept_text, lost_text;
};
// Arms the record; false (and nothing armed) when the plan does not fit it.
bool ArmEmergencyCopy(const EmergencyCopyPlan& plan);
void DisarmEmergencyCopy();
// A file was just given exactly the bytes the copy would hold: they are
// saved, so no signal writes them again. Called with the ending signals held
// back, so that no signal finds the bytes given and the copy still armed.
void SettleEmergencyCopy(std::string_view given);
// For the handlers of SIGHUP and SIGTERM; async-signal-safe. The report goes
// to standard error, and to the terminal when standard error goes elsewhere.
void WriteEmergencyCopyOnSignal();
void ReportEmergencyCopyOnSignal();

// byte_file.cpp
struct ByteFile {
  BoundedString<79> Name;
  int fd = -1;
  bool assigned = false;
  std::vector<std::uint8_t> buffer;
  std::size_t buffer_pos = 0, buffer_end = 0;
  bool at_end = false;
};
void AssignFile(ByteFile& file, std::string_view name);
// Opens an existing file for reading.
void OpenByteFile(ByteFile& file);
std::uint8_t ReadByte(ByteFile& file);
// The bytes ReadByte would give next, as many as are read ahead (at least
// one), taken at once; none at the end of the file or after a failed read,
// whose code is left pending as ReadByte leaves it.
std::span<const std::uint8_t> ReadByteBlock(ByteFile& file);
bool AtEndOfFile(ByteFile& file);
void CloseFile(ByteFile& file);
// Last-write date and time, local time, packed: time in the low half (hour
// bits 11-15, minute 5-10, seconds / 2 in 0-4), date in the high half (year -
// 1980 bits 9-15, month 5-8, day 0-4); 0 when unreadable.
std::uint32_t FileTimeStamp(ByteFile& file);

// time_stamp.cpp
struct DateTime {
  int Year = 1980, Month = 0, Day = 0, Hour = 0, Minute = 0, Second = 0;
  friend bool operator==(const DateTime&, const DateTime&) = default;
};
DateTime UnpackTimeStamp(std::uint32_t stamp);
std::uint32_t PackTimeStamp(const DateTime& time);

// directory_search.cpp
// The 128-byte DOS search area, as far as callers use it: the entry name.
struct SearchArea {
  std::string Name;                  // the entry found by the last successful step
  std::vector<std::string> matches;  // the whole search, in name order
  std::size_t next = 0;
};
inline constexpr int kAttributeReadOnly = 1;
// 0 = found, else a DOS code (18 = no more files). Regular files only.
int FindFirstEntry(std::string_view pattern, int attributes, SearchArea& area);
int FindNextEntry(SearchArea& area);

// current_directory.cpp
// Drive letter, ":\" and the path (on Linux: the host path as a user knows
// it); drive 0 is the current drive. Leaves no code.
std::string GetCurrentDirectory(int drive);
inline constexpr int kCurrentDrive = 0;
// Empty does nothing; "C:" alone is accepted; another drive letter gives 15;
// a failed change leaves its code (3 = path not found).
void ChangeDirectory(std::string_view path);
// A host path made whole from the current directory (as it stands now); a
// path from the root as it is.
std::string AbsoluteHostPath(const std::string& host_path);

// program_services.cpp
void SetArguments(int argc, const char* const* argv);
int ArgumentCount();
// Argument n, 1-based; empty beyond ArgumentCount.
std::string Argument(int n);
