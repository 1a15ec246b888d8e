// The command tail as words, and memory blocks.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <limits>
#include <string>
#include <vector>

#include "dos.h"
#include "program_stop.h"

#if defined(__SANITIZE_ADDRESS__)
#define CFGEDIT_ADDRESS_SANITIZER 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define CFGEDIT_ADDRESS_SANITIZER 1
#endif
#endif

#ifdef CFGEDIT_ADDRESS_SANITIZER
// The out-of-memory test needs malloc to fail as it does without the sanitizer.
extern "C" const char* __asan_default_options() { return "allocator_may_return_null=1"; }
#endif

namespace {

TEST(ArgumentsTest, TheWordsOfTheCommandTail) {
  struct Case {
    std::vector<const char*> argv;
    std::vector<std::string> words;
  };
  const Case cases[] = {
      {{"cfgedit"}, {}},
      {{"cfgedit", "TEST"}, {"TEST"}},
      {{"logprint", "LPT2", "extra"}, {"LPT2", "extra"}},
      {{"cfgedit", "two words"}, {"two", "words"}},
      {{"cfgedit", "  padded\t"}, {"padded"}},
      {{"cfgedit", "", "x"}, {"x"}},
      {{"cfgedit",
        "a\x01"
        "b\x1f"
        "c"},
       {"a", "b", "c"}},
      {{"cfgedit", "caf\xc3\xa9"}, {"caf\xc3\xa9"}},
  };
  for (const Case& c : cases) {
    SetArguments(static_cast<int>(c.argv.size()), c.argv.data());
    ASSERT_EQ(ArgumentCount(), static_cast<int>(c.words.size())) << c.argv.size();
    for (std::size_t i = 0; i < c.words.size(); ++i) {
      EXPECT_EQ(Argument(static_cast<int>(i + 1)), c.words[i]);
    }
    EXPECT_EQ(Argument(ArgumentCount() + 1), "");
    EXPECT_EQ(Argument(0), "");
  }
}

}  // namespace
