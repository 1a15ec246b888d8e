// The log printer: reads the connection log, splits it into the local and the
// remote side, cleans both and prints them as two sections.
#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <type_traits>
#include <utility>

#include "bounded_string.h"
#include "dos.h"

// The name of the log, in the current directory (found in any case).
inline constexpr std::string_view kLogFileName = "DOODLIX.LOG";
// The output when the command line names none: the system printer.
inline constexpr std::string_view kDefaultOutput = "LPT1";
// One printed line of a stream holds at most this many bytes.
inline constexpr std::size_t kPrintedLineWidth = 80;

// Memory for a run's buffers (stream_memory.cpp): large blocks are asked for
// as huge pages where the host offers them, which spares a long log tens of
// thousands of page faults. Out of memory throws std::bad_alloc.
void* AllocateStreamMemory(std::size_t bytes);
void FreeStreamMemory(void* block) noexcept;

// How many blocks of stream memory exist. No reset touches it: it counts
// blocks that are there, so that a run that leaves one behind shows.
struct StreamMemory {
  std::size_t live_blocks = 0;
};
extern StreamMemory stream_memory;

// A buffer of stream memory whose elements are never initialised for
// nothing: the printer writes every element before it reads it. Reserve
// keeps the contents.
template <class T>
struct RunBuffer {
  static_assert(std::is_trivially_copyable_v<T>, "the contents are moved by copying bytes");
  struct Release {
    void operator()(T* block) const noexcept { FreeStreamMemory(block); }
  };
  std::unique_ptr<T[], Release> data;
  std::size_t capacity = 0, size = 0;
  // Room for at least `count` elements.
  void Reserve(std::size_t count) {
    if (count <= capacity) return;
    const std::size_t grown = std::max(count, 2 * capacity);
    std::unique_ptr<T[], Release> larger(static_cast<T*>(AllocateStreamMemory(grown * sizeof(T))));
    if (size > 0) std::memcpy(larger.get(), data.get(), size * sizeof(T));
    data = std::move(larger);
    capacity = grown;
  }
  T* begin() const { return data.get(); }
  T* end() const { return data.get() + size; }
  T& operator[](std::size_t index) const { return data[index]; }
};
using ByteBuffer = RunBuffer<std::uint8_t>;

// The printer's default block: what one step of a pass reads, gathers and
// cleans (small enough to stay in a core's cache, large enough that a read
// costs little).
inline constexpr std::size_t kDefaultBlockBytes = 128 * 1024;
// The printout is handed to the output in writes of about this size.
inline constexpr std::size_t kPrintoutBytes = 256 * 1024;

// The passes over the log, in their order: the pre-pass that bounds how far
// a Backspace reaches, then one pass per side.
enum class LogPass { kBackspaceReach, kLocalSide, kRemoteSide };

// The log printer's program state (log_state.cpp).
struct LogState {
  ByteFile LogFile;
  // The log's packed last-write date and time (FileTimeStamp).
  std::uint32_t LogTime = 0;
  TextFile OutputFile;
  // The printout goes to a terminal: control characters other than the line
  // ends, the form feed, the tab and Backspace are shown as their glyphs.
  bool glyphs_for_controls = false;
  bool terminal_utf8 = true;
  // How the printer goes through the log. The block size is settable so
  // that tests reach block edges with small logs; vector_paths off takes
  // the plain paths.
  std::size_t block_bytes = kDefaultBlockBytes;
  bool vector_paths = true;
  // Called before each pass over the log, while nothing reads it: the tests
  // change the log there, as the program that writes it may at any time.
  // Null in the program.
  void (*before_pass)(LogPass pass) = nullptr;
};
extern LogState log_state;

// The log as the passes read it, a block at a time: a regular file where it
// stands, anything else (a FIFO, a device) from the spool it was copied
// into first, which the input closes when it goes. The size is the log's
// when the run began: what it grows by later is not printed.
struct LogInput {
  LogInput() = default;
  LogInput(const LogInput&) = delete;
  LogInput& operator=(const LogInput&) = delete;
  ~LogInput();
  int fd = -1;  // what the passes read: the log or its spool
  int spool_fd = -1;
  std::uint64_t size = 0;
};

// How a block of the log was read: whole, or found missing because the log
// shrank since the run began, or refused by the host (errno in `error`).
struct LogRead {
  enum class Outcome { kWhole, kShrank, kFailed } outcome = Outcome::kWhole;
  int error = 0;
};

// Per block of the log: how many cleaned characters of each side the rest
// of that side may still take back with its Backspaces (an upper bound).
struct BackspaceReach {
  RunBuffer<std::uint64_t> local, remote;
};

// One side pass: the block's bytes of the side, and the cleaned characters
// not yet handed on, from pending_start to the end of pending.
struct SideBuffers {
  ByteBuffer side_bytes, pending;
  std::size_t pending_start = 0;
};

// The printout not yet written, and how far the current 80-byte piece of a
// stream is filled.
struct Printout {
  ByteBuffer bytes;
  std::size_t column = 0;
};

