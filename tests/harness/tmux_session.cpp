// The tmux driver behind the end-to-end tests.
#include "tmux_session.h"

#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <thread>

#include "host_files.h"

namespace {

// The steady clock never jumps when the system time is set, so deadlines built on it hold. Only
// differences between two readings mean anything.
long long NowMs() {
  using namespace std::chrono;
  return duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count();
}

void SleepMs(int milliseconds) {
  std::this_thread::sleep_for(std::chrono::milliseconds(milliseconds));
}

// Inside single quotes the shell takes everything literally except the quote itself, so each one
// closes the string, adds an escaped quote and opens it again: it's becomes 'it'\''s'. An empty
// word becomes '' and so still counts as an argument.
std::string ShellQuote(std::string_view word) {
  std::string quoted = "'";
  for (char c : word) {
    if (c == '\'')
      quoted += "'\\''";
    else
      quoted += c;
  }
  return quoted + "'";
}

// Runs a program without a shell; its standard output and error, and its status.
std::string RunCommand(const std::vector<std::string>& arguments, int* status) {
  int pipe_fds[2];
  if (pipe(pipe_fds) != 0) return {};
  const pid_t pid = fork();
  if (pid == 0) {
    // Both streams share the pipe, so an error message from tmux comes back in the output, where
    // the constructor picks it up for error_.
    dup2(pipe_fds[1], STDOUT_FILENO);
    dup2(pipe_fds[1], STDERR_FILENO);
    close(pipe_fds[0]);
    close(pipe_fds[1]);
    // execvp wants a null-terminated array of mutable pointers. They point into the child's own
    // copy of the arguments, which lasts until the program image is replaced.
    std::vector<char*> argv;
    argv.reserve(arguments.size());
    for (const std::string& argument : arguments)
      argv.push_back(const_cast<char*>(argument.c_str()));
    argv.push_back(nullptr);
    execvp(argv[0], argv.data());
    // Reached only when execvp fails. _exit skips the exit handlers and stdio buffers copied from
    // the test process, and 127 is the shell's own status for a command not found.
    _exit(127);
  }
  // The parent's write end has to go before the read, or the pipe would never report end of file.
  close(pipe_fds[1]);
  // Reading comes before waiting: a child with more output than the pipe holds blocks until
  // someone reads, and would never exit.
  std::string output = ReadToEnd(pipe_fds[0]);
  close(pipe_fds[0]);
  int wait_status = 0;
  waitpid(pid, &wait_status, 0);
  // A command ended by a signal has no exit status and gives -1, which no real status (0 to 255)
  // can equal.
  if (status != nullptr) *status = WIFEXITED(wait_status) ? WEXITSTATUS(wait_status) : -1;
  return output;
}

// The SGR codes that switch one attribute of a cell on or off.
struct SgrFlag {
  int code;
  // A pointer to member lets one loop in ApplySgrCode set whichever flag the matching row names.
  bool TmuxSession::Cell::*flag;
  bool on;
};
constexpr SgrFlag kSgrFlags[] = {
    {1, &TmuxSession::Cell::bold, true},        {4, &TmuxSession::Cell::underline, true},
    {7, &TmuxSession::Cell::reverse, true},     {22, &TmuxSession::Cell::bold, false},
    {24, &TmuxSession::Cell::underline, false}, {27, &TmuxSession::Cell::reverse, false},
};

// The SGR code ranges that set a colour: codes first..first+7 give the
// colours base..base+7; first + 9 gives the default.
struct SgrColours {
  int first;
  int TmuxSession::Cell::*colour;
  int base;
};
// The rows with base 8 are the bright colours, so 94 gives foreground 8 + 94 - 90 = 12.
constexpr SgrColours kSgrColours[] = {
    {30, &TmuxSession::Cell::foreground, 0},
    {40, &TmuxSession::Cell::background, 0},
    {90, &TmuxSession::Cell::foreground, 8},
    {100, &TmuxSession::Cell::background, 8},
};

// Empty fields count as 0, as terminals read them: "1;;31" gives 1, 0, 31, and an empty list gives
// a single 0, which makes a bare ESC[m a reset.
std::vector<int> SgrValues(std::string_view parameters) {
  std::vector<int> values;
  std::size_t start = 0;
  // The bound is inclusive so that an empty list, or the empty field after a trailing semicolon,
  // still yields its 0.
  while (start <= parameters.size()) {
    const std::size_t end = std::min(parameters.find(';', start), parameters.size());
    const std::string_view field = parameters.substr(start, end - start);
    // atoi needs a terminated string, which a view into the middle of the parameters is not, hence
    // the copy.
    values.push_back(field.empty() ? 0 : std::atoi(std::string(field).c_str()));
    start = end + 1;
  }
  return values;
}

// One simple SGR code; false when it is none of the table's.
bool ApplySgrCode(int v, TmuxSession::Cell& style) {
  for (const SgrFlag& entry : kSgrFlags) {
    if (entry.code != v) continue;
    style.*entry.flag = entry.on;
    return true;
  }
  for (const SgrColours& entry : kSgrColours) {
    const bool colour = v >= entry.first && v <= entry.first + 7;
    // Only the rows with base 0 have a default code, 39 and 49; without the base test, 99 and 109
    // would be taken for defaults too.
    const bool default_colour = entry.base == 0 && v == entry.first + 9;
    if (!colour && !default_colour) continue;
    style.*entry.colour = colour ? entry.base + v - entry.first : -1;
    return true;
  }
  return false;
}

// One SGR parameter list applied to the current cell style.
void ApplySgr(std::string_view parameters, TmuxSession::Cell& style) {
  const std::vector<int> values = SgrValues(parameters);
  for (std::size_t i = 0; i < values.size(); ++i) {
    const int v = values[i];
    if (v == 0) {
      // A reset clears colours and attributes but keeps line_drawing, because shift out and shift
      // in switch that, not SGR codes.
      style = TmuxSession::Cell{{}, -1, -1, false, false, false, style.line_drawing};
    } else if (ApplySgrCode(v, style)) {
      continue;
    } else if ((v == 38 || v == 48) && i + 2 < values.size() && values[i + 1] == 5) {
      (v == 38 ? style.foreground : style.background) = values[i + 2];
      // For 38;5;208 the colour is two places on. Skipping both extra values keeps the 5 and the
      // 208 from being read as codes of their own.
      i += 2;
    } else if ((v == 38 || v == 48) && i + 1 < values.size() && values[i + 1] == 2) {
      i += 4;  // direct colour: not used by the programs
    }
  }
}

// The lead byte alone tells the length: 0xE2 gives 3. ASCII and stray continuation bytes give 1,
// so the parser moves forward on every input.
int Utf8Length(unsigned char lead) {
  if (lead >= 0xF0) return 4;
  if (lead >= 0xE0) return 3;
  if (lead >= 0xC0) return 2;
  return 1;
}

}  // namespace

