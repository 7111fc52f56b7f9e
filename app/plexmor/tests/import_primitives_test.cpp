// Arcs, polygons, labels and annotation of a coverage made from small VPF
// primitive tables, and what damaged tables give.
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "pal_area.hpp"
#include "plexmor/import_primitives.hpp"
#include "import_text.hpp"
#include "input_damage.hpp"
#include "prim_fixture.hpp"
#include "testkit/temp_dir.hpp"
#include "vmbase/msg.hpp"
#include "vmfeat/coverage.hpp"

namespace {

using plx::pal_entry;
using primfix::coverage_spec;

// A primitive directory written from a spec and a new coverage with a BND.
struct Import {
  testkit::TempDir dir;
  std::string prim = dir / "vpf";
  std::string cov = dir / "ws/cov";
  plx::edge_arc_map map;

  explicit Import(const coverage_spec& spec, const double (&box)[4] = {0, 0, 12, 12}) {
    std::filesystem::create_directories(prim);
    std::filesystem::create_directories(dir / "ws");
    ok = spec.write(prim) && vm::ccreatC(cov.c_str()) == 0 && vm::boxsetC(cov.c_str(), box) == 0;
  }
  bool ok = false;
};

std::vector<vm::ArcRecord> arcs_of(const std::string& cov) {
  std::vector<vm::ArcRecord> out;
  const int ch = vm::arcopnC(cov.c_str(), 1, 1);
  if (ch <= 0) return out;
  auto r = std::make_unique<vm::ArcRecord>();
  int n = 0;
  while (vm::arcrdC(ch, &n, r.get()) == 0) out.push_back(*r);
  vm::arcclsC(ch);
  return out;
}

std::vector<plx::pal_rec> pals_of(const std::string& cov) {
  std::vector<plx::pal_rec> out;
  const int ch = vm::palopnC(cov.c_str(), 1, 1);
  if (ch <= 0) return out;
  plx::pal_rec r;
  int word = 0;
  while (plx::pal_read_next(ch, word, r) == 0) out.push_back(r);
  vm::palclsC(ch);
  return out;
}

std::vector<vm::LabRecord> labels_of(const std::string& cov) {
  std::vector<vm::LabRecord> out;
  const int ch = vm::labopnC(cov.c_str(), 1, 1);
  if (ch <= 0) return out;
  vm::LabRecord r{};
  int n = 0;
  while (vm::labrdC(ch, &n, &r) == 0) out.push_back(r);
  vm::labclsC(ch);
  return out;
}

TEST(ImportPrimitives, EdgesBecomeArcsWithTheirNodesFacesAndPoints) {
  Import im(primfix::island_coverage());
  ASSERT_TRUE(im.ok);
  ASSERT_EQ(plx::import_primitives(im.prim.c_str(), im.cov.c_str(), 0, 1, im.map), 0);
  const std::vector<vm::ArcRecord> arcs = arcs_of(im.cov);
  ASSERT_EQ(arcs.size(), 4u);
  struct want_arc {
    int from, to, left, right, n;
    double x0, y0;
  };
  const want_arc want[] = {
      {1, 1, 1, 2, 5, 0, 0}, {2, 2, 2, 3, 5, 1, 1}, {3, 3, 1, 4, 5, 10, 10}, {1, 4, 2, 2, 2, 0, 0}};
  for (int i = 0; i < 4; ++i) {
    SCOPED_TRACE(i + 1);
    EXPECT_EQ(arcs[i].id, i + 1);
    EXPECT_EQ(arcs[i].fnode, want[i].from);
    EXPECT_EQ(arcs[i].tnode, want[i].to);
    EXPECT_EQ(arcs[i].lpoly, want[i].left);
    EXPECT_EQ(arcs[i].rpoly, want[i].right);
    EXPECT_EQ(arcs[i].n, want[i].n);
    EXPECT_EQ(arcs[i].xy[0], want[i].x0);
    EXPECT_EQ(arcs[i].xy[1], want[i].y0);
    ASSERT_NE(im.map.arcs_of(i + 1), nullptr);
    EXPECT_EQ(*im.map.arcs_of(i + 1), (std::vector<plx::edge_arc>{{i + 1, want[i].from, want[i].to}}));
  }
  EXPECT_EQ(arcs[3].xy[2], 0.5);
  EXPECT_EQ(im.map.edge_count, 4);
  EXPECT_EQ(im.map.last_node, 4);
}

TEST(ImportPrimitives, LongEdgesAreCutIntoArcsOfAtMost500Vertices) {
  struct Case {
    int npts, cnd_rows;
    std::vector<int> vertices;
    std::vector<int> nodes;  // from-node of each arc, then the last to-node
  };
  // clang-format off
  const Case cases[] = {
      {1200, 5, {500, 500, 202}, {1, 6, 7, 2}},
      {500, 5, {500}, {1, 2}},
      {501, 3, {500, 2}, {1, 4, 2}},
      {1000, 0, {500, 500, 2}, {1, 0, 0, 2}},  // without cnd the cut points get node 0
      {2, 0, {2}, {1, 2}},
  };
  // clang-format on
  for (const Case& c : cases) {
    SCOPED_TRACE(c.npts);
    Import im(primfix::long_edge_coverage(c.npts, c.cnd_rows));
    ASSERT_TRUE(im.ok);
    ASSERT_EQ(plx::import_edg(im.prim.c_str(), im.cov.c_str(), im.map), 0);
    const std::vector<vm::ArcRecord> arcs = arcs_of(im.cov);
    ASSERT_EQ(arcs.size(), c.vertices.size());
    const std::vector<plx::edge_arc>* entry = im.map.arcs_of(1);
    ASSERT_NE(entry, nullptr);
    ASSERT_EQ(entry->size(), arcs.size());
    int first_vertex = 0;
    for (std::size_t i = 0; i < arcs.size(); ++i) {
      EXPECT_EQ(arcs[i].n, c.vertices[i]);
      EXPECT_EQ(arcs[i].fnode, c.nodes[i]);
      EXPECT_EQ(arcs[i].tnode, c.nodes[i + 1]);
      EXPECT_EQ((*entry)[i], (plx::edge_arc{static_cast<int32_t>(i + 1), c.nodes[i], c.nodes[i + 1]}));
      // Consecutive arcs share their end vertex: vertex k of the edge is (k, k % 2).
      EXPECT_EQ(arcs[i].xy[0], first_vertex);
      EXPECT_EQ(arcs[i].xy[2 * (arcs[i].n - 1)], first_vertex + arcs[i].n - 1);
      EXPECT_EQ(arcs[i].xy[2 * (arcs[i].n - 1) + 1], (first_vertex + arcs[i].n - 1) % 2);
      first_vertex += arcs[i].n - 1;
    }
    EXPECT_EQ(first_vertex, c.npts - 1);
    EXPECT_EQ(im.map.last_node, c.cnd_rows == 0 ? 0 : c.cnd_rows + static_cast<int>(arcs.size()) - 1);
  }
}

TEST(ImportPrimitives, APolygonAgainstACutEdgeListsItsPiecesLastToFirst) {
  // A circle of 1,200 vertices, counter-clockwise, its face on the left.
  coverage_spec spec;
  std::string circle;
  for (int k = 0; k <= 1199; ++k) {
    const double a = 2 * 3.14159265358979 * (k % 1199) / 1199;
    circle += (k ? "|" : "") + std::to_string(10 * std::cos(a)) + "^" + std::to_string(10 * std::sin(a));
  }
  spec.tables.push_back({"edg", primfix::edge_header(), {{"1", "1", "1", "1", "2", "1", "1", circle}}});
  spec.tables.push_back(
      {"fac", primfix::header("Face Primitive Table", {primfix::column("ring_ptr", "I,1")}), {{"1", "1"}, {"2", "2"}}});
  spec.tables.push_back(
      {"rng",
       primfix::header("Ring Table", {primfix::column("face_id", "I,1"), primfix::column("start_edge", "I,1")}),
       {{"1", "1", "1"}, {"2", "2", "1"}}});
  spec.tables.push_back({"fbr",
                         primfix::header("Face Bounding Rectangle Table",
                                         {primfix::column("xmin", "F,1"), primfix::column("ymin", "F,1"),
                                          primfix::column("xmax", "F,1"), primfix::column("ymax", "F,1")}),
                         {{"1", "-10", "-10", "10", "10"}, {"2", "-10", "-10", "10", "10"}}});
  spec.tables.push_back({"cnd", primfix::node_header("Connected Node Primitive Table"), {{"1", "0", "1", "10^0"}}});
  Import im(spec);
  ASSERT_TRUE(im.ok);
  ASSERT_EQ(plx::import_primitives(im.prim.c_str(), im.cov.c_str(), 0, 1, im.map), 0);
  ASSERT_EQ(plx::import_primitives(im.prim.c_str(), im.cov.c_str(), 0, 2, im.map), 0);
  const std::vector<plx::pal_rec> pals = pals_of(im.cov);
  ASSERT_EQ(pals.size(), 2u);
  EXPECT_EQ(pals[1].arcs, (std::vector<pal_entry>{{-3, 1, 1}, {-2, 3, 1}, {-1, 2, 1}}));
  const int ch = vm::arcopnC(im.cov.c_str(), 1, 1);
  EXPECT_NEAR(primfix::pal_area(pals[1], 2, ch), 3.14159265358979 * 100, 0.01);
  vm::arcclsC(ch);
  const std::vector<vm::LabRecord> labs = labels_of(im.cov);
  ASSERT_EQ(labs.size(), 1u);
  EXPECT_LT(std::hypot(labs[0].d[0], labs[0].d[1]), 10.0);
}

TEST(ImportPrimitives, EachFaceBecomesThePolygonOfItsNumberWithItsRings) {
  Import im(primfix::island_coverage());
  ASSERT_TRUE(im.ok);
  ASSERT_EQ(plx::import_edg(im.prim.c_str(), im.cov.c_str(), im.map), 0);
  vm::base::testing::MessageCapture cap;
  ASSERT_EQ(plx::import_fac(im.prim.c_str(), im.cov.c_str(), im.map), 0);
  EXPECT_EQ(cap.text(), "");
  const std::vector<plx::pal_rec> pals = pals_of(im.cov);
  ASSERT_EQ(pals.size(), 4u);
  // The universe: only the rings after its first, each after a separator.
  EXPECT_EQ(pals[0].arcs, (std::vector<pal_entry>{{0, 0, 0}, {-3, 3, 4}}));
  EXPECT_EQ(pals[0].box[2], 12.0);
  // Outer ring (with the dangle inside), separator, island.
  EXPECT_EQ(pals[1].arcs, (std::vector<pal_entry>{{1, 1, 1}, {4, 1, 2}, {0, 0, 0}, {-2, 2, 3}}));
  EXPECT_EQ(pals[2].arcs, (std::vector<pal_entry>{{2, 2, 2}}));
  EXPECT_EQ(pals[3].arcs, (std::vector<pal_entry>{{3, 3, 1}}));
  EXPECT_EQ(pals[2].box[0], 1.0);
  EXPECT_EQ(pals[2].box[3], 3.0);
  const int ch = vm::arcopnC(im.cov.c_str(), 1, 1);
  EXPECT_DOUBLE_EQ(primfix::pal_area(pals[1], 2, ch), 12.0);
  EXPECT_DOUBLE_EQ(primfix::pal_area(pals[2], 3, ch), 4.0);
  EXPECT_DOUBLE_EQ(primfix::pal_area(pals[3], 4, ch), 4.0);
  vm::arcclsC(ch);
}

TEST(ImportPrimitives, ASecondRingRecordOfABoundaryAlreadyWalkedIsLeftOut) {
  // Face 4 gets a second ring record on its own boundary, as an island that
  // touches the outer ring at a node has; the universe keeps its rings.
  coverage_spec spec = primfix::island_coverage();
  spec.find("rng")->rows.push_back({"7", "4", "3"});
  spec.find("rng")->rows.insert(spec.find("rng")->rows.begin() + 2, {"3", "1", "3"});
  for (std::size_t r = 3; r < spec.find("rng")->rows.size(); ++r) spec.find("rng")->rows[r][0] = std::to_string(r + 1);
  spec.find("fac")->rows = {{"1", "1"}, {"2", "4"}, {"3", "6"}, {"4", "7"}};
  Import im(spec);
  ASSERT_TRUE(im.ok);
  ASSERT_EQ(plx::import_edg(im.prim.c_str(), im.cov.c_str(), im.map), 0);
  ASSERT_EQ(plx::import_fac(im.prim.c_str(), im.cov.c_str(), im.map), 0);
  const std::vector<plx::pal_rec> pals = pals_of(im.cov);
  ASSERT_EQ(pals.size(), 4u);
  EXPECT_EQ(pals[0].arcs, (std::vector<pal_entry>{{0, 0, 0}, {-3, 3, 4}, {0, 0, 0}, {-3, 3, 4}}));
  EXPECT_EQ(pals[3].arcs, (std::vector<pal_entry>{{3, 3, 1}}));
  const int ch = vm::arcopnC(im.cov.c_str(), 1, 1);
  EXPECT_DOUBLE_EQ(primfix::pal_area(pals[3], 4, ch), 4.0);
  vm::arcclsC(ch);
}

TEST(ImportPrimitives, LabelsAreComputedInsideThePolygonsOrTakenFromTheExtraTable) {
  {
    Import im(primfix::island_coverage());
    ASSERT_TRUE(im.ok);
    ASSERT_EQ(plx::import_primitives(im.prim.c_str(), im.cov.c_str(), 0, 1, im.map), 0);
    ASSERT_EQ(plx::import_primitives(im.prim.c_str(), im.cov.c_str(), 0, 2, im.map), 0);
    const std::vector<vm::LabRecord> labs = labels_of(im.cov);
    ASSERT_EQ(labs.size(), 3u);
    // Face 2 around the island: left of it; face 3 and 4 at their middle.
    const double want[3][2] = {{0.5, 2}, {2, 2}, {11, 11}};
    for (int i = 0; i < 3; ++i) {
      EXPECT_EQ(labs[i].id, i + 2);
      EXPECT_EQ(labs[i].poly, i + 2);
      EXPECT_DOUBLE_EQ(labs[i].d[0], want[i][0]);
      EXPECT_DOUBLE_EQ(labs[i].d[1], want[i][1]);
      EXPECT_EQ(labs[i].d[2], 1.0);
    }
  }
  coverage_spec spec = primfix::island_coverage();
  spec.tables.push_back(
      {"x_lab",
       primfix::header("X_LAB", {primfix::column("containing_face", "I,1"), primfix::column("coordinate", "B,1"),
                                 primfix::column("matrix", "R,4")}),
       {{"7", "3", "2.5^1.5", "1|0|0|1"}}});
  Import im(spec);
  ASSERT_TRUE(im.ok);
  ASSERT_EQ(plx::import_primitives(im.prim.c_str(), im.cov.c_str(), 0, 1, im.map), 0);
  ASSERT_EQ(plx::import_primitives(im.prim.c_str(), im.cov.c_str(), 0, 2, im.map), 0);
  const std::vector<vm::LabRecord> labs = labels_of(im.cov);
  ASSERT_EQ(labs.size(), 1u);
  EXPECT_EQ(labs[0].id, 7);
  EXPECT_EQ(labs[0].poly, 3);
  EXPECT_EQ(labs[0].d[0], 2.5);
  EXPECT_EQ(labs[0].d[1], 1.5);
  EXPECT_EQ(labs[0].d[5], 1.0);
}

TEST(ImportPrimitives, APolygonThatNoScanLinePlacesGetsTheMiddleOfItsBox) {
  // A polygon with a vertex on each of its sides at every height that a scan
  // line of its box tries.
  coverage_spec spec = primfix::island_coverage();
  std::string zigzag;
  for (int i = 0; i <= 52; ++i)
    zigzag += (i ? "|" : "") + std::to_string(i % 2 ? 0.1 : 0.0) + "^" + std::to_string(4.0 * i / 52);
  for (int i = 52; i >= 0; --i) zigzag += "|" + std::to_string(i % 2 ? 3.9 : 4.0) + "^" + std::to_string(4.0 * i / 52);
  zigzag += "|0^0";
  spec.find("edg")->rows[2][7] = zigzag;
  spec.find("fbr")->rows[3] = {"4", "0", "0", "4", "4"};
  Import im(spec);
  ASSERT_TRUE(im.ok);
  ASSERT_EQ(plx::import_edg(im.prim.c_str(), im.cov.c_str(), im.map), 0);
  ASSERT_EQ(plx::import_fac(im.prim.c_str(), im.cov.c_str(), im.map), 0);
  vm::base::testing::MessageCapture cap;
  ASSERT_EQ(plx::create_lab(im.cov.c_str()), 0);
  EXPECT_TRUE(cap.contains(" Label #4 may be misplaced.")) << cap.text();
  const std::vector<vm::LabRecord> labs = labels_of(im.cov);
  ASSERT_EQ(labs.size(), 3u);
  EXPECT_EQ(labs[2].d[0], 2.0);
  EXPECT_EQ(labs[2].d[1], 2.0);
}

TEST(ImportPrimitives, DamagedRingsGiveEmptyPolygonsAndTheirMessages) {
  struct Case {
    const char* name;
    void (*damage)(coverage_spec&);
    int empty_face;  // the face whose polygon is empty
    std::vector<std::string> messages;
  };
  // clang-format off
  const Case cases[] = {
      {"ring pointer outside rng", [](coverage_spec& c) { c.find("fac")->rows[2][1] = "99"; }, 3,
       {"VPF TOPOLOGY ERROR: RING_PTR #99 in rng does not exist in RNG table.", "POLYGON #3 is invalid."}},
      {"negative ring pointer", [](coverage_spec& c) { c.find("fac")->rows[3][1] = "-4"; }, 4,
       {"VPF TOPOLOGY ERROR: RING_PTR #-4 in rng does not exist in RNG table.", "POLYGON #4 is invalid."}},
      {"start edge outside edg", [](coverage_spec& c) { c.find("rng")->rows[5][2] = "50"; }, 4,
       {"VPF TOPOLOGY ERROR: START_EDGE #50 in rng does not exist in EDG table.", "POLYGON #4 is invalid."}},
      {"island start edge outside edg", [](coverage_spec& c) { c.find("rng")->rows[3][2] = "0"; }, 2,
       {"VPF TOPOLOGY ERROR: START_EDGE #0 in rng does not exist in EDG table.", "POLYGON #2 is invalid."}},
      {"start edge not on the face", [](coverage_spec& c) { c.find("rng")->rows[4][2] = "1"; }, 3,
       {"VPF TOPOLOGY ERROR: Edge #1 does not border Face #3.", "POLYGON #3 is invalid."}},
      {"right edge outside edg", [](coverage_spec& c) { c.find("edg")->rows[2][5] = "77"; }, 4,
       {"VPF TOPOLOGY ERROR: Edge #77 in edg does not exist in EDG table.", "POLYGON #4 is invalid."}},
      {"left edge negative", [](coverage_spec& c) { c.find("edg")->rows[1][6] = "-3"; }, 2,
       {"VPF TOPOLOGY ERROR: Edge #-3 in edg does not exist in EDG table.", "POLYGON #2 is invalid."}},
      {"links that never come back",
       [](coverage_spec& c) {
         // Edge 3 leads to edge 5, which leads to itself: the walk never
         // returns to edge 3.
         c.find("edg")->rows[2][5] = "5";
         c.find("edg")->rows.push_back({"5", "3", "5", "4", "1", "5", "5", "10^12|11^11"});
       },
       4, {"VPF TOPOLOGY ERROR: Ring of Face #4 from Edge #3 does not close.", "POLYGON #4 is invalid."}},
      {"a ring edge off the face",
       [](coverage_spec& c) { c.find("edg")->rows[2][5] = "2"; }, 4,
       {" add_ring_to_pal::Error Edge #2 does not border Face #4.", "                  Face not exported."}},
  };
  // clang-format on
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    coverage_spec spec = primfix::island_coverage();
    c.damage(spec);
    Import im(spec);
    ASSERT_TRUE(im.ok);
    ASSERT_EQ(plx::import_edg(im.prim.c_str(), im.cov.c_str(), im.map), 0);
    vm::base::testing::MessageCapture cap;
    plx::damage_watch damage;  // the invalid face fails the import at its end
    ASSERT_EQ(plx::import_fac(im.prim.c_str(), im.cov.c_str(), im.map), 0);
    EXPECT_EQ(damage.count(), 1);
    std::vector<std::string> texts;
    for (const vm::base::Message& m : cap.messages()) texts.push_back(m.text);
    EXPECT_EQ(texts, c.messages);
    const std::vector<plx::pal_rec> pals = pals_of(im.cov);
    ASSERT_EQ(pals.size(), 4u);
    for (int f = 1; f <= 4; ++f) {
      const plx::pal_rec& p = pals[static_cast<std::size_t>(f - 1)];
      if (f == c.empty_face) {
        EXPECT_TRUE(p.arcs.empty()) << f;
      } else {
        EXPECT_FALSE(p.arcs.empty()) << f;
      }
    }
  }
}

