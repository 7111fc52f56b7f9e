// A coverage import asked to end (SIGTERM, SIGINT) while it runs: it ends
// in error and takes back what it made, and the programs it started end
// with it.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "import_fixture.hpp"
#include "testkit/process_tree.hpp"
#include "testkit/files.hpp"
#include "testkit/programs.hpp"
#include "testkit/run_program.hpp"
#include "testkit/temp_dir.hpp"

namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

const fs::path kLibrary = fs::path(VOK_SHARED_DIR) / "data/vpf/vm2alv2/texash";
const fs::path kHydro = kLibrary / "hydro/f/j/hb/1500";

std::string vmdump(const fs::path& dir, const char* option = "") {
  return testkit::run_shell("cd '" + dir.string() + "' && '" + testkit::built("vmdump") + "' ws " + option + " 2>&1")
      .out;
}

int lines_in(const std::string& text) {
  int n = 0;
  for (const char c : text) n += c == '\n' ? 1 : 0;
  return n;
}

// The number of the first line of `log` that starts with `prefix` (from 1),
// or 0.
int line_of(const std::string& log, const std::string& prefix) {
  int n = 1;
  for (std::size_t at = 0; at < log.size(); ++n) {
    const std::size_t end = log.find('\n', at);
    if (log.compare(at, prefix.size(), prefix) == 0) return n;
    if (end == std::string::npos) break;
    at = end + 1;
  }
  return 0;
}

using importtest::ended;

void copy_tree(const fs::path& from, const fs::path& to) {
  fs::copy(from, to, fs::copy_options::recursive | fs::copy_options::copy_symlinks);
}

}  // namespace

// The import asked to end right after its n-th report (20 moments from its
// reading of the conversion control file to its last spatial index), by a
// SIGTERM to vokrun (which passes it on), a SIGTERM to the converter or a
// SIGINT to it: the run ends with status ERROR and says the import was
// interrupted; the workspace is byte for byte as before and consistent; no
// temporary folder or file of the run stays; no program of the run goes on
// (the topology programs it waited for end with it); the same import run
// again ends well and makes what an import never interrupted makes.
TEST(ImportSignals, AnImportAskedToEndAtAnyMomentEndsInErrorAndLeavesTheWorkspaceAsBefore) {
  if (!fs::is_directory(kLibrary)) GTEST_SKIP() << "no VPF test library at " << kLibrary;
  // The workspace before: one coverage in it already.
  testkit::TempDir base{"plx-sig-base-"};
  const std::string libref = importtest::workspace_with_libref(base, kLibrary);
  ASSERT_EQ(importtest::last_line(libref), "status: AOK\n") << libref;
  const auto before = tooltest::tree(base / "ws");
  const std::vector<std::string> words{"plexmor", "VPFIMPORT", "COVER", kHydro.string(), "ws/hydro", "imp.ccf", "0"};

  // A whole run on a copy: what it reports, makes and leaves in its
  // temporary folder.
  testkit::TempDir ref{"plx-sig-ref-"};
  fs::remove(ref.path());
  copy_tree(base.path(), ref.path());
  fs::create_directories(ref / "tmp");
  {
    const pid_t p = testkit::start_vokrun(ref.path(), words, ref / "run.log", ref / "tmp");
    int st = 0;
    ASSERT_GT(p, 0);
    ::waitpid(p, &st, 0);
  }
  const std::string whole = testkit::slurp(ref / "run.log");
  ASSERT_EQ(importtest::last_line(whole), "status: AOK\n") << whole;
  const std::string expected = vmdump(ref.path());
  const auto tmp_after = tooltest::tree(ref / "tmp");
  // The reports of the import before it names what it made: from its first
  // up to the one before the last spatial index.
  const int first = line_of(whole, " Reading Conversion Control File");
  const int last = line_of(whole, " Creating polygon spatial index") - 1;
  ASSERT_GT(first, 0) << whole;
  ASSERT_GT(last, first + 20) << whole;

  enum class Target { vokrun, converter };
  struct Moment {
    int report;  // asked to end once the log holds this many lines
    int signal;
    Target to;
  };
  std::vector<Moment> moments;
  // Most requests come as a user's kill of the run; some reach the
  // converter itself.
  const std::pair<int, Target> ways[] = {{SIGTERM, Target::vokrun},
                                         {SIGTERM, Target::vokrun},
                                         {SIGTERM, Target::vokrun},
                                         {SIGTERM, Target::converter},
                                         {SIGINT, Target::converter}};
  for (int k = 0; k < 20; ++k) {
    const auto& [signal, to] = ways[k % 5];
    moments.push_back({first + (last - first) * k / 19, signal, to});
  }

  int late = 0;
  for (const Moment& m : moments) {
    SCOPED_TRACE(std::string(m.signal == SIGTERM ? "SIGTERM" : "SIGINT") + " to " +
                 (m.to == Target::vokrun ? "vokrun" : "the converter") + " after report " + std::to_string(m.report));
    testkit::TempDir dir{"plx-sig-"};
    fs::remove(dir.path());
    copy_tree(base.path(), dir.path());
    fs::create_directories(dir / "tmp");
    const pid_t p = testkit::start_vokrun(dir.path(), words, dir / "killed.log", dir / "tmp");
    ASSERT_GT(p, 0);
    // Waits for the report (the log is written as the import goes).
    const auto deadline = Clock::now() + std::chrono::seconds(60);
    while (lines_in(testkit::slurp(dir / "killed.log")) < m.report && !ended(p) && Clock::now() < deadline)
      ::usleep(100);
    const std::vector<pid_t> run = testkit::descendants(p);
    ASSERT_FALSE(run.empty()) << "the converter had ended: " << testkit::slurp(dir / "killed.log");
    importtest::signal_run(p, m.to == Target::vokrun ? p : run.front(), m.signal, run);
    const std::string out = testkit::slurp(dir / "killed.log");
    // On a loaded machine a request sent just before the import's last
    // step may reach it once it has finished: then it ended well, whole.
    if (importtest::last_line(out) == "status: AOK\n" && m.report >= first + (last - first) * 3 / 4) {
      ++late;
      EXPECT_EQ(vmdump(dir.path()), expected) << out;
      continue;
    }
    EXPECT_EQ(importtest::last_line(out), "status: ERROR\n") << out;
    EXPECT_NE(out.find(" Import interrupted: what it made is taken back."), std::string::npos) << out;
    EXPECT_TRUE(tooltest::tree(dir / "ws") == before) << out;
    EXPECT_EQ(vmdump(dir.path(), "--check"), "consistent\n");
    EXPECT_TRUE(tooltest::tree(dir / "tmp") == tmp_after) << "the run left temporary files";

    const std::string again =
        importtest::vokrun(dir, {"VPFIMPORT", "COVER", kHydro.string(), "ws/hydro", "imp.ccf", "0"});
    EXPECT_EQ(importtest::last_line(again), "status: AOK\n") << again;
    EXPECT_EQ(vmdump(dir.path()), expected);
  }
  EXPECT_LE(late, 3) << "most requests reach the import while it runs";
}
