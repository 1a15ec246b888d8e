// Shared by the editor's end-to-end tests: cfgedit in a tmux session of its
// own, started in a private scratch directory that goes when the test ends.
#pragma once

#include <gtest/gtest.h>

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

  TemporaryDirectory scratch_;
  const std::filesystem::path& directory_ = scratch_.path();
  std::unique_ptr<TmuxSession> session_;
};
