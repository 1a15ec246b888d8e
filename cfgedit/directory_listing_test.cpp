// The directory listing and the F3 command, over a scratch directory.
#include <filesystem>
#include <string>
#include <vector>

#include "editor_test_support.h"

namespace {

namespace fs = std::filesystem;

// The F3 pop-up's text window.
constexpr int kLeft = 4, kTop = 6, kRight = 77, kWidth = kRight - kLeft + 1;

std::string Padded(std::string text, int width = kWidth) {
  text.resize(static_cast<std::size_t>(width), ' ');
  return text;
}

// One row of a listing as the user reads it: each name left-aligned in 12
// columns, " : " between names.
std::string NameRow(const std::vector<std::string>& names) {
  std::string row;
  for (const std::string& name : names) {
    if (!row.empty()) row += " : ";
    row += name;
    if (name.size() < 12) row.append(12 - name.size(), ' ');
  }
  return Padded(row);
}

class DirectoryListingTest : public EditorTest {
 protected:
  void StartCase() override { StartEditor(); }
  void SetUp() override {
    EditorTest::SetUp();
    // Created out of name order: the listing is in name order all the same.
    for (const char* name : {"f.dat", "d", "ABCDEFGH.CFG", "e.cfg", "c.txt", "b.cfg"}) Touch(name);
    fs::create_directory("sub");
    Touch("sub/one.txt");
    Touch("sub/TWO.TXT");
    Touch("sub/three.cfg");
    Touch(".hidden");
  }
  static void Touch(const fs::path& path) { WriteWholeFile(path, ""); }

  // Opens a window like F3's and lists CurrentPath into it.
  void ListInPopup(std::string_view path) {
    OpenPopup(kLeft, kTop, kRight, 20, kWhite, kBlue, 2, kYellow);
    editor.CurrentPath = path;
    ListDirectory();
  }
  // Rows of the F3 window, from its first row, as seen on screen.
  std::string WindowRow(const ScreenImage& screen, int row) const {
    return ScreenRowText(screen, kTop + row - 1, kLeft, kRight);
  }

