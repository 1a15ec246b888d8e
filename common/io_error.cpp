// The I/O error reporter: the pending result code as a flag and in words.
#include "common/io_error.h"

#include <array>
#include <string>
#include <utility>

#include "common/dos.h"

// Turns the pending I/O result into a number, a flag and a message, all left in this shared state
// for callers to read after ReportIoError. Codes without a text of their own are reported by
// number.
IoErrorState io_errors;

namespace {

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
  // An empty view means the code has no text; ReportIoError relies on that to choose the numbered
  // message.
  return {};
}

void ReportIoError() {
  io_errors.IoErrorMessage = "none";
  io_errors.IoResultCode = static_cast<std::int16_t>(LastIoResult());
  io_errors.IoErrorFlag = io_errors.IoResultCode != 0;
  // On success the message stays "none", and IoErrorNumberText keeps whatever an earlier report
  // put there.
  if (!io_errors.IoErrorFlag) return;
  std::string_view text = IoErrorText(io_errors.IoResultCode);
  if (!text.empty()) {
    io_errors.IoErrorMessage = text;
    return;
  }
  // Code 150, for example, is not in the table and gives "I/O Error 150".
  io_errors.IoErrorNumberText = std::to_string(io_errors.IoResultCode);
  io_errors.IoErrorMessage = "I/O Error ";
  io_errors.IoErrorMessage.Append(io_errors.IoErrorNumberText.view());
}
