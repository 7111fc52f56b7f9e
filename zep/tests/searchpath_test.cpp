#include <filesystem>
#include <string>
#include <vector>

#include "file_fixture.hpp"
#include "vmbase/cliaids.hpp"
#include "vmbase/path.hpp"
#include "vmbase/text.hpp"
#include "zep/records.hpp"
#include "zep/registration.hpp"
#include "zep/sources.hpp"
#include "zep/strpool.hpp"

namespace zep {
namespace {

using SearchPaths = testing::FileKernel;

std::vector<std::string> list(int kind) {
  std::vector<std::string> r;
  const word* p = source.paths[kind - 1];
  for (int i = 1; i <= p[0]; ++i) {
    char buf[128];
    int n = 0;
    strget(p[i], buf, n);
    r.emplace_back(buf, static_cast<std::size_t>(n));
  }
  return r;
}

std::string found(const std::string& name, int kind) {
  char buf[128];
  SRCFND(buf, name, kind);
  return vm::CFStr(buf).str();
}

TEST_F(SearchPaths, ListsKeepExistingDirectoriesOnceAndAddBuiltInPlaces) {
  std::filesystem::create_directories(path("a"));
  std::filesystem::create_directories(path("B"));
  int st = -9;
  SRCPTH(1, "a b a missing " + path("a"), st);
  EXPECT_EQ(st, 0);
  EXPECT_EQ(list(1), (std::vector<std::string>{vm::base::lower(path("a")), vm::base::lower(path("b"))}));
  EXPECT_TRUE(cap_.contains("ZEP WARNING - Directory " + vm::base::lower(path("missing")) + " does not exist"));

  // A new list replaces the old one and gives its strings back.
  const int before = strpool_in_use();
  SRCPTH(1, "", st);
  EXPECT_TRUE(list(1).empty());
  EXPECT_EQ(strpool_in_use(), before - 2);

  // Tool and start-up lists always end with their two installation places.
  SRCPTH(3, "", st);
  EXPECT_EQ(list(3).size(), 2u);
  SRCPTH(3, "a", st);
  EXPECT_EQ(list(3).size(), 3u);
  EXPECT_EQ(list(3)[0], vm::base::lower(path("a")));
  EXPECT_EQ(list(4).size(), 2u);

  std::string many;
  for (int i = 0; i < 31; ++i) many += "a ";
  SRCPTH(1, many, st);
  EXPECT_NE(st, 0);

  EXPECT_THROW(SRCPTH(5, "", st), vm::base::ProcessExit);
  EXPECT_TRUE(cap_.contains("Invalid TYPE (SRCPTH)"));
  char buf[128];
  EXPECT_THROW(SRCFND(buf, "x", 6), vm::base::ProcessExit);
  EXPECT_TRUE(cap_.contains("Invalid type (SRCFND)"));
}

TEST_F(SearchPaths, FilesAreFoundInOrder) {
  write("here.zep", {});
  write("p1/here.zep", {});
  write("p1/both.zep", {});
  write("p1/both.eaf", {});
  write("p2/later.zep", {});
  write("p1/later.txt", {});
  write("p2/later.txt", {});
  write("p1/menu.menu", {});
  write("p1/menu.emf", {});
  write("p2/pic.icon", {});
  write("p1/bare", {});
  write("p1/Mixed.ZEP", {});
  int st = 0;
  SRCPTH(1, "p1 p2", st);
  SRCPTH(2, "p1 p2", st);
  const std::string p1 = vm::base::lower(path("p1")), p2 = vm::base::lower(path("p2"));
  struct Case {
    const char* name;
    int kind;
    std::string want;
  };
  const std::vector<Case> cases = {
      {"here", 1, vm::base::lower(path("here.zep"))},  // the current directory first
      {"both", 1, p1 + "/both.eaf"},                   // the encoded file first
      {"both.zep", 1, p1 + "/both.zep"},               // a given extension only
      {"later", 1, p2 + "/later.zep"},
      {"later.txt", 1, p1 + "/later.txt"},  // an earlier place first
      {"bare", 1, p1 + "/bare"},            // the name unchanged last
      {"mixed", 1, p1 + "/mixed.zep"},      // found without regard to case
      {"menu", 2, p1 + "/menu.emf"},
      {"pic", 5, p2 + "/pic.icon"},
      {"nothing", 1, ""},
      {"p1", 1, ""},  // a directory is no file
  };
  for (const auto& c : cases) EXPECT_EQ(found(c.name, c.kind), c.want) << c.name;
}

TEST_F(SearchPaths, ToolsAndStartUpFilesArePlainNamesInTheirPlaces) {
  vm::MESIAM("PLEXMOR");
  write("t.zep", {});
  write("tools/plexmor/t.zep", {});
  write("tools/t.zep", {});
  write("secret.zep", {});
  int st = 0;
  SRCPTH(3, "tools", st);
  SRCPTH(4, "tools", st);
  // Never from the current directory; under the program's own sub-directory.
  EXPECT_EQ(found("t", 3), vm::base::lower(path("tools/plexmor/t.zep")));
  EXPECT_EQ(found("t", 4), vm::base::lower(path("tools/t.zep")));
  for (const char* bad : {"../secret", "../../t", "/etc/passwd", "..", "plexmor/t"}) {
    EXPECT_EQ(found(bad, 3), "") << bad;
    EXPECT_EQ(found(bad, 4), "") << bad;
  }
  // Station files likewise: a missing one fails without a message.
  cap_.clear();
  SRCSTA("../secret", "", st);
  EXPECT_EQ(st, -1);
  SRCSTA("nostation", "", st);
  EXPECT_EQ(st, -1);
  EXPECT_EQ(text(), "");
}

// The tool listing: the macro files of each tool directory's sub-directory
// of the program, encoded ones too, sorted, four to a line of the report.
TEST_F(SearchPaths, ToolListingNamesTheMacroFilesOfEachToolDirectory) {
  vm::MESIAM("PLEXMOR");
  write("tools/plexmor/b.zep", {});
  write("tools/plexmor/a.eaf", {});
  write("tools/plexmor/cut.zep", {});
  write("tools/plexmor/notes.txt", {});
  int st = 0;
  SRCPTH(3, "tools", st);
  std::vector<std::string> lines;
  const auto previous = vm::base::set_report_sink([&lines](std::string_view line) {
    lines.emplace_back(vm::base::trim_end(line));
    return 0;
  });
  ZEPLAT(" ", 0);
  ASSERT_GE(lines.size(), 3u);
  EXPECT_EQ(lines[0], "");
  EXPECT_EQ(lines[1], "ATOOL directory " + vm::base::lower(path("tools/plexmor")));
  EXPECT_EQ(lines[2].substr(0, 20), std::string(14, ' ') + "a.eaf ");
  EXPECT_NE(lines[2].find("b.zep"), std::string::npos);
  EXPECT_NE(lines[2].find("cut.zep"), std::string::npos);
  EXPECT_EQ(lines[2].find("notes"), std::string::npos);
  // With a prefix only the names that begin with it.
  lines.clear();
  ZEPLAT("cu", 2);
  ASSERT_GE(lines.size(), 3u);
  EXPECT_NE(lines[2].find("cut.zep"), std::string::npos);
  EXPECT_EQ(lines[2].find("b.zep"), std::string::npos);
  vm::base::set_report_sink(previous);
}

TEST_F(SearchPaths, WatchFilesBecomeTheCurrentSource) {
  write("w.wat", {"recorded"});
  int st = 0;
  SRCWAT("w.wat", st);
  ASSERT_EQ(st, 0);
  EXPECT_EQ(source.filtyp, 3);
  EXPECT_EQ(source.depth, 2);
  EXPECT_EQ(thread.type[thread.current - 1], 3);
  std::string line;
  src_read_file_line(line, st);
  EXPECT_EQ(line, "recorded");
  SRCRTN();
  EXPECT_EQ(source.filtyp, 1);
  SRCWAT("none.wat", st);
  EXPECT_EQ(st, -1);
  EXPECT_EQ(source.depth, 1);
}

}  // namespace
}  // namespace zep
