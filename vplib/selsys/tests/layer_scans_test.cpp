// Layer selection sets of a tiled library, carried through layer scans and
// walked by key and feature-id scans. The library has four tiles of points
// whose OBJECT__ID keys are:
//   tile 1: 1 2 5    tile 2: 5 6    tile 3: 7 7 7 8    tile 4: 9
// so key 5 crosses tiles 1 and 2 and key 7 has three features in tile 3.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <set>
#include <string>
#include <tuple>
#include <vector>

#include "selsys/cross_tile.hpp"
#include "selsys/group_by.hpp"
#include "selsys/key_file_selection.hpp"
#include "selsys/key_lists.hpp"
#include "selsys/layer_commands.hpp"
#include "selsys/layer_entries.hpp"
#include "selsys/layer_files.hpp"
#include "selsys/layer_keys.hpp"
#include "selsys/layer_scans.hpp"
#include "selsys/layer_sets.hpp"
#include "selsys/map_libraries.hpp"
#include "selsys/selected_sets.hpp"
#include "selsys/selection_files.hpp"
#include "selsys/selection_values.hpp"
#include "selsys/sorted_ids.hpp"
#include "vmbase/bitmap.hpp"
#include "vmbase/dirservices.hpp"
#include "vmbase/memchan.hpp"
#include "vmbase/msg.hpp"
#include "vmbase/text.hpp"
#include "vmfeat/coverage.hpp"
#include "vmfeat/lookup.hpp"
#include "vmfeat/mero.hpp"
#include "vmfix/vmfix.hpp"
#include "voklib/selection_queries.hpp"
#include "voklib/selection_state.hpp"
#include "voklib/workspaces.hpp"
#include "voklib/tiling.hpp"

using namespace sel;
using vm::base::ProcessExit;
using vm::base::testing::ExitTrap;
using vm::base::testing::MessageCapture;

namespace {

const std::vector<std::vector<int>> kTileKeys = {{1, 2, 5}, {5, 6}, {7, 7, 7, 8}, {9}};
constexpr const char* kLayer = "city.lib.roads";

std::string description() {
  std::string d = "workspace maplibs\ntable maplibs!LIBRARIES\n  item NAME C 32 32 -1\n  item LOCATION C 128 128 -1\n";
  d += "workspace scratch\ntable scratch!KEYS\n  item K I 4 4 -1\n  rec K=7\n  rec K=2\n  rec K=9\n  deleted 3\n";
  d += "workspace db/lib\n";
  d += "coverage db/lib/index precision=single\n  bnd 0 0 4 4\n  table pat\n";
  d += "    rec INDEX-ID=0\n";
  for (int t = 1; t <= 4; ++t) d += "    rec INDEX-ID=" + std::to_string(t) + "\n";
  d += "table db/lib!LAYERS\n  item NAME C 16 16 -1\n  item COVERAGE C 32 32 -1\n";
  d += "  rec NAME=\"ROADS\" COVERAGE=\"roads\"\n";
  d += "coverage db/lib/roads precision=single\n  label 1 poly=0 : 1 1 0 0 0 0\n  table pat\n";
  d += "    item OBJECT__ID I 4 4 -1\n    rec OBJECT__ID=0\n";
  for (int t = 1; t <= 4; ++t) {
    const std::string ws = "db/lib/tile_" + std::to_string(t);
    d += "workspace " + ws + "\ncoverage " + ws + "/roads precision=single\n";
    const auto& keys = kTileKeys[static_cast<std::size_t>(t - 1)];
    for (std::size_t i = 0; i < keys.size(); ++i)
      d += "  label " + std::to_string(i + 1) + " poly=0 : " + std::to_string(i + 1) + " 1 0 0 0 0\n";
    d += "  table pat\n    item OBJECT__ID I 4 4 -1\n";
    for (const int k : keys) d += "    rec OBJECT__ID=" + std::to_string(k) + "\n";
  }
  return d;
}

class LayerSets : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(w.ok()) << w.error();
    // Setting the workspace moves the process into it.
    saved_dir = std::filesystem::current_path();
    const char* old = std::getenv("VOKHOME");
    had_home = old != nullptr;
    if (old) saved_home = old;
    ::setenv("VOKHOME", w.path().c_str(), 1);
    std::filesystem::create_directories(w / "vokstorm");
    std::ofstream(w / "vokstorm/city") << "LOC " << (w / "db") << "\nN node1\nD 7\n";
    const double ext[4] = {0, 0, 4, 4};
    ASSERT_EQ(vok::Tiling_Default((w / "db/lib/tiles.ts").c_str(), "lib", ext, 2), 0);
    // Each tile's index of OBJECT__ID, and the library's index leading from
    // a key to the INDEX records of its tiles (record t + 1 is tile t).
    for (int t = 1; t <= 4; ++t) index_item(w / ("db/lib/tile_" + std::to_string(t) + "/roads"));
    std::vector<std::pair<int, int>> entries;
    for (int t = 1; t <= 4; ++t)
      for (const int k : std::set<int>(kTileKeys[t - 1].begin(), kTileKeys[t - 1].end())) entries.push_back({k, t + 1});
    index_library(entries);
    SELINI();
    LIBINI();
    ASSERT_EQ(liballC("city.lib"), 0);
  }
  void TearDown() override {
    lslfinC();
    SELCLR();
    std::filesystem::current_path(saved_dir);
    if (had_home) ::setenv("VOKHOME", saved_home.c_str(), 1);
    else ::unsetenv("VOKHOME");
  }

  void index_item(const std::string& cov) {
    int ch = 0, n = 0, len = 0, def[4] = {}, st = 0;
    vm::MEROAT(cov, 1, "", 1, ch, n, len);
    ASSERT_GT(ch, 0) << cov;
    vm::INXITM("OBJECT__ID", ch, def, st);
    ASSERT_EQ(st, 0);
    vm::MERCLS(ch);
  }
  void index_library(const std::vector<std::pair<int, int>>& entries) {
    int ch = 0, n = 0, len = 0, st = 0;
    vm::MEROAT(w / "db/lib/roads", 1, "", 1, ch, n, len);
    ASSERT_GT(ch, 0);
    char file[256];
    vm::MERCNM(ch, vm::MERORD(ch, "OBJECT__ID"), file, st);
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

  std::string path(int t) const { return w / ("db/lib/tile_" + std::to_string(t) + "/roads"); }
  std::string tile(int t) const { return vm::base::lower(path(t)); }

  // The set's keys, walked by a key scan (which makes "all" and "all but"
  // explicit).
  std::vector<int> keys_of_set() {
    const int ch = lslkeyopnC(kLayer, 1, "", 0);
    EXPECT_GE(ch, 2);
    std::vector<int> got;
    for (int k = 0; lslkeynxtC(ch, &k) == 0 && k != 0;) got.push_back(k);
    EXPECT_EQ(lslkeyclsC(ch), 0);
    return got;
  }
  int set_index() { return S_LSL_Find(kLayer, 1, "", 0); }
  int count_of_set() { return layer_set(set_index())->count; }

  // Installs a set of the given keys (count -1 every feature; a complement
  // count below -1 excludes them).
  void install(const std::vector<int>& keys, int count, int option = 0) {
    const int list = KEYLIST_Create();
    if (count == -1) KEYLIST_Universe(list);
    for (const int k : keys) KEYLIST_AddKey(list, k);
    KEYLIST_Sort(list);
    if (count < -1) KEYLIST_Inverse(list);
    ASSERT_EQ(lslsetkeysC(kLayer, 1, "", option, list, count), 0);
    KEYLIST_Destroy(list);
  }

  // The selected features of the tile just delivered.
  std::vector<int> selected_in(const std::string& cov) {
    int nsel = 0, ntot = 0;
    selmemC(cov.c_str(), 1, "", &nsel, &ntot);
    std::vector<int> got;
    for (int f = 0;;) {
      selnxtC(&f);
      if (f <= 0) break;
      got.push_back(f);
    }
    return got;
  }
  // Makes exactly these features the tile's selected set.
  void select_in(const std::string& cov, const std::vector<int>& features) {
    const int n = vm::cfcnrecC(cov.c_str(), 1, "");
    int map = 0;
    vm::BITCRE(map);
    for (const int f : features) vm::BITSET(f, 1, map);
    selubmC(cov.c_str(), 1, "", map, static_cast<int>(features.size()), n);
    vm::BITCLS(map);
  }

  vmfix::TempWorkspace w{description()};
  std::string saved_home;
  bool had_home = false;
  std::filesystem::path saved_dir;
};

