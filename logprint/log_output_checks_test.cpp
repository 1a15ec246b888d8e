// What the printout may do on a terminal: control characters shown as glyphs.
#include <gtest/gtest.h>

#include "code_page.h"
#include "logprint.h"

namespace {

TEST(TerminalSafeTextTest, ShowsControlCharactersThatDriveATerminalAsGlyphs) {
  struct Case {
    const char* name;
    std::string printout, shown;
  };
  // The NUL case passes a length of 3, as a string built from the bare literal would stop at its
  // first byte. NUL shows as a blank, the other two as glyphs of three UTF-8 bytes each.
  const Case cases[] = {
      {"plain text passes", "Time: 9:5", "Time: 9:5"},
      {"line ends, form feed, tab and Backspace act as on paper", "a\r\n\f\tb\bc", "a\r\n\f\tb\bc"},
      {"ESC of an escape sequence is its arrow", "\x1b]0;title\x07",
       "\xE2\x86\x90]0;title\xE2\x80\xA2"},
      {"a CSI sequence cannot switch screens", "\x1b[?1049h", "\xE2\x86\x90[?1049h"},
      {"NUL, Ctrl-A and DEL", std::string("\0\x01\x7f", 3), " \xE2\x98\xBA\xE2\x8C\x82"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(TerminalSafeText(c.printout, true), c.shown);
  }
}

TEST(TerminalSafeTextTest, WithoutUtf8ControlCharactersBecomeLookAlikes) {
  const std::string shown = TerminalSafeText("a\x1b[2Jb\r\n", false);
  EXPECT_EQ(shown.find('\x1b'), std::string::npos);
  // One byte stands in for ESC, so eight bytes stay eight: a, the look-alike, the four of [2Jb, CR
  // and LF.
  EXPECT_EQ(shown.size(), 8u);
  EXPECT_EQ(shown[1], FallbackFor(0x1b).ascii);
  EXPECT_TRUE(shown.ends_with("[2Jb\r\n"));
}

}  // namespace
