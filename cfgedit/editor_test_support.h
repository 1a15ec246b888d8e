// Shared by the editor's tests: key scripts and a known starting state on
// the headless display.
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <string_view>
#include <vector>

#include "cfgedit.h"
#include "console.h"
#include "headless_display.h"
#include "host_files.h"
#include "io_error.h"
#include "popup.h"
#include "program_state.h"
#include "scratch_directory.h"
#include "screen_rows.h"

// A key script as bytes: 0 followed by a byte is that extended key.
inline void Script(HeadlessDisplay& display, std::string_view keys) {
  for (std::size_t i = 0; i < keys.size(); ++i) {
    if (keys[i] == '\0' && i + 1 < keys.size()) {
      display.Press(static_cast<std::uint8_t>(keys[++i]));
    } else {
      display.Key(static_cast<std::uint8_t>(keys[i]));
    }
  }
}

inline void Script(HeadlessDisplay& display, const std::vector<KeyStroke>& keys) {
  for (const KeyStroke& key : keys) {
    if (key.kind == KeyStroke::Kind::kExtended) {
      display.Press(key.code);
    } else if (key.kind == KeyStroke::Kind::kPasted) {
      display.Paste(std::string(1, static_cast<char>(key.code)));
    } else {
      display.Key(key.code);
    }
  }
}

// The lines of a golden file in the editor's test data, one per screen row.
inline std::vector<std::string> GoldenRows(std::string_view name) {
  const std::string text = ReadWholeFile(std::string(CFGEDIT_TESTDATA) + "/" + std::string(name));
  std::vector<std::string> rows;
  for (std::size_t start = 0; start < text.size();) {
    const std::size_t end = std::min(text.find('\n', start), text.size());
    rows.push_back(text.substr(start, end - start));
    start = end + 1;
  }
  return rows;
}

// A row of the settings list as it should read: the label right-aligned in
// 35 columns, "   = ", the value right-aligned in 25.
inline std::string ListLine(std::string_view label, std::string_view value) {
  return std::string(35 - label.size(), ' ') + std::string(label) + "   = " +
         std::string(25 - value.size(), ' ') + std::string(value);
}
// What the list wrote in a screen row (columns 2 to 66).
inline std::string ListRow(int screen_row) { return Row(screen_row, 2, 66); }

class EditorTest : public ::testing::Test {
 protected:
  // Every program state as a run starts, the console on the display, then
  // what each case of the fixture starts from.
  void SetUp() override {
    StartHeadlessConsole(display);
    InitPopups();
    StartCase();
  }
  // What every case of a fixture starts from, run at the end of SetUp and so
  // again by each Restart: by default the console alone.
  virtual void StartCase() {}
  // The editor as it waits for its first command: StartUp, then the list as
  // the command loop first draws it.
  static void StartEditor() {
    StartUp();
    DrawSettingsList();
  }
  // The next case of a table: a fresh display and a fresh start as in SetUp;
  // the files a test made stay.
  void Restart() {
    display = HeadlessDisplay{};
    EditorTest::SetUp();
  }

  HeadlessDisplay display;
};
