// "vokdev map run" scripts setting a library from the installation's
// catalog, scanning its tiles and combining key lists.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <sstream>
#include <string>
#include <vector>

#include "testkit/files.hpp"
#include "testkit/programs.hpp"
#include "testkit/run_program.hpp"
#include "testkit/temp_dir.hpp"
#include "vmfix/vmfix.hpp"

namespace {

const std::string kVokdev = testkit::vokdev();

std::string library(const std::string& root) {
  return R"(workspace maplibs
table maplibs!LIBRARIES
  item NAME C 32 32 -1
  item LOCATION C 128 128 -1
  rec NAME="LIB1" LOCATION=")" +
         root + R"(/lib1"
workspace lib1
coverage lib1/index precision=single
  bnd 0 0 3 1
  table pat
    item ROADS C 1 1 -1
    item LOCATION C 128 128 -1
    rec ROADS="P" LOCATION="outside"
    rec ROADS="P" LOCATION="t1"
    rec ROADS="N" LOCATION="t2"
    rec ROADS="P" LOCATION=""
    rec ROADS="P" LOCATION="t4"
table lib1!LAYERS
  item NAME C 16 16 -1
  item COVERAGE C 32 32 -1
  rec NAME="ROADS" COVERAGE="roads"
coverage lib1/roads precision=single
  label 1 poly=0 : 1 1 0 0 0 0
  label 2 poly=0 : 2 1 0 0 0 0
  table pat
    item CODE I 4 4 -1
    rec CODE=0
    rec CODE=0
)";
}

// The library with the roads of tiles t1 (CODE 5 and 6) and t4 (CODE 6).
std::string tiled_library(const std::string& root) {
  return library(root) + R"(workspace lib1/t1
coverage lib1/t1/roads precision=single
  label 1 poly=0 : 1 1 0 0 0 0
  label 2 poly=0 : 2 1 0 0 0 0
  table pat
    item CODE I 4 4 -1
    rec CODE=5
    rec CODE=6
workspace lib1/t4
coverage lib1/t4/roads precision=single
  label 1 poly=0 : 1 1 0 0 0 0
  table pat
    item CODE I 4 4 -1
    rec CODE=6
)";
}

std::vector<std::string> lines_starting(const std::string& out, const std::string& name) {
  std::vector<std::string> got;
  std::istringstream in(out);
  for (std::string l; std::getline(in, l);)
    if (l.rfind(name + " ", 0) == 0) got.push_back(l);
  return got;
}

}  // namespace

TEST(MapRunLibraries, CatalogLibraryScanAndKeyLists) {
  vmfix::TempWorkspace w;
  ASSERT_TRUE(w.ok()) << w.error();
  std::string err;
  ASSERT_TRUE(vmfix::build(library(w.path().string()), w.path(), err)) << err;
  testkit::spit(w / "script.txt", R"(LIBINI
liballC "lib1"
LIBPRS ".roads" 1
libstaC "LIB1.ROADS"
libnxtC 0 0
libnxtC 0 0
libnxtC 0 0
LIBEND
KEYLIST_Create
KEYLIST_Create
KEYLIST_AddKey 0 4
KEYLIST_AddKey 0 2
KEYLIST_AddKey 1 2
KEYLIST_AddKey 1 3
KEYLIST_Union 0 1
KEYLIST_Keys 2
LIBFIN
)");
  const testkit::Outcome r = testkit::run_shell("cd " + w.path().string() + " && VOKHOME=" + w.path().string() + " " +
                                                kVokdev + " map run script.txt 2>&1");
  ASSERT_EQ(r.code, 0) << r.out;
  const auto all = lines_starting(r.out, "liballC");
  ASSERT_EQ(all.size(), 1u) << r.out;
  EXPECT_NE(all[0].find(" 0"), std::string::npos) << all[0];
  const auto prs = lines_starting(r.out, "LIBPRS");
  ASSERT_EQ(prs.size(), 1u) << r.out;
  EXPECT_NE(prs[0].find("\"LIB1\" \"ROADS\" 0"), std::string::npos) << prs[0];
  const auto next = lines_starting(r.out, "libnxtC");
  ASSERT_EQ(next.size(), 3u) << r.out;
  EXPECT_NE(next[0].find("/lib1/t1/roads\" 0"), std::string::npos) << next[0];
  EXPECT_NE(next[1].find("/lib1/t4/roads\" 0"), std::string::npos) << next[1];
  EXPECT_NE(next[2].find("\"\" 1"), std::string::npos) << next[2];
  const auto keys = lines_starting(r.out, "KEYLIST_Keys");
  ASSERT_EQ(keys.size(), 1u) << r.out;
  EXPECT_NE(keys[0].find(" 0 [2 3 4]"), std::string::npos) << keys[0];
}

