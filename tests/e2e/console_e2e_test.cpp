// The console on a real terminal: console_demo driven through tmux.
#include <gtest/gtest.h>
#include <signal.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "child_process.h"
#include "code_page.h"
#include "colour_map.h"
#include "host_files.h"
#include "tmux_session.h"

namespace {

// The build supplies the path as a string literal. Some tests splice it unquoted into a shell
// command line, so it must not hold spaces or characters special to the shell.
constexpr const char* kDemo = CONSOLE_DEMO;

// Tests on this fixture need tmux and are skipped without it. ConsolePipeTest at the end does not
// use the fixture, so those tests still run on a machine that has no tmux.
class ConsoleE2eTest : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!TmuxSession::Available()) GTEST_SKIP() << "tmux is not installed";
  }

  // Starts the demo and waits for its first frame.
  std::unique_ptr<TmuxSession> StartDemo(const TmuxSession::Options& options = {},
                                         std::vector<std::string> arguments = {}) {
    std::vector<std::string> command = {kDemo};
    command.insert(command.end(), arguments.begin(), arguments.end());
    // EXPECT is used instead of ASSERT because a function that returns a value cannot use gtest's
    // ASSERT macros. A failed start is therefore recorded, and the session is returned all the
    // same.
    auto session = std::make_unique<TmuxSession>(command, options);
    EXPECT_TRUE(session->Started()) << session->Error();
    // The counter line doubles as the ready signal: a test that looked at cells or sent keys
    // earlier would race with the first drawing.
    EXPECT_TRUE(session->WaitForText("Keys read: 0")) << session->Text();
    return session;
  }

  // Sends keys and waits until the demo has read one more key; gives what it showed.
  std::string KeyCodes(TmuxSession& session, int keys_read_after) {
    // The count is the total since the demo started, so callers pass 1, then 2, and so on. The
    // space after the number keeps a wait for 1 from being satisfied by 10 or 12.
    EXPECT_TRUE(session.WaitForText("Keys read: " + std::to_string(keys_read_after) + " "))
        << "the key did not arrive:\n"
        << session.Text();
    const std::vector<std::string> lines = session.Lines();
    // The last key is shown on screen row 24, index 23. A shorter screen gives an empty string, so
    // the caller's comparison fails instead of reading past the end.
    std::string shown = lines.size() >= 24 ? lines[23] : "";
    // On a blank row find_last_not_of gives npos, and npos + 1 wraps to 0, which leaves an empty
    // string.
    shown = shown.substr(0, shown.find_last_not_of(' ') + 1);
    return shown;
  }

  // The demo's process: the only child of the pane's shell.
  static int DemoProcess(TmuxSession& session) {
    const int program = session.ProgramProcess();
    EXPECT_NE(program, 0) << "no program under the pane's shell";
    return program;
  }

  // For use after the program has ended. The stop test calls ExpectGivenBack itself with the
  // present modes, because there the program is still alive.
  void ExpectRestored(TmuxSession& session) {
    ExpectGivenBack(session, session.TerminalModesAfterExit());
  }

  // The user's terminal as it was: normal screen, cursor shown, cooked modes.
  void ExpectGivenBack(TmuxSession& session, const std::string& terminal_modes) {
    EXPECT_FALSE(session.AlternateScreen()) << "left in the alternate screen";
    EXPECT_TRUE(session.CursorNow().visible) << "left with the cursor hidden";
    // Each mode a word of its own: " icanon " is on, " -icanon " off.
    std::string modes = " " + terminal_modes + " ";
    // Turning separators into spaces gives every word a space on both sides, also at the end of a
    // line or next to a semicolon.
    for (char& c : modes) c = (c == '\n' || c == ';') ? ' ' : c;
    // The leading space does the work: " echo " is not found in " -echo ", so a mode that is
    // switched off counts as missing.
    for (const char* mode : {" icanon ", " echo ", " isig ", " ixon "}) {
      EXPECT_NE(modes.find(mode), std::string::npos) << "left without" << mode << ":" << modes;
    }
  }
};

