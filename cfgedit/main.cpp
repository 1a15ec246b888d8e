// cfgedit: the configuration editor for Doodlix, and its options for scripts.
#include "cfgedit.h"
#include "command_line.h"
#include "program.h"
#include "terminal_program.h"

namespace {

// Splits the command line once and sends it one of three ways: an answer given at once, the script
// options without the screen, or the full-screen editor. The parser separates options from plain
// words, and the presence of an option alone decides between script and editor. Both routes
// rebuild an argument vector from the words, so the programs they start get no options in it.
// These texts serve the immediate answers as well as the refusal of a script request that makes no
// sense, and whatever the chosen route returns becomes the exit status.
constexpr CommandLineTexts kTexts{
    .name = "cfgedit",
    .usage =
        "Usage: cfgedit [OPTION]... [NAME]\n"
        "  or:  cfgedit --print [--json] NAME\n"
        "  or:  cfgedit --get KEY NAME\n"
        "  or:  cfgedit --set KEY=VALUE [KEY=VALUE]... NAME\n"
        "  or:  cfgedit --check NAME...\n"
        "Edit the Doodlix configuration NAME.cfg in a full-screen editor, or print,\n"
        "read, change or check configurations without the screen. NAME is a file name\n"
        "or a path (./modem, /srv/doodlix/modem); an extension given in its last part\n"
        "is replaced by .cfg. Without NAME the editor starts empty.\n"
        "\n"
        "      --print    print every setting as KEY=VALUE, one a line\n"
        "      --json     with --print: one JSON object of the same keys and values\n"
        "      --get KEY  print the value of one setting\n"
        "      --set KEY=VALUE  change settings and save NAME as the editor's F5 does\n"
        "                 (a missing file starts from blank settings); one bad value,\n"
        "                 and nothing is written\n"
        "      --check    name each line of each NAME that Doodlix would not read as\n"
        "                 meant\n"
        "      --help     display this help and exit\n"
        "      --version  output version information and exit\n"
        "      --         end the options, so that NAME may start with '-'\n"
        "\n"
        "KEY, in the order of the settings, and its values: connection-type (Direct,\n"
        "Host, Alone, Caller; any case), modem-init, modem-init-2, dial-command,\n"
        "dial-suffix, hang-up, auto-answer (free text), port (1, 2), baud-rate (300,\n"
        "1200, 2400), download-path (free text), pause-char, cr-char, ctrl-char,\n"
        "esc-char (translation characters), sound (Yes, No; any case). Free text is 1\n"
        "to 20 characters 32 to 126; a translation character is itself from 33 to 126,\n"
        "otherwise #N with its code (1 to 255, never 13, 26 or 27). A cleared setting\n"
        "prints as empty, and KEY= clears it.\n"
        "Exit status: 0 done; 1 a bad value, a file that cannot be read or written, or\n"
        "problems found by --check; 2 a usage error.\n"
        "\n"
        "Keys: Up, Down scroll the settings; F1 help; F2 edit the highlighted setting;\n"
        "F3 list a directory; F4 load; F5 save; F6 clear; F7 change directory;\n"
        "F10 or Esc quit; Alt+1 ... Alt+0 give F1 ... F10; Ctrl-C stops at once.\n"
        "\n"
        "The manual: man cfgedit\n",
    // The release, as the package and the manual pages give it.
    .version = "cfgedit " CFGEDIT_VERSION,
};

// The options never take the screen; Ctrl-C ends them at once, a save
// under way undone, with "^C" among the messages rather than the output.
constexpr ProgramOptions kScriptProgram{
    .name = "cfgedit",
    .break_ends_at_once = true,
    .messages_fd = [] { return STDERR_FILENO; },
};

// Checks the request before anything is run, so a refused command line never reaches ScriptMain.
int RunOptions(ParsedCommandLine& parsed) {
  // The first word is the program's name and no operand: for "cfgedit --print modem" this leaves
  // just "modem".
  const std::vector<std::string> operands(parsed.words.begin() + 1, parsed.words.end());
  const std::string problem = ReadScriptRequest(parsed.options, operands);
  // An empty string means the request was accepted; otherwise it is the text to refuse with.
  if (!problem.empty()) return RefuseCommandLine(kTexts, problem);
  ArgumentVector arguments(parsed.words);
  // Unlike the editor's start, this passes kScriptProgram, which sends messages to standard error
  // and so keeps them out of printed values.
  return RunPlainProgram(arguments.argc(), arguments.argv(), kScriptProgram, ScriptMain);
}

}  // namespace

int main(int argc, char** argv) {
  ParsedCommandLine parsed = ParseCommandLine(argc, argv, {kScriptFlags, kScriptOptionsWithValue});
  // This has to come before the options are looked at, since only a kRun result is meant to go on
  // to a program.
  if (parsed.action != ParsedCommandLine::Action::kRun) return AnswerCommandLine(parsed, kTexts);
  // One option is enough to keep the screen untouched; "cfgedit modem" has none and opens the
  // editor.
  if (!parsed.options.empty()) return RunOptions(parsed);
  ArgumentVector arguments(parsed.words);
  // Only the name is set here, so break_ends_at_once and messages_fd keep their defaults for the
  // editor.
  return RunTerminalProgram(arguments.argc(), arguments.argv(), {.name = "cfgedit"}, EditorMain);
}
