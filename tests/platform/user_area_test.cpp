/*
 * Checks which folder File::setCurrentDirectoryUserArea() enters, and with which permissions. Each
 * test gets an empty temporary HOME from the fixture, calls the function and looks at the working
 * folder. HOME, the working folder and AppInfo::appname belong to the whole process, so the
 * fixture puts them back after each test.
 */
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <climits>
#include <cstdlib>
#include <string>

#include "app/app_info.h"
#include "platform/user_area.h"

using namespace Oculomata;

namespace {
std::string cwd() {
  char buf[PATH_MAX];
  return getcwd(buf, sizeof buf) ? buf : "";
}

class UserArea : public ::testing::Test {
protected:
  void SetUp() override {
    saved_ = cwd();
    char tmpl[] = "/tmp/oculomata-home-XXXXXX";
    home_ = mkdtemp(tmpl);
    if (const char* h = std::getenv("HOME")) savedHome_ = h;
    setenv("HOME", home_.c_str(), 1);
  }
  void TearDown() override {
    AppInfo::appname = "Oculomata";
    setenv("HOME", savedHome_.c_str(), 1);
    // The process leaves the temporary home before runCleanup() deletes it.
    if (chdir(saved_.c_str()) != 0) ADD_FAILURE();
    runCleanup();
  }
  void runCleanup() { (void)!std::system(("rm -rf '" + home_ + "'").c_str()); }
  std::string saved_, home_, savedHome_;
};
}  // namespace

TEST_F(UserArea, CreatesDocumentsOculomataOwnerOnly) {
  File::setCurrentDirectoryUserArea();
  EXPECT_EQ(cwd(), home_ + "/Documents/Oculomata");
  struct stat st;
  ASSERT_EQ(stat((home_ + "/Documents/Oculomata").c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0700u);

  // Second run: entered as it is, contents untouched.
  ASSERT_EQ(chmod((home_ + "/Documents/Oculomata").c_str(), 0750), 0);
  // Moving away first shows that the second call enters the existing folder. Mode 0750 differs
  // from the 0700 given at creation, so a reset of the permissions would show.
  ASSERT_EQ(chdir("/"), 0);
  File::setCurrentDirectoryUserArea();
  EXPECT_EQ(cwd(), home_ + "/Documents/Oculomata");
  ASSERT_EQ(stat((home_ + "/Documents/Oculomata").c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0750u);
}

TEST_F(UserArea, OtherAppNameUsesLibrary) {
  AppInfo::appname = "Other";
  File::setCurrentDirectoryUserArea();
  // The temporary home starts empty, so Library has to be created by the call.
  EXPECT_EQ(cwd(), home_ + "/Library");
}

TEST_F(UserArea, UnusableHomeLeavesTheFolderAlone) {
  ASSERT_EQ(chdir("/"), 0);
  setenv("HOME", (home_ + "/missing").c_str(), 1);
  File::setCurrentDirectoryUserArea();
  EXPECT_EQ(cwd(), "/");
}
