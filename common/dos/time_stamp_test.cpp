// The packed DOS date and time, both ways.
#include <gtest/gtest.h>

#include "dos.h"

namespace {

// Checks packing and unpacking against literal values. One table runs in both directions, so its
// seconds are all even; a separate test covers the rounding of an odd second, and the last feeds
// in times that must pack to 0.
TEST(TimeStampTest, UnpacksAndPacksEachField) {
  struct Case {
    std::uint32_t stamp;
    DateTime time;
  };
  // Unsigned literals are needed here: 127 << 25 sets bit 31, which a signed 32-bit int cannot
  // hold.
  const Case cases[] = {
      {0, {1980, 0, 0, 0, 0, 0}},
      {(8u << 25) | (3u << 21) | (6u << 16) | (9u << 11) | (5u << 5), {1988, 3, 6, 9, 5, 0}},
      {(127u << 25) | (12u << 21) | (31u << 16) | (23u << 11) | (59u << 5) | 29u,
       {2107, 12, 31, 23, 59, 58}},
      {(1u << 21) | (1u << 16) | 1u, {1980, 1, 1, 0, 0, 2}},
      // A leap second (a time zone that counts them): 60 / 2 fits the field.
      {(36u << 25) | (12u << 21) | (31u << 16) | (23u << 11) | (59u << 5) | 30u,
       {2016, 12, 31, 23, 59, 60}},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(UnpackTimeStamp(c.stamp), c.time) << c.stamp;
    EXPECT_EQ(PackTimeStamp(c.time), c.stamp) << c.stamp;
  }
}

TEST(TimeStampTest, OddSecondsAreKeptInTwoSecondSteps) {
  // 45 / 2 is stored as 22, and 22 * 2 comes back as 44.
  EXPECT_EQ(UnpackTimeStamp(PackTimeStamp({2000, 6, 15, 12, 30, 45})).Second, 44);
}

TEST(TimeStampTest, WhatThePackedFormCannotHoldPacksToZero) {
  // Each row breaks a single field, so a lost range check fails by itself. Second 61 would still
  // fit its five bits as 30; only the check rejects it.
  const DateTime cases[] = {
      {1979, 12, 31, 23, 59, 58}, {2108, 1, 1, 0, 0, 0},  {2000, 13, 1, 0, 0, 0},
      {2000, 1, 32, 0, 0, 0},     {2000, 1, 1, 24, 0, 0}, {2000, 1, 1, 0, 60, 0},
      {2000, 1, 1, 0, 0, 61},     {2000, -1, 1, 0, 0, 0},
  };
  for (const DateTime& time : cases) {
    EXPECT_EQ(PackTimeStamp(time), 0u) << time.Year << "-" << time.Month << "-" << time.Day << " "
                                       << time.Hour << ":" << time.Minute << ":" << time.Second;
  }
}

}  // namespace
