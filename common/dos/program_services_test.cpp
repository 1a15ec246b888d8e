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

// Longer than any DOS name, as a Linux path may be.
const std::string kLongPath = "/srv/" + std::string(300, 'd') + "/modem";

// Each word the shell gives is one argument, kept whole: a host path with
// blanks or any other bytes reaches the program as the user typed it.
TEST(ArgumentsTest, EachWordIsOneArgumentKeptWhole) {
  struct Case {
    const char* name;
    std::vector<const char*> argv;
    std::vector<std::string> words;
  };
  const Case cases[] = {
      {"none", {"cfgedit"}, {}},
      {"one", {"cfgedit", "TEST"}, {"TEST"}},
      {"two", {"logprint", "LPT2", "extra"}, {"LPT2", "extra"}},
      {"a blank inside", {"cfgedit", "my configs/modem"}, {"my configs/modem"}},
      {"blanks around", {"cfgedit", "  padded\t"}, {"  padded\t"}},
      {"an empty word is none", {"cfgedit", "", "x"}, {"x"}},
      {"control characters",
       {"cfgedit",
        "a\x01"
        "b"},
       {"a\x01"
        "b"}},
      {"UTF-8", {"cfgedit", "caf\xc3\xa9"}, {"caf\xc3\xa9"}},
      {"a long path", {"cfgedit", kLongPath.c_str()}, {kLongPath}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    SetArguments(static_cast<int>(c.argv.size()), c.argv.data());
    EXPECT_EQ(dos.arguments, c.words);
    EXPECT_EQ(ArgumentCount(), static_cast<int>(c.words.size()));
    for (std::size_t i = 0; i < c.words.size(); ++i) {
      EXPECT_EQ(Argument(static_cast<int>(i + 1)), c.words[i]);
    }
    EXPECT_EQ(Argument(ArgumentCount() + 1), "");
    EXPECT_EQ(Argument(0), "");
  }
}

}  // namespace
