// The program entry: the body run on a display, and the screen given back
// on every way out before anything is reported.
#include <clocale>
#include <cstdio>
#include <exception>
#include <new>
#include <string>

#include "console.h"
#include "dos.h"
#include "program.h"
#include "program_stop.h"
#include "result_codes.h"

namespace {

ProgramStop OutOfMemoryStop() {
  try {
    StopWithRuntimeError(dos_code::kOutOfMemory);
  } catch (const ProgramStop& stop) {
    return stop;
  }
  return {};
}

// The terminal first, then the report, on the user's own screen.
int Report(Display& display, const ProgramStop& stop) {
  display.GiveBackScreen();
  display.EndPlainOutput();
  if (!stop.message.empty()) {
    std::FILE* stream = stop.to_stderr ? stderr : stdout;
    std::fprintf(stream, "%s\n", stop.echoed_by_terminal ? "" : stop.message.c_str());
    std::fflush(stream);
  }
  return stop.exit_code;
}

int RunBody(Display& display, const ProgramOptions& options, void (*body)()) {
  try {
    StartConsole(display);
    body();
    return Report(display, ProgramStop{});
  } catch (const ProgramStop& stop) {
    return Report(display, stop);
  } catch (const std::bad_alloc&) {
    return Report(display, OutOfMemoryStop());
  } catch (const std::exception& error) {
    return Report(
        display,
        ProgramStop{1, std::string(options.name) + ": internal error: " + error.what(), true});
  }
}

}  // namespace

void StartProgram(int argc, char** argv) {
  SetArguments(argc, argv);
  std::setlocale(LC_CTYPE, "");  // the character set only: numbers and names stay as in "C"
}

int RunProgramOn(Display& display, const ProgramOptions& options, void (*body)(),
                 const TerminalSignalHooks& hooks, int messages_fd) {
  InstallSignalHandlers(hooks, options, messages_fd);
  const int exit_code = RunBody(display, options, body);
  console.display = nullptr;
  return exit_code;
}