// The table has 8 rows of 32 glyphs, starting on the third screen line after one blank column. Row
// 1, column 0 is therefore byte 32, and row 4, column 2 is byte 130.
TEST_F(ConsoleE2eTest, ShowsAll256Glyphs) {
  auto session = StartDemo();
  const std::vector<std::string> lines = session->Lines();
  ASSERT_GE(lines.size(), 10u);
  for (int row = 0; row < 8; ++row) {
    std::string expected = " ";
    for (int column = 0; column < 32; ++column)
      expected += GlyphUtf8(static_cast<std::uint8_t>(row * 32 + column));
    // The length compared is in bytes, not columns, since many glyphs take two or three bytes in
    // UTF-8. Cutting the line to the size of the expected text leaves out whatever stands to the
    // right of the table.
    EXPECT_EQ(lines[static_cast<std::size_t>(2 + row)].substr(0, expected.size()), expected)
        << "glyph row " << row;
  }
  EXPECT_NE(lines[2].find("\u263A\u263B\u2665"),
            std::string::npos);  // 1, 2 and 3 as a PC shows them
  EXPECT_NE(lines[11].find("\u2554\u2550\u2550"), std::string::npos) << "the double frame";
}

// In the terminal's line-drawing set the letters l, q, x and j stand for the upper left corner,
// the horizontal line, the vertical line and the lower right corner. A cell therefore needs both
// its letter and its line_drawing flag checked: a plain "q" would be a wrong screen.
TEST_F(ConsoleE2eTest, WithoutUtf8FramesUseLineDrawingAndLettersLookAlikes) {
  TmuxSession::Options options;
  options.lang = "C";
  auto session = StartDemo(options);
  struct Case {
    int column, row;
    const char* text;
    bool line_drawing;
  };
  // Positions count from 1 here, while the lines and cells vectors count from 0. Column 4, row 7
  // is glyph row 4, column 2, so byte 4 * 32 + 2 = 130, the e acute that must turn into a plain
  // "e". Column 3, row 3 is byte 1, the smiling face.
  const Case cases[] = {
      {2, 12, "l", true},  {3, 12, "q", true},  {12, 12, "l", true},  // single and double corners
      {13, 12, "q", true}, {2, 13, "x", true},  {9, 16, "j", true},  {4, 7, "e", false},
      {2, 3, " ", false},  {3, 3, "o", false},  // e acute, 0 and the smiling face
      {4, 12, "q", true},  {4, 14, "S", false},
  };
  for (const Case& c : cases) {
    const TmuxSession::Cell cell = session->CellAt(c.column, c.row);
    EXPECT_EQ(cell.text, c.text) << c.column << "," << c.row;
    EXPECT_EQ(cell.line_drawing, c.line_drawing) << c.column << "," << c.row;
  }
}

TEST_F(ConsoleE2eTest, ShowsEveryColourPairInAnsiOrder) {
  auto session = StartDemo();
  const auto cells = session->Cells();
  ASSERT_GE(cells.size(), 10u);
  for (int background = 0; background < 8; ++background) {
    for (int foreground = 0; foreground < 16; ++foreground) {
      // Backgrounds run down the rows and foregrounds across. For CellAt, which counts from 1,
      // colour f on b is at column 40 + f, row 3 + b.
      const TmuxSession::Cell& cell = cells[static_cast<std::size_t>(2 + background)]
                                           [static_cast<std::size_t>(39 + foreground)];
      EXPECT_EQ(cell.foreground, AnsiColour(foreground)) << foreground << " on " << background;
      EXPECT_EQ(cell.background, AnsiColour(background)) << foreground << " on " << background;
      // All 16 foregrounds have a colour number of their own here, so a bright one must not lean
      // on bold as it does on an eight-colour terminal.
      EXPECT_FALSE(cell.bold || cell.reverse);
    }
  }
  // Spot checks with the numbers written out: PC blue is ANSI 4, PC red ANSI 1.
  EXPECT_EQ(session->CellAt(41, 3).foreground, 4);
  // Column 44 is foreground 44 - 40 = 4, PC red. PC and ANSI numbers swap the red and blue bits,
  // which is why 4 becomes 1 and, one check earlier, 1 becomes 4.
  EXPECT_EQ(session->CellAt(44, 3).foreground, 1);
  // Column 54, row 6 is foreground 14 on background 3. Yellow becomes ANSI 11 and cyan becomes
  // ANSI 6.
  EXPECT_EQ(session->CellAt(54, 6).foreground, 11);  // yellow on cyan, the highlight bar's colours
  EXPECT_EQ(session->CellAt(54, 6).background, 6);
}

