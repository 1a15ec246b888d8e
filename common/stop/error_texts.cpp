// The texts of the run-time error report, one per code.
#include <array>
#include <utility>

#include "program_stop.h"
#include "result_codes.h"

namespace {

constexpr std::array<std::pair<int, std::string_view>, 11> kMessages{{
    {dos_code::kFileNotFound, "File not found."},
    {dos_code::kPathNotFound, "Path not found."},
    {dos_code::kTooManyOpenFiles, "Too many open files."},
    {dos_code::kAccessDenied, "File access denied."},
    {dos_code::kInvalidHandle, "Invalid file handle."},
    {dos_code::kDiskReadError, "Disk read error."},
    {dos_code::kDiskWriteError, "Disk write error."},
    {dos_code::kFileNotAssigned, "File not assigned."},
    {dos_code::kFileNotOpen, "File not open."},
    {dos_code::kNotOpenForInput, "File not open for input."},
    {dos_code::kNotOpenForOutput, "File not open for output."},
}};

}  // namespace

std::string_view IoErrorText(int code) {
  for (const auto& [number, text] : kMessages) {
    if (number == code) return text;
  }
  return {};
}

std::string_view RuntimeErrorText(int code) {
  if (code == dos_code::kOutOfMemory) return "Out of memory.";
  return IoErrorText(code);
}
