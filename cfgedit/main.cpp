// cfgedit: the configuration editor for Doodlix.
#include "cfgedit.h"
#include "command_line.h"
#include "terminal_program.h"

namespace {

// Turns the command line into either an immediate answer or a run of the full-screen editor. These
// texts serve the first path; for the second, main hands the remaining words to the terminal
// runner, which is given EditorMain as the program to run.
constexpr CommandLineTexts kTexts{
    .name = "cfgedit",
    .usage =
        "Usage: cfgedit [OPTION]... [NAME]\n"
        "Edit the Doodlix configuration NAME.cfg in a full-screen editor. NAME is a\n"
        "file name or a path (./modem, /srv/doodlix/modem); an extension given in its\n"
        "last part is replaced by .cfg. Without NAME the editor starts empty.\n"
        "\n"
        "      --help     display this help and exit\n"
        "      --version  output version information and exit\n"
        "      --         end the options, so that NAME may start with '-'\n"
        "\n"
        "Keys: Up, Down scroll the settings; F1 help; F2 edit the highlighted setting;\n"
        "F3 list a directory; F4 load; F5 save; F6 clear; F7 change directory;\n"
        "F10 or Esc quit; Alt+1 ... Alt+0 give F1 ... F10; Ctrl-C stops at once.\n"
        "\n"
        "The manual: man cfgedit\n",
    // The release, as the package and the manual pages give it.
    .version = "cfgedit " CFGEDIT_VERSION,
};

}  // namespace

int main(int argc, char** argv) {
  ParsedCommandLine parsed = ParseCommandLine(argc, argv);
  // Anything but a normal run is answered and its exit code returned here, before the terminal
  // program starts.
  if (parsed.action != ParsedCommandLine::Action::kRun) return AnswerCommandLine(parsed, kTexts);
  // Stays in scope until the editor returns, so the argc and argv taken from it remain valid
  // throughout the run.
  ArgumentVector arguments(parsed.words);
  return RunTerminalProgram(arguments.argc(), arguments.argv(), {.name = "cfgedit"}, EditorMain);
}