// A bright foreground is shown as its dark partner plus bold: yellow, ANSI 11, becomes 11 - 8 = 3
// with bold.
TEST_F(ConsoleE2eTest, EightColoursShowBrightForegroundsAsBold) {
  TmuxSession::Options options;
  options.term = "screen";
  auto session = StartDemo(options);
  const TmuxSession::Cell yellow_on_cyan = session->CellAt(54, 6);
  EXPECT_EQ(yellow_on_cyan.foreground, 3);
  EXPECT_EQ(yellow_on_cyan.background, 6);
  EXPECT_TRUE(yellow_on_cyan.bold);
  // Brown is foreground 6, at column 46, and also ends up as ANSI 3. Bold alone tells it from
  // yellow, so its absence matters as much as its presence above.
  const TmuxSession::Cell brown_on_cyan = session->CellAt(46, 6);
  EXPECT_EQ(brown_on_cyan.foreground, 3);
  EXPECT_FALSE(brown_on_cyan.bold);
  // With only 64 colour pairs, grey on black and black on black share the work of pair 0.
  const TmuxSession::Cell grey_on_black = session->CellAt(47, 3);
  EXPECT_EQ(grey_on_black.foreground, 7);
  EXPECT_EQ(grey_on_black.background, 0);
  // Black on black must stay 0 on 0. If it fell back to the same pair as grey on black, hidden
  // text would become readable.
  const TmuxSession::Cell black_on_black = session->CellAt(40, 3);
  EXPECT_EQ(black_on_black.foreground, 0);
  EXPECT_EQ(black_on_black.background, 0);
  // Dark grey is colour 8, which comes down to black with bold, so only the attribute keeps it
  // apart from the cell just checked.
  const TmuxSession::Cell dark_grey_on_black = session->CellAt(48, 3);
  EXPECT_EQ(dark_grey_on_black.foreground, 0);
  EXPECT_TRUE(dark_grey_on_black.bold);
}

TEST_F(ConsoleE2eTest, NoColorDrawsWithReverseAndBold) {
  TmuxSession::Options options;
  options.environment = {{"NO_COLOR", "1"}};
  auto session = StartDemo(options);
  const TmuxSession::Cell help = session->CellAt(1, 25);  // black on light grey
  EXPECT_TRUE(help.reverse);
  // -1 means the terminal's own default colour, so the bar must be made by reverse alone with no
  // colour set.
  EXPECT_EQ(help.foreground, -1);
  EXPECT_EQ(help.background, -1);
  const TmuxSession::Cell highlight = session->CellAt(54, 6);  // yellow on cyan
  EXPECT_TRUE(highlight.reverse && highlight.bold);
  const TmuxSession::Cell popup = session->CellAt(61, 13);  // the pop-up, white on blue
  EXPECT_TRUE(popup.reverse && popup.bold);
  // This cell is in the glyph table, outside the bars and the pop-up. It shows that reverse and
  // bold are not simply applied everywhere.
  const TmuxSession::Cell plain = session->CellAt(2, 4);
  EXPECT_FALSE(plain.reverse || plain.bold);
}