TEST_F(LayerSets, NewSetsConversionsAndCopies) {
  // All selected unless new sets start empty.
  const int all = S_LSL_Create(kLayer, 1, "", 0, -1);
  ASSERT_GE(all, 0);
  EXPECT_EQ(layer_set(all)->count, -1);
  EXPECT_EQ(layer_set(all)->keyed, 1);
  lslctlC(1, 0, "");
  const int none = S_LSL_Create(kLayer, 1, "", 5, -1);
  EXPECT_EQ(layer_set(none)->count, 0);
  lslctlC(1, 1, "");
  // The INDEX layer is never keyed; an unindexed class of points is not.
  EXPECT_EQ(layer_set(S_LSL_Create("city.lib.INDEX", 3, "", 0, -1))->keyed, 0);
  EXPECT_EQ(S_LSL_Find("CITY.LIB.ROADS", 1, " ", 0), all);
  EXPECT_EQ(S_LSL_Find(kLayer, 1, "x", 0), -1);
  // A copy onto an option that holds the identity fails and changes nothing.
  EXPECT_EQ(S_LSL_Clone(all, 5), -1);
  const int copy = S_LSL_Clone(all, 7);
  ASSERT_GE(copy, 0);
  EXPECT_EQ(layer_set(copy)->count, -1);

  EXPECT_EQ(S_LSL_CountUniverseSet(all, 0), 7);
  ASSERT_EQ(S_LSL_GetUniverseSet(all, 0), 0);
  std::vector<int> keys;
  KEYLIST_Open(layer_set(all)->keys);
  for (int k = 0; KEYLIST_Next(layer_set(all)->keys, k) == 0 && k != 0;) keys.push_back(k);
  EXPECT_EQ(keys, (std::vector<int>{1, 2, 5, 6, 7, 8, 9}));

  // A complement: keys below every index key exclude nothing, and a key
  // after the last excluded one is never taken for excluded.
  struct Case {
    std::vector<int> excluded;
    std::vector<int> want;
  };
  const Case cases[] = {{{5, 8}, {1, 2, 6, 7, 9}}, {{1, 9}, {2, 5, 6, 7, 8}}, {{0, 3, 4}, {1, 2, 5, 6, 7, 8, 9}}};
  for (const Case& c : cases) {
    LayerSelection& s = *layer_set(copy);
    KEYLIST_Empty(s.keys);
    for (const int k : c.excluded) KEYLIST_AddKey(s.keys, k);
    KEYLIST_Inverse(s.keys);
    s.count = KEYLIST_Count(s.keys);
    ASSERT_EQ(S_LSL_GetInverseSet(copy, 0), 0);
    std::vector<int> got;
    KEYLIST_Open(s.keys);
    for (int k = 0; KEYLIST_Next(s.keys, k) == 0 && k != 0;) got.push_back(k);
    EXPECT_EQ(got, c.want);
  }

  // Tiles of a set: none for an empty set, else those holding its keys.
  const int empty_tiles = S_LSL_GetTiles(none, 0, 0, layer_set(none)->keys);
  ASSERT_GT(empty_tiles, 0);
  int n = 0;
  vm::BITCNT(empty_tiles, 100, n);
  EXPECT_EQ(n, 0);
  vm::BITCLS(empty_tiles);
  LayerSelection& s = *layer_set(copy);
  KEYLIST_Empty(s.keys);
  for (const int k : {5, 9}) KEYLIST_AddKey(s.keys, k);
  s.count = 2;
  const int tiles = S_LSL_GetTiles(copy, 0, 2, s.keys);
  std::vector<int> got;
  for (int t = 0; vm::BITNXT(t + 1, t, tiles) == 1;) got.push_back(t);
  EXPECT_EQ(got, (std::vector<int>{1, 2, 4}));
  vm::BITCLS(tiles);

  // Keys of many tiles: one pass over the index or tile by tile, alike.
  for (const std::vector<int>& wanted : {std::vector<int>{3}, std::vector<int>{1, 2, 3}}) {
    int map = 0;
    vm::BITCRE(map);
    for (const int t : wanted) vm::BITSET(t, 1, map);
    const int list = KEYLIST_Create();
    EXPECT_EQ(S_LSL_GetAllKeysInTile(all, 0, list, -map), 0);
    KEYLIST_Sort(list);
    std::set<int> want;
    for (const int t : wanted) want.insert(kTileKeys[t - 1].begin(), kTileKeys[t - 1].end());
    std::vector<int> found;
    KEYLIST_Open(list);
    for (int k = 0; KEYLIST_Next(list, k) == 0 && k != 0;) found.push_back(k);
    EXPECT_EQ(found, std::vector<int>(want.begin(), want.end()));
    KEYLIST_Destroy(list);
    vm::BITCLS(map);
  }
}

