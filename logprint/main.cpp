// The logprint program: prints DOODLIX.LOG on the printer, a device or a file.
#include "command_line.h"
#include "logprint.h"
#include "program.h"

namespace {

constexpr CommandLineTexts kTexts{
    .name = "logprint",
    .usage =
        "Usage: logprint [OPTION]... [OUTPUT]\n"
        "Print the connection log DOODLIX.LOG of the current directory: what was typed\n"
        "on the local side, then what came from the remote side.\n"
        "OUTPUT is a file (an existing one keeps its bytes until the new printout is\n"
        "whole) or a device: CON or - for standard output, NUL to discard, LPT1, LPT2,\n"
        "LPT3 or PRN for the printer. Without it the printout goes to the printer: the\n"
        "command in LOGPRINT_PRINTER when it is set, otherwise \"lp -s\".\n"
        "\n"
        "      --help     display this help and exit\n"
        "      --version  output version information and exit\n"
        "      --         end the options, so that OUTPUT may start with '-'\n"
        "\n"
        "The manual: man logprint\n",
    .version = "logprint " LOGPRINT_VERSION,
};

// An empty OUTPUT (`logprint "$OUT"` with OUT unset) would otherwise be no
// OUTPUT at all and send the printout to the printer.
bool NamesAnEmptyOutput(const ParsedCommandLine& parsed) {
  return parsed.words.size() > 1 && parsed.words[1].empty();
}

}  // namespace

int main(int argc, char** argv) {
  ParsedCommandLine parsed = ParseCommandLine(argc, argv);
  if (parsed.action != ParsedCommandLine::Action::kRun) return AnswerCommandLine(parsed, kTexts);
  if (NamesAnEmptyOutput(parsed)) return RefuseCommandLine(kTexts, "the output name is empty");
  ArgumentVector arguments(parsed.words);
  // Ctrl-C ends logprint at once, even while a write or an open waits (a FIFO
  // without a reader, a printer command that does not read); a closed pipe
  // is a failed write that ends it quietly.
  const ProgramOptions options{
      .name = "logprint",
      .break_ends_at_once = true,
      .ignore_pipe_signal = true,
      .messages_fd = LogMessagesFd,
  };
  return RunPlainProgram(arguments.argc(), arguments.argv(), options, LogPrinterMain);
}
