// What the text-file services' files share and nothing else sees: the
// buffered output the devices build on, and whole writes to a pipe.
#pragma once

#include <cstddef>
#include <string_view>

#include "dos.h"

// pipe_writes.cpp
// Writes every byte; a reader that has gone away makes it fail (EPIPE)
// instead of killing the program with SIGPIPE.
bool WriteAll(int fd, std::string_view bytes);

// buffered_output.cpp
// Appends one write statement to the file's buffer, which goes to the host
// whenever it holds a request's worth; a failure leaves kDiskWriteError.
void BufferStatement(TextFile& file, std::size_t blanks, std::string_view item);
// Hands the buffer to the host; a failure leaves kDiskWriteError (the bytes
// are dropped).
void FlushOutput(TextFile& file);
// The buffer, then the bytes, to the host at once; false when the host
// refused (errno tells why, and the bytes are dropped).
bool WriteAfterBuffer(TextFile& file, std::string_view bytes);

// The blanks a write statement puts before its item: a width larger than
// the item is filled up, width 0 writes none.
inline std::size_t BlanksBefore(std::string_view item, int width) {
  const auto wanted = static_cast<std::size_t>(width > 0 ? width : 0);
  return wanted > item.size() ? wanted - item.size() : 0;
}
