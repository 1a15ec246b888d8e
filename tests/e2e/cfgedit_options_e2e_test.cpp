// A configuration written by --set, then loaded in the editor in a real
// terminal: the list shows what was set, and the editor's own save of it
// writes the very bytes --set wrote.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <string>
#include <vector>

#include "cfgedit_e2e_support.h"
#include "host_files.h"

namespace {

namespace fs = std::filesystem;

// Runs cfgedit in the directory with the arguments, standard streams from
// and to /dev/null, no terminal; gives its exit status.
int RunCfgedit(const fs::path& directory, std::vector<std::string> arguments) {
  arguments.insert(arguments.begin(), CFGEDIT_BINARY);
  std::vector<char*> argv;
  argv.reserve(arguments.size() + 1);
  for (std::string& argument : arguments) argv.push_back(argument.data());
  argv.push_back(nullptr);
  const pid_t child = fork();
  if (child == 0) {
    if (chdir(directory.c_str()) != 0) _exit(126);
    const int null = open("/dev/null", O_RDWR);
    for (int fd = 0; fd <= 2; ++fd) dup2(null, fd);
    execv(argv[0], argv.data());
    _exit(127);
  }
  int status = 0;
  waitpid(child, &status, 0);
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

class CfgeditOptionsE2eTest : public CfgeditSessionTest {
 protected:
  bool RowHas(int row, const std::string& text) {
    return Line(row).find(text) != std::string::npos;
  }
};

TEST_F(CfgeditOptionsE2eTest, SetThenLoadInTheEditor) {
  ASSERT_EQ(RunCfgedit(directory_, {"--set", "connection-type=direct", "modem-init=ATZ", "port=2",
                                    "baud-rate=1200", "pause-char=#1", "sound=yes", "MODEM"}),
            0);
  const std::string written = ReadWholeFile(directory_ / "MODEM.cfg");
  Start({"MODEM"});
  EXPECT_TRUE(RowHas(14, "Connection Type    =")) << Line(14);
  EXPECT_TRUE(RowHas(14, "Direct")) << Line(14);
  EXPECT_TRUE(RowHas(15, "ATZ")) << Line(15);
  for (int i = 0; i < 7; ++i) Keys({"Down"});
  EXPECT_TRUE(RowHas(14, "Communications Port    =")) << Line(14);
  EXPECT_TRUE(RowHas(14, " 2")) << Line(14);
  EXPECT_TRUE(RowHas(15, "1200")) << Line(15);
  EXPECT_TRUE(RowHas(17, "PAUSE Xlat Char    =")) << Line(17);
  EXPECT_TRUE(RowHas(17, "\u263A")) << "character 1 as its PC glyph: " << Line(17);

  // F5 offers the name loaded; the save replaces the file after Y.
  Keys({"F5"});
  ASSERT_TRUE(session_->WaitForText("Enter FileName: MODEM")) << session_->Text();
  Keys({"Enter"});
  ASSERT_TRUE(session_->WaitForText("File is Present on Disk, CONTINUE [Y/N]?"))
      << session_->Text();
  Keys({"y"});
  Keys({"F10"});
  ASSERT_TRUE(session_->WaitForExit(5000)) << session_->Text();
  EXPECT_EQ(session_->ExitStatus(), 0);
  EXPECT_NE(session_->Text().find("Updated Files:\n   MODEM : "), std::string::npos)
      << session_->Text();
  EXPECT_EQ(ReadWholeFile(directory_ / "MODEM.cfg"), written)
      << "the editor writes what --set wrote";
  EXPECT_EQ(RunCfgedit(directory_, {"--check", "MODEM"}), 0);
}

}  // namespace
