// What PLEXMOR reads, against what a second local user puts in its way: her
// links to this user's files as the control file, the coverage or the
// library, her FIFO as the control file, her hard link of this user's file
// as her table's data, her lock files. Each run ends in error at once
// naming what it refused, reads nothing of this user's for her and leaves
// no lock behind; a coverage named through this user's own link is
// exported whole.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <functional>
#include <map>
#include <optional>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "testkit/files.hpp"
#include "testkit/other_user.hpp"
#include "testkit/process_tree.hpp"
#include "testkit/temp_dir.hpp"
#include "tool_run.hpp"
#include "vmfix/vmfix.hpp"

namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;
using tooltest::last_line;

const fs::path kData = fs::path(VOK_SOURCE_DIR) / "tests/data/export";
constexpr const char* kSecret = "ROOTSECRETWORD";

// A workspace `name` of the fixtures pts and net, with the table T.
std::string workspace_description(const std::string& name) {
  std::string all = "workspace " + name + "\ntable " + name +
                    "!T\n  item NAME C 12 12 -1\n  item CODE I 4 4 -1\n"
                    "  rec NAME=\"road\" CODE=1\n  rec NAME=\"river\" CODE=2\n";
  for (const char* f : {"pts.vmfix", "net.vmfix"}) {
    std::istringstream in(testkit::slurp(kData / f));
    for (std::string line; std::getline(in, line);) {
      if (line.rfind("workspace ", 0) == 0) continue;
      if (line.rfind("coverage ws/", 0) == 0) line = "coverage " + name + line.substr(11);
      all += line + "\n";
    }
  }
  return all;
}

// What a run printed, and whether it ended within its time.
struct Ran {
  std::string out;
  bool in_time = false;
  double seconds = 0;
};

class InputRefusals : public ::testing::Test {
 protected:
  void SetUp() override {
    std::string why;
    other_ = testkit::other_user(why);
    if (!other_) GTEST_SKIP() << why;
    make_workspace(top_, "ws");
    ASSERT_TRUE(testkit::make_shared_folder(share_.string()));
    fs::create_directory(hers_);
    ASSERT_EQ(::chown(hers_.c_str(), other_->uid, other_->gid), 0);
    testkit::spit(secret_, std::string(kSecret) + "\n");
    ::chmod(secret_.c_str(), 0600);
    // A library of this user's to import from.
    const Ran r = vokrun(export_words("ws/pts", db_ / "lib/pts"));
    ASSERT_EQ(last_line(r.out), "status: AOK\n") << r.out;
  }

  void make_workspace(const fs::path& at, const std::string& name) {
    std::string error;
    ASSERT_TRUE(vmfix::build(workspace_description(name), at.string(), error)) << error;
    for (const char* c : {"pts", "net"}) fs::copy_file(kData / "geo.prj", at / name / c / "prj.adf");
  }
  static std::vector<std::string> export_words(const fs::path& cov, const fs::path& target, const fs::path& ccf = {}) {
    return {"plexmor", "VPFEXPORT", "COVER", cov.string(), target.string(), "", ccf.string(), "0", "0"};
  }
  // Runs vokrun with `words` in the test's folder, killed with all below
  // it after `limit` seconds; `term_after` (seconds) sends vokrun SIGTERM
  // once it holds the request back.
  Ran vokrun(const std::vector<std::string>& words, double limit = 60, std::optional<double> term_after = {}) {
    const auto start = Clock::now();
    const fs::path log = top_ / "run.log";
    const pid_t p = testkit::start_vokrun(top_, words, log);
    Ran r;
    if (p <= 0) return r;
    // The request is sent only once vokrun holds it back (a request before
    // that would end it before it could show a status); a run that ended
    // before it was seen doing so gets none.
    bool termed = term_after && !testkit::wait_until_holding_back_term(p, "vokrun", limit);
    int st = 0;
    pid_t got = 0;
    while ((got = ::waitpid(p, &st, WNOHANG)) == 0) {
      const double now = std::chrono::duration<double>(Clock::now() - start).count();
      if (term_after && !termed && now >= *term_after) termed = ::kill(p, SIGTERM) == 0;
      if (now > limit) break;
      std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    r.in_time = got == p;
    if (!r.in_time) {
      testkit::kill_tree(p);
      ::waitpid(p, &st, 0);
    }
    r.seconds = std::chrono::duration<double>(Clock::now() - start).count();
    r.out = testkit::slurp(log);
    fs::remove(log);
    return r;
  }
  bool as_her(const std::function<int()>& fn) { return testkit::run_as(*other_, fn) == 0; }

  testkit::TempDir dir_{"plx-inputs-"};
  std::optional<testkit::OtherUser> other_;
  const fs::path top_ = dir_.path(), share_ = top_ / "share", hers_ = share_ / "hers", secret_ = top_ / "secret",
                 db_ = top_ / "db";
};

// Whether a file below `root` holds `text`.
bool holds_text(const fs::path& root, const std::string& text) {
  std::error_code ec;
  if (!fs::exists(root, ec)) return false;
  for (auto it = fs::recursive_directory_iterator(root, ec); !ec && it != fs::recursive_directory_iterator();
       it.increment(ec))
    if (it->is_regular_file() && testkit::slurp(it->path()).find(text) != std::string::npos) return true;
  return false;
}

}  // namespace