TEST_F(LayerSets, KeyedScanRestrictsTilesAndProjectsKeys) {
  install({2, 6}, 2);
  ASSERT_EQ(lslsta1C(kLayer, 1, ""), 0);
  char name[256];
  std::vector<std::string> names;
  std::vector<std::vector<int>> selected;
  while (lslnxtC(name) == 0) {
    names.push_back(name);
    for (int t = 1; t <= 4; ++t)
      if (tile(t) == name) selected.push_back(selected_in(path(t)));
  }
  lslendC();
  EXPECT_EQ(names, (std::vector<std::string>{tile(1), tile(2)}));
  EXPECT_EQ(selected, (std::vector<std::vector<int>>{{2}, {2}}));

  // An all-selected set visits every tile and leaves their sets alone.
  install({}, -1);
  ASSERT_EQ(lslsta1C(kLayer, 1, ""), 0);
  names.clear();
  while (lslnxtC(name) == 0) names.push_back(name);
  lslendC();
  EXPECT_EQ(names, (std::vector<std::string>{tile(1), tile(2), tile(3), tile(4)}));

  // With every set empty no tile is visited; operations 3, 6 and 7 need none.
  for (const int op : {0, 3, 6, 7}) {
    install({}, 0);
    ASSERT_EQ(lslsta1C(kLayer, 1, ""), 0);
    lsltypeC(op);
    EXPECT_EQ(lslnxtC(name), 1) << op;
    lslendC();
  }
  // The last, clear, left the set empty.
  EXPECT_EQ(count_of_set(), 0);
}

// Each case: the set before, the operation, the features the caller leaves
// selected in each tile (absent: untouched), and the set after.
TEST_F(LayerSets, CompleteScansUpdateTheSetByTheirOperation) {
  struct Case {
    const char* what;
    std::vector<int> keys;
    int count;
    int op;
    std::map<int, std::vector<int>> tiles;
    std::vector<int> want;
    int want_count;
  };
  const std::vector<Case> cases = {
      {"add a feature and a whole tile", {2}, 1, 1, {{3, {4}}, {4, {1}}}, {2, 8, 9}, 3},
      {"add every tile",
       {2},
       1,
       1,
       {{1, {1, 2, 3}}, {2, {1, 2}}, {3, {1, 2, 3, 4}}, {4, {1}}},
       {1, 2, 5, 6, 7, 8, 9},
       -1},
      {"remove from everything", {}, -1, 4, {{1, {2, 3}}}, {2, 5, 6, 7, 8, 9}, -2},
      {"remove a listed key", {2, 6, 9}, 3, 4, {{2, {}}}, {2, 9}, 2},
      {"replace by nothing", {2, 6}, 2, 5, {{1, {}}, {2, {}}, {3, {}}, {4, {}}}, {}, 0},
      {"replace: what stays selected and what is added", {2, 6}, 2, 5, {{3, {1, 4}}}, {2, 6, 7, 8}, 4},
      {"keep only", {1, 2, 6}, 3, 2, {{1, {1, 3}}}, {1, 6}, 2},
      {"keep only in an empty set", {}, 0, 2, {}, {}, 0},
      {"invert", {2, 6}, 2, 3, {}, {1, 5, 7, 8, 9}, -3},
      {"select everything", {2, 6}, 2, 6, {}, {1, 2, 5, 6, 7, 8, 9}, -1},
  };
  for (const Case& c : cases) {
    install(c.keys, c.count);
    ASSERT_EQ(lslsta1C(kLayer, 1, ""), 0) << c.what;
    lsltypeC(c.op);
    char name[256];
    while (lslnxtC(name) == 0) {
      for (const auto& [t, features] : c.tiles)
        if (tile(t) == name) select_in(path(t), features);
    }
    lslendC();
    EXPECT_EQ(count_of_set(), c.want_count) << c.what;
    EXPECT_EQ(keys_of_set(), c.want) << c.what;
  }
}

TEST_F(LayerSets, AnInterruptedScanChangesNoSet) {
  install({2}, 1);
  ASSERT_EQ(lslsta1C(kLayer, 1, ""), 0);
  lsltypeC(1);
  char name[256];
  ASSERT_EQ(lslnxtC(name), 0);
  select_in(path(1), {1, 2, 3});
  lslendC();
  EXPECT_EQ(count_of_set(), 1);
  EXPECT_EQ(keys_of_set(), std::vector<int>{2});
}

// (feature, key, status, tile) of each step.
using Step = std::tuple<int, int, int, int>;

std::vector<Step> fid_walk(int ch, const std::function<int(const std::string&)>& tile_of) {
  std::vector<Step> got;
  for (int guard = 0; guard < 100; ++guard) {
    int fid = 0, key = 0, fresh = 0;
    char name[256];
    const int st = lslfidnxtC(ch, &fid, &key, &fresh, name);
    if (st == 100) break;
    got.emplace_back(fid, key, st, tile_of(name));
  }
  return got;
}

