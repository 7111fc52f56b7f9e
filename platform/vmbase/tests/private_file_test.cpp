// A file put in place under a private name: the content arrives whole or
// not at all, nothing at the private name is written through, and the file
// gets the mode the umask gives.
#include "vmbase/private_file.hpp"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "testkit/files.hpp"
#include "testkit/small_disk.hpp"
#include "testkit/temp_dir.hpp"
#include "vmbase/atomic.hpp"

namespace {

namespace fs = std::filesystem;
namespace base = vm::base;
using testkit::slurp;
using testkit::spit;

std::vector<std::string> names_in(const fs::path& dir) {
  std::vector<std::string> out;
  for (const auto& e : fs::directory_iterator(dir)) out.push_back(e.path().filename().string());
  std::sort(out.begin(), out.end());
  return out;
}

mode_t mode_of(const fs::path& p) {
  struct stat st {};
  return ::lstat(p.c_str(), &st) == 0 ? st.st_mode & 07777 : 0;
}

TEST(PrivateFile, ReplacesTheTargetWholeWithTheModeOfANewFile) {
  testkit::TempDir d;
  const fs::path target = d / "tab.adf";
  spit(target, "old");
  ::chmod(target.c_str(), 0600);
  const mode_t made = 0666 & ~base::creation_mask();
  base::PrivateFile f(target);
  ASSERT_TRUE(f.ok()) << std::strerror(f.error());
  // Named after the target and this process.
  const std::string name = f.path().filename().string();
  EXPECT_EQ(name.rfind("tab.adf.tmp." + std::to_string(::getpid()) + ".", 0), 0u) << name;
  EXPECT_EQ(base::private_name_owner(name), static_cast<long>(::getpid()));
  ASSERT_TRUE(f.write("new content"));
  EXPECT_EQ(slurp(target), "old") << "nothing reaches the target before the rename";
  ASSERT_TRUE(f.place(true));
  EXPECT_EQ(slurp(target), "new content");
  EXPECT_EQ(mode_of(target), made) << "not the mode of the file it replaces";
  EXPECT_EQ(names_in(d.path()), std::vector<std::string>{"tab.adf"});
}

TEST(PrivateFile, NotPutInPlaceLeavesTheTargetAndNoPrivateFile) {
  testkit::TempDir d;
  const fs::path target = d / "tab.adf";
  spit(target, "old");
  {
    base::PrivateFile f(target);
    ASSERT_TRUE(f.write("half"));
  }
  EXPECT_EQ(names_in(d.path()), std::vector<std::string>{"tab.adf"});
  // Killed part way: the private file stays for the cleanup of killed
  // runs, which knows its name as this process's.
  base::PrivateFile f(target);
  ASSERT_TRUE(f.write("half"));
  const fs::path left = f.path();
  f.abandon();
  EXPECT_TRUE(fs::exists(left));
  EXPECT_EQ(slurp(target), "old");
  base::remove_stale_temporaries(d.path());
  EXPECT_TRUE(fs::exists(left)) << "this process is still running";
}

// Whatever is at the private name drawn first (another user's link put
// there, a file, a folder) is left as it is and another name is drawn.
TEST(PrivateFile, SomethingAtThePrivateNameIsNeverWrittenThrough) {
  testkit::TempDir d;
  const fs::path outside = d / "outside";
  spit(outside, "theirs");
  const std::string first = "tab.adf.tmp." + std::to_string(::getpid()) + ".AAAAAAAA";
  const struct {
    const char* what;
    void (*put)(const fs::path& at, const fs::path& outside);
  } cases[] = {
      {"a link", [](const fs::path& at, const fs::path& to) { fs::create_symlink(to, at); }},
      {"a dangling link", [](const fs::path& at, const fs::path& to) { fs::create_symlink(to / "gone", at); }},
      {"a hard link", [](const fs::path& at, const fs::path& to) { fs::create_hard_link(to, at); }},
      {"a file", [](const fs::path& at, const fs::path&) { spit(at, "squatted"); }},
      {"a folder", [](const fs::path& at, const fs::path&) { fs::create_directory(at); }},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    const fs::path sub = d / "in";
    fs::create_directory(sub);
    c.put(sub / first, outside);
    const auto before = fs::symlink_status(sub / first).type();
    base::testing::draw_private_names({"AAAAAAAA", "BBBBBBBB"});
    base::PrivateFile f(sub / "tab.adf");
    ASSERT_TRUE(f.ok()) << std::strerror(f.error());
    EXPECT_EQ(f.path().filename().string(), "tab.adf.tmp." + std::to_string(::getpid()) + ".BBBBBBBB");
    ASSERT_TRUE(f.write("mine"));
    ASSERT_TRUE(f.place(false));
    EXPECT_EQ(slurp(sub / "tab.adf"), "mine");
    EXPECT_EQ(slurp(outside), "theirs");
    EXPECT_EQ(fs::symlink_status(sub / first).type(), before);
    fs::remove_all(sub);
  }
  base::testing::draw_private_names({});
}

// A link at the target is replaced by the rename, never followed.
TEST(PrivateFile, ALinkAtTheTargetIsReplacedNotFollowed) {
  testkit::TempDir d;
  spit(d / "outside", "theirs");
  fs::create_symlink(d / "outside", d / "tab.adf");
  base::PrivateFile f(d / "tab.adf");
  ASSERT_TRUE(f.write("mine"));
  ASSERT_TRUE(f.place(true));
  EXPECT_FALSE(fs::is_symlink(d / "tab.adf"));
  EXPECT_EQ(slurp(d / "tab.adf"), "mine");
  EXPECT_EQ(slurp(d / "outside"), "theirs");
}

TEST(PrivateFile, AFullDiskLeavesTheTargetAsItWas) {
  testkit::TempDir d;
  testkit::SmallDisk disk(d / "disk", 64);
  if (!disk.mounted()) GTEST_SKIP() << disk.why();
  const fs::path target = d / "disk/tab.adf";
  spit(target, "old");
  base::PrivateFile f(target);
  ASSERT_TRUE(f.ok());
  const std::string block(1 << 14, 'x');
  bool wrote = true;
  for (int i = 0; i < 16 && wrote; ++i) wrote = f.write(block);
  EXPECT_FALSE(wrote);
  EXPECT_EQ(f.error(), ENOSPC);
  EXPECT_FALSE(f.place(true));
  EXPECT_EQ(errno, ENOSPC);
  EXPECT_EQ(slurp(target), "old");
  EXPECT_EQ(names_in(d / "disk"), std::vector<std::string>{"tab.adf"});
}

TEST(PrivateFile, TheProcessANameHolds) {
  const struct {
    const char* name;
    long pid;
  } cases[] = {
      {"vok.dir.tmp.4711.aB3dE9gZ", 4711},
      {"vok.dir.tmp.4711", 4711},          // the form before private names
      {"a.tmp.b.tmp.12.tmp.x9x9x9x9", 0},  // ".tmp." inside the drawn part
      {"vok.dir.tmp.4711.aB3d-9gZ", 0},    // not a drawn ending
      {"vok.dir.tmp.4711.short", 0},       // nor this
      {"vok.dir.tmp.", 0},
      {"vok.dir.tmp.1234567890.aB3dE9gZ", 0},  // more digits than a pid has
      {"vok.dir", 0},
  };
  for (const auto& c : cases) EXPECT_EQ(base::private_name_owner(c.name), c.pid) << c.name;
}

}  // namespace
