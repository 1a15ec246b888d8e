// The DOS device names, in any case, and the device each denotes.
#include <gtest/gtest.h>

#include <string_view>

#include "dos.h"

namespace {

// Looks up each name and compares addresses, so a case passes only when the name gives that very
// device object.
TEST(DeviceNameTest, KnowsTheDevicesInAnyCase) {
  struct Case {
    std::string_view name;
    const TextDevice* device;
  };
  // One trailing colon is dropped, but only from a name longer than one character: "nul:" is the
  // null device, ":" a file. A zero byte ends the name.
  const Case cases[] = {
      {"CON", &kConsoleDevice},
      {"con", &kConsoleDevice},
      {"-", &kConsoleDevice},
      {"NUL", &kNullDevice},
      {"nul:", &kNullDevice},
      {"LPT1", &kPrinterDevice},
      {"lpt2", &kPrinterDevice},
      {"Lpt3:", &kPrinterDevice},
      {"PRN", &kPrinterDevice},
      {"LPT4", &kFileDevice},
      {"CON.TXT", &kFileDevice},
      {"CONX", &kFileDevice},
      {"", &kFileDevice},
      {":", &kFileDevice},
      {"--", &kFileDevice},
      {"dir/NUL", &kFileDevice},
      {std::string_view("NUL\0x", 5), &kNullDevice},
  };
  for (const Case& c : cases) EXPECT_EQ(&DeviceNamed(c.name), c.device) << c.name;
}

}  // namespace
