// The files an export and an import make follow the user's umask, as every
// program's do: under 022 another user may read each of them (and enter each
// folder), so that her `vmdump --check` or VPF reader works on them; under
// 077 no one else may. The workspace's lock file is the one exception: it is
// made readable by its owner alone, so that no one else can hold it.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "testkit/files.hpp"
#include "testkit/run_program.hpp"
#include "testkit/temp_dir.hpp"
#include "tool_run.hpp"

namespace {

namespace fs = std::filesystem;
using testkit::Outcome;
using tooltest::last_line;

const fs::path kData = fs::path(VOK_SOURCE_DIR) / "tests/data/export";
const fs::path kRoads = fs::path(VOK_SHARED_DIR) / "data/vpf/vm2alv2/texash/trans/roadl.lft";
const fs::path kDfad = fs::path(VOK_SOURCE_DIR) / "../quandril/tests/data/golden.dfad";

// The paths below `root` whose permissions give others less than `want`
// (umask 022: read, and enter for a folder) or more than nothing (077).
std::vector<std::string> misfits(const fs::path& root, mode_t umask_value) {
  std::vector<std::string> out;
  for (const auto& e : fs::recursive_directory_iterator(root)) {
    struct stat st {};
    if (::lstat(e.path().c_str(), &st) != 0 || S_ISLNK(st.st_mode)) continue;
    if (e.path().filename() == "vok.lck") continue;
    const mode_t others = st.st_mode & 077;
    const bool dir = S_ISDIR(st.st_mode);
    const bool fits = umask_value == 077 ? others == 0
                                         : (st.st_mode & S_IROTH) && (st.st_mode & S_IRGRP) &&
                                               (!dir || ((st.st_mode & S_IXOTH) && (st.st_mode & S_IXGRP)));
    if (!fits) out.push_back(e.path().lexically_relative(root).string() + " " + std::to_string(st.st_mode & 07777));
  }
  return out;
}

TEST(FileModes, AnExportAndAnImportFollowTheUmask) {
  for (const mode_t mask : {mode_t{022}, mode_t{077}}) {
    SCOPED_TRACE(mask == 022 ? "umask 022" : "umask 077");
    testkit::TempDir dir("plx-modes-");
    // A coverage of lines (the import rebuilds its arc attribute table) and
    // one of polygons, exported into one library and imported again.
    const Outcome fixtures =
        testkit::run_shell("cd '" + dir.path() + "' && umask 022 && '" + testkit::built("vmfix") + "' build '" +
                           (kData / "net.vmfix").string() + "' . && '" + testkit::built("vmfix") + "' build '" +
                           (kData / "isl.vmfix").string() + "' . && cp '" + (kData / "geo.prj").string() +
                           "' ws/net/prj.adf && cp '" + (kData / "geo.prj").string() + "' ws/isl/prj.adf 2>&1");
    ASSERT_EQ(fixtures.code, 0) << fixtures.out;
    const std::string vokrun = "'" + testkit::built("vokrun") + "' plexmor ";
    const std::string umask = mask == 022 ? "umask 022" : "umask 077";
    for (const char* cov : {"net", "isl"}) {
      const std::string c = cov;
      const Outcome out = testkit::run_shell("cd '" + dir.path() + "' && " + umask + " && " + vokrun +
                                             "VPFEXPORT COVER ws/" + c + " db/lib/" + c + " '' '' 1 1 </dev/null 2>&1");
      ASSERT_EQ(last_line(out.out), "status: AOK\n") << out.out;
    }
    const Outcome made = testkit::run_shell("cd '" + dir.path() + "' && " + umask + " && mkdir back 2>&1");
    ASSERT_EQ(made.code, 0) << made.out;
    for (const char* cov : {"net", "isl"}) {
      const std::string c = cov;
      const Outcome in = testkit::run_shell("cd '" + dir.path() + "' && " + umask + " && " + vokrun +
                                            "VPFIMPORT COVER db/lib/" + c + " back/" + c + " '' 0 </dev/null 2>&1");
      ASSERT_EQ(last_line(in.out), "status: AOK\n") << in.out;
    }
    EXPECT_EQ(misfits(fs::path(dir.path()) / "db", mask), std::vector<std::string>{});
    EXPECT_EQ(misfits(fs::path(dir.path()) / "back", mask), std::vector<std::string>{});
    EXPECT_TRUE(fs::exists(fs::path(dir.path()) / "back/net/aat.adf"));
  }
}

// The entries below `root` whose mode is not the one a run gives under
// `mask`: a file 0666 less the mask (the lock file 0600), a folder 0777
// less the mask and never writable by others (group write left out too,
// unless the group is the user's alone). What the test made itself
// (`fixture` and below it, the folders of `own`) is not looked at.
std::vector<std::string> off_umask(const fs::path& root, mode_t mask, const std::string& fixture,
                                   const std::vector<std::string>& own) {
  std::vector<std::string> out;
  const mode_t file = 0666 & ~mask, folder = 0777 & ~mask & ~S_IWOTH;
  for (auto it = fs::recursive_directory_iterator(root); it != fs::recursive_directory_iterator(); ++it) {
    const fs::directory_entry& e = *it;
    const std::string rel = e.path().lexically_relative(root).string();
    if (rel == fixture) it.disable_recursion_pending();
    if (rel == fixture || std::find(own.begin(), own.end(), rel) != own.end()) continue;
    struct stat st {};
    if (::lstat(e.path().c_str(), &st) != 0 || S_ISLNK(st.st_mode)) continue;
    const mode_t m = st.st_mode & 07777;
    const bool fits = S_ISDIR(st.st_mode) ? m == folder || m == (folder & ~S_IWGRP)
                                          : m == (e.path().filename() == "vok.lck" ? 0600 : file);
    if (!fits) {
      char octal[8];
      std::snprintf(octal, sizeof octal, "%04o", static_cast<unsigned>(m));
      out.push_back(rel + " " + octal);
    }
  }
  return out;
}

// Each kind of run under each umask: a coverage export, a coverage import,
// a table import and both QUANDRIL conversions make no folder that others
// may write, and every file they make has the one mode the umask gives.
TEST(FileModes, EveryRunMakesItsFilesAndFoldersByTheUmask) {
  for (const mode_t mask : {mode_t{000}, mode_t{002}, mode_t{022}, mode_t{077}}) {
    char umask[16];
    std::snprintf(umask, sizeof umask, "umask %03o", static_cast<unsigned>(mask));
    SCOPED_TRACE(umask);
    testkit::TempDir dir("plx-umask-");
    const fs::path at = dir.path();
    const Outcome fixtures =
        testkit::run_shell("cd '" + dir.path() + "' && umask 022 && '" + testkit::built("vmfix") + "' build '" +
                           (kData / "net.vmfix").string() + "' . && cp '" + (kData / "geo.prj").string() +
                           "' ws/net/prj.adf && mkdir back tables q 2>&1");
    ASSERT_EQ(fixtures.code, 0) << fixtures.out;
    const std::string run = "cd '" + dir.path() + "' && " + umask + " && '" + testkit::built("vokrun") + "' ";
    const std::vector<std::string> runs{
        "plexmor VPFEXPORT COVER ws/net db/lib/net '' '' 1 1",
        "plexmor VPFIMPORT COVER db/lib/net back/net '' 0",
        "plexmor VPFIMPORT MERO '" + kRoads.string() + "' 'tables!VOK!ROADS' '' 0",
        "quandril 2 't:" + kDfad.string() + "' t:q/ws",
        "quandril 1 t:q/ws t:q/out.dfad",
    };
    for (const std::string& r : runs) {
      // The table import reads the shared data, when it sits beside the
      // checkout; the other runs are checked without it.
      if (r.find(kRoads.string()) != std::string::npos && !fs::exists(kRoads)) continue;
      const Outcome out = testkit::run_shell(run + r + " </dev/null 2>&1");
      ASSERT_EQ(last_line(out.out), "status: AOK\n") << r << "\n" << out.out;
    }
    EXPECT_EQ(off_umask(at, mask, "ws", {"back", "tables", "q"}), std::vector<std::string>{});
    EXPECT_TRUE(fs::exists(at / "back/net/aat.adf"));
    EXPECT_TRUE(fs::exists(at / "q/out.dfad"));
    EXPECT_TRUE(!fs::exists(kRoads) || fs::exists(at / "tables/mero"));
  }
}

}  // namespace
