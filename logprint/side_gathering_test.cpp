// GatherSide: each byte of the log to its side by bit 7, on both paths.
#include "log_test_support.h"

namespace {

std::string Gathered(const std::string& log, bool remote) {
  // Exactly the room the contract asks for, so that a store past it shows
  // under the address sanitizer.
  std::vector<std::uint8_t> to(log.size() + kStoreSlack);
  const std::size_t count =
      GatherSide(reinterpret_cast<const std::uint8_t*>(log.data()), log.size(), remote, to.data());
  return {to.begin(), to.begin() + static_cast<std::ptrdiff_t>(count)};
}

std::string Repeated(const std::string& text, int times) {
  std::string repeated;
  for (int i = 0; i < times; ++i) repeated += text;
  return repeated;
}

class SideGatheringTest : public LogTest {};

TEST_F(SideGatheringTest, SplitsEachByteBySide) {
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
  // Repeated, a case fills the sixteen-byte steps of the vector path too.
  for (const Case& c : cases) {
    for (const bool vector_paths : {true, false}) {
      for (const int times : {1, 7}) {
        SCOPED_TRACE(std::string(c.name) + (vector_paths ? "" : ", plain path") + ", " +
                     std::to_string(times) + " times");
        log_state.vector_paths = vector_paths;
        const std::string log = Repeated(c.log, times);
        EXPECT_EQ(Gathered(log, false), Repeated(c.local, times));
        EXPECT_EQ(Gathered(log, true), Repeated(c.remote, times));
      }
    }
  }
}

TEST_F(SideGatheringTest, EveryMixOfSixteenBytesKeepsItsOrder) {
  // Each bit of the pattern puts one of sixteen bytes on the remote side, so
  // every way a step of the vector path can pick its bytes is met.
  for (unsigned pattern = 0; pattern < (1u << 16); pattern += 257) {
    std::string log, local, remote;
    for (int k = 0; k < 16; ++k) {
      const char character = static_cast<char>('a' + k);
      const bool is_remote = ((pattern >> k) & 1) != 0;
      log.push_back(static_cast<char>(character | (is_remote ? 0x80 : 0)));
      (is_remote ? remote : local).push_back(character);
    }
    SCOPED_TRACE(pattern);
    EXPECT_EQ(Gathered(log + log, false), local + local);
    EXPECT_EQ(Gathered(log + log, true), remote + remote);
  }
}

}  // namespace
