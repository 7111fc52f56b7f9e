#include "voklib/tiling.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <functional>
#include <random>
#include <string>
#include <vector>

#include "library_fixture.hpp"
#include "vmbase/bitmap.hpp"
#include "vmbase/msg.hpp"
#include "vmbase/vfile.hpp"
#include "vmfeat/coverage.hpp"

namespace {

namespace fs = std::filesystem;
using vm::base::ProcessExit;
using vm::base::testing::ExitTrap;
using vm::base::testing::MessageCapture;

// The set bits of a bit map, closed afterwards.
std::vector<int> bits_of(int map) {
  std::vector<int> out;
  int n = 1;
  while (vm::BITNXT(n, n, map) == 1) out.push_back(n++);
  vm::BITCLS(map);
  return out;
}

vok::TilingPtr open_scheme(const std::string& file) {
  int reason = -1;
  vok::TilingPtr s = vok::Tiling_Open(file.c_str(), reason);
  EXPECT_EQ(reason, 0) << file;
  return s;
}

TEST(Tiling, LevelThreeOnAWideExtent) {
  vmfix::TempWorkspace t;
  const std::string file = t / "tiles.ts";
  const double ext[4] = {0, 0, 200, 100};
  ASSERT_EQ(vok::Tiling_Default(file.c_str(), "lib", ext, 3), 0);
  const vok::TilingPtr s = open_scheme(file);
  ASSERT_TRUE(s);
  EXPECT_EQ(vok::Tiling_Information(*s, 1), 8);
  EXPECT_EQ(vok::Tiling_Information(*s, 2), 3);
  EXPECT_EQ(s->major_axis, 0);
  EXPECT_EQ(s->divisions[0], 4);
  EXPECT_EQ(s->divisions[1], 2);
  for (int tile = 1; tile <= 8; ++tile) EXPECT_EQ(s->tile_node[static_cast<std::size_t>(tile)], tile + 7);
  struct Box {
    int tile;
    double box[4];
  };
  const Box boxes[] = {{1, {150, 50, 200, 100}},
                       {8, {0, 0, 50, 50}},
                       {2, {100, 50, 150, 100}},
                       {3, {150, 0, 200, 50}},
                       {4, {100, 0, 150, 50}}};
  for (const Box& b : boxes) {
    double got[4];
    ASSERT_EQ(vok::Tiling_TileBox(*s, b.tile, got), 0);
    for (int i = 0; i < 4; ++i) EXPECT_EQ(got[i], b.box[i]) << "tile " << b.tile << " coordinate " << i;
  }
  double got[4];
  EXPECT_EQ(vok::Tiling_TileBox(*s, 9, got), 6);
  EXPECT_EQ(vok::Tiling_TileBox(*s, 0, got), 6);

  struct Query {
    double box[4];
    int single;              // the box lies in this tile alone (answer -single)
    std::vector<int> tiles;  // else the bits of the answer's map
  };
  const Query queries[] = {
      {{10, 10, 20, 20}, 8, {}},
      {{160, 60, 170, 70}, 1, {}},
      {{40, 10, 60, 20}, 0, {7, 8}},
      {{300, 300, 400, 400}, 0, {}},
      {{0, 0, 200, 100}, 0, {1, 2, 3, 4, 5, 6, 7, 8}},
      {{-10, -10, 10, 10}, 0, {8}},
      {{140, 40, 160, 60}, 0, {1, 2, 3, 4}},
  };
  for (const Query& q : queries) {
    SCOPED_TRACE(q.box[0]);
    const int r = vok::Tiling_OverlapBox(*s, q.box);
    if (q.single != 0) {
      EXPECT_EQ(r, -q.single);
    } else if (q.tiles.empty()) {
      EXPECT_EQ(r, 0);
    } else {
      ASSERT_GT(r, 0);
      EXPECT_EQ(bits_of(r), q.tiles);
    }
  }
  char loc[256];
  ASSERT_EQ(vok::tiling_tile_record(*s, 3, loc, sizeof loc), 0);
  EXPECT_EQ(std::string(loc), (t.path() / "tile_3").string());
  EXPECT_EQ(vok::tiling_tile_record(*s, 3, loc, 4), 7);
  EXPECT_EQ(vok::tiling_tile_record(*s, 9, loc, sizeof loc), 6);
}

TEST(Tiling, LevelZeroIsTheExtent) {
  vmfix::TempWorkspace t;
  const std::string file = t / "tiles.ts";
  const double ext[4] = {-5, 2, 7.5, 30};
  ASSERT_EQ(vok::Tiling_Default(file.c_str(), "one", ext, 0), 0);
  const vok::TilingPtr s = open_scheme(file);
  ASSERT_TRUE(s);
  EXPECT_EQ(s->node_count, 1);
  EXPECT_EQ(s->tile_count, 1);
  EXPECT_EQ(s->major_axis, 1);
  double box[4];
  ASSERT_EQ(vok::Tiling_TileBox(*s, 1, box), 0);
  for (int i = 0; i < 4; ++i) EXPECT_EQ(box[i], ext[i]);
  EXPECT_EQ(vok::Tiling_OverlapBox(*s, ext), -1);
  const double inside[4] = {0, 5, 1, 6};
  EXPECT_EQ(vok::Tiling_OverlapBox(*s, inside), -1);
}

// Random extents and levels: every tile's box lies in the extent, the
// tiles' areas add up to it, no two tiles overlap inside, the tiles at the
// minimum take its exact value, and a box inside a tile gives that tile.
TEST(Tiling, RandomSchemesPartitionTheirExtent) {
  vmfix::TempWorkspace t;
  std::mt19937 rng(20261227);
  std::uniform_real_distribution<double> coord(-1e6, 1e6), size(1e-3, 1e5);
  for (int round = 0; round < 24; ++round) {
    const double x0 = coord(rng), y0 = coord(rng);
    const double ext[4] = {x0, y0, x0 + size(rng), y0 + size(rng)};
    const int level = static_cast<int>(rng() % 9);
    const std::string file = t / ("r" + std::to_string(round) + ".ts");
    ASSERT_EQ(vok::Tiling_Default(file.c_str(), "r", ext, level), 0);
    const vok::TilingPtr s = open_scheme(file);
    ASSERT_TRUE(s);
    ASSERT_EQ(s->tile_count, 1 << level);
    std::vector<std::array<double, 4>> boxes;
    double area = 0;
    for (int tile = 1; tile <= s->tile_count; ++tile) {
      std::array<double, 4> b{};
      ASSERT_EQ(vok::Tiling_TileBox(*s, tile, b.data()), 0);
      EXPECT_GE(b[0], ext[0]);
      EXPECT_GE(b[1], ext[1]);
      EXPECT_LE(b[2], ext[2] + std::fabs(ext[2]) * 1e-12);
      EXPECT_LE(b[3], ext[3] + std::fabs(ext[3]) * 1e-12);
      area += (b[2] - b[0]) * (b[3] - b[1]);
      boxes.push_back(b);
      const double w = b[2] - b[0], h = b[3] - b[1];
      const double q[4] = {b[0] + w * 0.25, b[1] + h * 0.25, b[2] - w * 0.25, b[3] - h * 0.25};
      EXPECT_EQ(vok::Tiling_OverlapBox(*s, q), -tile) << "round " << round << " tile " << tile;
    }
    const double full = (ext[2] - ext[0]) * (ext[3] - ext[1]);
    EXPECT_NEAR(area, full, full * 1e-9);
    bool at_min[2] = {false, false};
    for (std::size_t i = 0; i < boxes.size(); ++i) {
      at_min[0] = at_min[0] || boxes[i][0] == ext[0];
      at_min[1] = at_min[1] || boxes[i][1] == ext[1];
      for (std::size_t j = i + 1; j < boxes.size(); ++j) {
        const double ox = std::min(boxes[i][2], boxes[j][2]) - std::max(boxes[i][0], boxes[j][0]);
        const double oy = std::min(boxes[i][3], boxes[j][3]) - std::max(boxes[i][1], boxes[j][1]);
        EXPECT_FALSE(ox > full * 1e-12 && oy > full * 1e-12) << "tiles " << i + 1 << " and " << j + 1;
      }
    }
    EXPECT_TRUE(at_min[0] && at_min[1]);
  }
}

constexpr char kPoints[] = R"(workspace ws
coverage ws/pts precision=double
  tic 1 0 0
  label 1 poly=0 : 10 10 0 0 0 0
  label 2 poly=0 : 10 10 0 0 0 0
  label 3 poly=0 : 10 10 0 0 0 0
  label 4 poly=0 : 90 90 0 0 0 0
  table pat
    item W I 4 4 -1
    rec AREA=0 PERIMETER=0 PTS#=1 PTS-ID=1 W=1
    rec AREA=0 PERIMETER=0 PTS#=2 PTS-ID=2 W=1
    rec AREA=0 PERIMETER=0 PTS#=3 PTS-ID=3 W=1
    rec AREA=0 PERIMETER=0 PTS#=4 PTS-ID=4 W=1
)";

