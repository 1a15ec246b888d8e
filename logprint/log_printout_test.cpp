// PrintLog: the printout byte for byte, on a file named on the command line.
#include "log_test_support.h"

namespace {

constexpr std::string_view kLocalTitleRows =
    "                                   L O C A L\r\n\r\r\n\n\r\n";
constexpr std::string_view kRemoteTitleRows =
    "                                   R E M O T E\r\n\r\r\n\n\r\n";
// What follows every printed line of a stream.
constexpr std::string_view kAfterLine = "\r\n\r\r\n\n\r\n";
constexpr std::string_view kFormFeedRow = "\f\r\n";

class LogPrintoutTest : public LogTest {
 protected:
  // The printout of a log whose remote side is empty, local section only.
  std::string LocalSectionOf(const std::string& log) {
    MakeLog(log);
    RunResult result = Run({"out.prn"});
    EXPECT_FALSE(result.stop.has_value());
    std::string printout = ReadWholeFile(directory_ / "out.prn");
    // An empty stream leaves Column at 0, so EndStreamLines adds nothing and the form feed follows
    // the title rows directly.
    std::string remote_section =
        std::string(kMorningHeader) + std::string(kRemoteTitleRows) + std::string(kFormFeedRow);
    EXPECT_TRUE(printout.ends_with(remote_section));
    // A failed EXPECT_TRUE does not end the function, so the minimum keeps the subtraction from
    // wrapping below zero when the printout is shorter than the remote section.
    return printout.substr(0, printout.size() - std::min(printout.size(), remote_section.size()));
  }
};

TEST_F(LogPrintoutTest, MatchesTheGoldenPrintouts) {
  struct Case {
    const char* golden;
    std::string log;
    LogClock clock;
  };
  // Adding 128 sets bit 7, which marks a byte as remote: 141 is the remote CR, 13 the local one.
  // The sides are mixed in the log and must come out apart.
  const Case cases[] = {
      // Local "Hi", CR, "Bye"; remote "Yo" and CR, so the remote stream ends in CR LF.
      {"two_sides_morning.golden", Bytes({'H', 'i', 128 + 'Y', 128 + 'o', 13, 141, 'B', 'y', 'e'}),
       kMorning1988},
      {"remote_only_afternoon.golden", Bytes({128 + 'O', 128 + 'K'}), kAfternoon1994},
      {"empty_log.golden", "", kMorning1988},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.golden);
    MakeLog(c.log, c.clock);
    RunResult result = Run({"printout.txt"});
    EXPECT_FALSE(result.stop.has_value());
    EXPECT_EQ(ReadWholeFile(directory_ / "printout.txt"),
              ReadWholeFile(std::filesystem::path(LOGPRINT_TESTDATA) / c.golden));
    EXPECT_EQ(result.console, "\r\nLog File Completed!\r\n");
  }
}

TEST_F(LogPrintoutTest, CutsAStreamIntoPiecesOf80) {
  struct Case {
    std::size_t length;
    std::vector<std::size_t> pieces;
  };
  // At 80 and 160 no empty piece may follow: FillPiece adds the line ends with the 80th byte and
  // sets Column back to 0. At 81 the single byte left over gets its line ends from EndStreamLines.
  const Case cases[] = {
      {1, {1}}, {79, {79}}, {80, {80}}, {81, {80, 1}}, {160, {80, 80}}, {161, {80, 80, 1}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.length);
    std::string stream;
    // Running digits make a byte lost or doubled at a cut shift everything after it.
    for (std::size_t i = 0; i < c.length; ++i) stream.push_back(static_cast<char>('0' + i % 10));
    std::string expected(kMorningHeader);
    expected += kLocalTitleRows;
    std::size_t start = 0;
    for (std::size_t piece : c.pieces) {
      expected += stream.substr(start, piece);
      expected += kAfterLine;
      start += piece;
    }
    expected += kFormFeedRow;
    EXPECT_EQ(LocalSectionOf(stream), expected);
  }
}

TEST_F(LogPrintoutTest, CountsTheLineEndsFromCleaningInThePieces) {
  // 78 characters and a CR clean to 80 bytes ending in CR LF: one piece. One
  // more character makes the CR LF straddle the cut.
  std::string line78(78, 'a');
  std::string expected_one = std::string(kMorningHeader) + std::string(kLocalTitleRows) + line78 +
                             "\r\n" + std::string(kAfterLine) + std::string(kFormFeedRow);
  EXPECT_EQ(LocalSectionOf(line78 + "\r"), expected_one);

  std::string line79(79, 'b');
  // The CR is byte 80 and closes the first piece; the LF is left alone as a second piece with line
  // ends of its own.
  std::string expected_split = std::string(kMorningHeader) + std::string(kLocalTitleRows) + line79 +
                               "\r" + std::string(kAfterLine) + "\n" + std::string(kAfterLine) +
                               std::string(kFormFeedRow);
  EXPECT_EQ(LocalSectionOf(line79 + "\r"), expected_split);
}

