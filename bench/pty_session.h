// What the benchmarks share: a program started in an 80 x 25 pseudo-terminal,
// and the bursts of output it writes after each key, timed and counted.
#pragma once

#include <poll.h>
#include <pty.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <string_view>

namespace bench {

inline constexpr int kGiveUpMs = 3000;

inline double NowMs() {
  using namespace std::chrono;
  return duration<double, std::milli>(steady_clock::now().time_since_epoch()).count();
}

struct Burst {
  std::size_t bytes = 0;
  double last_ms = -1;  // arrival of its last byte, from the origin
};

// Reads what the program writes until it has been quiet for quiet_ms; times
// from origin.
inline Burst ReadBurst(int master, double origin, int quiet_ms) {
  Burst burst;
  const double start = NowMs();
  while (NowMs() - start < kGiveUpMs) {
    pollfd ready{master, POLLIN, 0};
    if (poll(&ready, 1, burst.bytes == 0 ? kGiveUpMs : quiet_ms) <= 0) break;
    char buffer[8192];
    const ssize_t got = read(master, buffer, sizeof buffer);
    if (got <= 0) break;
    burst.bytes += static_cast<std::size_t>(got);
    burst.last_ms = NowMs() - origin;
  }
  return burst;
}

inline Burst Send(int master, std::string_view keys, int quiet_ms) {
  const double sent = NowMs();
  if (write(master, keys.data(), keys.size()) != static_cast<ssize_t>(keys.size())) return {};
  return ReadBurst(master, sent, quiet_ms);
}

// Starts program in an 80 x 25 pseudo-terminal under TERM=term and a UTF-8
// locale; its process (-1 when forkpty failed) and the terminal's master side.
inline pid_t StartInTerminal(const char* program, const char* term, int& master) {
  winsize size{};
  size.ws_row = 25;
  size.ws_col = 80;
  const pid_t pid = forkpty(&master, nullptr, nullptr, &size);
  if (pid == 0) {
    setenv("TERM", term, 1);
    setenv("LC_ALL", "C.UTF-8", 1);
    execl(program, program, static_cast<char*>(nullptr));
    _exit(127);
  }
  return pid;
}

// Waits for the program; true when it ended with exit status 0.
inline bool EndedCleanly(pid_t pid, int master) {
  int wait_status = 0;
  waitpid(pid, &wait_status, 0);
  close(master);
  return WIFEXITED(wait_status) && WEXITSTATUS(wait_status) == 0;
}

}  // namespace bench
