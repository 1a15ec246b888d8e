// Terminal benchmark: runs console_demo in a pseudo-terminal and reports the
// time to its first frame, the bytes the terminal receives for a status
// change, a one-line change and a full repaint, and how soon a lone Esc is read.
//
// Usage: terminal_bench [path/to/console_demo] [TERM]
#include <poll.h>
#include <pty.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>

namespace {

// Output counts as finished once the terminal has been quiet this long.
constexpr int kQuietMs = 60;
constexpr int kGiveUpMs = 3000;

double NowMs() {
  using namespace std::chrono;
  return duration<double, std::milli>(steady_clock::now().time_since_epoch()).count();
}

struct Burst {
  std::size_t bytes = 0;
  double last_ms = -1;  // arrival of its last byte, from the origin
};

// Reads what the program writes until it falls quiet; times from origin.
Burst ReadBurst(int master, double origin) {
  Burst burst;
  const double start = NowMs();
  for (;;) {
    if (NowMs() - start > kGiveUpMs) break;
    const int timeout = burst.bytes == 0 ? kGiveUpMs : kQuietMs;
    pollfd ready{master, POLLIN, 0};
    if (poll(&ready, 1, timeout) <= 0) break;
    char buffer[8192];
    const ssize_t got = read(master, buffer, sizeof buffer);
    if (got <= 0) break;
    burst.bytes += static_cast<std::size_t>(got);
    burst.last_ms = NowMs() - origin;
  }
  return burst;
}

Burst SendKey(int master, char key) {
  const double sent = NowMs();
  if (write(master, &key, 1) != 1) return {};
  return ReadBurst(master, sent);
}

void Report(const char* what, const Burst& burst) {
  std::printf("%-34s %7zu bytes  %7.2f ms after the key\n", what, burst.bytes, burst.last_ms);
}

struct Measurements {
  Burst first, status, line, repaint, escape;
};

// Starts the demo in an 80 x 25 pseudo-terminal; its process, or -1.
pid_t StartDemo(const char* demo, const char* term, int& master) {
  winsize size{};
  size.ws_row = 25;
  size.ws_col = 80;
  const pid_t pid = forkpty(&master, nullptr, nullptr, &size);
  if (pid == 0) {
    setenv("TERM", term, 1);
    setenv("LC_ALL", "C.UTF-8", 1);
    execl(demo, demo, static_cast<char*>(nullptr));
    _exit(127);
  }
  return pid;
}

// The demo's keys: x changes the status, l a whole line, r repaints, q quits.
Measurements Measure(int master, double started) {
  Measurements m;
  m.first = ReadBurst(master, started);
  m.status = SendKey(master, 'x');
  m.line = SendKey(master, 'l');
  m.repaint = SendKey(master, 'r');
  m.escape = SendKey(master, '\x1b');
  SendKey(master, 'q');
  return m;
}

void PrintReport(const char* term, const Measurements& m) {
  std::printf("console_demo in an 80 x 25 pseudo-terminal, TERM=%s\n", term);
  std::printf("%-34s %7zu bytes  %7.2f ms from the start (goal: under 20 ms)\n", "first frame", m.first.bytes,
              m.first.last_ms);
  Report("a key: two status fields change", m.status);
  Report("a key: status and one whole line", m.line);
  Report("a key: full repaint", m.repaint);
  std::printf("%-34s %7zu bytes  %7.2f ms after the key (goal: under 50 ms)\n", "a lone Esc", m.escape.bytes,
              m.escape.last_ms);
  const long one_line = static_cast<long>(m.line.bytes) - static_cast<long>(m.status.bytes);
  std::printf("one line costs about %ld bytes; a repaint %zu (%.1f%% of it)\n", one_line, m.repaint.bytes,
              m.repaint.bytes == 0 ? 0.0
                                   : 100.0 * static_cast<double>(one_line) / static_cast<double>(m.repaint.bytes));
}

}  // namespace

int main(int argc, char** argv) {
#ifdef CONSOLE_DEMO
  const char* demo = argc > 1 ? argv[1] : CONSOLE_DEMO;
#else
  if (argc < 2) {
    std::fprintf(stderr, "usage: %s path/to/console_demo [TERM]\n", argv[0]);
    return 2;
  }
  const char* demo = argv[1];
#endif
  const char* term = argc > 2 ? argv[2] : "xterm-256color";
  int master = -1;
  const double started = NowMs();
  const pid_t pid = StartDemo(demo, term, master);
  if (pid < 0) {
    std::perror("forkpty");
    return 1;
  }
  const Measurements measurements = Measure(master, started);
  int wait_status = 0;
  waitpid(pid, &wait_status, 0);
  close(master);
  PrintReport(term, measurements);
  return WIFEXITED(wait_status) && WEXITSTATUS(wait_status) == 0 ? 0 : 1;
}
