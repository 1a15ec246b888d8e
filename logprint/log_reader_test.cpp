// ReadLog: the split by bit 7, the time stamp, long sides.
#include "log_test_support.h"

namespace {

// Checks ReadLog on its own, without cleaning or printing: the fixture writes the given bytes as
// the log, opens it and lets ReadLog fill log_state, which the tests then inspect. ReadLog closes
// the log when it ends, so each ReadFrom call assigns and opens it anew.
class LogReaderTest : public LogTest {
 protected:
  void ReadFrom(const std::string& bytes, LogClock clock = kMorning1988) {
    MakeLog(bytes, clock);
    AssignFile(log_state.LogFile, "DOODLIX.LOG");
    OpenByteFile(log_state.LogFile);
    ASSERT_EQ(LastIoResult(), 0);
    ReadLog(log_state.LogFile);
  }
};

// Bit 7 picks the side and is then removed: 200 is 128 + 72, so it lands in the remote stream as
// 72. The editing characters 136, 141 and 144 stay in as 8, 13 and 16, since CleanStream applies
// them later.
TEST_F(LogReaderTest, SplitsEachByteBySide) {
  struct Case {
    const char* name;
    std::string log, local, remote;
  };
  const Case cases[] = {
      {"empty log", "", "", ""},
      {"both sides interleaved", Bytes({65, 200, 66}), Bytes({65, 66}), Bytes({72})},
      {"local only", "Hello", "Hello", ""},
      {"remote only", Bytes({128 + 'O', 128 + 'K'}), "", "OK"},
      {"bounds of each side", Bytes({0, 127, 128, 255}), Bytes({0, 127}), Bytes({0, 127})},
      {"remote editing characters", Bytes({136, 141, 144}), "", Bytes({8, 13, 16})},
      {"order kept within a side", Bytes({'a', 128 + 'x', 'b', 128 + 'y', 'c'}), "abc", "xy"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    log_state = LogState{};
    ReadFrom(c.log);
    EXPECT_EQ(StreamText(log_state.LocalStream), c.local);
    EXPECT_EQ(log_state.LocalLength, c.local.size());
    EXPECT_EQ(StreamText(log_state.RemoteStream), c.remote);
    EXPECT_EQ(log_state.RemoteLength, c.remote.size());
  }
}

TEST_F(LogReaderTest, TakesTheLogsLastWriteTime) {
  ReadFrom("x", kAfternoon1994);
  DateTime time = UnpackTimeStamp(log_state.LogTime);
  EXPECT_EQ(time, (DateTime{1994, 11, 23, 14, 37, 58}));
}

// The new log has only a local byte, so a remote stream left as it was would show up as length 1.
TEST_F(LogReaderTest, StartsFromEmptyStreams) {
  log_state.LocalStream = {1, 2, 3};
  log_state.LocalLength = 3;
  log_state.RemoteStream = {4};
  log_state.RemoteLength = 1;
  ReadFrom(Bytes({'z'}));
  EXPECT_EQ(StreamText(log_state.LocalStream), "z");
  EXPECT_EQ(log_state.RemoteLength, 0u);
}

TEST_F(LogReaderTest, HoldsSidesLongerThan32767Bytes) {
  // 50000 bytes a side: past the 16-bit count of the original program.
  std::string log;
  for (int i = 0; i < 50000; ++i) {
    log.push_back(static_cast<char>('a' + i % 26));
    log.push_back(static_cast<char>(128 + 'A' + i % 26));
  }
  ReadFrom(log);
  ASSERT_EQ(log_state.LocalLength, 50000u);
  ASSERT_EQ(log_state.RemoteLength, 50000u);
  // 49999 % 26 is 1 and 32767 % 26 is 7, so the three expected characters are 'b', 'H' and 'B'.
  EXPECT_EQ(log_state.LocalStream[49999], 'a' + 49999 % 26);
  EXPECT_EQ(log_state.RemoteStream[32767], 'A' + 32767 % 26);
  EXPECT_EQ(log_state.RemoteStream[49999], 'A' + 49999 % 26);
}

}  // namespace
