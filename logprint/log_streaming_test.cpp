// The streaming printer against the plain reference, byte for byte: block
// edges at every offset of a Backspace run, runs that reach back over several
// blocks or a whole side, sides of every length around a block, both paths,
// the blocks worked on by threads and the printout written by one.
#include <random>
#include <span>

#include "log_test_support.h"
#include "plain_decoding.h"

namespace {

struct Streaming {
  std::size_t block_bytes;
  bool vector_paths;
  // Threads beside the main one, and the printout's writes (0: as the
  // output takes them).
  std::size_t pass_workers;
  bool printout_writer;
  std::size_t write_bytes;
};
// Small blocks reach block edges with small logs, small writes the edges of
// the printout's buffers, with the blocks worked on by the main thread or
// by workers, and the printout written by either.
constexpr Streaming kStreamings[] = {
    {1, true, 0, false, 0},  {2, true, 3, true, 100},
    {3, false, 0, false, 7}, {7, true, 0, true, 4096},
    {16, true, 4, true, 50}, {17, false, 0, true, 33},
    {64, true, 1, false, 0}, {kDefaultBlockBytes, true, 2, true, 0},
};
// For long logs: blocks of a page, a block one byte short of it, the default.
constexpr Streaming kLongLogStreamings[] = {{4096, true, 0, false, 0},
                                            {4095, false, 3, true, 5000},
                                            {kDefaultBlockBytes, true, 4, true, 0}};

class LogStreamingTest : public LogTest {
 protected:
  // The printout of the log as logprint streams it, into a file.
  std::string StreamedPrintout(const std::string& log, const Streaming& streaming) {
    StartHeadlessConsole(display_);
    MakeLog(log);
    log_state.block_bytes = streaming.block_bytes;
    log_state.vector_paths = streaming.vector_paths;
    log_state.pass_workers = streaming.pass_workers;
    log_state.printout_writer = streaming.printout_writer;
    if (streaming.write_bytes > 0) log_state.write_bytes = streaming.write_bytes;
    RunResult result = Run({"out.prn"});
    EXPECT_FALSE(result.stop.has_value()) << (result.stop ? result.stop->message : "");
    return ReadWholeFile(directory_ / "out.prn");
  }

