// The I/O error reporter: the pending result code as a flag and in words.
#include "io_error.h"

#include <string>

#include "dos.h"
#include "program_stop.h"

IoErrorState io_errors;

void ReportIoError() {
  io_errors.IoErrorMessage = "none";
  io_errors.IoResultCode = static_cast<std::int16_t>(LastIoResult());
  io_errors.IoErrorFlag = io_errors.IoResultCode != 0;
  if (!io_errors.IoErrorFlag) return;
  std::string_view text = IoErrorText(io_errors.IoResultCode);
  if (!text.empty()) {
    io_errors.IoErrorMessage = text;
    return;
  }
  io_errors.IoErrorNumberText = std::to_string(io_errors.IoResultCode);
  io_errors.IoErrorMessage = "I/O Error ";
  io_errors.IoErrorMessage.Append(io_errors.IoErrorNumberText.view());
}