// A layer scan of the library delivers the tile scan's names; a
// feature-id scan of a coverage without a selection walks its features.
TEST(MapRunLibraries, LayerAndFeatureIdScans) {
  vmfix::TempWorkspace w;
  ASSERT_TRUE(w.ok()) << w.error();
  std::string err;
  ASSERT_TRUE(vmfix::build(library(w.path().string()), w.path(), err)) << err;
  testkit::spit(w / "script.txt", R"(lsliniC
liballC "lib1"
lslsta1C "LIB1.ROADS" 1 ""
lslnxtC
lslnxtC
lslnxtC
lslendC
lslfidstaC "lib1/roads" 1 "" 0 1
lslfidnxtC 1
lslfidnxtC 1
lslfidnxtC 1
lslfidendC 1
lslfinC
)");
  const testkit::Outcome r = testkit::run_shell("cd " + w.path().string() + " && VOKHOME=" + w.path().string() + " " +
                                                kVokdev + " map run script.txt 2>&1");
  ASSERT_EQ(r.code, 0) << r.out;
  const auto start = lines_starting(r.out, "lslsta1C");
  ASSERT_EQ(start.size(), 1u) << r.out;
  EXPECT_NE(start[0].find(" 0"), std::string::npos) << start[0];
  const auto next = lines_starting(r.out, "lslnxtC");
  ASSERT_EQ(next.size(), 3u) << r.out;
  EXPECT_NE(next[0].find("/lib1/t1/roads\" 0"), std::string::npos) << next[0];
  EXPECT_NE(next[1].find("/lib1/t4/roads\" 0"), std::string::npos) << next[1];
  EXPECT_NE(next[2].find("\"\" 1"), std::string::npos) << next[2];
  const auto fids = lines_starting(r.out, "lslfidnxtC");
  ASSERT_EQ(fids.size(), 3u) << r.out;
  EXPECT_NE(fids[0].find(" 1 1 1 \"lib1/roads\" 0"), std::string::npos) << fids[0];
  EXPECT_NE(fids[1].find(" 2 2 0 \"lib1/roads\" 0"), std::string::npos) << fids[1];
  EXPECT_NE(fids[2].find(" 0 0 0 \"\" 100"), std::string::npos) << fids[2];
}

// A selection over the layer's tiles with a group-by rule, counted and
// kept in a layer selection file.
TEST(MapRunLibraries, LayerSelectionAndGroupBy) {
  vmfix::TempWorkspace w;
  ASSERT_TRUE(w.ok()) << w.error();
  std::string err;
  ASSERT_TRUE(vmfix::build(tiled_library(w.path().string()), w.path(), err)) << err;
  testkit::spit(w / "script.txt", R"(lsliniC
liballC "lib1"
LEQSEL "LIB1.ROADS" 1 "" 2 "CODE = 6"
lslselcntC "LIB1.ROADS" 1 ""
GBYADD "LIB1.ROADS" 1 "" "CODE" 0
gbygetC 1 "" 0 ""
lslselwtfC "roads.sel" 1 "LIB1.ROADS" 1 "" 0
lslselrdfC "roads.sel" 0
lslselcntC "LIB1.ROADS" 1 ""
lslfinC
)");
  const testkit::Outcome r = testkit::run_shell("cd " + w.path().string() + " && VOKHOME=" + w.path().string() + " " +
                                                kVokdev + " map run script.txt 2>&1");
  ASSERT_EQ(r.code, 0) << r.out;
  const auto eq = lines_starting(r.out, "LEQSEL");
  ASSERT_EQ(eq.size(), 1u) << r.out;
  EXPECT_NE(eq[0].find(" 0"), std::string::npos) << eq[0];
  const auto counts = lines_starting(r.out, "lslselcntC");
  ASSERT_EQ(counts.size(), 2u) << r.out;
  for (const auto& l : counts) EXPECT_NE(l.find(" 2 -1 1"), std::string::npos) << l;
  const auto rule = lines_starting(r.out, "gbygetC");
  ASSERT_EQ(rule.size(), 1u) << r.out;
  EXPECT_NE(rule[0].find("\".LIB1.ROADS\" 1 \"CODE\" 0"), std::string::npos) << rule[0];
}

