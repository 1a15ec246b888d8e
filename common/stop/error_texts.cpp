// The texts of the run-time error report, one per code.
#include <array>
#include <utility>

#include "program_stop.h"

namespace {

// Turns run-time error codes into report texts by a linear search, so the order of entries is
// free. A code without an entry gives an empty view, and StopWithRuntimeError then reports the
// number alone.
constexpr std::array<std::pair<int, std::string_view>, 11> kMessages{{
    {2, "File not found."},
    {3, "Path not found."},
    {4, "Too many open files."},
    {5, "File access denied."},
    {6, "Invalid file handle."},
    {100, "Disk read error."},
    {101, "Disk write error."},
    {102, "File not assigned."},
    {103, "File not open."},
    {104, "File not open for input."},
    {105, "File not open for output."},
}};

}  // namespace

std::string_view IoErrorText(int code) {
  for (const auto& [number, text] : kMessages) {
    if (number == code) return text;
  }
  return {};
}

std::string_view RuntimeErrorText(int code) {
  // Kept out of the table, so IoErrorText(203) stays empty.
  if (code == 203) return "Out of memory.";
  return IoErrorText(code);
}
