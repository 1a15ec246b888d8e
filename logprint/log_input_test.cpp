// The log as the passes read it: its time stamp, its size as the run began,
// and its blocks read where the log stands.
#include "log_test_support.h"

namespace {

class LogInputTest : public LogTest {
 protected:
  void OpenTheLog() {
    AssignFile(log_state.LogFile, "DOODLIX.LOG");
    OpenByteFile(log_state.LogFile);
    ASSERT_EQ(LastIoResult(), 0);
  }
  void TearDown() override { ReleaseLogInput(); }
};

TEST_F(LogInputTest, TakesTheLogsLastWriteTime) {
  // An empty log is read, not mapped; its time stamp is taken all the same.
  for (const std::string& bytes : {std::string("x"), std::string()}) {
    SCOPED_TRACE(bytes.size());
    MakeLog(bytes, kAfternoon1994);
    OpenTheLog();
    LogInput input;
    PrepareLogInput(input);
    EXPECT_EQ(UnpackTimeStamp(log_state.LogTime), (DateTime{1994, 11, 23, 14, 37, 58}));
    ReleaseLogInput();
  }
}

TEST_F(LogInputTest, TheBlocksAreTheLogInOrderReadWhereItStands) {
  // Blocks of 5000: the last block is short. Nothing of the log is mapped.
  std::string log;
  for (int i = 0; i < 23456; ++i) log.push_back(static_cast<char>(i * 7 % 256));
  MakeLog(log);
  OpenTheLog();
  log_state.block_bytes = 5000;
  LogInput input;
  PrepareLogInput(input);
  ASSERT_EQ(LogBlockCount(input), 5u);
  std::string read;
  ByteBuffer block;
  for (std::size_t k = 0; k < LogBlockCount(input); ++k) {
    ASSERT_EQ(ReadLogBlock(input, k, block).outcome, LogRead::Outcome::kWhole);
    read.append(block.begin(), block.end());
  }
  EXPECT_EQ(read, log);
  EXPECT_EQ(MappingsOf(directory_ / "DOODLIX.LOG"), 0u);
}

TEST_F(LogInputTest, ALogKeepsItsSizeAndABlockPastItsNewEndIsMissing) {
  // Grown after the start, the log is read as it was; shrunk, a block that
  // reaches past its new end says so.
  MakeLog(std::string(10000, 'g'));
  OpenTheLog();
  log_state.block_bytes = 4000;
  LogInput input;
  PrepareLogInput(input);
  ASSERT_EQ(input.size, 10000u);
  ByteBuffer block;
  WriteWholeFile(directory_ / "DOODLIX.LOG", std::string(20000, 'h'));
  EXPECT_EQ(LogBlockCount(input), 3u);
  ASSERT_EQ(ReadLogBlock(input, 2, block).outcome, LogRead::Outcome::kWhole);
  EXPECT_EQ(std::string(block.begin(), block.end()), std::string(2000, 'h'));
  ASSERT_EQ(truncate((directory_ / "DOODLIX.LOG").c_str(), 9000), 0);
  EXPECT_EQ(ReadLogBlock(input, 1, block).outcome, LogRead::Outcome::kWhole);
  EXPECT_EQ(ReadLogBlock(input, 2, block).outcome, LogRead::Outcome::kShrank);
}

}  // namespace
