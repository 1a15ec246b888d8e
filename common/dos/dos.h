// The DOS file, directory and device services over the Linux file system.
//
// A failed operation leaves a DOS result code pending; LastIoResult takes and
// clears it, StopOnIoError stops the program on it. A failure does not
// overwrite a code that is already pending. Names are host names: "\" and "/"
// both separate directories, "C:" names the root drive, and a name that does
// not exist as spelled is looked up case-insensitively in its directory.
#pragma once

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

// file_replacement.cpp
// The existence test before a replacement: true unless the host says that
// nothing stands under the name, or a directory does (which no save may
// replace). A file the user may not read, a link (dangling too) and a name
// in a directory the user may not search count.
bool NameIsPresent(std::string_view name);
// A file being replaced, a record of its own beside the text file. The new
// contents wait in buffer until the commit; nothing touches the file before.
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
};
// OpenReplacement opens the name as the kernel allows (its link protection
// applies; a refusal leaves 5, as does a dangling link, which is never
// followed to create a file); a replacement still open is abandoned first,
// never committed. The writes append to the record as they would to a text
// file. CommitReplacement gives the contents to the file that open reached:
// by a temporary file beside it, synced and renamed over it, where that
// keeps the owner, group, mode and extended attributes (ACLs, security
// labels); otherwise (several hard links, a sticky or unwritable directory,
// an owner the user cannot give) written in place with the old bytes kept
// until the new ones are flushed. AbandonReplacement drops the contents and
// leaves no code. Every failure leaves one code and the old file byte for
// byte as it was; the record is closed after a commit, whatever its outcome.
void OpenReplacement(FileReplacement& replacement, std::string_view name);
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
// its temporary file, or the old bytes of a file being written in place.
// Plain data, so that a signal handler may use it.
struct ReplacementUndo {
  static constexpr sig_atomic_t kNothing = 0, kTemporaryFile = 1, kFileInPlace = 2;
  volatile sig_atomic_t stage = kNothing;
  int directory_fd = -1;
  char temporary_name[256] = {};
  int file_fd = -1;
  const char* old_bytes = nullptr;
  std::size_t old_size = 0;
};
extern ReplacementUndo replacement_undo;
// Removes the temporary file, or puts the old bytes back; async-signal-safe,
// for the handlers of the signals that end the program.
void AbandonReplacementOnSignal();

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

// program_services.cpp
void SetArguments(int argc, const char* const* argv);
int ArgumentCount();
// Argument n, 1-based; empty beyond ArgumentCount.
std::string Argument(int n);