TEST(ImportPrimitives, MissingOrDamagedTablesFailWithoutHarm) {
  struct Case {
    const char* name;
    const char* table;  // removed, or cut short
    bool truncate;
    int edg_result, fac_result;
    const char* message;
  };
  // clang-format off
  const Case cases[] = {
      {"no rng", "rng", false, 0, -1, ""},
      {"no fbr", "fbr", false, 0, -1, ""},
      {"no edg", "edg", false, -2, -1, " VPF coverage <%> missing EDG file."},
      {"edg cut short", "edg", true, 0, 0, ""},
      {"rng cut short", "rng", true, 0, 0, ""},
      {"fac cut short", "fac", true, 0, 0, ""},
  };
  // clang-format on
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Import im(primfix::island_coverage());
    ASSERT_TRUE(im.ok);
    const std::string path = im.prim + "/" + c.table;
    if (c.truncate) std::filesystem::resize_file(path, std::filesystem::file_size(path) - 7);
    else std::filesystem::remove(path);
    vm::base::testing::MessageCapture cap;
    testing::internal::CaptureStderr();
    const int edg = plx::import_edg(im.prim.c_str(), im.cov.c_str(), im.map);
    const int fac = plx::import_fac(im.prim.c_str(), im.cov.c_str(), im.map);
    testing::internal::GetCapturedStderr();
    if (!c.truncate) {
      EXPECT_EQ(edg, c.edg_result);
      EXPECT_EQ(fac, c.fac_result);
    }
    if (*c.message) {
      std::string want = c.message;
      want.replace(want.find('%'), 1, im.prim);
      EXPECT_TRUE(cap.contains(want)) << cap.text();
    }
    // Whatever was written reads back, polygons in face order.
    if (fac == 0) {
      EXPECT_LE(pals_of(im.cov).size(), 4u);
    }
    EXPECT_LE(plx::create_lab(im.cov.c_str()), 0);
  }
}