// The pane's shell line: the program under env in the session's directory and
// environment, then its exit status and the terminal's modes recorded, and the
// pane kept open so that the screen stays as the program left it.
std::string TmuxSession::StartScript(const std::vector<std::string>& command,
                                     const Options& options) const {
  // A recorded program starts once the recording is set up.
  const std::string wait_for_recording =
      options.record_output
          ? "until [ -e " + ShellQuote(directory_ + "/recording") + " ]; do sleep 0.01; done; "
          : "";
  // The && keeps the program from running in the wrong directory: if cd fails, env is skipped and
  // the status recorded is that of cd. Every value that comes from outside goes through
  // ShellQuote, since tmux hands this line to a shell.
  std::string script =
      wait_for_recording + "cd " +
      ShellQuote(options.working_directory.empty() ? std::filesystem::current_path().string()
                                                   : options.working_directory) +
      " && env TERM=" + ShellQuote(options.term) + " LANG=" + ShellQuote(options.lang) +
      " LC_ALL=" + ShellQuote(options.lang);
  // Appended piece by piece: `" " + string` trips a false -Wrestrict in GCC 12 at -O2.
  for (const auto& [name, value] : options.environment)
    script.append(" ").append(ShellQuote(name + "=" + value));
  for (const std::string& word : command) script.append(" ").append(ShellQuote(word));
  const std::string status_file = ShellQuote(directory_ + "/status");
  // The status is written under a temporary name and renamed last. Exited() looks only for the
  // final name, so once it says true the status is complete and the modes file is already written.
  // The exec then puts a day-long sleep in the shell's place to hold the pane open.
  script += "; echo $? > " + status_file + ".tmp; stty -a > " + ShellQuote(directory_ + "/modes") +
            " 2>&1; mv " + status_file + ".tmp " + status_file + "; exec sleep 86400";
  return script;
}

