// Linux names in the editor as a user types them: paths on the command line,
// names longer than DOS allowed, UTF-8, a long current directory and long
// names in the listing, in a real terminal driven through tmux.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "cfgedit_e2e_support.h"
#include "host_files.h"

namespace {

namespace fs = std::filesystem;

class CfgeditNamesTest : public CfgeditSessionTest {
 protected:
  // A copy of the test configuration, whose first value shows "Host".
  void Place(const fs::path& relative) {
    fs::create_directories((directory_ / relative).parent_path());
    fs::copy_file(fs::path(CFGEDIT_TESTDATA) / "commands" / "TEST.cfg", directory_ / relative);
  }
  void ExpectLoaded() {
    ASSERT_TRUE(session_->WaitForText("AT&F&C1&D2")) << session_->Text();
    EXPECT_NE(Line(14).find("Host"), std::string::npos) << Line(14);
  }
  // F5, Enter on the offered name, "y" to replace the file; shows the offer.
  std::string SaveUnderTheOfferedName() {
    session_->SendKeys({"F5"});
    EXPECT_TRUE(session_->WaitForText("Enter FileName: ")) << session_->Text();
    std::string offer = Line(13);
    session_->SendKeys({"Enter"});
    EXPECT_TRUE(session_->WaitForText("File is Present on Disk")) << session_->Text();
    session_->SendText("y");
    EXPECT_TRUE(session_->WaitForText("F10-Quit")) << session_->Text();
    session_->WaitUntilSettled();
    return offer;
  }
  // Quits (nothing is left unsaved) and gives the closing lines.
  std::string Quit() {
    session_->SendKeys({"F10"});
    EXPECT_TRUE(session_->WaitForExit()) << session_->Text();
    EXPECT_EQ(session_->ExitStatus(), 0);
    return session_->Text();
  }
};

TEST_F(CfgeditNamesTest, DotSlashNameLoadsAndSavesThatFile) {
  Place("sample.cfg");
  Start({"./sample"});
  ExpectLoaded();
  EXPECT_NE(SaveUnderTheOfferedName().find("Enter FileName: ./sample "), std::string::npos);
  const std::string closing = Quit();
  EXPECT_NE(closing.find("Updated Files:\n./sample : "), std::string::npos) << closing;
  EXPECT_FALSE(fs::exists(directory_ / ".cfg")) << "no hidden file without a name";
  EXPECT_EQ(ReadWholeFile(directory_ / "sample.cfg"),
            ReadWholeFile(fs::path(CFGEDIT_TESTDATA) / "commands" / "TEST.cfg"));
}

TEST_F(CfgeditNamesTest, AbsolutePathWithADottedDirectoryIsLoadedWhole) {
  Place("srv.d/doodlix/modem.cfg");
  const std::string path = (directory_ / "srv.d" / "doodlix" / "modem").string();
  Start({path});
  ExpectLoaded();
  EXPECT_EQ(session_->Text().find("File access denied."), std::string::npos);
  Quit();
  EXPECT_FALSE(fs::exists(directory_ / "srv.cfg"));
}

TEST_F(CfgeditNamesTest, TwelveCharacterNameIsKeptWhole) {
  Place("ABCDEFGHIJKL.cfg");
  Start({"ABCDEFGHIJKL"});
  ExpectLoaded();
  EXPECT_NE(SaveUnderTheOfferedName().find("Enter FileName: ABCDEFGHIJKL "), std::string::npos);
  const std::string closing = Quit();
  EXPECT_NE(closing.find("Updated Files:\nABCDEFGHIJKL : "), std::string::npos) << closing;
  EXPECT_EQ(std::vector<fs::path>(fs::directory_iterator(directory_), {}),
            std::vector<fs::path>{directory_ / "ABCDEFGHIJKL.cfg"});
}

TEST_F(CfgeditNamesTest, Utf8NameShowsAsTheUserWroteIt) {
  Place("caf\xC3\xA9.cfg");
  Start({"caf\xC3\xA9"});
  ExpectLoaded();
  EXPECT_NE(SaveUnderTheOfferedName().find("Enter FileName: caf\xC3\xA9 "), std::string::npos);
  const std::string closing = Quit();
  EXPECT_NE(closing.find("Updated Files:\n    caf\xC3\xA9 : "), std::string::npos) << closing;
}

TEST_F(CfgeditNamesTest, F7InALongDirectoryKeepsItsLabel) {
  // 38 characters: the answer takes 39 at most.
  const std::string deep = "a_rather_long_directory/modem_settings";
  fs::create_directories(directory_ / deep);
  Start();
  session_->SendKeys({"F7"});
  ASSERT_TRUE(session_->WaitForText("Enter new Dir/Path")) << session_->Text();
  session_->SendText(deep);
  session_->SendKeys({"Enter"});
  ASSERT_TRUE(session_->WaitForText("F10-Quit")) << session_->Text();
  session_->WaitUntilSettled();
  session_->SendKeys({"F7"});
  ASSERT_TRUE(session_->WaitForText("Enter new Dir/Path")) << session_->Text();
  session_->WaitUntilSettled();
  // 22 columns after the label: "..." and the directory's last 19 characters.
  const std::string shown = fs::canonical(directory_ / deep).string();
  EXPECT_NE(
      Line(7).find("\u2551Current Dir/Path: ..." + shown.substr(shown.size() - 19) + " \u2551"),
      std::string::npos)
      << session_->Text();
  EXPECT_NE(Line(8).find("Enter new Dir/Path"), std::string::npos) << session_->Text();
  session_->SendKeys({"Escape"});
  // The Esc alone, not the start of an Alt key with the F10 after it.
  session_->WaitUntilSettled();
  Quit();
}

TEST_F(CfgeditNamesTest, F3ListsLongNamesInEqualColumnsAndPauses) {
  fs::create_directory(directory_ / "long");
  for (const char* name : {"a_long_configuration.cfg", "b.cfg", "the_modem_at_the_office.cfg"}) {
    WriteWholeFile(directory_ / "long" / name, "");
  }
  fs::create_directory(directory_ / "many");
  for (int i = 0; i < 70; ++i) {
    std::string name = std::to_string(1000 + i);
    name.front() = 'f';
    WriteWholeFile(directory_ / "many" / name, "");
  }
  Start();
  session_->SendKeys({"F3"});
  ASSERT_TRUE(session_->WaitForText("Enter Path: ")) << session_->Text();
  session_->SendText("long");
  session_->SendKeys({"Enter", "Enter"});
  ASSERT_TRUE(session_->WaitForText("Press Any Key...")) << session_->Text();
  session_->WaitUntilSettled();
  EXPECT_NE(Line(9).find("a_long_configuration.cfg    : b.cfg"), std::string::npos) << Line(9);
  EXPECT_NE(Line(10).find("the_modem_at_the_office.cfg"), std::string::npos) << Line(10);
  session_->SendText("x");
  ASSERT_TRUE(session_->WaitForText("F10-Quit")) << session_->Text();

  // Fourteen rows of names in a window of fifteen: a pause at the full window.
  session_->SendKeys({"F3"});
  ASSERT_TRUE(session_->WaitForText("Enter Path: ")) << session_->Text();
  session_->SendText("many");
  session_->SendKeys({"Enter", "Enter"});
  ASSERT_TRUE(session_->WaitForText("Press Any Key...")) << session_->Text();
  session_->WaitUntilSettled();
  EXPECT_NE(Line(6).find("Directory : many\\*.*"), std::string::npos) << session_->Text();
  EXPECT_NE(Line(9).find("f000"), std::string::npos) << session_->Text();
  EXPECT_NE(Line(20).find("Press Any Key..."), std::string::npos) << session_->Text();
  session_->SendText("x");
  ASSERT_TRUE(session_->WaitForText("f069")) << session_->Text();
  session_->WaitUntilSettled();
  EXPECT_NE(Line(20).find("Press Any Key..."), std::string::npos) << session_->Text();
  session_->SendText("x");
  ASSERT_TRUE(session_->WaitForText("F10-Quit")) << session_->Text();
  Quit();
}

}  // namespace
