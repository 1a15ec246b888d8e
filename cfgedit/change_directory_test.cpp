// The change-directory command over a scratch directory tree.
#include <filesystem>
#include <string>

#include "code_page.h"
#include "editor_test_support.h"

namespace {

namespace fs = std::filesystem;

// The pop-up's text window: 41 columns, 3 rows.
constexpr int kLeft = 20, kTop = 7, kRight = 60, kWidth = kRight - kLeft + 1;

std::string Padded(std::string text) {
  text.resize(kWidth, ' ');
  return text;
}

// A DOS-style spelling of a host path: "C:" and backslashes.
std::string DosSpelling(const fs::path& path) {
  std::string text = "C:" + path.string();
  for (char& c : text) {
    if (c == '/') c = '\\';
  }
  return text;
}

class ChangeDirectoryTest : public EditorTest {
 protected:
  void SetUp() override {
    EditorTest::SetUp();
    fs::create_directories("sub/inner");
    WriteWholeFile("sub/x.cfg", "");
  }
  // Each case starts in the scratch directory.
  void StartCase() override {
    fs::current_path(scratch.path());
    StartEditor();
  }
  // The current directory relative to the scratch directory ("" for itself).
  std::string Where() const {
    fs::path relative = fs::current_path().lexically_relative(fs::canonical(scratch.path()));
    return relative == "." ? "" : relative.generic_string();
  }

