#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "general/nat.hpp"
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