TEST(Tiling, AdaptiveBuildOverPoints) {
  vmfix::TempWorkspace t(kPoints);
  ASSERT_TRUE(t.ok()) << t.error();
  const std::string cov = t / "ws/pts", file = t / "a.ts";
  const double ext[4] = {0, 0, 100, 100};
  // The three points at one spot count as one: the spot's half stays one
  // tile instead of being cut down to the deepest level.
  ASSERT_EQ(vok::Tiling_Adaptive(file.c_str(), "a", cov.c_str(), "W", 1, ext), 0);
  vok::TilingPtr s = open_scheme(file);
  ASSERT_TRUE(s);
  EXPECT_EQ(s->tile_count, 2);
  EXPECT_EQ(s->level, 1);
  // A limit the total does not pass: the extent is one tile.
  ASSERT_EQ(vok::Tiling_Adaptive(file.c_str(), "a", cov.c_str(), "W", 4, ext), 0);
  s = open_scheme(file);
  ASSERT_TRUE(s);
  EXPECT_EQ(s->tile_count, 1);

  struct Failure {
    const char* cov;
    const char* item;
    int status;
  };
  const Failure failures[] = {{"ws/none", "W", 2}, {"ws/pts", "NOSUCH", 9}};
  for (const Failure& f : failures)
    EXPECT_EQ(vok::Tiling_Adaptive(file.c_str(), "a", (t / f.cov).c_str(), f.item, 1, ext), f.status) << f.cov;
}

