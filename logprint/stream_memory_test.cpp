// The buffers of a run: their contents kept as they grow, and their memory
// counted while they live.
#include "log_test_support.h"

namespace {

TEST(StreamMemoryTest, ABufferHoldsOneCountedBlockAndKeepsItsContentsAsItGrows) {
  // Small blocks come from malloc, those of 4 MiB and more as huge pages.
  const std::size_t before = stream_memory.live_blocks;
  {
    ByteBuffer buffer;
    EXPECT_EQ(stream_memory.live_blocks, before);
    std::size_t filled = 0;
    for (const std::size_t room : {std::size_t{10}, std::size_t{3000}, std::size_t{5} << 20}) {
      SCOPED_TRACE(room);
      buffer.Reserve(room);
      EXPECT_GE(buffer.capacity, room);
      EXPECT_EQ(stream_memory.live_blocks, before + 1);
      for (; filled < room; ++filled) buffer[filled] = static_cast<std::uint8_t>(filled);
      buffer.size = filled;
      for (std::size_t i = 0; i < filled; ++i) {
        ASSERT_EQ(buffer[i], static_cast<std::uint8_t>(i)) << i;
      }
    }
  }
  EXPECT_EQ(stream_memory.live_blocks, before);
}

}  // namespace