TEST_F(LayerSets, FeatureIdScansInKeyOrderAndTileByTile) {
  auto tile_of = [this](const std::string& n) {
    for (int t = 1; t <= 4; ++t)
      if (tile(t) == vm::base::lower(n)) return t;
    return 0;
  };
  const std::map<int, std::vector<Step>> want = {
      {1,
       {{1, 1, 0, 1},
        {2, 2, 0, 1},
        {3, 5, 0, 1},
        {1, 5, 0, 2},
        {2, 6, 0, 2},
        {1, 7, 0, 3},
        {2, 7, 1, 3},
        {3, 7, 1, 3},
        {4, 8, 0, 3},
        {1, 9, 0, 4}}},
      {2,
       {{1, 1, 0, 1},
        {2, 2, 0, 1},
        {3, 5, 0, 1},
        {1, 5, 0, 2},
        {2, 6, 0, 2},
        {1, 7, 0, 3},
        {4, 8, 0, 3},
        {1, 9, 0, 4}}},
      {3, {{1, 0, 0, 1}, {2, 0, 0, 1}, {3, 0, 0, 1}, {2, 0, 0, 2}, {1, 0, 0, 3}, {4, 0, 0, 3}, {1, 0, 0, 4}}},
      {4, {{1, 1, 0, 1}, {2, 2, 0, 1}, {3, 5, 0, 1}, {2, 6, 0, 2}, {1, 7, 0, 3}, {4, 8, 0, 3}, {1, 9, 0, 4}}},
  };
  for (const auto& [mode, steps] : want) {
    const int ch = lslfidstaC(kLayer, 1, "", 0, mode);
    ASSERT_GE(ch, 1) << mode;
    EXPECT_EQ(fid_walk(ch, tile_of), steps) << "mode " << mode;
    // A second scan of the same set is refused while this one is open.
    EXPECT_EQ(lslfidstaC(kLayer, 1, "", 0, mode), -14);
    lslfidendC(ch);
  }
  // A listed set in key order, and an empty one.
  install({5, 8}, 2);
  int ch = lslfidstaC(kLayer, 1, "", 0, 1);
  EXPECT_EQ(fid_walk(ch, tile_of), (std::vector<Step>{{3, 5, 0, 1}, {1, 5, 0, 2}, {4, 8, 0, 3}}));
  lslfidendC(ch);
  install({}, 0);
  ch = lslfidstaC(kLayer, 1, "", 0, 3);
  EXPECT_TRUE(fid_walk(ch, tile_of).empty());
  lslfidendC(ch);
}

// A layer with a sorted-id list hands out its keys in that list's order in
// modes 1 and 2, passing over the keys the set does not select and those
// the index does not know.
TEST_F(LayerSets, FeatureIdScansFollowTheLayersSortedIdList) {
  int st = 0;
  vm::MEMCRE(kSortEntryWords, apsrt.directory, st);
  ASSERT_EQ(st, 0);
  vm::MEMCRE(1, apsrt.ids, st);
  ASSERT_EQ(st, 0);
  const std::vector<int> order = {9, 5, 3, 1, 7};
  std::array<std::int32_t, kSortEntryWords> e{};
  std::memset(e.data(), ' ', 128);
  std::memset(e.data() + 33, ' ', 128);
  const std::string key = vok::selection_key(vm::CFStr(std::string_view(kLayer)), 1);
  std::memcpy(e.data(), key.data(), key.size());
  e[32] = 1;
  e[75] = apsrt.free;
  e[76] = static_cast<int>(order.size());
  e[77] = 2000000000;
  for (const int k : order) {
    const std::int32_t v = k;
    vm::MEMPUT(apsrt.ids, apsrt.free++, &v);
  }
  vm::MEMPUT(apsrt.directory, ++apsrt.count, e.data());
  auto tile_of = [this](const std::string& n) {
    for (int t = 1; t <= 4; ++t)
      if (tile(t) == vm::base::lower(n)) return t;
    return 0;
  };
  struct Case {
    std::vector<int> keys;
    int count, mode;
    std::vector<Step> steps;
  };
  const std::vector<Case> cases = {
      {{}, -1, 2, {{1, 9, 0, 4}, {3, 5, 0, 1}, {1, 5, 0, 2}, {1, 1, 0, 1}, {1, 7, 0, 3}}},
      {{}, -1, 1, {{1, 9, 0, 4}, {3, 5, 0, 1}, {1, 5, 0, 2}, {1, 1, 0, 1}, {1, 7, 0, 3}, {2, 7, 1, 3}, {3, 7, 1, 3}}},
      // A listed set: key 8 is not in the sorted-id list.
      {{5, 8}, 2, 2, {{3, 5, 0, 1}, {1, 5, 0, 2}}},
      // Every key but 5 and 9.
      {{5, 9}, -3, 2, {{1, 1, 0, 1}, {1, 7, 0, 3}}},
  };
  for (const Case& c : cases) {
    install(c.keys, c.count);
    const int ch = lslfidstaC(kLayer, 1, "", 0, c.mode);
    ASSERT_GE(ch, 1);
    EXPECT_EQ(fid_walk(ch, tile_of), c.steps) << "count " << c.count << " mode " << c.mode;
    lslfidendC(ch);
  }
  APSEND();
}

// The index is opened before an empty set is looked at: without one the
// conversion fails.
TEST_F(LayerSets, KeysToFeaturesWithoutAnIndexFails) {
  const int list = KEYLIST_Create();
  KEYLIST_Empty(list);
  const int ix = S_LSL_Create("city.lib.nosuch", 1, "", 0, list);
  ASSERT_GE(ix, 0);
  ASSERT_EQ(layer_set(ix)->count, 0);
  int map = 0;
  vm::BITCRE(map);
  const int keys = KEYLIST_Create();
  EXPECT_EQ(S_LSL_Keys2FID(ix, 0, map, keys), -1);
  KEYLIST_Destroy(keys);
  vm::BITCLS(map);
  S_LSL_Destroy(ix);
}

TEST_F(LayerSets, FeatureIdScanOfACoverageAndKeyScans) {
  const std::string cov = w / "db/lib/tile_3/roads";
  const int ch = lslfidstaC(cov.c_str(), 1, "", 0, 1);
  ASSERT_GE(ch, 1);
  std::vector<int> fids;
  for (int f = 0, k = 0, t = 0; lslfidnxtC(ch, &f, &k, &t, nullptr) == 0;) fids.push_back(f);
  EXPECT_EQ(fids, (std::vector<int>{1, 2, 3, 4}));
  EXPECT_EQ(lslfidstaC(cov.c_str(), 1, "", 0, 1), -13);
  lslfidendC(ch);

  // Keys of a layer set: added, deleted, tested; channel 1 the coverage's.
  install({2, 6}, 2);
  const int k = lslkeyopnC(kLayer, 1, "", 0);
  ASSERT_GE(k, 2);
  EXPECT_EQ(lslkeyaddC(k, 9), 0);
  EXPECT_EQ(lslkeydelC(k, 2), 0);
  EXPECT_EQ(lslkeyexiC(k, 9), 1);
  EXPECT_EQ(lslkeyexiC(k, 2), 0);
  EXPECT_EQ(lslkeyclsC(k), 0);
  EXPECT_EQ(keys_of_set(), (std::vector<int>{6, 9}));
  EXPECT_EQ(lslkeyopnC(cov.c_str(), 1, "", 0), 1);
  EXPECT_EQ(lslkeyexiC(1, 0), 0);
  EXPECT_EQ(lslkeydelC(1, 2), 0);
  EXPECT_EQ(lslkeyexiC(1, 2), 0);
  EXPECT_EQ(lslkeyexiC(1, 3), 1);
}

