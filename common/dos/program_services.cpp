// The command tail as words.
#include <string>

#include "dos.h"

namespace {

// DOS separates the words of the command tail at blanks and control characters.
bool IsSeparator(char c) { return static_cast<unsigned char>(c) <= ' '; }

void AddWords(std::string_view text, std::vector<std::string>& words) {
  std::size_t start = 0;
  while (start < text.size()) {
    while (start < text.size() && IsSeparator(text[start])) ++start;
    std::size_t end = start;
    while (end < text.size() && !IsSeparator(text[end])) ++end;
    if (end > start) words.emplace_back(text.substr(start, end - start));
    start = end;
  }
}

}  // namespace

void SetArguments(int argc, const char* const* argv) {
  dos.Arguments.clear();
  for (int i = 1; i < argc; ++i) AddWords(argv[i], dos.Arguments);
}

int ArgumentCount() { return static_cast<int>(dos.Arguments.size()); }

std::string Argument(int n) {
  if (n < 1 || n > ArgumentCount()) return {};
  return dos.Arguments[static_cast<std::size_t>(n - 1)];
}
