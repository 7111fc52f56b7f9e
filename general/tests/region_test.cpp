#include <gtest/gtest.h>
#include <sys/resource.h>

#include <csignal>
#include <filesystem>

#include <algorithm>
#include <array>
#include <cmath>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "polrtn.hpp"
#include "general/regrep.hpp"
#include "vmbase/memchan.hpp"
#include "vmbase/msg.hpp"
#include "vmbase/text.hpp"
#include "vmfeat/coverage.hpp"
#include "vmfeat/mero.hpp"
#include "testkit/file_size_limit.hpp"
#include "vmfix/vmfix.hpp"

namespace {

// Two halves of a square (2 and 3) sharing arc 1, an island (5) in the
// left half, a dangle in the right half, and a square (4) touching the
// first at a corner.
constexpr const char* kCoverage = R"(workspace ws
coverage ws/in precision=double
  tic 1 0 0
  bnd 0 0 20 20
  arc 1 from=1 to=2 left=2 right=3 : 5 0, 5 10
  arc 2 from=2 to=1 left=2 right=1 : 5 10, 0 10, 0 0, 5 0
  arc 3 from=2 to=3 left=1 right=3 : 5 10, 10 10
  arc 4 from=3 to=1 left=1 right=3 : 10 10, 10 0, 5 0
  arc 5 from=3 to=3 left=1 right=4 : 10 10, 10 20, 20 20, 20 10, 10 10
  arc 6 from=4 to=4 left=2 right=5 : 1 2, 1 4, 3 4, 3 2, 1 2
  arc 7 from=5 to=6 left=3 right=3 : 7 5, 8 5
  rxp r 7 2
  rxp r 7 3
  rxp r 3 3
  rxp r 3 4
  table regionpat r
    item NAME C 8 8 -1
    rec AREA=0 PERIMETER=0 R#=1 R-ID=1 NAME="one"
    rec AREA=0 PERIMETER=0 R#=2 R-ID=2 NAME="two"
    rec AREA=0 PERIMETER=0 R#=3 R-ID=3 NAME="three"
    rec AREA=0 PERIMETER=0 R#=4 R-ID=4 NAME="four"
    rec AREA=0 PERIMETER=0 R#=5 R-ID=5 NAME="five"
    rec AREA=0 PERIMETER=0 R#=6 R-ID=6 NAME="six"
    rec AREA=0 PERIMETER=0 R#=7 R-ID=7 NAME="seven"
coverage ws/out precision=double
  tic 1 0 0
  bnd 0 0 20 20
)";

using Entries = std::vector<std::array<int, 3>>;

std::vector<Entries> read_region_pal(const std::string& cov, const char* sub) {
  std::vector<Entries> out;
  int unit = 0, st = 0, n = 0;
  vm::PALOPN3(unit, cov, std::string_view(sub), 1, st);
  if (st != 0) return out;
  auto rec = std::make_unique<vm::PalRecord>();
  for (;;) {
    vm::PALRD(unit, n, *rec, st);
    if (st != 0) break;
    Entries e;
    for (int i = 0; i < rec->n; ++i) e.push_back({rec->e[3 * i], rec->e[3 * i + 1], rec->e[3 * i + 2]});
    out.push_back(e);
  }
  vm::PALCLS(unit);
  return out;
}

// Polygons of the input coverage, and the arcs, polygons and RXP copied into
// the output, as the import prepares them.
void prepare(const vmfix::TempWorkspace& ws) {
  const std::string in = ws / "ws/in", out = ws / "ws/out";
  std::vector<int> work(100000);
  gen::covpalC(in.c_str(), work.data(), static_cast<int>(work.size()));
  ASSERT_EQ(vm::arccpyC(in.c_str(), out.c_str()), 0);
  ASSERT_EQ(vm::palcpyC(in.c_str(), out.c_str(), ""), 0);
  ASSERT_EQ(vm::rxpcpyC(in.c_str(), out.c_str(), "r"), 0);
}

std::vector<std::array<int, 2>> read_rxp(const std::string& cov) {
  int unit = 0, st = 0, n = 0;
  vm::RXPOPN(unit, cov, "r", 1, 1, st);
  std::vector<std::array<int, 2>> rxp;
  if (st != 0) return rxp;
  vm::RxpRecord r{};
  for (;;) {
    vm::RXPRD(unit, n, r, st);
    if (st != 0) break;
    rxp.push_back({r.region, r.poly});
  }
  vm::RXPCLS(unit);
  return rxp;
}

