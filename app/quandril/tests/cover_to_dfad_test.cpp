// The routines of the conversion of workspaces to DFAD files on their own:
// pairing, header arithmetic, feature order and the chaining of arcs.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <filesystem>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "cover_to_dfad.hpp"
#include "quandril/dfad_records.hpp"
#include "feature_geometry.hpp"
#include "feature_tables.hpp"
#include "testkit/files.hpp"
#include "testkit/temp_dir.hpp"
#include "vmbase/msg.hpp"
#include "vmfeat/mero.hpp"
#include "vmfix/vmfix.hpp"

namespace fs = std::filesystem;

namespace {

using namespace quandril;

// ---- the routines on their own -----------------------------------------------

TEST(Pairing, SortedNamesPairByBase) {
  // The pairs follow the sorted names, not the given order: RIVERL comes out before ROADL. ROADM
  // sorts between the two halves of ROAD and must not part them. In the last row a lower-case l or
  // p counts too, and names ending in neither are dropped.
  struct Case {
    std::vector<std::string> names;
    std::vector<std::string> pairs;  // "L+P", "L+", "+P"
  } cases[] = {
      {{"ws/ROADP", "ws/RIVERL", "ws/ROADL"}, {"ws/RIVERL+", "ws/ROADL+ws/ROADP"}},
      {{"ws/ROADL", "ws/ROADM", "ws/ROADP"}, {"ws/ROADL+ws/ROADP"}},
      {{"ws/LAKEP"}, {"+ws/LAKEP"}},
      {{"ws/AL", "ws/BL"}, {"ws/AL+", "ws/BL+"}},
      {{"ws/roadl", "ws/roadp", "ws/x", "ws/grid"}, {"ws/roadl+ws/roadp"}},
  };
  for (const Case& c : cases) {
    std::vector<std::string> got;
    for (const coverage_pair& p : pair_coverage_names(c.names))
      got.push_back((p.has_l ? p.l_name : "") + "+" + (p.has_p ? p.p_name : ""));
    EXPECT_EQ(got, c.pairs) << c.names.front();
  }
}

TEST(Pairing, MoreThanFiveHundredCoveragesAreSaid) {
  vmfix::TempWorkspace w("workspace ws\ncoverage ws/C000L precision=double\n");
  ASSERT_TRUE(w.ok()) << w.error();
  // Copies of a coverage without tables are coverages too.
  char name[32];
  // With C000L this makes 501 coverages, one over the limit. Three-digit numbers keep name order
  // equal to number order, so C499L is the 500th and C500L the one left out.
  for (int i = 1; i < 501; ++i) {
    std::snprintf(name, sizeof name, "ws/C%03dL", i);
    fs::copy(w / "ws/C000L", w / name, fs::copy_options::recursive);
  }
  vm::base::testing::MessageCapture messages;
  std::vector<coverage_pair> pairs;
  EXPECT_EQ(list_coverage_pairs(w / "ws", pairs), 500);
  EXPECT_TRUE(messages.contains("More than 500 coverages in workspace " + (w / "ws") + ": the rest are left out."))
      << messages.text();
  EXPECT_EQ(pairs.back().l_name, w / "ws/C499L");
}

TEST(BreakNodes, ExitsAndEntriesInNodeOrderWithoutNodeZero) {
  vmfix::TempWorkspace w(
      "workspace ws\ncoverage ws/AL precision=double\n  table nat\n    item ARC# B 4 5 -1\n"
      "    item AL# B 4 5 -1\n    item AL-ID B 4 5 -1\n    item MAGNITUDE B 4 8 -1\n    item LONGITUDE B 4 8 -1\n"
      "    rec ARC#=1 AL#=1 AL-ID=3 MAGNITUDE=-50 LONGITUDE=7\n    rec ARC#=1 AL#=2 AL-ID=0 MAGNITUDE=-10 LONGITUDE=1\n"
      "    rec ARC#=2 AL#=3 AL-ID=2 MAGNITUDE=40 LONGITUDE=7\n    rec ARC#=2 AL#=4 AL-ID=1 MAGNITUDE=-60 LONGITUDE=2\n"
      "    rec ARC#=3 AL#=5 AL-ID=4 MAGNITUDE=0 LONGITUDE=0\n"
      "coverage ws/BL precision=double\n");
  ASSERT_TRUE(w.ok()) << w.error();
  // break_node declares no equality, so the nodes become tuples, which can be compared and are
  // printed when they differ.
  const auto list = [](const std::vector<break_node>& nodes) {
    std::vector<std::tuple<int, int, int>> out;
    for (const break_node& n : nodes) out.emplace_back(n.node_id, n.magnitude, n.longitude);
    return out;
  };
  using T = std::vector<std::tuple<int, int, int>>;
  bool ok = false;
  // Three magnitudes are below 0. The record with -10 has AL-ID 0 and drops out; the other two are
  // stored as node 3, then node 1, and come back ascending. Node 4 has magnitude 0 and is in
  // neither list.
  EXPECT_EQ(list(read_break_nodes(w / "ws/AL", "al", 0, ok)), (T{{1, -60, 2}, {3, -50, 7}}));
  EXPECT_TRUE(ok);
  EXPECT_EQ(list(read_break_nodes(w / "ws/AL", "al", 1, ok)), (T{{2, 40, 7}}));
  EXPECT_TRUE(ok);
  // Without a node table, no break nodes.
  EXPECT_EQ(list(read_break_nodes(w / "ws/BL", "bl", 0, ok)), T{});
  EXPECT_TRUE(ok);
  // A node table that is there but cannot be read is no list of none.
  const auto md = vm::feat::mero_dir_of(w / "ws");
  const auto nat = vm::feat::list_tables(md, "vok", "AL.NAT");
  ASSERT_EQ(nat.size(), 1u);
  // Cut short, the table is still listed but no longer opens. Its empty result equals that of BL,
  // which has no such table, so only `ok` tells the two apart.
  fs::resize_file(vm::feat::table_file(md, "vok", nat[0].number, "nit"), 100);
  vm::base::testing::MessageCapture messages;
  EXPECT_EQ(list(read_break_nodes(w / "ws/AL", "al", 0, ok)), T{});
  EXPECT_FALSE(ok);
  EXPECT_TRUE(messages.contains("Error opening AL.NAT")) << messages.text();
}

TEST(Header, BoxesOfThePair) {
  // AL's minima of 9.99e35 lie above its maxima of -9.99e35, so the smaller minima and larger
  // maxima of the pair are all AP's.
  vmfix::TempWorkspace w(
      "workspace ws\n"
      "coverage ws/AL precision=double\n  bnd 9.99e35 9.99e35 -9.99e35 -9.99e35\n  label 1 poly=0 : 1 1 0 0 0 0\n"
      "coverage ws/AP precision=double\n  bnd 1 2 3 4\n"
      "coverage ws/BL precision=double\n  bnd 0 0 5 3\n"
      "coverage ws/BP precision=double\n  bnd 1 -1 3 4\n");
  ASSERT_TRUE(w.ok()) << w.error();
  std::array<double, 4> box{};
  // A coverage without arcs has an empty boundary, which adds nothing.
  EXPECT_EQ(read_pair_box(coverage_pair{true, true, w / "ws/AL", w / "ws/AP"}, box), 0);
  EXPECT_EQ(box, (std::array<double, 4>{1, 2, 3, 4}));
  EXPECT_EQ(read_pair_box(coverage_pair{true, true, w / "ws/BL", w / "ws/BP"}, box), 0);
  EXPECT_EQ(box, (std::array<double, 4>{0, -1, 5, 4}));
  vm::base::testing::MessageCapture messages;
  // CL does not exist in this workspace. Here 1 means failure and 0 success, the reverse of
  // read_pair_description in the next test.
  EXPECT_EQ(read_pair_box(coverage_pair{true, false, w / "ws/CL", ""}, box), 1);
  EXPECT_TRUE(messages.contains("Error reading BND file for " + (w / "ws/CL"))) << messages.text();
}

// A description may hold 15 vertices in a subregion; the ACC record has 14
// slots, so the 15th is left out of the manuscript, and said.
TEST(Header, AFifteenthOutlineVertexOfTheDescriptionIsLeftOut) {
  std::string d =
      "workspace ws\n"
      "coverage ws/AL precision=double\n  bnd 0 0 1 1\n"
      "table ws!AL.DES\n  item IDENTIFIER C 20 20 -1\n  item VALUE C 30 30 -1\n"
      "  rec IDENTIFIER=\"ABSHACC1\" VALUE=\"20\"\n";
  // Each vertex carries its own number as minutes of latitude, 450100.0N up to 451500.0N, so 14
  // minutes in the last one kept shows that the end of the list was cut.
  for (int i = 1; i <= 15; ++i)
    d += "  rec IDENTIFIER=\"COORD1\" VALUE=\"45" + std::string(i < 10 ? "0" : "") + std::to_string(i) +
         "00.0N 0100000.0E\"\n";
  vmfix::TempWorkspace w(d);
  ASSERT_TRUE(w.ok()) << w.error();
  dsh_record dsh;
  dsi_record dsi;
  acc_record acc;
  vm::base::testing::MessageCapture messages;
  ASSERT_EQ(read_pair_description(coverage_pair{true, false, w / "ws/AL", ""}, dsh, dsi, acc), 1);
  ASSERT_EQ(acc.subregion_count, 1);
  const acc_subregion& r = acc.subregions[0];
  EXPECT_EQ(r.ABSHACC, 20);
  EXPECT_EQ(r.vertex_count, 14);
  ASSERT_EQ(r.vertices.size(), 14u);
  EXPECT_EQ(r.vertices.back().lat_minutes, 14);
  EXPECT_TRUE(messages.contains("Subregion 1 of al.des has more than 14 vertices: the first 14 are written."))
      << messages.text();
}

TEST(Header, DegreesToUnitsRoundOnlyWhatCameFromUnits) {
  // A unit is a tenth of a second, 36000 to the degree, counted from the origin: 10.49958333
  // degrees is 377985 units, and less 359400 that leaves 18585.
  struct Case {
    double degrees;
    std::int64_t origin, units;
  } cases[] = {
      {45.016666666666666, 0, 1620600},  // 45 deg 1', a product just below the unit
      {10.0, 359400, 600},
      {-33.25, 0, -1197000},
      {10.499583333333332, 359400, 18585},
      {0.5 / 36000, 0, 0},  // half a unit is truncated
      {-0.5 / 36000, 0, 0},
      {1.9999 / 36000, 0, 1},
      {-70.49722222222222, -2538600, 700},
      {1e300, 0, std::int64_t{1} << 40},
  };
  // A product a hair below a whole unit must still give that unit, or 1620600 would become
  // 1620599, yet 1.9999 units must stay 1. The result is held at 2^40 because converting a double
  // beyond the integer's range is undefined.
  for (const Case& c : cases) EXPECT_EQ(to_dfad_units(c.degrees, c.origin), c.units) << c.degrees;
}

TEST(Header, DegreesMinutesAndSecondsRoundBeforeTheCarry) {
  // -0.0166652 degrees is 59.995 seconds, which rounds to 60.0 and carries into one minute,
  // 0000100.0W. Carrying before rounding would leave 60.0 in the seconds. The sign survives as the
  // hemisphere letter although the degrees are 0.
  struct Case {
    double lon, lat;
    const char* lat_text;
    const char* lon_text;
  } cases[] = {
      {10.0, 45.0, "450000.0N", "0100000.0E"},
      {9.983333333333333, 44.983333333333334, "445900.0N", "0095900.0E"},
      {10.999986111111111, 45.999990, "460000.0N", "0110000.0E"},  // 59.95 and 59.964 seconds
      {-70.5, -33.25, "331500.0S", "0703000.0W"},
      {-0.0166652, 0.0083319, "000030.0N", "0000100.0W"},
      {179.9999, 0.00001, "000000.0N", "1795959.6E"},
  };
  for (const Case& c : cases) {
    dms_value la, lo;
    std::string lat_text, lon_text;
    // Degrees go in longitude first, but the results come latitude first. Both members of each
    // pair have the same type, so a swap would still compile.
    to_dms_pair(c.lon, c.lat, la, lo);
    format_dms_pair(la, lo, lat_text, lon_text);
    EXPECT_EQ(lat_text, c.lat_text) << c.lat;
    EXPECT_EQ(lon_text, c.lon_text) << c.lon;
  }
}

TEST(FeatureOrder, AreasThenLinesThenPoints) {
  // 32767 marks an exhausted list, so three of them give 0. Otherwise the lowest FAC number goes
  // first, and on a tie area (3) precedes line (2) and line precedes point (1): 5, 5, 6 gives 2.
  struct Case {
    std::int16_t point, line, area;
    int kind;
  } cases[] = {
      {32767, 32767, 32767, 0}, {5, 5, 5, 3},         {5, 5, 6, 2},         {5, 6, 6, 1},
      {7, 32767, 32767, 1},     {32767, 2, 32767, 2}, {32767, 32767, 1, 3}, {4, 3, 3, 3},
  };
  for (const Case& c : cases)
    EXPECT_EQ(next_feature_kind(c.point, c.line, c.area), c.kind) << c.point << " " << c.line << " " << c.area;
}

// Arcs (from, to) in stored order, chained: the start node and the order of
// the arcs afterwards, or the message of the failure.
TEST(Chaining, LinesAndRingsOfSeveralArcs) {
  // Arcs 4-3, 1-2 and 3-2 chain from node 4 through 3 and 2 to 1, hence the order 1, 3, 2 with arc
  // 2 walked backwards. With an exit at node 2 and an entry at node 3, the walk 1 to 2 stops there
  // and resumes from 3 to 4. The two nodes match because -50 and 50 are opposite; with 51 the same
  // arcs fail.
  struct Case {
    const char* what;
    bool line;
    std::vector<std::pair<int, int>> arcs;
    std::vector<break_node> exits, entries;
    int start;               // 0 when the ordering fails
    std::vector<int> order;  // arc numbers (1 = first stored) in chain order
    const char* message;
  } cases[] = {
      {"one arc", true, {{9, 4}}, {}, {}, 9, {1}, ""},
      {"out of order, partly reversed", true, {{4, 3}, {1, 2}, {3, 2}}, {}, {}, 4, {1, 3, 2}, ""},
      {"ends on an exit node", true, {{2, 3}, {1, 2}}, {{1, -50, 7}}, {}, 3, {1, 2}, ""},
      {"broken at an exit node", true, {{3, 4}, {1, 2}}, {{2, -50, 7}}, {{3, 50, 7}}, 1, {2, 1}, ""},
      {"exit without its entry",
       true,
       {{3, 4}, {1, 2}},
       {{2, -50, 7}},
       {{3, 51, 7}},
       0,
       {},
       "Error: No matching entry node for exit node 2 for FACODE 9"},
      {"branch",
       true,
       {{1, 2}, {2, 3}, {2, 4}},
       {},
       {},
       0,
       {},
       "Invalid DFAD line feature(FACODE 9): More than two arcs at a node."},
      {"two separate stretches",
       true,
       {{1, 2}, {5, 6}},
       {},
       {},
       0,
       {},
       "Invalid DFAD line feature(FACODE 9): Noncontiguous segments."},
      {"closed line", true, {{1, 2}, {2, 1}}, {}, {}, 0, {}, "Invalid DFAD line feature(FACODE 9): No beginning arc."},
      {"two entries",
       true,
       {{1, 2}, {2, 3}},
       {},
       {{1, 5, 0}, {3, 6, 0}},
       0,
       {},
       "Invalid DFAD line feature(FACODE 9): More than one entry node."},
      {"two exits",
       true,
       {{1, 2}, {2, 3}},
       {{1, -5, 0}, {3, -6, 0}},
       {},
       0,
       {},
       "Invalid DFAD line feature(FACODE 9): More than one exit node."},
      {"ring of four", false, {{1, 2}, {3, 4}, {3, 2}, {4, 1}}, {}, {}, 1, {1, 3, 2, 4}, ""},
      {"ring of two between the same nodes", false, {{1, 2}, {1, 2}}, {}, {}, 1, {1, 2}, ""},
      {"ring with a spur",
       false,
       {{1, 2}, {2, 3}, {2, 5}, {3, 1}},
       {},
       {},
       0,
       {},
       "Invalid DFAD area feature(FACODE 9): More than two arcs at a node."},
      {"ring in two stretches",
       false,
       {{1, 2}, {7, 8}, {2, 3}},
       {},
       {},
       0,
       {},
       "Invalid DFAD area feature(FACODE 9): Noncontiguous segments."},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    std::vector<chain_arc> arcs;
    // The size is read before the push, so arc numbers run from 1 while the last field, the stored
    // position, runs from 0.
    for (const auto& [from, to] : c.arcs)
      arcs.push_back(chain_arc{static_cast<std::int32_t>(arcs.size() + 1), from, to, 0, 0, arcs.size()});
    vm::base::testing::MessageCapture messages;
    std::int32_t start = 0;
    // A line needs an open end to start from, so 1-2, 2-1 fails as a line, while a ring has to
    // close. Break nodes are passed for lines alone. The 9 is the FACODE quoted in the messages.
    const bool ok = c.line ? order_line_arcs(arcs, c.exits, c.entries, 9, start) : order_area_arcs(arcs, 9, start);
    EXPECT_EQ(ok, c.start != 0) << messages.text();
    if (ok) {
      EXPECT_EQ(start, c.start);
      std::vector<int> order;
      // The arcs are reordered in place, so the arc number is what tells which stored arc now
      // stands where.
      for (const chain_arc& a : arcs) order.push_back(a.arc_number);
      EXPECT_EQ(order, c.order);
    } else {
      // The whole text is compared, so a failure must report exactly one message.
      EXPECT_EQ(messages.text(), std::string(c.message) + "\n");
    }
  }
}

TEST(Chaining, AnArcWithBothEndsAtTheNodeCountsTwice) {
  // Apart from the current arc 1, node 2 is met by both ends of arc 2 and one end of arc 3, which
  // makes 3. Arc 2, at index 1, becomes current, and its far end is node 2 again.
  const std::vector<chain_arc> arcs = {{1, 1, 2, 0, 0, 0}, {2, 2, 2, 0, 0, 1}, {3, 3, 2, 0, 0, 2}};
  std::int32_t node = 2;
  std::size_t current = 0;
  EXPECT_EQ(advance_chain(arcs, node, current), 3);
  EXPECT_EQ(current, 1u);
  EXPECT_EQ(node, 2);
}

}  // namespace
