// Reading and cleaning together, against the plain one-byte-at-a-time
// algorithm on many random logs: the block-wise fast paths must give the
// same streams for every length, mix of sides and run of editing characters.
#include <random>

#include "log_test_support.h"
#include "plain_decoding.h"

namespace {

// The algorithm as the log format states it, a byte at a time.
struct PlainDecoding {
  std::string local, remote;
};

PlainDecoding PlainDecode(const std::string& log) {
  return {plain_decoding::Clean(plain_decoding::Side(log, false)),
          plain_decoding::Clean(plain_decoding::Side(log, true))};
}

// Random logs rich in editing characters on both sides, and in long runs of
// one side, so that every path of the block-wise code is taken.
std::string RandomLog(std::mt19937& random, std::size_t length) {
  constexpr std::uint8_t kLikely[] = {8,   13,      16,       10,       'a',
                                      'z', 128 + 8, 128 + 13, 128 + 16, 128 + 'Q'};
  std::uniform_int_distribution<int> any_byte(0, 255), pick(0, 19), run(1, 40);
  std::string log;
  while (log.size() < length) {
    int choice = pick(random);
    if (choice < 10) {
      log.push_back(static_cast<char>(kLikely[choice]));
    } else if (choice < 18) {
      log.push_back(static_cast<char>(any_byte(random)));
    } else {
      // A run of plain text on one side.
      char base = choice == 18 ? 'm' : static_cast<char>(128 + 'm');
      log.append(static_cast<std::size_t>(run(random)), base);
    }
  }
  log.resize(length);
  return log;
}

class LogDecodingTest : public LogTest {};

TEST_F(LogDecodingTest, MatchesTheByteAtATimeAlgorithmOnRandomLogs) {
  std::mt19937 random(1988);
  std::vector<std::size_t> lengths;
  for (std::size_t length = 0; length <= 100; ++length) lengths.push_back(length);
  for (std::size_t length : {1000u, 4095u, 65535u, 65536u, 65537u, 200000u})
    lengths.push_back(length);
  for (std::size_t length : lengths) {
    SCOPED_TRACE(length);
    const std::string log = RandomLog(random, length);
    MakeLog(log);
    log_state = LogState{};
    AssignFile(log_state.LogFile, "DOODLIX.LOG");
    OpenByteFile(log_state.LogFile);
    ASSERT_EQ(LastIoResult(), 0);
    AllocateLogBuffers(length);
    ReadLog(log_state.LogFile);
    CleanStream(log_state.LocalStream, log_state.LocalLength);
    CleanStream(log_state.RemoteStream, log_state.RemoteLength);
    const PlainDecoding expected = PlainDecode(log);
    ASSERT_EQ(StreamText(log_state.LocalStream), expected.local);
    ASSERT_EQ(StreamText(log_state.RemoteStream), expected.remote);
    EXPECT_EQ(log_state.LocalLength, expected.local.size());
    EXPECT_EQ(log_state.RemoteLength, expected.remote.size());
  }
}

}  // namespace
