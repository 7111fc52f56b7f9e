// Changing built TINs through vokdev: break polygons loaded by the TIN
// build and applied by the modification, and the node-triangle index.
#include <gtest/gtest.h>

#include <array>
#include <filesystem>
#include <fstream>
#include <random>
#include <string>
#include <vector>

#include "../tin_modify_fixture.hpp"
#include "testkit/programs.hpp"
#include "testkit/run_program.hpp"
#include "testkit/temp_dir.hpp"
#include "voklib/tin.hpp"
#include "voklib/tin_handles.hpp"

namespace {

using namespace vok;
using tintest::inside;
using tintest::Ring;
using tintest::Tri;
using tintest::unmasked;

// TIN nodes are numbered from 1, so node i lands at index i - 1. The float z widens to double
// without change, which lets the test compare heights exactly.
std::vector<std::array<double, 3>> nodes_of(TIN_Object* tin) {
  std::vector<std::array<double, 3>> out;
  for (int i = 1; i <= tin->nodeCount; ++i) {
    double xy[2];
    float z;
    TIN_GetNodeXY(tin, i, xy);
    TIN_GetNodeZ(tin, i, &z);
    out.push_back({xy[0], xy[1], z});
  }
  return out;
}

// Writes one polygon: its id, a vertex per line, then the first vertex again to close the ring.
// The first END ends the polygon, the second the file. z needs an entry for each vertex and the
// ring at least one. With 17 digits a double reads back as the same value.
void write_gen(const std::string& path, int id, const Ring& ring, const std::vector<float>& z) {
  std::ofstream f(path);
  f.precision(17);
  f << id << '\n';
  for (std::size_t i = 0; i < ring.size(); ++i) f << ring[i].first << ' ' << ring[i].second << ' ' << z[i] << '\n';
  f << ring.front().first << ' ' << ring.front().second << ' ' << z.front() << "\nEND\nEND\n";
}

// Polygons of a generate file, loaded into a TIN's break record file by the
// TIN build, then applied by the modification; each against the reference.
TEST(TinModify, BreakPolygonsMaskAndRaiseExactlyWhatTheyCover) {
  const std::string vokdev = testkit::vokdev();
  if (!std::filesystem::exists(vokdev)) GTEST_SKIP() << "vokdev is not built";
  const testkit::TempDir tmp("tin_modify_");
  const std::string& dir = tmp.path();
  {
    std::mt19937_64 rng(5);
    std::uniform_real_distribution<double> u(0, 100);
    // The stream closes at the end of this block, so the points are on disk before the tool reads
    // them.
    std::ofstream f(dir + "/pts.gen");
    f.precision(17);
    // Heights run from 0 to 10, well below the polygon's 41 to 50, so a replaced height can't be
    // mistaken for an original one.
    for (int i = 0; i < 1500; ++i) f << "1 " << u(rng) << ' ' << u(rng) << ' ' << u(rng) / 10 << '\n';
    f << "END\n";
  }
  // A concave polygon: its vertices become nodes on its boundary.
  const Ring ring = {{20, 20}, {70, 25}, {60, 60}, {40, 45}, {25, 70}};
  const std::vector<float> z = {50, 41, 42, 43, 44};
  // The value serves twice: as the polygon's id in the generate file and in the TIN and break file
  // names, so the three runs don't share a TIN.
  enum Kind { Erase = 9, Clip = 7, Replace = 5 };
  for (const Kind kind : {Erase, Clip, Replace}) {
    SCOPED_TRACE(kind);
    const std::string t = dir + "/t" + std::to_string(kind), b = dir + "/b" + std::to_string(kind);
    write_gen(dir + "/poly.gen", kind, ring, z);
    const auto built = testkit::run_shell(vokdev + " tin build '" + t + "' --points '" + dir + "/pts.gen' --lines '" +
                                          dir + "/poly.gen' --sftype '#' --breaks '" + b + "' 2>&1");
    ASSERT_EQ(built.code, 0) << built.out;
    TIN_Object* before = TIN_OpenTin(t, nullptr, 0);
    ASSERT_NE(before, nullptr);
    // Taken before the modification, which changes this same TIN on disk; the expected triangles
    // and heights are worked out from this copy.
    const auto tris = unmasked(before);
    const auto nodes = nodes_of(before);
    TIN_CloseTin(before);
    const auto changed = testkit::run_shell(vokdev + " tin modify '" + t + "' '" + b + "' 2>&1");
    ASSERT_EQ(changed.code, 0) << changed.out;
    TIN_Object* after = TIN_OpenTin(t, nullptr, 0);
    ASSERT_NE(after, nullptr);
    std::vector<Tri> expected;
    for (const Tri& r : tris) {
      const bool in = inside({ring}, r.cx, r.cy);
      if (kind == Replace || (kind == Erase && !in) || (kind == Clip && in)) expected.push_back(r);
    }
    const auto got = unmasked(after);
    ASSERT_EQ(got.size(), expected.size());
    // The comparison goes by position, so the remaining triangles must also keep their order.
    for (std::size_t i = 0; i < got.size(); ++i) EXPECT_EQ(got[i].nodes, expected[i].nodes);
    const auto zs = nodes_of(after);
    int raised = 0;
    for (std::size_t i = 0; i < nodes.size(); ++i) {
      const bool in = inside({ring}, nodes[i][0], nodes[i][1]);
      // The height wanted is 50, the z of the ring's first vertex, and not the 41 to 44 of the
      // others.
      const double want = kind == Replace && in ? 50.0 : nodes[i][2];
      raised += kind == Replace && in ? 1 : 0;
      EXPECT_EQ(zs[i][2], want) << "node " << i + 1;
    }
    if (kind == Replace) {
      // The ring has 5 vertices, so a count above 5 means that other nodes were raised too.
      EXPECT_GT(raised, 5);
    }
    TIN_CloseTin(after);
  }
  // The node-triangle index through the tool: a node's fan, and a node
  // out of range refused.
  const auto fan = testkit::run_shell(vokdev + " tin nodtri '" + dir + "/t5' 1 2>&1");
  EXPECT_EQ(fan.code, 0) << fan.out;
  // rfind at position 0 matches only at the very start, so output with any message ahead of the
  // fan fails. t5 is the TIN left by the Replace run.
  EXPECT_EQ(fan.out.rfind("node 1 triangles ", 0), 0u) << fan.out;
  const auto bad = testkit::run_shell(vokdev + " tin nodtri '" + dir + "/t5' 0 2>&1");
  EXPECT_NE(bad.code, 0);
  EXPECT_NE(bad.out.find("node 0 is not in 1.."), std::string::npos) << bad.out;
  for (const auto& e : std::filesystem::directory_iterator(dir + "/t5")) {
    EXPECT_EQ(e.path().filename().string().find("IDX."), std::string::npos) << "the index goes with the listing";
  }
}

}  // namespace
