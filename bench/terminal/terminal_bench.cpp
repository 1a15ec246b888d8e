// Terminal benchmark: runs console_demo in a pseudo-terminal and reports the
// time to its first frame, the bytes the terminal receives for a status
// change, a one-line change and a full repaint, how soon a lone Esc is read,
// and how soon a Down key (its whole escape sequence) shows on the screen.
//
// Usage: terminal_bench [path/to/console_demo] [TERM]
#include <cstdio>

#include "pty_session.h"

namespace {

using bench::Burst;

// Output counts as finished once the terminal has been quiet this long.
constexpr int kQuietMs = 60;

Burst SendKey(int master, char key) {
  return bench::Send(master, std::string_view(&key, 1), kQuietMs);
}

void Report(const char* what, const Burst& burst) {
  std::printf("%-34s %7zu bytes  %7.2f ms after the key\n", what, burst.bytes, burst.last_ms);
}

struct Measurements {
  Burst first, status, line, repaint, escape, down;
};

// The demo's keys: x changes the status, l a whole line, r repaints, q quits.
Measurements Measure(int master, double started) {
  Measurements m;
  m.first = bench::ReadBurst(master, started, kQuietMs);
  m.status = SendKey(master, 'x');
  m.line = SendKey(master, 'l');
  m.repaint = SendKey(master, 'r');
  m.escape = SendKey(master, '\x1b');
  m.down = bench::Send(master, "\x1b[B", kQuietMs);
  SendKey(master, 'q');
  return m;
}

void PrintReport(const char* term, const Measurements& m) {
  std::printf("console_demo in an 80 x 25 pseudo-terminal, TERM=%s\n", term);
  std::printf("%-34s %7zu bytes  %7.2f ms from the start (goal: under 20 ms)\n", "first frame",
              m.first.bytes, m.first.last_ms);
  Report("a key: two status fields change", m.status);
  Report("a key: status and one whole line", m.line);
  Report("a key: full repaint", m.repaint);
  std::printf("%-34s %7zu bytes  %7.2f ms after the key (goal: under 50 ms)\n", "a lone Esc",
              m.escape.bytes, m.escape.last_ms);
  std::printf("%-34s %7zu bytes  %7.2f ms after the key (goal: under 50 ms)\n",
              "a Down key (Esc [ B) on the screen", m.down.bytes, m.down.last_ms);
  const long one_line = static_cast<long>(m.line.bytes) - static_cast<long>(m.status.bytes);
  std::printf("one line costs about %ld bytes; a repaint %zu (%.1f%% of it)\n", one_line,
              m.repaint.bytes,
              m.repaint.bytes == 0
                  ? 0.0
                  : 100.0 * static_cast<double>(one_line) / static_cast<double>(m.repaint.bytes));
}

}  // namespace

int main(int argc, char** argv) {
  const char* demo = argc > 1 ? argv[1] : CONSOLE_DEMO;  // else the one this build made
  const char* term = argc > 2 ? argv[2] : "xterm-256color";
  int master = -1;
  const double started = bench::NowMs();
  const pid_t pid = bench::StartInTerminal(demo, term, master);
  if (pid < 0) {
    std::perror("forkpty");
    return 1;
  }
  const Measurements measurements = Measure(master, started);
  const bool ended_cleanly = bench::EndedCleanly(pid, master);
  PrintReport(term, measurements);
  return ended_cleanly ? 0 : 1;
}
