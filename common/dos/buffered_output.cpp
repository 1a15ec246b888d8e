// Buffered output, byte-exact: a file and the printer keep what is written
// until a request's worth has gathered, and lose nothing on the way.
#include <string>

#include "text_file_internal.h"

namespace {

// One write request: big enough that a file costs few system calls.
constexpr std::size_t kBufferSize = 64 * 1024;

bool WriteBuffer(TextFile& file) {
  const bool written = file.buffer.empty() || WriteAll(file.fd, file.buffer);
  file.buffer.clear();
  return written;
}

}  // namespace

void BufferStatement(TextFile& file, std::size_t blanks, std::string_view item) {
  file.buffer.append(blanks, ' ');
  file.buffer += item;
  if (file.buffer.size() >= kBufferSize) FlushOutput(file);
}

void FlushOutput(TextFile& file) {
  if (!WriteBuffer(file)) SetIoResult(dos_code::kDiskWriteError);
}

bool WriteAfterBuffer(TextFile& file, std::string_view bytes) {
  return WriteBuffer(file) && WriteAll(file.fd, bytes);
}
