// The program lifecycle: start-up, the quit flow's outcomes, the restored
// user screen and the closing lines.
#include <vector>

#include "editor_test_support.h"

namespace {

using namespace std::literals;

namespace fs = std::filesystem;

const std::string kClosingLine = "<< Configure Editor Done >>, Now RUN \"Doodlix\"!\r\n";
const std::string kOldFile = "DOODLIX\r\n1.0\r\nA\r\n";

class EditorMainTest : public EditorTest {
 protected:
  // Runs the whole program on the script, which it must use up exactly.
  void Run(std::string_view keys) {
    Script(display, keys);
    display.plain_output.clear();
    EXPECT_NO_THROW(EditorMain());
    EXPECT_EQ(display.KeysLeft(), 0u);
    EXPECT_EQ(display.screen_takes, 1);
    EXPECT_EQ(display.screen_gives, 1);
    EXPECT_FALSE(display.OwnsScreen());
  }
  ScratchDirectory scratch;
};

// F2 on the first setting with "h": a change that makes quitting ask.
constexpr std::string_view kChange = "\0<h"sv;

TEST_F(EditorMainTest, QuitFlowOutcomes) {
  struct Case {
    std::string_view name;
    std::string keys;
    std::string closing;              // what reaches the user's terminal
    std::string_view old_file_after;  // OLD.cfg, which exists from the start
    bool mine_written;
  };
  const std::string change(kChange);
  const Case cases[] = {
      {"no changes: Esc ends at once", "\x1b", kClosingLine, kOldFile, false},
      {"no changes: F10 ends at once", "\0D"s, kClosingLine, kOldFile, false},
      {"N ends without saving", change + "\x1bN", kClosingLine, kOldFile, false},
      {"n ends without saving", change + "\0Dn"s, kClosingLine, kOldFile, false},
      {"another key returns to the loop", change + "\x1bx\x1bn", kClosingLine, kOldFile, false},
      // The question takes the 0 of F10; the loop then drops its scan code.
      {"an extended key returns to the loop", change + "\x1b\0D\x1bn"s, kClosingLine, kOldFile,
       false},
      {"y and a new name save and end", change + "\x1byMINE\r",
       "Updated Files:\r\n    MINE : \r\n"s + kClosingLine, kOldFile, true},
      {"Y and an overwrite end", change + "\x1bYOLD\ry",
       "Updated Files:\r\n     OLD : \r\n"s + kClosingLine,
       "DOODLIX\r\n1.0\r\nH\r\n \r\n \r\n \r\n \r\n \r\n \r\n \r\n \r\n \r\n \r\n \r\n \r\n "
       "\r\n0\r\n",
       false},
      {"Y and a declined overwrite end unsaved", change + "\x1bYOLD\rn", kClosingLine, kOldFile,
       false},
      {"Y and Esc at the overwrite question go back", change + "\x1bYOLD\r\x1b\x1bn", kClosingLine,
       kOldFile, false},
      {"Y with no name offered and an empty name end unsaved", change + "\x1bY\r", kClosingLine,
       kOldFile, false},
      {"Y with no name offered and Esc end unsaved", change + "\x1bY\x1b", kClosingLine, kOldFile,
       false},
      {"Y and Esc on the offered name go back; quitting asks again",
       "\0?MINE\r"s + change + "\x1bY\x1b\x1bn",
       "Updated Files:\r\n    MINE : \r\n"s + kClosingLine, kOldFile, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Restart();
    fs::remove(scratch.path() / "MINE.cfg");
    WriteWholeFile(scratch.path() / "OLD.cfg", kOldFile);
    Run(c.keys);
    EXPECT_EQ(display.plain_output, c.closing);
    EXPECT_EQ(ReadWholeFile(scratch.path() / "OLD.cfg"), c.old_file_after);
    EXPECT_EQ(fs::exists(scratch.path() / "MINE.cfg"), c.mine_written);
  }
}

// The save question: a red pop-up framed in yellow over rows 7 to 9.
TEST_F(EditorMainTest, SaveQuestionPopUp) {
  Script(display, std::string(kChange) + "\x1b");
  EXPECT_THROW(EditorMain(), ScriptExhausted);
  EXPECT_EQ(Row(8, 26, 56), " Save Latest Changes [Y/N]?    ");
  EXPECT_EQ(Attributes(8, 26, 27), "4040");
  EXPECT_EQ(Row(7, 25, 25), "\xDA");
  EXPECT_EQ(Row(9, 57, 57), "\xD9");
  EXPECT_EQ(Attributes(7, 25, 25), "4E");
}

// A failed save at the quit question goes back to the loop with the edits,
// and the next quit asks again.
TEST_F(EditorMainTest, FailedSaveAtQuitKeepsTheEdits) {
  fs::create_directory(scratch.path() / "OLD.cfg");  // a directory cannot be replaced
  Run(std::string(kChange) + "\x1bYOLD\r" + "k" + "\0P\x1bn"s);
  EXPECT_EQ(display.plain_output, kClosingLine);
  EXPECT_TRUE(fs::is_directory(scratch.path() / "OLD.cfg"));
  EXPECT_EQ(editor.CurrentSetting, 2) << "the loop ran again after the failure";
  EXPECT_TRUE(editor.Modified);
  EXPECT_EQ(io_errors.IoErrorMessage.view(), "File access denied.");
}

TEST_F(EditorMainTest, SavedNamesArePaddedAndWrapAtTheScreenEdge) {
  std::string keys = "\0?A1\r"s;
  for (char n = '2'; n <= '8'; ++n) keys += "\0?x"s + "A" + n + "\r";
  keys += "\0D"s;
  Run(keys);
  std::string names;
  for (char n = '1'; n <= '8'; ++n) names += "      A"s + n + " : ";
  ASSERT_EQ(names.size(), 88u);
  EXPECT_EQ(display.plain_output, "Updated Files:\r\n" + names.substr(0, 80) + "\r\n" +
                                      names.substr(80) + "\r\n" + kClosingLine);
}

// Each saved name is listed in full, a UTF-8 name in its code-page glyphs
// (which the user's terminal shows in UTF-8 again), "?" where none exists.
TEST_F(EditorMainTest, SavedNamesAreListedInFull) {
  struct Case {
    const char* name;
    std::string argument;  // loaded at start, then saved under the name offered
    std::string listed;
  };
  const Case cases[] = {
      {"short, padded", "NET", "     NET : "},
      {"ten characters", "ABCDEFGHIJ", "ABCDEFGHIJ : "},
      {"a path", "./cfg/modem", "./cfg/modem : "},
      {"UTF-8", "caf\xC3\xA9", "    caf\x82 : "},
      {"no glyph", "\xE2\x82\xAC", "       ? : "},
  };
  fs::create_directory("cfg");
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    WriteWholeFile(c.argument + ".cfg", kOldFile);
    Restart();
    dos.arguments = {c.argument};
    // F5, Enter on the offered name, Y to replace the file, Esc to quit.
    Run("\0?\ry\x1b"s);
    EXPECT_EQ(display.plain_output, "Updated Files:\r\n" + c.listed + "\r\n" + kClosingLine);
    EXPECT_NE(ReadWholeFile(c.argument + ".cfg"), kOldFile) << "saved under the whole name";
  }
}

// The user's screen, cursor and colours come back; the closing line starts
// at the user's cursor, in the colours found there at start.
TEST_F(EditorMainTest, UserScreenComesBack) {
  // What console start found on the user's screen.
  SetCell(1, 3, 'u', 0x07);
  SetCell(2, 3, 's', 0x07);
  MoveCursor(1, 5);
  console.start_attribute = 0x1E;
  Run("\x1b");
  EXPECT_EQ(Row(3, 1, 2), "us");
  EXPECT_EQ(Row(5, 1, 47), kClosingLine.substr(0, 47));
  EXPECT_EQ(Attributes(5, 1, 2), "1E1E");
  EXPECT_EQ(console.text_attribute, 0x1E);
  EXPECT_EQ(CursorRow(), 6);
  EXPECT_EQ(CursorColumn(), 1);
  EXPECT_TRUE(console.cursor_visible);
}

TEST_F(EditorMainTest, StartUpState) {
  EXPECT_THROW(EditorMain(), ScriptExhausted);
  EXPECT_FALSE(editor.Modified);
  EXPECT_FALSE(editor.AutoLoadPending);
  EXPECT_EQ(editor.CurrentSetting, 1);
  EXPECT_TRUE(editor.ConfigFileName.empty());
  EXPECT_EQ(editor.UpdatedCount, 0);
  for (int i = 1; i <= kUpdatedFilesCapacity; ++i)
    EXPECT_EQ(editor.UpdatedFiles[i].view(), " ") << i;
  for (int k = 1; k <= kSettingCount; ++k) EXPECT_EQ(editor.SettingValues[k].view(), " ") << k;
  EXPECT_TRUE(display.OwnsScreen());
}

// The first argument names the configuration loaded before the list is
// first drawn; a second one is ignored.
TEST_F(EditorMainTest, FirstArgumentIsLoadedAtStart) {
  WriteWholeFile(scratch.path() / "TEST.cfg", kOldFile);
  dos.arguments = {"TEST.CFG", "OTHER"};
  EXPECT_THROW(EditorMain(), ScriptExhausted);
  EXPECT_EQ(Row(14, 42, 66), std::string(20, ' ') + "Alone");
  EXPECT_EQ(editor.ConfigFileName.view(), "TEST.cfg");
  EXPECT_FALSE(editor.AutoLoadPending);
  EXPECT_FALSE(editor.Modified);
}

}  // namespace
