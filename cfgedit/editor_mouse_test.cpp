// The mouse in the editor: each click, double click and wheel turn gives the
// keys the keyboard would, so the screen ends exactly as those keys leave it.
#include <functional>

#include "editor_test_support.h"

namespace {

// The bar stays on this screen row while the list scrolls under it, so a click on list row r
// stands for r - 14 Downs, or 14 - r Ups when r is smaller. Row 17 gives three Downs, row 12 two
// Ups.
constexpr int kBarRow = 14;
constexpr int kClearQuestionRow = 23;       // "Clear [L]ine or [A]ll lines?"
constexpr int kConnectionQuestionRow = 23;  // "Press [D]irect, [H]ost, [A]lone, or [C]aller."

using MouseScript = std::function<void(HeadlessDisplay&)>;

// What a run leaves behind, for comparing two runs. The screen holds characters only, so a
// difference in colours alone goes unnoticed.
struct Outcome {
  std::string screen;
  int current_setting = 0;
  std::size_t keys_left = 0;
};

// The expected setting is stated apart from the keys, so a mouse run and a key run that go wrong
// in the same way still fail.
struct Case {
  const char* name;
  MouseScript mouse;            // the mouse actions, with any keys between them
  std::vector<KeyStroke> keys;  // the keys that do the same
  int expected_setting;         // where the bar ends
};

KeyStroke X(std::uint8_t scan_code) { return KeyStroke::Extended(scan_code); }
KeyStroke C(char c) { return KeyStroke::Char(static_cast<std::uint8_t>(c)); }

// The count must not be negative: the cast to an unsigned size would turn it into a huge length.
std::vector<KeyStroke> Times(int count, KeyStroke key) {
  return std::vector<KeyStroke>(static_cast<std::size_t>(count), key);
}

const Case kCases[] = {
    {"wheel down is Down",
     [](HeadlessDisplay& d) { d.Wheel(MouseAction::kWheelDown, 40, 3); },
     {X(scan::kDown)},
     2},
    {"wheel up is Up",
     [](HeadlessDisplay& d) {
       d.Wheel(MouseAction::kWheelDown).Wheel(MouseAction::kWheelDown).Wheel(MouseAction::kWheelUp);
     },
     {X(scan::kDown), X(scan::kDown), X(scan::kUp)},
     2},
    {"a click below the bar scrolls that row under it", [](HeadlessDisplay& d) { d.Click(30, 17); },
     Times(3, X(scan::kDown)), 4},
    {"a click on the last row of the list", [](HeadlessDisplay& d) { d.Click(79, 20); },
     Times(6, X(scan::kDown)), 7},
    {"a click above the bar scrolls up step by step",
     [](HeadlessDisplay& d) { d.Click(5, 19).Click(5, 12); },
     [] {
       // Row 19 is five below the bar, taking setting 1 to 6; row 12 is then two above it, so the
       // bar ends on 4. The lambda is called on the spot to join both groups of keys into one
       // list.
       std::vector<KeyStroke> keys = Times(5, X(scan::kDown));
       keys.push_back(X(scan::kUp));
       keys.push_back(X(scan::kUp));
       return keys;
     }(),
     4},
    {"a click above the first setting stays at the top", [](HeadlessDisplay& d) { d.Click(40, 9); },
     Times(5, X(scan::kUp)), 1},
    {"a click on the bar does nothing", [](HeadlessDisplay& d) { d.Click(40, kBarRow); }, {}, 1},
    {"a double click on the bar is F2",
     [](HeadlessDisplay& d) { d.DoubleClick(40, kBarRow).Key('H'); },
     {X(scan::kF2), C('H')},
     1},
    {"a double click below the bar is a click",
     [](HeadlessDisplay& d) { d.DoubleClick(40, 15); },
     {X(scan::kDown)},
     2},
    {"a click outside the list does nothing",
     [](HeadlessDisplay& d) { d.Click(40, 4).Click(1, 14); },
     {},
     1},
    {"F1-Help in the key line",
     [](HeadlessDisplay& d) { d.Click(5, 24).Key('Q'); },
     {X(scan::kF1), C('Q')},
     1},
    {"F2-Edit in the key line",
     [](HeadlessDisplay& d) { d.Click(14, 24).Key('C'); },
     {X(scan::kF2), C('C')},
     1},
    {"F6-Clear in the key line",
     [](HeadlessDisplay& d) { d.Click(62, 24).Key(kKeyEsc); },
     {X(scan::kF6), C(kKeyEsc)},
     1},
    {"F10-Quit in the key line", [](HeadlessDisplay& d) { d.Click(75, 24); }, {X(scan::kF10)}, 1},
    {"the slash between two commands does nothing",
     [](HeadlessDisplay& d) { d.Click(12, 24); },
     {},
     1},
    {"[A] at the clear question",
     [](HeadlessDisplay& d) { d.Press(scan::kF6).Click(42, kClearQuestionRow); },
     {X(scan::kF6), C('A')},
     1},
    {"the bracket of [L] at the clear question",
     [](HeadlessDisplay& d) { d.Press(scan::kDown).Press(scan::kF6).Click(31, kClearQuestionRow); },
     {X(scan::kDown), X(scan::kF6), C('L')},
     2},
    {"the question's other words do nothing",
     [](HeadlessDisplay& d) { d.Press(scan::kF6).Click(35, kClearQuestionRow).Key(kKeyEsc); },
     {X(scan::kF6), C(kKeyEsc)},
     1},
    {"outside the question's pop-up the mouse does nothing",
     [](HeadlessDisplay& d) {
       // The question must be open before the mouse acts. If the wheel turn got through, the bar
       // would end on 2 instead of 1.
       d.Press(scan::kF6).Click(40, 17).Wheel(MouseAction::kWheelDown).Click(5, 24).Key(kKeyEsc);
     },
     {X(scan::kF6), C(kKeyEsc)},
     1},
    {"[H] at the connection type question",
     [](HeadlessDisplay& d) { d.Press(scan::kF2).Click(35, kConnectionQuestionRow); },
     {X(scan::kF2), C('H')},
     1},
    {"line input takes no clicks",
     [](HeadlessDisplay& d) {
       // The mouse actions fall between opening the input and typing. The click at column 75 of
       // row 24 is the one that quits in the F10-Quit case, so here it must leave the input open
       // for "AT" and Enter.
       d.Press(scan::kDown).Press(scan::kF2).Click(40, kBarRow).Wheel(MouseAction::kWheelDown);
       d.Click(75, 24).Type("AT").Key(kKeyEnter);
     },
     {X(scan::kDown), X(scan::kF2), C('A'), C('T'), C(kKeyEnter)},
     2},
};

class EditorMouseTest : public EditorTest {
 protected:
  void StartCase() override { StartEditor(); }
  // The command loop from a fresh start, the script then F10 (which ends
  // the loop unless the script did).
  Outcome Run(const MouseScript& script) {
    Restart();
    script(display);
    display.Press(scan::kF10);
    CommandLoop();
    Outcome outcome;
    for (int row = 1; row <= kScreenRows; ++row) outcome.screen += Row(row, 1, 80) + "\n";
    outcome.current_setting = editor.CurrentSetting;
    outcome.keys_left = display.KeysLeft();
    return outcome;
  }
};

TEST_F(EditorMouseTest, MouseActionsGiveTheKeysThatDoTheSame) {
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.name);
    const Outcome by_mouse = Run(c.mouse);
    const Outcome by_keys = Run([&c](HeadlessDisplay& d) { Script(d, c.keys); });
    // Checked against the table first, then the two runs against each other.
    EXPECT_EQ(by_mouse.current_setting, c.expected_setting);
    EXPECT_EQ(by_mouse.current_setting, by_keys.current_setting);
    EXPECT_EQ(by_mouse.screen, by_keys.screen);
    EXPECT_EQ(by_mouse.keys_left, by_keys.keys_left);
  }
}