// The selected features of the layer drawn and listed tile by tile, every
// drawer and lister call shown; a group listing; grouped text.
TEST(MapRunLibraries, LayerDrawingListingAndGroupedText) {
  vmfix::TempWorkspace w;
  ASSERT_TRUE(w.ok()) << w.error();
  std::string err;
  ASSERT_TRUE(vmfix::build(tiled_library(w.path().string()), w.path(), err)) << err;
  const std::string t1 = w / "lib1/t1/roads";
  testkit::spit(w / "script.txt", R"(lsliniC
liballC "lib1"
LDWPNT "LIB1.ROADS" 1
LEQSEL "LIB1.ROADS" 1 "" 2 "CODE = 6"
LLISTI "LIB1.ROADS" 1 "" "CODE" 1 0
gbyaddC "LIB1.ROADS" 1 "" "CODE" 0
GBYLST "LIB1.ROADS" 1 "" ")" + t1 + R"(" "CODE" 1 0 [1]
gbyaddC ")" + t1 + R"(" 1 "" "CODE" 0
GBYTXT ")" + t1 + R"(" 1 ""
GBYTXA ")" + t1 + R"("
GBYTXS 1 2 3 "first"
GBYTXS 1 4 5 "again"
GBYTXQ 2
GBYTXD 2
GBYTXQ 2
APSLST 0
lslfinC
)");
  const testkit::Outcome r = testkit::run_shell("cd " + w.path().string() + " && VOKHOME=" + w.path().string() + " " +
                                                kVokdev + " map run script.txt 2>&1");
  ASSERT_EQ(r.code, 0) << r.out;
  const auto drawn = lines_starting(r.out, "CALL FDWPNT");
  ASSERT_EQ(drawn.size(), 6u) << r.out;  // LDWPNT, then GBYLST's two passes
  EXPECT_NE(drawn[0].find("/lib1/t1/roads 1"), std::string::npos) << drawn[0];
  EXPECT_NE(drawn[1].find("/lib1/t4/roads 1"), std::string::npos) << drawn[1];
  const auto listed = lines_starting(r.out, "CALL ILISTI");
  ASSERT_EQ(listed.size(), 4u) << r.out;
  EXPECT_NE(listed[0].find("/lib1/t1/roads 1  CODE 1 0 : 2"), std::string::npos) << listed[0];
  EXPECT_NE(listed[1].find("/lib1/t4/roads 1  CODE 1 0 : 1"), std::string::npos) << listed[1];
  // Feature 1 of t1 (CODE 5): its group alone.
  EXPECT_NE(listed[2].find("/lib1/t1/roads 1  CODE 1 0 : 1"), std::string::npos) << listed[2];
  EXPECT_NE(listed[3].find("/lib1/t4/roads 1  CODE 1 0 :"), std::string::npos) << listed[3];
  EXPECT_EQ(listed[3].back(), ':') << listed[3];
  const auto text = lines_starting(r.out, "GBYTXS");
  ASSERT_EQ(text.size(), 2u) << r.out;
  for (const auto& l : text) EXPECT_NE(l.find(" 0"), std::string::npos) << l;
  const auto q = lines_starting(r.out, "GBYTXQ");
  ASSERT_EQ(q.size(), 2u) << r.out;
  EXPECT_NE(q[0].find(" 1"), std::string::npos) << q[0];
  EXPECT_NE(q[1].find(" 0"), std::string::npos) << q[1];
}

// However a run ends, it leaves none of its scratch files in the run
// directory: neither the temporary selection file nor the one a selection
// file was read into, nor the grouped text's file and index, though the
// script ends neither the selections nor the library scans.
TEST(MapRunLibraries, NoScratchFileOutlivesTheRun) {
  vmfix::TempWorkspace w;
  ASSERT_TRUE(w.ok()) << w.error();
  std::string err;
  ASSERT_TRUE(vmfix::build(tiled_library(w.path().string()), w.path(), err)) << err;
  const std::string t1 = w / "lib1/t1/roads";
  const std::string body = R"(lsliniC
liballC "lib1"
LEQSEL "LIB1.ROADS" 1 "" 2 "CODE = 6"
lslselwtfC "roads.sel" 1 "LIB1.ROADS" 1 "" 0
SELSEL ")" + t1 + R"(" 1 " " 2 "CODE = 5"
SELWTF "saved.sel"
SELRDF "saved.sel" 1
gbyaddC ")" + t1 + R"(" 1 "" "CODE" 0
GBYTXT ")" + t1 + R"(" 1 ""
GBYTXA ")" + t1 + R"("
GBYTXS 1 2 3 "first"
)";
  const struct {
    const char* end;
    std::string tail;
    bool fatal;
  } cases[] = {
      {"a normal end", "", false},
      // A feature-id scan of a mode that does not exist.
      {"a fatal end", "lslfidstaC \"LIB1.ROADS\" 1 \"\" 0 9\n", true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.end);
    testkit::TempDir runs;
    testkit::spit(w / "script.txt", body + c.tail);
    const testkit::Outcome r =
        testkit::run_shell("cd " + w.path().string() + " && TMPDIR=" + runs.path() + " VOKHOME=" + w.path().string() +
                           " " + kVokdev + " map run script.txt 2>&1");
    if (c.fatal) {
      EXPECT_NE(r.code, 0) << r.out;
      EXPECT_NE(r.out.find("Invalid option code: 9."), std::string::npos) << r.out;
    } else {
      ASSERT_EQ(r.code, 0) << r.out;
      const auto text = lines_starting(r.out, "GBYTXS");
      ASSERT_EQ(text.size(), 1u) << r.out;
      EXPECT_NE(text[0].find(" 0"), std::string::npos) << text[0];
    }
    // The run directory was used, and is empty again.
    const std::filesystem::path dir = runs / ("vok-" + std::to_string(::geteuid()));
    ASSERT_TRUE(std::filesystem::is_directory(dir)) << r.out;
    std::vector<std::string> left;
    for (const auto& e : std::filesystem::directory_iterator(dir)) left.push_back(e.path().filename().string());
    EXPECT_TRUE(left.empty()) << left.front() << " of " << left.size() << " is left\n" << r.out;
  }
}