// Her link, in her folder, to this user's private file as the control
// file, to this user's private coverage as the coverage to export, to this
// user's library on the way to the coverage to import: refused, named,
// before anything is read or made.
TEST_F(InputRefusals, AnotherUsersLinksToInputsAreRefused) {
  ::chmod((top_ / "ws").c_str(), 0700);
  const fs::path ccf = hers_ / "x.ccf", cov = hers_ / "cov", lib = hers_ / "lib";
  ASSERT_TRUE(as_her([&] {
    return ::symlink(secret_.c_str(), ccf.c_str()) == 0 && ::symlink((top_ / "ws/pts").c_str(), cov.c_str()) == 0 &&
                   ::symlink((db_ / "lib").c_str(), lib.c_str()) == 0
               ? 0
               : 1;
  }));
  struct Case {
    const char* what;
    std::vector<std::string> words;
    fs::path refused;
    fs::path not_made;
  } cases[] = {
      {"control file", export_words("ws/pts", top_ / "da/lib/pts", ccf), ccf, top_ / "da"},
      {"coverage", export_words(cov, top_ / "da/lib/pts"), cov, top_ / "da"},
      {"library",
       {"plexmor", "VPFIMPORT", "COVER", (lib / "pts").string(), (top_ / "ws/imp").string(), "", "0"},
       lib,
       top_ / "ws/imp"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const Ran r = vokrun(c.words);
    ASSERT_TRUE(r.in_time) << r.out;
    EXPECT_EQ(last_line(r.out), "status: ERROR\n") << r.out;
    EXPECT_NE(r.out.find("Refused to follow <" + c.refused.string() + ">: it is a link of another user."),
              std::string::npos)
        << r.out;
    EXPECT_EQ(r.out.find(kSecret), std::string::npos) << r.out;
    EXPECT_FALSE(fs::exists(c.not_made)) << c.not_made;
  }
}

// Her FIFO as the control file: the export is not held by it and ends in
// error at once naming it; asked to end meanwhile, it ends in error or by
// the signal, never AOK.
// Its lock on the database goes with it: the next export into the
// database ends well without waiting.
TEST_F(InputRefusals, AFifoAsTheControlFileEndsTheRunInErrorAtOnce) {
  const fs::path fifo = hers_ / "f.ccf";
  ASSERT_TRUE(as_her([&] { return ::mkfifo(fifo.c_str(), 0666) == 0 ? 0 : 1; }));
  for (const std::optional<double> term : {std::optional<double>(), std::optional<double>(0.1)}) {
    SCOPED_TRACE(term ? "asked to end" : "left to run");
    const Ran r = vokrun(export_words("ws/net", db_ / "lib/net", fifo), 30, term);
    ASSERT_TRUE(r.in_time) << "held by the FIFO: " << r.out;
    if (!term) {
      EXPECT_EQ(last_line(r.out), "status: ERROR\n") << r.out;
      EXPECT_NE(r.out.find("Refused to read <" + fifo.string() + ">: it is not a regular file."), std::string::npos)
          << r.out;
    } else {
      // The request may come before the export has set up its own handling
      // of it (a slow start): the program then ends by the signal, and
      // vokrun says so; never AOK.
      const std::string last = last_line(r.out);
      EXPECT_TRUE(last == "status: ERROR\n" || last == "status: NONE\n") << r.out;
    }
    EXPECT_FALSE(fs::exists(db_ / "lib/net"));
    const Ran next =
        vokrun({"plexmor", "VPFEXPORT", "MERO", "ws!VOK!T", (db_ / "t.tab").string(), "", "", "0", "0"}, 30);
    ASSERT_TRUE(next.in_time) << next.out;
    EXPECT_EQ(last_line(next.out), "status: AOK\n") << next.out;
    EXPECT_EQ(next.out.find("Waiting up to"), std::string::npos) << next.out;
    fs::remove(db_ / "t.tab");
    fs::remove(db_ / "t.tax");
  }
}

// Her hard link of this user's private file as the data file of her own
// table (the kernel's hard link protection off, as on a machine that has
// it off): this user's table export of her table refuses it, naming it,
// and writes nothing of the file.
TEST_F(InputRefusals, AHardLinkOfTheUsersFileInHerFolderIsNotRead) {
  const testkit::LinkProtectionsOff off;
  if (!off.ok()) GTEST_SKIP() << "the kernel's link protections cannot be set here";
  make_workspace(share_, "hws");
  fs::path data;
  for (const auto& e : fs::directory_iterator(share_ / "hws/mero"))
    if (e.path().extension() == ".dat" && testkit::slurp(e.path()).find("river") != std::string::npos) data = e.path();
  ASSERT_FALSE(data.empty()) << "no data file of T";
  ASSERT_EQ(testkit::run_shell("chown -R " + std::to_string(other_->uid) + ":" + std::to_string(other_->gid) + " '" +
                               (share_ / "hws").string() + "'")
                .code,
            0);
  ASSERT_TRUE(
      as_her([&] { return ::unlink(data.c_str()) == 0 && ::link(secret_.c_str(), data.c_str()) == 0 ? 0 : 1; }));
  fs::create_directory(top_ / "dt");
  const Ran r = vokrun({"plexmor", "VPFEXPORT", "MERO", (share_ / "hws").string() + "!VOK!T",
                        (top_ / "dt/t.tab").string(), "", "", "0", "0"});
  ASSERT_TRUE(r.in_time) << r.out;
  EXPECT_EQ(last_line(r.out), "status: ERROR\n") << r.out;
  EXPECT_NE(
      r.out.find("Refused to read <" + data.string() + ">: it is a file of several links in a folder of another user."),
      std::string::npos)
      << r.out;
  EXPECT_EQ(r.out.find(kSecret), std::string::npos) << r.out;
  EXPECT_FALSE(holds_text(top_ / "dt", kSecret));
}

// Lock files in the workspace's table folder that no run of this user's
// may take (the folder sticky and open to all, as some sites keep it):
// her own, held by a process of hers, and this user's file of the system's
// that she linked there. The imports end in error at once naming it,
// without waiting for her, and the linked file keeps its mode.
TEST_F(InputRefusals, LockFilesNotOfTheUsersOwnEndTheImports) {
  const testkit::LinkProtectionsOff off;
  if (!off.ok()) GTEST_SKIP() << "the kernel's link protections cannot be set here";
  const fs::path mero = top_ / "ws/mero", lock = mero / "vok.lck", system_file = top_ / "system";
  ASSERT_EQ(::chmod(mero.c_str(), 01777), 0);
  fs::remove(lock);
  testkit::spit(system_file, "system\n");
  ::chmod(system_file.c_str(), 0644);
  const std::vector<std::vector<std::string>> imports = {
      {"plexmor", "VPFIMPORT", "COVER", (db_ / "lib/pts").string(), (top_ / "ws/imp").string(), "", "0"},
      {"plexmor", "VPFIMPORT", "MERO", (db_ / "lib/cat").string(), "ws!VOK!CATT", "", "0"}};
  for (const bool linked : {false, true}) {
    SCOPED_TRACE(linked ? "this user's file linked by her" : "her lock file, held");
    int ready[2];
    ASSERT_EQ(::pipe(ready), 0);
    ASSERT_TRUE(as_her([&] {
      if (linked) return ::link(system_file.c_str(), lock.c_str()) == 0 ? 0 : 1;
      const int fd = ::open(lock.c_str(), O_RDWR | O_CREAT, 0666);
      if (fd < 0 || ::fchmod(fd, 0666) != 0 || ::flock(fd, LOCK_SH) != 0) return 1;
      const pid_t holder = ::fork();
      if (holder < 0) return 2;
      if (holder == 0) {
        ::sleep(120);
        ::_exit(0);
      }
      return ::write(ready[1], &holder, sizeof holder) == sizeof holder ? 0 : 3;
    }));
    pid_t holder = 0;
    if (!linked) {
      ASSERT_EQ(::read(ready[0], &holder, sizeof holder), static_cast<ssize_t>(sizeof holder));
    }
    ::close(ready[0]);
    ::close(ready[1]);
    for (const auto& words : imports) {
      SCOPED_TRACE(words[2]);
      const Ran r = vokrun(words, 60);
      ASSERT_TRUE(r.in_time) << r.out;
      EXPECT_EQ(last_line(r.out), "status: ERROR\n") << r.out;
      EXPECT_EQ(r.out.find("Waiting up to"), std::string::npos) << r.out;
      EXPECT_LT(r.seconds, 15);
      EXPECT_NE(r.out.find("Refused to"), std::string::npos) << r.out;
      EXPECT_NE(r.out.find("<" + mero.string()), std::string::npos) << r.out;
      EXPECT_FALSE(fs::exists(top_ / "ws/imp"));
    }
    struct stat st {};
    ASSERT_EQ(::lstat(lock.c_str(), &st), 0);
    EXPECT_EQ(st.st_uid, linked ? 0u : other_->uid);
    EXPECT_EQ(st.st_mode & 07777, linked ? 0644u : 0666u);
    if (holder > 0) ::kill(holder, SIGKILL);
    fs::remove(lock);
  }
}

// This user's own link to a coverage, in another folder: the export
// exports the coverage the link names, with its workspace's tables, as
// the coverage named itself.
TEST_F(InputRefusals, ACoverageNamedThroughTheUsersOwnLinkIsExportedWhole) {
  fs::create_directory(top_ / "links");
  fs::create_directory_symlink(top_ / "ws/net", top_ / "links/roads");
  const Ran direct = vokrun(export_words("ws/net", top_ / "dd/lib/net"));
  const Ran linked = vokrun(export_words(top_ / "links/roads", top_ / "dl/lib/net"));
  ASSERT_EQ(last_line(direct.out), "status: AOK\n") << direct.out;
  ASSERT_EQ(last_line(linked.out), "status: AOK\n") << linked.out;
  const auto total = [](const std::string& out) {
    const std::size_t at = out.find("Total: ");
    return at == std::string::npos ? std::string() : out.substr(at, out.find('\n', at) - at);
  };
  EXPECT_NE(total(direct.out), "") << direct.out;
  EXPECT_NE(total(direct.out), "Total: 0 features") << direct.out;
  EXPECT_EQ(total(linked.out), total(direct.out)) << linked.out;
  std::map<std::string, std::uintmax_t> a, b;
  for (const auto& e : fs::recursive_directory_iterator(top_ / "dd/lib/net"))
    a[fs::relative(e.path(), top_ / "dd/lib/net").string()] = e.is_regular_file() ? e.file_size() : 0;
  for (const auto& e : fs::recursive_directory_iterator(top_ / "dl/lib/net"))
    b[fs::relative(e.path(), top_ / "dl/lib/net").string()] = e.is_regular_file() ? e.file_size() : 0;
  EXPECT_EQ(a, b);
}
