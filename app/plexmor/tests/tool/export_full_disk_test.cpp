// Exports that run out of disk space: a coverage into a new database, into
// an existing library (written in a stage, and in place where no stage
// fits) and a MERO table into a folder, on a file system made small enough
// for each write in turn to fail.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <chrono>
#include <cstring>
#include <filesystem>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "testkit/small_disk.hpp"
#include "testkit/files.hpp"
#include "testkit/programs.hpp"
#include "testkit/run_program.hpp"
#include "testkit/temp_dir.hpp"
#include "tool_run.hpp"
#include "vmfix/vmfix.hpp"

namespace {

namespace fs = std::filesystem;
using testkit::Outcome;
using tooltest::last_line;
using tooltest::tree;

const fs::path kLibrary = fs::path(VOK_SHARED_DIR) / "data/vpf/vm2alv2/texash";

// The names that differ between two trees: " name" changed or new, " -name" gone.
std::string changes(const std::map<std::string, std::string>& before, const std::map<std::string, std::string>& after) {
  return tooltest::tree_diff(before, after, " ", " -", "");
}

// The kilobytes in use on the file system at `dir`.
long used_k(const fs::path& dir) {
  struct statvfs s {};
  if (::statvfs(dir.c_str(), &s) != 0) return -1;
  return static_cast<long>((s.f_blocks - s.f_bfree) * s.f_frsize / 1024);
}

// The files named by the run's reports of a write that failed, each as
// "<path> (<kind>)"; `staged` is set when one names the export's stage.
std::set<std::string> failed_writes(const std::string& out, const std::string& reason, bool& staged) {
  std::set<std::string> files;
  const std::string report = "Error: cannot write: " + reason + ": ";
  for (std::size_t at = 0; (at = out.find(report, at)) != std::string::npos;) {
    const std::size_t end = out.find('\n', at);
    const std::string file = out.substr(at + report.size(), end - at - report.size());
    staged = staged || file.find(".vpfexport-") != std::string::npos;
    files.insert(file);
    at = end;
  }
  return files;
}

// A test's folder with a small file system "disk" (16 MB to begin with)
// and the workspace "ws" off it: two coverages of the sample library, phys
// and bnd. `deep` is a database on the disk whose folders leave too little
// of the 128 characters a path may have for a stage: the export writes
// there in place.
struct SmallDiskExports {
  std::optional<testkit::TempDir> dir;
  fs::path disk;
  std::optional<testkit::SmallDisk> small;
  std::string deep;

  // Skips the test where there is no library or no small file system.
  void open(const char* prefix) {
    if (!fs::is_directory(kLibrary)) GTEST_SKIP() << "no VPF test library at " << kLibrary;
    if (::geteuid() != 0) GTEST_SKIP() << "mounting a small file system needs root";
    dir.emplace(prefix);
    disk = fs::path(dir->path()) / "disk";
    small.emplace(disk, 16 * 1024);
    if (!small->mounted()) GTEST_SKIP() << small->why();
    fs::create_directories(fs::path(dir->path()) / "ws");
    testkit::spit(*dir / "imp.ccf", "IMPORT\nTIN IGNORE\nEND\n");
    for (const char* cov : {"phys", "bnd"}) {
      const Outcome in = vokrun({"VPFIMPORT", "COVER", (kLibrary / cov / "f/j/hb/1500").string(),
                                 std::string("ws/") + cov, *dir / "imp.ccf", "0"});
      ASSERT_EQ(last_line(in.out), "status: AOK\n") << in.out;
    }
    ASSERT_LT(disk.string().size(), 90u);
    deep = "disk/" + std::string(100 - disk.string().size() - 4, 'p') + "/db";
  }
  // Whether the test goes on: open() neither skipped it nor failed.
  static bool ready() { return !::testing::Test::IsSkipped() && !::testing::Test::HasFatalFailure(); }

  Outcome vokrun(const std::vector<std::string>& words) const {
    std::string line = "cd '" + dir->path() + "' && '" + testkit::built("vokrun") + "' plexmor";
    for (const std::string& w : words) line += " '" + w + "'";
    return testkit::run_shell(line + " </dev/null 2>&1");
  }
};

}  // namespace

