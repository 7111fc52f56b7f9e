// The installation home found from a program's folder: an installed prefix
// from bin/ and lib/vok/, a build tree from bin/ and tests/, $VOKHOME first.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include "testkit/files.hpp"
#include "testkit/temp_dir.hpp"
#include "vmbase/path.hpp"

namespace fs = std::filesystem;

namespace {

void make_home(const std::string& home) {
  fs::create_directories(home + "/lib");
  testkit::spit(home + "/lib/fontindex", "");
}

TEST(InstallationHome, IsFoundFromTheProgramsFolderInEitherLayout) {
  testkit::TempDir dir("home-");
  const std::string prefix = dir / "usr", tree = dir / "build";
  make_home(prefix + "/share/vok");
  make_home(tree + "/share");
  struct Case {
    std::string folder, home;
  } cases[] = {
      {prefix + "/bin", prefix + "/share/vok"},
      {prefix + "/lib/vok", prefix + "/share/vok"},
      {tree + "/bin", tree + "/share"},
      {tree + "/tests", tree + "/share"},
  };
  for (const Case& c : cases) EXPECT_EQ(vm::base::installation_home(c.folder), c.home) << c.folder;
  // A folder with no installation near it names the usual place of one.
  EXPECT_EQ(vm::base::installation_home(dir / "elsewhere/bin"), dir / "elsewhere/share/vok");
}

TEST(InstallationHome, VokhomeWins) {
  const char* old = std::getenv("VOKHOME");
  const std::string saved = old ? old : "";
  ::setenv("VOKHOME", "/some/where/", 1);
  EXPECT_EQ(vm::base::vok_home(), "/some/where");
  ::unsetenv("VOKHOME");
  // This test binary lies in the build tree's tests/, beside its share/.
  EXPECT_EQ(vm::base::vok_home(), vm::base::absolute(vm::base::program_dir() + "/../share"));
  if (old) ::setenv("VOKHOME", saved.c_str(), 1);
}

TEST(InstallationHome, GivenInAFieldUncut) {
  const char* old = std::getenv("VOKHOME");
  const std::string saved = old ? old : "";
  ::setenv("VOKHOME", "/opt/vok/", 1);
  char dir[128];
  vm::GETEXE(dir);
  EXPECT_EQ(vm::FStr(dir).str(), "/opt/vok");
  char small[6];
  vm::GETEXE(small);
  EXPECT_EQ(std::string(small, sizeof small), "      ") << "too long for the field: blank, never cut";
  ::unsetenv("VOKHOME");
  vm::GETEXE(dir);
  EXPECT_EQ(vm::FStr(dir).str(), vm::base::vok_home());
  if (old) ::setenv("VOKHOME", saved.c_str(), 1);
}

}  // namespace