  ScratchDirectory scratch;
};

struct ChangeCase {
  const char* start;  // relative to the scratch directory
  const char* typed;  // Enter as \r, Esc as \x1B
  const char* end;
  bool invalid;  // "Invalid Path!" shown, and one key taken to close it
};

const ChangeCase kChangeCases[] = {
    {"", "\r", "", false},
    {"", "\x1B", "", false},
    {"", "sub\x1B", "", false},
    {"", "sub\r", "sub", false},
    {"sub", "..\r", "", false},
    {"sub", "inner\r", "sub/inner", false},
    {"", "sub\\inner\r", "sub/inner", false},
    {"", "sub/inner\r", "sub/inner", false},
    {"sub/inner", "..\\..\r", "", false},
    {"", "SUB\r", "sub", false},
    {"", "missing\r", "", true},
    {"sub", "x.cfg\r", "sub", true},
    {"sub", "C:\r", "sub", false},
    {"sub", "c:\r", "sub", false},
    {"", "D:\r", "", true},
    {"", "D:\\sub\r", "", true},
};

TEST_F(ChangeDirectoryTest, AnswersAndWhereTheyLead) {
  for (const ChangeCase& c : kChangeCases) {
    SCOPED_TRACE(std::string("from \"") + c.start + "\" typed \"" + c.typed + "\"");
    Restart();
    fs::current_path(c.start[0] == '\0' ? fs::path(".") : fs::path(c.start));
    display.Type(c.typed);
    if (c.invalid) display.Key('x');
    ChangeDirectoryCommand();
    EXPECT_EQ(display.KeysLeft(), 0u);
    EXPECT_EQ(Where(), c.end);
    EXPECT_EQ(popups.PopupLevel, 0);
    EXPECT_EQ(LastIoResult(), 0) << "the command leaves no code behind";
    const bool shown =
        ScreenRowText(display.presented, kTop + 2, kLeft, kRight) == Padded("Invalid Path!");
    EXPECT_EQ(shown, c.invalid);
  }
}

TEST_F(ChangeDirectoryTest, AbsoluteDosSpellingWithDrive) {
  const std::string target = DosSpelling(fs::canonical(scratch.path()) / "sub" / "inner");
  if (target.size() > 39) GTEST_SKIP() << "the temporary directory's path is too long to type";
  display.Type(target + "\r");
  ChangeDirectoryCommand();
  EXPECT_EQ(Where(), "sub/inner");
}

TEST_F(ChangeDirectoryTest, PopupShowsTheDirectoryAndAsks) {
  fs::current_path("/");
  EXPECT_THROW(ChangeDirectoryCommand(), ScriptExhausted);
  // Frame style 4 in cyan on light grey.
  EXPECT_EQ(Row(6, 19, 61), "\xD6" + std::string(kWidth, '\xC4') + "\xB7");
  EXPECT_EQ(Row(10, 19, 61), "\xD3" + std::string(kWidth, '\xC4') + "\xBD");
  EXPECT_EQ(Attributes(6, 19, 19), "73");
  EXPECT_EQ(Row(7, kLeft, kRight), Padded("Current Dir/Path: /"));
  EXPECT_EQ(Row(8, kLeft, kRight), Padded("Enter new Dir/Path"));
  EXPECT_EQ(Row(9, kLeft, kRight), Padded(":"));
  EXPECT_EQ(Attributes(7, kLeft, kLeft + 1), "7878") << "dark grey on light grey";
  EXPECT_EQ(console.cursor_x, kLeft + 1);
  EXPECT_EQ(console.cursor_y, 9);
}

TEST_F(ChangeDirectoryTest, InvalidPathStandsBelowTheAnswer) {
  fs::current_path("/");
  display.Type("no_such_directory_here\r");
  EXPECT_THROW(ChangeDirectoryCommand(), ScriptExhausted);
  // The answer's row end scrolled the three-row window up by one.
  EXPECT_EQ(Row(7, kLeft, kRight), Padded("Enter new Dir/Path"));
  EXPECT_EQ(Row(8, kLeft, kRight), Padded(":no_such_directory_here"));
  EXPECT_EQ(Row(9, kLeft, kRight), Padded("Invalid Path!"));
  EXPECT_EQ(fs::current_path(), "/");
}

// The directory stands on the prompt's row in code-page glyphs; one too long
// for the 22 columns left there shows as its tail after "...", so the prompt,
// the question and the answer's row stay in the window.
TEST_F(ChangeDirectoryTest, DirectoryShowsOnThePromptsRow) {
  struct Case {
    const char* name;
    std::string directory;  // under the scratch directory's canonical path
  };
  const std::string base = fs::canonical(scratch.path()).string();
  const Case cases[] = {
      {"long", "a_directory_with_a_long_name/and_more"},
      {"UTF-8 in a long one", "caf\xC3\xA9_directory_with_a_long_name"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Restart();
    const fs::path directory = fs::path(base) / c.directory;
    fs::create_directories(directory);
    fs::current_path(directory);
    EXPECT_THROW(ChangeDirectoryCommand(), ScriptExhausted);
    const std::string shown = ScreenTextFromHost(directory.string());
    const std::string tail = "..." + shown.substr(shown.size() - 19);
    EXPECT_EQ(Row(7, kLeft, kRight), Padded("Current Dir/Path: " + tail));
    EXPECT_EQ(Row(8, kLeft, kRight), Padded("Enter new Dir/Path"));
    EXPECT_EQ(Row(9, kLeft, kRight), Padded(":"));
  }
}

TEST_F(ChangeDirectoryTest, ShortDirectoriesShowWhole) {
  struct Case {
    const char* directory;
    std::string shown;
  };
  const Case cases[] = {{"/", "/"}, {"/tmp", "/tmp"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.directory);
    Restart();
    fs::current_path(c.directory);
    EXPECT_THROW(ChangeDirectoryCommand(), ScriptExhausted);
    EXPECT_EQ(Row(7, kLeft, kRight), Padded("Current Dir/Path: " + c.shown));
  }
}

TEST_F(ChangeDirectoryTest, CodeAlreadyPendingEndsTheCommandAtOnce) {
  SetIoResult(dos_code::kAccessDenied);
  ChangeDirectoryCommand();
  EXPECT_EQ(popups.PopupLevel, 0);
  EXPECT_EQ(LastIoResult(), 0);
  EXPECT_EQ(Where(), "");
  // The list is drawn again: its window is current with the cursor on the bar.
  EXPECT_EQ(console.WindowTop, 9);
  EXPECT_EQ(console.cursor_y, 14);
}

TEST_F(ChangeDirectoryTest, LaterCommandsActInTheNewDirectory) {
  display.Type("sub\r");
  ChangeDirectoryCommand();
  ASSERT_EQ(Where(), "sub");

  // F3 with an empty path lists the new directory.
  display.Key(kKeyEnter).Key('x');
  DirectoryCommand();
  EXPECT_EQ(ScreenRowText(display.presented, 9, 4, 15), "x.cfg       ");

  // The load command's list and its file come from the new directory.
  WriteWholeFile("x.cfg", "DOODLIX\r\n1.0\r\nD\r\nATZ\r\n");
  display.Type("yx\r");
  LoadConfig();
  EXPECT_EQ(ScreenRowText(display.presented, 8, 4, 15), "x.cfg       ");
  EXPECT_EQ(editor.SettingValues[1], "Direct");
  EXPECT_EQ(editor.SettingValues[2], "ATZ");

  // A save writes into it too.
  editor.ConfigFileName.Clear();
  display.Type("new\r");
  SaveConfig();
  EXPECT_TRUE(fs::exists(fs::canonical(scratch.path()) / "sub" / "new.cfg"));
}

}  // namespace
