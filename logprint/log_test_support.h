// Test fixture for logprint: a private current directory holding a log with
// a known time stamp, a headless console and reset program state.
#pragma once

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "console.h"
#include "dos.h"
#include "headless_display.h"
#include "host_files.h"
#include "logprint.h"
#include "program_state.h"
#include "program_stop.h"
#include "scratch_directory.h"

// A calendar time, read in UTC (the fixture sets TZ so local time is UTC).
struct LogClock {
  int year, month, day, hour, minute, second;
};
inline constexpr LogClock kMorning1988{1988, 3, 6, 9, 5, 0};
inline constexpr LogClock kAfternoon1994{1994, 11, 23, 14, 37, 58};

// The printout's header for the log time the tests give their logs.
inline constexpr std::string_view kMorningHeader =
    "Time: 9:5     D o o d l i x     L o g     F i l e     Date: 3/6/1988\r\n";

// The log bytes of text that came from the remote side: bit 7 set.
inline std::string Remote(const std::string& local) {
  std::string remote;
  for (char c : local) remote.push_back(static_cast<char>(static_cast<std::uint8_t>(c) | 0x80));
  return remote;
}

inline std::string Bytes(std::initializer_list<int> values) {
  std::string text;
  for (int value : values) text.push_back(static_cast<char>(value));
  return text;
}

// How many mappings of the file this process holds (by device and inode,
// as /proc/self/maps lists them).
inline std::size_t MappingsOf(const std::filesystem::path& file) {
  struct stat info {};
  if (stat(file.c_str(), &info) != 0) return 0;
  char device[32];
  std::snprintf(device, sizeof device, "%02x:%02x", major(info.st_dev), minor(info.st_dev));
  std::istringstream maps(ReadWholeFile("/proc/self/maps"));
  std::size_t count = 0;
  for (std::string line; std::getline(maps, line);) {
    std::istringstream fields(line);
    std::string range, permissions, offset, line_device;
    ino_t inode = 0;
    fields >> range >> permissions >> offset >> line_device >> inode;
    if (line_device == device && inode == info.st_ino) ++count;
  }
  return count;
}

// What a run of LogPrinterMain ended with: nothing (it returned) or a stop.
struct RunResult {
  std::optional<ProgramStop> stop;
  std::string console;  // the plain lines written to standard output
};

class LogTest : public testing::Test {
 protected:
  void SetUp() override {
    setenv("TZ", "UTC", 1);
    tzset();
    StartHeadlessConsole(display_);
    const char* program_only[] = {"logprint"};
    SetArguments(1, program_only);
  }
  // Writes the log under the given name with its last-write time set.
  void MakeLog(const std::string& bytes, LogClock clock = kMorning1988,
               const std::string& name = "DOODLIX.LOG") {
    WriteWholeFile(directory_ / name, bytes);
    SetLastWrite(directory_ / name, clock);
  }
  static void SetLastWrite(const std::filesystem::path& path, LogClock clock) {
    std::tm parts{};
    parts.tm_year = clock.year - 1900;
    parts.tm_mon = clock.month - 1;
    parts.tm_mday = clock.day;
    parts.tm_hour = clock.hour;
    parts.tm_min = clock.minute;
    parts.tm_sec = clock.second;
    timespec times[2] = {{timegm(&parts), 0}, {timegm(&parts), 0}};
    ASSERT_EQ(utimensat(AT_FDCWD, path.c_str(), times, 0), 0);
  }

  // Runs the program with the given command line after the program name.
  RunResult Run(std::vector<std::string> words = {}) {
    words.insert(words.begin(), "logprint");
    std::vector<const char*> argv;
    argv.reserve(words.size());
    for (const std::string& word : words) argv.push_back(word.c_str());
    SetArguments(static_cast<int>(argv.size()), argv.data());
    display_.plain_output.clear();
    RunResult result;
    try {
      LogPrinterMain();
    } catch (const ProgramStop& stop) {
      result.stop = stop;
    }
    result.console = display_.plain_output;
    return result;
  }

  ScratchDirectory scratch_;
  const std::filesystem::path& directory_ = scratch_.path();
  HeadlessDisplay display_;
};
