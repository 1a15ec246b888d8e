// The configuration table: defaults, display lines and the label layout.
#include "editor_test_support.h"

namespace {

// The tests change the global editor settings, call ResetSettings or BuildLines, and compare the
// result with the label table. BuildLines copies the settings into the display lines, so it has to
// run after the last change to a setting.
class ConfigTableTest : public EditorTest {};

TEST_F(ConfigTableTest, ResetMakesEverySettingOneBlank) {
  editor.SettingValues[4] = "ATDT";
  editor.Modified = true;
  ResetSettings();
  for (int k = 1; k <= kSettingCount; ++k) EXPECT_EQ(editor.SettingValues[k].view(), " ") << k;
  EXPECT_TRUE(editor.Modified) << "ResetSettings leaves Modified alone";
}

TEST_F(ConfigTableTest, BuildLinesPutsSettingKOnLineKPlusFive) {
  ResetSettings();
  // Gives each setting its own letter, from "b" for setting 1 to "p" for setting 15, so that two
  // swapped lines cannot go unnoticed.
  for (int k = 1; k <= kSettingCount; ++k)
    editor.SettingValues[k] = std::string(1, static_cast<char>('a' + k));
  BuildLines();
  for (int k = 1; k <= kSettingCount; ++k) {
    EXPECT_EQ(editor.LineLabels[k + 5].view(), FieldLabels[k].view()) << k;
    EXPECT_EQ(editor.LineValues[k + 5].view(), editor.SettingValues[k].view()) << k;
  }
}

TEST_F(ConfigTableTest, HeaderAndBlankLines) {
  ResetSettings();
  BuildLines();
  struct Case {
    int line;
    std::string_view label, value;
  };
  const Case cases[] = {
      {1, " ", " "},
      {2, " ", " "},
      {3, " ", " "},
      {4, "Program Name ", "DOODLIX"},
      {5, "Version # ", "1.0"},
      {21, " ", " "},
      {25, " ", " "},
      {26, " ", " "},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(editor.LineLabels[c.line].view(), c.label) << c.line;
    EXPECT_EQ(editor.LineValues[c.line].view(), c.value) << c.line;
  }
}

TEST_F(ConfigTableTest, TwentyCharacterValueIsKeptWhole) {
  ResetSettings();
  editor.SettingValues[10] = "/home/ann/downloads/";
  BuildLines();
  EXPECT_EQ(editor.LineValues[15].view(), "/home/ann/downloads/");
}

TEST_F(ConfigTableTest, EveryLabelEndsInOneBlankAndFitsItsField) {
  for (int k = 1; k <= kSettingCount; ++k) {
    // Fatal, because the checks below index the label from its end.
    ASSERT_FALSE(FieldLabels[k].empty()) << k;
    EXPECT_EQ(FieldLabels[k].back(), ' ') << k;
    EXPECT_NE(FieldLabels[k][FieldLabels[k].size() - 2], ' ') << k;
    // The list right-aligns labels in a column 35 wide.
    EXPECT_LE(FieldLabels[k].size(), 35u) << k;
  }
}

// Right-aligned under label 2, label 3's quotes stand as ditto marks under
// "Modem" and "Initialization", and "Continued" ends where "String" ends.
TEST_F(ConfigTableTest, ContinuationLabelStandsAsDittoMarks) {
  const std::string_view above = FieldLabels[2].view();
  const std::string_view below = FieldLabels[3].view();
  ASSERT_EQ(below.size(), 28u);
  // Right alignment keeps the columns of both labels in step only if their lengths match. Here the
  // quotes are at offsets 2 and 12, while "Modem" covers 0 to 4, "Initialization" 6 to 19, and
  // "String" starts at 21.
  ASSERT_EQ(above.size(), below.size());
  const std::size_t first = below.find('"'), second = below.rfind('"');
  EXPECT_LT(first, above.find(' ')) << "under Modem";
  EXPECT_GT(second, above.find(' '));
  EXPECT_LT(second, above.find("String")) << "under Initialization";
  EXPECT_EQ(below.substr(0, first), "  ");
  EXPECT_EQ(below.substr(below.size() - 10), "Continued ");
}

}  // namespace
