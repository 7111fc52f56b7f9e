#include "voklib/map_libraries.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "library_fixture.hpp"
#include "vmbase/msg.hpp"
#include "vmfeat/mero.hpp"
#include "voklib/dataset_names.hpp"
#include "voklib/library_access.hpp"

namespace {

using vm::base::testing::ExitTrap;
using vm::base::testing::MessageCapture;
using voktest::Home;

// Coverages of every mix of feature classes in the library "lib", its layer
// table, and the installation's catalog naming it.
constexpr const char* kLibrary = R"(
workspace maplibs
table maplibs!LIBRARIES
  item NAME C 32 32 -1
  item LOCATION C 128 128 -1
  rec NAME="OTHER" LOCATION="/nowhere"
  rec NAME="ROADS" LOCATION="@LIB@"
workspace lib
coverage lib/pts precision=single
  label 1 poly=0 : 1 1 0 0 0 0
  table pat
coverage lib/lines precision=single
  arc 1 from=1 to=2 left=0 right=0 : 0 0, 1 1
  table aat
coverage lib/ptlines precision=single
  label 1 poly=0 : 1 1 0 0 0 0
  arc 1 from=1 to=2 left=0 right=0 : 0 0, 1 1
  table pat
  table aat
coverage lib/polys precision=single
  pal box=0,0,1,1 : 1 1 0
  table pat
coverage lib/ptpolys precision=single
  label 1 poly=1 : 1 1 0 0 0 0
  pal box=0,0,1,1 : 1 1 0
  table pat
coverage lib/linepolys precision=single
  arc 1 from=1 to=2 left=0 right=0 : 0 0, 1 1
  pal box=0,0,1,1 : 1 1 0
  table aat
  table pat
coverage lib/all precision=single
  label 1 poly=1 : 1 1 0 0 0 0
  arc 1 from=1 to=2 left=0 right=0 : 0 0, 1 1
  pal box=0,0,1,1 : 1 1 0
  table pat
  table aat
coverage lib/empty precision=single
table lib!LAYERS
  item NAME C 16 16 -1
  item COVERAGE C 32 32 -1
  rec NAME="Points" COVERAGE="pts"
  rec NAME="lines" COVERAGE="lines"
  rec NAME="PTLINES" COVERAGE="ptlines"
  rec NAME="POLYS" COVERAGE="polys"
  rec NAME="PTPOLYS" COVERAGE="ptpolys"
  rec NAME="LINEPOLYS" COVERAGE="linepolys"
  rec NAME="ALL" COVERAGE="all"
  rec NAME="EMPTY" COVERAGE="empty"
  rec NAME="ALL" COVERAGE="empty"
  rec NAME="ESCAPE" COVERAGE="../lib/pts"
)";

std::string library_description(const std::string& libdir) {
  std::string d = kLibrary;
  d.replace(d.find("@LIB@"), 5, libdir);
  return d;
}

// Built once for the suite: the coverages take a while to write.
class MapLibrary : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    shared = new Home;
    std::string err;
    built = shared->ok() && vmfix::build(library_description(*shared / "lib"), shared->path(), err);
  }
  static void TearDownTestSuite() {
    delete shared;
    shared = nullptr;
  }
  void SetUp() override { ASSERT_TRUE(built); }
  static inline Home* shared = nullptr;
  static inline bool built = false;
  const Home& home = *shared;
};

TEST_F(MapLibrary, CatalogLookupInEitherCase) {
  char loc[128];
  int st = 9;
  vok::LDREAD("roads", loc, st);
  EXPECT_EQ(st, 0);
  EXPECT_EQ(vm::FStr(loc).str(), home / "lib");
  vok::LDREAD("STREETS", loc, st);
  EXPECT_EQ(st, -2);
  int exists = 0;
  vok::LDEXIS("Roads", exists);
  EXPECT_EQ(exists, 1);
}

TEST(MapLibraryCatalog, MissingCatalogIsReported) {
  Home home;
  MessageCapture cap;
  char loc[128];
  int st = 0;
  vok::LDREAD("roads", loc, st);
  EXPECT_EQ(st, -1);
  EXPECT_TRUE(cap.contains("LIBRARIES"));
}

