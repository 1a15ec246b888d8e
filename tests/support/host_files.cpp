// Whole-file helpers for tests.
#include "host_files.h"

#include <unistd.h>

#include <cerrno>
#include <fstream>
#include <iterator>

// Files pass through binary streams, so no byte is translated, and one that cannot be opened reads
// as an empty string.
std::string ReadWholeFile(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

void WriteWholeFile(const std::filesystem::path& path, std::string_view bytes) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

std::string ReadToEnd(int fd) {
  std::string text;
  char buffer[4096];
  // Only a return of 0 ends the loop here: 10000 bytes take at least three reads, then one giving
  // 0.
  for (ssize_t got; (got = read(fd, buffer, sizeof buffer)) != 0;) {
    if (got > 0) {
      text.append(buffer, static_cast<std::size_t>(got));
    } else if (errno != EINTR) {
      break;
    }
  }
  return text;
}
