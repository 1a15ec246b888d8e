// ReadLine: one line of typed text with echo, Backspace, Enter, Esc and a
// maximum length.
#include <array>

#include "cfgedit.h"
#include "console.h"

namespace {

constexpr int kLongestLine = 80;
constexpr std::uint8_t kFirstPrintable = 32, kLastPrintable = 126;

bool IsPrintable(std::uint8_t c) { return c >= kFirstPrintable && c <= kLastPrintable; }

// The next character, typed or pasted, with an extended key's scan code
// taken off the stream so that neither of its two characters counts.
std::uint8_t ReadLineCharacter() {
  std::uint8_t c = ReadKeyCode(Pastes::kTyped);
  if (c == 0) ReadKeyCode();
  return c;
}

}  // namespace

BoundedString<80> ReadLine(int maximum_length) {
  const int maximum = maximum_length > kLongestLine ? kLongestLine
                      : maximum_length < 1          ? 1
                                                    : maximum_length;
  std::array<char, kLongestLine> collected{};
  int count = 0;
  for (;;) {
    const std::uint8_t c = ReadLineCharacter();
    if (c == kKeyEsc) return kEscapeMarker;
    if (c == kKeyEnter) break;
    if (c == kKeyBackspace) {
      if (count == 0) continue;
      WriteText("\b \b");
      --count;
    } else if (IsPrintable(c) && count < maximum) {
      collected[count++] = static_cast<char>(c);
      WriteText(static_cast<char>(c));
    }
  }
  WriteLine();
  return std::string_view(collected.data(), static_cast<std::size_t>(count));
}