TEST_F(LogPrintoutTest, PrintsASideLongerThan32767BytesWhole) {
  // 40000 remote characters: 500 lines of 80, all of them printed.
  std::string log, remote;
  for (int i = 0; i < 40000; ++i) {
    // Each line of 80 has one letter, the next line the next letter, so a line dropped or out of
    // place shows.
    char c = static_cast<char>('A' + (i / 80) % 26);
    remote.push_back(c);
    log.push_back(static_cast<char>(128 + c));
  }
  MakeLog(log);
  RunResult result = Run({"out.prn"});
  ASSERT_FALSE(result.stop.has_value());
  // The local stream is empty, yet its section is still printed, with header, title and form feed.
  std::string expected = std::string(kMorningHeader) + std::string(kLocalTitleRows) +
                         std::string(kFormFeedRow) + std::string(kMorningHeader) +
                         std::string(kRemoteTitleRows);
  for (std::size_t start = 0; start < remote.size(); start += 80) {
    expected += remote.substr(start, 80) + std::string(kAfterLine);
  }
  expected += kFormFeedRow;
  EXPECT_EQ(ReadWholeFile(directory_ / "out.prn"), expected);
}

TEST_F(LogPrintoutTest, ReplacesAnExistingOutputFile) {
  // The old content is longer than the printout of an empty log, so opening without truncation
  // would leave a tail of z.
  WriteWholeFile(directory_ / "out.prn", std::string(5000, 'z'));
  MakeLog("", kMorning1988);
  Run({"out.prn"});
  EXPECT_EQ(ReadWholeFile(directory_ / "out.prn"),
            ReadWholeFile(std::filesystem::path(LOGPRINT_TESTDATA) / "empty_log.golden"));
}

TEST_F(LogPrintoutTest, IgnoresArgumentsAfterTheFirst) {
  MakeLog("");
  Run({"first.prn", "second.prn"});
  EXPECT_TRUE(std::filesystem::exists(directory_ / "first.prn"));
  EXPECT_FALSE(std::filesystem::exists(directory_ / "second.prn"));
}

TEST_F(LogPrintoutTest, AnUnreadableTimeStampPrintsAsZeroAndYear1980) {
  // The packed form holds the years 1980 to 2107 only.
  for (const LogClock clock : {LogClock{1975, 6, 1, 12, 0, 0}, LogClock{2110, 1, 2, 3, 4, 5}}) {
    SCOPED_TRACE(clock.year);
    MakeLog("x", clock);
    RunResult result = Run({"zero.prn"});
    EXPECT_FALSE(result.stop.has_value());
    std::string printout = ReadWholeFile(directory_ / "zero.prn");
    EXPECT_TRUE(printout.starts_with(
        "Time: 0:0     D o o d l i x     L o g     F i l e     Date: 0/0/1980\r\n"));
  }
}

TEST_F(LogPrintoutTest, RemoteEditingBytesActOnTheRemoteStreamOnly) {
  // Remote 136 is a Backspace and remote 141 a carriage return; the local
  // characters between them are untouched, and the local Backspace at the
  // end takes back only the local "y".
  MakeLog(Bytes({128 + 'A', 'x', 128 + 'B', 136, 'y', 141, 128 + 'C', 8}));
  RunResult result = Run({"out.prn"});
  ASSERT_FALSE(result.stop.has_value());
  const std::string header(kMorningHeader);
  EXPECT_EQ(ReadWholeFile(directory_ / "out.prn"),
            header + std::string(kLocalTitleRows) + "x" + std::string(kAfterLine) +
                std::string(kFormFeedRow) + header + std::string(kRemoteTitleRows) + "A\r\nC" +
                std::string(kAfterLine) + std::string(kFormFeedRow));
}

TEST_F(LogPrintoutTest, ALogLastWrittenInALeapSecondHasItsRealTime) {
  // 2016-12-31 23:59:60 UTC, in a time zone that counts leap seconds.
  if (!std::filesystem::exists("/usr/share/zoneinfo/right/UTC")) {
    GTEST_SKIP() << "no time zone that counts leap seconds is installed";
  }
  MakeLog("x");
  // 1483228800 is 2017-01-01 00:00:00 UTC without leap seconds; the 26 inserted before this one
  // are added in a zone that counts them. The two entries are the access and the modification
  // time.
  const timespec leap_second[2] = {{1483228826, 0}, {1483228826, 0}};
  ASSERT_EQ(utimensat(AT_FDCWD, "DOODLIX.LOG", leap_second, 0), 0);
  setenv("TZ", "right/UTC", 1);
  tzset();
  RunResult result = Run({"leap.prn"});
  // The zone goes back to UTC before the checks, so later tests in this process do not run in the
  // leap-second zone.
  setenv("TZ", "UTC", 1);
  tzset();
  EXPECT_FALSE(result.stop.has_value());
  // Seconds are not printed, so second 60 shows as 23:59; the date must not roll over to 1/1/2017.
  EXPECT_TRUE(ReadWholeFile(directory_ / "leap.prn")
                  .starts_with("Time: 23:59     D o o d l i x     L o g     F i l e     "
                               "Date: 12/31/2016\r\n"));
}

}  // namespace
