// cfgedit from start to quit in a real terminal, driven through tmux: the
// main screen and its colours, scrolling, one edit of each kind, saving,
// quitting, the closing lines, the exit status and the bytes of the file.
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "cfgedit_e2e_support.h"
#include "colour_map.h"
#include "host_files.h"

namespace {

namespace fs = std::filesystem;

class CfgeditE2eTest : public CfgeditSessionTest {
 protected:
  void ExpectColours(int column, int row, int pc_foreground, int pc_background) {
    const TmuxSession::Cell cell = session_->CellAt(column, row);
    EXPECT_EQ(cell.foreground, AnsiColour(pc_foreground)) << "cell " << column << "," << row;
    EXPECT_EQ(cell.background, AnsiColour(pc_background)) << "cell " << column << "," << row;
  }
  // The bar's text from the label's end to the value's end (columns 2-66).
  std::string Bar() { return Line(14).substr(std::string_view("║").size(), 65); }
};

std::string Contains(const std::string& haystack, const std::string& needle) {
  return haystack.find(needle) != std::string::npos ? needle : haystack;
}

TEST_F(CfgeditE2eTest, MainScreenTextAndColours) {
  Start();
  EXPECT_EQ(
      Line(1), "┌" + [] {
        std::string s;
        for (int i = 0; i < 78; ++i) s += "─";
        return s;
      }() + "┐");
  EXPECT_EQ(Contains(Line(2), "│05/05/88"), "│05/05/88");
  EXPECT_EQ(Contains(Line(2), "Doodlix"), "Doodlix");
  EXPECT_EQ(Contains(Line(2), "V1.00 │"), "V1.00 │");
  EXPECT_EQ(Contains(Line(4), "Configure Editor"), "Configure Editor");
  EXPECT_EQ(Contains(Line(8), "║                                 E D I T O R"),
            "║                                 E D I T O R");
  EXPECT_EQ(Contains(Line(12), "Program Name    =                   DOODLIX"),
            "Program Name    =                   DOODLIX");
  EXPECT_EQ(Contains(Line(14), "Connection Type    ="), "Connection Type    =");
  EXPECT_EQ(
      Contains(Line(24),
               "║  F1-Help / F2-Edit / F3-Directory / F4-Load / F5-Save / F6-Clear / F10-Quit  ║"),
      "║  F1-Help / F2-Edit / F3-Directory / F4-Load / F5-Save / F6-Clear / F10-Quit  ║");
  ExpectColours(37, 2, 7, 0);    // Doodlix
  ExpectColours(33, 4, 9, 0);    // Configure Editor, light blue
  ExpectColours(35, 8, 4, 3);    // E of the title, red on cyan
  ExpectColours(36, 8, 5, 3);    // the blank after it, magenta on cyan
  ExpectColours(10, 14, 14, 3);  // the highlight bar, yellow on cyan
  ExpectColours(10, 24, 14, 2);  // the key line, yellow on green
  EXPECT_FALSE(session_->CursorNow().visible) << "the loop waits with the cursor hidden";
  EXPECT_TRUE(session_->AlternateScreen());
  session_->SendKeys({"Escape"});
  ASSERT_TRUE(session_->WaitForExit()) << session_->Text();
  EXPECT_EQ(session_->ExitStatus(), 0);
}

// NO_COLOR: the screen carries no colours, yet the highlight bar, the key
// line and the title band stay visible in reverse; the list itself is plain.
TEST_F(CfgeditE2eTest, WithoutColoursTheBarStandsOutInReverse) {
  TmuxSession::Options options;
  options.environment = {{"NO_COLOR", "1"}};
  Start({}, options);
  struct Case {
    int column, row;
    bool reverse;
    const char* what;
  } cases[] = {
      {10, 14, true, "the highlight bar"}, {10, 24, true, "the key line"},
      {20, 8, true, "the title band"},     {10, 12, false, "a line of the list"},
      {40, 2, false, "the product name"},
  };
  for (const Case& c : cases) {
    const TmuxSession::Cell cell = session_->CellAt(c.column, c.row);
    EXPECT_EQ(cell.reverse, c.reverse) << c.what;
    EXPECT_EQ(cell.foreground, -1) << c.what << ": no colour";
    EXPECT_EQ(cell.background, -1) << c.what << ": no colour";
  }
  session_->SendKeys({"Escape"});
  ASSERT_TRUE(session_->WaitForExit()) << session_->Text();
  EXPECT_EQ(session_->ExitStatus(), 0);
}

TEST_F(CfgeditE2eTest, ADumbTerminalGetsOneLineAndExitStatusOne) {
  TmuxSession::Options options;
  options.term = "dumb";
  options.working_directory = directory_.string();
  session_ = std::make_unique<TmuxSession>(std::vector<std::string>{CFGEDIT_BINARY}, options);
  ASSERT_TRUE(session_->Started()) << session_->Error();
  ASSERT_TRUE(session_->WaitForExit()) << session_->Text();
  EXPECT_EQ(session_->ExitStatus(), 1);
  EXPECT_TRUE(session_->WaitForText("cfgedit: the terminal \"dumb\" cannot place the cursor"))
      << session_->Text();
  EXPECT_EQ(session_->Text().find("F10-Quit"), std::string::npos) << "no screen is drawn";
  EXPECT_FALSE(session_->AlternateScreen());
}

TEST_F(CfgeditE2eTest, ScrollEditSaveAndQuit) {
  Start();
  for (int i = 0; i < 14; ++i) session_->SendKeys({"Down"});
  session_->WaitUntilSettled();
  EXPECT_EQ(Contains(Bar(), "Sound On/Off    ="), "Sound On/Off    =");
  EXPECT_EQ(Contains(Line(15), "║                                      =    "),
            "║                                      =    ");
  for (int i = 0; i < 14; ++i) session_->SendKeys({"Up"});
  session_->WaitUntilSettled();
  EXPECT_EQ(Contains(Bar(), "Connection Type    ="), "Connection Type    =");

  // A choice: the connection type.
  Keys({"F2"});
  EXPECT_EQ(Contains(Line(23), "Press [D]irect, [H]ost, [A]lone, or [C]aller."),
            "Press [D]irect, [H]ost, [A]lone, or [C]aller.");
  ExpectColours(24, 23, 14, 7);  // a bracket, yellow on light grey
  ExpectColours(25, 23, 1, 7);   // the key letter D, blue
  Keys({"h"});
  EXPECT_EQ(Bar().substr(40), std::string(21, ' ') + "Host");

  // Free text: the first half of the modem initialisation string.
  Keys({"Down", "F2"});
  session_->SendText("AT&F&C1");
  session_->WaitUntilSettled();
  EXPECT_EQ(Contains(Line(14), "AT&F&C1"), "AT&F&C1");
  ExpectColours(47, 14, 15, 3);  // typed white on cyan
  Keys({"Enter"});
  EXPECT_EQ(Bar().substr(40), std::string(18, ' ') + "AT&F&C1");

  // A translation character: Ctrl+A, shown as its PC glyph.
  for (int i = 0; i < 9; ++i) session_->SendKeys({"Down"});
  Keys({"F2"});
  EXPECT_EQ(Contains(Line(23), "Enter a character..."), "Enter a character...");
  Keys({"C-a"});
  EXPECT_EQ(Contains(Line(14), "PAUSE Xlat Char    ="), "PAUSE Xlat Char    =");
  EXPECT_EQ(session_->CellAt(66, 14).text, "☺");

  // Save under a name with an extension: the warning, then the file.
  Keys({"F5"});
  EXPECT_EQ(Contains(Line(12), "<---- Save Configure File ---->"),
            "<---- Save Configure File ---->");
  session_->SendText("E2E.TXT");
  session_->SendKeys({"Enter"});
  ASSERT_TRUE(session_->WaitForText("<<PLEASE Don't Specify an extension>>")) << session_->Text();
  session_->WaitUntilSettled(400, 5000);

  session_->SendKeys({"F10"});
  ASSERT_TRUE(session_->WaitForExit(5000)) << session_->Text();
  EXPECT_EQ(session_->ExitStatus(), 0);
  EXPECT_FALSE(session_->AlternateScreen());
  const std::string text = session_->Text();
  EXPECT_EQ(Contains(text, "Updated Files:\n     E2E : "), "Updated Files:\n     E2E : ");
  EXPECT_EQ(Contains(text, "<< Configure Editor Done >>, Now RUN \"Doodlix\"!"),
            "<< Configure Editor Done >>, Now RUN \"Doodlix\"!");

  const std::string bytes = ReadWholeFile(directory_ / "E2E.cfg");
  EXPECT_EQ(bytes,
            "DOODLIX\r\n1.0\r\nH\r\nAT&F&C1\r\n \r\n \r\n \r\n \r\n \r\n \r\n \r\n \r\n\x01\r\n "
            "\r\n \r\n \r\n0\r\n");
}

TEST_F(CfgeditE2eTest, UnsavedChangesAskBeforeQuitting) {
  Start();
  Keys({"F2", "a"});
  Keys({"Escape"});
  ASSERT_TRUE(session_->WaitForText("Save Latest Changes [Y/N]?")) << session_->Text();
  Keys({"x"});
  EXPECT_EQ(session_->Text().find("Save Latest Changes"), std::string::npos) << "back in the loop";
  Keys({"F10"});
  ASSERT_TRUE(session_->WaitForText("Save Latest Changes [Y/N]?")) << session_->Text();
  session_->SendKeys({"n"});
  ASSERT_TRUE(session_->WaitForExit()) << session_->Text();
  EXPECT_EQ(session_->ExitStatus(), 0);
  EXPECT_EQ(session_->Text().find("Updated Files:"), std::string::npos);
  EXPECT_TRUE(fs::is_empty(directory_));
}

// --help and --version answer on standard output without a terminal: the
// usage ends by naming the manual, the version is one line.
TEST(CfgeditCommandLine, HelpAndVersion) {
  struct Case {
    const char* argument;
    const char* starts_with;
    const char* ends_with;
  };
  for (const Case c : {Case{"--help", "Usage: cfgedit", "\nThe manual: man cfgedit\n"},
                       Case{"--version", "cfgedit " CFGEDIT_VERSION "\n", "\n"}}) {
    const std::string command = std::string(CFGEDIT_BINARY) + " " + c.argument + " </dev/null 2>&1";
    FILE* pipe = popen(command.c_str(), "r");
    ASSERT_NE(pipe, nullptr);
    std::string output;
    char buffer[256];
    while (std::fgets(buffer, sizeof buffer, pipe) != nullptr) output += buffer;
    const int status = pclose(pipe);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << c.argument << ": " << status;
    EXPECT_EQ(output.rfind(c.starts_with, 0), 0u) << output;
    EXPECT_TRUE(output.ends_with(c.ends_with)) << output;
  }
}

}  // namespace
