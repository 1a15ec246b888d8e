// The logprint program: prints DOODLIX.LOG on the printer, a device or a file.
#include <cstdio>
#include <string_view>

#include "logprint.h"
#include "program.h"

namespace {

constexpr const char* kUsage =
    "Usage: logprint [OUTPUT]\n"
    "Prints the connection log DOODLIX.LOG of the current directory: what was typed\n"
    "on the local side, then what came from the remote side.\n"
    "OUTPUT is a file or a device: CON or - for the screen, NUL to discard, LPT1,\n"
    "LPT2, LPT3 or PRN for the printer. Without it the printout goes to the printer:\n"
    "the command in LOGPRINT_PRINTER when it is set, otherwise \"lp -s\".\n";

int PrintAndExit(const char* text) {
  return std::fputs(text, stdout) >= 0 && std::fflush(stdout) == 0 ? 0 : 1;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc > 1 && std::string_view(argv[1]) == "--help") return PrintAndExit(kUsage);
  if (argc > 1 && std::string_view(argv[1]) == "--version") {
    return PrintAndExit("logprint " LOGPRINT_VERSION "\n");
  }
  return RunPlainProgram(argc, argv, {.name = "logprint"}, LogPrinterMain);
}
