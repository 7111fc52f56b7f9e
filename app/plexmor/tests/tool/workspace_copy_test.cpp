// A workspace copied or moved as a directory: its coverages export as
// those of the workspace they were imported into.
#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <string>

#include "import_fixture.hpp"
#include "testkit/files.hpp"
#include "testkit/temp_dir.hpp"

namespace {

namespace fs = std::filesystem;

const fs::path kHydro = fs::path(VOK_SHARED_DIR) / "data/vpf/vm2alv2/texash/hydro/f/j/hb/1500";

// Every file under `root` by its path below it, with its bytes (the
// database header table holds the day it was made: only its name counts).
std::map<std::string, std::string> tree(const fs::path& root) {
  std::map<std::string, std::string> out;
  for (const auto& e : fs::recursive_directory_iterator(root))
    if (e.is_regular_file())
      out[fs::relative(e.path(), root).string()] = e.path().filename() == "dht" ? "" : testkit::slurp(e.path());
  return out;
}

}  // namespace

TEST(WorkspaceCopy, ACopiedOrMovedWorkspaceExportsAsTheOriginal) {
  if (!fs::is_directory(kHydro)) GTEST_SKIP() << "no VPF test coverage at " << kHydro;
  testkit::TempDir dir{"plx-wscopy-"};
  fs::create_directories(dir / "ws");
  testkit::spit(dir / "imp.ccf", "IMPORT\nTIN IGNORE\nEND\n");
  const std::string imported =
      importtest::vokrun(dir, {"VPFIMPORT", "COVER", kHydro.string(), "ws/hydro", dir / "imp.ccf", "0"});
  ASSERT_EQ(importtest::last_line(imported), "status: AOK\n") << imported;
  fs::copy(dir / "ws", dir / "copied", fs::copy_options::recursive);
  const std::string original =
      importtest::vokrun(dir, {"VPFEXPORT", "COVER", "ws/hydro", "db/lib/hydro", "", "", "0", "0"});
  ASSERT_EQ(importtest::last_line(original), "status: AOK\n") << original;
  const auto expected = tree(dir / "db");
  fs::rename(dir / "db", dir / "db.original");
  // The original moved away (its old place empty), and the copy.
  fs::rename(dir / "ws", dir / "moved");
  for (const char* ws : {"moved", "copied"}) {
    SCOPED_TRACE(ws);
    const std::string out =
        importtest::vokrun(dir, {"VPFEXPORT", "COVER", std::string(ws) + "/hydro", "db/lib/hydro", "", "", "0", "0"});
    EXPECT_EQ(importtest::last_line(out), "status: AOK\n") << out;
    EXPECT_EQ(out.find("Bad external data path"), std::string::npos) << out;
    EXPECT_TRUE(tree(dir / "db") == expected) << "the export differs from the original's";
    fs::remove_all(dir / "db");
  }
}
