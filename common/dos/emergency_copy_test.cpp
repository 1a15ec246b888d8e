// The emergency copy of edits not yet saved, as the ending handlers write
// it: a new file in the first place that takes it, never over anything, and
// a report that says where it went.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <string>
#include <vector>

#include "dos.h"
#include "dos_test_support.h"

namespace {

namespace fs = std::filesystem;

class EmergencyCopyTest : public DosTest {
 protected:
  EmergencyCopyPlan Plan(std::vector<std::string> directories) {
    EmergencyCopyPlan plan;
    plan.directories = std::move(directories);
    plan.stem = "MODEM-saved";
    plan.extension = ".cfg";
    plan.contents = "DOODLIX\r\n1.0\r\nH\r\n";
    plan.kept_text = "kept in ";
    plan.lost_text = "lost\n";
    return plan;
  }
  // Writes the copy as a handler would and gives the report the handler
  // wrote on standard error.
  std::string WriteAndReport() {
    WriteEmergencyCopyOnSignal();
    int report[2];
    EXPECT_EQ(pipe(report), 0);
    const int saved_error = dup(STDERR_FILENO);
    dup2(report[1], STDERR_FILENO);
    close(report[1]);
    ReportEmergencyCopyOnSignal();
    dup2(saved_error, STDERR_FILENO);
    close(saved_error);
    std::string text = ReadToEnd(report[0]);
    close(report[0]);
    return text;
  }
  std::string Here(const std::string& name) const { return (scratch.path() / name).string(); }
  TemporaryDirectory home;
  EnvironmentSetting cache_home{"XDG_CACHE_HOME", home.path().string()};
};

TEST_F(EmergencyCopyTest, TheFirstPlaceThatTakesItGetsANewFile) {
  fs::create_directory("beside");
  ASSERT_TRUE(ArmEmergencyCopy(Plan({Here("beside"), scratch.path().string()})));
  EXPECT_EQ(WriteAndReport(), "kept in " + Here("beside") + "/MODEM-saved.cfg\n");
  EXPECT_EQ(ReadWholeFile("beside/MODEM-saved.cfg"), "DOODLIX\r\n1.0\r\nH\r\n");
  struct stat info {};
  stat("beside/MODEM-saved.cfg", &info);
  EXPECT_EQ(info.st_mode & 07777, 0600u) << "the user's edits are the user's alone";
  EXPECT_EQ(emergency_copy.armed, 0);
  EXPECT_EQ(WriteAndReport(), "kept in " + Here("beside") + "/MODEM-saved.cfg\n")
      << "written once: a second signal writes nothing more";
  EXPECT_FALSE(fs::exists("beside/MODEM-saved2.cfg"));
}

// A name taken, by a file or by a link planted there, is never written: the
// next number is.
TEST_F(EmergencyCopyTest, ATakenNameGetsTheNextNumber) {
  WriteWholeFile("MODEM-saved.cfg", "an earlier copy");
  fs::create_symlink("elsewhere", "MODEM-saved2.cfg");
  ASSERT_TRUE(ArmEmergencyCopy(Plan({scratch.path().string()})));
  EXPECT_EQ(WriteAndReport(), "kept in " + Here("MODEM-saved3.cfg") + "\n");
  EXPECT_EQ(ReadWholeFile("MODEM-saved.cfg"), "an earlier copy");
  EXPECT_FALSE(fs::exists("elsewhere"));
  EXPECT_EQ(ReadWholeFile("MODEM-saved3.cfg"), "DOODLIX\r\n1.0\r\nH\r\n");
}

// A place that is gone or may not be written is passed over, the cache
// directory (made where missing) coming last.
TEST_F(EmergencyCopyTest, APlaceThatRefusesPassesToTheNext) {
  ASSERT_TRUE(ArmEmergencyCopy(Plan({Here("gone"), "/proc"})));
  const std::string cache = (home.path() / "cfgedit").string();
  EXPECT_EQ(WriteAndReport(), "kept in " + cache + "/MODEM-saved.cfg\n");
  EXPECT_EQ(ReadWholeFile(cache + "/MODEM-saved.cfg"), "DOODLIX\r\n1.0\r\nH\r\n");
  EXPECT_FALSE(fs::exists("gone")) << "no directory is made for the loaded file";
}

TEST_F(EmergencyCopyTest, NoPlaceAtAllIsReported) {
  const EnvironmentSetting no_cache("XDG_CACHE_HOME", "/proc/no-cache");
  ASSERT_TRUE(ArmEmergencyCopy(Plan({"/proc"})));
  EXPECT_EQ(WriteAndReport(), "lost\n");
}

TEST_F(EmergencyCopyTest, NothingIsWrittenWhenNothingIsArmed) {
  ASSERT_TRUE(ArmEmergencyCopy(Plan({scratch.path().string()})));
  DisarmEmergencyCopy();
  EXPECT_EQ(WriteAndReport(), "");
  EXPECT_FALSE(fs::exists("MODEM-saved.cfg"));
}

// Contents that do not fit the record arm nothing, rather than a copy cut
// short that would load as another configuration.
TEST_F(EmergencyCopyTest, ContentsTooLargeForTheRecordArmNothing) {
  EmergencyCopyPlan plan = Plan({scratch.path().string()});
  plan.contents = std::string(sizeof emergency_copy.contents + 1, 'x');
  EXPECT_FALSE(ArmEmergencyCopy(plan));
  EXPECT_EQ(emergency_copy.armed, 0);
}

}  // namespace