// Many random points: the adaptive tiles still partition the extent and
// no tile holds more than the limit unless its points share one spot.
TEST(Tiling, AdaptiveTilesPartitionTheExtent) {
  std::string desc = "workspace ws\ncoverage ws/pts precision=double\n  tic 1 0 0\n";
  std::mt19937 rng(7);
  std::uniform_real_distribution<double> c(0, 1000);
  std::vector<std::array<double, 2>> pts;
  for (int i = 1; i <= 200; ++i) {
    pts.push_back({c(rng), c(rng)});
    desc += "  label " + std::to_string(i) + " poly=0 : " + std::to_string(pts.back()[0]) + " " +
            std::to_string(pts.back()[1]) + " 0 0 0 0\n";
  }
  desc += "  table pat\n    item W I 4 4 -1\n";
  for (int i = 1; i <= 200; ++i)
    desc += "    rec AREA=0 PERIMETER=0 PTS#=" + std::to_string(i) + " PTS-ID=" + std::to_string(i) + " W=1\n";
  vmfix::TempWorkspace t(desc);
  ASSERT_TRUE(t.ok()) << t.error();
  const std::string file = t / "a.ts";
  const double ext[4] = {0, 0, 1000, 1000};
  ASSERT_EQ(vok::Tiling_Adaptive(file.c_str(), "a", (t / "ws/pts").c_str(), "W", 10, ext), 0);
  const vok::TilingPtr s = open_scheme(file);
  ASSERT_TRUE(s);
  double area = 0;
  std::vector<int> per_tile(static_cast<std::size_t>(s->tile_count) + 1, 0);
  for (int tile = 1; tile <= s->tile_count; ++tile) {
    double b[4];
    ASSERT_EQ(vok::Tiling_TileBox(*s, tile, b), 0);
    area += (b[2] - b[0]) * (b[3] - b[1]);
  }
  EXPECT_NEAR(area, 1e6, 1e-3);
  for (const auto& p : pts) {
    const double q[4] = {p[0], p[1], p[0], p[1]};
    const int r = vok::Tiling_OverlapBox(*s, q);
    if (r < 0) ++per_tile[static_cast<std::size_t>(-r)];
    else if (r > 0) vm::BITCLS(r);  // on a tile border
  }
  for (int tile = 1; tile <= s->tile_count; ++tile) EXPECT_LE(per_tile[static_cast<std::size_t>(tile)], 10) << tile;
}

