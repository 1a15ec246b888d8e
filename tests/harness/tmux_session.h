// A program in a real terminal, for end-to-end tests: TmuxSession starts it
// in a private tmux server and drives it as a person at a terminal would.
//
//   TmuxSession session({"/path/to/cfgedit", "NET.CFG"});  // 80 x 25, TERM=tmux-256color
//   ASSERT_TRUE(session.Started()) << session.Error();
//   session.WaitForText("F1");              // the first frame is up
//   session.SendKeys({"F5"});              // tmux key names: F1, Up, Escape, C-c, M-1, BSpace
//   session.SendText("NET");               // literal text, UTF-8 included
//   session.SendBytes({0x1b, 'x'});       // raw bytes, in one write
//   std::string screen = session.WaitUntilSettled();  // the text once it stops changing
//   TmuxSession::Cell cell = session.CellAt(1, 1);    // glyph, colours, bold, reverse
//   TmuxSession::Cursor cursor = session.CursorNow();
//   session.Resize(60, 20);
//   session.WaitForExit(); int status = session.ExitStatus();
//
// Every session has its own server (tmux -L with a unique name, -f /dev/null,
// so no user configuration applies), killed when the session ends. The
// program runs under `env` with the session's environment and a wrapper
// shell that records its exit status and the terminal's modes and then keeps
// the pane open, so the
// screen, the cursor and the alternate-screen flag stay exactly as the
// program left them. Coordinates are 1-based like the programs' own.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

class TmuxSession {
 public:
  struct Options {
    int columns = 80;
    int rows = 25;
    // Variables set for the program, after TERM, LANG and LC_ALL (so an
    // entry here wins); the rest of the test's environment is inherited.
    std::vector<std::pair<std::string, std::string>> environment;
    std::string term = "tmux-256color";
    std::string lang = "C.UTF-8";   // LANG and LC_ALL
    std::string working_directory;  // empty: the test's own
    // Keep every byte the program writes to the terminal, from its first
    // (tmux pipe-pane, set up before the program starts): Output().
    bool record_output = false;
  };

  // One cell as the terminal shows it: colours are terminal colour numbers
  // (0-255), -1 for the terminal's default.
  struct Cell {
    std::string text;  // the glyph, UTF-8
    int foreground = -1;
    int background = -1;
    bool bold = false;
    bool reverse = false;
    bool underline = false;
    // Drawn from the terminal's line-drawing set: text is then its VT100
    // letter ('q' a horizontal line), as in a locale without UTF-8.
    bool line_drawing = false;
  };

  struct Cursor {
    int column = 0;
    int row = 0;
    bool visible = false;
  };

  // True when tmux can be run; tests skip without it.
  static bool Available();

  explicit TmuxSession(const std::vector<std::string>& command);
  TmuxSession(const std::vector<std::string>& command, const Options& options);
  ~TmuxSession();
  TmuxSession(const TmuxSession&) = delete;
  TmuxSession& operator=(const TmuxSession&) = delete;

  bool Started() const { return started_; }
  const std::string& Error() const { return error_; }

  // Keys by tmux name, each its own send-keys argument.
  void SendKeys(const std::vector<std::string>& keys);
  void SendText(std::string_view text);
  void SendBytes(const std::vector<std::uint8_t>& bytes);
  void Resize(int columns, int rows);
  // Many resizes in one go, as fast as tmux makes them, in order.
  void ResizeStorm(const std::vector<std::pair<int, int>>& sizes);
  // Text pasted as the terminal pastes it: between bracketed-paste markers
  // when the program asked for them, else as it stands.
  void Paste(std::string_view text);

  // The visible screen as text, one line per row, trailing blanks kept.
  std::vector<std::string> Lines();
  std::string Text();  // the lines joined with "\n"
  // Waits until the screen text contains needle; false after timeout_ms.
  bool WaitForText(std::string_view needle, int timeout_ms = 2000);
  // Waits until the screen (text and colours) has not changed for quiet_ms,
  // at most timeout_ms, and gives its text.
  std::string WaitUntilSettled(int quiet_ms = 150, int timeout_ms = 3000);
  // The screen with its colours, row by row.
  std::vector<std::vector<Cell>> Cells();
  Cell CellAt(int column, int row);
  Cursor CursorNow();
  bool AlternateScreen();
  // Waits until the alternate screen is on (or off); false after timeout_ms.
  bool WaitForAlternateScreen(bool on, int timeout_ms = 3000);
  // Anything tmux's display-message knows, such as "#{pane_width}".
  std::string Query(std::string_view format);

  // Every byte the program has written to the terminal so far, with
  // Options::record_output.
  std::string Output();

  // The program's process id (the only child of the pane's shell), or 0.
  int ProgramProcess();

  // Waits for the program to end; false after timeout_ms.
  bool WaitForExit(int timeout_ms = 3000);
  bool Exited();
  // The program's exit status (128 + signal when a signal ended it), or -1
  // while it runs.
  int ExitStatus();
  // The terminal's modes (`stty -a`) just after the program ended: a
  // restored terminal shows "icanon" and "echo", not "-icanon" or "-echo".
  std::string TerminalModesAfterExit();
  // The pane terminal's modes (`stty -a`) now, while the program runs or is stopped.
  std::string TerminalModesNow();
  // Milliseconds since the session started the program.
  long long MillisecondsSinceStart() const;

 private:
  std::string RunTmux(const std::vector<std::string>& arguments, int* status = nullptr);
  std::string StartScript(const std::vector<std::string>& command, const Options& options) const;

  std::string server_;
  std::string directory_;  // private scratch directory (status file)
  bool started_ = false;
  std::string error_;
  long long start_ms_ = 0;
};

// Parses `capture-pane -p -e` output into cells (exposed for the harness's own tests).
std::vector<std::vector<TmuxSession::Cell>> ParseCapturedCells(std::string_view captured);