  ScratchDirectory scratch;
};

const std::vector<std::string> kAllTopFiles = {"ABCDEFGH.CFG", "b.cfg", "c.txt", "d", "e.cfg"};

struct ListingCase {
  const char* path;
  std::string header;
  std::vector<std::vector<std::string>> name_rows;
};

const ListingCase kListingCases[] = {
    {"", "Directory : *.*", {kAllTopFiles, {"f.dat"}}},
    {"*.*", "Directory : *.*", {kAllTopFiles, {"f.dat"}}},
    {"*.cfg", "Directory : *.cfg", {{"ABCDEFGH.CFG", "b.cfg", "e.cfg"}}},
    {"sub\\", "Directory : sub\\*.*", {{"TWO.TXT", "one.txt", "three.cfg"}}},
    {"sub/", "Directory : sub/*.*", {{"TWO.TXT", "one.txt", "three.cfg"}}},
    {"sub\\*.TXT", "Directory : sub\\*.TXT", {{"TWO.TXT", "one.txt"}}},
    {"sub/t*", "Directory : sub/t*", {{"TWO.TXT", "three.cfg"}}},
    {"*.zzz", "Directory : *.zzz", {}},
    {"missing\\*.*", "Directory : missing\\*.*", {}},
    {"d", "Directory : d", {{"d"}}},
};

TEST_F(DirectoryListingTest, HeaderTwoEmptyRowsAndFiveNamesToARow) {
  for (const ListingCase& c : kListingCases) {
    SCOPED_TRACE(std::string("CurrentPath \"") + c.path + "\"");
    Restart();
    ListInPopup(c.path);
    const ScreenImage& screen = console.ScreenBuffer;
    EXPECT_EQ(WindowRow(screen, 1), Padded(c.header));
    EXPECT_EQ(WindowRow(screen, 2), Padded(""));
    EXPECT_EQ(WindowRow(screen, 3), Padded(""));
    int row = 4;
    for (const auto& names : c.name_rows) EXPECT_EQ(WindowRow(screen, row++), NameRow(names));
    EXPECT_EQ(WindowRow(screen, row), Padded("")) << "nothing after the last name";
    // The listing ends its last row: the cursor waits at the start of the next.
    EXPECT_EQ(CursorRow(), row);
    EXPECT_EQ(CursorColumn(), 1);
    EXPECT_EQ(LastIoResult(), 0) << "the search leaves no code";
    ClosePopup();
  }
}

TEST_F(DirectoryListingTest, SixFilesFillOneRowAndStartAnother) {
  ListInPopup("*.*");
  // Five fields of 12 and four separators: 72 of the window's 74 columns.
  EXPECT_EQ(Row(9, kLeft, kRight),
            "ABCDEFGH.CFG : b.cfg        : c.txt        : d            : e.cfg         ");
  EXPECT_EQ(Row(10, kLeft, kRight), Padded("f.dat"));
  std::string white_on_blue;
  for (int column = kLeft; column <= kRight; ++column) white_on_blue += "1F";
  EXPECT_EQ(Attributes(9, kLeft, kRight), white_on_blue);
}

// Host names longer than a field of 12: as many equal columns as the
// longest name allows in the 73 columns a row may use, at least one, and a
// name longer than a row cut with "..." rather than split.
TEST_F(DirectoryListingTest, LongNamesTakeEqualColumns) {
  const std::string n36(36, 'm'), n100(100, 'w');
  struct Case {
    const char* name;
    std::vector<std::string> files;  // in name order
    std::vector<std::string> rows;   // as shown, before padding
  };
  const Case cases[] = {
      {"thirteen characters: four columns",
       {"ABCDEFGHIJKLM", "b", "c", "d", "e"},
       {"ABCDEFGHIJKLM : b             : c             : d", "e"}},
      {"24 characters: two columns",
       {"a_long_configuration.cfg", "bell\anew\nline.cfg", "x.cfg"},
       {"a_long_configuration.cfg : bell?new?line.cfg       ", "x.cfg"}},
      {"35 characters: two columns fill the row",
       {std::string(35, 'k'), "z"},
       {std::string(35, 'k') + " : z"}},
      {"36 characters: one column", {n36, "z"}, {n36, "z"}},
      {"longer than a row: cut", {n100, "z"}, {std::string(70, 'w') + "...", "z"}},
      {"UTF-8 counts as glyphs",
       {"caf\xC3\xA9_configuration.cfg", "d"},
       {"caf\x82_configuration.cfg : d"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Restart();
    fs::remove_all("odd");
    fs::create_directory("odd");
    for (const std::string& file : c.files) Touch(fs::path("odd") / file);
    ListInPopup("odd\\");
    int row = kTop + 3;
    for (const std::string& expected : c.rows) {
      EXPECT_EQ(Row(row++, kLeft, kRight), Padded(expected));
    }
    EXPECT_EQ(Row(row, kLeft, kRight), Padded(""));
    EXPECT_EQ(display.rings, 0) << "a BEL in a file name does not ring";
  }
}

struct ShownNameCase {
  const char* host_name;
  const char* shown;  // code page 437
};

const ShownNameCase kShownNameCases[] = {
    {"caf\xC3\xA9.cfg", "caf\x82.cfg"},  // e acute is 130
    {"\xC3\x9C"
     "bung.cfg",
     "\x9A"
     "bung.cfg"},                   // U umlaut is 154
    {"\xE2\x82\xAC.cfg", "?.cfg"},  // the euro sign has no byte
    {"\xE6\x97\xA5\xE6\x9C\xAC.cfg", "??.cfg"},
    {"bad\xFF\xC3.cfg", "bad??.cfg"},  // bytes that are no UTF-8
    {"del\x7F.cfg", "del?.cfg"},
};

TEST_F(DirectoryListingTest, NamesInUtf8ShowAsTheirCodePageGlyphs) {
  for (const ShownNameCase& c : kShownNameCases) {
    SCOPED_TRACE(c.shown);
    Restart();
    fs::remove_all("odd");
    fs::create_directory("odd");
    Touch(fs::path("odd") / c.host_name);
    ListInPopup("odd\\");
    EXPECT_EQ(Row(9, kLeft, kRight), NameRow({c.shown}));
  }
}

// A display that keeps each screen the user looked at while a key was read.
class WatchedDisplay : public HeadlessDisplay {
 public:
  InputItem ReadInput() override {
    seen.push_back(presented);
    return HeadlessDisplay::ReadInput();
  }
  std::vector<ScreenImage> seen;
};

// A listing longer than its window pauses with "Press Any Key..." at each
// full window, so that every name is on a screen the user saw before it
// scrolls away; F3's own prompt ends it.
TEST_F(DirectoryListingTest, LongListingsPauseAtEachFullWindow) {
  struct Case {
    const char* name;
    int files;
    bool load_window;  // the load command's 13 rows, else F3's 15
    int pauses;        // before the listing's end
  };
  const Case cases[] = {
      {"F3, no names", 0, false, 0},       {"F3, one window", 50, false, 0},
      {"F3, a full window", 55, false, 0}, {"F3, one row more", 56, false, 1},
      {"F3, many", 400, false, 5},         {"load, one window", 45, true, 0},
      {"load, one row more", 51, true, 1}, {"load, many", 200, true, 3},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    WatchedDisplay watched;
    StartHeadlessConsole(watched);
    StartEditor();
    fs::remove_all("many");
    fs::create_directory("many");
    std::vector<std::string> names;
    for (int i = 0; i < c.files; ++i) {
      // f000, f001, ...: the number's leading 1 becomes the letter.
      names.push_back(std::to_string(1000 + i));
      names.back().front() = 'f';
      Touch(fs::path("many") / names.back());
    }
    const int bottom = c.load_window ? 17 : 20;
    if (!c.load_window) watched.Type("many\\\r\r");
    for (int i = 0; i < c.pauses; ++i) watched.Key('k');
    if (c.load_window) {
      watched.Key('k');  // not read: the load's question would take it
      OpenPopup(kLeft, 5, kRight, bottom, kWhite, kGreen, 3, kBlack);
      MoveCursor(1, 1);
      editor.CurrentPath = "many\\";
      ListDirectory();
      // What stays on the screen is seen too, when the question is asked.
      watched.seen.push_back(console.ScreenBuffer);
    } else {
      watched.Key('k');  // for F3's own prompt
      DirectoryCommand();
    }
    EXPECT_EQ(watched.KeysLeft(), c.load_window ? 1u : 0u);
    int pauses = 0;
    std::string all_seen;
    for (std::size_t i = 0; i < watched.seen.size(); ++i) {
      const ScreenImage& screen = watched.seen[i];
      // The last screen F3 shows waits at its own prompt.
      const bool listing_pause = c.load_window || i + 1 < watched.seen.size();
      if (listing_pause && ScreenRowText(screen, bottom, kLeft, kLeft + 15) == "Press Any Key...") {
        ++pauses;
      }
      for (int row = 1; row <= 25; ++row) all_seen += ScreenRowText(screen, row, kLeft, kRight);
    }
    EXPECT_EQ(pauses, c.pauses);
    for (const std::string& name : names) {
      EXPECT_NE(all_seen.find(name + " "), std::string::npos) << name << " was never shown";
    }
    while (popups.PopupLevel > 0) ClosePopup();
    StartHeadlessConsole(display);
  }
}

// Esc at a pause ends the listing: the names after it are never written.
// F3 then closes at once, without its own prompt; the load command's list
// stops where it stood and the question follows, as after a whole listing.
TEST_F(DirectoryListingTest, EscAtAPauseEndsTheListing) {
  fs::create_directory("many");
  for (int i = 0; i < 400; ++i) {
    std::string name = std::to_string(1000 + i);
    name.front() = 'f';
    Touch(fs::path("many") / name);
  }
  struct Case {
    const char* name;
    bool load_window;
    int pauses_before_esc;
    const char* first_never_written;
  };
  const Case cases[] = {
      {"F3, Esc at the first pause", false, 0, "f070"},
      {"F3, Esc at the second pause", false, 1, "f140"},
      {"load, Esc at the first pause", true, 0, "f060"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    WatchedDisplay watched;
    StartHeadlessConsole(watched);
    StartEditor();
    if (!c.load_window) watched.Type("many\\\r\r");
    for (int i = 0; i < c.pauses_before_esc; ++i) watched.Key('k');
    watched.Key(kKeyEsc);
    if (c.load_window) {
      OpenPopup(kLeft, 5, kRight, 17, kWhite, kGreen, 3, kBlack);
      MoveCursor(1, 1);
      editor.CurrentPath = "many\\";
      ListDirectory();
      EXPECT_EQ(popups.PopupLevel, 1) << "the load's own pop-up stays for its question";
      EXPECT_EQ(Row(17, kLeft, kLeft + 15), std::string(16, ' ')) << "no prompt is left";
      watched.seen.push_back(console.ScreenBuffer);
    } else {
      DirectoryCommand();
      EXPECT_EQ(popups.PopupLevel, 0) << "F3 is over";
      EXPECT_EQ(editor.LastKey, kKeyEsc);
    }
    EXPECT_EQ(watched.KeysLeft(), 0u);
    std::string all_seen;
    for (const ScreenImage& screen : watched.seen) {
      for (int row = 1; row <= 25; ++row) all_seen += ScreenRowText(screen, row, kLeft, kRight);
    }
    EXPECT_EQ(all_seen.find(c.first_never_written), std::string::npos);
    while (popups.PopupLevel > 0) ClosePopup();
    StartHeadlessConsole(display);
  }
}

class DirectoryCommandTest : public DirectoryListingTest {
 protected:
  // Runs F3 on typed text and one final key for "Press Any Key...". The
  // screen the user last saw is what the display was shown before that key.
  void RunCommand(std::string_view typed) {
    display.Type(typed).Key('x');
    editor.CurrentPath = "unchanged";
    DirectoryCommand();
    EXPECT_EQ(display.KeysLeft(), 0u);
    EXPECT_EQ(popups.PopupLevel, 0);
  }
};

struct CommandCase {
  const char* typed;  // what the user types, Enter as \r and Esc as \x1B
  std::string current_path;
  std::vector<std::string> first_names;
};

const std::string k39 = "abcdefghijklmnopqrstuvwxyz0123456789ABC";

const CommandCase kCommandCases[] = {
    {"\r", "*.*", kAllTopFiles},
    {"sub\r*.TXT\r", "sub\\*.TXT", {"TWO.TXT", "one.txt"}},
    {"sub\\\r*.TXT\r", "sub\\*.TXT", {"TWO.TXT", "one.txt"}},
    {"sub/\r*.cfg\r", "sub/*.cfg", {"three.cfg"}},
    {"sub\r\r", "sub\\*.*", {"TWO.TXT", "one.txt", "three.cfg"}},
    {"sub\r\x1B", "sub\\*.*", {"TWO.TXT", "one.txt", "three.cfg"}},
    {"sub\r*.txt?\r", "sub\\*.txt", {"TWO.TXT", "one.txt"}},
    {"sub\rx\bt*\r", "sub\\t*", {"TWO.TXT", "three.cfg"}},
    {"nowhere\r\r", "nowhere\\*.*", {}},
    // 39 characters are kept and "\" fills CurrentPath; "*.*" is cut off,
    // and the listing puts it back on the pattern it searches.
    {"abcdefghijklmnopqrstuvwxyz0123456789ABCDEFG\r\r", k39 + "\\", {}},
};

TEST_F(DirectoryCommandTest, PathAndSearchStringMakeThePattern) {
  for (const CommandCase& c : kCommandCases) {
    SCOPED_TRACE(std::string("typed \"") + c.typed + "\"");
    Restart();
    RunCommand(c.typed);
    EXPECT_EQ(editor.CurrentPath.str(), c.current_path);
    std::string searched = c.current_path;
    if (searched.back() == '\\') searched += "*.*";
    EXPECT_EQ(WindowRow(display.presented, 1), Padded("Directory : " + searched));
    EXPECT_EQ(WindowRow(display.presented, 4),
              c.first_names.empty() ? Padded("") : NameRow(c.first_names));
  }
}

TEST_F(DirectoryCommandTest, PopupAsksAndWaitsAfterTheListing) {
  display.Type("sub");
  EXPECT_THROW(DirectoryCommand(), ScriptExhausted);
  EXPECT_EQ(Row(5, 3, 78), "\xC9" + std::string(kWidth, '\xCD') + "\xBB");
  EXPECT_EQ(Row(21, 3, 78), "\xC8" + std::string(kWidth, '\xCD') + "\xBC");
  EXPECT_EQ(Attributes(5, 3, 3), "1E");
  EXPECT_EQ(Row(6, kLeft, kRight), Padded("Enter Path: sub"));

  Restart();
  display.Type("sub\r");
  EXPECT_THROW(DirectoryCommand(), ScriptExhausted);
  EXPECT_EQ(Row(7, kLeft, kRight), Padded("Enter Search String,(ei: *.CFG): "));

  Restart();
  display.Type("sub\r*.TXT\r");
  EXPECT_THROW(DirectoryCommand(), ScriptExhausted);
  EXPECT_EQ(Row(6, kLeft, kRight), Padded("Directory : sub\\*.TXT"));
  EXPECT_EQ(Row(9, kLeft, kRight), NameRow({"TWO.TXT", "one.txt"}));
  EXPECT_EQ(Row(10, kLeft, kRight), Padded(""));
  EXPECT_EQ(Row(11, kLeft, kRight), Padded("Press Any Key..."));
}

TEST_F(DirectoryCommandTest, EscAtThePathClosesAtOnce) {
  const ScreenImage before = console.ScreenBuffer;
  editor.CurrentPath = "unchanged";
  display.Type("sub\x1B");
  DirectoryCommand();
  EXPECT_EQ(display.KeysLeft(), 0u) << "no listing and no key prompt";
  EXPECT_EQ(editor.CurrentPath, "unchanged");
  EXPECT_EQ(popups.PopupLevel, 0);
  EXPECT_TRUE(console.ScreenBuffer == before);
}

TEST_F(DirectoryCommandTest, AnExtendedKeyLeavesItsScanCode) {
  display.Key(kKeyEnter).Press(scan::kPgDn);
  DirectoryCommand();
  EXPECT_EQ(editor.LastKey, 0);
  EXPECT_EQ(ReadKeyCode(), scan::kPgDn);
}

TEST_F(DirectoryCommandTest, DrivePrefixAndBackslashesNameAHostDirectory) {
  std::string dos_path = "C:" + (scratch.path() / "sub").string();
  for (char& c : dos_path) {
    if (c == '/') c = '\\';
  }
  if (dos_path.size() > 39) GTEST_SKIP() << "the temporary directory's path is too long to type";
  RunCommand(dos_path + "\r*.txt\r");
  EXPECT_EQ(WindowRow(display.presented, 1), Padded("Directory : " + dos_path + "\\*.txt"));
  EXPECT_EQ(WindowRow(display.presented, 4), NameRow({"TWO.TXT", "one.txt"}));
}

}  // namespace