// Writing a library layer's sets writes the slot of each tile that has one,
// one after another; reading the file back gives each tile its set.
TEST_F(LayerSets, SelectionFilesOfALibraryLayer) {
  select_in(path(1), {2});
  select_in(path(3), {1, 4});
  const std::string file = w / "roads.sel";
  {
    MessageCapture cap;
    SELWTF2(vm::CFStr(file), vm::CFStr("CITY.LIB.ROADS"), 1, vm::CFStr(" "));
    EXPECT_TRUE(cap.contains("2 selected set(s) written to")) << cap.text();
  }
  SELCLR();
  SELRDF(vm::CFStr(file), 0);
  EXPECT_EQ(selected_in(path(1)), std::vector<int>{2});
  EXPECT_EQ(selected_in(path(3)), (std::vector<int>{1, 4}));
  // A reference to a library that is not set writes nothing.
  MessageCapture cap;
  SELWTF2(vm::CFStr(w / "none.sel"), vm::CFStr("other.lib.roads"), 1, vm::CFStr(" "));
  EXPECT_TRUE(cap.contains("0 selected set(s) written to")) << cap.text();
}

std::vector<int> stored_keys(int ix) {
  std::vector<int> got;
  const LayerSelection* s = layer_set(ix);
  if (!s) return got;
  KEYLIST_Open(s->keys);
  for (int k = 0; KEYLIST_Next(s->keys, k) == 0 && k != 0;) got.push_back(k);
  KEYLIST_Close(s->keys);
  return got;
}

TEST_F(LayerSets, CommandsOnKeyedSetsAndCoverageSets) {
  install({2, 6}, 2);
  install({6, 9}, 2, 4);
  EXPECT_EQ(lslselcpyC(kLayer, 1, "", 0), 0);
  ASSERT_EQ(lslselcpyC(kLayer, 1, "", 3), 0);
  EXPECT_EQ(stored_keys(S_LSL_Find(kLayer, 1, "", 3)), (std::vector<int>{2, 6}));
  struct Join {
    int (*op)(const char*, int, const char*, int, int);
    std::vector<int> want;
  };
  for (const Join& j :
       {Join{&lslselandC, {6}}, Join{&lslselorC, {2, 6, 9}}, Join{&lslseldifC, {2}}, Join{&lslselxorC, {2, 9}}}) {
    ASSERT_EQ(j.op(kLayer, 1, "", 4, 5), 0);
    const int ix = S_LSL_Find(kLayer, 1, "", 5);
    EXPECT_EQ(stored_keys(ix), j.want);
    EXPECT_EQ(layer_set(ix)->count, static_cast<int>(j.want.size()));
  }
  // Counts: selected and total, and with the layer's keys as the total.
  struct Count {
    std::vector<int> keys;
    int count;
    int selected, total, selected_u, total_u;
  };
  for (const Count& c : {Count{{}, -1, 0, 0, 7, 7}, Count{{2, 6}, 2, 2, -1, 2, 7}, Count{{5}, -2, -2, -1, 6, 7}}) {
    install(c.keys, c.count);
    int n = 0, t = 0;
    EXPECT_EQ(lslselcntC(kLayer, 1, "", &n, &t), 1);
    EXPECT_EQ(std::make_pair(n, t), std::make_pair(c.selected, c.total)) << c.count;
    EXPECT_EQ(lslselcntuC(kLayer, 1, "", &n, &t), 1);
    EXPECT_EQ(std::make_pair(n, t), std::make_pair(c.selected_u, c.total_u)) << c.count;
  }
  // With new sets starting empty an unknown set has the total -1, but an
  // all-selected keyed set still counts 0 and 0.
  install({}, -1);
  lslctlC(1, 0, "");
  {
    int n = 5, t = 5;
    EXPECT_EQ(lslselcntC(kLayer, 1, "", &n, &t), 1);
    EXPECT_EQ(std::make_pair(n, t), std::make_pair(0, 0));
    EXPECT_EQ(lslselcntC(kLayer, 2, "", &n, &t), 0);
    EXPECT_EQ(std::make_pair(n, t), std::make_pair(0, -1));
  }
  lslctlC(1, 1, "");
  // A saved subset outlives changes of its set.
  install({2, 6}, 2);
  EXPECT_EQ(lslsubsavC(kLayer, 1, ""), 0);
  install({9}, 1);
  int n = 0, t = 0;
  EXPECT_EQ(lslsubcntC(kLayer, 1, "", &n, &t), 0);
  EXPECT_EQ(std::make_pair(n, t), std::make_pair(2, 7));
  EXPECT_EQ(lslsubdelC(kLayer, 1, ""), 0);
  EXPECT_EQ(lslsubdelC(kLayer, 1, ""), -3);
  EXPECT_EQ(lslsubsavC(path(1).c_str(), 1, ""), -2);
  // The tiles that hold a set's keys.
  install({5, 9}, 2);
  const int tiles = lslgettilesC(1, kLayer, 1, "", 0);
  std::vector<int> got;
  for (int k = 0; vm::BITNXT(k + 1, k, tiles) == 1;) got.push_back(k);
  EXPECT_EQ(got, (std::vector<int>{1, 2, 4}));
  vm::BITCLS(tiles);
  EXPECT_EQ(lslgettilesC(1, path(1).c_str(), 1, "", 0), -1);

  // A coverage's set copied to another option value.
  select_in(path(1), {2});
  ASSERT_EQ(lslselcpyC(path(1).c_str(), 1, "", 3), 0);
  lslsetoptC(3);
  int count = 0, largest = 0;
  EXPECT_EQ(vok::seldscC(path(1).c_str(), 1, "", &count, &largest), 1);
  EXPECT_EQ(count, 1);
  lslsetoptC(0);
  // Dropping every set of the layer also drops the sets of option value 3.
  EXPECT_EQ(lslselclrC(3, kLayer, 1, "", 3), 0);
  EXPECT_EQ(S_LSL_Find(kLayer, 1, "", 0), -1);
  EXPECT_EQ(S_LSL_Find(kLayer, 1, "", 4), -1);
  lslsetoptC(3);
  EXPECT_EQ(vok::seldscC(path(1).c_str(), 1, "", &count, &largest), 0);
  lslsetoptC(0);
}

