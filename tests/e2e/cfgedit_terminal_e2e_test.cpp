// The editor and the terminal around it, in tmux: pastes, the modes the
// editor asks of the terminal and gives back on every way out, stops of
// every kind, a storm of resizes, long listings, and names that reach no
// ordinary file.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <map>
#include <regex>
#include <string>
#include <utility>
#include <vector>

#include "cfgedit_e2e_support.h"
#include "child_process.h"
#include "host_files.h"

namespace {

namespace fs = std::filesystem;

// The private modes (CSI ? n h / l) in what the program wrote, each with
// the last setting it was given: true set, false reset.
std::map<int, bool> LastModes(const std::string& output) {
  std::map<int, bool> modes;
  static const std::regex kMode("\x1b\\[\\?([0-9;]+)([hl])");
  for (std::sregex_iterator it(output.begin(), output.end(), kMode), end; it != end; ++it) {
    const std::string numbers = (*it)[1];
    for (std::size_t start = 0; start < numbers.size();) {
      const std::size_t stop = std::min(numbers.find(';', start), numbers.size());
      modes[std::stoi(numbers.substr(start, stop - start))] = (*it)[2] == "h";
      start = stop + 1;
    }
  }
  return modes;
}

// Every mode the program turned on is off again, but the visible cursor
// and autowrap, which it gives back on; xterm's meta mode was never on.
void ExpectModesGivenBack(const std::string& output, const std::string& when) {
  const std::map<int, bool> modes = LastModes(output);
  for (const auto& [mode, set] : modes) {
    const bool back_on = mode == 25 || mode == 7;
    EXPECT_EQ(set, back_on) << when << ": mode " << mode << " left " << (set ? "on" : "off");
  }
  for (const int asked : {1049, 2004, 1000, 1006}) {
    EXPECT_TRUE(modes.count(asked) == 1) << when << ": mode " << asked << " never asked for";
  }
  EXPECT_EQ(output.find("\x1b[?1034h"), std::string::npos) << when << ": meta mode turned on";
}

class CfgeditTerminalTest : public CfgeditSessionTest {
 protected:
  void SetUp() override {
    CfgeditSessionTest::SetUp();
    if (IsSkipped() || HasFatalFailure()) return;
    fs::copy_file(fs::path(CFGEDIT_TESTDATA) / "commands" / "TEST.cfg", directory_ / "TEST.cfg");
  }
  TmuxSession& StartRecorded(std::vector<std::string> arguments = {},
                             TmuxSession::Options options = {}) {
    options.record_output = true;
    return Start(std::move(arguments), options);
  }
  void ExpectRunning() {
    EXPECT_FALSE(session_->Exited()) << session_->Text();
    EXPECT_NE(session_->Text().find("F10-Quit"), std::string::npos) << session_->Text();
  }
  // The user's terminal as it was: normal screen, cursor shown, cooked modes.
  void ExpectGivenBack(const std::string& terminal_modes, const std::string& when) {
    EXPECT_FALSE(session_->AlternateScreen()) << when << ": left in the alternate screen";
    EXPECT_TRUE(session_->CursorNow().visible) << when << ": left with the cursor hidden";
    EXPECT_EQ(session_->Query("#{mouse_any_flag}#{mouse_standard_flag}#{mouse_sgr_flag}"), "000")
        << when << ": mouse reports left on";
    const std::string modes =
        " " + std::regex_replace(terminal_modes, std::regex("[\n;]"), " ") + " ";
    for (const char* mode : {" icanon ", " echo ", " isig "}) {
      EXPECT_NE(modes.find(mode), std::string::npos) << when << ": left without" << mode;
    }
  }
  bool WaitForAlternateScreen(bool on) { return session_->WaitForAlternateScreen(on); }
};

// The editor asks for bracketed paste: a paste at a question answers
// nothing (its "A" once cleared every setting), its Esc and Ctrl-C neither
// quit nor stop, and in a line entry its printable characters are typed.
TEST_F(CfgeditTerminalTest, APasteAnswersNothingAndIsTypedIntoALineEntry) {
  Start({"TEST"});
  const std::string list = List();
  Keys({"F6"});
  ASSERT_TRUE(session_->WaitForText("Clear [L]ine or [A]ll lines?")) << session_->Text();
  session_->Paste("All\x1b\x03l");
  session_->WaitUntilSettled();
  EXPECT_NE(session_->Text().find("Clear [L]ine or [A]ll lines?"), std::string::npos)
      << "the paste answered the question:\n"
      << session_->Text();
  Keys({"Escape"});
  EXPECT_EQ(List(), list) << "a setting was cleared";
  session_->Paste("\x1b\x03q");
  session_->WaitUntilSettled();
  ExpectRunning();
  // The first half of the modem initialisation string, free text of 20.
  Keys({"Down", "F2"});
  session_->Paste("ATZ\x03\x1b\r\n9");
  session_->WaitUntilSettled();
  ExpectRunning();
  Keys({"Enter"});
  EXPECT_NE(Line(14).find("ATZ9"), std::string::npos) << Line(14);
  Keys({"F10"});
  ASSERT_TRUE(session_->WaitForText("Save Latest Changes")) << session_->Text();
  session_->SendText("n");
  ASSERT_TRUE(session_->WaitForExit()) << session_->Text();
  EXPECT_EQ(session_->ExitStatus(), 0);
}

// Each way out gives every mode back: bracketed paste, the mouse, the
// alternate screen, the cursor shown (the main screen waits with it
// hidden); a stop gives them back and the continue asks for them again.
TEST_F(CfgeditTerminalTest, EveryWayOutGivesTheModesBack) {
  struct WayOut {
    const char* name;
    std::vector<std::string> keys;  // else a signal
    int signal_number;
    int status;
  };
  const WayOut ways[] = {
      {"F10", {"F10"}, 0, 0},
      {"Esc", {"Escape"}, 0, 0},
      {"Ctrl-C", {"C-c"}, 0, 255},
      {"SIGTERM", {}, SIGTERM, 128 + SIGTERM},
      {"SIGHUP", {}, SIGHUP, 128 + SIGHUP},
      {"a crash", {}, SIGSEGV, 128 + SIGSEGV},
  };
  for (const WayOut& way : ways) {
    StartRecorded();
    EXPECT_FALSE(session_->CursorNow().visible) << "the main screen waits with the cursor hidden";
    if (way.signal_number != 0) {
      ASSERT_EQ(kill(session_->ProgramProcess(), way.signal_number), 0) << way.name;
    } else {
      session_->SendKeys(way.keys);
    }
    ASSERT_TRUE(session_->WaitForExit()) << way.name << "\n" << session_->Text();
    EXPECT_EQ(session_->ExitStatus(), way.status) << way.name;
    ExpectGivenBack(session_->TerminalModesAfterExit(), way.name);
    ExpectModesGivenBack(session_->Output(), way.name);
  }
}

TEST_F(CfgeditTerminalTest, AStopGivesTheModesBackAndTheContinueAsksForThemAgain) {
  StartRecorded();
  const int editor = session_->ProgramProcess();
  ASSERT_EQ(kill(editor, SIGTSTP), 0);
  ASSERT_TRUE(WaitForAlternateScreen(false)) << session_->Text();
  EXPECT_EQ(SettledProcessState(editor), 'T');
  ExpectGivenBack(session_->TerminalModesNow(), "stopped");
  const std::string stopped = session_->Output();
  ExpectModesGivenBack(stopped, "stopped");
  ASSERT_EQ(kill(editor, SIGCONT), 0);
  ASSERT_TRUE(WaitForAlternateScreen(true)) << session_->Text();
  session_->WaitUntilSettled();
  const std::map<int, bool> again = LastModes(session_->Output().substr(stopped.size()));
  for (const int mode : {1049, 2004, 1000, 1006}) {
    EXPECT_TRUE(again.count(mode) == 1 && again.at(mode)) << "mode " << mode << " not asked again";
  }
  session_->SendKeys({"F10"});
  ASSERT_TRUE(session_->WaitForExit()) << session_->Text();
  ExpectModesGivenBack(session_->Output(), "after the continue");
}

// SIGTTIN and SIGTTOU (the terminal used from the background) give the
// terminal back before the editor stops, as SIGTSTP does; the continue
// takes it again and the screen comes back whole.
TEST_F(CfgeditTerminalTest, TtinAndTtouGiveTheTerminalBackAndTheContinueTakesItAgain) {
  Start({"TEST"});
  const std::string screen = session_->WaitUntilSettled();
  const int editor = session_->ProgramProcess();
  for (const int signal_number : {SIGTTIN, SIGTTOU}) {
    SCOPED_TRACE(signal_number);
    ASSERT_EQ(kill(editor, signal_number), 0);
    ASSERT_TRUE(WaitForAlternateScreen(false)) << "the terminal was not given back";
    EXPECT_EQ(SettledProcessState(editor), 'T');
    ExpectGivenBack(session_->TerminalModesNow(), "stopped");
    ASSERT_EQ(kill(editor, SIGCONT), 0);
    ASSERT_TRUE(WaitForAlternateScreen(true)) << "the terminal was not taken again";
    EXPECT_EQ(session_->WaitUntilSettled(), screen);
  }
  Keys({"Down"});
  EXPECT_NE(Line(14).find("Modem Initialization String"), std::string::npos)
      << "the first key after acts";
  Keys({"Escape"});
  ASSERT_TRUE(session_->WaitForExit()) << session_->Text();
}

// Under a shell's job control: stopped, then continued while the shell
// keeps the terminal (kill -CONT, or bg), the editor stops again, so the
// shell shows the job stopped; the shell's fg, which continues only a
// stopped job, then brings the screen back.
TEST_F(CfgeditTerminalTest, ContinuedInTheBackgroundItStopsAgainUntilFg) {
  TmuxSession::Options options;
  options.working_directory = directory_.string();
  options.environment = {{"PS1", "shell$ "}, {"HISTFILE", "/dev/null"}};
  session_ = std::make_unique<TmuxSession>(
      std::vector<std::string>{"bash", "--norc", "--noprofile", "-i"}, options);
  ASSERT_TRUE(session_->Started()) << session_->Error();
  ASSERT_TRUE(session_->WaitForText("shell$")) << session_->Text();
  session_->SendText(std::string("'") + CFGEDIT_BINARY + "' TEST");
  session_->SendKeys({"Enter"});
  ASSERT_TRUE(session_->WaitForText("F10-Quit")) << session_->Text();
  const std::string screen = session_->WaitUntilSettled();
  const std::string shell = std::to_string(session_->ProgramProcess());
  const int editor =
      std::atoi(ReadWholeFile("/proc/" + shell + "/task/" + shell + "/children").c_str());
  ASSERT_GT(editor, 0);

  ASSERT_EQ(kill(editor, SIGTSTP), 0);
  ASSERT_TRUE(WaitForAlternateScreen(false)) << session_->Text();
  ASSERT_EQ(SettledProcessState(editor), 'T');
  ASSERT_TRUE(session_->WaitForText("Stopped")) << session_->Text();
  ASSERT_EQ(kill(editor, SIGCONT), 0);
  EXPECT_EQ(SettledProcessState(editor), 'T') << "left running without the terminal";
  EXPECT_FALSE(session_->AlternateScreen()) << "the screen is the shell's";

  session_->SendText("fg");
  session_->SendKeys({"Enter"});
  ASSERT_TRUE(WaitForAlternateScreen(true)) << session_->Text();
  EXPECT_EQ(session_->WaitUntilSettled(), screen);
  Keys({"F10"});
  EXPECT_TRUE(session_->WaitForText("shell$")) << session_->Text();
}

// After a storm of resizes the screen is drawn for the last size, without
// another key; a size change during a redraw or just before the wait is
// never lost.
TEST_F(CfgeditTerminalTest, AfterAStormOfResizesTheScreenFitsTheLastSize) {
  Start({"TEST"});
  const std::string screen = session_->WaitUntilSettled();
  for (int storm = 0; storm < 10; ++storm) {
    std::vector<std::pair<int, int>> sizes;
    sizes.reserve(301);
    for (int i = 0; i < 300; ++i) sizes.emplace_back(40 + (i * 7 + storm) % 60, 10 + (i * 3) % 20);
    sizes.emplace_back(80, 25);
    session_->ResizeStorm(sizes);
    EXPECT_EQ(session_->WaitUntilSettled(300, 5000), screen) << "storm " << storm;
  }
  Keys({"Escape"});
  ASSERT_TRUE(session_->WaitForExit()) << session_->Text();
}

// Esc at a long listing's pause ends it: F3 is over at once, and F4 goes on
// to its question as after a whole listing. Another key shows the next window.
TEST_F(CfgeditTerminalTest, EscAtAListingsPauseEndsTheListing) {
  fs::create_directory(directory_ / "many");
  for (int i = 0; i < 2000; ++i)
    WriteWholeFile(directory_ / "many" / ("m" + std::to_string(10000 + i) + ".cfg"), "");
  Start();
  Keys({"F3"});
  session_->SendText("many");
  Keys({"Enter", "Enter"});
  ASSERT_TRUE(session_->WaitForText("Press Any Key...")) << session_->Text();
  Keys({"x"});
  ASSERT_TRUE(session_->WaitForText("Press Any Key...")) << session_->Text();
  Keys({"Escape"});
  EXPECT_EQ(session_->Text().find("Press Any Key"), std::string::npos) << session_->Text();
  EXPECT_EQ(session_->Text().find("Directory :"), std::string::npos) << session_->Text();
  ExpectRunning();

  Keys({"F7"});
  session_->SendText("many");
  Keys({"Enter"});
  Keys({"F4"});
  ASSERT_TRUE(session_->WaitForText("Press Any Key...")) << session_->Text();
  Keys({"Escape"});
  ASSERT_TRUE(session_->WaitForText("Continue[Y/N]")) << session_->Text();
  Keys({"n"});
  ExpectRunning();
  Keys({"Escape"});
  ASSERT_TRUE(session_->WaitForExit()) << session_->Text();
}

// A name that reaches a kernel file without end shows the screen at once;
// one that reaches a pipe or a device is refused as access denied, never
// read (a read of either could wait for ever).
TEST_F(CfgeditTerminalTest, NamesThatReachNoOrdinaryFile) {
  fs::create_symlink("/proc/self/pagemap", directory_ / "endless.cfg");
  ASSERT_EQ(mkfifo((directory_ / "fifo.cfg").c_str(), 0600), 0);
  fs::create_symlink("/dev/zero", directory_ / "zero.cfg");
  Start({"endless"});
  EXPECT_NE(Line(14).find("Caller"), std::string::npos) << session_->Text();
  Keys({"Escape"});
  ASSERT_TRUE(session_->WaitForExit()) << session_->Text();
  for (const char* name : {"fifo", "zero"}) {
    Start({name});
    ASSERT_TRUE(session_->WaitForText("File access denied.")) << name << "\n" << session_->Text();
    Keys({"x"});
    ASSERT_TRUE(session_->WaitForText("F10-Quit")) << session_->Text();
    Keys({"Escape"});
    ASSERT_TRUE(session_->WaitForExit()) << session_->Text();
  }
}

}  // namespace