// Keys without a character arrive as 0 followed by a second code, shown as "0 59" for F1; others
// arrive as a single byte.
TEST_F(ConsoleE2eTest, KeysArriveAsThePcKeyStream) {
  struct Case {
    std::vector<std::string> keys;  // tmux key names, or "hex:.." raw bytes
    const char* shown;
  };
  const Case cases[] = {
      {{"F1"}, "0 59"},     {{"F2"}, "0 60"},      {{"F3"}, "0 61"},       {{"F4"}, "0 62"},
      {{"F5"}, "0 63"},     {{"F6"}, "0 64"},      {{"F7"}, "0 65"},       {{"F8"}, "0 66"},
      {{"F9"}, "0 67"},     {{"F10"}, "0 68"},     {{"F11"}, "0 133"},     {{"F12"}, "0 134"},
      {{"M-1"}, "0 59"},    {{"M-2"}, "0 60"},     {{"M-3"}, "0 61"},      {{"M-4"}, "0 62"},
      {{"M-5"}, "0 63"},    {{"M-6"}, "0 64"},     {{"M-7"}, "0 65"},      {{"M-8"}, "0 66"},
      {{"M-9"}, "0 67"},    {{"M-0"}, "0 68"},     {{"Up"}, "0 72"},       {{"Down"}, "0 80"},
      {{"Left"}, "0 75"},   {{"Right"}, "0 77"},   {{"Home"}, "0 71"},     {{"End"}, "0 79"},
      {{"PPage"}, "0 73"},  {{"NPage"}, "0 81"},   {{"IC"}, "0 82"},       {{"DC"}, "0 83"},
      {{"M-q"}, "0 16"},    {{"M-m"}, "0 50"},     {{"BSpace"}, "8"},      {{"hex:08"}, "8"},
      {{"hex:7f"}, "8"},    {{"Enter"}, "13"},     {{"Tab"}, "9"},         {{"C-a"}, "1"},
      {{"C-s"}, "19"},      {{"C-q"}, "17"},       {{"C-z"}, "26"},        {{"C-\\"}, "28"},
      {{"x"}, "120"},       {{"C-Left"}, "0 115"}, {{"C-Right"}, "0 116"}, {{"M-Up"}, "0 152"},
      {{"S-Left"}, "0 75"},
  };
  // One session serves the whole table, so the running count also catches a key that is lost: the
  // wait for its number then fails.
  auto session = StartDemo();
  int keys_read = 0;
  for (const Case& c : cases) {
    if (c.keys[0].rfind("hex:", 0) == 0) {
      // Two hex digits after the four-character prefix become one raw byte, so "hex:7f" sends 127.
      // This reaches both bytes a terminal may send for Backspace, 8 and 127, without tmux
      // choosing between them.
      session->SendBytes({static_cast<std::uint8_t>(std::stoi(c.keys[0].substr(4), nullptr, 16))});
    } else {
      session->SendKeys(c.keys);
    }
    EXPECT_EQ(KeyCodes(*session, ++keys_read), std::string("Last key: ") + c.shown) << c.keys[0];
  }
}

TEST_F(ConsoleE2eTest, LoneEscArrivesAtOnce) {
  auto session = StartDemo();
  // The program's own delay is under 50 ms (the benchmark measures it); the
  // rest is tmux and polling, so the fastest of three tries is judged. A
  // terminal library's default delay (a second) would fail.
  long long fastest = 1000000;
  for (int tries = 1; tries <= 3; ++tries) {
    const long long sent = session->MillisecondsSinceStart();
    session->SendKeys({"Escape"});
    EXPECT_EQ(KeyCodes(*session, tries), "Last key: 27");
    // The measured time includes tmux and the polling in KeyCodes, so a single slow try says
    // little. Taking the minimum drops such noise, while a delay built into the program would show
    // in all three.
    fastest = std::min(fastest, session->MillisecondsSinceStart() - sent);
  }
  EXPECT_LT(fastest, 300);
  // Both bytes go out in one send. Here the ESC must be joined with the x into one key; a reader
  // that gave up on it too early would show 27 or 120 instead.
  session->SendBytes({0x1B, 'x'});  // Alt+X as terminals send it
  EXPECT_EQ(KeyCodes(*session, 4), "Last key: 0 45");
}

TEST_F(ConsoleE2eTest, Utf8InputBecomesCodePageBytes) {
  auto session = StartDemo();
  // The letter is two bytes in UTF-8 but must count as one key, code 130.
  session->SendText("\u00E9");
  EXPECT_EQ(KeyCodes(*session, 1), "Last key: 130");
  session->SendText("\u20ACa");  // the euro sign has no code-page byte and is dropped
  // The count rises only to 2 although two characters were sent, so the dropped one does not reach
  // the program as a key.
  EXPECT_EQ(KeyCodes(*session, 2), "Last key: 97");
}

TEST_F(ConsoleE2eTest, CursorIsPlacedShownAndHidden) {
  auto session = StartDemo();
  TmuxSession::Cursor cursor = session->CursorNow();
  EXPECT_EQ(cursor.column, 66);  // after "Pop-up" in the pop-up's window
  EXPECT_EQ(cursor.row, 13);
  EXPECT_TRUE(cursor.visible);
  session->SendKeys({"h"});
  // The returned text is not needed; the call waits until the demo has read the key. Without it
  // the cursor could be looked at before the demo acts.
  KeyCodes(*session, 1);
  EXPECT_FALSE(session->CursorNow().visible);
  session->SendKeys({"s"});
  KeyCodes(*session, 2);
  EXPECT_TRUE(session->CursorNow().visible);
}