// Walks the capture once with a running style that each glyph's cell copies. The style carries
// over line ends, so a colour set in one row still holds in the next until a code changes it.
std::vector<std::vector<TmuxSession::Cell>> ParseCapturedCells(std::string_view captured) {
  std::vector<std::vector<TmuxSession::Cell>> rows(1);
  TmuxSession::Cell style;
  for (std::size_t i = 0; i < captured.size();) {
    const char c = captured[i];
    if (c == '\n') {
      rows.emplace_back();
      ++i;
    } else if (c == '\x0e' || c == '\x0f') {  // shift out and in: the line-drawing set
      style.line_drawing = c == '\x0e';
      ++i;
    } else if (c == '\x1b' && i + 1 < captured.size() && captured[i + 1] == '[') {
      // A control sequence ends at its first letter. Only those ending in 'm' change the style;
      // the others are stepped over without making a cell.
      const std::size_t end =
          captured.find_first_of("ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz", i + 2);
      // A sequence cut off at the end of the capture stops the parse, and the cells found so far
      // are kept.
      if (end == std::string_view::npos) break;
      if (captured[end] == 'm') ApplySgr(captured.substr(i + 2, end - i - 2), style);
      i = end + 1;
    } else {
      // The length is capped at what is left, so a character cut off at the end cannot carry the
      // index past the capture.
      const std::size_t length =
          std::min<std::size_t>(Utf8Length(static_cast<unsigned char>(c)), captured.size() - i);
      TmuxSession::Cell cell = style;
      cell.text = std::string(captured.substr(i, length));
      rows.back().push_back(cell);
      i += length;
    }
  }
  // The newline after the last line has opened one row too many, which is dropped here. An empty
  // capture therefore gives no rows at all.
  if (rows.back().empty()) rows.pop_back();
  return rows;
}

// Where tmux is not installed, execvp fails in the child and the status is 127, so this returns
// false.
bool TmuxSession::Available() {
  int status = -1;
  RunCommand({"tmux", "-V"}, &status);
  return status == 0;
}

TmuxSession::TmuxSession(const std::vector<std::string>& command)
    : TmuxSession(command, Options{}) {}

TmuxSession::TmuxSession(const std::vector<std::string>& command, const Options& options) {
  // Under TMPDIR like every other scratch directory of the tests, so that a
  // run given a directory of its own leaves nothing in /tmp.
  std::string pattern = (std::filesystem::temp_directory_path() / "tmux-e2e-XXXXXX").string();
  // mkdtemp fills in the X's in place, so the pattern must be writable and is copied to directory_
  // only afterwards. On failure directory_ stays empty and started_ false, which leaves the
  // destructor nothing to do.
  if (mkdtemp(pattern.data()) == nullptr) {
    error_ = "cannot make a scratch directory";
    return;
  }
  directory_ = pattern;
  server_ = directory_ + "/server";
  // StartScript writes paths under directory_ into the line, so directory_ must be set first.
  const std::string script = StartScript(command, options);
  // Taken before tmux is launched, so MillisecondsSinceStart() includes the time the server needs
  // to come up.
  start_ms_ = NowMs();
  int status = -1;
  // The socket lies in the session's own directory, which gives each session a separate server.
  // With -d no client is attached, so the command returns while the program runs on.
  const std::string output =
      RunCommand({"tmux", "-S", server_, "-f", "/dev/null", "new-session", "-d", "-x",
                  std::to_string(options.columns), "-y", std::to_string(options.rows), script},
                 &status);
  started_ = status == 0;
  if (!started_) error_ = "tmux new-session failed: " + output;
  // A fixed size that follows resize-window, not the size of some client.
  if (started_) RunTmux({"set-option", "-g", "window-size", "manual"});
  if (started_ && options.record_output) {
    // The pipe is set up before the recording file appears. The pane's shell loops until that file
    // exists, so the program cannot write anything ahead of the recording.
    RunTmux({"pipe-pane", "-t", "0", "-o", "cat >> " + ShellQuote(directory_ + "/output")});
    WriteWholeFile(directory_ + "/recording", "");
  }
}