TEST(ImportPrimitives, EntityNodesBecomeLabelsAtTheirPoints) {
  Import im(primfix::island_coverage());
  ASSERT_TRUE(im.ok);
  ASSERT_EQ(plx::import_primitives(im.prim.c_str(), im.cov.c_str(), 0, 4, im.map), 0);
  const std::vector<vm::LabRecord> labs = labels_of(im.cov);
  ASSERT_EQ(labs.size(), 3u);
  EXPECT_EQ(labs[2].id, 3);
  EXPECT_EQ(labs[2].poly, 0);
  for (int k = 0; k < 6; ++k) EXPECT_EQ(labs[2].d[k], 20.0) << k;
  std::filesystem::remove(im.prim + "/end");
  EXPECT_EQ(plx::import_end(im.prim.c_str(), im.cov.c_str()), -2);
}

// The steps a face's rings have walked: every key inserted is found, also
// across growth and for the keys of damaged negative edge ids; clearing
// forgets them for the next face.
TEST(ImportPrimitives, RingStepsHoldWhatWasWalkedUntilTheNextFace) {
  plx::ring_steps steps;
  EXPECT_FALSE(steps.contains(0));
  std::vector<int64_t> keys;
  for (int64_t k = -2000; k <= 2000; k += 3) keys.push_back(k * 2 + (k & 1));
  keys.push_back(int64_t{INT32_MIN} * 2);
  keys.push_back(int64_t{INT32_MAX} * 2 + 1);
  for (int64_t k : keys) {
    steps.insert(k);
    steps.insert(k);  // a step walked twice is held once
  }
  for (int64_t k : keys) EXPECT_TRUE(steps.contains(k)) << k;
  EXPECT_FALSE(steps.contains(1));
  EXPECT_FALSE(steps.contains(-3999 * 2 - 1 + 8001));
  steps.clear();
  for (int64_t k : keys) EXPECT_FALSE(steps.contains(k)) << k;
  steps.insert(5);
  EXPECT_TRUE(steps.contains(5));
}

}  // namespace