TEST_F(ConsoleE2eTest, QuitGivesTheUsersScreenBack) {
  auto session = StartDemo();
  // Checked first because ExpectRestored later asks for the normal screen, which would prove
  // nothing if the alternate one had never been on.
  EXPECT_TRUE(session->AlternateScreen());
  session->SendKeys({"q"});
  ASSERT_TRUE(session->WaitForExit());
  EXPECT_EQ(session->ExitStatus(), 0);
  ExpectRestored(*session);
  EXPECT_TRUE(session->WaitForText("console_demo done"));
  EXPECT_EQ(session->Text().find("Keys read"), std::string::npos) << "the program's screen stayed";
}

TEST_F(ConsoleE2eTest, ClosingLinesFollowTheCommandLineInTheTerminalsOwnColours) {
  // A shell line stands for the user's screen before the program starts.
  TmuxSession session({"sh", "-c", std::string("printf '$ console_demo\\n'; exec ") + kDemo});
  ASSERT_TRUE(session.Started()) << session.Error();
  ASSERT_TRUE(session.WaitForText("Keys read: 0")) << session.Text();
  session.SendKeys({"q"});
  ASSERT_TRUE(session.WaitForExit());
  ASSERT_TRUE(session.WaitForText("console_demo done")) << session.Text();
  const std::vector<std::string> lines = session.Lines();
  ASSERT_GE(lines.size(), 2u);
  EXPECT_EQ(lines[0].rfind("$ console_demo", 0), 0u) << session.Text();
  EXPECT_EQ(lines[1].rfind("console_demo done", 0), 0u)
      << "the closing line follows the command line:\n"
      << session.Text();
  // "console_demo done" is 17 characters long, and row 2 here is lines[1]. Every cell of it must
  // have default colours and no attributes, so nothing of the program's last colours leaks into
  // the user's screen.
  for (int column = 1; column <= 17; ++column) {
    const TmuxSession::Cell cell = session.CellAt(column, 2);
    EXPECT_EQ(cell.foreground, -1) << column;
    EXPECT_EQ(cell.background, -1) << column;
    EXPECT_FALSE(cell.bold || cell.reverse) << column;
  }
}

TEST_F(ConsoleE2eTest, WithoutAnAlternateScreenTheClosingLinesStandOnACleanScreen) {
  TmuxSession::Options options;
  options.term = "vt100";  // no alternate screen, and padding in its sequences
  auto session = StartDemo(options);
  session->SendKeys({"q"});
  ASSERT_TRUE(session->WaitForExit());
  ASSERT_TRUE(session->WaitForText("console_demo done")) << session->Text();
  // With no saved screen to return to, the program has to clear its own picture, and its closing
  // line must then begin on the very first row.
  EXPECT_EQ(session->Lines()[0].rfind("console_demo done", 0), 0u) << session->Text();
  EXPECT_EQ(session->Text().find("Keys read"), std::string::npos)
      << "the program's screen stayed:\n"
      << session->Text();
  ExpectRestored(*session);
}

TEST_F(ConsoleE2eTest, ACrashOnATerminalWithPaddingSendsNoPaddingMarks) {
  TmuxSession::Options options;
  options.term = "vt100";
  auto session = StartDemo(options);
  session->SendKeys({"k"});
  ASSERT_TRUE(session->WaitForExit());
  EXPECT_EQ(session->ExitStatus(), 128 + SIGSEGV);
  // Terminal descriptions write delays inside their strings as marks such as "$<5>". They must be
  // taken out before the string is sent, also on the crash path, or they show up as text.
  EXPECT_EQ(session->Text().find("$<"), std::string::npos) << session->Text();
  ExpectRestored(*session);
}

TEST_F(ConsoleE2eTest, CtrlCEndsWith255AndRestoresTheTerminal) {
  auto session = StartDemo();
  session->SendKeys({"C-c"});
  ASSERT_TRUE(session->WaitForExit());
  // Death by SIGINT would be reported as 128 + 2 = 130. The 255 shows that the program ends itself
  // with a status of its own.
  EXPECT_EQ(session->ExitStatus(), 255);
  ExpectRestored(*session);
  EXPECT_TRUE(session->WaitForText("^C")) << session->Text();
}

TEST_F(ConsoleE2eTest, RuntimeErrorEndsWithItsCodeAndRestoresTheTerminal) {
  auto session = StartDemo();
  session->SendKeys({"e"});
  ASSERT_TRUE(session->WaitForExit());
  // The exit status is the number of the runtime error, the same one that the message names.
  EXPECT_EQ(session->ExitStatus(), 101);
  ExpectRestored(*session);
  EXPECT_TRUE(session->WaitForText("Runtime error 101: Disk write error.")) << session->Text();
}