// Layer selection files keep the keyed sets as entries and the coverage
// sets after them; the selection file reader hands such a file over.
TEST_F(LayerSets, LayerSelectionFilesKeepKeyedAndCoverageSets) {
  const std::string file = w / "layers.sel";
  install({2, 6}, 2);
  install({}, -1, 4);
  select_in(path(1), {1});
  ASSERT_EQ(lslselwtfC(file.c_str(), 0, "", 0, "", 0), 0);
  lslselclrC(0, "", 0, "", 0);
  EXPECT_EQ(S_LSL_Find(kLayer, 1, "", 0), -1);
  SELRDF(vm::CFStr(file), 0);
  EXPECT_EQ(keys_of_set(), (std::vector<int>{2, 6}));
  const int all = S_LSL_Find(kLayer, 1, "", 4);
  ASSERT_GE(all, 0);
  EXPECT_EQ(layer_set(all)->count, -1);
  EXPECT_EQ(selected_in(path(1)), std::vector<int>{1});
  EXPECT_EQ(lslsellstC(file.c_str()), 0);

  // Mode 2 keeps an existing set, mode 1 takes the file's keys; the filter
  // skips entries of other option values.
  install({9}, 1);
  EXPECT_GE(lslselrdfC(file.c_str(), 2), 0);
  EXPECT_EQ(keys_of_set(), std::vector<int>{9});
  EXPECT_GE(lslselrdfC(file.c_str(), 1), 0);
  EXPECT_EQ(keys_of_set(), (std::vector<int>{2, 6}));
  install({9}, 1);
  EXPECT_GE(lslselrdfmC(file.c_str(), 4, 4, 0), 0);
  EXPECT_EQ(count_of_set(), -1);
  EXPECT_GE(lslselrdfmC(file.c_str(), 1, 7, 0), 0);
  EXPECT_EQ(count_of_set(), -1);

  // Scope 1 on a keyed layer: that one entry and no coverage part.
  const std::string one = w / "one.sel";
  install({5}, 1);
  ASSERT_EQ(lslselwtfC(one.c_str(), 1, kLayer, 1, "", 0), 0);
  lslselclrC(0, "", 0, "", 0);
  select_in(path(2), {2});
  EXPECT_EQ(lslselrdfC(one.c_str(), 4), 0);
  EXPECT_EQ(keys_of_set(), std::vector<int>{5});
  EXPECT_EQ(selected_in(path(2)), std::vector<int>{2});

  // Entry by entry: the keyed set at once, the coverage after the gap.
  const std::string each = w / "each.sel";
  ASSERT_EQ(lslwtl_openC(each.c_str()), 0);
  EXPECT_EQ(lslwtl_writeC(kLayer, 1, "", 0), 0);
  EXPECT_EQ(lslwtl_writeC(path(2).c_str(), 1, "", 0), 0);
  EXPECT_EQ(lslwtl_closeC(), 0);
  EXPECT_EQ(lslwtl_closeC(), -1);
  lslselclrC(0, "", 0, "", 0);
  EXPECT_EQ(lslselrdfC(each.c_str(), 0), 0);
  EXPECT_EQ(keys_of_set(), std::vector<int>{5});
  EXPECT_EQ(selected_in(path(2)), std::vector<int>{2});

  MessageCapture cap;
  EXPECT_EQ(lslselrdfC((w / "missing.sel").c_str(), 0), -1);
  EXPECT_TRUE(cap.contains("Unable to open selection file"));
}

// The keys of a layer's selected (or unselected) features over its tiles,
// once each, in a scratch table of the current workspace.
TEST_F(LayerSets, LayerKeyTables) {
  int st = 0;
  vok::WRKSET(vm::CFStr(w / "scratch"), st);
  ASSERT_EQ(st, 0);
  auto keys_in = [](const std::string& table) {
    std::vector<int> got;
    const std::size_t bang = table.find('!');
    EXPECT_NE(bang, std::string::npos) << table;
    if (bang == std::string::npos) return got;
    char dir[256];
    int s = 0;
    vm::MLNAME(vm::CFStr(table.substr(0, bang)), vm::CFStr(""), 1, vm::FStr(dir, 255), s);
    int ch = 0, n = 0, len = 0;
    const std::string name = table.substr(bang + 1);
    if (vm::meropnC(name.c_str(), vm::FStr(dir, 255).str().c_str(), "VOK", 1, &ch, &n, &len) <= 0) return got;
    int def[5] = {};
    vm::merex2C(ch, "KEY", def);
    std::vector<char> buf(static_cast<std::size_t>(len) + 1);
    for (int r = 1; r <= n; ++r) {
      if (vm::mergetC(ch, r, buf.data()) != 0) continue;
      double v = 0;
      char text[321];
      vm::merdecC(buf.data(), len, def[0], def[1], def[2], def[3], &v, text);
      got.push_back(static_cast<int>(v));
    }
    vm::merclsC(ch);
    return got;
  };
  install({2, 5}, 2);
  char table[200];
  LSLKEY(vm::CFStr(std::string_view(kLayer)), 1, vm::CFStr(" "), vm::CFStr("OBJECT__ID"), 0, vm::FStr(table, 199), st);
  ASSERT_EQ(st, 0);
  EXPECT_EQ(keys_in(vm::FStr(table, 199).str()), (std::vector<int>{2, 5}));
  LSLKEY(vm::CFStr(std::string_view(kLayer)), 1, vm::CFStr(" "), vm::CFStr("OBJECT__ID"), 1, vm::FStr(table, 199), st);
  ASSERT_EQ(st, 0);
  EXPECT_EQ(keys_in(vm::FStr(table, 199).str()), (std::vector<int>{1, 6}));
  MessageCapture cap;
  LSLKEY(vm::CFStr(std::string_view(kLayer)), 1, vm::CFStr(" "), vm::CFStr("NOSUCH"), 0, vm::FStr(table, 199), st);
  EXPECT_EQ(st, -5);
  EXPECT_TRUE(cap.contains("Item NOSUCH not found."));
  LSLKEY(vm::CFStr(path(1)), 1, vm::CFStr(" "), vm::CFStr("OBJECT__ID"), 0, vm::FStr(table, 199), st);
  EXPECT_EQ(st, 1);
}

