// CleanInto: Backspace, carriage return and Ctrl-P on a side's characters,
// on both paths, from the start and onto characters cleaned before, and a
// block on its own as the pair the side pass composes.
#include "log_test_support.h"

namespace {

// Cleans `raw` onto the characters `before`, the first `floor` of them
// handed on, with exactly the room the contract asks for, so that a store
// past it shows under the address sanitizer.
std::string Cleaned(const std::string& raw, const std::string& before = "", std::size_t floor = 0) {
  std::vector<std::uint8_t> work(before.size() + 2 * raw.size() + kStoreSlack);
  std::copy(before.begin(), before.end(), work.begin());
  const std::size_t count = CleanInto(reinterpret_cast<const std::uint8_t*>(raw.data()), raw.size(),
                                      work.data(), before.size(), floor)
                                .count;
  return {work.begin(), work.begin() + static_cast<std::ptrdiff_t>(count)};
}

class StreamCleaningTest : public LogTest {};

TEST_F(StreamCleaningTest, AppliesTheEditingCharacters) {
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
  // Followed by twenty plain characters, a case is met by the sixteen-byte
  // steps of the vector path as well as by its tail.
  const std::string plain_tail(20, 't');
  for (const Case& c : cases) {
    for (const bool vector_paths : {true, false}) {
      SCOPED_TRACE(std::string(c.name) + (vector_paths ? "" : ", plain path"));
      log_state.vector_paths = vector_paths;
      EXPECT_EQ(Cleaned(c.raw), c.clean);
      EXPECT_EQ(Cleaned(c.raw + plain_tail), c.clean + plain_tail);
    }
  }
}

TEST_F(StreamCleaningTest, BackspacesTakeBackWhatWasCleanedBefore) {
  // A side pass cleans block after block onto what it still holds; what it
  // has handed on lies below the floor, which no Backspace passes.
  struct Case {
    const char* name;
    std::string before, raw;
    std::size_t floor;
    std::string clean;
  };
  const Case cases[] = {
      {"one character back", "abc", Bytes({8, 'd'}), 0, "abd"},
      {"back to nothing and no further", "ab", Bytes({8, 8, 8, 'z'}), 0, "z"},
      {"a line end taken back across the edge", Bytes({'a', 13, 10}), Bytes({8, 8, 'b'}), 0, "ab"},
      {"nothing taken back", "held", "more\r", 0, "heldmore\r\n"},
      {"back to the floor and no further", "handed", Bytes({8, 8, 8, 'z'}), 4, "handz"},
      {"a floor under everything", "all on", Bytes({8, 8, 'x', 8, 8}), 6, "all on"},
  };
  for (const Case& c : cases) {
    for (const bool vector_paths : {true, false}) {
      SCOPED_TRACE(std::string(c.name) + (vector_paths ? "" : ", plain path"));
      log_state.vector_paths = vector_paths;
      EXPECT_EQ(Cleaned(c.raw, c.before, c.floor), c.clean);
    }
  }
}

TEST_F(StreamCleaningTest, ABlockCleanedOnItsOwnCountsTheBackspacesThatReachBelowItsStart) {
  // A block cleaned from an empty start is a pair: the Backspaces that
  // found nothing of it to take back, which take back what came before
  // it, and the characters that stay.
  struct Case {
    const char* name;
    std::string raw, clean;
    std::size_t below;
  };
  const Case cases[] = {
      {"none reach below", "ab\bc", "ac", 0},
      {"two at the start", "\b\bab", "ab", 2},
      {"after its own text is gone", Bytes({'a', 8, 8, 8, 'b'}), "b", 2},
      {"a line end taken back first", Bytes({'a', 13, 8, 8, 8, 8}), "", 1},
      {"only Backspaces", std::string(40, '\b'), "", 40},
  };
  for (const Case& c : cases) {
    for (const bool vector_paths : {true, false}) {
      SCOPED_TRACE(std::string(c.name) + (vector_paths ? "" : ", plain path"));
      log_state.vector_paths = vector_paths;
      std::vector<std::uint8_t> work(2 * c.raw.size() + kStoreSlack);
      const ::Cleaned cleaned = CleanInto(reinterpret_cast<const std::uint8_t*>(c.raw.data()),
                                          c.raw.size(), work.data(), 0, 0);
      EXPECT_EQ(cleaned, (::Cleaned{c.clean.size(), c.below}));
      EXPECT_EQ(
          std::string(work.begin(), work.begin() + static_cast<std::ptrdiff_t>(cleaned.count)),
          c.clean);
    }
  }
}

TEST_F(StreamCleaningTest, ACleanedStreamMayGrowPastTheRawLength) {
  // 30000 carriage returns give 60000 bytes: past 32767 and twice the raw length.
  const std::string clean = Cleaned(std::string(30000, '\r'));
  ASSERT_EQ(clean.size(), 60000u);
  EXPECT_EQ(clean.substr(59996), Bytes({13, 10, 13, 10}));
}

}  // namespace