// A write that fails for want of room, whichever it is (a database,
// library or coverage header table, a primitive table or the index of its
// rows, the feature class schema and attribute tables, a feature index
// table, a thematic or spatial index, the extra table of item definitions
// and its index, a MERO table exported alone), ends the run at that step
// with its status, the report naming the file (as the user names it) and
// the system's reason, and the tree on the file system byte for byte as it
// was before. The file system is stepped a page at a time from what the files
// there take until the run ends well; each of the writes named for a case
// has failed on the way.
TEST(ExportFullDisk, AFailedWriteEndsTheExportAndLeavesTheTargetAsItWas) {
  SmallDiskExports x;
  x.open("plx-xfull-");
  if (!x.ready()) return;
  const testkit::TempDir& dir = *x.dir;
  const fs::path& disk = x.disk;
  const std::string& deep = x.deep;
  const auto vokrun = [&](const std::vector<std::string>& words) { return x.vokrun(words); };
  const auto resize = [&](long k) { return x.small->resize(k); };
  // The workspaces, off the small file system: two coverages of the sample
  // library (made by open()); two tables, one of 1,500 rows.
  std::string tables = "workspace wm\ntable wm!BIG\n  item NAME C 30 30 -1\n  item N B 4 12 -1\n";
  for (int i = 1; i <= 1500; ++i)
    tables += "  rec NAME=\"row " + std::to_string(i) + " of the table\" N=" + std::to_string(i) + "\n";
  tables += "table wm!SMALL\n  item A C 2 2 -1\n  rec A=\"x\"\n";
  std::string error;
  ASSERT_TRUE(vmfix::build(tables, dir.path(), error)) << error;

  struct Case {
    const char* what;
    std::vector<std::string> before;  // the run that makes what is there, if any
    std::vector<std::string> words;
    const char* status;
    int code;
    // Writes that must each have failed at one of the sizes, by the end
    // of their report: the file below the file system and its kind, or
    // either of two.
    std::vector<std::vector<std::string>> failures;
  };
  const std::vector<std::string> phys = {"VPFEXPORT", "COVER", "ws/phys", "disk/db/lib/phys", "", "", "1", "1"};
  const Case cases[] = {
      {"a coverage into a new database",
       {},
       phys,
       "status: ERROR\n",
       1,
       {{"/db/lat (VPF table)"},
        {"/db/dht (VPF table)"},
        {"/db/lib/grt (VPF table)"},
        {"/db/lib/lht (VPF table)"},
        {"/db/lib/cat (VPF table)", "/db/lib/cax (VPF table)"},
        {"/db/lib/dqt (VPF table)", "/db/lib/dqx (VPF table)"},
        {"/db/lib/phys/dqt (VPF table)", "/db/lib/phys/dqx (VPF table)"},
        {"/db/lib/phys/edx (VPF table)"},
        {"/db/lib/phys/cnd (VPF table)"},
        {"/db/lib/phys/x_lab (VPF table)"},
        {"/db/lib/phys/txt (VPF table)"},
        {"/db/lib/phys/subclass.tti (thematic index)"},
        {"/db/lib/phys/fcs (VPF table)", "/db/lib/phys/fcz (VPF table)"},
        {"/db/lib/phys/area.aft (VPF table)"},
        {"/db/lib/phys/text.tft (VPF table)"},
        {"/db/lib/phys/fca (VPF table)", "/db/lib/phys/fcx (VPF table)"},
        {"/db/lib/phys/edg.fit (VPF table)"},
        {"/db/lib/phys/txt.fit (VPF table)"},
        {"/db/lib/phys/edfitpid.fti (thematic index)"},
        {"/db/lib/phys/fsi (spatial index)"},
        {"/db/lib/phys/esi (spatial index)"},
        {"/db/lib/phys/csi (spatial index)"},
        {"/db/lib/phys/x_itmdef (VPF table)"},
        {"/db/lib/phys/x_mertbl.ti (thematic index)"}}},
      {"a coverage into an existing library",
       {"VPFEXPORT", "COVER", "ws/bnd", "disk/db/lib/bnd", "", "", "1", "1"},
       phys,
       "status: ERROR\n",
       1,
       {{"/db/lib/phys/dqt (VPF table)", "/db/lib/phys/dqx (VPF table)"},
        {"/db/lib/phys/fac (VPF table)"},
        {"/db/lib/phys/fca (VPF table)", "/db/lib/phys/fcx (VPF table)"},
        {"/db/lib/phys/txt.fit (VPF table)"},
        {"/db/lib/phys/fafitfc.fti (thematic index)"},
        {"/db/lib/phys/fsi (spatial index)"},
        {"/db/lib/phys/x_itmdef (VPF table)"},
        {"/db/lib/phys/x_mertbl.ti (thematic index)"}}},
      {"a coverage into an existing library written in place",
       {"VPFEXPORT", "COVER", "ws/bnd", deep + "/lib/bnd", "", "", "1", "1"},
       {"VPFEXPORT", "COVER", "ws/phys", deep + "/lib/phys", "", "", "1", "1"},
       "status: ERROR\n",
       1,
       {{"/db/lib/phys/dqt (VPF table)", "/db/lib/phys/dqx (VPF table)"},
        {"/db/lib/phys/edx (VPF table)"},
        {"/db/lib/phys/fca (VPF table)", "/db/lib/phys/fcx (VPF table)"},
        {"/db/lib/phys/edg.fit (VPF table)"},
        {"/db/lib/phys/esi (spatial index)"},
        {"/db/lib/phys/x_itmdef (VPF table)"},
        {"/db/lib/phys/x_mertbl.ti (thematic index)"}}},
      // The table export stops fatally where a table cannot be written.
      {"a MERO table into a folder of VPF tables",
       {"VPFEXPORT", "MERO", "wm!VOK!SMALL", "disk/vdb/small.tab", "", "", "1", "0"},
       {"VPFEXPORT", "MERO", "wm!VOK!BIG", "disk/vdb/big.tab", "", "", "1", "0"},
       "status: FATAL\n",
       2,
       {{"/vdb/big.tab (VPF table)"}, {"/vdb/x_mertbl.ti (thematic index)"}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    ASSERT_TRUE(resize(16 * 1024)) << std::strerror(errno);
    for (const auto& e : fs::directory_iterator(disk)) fs::remove_all(e.path());
    const bool table = c.words[1] == "MERO";
    if (table) fs::create_directories(disk / "vdb");
    testkit::spit(disk / (table ? "vdb/own.txt" : "own.txt"), "the user's\n");
    if (!c.before.empty()) {
      const Outcome made = vokrun(c.before);
      ASSERT_EQ(last_line(made.out), "status: AOK\n") << made.out;
    }
    const auto before = tree(disk);
    const fs::path db = fs::path(dir.path()) / fs::path(c.words[3]).parent_path().parent_path();
    struct stat lib_before {};
    const bool existing_library = !table && ::stat((db / "lib").c_str(), &lib_before) == 0;
    std::set<std::string> seen;
    bool ended_well = false;
    const long from = (used_k(disk) + 3) / 4 * 4 + 4;
    for (long size = from; size < from + 1024 && !ended_well; size += 4) {
      SCOPED_TRACE("a file system of " + std::to_string(size) + " KB");
      ASSERT_TRUE(resize(size)) << std::strerror(errno);
      const Outcome r = vokrun(c.words);
      if (last_line(r.out) == "status: AOK\n") {
        ended_well = true;
        break;
      }
      bool staged = false;
      const std::set<std::string> failed = failed_writes(r.out, "No space left on device", staged);
      EXPECT_FALSE(staged) << "a report names the stage, not the user's file\n" << r.out;
      // Each failed run says why: a write that failed, or the copies that
      // the export could not make before it wrote anything (an error of
      // the table export too).
      if (failed.empty() && r.out.find(" Cannot prepare the VPF database <") != std::string::npos) {
        EXPECT_EQ(last_line(r.out), "status: ERROR\n") << r.out;
        EXPECT_EQ(r.code, 1) << r.out;
      } else {
        EXPECT_FALSE(failed.empty()) << r.out;
        ASSERT_EQ(last_line(r.out), c.status) << r.out;
        EXPECT_EQ(r.code, c.code) << r.out;
      }
      ASSERT_EQ(changes(before, tree(disk)), "") << r.out;
      // The export stops at the step whose write failed.
      if (const std::size_t first = r.out.find("Error: cannot write: "); first != std::string::npos) {
        EXPECT_EQ(r.out.find(" Creating ", first), std::string::npos) << r.out;
        EXPECT_EQ(r.out.find(" Updating ", first), std::string::npos) << r.out;
      }
      for (const std::string& f : failed) {
        EXPECT_TRUE(f.rfind(disk.string() + "/", 0) == 0 || f.rfind("disk/", 0) == 0) << f;
        seen.insert(f);
      }
    }
    ASSERT_TRUE(ended_well) << "no size of file system let the run end well";
    const auto ends_with = [](const std::string& s, const std::string& tail) {
      return s.size() >= tail.size() && s.compare(s.size() - tail.size(), tail.size(), tail) == 0;
    };
    std::string missing, all;
    for (const std::vector<std::string>& either : c.failures) {
      bool any = false;
      for (const std::string& f : seen)
        for (const std::string& tail : either) any = any || ends_with(f, tail);
      if (!any) missing += " " + either.front();
    }
    for (const std::string& f : seen) all += "\n  " + f;
    EXPECT_EQ(missing, "") << "writes that never failed; those that did:" << all;
    if (table) continue;
    // The run that ended well wrote a library that reads: into a library
    // that was there, in place where no stage fitted (the library is still
    // the folder it was), else staged and put in its place.
    EXPECT_EQ(testkit::run_shell("'" + testkit::vokdev() + "' vpf props '" + db.string() + "' >/dev/null 2>&1").code,
              0);
    struct stat lib_after {};
    ASSERT_EQ(::stat((db / "lib").c_str(), &lib_after), 0);
    if (existing_library) {
      EXPECT_EQ(lib_after.st_ino == lib_before.st_ino, c.words[3].rfind(deep, 0) == 0);
    }
  }
}

namespace {

// Takes every page of the file system at `dir` that is or becomes free, in
// a loop, from `after` on until it is told to stop: another writer on a
// full disk.
class PageTaker {
 public:
  PageTaker(const fs::path& dir, std::chrono::microseconds after)
      : file_(dir / "another-writer"), thread_([this, after] { run(after); }) {}
  ~PageTaker() { stop(); }
  void stop() {
    stop_ = true;
    if (thread_.joinable()) thread_.join();
    std::error_code ec;
    fs::remove(file_, ec);
  }

 private:
  void run(std::chrono::microseconds after) {
    std::this_thread::sleep_for(after);
    const int fd = ::open(file_.c_str(), O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0600);
    if (fd < 0) return;
    const std::string page(4096, 'w');
    while (!stop_) {
      if (::write(fd, page.data(), page.size()) < 0) std::this_thread::sleep_for(std::chrono::microseconds(50));
    }
    ::close(fd);
  }
  fs::path file_;
  std::atomic<bool> stop_{false};
  std::thread thread_;
};

}  // namespace

// The export's in-place path (a database whose path leaves no room for a
// stage name) on a full disk whose freed pages another writer takes at
// once, from moments spread over the run: whatever the moment, the run
// ends AOK with the new coverage whole, or in error with the existing
// library byte for byte as it was; no table of the library is ever left
// empty or cut, and no copy of it is left behind.
TEST(ExportFullDisk, TheInPlacePathOnADiskAnotherWriterKeepsFullLeavesTheLibraryWholeOrAsItWas) {
  SmallDiskExports x;
  x.open("plx-xtaken-");
  if (!x.ready()) return;
  const testkit::TempDir& dir = *x.dir;
  const fs::path& disk = x.disk;
  const std::string& deep = x.deep;
  testkit::SmallDisk& small = *x.small;
  const auto vokrun = [&](const std::vector<std::string>& words) { return x.vokrun(words); };
  const Outcome made = vokrun({"VPFEXPORT", "COVER", "ws/phys", deep + "/lib/phys", "", "", "1", "1"});
  ASSERT_EQ(last_line(made.out), "status: AOK\n") << made.out;
  const fs::path pristine = fs::path(dir.path()) / "pristine";
  fs::copy(disk, pristine, fs::copy_options::recursive);
  const auto restore = [&] {
    ASSERT_TRUE(small.resize(16 * 1024)) << small.why();
    for (const auto& e : fs::directory_iterator(disk)) fs::remove_all(e.path());
    fs::copy(pristine, disk, fs::copy_options::recursive);
  };
  const std::vector<std::string> words = {"VPFEXPORT", "COVER", "ws/bnd", deep + "/lib/bnd", "", "", "1", "1"};
  const auto before = tree(disk);
  // The run and what it leaves with room to spare.
  const fs::path lib = fs::path(dir.path()) / deep / "lib";
  struct stat lib_before {
  }, lib_after{};
  ASSERT_EQ(::stat(lib.c_str(), &lib_before), 0);
  const auto t0 = std::chrono::steady_clock::now();
  const Outcome whole = vokrun(words);
  const auto took = std::chrono::duration_cast<std::chrono::microseconds>(std::chrono::steady_clock::now() - t0);
  ASSERT_EQ(last_line(whole.out), "status: AOK\n") << whole.out;
  // Written in place: the library is still the folder it was.
  ASSERT_EQ(::stat(lib.c_str(), &lib_after), 0);
  ASSERT_EQ(lib_after.st_ino, lib_before.st_ino);
  const auto after = tree(disk);
  ASSERT_NE(changes(before, after), "");
  int failed = 0;
  for (int moment = 0; moment < 18; ++moment) {
    const auto at = took * moment / 18;
    SCOPED_TRACE("the other writer from " + std::to_string(at.count()) + " us of " + std::to_string(took.count()));
    restore();
    // Room for the export's copies and a part of what it writes.
    ASSERT_TRUE(small.resize((used_k(disk) + 3) / 4 * 4 + 1024)) << small.why();
    Outcome r;
    {
      PageTaker other(disk, at);
      r = vokrun(words);
      other.stop();
    }
    const auto now = tree(disk);
    if (last_line(r.out) == "status: AOK\n") {
      EXPECT_EQ(changes(after, now), "") << r.out;
    } else {
      ++failed;
      EXPECT_EQ(last_line(r.out), "status: ERROR\n") << r.out;
      EXPECT_EQ(changes(before, now), "") << r.out;
      EXPECT_EQ(r.out.find("could not be put back"), std::string::npos) << r.out;
    }
  }
  EXPECT_GT(failed, 0) << "the other writer never made the export fail";
}
