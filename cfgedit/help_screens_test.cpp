// The help menu and its two pages on the headless display.
#include <string>
#include <vector>

#include "editor_test_support.h"

namespace {

// A pop-up's rows on screen: the frame row above, the text rows, the frame
// row below, each from the left frame column to the right one.
struct PopupBox {
  int left, top, right, bottom;  // the text window, screen coordinates
};

constexpr PopupBox kMenuBox{2, 2, 26, 6};
// The window has 10 rows for 9 lines, so the line end after the last one moves to a free row
// instead of scrolling. The configure page has 17 rows for 16 lines in the same way.
constexpr PopupBox kEditorPageBox{23, 6, 74, 15};
constexpr PopupBox kConfigurePageBox{7, 6, 74, 22};

std::string Repeat(std::uint8_t c, int count) { return std::string(count, static_cast<char>(c)); }

// Text longer than the width is cut, not only shorter text filled up.
std::string Padded(std::string text, int width) {
  text.resize(width, ' ');
  return text;
}

// Gives two hex digits for each cell, the form that Attributes returns: 0x1F and a count of 2 give
// "1F1F". The third char of the buffer holds the terminating zero.
std::string AttributeRun(std::uint8_t attribute, int count) {
  char digits[3];
  std::snprintf(digits, sizeof digits, "%02X", attribute);
  std::string run;
  for (int i = 0; i < count; ++i) run += digits;
  return run;
}

class HelpScreensTest : public EditorTest {
 protected:
  void StartCase() override { StartEditor(); }
  void SetUp() override {
    EditorTest::SetUp();
    editor_commands_page = GoldenRows("help_editor_commands.txt");
    configure_help_page = GoldenRows("help_configure.txt");
  }

  // Runs the menu on the scripted keys; true when it returned, false when it
  // was still waiting for a key when the script ran out.
  bool RunHelp() {
    // The exception passes through HelpMenu before its ClosePopup and list redraw, so after false
    // the menu or page is still on screen to be checked.
    try {
      HelpMenu();
      return true;
    } catch (const ScriptExhausted&) {
      return false;
    }
  }

  // Checks a double-line page: frame in yellow on blue, every text cell
  // white on blue, each text row holding its line padded to the width.
  void ExpectPage(const PopupBox& box, const std::vector<std::string>& lines) {
    const int width = box.right - box.left + 1;
    EXPECT_EQ(Row(box.top - 1, box.left - 1, box.right + 1), "\xC9" + Repeat(0xCD, width) + "\xBB");
    EXPECT_EQ(Row(box.bottom + 1, box.left - 1, box.right + 1),
              "\xC8" + Repeat(0xCD, width) + "\xBC");
    // The loop covers the window's full height, not just the given lines, so rows past the text
    // must be blank and in the page's colours too.
    for (int row = box.top; row <= box.bottom; ++row) {
      auto index = static_cast<std::size_t>(row - box.top);
      std::string text = index < lines.size() ? lines[index] : "";
      SCOPED_TRACE("page row " + std::to_string(row));
      EXPECT_EQ(Row(row, box.left - 1, box.right + 1), "\xBA" + Padded(text, width) + "\xBA");
      EXPECT_EQ(Attributes(row, box.left - 1, box.right + 1),
                AttributeRun(0x1E, 1) + AttributeRun(0x1F, width) + AttributeRun(0x1E, 1));
    }
  }

