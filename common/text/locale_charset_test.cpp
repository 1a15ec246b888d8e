// The locale's character set as the programs see it after setlocale.
#include "locale_charset.h"

#include <gtest/gtest.h>

#include <clocale>
#include <string>

namespace {

TEST(LocaleCharsetTest, OnlyAUtf8LocaleIsUtf8) {
  const std::string saved = std::setlocale(LC_CTYPE, nullptr);
  struct Case {
    const char* locale;
    bool utf8;
  };
  const Case cases[] = {{"C", false}, {"POSIX", false}, {"C.UTF-8", true}};
  for (const Case& c : cases) {
    if (std::setlocale(LC_CTYPE, c.locale) == nullptr) continue;
    EXPECT_EQ(LocaleIsUtf8(), c.utf8) << c.locale;
  }
  std::setlocale(LC_CTYPE, saved.c_str());
}

}  // namespace