// Every label of the key line stands where a click on it gives its key: a
// click on its first or its last cell leaves the screen and LastKey as its
// key does, once the command waits for its dialogue's answer or the loop
// has ended.
TEST_F(EditorMouseTest, EveryKeyLineLabelIsItsKey) {
  ScratchDirectory scratch;  // nothing to list
  const auto screen_after = [this](const MouseScript& script) {
    Restart();
    script(display);
    try {
      CommandLoop();
    } catch (const ScriptExhausted&) {
    }
    std::string outcome = "LastKey " + std::to_string(editor.LastKey) + "\n";
    for (int row = 1; row <= kScreenRows; ++row) outcome += Row(row) + "\n";
    return outcome;
  };
  constexpr auto kColumns = KeyLineColumns();
  int labels = 0;
  for (std::size_t i = 0; i < kEditorCommandCount; ++i) {
    const EditorCommand& command = kEditorCommands[i];
    if (command.key_line_label.empty()) continue;
    SCOPED_TRACE(command.key_line_label);
    ++labels;
    const int first = kColumns[i];
    const int last = first + static_cast<int>(command.key_line_label.size()) - 1;
    EXPECT_EQ(Row(kKeyLineRow, first, last), command.key_line_label);
    const std::string by_key =
        screen_after([&command](HeadlessDisplay& d) { d.Press(command.scan_code); });
    for (const int column : {first, last}) {
      EXPECT_EQ(screen_after([column](HeadlessDisplay& d) { d.Click(column, kKeyLineRow); }),
                by_key)
          << "column " << column;
    }
    Restart();
  }
  EXPECT_EQ(labels, 7) << "F1 to F6 and F10";
}

// A click on [A] answers the clear question as the key A does: every
// setting is cleared.
TEST_F(EditorMouseTest, AClickOnAnAnswerKeyAnswersTheQuestion) {
  editor.SettingValues[4] = "ATDT";
  BuildLines();
  display.Press(scan::kF6).Click(42, kClearQuestionRow).Press(scan::kF10);
  CommandLoop();
  EXPECT_EQ(editor.SettingValues[4].view(), " ");
  EXPECT_TRUE(editor.Modified);
}

}  // namespace
