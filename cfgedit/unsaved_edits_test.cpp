// Edits survive the end of the terminal: the editor, its keys typed, is
// ended by a signal while it waits for the next key, and what it left on the
// disk and said is checked against what it held in memory at that moment.
#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

#include "child_process.h"
#include "editor_test_support.h"
#include "program.h"

namespace {

namespace fs = std::filesystem;
using namespace std::string_view_literals;

const std::string kLoadedFile = "DOODLIX\r\n1.0\r\nH\r\nATZ\r\n";

// The terminal goes away (the signal comes) once the user has typed the
// script; what the editor holds then is written to held.cfg first.
class EndingDisplay : public HeadlessDisplay {
 public:
  explicit EndingDisplay(int signal_number) : signal_number_(signal_number) {}
  InputItem ReadInput() override {
    if (KeysLeft() == 0) {
      WriteWholeFile("held.cfg", ConfigFileBytes());
      raise(signal_number_);
    }
    return HeadlessDisplay::ReadInput();
  }

 private:
  int signal_number_;
};

struct Ending {
  const char* name;
  std::string_view keys;  // typed before the signal; 0 and a byte is an extended key
  bool load;              // dir/TEST named on the command line
  int signal;
  const char* copy;  // where the edits are, under the scratch directory; "" none
  bool as_nobody_in_a_closed_directory = false;
};

// F6 and A clear every setting; F2 and D make the connection Direct; F5,
// Enter and y save under the offered name.
const Ending kEndings[] = {
    {"no change, hang-up", ""sv, true, SIGHUP, ""},
    {"cleared, hang-up", "\0@A"sv, true, SIGHUP, "dir/TEST-saved.cfg"},
    {"cleared, terminated", "\0@A"sv, true, SIGTERM, "dir/TEST-saved.cfg"},
    {"nothing loaded", "\0<D"sv, false, SIGHUP, "cfgedit-saved.cfg"},
    {"saved, then hang-up", "\0@A\0?\ry"sv, true, SIGHUP, ""},
    {"edited after the save", "\0@A\0?\ry\0<D"sv, true, SIGHUP, "dir/TEST-saved.cfg"},
    {"the quit question left open", "\0@A\x1bx"sv, true, SIGHUP, "dir/TEST-saved.cfg"},
    {"another ending signal", "\0@A"sv, true, SIGUSR1, ""},
    {"the loaded file's directory closed", "\0@A"sv, true, SIGHUP, "TEST-saved.cfg", true},
};

class UnsavedEditsTest : public ::testing::Test {
 protected:
  // The editor in a child, in the scratch directory with the loaded file in
  // dir/; its standard error goes to errors.txt.
  ChildOutcome RunUntilTheSignal(const Ending& e, const std::vector<SystemCallTrap>& traps = {}) {
    const ChildUser user = e.as_nobody_in_a_closed_directory ? Nobody() : ChildUser{};
    return RunInChild(
        user,
        [&] {
          const int errors = open("errors.txt", O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666);
          dup2(errors, STDERR_FILENO);
          setenv("XDG_CACHE_HOME", (scratch.path() / "cache").c_str(), 1);
          EndingDisplay ending(e.signal);
          StartHeadlessConsole(ending);
          InstallSignalHandlers(TerminalSignalHooks{});
          const char* argv[] = {"cfgedit", "dir/TEST"};
          SetArguments(e.load ? 2 : 1, argv);
          Script(ending, e.keys);
          EditorMain();
          return std::string("ended in order");
        },
        traps);
  }
  ScratchDirectory scratch;
};

TEST_F(UnsavedEditsTest, AnEndingSignalKeepsTheEditsNotYetSaved) {
  if (!CanActAsOtherUsers()) GTEST_SKIP() << kNeedsRoot;
  for (const Ending& e : kEndings) {
    SCOPED_TRACE(e.name);
    for (const auto& entry : fs::directory_iterator(scratch.path())) fs::remove_all(entry.path());
    fs::create_directory("dir");
    WriteWholeFile("dir/TEST.cfg", kLoadedFile);
    chmod(scratch.path().c_str(), 0777);
    if (e.as_nobody_in_a_closed_directory) chmod("dir", 0555);
    const ChildOutcome outcome = RunUntilTheSignal(e);
    ASSERT_TRUE(outcome.ran) << outcome.error;
    chmod("dir", 0755);
    EXPECT_EQ(outcome.exit_code, 128 + e.signal);
    const bool kept = *e.copy != '\0';
    std::vector<std::string> copies;
    for (const auto& entry : fs::recursive_directory_iterator(scratch.path())) {
      if (entry.path().filename().string().find("-saved") != std::string::npos) {
        copies.push_back(fs::relative(entry.path(), scratch.path()));
      }
    }
    EXPECT_EQ(copies, kept ? std::vector<std::string>{e.copy} : std::vector<std::string>{});
    const std::string copy = (scratch.path() / e.copy).string();
    if (kept) {
      EXPECT_EQ(ReadWholeFile(copy), ReadWholeFile("held.cfg"));
      EXPECT_EQ(ReadWholeFile("errors.txt"), "cfgedit: the unsaved changes are in " + copy + "\n");
    } else {
      EXPECT_EQ(ReadWholeFile("errors.txt"), "");
    }
    if (e.keys.find("\0?"sv) == std::string_view::npos) {
      EXPECT_EQ(ReadWholeFile("dir/TEST.cfg"), kLoadedFile) << "the loaded file is not touched";
    }
  }
}

// A hang-up while the save gives the file its bytes, which the save then
// finishes before the editor ends: the edits are saved, so no copy is made
// and nothing says they were not. A file of one name is renamed over, one
// of two names written in place.
TEST_F(UnsavedEditsTest, ASaveThatFinishesLeavesNoCopy) {
  const Ending e{"cleared and saved", "\0@A\0?\ry"sv, true, SIGHUP, ""};
  struct Way {
    const char* name;
    bool second_name;
    SystemCallTrap moment;
  };
  const Way ways[] = {
      {"renamed over", false, AtCall(SYS_renameat, "TEST.cfg").Sending(SIGHUP)},
      {"written in place", true, AtCall(SYS_ftruncate, "TEST.cfg").Sending(SIGHUP)},
  };
  for (const Way& way : ways) {
    SCOPED_TRACE(way.name);
    fs::remove_all("dir");
    fs::create_directory("dir");
    WriteWholeFile("dir/TEST.cfg", kLoadedFile);
    if (way.second_name) fs::create_hard_link("dir/TEST.cfg", "dir/OTHER.cfg");
    const ChildOutcome outcome = RunUntilTheSignal(e, {way.moment});
    ASSERT_TRUE(outcome.ran) << outcome.error;
    EXPECT_TRUE(outcome.signal_sent);
    EXPECT_EQ(outcome.exit_code, 128 + SIGHUP);
    EXPECT_NE(ReadWholeFile("dir/TEST.cfg"), kLoadedFile) << "the save finished";
    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator("dir")) {
      names.push_back(entry.path().filename());
    }
    std::sort(names.begin(), names.end());
    const std::vector<std::string> expected =
        way.second_name ? std::vector<std::string>{"OTHER.cfg", "TEST.cfg"}
                        : std::vector<std::string>{"TEST.cfg"};
    EXPECT_EQ(names, expected);
    EXPECT_FALSE(fs::exists("cache"));
    EXPECT_EQ(ReadWholeFile("errors.txt"), "");
  }
}

