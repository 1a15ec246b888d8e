// The save in a real terminal as a user meets it: a save the kernel refuses
// (a dangling link, which is never followed to create a file) and a save
// written in place (a file of two names, both of which see the new bytes).
#include <gtest/gtest.h>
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

}  // namespace