// An expression over every tile of a keyed layer changes the layer's set
// through the tiles it selects in.
TEST_F(LayerSets, ExpressionOverTheTilesOfALayer) {
  install({}, 0);
  int st = 0;
  LEQSEL(vm::CFStr(std::string_view(kLayer)), 1, vm::CFStr(" "), 1, vm::CFStr("OBJECT__ID = 7 OR OBJECT__ID = 1"), st);
  EXPECT_EQ(st, 0);
  EXPECT_EQ(keys_of_set(), (std::vector<int>{1, 7}));
  LEQSEL(vm::CFStr(std::string_view(kLayer)), 1, vm::CFStr(" "), 4, vm::CFStr("OBJECT__ID = 7"), st);
  EXPECT_EQ(st, 0);
  EXPECT_EQ(keys_of_set(), std::vector<int>{1});
}

// A failing group-by extension fails the selection: its status comes back
// diminished by 5, without the selection message.
TEST_F(LayerSets, AFailingGroupByExtensionFailsTheExpressionOverALayer) {
  install({}, 0);
  set_group_by_hook([](vm::CFStr, const int&, vm::CFStr, const int&, int&, int&, int& status) { status = -2; });
  int st = 0;
  LEQSEL(vm::CFStr(std::string_view(kLayer)), 1, vm::CFStr(" "), 1, vm::CFStr("OBJECT__ID = 7"), st);
  set_group_by_hook([](vm::CFStr cover, const int& cls, vm::CFStr subclass, const int& mode, int& nsel, int& ntot,
                       int& status) { GBYSEL(cover, cls, subclass, mode, nsel, ntot, status); });
  EXPECT_EQ(st, -7);
}

// Key tables: item values, internal numbers; sets made directly.
TEST_F(LayerSets, KeyTablesAndDirectSets) {
  int kch = 0, n = 0, len = 0;
  ASSERT_GT(vm::meropnC("KEYS", (w / "scratch").c_str(), "VOK", 1, &kch, &n, &len), 0);
  const std::string cov = path(3);
  int nsel = 0, ntot = 0, st = 0;
  int only_first = 0;
  vm::BITCRE(only_first);
  vm::BITSET(1, 1, only_first);
  SELKEY(vm::CFStr(cov), 1, vm::CFStr(" "), vm::CFStr("object__id"), 2, kch, vm::CFStr("k"), only_first, nsel, ntot,
         st);
  EXPECT_EQ(st, 0);
  EXPECT_EQ(std::make_pair(nsel, ntot), std::make_pair(3, 4));
  EXPECT_EQ(selected_in(cov), (std::vector<int>{1, 2, 3}));
  // Nothing selected and mode 4: at once, nothing to do.
  select_in(cov, {});
  SELKEY(vm::CFStr(cov), 1, vm::CFStr(" "), vm::CFStr("OBJECT__ID"), 4, kch, vm::CFStr("K"), 0, nsel, ntot, st);
  EXPECT_EQ(std::make_pair(nsel, st), std::make_pair(0, 0));

  // Internal numbers: record 2 holds 2; record 1 holds 7, past the 4
  // features; record 3 is deleted and cannot be read.
  int def[4] = {}, ans = 0;
  vm::MEREXI(kch, vm::CFStr("K"), def, ans);
  struct Case {
    std::vector<int> records;
    int mode;
    int status;
    std::vector<int> want;
  };
  // Selects the records' internal numbers into the set of {4}; gives the set.
  auto run = [&](const std::vector<int>& records, int mode) {
    select_in(cov, {4});
    int nsel2 = 0, ntot2 = 0;
    SELMEM(vm::CFStr(cov), 1, vm::CFStr(" "), nsel2, ntot2);
    int set = 0;
    SELBIT(set);
    int keys = 0;
    vm::BITCRE(keys);
    for (const int r : records) vm::BITSET(r, 1, keys);
    SELIID(kch, 3, def, 4, mode, set, keys, st);
    vm::BITCLS(keys);
    return set;
  };
  MessageCapture cap;
  // An internal number out of range stops the walk before the mode is
  // looked at, so mode 3 gives the same refusal.
  for (const Case& c : {Case{{2}, 1, 0, {2, 4}}, Case{{1, 2}, 1, -2, {4}}, Case{{1, 2}, 3, -2, {4}}}) {
    const int set = run(c.records, c.mode);
    EXPECT_EQ(st, c.status);
    std::vector<int> got;
    for (int f = 0; vm::BITNXT(f + 1, f, set) == 1 && f <= 4;) got.push_back(f);
    EXPECT_EQ(got, c.want);
  }
  EXPECT_TRUE(cap.contains("Invalid internal ID (7) in key file"));
  // A key record that cannot be read, and a mode other than 1, 2 and 4, end
  // the run.
  struct Fatal {
    std::vector<int> records;
    int mode;
    const char* message;
  };
  for (const Fatal& c : {Fatal{{2, 3}, 1, "Error reading MERO file"}, Fatal{{2}, 3, "Invalid KSEL value"}}) {
    SCOPED_TRACE(c.message);
    cap.clear();
    ExitTrap trap;
    EXPECT_THROW(run(c.records, c.mode), ProcessExit);
    ASSERT_FALSE(cap.messages().empty());
    EXPECT_EQ(cap.messages().back().severity, vm::base::Severity::Fatal) << cap.text();
    EXPECT_TRUE(cap.contains(c.message)) << cap.text();
  }
  vm::merclsC(kch);
  vm::BITCLS(only_first);

  // A single feature past the set's total makes it the total.
  SELSET(vm::CFStr(cov), 1, vm::CFStr(" "), 12, 0);
  EXPECT_EQ(vok::selcmn.largest, 12);
  EXPECT_EQ(vok::selcmn.selected, 1);
  SELWRT();
  SELSHW(vm::CFStr(cov), vm::CFStr(" "), 1, nsel, ntot);
  EXPECT_EQ(std::make_pair(nsel, ntot), std::make_pair(1, 12));
}

