// Tests of the terminal display's plain output, size notice and terminal checks.
#include "terminal_display.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <pty.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <atomic>
#include <csignal>
#include <cstdlib>
#include <string>
#include <thread>

#include "child_process.h"
#include "console.h"
#include "host_files.h"
#include "program.h"

namespace {

// Everything the terminal's other side gives until it stays quiet for 200 ms.
std::string ReadWhatArrives(int fd) {
  // poll also returns above 0 on a hang-up, so the loop leaves when read gives 0 or fails;
  // otherwise it would spin once the other side is closed.
  std::string got;
  pollfd ready{fd, POLLIN, 0};
  char buffer[256];
  while (poll(&ready, 1, 200) > 0) {
    const ssize_t n = read(fd, buffer, sizeof buffer);
    if (n <= 0) break;
    got.append(buffer, static_cast<std::size_t>(n));
  }
  return got;
}

struct PlainCase {
  const char* name;
  std::string bytes;
  bool utf8;
  std::string expected;
};

// CR LF becomes one line feed, while a carriage return or line feed on its own stays as it is. The
// control glyph row passes its length, 4, because a string built from the bare literal would stop
// at the zero byte, which is shown as a space.
const PlainCase kPlainCases[] = {
    {"a line", "Log File Completed!\r\n", true, "Log File Completed!\n"},
    {"a lone line feed", "a\nb", true, "a\nb"},
    {"a lone carriage return", "50%\r60%", true, "50%\r60%"},
    {"backspace and bell", "ab\b\a", true, "ab\b\a"},
    {"code-page letters", "caf\x82", true, "caf\u00E9"},
    {"a frame", "\xC9\xCD\xBB", true, "\u2554\u2550\u2557"},
    {"control glyphs", std::string("\x01\x1B\t\x00", 4), true, "\u263A\u2190\u25CB "},
    {"no UTF-8: look-alikes", "caf\x82 \xC9\xCD\xBB \x01", false, "cafe +=+ o"},
    {"no UTF-8: ASCII unchanged", "Hello, world\r\n", false, "Hello, world\n"},
};

TEST(TerminalDisplayTest, PlainTextConversion) {
  for (const PlainCase& c : kPlainCases) {
    std::string out;
    bool pending = false;
    AppendPlainText(out, c.bytes, c.utf8, pending);
    // AppendPlainText reports a carriage return at the very end through pending and leaves it out
    // of the text, so it is added here to compare the whole result.
    if (pending) out += '\r';
    EXPECT_EQ(out, c.expected) << c.name;
  }
}

TEST(TerminalDisplayTest, LineEndSplitAcrossWritesIsOneLineFeed) {
  std::string out;
  bool pending = false;
  // The carriage return may be the first half of a CR LF, so it is held until the next byte
  // decides.
  AppendPlainText(out, "done\r", true, pending);
  EXPECT_EQ(out, "done");
  EXPECT_TRUE(pending);
  AppendPlainText(out, "\n", true, pending);
  EXPECT_EQ(out, "done\n");
  EXPECT_FALSE(pending);
}

// A display writing to a pipe: plain output leaves in whole lines, and the
// rest when flushed.
TEST(TerminalDisplayTest, WritePlainSendsWholeLinesThenTheRestOnFlush) {
  int fds[2];
  ASSERT_EQ(pipe(fds), 0);
  // The write end stays open in this process, so a blocking read on the empty pipe would wait
  // forever; non-blocking, it fails and drain returns.
  fcntl(fds[0], F_SETFL, O_NONBLOCK);
  auto drain = [&fds] {
    std::string got;
    char buffer[256];
    for (ssize_t n; (n = read(fds[0], buffer, sizeof buffer)) > 0;)
      got.append(buffer, static_cast<std::size_t>(n));
    return got;
  };
  {
    TerminalDisplay display(TerminalSettings{true, false, fds[0], fds[1]});
    display.WritePlain("first\r");
    display.WritePlain("\nsecond");
    // The held carriage return and the line feed of the second write make one line end, while
    // "second" waits because its line is not ended.
    EXPECT_EQ(drain(), "first\n");
    display.FlushPlain();
    EXPECT_EQ(drain(), "second");
    display.WritePlain("third");
    EXPECT_FALSE(display.OwnsScreen());
  }
  EXPECT_EQ(drain(), "third") << "the display flushes when it ends";
  close(fds[0]);
  close(fds[1]);
}

// "DOODLIX.LOG Does not Exist!" ends without a line end: on a terminal the
// prompt must still start a line of its own, into a pipe the bytes stay.
TEST(TerminalDisplayTest, AnUnendedLastLineIsEndedOnlyOnATerminal) {
  int master = -1, slave = -1;
  ASSERT_EQ(openpty(&master, &slave, nullptr, nullptr, nullptr), 0);
  {
    TerminalDisplay display(TerminalSettings{true, false, slave, slave});
    display.WritePlain("\r\nDOODLIX.LOG Does not Exist!");
    display.EndPlainOutput();
  }
  // The lines arrive in writes of their own: read until the terminal has
  // nothing more to give.
  EXPECT_EQ(ReadWhatArrives(master), "\r\nDOODLIX.LOG Does not Exist!\r\n")
      << "the terminal turns each line feed into CR LF";
  close(master);
  close(slave);

  int fds[2];
  ASSERT_EQ(pipe(fds), 0);
  {
    TerminalDisplay display(TerminalSettings{true, false, fds[0], fds[1]});
    display.WritePlain("\r\nDOODLIX.LOG Does not Exist!");
    display.EndPlainOutput();
  }
  char buffer[128];
  // Once the display is gone all 28 bytes are in the pipe, so one read takes them; a second would
  // block, as the write end is still open.
  const ssize_t n = read(fds[0], buffer, sizeof buffer);
  EXPECT_EQ(std::string(buffer, static_cast<std::size_t>(n)), "\nDOODLIX.LOG Does not Exist!");
  close(fds[0]);
  close(fds[1]);
}

TEST(TerminalDisplayTest, PaddingMarksAreNeverSent) {
  struct Case {
    const char* capability;
    const char* sent;
  };
  // A mark is cut out wherever it stands: before, between or after the sequences. A dollar sign
  // without "<", or a mark that never reaches its ">", is ordinary text and stays.
  const Case cases[] = {
      {"\x1b[m\x0f$<2>", "\x1b[m\x0f"},
      {"\x1b[H\x1b[J$<50>", "\x1b[H\x1b[J"},
      {"$<5*/>\x1b[?5h$<100/>\x1b[?5l", "\x1b[?5h\x1b[?5l"},
      {"\x1b[?1049l", "\x1b[?1049l"},
      {"cost $5", "cost $5"},
      {"$<unended", "$<unended"},
      {"", ""},
  };
  for (const Case& c : cases) EXPECT_EQ(WithoutPadding(c.capability), c.sent) << c.capability;
}

TEST(TerminalDisplayTest, SizeNoticeNamesBothSizes) {
  // This longest form has 62 characters, so it still fits 70 columns.
  EXPECT_EQ(SizeNotice(70, 20), "Terminal is 70x20; enlarge it to 80x25 to see the whole screen");
}

TEST(TerminalDisplayTest, SizeNoticeAlwaysShowsTheSizeNeeded) {
  struct Case {
    int columns, rows;
    const char* notice;
  };
  // Each width picks the longest form that fits. At 60 columns the 62-character sentence is too
  // long and the 30-character form is used; at 30 columns that form has 29 characters and just
  // fits. At 20 only the 11 characters of "Needs 80x25" fit, and at 8 the bare size is left.
  const Case cases[] = {
      {120, 20, "Terminal is 120x20; enlarge it to 80x25 to see the whole screen"},
      {60, 20, "Terminal is 60x20; needs 80x25"},
      {30, 5, "Terminal is 30x5; needs 80x25"},
      {20, 5, "Needs 80x25"},
      {8, 5, "80x25"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(SizeNotice(c.columns, c.rows), c.notice) << c.columns << "x" << c.rows;
  }
}

// Gives each test a new pseudo-terminal and puts TERM back afterwards, because the tests change it
// for the whole process.
class TerminalProblemTest : public ::testing::Test {
 protected:
  void SetUp() override {
    const char* term = std::getenv("TERM");
    // Copied into a string, since the pointer from getenv may no longer hold the old value after a
    // test calls setenv.
    saved_term_ = term != nullptr ? term : "";
    // An unset TERM and an empty one are both saved as an empty string; this flag tells TearDown
    // which of the two to bring back.
    had_term_ = term != nullptr;
    ASSERT_EQ(openpty(&master_, &slave_, nullptr, nullptr, nullptr), 0);
  }
  void TearDown() override {
    if (had_term_)
      setenv("TERM", saved_term_.c_str(), 1);
    else
      unsetenv("TERM");
    close(master_);
    close(slave_);
  }
  int master_ = -1, slave_ = -1;
  std::string saved_term_;
  bool had_term_ = false;
};

TEST_F(TerminalProblemTest, NamesWhatIsMissing) {
  struct Case {
    const char* term;  // nullptr: unset
    std::string expected;
  };
  // An empty result means that the screen can be taken. The type "dumb" is known but has no cursor
  // addressing, so its message differs from that of an unknown type. The outcomes rest on the
  // terminfo entries installed where the test runs.
  const Case cases[] = {
      {"xterm-256color", ""},
      {"screen", ""},
      {"dumb", "the terminal \"dumb\" cannot place the cursor; a full-screen terminal is needed"},
      {"no-such-terminal-type", "the terminal type \"no-such-terminal-type\" is not known"},
      {"", "TERM is not set, so the terminal cannot be used"},
      {nullptr, "TERM is not set, so the terminal cannot be used"},
  };
  for (const Case& c : cases) {
    if (c.term != nullptr)
      setenv("TERM", c.term, 1);
    else
      unsetenv("TERM");
    EXPECT_EQ(TerminalProblem(slave_, slave_), c.expected) << (c.term ? c.term : "(unset)");
  }
}

TEST_F(TerminalProblemTest, NeedsATerminalOnBothSides) {
  // A usable type, so that the pipe alone can be the reason for the refusal.
  setenv("TERM", "xterm", 1);
  int fds[2];
  ASSERT_EQ(pipe(fds), 0);
  // Only one side is a pipe in each call, which shows that input and output are checked
  // separately.
  EXPECT_EQ(TerminalProblem(fds[0], slave_), "needs a terminal on standard input and output");
  EXPECT_EQ(TerminalProblem(slave_, fds[1]), "needs a terminal on standard input and output");
  close(fds[0]);
  close(fds[1]);
}

// A resize or a continue whose notice comes while the display redraws for
// the one before, after it looked at its notices and before it waits, is
// acted on before the wait goes on: the screen is redrawn for it with no
// key typed. The signal lands in the redraw's first write, exactly.
TEST(TerminalDisplayTest, ANoticeDuringARedrawIsActedOnWithoutAKey) {
  for (const int signal_number : {SIGWINCH, SIGCONT}) {
    SCOPED_TRACE(signal_number);
    int master = -1, slave = -1;
    winsize size{25, 80, 0, 0};
    ASSERT_EQ(openpty(&master, &slave, nullptr, nullptr, &size), 0);
    int keys[2], pid_pipe[2];
    ASSERT_EQ(pipe(keys), 0);
    ASSERT_EQ(pipe(pid_pipe), 0);
    // Reads what the display sends; once it has cleared the screen three
    // times (taking the screen, the redraw under way, the one for the
    // notice), or after a while without the third, ends the wait it then
    // stands in with a break.
    std::atomic<int> clears{0};
    std::thread watcher([&] {
      pid_t child = 0;
      if (read(pid_pipe[0], &child, sizeof child) != sizeof child) return;
      std::string seen;
      pollfd ready{master, POLLIN, 0};
      for (int quiet = 0; clears < 3 && quiet < 20; ++quiet) {
        while (clears < 3 && poll(&ready, 1, 100) > 0) {
          char buffer[4096];
          const ssize_t n = read(master, buffer, sizeof buffer);
          if (n <= 0) break;
          seen.append(buffer, static_cast<std::size_t>(n));
          int count = 0;
          for (std::size_t at = 0; (at = seen.find("\x1b[2J", at)) != std::string::npos; ++at)
            ++count;
          clears = count;
          quiet = 0;
        }
      }
      const std::string syscall_file = "/proc/" + std::to_string(child) + "/syscall";
      for (int tries = 0;
           tries < 500 && ReadWholeFile(syscall_file).rfind(std::to_string(SYS_poll) + " ", 0) != 0;
           ++tries) {
        usleep(2000);
      }
      kill(child, SIGINT);
    });
    const ChildOutcome outcome = RunInChild(
        ChildUser{},
        [&] {
          alarm(20);  // a wait that never ends fails the test, rather than hanging it
          setenv("TERM", "xterm-256color", 1);
          TerminalSettings settings{true, false, keys[0], slave, &BreakRequested};
          TerminalDisplay display(settings);
          InstallSignalHandlers(TerminalHooks());
          display.TakeScreen();
          display.Present(ScreenImage{}, CursorState{});
          const pid_t self = getpid();
          [[maybe_unused]] const ssize_t n = write(pid_pipe[1], &self, sizeof self);
          // A resize noted: the display redraws for it at its next look.
          terminal_restore.resized = 1;
          getppid();  // the mark: the next write is the redraw's
          const InputItem item = display.ReadInput();
          return std::string(item.key.kind == KeyStroke::Kind::kBreak ? "break" : "a key");
        },
        SignalAtSystemCall{SYS_write, signal_number, SYS_getppid});
    watcher.join();
    ASSERT_TRUE(outcome.ran) << outcome.error;
    EXPECT_TRUE(outcome.signal_sent);
    EXPECT_EQ(outcome.report, "break");
    EXPECT_GE(clears.load(), 3) << "the notice that came during the redraw waited for a key";
    for (const int fd : {master, slave, keys[0], keys[1], pid_pipe[0], pid_pipe[1]}) close(fd);
  }
}

}  // namespace
