// The files an export and an import make follow the user's umask, as every
// program's do: under 022 another user may read each of them (and enter each
// folder), so that her `vmdump --check` or VPF reader works on them; under
// 077 no one else may. The workspace's lock file is the one exception: it is
// made readable by its owner alone, so that no one else can hold it.
#include <gtest/gtest.h>
#include <sys/stat.h>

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

}  // namespace