// The copy is a configuration the editor loads again as it was.
TEST_F(UnsavedEditsTest, TheCopyLoadsAsTheEditsWere) {
  const Ending e{"cleared, then Direct", "\0@A\0<D"sv, false, SIGHUP, "cfgedit-saved.cfg"};
  chmod(scratch.path().c_str(), 0777);
  const ChildOutcome outcome = RunUntilTheSignal(e);
  ASSERT_TRUE(outcome.ran) << outcome.error;
  HeadlessDisplay display;
  StartHeadlessConsole(display);
  const char* argv[] = {"cfgedit", "cfgedit-saved"};
  SetArguments(2, argv);
  StartUp();
  EXPECT_EQ(editor.SettingValues[1].view(), "Direct");
  EXPECT_EQ(editor.SettingValues[2].view(), " ");
  EXPECT_EQ(ConfigFileBytes(), ReadWholeFile("held.cfg"));
}

// A hang-up that comes while the SIGTERM handler writes the copy waits for
// it: one copy, whole and reported, and the status of the first signal.
TEST_F(UnsavedEditsTest, ASecondSignalWaitsForTheCopy) {
  const Ending e{"cleared, terminated", "\0@A"sv, true, SIGTERM, "dir/TEST-saved.cfg"};
  fs::create_directory("dir");
  WriteWholeFile("dir/TEST.cfg", kLoadedFile);
  const ChildOutcome outcome =
      RunUntilTheSignal(e, {AtCall(SYS_write, "TEST-saved").Sending(SIGHUP)});
  ASSERT_TRUE(outcome.ran) << outcome.error;
  EXPECT_TRUE(outcome.signal_sent);
  EXPECT_EQ(outcome.exit_code, 128 + SIGTERM);
  EXPECT_EQ(ReadWholeFile("dir/TEST-saved.cfg"), ReadWholeFile("held.cfg"));
  EXPECT_FALSE(fs::exists("dir/TEST-saved2.cfg"));
  EXPECT_EQ(ReadWholeFile("errors.txt"),
            "cfgedit: the unsaved changes are in " + (scratch.path() / e.copy).string() + "\n");
}

}  // namespace
