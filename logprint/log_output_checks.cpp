// What keeps the printout from harming: the log is never the output, and
// the log's bytes never drive the user's terminal.
#include <sys/stat.h>

#include <string>

#include "ascii.h"
#include "code_page.h"
#include "logprint.h"
#include "program_stop.h"

namespace {

// The exit status when the output named is the log: the DOS code for a
// file that may not be written.
constexpr int kLogIsOutputStatus = dos_code::kAccessDenied;

// Line ends, the form feed, the tab and Backspace act on a terminal as on
// paper; every other control character could start an escape sequence.
bool ActsAsOnPaper(std::uint8_t byte) {
  return byte == ascii::kCarriageReturn || byte == ascii::kLineFeed || byte == ascii::kFormFeed ||
         byte == ascii::kTab || byte == ascii::kBackspace;
}

bool IsControl(std::uint8_t byte) { return byte < 32 || byte == 127; }

}  // namespace

void RefuseLogAsOutput(const std::string& output_name) {
  if (!DeviceNamed(output_name).host_file) return;
  struct stat log {
  }, output{};
  // The same file by any name: another case, a link of either kind, a path.
  if (fstat(log_state.LogFile.fd, &log) != 0 || stat(HostPath(output_name).c_str(), &output) != 0) {
    return;
  }
  if (log.st_dev != output.st_dev || log.st_ino != output.st_ino) return;
  throw ProgramStop{kLogIsOutputStatus,
                    "logprint: " + output_name + " is the log " + std::string(kLogFileName) +
                        " itself; it is left as it is and nothing is printed",
                    true};
}

void StopOnRefusedOutput(const std::string& output_name) {
  if (PeekIoResult() != dos_code::kAccessDenied || !DeviceNamed(output_name).host_file) return;
  const std::string path = HostPath(output_name);
  std::string reason;
  struct stat output {};
  if (LinkRuleRefuses(path)) {
    reason = " leads through a link that another user put in a shared sticky directory";
  } else if (stat(path.c_str(), &output) == 0 && S_ISFIFO(output.st_mode)) {
    reason = " is a named pipe that nobody reads";
  } else {
    return;
  }
  ClearIoResult();
  throw ProgramStop{dos_code::kAccessDenied,
                    "logprint: " + output_name + reason + "; nothing is printed", true};
}

std::string TerminalSafeText(std::string_view printout, bool utf8) {
  std::string shown;
  shown.reserve(printout.size());
  for (const char c : printout) {
    const auto byte = static_cast<std::uint8_t>(c);
    if (!IsControl(byte) || ActsAsOnPaper(byte)) {
      shown += c;
    } else if (utf8) {
      AppendUtf8(shown, GlyphFor(byte));
    } else {
      shown += FallbackFor(byte).ascii;
    }
  }
  return shown;
}
