// The DOS packed date and time: two 16-bit halves, date high and time low.
#include <cstdint>

#include "dos.h"

namespace {

constexpr int kFirstYear = 1980;
constexpr int kLastYear = kFirstYear + 127;  // seven bits of years

struct Field {
  int shift, bits;
};
// Seconds are kept in two-second steps.
constexpr Field kSeconds{0, 5}, kMinute{5, 6}, kHour{11, 5}, kDay{16, 5}, kMonth{21, 4},
    kYear{25, 7};

int Take(std::uint32_t stamp, Field field) {
  return static_cast<int>((stamp >> field.shift) & ((1u << field.bits) - 1));
}

std::uint32_t Put(int value, Field field) {
  return static_cast<std::uint32_t>(value) << field.shift;
}

constexpr int kLeapSecond = 60;

bool InRange(int value, int low, int high) { return value >= low && value <= high; }

}  // namespace

DateTime UnpackTimeStamp(std::uint32_t stamp) {
  return {Take(stamp, kYear) + kFirstYear,
          Take(stamp, kMonth),
          Take(stamp, kDay),
          Take(stamp, kHour),
          Take(stamp, kMinute),
          Take(stamp, kSeconds) * 2};
}

// Month and day 0 are allowed so that the stamp 0 packs back to 0; any field
// that the packed form cannot hold gives 0, the "unreadable" stamp. Second 60
// is a leap second, which a time zone that counts them gives: a real time,
// and 60 / 2 fits the field.
std::uint32_t PackTimeStamp(const DateTime& time) {
  if (!InRange(time.Year, kFirstYear, kLastYear) || !InRange(time.Month, 0, 12) ||
      !InRange(time.Day, 0, 31) || !InRange(time.Hour, 0, 23) || !InRange(time.Minute, 0, 59) ||
      !InRange(time.Second, 0, kLeapSecond)) {
    return 0;
  }
  return Put(time.Year - kFirstYear, kYear) | Put(time.Month, kMonth) | Put(time.Day, kDay) |
         Put(time.Hour, kHour) | Put(time.Minute, kMinute) | Put(time.Second / 2, kSeconds);
}
