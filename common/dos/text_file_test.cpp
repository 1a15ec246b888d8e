// Text files and devices on a scratch directory: DOS lines, exact bytes, codes
// from real failures.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <string>
#include <vector>

#include "dos.h"
#include "dos_test_support.h"

namespace {

using namespace std::string_literals;

// Drives the text-file services against real files, pipes and devices, and compares both the bytes
// that pass through and the DOS code each step leaves. A test usually assigns a name to the shared
// record, opens it, reads or writes, closes it and then asks LastIoResult for the outcome. The
// order matters: assigning replaces the whole record, output may stay in the buffer until the
// close, and a later operation can overwrite the code of an earlier one. The two helpers cover the
// usual paths, while tests of failures go through the steps themselves so that they can look at
// the code in between.
class TextFileTest : public DosTest {
 protected:
  // Opens name for reading; the test fails when that leaves a code.
  void OpenToRead(std::string_view name) {
    // Assigning closes a file the last round left open and resets the record, including its read
    // limit and its end mark, so one record can serve many cases.
    AssignFile(file, name);
    OpenForReading(file);
    // A fatal assertion leaves only this helper, not the test that called it; the caller goes on
    // with a file that may not be open.
    ASSERT_EQ(LastIoResult(), 0) << name;
  }
  // Writes the texts to a new file and gives back what the file holds.
  std::string WrittenBytes(void (*write)(TextFile&)) {
    // The callback is a plain function pointer, so the lambdas passed in cannot capture anything
    // and get the file as their argument.
    AssignFile(file, "out.txt");
    OpenForWriting(file);
    write(file);
    CloseFile(file);
    // This is EXPECT and not ASSERT because a fatal assertion cannot return from a function that
    // gives back a value.
    EXPECT_EQ(LastIoResult(), 0);
    return ReadWholeFile("out.txt");
  }
  TextFile file;
};

TEST_F(TextFileTest, ReadsLinesTheDosWay) {
  struct Case {
    const char* what;
    std::string bytes;
    std::size_t capacity;
    // What successive reads must return. An empty string at the end of a list is often a read made
    // at the end of the text, which returns nothing and moves nothing.
    std::vector<std::string> lines;
  };
  // With capacity 5, "ABCDEFGH" gives "ABCDE", and the skip then passes over "FGH" and the CR LF,
  // so the next read starts at "XY". In the LF-only case the first 20 characters end after "mn",
  // and the rest is skipped to the end of the data because no CR stops it. The literal with 26 in
  // it is split because C and D are hex digits and would otherwise join the escape; the s suffix
  // keeps a zero byte from ending the string.
  const Case cases[] = {
      {"CR LF ends a line", "AB\r\nCD\r\n", 20, {"AB", "CD", ""}},
      {"CR alone ends a line", "AB\rCD", 20, {"AB", "CD", ""}},
      {"LF alone is an ordinary character", "AB\nCD\r\nEF", 20, {"AB\nCD", "EF"}},
      {"only one LF after the CR is skipped", "AB\r\n\nCD", 20, {"AB", "\nCD"}},
      {"long lines are cut, the rest skipped", "ABCDEFGH\r\nXY", 5, {"ABCDE", "XY"}},
      {"a line exactly at capacity", "ABCDE\r\nXY", 5, {"ABCDE", "XY"}},
      {"26 ends the text and is never passed",
       "AB\x1a"
       "CD\r\nEF",
       20,
       {"AB", "", ""}},
      {"26 right after the CR", "AB\r\x1a\nCD", 20, {"AB", "", ""}},
      {"26 in the skipped rest of a long line", "ABCDEFG\x1aH\r\nXY", 3, {"ABC", ""}},
      {"an empty file reads as empty lines", "", 20, {"", "", ""}},
      {"the last line needs no line end", "AB", 20, {"AB", ""}},
      {"empty lines", "\r\n\r\nX", 20, {"", "", "X"}},
      {"capacity 0 skips whole lines", "ABC\r\nD", 0, {"", ""}},
      {"LF-only line ends make one line",
       "ab\ncd\nef\ngh\nij\nkl\nmn\nop\n",
       20,
       {"ab\ncd\nef\ngh\nij\nkl\nmn", ""}},
      {"every other byte passes unchanged", "\0\x7f\xff\x0c\r\n"s, 20, {"\0\x7f\xff\x0c"s, ""}},
  };
  for (const Case& c : cases) {
    WriteWholeFile("in.txt", c.bytes);
    OpenToRead("in.txt");
    for (const std::string& expected : c.lines) {
      EXPECT_EQ(ReadTextLineRaw(file, c.capacity), expected) << c.what;
    }
    // The listed reads must have used up the text; a line too many in the file would show here.
    EXPECT_TRUE(AtEndOfText(file)) << c.what;
    CloseFile(file);
    EXPECT_EQ(LastIoResult(), 0) << c.what;
  }
}

TEST_F(TextFileTest, ReadsIntoABoundedString) {
  WriteWholeFile("in.txt", "a line of twenty-five chr\r\nnext\r\n");
  OpenToRead("in.txt");
  BoundedString<20> line;
  ReadTextLine(file, line);
  // The line has 25 characters: 20 fill the string, and "e chr" is dropped together with the line
  // end, so the next read begins at "next".
  EXPECT_EQ(line, "a line of twenty-fiv");
  ReadTextLine(file, line);
  EXPECT_EQ(line, "next");
  EXPECT_TRUE(AtEndOfText(file));
}

TEST_F(TextFileTest, ReadsLinesAcrossBufferBoundaries) {
  std::vector<std::string> lines;
  std::string bytes;
  // 300000 bytes take several read requests of 64 KB. Lengths run from 0 to 96, so the boundaries
  // fall at varied places in the lines, and capacity 255 cuts none of them.
  for (int i = 0; bytes.size() < 300000; ++i) {
    lines.emplace_back(static_cast<std::size_t>(i % 97), static_cast<char>('a' + i % 26));
    bytes += lines.back() + "\r\n";
  }
  WriteWholeFile("big.txt", bytes);
  OpenToRead("big.txt");
  for (const std::string& expected : lines) ASSERT_EQ(ReadTextLineRaw(file, 255), expected);
  EXPECT_TRUE(AtEndOfText(file));
  EXPECT_EQ(LastIoResult(), 0);
}

// A limited file reads as ended at its limit, even inside a line and with
// more data behind it, whatever size of reads the limit cuts.
TEST_F(TextFileTest, ALimitedFileEndsAtItsLimit) {
  // The first two lines take 4 and 6 bytes, so limit 6 ends after "CD" and limit 12 lets two x
  // through. The whole text is 100018 bytes, which makes the full limit span two requests: 65536
  // bytes, then 34482.
  const std::string bytes = "AB\r\nCDEF\r\n" + std::string(100000, 'x') + "\r\nlast\r\n";
  WriteWholeFile("in.txt", bytes);
  struct Case {
    std::size_t limit;
    std::vector<std::string> lines;
  };
  const Case cases[] = {
      {0, {"", ""}},
      {2, {"AB", ""}},
      {6, {"AB", "CD", ""}},
      {12, {"AB", "CDEF", "xx", ""}},
      {bytes.size(), {"AB", "CDEF", std::string(20, 'x'), "last", ""}},
  };
  for (const Case& c : cases) {
    OpenToRead("in.txt");
    // The limit has to come after the assignment, which resets it, and before the first read,
    // which may already bring 64 KB into the buffer.
    LimitReading(file, c.limit);
    for (const std::string& expected : c.lines)
      EXPECT_EQ(ReadTextLineRaw(file, 20), expected) << c.limit;
    EXPECT_TRUE(AtEndOfText(file)) << c.limit;
    EXPECT_EQ(LastIoResult(), 0);
    CloseFile(file);
  }
}

// A file read without waiting whose read would wait (a pipe with nothing in
// it stands for a kernel file that gives its data only when it has some)
// fails as access denied at once.
TEST_F(TextFileTest, AReadThatWouldWaitIsRefused) {
  int fds[2];
  ASSERT_EQ(pipe(fds), 0);
  OpenToRead("/proc/self/fd/" + std::to_string(fds[0]));
  // The write end stays open until the test is over. Without a writer the read would return 0, an
  // ordinary end of the data, and not EAGAIN.
  fcntl(file.fd, F_SETFL, fcntl(file.fd, F_GETFL) | O_NONBLOCK);
  EXPECT_EQ(ReadTextLineRaw(file, 20), "");
  // FillBuffer turns EAGAIN into this code and marks the physical end, so skipping the rest of the
  // line does not read again and the code stays.
  EXPECT_EQ(LastIoResult(), dos_code::kAccessDenied);
  CloseFile(file);
  close(fds[0]);
  close(fds[1]);
}

TEST_F(TextFileTest, AtEndOfTextLooksAhead) {
  WriteWholeFile("in.txt", "A\r\n\x1a");
  OpenToRead("in.txt");
  EXPECT_FALSE(AtEndOfText(file));
  EXPECT_EQ(ReadTextLineRaw(file, 20), "A");
  EXPECT_TRUE(AtEndOfText(file)) << "26 counts as the end of the text";
  EXPECT_TRUE(AtEndOfText(file));
}

TEST_F(TextFileTest, WritesExactlyTheBytesGiven) {
  std::string bytes = WrittenBytes([](TextFile& f) {
    WriteToFile(f, "DOODLIX");
    EndFileLine(f);
    WriteToFile(f, 'C', 3);
    WriteToFile(f, -42L, 6);
    WriteToFile(f, "toolong", 3);
    WriteToFile(f, 7L);
    WriteToFile(f, "", 2);
    WriteToFile(f, '\x1a');
    WriteToFile(f, '\0');
    WriteToFile(f, "\xb0\xff\n");
    EndFileLine(f);
  });
  // Width 3 puts two blanks before "C", and width 6 puts three before "-42". "toolong" is longer
  // than its width and is written whole, and an empty item of width 2 is just two blanks.
  EXPECT_EQ(bytes, "DOODLIX\r\n  C   -42toolong7  \x1a\0\xb0\xff\n\r\n"s);
}

TEST_F(TextFileTest, KeepsEveryByteOfALargeFile) {
  std::string bytes = WrittenBytes([](TextFile& f) {
    // The pattern repeats every 251 bytes, which does not divide a power of two: a lost or doubled
    // block of 65536 bytes would shift what follows by 25 and show up. The values 0 to 250 also
    // take in the zero byte, CR, LF and 26.
    for (int i = 0; i < 200000; ++i) WriteToFile(f, static_cast<char>(i % 251));
  });
  ASSERT_EQ(bytes.size(), 200000u);
  for (std::size_t i = 0; i < bytes.size(); ++i) {
    ASSERT_EQ(static_cast<unsigned char>(bytes[i]), i % 251) << "byte " << i;
  }
}

TEST_F(TextFileTest, WritingEmptiesAnExistingFile) {
  WriteWholeFile("out.txt", "old contents that are longer");
  EXPECT_EQ(WrittenBytes([](TextFile& f) { WriteToFile(f, "new"); }), "new");
}

TEST_F(TextFileTest, OperationsOnTheWrongKindOfFileLeaveTheirCodes) {
  struct Case {
    const char* what;
    void (*prepare)(TextFile&);
    void (*operate)(TextFile&);
    int code;
  };
  // A fresh record has no name assigned. Nothing is lost by overwriting the old one, because the
  // loop below closes it after each case.
  auto unassigned = [](TextFile& f) { f = TextFile{}; };
  auto closed = [](TextFile& f) { AssignFile(f, "in.txt"); };
  auto reading = [](TextFile& f) {
    AssignFile(f, "in.txt");
    OpenForReading(f);
  };
  auto writing = [](TextFile& f) {
    AssignFile(f, "out.txt");
    OpenForWriting(f);
  };
  auto read_line = [](TextFile& f) { ReadTextLineRaw(f, 20); };
  auto at_end = [](TextFile& f) { AtEndOfText(f); };
  auto write = [](TextFile& f) { WriteToFile(f, "x"); };
  auto end_line = [](TextFile& f) { EndFileLine(f); };
  auto close = [](TextFile& f) { CloseFile(f); };
  auto open_read = [](TextFile& f) { OpenForReading(f); };
  auto open_write = [](TextFile& f) { OpenForWriting(f); };
  auto erase = [](TextFile& f) { EraseFile(f); };
  // The checks run in a fixed order: assigned, then open, then open the right way. That is why a
  // closed file gives 103 for reading and writing alike, and 104 or 105 needs a file open the
  // other way.
  const Case cases[] = {
      {"open unassigned for reading", unassigned, open_read, 102},
      {"open unassigned for writing", unassigned, open_write, 102},
      {"erase unassigned", unassigned, erase, 102},
      {"close unassigned", unassigned, close, 102},
      {"read a closed file", closed, read_line, 103},
      {"test the end of a closed file", closed, at_end, 103},
      {"write a closed file", closed, write, 103},
      {"close a closed file", closed, close, 103},
      {"read a file open for output", writing, read_line, 104},
      {"test the end of a file open for output", writing, at_end, 104},
      {"write a file open for input", reading, write, 105},
      {"end a line of a file open for input", reading, end_line, 105},
  };
  for (const Case& c : cases) {
    WriteWholeFile("in.txt", "line\r\n");
    c.prepare(file);
    ASSERT_EQ(LastIoResult(), 0) << c.what;
    c.operate(file);
    EXPECT_EQ(LastIoResult(), c.code) << c.what;
    // Only an open file is closed here, since closing a closed one would itself leave 103.
    if (file.mode != TextFile::Mode::kClosed) CloseFile(file);
    // Reading the code clears it, which the next round depends on: the unassigned preparation sets
    // no code, yet the check after it expects 0.
    LastIoResult();
  }
  EXPECT_EQ(ReadWholeFile("out.txt"), "") << "nothing reached the file opened for output";
}

TEST_F(TextFileTest, FailedOpensGiveTheDosCodes) {
  std::filesystem::create_directory("Dir");
  WriteWholeFile("plain", "x");
  struct Case {
    const char* name;
    bool for_writing;
    int code;
  };
  // Code 2 is a missing file in a directory that exists; 3 is a missing directory, or a plain file
  // used as one; 5 is a directory opened as a file, in any case of letters; 15 is a drive that is
  // not there.
  const Case cases[] = {
      {"missing.cfg", false, 2},  {"Dir\\missing.cfg", false, 2},
      {"nodir\\x.cfg", false, 3}, {"nodir\\x.cfg", true, 3},
      {"plain\\x.cfg", false, 3}, {"plain\\x.cfg", true, 3},
      {"Dir", false, 5},          {"DIR", false, 5},
      {"Dir", true, 5},           {"D:\\x.cfg", false, 15},
      {"a:x.cfg", true, 15},
  };
  for (const Case& c : cases) {
    AssignFile(file, c.name);
    c.for_writing ? OpenForWriting(file) : OpenForReading(file);
    EXPECT_EQ(LastIoResult(), c.code)
        << c.name << (c.for_writing ? " for writing" : " for reading");
    // OpenAs sets the mode only after the device has opened, so a refused open leaves the record
    // closed.
    EXPECT_EQ(file.mode, TextFile::Mode::kClosed) << c.name;
  }
}

TEST_F(TextFileTest, OpeningANamedPipeDoesNotWaitForAWriter) {
  ASSERT_EQ(mkfifo("pipe.cfg", 0600), 0);
  // Without the fix the open blocks for good; the alarm turns that into a failure.
  alarm(10);
  AssignFile(file, "pipe.cfg");
  OpenForReading(file);
  EXPECT_EQ(LastIoResult(), 0);
  CloseFile(file);
  ByteFile bytes;
  AssignFile(bytes, "PIPE.CFG");
  OpenByteFile(bytes);
  EXPECT_EQ(LastIoResult(), 0);
  EXPECT_TRUE(AtEndOfFile(bytes)) << "a pipe nobody writes to reads as empty";
  CloseFile(bytes);
  // Cancels the alarm, which would otherwise end the whole test program during a later test.
  alarm(0);
}

TEST_F(TextFileTest, OpensAFileOfAnotherCaseAndCreatesAsSpelled) {
  WriteWholeFile("test.cfg", "lower\r\n");
  OpenToRead("C:TEST.CFG");
  EXPECT_EQ(ReadTextLineRaw(file, 20), "lower");
  CloseFile(file);
  AssignFile(file, "NEW.CFG");
  OpenForWriting(file);
  CloseFile(file);
  EXPECT_EQ(LastIoResult(), 0);
  EXPECT_TRUE(std::filesystem::exists("NEW.CFG"));
  // With no file of that name in any case, the new one keeps the capitals it was given.
  EXPECT_FALSE(std::filesystem::exists("new.cfg"));
}

// A host path longer than the DOS record's 79 characters is opened whole,
// never by its first 79 characters, which would name another file.
TEST_F(TextFileTest, OpensALongHostPathWhole) {
  const std::string directory = std::string(70, 'd');
  std::filesystem::create_directory(directory);
  const std::string long_name = directory + "/" + std::string(40, 'f') + ".cfg";
  WriteWholeFile(long_name, "whole\r\n");
  // The decoy's name is the first 79 characters of the long one: 70 for the directory, the slash
  // and 8 of the f. Opening a cut name would succeed and read "cut".
  WriteWholeFile(long_name.substr(0, 79), "cut\r\n");
  OpenToRead(long_name);
  EXPECT_EQ(ReadTextLineRaw(file, 20), "whole");
  CloseFile(file);
  AssignFile(file, directory + "/" + std::string(40, 'n') + ".cfg");
  OpenForWriting(file);
  WriteToFile(file, "new");
  CloseFile(file);
  EXPECT_EQ(LastIoResult(), 0);
  EXPECT_EQ(ReadWholeFile(directory + "/" + std::string(40, 'n') + ".cfg"), "new");
}

TEST_F(TextFileTest, TooManyOpenFilesIsFour) {
  WriteWholeFile("in.txt", "x");
  {
    NoMoreFileHandles limit;
    AssignFile(file, "in.txt");
    OpenForReading(file);
  }
  EXPECT_EQ(LastIoResult(), 4);
  EXPECT_EQ(file.mode, TextFile::Mode::kClosed);
}

TEST_F(TextFileTest, ADiskFullIsAWriteErrorAtTheLatestOnClose) {
  AssignFile(file, "/dev/full");
  OpenForWriting(file);
  ASSERT_EQ(LastIoResult(), 0);
  WriteToFile(file, "DOODLIX");
  EndFileLine(file);
  // The nine bytes are far less than a request's worth, so they wait in the buffer and the device
  // refuses them only when the close hands them over.
  CloseFile(file);
  EXPECT_EQ(LastIoResult(), 101);
  EXPECT_EQ(file.mode, TextFile::Mode::kClosed);
}

TEST_F(TextFileTest, AFullFileSystemIsAWriteError) {
  SmallTmpfs disk(scratch.path() / "disk");
  if (!disk.mounted()) GTEST_SKIP() << "cannot mount a small tmpfs: " << disk.error();
  disk.Fill();
  AssignFile(file, "disk/out.txt");
  OpenForWriting(file);
  ASSERT_EQ(LastIoResult(), 0);
  for (int i = 0; i < 100; ++i) WriteToFile(file, "a line that does not fit anywhere");
  CloseFile(file);
  EXPECT_EQ(LastIoResult(), 101);
}

TEST_F(TextFileTest, AReadOnlyFileSystemDeniesAccess) {
  SmallTmpfs disk(scratch.path() / "disk");
  if (!disk.mounted()) GTEST_SKIP() << "cannot mount a small tmpfs: " << disk.error();
  // The old file has to be written while the disk still takes writes.
  WriteWholeFile("disk/old.cfg", "old\r\n");
  if (!disk.MakeReadOnly()) GTEST_SKIP() << "cannot make the tmpfs read-only";
  AssignFile(file, "disk\\OLD.CFG");
  OpenForWriting(file);
  EXPECT_EQ(LastIoResult(), 5);
  EraseFile(file);
  EXPECT_EQ(LastIoResult(), 5);
  AssignFile(file, "disk\\new.cfg");
  OpenForWriting(file);
  EXPECT_EQ(LastIoResult(), 5);
  OpenToRead("disk\\OLD.CFG");
  EXPECT_EQ(ReadTextLineRaw(file, 20), "old") << "reading still works";
}

TEST_F(TextFileTest, AReadErrorIsOneHundredAndEndsTheText) {
  WriteWholeFile("in.txt", "line\r\n");
  OpenToRead("in.txt");
  // A directory in place of the file's handle makes every read fail.
  int directory = open(".", O_RDONLY | O_DIRECTORY);
  ASSERT_GE(directory, 0);
  // The record keeps its handle number, which now stands for the directory, so the reading code
  // runs unchanged and meets a real error from the host.
  dup2(directory, file.fd);
  close(directory);
  EXPECT_EQ(ReadTextLineRaw(file, 20), "");
  EXPECT_EQ(LastIoResult(), 100);
  EXPECT_TRUE(AtEndOfText(file));
  // AtEndOfText sets the code to 0 when it finds the file open, and the end mark keeps FillBuffer
  // from reading again.
  EXPECT_EQ(LastIoResult(), 0) << "the end stays, without a second failed read";
}

TEST_F(TextFileTest, EraseFindsTheFileInAnyCase) {
  WriteWholeFile("test.cfg", "x");
  AssignFile(file, "TEST.CFG");
  EraseFile(file);
  EXPECT_EQ(LastIoResult(), 0);
  EXPECT_FALSE(std::filesystem::exists("test.cfg"));
  // The name stays assigned after an erase, so the second one looks for the same file and finds it
  // gone.
  EraseFile(file);
  EXPECT_EQ(LastIoResult(), 2);
  AssignFile(file, "nodir\\x.cfg");
  EraseFile(file);
  EXPECT_EQ(LastIoResult(), 3);
  AssignFile(file, "NUL");
  EraseFile(file);
  EXPECT_EQ(LastIoResult(), 5) << "a device cannot be erased";
}

TEST_F(TextFileTest, EraseClosesAFileLeftOpen) {
  WriteWholeFile("test.cfg", "x");
  OpenToRead("test.cfg");
  EraseFile(file);
  EXPECT_EQ(LastIoResult(), 0);
  EXPECT_EQ(file.mode, TextFile::Mode::kClosed);
  // The erase closes through CloseFile, which resets the handle to -1 before the name is removed.
  EXPECT_EQ(file.fd, -1);
  EXPECT_FALSE(std::filesystem::exists("test.cfg"));
}

TEST_F(TextFileTest, NulDiscardsAndReadsAsEmpty) {
  AssignFile(file, "nul");
  OpenForWriting(file);
  WriteToFile(file, "gone");
  EndFileLine(file);
  CloseFile(file);
  EXPECT_EQ(LastIoResult(), 0);
  EXPECT_FALSE(std::filesystem::exists("nul"));
  OpenToRead("NUL:");
  EXPECT_TRUE(AtEndOfText(file));
  EXPECT_EQ(ReadTextLineRaw(file, 20), "");
}

// Standard output sent to a file for the length of a test.
class CapturedStandardOutput {
 public:
  explicit CapturedStandardOutput(const std::string& path) {
    // Text still in the stdio buffer belongs to the old output and must leave before the handle is
    // switched.
    std::fflush(stdout);
    saved_ = dup(STDOUT_FILENO);
    int fd = open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    dup2(fd, STDOUT_FILENO);
    // Standard output now holds the file open by itself, so this second handle can go.
    close(fd);
  }
  ~CapturedStandardOutput() {
    dup2(saved_, STDOUT_FILENO);
    close(saved_);
  }
  // A copy would restore and close the same saved handle a second time.
  CapturedStandardOutput(const CapturedStandardOutput&) = delete;
  CapturedStandardOutput& operator=(const CapturedStandardOutput&) = delete;

