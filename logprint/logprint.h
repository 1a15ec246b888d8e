// The log printer: reads the connection log, splits it into the local and the
// remote side, cleans both and prints them as two sections.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string_view>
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

// Memory for the streams (log_buffers.cpp): large blocks are asked for
// as huge pages where the host offers them, which spares a long log tens of
// thousands of page faults. Out of memory throws std::bad_alloc.
void* AllocateStreamMemory(std::size_t bytes);
void FreeStreamMemory(void* block) noexcept;

// An allocator whose growing leaves new bytes uninitialised: a stream's
// bytes are always written right after it grows, and a log of many megabytes
// then costs no extra pass to zero them, nor memory for room never written.
template <class T>
struct UninitialisedAllocator {
  using value_type = T;
  UninitialisedAllocator() = default;
  template <class U>
  UninitialisedAllocator(const UninitialisedAllocator<U>&) noexcept {}
  T* allocate(std::size_t count) {
    return static_cast<T*>(AllocateStreamMemory(count * sizeof(T)));
  }
  void deallocate(T* block, std::size_t) noexcept { FreeStreamMemory(block); }
  template <class U>
  void construct(U* place) noexcept {
    ::new (static_cast<void*>(place)) U;
  }
  template <class U, class... Args>
  void construct(U* place, Args&&... args) {
    ::new (static_cast<void*>(place)) U(std::forward<Args>(args)...);
  }
  template <class U>
  friend bool operator==(const UninitialisedAllocator&, const UninitialisedAllocator<U>&) {
    return true;
  }
};
using StreamBuffer = std::vector<std::uint8_t, UninitialisedAllocator<std::uint8_t>>;

struct LogState {
  ByteFile LogFile;
  // The raw characters of each side (bit 7 removed), and after cleaning the
  // clean characters. The streams grow with the log, so a side of any length
  // that fits in memory is held whole. Invariant: LocalLength ==
  // LocalStream.size() and RemoteLength == RemoteStream.size().
  StreamBuffer LocalStream, RemoteStream;
  std::size_t LocalLength = 0, RemoteLength = 0;
  // One stream at a time is cleaned into it; it has room for twice the
  // stream, since every carriage return gains a line feed.
  StreamBuffer WorkBuffer;
  // The log's packed last-write date and time (FileTimeStamp).
  std::uint32_t LogTime = 0;
  TextFile OutputFile;
  BoundedString<kPrintedLineWidth> LineBuffer;
};
extern LogState log_state;

// log_printer_main.cpp
// The program: open the log (or report it missing), allocate, read, clean the
// local and then the remote stream, print, free, report completion.
void LogPrinterMain();
// Opens the log without the automatic test; a failed open ends the program
// with an empty line, "DOODLIX.LOG Does not Exist!" and exit code 0.
void OpenLog();

// log_buffers.cpp
// Reserves the streams and the work buffer for a log of log_size bytes;
// running out of memory throws std::bad_alloc, which LogPrinterMain turns
// into run-time error 203.
void AllocateLogBuffers(std::uint64_t log_size);
// Releases the buffers in the order local, work, remote.
void FreeLogBuffers();

// log_reader.cpp
// Reads the open log to its end, splitting each byte by bit 7 into the local
// (clear) and the remote (set) stream, takes LogTime and closes the log. A
// failed read is not tested here: its code stays pending.
void ReadLog(ByteFile& log);
// Splitting writes up to this many bytes past the end of each stream.
inline constexpr std::size_t kReadSlack = 16;
// Appends bytes of the log to the streams of their sides.
void SplitLogBytes(const std::uint8_t* bytes, std::size_t count);

// stream_cleaning.cpp
// Applies the editing characters of the log to one stream through WorkBuffer:
// Backspace (8) removes the last cleaned character, carriage return (13) and
// Ctrl-P (16) become CR LF. Replaces the stream and its length with the result.
void CleanStream(StreamBuffer& stream, std::size_t& length);

// log_printout.cpp
// Opens OutputFile (the first argument, or the printer), writes the local and
// then the remote section and closes it; every statement is tested.
void PrintLog();
// Writes one section: the header rows with the log's time, the stream's
// printed lines (none for an empty stream), the form feed row.
void PrintSection(const DateTime& time, std::string_view title, const StreamBuffer& stream,
                  std::size_t length);
