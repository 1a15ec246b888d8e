// The log as the passes read it: its time stamp.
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
    PrepareLogInput();
    EXPECT_EQ(UnpackTimeStamp(log_state.LogTime), (DateTime{1994, 11, 23, 14, 37, 58}));
    ReleaseLogInput();
  }
}

}  // namespace
