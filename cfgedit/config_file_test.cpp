// The configuration file: the writer byte for byte, the reader on odd files.
#include <array>
#include <vector>

#include "editor_test_support.h"

namespace {

using Settings = std::array<std::string, kSettingCount>;

// Each test sets or resets the shared editor settings, then runs WriteConfigLines or
// ReadConfigLines on a real file and compares raw bytes or the stored settings. Files are opened
// by bare name but prepared and read back through scratch.path(), so the two agree only while the
// scratch directory is the current one.
class ConfigFileTest : public EditorTest {
 protected:
  void SetUp() override {
    EditorTest::SetUp();
    ResetSettings();
  }
  // Settings counts from 0 and editor.SettingValues from 1, so values[0] is setting 1, the
  // connection type, and values[14] is setting 15, the sound switch.
  void SetSettings(const Settings& values) {
    for (int k = 1; k <= kSettingCount; ++k) editor.SettingValues[k] = values[k - 1];
  }
  Settings CurrentSettings() const {
    Settings values;
    for (int k = 1; k <= kSettingCount; ++k) values[k - 1] = editor.SettingValues[k].str();
    return values;
  }
  // WriteConfigLines leaves a failure pending, so one check after the close is enough. The file
  // comes back as raw bytes, which lets the tests compare line ends too.
  std::string Write() {
    TextFile file;
    AssignFile(file, "out.cfg");
    OpenForWriting(file);
    WriteConfigLines(file);
    CloseFile(file);
    EXPECT_EQ(LastIoResult(), 0);
    return ReadWholeFile(scratch.path() / "out.cfg");
  }
  // Returns void because a fatal ASSERT needs that. If the open fails, only this helper ends and
  // the calling test goes on.
  void Read(std::string_view bytes) {
    WriteWholeFile(scratch.path() / "in.cfg", bytes);
    TextFile file;
    AssignFile(file, "in.cfg");
    OpenForReading(file);
    ASSERT_EQ(LastIoResult(), 0);
    ReadConfigLines(file);
    CloseFile(file);
    EXPECT_EQ(LastIoResult(), 0);
  }
  ScratchDirectory scratch;
};

// Ends each entry with CR LF, so an empty string becomes a bare line end and still counts as a
// line.
std::string Lines(const std::vector<std::string>& lines) {
  std::string bytes;
  for (const std::string& line : lines) bytes += line + "\r\n";
  return bytes;
}

const Settings kBlankSettings = {" ", " ", " ", " ", " ", " ", " ", " ",
                                 " ", " ", " ", " ", " ", " ", " "};
// Lines past the end of the file read as empty without an error. The coded settings then fall back
// to the last entry of their tables, "Caller" and "No", and the others become empty rather than
// the single blank of ResetSettings.
const Settings kEmptyRead = {"Caller", "", "", "", "", "", "", "", "", "", "", "", "", "", "No"};

// The size adds up as 17 line ends of 2 bytes (34), "DOODLIX" and "1.0" (10), and 15 one-character
// settings. The blank connection type is written as "C" and the blank sound switch as "0".
TEST_F(ConfigFileTest, BlankConfigurationIs59Bytes) {
  const std::string bytes = Write();
  EXPECT_EQ(bytes.size(), 59u);
  EXPECT_EQ(bytes, Lines({"DOODLIX", "1.0", "C", " ", " ", " ", " ", " ", " ", " ", " ", " ", " ",
                          " ", " ", " ", "0"}));
}

TEST_F(ConfigFileTest, WriterEncodesEachSetting) {
  struct Case {
    Settings values;
    std::string expected;
  };
  // Settings 2 to 14 go out unchanged, even when the value is a line feed or the end-of-file mark
  // 0x1A.
  const Case cases[] = {
      {{"Direct", "ATZ", "S0=0", "ATDT", "", "+++ATH", "ATS0=1", "2", "2400", R"(C:\DOODLIX\DOWN\)",
        "\x01", "\x0A", "\x1A", "\xFF", "Yes"},
       Lines({"DOODLIX", "1.0", "D", "ATZ", "S0=0", "ATDT", "", "+++ATH", "ATS0=1", "2", "2400",
              R"(C:\DOODLIX\DOWN\)", "\x01", "\x0A", "\x1A", "\xFF", "1"})},
      {{"Host", " ", " ", " ", " ", " ", " ", "1", "300", " ", " ", " ", " ", " ", "No"},
       Lines({"DOODLIX", "1.0", "H", " ", " ", " ", " ", " ", " ", "1", "300", " ", " ", " ", " ",
              " ", "0"})},
      // Only the exact words count: anything else is "C" and "0".
      {{"Alone", "", "", "", "", "", "", "", "", "", "", "", "", "", "yes"},
       Lines({"DOODLIX", "1.0", "A", "", "", "", "", "", "", "", "", "", "", "", "", "", "0"})},
      {{"direct", "12345678901234567890", " ", " ", " ", " ", " ", " ", " ", " ", " ", " ", " ",
        " ", ""},
       Lines({"DOODLIX", "1.0", "C", "12345678901234567890", " ", " ", " ", " ", " ", " ", " ", " ",
              " ", " ", " ", " ", "0"})},
  };
  for (const Case& c : cases) {
    SetSettings(c.values);
    EXPECT_EQ(Write(), c.expected) << c.values[1];
  }
}

TEST_F(ConfigFileTest, ReaderHandlesOddFiles) {
  struct Case {
    std::string_view name;
    std::string bytes;
    Settings expected;
  };
  // Only a carriage return ends a line, and one line feed right after it is skipped. With line
  // feeds alone the first header read therefore takes the whole file and nothing is left for the
  // settings. In "line feed as a value" the second line feed in a row is data and lands in setting
  // 12. Of 25 characters the first 20 are kept and the rest dropped, so "next" still reaches
  // setting 3. The mark 0x1A ends the file for good: settings 11 to 14 are empty and the "1" after
  // it is never seen, which gives "No".
  const Case cases[] = {
      {"blank configuration",
       Lines({"DOODLIX", "1.0", "C", " ", " ", " ", " ", " ", " ", " ", " ", " ", " ", " ", " ",
              " ", "0"}),
       {"Caller", " ", " ", " ", " ", " ", " ", " ", " ", " ", " ", " ", " ", " ", "No"}},
      {"empty file", "", kEmptyRead},
      {"header only", Lines({"DOODLIX", "1.0"}), kEmptyRead},
      {"foreign header",
       Lines({"hello", "world", "H", "x", "", "", "", "", "", "", "", "", "", "", "", "", "1"}),
       {"Host", "x", "", "", "", "", "", "", "", "", "", "", "", "", "Yes"}},
      {"word instead of letter",
       Lines(
           {"DOODLIX", "1.0", "Direct", "", "", "", "", "", "", "", "", "", "", "", "", "", "Yes"}),
       kEmptyRead},
      {"lower-case letter", Lines({"DOODLIX", "1.0", "d"}), kEmptyRead},
      {"25 characters",
       Lines({"DOODLIX", "1.0", "A", "ABCDEFGHIJKLMNOPQRSTUVWXY", "next"}),
       {"Alone", "ABCDEFGHIJKLMNOPQRST", "next", "", "", "", "", "", "", "", "", "", "", "", "No"}},
      {"line feeds alone", "DOODLIX\n1.0\nD\nATZ\n\n\n\n\n\n\n\n\n\n\n\n\n1\n", kEmptyRead},
      {"carriage returns alone",
       "DOODLIX\r1.0\rD\rATZ\r\r\r\r\r\r\r\r\r\r\r\r\r1\r",
       {"Direct", "ATZ", "", "", "", "", "", "", "", "", "", "", "", "", "Yes"}},
      {"end-of-file mark in setting 11",
       Lines({"DOODLIX", "1.0", "D", "1", "2", "3", "4", "5", "6", "7", "8", "9", "\x1A", "b", "c",
              "d", "1"}),
       {"Direct", "1", "2", "3", "4", "5", "6", "7", "8", "9", "", "", "", "", "No"}},
      {"line feed as a value",
       Lines({"DOODLIX", "1.0", "C", "", "", "", "", "", "", "", "", "", "", "\n", "", "", "0"}),
       {"Caller", "", "", "", "", "", "", "", "", "", "", "\n", "", "", "No"}},
      {"more than 17 lines",
       Lines({"DOODLIX", "1.0", "H", "", "", "", "", "", "", "", "", "", "", "", "", "", "1",
              "extra", "more"}),
       {"Host", "", "", "", "", "", "", "", "", "", "", "", "", "", "Yes"}},
      {"no line end at the end",
       "DOODLIX\r\n1.0\r\nH\r\nATZ",
       {"Host", "ATZ", "", "", "", "", "", "", "", "", "", "", "", "", "No"}},
  };
  for (const Case& c : cases) {
    // Puts a blank in each setting first, so an expected empty string proves that the reader
    // stored it.
    ResetSettings();
    Read(c.bytes);
    EXPECT_EQ(CurrentSettings(), c.expected) << c.name;
  }
}

TEST_F(ConfigFileTest, ReaderLeavesDisplayLinesAlone) {
  BuildLines();
  Read(Lines({"DOODLIX", "1.0", "H"}));
  EXPECT_EQ(editor.SettingValues[1].view(), "Host");
  EXPECT_EQ(editor.LineValues[6].view(), " ");
}

// A file that opens but cannot be read: the reader stops at once and leaves
// the code for its caller, which decides what to keep (the load command
// gives back the configuration it had).
TEST_F(ConfigFileTest, ReadFailureEndsTheReadingWithItsCodePending) {
  // Opening /proc/self/mem succeeds, but reading at offset 0 fails because nothing is mapped at
  // that address. This gives a read error without a faulty disk.
  std::filesystem::create_symlink("/proc/self/mem", scratch.path() / "broken.cfg");
  TextFile file;
  AssignFile(file, "broken.cfg");
  OpenForReading(file);
  ASSERT_EQ(LastIoResult(), 0);
  // "Alone" is not the fallback word, so a reader that went on and stored an empty line would turn
  // it into "Caller" and be noticed.
  editor.SettingValues[1] = "Alone";
  EXPECT_NO_THROW(ReadConfigLines(file));
  EXPECT_EQ(LastIoResult(), dos_code::kDiskReadError);
  EXPECT_EQ(editor.SettingValues[1].view(), "Alone") << "nothing read, nothing stored";
  CloseFile(file);
  LastIoResult();
}

// The values include a bell, a backspace and a line feed, which must come back as data. The mark
// 0x1A is not among them, since the writer puts it out as it is and the reader takes it for the
// end of the file.
TEST_F(ConfigFileTest, EverySettingSurvivesWriteAndRead) {
  const Settings values = {"Alone", "AT&F&C1&D2", "X4V1", "ATDP", ";",
                           "ATH0",  "ATA",        "1",    "1200", "/var/spool/doodlix",
                           "\x07",  "\x08",       "\x0A", "~",    "Yes"};
  SetSettings(values);
  const std::string bytes = Write();
  // Without this reset the settings would still hold the expected values, and the comparison would
  // pass even if Read stored nothing.
  ResetSettings();
  Read(bytes);
  EXPECT_EQ(CurrentSettings(), values);
}

}  // namespace
