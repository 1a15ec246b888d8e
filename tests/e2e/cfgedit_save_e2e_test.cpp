// The save in a real terminal as a user meets it: a save refused (a dangling
// link, which is never followed to create a file), a save written in place
// (a file of two names, both of which see the new bytes), a file another
// program changed meanwhile, and the edits kept when the editor is ended.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>

#include <filesystem>
#include <string>

#include "cfgedit_e2e_support.h"
#include "host_files.h"

namespace {

namespace fs = std::filesystem;

const std::string kBlankFile =
    "DOODLIX\r\n1.0\r\nC\r\n \r\n \r\n \r\n \r\n \r\n \r\n \r\n \r\n \r\n \r\n \r\n \r\n \r\n0\r\n";

class CfgeditSaveE2eTest : public CfgeditSessionTest {
 protected:
  bool Shows(std::string_view text) { return session_->Text().find(text) != std::string::npos; }
  // F5 with the name typed (over the offered one: the key that blanks an
  // offer is dropped), then Enter; waits for the overwrite question.
  void SaveAs(const std::string& name, bool offered) {
    session_->SendKeys({"F5"});
    ASSERT_TRUE(session_->WaitForText("Enter FileName:")) << session_->Text();
    session_->WaitUntilSettled();
    session_->SendText(offered ? "#" + name : name);
    session_->SendKeys({"Enter"});
    ASSERT_TRUE(session_->WaitForText("File is Present on Disk, CONTINUE [Y/N]?"))
        << session_->Text();
  }
};

ino_t InodeOf(const fs::path& path) {
  struct stat info {};
  stat(path.c_str(), &info);
  return info.st_ino;
}

TEST_F(CfgeditSaveE2eTest, RefusedSaveAndSaveInPlace) {
  fs::create_directory(directory_ / "gone");
  fs::create_symlink("gone/OLD.cfg", directory_ / "OLD.cfg");
  WriteWholeFile(directory_ / "SHARED.cfg", "DOODLIX\r\n1.0\r\nH\r\nold\r\n");
  fs::create_directory(directory_ / "copy");
  fs::create_hard_link(directory_ / "SHARED.cfg", directory_ / "copy" / "SHARED.cfg");
  const ino_t inode = InodeOf(directory_ / "SHARED.cfg");
  Start();

  SaveAs("OLD", false);
  session_->SendText("y");
  ASSERT_TRUE(session_->WaitForText("Press Any Key to Continue...")) << session_->Text();
  EXPECT_TRUE(Shows("File access denied.")) << session_->Text();
  session_->SendText("k");
  session_->WaitUntilSettled();
  EXPECT_FALSE(Shows("File access denied.")) << session_->Text();
  EXPECT_TRUE(fs::is_symlink(directory_ / "OLD.cfg"));
  EXPECT_TRUE(fs::is_empty(directory_ / "gone")) << "the link was not followed";

  SaveAs("SHARED", true);
  session_->SendText("y");
  session_->WaitUntilSettled();
  EXPECT_FALSE(Shows("Press Any Key to Continue...")) << session_->Text();
  session_->SendKeys({"F10"});
  ASSERT_TRUE(session_->WaitForExit(5000)) << session_->Text();
  EXPECT_EQ(session_->ExitStatus(), 0);
  EXPECT_TRUE(Shows("Updated Files:\n  SHARED : ")) << session_->Text();
  EXPECT_EQ(ReadWholeFile(directory_ / "SHARED.cfg"), kBlankFile);
  EXPECT_EQ(ReadWholeFile(directory_ / "copy" / "SHARED.cfg"), kBlankFile);
  EXPECT_EQ(InodeOf(directory_ / "SHARED.cfg"), inode) << "written in place";
}

const std::string kLoadedFile = "DOODLIX\r\n1.0\r\nH\r\nATZ\r\n";

// F6 and A: every setting cleared, nothing saved yet.
void ClearEverySetting(TmuxSession& session) {
  session.SendKeys({"F6"});
  ASSERT_TRUE(session.WaitForText("[L]ine or [A]ll")) << session.Text();
  session.SendText("a");
  session.WaitUntilSettled();
}

// The terminal goes away (SIGHUP) and a shutdown ends the editor (SIGTERM):
// the edits are in TEST-saved.cfg beside the loaded file, and a terminal
// still there says so below the given-back screen.
TEST_F(CfgeditSaveE2eTest, AnEndedEditorKeepsItsUnsavedEdits) {
  for (int signal_number : {SIGHUP, SIGTERM}) {
    SCOPED_TRACE(signal_number);
    fs::remove(directory_ / "TEST-saved.cfg");
    WriteWholeFile(directory_ / "TEST.cfg", kLoadedFile);
    TmuxSession& session = Start({"TEST"});
    ClearEverySetting(session);
    ASSERT_EQ(kill(session.ProgramProcess(), signal_number), 0);
    ASSERT_TRUE(session.WaitForExit(5000)) << session.Text();
    EXPECT_EQ(session.ExitStatus(), 128 + signal_number);
    EXPECT_EQ(ReadWholeFile(directory_ / "TEST-saved.cfg"), kBlankFile);
    EXPECT_EQ(ReadWholeFile(directory_ / "TEST.cfg"), kLoadedFile);
    EXPECT_TRUE(
        Shows("cfgedit: the unsaved changes are in " + (directory_ / "TEST-saved.cfg").string()))
        << session.Text();
    EXPECT_FALSE(session.AlternateScreen());
  }
}

// Another program writes the loaded file: F5 says so, and N leaves its bytes.
TEST_F(CfgeditSaveE2eTest, AChangeOnDiskIsNotOverwrittenUnasked) {
  WriteWholeFile(directory_ / "TEST.cfg", kLoadedFile);
  TmuxSession& session = Start({"TEST"});
  ClearEverySetting(session);
  const std::string theirs = kLoadedFile + "theirs\r\n";
  WriteWholeFile(directory_ / "TEST.cfg", theirs);
  session.SendKeys({"F5"});
  ASSERT_TRUE(session.WaitForText("Enter FileName:")) << session.Text();
  session.WaitUntilSettled();
  session.SendKeys({"Enter"});
  ASSERT_TRUE(session.WaitForText("File Changed on Disk, CONTINUE [Y/N]?")) << session.Text();
  session.SendText("n");
  session.WaitUntilSettled();
  EXPECT_EQ(ReadWholeFile(directory_ / "TEST.cfg"), theirs);
  session.SendKeys({"F5"});
  ASSERT_TRUE(session.WaitForText("Enter FileName:")) << session.Text();
  session.WaitUntilSettled();
  session.SendKeys({"Enter"});
  ASSERT_TRUE(session.WaitForText("File Changed on Disk, CONTINUE [Y/N]?")) << session.Text();
  session.SendText("y");
  session.WaitUntilSettled();
  EXPECT_EQ(ReadWholeFile(directory_ / "TEST.cfg"), kBlankFile) << "Y replaces it as asked";
}

}  // namespace
