#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "general/nat.hpp"
#include "testkit/files.hpp"
#include "vmbase/components.hpp"
#include "vmbase/msg.hpp"
#include "vmbase/units.hpp"
#include "vmfix/vmfix.hpp"

namespace {

// The list at a node as the walk gives it.
std::vector<int> walk(int node) {
  std::vector<int> out;
  int arc = 0, st = 0;
  for (gen::NATNXT(node, arc, st); arc != 0; gen::NATNXT(0, arc, st)) out.push_back(arc);
  return out;
}

TEST(NodeArcTables, LinkingTest) {
  gen::NATINT();
  int st = 0;
  gen::NATADD(1, 1, 2, st);
  ASSERT_EQ(st, 0);
  gen::NATADD(2, 2, 2, st);  // a loop
  gen::NATADD(3, 5, 1, st);  // node numbers with a gap
  EXPECT_EQ(gen::NATVAL(1), 3);
  EXPECT_EQ(gen::NATVAL(2), 5);
  EXPECT_EQ(walk(1), (std::vector<int>{3, -1}));
  // The loop is listed twice, +a before -a, after the arc linked later.
  EXPECT_EQ(walk(2), (std::vector<int>{2, -2, 1}));
  EXPECT_EQ(walk(5), (std::vector<int>{-3}));
  EXPECT_LT(gen::NATVAL(1), gen::natcmn.NDAHGH);
  // A node never linked reads 0 and extends the table with zero records.
  int v = 7;
  gen::NDAGET(9, v);
  EXPECT_EQ(v, 0);
  EXPECT_EQ(gen::natcmn.NDAHGH, 9);
  gen::NATADD(0, 1, 1, st);
  EXPECT_EQ(st, -1);
  gen::NATADD(4, 0, 1, st);
  EXPECT_EQ(st, -2);
  EXPECT_EQ(walk(1), (std::vector<int>{3, -1}));
  gen::NATDEL();
}

TEST(NodeArcTables, BuildFromCoverageTest) {
  vmfix::TempWorkspace ws(R"(workspace ws
coverage ws/c precision=double
  tic 1 0 0
  arc 1 from=1 to=2 left=1 right=1 : 0 0, 4 0
  arc 2 from=2 to=3 left=1 right=1 : 4 0, 4 3
  label 7 poly=0 : 1 1 0 0 0 0
  label 8 poly=0 : 2 2 0 0 0 0
coverage ws/empty precision=double
  tic 1 0 0
coverage ws/zero precision=double
  tic 1 0 0
  arc 1 from=1 to=2 left=1 right=1 : 0 0, 4 0
  arc 2 from=0 to=3 left=1 right=1 : 4 0, 4 3
)");
  ASSERT_TRUE(ws.ok()) << ws.error();
  EXPECT_EQ(gen::build_node_arc_tables((ws / "ws/c").c_str(), " "), 0);
  EXPECT_EQ(gen::natcmn.NNODES, 3);
  EXPECT_EQ(gen::natcmn.NDAHGH, gen::natcmn.PTNHGH);
  double x = 0, y = 0;
  gen::ptngetC(1, 3, &x);
  gen::ptngetC(2, 3, &y);
  EXPECT_EQ(x, 4.0);
  EXPECT_EQ(y, 3.0);
  EXPECT_EQ(walk(2), (std::vector<int>{-2, 1}));

  // Labels become isolated nodes after the real ones, each with a loop.
  EXPECT_EQ(gen::build_node_arc_tables((ws / "ws/c").c_str(), (ws / "ws/c").c_str()), 0);
  EXPECT_EQ(gen::natcmn.NNODES, 5);
  EXPECT_EQ(walk(5), (std::vector<int>{4, -4}));
  gen::ptngetC(1, 5, &x);
  gen::ptngetC(2, 5, &y);
  EXPECT_EQ(x, 2.0);
  EXPECT_EQ(y, 2.0);

  // No ARC file: empty tables and success.
  EXPECT_EQ(gen::build_node_arc_tables((ws / "ws/empty").c_str(), " "), 0);
  EXPECT_EQ(gen::natcmn.NNODES, 0);
  EXPECT_EQ(gen::natcmn.NDAHGH, 0);
  // A node number 0 stops the build with what was linked kept.
  EXPECT_EQ(gen::build_node_arc_tables((ws / "ws/zero").c_str(), " "), -2);
  EXPECT_EQ(gen::natcmn.NNODES, 2);
  // A label coverage that has no label file.
  EXPECT_EQ(gen::build_node_arc_tables((ws / "ws/c").c_str(), (ws / "ws/empty").c_str()), -1);
  gen::natdelC();
}

}  // namespace

