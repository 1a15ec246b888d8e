// The texts of the run-time error report, one per code.
#include <array>
#include <cstddef>
#include <utility>

#include "program_stop.h"
#include "result_codes.h"

namespace {

// The I/O error reporter's table: the DOS codes of the file functions and
// those of the file services.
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

// Codes the I/O error reporter has no text for ("I/O Error 15" there) but a
// run-time error stop names in words: the drive a name asked for does not
// exist, a directory search has no more entries, memory ran out.
constexpr std::array<std::pair<int, std::string_view>, 3> kRuntimeOnlyMessages{{
    {dos_code::kInvalidDrive, "Invalid drive number."},
    {dos_code::kNoMoreFiles, "No more files."},
    {dos_code::kOutOfMemory, "Out of memory."},
}};

template <std::size_t N>
std::string_view TextIn(const std::array<std::pair<int, std::string_view>, N>& table, int code) {
  for (const auto& [number, text] : table) {
    if (number == code) return text;
  }
  return {};
}

}  // namespace

std::string_view IoErrorText(int code) { return TextIn(kMessages, code); }

std::string_view RuntimeErrorText(int code) {
  const std::string_view text = IoErrorText(code);
  return text.empty() ? TextIn(kRuntimeOnlyMessages, code) : text;
}