TEST(RegionPropagation, RegionsFromPolygonsTest) {
  vmfix::TempWorkspace ws(kCoverage);
  ASSERT_TRUE(ws.ok()) << ws.error();
  const std::string in = ws / "ws/in", out = ws / "ws/out";
  prepare(ws);
  gen::regrepC(in.c_str(), "", out.c_str(), 2);
  int st = 0;

  // The RXP renumbered in order of appearance.
  EXPECT_EQ(read_rxp(out), (std::vector<std::array<int, 2>>{{1, 2}, {1, 3}, {2, 3}, {2, 4}}));

  const std::vector<Entries> pal = read_region_pal(out, "r");
  ASSERT_EQ(pal.size(), 2u);
  // Region 1: the shared arc and the dangle drop out; the outer ring, then
  // the island behind a separator.
  const Entries& one = pal[0];
  ASSERT_EQ(one.size(), 5u);
  std::vector<int> outer{one[0][0], one[1][0], one[2][0]};
  std::sort(outer.begin(), outer.end());
  EXPECT_EQ(outer, (std::vector<int>{-2, 3, 4}));
  EXPECT_EQ(one[3], (std::array<int, 3>{0, 0, 0}));
  EXPECT_EQ(one[4][0], -6);
  // Region 2: two polygons that touch only at a node stay two rings.
  const Entries& two = pal[1];
  int separators = 0;
  for (const auto& e : two) separators += e[0] == 0;
  EXPECT_EQ(separators, 1);
  EXPECT_EQ(two.size(), 5u);

  // The region table: the source records, area and perimeter summed over
  // the boundary arcs, and the new numbers.
  int ch = -1, nrec = 0, reclen = 0;
  vm::MEROAT(out, 11, "r", 1, ch, nrec, reclen);
  ASSERT_GT(ch, 0);
  ASSERT_EQ(nrec, 2);
  std::vector<char> rec(static_cast<std::size_t>(reclen));
  auto dec = [&](const char* item, std::string* text = nullptr) {
    int def[4], ans = 0, s = 0;
    vm::MEREXI(ch, std::string_view(item), def, ans);
    double v = 0;
    std::string t;
    vm::MERDEC(rec.data(), reclen, def[0], def[1], def[2], def[3], v, vm::FStr(t, 320), s);
    if (text) *text = std::string(vm::CFStr(t).trimmed());
    return v;
  };
  struct Want {
    double area, perimeter;
    const char* name;
  } want[] = {{96.0, 48.0, "seven"}, {150.0, 70.0, "three"}};
  for (int k = 1; k <= 2; ++k) {
    vm::MERGET(ch, k, rec.data(), st);
    ASSERT_EQ(st, 0);
    std::string name;
    dec("NAME", &name);
    EXPECT_DOUBLE_EQ(dec("AREA"), want[k - 1].area) << k;
    EXPECT_DOUBLE_EQ(dec("PERIMETER"), want[k - 1].perimeter) << k;
    EXPECT_EQ(dec("R#"), k);
    EXPECT_EQ(name, want[k - 1].name);
  }
  vm::MERCLS(ch);
}

// Component mode: each connected component is a region record of its own,
// and the RXP names the component's record.
TEST(RegionPropagation, ComponentModeTest) {
  vmfix::TempWorkspace ws(kCoverage);
  ASSERT_TRUE(ws.ok()) << ws.error();
  const std::string in = ws / "ws/in", out = ws / "ws/out";
  prepare(ws);
  gen::REGCMP("r");
  gen::regrepC(in.c_str(), "", out.c_str(), 2);
  gen::REGCMP(" ");
  EXPECT_EQ(read_rxp(out), (std::vector<std::array<int, 2>>{{1, 2}, {1, 3}, {2, 3}, {3, 4}}));
  const std::vector<Entries> pal = read_region_pal(out, "r");
  ASSERT_EQ(pal.size(), 3u);
  EXPECT_EQ(pal[2], (Entries{{5, 3, 0}}));
  int ch = -1, nrec = 0, reclen = 0;
  vm::MEROAT(out, 11, "r", 1, ch, nrec, reclen);
  EXPECT_EQ(nrec, 3);
  if (ch > 0) vm::MERCLS(ch);
}

