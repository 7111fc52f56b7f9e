// Libraries set from the catalog and by path, layer references, and the
// tiles a scan visits, against python3's reckoning of the same fixture.
#include "selsys/map_libraries.hpp"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>
#include <vector>

#include "selsys/layer_scans.hpp"
#include "vplib/layers/manager.hpp"
#include "selsys/tile_scans.hpp"
#include "testkit/run_program.hpp"
#include "vmbase/bitmap.hpp"
#include "vmbase/msg.hpp"
#include "vmbase/text.hpp"
#include "vmfix/vmfix.hpp"

using namespace sel;
using vm::base::ProcessExit;
using vm::base::testing::ExitTrap;
using vm::base::testing::MessageCapture;

namespace {

// A fixture of two libraries under a temporary installation root.
class Libraries : public ::testing::TestWithParam<int> {
 protected:
  void SetUp() override {
    ASSERT_TRUE(root.ok()) << root.error();
    const char* old = std::getenv("VOKHOME");
    if (old) saved_home = old;
    had_home = old != nullptr;
    ::setenv("VOKHOME", root.path().c_str(), 1);
    const std::string desc = root / "description.txt";
    const testkit::Outcome o =
        testkit::run_shell("python3 " VOK_SOURCE_DIR "/selsys/tests/library_oracle.py " + root.path().string() + " " +
                           std::to_string(GetParam()) + " " + desc + " 2>&1");
    ASSERT_EQ(o.code, 0) << o.out;
    std::istringstream in(o.out);
    for (std::string line; std::getline(in, line);) {
      std::istringstream words(line);
      Visit v;
      words >> v.layer >> v.any;
      for (std::string p; words >> p;) v.paths.push_back(p);
      visits.push_back(v);
    }
    std::ifstream f(desc);
    std::stringstream text;
    text << f.rdbuf();
    std::string err;
    ASSERT_TRUE(vmfix::build(text.str(), root.path(), err)) << err;
    LIBINI();
    ASSERT_EQ(liballC("lib1"), 0);
    ASSERT_EQ(liballC((root / "lib2").c_str()), 0);
  }
  void TearDown() override {
    LIBFIN();
    if (had_home) ::setenv("VOKHOME", saved_home.c_str(), 1);
    else ::unsetenv("VOKHOME");
  }