TEST(Tiling, IndexCoverageFailsWithTheCleaningPlaceholder) {
  vmfix::TempWorkspace t("workspace ws\n");
  const std::string file = t / "tiles.ts", cov = t / "ws/index";
  const double ext[4] = {0, 0, 200, 100};
  ASSERT_EQ(vok::Tiling_Default(file.c_str(), "lib", ext, 2), 0);
  const vok::TilingPtr s = open_scheme(file);
  ASSERT_TRUE(s);
  EXPECT_EQ(vok::Tiling_2_Cover(*s, cov.c_str()), 8);
  EXPECT_FALSE(fs::exists(cov));
  ASSERT_EQ(vok::tiling_load(file.c_str()), 0);
  EXPECT_EQ(vok::tiling_2_cover(cov.c_str()), -1);
  vok::tiling_unload();
}

// The creators' bad arguments, bad handles and missing schemes end the
// program with their messages under their routines' names.
TEST(Tiling, MisuseEndsWithTheMessages) {
  vmfix::TempWorkspace t;
  const std::string file = t / "tiles.ts";
  const double ext[4] = {0, 0, 200, 100};
  ASSERT_EQ(vok::Tiling_Default(file.c_str(), "lib", ext, 1), 0);
  const vok::TilingPtr s = open_scheme(file);
  ASSERT_TRUE(s);
  const double flat_x[4] = {10, 0, 5, 100}, flat_y[4] = {0, 10, 200, 5};
  struct Case {
    const char* name;
    std::function<void()> call;
    const char* routine;
    const char* text;
  };
  double box[4];
  int status = 0;
  const Case cases[] = {
      {"level 22", [&] { vok::Tiling_Default(file.c_str(), "x", ext, 22); }, "Tiling_Default", "Illegal level."},
      {"level -1", [&] { vok::Tiling_Default(file.c_str(), "x", ext, -1); }, "Tiling_Default", "Illegal level."},
      {"blank", [&] { vok::Tiling_Default(file.c_str(), "  ", ext, 1); }, "Tiling_Default", "Blank location."},
      {"y inverted", [&] { vok::Tiling_Default(file.c_str(), "x", flat_y, 1); }, "Tiling_Default", "Empty Extent."},
      {"code", [&] { vok::Tiling_Information(*s, 3); }, "Tiling_Information", "Illegal information code 3."},
      {"handle", [&] { vok::TILING_EXTENT_F(99, box); }, "TILING_EXTENT_F", "Bad tiling handle 99."},
      {"handle -1", [&] { vok::TILING_TILEBOX_F(-1, 1, box, status); }, "TILING_TILEBOX_F", "Bad tiling handle -1."},
      {"destroy", [&] { vok::TILING_DESTROY_F(100); }, "TILING_EXTENT_F", "Bad tiling handle 100."},
      {"none loaded", [&] { vok::tiling_tile_box(1, box); }, "tiling_tile_box", "No tiling scheme currently loaded."},
      {"none loaded", [&] { vok::tiling_info(1); }, "tiling_info", "No tiling scheme currently loaded."},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    MessageCapture cap;
    ExitTrap trap;
    EXPECT_THROW(c.call(), ProcessExit);
    ASSERT_FALSE(cap.messages().empty());
    EXPECT_EQ(cap.messages().back().routine, c.routine);
    EXPECT_EQ(cap.messages().back().text, std::string(c.text) + " (" + c.routine + ")");
  }
  EXPECT_EQ(vok::tiling_info(0), 0);
  // Only the y range of the extent is tested: an inverted x range is written.
  const std::string other = t / "flat.ts";
  EXPECT_EQ(vok::Tiling_Default(other.c_str(), "x", flat_x, 1), 0);
  EXPECT_TRUE(std::filesystem::exists(other));
}

