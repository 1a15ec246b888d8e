// cfgedit: the configuration editor for Doodlix.
#include <cstdio>
#include <cstring>

#include "cfgedit.h"
#include "terminal_program.h"

namespace {

constexpr const char* kUsage =
    "Usage: cfgedit [NAME[.cfg]]  edit the Doodlix configuration NAME.cfg\n";
// The release, as the package and the manual pages give it.
constexpr const char* kVersion = "cfgedit " CFGEDIT_VERSION "\n";

}  // namespace

int main(int argc, char** argv) {
  if (argc >= 2 && std::strcmp(argv[1], "--help") == 0) {
    std::fputs(kUsage, stdout);
    return 0;
  }
  if (argc >= 2 && std::strcmp(argv[1], "--version") == 0) {
    std::fputs(kVersion, stdout);
    return 0;
  }
  return RunTerminalProgram(argc, argv, {.name = "cfgedit"}, EditorMain);
}
