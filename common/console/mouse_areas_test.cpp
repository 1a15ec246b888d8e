// Mouse events as keys: which area takes an event, and the keys the console
// reads from it.
#include <gtest/gtest.h>

#include <vector>

#include "console.h"
#include "headless_display.h"
#include "program_state.h"

namespace {

// Two overlapping click areas (the first listed wins), a double-click area
// inside the first and a wheel area over the whole screen.
const std::vector<MouseArea> kAreas = {
    {MouseAction::kClick, 10, 5, 20, 5, KeyStroke::Char('a')},
    {MouseAction::kClick, 15, 5, 30, 6, KeyStroke::Char('b')},
    {MouseAction::kDoubleClick, 12, 5, 12, 5, KeyStroke::Char('d')},
    {MouseAction::kWheelDown, 1, 1, kScreenColumns, kScreenRows, KeyStroke::Char('w')},
};

TEST(MouseAreaTest, TheFirstAreaThatTakesTheEvent) {
  struct Case {
    const char* name;
    MouseEvent event;
    int area;  // index into kAreas, -1 for none
  };
  const Case cases[] = {
      {"inside the first", {MouseAction::kClick, 10, 5}, 0},
      {"its last cell", {MouseAction::kClick, 20, 5}, 0},
      {"where both lie, the first", {MouseAction::kClick, 17, 5}, 0},
      {"only the second", {MouseAction::kClick, 25, 6}, 1},
      {"left of every area", {MouseAction::kClick, 9, 5}, -1},
      {"below every area", {MouseAction::kClick, 15, 7}, -1},
      {"a double click where one is taken", {MouseAction::kDoubleClick, 12, 5}, 2},
      {"a double click elsewhere is a click", {MouseAction::kDoubleClick, 11, 5}, 0},
      {"a double click outside is nothing", {MouseAction::kDoubleClick, 40, 9}, -1},
      {"the wheel anywhere", {MouseAction::kWheelDown, 80, 25}, 3},
      {"the wheel the other way", {MouseAction::kWheelUp, 15, 5}, -1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const MouseArea* area = MouseAreaFor(kAreas, c.event);
    EXPECT_EQ(area == nullptr ? -1 : static_cast<int>(area - kAreas.data()), c.area);
  }
  EXPECT_EQ(MouseAreaFor({}, {MouseAction::kClick, 10, 5}), nullptr) << "no areas";
}

class MouseKeysTest : public ::testing::Test {
 protected:
  void SetUp() override { StartHeadlessConsole(display); }
  HeadlessDisplay display;
};

// An area gives its key as many times as it says, an extended key as 0 and
// its scan code each time; an event no area takes is passed over.
TEST_F(MouseKeysTest, ReadsGiveTheAreasKeys) {
  const std::vector<MouseArea> areas = {
      {MouseAction::kClick, 1, 1, 10, 1, KeyStroke::Extended(scan::kDown), 2},
      {MouseAction::kClick, 1, 2, 10, 2, KeyStroke::Char('x')},
  };
  SetMouseAreas(areas);
  display.Click(40, 20).Click(5, 1).Click(5, 2).Key('k');
  const std::uint8_t expected[] = {0, scan::kDown, 0, scan::kDown, 'x', 'k'};
  for (const std::uint8_t key : expected) EXPECT_EQ(ReadKeyCode(), key);
  EXPECT_EQ(display.KeysLeft(), 0u);
}

// The areas hold from the next read until they are set again; a key a click
// gave before stays given.
TEST_F(MouseKeysTest, AreasHoldUntilTheyAreSetAgain) {
  const std::vector<MouseArea> areas = {
      {MouseAction::kClick, 1, 1, 10, 1, KeyStroke::Char('r'), 2},
  };
  SetMouseAreas(areas);
  display.Click(1, 1).Click(1, 1).Key('k');
  EXPECT_EQ(ReadKeyCode(), 'r');
  SetMouseAreas({});
  EXPECT_EQ(ReadKeyCode(), 'r') << "the click's second key";
  EXPECT_EQ(ReadKeyCode(), 'k') << "the second click fell in no area";
}

}  // namespace