std::string TmuxSession::Output() {
  std::error_code ignored;
  if (!std::filesystem::exists(directory_ + "/output", ignored)) return {};
  return ReadWholeFile(directory_ + "/output");
}

TmuxSession::~TmuxSession() {
  // The server goes first, since its socket lies in the directory removed next.
  if (started_) RunTmux({"kill-server"});
  if (!directory_.empty()) {
    // The overload with an error code does not throw on a file system error, which matters in a
    // destructor.
    std::error_code ignored;
    std::filesystem::remove_all(directory_, ignored);
  }
}

std::string TmuxSession::RunTmux(const std::vector<std::string>& arguments, int* status) {
  std::vector<std::string> full = {"tmux", "-S", server_};
  full.insert(full.end(), arguments.begin(), arguments.end());
  return RunCommand(full, status);
}

void TmuxSession::SendKeys(const std::vector<std::string>& keys) {
  std::vector<std::string> arguments = {"send-keys", "-t", "0"};
  arguments.insert(arguments.end(), keys.begin(), keys.end());
  RunTmux(arguments);
}

void TmuxSession::SendText(std::string_view text) {
  // With -l the text is typed literally; without it a word such as Enter would be taken as the key
  // of that name.
  RunTmux({"send-keys", "-t", "0", "-l", std::string(text)});
}

void TmuxSession::SendBytes(const std::vector<std::uint8_t>& bytes) {
  // With -H each argument is a byte in hexadecimal, so 0x1b goes out as "1b". All bytes travel in
  // one command, which keeps an escape sequence together.
  std::vector<std::string> arguments = {"send-keys", "-t", "0", "-H"};
  char hex[4];
  for (std::uint8_t byte : bytes) {
    std::snprintf(hex, sizeof hex, "%02x", byte);
    arguments.emplace_back(hex);
  }
  RunTmux(arguments);
}

void TmuxSession::Resize(int columns, int rows) {
  RunTmux({"resize-window", "-t", "0", "-x", std::to_string(columns), "-y", std::to_string(rows)});
}

void TmuxSession::ResizeStorm(const std::vector<std::pair<int, int>>& sizes) {
  std::vector<std::string> arguments;
  for (const auto& [columns, rows] : sizes) {
    // A lone semicolon argument separates commands within one tmux call, so no new process is
    // started between two resizes.
    if (!arguments.empty()) arguments.emplace_back(";");
    for (const std::string& word :
         {std::string("resize-window"), std::string("-t"), std::string("0"), std::string("-x"),
          std::to_string(columns), std::string("-y"), std::to_string(rows)})
      arguments.push_back(word);
  }
  RunTmux(arguments);
}

void TmuxSession::Paste(std::string_view text) {
  RunTmux({"set-buffer", "-b", "e2e", std::string(text)});
  // -p adds the bracketed-paste markers if the program asked for them, -r keeps line feeds from
  // becoming carriage returns, and -d deletes the buffer afterwards.
  RunTmux({"paste-buffer", "-p", "-r", "-d", "-b", "e2e", "-t", "0"});
}

std::vector<std::string> TmuxSession::Lines() {
  std::vector<std::string> lines;
  std::istringstream captured(RunTmux({"capture-pane", "-t", "0", "-p", "-N"}));
  for (std::string line; std::getline(captured, line);) lines.push_back(line);
  return lines;
}

std::string TmuxSession::Text() {
  std::string text;
  for (const std::string& line : Lines()) text += line + "\n";
  return text;
}

bool TmuxSession::WaitForText(std::string_view needle, int timeout_ms) {
  const long long deadline = NowMs() + timeout_ms;
  // The screen is checked before the clock, so even a timeout of 0 gets one look.
  do {
    if (Text().find(needle) != std::string::npos) return true;
    SleepMs(10);
  } while (NowMs() < deadline);
  return false;
}