 private:
  int saved_ = -1;
};

TEST_F(TextFileTest, TheConsoleGetsEachStatementWhenItEnds) {
  for (const char* name : {"CON", "-"}) {
    CapturedStandardOutput captured("stdout.txt");
    AssignFile(file, name);
    OpenForWriting(file);
    WriteToFile(file, 'A', 3);
    // The file is read while the console is still open, which shows that the statement was not
    // held in a buffer until the close.
    EXPECT_EQ(ReadWholeFile("stdout.txt"), "  A") << name;
    EndFileLine(file);
    EXPECT_EQ(ReadWholeFile("stdout.txt"), "  A\r\n") << name;
    CloseFile(file);
    EXPECT_EQ(LastIoResult(), 0) << name;
    EXPECT_NE(fcntl(STDOUT_FILENO, F_GETFD), -1) << "closing the console keeps standard output";
  }
}

TEST_F(TextFileTest, AReaderThatIsGoneGivesAWriteErrorNotADeadProgram) {
  int ends[2];
  ASSERT_EQ(pipe(ends), 0);
  AssignFile(file, "/proc/self/fd/" + std::to_string(ends[1]));
  OpenForWriting(file);
  ASSERT_EQ(LastIoResult(), 0);
  // The pipe's own ends close only after the open by path, which needs the pipe to exist and a
  // reader to be there. From here the record holds the last write end, and writing to it fails
  // with EPIPE.
  close(ends[0]);
  close(ends[1]);
  WriteToFile(file, "to nobody");
  CloseFile(file);
  EXPECT_EQ(LastIoResult(), 101);
}

TEST_F(TextFileTest, ThePrinterCannotBeRead) {
  AssignFile(file, "LPT1");
  OpenForReading(file);
  EXPECT_EQ(LastIoResult(), 5);
}

TEST_F(TextFileTest, ThePrinterReceivesTheExactBytes) {
  PrinterCommandSetting printer("cat > printout.txt");
  for (const char* name : {"LPT1", "lpt2:", "PRN"}) {
    AssignFile(file, name);
    OpenForWriting(file);
    ASSERT_EQ(LastIoResult(), 0) << name;
    WriteToFile(file, "Time: ");
    WriteToFile(file, 9L);
    EndFileLine(file);
    WriteToFile(file, '\x0c');
    CloseFile(file);
    EXPECT_EQ(LastIoResult(), 0) << name;
    // The printout is read right after the close, so this relies on CloseFile returning only once
    // the printer command has finished writing.
    EXPECT_EQ(ReadWholeFile("printout.txt"), "Time: 9\r\n\x0c") << name;
  }
}

TEST_F(TextFileTest, ADeadSpoolerGivesAWriteError) {
  PrinterCommandSetting printer("exec 0<&-; exit 0");
  AssignFile(file, "LPT1");
  OpenForWriting(file);
  ASSERT_EQ(LastIoResult(), 0);
  usleep(100 * 1000);  // lets the spooler end before anything is written
  // Each statement sets the code anew before it writes, so a failure in the middle of the loop can
  // be overwritten; the check therefore comes after the close.
  for (int i = 0; i < 100000; ++i) WriteToFile(file, "lost line");
  CloseFile(file);
  EXPECT_EQ(LastIoResult(), 101);
}

}  // namespace