TEST_F(ConsoleE2eTest, SigtermEndsWith143AndRestoresTheTerminal) {
  auto session = StartDemo({}, {"--sleep"});
  ASSERT_EQ(kill(DemoProcess(*session), SIGTERM), 0);
  ASSERT_TRUE(session->WaitForExit());
  // The usual shell convention for an end by signal: 128 plus its number, so SIGTERM, 15, gives
  // 143.
  EXPECT_EQ(session->ExitStatus(), 128 + SIGTERM);
  ExpectRestored(*session);
}

TEST_F(ConsoleE2eTest, EverySignalThatEndsTheProgramRestoresTheTerminal) {
  for (int signal_number :
       {SIGHUP, SIGUSR1, SIGUSR2, SIGALRM, SIGXCPU, SIGTRAP, SIGSYS, SIGVTALRM, SIGPROF}) {
    // Each signal ends the demo, so every round needs a fresh session.
    auto session = StartDemo({}, {"--sleep"});
    ASSERT_EQ(kill(DemoProcess(*session), signal_number), 0);
    ASSERT_TRUE(session->WaitForExit()) << signal_number;
    EXPECT_EQ(session->ExitStatus(), 128 + signal_number);
    ExpectRestored(*session);
  }
}

// These once ended the program by their default action, the terminal left
// raw, in the alternate screen, the cursor hidden.
TEST_F(ConsoleE2eTest, PipeIoPowerStackFaultAndRealTimeSignalsRestoreTheTerminal) {
  // The real-time signals are sampled at both ends of their range and once in between. SIGSTKFLT
  // is specific to Linux, so this list does not compile everywhere.
  for (int signal_number : {SIGPIPE, SIGIO, SIGPWR, SIGSTKFLT, SIGRTMIN, SIGRTMIN + 7, SIGRTMAX}) {
    auto session = StartDemo({}, {"--sleep"});
    ASSERT_EQ(kill(DemoProcess(*session), signal_number), 0);
    ASSERT_TRUE(session->WaitForExit()) << signal_number;
    EXPECT_EQ(session->ExitStatus(), 128 + signal_number);
    ExpectRestored(*session);
  }
}

// Every cell's glyph, colours and attributes, row by row, as one text.
std::string ScreenWithColours(TmuxSession& session) {
  // Each cell becomes glyph, foreground and background, then b for bold and r for reverse: a bold
  // A in 15 on 4 is "A/15/4b ". Two screens can then be compared as plain strings, colours
  // included.
  std::string all;
  for (const auto& row : session.Cells()) {
    for (const TmuxSession::Cell& cell : row) {
      all += cell.text + "/" + std::to_string(cell.foreground) + "/" +
             std::to_string(cell.background) + (cell.bold ? "b" : "") + (cell.reverse ? "r" : "") +
             " ";
    }
    all += "\n";
  }
  return all;
}

// kill -TSTP gives the user's terminal back exactly and stops the program;
// kill -CONT takes the screen again, repaints it, and the first key acts.
TEST_F(ConsoleE2eTest, StopAndContinueGiveTheTerminalBackAndTakeItAgain) {
  auto session = StartDemo();
  session->SendKeys({"x"});
  KeyCodes(*session, 1);
  // Taken after a key has been read, so the picture differs from the first frame. A program that
  // merely drew its start screen again after the stop would fail the comparison.
  const std::string before = ScreenWithColours(*session);
  const TmuxSession::Cursor cursor = session->CursorNow();
  const int demo = DemoProcess(*session);
  ASSERT_EQ(kill(demo, SIGTSTP), 0);
  ASSERT_TRUE(session->WaitForAlternateScreen(false, 2000)) << "the screen was not given back";
  // T is the state letter Linux gives a stopped process. The screen coming back is not enough, as
  // the program could have restored it and kept running.
  EXPECT_EQ(SettledProcessState(demo), 'T') << "the program stops";
  ExpectGivenBack(*session, session->TerminalModesNow());
  EXPECT_EQ(session->Text().find("Keys read"), std::string::npos) << session->Text();
  ASSERT_EQ(kill(demo, SIGCONT), 0);
  ASSERT_TRUE(session->WaitForAlternateScreen(true, 2000)) << "the screen was not taken again";
  // The alternate screen is switched on before the repaint is complete, so the cells are read only
  // once the output has come to rest.
  session->WaitUntilSettled();
  EXPECT_EQ(ScreenWithColours(*session), before);
  EXPECT_EQ(session->CursorNow().column, cursor.column);
  EXPECT_EQ(session->CursorNow().row, cursor.row);
  EXPECT_EQ(session->CursorNow().visible, cursor.visible);
  EXPECT_NE(session->TerminalModesNow().find("-icanon"), std::string::npos) << "raw again";
  session->SendKeys({"l"});
  // The count of exactly 2 shows that stopping and continuing neither added a key nor swallowed
  // this one.
  EXPECT_EQ(KeyCodes(*session, 2), "Last key: 108") << "the first key after the stop acts";
  session->SendKeys({"q"});
  ASSERT_TRUE(session->WaitForExit());
  EXPECT_EQ(session->ExitStatus(), 0);
  ExpectRestored(*session);
}

