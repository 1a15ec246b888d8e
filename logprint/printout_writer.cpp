// The printout's writes: the full buffers go to the output in their order,
// from a thread of their own while the main thread fills the next ones, or
// from the main thread as each is full.
#include <algorithm>
#include <cerrno>
#include <string_view>

#include "logprint.h"

namespace {

std::string_view Text(const ByteBuffer& buffer) {
  return {reinterpret_cast<const char*>(buffer.begin()), buffer.size};
}

// The writer's thread. It touches nothing of the program but OutputFile,
// which the main thread leaves alone while the thread runs; after a write
// the host refused it ends, leaving why for the main thread.
void* WriteFullBuffers(void* writer_pointer) {
  PrintoutWriter& writer = *static_cast<PrintoutWriter*>(writer_pointer);
  std::unique_lock lock(writer.mutex);
  for (;;) {
    writer.changed.wait(lock, [&] { return writer.stopping || writer.full[writer.next_to_write]; });
    if (writer.stopping) return nullptr;
    const std::size_t index = writer.next_to_write;
    ByteBuffer& buffer = writer.buffers[index];
    lock.unlock();
    const bool written = WriteFileBlock(log_state.OutputFile, Text(buffer));
    const int error = errno;
    lock.lock();
    buffer.size = 0;
    writer.full[index] = false;
    writer.next_to_write = (index + 1) % writer.buffer_count;
    writer.failed = !written;
    writer.error = error;
    writer.changed.notify_all();
    if (!written) return nullptr;
  }
}

// Ends the thread, dropping what waits to be written; a write under way
// ends first.
void EndWriterThread(PrintoutWriter& writer) {
  if (!writer.threaded) return;
  {
    const std::lock_guard lock(writer.mutex);
    writer.stopping = true;
    writer.full.fill(false);
  }
  writer.changed.notify_all();
  pthread_join(writer.thread, nullptr);
  writer.threaded = false;
}

// A write the thread's host refused stops the program the way a write of
// the main thread does, once the thread has ended.
[[noreturn]] void StopOnWriterFailure(PrintoutWriter& writer) {
  EndWriterThread(writer);
  errno = writer.error;
  StopOnFailedWrite();
}

// Without the thread the buffer is written at once, its control characters
// shown as glyphs where the output is a terminal.
void WriteNow(ByteBuffer& buffer) {
  if (log_state.glyphs_for_controls) {
    WriteOutput(TerminalSafeText(Text(buffer), log_state.terminal_utf8));
  } else {
    WriteOutput(Text(buffer));
  }
  buffer.size = 0;
}

void Queue(PrintoutWriter& writer, std::size_t index) {
  if (!writer.threaded) return WriteNow(writer.buffers[index]);
  {
    const std::lock_guard lock(writer.mutex);
    writer.full[index] = true;
  }
  writer.changed.notify_all();
}

// Waits until the thread has written every buffer handed to it; false when
// a write failed first. True at once without the thread.
bool EveryBufferWritten(PrintoutWriter& writer) {
  if (!writer.threaded) return true;
  std::unique_lock lock(writer.mutex);
  writer.changed.wait(lock, [&] {
    return writer.failed ||
           std::none_of(writer.full.begin(), writer.full.begin() + writer.buffer_count,
                        [](bool full) { return full; });
  });
  return !writer.failed;
}

void WaitUntilWritten(PrintoutWriter& writer, std::size_t index) {
  if (!writer.threaded) return;
  std::unique_lock lock(writer.mutex);
  writer.changed.wait(lock, [&] { return writer.failed || !writer.full[index]; });
  if (!writer.failed) return;
  lock.unlock();
  StopOnWriterFailure(writer);
}

}  // namespace

PrintoutWriter::~PrintoutWriter() { EndWriterThread(*this); }

void StartPrintoutWriter(PrintoutWriter& writer, std::size_t write_bytes, bool threaded) {
  writer.write_bytes = write_bytes;
  writer.buffer_count = threaded ? kPrintoutBuffers : 2;
  for (std::size_t k = 0; k < writer.buffer_count; ++k) {
    writer.buffers[k].Reserve(write_bytes + kPrintoutSlack);
    writer.buffers[k].size = 0;
  }
  writer.threaded = threaded && StartRunThread(writer.thread, WriteFullBuffers, &writer);
}

std::size_t HandOverPrintout(PrintoutWriter& writer, std::size_t index) {
  const std::size_t next = (index + 1) % writer.buffer_count;
  WaitUntilWritten(writer, next);
  // A write's worth goes; what is past it starts the next buffer.
  ByteBuffer& full = writer.buffers[index];
  ByteBuffer& empty = writer.buffers[next];
  const std::size_t past = full.size > writer.write_bytes ? full.size - writer.write_bytes : 0;
  std::memcpy(empty.begin(), full.begin() + writer.write_bytes, past);
  empty.size = past;
  full.size -= past;
  Queue(writer, index);
  return next;
}

void FinishPrintoutWrites(PrintoutWriter& writer, std::size_t index) {
  if (writer.buffers[index].size > 0) Queue(writer, index);
  if (!EveryBufferWritten(writer)) StopOnWriterFailure(writer);
  EndWriterThread(writer);
}

void StopPrintoutWriter(PrintoutWriter& writer, bool keep_handed_on) {
  if (keep_handed_on) EveryBufferWritten(writer);
  EndWriterThread(writer);
}