  // The two pages as the user reads them, from the golden files.
  std::vector<std::string> editor_commands_page, configure_help_page;
};

TEST_F(HelpScreensTest, MenuStandsOverTheTopLeftCornerInItsColours) {
  ASSERT_FALSE(RunHelp());
  EXPECT_EQ(Row(1, 1, 27), "\xDA" + Repeat(0xC4, 25) + "\xBF");
  EXPECT_EQ(Row(7, 1, 27), "\xC0" + Repeat(0xC4, 25) + "\xD9");
  EXPECT_EQ(Attributes(1, 1, 27), AttributeRun(0x14, 27));
  const std::string rows[] = {
      "   <-Configure Help->",    "-  Editor Commands    -", "-  Configure Commands -", "",
      "[E],[C], or [Q]uit help.",
  };
  for (int i = 0; i < 5; ++i) {
    SCOPED_TRACE("menu row " + std::to_string(i + 1));
    EXPECT_EQ(Row(2 + i, 1, 27), "\xB3" + Padded(rows[i], 25) + "\xB3");
  }
  EXPECT_EQ(Attributes(2, 2, 26), AttributeRun(0x13, 21) + AttributeRun(0x17, 4))
      << "the title is cyan on blue";
  EXPECT_EQ(Attributes(3, 2, 26), AttributeRun(0x17, 25));
  // Brackets yellow, key letters white, the rest light grey, all on blue.
  const std::string y = "1E", w = "1F", g = "17";
  EXPECT_EQ(Attributes(6, 2, 26),
            y + w + y + g + y + w + y + g + g + g + g + g + y + w + y + AttributeRun(0x17, 10));
  EXPECT_EQ(console.cursor_x, 26);
  EXPECT_EQ(console.cursor_y, 6);
  EXPECT_EQ(popups.PopupLevel, 1);
}

TEST_F(HelpScreensTest, EditorCommandsPageShowsItsNineLines) {
  display.Key('E');
  ASSERT_FALSE(RunHelp());
  EXPECT_EQ(popups.PopupLevel, 2);
  ExpectPage(kEditorPageBox, editor_commands_page);
}

TEST_F(HelpScreensTest, ConfigureHelpPageShowsItsSixteenLines) {
  display.Key('C');
  ASSERT_FALSE(RunHelp());
  EXPECT_EQ(popups.PopupLevel, 2);
  ExpectPage(kConfigurePageBox, configure_help_page);
}

// Which state help is in after a script: left, waiting on the menu, or
// waiting on one of the pages.
enum class Outcome { kLeft, kMenu, kEditorPage, kConfigurePage };

// The keys are given as strokes, so that an extended key stands as one entry although help reads
// it as two codes.
struct KeyCase {
  const char* name;
  std::vector<KeyStroke> keys;
  Outcome outcome;
};

// Lower case makes these cases pass through UpperCaseKey as well.
const KeyStroke kLowerE = KeyStroke::Char('e'), kLowerC = KeyStroke::Char('c');

// A page waits for one code only. An arrow or PgDn therefore closes it with its leading 0, and the
// scan code is left for the menu: Up gives 72, "H", which is ignored, while PgDn gives 81, "Q",
// which leaves help.
const KeyCase kKeyCases[] = {
    {"Q leaves", {KeyStroke::Char('Q')}, Outcome::kLeft},
    {"q leaves", {KeyStroke::Char('q')}, Outcome::kLeft},
    {"Esc leaves like Q", {KeyStroke::Char(kKeyEsc)}, Outcome::kLeft},
    {"e opens the editor page", {kLowerE}, Outcome::kEditorPage},
    {"c opens the configure page", {kLowerC}, Outcome::kConfigurePage},
    {"other keys are ignored",
     {KeyStroke::Char('x'), KeyStroke::Char('1'), KeyStroke::Char(kKeyEnter), KeyStroke::Char(' ')},
     Outcome::kMenu},
    {"an unused function key is ignored", {KeyStroke::Extended(scan::kF1)}, Outcome::kMenu},
    {"F9 gives C and opens the configure page",
     {KeyStroke::Extended(scan::kF9)},
     Outcome::kConfigurePage},
    {"PgDn gives Q and leaves", {KeyStroke::Extended(scan::kPgDn)}, Outcome::kLeft},
    {"Esc on a page returns to the menu", {kLowerE, KeyStroke::Char(kKeyEsc)}, Outcome::kMenu},
    {"Enter on a page returns to the menu", {kLowerC, KeyStroke::Char(kKeyEnter)}, Outcome::kMenu},
    {"a page closed by an arrow: its scan code is ignored on the menu",
     {kLowerE, KeyStroke::Extended(scan::kUp)},
     Outcome::kMenu},
    {"a page closed by PgDn: its scan code then leaves help",
     {kLowerC, KeyStroke::Extended(scan::kPgDn)},
     Outcome::kLeft},
    {"pages open in turn", {kLowerE, KeyStroke::Char('x'), kLowerC}, Outcome::kConfigurePage},
    {"pages open again and again",
     {kLowerE, KeyStroke::Char('x'), kLowerC, KeyStroke::Char('x'), kLowerE},
     Outcome::kEditorPage},
};

TEST_F(HelpScreensTest, KeysOnTheMenuAndThePages) {
  for (const KeyCase& c : kKeyCases) {
    SCOPED_TRACE(c.name);
    Restart();
    Script(display, c.keys);
    bool left = RunHelp();
    EXPECT_EQ(left, c.outcome == Outcome::kLeft);
    EXPECT_EQ(display.KeysLeft(), 0u);
    switch (c.outcome) {
      case Outcome::kLeft:
        EXPECT_EQ(popups.PopupLevel, 0);
        break;
      case Outcome::kMenu:
        EXPECT_EQ(popups.PopupLevel, 1);
        break;
      case Outcome::kEditorPage:
        EXPECT_EQ(popups.PopupLevel, 2);
        EXPECT_EQ(Row(6, 23, 74), Padded(editor_commands_page[0], 52));
        break;
      case Outcome::kConfigurePage:
        EXPECT_EQ(popups.PopupLevel, 2);
        EXPECT_EQ(Row(6, 7, 74), Padded(configure_help_page[0], 68));
        break;
    }
  }
}

TEST_F(HelpScreensTest, MenuComesBackUnchangedAfterEachPage) {
  ASSERT_FALSE(RunHelp());
  const ScreenImage fresh_menu = console.ScreenBuffer;
  const int cursor_x = console.cursor_x, cursor_y = console.cursor_y;

  Restart();
  display.Type("exc").Key(kKeyEsc).Type("e").Key(kKeyEnter);
  ASSERT_FALSE(RunHelp());
  EXPECT_EQ(popups.PopupLevel, 1);
  EXPECT_TRUE(console.ScreenBuffer == fresh_menu);
  EXPECT_EQ(console.cursor_x, cursor_x);
  EXPECT_EQ(console.cursor_y, cursor_y);
  // The menu's window and colours are current again for the next page.
  EXPECT_EQ(console.WindowLeft, 2);
  EXPECT_EQ(console.WindowBottom, 6);
  EXPECT_EQ(console.text_attribute, 0x17);
}

TEST_F(HelpScreensTest, LeavingHelpChangesNothingAndRedrawsTheList) {
  editor.SettingValues[1] = "Host";
  editor.SettingValues[4] = "ATDT";
  editor.CurrentSetting = 4;
  editor.Modified = true;
  BuildLines();
  DrawSettingsList();
  const ScreenImage before = console.ScreenBuffer;
  const EditorState state_before = editor;

  display.Type("excxQ");
  ASSERT_TRUE(RunHelp());
  EXPECT_TRUE(console.ScreenBuffer == before);
  EXPECT_EQ(editor.CurrentSetting, 4);
  EXPECT_TRUE(editor.Modified);
  for (int k = 1; k <= kSettingCount; ++k) {
    EXPECT_EQ(editor.SettingValues[k], state_before.SettingValues[k]) << "setting " << k;
  }
  EXPECT_EQ(editor.LastKey, 'Q');
  // DrawSettingsList leaves the list window current with the cursor on the bar.
  EXPECT_EQ(console.WindowTop, 9);
  EXPECT_EQ(console.cursor_y, 14);

  Restart();
  display.Key(kKeyEsc);
  ASSERT_TRUE(RunHelp());
  EXPECT_FALSE(editor.Modified) << "help never sets Modified";
}

}  // namespace
