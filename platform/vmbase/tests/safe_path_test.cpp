// Paths in folders that others may write, records of one's own, locks held
// by another run.
#include "vmbase/safe_path.hpp"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <stdlib.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>
#include <thread>

#include "testkit/other_user.hpp"
#include "testkit/temp_dir.hpp"
#include "vmbase/msg.hpp"

namespace {

namespace fs = std::filesystem;
namespace safe = vm::base::safe;
using vm::base::ProcessExit;
using vm::base::testing::ExitTrap;
using vm::base::testing::MessageCapture;

std::string slurp(const std::string& path) {
  std::ifstream in(path);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

void put(const std::string& path, const std::string& text) { std::ofstream(path) << text; }

// A folder as others may write it (1777), in a private temporary folder.
struct SharedFolder {
  testkit::TempDir tmp{"vmbase-safe"};
  std::string shared = tmp / "shared";
  SharedFolder() {
    fs::create_directory(shared);
    fs::permissions(shared, fs::perms::all | fs::perms::sticky_bit);
  }
};

class EnvSetting {
 public:
  EnvSetting(const char* name, const char* value) : name_(name) {
    if (const char* old = std::getenv(name)) old_ = old;
    ::setenv(name, value, 1);
  }
  ~EnvSetting() {
    if (old_) ::setenv(name_, old_->c_str(), 1);
    else ::unsetenv(name_);
  }
  EnvSetting(const EnvSetting&) = delete;
  EnvSetting& operator=(const EnvSetting&) = delete;

 private:
  const char* name_;
  std::optional<std::string> old_;
};

TEST(SafePath, OnlyLinksOfTheUserOrRootAreFollowedInAnyFolder) {
  // Whose link, in which folder: another user's is followed in none.
  std::string why;
  const auto other = testkit::other_user(why);
  struct Case {
    const char* what;
    bool shared_folder;
    bool others_link;
    bool followed;
  } cases[] = {
      {"own link, shared folder", true, false, true},
      {"own link, private folder", false, false, true},
      {"another user's link, shared folder", true, true, false},
      {"another user's link, private folder", false, true, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    if (c.others_link && !other) {
      std::cout << "[  SKIPPED ] " << c.what << ": " << why << '\n';
      continue;
    }
    SharedFolder f;
    const std::string folder = c.shared_folder ? f.shared : f.tmp / "private";
    if (!c.shared_folder) fs::create_directory(folder);
    const std::string target = f.tmp / "target";
    fs::create_directory(target);
    put(target + "/file", "mine");
    const std::string link = folder + "/lib";
    fs::create_directory_symlink(target, link);
    if (c.others_link) {
      ASSERT_EQ(::lchown(link.c_str(), other->uid, other->gid), 0);
    }

    safe::Walk dir = safe::open_dir(link);
    safe::Walk file = safe::open_path(link + "/file", O_RDONLY);
    const auto refused = safe::refused_link(link + "/not-there/either");
    EXPECT_EQ(static_cast<bool>(dir), c.followed);
    EXPECT_EQ(static_cast<bool>(file), c.followed);
    EXPECT_EQ(refused.has_value(), !c.followed);
    if (!c.followed) {
      EXPECT_EQ(dir.error, EACCES);
      EXPECT_EQ(dir.link, link);
      EXPECT_NE(file.reason().find("<" + link + "> is a link of another user"), std::string::npos) << file.reason();
      EXPECT_EQ(refused.value_or(""), link);
    }
  }
}

// Where a run may write: every folder from "/" down to the target belongs
// to the user or root and no one else may write it unless it is sticky;
// links on the way are followed and the folders of what they name checked
// too; another user's link or folder is refused. The refusal names the
// folder (or link) and why.
TEST(SafePath, WritePlacesAreFoldersNoOneElseMayChange) {
  testkit::TempDir tmp{"vmbase-place"};
  const std::string base = tmp.path();
  ::chmod(base.c_str(), 0755);
  std::string why;
  const auto other = testkit::other_user(why);
  const std::string others = "others may write it and it is not sticky";
  const std::string group = "users of its group may write it and it is not sticky";
  const std::string belongs = "it belongs to another user";
  const std::string her_link = "it is a link of another user";
  struct Case {
    const char* what;
    const char* made;  // the folders made below the case's own, with modes
    mode_t mode;       // of "a"
    const char* target;
    const char* place;  // refused there (below the case's folder), or "" when the target may be written
    std::string why;
    int owner;  // 0: mine; 1: "a" hers; 2: "a/link" hers, a link to "b"
  };
  const Case cases[] = {
      {"own folders", "a", 0755, "a/new/deeper", "", "", 0},
      {"sticky folder", "a", 01777, "a/new", "", "", 0},
      {"open folder", "a", 0777, "a/new", "a", others, 0},
      {"open folder below", "a", 0757, "a/x", "a", others, 0},
      {"group folder of another member", "a", 02770, "a/new", "a", group, 0},
      {"the target itself open", "a", 0777, "a", "a", others, 0},
      {"a link into an open folder", "a", 0755, "a/via/new", "b", others, 0},
      {"her folder", "a", 0755, "a/new", "a", belongs, 1},
      {"her folder, sticky", "a", 01777, "a/new", "a", belongs, 1},
      {"her empty folder at the target", "a", 0777, "a", "a", belongs, 1},
      {"her link in a folder of mine", "a", 0755, "a/link/new", "a/link", her_link, 2},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    if (c.owner != 0 && !other) {
      std::cout << "[  SKIPPED ] " << c.what << ": " << why << '\n';
      continue;
    }
    const std::string dir = base + "/" + std::to_string(&c - cases);
    fs::create_directories(dir + "/a");
    fs::create_directories(dir + "/b");
    ASSERT_EQ(::chmod((dir + "/b").c_str(), 0777), 0);
    fs::create_directory_symlink(dir + "/b", dir + "/a/via");
    if (c.owner == 2) {
      fs::create_directory_symlink(dir + "/b", dir + "/a/link");
      ASSERT_EQ(::lchown((dir + "/a/link").c_str(), other->uid, other->gid), 0);
    }
    if (c.mode == 02770) {
      ASSERT_EQ(::chown((dir + "/a").c_str(), 0, other ? other->gid : 0), 0);
    }
    if (c.owner == 1) {
      ASSERT_EQ(::chown((dir + "/a").c_str(), other->uid, other->gid), 0);
    }
    ASSERT_EQ(::chmod((dir + "/a").c_str(), c.mode), 0);
    if (c.mode == 02770 && !other) {
      std::cout << "[  SKIPPED ] " << c.what << ": " << why << '\n';
      continue;
    }
    const std::optional<safe::Refusal> r = safe::check_write_place(dir + "/" + c.target);
    if (*c.place == '\0') {
      EXPECT_FALSE(r) << r->place << ": " << r->why;
      continue;
    }
    ASSERT_TRUE(r);
    EXPECT_EQ(r->place, dir + "/" + c.place);
    EXPECT_EQ(r->why, c.why);
    EXPECT_EQ(safe::refusal_text(*r), "Refused to write below <" + dir + "/" + c.place + ">: " + c.why + ".");
  }
  // A relative target is checked from "/" as well.
  fs::create_directories(base + "/rel/open");
  ::chmod((base + "/rel/open").c_str(), 0777);
  const fs::path cwd = fs::current_path();
  fs::current_path(base + "/rel");
  const std::optional<safe::Refusal> rel = safe::check_write_place("open/new");
  const std::optional<safe::Refusal> fine = safe::check_write_place("new");
  fs::current_path(cwd);
  ASSERT_TRUE(rel);
  EXPECT_EQ(rel->place, base + "/rel/open");
  EXPECT_FALSE(fine);
  // The one report, for a run to end on.
  MessageCapture cap;
  EXPECT_FALSE(safe::reached_safely({base + "/new", base + "/rel/open/x"}, safe::Use::write));
  EXPECT_TRUE(cap.contains("Refused to write below <" + base + "/rel/open>: " + others + ".")) << cap.text();
  EXPECT_EQ(cap.messages().size(), 1u) << cap.text();
  EXPECT_TRUE(safe::reached_safely({base + "/rel/open/x"}, safe::Use::read)) << "an input may be read there";
}

// A folder reached before (the next walks start from it) that is renamed
// or exchanged since is walked to again: its new content is opened, and a
// link put at its name is followed only as any link is.
TEST(SafePath, AFolderChangedSinceTheLastWalkIsWalkedAgain) {
  testkit::TempDir tmp{"vmbase-safe"};
  const std::string base = tmp / "base", a = base + "/a";
  fs::create_directories(a);
  put(a + "/f", "first");
  fs::create_directory(base + "/x");
  put(base + "/x/f", "second");
  const auto read = [](const std::string& path) {
    safe::Walk w = safe::open_path(path, O_RDONLY);
    if (!w) return "refused " + w.link + ": " + std::strerror(w.error);
    char buf[32] = {};
    const ssize_t n = ::read(w.fd.get(), buf, sizeof buf - 1);
    return n < 0 ? std::string("unread") : std::string(buf, static_cast<std::size_t>(n));
  };
  EXPECT_EQ(read(a + "/f"), "first");
  EXPECT_EQ(read(a + "/f"), "first");
  // Exchanged: the new folder's file.
  fs::rename(a, base + "/old");
  fs::rename(base + "/x", a);
  EXPECT_EQ(read(a + "/f"), "second");
  // Its name made a link of this user's: followed.
  fs::rename(a, base + "/x");
  fs::create_directory_symlink(base + "/old", a);
  EXPECT_EQ(read(a + "/f"), "first");
  std::string why;
  const auto other = testkit::other_user(why);
  if (!other) GTEST_SKIP() << why;
  // Another user's link at its name, to the folder walked just before or
  // to another: refused either way.
  fs::remove(a);
  fs::rename(base + "/old", a);
  EXPECT_EQ(read(a + "/f"), "first");
  fs::rename(a, base + "/old");
  for (const std::string& to : {base + "/old", base + "/x"}) {
    fs::remove(a);
    fs::create_directory_symlink(to, a);
    ASSERT_EQ(::lchown(a.c_str(), other->uid, other->gid), 0);
    EXPECT_EQ(read(a + "/f"), "refused " + a + ": " + std::strerror(EACCES)) << to;
  }
}

TEST(SafePath, AnotherUsersDanglingLinkIsNotCreatedThrough) {
  std::string why;
  const auto other = testkit::other_user(why);
  if (!other) GTEST_SKIP() << why;
  SharedFolder f;
  const std::string victim = f.tmp / "victim", planted = f.shared + "/x_itmdef";
  fs::create_symlink(victim, planted);
  ASSERT_EQ(::lchown(planted.c_str(), other->uid, other->gid), 0);
  const safe::Walk w = safe::open_path(planted, O_WRONLY | O_CREAT | O_TRUNC, 0644);
  EXPECT_FALSE(w);
  EXPECT_EQ(w.link, planted);
  EXPECT_FALSE(fs::exists(victim));
  // A link the folder's owner put there is the folder's own.
  const safe::Walk made = safe::open_path(f.shared + "/plain", O_WRONLY | O_CREAT | O_EXCL, 0600);
  EXPECT_TRUE(made);
}

TEST(SafePath, OpenPathFollowsOwnLinksAndRefusesLinksWhereAskedTo) {
  SharedFolder f;
  fs::create_directories(f.tmp / "a/b");
  put(f.tmp / "a/b/file", "text");
  fs::create_directory_symlink("a/b", f.tmp / "rel");
  fs::create_symlink(f.tmp / "loop2", f.tmp / "loop1");
  fs::create_symlink(f.tmp / "loop1", f.tmp / "loop2");
  EXPECT_TRUE(safe::open_path(f.tmp / "rel/file", O_RDONLY));
  EXPECT_TRUE(safe::open_path(f.tmp / "rel/../b/./file", O_RDONLY));
  EXPECT_TRUE(safe::open_dir("/"));
  EXPECT_EQ(safe::open_path(f.tmp / "loop1", O_RDONLY).error, ELOOP);
  EXPECT_EQ(safe::open_path(f.tmp / "rel", O_RDONLY | O_NOFOLLOW).error, ELOOP);
  EXPECT_EQ(safe::open_path(f.tmp / "rel", O_RDONLY | O_CREAT | O_EXCL).error, EEXIST);
  EXPECT_EQ(safe::open_path(f.tmp / "none/file", O_RDONLY).error, ENOENT);
  EXPECT_FALSE(safe::refused_link(f.tmp / "rel/new/deeper"));
}

TEST(SafePath, BelowAFolderNoLinkIsFollowed) {
  SharedFolder f;
  const std::string outside = f.tmp / "outside";
  fs::create_directory(outside);
  put(outside + "/keep", "root's");
  const std::string base = f.shared;
  fs::create_directory(base + "/tree");
  fs::create_directories(base + "/tree/sub/deep");
  put(base + "/tree/sub/deep/f", "x");
  fs::create_directory_symlink(outside, base + "/tree/sub/out");
  fs::create_directory_symlink(outside, base + "/newlib");
  fs::create_symlink(outside + "/keep", base + "/codes.lux");
  const safe::Walk dir = safe::open_dir(base);
  ASSERT_TRUE(dir);
  const int d = dir.fd.get();

  EXPECT_FALSE(safe::open_dir_at(d, "newlib"));
  EXPECT_FALSE(safe::open_dir_below(d, "newlib/x"));
  EXPECT_FALSE(safe::open_below(d, "tree/sub/out/keep", O_RDONLY));
  EXPECT_TRUE(safe::open_below(d, "tree/sub/deep/f", O_RDONLY));
  EXPECT_FALSE(safe::open_at(d, "codes.lux", O_WRONLY | O_TRUNC));
  EXPECT_FALSE(safe::open_at(d, "../x", O_RDONLY));
  EXPECT_EQ(errno, EINVAL);
  EXPECT_FALSE(safe::make_dir_at(d, "newlib", 0755, true));
  struct stat st {};
  ASSERT_TRUE(safe::stat_at(d, "newlib", st));
  EXPECT_TRUE(S_ISLNK(st.st_mode));

  // A copy onto a link replaces the link; the link's target stays.
  put(base + "/tree/new", "exported");
  EXPECT_TRUE(safe::copy_file_at(d, "tree", d, "x") == false);  // a folder is no file to copy
  const safe::Fd tree = safe::open_dir_at(d, "tree");
  ASSERT_TRUE(tree);
  EXPECT_TRUE(safe::copy_file_at(tree.get(), "new", d, "codes.lux", true));
  EXPECT_EQ(slurp(outside + "/keep"), "root's");
  EXPECT_EQ(slurp(base + "/codes.lux"), "exported");
  ASSERT_TRUE(safe::stat_at(d, "codes.lux", st));
  EXPECT_TRUE(S_ISREG(st.st_mode));
  // A link is no source to copy from.
  EXPECT_FALSE(safe::copy_file_at(d, "newlib", d, "y"));
  EXPECT_EQ(errno, ELOOP);

  // Removal takes links away, never what they lead to.
  EXPECT_TRUE(safe::remove_tree_at(d, "tree"));
  EXPECT_TRUE(safe::remove_at(d, "newlib"));
  EXPECT_TRUE(safe::remove_tree_at(d, "not-there"));
  EXPECT_FALSE(fs::exists(base + "/tree"));
  EXPECT_FALSE(fs::exists(fs::symlink_status(base + "/newlib")));
  EXPECT_EQ(slurp(outside + "/keep"), "root's");
  std::vector<std::string> names;
  ASSERT_TRUE(safe::list_at(d, names));
  EXPECT_EQ(names, std::vector<std::string>{"codes.lux"});

  // Renames act on names, and an exchange swaps two folders.
  fs::create_directory(base + "/p");
  fs::create_directory(base + "/q");
  put(base + "/p/in-p", "");
  EXPECT_TRUE(safe::rename_at(d, "p", d, "q", RENAME_EXCHANGE));
  EXPECT_TRUE(fs::exists(base + "/q/in-p"));
  EXPECT_FALSE(safe::rename_at(d, "p", d, "q", RENAME_NOREPLACE));
}

TEST(SafePath, RecordsAreOwnOnlyWhenPrivateAndNoLinks) {
  SharedFolder f;
  const safe::Walk dir = safe::open_dir(f.shared);
  ASSERT_TRUE(dir);
  const int d = dir.fd.get();
  std::string name;
  const safe::Fd made = safe::make_temp_dir_at(d, ".rec-", name);
  ASSERT_TRUE(made);
  EXPECT_EQ(name.rfind(".rec-", 0), 0u);
  EXPECT_EQ(name.size(), 11u);
  EXPECT_TRUE(safe::own_private(d, name, true));
  EXPECT_TRUE(safe::own_private(made.get(), true));
  ASSERT_TRUE(safe::write_new_at(made.get(), "record", "created x\n"));
  EXPECT_FALSE(safe::write_new_at(made.get(), "record", "again"));
  EXPECT_EQ(errno, EEXIST);
  std::string text;
  ASSERT_TRUE(safe::read_at(made.get(), "record", text, 100));
  EXPECT_EQ(text, "created x\n");
  EXPECT_FALSE(safe::read_at(made.get(), "record", text, 4));
  EXPECT_EQ(errno, EFBIG);

  fs::create_directory(f.shared + "/open");  // 0755 by the umask, or wider
  fs::permissions(f.shared + "/open", fs::perms(0755));
  fs::create_directory_symlink(f.shared + "/" + name, f.shared + "/link");
  put(f.shared + "/wide", "");
  fs::permissions(f.shared + "/wide", fs::perms(0644));
  put(f.shared + "/narrow", "");
  fs::permissions(f.shared + "/narrow", fs::perms(0600));
  fs::create_hard_link(f.shared + "/narrow", f.shared + "/twin");
  struct Case {
    const char* name;
    bool folder;
    const char* why;
  } cases[] = {
      {"open", true, "not a private folder (mode 0700)"},
      {"link", true, "a link"},
      {"wide", false, "open to other users"},
      {"narrow", false, "a file of several names"},
      {"wide", true, "not a folder"},
  };
  for (const Case& c : cases) {
    std::string why;
    EXPECT_FALSE(safe::own_private(d, c.name, c.folder, &why)) << c.name;
    EXPECT_EQ(why, c.why) << c.name;
  }
  fs::remove(f.shared + "/twin");
  EXPECT_TRUE(safe::own_private(d, "narrow", false));

  // Not in a place where others may rename it.
  fs::create_directory(f.tmp / "open");
  fs::permissions(f.tmp / "open", fs::perms(0777));
  const safe::Walk open = safe::open_dir(f.tmp / "open");
  ASSERT_TRUE(open);
  ASSERT_TRUE(safe::write_new_at(open.fd.get(), "rec", "x"));
  std::string place_why;
  EXPECT_FALSE(safe::own_private(open.fd.get(), "rec", false, &place_why));
  EXPECT_EQ(place_why, "in a folder that others may change");

  std::string why;
  const auto other = testkit::other_user(why);
  if (!other) GTEST_SKIP() << why;
  ASSERT_EQ(::chown((f.shared + "/" + name).c_str(), other->uid, other->gid), 0);
  EXPECT_FALSE(safe::own_private(d, name, true, &why));
  EXPECT_EQ(why, "another user's");
}

TEST(SafePath, LockWaitsABoundedTimeSayingForWhat) {
  testkit::TempDir tmp{"vmbase-lock"};
  const std::string dir = tmp.path();
  const safe::Fd holder(::open(dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
  const safe::Fd waiter(::open(dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
  ASSERT_TRUE(holder && waiter);
  ASSERT_EQ(::flock(holder.get(), LOCK_EX), 0);
  {
    const EnvSetting wait(safe::kLockWaitVariable, "0.3");
    EXPECT_DOUBLE_EQ(safe::lock_wait_seconds(), 0.3);
    MessageCapture cap;
    const auto start = std::chrono::steady_clock::now();
    EXPECT_EQ(safe::lock_bounded(waiter.get(), LOCK_SH, dir), safe::LockResult::timed_out);
    const double took = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    EXPECT_GE(took, 0.3);
    EXPECT_LT(took, 5.0);
    EXPECT_TRUE(cap.contains("Waiting up to 0.3 s for <" + dir + ">: another run holds its lock.")) << cap.text();

    // The lock let go while waiting is taken.
    std::thread let_go([&] {
      std::this_thread::sleep_for(std::chrono::milliseconds(100));
      ::flock(holder.get(), LOCK_UN);
    });
    const EnvSetting longer(safe::kLockWaitVariable, "20");
    EXPECT_EQ(safe::lock_bounded(waiter.get(), LOCK_EX, dir), safe::LockResult::locked);
    let_go.join();
  }
  for (const char* bad : {"", "x", "-1", "5s"}) {
    const EnvSetting wait(safe::kLockWaitVariable, bad);
    EXPECT_DOUBLE_EQ(safe::lock_wait_seconds(), 30) << bad;
  }
  MessageCapture cap;
  ExitTrap trap;
  EXPECT_THROW(safe::lock_timed_out(dir), ProcessExit);
  EXPECT_TRUE(cap.contains("Gave up waiting for the lock on <" + dir + ">: another run still holds it.")) << cap.text();
}

}  // namespace

// The place of a run below its top entry: the top and everything the run
// may meet below it belong to the runner or root, and no folder there may
// be written by others, sticky or not; what lies below outside the paths
// the run works in is not looked at unless the whole tree is asked for.
TEST(SafePath, BelowTheTopEntryEverythingIsTheRunnersOwn) {
  if (::geteuid() != 0) GTEST_SKIP() << "entries of another user need root";
  testkit::TempDir tmp{"vmbase-top"};
  const std::string base = tmp.path();
  ::chmod(base.c_str(), 0755);
  constexpr uid_t kHer = 12345;
  struct Case {
    const char* what;
    const char* path;  // made below the top "t" ("d/" folders, else files; "~" a FIFO, "@" a link)
    mode_t mode;
    bool hers;
    std::vector<std::string> below;
    bool whole;
    const char* place;  // refused there, or "" when the run may go on
    const char* why;
    bool at;
  };
  const Case cases[] = {
      {"own entries", "d/x", 0755, false, {"d"}, false, "", "", false},
      {"the top sticky", ".", 01777, false, {}, false, ".", "others may write it", false},
      {"the top hers", ".", 0755, true, {}, false, ".", "it belongs to another user", false},
      {"her file in the top", "f", 0644, true, {}, false, "f", "it belongs to another user", true},
      {"her FIFO in the top", "~p", 0666, true, {}, false, "p", "it belongs to another user", true},
      {"her link in the top", "@l", 0777, true, {}, false, "l", "it is a link of another user", false},
      {"an open folder in the top",
       "d/",
       0777,
       false,
       {},
       false,
       "d",
       "others may write it and it is not sticky",
       false},
      {"a sticky folder below", "d/", 01777, false, {}, false, "d", "others may write it", false},
      {"her file deep in a path the run works in",
       "d/e/f",
       0644,
       true,
       {"d"},
       false,
       "d/e/f",
       "it belongs to another user",
       true},
      {"her file deep elsewhere", "d/e/f", 0644, true, {"other"}, false, "", "", false},
      {"her file deep elsewhere, the whole tree",
       "d/e/f",
       0644,
       true,
       {},
       true,
       "d/e/f",
       "it belongs to another user",
       true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const std::string top = base + "/" + std::to_string(&c - cases) + "/t";
    fs::create_directories(top);
    ::chmod(top.c_str(), 0755);
    std::string rel = c.path;
    const bool fifo = rel.front() == '~', link = rel.front() == '@';
    if (fifo || link) rel.erase(0, 1);
    const std::string at = rel == "." ? top : top + "/" + (rel.back() == '/' ? rel.substr(0, rel.size() - 1) : rel);
    if (rel != ".") {
      fs::create_directories(fs::path(at).parent_path());
      if (fifo) ASSERT_EQ(::mkfifo(at.c_str(), c.mode), 0);
      else if (link) ASSERT_EQ(::symlink("/", at.c_str()), 0);
      else if (rel.back() == '/') fs::create_directory(at);
      else put(at, "x");
    }
    if (!link) {
      ASSERT_EQ(::chmod(at.c_str(), c.mode), 0);
    }
    if (c.hers) {
      ASSERT_EQ(::lchown(at.c_str(), kHer, kHer), 0);
    }
    const std::optional<safe::Refusal> r = safe::check_run_place({top, c.below, c.whole});
    if (*c.place == '\0') {
      EXPECT_FALSE(r) << r->place << ": " << r->why;
      continue;
    }
    ASSERT_TRUE(r);
    EXPECT_EQ(r->place, std::string(c.place) == "." ? top : top + "/" + c.place);
    EXPECT_EQ(r->why, c.why);
    EXPECT_EQ(r->entry, c.at);
  }
  // A top that is not there is the run's to make; above it the rule of
  // where a run may write holds.
  EXPECT_FALSE(safe::check_run_place({base + "/none/t", {}, true}));
}

// The folders a run makes for its top entry are made one by one in the
// folder held above, never writable by others (also under umask 000); an
// entry another user put at a name meanwhile (her folder, her link) is
// refused, naming it, and nothing is made where her link points.
TEST(SafePath, TheTopEntryIsMadeExclusivelyAndHeld) {
  testkit::TempDir tmp{"vmbase-make"};
  const std::string base = tmp.path();
  ::chmod(base.c_str(), 0755);
  const mode_t old = ::umask(0);
  std::optional<safe::Refusal> refused;
  std::vector<std::string> made;
  const safe::Fd fd = safe::make_folders(base + "/a/b/db", true, refused, made);
  const mode_t expect = safe::new_folder_mode();
  ::umask(old);
  ASSERT_TRUE(fd) << std::strerror(errno);
  EXPECT_FALSE(refused);
  EXPECT_EQ(made, (std::vector<std::string>{base + "/a", base + "/a/b", base + "/a/b/db"}));
  for (const std::string& m : made) {
    struct stat st {};
    ASSERT_EQ(::lstat(m.c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, expect) << m;
    EXPECT_EQ(st.st_mode & S_IWOTH, 0u) << m;
  }
  made.clear();
  // There already: opened, nothing made.
  EXPECT_TRUE(safe::make_folders(base + "/a/b/db", true, refused, made));
  EXPECT_TRUE(made.empty());
  if (::geteuid() != 0) GTEST_SKIP() << "entries of another user need root";
  constexpr uid_t kHer = 12345;
  const std::string share = base + "/share", target = base + "/target";
  fs::create_directories(share);
  fs::create_directories(target);
  ASSERT_EQ(::chmod(share.c_str(), 01777), 0);
  struct Case {
    const char* what;
    const char* path;  // asked for, below the share
    bool link;         // her link at "her" to the target, else her folder
    const char* place;
    const char* why;
  };
  for (const Case& c : {Case{"her folder at the name", "her", false, "her", "it belongs to another user"},
                        Case{"her folder above", "her/db", false, "her", "it belongs to another user"},
                        Case{"her link at the name", "her", true, "her", "it is a link of another user"},
                        Case{"her link above", "her/db", true, "her", "it is a link of another user"}}) {
    SCOPED_TRACE(c.what);
    const std::string her = share + "/her";
    fs::remove_all(her);
    if (c.link) ASSERT_EQ(::symlink(target.c_str(), her.c_str()), 0);
    else fs::create_directory(her);
    ASSERT_EQ(::lchown(her.c_str(), kHer, kHer), 0);
    made.clear();
    EXPECT_FALSE(safe::make_folders(share + "/" + c.path, true, refused, made));
    ASSERT_TRUE(refused);
    EXPECT_EQ(refused->place, share + "/" + c.place);
    EXPECT_EQ(refused->why, c.why);
    EXPECT_TRUE(made.empty());
    EXPECT_TRUE(fs::is_empty(target));
  }
}

namespace {

// An input as another user may put it in the way of a run: in a folder of
// hers (or a folder of her link's), made as hers with lchown.
struct InputCase {
  const char* what;
  // Makes the input at `at` in `hers` (her folder) of `f`; `root_file` is
  // a file of this user's own outside.
  std::function<void(const std::string& hers, const std::string& at, const std::string& root_file, uid_t, gid_t)> make;
  bool folder;          // the input is a folder the run reads files of
  const char* refused;  // the entry refused, below `hers` ("" = the input; nullptr = taken)
  const char* why;      // the reason given
};

}  // namespace

// Inputs are taken only as regular files (or folders) that no other user
// put in the way: a link of hers on the way or inside a folder read, a
// FIFO, a device, a socket, a file of this user's own linked into her
// folder are refused, named, without the open waiting; what she may give
// (her own files, this user's links) is read.
TEST(SafePath, InputsAreRegularFilesNoOtherUserPutInTheWay) {
  std::string skip;
  const auto other = testkit::other_user(skip);
  if (!other) GTEST_SKIP() << skip;
  const auto chown_hers = [&](const std::string& p) { ASSERT_EQ(::lchown(p.c_str(), other->uid, other->gid), 0); };
  const char* kLink = "it is a link of another user";
  const char* kNotRegular = "it is not a regular file";
  const char* kSeveral = "it is a file of several links in a folder of another user";
  const InputCase cases[] = {
      {"her link to this user's file",
       [&](const std::string&, const std::string& at, const std::string& root_file, uid_t, gid_t) {
         fs::create_symlink(root_file, at);
         chown_hers(at);
       },
       false, "", kLink},
      {"her link to a folder on the way",
       [&](const std::string& hers, const std::string& at, const std::string& root_file, uid_t, gid_t) {
         fs::create_directory_symlink(fs::path(root_file).parent_path(), hers + "/up");
         chown_hers(hers + "/up");
         fs::create_symlink("up/" + fs::path(root_file).filename().string(), at);
       },
       false, "up", kLink},
      {"her FIFO",
       [&](const std::string&, const std::string& at, const std::string&, uid_t, gid_t) {
         ASSERT_EQ(::mkfifo(at.c_str(), 0666), 0);
         chown_hers(at);
       },
       false, "", kNotRegular},
      {"a device",
       [&](const std::string&, const std::string& at, const std::string&, uid_t, gid_t) {
         fs::create_symlink("/dev/null", at);
       },
       false, "", nullptr},
      {"this user's file linked into her folder",
       [&](const std::string&, const std::string& at, const std::string& root_file, uid_t, gid_t) {
         fs::create_hard_link(root_file, at);
       },
       false, "", kSeveral},
      {"her own file of several links",
       [&](const std::string& hers, const std::string& at, const std::string&, uid_t, gid_t) {
         put(hers + "/first", "hers");
         chown_hers(hers + "/first");
         fs::create_hard_link(hers + "/first", at);
       },
       false, nullptr, nullptr},
      {"this user's own link",
       [&](const std::string&, const std::string& at, const std::string& root_file, uid_t, gid_t) {
         fs::create_symlink(root_file, at);
       },
       false, nullptr, nullptr},
      {"a folder with her link in it",
       [&](const std::string&, const std::string& at, const std::string& root_file, uid_t, gid_t) {
         fs::create_directory(at);
         chown_hers(at);
         put(at + "/arc", "hers");
         fs::create_symlink(root_file, at + "/lab");
         chown_hers(at + "/lab");
       },
       true, "in/lab", kLink},
      {"a folder with her FIFO in it",
       [&](const std::string&, const std::string& at, const std::string&, uid_t, gid_t) {
         fs::create_directory(at);
         chown_hers(at);
         ASSERT_EQ(::mkfifo((at + "/arc").c_str(), 0666), 0);
       },
       true, "in/arc", kNotRegular},
      {"a folder with this user's file linked in",
       [&](const std::string&, const std::string& at, const std::string& root_file, uid_t, gid_t) {
         fs::create_directory(at);
         chown_hers(at);
         fs::create_hard_link(root_file, at + "/arc");
       },
       true, "in/arc", kSeveral},
  };
  for (const InputCase& c : cases) {
    SCOPED_TRACE(c.what);
    testkit::TempDir tmp{"vmbase-input"};
    const std::string root_file = tmp / "secret", hers = tmp / "hers", at = hers + "/in";
    put(root_file, "ROOTSECRET");
    ::chmod(root_file.c_str(), 0600);
    fs::create_directory(hers);
    c.make(hers, at, root_file, other->uid, other->gid);
    chown_hers(hers);
    const std::string named = c.refused == nullptr ? "" : *c.refused ? hers + "/" + c.refused : at;
    // A "device" case: /dev/null through this user's link is no regular file.
    const bool device = std::string(c.what) == "a device";
    const auto start = std::chrono::steady_clock::now();
    const std::optional<safe::Refusal> r = safe::input_refused(at);
    safe::Walk w = safe::open_input(at, c.folder);
    EXPECT_LT(std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count(), 5.0);
    if (device) {
      ASSERT_TRUE(r);
      EXPECT_EQ(r->place, "/dev/null");
      EXPECT_EQ(r->why, kNotRegular);
      EXPECT_FALSE(w);
      continue;
    }
    EXPECT_EQ(r.has_value(), c.refused != nullptr);
    if (r) {
      EXPECT_EQ(r->place, named);
      EXPECT_EQ(r->why, c.why);
    }
    // The open itself refuses what is at the input's own place.
    const bool at_input = c.refused != nullptr && !c.folder;
    EXPECT_EQ(static_cast<bool>(w), !at_input) << w.reason();
    if (at_input) {
      EXPECT_NE(w.reason().find("<" + named + ">"), std::string::npos) << w.reason();
    } else if (!c.folder) {
      char b[16] = {};
      EXPECT_GT(::read(w.fd.get(), b, sizeof b), 0);
    }
    if (c.refused != nullptr) {
      // The one report a run ends on.
      MessageCapture cap;
      EXPECT_FALSE(safe::reached_safely({tmp / "missing", at}, safe::Use::read));
      const std::string said = c.why == kLink ? "Refused to follow <" + named + ">: it is a link of another user."
                                              : "Refused to read <" + named + ">: " + c.why + ".";
      EXPECT_TRUE(cap.contains(said)) << cap.text();
      EXPECT_FALSE(cap.contains("ROOTSECRET"));
    }
  }
}