TEST(Tiling, HandlesRunOutAtOneHundred) {
  vmfix::TempWorkspace t;
  const std::string file = t / "tiles.ts";
  const double ext[4] = {0, 0, 10, 10};
  ASSERT_EQ(vok::Tiling_Default(file.c_str(), "lib", ext, 2), 0);
  std::vector<int> handles;
  for (int i = 0; i < vok::kTilingHandles; ++i) {
    int h = -1, st = -1;
    vok::TILING_OPEN_F(h, vm::CFStr(std::string_view(file)), st);
    ASSERT_EQ(st, 0);
    EXPECT_EQ(h, i);
    handles.push_back(h);
  }
  int h = -1, st = 0;
  vok::TILING_OPEN_F(h, vm::CFStr(std::string_view(file)), st);
  EXPECT_EQ(st, -4);
  char loc[16];
  vok::TILING_TILELOCATION_F(3, 2, vm::FStr(loc), st);
  EXPECT_EQ(st, -2);  // the directory does not fit 16 characters
  double box[4];
  vok::TILING_TILEBOX_F(3, 4, box, st);
  EXPECT_EQ(st, 0);
  EXPECT_EQ(box[0], 0);
  EXPECT_EQ(vok::TILING_INFORMATION_F(3, 1), 4);
  vok::TILING_DESTROY_F(5);
  vok::TILING_OPEN_F(h, vm::CFStr(std::string_view(file)), st);
  EXPECT_EQ(st, 0);
  EXPECT_EQ(h, 5);
  for (int k : handles) vok::TILING_DESTROY_F(k);
}

// Damaged scheme files give the load statuses, never a crash.
TEST(Tiling, DamagedSchemeFiles) {
  vmfix::TempWorkspace t;
  const std::string good = t / "good.ts";
  const double ext[4] = {0, 0, 10, 10};
  ASSERT_EQ(vok::Tiling_Default(good.c_str(), "lib", ext, 2), 0);
  const auto record_file = [&](const std::string& name, int type, const std::vector<std::vector<std::int32_t>>& recs) {
    int ch = 0, st = 0;
    vm::VCREAT(vm::CFStr(std::string_view(name)), type, 2, 1, 2, 0, ch, st);
    for (std::size_t r = 0; r < recs.size(); ++r)
      if (!recs[r].empty())
        vm::VWRITR(ch, static_cast<int>(r + 1), recs[r].data(), static_cast<int>(recs[r].size()), st);
    vm::VCLOSE(ch, st);
    return name;
  };
  // Header words: four doubles then level and node count, big-endian.
  const auto header = [](int level, int nodes) {
    std::vector<std::int32_t> w(10, 0);
    const auto be = [](std::uint32_t v) { return static_cast<std::int32_t>(__builtin_bswap32(v)); };
    w[4] = be(0x40240000u);  // 10.0
    w[6] = be(0x40240000u);
    w[8] = be(static_cast<std::uint32_t>(level));
    w[9] = be(static_cast<std::uint32_t>(nodes));
    return w;
  };
  const std::int32_t two_bits = static_cast<std::int32_t>(__builtin_bswap32(0x6u));  // nodes 1 and 2
  struct Case {
    const char* name;
    std::string file;
    int status;
  };
  const Case cases[] = {
      {"missing", t / "none.ts", -1},
      {"other type", record_file(t / "other.ts", 12345, {{0}, header(0, 1), {0}}), -2},
      {"no header", record_file(t / "nohead.ts", vok::kTilingFileType, {{0x2000000}, {}, {0}}), -3},
      {"level past node count", record_file(t / "lvl.ts", vok::kTilingFileType, {{0}, header(5, 1), {0}}), -3},
      {"more tiles than records", record_file(t / "bits.ts", vok::kTilingFileType, {{two_bits}, header(1, 3), {0}}),
       -3},
      {"no bit map", record_file(t / "nobits.ts", vok::kTilingFileType, {{}, header(0, 1), {0}}), -3},
  };
  for (const Case& c : cases) EXPECT_EQ(vok::tiling_load(c.file.c_str()), c.status) << c.name;
  EXPECT_EQ(vok::tiling_info(0), 0);
  // Random bytes over a good file's body.
  std::string bytes = voktest::read_file(good);
  std::mt19937 rng(3);
  for (int round = 0; round < 200; ++round) {
    std::string b = bytes;
    for (int k = 0; k < 4; ++k) b[rng() % b.size()] = static_cast<char>(rng());
    voktest::write_file(t / "fuzz.ts", b);
    if (vok::tiling_load((t / "fuzz.ts").c_str()) == 0) {
      double box[4];
      for (int tile = 0; tile <= vok::tiling_info(1) + 1; ++tile) vok::tiling_tile_box(tile, box);
      const double q[4] = {1, 1, 9, 9};
      const int r = vok::tiling_overlap_box(q);
      if (r > 0) vm::BITCLS(r);
      vok::tiling_unload();
    }
  }
}

}  // namespace
