// Whole files read and written byte for byte, and a guard against a test
// that would hang.
#pragma once

#include <unistd.h>

#include <filesystem>
#include <string>
#include <string_view>

std::string ReadWholeFile(const std::filesystem::path& path);
void WriteWholeFile(const std::filesystem::path& path, std::string_view bytes);
// Everything a descriptor gives until its end (a pipe: until every writer
// closed it), reading on after a signal interrupts a read; a read error ends
// it with what came before.
std::string ReadToEnd(int fd);

// Opening a pipe waits for the other side: should a test ever do so by
// mistake, the alarm ends the run instead of leaving it hanging.
class HangWatch {
 public:
  explicit HangWatch(unsigned seconds = 30) { alarm(seconds); }
  ~HangWatch() { alarm(0); }
  HangWatch(const HangWatch&) = delete;
  HangWatch& operator=(const HangWatch&) = delete;
};
