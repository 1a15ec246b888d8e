// Texts of fixed capacity: the DOS sizes behind one length byte, and host
// paths longer than 255 characters.
#include "bounded_string.h"

#include <gtest/gtest.h>

#include <string>

namespace {

template <std::size_t N>
void ExpectKeepsItsCapacity(const char* name) {
  SCOPED_TRACE(name);
  const std::string longer(N + 10, 'x');
  BoundedString<N> text(longer);
  EXPECT_EQ(text.size(), N) << "a longer text keeps its first characters";
  text.Truncate(N - 1);
  text.Append("abc");
  EXPECT_EQ(text.view(), std::string(N - 1, 'x') + "a") << "an append keeps what fits";
  text.Assign("short");
  EXPECT_EQ(text.view(), "short");
}

TEST(BoundedStringTest, KeepsItsCapacity) {
  ExpectKeepsItsCapacity<13>("a DOS name");
  ExpectKeepsItsCapacity<255>("the largest DOS text");
  ExpectKeepsItsCapacity<256>("one past it");
  ExpectKeepsItsCapacity<4099>("a host path and an extension");
}

}  // namespace