TEST_F(ConsoleE2eTest, ACrashEndsByItsSignalAndRestoresTheTerminal) {
  auto session = StartDemo();
  session->SendKeys({"k"});
  ASSERT_TRUE(session->WaitForExit());
  EXPECT_EQ(session->ExitStatus(), 128 + SIGSEGV);
  ExpectRestored(*session);
}

// A stack overflow leaves no stack for a handler but the crash handlers'
// own: the terminal is still given back, and the program ends by SIGSEGV.
TEST_F(ConsoleE2eTest, AStackOverflowRestoresTheTerminal) {
  auto session = StartDemo();
  session->SendKeys({"o"});
  ASSERT_TRUE(session->WaitForExit(10000));
  EXPECT_EQ(session->ExitStatus(), 128 + SIGSEGV);
  ExpectRestored(*session);
}

TEST_F(ConsoleE2eTest, SmallTerminalShowsANoticeAndTheWholeScreenComesBack) {
  auto session = StartDemo();
  // The settled text is kept as the reference for the comparison after the terminal has grown
  // back.
  const std::string full = session->WaitUntilSettled();
  session->Resize(60, 20);
  ASSERT_TRUE(session->WaitForText("Terminal is 60x20")) << session->Text();
  const std::vector<std::string> small = session->Lines();
  ASSERT_EQ(small.size(), 20u);
  EXPECT_EQ(small[0].rfind(" console_demo", 0), 0u) << "the top left still shows";
  EXPECT_NE(small[19].find("80x25"), std::string::npos) << "the notice names the size needed";
  session->Resize(30, 5);
  // The whole notice is 29 characters, so it just fits into 30 columns.
  ASSERT_TRUE(session->WaitForText("Terminal is 30x5; needs 80x25"))
      << "a narrow terminal still names the size needed:\n"
      << session->Text();
  // Sent while the terminal is too small to show the counter; its effect is seen only after the
  // resize to 80x25.
  session->SendKeys({"x"});  // the program keeps working
  session->Resize(80, 25);
  ASSERT_TRUE(session->WaitForText("Keys read: 1")) << session->Text();
  session->WaitUntilSettled();
  const std::vector<std::string> back = session->Lines();
  ASSERT_EQ(back.size(), 25u);
  std::vector<std::string> expected;
  for (std::size_t start = 0; start < full.size();) {
    const std::size_t end = full.find('\n', start);
    expected.push_back(full.substr(start, end - start));
    start = end + 1;
  }
  // Only the first 22 rows are compared. The last-key line on row 24 has changed since the
  // reference was taken, because of the x sent meanwhile.
  for (std::size_t row = 0; row < 22; ++row)
    EXPECT_EQ(back[row], expected[row]) << "row " << row + 1;
  EXPECT_EQ(session->Text().find("Terminal is"), std::string::npos);
}

TEST_F(ConsoleE2eTest, DumbTerminalGetsOneLineAndExit1) {
  TmuxSession::Options options;
  options.term = "dumb";
  // Built directly instead of through StartDemo, which would wait for a first frame that this
  // terminal never gets.
  TmuxSession session({kDemo}, options);
  ASSERT_TRUE(session.Started()) << session.Error();
  ASSERT_TRUE(session.WaitForExit());
  EXPECT_EQ(session.ExitStatus(), 1);
  EXPECT_TRUE(session.WaitForText("console_demo: the terminal \"dumb\" cannot place the cursor"))
      << session.Text();
  EXPECT_FALSE(session.AlternateScreen());
}