// n by n square polygons, all of region 7 or each a region of its own, in
// the input and output coverages as the import prepares them.
std::string grid_coverage(int n, bool one_region = true) {
  std::string s = "workspace ws\ncoverage ws/in precision=double\n  tic 1 0 0\n  bnd 0 0 " + std::to_string(n) + " " +
                  std::to_string(n) + "\n";
  const auto node = [n](int i, int j) { return std::to_string(i * (n + 1) + j + 1); };
  const auto cell = [n](int i, int j) { return i < 0 || j < 0 || i >= n || j >= n ? 1 : 2 + i * n + j; };
  int arc = 0;
  for (int i = 0; i <= n; ++i)
    for (int j = 0; j <= n; ++j) {
      const std::string x = std::to_string(i), y = std::to_string(j);
      if (i < n)
        s += "  arc " + std::to_string(++arc) + " from=" + node(i, j) + " to=" + node(i + 1, j) +
             " left=" + std::to_string(cell(i, j)) + " right=" + std::to_string(cell(i, j - 1)) + " : " + x + " " + y +
             ", " + std::to_string(i + 1) + " " + y + "\n";
      if (j < n)
        s += "  arc " + std::to_string(++arc) + " from=" + node(i, j) + " to=" + node(i, j + 1) +
             " left=" + std::to_string(cell(i - 1, j)) + " right=" + std::to_string(cell(i, j)) + " : " + x + " " + y +
             ", " + x + " " + std::to_string(j + 1) + "\n";
    }
  for (int c = 2; c < 2 + n * n; ++c)
    s += "  rxp r " + std::to_string(one_region ? 7 : c) + " " + std::to_string(c) + "\n";
  s += "  table regionpat r\n    item NAME C 8 8 -1\n";
  for (int r = 1; r <= 7; ++r)
    s += "    rec AREA=0 PERIMETER=0 R#=" + std::to_string(r) + " R-ID=" + std::to_string(r) + "\n";
  s += "coverage ws/out precision=double\n  tic 1 0 0\n  bnd 0 0 " + std::to_string(n) + " " + std::to_string(n) + "\n";
  return s;
}

// Cross-references that cannot all be written end the run, before the
// region polygons are taken as done; the same coverage with room for its
// files comes out as one region of one ring.
TEST(RegionPropagation, CrossReferencesThatCannotBeWrittenEndTheRunTest) {
  constexpr int kSide = 30;
  {
    vmfix::TempWorkspace ws(grid_coverage(kSide));
    ASSERT_TRUE(ws.ok()) << ws.error();
    const std::string in = ws / "ws/in", out = ws / "ws/out";
    prepare(ws);
    gen::regrepC(in.c_str(), "", out.c_str(), 2);
    EXPECT_EQ(read_rxp(out).size(), static_cast<std::size_t>(kSide * kSide));
    const std::vector<Entries> pal = read_region_pal(out, "r");
    ASSERT_EQ(pal.size(), 1u);
    EXPECT_EQ(pal[0].size(), static_cast<std::size_t>(4 * kSide));
  }
  vmfix::TempWorkspace ws(grid_coverage(kSide));
  ASSERT_TRUE(ws.ok()) << ws.error();
  const std::string in = ws / "ws/in", out = ws / "ws/out";
  prepare(ws);
  std::uintmax_t rxp_size = 0;
  for (const auto& e : std::filesystem::directory_iterator(out))
    if (vm::base::upper(e.path().filename().string()).starts_with("R.RXP")) rxp_size = e.file_size();
  ASSERT_GT(rxp_size, 1000u);
  vm::base::testing::ExitTrap trap;
  vm::base::testing::MessageCapture cap;
  {
    // Files may grow to half the cross-references' size while it runs.
    const testkit::FileSizeLimit limit(rxp_size / 2);
    EXPECT_THROW(gen::regrepC(in.c_str(), "", out.c_str(), 2), vm::base::ProcessExit);
  }
  EXPECT_TRUE(cap.contains("Cannot write RXP record")) << cap.text();
}

// Region polygons that cannot all be written end the run: a polygon a
// region of its own, the region polygon file is the largest the
// propagation writes, and files may grow to less than it needs.
TEST(RegionPropagation, RegionPolygonsThatCannotBeWrittenEndTheRunTest) {
  constexpr int kSide = 20;
  std::uintmax_t pal_size = 0, others = 0;
  {
    vmfix::TempWorkspace ws(grid_coverage(kSide, false));
    ASSERT_TRUE(ws.ok()) << ws.error();
    const std::string in = ws / "ws/in", out = ws / "ws/out";
    prepare(ws);
    const auto before = std::filesystem::file_time_type::clock::now();
    gen::regrepC(in.c_str(), "", out.c_str(), 2);
    ASSERT_EQ(read_region_pal(out, "r").size(), static_cast<std::size_t>(kSide * kSide));
    for (const auto& e : std::filesystem::recursive_directory_iterator(ws / "ws")) {
      if (!e.is_regular_file() || e.last_write_time() < before) continue;
      if (vm::base::upper(e.path().filename().string()).starts_with("R.PAL")) pal_size = e.file_size();
      else others = std::max(others, e.file_size());
    }
  }
  ASSERT_GT(pal_size, others + 2000) << others;
  vmfix::TempWorkspace ws(grid_coverage(kSide, false));
  ASSERT_TRUE(ws.ok()) << ws.error();
  const std::string in = ws / "ws/in", out = ws / "ws/out";
  prepare(ws);
  vm::base::testing::ExitTrap trap;
  vm::base::testing::MessageCapture cap;
  {
    const testkit::FileSizeLimit limit(others + 1000);
    EXPECT_THROW(gen::regrepC(in.c_str(), "", out.c_str(), 2), vm::base::ProcessExit);
  }
  EXPECT_TRUE(cap.contains("Cannot write region PAL record (REGPLT)")) << cap.text();
}