// Group-by rules: stored once per identity, deleted in place, carried in
// selection files, and a selection extended to whole groups.
TEST_F(LayerSets, GroupByRules) {
  auto add = [](const std::string& name, const char* item) {
    int st = 0;
    GBYADD(vm::CFStr(name), 1, vm::CFStr(" "), vm::CFStr(std::string_view(item)), 0, st);
    return st;
  };
  GBYINI();
  EXPECT_EQ(add(path(1), "OBJECT__ID"), 0);
  EXPECT_EQ(add(path(1), "object__id"), 0);
  EXPECT_EQ(group_rules().size(), 1u);
  EXPECT_EQ(add(path(1), "NOSUCH"), -5);
  EXPECT_EQ(add(kLayer, "OBJECT__ID"), 0);
  EXPECT_EQ(add(path(3), "OBJECT__ID"), 0);
  ASSERT_EQ(group_rules().size(), 3u);
  int st = 0;
  GBYDEL(vm::CFStr(path(1)), 1, vm::CFStr(" "), st);
  EXPECT_EQ(st, 0);
  ASSERT_EQ(group_rules().size(), 2u);
  EXPECT_EQ(group_rules()[0].key, "CITY.LIB.ROADS");
  EXPECT_EQ(group_rules()[1].key, vm::base::upper(path(3)));
  GBYDEL(vm::CFStr(path(1)), 1, vm::CFStr(" "), st);
  EXPECT_EQ(st, -4);
  char name[129], sub[129], item[129];
  int cls = 1;
  std::strcpy(name, path(2).c_str());
  sub[0] = '\0';
  EXPECT_EQ(gbygetC(0, name, &cls, sub, item), -4);
  EXPECT_EQ(gbygetC(2, name, &cls, sub, item), 0);
  EXPECT_STREQ(item, "OBJECT__ID");
  EXPECT_EQ(gbygetC(3, name, &cls, sub, item), -5);
  char l1[60], l2[60], l3[60];
  GBYFMT(vm::CFStr(path(3)), 6, vm::CFStr("STREETS"), vm::CFStr("CODE"), l1, l2, l3);
  EXPECT_EQ(vm::FStr(l2).str(), "Feature Class:  ANNOTATION.STREETS");

  // Selecting one feature of key 7 takes every feature of key 7; removing
  // one takes them all out.
  const std::string cov = path(3);
  select_in(cov, {1});
  int nsel = 1, ntot = 0;
  GBYSEL(vm::CFStr(cov), 1, vm::CFStr(" "), 1, nsel, ntot, st);
  EXPECT_EQ(st, 0);
  EXPECT_EQ(selected_in(cov), (std::vector<int>{1, 2, 3}));
  select_in(cov, {2, 3, 4});
  nsel = 3;
  GBYSEL(vm::CFStr(cov), 1, vm::CFStr(" "), 4, nsel, ntot, st);
  EXPECT_EQ(selected_in(cov), std::vector<int>{4});
  for (const int mode : {3, 1}) {
    nsel = mode == 1 ? 0 : 1;
    GBYSEL(vm::CFStr(cov), 1, vm::CFStr(" "), mode, nsel, ntot, st);
    EXPECT_EQ(selected_in(cov), std::vector<int>{4}) << mode;
  }

  // The rules travel in a selection file.
  const std::string file = w / "rules.sel";
  SELWTF(vm::CFStr(file));
  GBYINI();
  SELRDF(vm::CFStr(file), 0);
  ASSERT_EQ(group_rules().size(), 2u);
  EXPECT_EQ(group_rules()[1].item, "OBJECT__ID");
}

TEST_F(LayerSets, OptionsLockModesAndRefusals) {
  struct Type {
    int op, want;
  };
  for (const Type t : {Type{-2, 2}, Type{8, 2}, Type{-3, 2}, Type{-4, 4}, Type{7, 7}}) {
    lsltypeC(t.op);
    EXPECT_EQ(lslscan.op_code, t.want) << t.op;
  }
  const double box[4] = {0, 0, 1, 1};
  lslboxC(box, 6);
  EXPECT_EQ(lslscan.op_code, 7);
  lslboxC(box, 5);
  EXPECT_EQ(lslscan.op_code, 5);

  EXPECT_EQ(lslqlockmodeC(kLayer), 1);
  EXPECT_EQ(lslsetlockmodeC(kLayer, 1), 0);
  EXPECT_EQ(lslsetlockmodeC(kLayer, 0), 0);
  EXPECT_EQ(lslsetlockmodeC("CITY.LIB.ROADS", 0), 0);
  EXPECT_EQ(std::count(lslscan.lock_modes.begin(), lslscan.lock_modes.end(), std::string(kLayer)), 1);
  EXPECT_EQ(lslqlockmodeC(kLayer), 0);
  EXPECT_EQ(lslsetlockmodeC(kLayer, 1), 0);
  EXPECT_EQ(lslqlockmodeC(kLayer), 1);

  MessageCapture cap;
  EXPECT_EQ(lslsetlockmodeC(kLayer, 2), -1);
  EXPECT_TRUE(cap.contains("Invalid layer lock mode value."));
  EXPECT_EQ(lsleqsC("x = 1", 1, "", 1), -3);
  EXPECT_EQ(lslkysC(1, "", "X", 1, "X", 0, 1), -4);
  EXPECT_EQ(lslsta_addC(kLayer, 1, ""), -10);
  EXPECT_TRUE(cap.contains("Layer scan not open."));
  lslendC();
  char name[256];
  EXPECT_EQ(lslnxtC(name), 1);
  // Adding the scan's own layer again adds nothing.
  ASSERT_EQ(lslsta1C(kLayer, 1, ""), 0);
  EXPECT_EQ(lslsta_addC(kLayer, 1, ""), 0);
  EXPECT_EQ(lslscan.in_use, 1);
  lslendC();
  // Installing keys is refused while a scan is open.
  ASSERT_EQ(lslsta1C(kLayer, 1, ""), 0);
  const int list = KEYLIST_Create();
  EXPECT_EQ(lslsetkeysC(kLayer, 1, "", 0, list, 0), -12);
  KEYLIST_Destroy(list);
  lslendC();
}

}  // namespace