TEST_F(MapLibrary, ScanGivesFeatureClassCodes) {
  const std::pair<const char*, int> cases[] = {{"points", 3},  {"LINES", 2},     {"ptlines", 5}, {"polys", 1},
                                               {"ptpolys", 5}, {"linepolys", 4}, {"empty", 0}};
  const std::string lib = home / "lib";
  for (const auto& [layer, code] : cases) {
    const vm::CFStr names[1] = {vm::CFStr(std::string_view(layer))};
    int st = 9;
    vok::MLLSTA(lib, names, st);
    ASSERT_EQ(st, 0);
    char name[16], cov[32];
    int c = -1;
    vok::MLLNXT(name, cov, c, st);
    EXPECT_EQ(st, 0) << layer;
    EXPECT_EQ(c, code) << layer;
    vok::MLLEND();
  }
  // ALL is listed twice; after the last match the scan answers 1, again and again.
  const vm::CFStr all[1] = {"ALL"};
  int st = 0, c = 0;
  char name[16], cov[32];
  vok::MLLSTA(lib, all, st);
  vok::MLLNXT(name, cov, c, st);
  EXPECT_EQ(vm::FStr(cov).str() + " " + std::to_string(c), "all 8");
  vok::MLLNXT(name, cov, c, st);
  EXPECT_EQ(vm::FStr(cov).str() + " " + std::to_string(st), "empty 0");
  vok::MLLNXT(name, cov, c, st);
  EXPECT_EQ(st, 1);
  vok::MLLNXT(name, cov, c, st);
  EXPECT_EQ(st, 1);
  vok::MLLEND();
  // A coverage name that leaves the library is refused.
  MessageCapture cap;
  const vm::CFStr escape[1] = {"ESCAPE"};
  vok::MLLSTA(lib, escape, st);
  vok::MLLNXT(name, cov, c, st);
  EXPECT_EQ(st, 1);
  vok::MLLEND();
  EXPECT_TRUE(cap.contains("refused: not a plain name"));
  vok::MLLSTA(home / "nolib", all, st);
  EXPECT_EQ(st, -1);
}

TEST_F(MapLibrary, MoreThan500NamesAreCut) {
  MessageCapture cap;
  std::vector<std::string> store(501, "X");
  store[500] = "POINTS";  // the 501st name takes no part
  std::vector<vm::CFStr> names(store.begin(), store.end());
  int st = 0;
  vok::MLLSTA(home / "lib", names, st);
  EXPECT_EQ(st, 0);
  EXPECT_EQ(vok::mllcom.count, 500);
  EXPECT_TRUE(cap.contains("501 layers exceeds the allowed maximum of 500"));
  EXPECT_TRUE(cap.contains("Only the first 500 will be processed"));
  char name[16], cov[32];
  int c = 0;
  vok::MLLNXT(name, cov, c, st);
  EXPECT_EQ(st, 1);
  vok::MLLEND();
}

TEST_F(MapLibrary, IllegalTableCodeIsFatal) {
  ExitTrap trap;
  MessageCapture cap;
  int ch = 0, n = 0, d = 0, st = 0;
  EXPECT_THROW(vok::MLOPEN(home / "lib", 3, ch, n, d, st), vm::base::ProcessExit);
  EXPECT_TRUE(cap.contains("Illegal code"));
  vok::MLOPEN(home / "lib", 2, ch, n, d, st);
  EXPECT_EQ(st, 0);
  EXPECT_EQ(n, 10);
  vm::MERCLS(ch);
}

TEST_F(MapLibrary, LayerReferencesOfLibrariesSetForTheRun) {
  auto& slots = vok::library_slots();
  slots[4] = vok::LibrarySlot{"", "ROADS", home / "lib"};
  int slot = 0, st = 0;
  char db[32], lib[32], layer[32];
  MessageCapture cap;
  struct Case {
    const char* ref;
    int status;
  };
  const Case cases[] = {{"roads.points", 0},    {".roads.polys", 0}, {"roads.nothing", -2},  {"roads.all", -3},
                        {"streets.points", -1}, {"points", 1},       {"../roads.points", 1}, {"a/b.c", 1}};
  for (const auto& c : cases) {
    vok::LIBPRS(std::string_view(c.ref), slot, db, lib, layer, 1, st);
    EXPECT_EQ(st, c.status) << c.ref;
  }
  vok::LIBPRS("roads.points", slot, db, lib, layer, 0, st);
  EXPECT_EQ(slot, 5);
  EXPECT_EQ(vm::FStr(lib).str() + "." + vm::FStr(layer).str(), "ROADS.POINTS");
  EXPECT_TRUE(cap.contains("Library STREETS not set."));
  EXPECT_TRUE(cap.contains("Layer ALL is not unique!"));
  char loc[128];
  vok::LIBLOC("roads", loc, st);
  EXPECT_EQ(st, 0);
  EXPECT_EQ(vm::FStr(loc).str(), home / "lib");
  vok::LIBLOC("parcels.roads", loc, st);
  EXPECT_EQ(st, 0);
  slots[4].reset();
  vok::LIBLOC("roads", loc, st);
  EXPECT_EQ(st, -1);
}

}  // namespace
