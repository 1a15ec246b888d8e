// Shared by the editor's end-to-end tests: cfgedit in a tmux session of its
// own, started in a private scratch directory that goes when the test ends.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "scratch_directory.h"
#include "tmux_session.h"

class CfgeditSessionTest : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!TmuxSession::Available()) GTEST_SKIP() << "tmux is not available";
  }
  void TearDown() override { session_.reset(); }
  // Starts cfgedit with the arguments in the scratch directory and waits
  // until its first frame stands still.
  TmuxSession& Start(std::vector<std::string> arguments = {}, TmuxSession::Options options = {}) {
    arguments.insert(arguments.begin(), CFGEDIT_BINARY);
    options.working_directory = directory_.string();
    session_ = std::make_unique<TmuxSession>(arguments, options);
    EXPECT_TRUE(session_->Started()) << session_->Error();
    EXPECT_TRUE(session_->WaitForText("F10-Quit")) << session_->Text();
    session_->WaitUntilSettled();
    return *session_;
  }
  // Screen row `row` (1-based) as text.
  std::string Line(int row) { return session_->Lines().at(static_cast<std::size_t>(row - 1)); }
  // Keys by tmux name, or raw bytes as a terminal sends them; each waits
  // until the screen stands still.
  void Keys(const std::vector<std::string>& keys) {
    session_->SendKeys(keys);
    session_->WaitUntilSettled();
  }
  void Send(const std::vector<std::uint8_t>& bytes) {
    session_->SendBytes(bytes);
    session_->WaitUntilSettled();
  }
  // The settings list (rows 9-20), as the user sees it.
  std::string List() {
    const std::vector<std::string> lines = session_->Lines();
    std::string list;
    for (int row = 9; row <= 20; ++row) list += lines.at(static_cast<std::size_t>(row - 1)) + "\n";
    return list;
  }

  TemporaryDirectory scratch_;
  const std::filesystem::path& directory_ = scratch_.path();
  std::unique_ptr<TmuxSession> session_;
};