std::string TmuxSession::WaitUntilSettled(int quiet_ms, int timeout_ms) {
  const long long deadline = NowMs() + timeout_ms;
  // The cursor position is joined to the coloured capture, so a move of the cursor alone also
  // counts as a change.
  std::string last =
      RunTmux({"capture-pane", "-t", "0", "-p", "-e", "-N"}) + Query("#{cursor_x} #{cursor_y}");
  long long unchanged_since = NowMs();
  // Every change restarts the quiet period. If the screen never rests for quiet_ms, the loop ends
  // at the deadline and the text is returned as it then stands, with no sign of the timeout.
  while (NowMs() < deadline && NowMs() - unchanged_since < quiet_ms) {
    SleepMs(20);
    std::string now =
        RunTmux({"capture-pane", "-t", "0", "-p", "-e", "-N"}) + Query("#{cursor_x} #{cursor_y}");
    if (now != last) {
      last = std::move(now);
      unchanged_since = NowMs();
    }
  }
  return Text();
}

std::vector<std::vector<TmuxSession::Cell>> TmuxSession::Cells() {
  return ParseCapturedCells(RunTmux({"capture-pane", "-t", "0", "-p", "-e", "-N"}));
}

TmuxSession::Cell TmuxSession::CellAt(int column, int row) {
  const auto cells = Cells();
  // Positions off the screen, or past the end of a captured row, give a default cell with empty
  // text and colours of -1 instead of an error.
  if (row < 1 || row > static_cast<int>(cells.size())) return {};
  const auto& line = cells[static_cast<std::size_t>(row - 1)];
  if (column < 1 || column > static_cast<int>(line.size())) return {};
  return line[static_cast<std::size_t>(column - 1)];
}

std::string TmuxSession::Query(std::string_view format) {
  std::string answer = RunTmux({"display-message", "-t", "0", "-p", std::string(format)});
  while (!answer.empty() && answer.back() == '\n') answer.pop_back();
  return answer;
}

TmuxSession::Cursor TmuxSession::CursorNow() {
  std::istringstream answer(Query("#{cursor_x} #{cursor_y} #{cursor_flag}"));
  Cursor cursor;
  int visible = 0;
  answer >> cursor.column >> cursor.row >> visible;
  // tmux counts cursor positions from 0, while this class counts from 1 as CellAt does.
  ++cursor.column;
  ++cursor.row;
  cursor.visible = visible != 0;
  return cursor;
}

bool TmuxSession::AlternateScreen() { return Query("#{alternate_on}") == "1"; }

bool TmuxSession::WaitForAlternateScreen(bool on, int timeout_ms) {
  const long long deadline = NowMs() + timeout_ms;
  while (AlternateScreen() != on) {
    if (NowMs() >= deadline) return false;
    SleepMs(10);
  }
  return true;
}

int TmuxSession::ProgramProcess() {
  const std::string shell = Query("#{pane_pid}");
  // The kernel lists the children of the shell's main thread here. Once the program has ended and
  // the shell has become sleep, the list is empty and the result stays 0.
  std::ifstream children("/proc/" + shell + "/task/" + shell + "/children");
  int program = 0;
  children >> program;
  return program;
}

bool TmuxSession::Exited() { return std::filesystem::exists(directory_ + "/status"); }

bool TmuxSession::WaitForExit(int timeout_ms) {
  const long long deadline = NowMs() + timeout_ms;
  while (!Exited()) {
    if (NowMs() >= deadline) return false;
    SleepMs(10);
  }
  return true;
}

int TmuxSession::ExitStatus() {
  std::ifstream file(directory_ + "/status");
  int status = -1;
  // A missing status file makes the read fail, which gives the -1 of a program still running.
  if (!(file >> status)) return -1;
  return status;
}

std::string TmuxSession::TerminalModesAfterExit() {
  std::ifstream file(directory_ + "/modes");
  std::stringstream modes;
  modes << file.rdbuf();
  return modes.str();
}

std::string TmuxSession::TerminalModesNow() {
  // With -F stty opens the pane's terminal by its path, so the terminal of the test itself plays
  // no part.
  return RunCommand({"stty", "-a", "-F", Query("#{pane_tty}")}, nullptr);
}

long long TmuxSession::MillisecondsSinceStart() const { return NowMs() - start_ms_; }
