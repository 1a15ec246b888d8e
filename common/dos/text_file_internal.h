// What the text-file services' files share and nothing else sees.
#pragma once

#include <cstddef>
#include <string_view>

// pipe_writes.cpp
// Writes every byte; a reader that has gone away makes it fail (EPIPE)
// instead of killing the program with SIGPIPE.
bool WriteAll(int fd, std::string_view bytes);

// The blanks a write statement puts before its item: a width larger than
// the item is filled up, width 0 writes none.
inline std::size_t BlanksBefore(std::string_view item, int width) {
  const auto wanted = static_cast<std::size_t>(width > 0 ? width : 0);
  return wanted > item.size() ? wanted - item.size() : 0;
}
