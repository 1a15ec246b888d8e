// Host names on the editor's screen: code-page glyphs, and the tail of a name
// too long for the room it has.
#include <string>
#include <string_view>

#include "cfgedit.h"
#include "code_page.h"
#include "console.h"

std::string ShownName(std::string_view host_name, std::size_t columns) {
  std::string shown = ScreenTextFromHost(host_name);
  if (shown.size() <= columns) return shown;
  if (columns <= kCutMark.size()) return shown.substr(shown.size() - columns);
  const std::size_t kept = columns - kCutMark.size();
  return std::string(kCutMark) + shown.substr(shown.size() - kept);
}

std::size_t ColumnsLeftInRow() {
  const int left = WindowWidth() - CursorColumn();
  return left > 0 ? static_cast<std::size_t>(left) : 0;
}
