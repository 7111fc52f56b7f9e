// Imports of different coverages into one workspace at the same time: each
// ends well and the workspace ends as the same imports made one after the
// other leave it, consistent, every coverage whole.
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "import_fixture.hpp"
#include "testkit/process_tree.hpp"
#include "testkit/files.hpp"
#include "testkit/programs.hpp"
#include "testkit/temp_dir.hpp"

namespace {

namespace fs = std::filesystem;

const fs::path kLibrary = fs::path(VOK_SHARED_DIR) / "data/vpf/vm2alv2/texash";
const char* const kTile = "f/j/hb/1500";

// Sixteen imports of the library's coverages: the VPF path and the new
// coverage. Those whose feature classes make tables named for the class in
// the workspace (join tables) come once, the others twice.
std::vector<std::pair<std::string, std::string>> sixteen_imports() {
  std::vector<std::pair<std::string, std::string>> out;
  for (const char* c : {"bnd", "elev", "hydro", "phys", "trans", "veg"})
    for (const char* k : {"a", "b"}) out.emplace_back((kLibrary / c / kTile).string(), std::string(c) + k);
  for (const char* c : {"ind", "pop", "util"}) out.emplace_back((kLibrary / c / kTile).string(), c);
  out.emplace_back((kLibrary / "libref").string(), "libref");
  return out;
}

// Starts vokrun importing `vpf` into ws/`cover` of `dir` (with dir's
// imp.ccf), its output to dir's log.`cover`. The process, or -1.
pid_t start_import(const fs::path& dir, const std::string& vpf, const std::string& cover) {
  return testkit::start_vokrun(dir,
                               {"plexmor", "VPFIMPORT", "COVER", vpf, "ws/" + cover, (dir / "imp.ccf").string(), "0"},
                               dir / ("log." + cover));
}

std::string vmdump(const fs::path& dir, const char* option = "") {
  return testkit::run_shell("cd '" + dir.string() + "' && '" + testkit::built("vmdump") + "' ws " + option + " 2>&1")
      .out;
}

void make_workspace(const fs::path& dir) {
  fs::create_directories(dir / "ws");
  testkit::spit(dir / "imp.ccf", "IMPORT\nTIN IGNORE\nEND\n");
}

}  // namespace

TEST(ParallelImport, SixteenImportsIntoOneWorkspaceAtOnceEachEndWhole) {
  if (!fs::is_directory(kLibrary)) GTEST_SKIP() << "no VPF test library at " << kLibrary;
  const auto imports = sixteen_imports();
  // The same imports one after the other.
  testkit::TempDir ref{"plx-par-ref-"};
  make_workspace(ref.path());
  for (const auto& [vpf, cover] : imports) {
    const std::string out = importtest::vokrun(ref, {"VPFIMPORT", "COVER", vpf, "ws/" + cover, ref / "imp.ccf", "0"});
    ASSERT_EQ(importtest::last_line(out), "status: AOK\n") << cover << ": " << out;
  }
  const std::string expected = vmdump(ref.path());
  ASSERT_NE(expected.find("coverage ws/libref "), std::string::npos) << expected.substr(0, 2000);
  for (int round = 1; round <= 3; ++round) {
    SCOPED_TRACE("round " + std::to_string(round));
    testkit::TempDir dir{"plx-par-"};
    make_workspace(dir.path());
    std::vector<pid_t> running;
    for (const auto& [vpf, cover] : imports) running.push_back(start_import(dir.path(), vpf, cover));
    for (std::size_t i = 0; i < running.size(); ++i) {
      const std::string& cover = imports[i].second;
      ASSERT_GT(running[i], 0) << cover;
      int status = 0;
      ASSERT_EQ(::waitpid(running[i], &status, 0), running[i]);
      const std::string log = testkit::slurp(dir / ("log." + cover));
      EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << cover << ": " << log;
      EXPECT_EQ(importtest::last_line(log), "status: AOK\n") << cover << ": " << log;
    }
    const std::string check = vmdump(dir.path(), "--check");
    EXPECT_NE(check.find("consistent"), std::string::npos) << check;
    // Every coverage whole: the workspace reads exactly as the reference.
    const std::string got = vmdump(dir.path());
    EXPECT_TRUE(got == expected) << "the workspace differs from the imports made one after the other (" << got.size()
                                 << " bytes against " << expected.size() << ")";
  }
}