TEST(RegionPropagation, AliasTableTest) {
  gen::REG_ALCRE();
  const int a = gen::REG_ALNEW(), b = gen::REG_ALNEW(), c = gen::REG_ALNEW(), d = gen::REG_ALNEW();
  EXPECT_EQ(gen::REG_ALIAS(c, d), c);
  EXPECT_EQ(gen::REG_ALIAS(d, b), b);
  EXPECT_EQ(gen::REG_ALGET(c), b);
  EXPECT_EQ(gen::REG_ALGET(d), b);
  EXPECT_EQ(gen::REG_ALGET(a), a);
  gen::REG_ALDEL();
}

// A region arc record ADNODE cannot read, and a component the alias table
// never gave out, end the run with the routine's own message.
TEST(RegionPropagation, UnreadableRecordsEndTheRunTest) {
  vm::base::testing::ExitTrap trap;
  {
    vm::base::testing::MessageCapture cap;
    EXPECT_THROW(gen::ADNODE(987654, 1, 9), vm::base::ProcessExit);
    EXPECT_TRUE(cap.contains("Memsys get error (ADNODE)")) << cap.text();
  }
  gen::REG_ALCRE();
  const int a = gen::REG_ALNEW();
  for (const int unknown : {0, a + 1, -a}) {
    vm::base::testing::MessageCapture cap;
    EXPECT_THROW(gen::REG_ALIAS(a, unknown), vm::base::ProcessExit) << unknown;
    EXPECT_THROW(gen::REG_ALIAS(unknown, a), vm::base::ProcessExit) << unknown;
    EXPECT_TRUE(cap.contains("ERROR MEMGET (REG_ALIAS)")) << cap.text();
  }
  EXPECT_EQ(gen::REG_ALGET(a), a);
  gen::REG_ALDEL();
}

// SRTPAI orders records 1..n of a 2-word channel by their first word, the
// second word going with it, and leaves the records after n alone; a
// channel it cannot read ends the run.
TEST(RegionPropagation, ComponentIndexSortTest) {
  std::mt19937 rng(1978);
  std::vector<std::vector<int>> keys = {
      {}, {4}, {1, 2, 3, 4, 5}, {5, 4, 3, 2, 1}, {2, 2, 2, 2}, {3, 1, 3, 1, 3, 1, 2}, {-7, 0, 9, -7, 2147483647},
  };
  std::vector<int> big(5000);
  for (int& k : big) k = static_cast<int>(rng() % 300);  // many equal keys
  keys.push_back(big);
  for (const std::vector<int>& k : keys) {
    const int n = static_cast<int>(k.size());
    int ch = 0, st = 0;
    vm::MEMCRE(2, ch, st);
    ASSERT_EQ(st, 0);
    std::vector<std::array<int, 2>> want;
    for (int i = 0; i < n; ++i) {
      const std::int32_t w[2] = {k[static_cast<std::size_t>(i)], i + 1};
      vm::MEMPUT(ch, i + 1, w);
      want.push_back({w[0], w[1]});
    }
    const std::int32_t after[2] = {-99, -98};
    vm::MEMPUT(ch, n + 1, after);
    gen::SRTPAI(ch, n);
    std::vector<std::array<int, 2>> got;
    for (int i = 1; i <= n + 1; ++i) {
      std::array<int, 2> w{};
      vm::MEMGET(ch, i, w.data(), st);
      got.push_back(w);
    }
    EXPECT_EQ(got.back(), (std::array<int, 2>{-99, -98})) << n;
    got.pop_back();
    // The same pairs, in ascending order of their keys.
    EXPECT_TRUE(std::is_sorted(got.begin(), got.end(), [](const auto& a, const auto& b) { return a[0] < b[0]; })) << n;
    std::sort(want.begin(), want.end());
    std::sort(got.begin(), got.end());
    EXPECT_EQ(got, want) << n;
    vm::MEMDEL(ch);
  }
  vm::base::testing::ExitTrap trap;
  vm::base::testing::MessageCapture cap;
  EXPECT_THROW(gen::SRTPAI(987654, 2), vm::base::ProcessExit);
  EXPECT_TRUE(cap.contains("Memsys read error")) << cap.text();
}

}  // namespace
