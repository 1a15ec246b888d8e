// The log printer: reads the connection log, splits it into the local and the
// remote side, cleans both and prints them as two sections.
#pragma once

#include <pthread.h>

#include <algorithm>
#include <array>
#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <memory>
#include <mutex>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <type_traits>
#include <utility>
#include <vector>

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
// The printout is handed to a file in writes of this size by the main
// thread, and of kWriterBytes by a writer thread: fewer writes cost the
// writer fewer wake-ups, and a log long enough for the thread has pages
// enough to fill. Into a pipe a write is what the pipe holds.
inline constexpr std::size_t kPrintoutBytes = 256 * 1024;
inline constexpr std::size_t kWriterBytes = 1024 * 1024;
// A pipe the printout goes into is grown to this, where the host allows.
inline constexpr std::size_t kPipeBytes = 1024 * 1024;
// A buffer of the printout holds a write's worth and up to one printed line
// past it (80 characters and their line ends).
inline constexpr std::size_t kPrintoutSlack = 128;
// At most this many threads work on the blocks of a pass beside the main
// thread: more gain nothing once the output takes the printout no faster.
inline constexpr std::size_t kMostPassWorkers = 4;

// The passes over the log, in their order: the pre-pass that bounds how far
// a Backspace reaches, then one pass per side.
enum class LogPass { kBackspaceReach, kLocalSide, kRemoteSide };

