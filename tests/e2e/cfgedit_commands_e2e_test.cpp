// The editor's load, listing, clear, change-directory and help commands in a
// real terminal, driven through tmux.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "cfgedit_e2e_support.h"

namespace {

namespace fs = std::filesystem;

// Drives the editor through its file and help commands by sending keys to a tmux session and
// reading the screen back. The fixture fills the scratch directory first; each test then starts a
// session, works through the prompts and ends with Quit, which also checks the exit status. Keys
// go to a program running on its own, so a test waits for a prompt's text before answering it.
// Where it looks at single rows or for text that should be gone, it mostly lets the screen settle
// first.
class CfgeditCommandsTest : public CfgeditSessionTest {
 protected:
  void SetUp() override {
    CfgeditSessionTest::SetUp();
    // A skip or fatal failure in the base SetUp returns from that function alone, so it has to be
    // checked here before any files are made.
    if (IsSkipped() || HasFatalFailure()) return;
    fs::copy_file(fs::path(CFGEDIT_TESTDATA) / "commands" / "TEST.cfg", directory_ / "TEST.cfg");
    fs::create_directory(directory_ / "six");
    // Created out of alphabetical order, so that a sorted listing cannot come merely from the
    // order of creation.
    for (const char* name : {"f.cfg", "a.cfg", "c.cfg", "e.cfg", "b.cfg", "d.cfg"}) {
      std::ofstream(directory_ / "six" / name).put('\n');
    }
    fs::create_directory(directory_ / "sub");
    // This name exists in sub alone, so seeing it in a listing proves which directory was listed.
    std::ofstream(directory_ / "sub" / "inside.cfg").put('\n');
  }
  // Quits, answering the save question with "N" when it comes.
  void Quit(bool expect_question) {
    // When no question is expected but one appears, the editor keeps waiting for an answer and the
    // wait for its exit fails. A failed assertion leaves just this helper, which is why the tests
    // call it as their last step.
    session_->SendKeys({"F10"});
    if (expect_question) {
      ASSERT_TRUE(session_->WaitForText("Save Latest Changes")) << session_->Text();
      session_->SendText("n");
    }
    ASSERT_TRUE(session_->WaitForExit()) << session_->Text();
    EXPECT_EQ(session_->ExitStatus(), 0);
  }
};

TEST_F(CfgeditCommandsTest, StartsWithTheNamedConfiguration) {
  // The file on disk is TEST.cfg, so the name must be found despite its different case, and the
  // second argument must not get in the way.
  TmuxSession& session = Start({"test.CFG", "ignored"});
  ASSERT_TRUE(session.WaitForText("AT&F&C1&D2")) << session.Text();
  session.WaitUntilSettled();
  EXPECT_NE(Line(14).find("Connection Type    ="), std::string::npos);
  EXPECT_NE(Line(14).find("Host"), std::string::npos) << Line(14);
  EXPECT_NE(Line(16).find("S0=0"), std::string::npos) << Line(16);
  Quit(false);
}

TEST_F(CfgeditCommandsTest, MissingStartUpFileIsReported) {
  TmuxSession& session = Start({"MISSING"});
  ASSERT_TRUE(session.WaitForText("File not found.")) << session.Text();
  EXPECT_NE(Line(10).find("Press Any Key to Continue..."), std::string::npos);
  // The key dismisses the message, after which the editor carries on with its main screen instead
  // of ending.
  session.SendText("x");
  ASSERT_TRUE(session.WaitForText("Connection Type")) << session.Text();
  Quit(false);
}

TEST_F(CfgeditCommandsTest, F4ListsAsksAndLoadsAFile) {
  TmuxSession& session = Start();
  session.SendKeys({"F4"});
  ASSERT_TRUE(session.WaitForText("Continue[Y/N]")) << session.Text();
  EXPECT_NE(Line(5).find("Directory : *.cfg"), std::string::npos) << Line(5);
  EXPECT_NE(Line(8).find("TEST.cfg"), std::string::npos) << Line(8);
  EXPECT_NE(Line(19).find("Configure Filer Currently in Memory will Be erased..."),
            std::string::npos);
  // Loading replaces the settings in memory, so the file name is asked for only after this yes.
  session.SendText("y");
  ASSERT_TRUE(session.WaitForText("Enter FileName: ")) << session.Text();
  // Typed without an extension and in lower case, this still has to load TEST.cfg.
  session.SendText("test");
  session.SendKeys({"Enter"});
  ASSERT_TRUE(session.WaitForText("AT&F&C1&D2")) << session.Text();
  // The settings are redrawn after the pop-ups close, so the rows are read once the screen stands
  // still.
  session.WaitUntilSettled();
  EXPECT_NE(Line(14).find("Host"), std::string::npos) << Line(14);
  EXPECT_EQ(session.Text().find("Continue[Y/N]"), std::string::npos) << "both pop-ups closed";
  Quit(false);
}

TEST_F(CfgeditCommandsTest, F3ListsSixFilesFiveToARow) {
  TmuxSession& session = Start();
  session.SendKeys({"F3"});
  ASSERT_TRUE(session.WaitForText("Enter Path: ")) << session.Text();
  session.SendText("six");
  session.SendKeys({"Enter"});
  ASSERT_TRUE(session.WaitForText("Enter Search String,(ei: *.CFG): ")) << session.Text();
  // An empty answer takes the default pattern, which the heading then shows as six\*.* behind the
  // path.
  session.SendKeys({"Enter"});
  ASSERT_TRUE(session.WaitForText("Press Any Key...")) << session.Text();
  session.WaitUntilSettled();
  EXPECT_NE(Line(6).find("\u2551Directory : six\\*.* "), std::string::npos) << Line(6);
  // The frame character before a.cfg pins it to the first column. Five names fill this row, so
  // f.cfg goes to the next one.
  EXPECT_NE(
      Line(9).find("\u2551a.cfg        : b.cfg        : c.cfg        : d.cfg        : e.cfg  "),
      std::string::npos)
      << Line(9);
  EXPECT_NE(Line(10).find("f.cfg        "), std::string::npos) << Line(10);
  EXPECT_NE(Line(12).find("Press Any Key..."), std::string::npos) << Line(12);
  session.SendText("x");
  ASSERT_TRUE(session.WaitForText("Connection Type")) << session.Text();
  Quit(false);
}

TEST_F(CfgeditCommandsTest, F6ClearsAllSettings) {
  TmuxSession& session = Start({"TEST"});
  ASSERT_TRUE(session.WaitForText("AT&F&C1&D2")) << session.Text();
  session.SendKeys({"F6"});
  ASSERT_TRUE(session.WaitForText("Clear [L]ine or [A]ll lines?")) << session.Text();
  session.SendText("a");
  session.WaitUntilSettled();
  // One copy of the screen serves the three checks, so they judge the same moment.
  std::string text = session.Text();
  EXPECT_EQ(text.find("AT&F&C1&D2"), std::string::npos) << text;
  EXPECT_EQ(text.find("Host"), std::string::npos) << text;
  EXPECT_NE(text.find("DOODLIX"), std::string::npos) << "the header lines stay";
  // Clearing counts as an unsaved change, so the save question has to come.
  Quit(true);
}

TEST_F(CfgeditCommandsTest, F7ChangesDirectoryForF3) {
  TmuxSession& session = Start();
  session.SendKeys({"F7"});
  ASSERT_TRUE(session.WaitForText("Enter new Dir/Path")) << session.Text();
  session.SendText("sub");
  session.SendKeys({"Enter"});
  session.WaitUntilSettled();
  // The message can be ruled out only once the screen has settled; an earlier look might come
  // before it was drawn.
  EXPECT_EQ(session.Text().find("Invalid Path!"), std::string::npos) << session.Text();
  session.SendKeys({"F3"});
  ASSERT_TRUE(session.WaitForText("Enter Path: ")) << session.Text();
  // An empty path lists the current directory, which F7 has just made sub.
  session.SendKeys({"Enter"});
  ASSERT_TRUE(session.WaitForText("Press Any Key...")) << session.Text();
  EXPECT_NE(Line(9).find("inside.cfg"), std::string::npos) << session.Text();
  session.SendText("x");
  session.SendKeys({"F7"});
  ASSERT_TRUE(session.WaitForText("Enter new Dir/Path")) << session.Text();
  // No such directory is made in sub or beside it, so the change must fail with a message that a
  // key dismisses.
  session.SendText("nowhere");
  session.SendKeys({"Enter"});
  ASSERT_TRUE(session.WaitForText("Invalid Path!")) << session.Text();
  session.SendText("x");
  ASSERT_TRUE(session.WaitForText("Connection Type")) << session.Text();
  Quit(false);
}

TEST_F(CfgeditCommandsTest, F1ShowsBothPagesAndReturns) {
  TmuxSession& session = Start();
  session.WaitUntilSettled();
  // Kept as the reference for the comparison at the end, so it is taken while no help is open.
  const std::string before = session.Text();
  session.SendKeys({"F1"});
  ASSERT_TRUE(session.WaitForText("[E],[C], or [Q]uit help.")) << session.Text();
  EXPECT_NE(Line(2).find("   <-Configure Help->"), std::string::npos) << Line(2);
  // The menu's frame: PC red on PC blue, which are ANSI 1 and 4.
  TmuxSession::Cell corner = session.CellAt(1, 1);
  // The single-line corner at the top left cell shows that the menu's frame begins at the very
  // edge of the screen.
  EXPECT_EQ(corner.text, "\u250C");
  EXPECT_EQ(corner.foreground, 1);
  EXPECT_EQ(corner.background, 4);

  session.SendText("e");
  ASSERT_TRUE(session.WaitForText("<<< Editor Commands >>>")) << session.Text();
  EXPECT_NE(Line(14).find("F10 - QUIT, Terminates program and exits to DOS."), std::string::npos);
  // Esc on a page returns to the menu. A key sent right behind a lone Esc
  // would arrive as an Alt key, so the page must be gone first.
  session.SendKeys({"Escape"});
  session.WaitUntilSettled();
  EXPECT_EQ(session.Text().find("<<< Editor Commands >>>"), std::string::npos) << session.Text();
  EXPECT_NE(session.Text().find("[E],[C], or [Q]uit help."), std::string::npos);
  session.SendText("c");
  ASSERT_TRUE(session.WaitForText("<<< Configure Help >>>")) << session.Text();
  EXPECT_NE(Line(21).find("  Sound On/Off       - Determines if BEEPing will be present."),
            std::string::npos)
      << Line(21);
  // Enter leaves the page for the menu and q leaves the menu. Enter does not begin a key sequence
  // as Esc does, so q can follow it without a wait.
  session.SendKeys({"Enter"});
  session.SendText("q");
  session.WaitUntilSettled();
  EXPECT_EQ(session.Text(), before) << "help leaves the screen as it found it";
  Quit(false);
}

}  // namespace