  void ExpectPlainPrintout(const std::string& log, const std::string& what,
                           std::span<const Streaming> streamings = kStreamings) {
    const std::string expected = plain_decoding::Printout(log, std::string(kMorningHeader));
    for (const Streaming& streaming : streamings) {
      ASSERT_EQ(StreamedPrintout(log, streaming), expected)
          << what << ", blocks of " << streaming.block_bytes
          << (streaming.vector_paths ? "" : ", plain paths") << ", " << streaming.pass_workers
          << " workers" << (streaming.printout_writer ? ", a writer" : "") << ", writes of "
          << streaming.write_bytes;
    }
  }
};

TEST_F(LogStreamingTest, ABackspaceRunAtEveryOffsetOfABlockEdge) {
  // Blocks of 16 among the streamings: a run of 1 to 20 Backspaces starts at
  // each of 16 offsets, on either side, after text with a line end in it.
  for (std::size_t offset = 0; offset < 16; ++offset) {
    for (std::size_t run = 1; run <= 20; ++run) {
      const std::string local = std::string(offset, 'x') + "ab\rcd" + std::string(run, '\b') + "ef";
      ExpectPlainPrintout(local,
                          "local run " + std::to_string(run) + " at " + std::to_string(offset));
      ExpectPlainPrintout("L" + Remote(local) + "l",
                          "remote run " + std::to_string(run) + " at " + std::to_string(offset));
    }
  }
}

TEST_F(LogStreamingTest, BackspaceRunsThatReachFarBack) {
  struct Case {
    const char* name;
    std::string log;
  };
  const Case cases[] = {
      {"a run over several blocks", std::string(300, 'a') + std::string(250, '\b') + "tail"},
      {"a run that erases the whole side", std::string(200, 'a') + std::string(200, '\b')},
      {"more Backspaces than characters", std::string(90, 'a') + std::string(300, '\b') + "z"},
      {"Backspaces only", std::string(500, '\b')},
      {"line ends taken back", std::string(100, '\r') + std::string(150, '\b') + "end"},
      {"the remote side erased amid local text",
       std::string(150, 'L') + Remote(std::string(170, 'r')) + std::string(60, 'l') +
           Remote(std::string(170, '\b'))},
      {"erased, then written again, then erased", std::string(120, 'a') + std::string(120, '\b') +
                                                      std::string(90, 'b') +
                                                      std::string(100, '\b') + "c"},
  };
  for (const Case& c : cases) ExpectPlainPrintout(c.log, c.name);
}

TEST_F(LogStreamingTest, SidesOfEveryLengthAroundAPieceAtABlockEdge) {
  // 80 bytes fill a printed line; a block of the same size puts the side's
  // end on a block edge, or one byte before or after it.
  for (std::size_t length : {0u, 1u, 79u, 80u, 81u}) {
    const std::string local(length, 'q');
    for (std::size_t block : {79u, 80u, 81u}) {
      const std::string what =
          std::to_string(length) + " bytes, blocks of " + std::to_string(block);
      for (const std::string& log : {local, Remote(local), local + Remote(local)}) {
        const std::string expected = plain_decoding::Printout(log, std::string(kMorningHeader));
        EXPECT_EQ(StreamedPrintout(log, {block, true, 0, false, 0}), expected) << what;
        EXPECT_EQ(StreamedPrintout(log, {block, false, 2, true, 81}), expected) << what;
      }
    }
  }
}

// Random logs with long runs of Backspaces and of one side.
std::string RandomEditingLog(std::mt19937& random, std::size_t length) {
  std::uniform_int_distribution<int> any_byte(0, 255), pick(0, 9), run(1, 120);
  std::string log;
  while (log.size() < length) {
    const int choice = pick(random);
    const char side = static_cast<char>(pick(random) < 5 ? 0 : 0x80);
    if (choice < 5) {
      log.push_back(static_cast<char>(any_byte(random)));
    } else if (choice < 7) {
      log.append(static_cast<std::size_t>(run(random)), static_cast<char>(side | '\b'));
    } else if (choice < 8) {
      log.push_back(static_cast<char>(side | '\r'));
    } else {
      log.append(static_cast<std::size_t>(run(random)), static_cast<char>(side | 't'));
    }
  }
  log.resize(length);
  return log;
}

TEST_F(LogStreamingTest, MatchesThePlainPrintoutOnRandomLogs) {
  std::mt19937 random(1994);
  for (std::size_t length : {5u, 100u, 777u, 2048u, 5000u}) {
    for (int round = 0; round < 4; ++round) {
      ExpectPlainPrintout(RandomEditingLog(random, length),
                          "random log of " + std::to_string(length));
    }
  }
}

// Random logs rich in single editing characters of both sides, with short
// runs of plain text on one side.
std::string RandomSingleEditsLog(std::mt19937& random, std::size_t length) {
  constexpr std::uint8_t kLikely[] = {8,   13,      16,       10,       'a',
                                      'z', 128 + 8, 128 + 13, 128 + 16, 128 + 'Q'};
  std::uniform_int_distribution<int> any_byte(0, 255), pick(0, 19), run(1, 40);
  std::string log;
  while (log.size() < length) {
    const int choice = pick(random);
    if (choice < 10) {
      log.push_back(static_cast<char>(kLikely[choice]));
    } else if (choice < 18) {
      log.push_back(static_cast<char>(any_byte(random)));
    } else {
      const char base = choice == 18 ? 'm' : static_cast<char>(128 + 'm');
      log.append(static_cast<std::size_t>(run(random)), base);
    }
  }
  log.resize(length);
  return log;
}

TEST_F(LogStreamingTest, MatchesThePlainPrintoutOnLogsOfEveryShortLength) {
  std::mt19937 random(1988);
  for (std::size_t length = 0; length <= 100; ++length) {
    ExpectPlainPrintout(RandomSingleEditsLog(random, length),
                        "random log of " + std::to_string(length));
  }
}

TEST_F(LogStreamingTest, MatchesThePlainPrintoutOnLongLogs) {
  // Lengths about a page and about 64 KiB, one byte either side.
  std::mt19937 random(1989);
  for (std::size_t length : {1000u, 4095u, 65535u, 65536u, 65537u, 200000u}) {
    ExpectPlainPrintout(RandomSingleEditsLog(random, length),
                        "random log of " + std::to_string(length), kLongLogStreamings);
  }
}

TEST_F(LogStreamingTest, PrintsSidesLongerThan32767BytesWhole) {
  // 50000 bytes a side, interleaved: past the 16-bit count of the original
  // program, each side in every block.
  std::string log;
  for (int i = 0; i < 50000; ++i) {
    log.push_back(static_cast<char>('a' + i % 26));
    log.push_back(static_cast<char>(128 + 'A' + i % 26));
  }
  ExpectPlainPrintout(log, "two long sides", kLongLogStreamings);
}

TEST_F(LogStreamingTest, ASecondRunPrintsOnlyItsOwnLog) {
  // Nothing of the first run reaches the second: not its characters held
  // back for a Backspace, not a line under way.
  MakeLog("held back" + Remote("and a line under way"));
  ASSERT_FALSE(Run({"first.prn"}).stop.has_value());
  const std::string second = "z" + std::string(5, '\b') + Remote("q");
  MakeLog(second);
  ASSERT_FALSE(Run({"second.prn"}).stop.has_value());
  EXPECT_EQ(ReadWholeFile(directory_ / "second.prn"),
            plain_decoding::Printout(second, std::string(kMorningHeader)));
}

}  // namespace