// The log printer's program state (log_state.cpp).
struct LogState {
  ByteFile LogFile;
  // The log's packed last-write date and time (FileTimeStamp).
  std::uint32_t LogTime = 0;
  TextFile OutputFile;
  // An output file that is a host file gets the printout the careful way:
  // written into a staging file, which replaces the old printout (or
  // becomes the new one) only once the printout is complete.
  FileReplacement output_replacement;
  // The printout goes to a terminal: control characters other than the line
  // ends, the form feed, the tab and Backspace are shown as their glyphs.
  bool glyphs_for_controls = false;
  bool terminal_utf8 = true;
  // How the printer goes through the log. The block size is settable so
  // that tests reach block edges with small logs; vector_paths off takes
  // the plain paths.
  std::size_t block_bytes = kDefaultBlockBytes;
  bool vector_paths = true;
  // The threads beside the main thread: how many work on the blocks of a
  // pass, and whether one writes the printout. Unset, the CPUs the program
  // may use and the log's size choose (RunThreadsFor); tests set them.
  std::optional<std::size_t> pass_workers;
  std::optional<bool> printout_writer;
  // The size of the printout's writes; unset, as the output takes them
  // (PrepareOutputWrites). Tests set it to reach the edges of writes.
  std::optional<std::size_t> write_bytes;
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

// What a block does to one side's cleaned length: characters added (a
// carriage return or Ctrl-P adds two) and Backspaces.
struct SideChange {
  std::uint64_t added = 0, backspaces = 0;
};

// Per block of the log: how many cleaned characters of each side the rest
// of that side may still take back with its Backspaces (an upper bound).
struct BackspaceReach {
  RunBuffer<std::uint64_t> local, remote;
};

// A block of a pass as it is worked on, and left for the main thread.
struct BlockSlot {
  enum class State { kFree, kWorking, kDone } state = State::kFree;
  std::size_t index = 0;
  LogRead read;
  // The pre-pass: what the block does to each side.
  SideChange local, remote;
  // A side pass: the block cleaned on its own, which makes a pair that
  // composes with what came before: the Backspaces that found nothing of
  // the block to take back (they take back what came before), and the
  // characters that stay.
  std::size_t backspaces_below = 0;
  ByteBuffer cleaned;
};

// What one thread works on a block with: the block as read, and the side's
// characters gathered from it.
struct BlockBuffers {
  ByteBuffer bytes, side;
};

// What a pass does to each block: `work` reads block slot.index into the
// slot, on whatever thread takes it, touching nothing but the slot, the
// buffers and what the pass only reads.
struct BlockWork {
  void (*work)(const BlockWork& work, BlockBuffers& buffers, BlockSlot& slot) = nullptr;
  const LogInput* input = nullptr;
  bool remote = false;
};

struct BlockPasses;
struct PassWorker {
  BlockPasses* passes = nullptr;
  BlockBuffers buffers;
  pthread_t thread{};
};

// The threads that work on the blocks of a pass while the main thread takes
// the blocks in their order from the slots; each thread has every signal
// held back, so that the main thread takes them. Without workers the main
// thread works on each block as it takes it. Stopped and joined when it
// goes, however the run ends.
struct BlockPasses {
  BlockPasses() = default;
  BlockPasses(const BlockPasses&) = delete;
  BlockPasses& operator=(const BlockPasses&) = delete;
  ~BlockPasses();
  std::mutex mutex;
  std::condition_variable slot_freed, block_done;
  // Block k is worked into slot k % slots.size().
  std::vector<BlockSlot> slots;
  std::array<PassWorker, kMostPassWorkers> workers;
  std::size_t worker_count = 0;
  BlockBuffers own;  // the main thread's, without workers
  BlockWork work;
  std::size_t block_count = 0, next_block = 0, free_slots = 0;
  bool stopping = false;
};

// One side pass: the cleaned characters not yet handed on, from
// pending_start to the end of pending.
struct SideBuffers {
  ByteBuffer pending;
  std::size_t pending_start = 0;
};

// The printout's buffers, taken in turn: the main thread fills one while a
// thread of their own writes the full ones in order (or, without it, the
// main thread writes each as it is full). Stopped and joined when it goes.
inline constexpr std::size_t kPrintoutBuffers = 4;
struct PrintoutWriter {
  PrintoutWriter() = default;
  PrintoutWriter(const PrintoutWriter&) = delete;
  PrintoutWriter& operator=(const PrintoutWriter&) = delete;
  ~PrintoutWriter();
  std::mutex mutex;
  std::condition_variable changed;
  std::array<ByteBuffer, kPrintoutBuffers> buffers;
  std::array<bool, kPrintoutBuffers> full{};
  std::size_t buffer_count = 0, next_to_write = 0;
  // One write's size, and what a buffer holds before it is handed on.
  std::size_t write_bytes = kPrintoutBytes;
  bool threaded = false, stopping = false;
  pthread_t thread{};
  // A write the host refused, and why; the writer writes no more after it.
  bool failed = false;
  int error = 0;
};

// The printout being filled, and how far the current 80-byte piece of a
// stream is.
struct Printout {
  PrintoutWriter writer;
  std::size_t current = 0;
  std::size_t column = 0;
};

// Everything one run of PrintLog works in; PrintLog owns it, so nothing of
// a run stays allocated or running after it, however it ends. The threads
// are stopped before what they read goes.
struct PrintRun {
  LogInput input;
  BackspaceReach reach;
  SideBuffers side;
  Printout printout;
  BlockPasses passes;
};

// log_printer_main.cpp
// The program: open the log (or say why it cannot), make sure the output is
// not the log itself, print both sides as they stream from the log, report
// completion.
void LogPrinterMain();
// Where the console's messages go: standard error when the printout goes to
// standard output, so that the printout stands alone; standard output else.
int LogMessagesFd();
// Opens the log without the automatic test; a failed open ends the program
// with an empty line and "DOODLIX.LOG Does not Exist!" when there is no log,
// or "DOODLIX.LOG: " and the I/O error's message when it cannot be read, and
// the DOS code as the exit status (2 for a missing log, 5 for one that may
// not be read or is a directory).
void OpenLog();

// log_input.cpp
// Prepares the open log for the passes and takes LogTime and the log's size:
// a regular file is read where it stands, anything else spooled first. A
// failed read leaves its code pending.
void PrepareLogInput(LogInput& input);
std::size_t LogBlockCount(const LogInput& input);
// Reads block `index` of the log (block_bytes, the last one what remains)
// into `into`, whose size becomes the block's; `into` needs room for
// block_bytes. Safe on any thread; a log that shrank or a failed read is
// the outcome, never a signal.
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

// run_threads.cpp
// How many CPUs the program may run on.
std::size_t UsableCpus();
// The threads a run of a log of `size` bytes uses beside the main thread:
// as log_state says, or as the CPUs allow where the log is long enough to
// gain from them.
struct RunThreads {
  std::size_t pass_workers = 0;
  bool printout_writer = false;
};
RunThreads RunThreadsFor(std::uint64_t size);
// Starts a thread with every signal that can be held back held back (the
// main thread takes them, whose handlers end the program) and a small
// stack, since its work lives in the run's buffers; false where the host
// gives no thread.
bool StartRunThread(pthread_t& thread, void* (*body)(void*), void* argument);

// block_passes.cpp
// Starts up to `workers` threads (fewer where the host gives fewer) and
// makes the slots and buffers, with room for a block of the log each, so
// that no thread but the main one allocates.
void StartBlockPasses(BlockPasses& passes, std::size_t workers, std::uint64_t log_size);
// Starts a pass over `block_count` blocks; the main thread then takes each
// block in order and releases it.
void StartBlockPass(BlockPasses& passes, const BlockWork& work, std::size_t block_count);
// Block `index` worked into its slot: waited for, or worked on here.
BlockSlot& TakeBlock(BlockPasses& passes, std::size_t index);
// The slot is free for a block after it.
void ReleaseBlock(BlockPasses& passes, BlockSlot& slot);

// side_gathering.cpp
// Gathering and cleaning store up to this many bytes past the end of what
// they keep.
inline constexpr std::size_t kStoreSlack = 16;
// Gathers the characters of one side (the remote side's without bit 7) into
// `to`, in order, and returns their count; `to` needs room for count +
// kStoreSlack bytes.
std::size_t GatherSide(const std::uint8_t* bytes, std::size_t count, bool remote, std::uint8_t* to);

// stream_cleaning.cpp
// What cleaning left: the count of cleaned characters, and how many
// Backspaces found nothing above the floor to take back.
struct Cleaned {
  std::size_t count = 0, backspaces_below = 0;
  friend bool operator==(const Cleaned&, const Cleaned&) = default;
};
// Cleans count raw characters onto the cleaned characters work[0, cleaned):
// Backspace (8) takes back the last cleaned character, never below floor
// (the characters before it are handed on); carriage return (13) and
// Ctrl-P (16) become CR LF. work needs room for cleaned + 2 * count +
// kStoreSlack bytes.
Cleaned CleanInto(const std::uint8_t* raw, std::size_t count, std::uint8_t* work,
                  std::size_t cleaned, std::size_t floor);

// backspace_reach.cpp
// The quick pass before the side passes.
void MeasureBackspaceReach(PrintRun& run);

// output_pipe.cpp
// The size of the printout's writes to the output `fd` where it is a pipe or
// FIFO (the printer command's too): the pipe is first grown to kPipeBytes,
// or what /proc/sys/fs/pipe-max-size allows, and a write is then what the
// pipe holds, so that none waits half done while the reader could be
// reading. Nothing for anything else.
std::optional<std::size_t> PrepareOutputWrites(int fd);

// printout_writer.cpp
// Makes the buffers, writes of write_bytes, and starts the writer's thread
// where asked (and the host gives one).
void StartPrintoutWriter(PrintoutWriter& writer, std::size_t write_bytes, bool threaded);
// Hands buffer `index` on to be written, and gives the index of the next
// buffer to fill once it is free. A write that failed stops the program.
std::size_t HandOverPrintout(PrintoutWriter& writer, std::size_t index);
// Hands on buffer `index`, the last, waits until every buffer handed on is
// written and ends the thread; a write that failed stops the program.
void FinishPrintoutWrites(PrintoutWriter& writer, std::size_t index);
// Ends the thread when a run stops, so that the main thread may then do
// with the output what it must. With keep_handed_on, what was handed to the
// thread is written first, so that the output holds what a run without the
// thread would have written by then (unless a write fails); else it is
// dropped, and only a write under way ends first.
void StopPrintoutWriter(PrintoutWriter& writer, bool keep_handed_on);

// printout_buffer.cpp
// Makes room for the printout of a log of `log_size` bytes and chooses how
// it is written; the first call of a run, once the output is open.
void StartPrintout(Printout& printout, const RunThreads& threads, std::uint64_t log_size);
// Appends to the printout; it is handed on whenever a write's worth is held.
void AppendPrintout(Printout& printout, std::string_view bytes);
// Cleaned characters of a stream, cut into pieces of 80 bytes, each piece
// followed by its line ends.
void AppendStreamCharacters(Printout& printout, const std::uint8_t* characters, std::size_t count);
// Ends the stream's last piece, if one is under way.
void EndStreamLines(Printout& printout);
// Hands on what the printout holds and waits until all of it is written; a
// failure stops the program.
void FinishPrintout(Printout& printout);

// side_pass.cpp
// One pass over the log for one side: each block's characters of the side
// are gathered and cleaned on their own, and the blocks' pairs composed in
// order; every cleaned character that no later Backspace can reach is
// handed to the printout.
void PrintSide(PrintRun& run, bool remote);

// log_printout.cpp
// Prepares the log, opens OutputFile (the first argument, or the printer),
// writes the local and then the remote section and closes it; every
// statement is tested.
void PrintLog();

// log_output.cpp
// The output's name: the first argument, or the printer.
std::string OutputName();
// Opens OutputFile, after the checks that keep the log safe: a file of the
// host as a streamed replacement (nothing it holds changes before the
// close), a device, a pipe or the printer as it stands.
void OpenOutput();
// Writes to OutputFile; a failure stops the program.
void WriteOutput(std::string_view text);
// The stop after a write to OutputFile the host refused, errno telling why:
// quietly for a closed pipe, with the printer command's verdict for the
// printer, with the run-time error else.
[[noreturn]] void StopOnFailedWrite();
// Closes OutputFile; a file of the host then gets the printout, or keeps its
// old bytes when anything failed.
void CloseOutput();
// After a failure while printing: a printer command is ended the way Ctrl-C
// ends it, so that a partial printout is never handed on as a whole job; a
// file keeps what was written.
void AbandonOutput();

// log_output_checks.cpp
// Stops the program before anything is opened for writing when the output
// named is the log itself (the same file by device and inode).
void RefuseLogAsOutput(const std::string& output_name);
// After an open of the output that was refused (5): stops the program with a
// message that says why when the reason is one a user would not guess, a
// link another user planted in a shared sticky directory or a named pipe
// that nobody reads. Any other refusal is left to the automatic test.
void StopOnRefusedOutput(const std::string& output_name);
// The printout as shown on a terminal: control characters that would drive
// it become their code-page glyphs.
std::string TerminalSafeText(std::string_view printout, bool utf8);
