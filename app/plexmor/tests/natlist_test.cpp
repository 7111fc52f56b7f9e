// The arcs at a node, the counters and the dump of the node-arc tables,
// each form against a model of random tables.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <map>
#include <random>
#include <set>
#include <string>
#include <vector>

#include "general/nat.hpp"
#include "plexmor/natlist.hpp"

namespace {

struct Model {
  std::map<int, std::vector<std::int32_t>> ends;  // latest arc first
  int high_node = 0, high_arc = 0;
};

// Links `arcs` random arcs over nodes 1..`nodes` (some loops), and returns
// what the lists must be.
Model random_tables(std::mt19937& rng, int arcs, int nodes) {
  gen::NATINT();
  Model m;
  std::uniform_int_distribution<int> pick(1, nodes), coin(0, 7);
  for (int a = 1; a <= arcs; ++a) {
    const int from = pick(rng), to = coin(rng) == 0 ? from : pick(rng);
    int st = 0;
    gen::NATADD(a, from, to, st);
    EXPECT_EQ(st, 0);
    auto& f = m.ends[from];
    if (from == to) {
      f.insert(f.begin(), {-a, a});
    } else {
      f.insert(f.begin(), a);
      auto& t = m.ends[to];
      t.insert(t.begin(), -a);
    }
    m.high_node = std::max({m.high_node, from, to});
    m.high_arc = a;
  }
  return m;
}

TEST(NodeArcList, EveryFormAgreesWithTheModelOnRandomTables) {
  std::mt19937 rng(108);
  for (int round = 0; round < 20; ++round) {
    const int arcs = 1 + static_cast<int>(rng() % 60), nodes = 1 + static_cast<int>(rng() % 25);
    const Model m = random_tables(rng, arcs, nodes);
    int nnodes = -1, ndahgh = -1, nxahgh = -1, ptnhgh = -1;
    plx::NATCNT(nnodes, ndahgh, nxahgh, ptnhgh);
    std::int32_t c[4] = {-1, -1, -1, -1};
    plx::natcntC(&c[0], &c[1], &c[2], &c[3]);
    EXPECT_EQ(nnodes, static_cast<int>(m.ends.size()));
    EXPECT_EQ(ndahgh, m.high_node);
    EXPECT_EQ(nxahgh, m.high_arc);
    EXPECT_EQ((std::vector<int>{c[0], c[1], c[2], c[3]}), (std::vector<int>{nnodes, ndahgh, nxahgh, ptnhgh}));
    for (int node = 1; node <= m.high_node; ++node) {
      const auto it = m.ends.find(node);
      const std::vector<std::int32_t> want = it == m.ends.end() ? std::vector<std::int32_t>{} : it->second;
      std::vector<std::int32_t> byvalue;
      ASSERT_EQ(plx::natlstC(node, byvalue), 0);
      EXPECT_EQ(byvalue, want) << "node " << node;
      std::int32_t list[100];
      int count = -1, status = -1;
      plx::NATLST(node, count, list, status);
      ASSERT_EQ(status, 0);
      EXPECT_EQ(std::vector<std::int32_t>(list, list + count), want) << "node " << node;
      std::int32_t n = -1, list2[100];
      ASSERT_EQ(plx::natlstC(node, &n, list2, 100), 0);
      EXPECT_EQ(std::vector<std::int32_t>(list2, list2 + n), want) << "node " << node;
    }
    // Asking never moves the counters.
    plx::NATCNT(nnodes, ndahgh, nxahgh, ptnhgh);
    EXPECT_EQ(ndahgh, m.high_node);
    gen::NATDEL();
  }
}

TEST(NodeArcList, NodeTooLargeAndArrayTooSmall) {
  gen::NATINT();
  int st = 0;
  for (int a = 1; a <= 4; ++a) gen::NATADD(a, 1, 2, st);
  std::int32_t list[3] = {7, 7, 7};
  int count = 9, status = 0;
  plx::NATLST(3, count, list, status);
  EXPECT_EQ(status, -1);
  EXPECT_EQ(count, 9) << "nothing is filled for a node above the highest";
  EXPECT_EQ(list[0], 7);
  std::vector<std::int32_t> v{5};
  EXPECT_EQ(plx::natlstC(3, v), -1);
  EXPECT_TRUE(v.empty());
  int nnodes = 0, ndahgh = 0, nxahgh = 0, ptnhgh = 0;
  plx::NATCNT(nnodes, ndahgh, nxahgh, ptnhgh);
  EXPECT_EQ(ndahgh, 2) << "a refused node does not extend the table";
  // Four arc ends at node 1 into room for three.
  plx::NATLST(1, count, list, status);
  EXPECT_EQ(status, -2);
  EXPECT_EQ(count, 3);
  EXPECT_EQ((std::vector<std::int32_t>(list, list + 3)), (std::vector<std::int32_t>{4, 3, 2}));
  gen::NATDEL();
}

std::string dump() {
  std::FILE* f = std::tmpfile();
  plx::NATDMP(f);
  std::rewind(f);
  std::string out;
  char buf[256];
  while (std::fgets(buf, sizeof buf, f)) out += buf;
  std::fclose(f);
  return out;
}

TEST(NodeArcDump, ListsTheThreeTablesInOrder) {
  gen::NATINT();
  int st = 0;
  gen::NATADD(1, 1, 3, st);
  gen::NATADD(2, 3, 3, st);  // a loop
  gen::NATADD(3, 3, 1, st);
  gen::PTNPUT(1, 1, 0.5);
  gen::PTNPUT(2, 1, -2.0);
  gen::PTNPUT(1, 3, 10.0);
  gen::PTNPUT(2, 3, 0.25);
  EXPECT_EQ(dump(),
            "NNODES =  2   JNEXT= 0\n"
            "NDAHGH =  3\n"
            " <NODE>  <ARC> \n"
            "1 3\n"
            "2 0\n"
            "3 -3\n"
            "NXAHGH =  3\n"
            " <ARC>  <FN_NXTARC>  <TN_NXTARC> \n"
            "1 0 0\n"
            "2 1 -2\n"
            "3 2 -1\n"
            "PTNHGH =  3\n"
            " <NODE>  <X>    <Y> \n"
            "1 0.5 -2\n"
            "2 0 0\n"
            "3 10 0.25\n");
  gen::NATDEL();
}

}  // namespace
