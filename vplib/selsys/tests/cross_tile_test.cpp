// Cross-tile index channels over a library given by its directory: the
// library-level index leads to tiles, each tile's own index to features.
#include "selsys/cross_tile.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "selsys/map_libraries.hpp"
#include "selsys/tile_scans.hpp"
#include "vmbase/msg.hpp"
#include "vmfeat/coverage.hpp"
#include "vmfeat/lookup.hpp"
#include "vmfeat/mero.hpp"
#include "vmfix/vmfix.hpp"

using namespace sel;
using vm::base::testing::MessageCapture;

namespace {

constexpr const char* kLibrary = R"(
workspace lib
coverage lib/index precision=single
  bnd 0 0 2 1
  table pat
    item ROADS C 1 1 -1
    item LOCATION C 128 128 -1
    rec ROADS="P" LOCATION="outside"
    rec ROADS="P" LOCATION="t1"
    rec ROADS="P" LOCATION="t2"
table lib!LAYERS
  item NAME C 16 16 -1
  item COVERAGE C 32 32 -1
  rec NAME="ROADS" COVERAGE="roads"
coverage lib/roads precision=single
  label 1 poly=0 : 1 1 0 0 0 0
  table pat
    item CODE I 4 4 -1
    rec CODE=0
workspace lib/t1
coverage lib/t1/roads precision=single
  label 1 poly=0 : 1 1 0 0 0 0
  label 2 poly=0 : 2 2 0 0 0 0
  label 3 poly=0 : 3 3 0 0 0 0
  table pat
    item CODE I 4 4 -1
    rec CODE=7
    rec CODE=4
    rec CODE=7
workspace lib/t2
coverage lib/t2/roads precision=single
  label 1 poly=0 : 1 1 0 0 0 0
  table pat
    item CODE I 4 4 -1
    rec CODE=4
)";

class CrossTile : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(w.ok()) << w.error();
    LIBINI();
    ASSERT_EQ(liballC((w / "lib").c_str()), 0);
  }
  void TearDown() override { LIBFIN(); }

  // Builds the index of CODE in a coverage's label table, or (at library
  // level) an index whose entries name INDEX records.
  void index_tile(const std::string& cov) {
    int ch = 0, n = 0, len = 0, def[4] = {}, st = 0;
    vm::MEROAT(cov, 1, "", 1, ch, n, len);
    ASSERT_GT(ch, 0) << cov;
    vm::INXITM("CODE", ch, def, st);
    ASSERT_EQ(st, 0);
    vm::MERCLS(ch);
  }
  void index_library(const std::vector<std::pair<int, int>>& entries) {
    int ch = 0, n = 0, len = 0, st = 0;
    vm::MEROAT(w / "lib/roads", 1, "", 1, ch, n, len);
    ASSERT_GT(ch, 0);
    char file[256];
    vm::MERCNM(ch, vm::MERORD(ch, "CODE"), file, st);
    vm::MERCLS(ch);
    const std::string f = vm::FStr(file).str();
    vm::MTCRE(f, 3, 4, -1, st);
    ASSERT_EQ(st, 0);
    int ix = 0;
    vm::MTOPEN(f, 2, ix, st);
    for (const auto& [value, record] : entries) vm::MTADD(ix, value, "", record, st);
    vm::MTCLS(ix, st);
    ASSERT_EQ(st, 0);
  }

  vmfix::TempWorkspace w{kLibrary};
};

TEST_F(CrossTile, LibraryIndexLeadsToTilesAndTileIndexesToFeatures) {
  EXPECT_EQ(ctiexiC(".roads", 1, "", "CODE"), 0);
  index_library({{4, 2}, {7, 2}, {4, 3}});
  index_tile(w / "lib/t1/roads");
  index_tile(w / "lib/t2/roads");
  EXPECT_EQ(ctiexiC(".roads", 1, "", "CODE"), 1);
  const int ch = ctiopnC(".roads", 1, "", "code", 1, 0);
  ASSERT_GE(ch, 1);
  ASSERT_EQ(ctiseekC(ch, 4, "", 1), 0);
  double value = 0;
  char text[129];
  int record = 0;
  std::vector<int> tiles;
  while (ctinextC(ch, &value, text, &record) == 1) tiles.push_back(record);
  EXPECT_EQ(tiles, (std::vector<int>{2, 3}));

  // Without a scan the tile indexes cannot be followed.
  MessageCapture cap;
  EXPECT_EQ(ctiseekmsC(ch, 7, "", 1), -2);
  EXPECT_TRUE(cap.contains("Layer mapsection scan is not active."));
  ASSERT_EQ(libstaC(".roads"), 0);
  char name[256];
  std::vector<std::vector<int>> found;
  while (libnxtC(0, 0, name) == 0) {
    std::vector<int> records;
    if (ctiseekmsC(ch, 7, "", 1) == 0)
      while (ctinextmsC(ch, &value, text, &record) == 1) records.push_back(record);
    // A second look at the same tile keeps the index open.
    int st = 9;
    S_CTICHECKMS(ch, st);
    EXPECT_EQ(st, 0);
    found.push_back(records);
  }
  libendC();
  EXPECT_EQ(found, (std::vector<std::vector<int>>{{1, 3}, {}}));
  // A forced mapsection is followed without a scan.
  EXPECT_EQ(ctiforcemsC(ch, (w / "lib/t2/roads").c_str()), 0);
  EXPECT_EQ(ctinrecsmsC(ch), 1);
  EXPECT_EQ(ctiseekmsC(ch, 4, "", 1), 0);
  EXPECT_EQ(ctinextmsC(ch, &value, text, &record), 1);
  EXPECT_EQ(record, 1);
  cticlsC(ch);
}

TEST_F(CrossTile, RefusalsWithoutEndingTheProgram) {
  index_library({{4, 2}});
  MessageCapture cap;
  EXPECT_EQ(ctiopnC("lib.index", 1, "", "CODE", 1, 0), -1);
  EXPECT_TRUE(cap.messages().empty());
  EXPECT_EQ(ctiopnC(".roads", 1, "", "NOSUCH", 1, 0), -4);
  EXPECT_TRUE(cap.contains("Item NOSUCH not found."));
  EXPECT_EQ(ctiopnC("lib.streets", 1, "", "CODE", 1, 0), -2);
  std::vector<int> open;
  for (int i = 0; i < kCrossTileChannels; ++i) open.push_back(ctiopnC(".roads", 1, "", "CODE", 1, 0));
  EXPECT_EQ(open.back(), kCrossTileChannels);
  {
    // An eleventh channel ends the run.
    vm::base::testing::ExitTrap trap;
    cap.clear();
    EXPECT_THROW(ctiopnC(".roads", 1, "", "CODE", 1, 0), vm::base::ProcessExit);
    ASSERT_FALSE(cap.messages().empty());
    EXPECT_EQ(cap.messages().back().severity, vm::base::Severity::Fatal) << cap.text();
    EXPECT_EQ(cap.messages().back().routine, "CTIOPN");
    EXPECT_TRUE(cap.contains("No more free channels.")) << cap.text();
  }
  cticlsC(3);
  EXPECT_EQ(ctiopnC(".roads", 1, "", "CODE", 1, 0), 3);
  EXPECT_EQ(ctitopC(3), 0);
  cticlsC(3);
  EXPECT_EQ(ctitopC(3), -1);
  EXPECT_TRUE(cap.contains("CTI channel not open."));
}

}  // namespace
