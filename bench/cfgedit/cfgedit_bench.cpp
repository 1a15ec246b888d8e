// cfgedit benchmark: runs the editor in an 80 x 25 pseudo-terminal and
// reports the time from start-up to its first whole frame, the bytes of that
// frame, and the bytes the terminal receives for one Down keystroke (the
// list scrolls one line under the bar), against the goals of 20 ms and
// "well under a full repaint".
//
// Usage: cfgedit_bench [path/to/cfgedit] [TERM] [runs]
#include <poll.h>
#include <pty.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>
#include <vector>

namespace {

// Output counts as finished once the terminal has been quiet this long.
constexpr int kQuietMs = 80;
constexpr int kGiveUpMs = 3000;
constexpr double kFirstFrameGoalMs = 20;
// The key sequence of the down arrow in the keypad mode the editor turns on.
constexpr std::string_view kDownArrow = "\x1bOB";

double NowMs() {
  using namespace std::chrono;
  return duration<double, std::milli>(steady_clock::now().time_since_epoch()).count();
}

struct Burst {
  std::size_t bytes = 0;
  double last_ms = -1;  // arrival of its last byte, from the origin
};

Burst ReadBurst(int master, double origin) {
  Burst burst;
  const double start = NowMs();
  while (NowMs() - start < kGiveUpMs) {
    pollfd ready{master, POLLIN, 0};
    if (poll(&ready, 1, burst.bytes == 0 ? kGiveUpMs : kQuietMs) <= 0) break;
    char buffer[8192];
    const ssize_t got = read(master, buffer, sizeof buffer);
    if (got <= 0) break;
    burst.bytes += static_cast<std::size_t>(got);
    burst.last_ms = NowMs() - origin;
  }
  return burst;
}

Burst Send(int master, std::string_view keys) {
  const double sent = NowMs();
  if (write(master, keys.data(), keys.size()) != static_cast<ssize_t>(keys.size())) return {};
  return ReadBurst(master, sent);
}

struct Run {
  Burst first_frame, down;
  bool exited_cleanly = false;
};

Run RunOnce(const char* cfgedit, const char* term) {
  winsize size{};
  size.ws_row = 25;
  size.ws_col = 80;
  int master = -1;
  Run run;
  const double started = NowMs();
  const pid_t pid = forkpty(&master, nullptr, nullptr, &size);
  if (pid < 0) {
    std::perror("forkpty");
    std::exit(1);
  }
  if (pid == 0) {
    setenv("TERM", term, 1);
    setenv("LC_ALL", "C.UTF-8", 1);
    execl(cfgedit, cfgedit, static_cast<char*>(nullptr));
    _exit(127);
  }
  run.first_frame = ReadBurst(master, started);
  run.down = Send(master, kDownArrow);
  Send(master, "\x1b");  // nothing was changed, so Esc ends the editor at once
  int wait_status = 0;
  waitpid(pid, &wait_status, 0);
  close(master);
  run.exited_cleanly = WIFEXITED(wait_status) && WEXITSTATUS(wait_status) == 0;
  return run;
}

double Median(std::vector<double> values) {
  std::sort(values.begin(), values.end());
  return values[values.size() / 2];
}

}  // namespace

int main(int argc, char** argv) {
#ifdef CFGEDIT_BINARY
  const char* cfgedit = argc > 1 && argv[1][0] != '\0' ? argv[1] : CFGEDIT_BINARY;
#else
  if (argc < 2) {
    std::fprintf(stderr, "usage: %s path/to/cfgedit [TERM] [runs]\n", argv[0]);
    return 2;
  }
  const char* cfgedit = argv[1];
#endif
  const char* term = argc > 2 ? argv[2] : "xterm-256color";
  const int runs = argc > 3 ? std::max(1, std::atoi(argv[3])) : 5;

  std::vector<double> first_ms;
  Run last;
  bool all_clean = true;
  for (int i = 0; i < runs; ++i) {
    last = RunOnce(cfgedit, term);
    first_ms.push_back(last.first_frame.last_ms);
    all_clean = all_clean && last.exited_cleanly;
  }
  if (last.first_frame.bytes == 0) {
    std::fprintf(stderr, "%s wrote nothing to the terminal\n", cfgedit);
    return 1;
  }
  const double median = Median(first_ms);
  const double share = last.first_frame.bytes == 0
                           ? 0.0
                           : 100.0 * static_cast<double>(last.down.bytes) / static_cast<double>(last.first_frame.bytes);
  std::printf("cfgedit in an 80 x 25 pseudo-terminal, TERM=%s, %d runs\n", term, runs);
  std::printf("%-28s %8.2f ms median (goal: under %.0f ms) %s\n", "start-up to first frame", median,
              kFirstFrameGoalMs, median < kFirstFrameGoalMs ? "ok" : "SLOW");
  std::printf("%-28s %8zu bytes\n", "first frame (full paint)", last.first_frame.bytes);
  std::printf("%-28s %8zu bytes (%.1f%% of a full paint)\n", "one Down keystroke", last.down.bytes, share);
  if (!all_clean) std::printf("the editor did not end with exit status 0 in every run\n");
  return all_clean ? 0 : 1;
}
