// A display without a terminal, for tests: keys come from a script, the cells
// are read back from the console, beeps are counted and pauses recorded but
// not slept. A read past the end of the script throws ScriptExhausted, so a
// test can never hang waiting for a key.
#pragma once

#include <deque>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "display.h"
#include "screen.h"

struct ScriptExhausted : std::runtime_error {
  ScriptExhausted()
      : std::runtime_error("the key script ran out: the program waited for one more key") {}
};

class HeadlessDisplay : public Display {
 public:
  // Script building.
  HeadlessDisplay& Type(std::string_view characters);  // each byte one key
  HeadlessDisplay& Key(std::uint8_t character);
  HeadlessDisplay& Press(std::uint8_t scan_code);  // an extended key
  HeadlessDisplay& Break();
  // Characters as a terminal's paste delivers them.
  HeadlessDisplay& Paste(std::string_view characters);
  // Mouse actions, which the console turns into keys by the areas set when
  // they are read.
  HeadlessDisplay& Click(int column, int row);
  HeadlessDisplay& DoubleClick(int column, int row);
  HeadlessDisplay& Wheel(MouseAction direction, int column = 1, int row = 1);
  std::size_t KeysLeft() const { return script_.size(); }

  void Present(const ScreenImage& cells, const CursorState& cursor) override;
  InputItem ReadInput() override;
  void Ring() override { ++rings; }
  void Sleep(int milliseconds) override { pauses.push_back(milliseconds); }
  void TakeScreen() override {
    owns_screen_ = true;
    ++screen_takes;
  }
  void GiveBackScreen() override {
    owns_screen_ = false;
    ++screen_gives;
  }
  bool OwnsScreen() const override { return owns_screen_; }
  void WritePlain(std::string_view bytes) override { plain_output.append(bytes); }
  void EndPlainOutput() override { ++plain_endings; }

  int rings = 0;
  std::vector<int> pauses;
  int presents = 0;
  int screen_takes = 0, screen_gives = 0;
  int plain_endings = 0;
  ScreenImage presented{};  // the cells as last presented
  CursorState presented_cursor;
  std::string plain_output;  // what reached the user's own screen

 private:
  std::deque<InputItem> script_;
  bool owns_screen_ = false;
};
