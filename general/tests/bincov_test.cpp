#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <map>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "general/bincov.hpp"
#include "testkit/temp_dir.hpp"
#include "vmbase/byteorder.hpp"
#include "vmbase/components.hpp"
#include "vmbase/msg.hpp"
#include "vmbase/vfile.hpp"
#include "vmfeat/coverage.hpp"
#include "vmfix/vmfix.hpp"

namespace {

struct Index {
  int kind = 0;
  std::vector<std::int32_t> header;
  std::map<int, std::pair<int, int>> nodes;          // node -> first record, count
  std::map<int, std::vector<std::int32_t>> records;  // record -> words
};

std::vector<std::int32_t> words(int ch, int n) {
  std::vector<std::int32_t> w(4096);
  int len = 0, st = 0;
  vm::VREADR(ch, n, w.data(), static_cast<int>(w.size()), len, st);
  w.resize(st == 0 ? static_cast<std::size_t>(len) : 0);
  vm::SWI4BN(w.data(), static_cast<int>(w.size()));
  return w;
}

Index read_index_file(const std::string& file) {
  Index x;
  int ch = 0, info[4], st = 0;
  vm::VOPEN(file, 1, 0, ch, x.kind, info, st);
  if (st != 0) return x;
  const int n = vm::VNREC(ch);
  x.header = words(ch, n);
  const auto dir = words(ch, 1);
  for (std::size_t k = 0; k + 1 < dir.size(); k += 2)
    if (dir[k + 1] > 0) x.nodes[static_cast<int>(k / 2) + 1] = {dir[k], dir[k + 1]};
  for (int r = 2; r < n; ++r) x.records[r] = words(ch, r);
  vm::VCLOSE(ch, st);
  return x;
}

Index read_index(const std::string& cov, int code, const std::string& subclass = "") {
  return read_index_file(vm::base::component_file(cov, subclass, code));
}

std::string labels_at(const std::vector<std::pair<double, double>>& pts, const char* precision) {
  std::ostringstream d;
  d << "workspace ws\ncoverage ws/c precision=" << precision << "\n  tic 1 0 0\n  bnd 0 0 255 255\n";
  int id = 0;
  for (const auto& [x, y] : pts) d << "  label " << ++id << " poly=0 : " << x << " " << y << " 0 0 0 0\n";
  return d.str();
}

std::vector<std::pair<double, double>> repeat(double x, double y, int n) {
  return std::vector<std::pair<double, double>>(static_cast<std::size_t>(n), {x, y});
}

// Writes polygons of the region subclass `sub` of `cov` with these boxes
// (xmin ymin xmax ymax) and no arcs: the status of the file's creation.
int write_region_boxes(const std::string& cov, const std::string& sub,
                       const std::vector<std::array<double, 4>>& boxes) {
  int unit = 0, st = 0, n = 0;
  vm::PALCRE3(unit, cov, sub, st);
  if (st != 0) return st;
  auto rec = std::make_unique<vm::PalRecord>();
  for (const auto& b : boxes) {
    std::copy_n(b.begin(), 4, rec->box);
    rec->n = 0;
    vm::PALWT(unit, n, *rec);
  }
  vm::PALCLS(unit);
  return 0;
}

TEST(BinIndex, DepthAndBinsTest) {
  const std::pair<int, int> depths[] = {{1, 10},     {8192, 10},   {8193, 11},   {16384, 11},
                                        {16385, 12}, {524288, 16}, {524289, 17}, {5000000, 17}};
  for (const auto& [c, d] : depths) EXPECT_EQ(gen::bincov_depth(c), d) << c;
  const float flat[4] = {0, 5, 100, 5};
  const double box[4] = {50, 5, 61, 5};
  // A zero-height extent scales by 255 on that axis.
  EXPECT_EQ(gen::bincov_bins(box, flat), (127u << 24) | (0u << 16) | (156u << 8) | 1u);
  const float unit[4] = {0, 0, 255, 255};
  const double wide[4] = {-10, 3, 400, 3};
  EXPECT_EQ(gen::bincov_bins(wide, unit), (0u << 24) | (3u << 16) | (255u << 8) | 4u);
  // A box beyond the extent is filed at its edge, not wrapped into a cell
  // at the other side.
  const double beyond[4] = {300, -40, 310, -30};
  EXPECT_EQ(gen::bincov_bins(beyond, unit), (255u << 24) | (0u << 16) | (255u << 8) | 0u);
}

// The writer of BINWRT on its own: nothing filed since the last write
// gives -1 and no file; what was filed is written with the kind word and
// header of its precision, and the build's state goes with the write.
TEST(BinIndex, WriterOfWhatWasFiledTest) {
  testkit::TempDir dir;
  const std::string file = dir / "arc.adf", none = dir / "none.adf";
  EXPECT_EQ(gen::bincov_write(none, 47, 1), -1);
  EXPECT_FALSE(std::filesystem::exists(none));
  const float extent[4] = {0, 0, 255, 255};
  ASSERT_EQ(gen::bincov_init(2, extent), 0);
  const double a[4] = {1, 1, 2, 2}, b[4] = {200, 200, 201, 201};
  gen::bincov_add(1, a);
  gen::bincov_add(2, b);
  ASSERT_EQ(gen::bincov_write(file, 47, 2), 0);
  const Index x = read_index_file(file);
  EXPECT_EQ(x.kind, -47);
  ASSERT_EQ(x.header.size(), 9u);
  EXPECT_EQ(x.header[0], 2);
  std::vector<std::int32_t> features;
  for (const auto& [rec, w] : x.records)
    for (std::size_t i = 1; i < w.size(); i += 2) features.push_back(w[i]);
  std::sort(features.begin(), features.end());
  EXPECT_EQ(features, (std::vector<std::int32_t>{1, 2}));
  EXPECT_EQ(gen::bincov_write(none, 47, 1), -1);
  EXPECT_FALSE(std::filesystem::exists(none));
}

TEST(BinIndex, FoldingTest) {
  struct Case {
    const char* name;
    int left, right;
    std::map<int, int> counts;  // node -> features
  } cases[] = {
      // Sibling leaves of 3 and 5 fold into their parent and on up to the
      // node below the root that holds them; 4 and 5 stay where they are.
      {"3 and 5 fold", 3, 5, {{3, 8}}},
      {"4 and 5 stay", 4, 5, {{1023, 4}, {1022, 5}}},
  };
  for (const Case& c : cases) {
    auto pts = repeat(1.5, 1.5, c.left);
    const auto more = repeat(9.5, 1.5, c.right);
    pts.insert(pts.end(), more.begin(), more.end());
    vmfix::TempWorkspace ws(labels_at(pts, "single"));
    ASSERT_TRUE(ws.ok()) << ws.error();
    int st = 0;
    gen::BINCOV(ws / "ws/c", 1, st);
    ASSERT_EQ(st, 0);
    const Index x = read_index(ws / "ws/c", 46);
    EXPECT_EQ(x.kind, 46) << c.name;
    EXPECT_EQ(x.header.size(), 5u) << c.name;
    std::map<int, int> counts;
    for (const auto& [node, fc] : x.nodes) counts[node] = fc.second;
    EXPECT_EQ(counts, c.counts) << c.name;
  }
}

TEST(BinIndex, PagesAndPrecisionTest) {
  vmfix::TempWorkspace ws(labels_at(repeat(100.5, 200.5, 250), "double"));
  ASSERT_TRUE(ws.ok()) << ws.error();
  int st = 0;
  gen::BINCOV(ws / "ws/c", 1, st);
  ASSERT_EQ(st, 0);
  const Index x = read_index(ws / "ws/c", 46);
  EXPECT_EQ(x.kind, -46);
  ASSERT_EQ(x.header.size(), 9u);
  EXPECT_EQ(x.header[0], 250);
  ASSERT_EQ(x.nodes.size(), 1u);
  const int first = x.nodes.begin()->second.first;
  EXPECT_EQ(first, 2);
  // 100, 100 and 50 entries in three consecutive records.
  ASSERT_EQ(x.records.size(), 3u);
  EXPECT_EQ(x.records.at(2).size(), 200u);
  EXPECT_EQ(x.records.at(3).size(), 200u);
  EXPECT_EQ(x.records.at(4).size(), 100u);
}

TEST(BinIndex, MissingFeaturesTest) {
  vmfix::TempWorkspace ws("workspace ws\ncoverage ws/c precision=single\n  tic 1 0 0\n  bnd 0 0 1 1\n");
  ASSERT_TRUE(ws.ok()) << ws.error();
  int st = 0;
  gen::BINCOV(ws / "ws/c", 1, st);
  EXPECT_EQ(st, -2);
  gen::BINCOV(ws / "ws/none", 0, st);
  EXPECT_EQ(st, -1);
  // Kind 0 passes over the kinds the coverage lacks.
  gen::BINCOV(ws / "ws/c", 0, st);
  EXPECT_EQ(st, 0);
}

// The region builder indexes the region polygons of each subclass that
// has them; a subclass with cross-references only is passed over with a
// warning, and a coverage whose subclasses cannot be listed is refused.
TEST(BinIndex, RegionSubclassesTest) {
  vmfix::TempWorkspace ws(
      "workspace ws\ncoverage ws/c precision=single\n  tic 1 0 0\n  bnd 0 0 255 255\n"
      "  rxp lakes 1 1\n  rxp lakes 2 2\n  rxp roads 1 1\n");
  ASSERT_TRUE(ws.ok()) << ws.error();
  const std::string cov = ws / "ws/c";
  ASSERT_EQ(write_region_boxes(cov, "lakes", {{10, 20, 30, 40}, {200, 200, 210, 220}}), 0);
  const float extent[4] = {0, 0, 255, 255};
  vm::base::testing::MessageCapture cap;
  int st = -9;
  gen::BINREG(cov, extent, st);
  EXPECT_EQ(st, 0);
  EXPECT_TRUE(cap.contains("does not contain region topology for subclass ROADS")) << cap.text();
  EXPECT_FALSE(cap.contains("subclass LAKES")) << cap.text();
  const Index lakes = read_index(cov, 93, "lakes");
  EXPECT_EQ(lakes.kind, 93);
  ASSERT_EQ(lakes.header.size(), 5u);
  EXPECT_EQ(lakes.header[0], 2);
  // Each region polygon filed once with the bins of its box (the extent is
  // one unit a bin): 10..30 x 20..40 and 200..210 x 200..220.
  std::map<int, std::uint32_t> filed;  // feature -> packed bins
  for (const auto& [r, w] : lakes.records)
    for (std::size_t k = 0; k + 1 < w.size(); k += 2) filed[w[k + 1]] = static_cast<std::uint32_t>(w[k]);
  EXPECT_EQ(filed, (std::map<int, std::uint32_t>{{1, 10u << 24 | 20u << 16 | 31u << 8 | 41u},
                                                 {2, 200u << 24 | 200u << 16 | 211u << 8 | 221u}}));
  EXPECT_EQ(read_index(cov, 93, "roads").kind, 0);
  // Through BINCOV, kind 5 alone.
  std::remove(vm::base::component_file(cov, "lakes", 93).c_str());
  gen::BINCOV(cov, 5, st);
  EXPECT_EQ(st, 0);
  EXPECT_EQ(read_index(cov, 93, "lakes").header.size(), 5u);
  cap.clear();
  gen::BINREG(ws / "ws/none", extent, st);
  EXPECT_EQ(st, -1);
  EXPECT_TRUE(cap.contains("Cannot open")) << cap.text();
}

// An index file that cannot be made fails the build with the file and the
// system's reason, also for a subclass of regions; a kind that the coverage
// lacks is warned of and is no failure of bincov_made.
TEST(BinIndex, AnIndexThatCannotBeWrittenFailsTheBuild) {
  std::string fixture = labels_at({{10, 10}, {200, 200}}, "single");
  fixture += "  rxp lakes 1 1\n";
  fixture += "coverage ws/e precision=single\n  tic 1 0 0\n  bnd 0 0 1 1\n";
  vmfix::TempWorkspace ws(fixture);
  ASSERT_TRUE(ws.ok()) << ws.error();
  const std::string cov = ws / "ws/c";
  ASSERT_EQ(write_region_boxes(cov, "lakes", {{10, 20, 30, 40}}), 0);
  struct Case {
    const char* what;
    std::string coverage;
    int kind;
    std::string blocked;  // made a directory in the way of the index, or none
    int status, made;
    std::string said;
  };
  const Case cases[] = {
      {"labels", cov, 1, "", 0, 0, ""},
      {"labels whose file is in the way", cov, 1, vm::base::component_file(cov, "", 46), -2, -1,
       "Cannot create label index for"},
      {"regions", cov, 5, "", 0, 0, ""},
      {"a region subclass whose file is in the way", cov, 5, vm::base::component_file(cov, "lakes", 93), -2, -1,
       "Cannot create region index for"},
      {"no labels to index", ws / "ws/e", 1, "", -2, 0, "does not contain label points"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    if (!c.blocked.empty()) {
      std::filesystem::remove(c.blocked);
      std::filesystem::create_directories(c.blocked + "/in-the-way");
    }
    vm::base::testing::MessageCapture cap;
    int st = 9;
    gen::BINCOV(c.coverage, c.kind, st);
    EXPECT_EQ(st, c.status) << cap.text();
    EXPECT_EQ(gen::bincov_made(c.coverage.c_str(), c.kind), c.made) << cap.text();
    if (!c.said.empty()) {
      EXPECT_TRUE(cap.contains(c.said)) << cap.text();
    }
    if (!c.blocked.empty()) {
      EXPECT_TRUE(cap.contains("Is a directory: " + c.blocked + " (index file)")) << cap.text();
      std::filesystem::remove_all(c.blocked);
    }
  }
}

}  // namespace
