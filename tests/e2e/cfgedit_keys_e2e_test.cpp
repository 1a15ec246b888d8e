// The editor in a real terminal (tmux) given the sequences terminals send
// for keys with modifiers, mouse reports and control strings: each is one PC
// key or nothing, whatever TERM says, so none of them answers a question,
// types into a field or quits.
#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

#include "cfgedit_e2e_support.h"
#include "host_files.h"

namespace {

namespace fs = std::filesystem;

using Bytes = std::vector<std::uint8_t>;

Bytes Sequence(std::string_view text) { return Bytes(text.begin(), text.end()); }

const Bytes kShiftUp = Sequence("\x1b[1;2A");
const Bytes kShiftF1 = Sequence("\x1b[1;2P");
const Bytes kCtrlHome = Sequence("\x1b[1;5H");
const Bytes kShiftRight = Sequence("\x1b[1;2C");
const Bytes kAltLeft = Sequence("\x1b[1;3D");
const Bytes kRxvtCtrlUp = Sequence("\x1bOa");
const Bytes kX10MouseReport = Sequence("\x1b[M !!");
const Bytes kOscColourReply = Sequence("\x1b]11;rgb:0000/0000/0000\x07");

class CfgeditKeysTest : public CfgeditSessionTest {
 protected:
  void SetUp() override {
    CfgeditSessionTest::SetUp();
    if (IsSkipped() || HasFatalFailure()) return;
    fs::copy_file(fs::path(CFGEDIT_TESTDATA) / "commands" / "TEST.cfg", directory_ / "TEST.cfg");
    original_ = ReadWholeFile(directory_ / "TEST.cfg");
  }
  TmuxSession& StartWith(const std::string& term, std::vector<std::string> arguments = {}) {
    TmuxSession::Options options;
    options.term = term;
    return Start(std::move(arguments), options);
  }
  // The highlight bar's value columns.
  std::string BarValue() { return Line(14).substr(std::string_view("║").size() + 40, 25); }
  void ExpectStillRunning() {
    EXPECT_FALSE(session_->Exited()) << session_->Text();
    EXPECT_NE(session_->Text().find("F10-Quit"), std::string::npos) << session_->Text();
  }

  std::string original_;
};

// TERM=screen names no Shift+Up; its "A" once answered All and cleared every setting.
TEST_F(CfgeditKeysTest, ShiftUpAtTheClearQuestionClearsNothing) {
  StartWith("screen", {"TEST"});
  const std::string before = List();
  Keys({"F6"});
  ASSERT_TRUE(session_->WaitForText("Clear [L]ine or [A]ll lines?")) << session_->Text();
  Send(kShiftUp);
  EXPECT_NE(session_->Text().find("Clear [L]ine or [A]ll lines?"), std::string::npos)
      << "the question still waits:\n"
      << session_->Text();
  Keys({"Escape"});
  EXPECT_EQ(List(), before);
  ExpectStillRunning();
}

// Shift+Up is Up, whose left-over scan code 72 is "H" (Host), as on the PC;
// never the stray "A" (Alone).
TEST_F(CfgeditKeysTest, ShiftUpAtTheConnectionTypeQuestionIsUp) {
  StartWith("screen");
  Keys({"F2"});
  ASSERT_TRUE(session_->WaitForText("Press [D]irect, [H]ost, [A]lone, or [C]aller."));
  Send(kShiftUp);
  EXPECT_EQ(BarValue(), std::string(21, ' ') + "Host");
}

// Keys with modifiers, an rxvt key, a mouse report and a colour reply in a
// free-text field type nothing, so saving writes the file as it was.
TEST_F(CfgeditKeysTest, SequencesInAFreeTextFieldTypeNothing) {
  StartWith("screen", {"TEST"});
  Keys({"Down"});
  const std::string value = BarValue();
  Keys({"F2"});
  for (const Bytes& bytes :
       {kShiftF1, kCtrlHome, kShiftRight, kAltLeft, kRxvtCtrlUp, kX10MouseReport, kOscColourReply})
    Send(bytes);
  session_->SendText("AT&F&C1&D2");
  Keys({"Enter"});
  EXPECT_EQ(BarValue(), value);
  Keys({"F5"});
  ASSERT_TRUE(session_->WaitForText("Save Configure File")) << session_->Text();
  Keys({"Enter"});
  ASSERT_TRUE(session_->WaitForText("CONTINUE [Y/N]?")) << session_->Text();
  Keys({"y"});
  session_->WaitUntilSettled(400, 5000);
  EXPECT_EQ(ReadWholeFile(directory_ / "TEST.cfg"), original_);
  ExpectStillRunning();
}

// An OSC string (a colour reply, a pasted sequence) once read as Alt+] and
// quit the editor.
TEST_F(CfgeditKeysTest, AControlStringInTheCommandLoopIsNoKey) {
  StartWith("xterm-256color");
  const std::string before = session_->Text();
  Send(kOscColourReply);
  Send(Sequence("\x1bP1$r0m\x1b\\"));
  EXPECT_EQ(session_->Text(), before);
  ExpectStillRunning();
}

// Inside tmux under TERM=xterm-256color, Home and End come as tmux sends
// them (CSI 1 ~, CSI 4 ~), which that terminfo entry does not name.
TEST_F(CfgeditKeysTest, HomeAndEndUnderXtermInsideTmuxTypeNothing) {
  StartWith("xterm-256color");
  Keys({"Down", "F2"});
  session_->SendText("ab");
  Keys({"Home", "End"});
  session_->SendText("c");
  Keys({"Enter"});
  EXPECT_EQ(BarValue(), std::string(22, ' ') + "abc");
}

TEST_F(CfgeditKeysTest, ShiftDownAndShiftUpScrollAsDownAndUp) {
  StartWith("screen");
  Keys({"Down", "Down", "Down"});
  const std::string three_down = List();
  Keys({"Up", "Up", "Up"});
  const std::string at_top = List();
  Keys({"S-Down", "S-Down", "S-Down"});
  EXPECT_EQ(List(), three_down);
  Keys({"S-Up", "S-Up", "S-Up"});
  EXPECT_EQ(List(), at_top);
}

}  // namespace