// Everything one run of PrintLog works in; PrintLog owns it, so nothing of
// a run stays allocated after it, however it ends.
struct PrintRun {
  LogInput input;
  // The block of the log a pass is on, as read.
  ByteBuffer block;
  BackspaceReach reach;
  SideBuffers side;
  Printout printout;
};

// log_printer_main.cpp
// The program: open the log (or report it missing), make sure the output is
// not the log itself, print both sides as they stream from the log, report
// completion.
void LogPrinterMain();
// Where the console's messages go: standard error when the printout goes to
// standard output, so that the printout stands alone; standard output else.
int LogMessagesFd();
// Opens the log without the automatic test; a failed open ends the program
// with an empty line, "DOODLIX.LOG Does not Exist!" and exit code 0.
void OpenLog();

// log_input.cpp
// Prepares the open log for the passes and takes LogTime and the log's size:
// a regular file is read where it stands, anything else spooled first. A
// failed read leaves its code pending.
void PrepareLogInput(LogInput& input);
std::size_t LogBlockCount(const LogInput& input);
// Reads block `index` of the log (block_bytes, the last one what remains)
// into `into`, whose size becomes the block's. Safe on any thread; a log
// that shrank or a failed read is the outcome, never a signal.
LogRead ReadLogBlock(const LogInput& input, std::size_t index, ByteBuffer& into);
// Stops the run on a block that was not read whole: a log that shrank with
// a message that says so and whether anything was printed, a read the host
// refused with run-time error 100; both exit with the read error's code.
[[noreturn]] void StopOnUnreadBlock(const LogInput& input, const LogRead& read, bool printing);
// Closes the log.
void ReleaseLogInput();

// log_spool.cpp
// The most a log that is not a regular file may give, and why.
struct SpoolLimit {
  std::uint64_t bytes;
  const char* reason;
};
// A quarter of the memory (the spool may stand in memory, as on a tmpfs),
// or the file size limit where that is lower.
SpoolLimit LogSpoolLimit();
// Copies what the log gives into an anonymous temporary file in $TMPDIR (or
// /tmp), the spool the passes then read. A log that gives more than the
// limit (a device that never ends) stops the program with 203 and a message
// that names the limit; a spool that cannot be made or written stops it
// with a message and the host's code. A failed read leaves its code pending.
void SpoolLog(LogInput& input);

// side_gathering.cpp
// Gathering and cleaning store up to this many bytes past the end of what
// they keep.
inline constexpr std::size_t kStoreSlack = 16;
// Gathers the characters of one side (the remote side's without bit 7) into
// `to`, in order, and returns their count; `to` needs room for count +
// kStoreSlack bytes.
std::size_t GatherSide(const std::uint8_t* bytes, std::size_t count, bool remote, std::uint8_t* to);

// stream_cleaning.cpp
// Cleans count raw characters onto the cleaned characters work[0, cleaned)
// and returns the new count: Backspace (8) takes back the last cleaned
// character, never below floor (the characters before it are handed on);
// carriage return (13) and Ctrl-P (16) become CR LF. work needs room for
// cleaned + 2 * count + kStoreSlack bytes.
std::size_t CleanInto(const std::uint8_t* raw, std::size_t count, std::uint8_t* work,
                      std::size_t cleaned, std::size_t floor);

// backspace_reach.cpp
// The quick pass before the side passes.
void MeasureBackspaceReach(PrintRun& run);

// printout_buffer.cpp
// Makes room for the printout; the first call of a run.
void StartPrintout(Printout& printout);
// Appends to the printout; it is written whenever kPrintoutBytes are held.
void AppendPrintout(Printout& printout, std::string_view bytes);
// Cleaned characters of a stream, cut into pieces of 80 bytes, each piece
// followed by its line ends.
void AppendStreamCharacters(Printout& printout, const std::uint8_t* characters, std::size_t count);
// Ends the stream's last piece, if one is under way.
void EndStreamLines(Printout& printout);
// Writes what the printout holds; a failure stops the program.
void WritePrintout(Printout& printout);

// side_pass.cpp
// One pass over the log for one side: each block's characters of the side
// are gathered and cleaned, and every cleaned character that no later
// Backspace can reach is handed to the printout.
void PrintSide(PrintRun& run, bool remote);

// log_printout.cpp
// Prepares the log, opens OutputFile (the first argument, or the printer),
// writes the local and then the remote section and closes it; every
// statement is tested.
void PrintLog();

// log_output.cpp
// The output's name: the first argument, or the printer.
std::string OutputName();
// Opens OutputFile, after the checks that keep the log safe.
void OpenOutput();
// Writes to OutputFile; a failure stops the program.
void WriteOutput(std::string_view text);
// Closes OutputFile.
void CloseOutput();
// After a failure while printing: a printer command is ended the way Ctrl-C
// ends it, so that a partial printout is never handed on as a whole job; a
// file keeps what was written.
void AbandonOutput();

// log_output_checks.cpp
// Stops the program before anything is opened for writing when the output
// named is the log itself (the same file by device and inode).
void RefuseLogAsOutput(const std::string& output_name);
// The printout as shown on a terminal: control characters that would drive
// it become their code-page glyphs.
std::string TerminalSafeText(std::string_view printout, bool utf8);
