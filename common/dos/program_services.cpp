// The command tail as words.
//
// On Linux the shell has already split the command line into words, with
// its own quoting: each word the program is given is one argument, kept
// whole, so that a host path with blanks ("my configs/modem") reaches the
// program as the user typed it. DOS split its tail at blanks and control
// characters because it had no such words; empty words carry nothing and
// are passed over, as DOS never gave an empty argument.
#include <string>

#include "dos.h"

void SetArguments(int argc, const char* const* argv) {
  dos.arguments.clear();
  for (int i = 1; i < argc; ++i) {
    if (argv[i][0] != '\0') dos.arguments.emplace_back(argv[i]);
  }
}

int ArgumentCount() { return static_cast<int>(dos.arguments.size()); }

std::string Argument(int n) {
  if (n < 1 || n > ArgumentCount()) return {};
  return dos.arguments[static_cast<std::size_t>(n - 1)];
}