  struct Visit {
    std::string layer;
    int any = 0;
    std::vector<std::string> paths;
  };
  vmfix::TempWorkspace root;
  std::vector<Visit> visits;
  std::string saved_home;
  bool had_home = false;
};

std::vector<std::string> scan(const std::string& ref, int any) {
  std::vector<std::string> got;
  EXPECT_EQ(libstaC(ref.c_str()), 0) << ref;
  char name[256];
  while (libnxtC(0, any, name) == 0) got.push_back(name);
  libendC();
  return got;
}

TEST_P(Libraries, ScansVisitThePresentTilesInRecordOrder) {
  ASSERT_EQ(visits.size(), 4u);
  for (const Visit& v : visits) {
    std::vector<std::string> want;
    for (const auto& p : v.paths) want.push_back(vm::base::lower(p));
    EXPECT_EQ(scan("LIB1." + v.layer, v.any), want) << v.layer << " any " << v.any;
  }
  // The INDEX layer gives the INDEX coverage once.
  EXPECT_EQ(scan("lib1.index", 0), std::vector<std::string>{vm::base::lower(root / "lib1/index")});
  EXPECT_EQ(scan("lib2.index", 0), std::vector<std::string>{vm::base::lower(root / "lib2/index")});
}

// A layer scan of these libraries (no database part: the sets are not
// carried by keys) delivers the tile scan's names, lower case; a coverage
// gives its own name once.
TEST_P(Libraries, LayerScansDeliverTheTileScansNames) {
  auto layer_scan = [](const std::string& ref, int cls, int any) {
    std::vector<std::string> got;
    EXPECT_EQ(lslsta1C(ref.c_str(), cls, ""), 0) << ref;
    char name[256];
    while (lslnxt_optC(0, any, 0, name) == 0) got.push_back(name);
    lslendC();
    return got;
  };
  for (const Visit& v : visits) {
    std::vector<std::string> want;
    for (const auto& p : v.paths) want.push_back(vm::base::lower(p));
    EXPECT_EQ(layer_scan("LIB1." + v.layer, 1, v.any), want) << v.layer << " any " << v.any;
  }
  EXPECT_EQ(layer_scan(root / "lib1/roads", 1, 0), std::vector<std::string>{vm::base::lower(root / "lib1/roads")});
  // A class the layer lacks fails the start; no scan is left open.
  MessageCapture cap;
  EXPECT_EQ(lslsta1C((root / "lib1/roads").c_str(), 2, ""), -1);
  EXPECT_TRUE(cap.contains("does not have ARC feature class."));
  char name[256];
  EXPECT_EQ(lslnxtC(name), 1);
  lslfinC();
}

TEST_P(Libraries, ReferencesResolveThroughTheSetLibraries) {
  MessageCapture cap;
  struct Case {
    const char* ref;
    int status;
    const char* library;
  };
  const Case cases[] = {
      {"LIB1.ROADS", 0, "LIB1"}, {"roads", 1, ""},      {"NOLIB.ROADS", -1, "NOLIB"}, {"LIB1.NONE", -2, "LIB1"},
      {".ROADS", -3, ""},        {".LAKES", 0, "LIB2"}, {"LIB2.INDEX", 0, "LIB2"},    {".lib1.rivers", 0, "LIB1"},
      {"..lib1.roads", 1, ""}};
  for (const Case& c : cases) {
    int slot = -1;
    char db[33], lib[33], layer[33];
    EXPECT_EQ(libprsC(c.ref, &slot, db, lib, layer, 1), c.status) << c.ref;
    EXPECT_STREQ(lib, c.library) << c.ref;
    EXPECT_EQ(slot != 0, c.status == 0) << c.ref;
  }
  EXPECT_TRUE(cap.contains("Library NOLIB not set."));
  EXPECT_TRUE(cap.contains("Layer NONE not found."));
  EXPECT_TRUE(cap.contains("Layer ROADS is not unique!"));
  // Not reported without the report flag.
  MessageCapture quiet;
  int slot = 0;
  char db[33], lib[33], layer[33];
  EXPECT_EQ(libprsC(".ROADS", &slot, db, lib, layer, 0), -3);
  EXPECT_FALSE(quiet.contains("not unique"));
}

TEST_P(Libraries, SettingAndDroppingKeepTheLayerIndex) {
  MessageCapture cap;
  EXPECT_EQ(liballC("LIB1"), -3);
  EXPECT_TRUE(cap.contains("Library LIB1 already set."));
  EXPECT_EQ(liballC("nosuch"), -1);
  EXPECT_TRUE(cap.contains("Library nosuch not found."));
  int value = -1;
  char text[256];
  libvalC(9, &value, text);
  EXPECT_EQ(value, 0);  // no scan: every code but 1 gives 0
  EXPECT_EQ(libstaC("LIB1.ROADS"), 0);
  libvalC(9, &value, text);
  EXPECT_EQ(value, 2);
  libvalC(4, &value, text);
  EXPECT_STREQ(text, "LIB1.ROADS");
  libendC();
  // With LIB1 dropped, .ROADS is LIB2's alone.
  EXPECT_EQ(libclsC("lib1"), 0);
  int slot = 0;
  char db[33], lib[33], layer[33];
  EXPECT_EQ(libprsC(".ROADS", &slot, db, lib, layer, 1), 0);
  EXPECT_STREQ(lib, "LIB2");
  EXPECT_EQ(libprsC("LIB1.ROADS", &slot, db, lib, layer, 1), -1);
  // The freed slot is the one a library set later takes.
  EXPECT_EQ(liballC("LIB1"), 0);
  EXPECT_EQ(libprsC("LIB1.ROADS", &slot, db, lib, layer, 1), 0);
  EXPECT_EQ(slot, 1);
  int st = 9;
  const vm::CFStr none[1] = {vm::CFStr("")};
  LIBCLS(none, 0, st);
  EXPECT_EQ(st, 0);
  EXPECT_EQ(libclsC("LIB2"), -1);
  EXPECT_TRUE(cap.contains("No libraries currently set."));
}

TEST_P(Libraries, PreSelectionsWithoutAScanOrABinFile) {
  ExitTrap trap;
  MessageCapture cap;
  int value = -1;
  char text[256];
  libvalC(8, &value, text);
  EXPECT_EQ(value, 0);
  // A pre-selection without a scan in progress ends the run.
  const double box[4] = {0, 0, 1, 1};
  int map = 0;
  vm::BITCRE(map);
  const struct {
    const char* routine;
    std::function<void()> call;
  } refused[] = {
      {"LIBEQS", [] { libeqsC("ROADS = 'P'", 3, ""); }},
      {"LIBKYS", [] { libkysC(3, "", "ROADS", 0, "ROADS", 0); }},
      {"LIBEQS", [&] { libbxsC(box); }},
      {"LIBUBM", [&] { libubmC(map); }},
  };
  for (const auto& c : refused) {
    cap.clear();
    EXPECT_THROW(c.call(), ProcessExit) << c.routine;
    ASSERT_FALSE(cap.messages().empty()) << c.routine;
    EXPECT_EQ(cap.messages().back().severity, vm::base::Severity::Fatal) << c.routine;
    EXPECT_TRUE(cap.contains("No scan currently in progress.")) << cap.text();
    EXPECT_EQ(cap.messages().back().routine, c.routine) << cap.text();
  }
  // The INDEX coverage has no polygon bin file: every tile passes.
  ASSERT_EQ(libstaC("LIB1.RIVERS"), 0);
  libbxsC(box);
  EXPECT_TRUE(cap.contains("Unable to pre-select for LIB1, INDEX coverage is not indexed on polygon."));
  libvalC(11, &value, text);
  EXPECT_EQ(value, -1);
  char name[256];
  std::vector<int> passed;
  std::size_t seen = 0;
  while (libnxtC(1, 1, name) == 0 && ++seen)
    if (qlibslC()) {
      libvalC(10, &value, text);
      passed.push_back(value);
    }
  libendC();
  EXPECT_EQ(passed.size(), seen);
  ASSERT_FALSE(passed.empty());
  // A caller's bit map restricts the tiles that pass.
  ASSERT_EQ(libstaC("LIB1.RIVERS"), 0);
  vm::BITSET(passed.back(), 1, map);
  libubmC(map);
  std::vector<int> at;
  while (libnxtC(1, 1, name) == 0)
    if (qlibslC()) {
      libvalC(10, &value, text);
      at.push_back(value);
    }
  EXPECT_EQ(at, std::vector<int>{passed.back()});
  libendC();
  vm::BITCLS(map);
}

// The layer manager takes a library layer as the coverage of its layer:
// resolved, it has the library's kind, which no driver serves; a reference
// that no longer resolves is refused as such.
TEST_P(Libraries, TheLayerManagerResolvesLibraryLayers) {
  std::string path;
  int kind = 4;
  EXPECT_EQ(vp::lyr_library_source("LIB1.ROADS", path, kind), 1);
  EXPECT_EQ(vm::base::lower(path), vm::base::lower(root / "lib1/roads"));
  EXPECT_EQ(kind, 6);
  kind = 4;
  EXPECT_EQ(vp::lyr_library_source(root / "lib1/roads", path, kind), 0);
  EXPECT_EQ(kind, 4);
  EXPECT_EQ(vp::lyr_create("libroads", 4, "LIB1.ROADS", "", "POINT"), -2);
  EXPECT_EQ(vp::lyr_create("roads", 4, root / "lib1/roads", "", "POINT"), 0);
  // Its layer table gone, the library's layers no longer resolve.
  std::filesystem::remove_all(root / "lib1/mero");
  MessageCapture cap;
  EXPECT_EQ(vp::lyr_create("librivers", 4, "LIB1.RIVERS", "", "POINT"), -3);
  EXPECT_TRUE(cap.contains("Unable to access library LAYER file.")) << cap.text();
  EXPECT_EQ(vp::lyr_find("librivers"), nullptr);
  vp::lyr_term();
}

INSTANTIATE_TEST_SUITE_P(Seeds, Libraries, ::testing::Values(1, 7, 42));

}  // namespace
