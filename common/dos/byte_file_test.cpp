// Byte files: every byte in order, the codes of real failures, and the last-write time stamp.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <ctime>
#include <string>

#include "dos.h"
#include "dos_test_support.h"

namespace {

// Runs the byte-file calls on real files and checks the bytes, the I/O codes and the time stamps.
// OpenLog requires a clean open, and ReadAll asks for the end before each byte, because reading
// past it would leave an error code. Asking LastIoResult also clears the code, so each check has
// to follow directly the call it judges.
class ByteFileTest : public DosTest {
 protected:
  void OpenLog(std::string_view name) {
    AssignFile(file, name);
    OpenByteFile(file);
    ASSERT_EQ(LastIoResult(), 0) << name;
  }
  std::string ReadAll() {
    std::string bytes;
    while (!AtEndOfFile(file)) bytes.push_back(static_cast<char>(ReadByte(file)));
    return bytes;
  }
  // Sets the file's last-write time to a local date and time.
  static void SetLocalModificationTime(const std::string& path, int year, int month, int day,
                                       int hour, int minute, int second) {
    std::tm local{};
    local.tm_year = year - 1900;
    local.tm_mon = month - 1;
    local.tm_mday = day;
    local.tm_hour = hour;
    local.tm_min = minute;
    local.tm_sec = second;
    // -1 lets mktime work out whether summer time applies on that date; a fixed 0 could shift the
    // hour.
    local.tm_isdst = -1;
    const timespec times[2] = {{std::mktime(&local), 0}, {std::mktime(&local), 0}};
    ASSERT_EQ(utimensat(AT_FDCWD, path.c_str(), times, 0), 0);
  }
  ByteFile file;
};

TEST_F(ByteFileTest, ReadsEveryByteInOrderAcrossTheBuffer) {
  std::string bytes;
  // 300000 bytes need at least five fills of the 65536-byte buffer, and a byte lost or doubled at
  // a border would shift all that follow.
  for (int i = 0; i < 300000; ++i) bytes.push_back(static_cast<char>((i * 7) % 256));
  WriteWholeFile("DOODLIX.LOG", bytes);
  OpenLog("DOODLIX.LOG");
  EXPECT_EQ(ReadAll(), bytes);
  EXPECT_EQ(LastIoResult(), 0);
  CloseFile(file);
  EXPECT_EQ(LastIoResult(), 0);
}

TEST_F(ByteFileTest, BlocksGiveTheSameBytesAsReadingOneAtATime) {
  std::string bytes;
  for (int i = 0; i < 300000; ++i) bytes.push_back(static_cast<char>((i * 13) % 256));
  WriteWholeFile("DOODLIX.LOG", bytes);
  OpenLog("DOODLIX.LOG");
  // One byte is taken singly so that the first block has to start inside the buffer, at position
  // 1, not at its beginning.
  EXPECT_EQ(ReadByte(file), static_cast<std::uint8_t>(bytes[0]));
  std::string got(1, bytes[0]);
  for (auto block = ReadByteBlock(file); !block.empty(); block = ReadByteBlock(file)) {
    got.append(block.begin(), block.end());
  }
  EXPECT_EQ(got, bytes);
  EXPECT_TRUE(AtEndOfFile(file));
  EXPECT_EQ(LastIoResult(), 0) << "the end of the file is no read error";
}

TEST_F(ByteFileTest, AnEmptyFileIsAtItsEndAtOnce) {
  WriteWholeFile("doodlix.log", "");
  OpenLog("DOODLIX.LOG");
  EXPECT_TRUE(AtEndOfFile(file));
}

TEST_F(ByteFileTest, ReadingPastTheEndIsAReadError) {
  WriteWholeFile("log", "A");
  OpenLog("log");
  EXPECT_EQ(ReadByte(file), 'A');
  EXPECT_TRUE(AtEndOfFile(file));
  // The end is already known, so no further read is tried; ReadByte itself sets 100 and returns 0.
  EXPECT_EQ(ReadByte(file), 0);
  EXPECT_EQ(LastIoResult(), 100);
}

TEST_F(ByteFileTest, FailedOpensGiveTheDosCodes) {
  std::filesystem::create_directory("Dir");
  struct Case {
    const char* name;
    int code;
  };
  const Case cases[] = {
      {"DOODLIX.LOG", 2},
      {"nodir\\DOODLIX.LOG", 3},
      {"dir", 5},
      {"E:DOODLIX.LOG", 15},
  };
  for (const Case& c : cases) {
    AssignFile(file, c.name);
    OpenByteFile(file);
    EXPECT_EQ(LastIoResult(), c.code) << c.name;
    // The failed open left no descriptor, so the file counts as ended, and asking leaves 103,
    // which the next check expects.
    EXPECT_TRUE(AtEndOfFile(file)) << c.name;
    EXPECT_EQ(LastIoResult(), 103) << c.name << ": the file is not open";
  }
  ByteFile unassigned;
  // Assignment is checked before anything else, hence 102 and not the 103 of a file that is merely
  // closed.
  OpenByteFile(unassigned);
  EXPECT_EQ(LastIoResult(), 102);
}

TEST_F(ByteFileTest, TooManyOpenFilesIsFour) {
  WriteWholeFile("log", "x");
  AssignFile(file, "log");
  {
    NoMoreFileHandles limit;
    OpenByteFile(file);
  }
  EXPECT_EQ(LastIoResult(), 4);
}

TEST_F(ByteFileTest, ALogOnAReadOnlyDiskStillOpens) {
  SmallTmpfs disk(scratch.path() / "disk");
  if (!disk.mounted()) GTEST_SKIP() << "cannot mount a small tmpfs: " << disk.error();
  WriteWholeFile("disk/DOODLIX.LOG", "AB");
  // The log must be written before the disk turns read-only; the open afterwards works because it
  // asks only for read access.
  if (!disk.MakeReadOnly()) GTEST_SKIP() << "cannot make the tmpfs read-only";
  OpenLog("disk\\DOODLIX.LOG");
  EXPECT_EQ(ReadAll(), "AB");
}

TEST_F(ByteFileTest, AReadErrorIsOneHundredAndEndsTheFile) {
  WriteWholeFile("log", "AB");
  OpenLog("log");
  // A directory in place of the file's handle makes every read fail.
  int directory = open(".", O_RDONLY | O_DIRECTORY);
  ASSERT_GE(directory, 0);
  // dup2 keeps the descriptor's number but changes what it refers to. Opening has read nothing
  // yet, so no buffered bytes can hide the failure.
  dup2(directory, file.fd);
  close(directory);
  EXPECT_TRUE(AtEndOfFile(file));
  EXPECT_EQ(LastIoResult(), 100);
  // The failed fill set at_end, so this call returns before reading and leaves no new code.
  EXPECT_TRUE(AtEndOfFile(file));
  EXPECT_EQ(LastIoResult(), 0) << "the end stays, without a second failed read";
  EXPECT_TRUE(ReadByteBlock(file).empty());
}

TEST_F(ByteFileTest, TheTimeStampIsTheLastWriteInLocalTime) {
  struct Case {
    int year, month, day, hour, minute, second;
    std::uint32_t stamp;
  };
  // The stamp packs year - 1980, month, day, hour, minute and half the seconds. For 2024 the year
  // field is 44, and 59 seconds are stored as 29. The year 1979 lies below the range and gives 0.
  const Case cases[] = {
      {1988, 3, 6, 9, 5, 0, (8u << 25) | (3u << 21) | (6u << 16) | (9u << 11) | (5u << 5)},
      {2024, 12, 31, 23, 59, 59,
       (44u << 25) | (12u << 21) | (31u << 16) | (23u << 11) | (59u << 5) | 29u},
      {1980, 1, 1, 0, 0, 0, (1u << 21) | (1u << 16)},
      {1979, 12, 31, 23, 59, 58, 0},
  };
  WriteWholeFile("log", "x");
  for (const Case& c : cases) {
    SetLocalModificationTime("log", c.year, c.month, c.day, c.hour, c.minute, c.second);
    OpenLog("log");
    EXPECT_EQ(FileTimeStamp(file), c.stamp) << c.year << "-" << c.month << "-" << c.day;
    CloseFile(file);
  }
  // FileTimeStamp looks at the descriptor directly instead of through IsOpen, so a closed file
  // gives 0 without leaving 103.
  EXPECT_EQ(FileTimeStamp(file), 0u) << "a closed file has no time stamp";
  EXPECT_EQ(LastIoResult(), 0);
}

}  // namespace
