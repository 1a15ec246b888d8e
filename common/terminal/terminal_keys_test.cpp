// The terminal's input over a pipe: bytes decoded into keys and mouse events,
// clicks timed into double clicks, a lone Esc given after its pause, and the
// end of the input.
#include <gtest/gtest.h>
#include <unistd.h>

#include <string_view>
#include <vector>

#include "terminal_display.h"

namespace {

class TerminalInputTest : public ::testing::Test {
 protected:
  TerminalInputTest() : input(OpenPipe(fds_)) {}
  void SetUp() override { ASSERT_GE(fds_[0], 0) << "no pipe"; }
  void TearDown() override {
    CloseWriter();
    close(fds_[0]);
  }
  void Send(std::string_view bytes) {
    ASSERT_EQ(write(fds_[1], bytes.data(), bytes.size()), static_cast<ssize_t>(bytes.size()));
  }
  void CloseWriter() {
    if (fds_[1] >= 0) close(fds_[1]);
    fds_[1] = -1;
  }
  std::vector<InputItem> TakeAll() {
    std::vector<InputItem> items;
    for (InputItem item; input.Take(item);) items.push_back(item);
    return items;
  }

  // The input reads the pipe's read end; the test writes into the other.
  static int OpenPipe(int (&fds)[2]) { return pipe(fds) == 0 ? fds[0] : -1; }

  int fds_[2] = {-1, -1};
  TerminalInput input;
};

TEST_F(TerminalInputTest, KeysAndClicksInTheOrderTheyCame) {
  Send("a\x1bOP\x1b[<0;5;3M\x1b[<0;5;3M\x1b[<0;6;3Mb");
  EXPECT_EQ(input.WaitForTerminal(), TerminalInput::Waited::kDecoded);
  const std::vector<InputItem> expected = {
      InputItem::Of(KeyStroke::Char('a')),
      InputItem::Of(KeyStroke::Extended(scan::kF1)),
      InputItem::Of(MouseEvent{MouseAction::kClick, 5, 3}),
      InputItem::Of(MouseEvent{MouseAction::kDoubleClick, 5, 3}),
      InputItem::Of(MouseEvent{MouseAction::kClick, 6, 3}),
      InputItem::Of(KeyStroke::Char('b')),
  };
  EXPECT_EQ(TakeAll(), expected);
}

// A third click on the same cell starts a new double click.
TEST_F(TerminalInputTest, AThirdClickIsAClickAgain) {
  Send("\x1b[<0;5;3M\x1b[<0;5;3M\x1b[<0;5;3M");
  EXPECT_EQ(input.WaitForTerminal(), TerminalInput::Waited::kDecoded);
  const std::vector<InputItem> expected = {
      InputItem::Of(MouseEvent{MouseAction::kClick, 5, 3}),
      InputItem::Of(MouseEvent{MouseAction::kDoubleClick, 5, 3}),
      InputItem::Of(MouseEvent{MouseAction::kClick, 5, 3}),
  };
  EXPECT_EQ(TakeAll(), expected);
}

// Esc alone is a key only once no more bytes follow within its pause.
TEST_F(TerminalInputTest, ALoneEscComesAfterItsPause) {
  Send("\x1b");
  EXPECT_EQ(input.WaitForTerminal(), TerminalInput::Waited::kDecoded);
  EXPECT_TRUE(TakeAll().empty()) << "a sequence may follow";
  EXPECT_EQ(input.WaitForTerminal(), TerminalInput::Waited::kDecoded);
  EXPECT_EQ(TakeAll(), std::vector<InputItem>{InputItem::Of(KeyStroke::Char(27))});
}

TEST_F(TerminalInputTest, TheEndOfTheInputIsGone) {
  Send("x");
  CloseWriter();
  EXPECT_EQ(input.WaitForTerminal(), TerminalInput::Waited::kDecoded);
  EXPECT_EQ(TakeAll(), std::vector<InputItem>{InputItem::Of(KeyStroke::Char('x'))});
  EXPECT_EQ(input.WaitForTerminal(), TerminalInput::Waited::kGone);
}

}  // namespace
