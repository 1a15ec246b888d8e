// Shared by the editor's tests: a known starting state on the headless
// display, and a private working directory for tests that touch files.
#pragma once

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <system_error>
#include <vector>

#include "cfgedit/cfgedit.h"
#include "common/console.h"
#include "common/headless_display.h"
#include "common/io_error.h"
#include "popup/popup.h"

// A fresh directory made current for the test's lifetime, removed afterwards.
class ScratchDirectory {
 public:
  ScratchDirectory() {
    std::string pattern = (std::filesystem::temp_directory_path() / "cfgedit-test-XXXXXX").string();
    path_ = mkdtemp(pattern.data());
    previous_ = std::filesystem::current_path();
    std::filesystem::current_path(path_);
  }
  ~ScratchDirectory() {
    std::error_code ignored;
    std::filesystem::current_path(previous_, ignored);
    std::filesystem::remove_all(path_, ignored);
  }
  ScratchDirectory(const ScratchDirectory&) = delete;
  ScratchDirectory& operator=(const ScratchDirectory&) = delete;
  const std::filesystem::path& path() const { return path_; }

 private:
  std::filesystem::path path_, previous_;
};

// Opening a pipe waits for the other side: should a command ever try, the
// alarm ends the run instead of leaving it hanging.
class HangWatch {
 public:
  HangWatch() { alarm(30); }
  ~HangWatch() { alarm(0); }
  HangWatch(const HangWatch&) = delete;
  HangWatch& operator=(const HangWatch&) = delete;
};

inline std::string ReadWholeFile(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

inline void WriteWholeFile(const std::filesystem::path& path, std::string_view bytes) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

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
    } else {
      display.Key(key.code);
    }
  }
}

class EditorTest : public ::testing::Test {
 protected:
  void SetUp() override {
    StartHeadlessConsole(display);
    popups = PopupState{};
    editor = EditorState{};
    InitPopups();
  }
  // The state right after start-up: defaults set, lines built, main screen
  // painted, the list drawn.
  void StartEditorScreen() {
    TakeScreen();
    ResetSettings();
    BuildLines();
    SetTextColour(7);
    SetBackground(0);
    PaintMainScreen();
    DrawSettingsList();
  }
  std::string Row(int row, int first = 1, int last = kScreenColumns) const {
    return ScreenRowText(console.ScreenBuffer, row, first, last);
  }
  std::string Attributes(int row, int first = 1, int last = kScreenColumns) const {
    return ScreenRowAttributes(console.ScreenBuffer, row, first, last);
  }

  HeadlessDisplay display;
};
