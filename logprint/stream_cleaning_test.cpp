// CleanStream: Backspace, carriage return and Ctrl-P on one stream.
#include "log_test_support.h"

namespace {

// Runs CleanStream over small byte strings, one long run of carriage returns and one log holding
// both sides, and compares the bytes that come out. The local helper copies the raw text into a
// buffer of its own and checks that the length reported back matches that buffer. The log case
// needs the file written, opened and read before either side's stream can be cleaned.
std::string Clean(const std::string& raw) {
  StreamBuffer stream(raw.begin(), raw.end());
  std::size_t length = stream.size();
  CleanStream(stream, length);
  EXPECT_EQ(length, stream.size());
  return StreamText(stream);
}

TEST(StreamCleaningTest, AppliesTheEditingCharacters) {
  struct Case {
    const char* name;
    std::string raw, clean;
  };
  const Case cases[] = {
      {"empty stays empty", "", ""},
      {"plain text passes", "Hello", "Hello"},
      {"carriage return gains a line feed", Bytes({72, 105, 13}), Bytes({72, 105, 13, 10})},
      {"Ctrl-P is a carriage return", Bytes({72, 16}), Bytes({72, 13, 10})},
      {"Backspace removes the last character", Bytes({65, 66, 8, 67}), Bytes({65, 67})},
      {"Backspace on empty output does nothing", Bytes({8, 8, 65}), Bytes({65})},
      {"Backspace after CR removes only the line feed", Bytes({65, 13, 8, 66}),
       Bytes({65, 13, 66})},
      {"two Backspaces after CR remove the whole line end", Bytes({65, 13, 8, 8, 66}),
       Bytes({65, 66})},
      {"Backspace after Ctrl-P removes its line feed", Bytes({16, 8}), Bytes({13})},
      {"more Backspaces than characters", Bytes({65, 66, 8, 8, 8, 8, 67}), Bytes({67})},
      {"only Backspaces", Bytes({8, 8, 8}), ""},
      {"line feed, form feed, bell and NUL pass", Bytes({10, 12, 7, 0, 127}),
       Bytes({10, 12, 7, 0, 127})},
      {"stream ending in CR", Bytes({'o', 'k', 13}), Bytes({'o', 'k', 13, 10})},
      {"every byte a CR doubles the stream", Bytes({13, 13, 13}), Bytes({13, 10, 13, 10, 13, 10})},
  };
  for (const Case& c : cases) {
    // Names the failing row, since the rows share the two checks in Clean and the one below.
    SCOPED_TRACE(c.name);
    EXPECT_EQ(Clean(c.raw), c.clean);
  }
}

TEST(StreamCleaningTest, ACleanedStreamMayGrowPastTheRawLength) {
  // 30000 carriage returns give 60000 bytes: past 32767 and twice the raw length.
  std::string raw(30000, '\r');
  std::string clean = Clean(raw);
  ASSERT_EQ(clean.size(), 60000u);
  // The last four bytes are two whole CR LF pairs, so the end of the doubled stream is complete
  // and in order.
  EXPECT_EQ(clean.substr(59996), Bytes({13, 10, 13, 10}));
}

class RemoteCleaningTest : public LogTest {};

TEST_F(RemoteCleaningTest, RemoteEditingBytesActOnTheRemoteStreamOnly) {
  // Remote 136 is a Backspace and remote 141 a carriage return; the local
  // characters between them are untouched.
  MakeLog(Bytes({128 + 'A', 'x', 128 + 'B', 136, 'y', 141, 128 + 'C', 8}));
  // The open must succeed before ReadLog fills the two streams, so its result is asserted first.
  AssignFile(log_state.LogFile, "DOODLIX.LOG");
  OpenByteFile(log_state.LogFile);
  ASSERT_EQ(LastIoResult(), 0);
  ReadLog(log_state.LogFile);
  CleanStream(log_state.LocalStream, log_state.LocalLength);
  CleanStream(log_state.RemoteStream, log_state.RemoteLength);
  // The local side is x, y, 8: its own Backspace takes back y, not the remote C just before it.
  EXPECT_EQ(StreamText(log_state.LocalStream), "x");
  // The remote side, less 128, is A, B, 8, 13, C: B is taken back and the 13 becomes CR LF, which
  // gives four characters.
  EXPECT_EQ(StreamText(log_state.RemoteStream), Bytes({'A', 13, 10, 'C'}));
  EXPECT_EQ(log_state.RemoteLength, 4u);
}

}  // namespace