TEST_F(ConsoleE2eTest, PlainOutputShowsGlyphsOnTheUsersScreen) {
  TmuxSession session({kDemo, "--plain"});
  ASSERT_TRUE(session.Started()) << session.Error();
  ASSERT_TRUE(session.WaitForExit());
  EXPECT_EQ(session.ExitStatus(), 0);
  EXPECT_TRUE(session.WaitForText("Plain: caf\u00E9 \u2554\u2550\u2557 \u263A end\nsecond line"))
      << session.Text();
  EXPECT_FALSE(session.AlternateScreen());
}

TEST_F(ConsoleE2eTest, CtrlCInPlainModeEndsWith255) {
  // The terminal echoes the Ctrl-C itself, also when standard input is not
  // it; without the echo of control characters (stty -echoctl) the program
  // writes the "^C".
  const std::vector<std::vector<std::string>> commands = {
      {kDemo, "--plain-sleep"},
      {"sh", "-c", std::string("exec ") + kDemo + " --plain-sleep </dev/null"},
      {"sh", "-c", std::string("stty -echoctl; exec ") + kDemo + " --plain-sleep"},
  };
  // The three commands cover the terminal's echo with standard input on it, the echo with input
  // from elsewhere, and no echo at all. In each case exactly one "^C" must show, whoever writes
  // it.
  for (const std::vector<std::string>& command : commands) {
    TmuxSession session(command);
    ASSERT_TRUE(session.WaitForText("Sleeping")) << session.Text();
    session.SendKeys({"C-c"});
    ASSERT_TRUE(session.WaitForExit());
    EXPECT_EQ(session.ExitStatus(), 255);
    EXPECT_TRUE(session.WaitForText("Sleeping\n^C\n")) << session.Text();
    EXPECT_EQ(session.Text().find("^C^C"), std::string::npos)
        << "the terminal's echo and the program's both showed:\n"
        << session.Text();
    EXPECT_EQ(session.Text().find("Slept"), std::string::npos);
  }
}

// Without tmux: the plain output through a pipe, and the refusal without a terminal.
std::string RunShell(const std::string& command, int* status) {
  // Only standard output is captured. A command whose messages go to standard error has to
  // redirect them itself, as the last test does with 2>&1.
  std::FILE* pipe = popen(command.c_str(), "r");
  std::string output;
  char buffer[256];
  // Appending by the count read keeps zero bytes, and the loop ends when fread gives 0.
  for (std::size_t got; (got = std::fread(buffer, 1, sizeof buffer, pipe)) > 0;)
    output.append(buffer, got);
  // pclose waits for the command and gives its wait status. A command that did not exit normally
  // is reported as -1, a value no exit status can have.
  const int raw = pclose(pipe);
  *status = WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
  return output;
}

// LC_ALL is set next to LANG because it takes precedence; otherwise a value from the tester's
// environment could decide the encoding.
TEST(ConsolePipeTest, PlainOutputToAPipeIsUtf8WithLineFeeds) {
  int status = -1;
  const std::string output =
      RunShell(std::string("LANG=C.UTF-8 LC_ALL=C.UTF-8 ") + kDemo + " --plain", &status);
  EXPECT_EQ(status, 0);
  // The comparison covers the whole output, so a stray escape sequence or carriage return would
  // fail it too.
  EXPECT_EQ(output, "Plain: caf\u00E9 \u2554\u2550\u2557 \u263A end\nsecond line\n");
}

TEST(ConsolePipeTest, PlainOutputWithoutUtf8UsesLookAlikes) {
  int status = -1;
  const std::string output =
      RunShell(std::string("LANG=C LC_ALL=C ") + kDemo + " --plain", &status);
  EXPECT_EQ(status, 0);
  // A pipe has no line-drawing set to switch to, so the double frame becomes "+=+", the e acute
  // "e" and the smiling face "o".
  EXPECT_EQ(output, "Plain: cafe +=+ o end\nsecond line\n");
}

TEST(ConsolePipeTest, WithoutATerminalSaysSoAndExits1) {
  int status = -1;
  // Input comes from /dev/null and output goes to the pipe, so neither side is a terminal.
  const std::string output = RunShell(std::string(kDemo) + " </dev/null 2>&1", &status);
  EXPECT_EQ(status, 1);
  EXPECT_EQ(output, "console_demo: needs a terminal on standard input and output\n");
}

}  // namespace
