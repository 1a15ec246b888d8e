// The editor with the mouse in a real terminal (tmux): raw SGR and X10
// reports as terminals send them, and the mouse mode the editor asks of the
// terminal, read from the pane's flags.
#include <gtest/gtest.h>
#include <signal.h>
#include <unistd.h>

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "cfgedit_e2e_support.h"

namespace {

namespace fs = std::filesystem;

using Bytes = std::vector<std::uint8_t>;

// A press and release of the first button in the SGR form (1006).
Bytes SgrClick(int column, int row) {
  const std::string at = std::to_string(column) + ";" + std::to_string(row);
  const std::string text = "\x1b[<0;" + at + "M\x1b[<0;" + at + "m";
  return Bytes(text.begin(), text.end());
}

Bytes SgrWheelDown(int column, int row) {
  const std::string text = "\x1b[<65;" + std::to_string(column) + ";" + std::to_string(row) + "M";
  return Bytes(text.begin(), text.end());
}

// A press and release in the X10 form: each number a byte, 32 + its value.
Bytes X10Click(int column, int row) {
  const auto at = [](int n) { return static_cast<std::uint8_t>(32 + n); };
  return {0x1b, '[', 'M', at(0), at(column), at(row), 0x1b, '[', 'M', at(3), at(column), at(row)};
}

class CfgeditMouseTest : public CfgeditSessionTest {
 protected:
  // The screen column (1-based) of the first cell whose glyph is `glyph`
  // after `after` on the row, or 0.
  int ColumnOf(int row, const std::string& after, const std::string& glyph) {
    const auto cells = session_->Cells();
    const auto& line = cells.at(static_cast<std::size_t>(row - 1));
    std::string text;
    for (std::size_t i = 0; i < line.size(); ++i) {
      text += line[i].text;
      if (text.size() >= after.size() && text.rfind(after) != std::string::npos &&
          line[i].text == glyph)
        return static_cast<int>(i) + 1;
    }
    return 0;
  }
  bool MouseModeOn() { return session_->Query("#{mouse_any_flag}") == "1"; }
  bool WaitForMouseMode(bool on) {
    for (int tries = 0; tries < 200; ++tries) {
      if (MouseModeOn() == on) return true;
      usleep(10000);
    }
    return false;
  }
};

TEST_F(CfgeditMouseTest, TheWheelAndAClickOnARowScrollAsTheKeysDo) {
  Start();
  Keys({"Down", "Down", "Down", "Down", "Down"});
  const std::string five_down = List();
  Keys({"Up", "Up", "Up", "Up", "Up"});
  Send(SgrWheelDown(40, 10));
  Send(SgrWheelDown(40, 3));
  Send(X10Click(30, 17));  // three rows below the bar
  EXPECT_EQ(List(), five_down);
}

TEST_F(CfgeditMouseTest, ClickOnF10QuitThenOnNAtTheSaveQuestion) {
  Start();
  Keys({"F2", "h"});  // a change, so that quitting asks
  const int quit = ColumnOf(24, "F10-Qui", "t");
  ASSERT_NE(quit, 0) << session_->Text();
  Send(SgrClick(quit, 24));
  ASSERT_TRUE(session_->WaitForText("Save Latest Changes [Y/N]?")) << session_->Text();
  int question_row = 1;
  while (question_row < 25 && Line(question_row).find("[Y/N]?") == std::string::npos)
    ++question_row;
  const int no = ColumnOf(question_row, "[Y/", "N");
  ASSERT_NE(no, 0) << session_->Text();
  Send(X10Click(no, question_row));
  ASSERT_TRUE(session_->WaitForExit()) << session_->Text();
  EXPECT_EQ(session_->ExitStatus(), 0);
  EXPECT_TRUE(fs::is_empty(directory_)) << "N saves nothing";
  EXPECT_FALSE(MouseModeOn()) << "the mouse mode ends with the editor";
}

TEST_F(CfgeditMouseTest, TheMouseModeLastsOnlyWhileTheEditorHoldsTheScreen) {
  Start();
  EXPECT_TRUE(MouseModeOn());
  EXPECT_EQ(session_->Query("#{mouse_sgr_flag}"), "1");
  const int editor = session_->ProgramProcess();
  ASSERT_NE(editor, 0);
  ASSERT_EQ(kill(editor, SIGTSTP), 0);
  EXPECT_TRUE(WaitForMouseMode(false)) << "off while the editor is stopped";
  ASSERT_EQ(kill(editor, SIGCONT), 0);
  EXPECT_TRUE(WaitForMouseMode(true)) << "on again when it continues";
  session_->SendKeys({"F10"});
  ASSERT_TRUE(session_->WaitForExit()) << session_->Text();
  EXPECT_FALSE(MouseModeOn());
}

TEST_F(CfgeditMouseTest, NoMouseLeavesTheMouseToTheTerminal) {
  TmuxSession::Options options;
  options.environment = {{"NO_MOUSE", "1"}};
  Start({}, options);
  EXPECT_FALSE(MouseModeOn());
  EXPECT_EQ(session_->Query("#{mouse_sgr_flag}"), "0");
  // Reports that come all the same (a mode another program left on) are
  // read whole and do nothing.
  const std::string screen = session_->Text();
  Send(SgrWheelDown(40, 10));
  Send(X10Click(30, 17));
  Send(SgrClick(6, 24));  // on F1-Help in the key line
  EXPECT_EQ(session_->Text(), screen);
  session_->SendKeys({"F10"});
  ASSERT_TRUE(session_->WaitForExit()) << session_->Text();
}

}  // namespace