namespace {

TEST(NodeArcTables, StoredLabelOrderTest) {
  vmfix::TempWorkspace ws(R"(workspace ws
coverage ws/c precision=double
  tic 1 0 0
  arc 1 from=1 to=2 left=1 right=1 : 0 0, 4 0
  label 1 poly=0 : 10 10 0 0 0 0
  label 2 poly=0 : 20 20 0 0 0 0
  label 3 poly=0 : 30 30 0 0 0 0
)");
  ASSERT_TRUE(ws.ok()) << ws.error();
  const std::string cov = ws / "ws/c";
  // The order file: record j names a label in its fifth word (big-endian).
  std::string order;
  for (int label : {3, 1, 2}) {
    std::string rec(24, '\0');
    rec[19] = static_cast<char>(label);
    order += rec;
  }
  testkit::spit(vm::base::component_file(cov, "", 12), order);
  int st = 0;
  gen::NATBLS(cov, cov, 1, st);
  EXPECT_EQ(st, 0);
  // Label order(i) becomes node 2 + i: order(1) = 2, order(2) = 3, order(3) = 1.
  const double want[3] = {20, 30, 10};
  for (int i = 1; i <= 3; ++i) {
    double x = 0;
    gen::PTNGET(1, 2 + i, x);
    EXPECT_EQ(x, want[i - 1]) << i;
  }
  // Without the order flag the file order holds.
  gen::NATBLS(cov, cov, 0, st);
  double x = 0;
  gen::PTNGET(1, 3, x);
  EXPECT_EQ(x, 10.0);
  gen::NATDEL();
}

TEST(NodeArcTables, NodeRecordsTest) {
  vmfix::TempWorkspace ws(R"(workspace ws
coverage ws/c precision=double
  tic 1 0 0
  arc 1 from=1 to=2 left=1 right=1 : 0 0, 4 0
  arc 2 from=2 to=2 left=1 right=1 : 4 0, 5 1, 4 0
)");
  ASSERT_TRUE(ws.ok()) << ws.error();
  const std::string cov = ws / "ws/c";
  ASSERT_EQ(gen::build_node_arc_tables(cov.c_str(), " "), 0);
  int unit = 0;
  vm::LUNGET(unit);
  const std::string out = ws / "nodes.dlg";
  ASSERT_EQ(vm::base::unit_open(unit, out, vm::base::UnitMode::Create), 0);
  vm::base::testing::MessageCapture cap;
  const double t[3] = {2.0, 100.0, 0.0};
  int st = 0;
  gen::NATDLG(unit, cov, t, 1.0, 0.0, st);
  vm::base::unit_close(unit);
  vm::LUNGIV(unit);
  EXPECT_EQ(st, 0);
  EXPECT_TRUE(cap.contains("Node attribute file does not exist or cannot be opened."));
  EXPECT_EQ(testkit::slurp(out),
            "N    1      102.00        0.00           1           0     0\n"
            "     1\n"
            "N    2      110.00        0.00           3           0     0\n"
            "    -2     2    -1\n");
  gen::NATDEL();
}

}  // namespace
