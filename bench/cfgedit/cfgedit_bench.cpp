// cfgedit benchmark: runs the editor in an 80 x 25 pseudo-terminal and
// reports the time from start-up to its first whole frame, the bytes of that
// frame, and the bytes the terminal receives for one Down keystroke (the
// list scrolls one line under the bar), against the goals of 20 ms and
// "well under a full repaint".
//
// Usage: cfgedit_bench [path/to/cfgedit] [TERM] [runs]
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <string_view>
#include <vector>

#include "pty_session.h"

namespace {

using bench::Burst;

// Output counts as finished once the terminal has been quiet this long.
constexpr int kQuietMs = 80;
constexpr double kFirstFrameGoalMs = 20;
// The key sequence of the down arrow in the keypad mode the editor turns on.
constexpr std::string_view kDownArrow = "\x1bOB";

struct Run {
  Burst first_frame, down;
  bool exited_cleanly = false;
};

Run RunOnce(const char* cfgedit, const char* term) {
  int master = -1;
  Run run;
  const double started = bench::NowMs();
  const pid_t pid = bench::StartInTerminal(cfgedit, term, master);
  if (pid < 0) {
    std::perror("forkpty");
    std::exit(1);
  }
  run.first_frame = bench::ReadBurst(master, started, kQuietMs);
  run.down = bench::Send(master, kDownArrow, kQuietMs);
  bench::Send(master, "\x1b", kQuietMs);  // nothing was changed, so Esc ends the editor at once
  run.exited_cleanly = bench::EndedCleanly(pid, master);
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
                           : 100.0 * static_cast<double>(last.down.bytes) /
                                 static_cast<double>(last.first_frame.bytes);
  std::printf("cfgedit in an 80 x 25 pseudo-terminal, TERM=%s, %d runs\n", term, runs);
  std::printf("%-28s %8.2f ms median (goal: under %.0f ms) %s\n", "start-up to first frame", median,
              kFirstFrameGoalMs, median < kFirstFrameGoalMs ? "ok" : "SLOW");
  std::printf("%-28s %8zu bytes\n", "first frame (full paint)", last.first_frame.bytes);
  std::printf("%-28s %8zu bytes (%.1f%% of a full paint)\n", "one Down keystroke", last.down.bytes,
              share);
  if (!all_clean) std::printf("the editor did not end with exit status 0 in every run\n");
  return all_clean ? 0 : 1;
}
