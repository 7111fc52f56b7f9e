// The set-up and primitive steps of the coverage import over every coverage
// of the real VPF library among the shared test data, checked against the
// VPF tables themselves and, for the polygon areas, against the VPF reader
// of GDAL (OGDI driver). Skipped when the data or the reader is absent.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "pal_area.hpp"
#include "plexmor/import_primitives.hpp"
#include "plexmor/import_setup.hpp"
#include "import_text.hpp"
#include "projectsys/prjcall.hpp"
#include "testkit/run_program.hpp"
#include "testkit/temp_dir.hpp"
#include "vmbase/msg.hpp"
#include "vmfeat/coverage.hpp"
#include "vpf/vpf_names.hpp"
#include "vpf/vpf_prim.hpp"
#include "vpf/vpf_prop.hpp"

namespace {

const std::string kLibrary = std::string(VOK_SHARED_DIR) + "/data/vpf/vm2alv2/texash";
const std::string kTile = "f/j/hb/1500";

struct Imported {
  std::string prim, cov, pnt;
  bool companion = false;
  std::vector<std::string> messages;
};

// What the coverage import does for a coverage without a conversion control
// file, short of the feature tables and the topology.
Imported import_coverage(const testkit::TempDir& dir, const std::string& name, bool tiled) {
  Imported im;
  const std::string vpf_cov = kLibrary + "/" + name;
  im.prim = tiled ? vpf_cov + "/" + kTile : vpf_cov;
  im.cov = dir / ("ws/" + name);
  im.pnt = im.cov + "pnt";
  std::filesystem::create_directories(dir / "ws");
  int32_t tile_id = 0;
  vpf::extent_type extent{};
  vm::base::testing::MessageCapture cap;
  if (tiled) vpf::tileref_id(kLibrary, kTile, tile_id, extent);
  EXPECT_EQ(vm::ccreatC(im.cov.c_str()), 0);
  EXPECT_EQ(plx::import_bnd(kLibrary.c_str(), tiled ? kTile.c_str() : "", im.cov.c_str()), 0);
  im.companion = vpf::vpfexist_in(im.prim, "fac") && vpf::vpfexist_in(im.prim, "end");
  if (im.companion) {
    EXPECT_EQ(vm::ccreatC(im.pnt.c_str()), 0);
    EXPECT_EQ(plx::import_bnd(kLibrary.c_str(), tiled ? kTile.c_str() : "", im.pnt.c_str()), 0);
  }
  plx::edge_arc_map map;
  const char* tables[] = {"", "edg", "fac", "txt", "end", "cnd"};
  for (int kind = 1; kind <= 5; ++kind) {
    if (!vpf::vpfexist_in(im.prim, tables[kind])) continue;
    const std::string& target = kind == 4 && im.companion ? im.pnt : im.cov;
    EXPECT_EQ(plx::import_primitives(im.prim.c_str(), target.c_str(), tile_id, kind, map), 0) << kind;
  }
  for (const std::string& c :
       im.companion ? std::vector<std::string>{im.cov, im.pnt} : std::vector<std::string>{im.cov}) {
    EXPECT_EQ(plx::import_tic(c.c_str()), 0);
    EXPECT_EQ(plx::import_grt(kLibrary.c_str(), c.c_str()), 0);
    EXPECT_EQ(plx::import_tol(kLibrary.c_str(), name.c_str(), c.c_str()), 0);
    plx::implog(im.prim.c_str(), c.c_str());
  }
  for (const vm::base::Message& m : cap.messages()) im.messages.push_back(m.text);
  return im;
}

vpf::vpf_table_rec open_prim(const std::string& dir, const char* name) {
  return vpf::vpf_open_table(dir + "/" + name, vpf::DISK, "rb", "");
}

// Even-odd test of a point against the polygon's arcs (arcs with the
// polygon on both sides left out).
bool inside(double x, double y, const plx::pal_rec& pal, int polygon, int arc_channel) {
  auto arc = std::make_unique<vm::ArcRecord>();
  bool in = false;
  for (const plx::pal_entry& e : pal.arcs) {
    if (e.arc == 0 || e.poly == polygon) continue;
    if (vm::arcrdrC(arc_channel, std::abs(e.arc), arc.get()) != 0) return false;
    for (int k = 1; k < arc->n; ++k) {
      const double x0 = arc->xy[2 * k - 2], y0 = arc->xy[2 * k - 1], x1 = arc->xy[2 * k], y1 = arc->xy[2 * k + 1];
      if ((y0 > y) != (y1 > y) && x < x0 + (y - y0) * (x1 - x0) / (y1 - y0)) in = !in;
    }
  }
  return in;
}

// The area of a polygon that OGDI gives, from its rings as they come: the
// sum of their signed areas (OGDI keeps each ring in the direction that has
// the face on its right), a ring repeated by a second ring record of the
// same boundary counted once. OGDI's own area takes the first ring as the
// only outer one, which some faces of the sample (several outer rings, or
// the same boundary twice) do not follow.
double wkt_area(const std::string& wkt) {
  double sum = 0;
  std::vector<std::pair<std::size_t, double>> seen;
  std::size_t at = wkt.find("((");
  if (at == std::string::npos) return 0;
  ++at;
  while ((at = wkt.find('(', at)) != std::string::npos) {
    const std::size_t close = wkt.find(')', at);
    if (close == std::string::npos) break;
    std::istringstream ring(wkt.substr(at + 1, close - at - 1));
    std::vector<std::pair<double, double>> pts;
    double x, y;
    char comma;
    while (ring >> x >> y) {
      pts.emplace_back(x, y);
      ring >> comma;
    }
    double a = 0;
    const double ox = pts.empty() ? 0 : pts[0].first, oy = pts.empty() ? 0 : pts[0].second;
    for (std::size_t k = 1; k < pts.size(); ++k)
      a += (pts[k - 1].first - ox) * (pts[k].second - oy) - (pts[k].first - ox) * (pts[k - 1].second - oy);
    a /= 2;
    bool repeated = false;
    for (const auto& [n, b] : seen)
      repeated = repeated || (n == pts.size() && std::fabs(a - b) <= 1e-12 * std::fabs(a));
    if (!repeated) sum += a;
    seen.emplace_back(pts.size(), a);
    at = close;
  }
  return -sum;
}

// Area of every face that OGDI gives an area feature of the coverage.
std::map<int, double> ogdi_face_areas(const std::string& coverage, std::string& why) {
  std::map<int, double> areas;
  const std::string url = "gltp:/vrf" + std::filesystem::absolute(kLibrary).lexically_normal().string();
  const testkit::Outcome layers = testkit::run_shell("ogrinfo -ro -q -so '" + url + "' 2>/dev/null");
  if (layers.code != 0) {
    why = "ogrinfo with the OGDI driver is not available";
    return areas;
  }
  std::istringstream in(layers.out);
  std::string line;
  const std::string suffix = "@" + coverage + "(*)_area";
  while (std::getline(in, line)) {
    const std::size_t colon = line.find(": "), paren = line.find(" (Polygon)");
    if (colon == std::string::npos || paren == std::string::npos) continue;
    const std::string layer = line.substr(colon + 2, paren - colon - 2);
    if (layer.size() < suffix.size() || layer.compare(layer.size() - suffix.size(), suffix.size(), suffix) != 0)
      continue;
    const testkit::Outcome rows =
        testkit::run_shell("ogrinfo -ro -q -sql 'SELECT fac_id FROM \"" + layer + "\"' '" + url + "' 2>/dev/null");
    std::istringstream r(rows.out);
    int face = 0;
    while (std::getline(r, line)) {
      if (line.find("fac_id (Integer) = ") != std::string::npos)
        face = std::atoi(line.substr(line.find('=') + 2).c_str());
      if (line.find("POLYGON ((") != std::string::npos) areas[face] = wkt_area(line);
    }
  }
  return areas;
}

class RealLibrary : public ::testing::TestWithParam<std::pair<const char*, bool>> {
 protected:
  void SetUp() override {
    if (!std::filesystem::is_directory(kLibrary)) GTEST_SKIP() << "no VPF test library at " << kLibrary;
    int st = 0;
    prj::PRJREG(st);
  }
};

TEST_P(RealLibrary, PrimitivesBecomeArcsPolygonsLabelsAndAnnotation) {
  const auto [name, tiled] = GetParam();
  testkit::TempDir dir;
  testing::internal::CaptureStderr();
  const Imported im = import_coverage(dir, name, tiled);
  testing::internal::GetCapturedStderr();

  // One arc per edge row, with the edge's nodes, faces and points.
  vpf::vpf_table_rec edg = open_prim(im.prim, "edg");
  ASSERT_EQ(edg.status, 1);
  const int arcs = vm::arcopnC(im.cov.c_str(), 1, 1);
  ASSERT_GT(arcs, 0);
  ASSERT_EQ(vm::arcrecC(arcs), edg.nrows);
  auto arc = std::make_unique<vm::ArcRecord>();
  for (int32_t r = 1; r <= edg.nrows; ++r) {
    vpf::edge_rec e = vpf::next_edge_rec(edg, nullptr);
    ASSERT_EQ(vm::arcrdrC(arcs, r, arc.get()), 0);
    ASSERT_LE(e.npts, 500);
    EXPECT_EQ(arc->id, r);
    EXPECT_EQ(arc->fnode, e.start);
    EXPECT_EQ(arc->tnode, e.end);
    EXPECT_EQ(arc->lpoly, e.left);
    EXPECT_EQ(arc->rpoly, e.right);
    ASSERT_EQ(arc->n, e.npts);
    for (int k = 0; k < e.npts; ++k) {
      const vpf::coord_xy c = k == 0 ? vpf::edge_coord_first(e) : vpf::edge_coord_next(e);
      ASSERT_EQ(arc->xy[2 * k], c.x);
      ASSERT_EQ(arc->xy[2 * k + 1], c.y);
    }
  }
  vpf::vpf_close_table(edg);

  // Boundary and tics: the tile's face in the tile reference coverage, or
  // the library's extent.
  double box[4] = {};
  ASSERT_EQ(vm::boxgetC(im.cov.c_str(), box), 0);
  vpf::extent_type want{};
  if (tiled) {
    int32_t tile = 0;
    vpf::tileref_id(kLibrary, kTile, tile, want);
    vpf::vpf_table_rec aft = open_prim(kLibrary + "/tileref", "tileref.aft");
    vpf::vpf_table_rec fbr = open_prim(kLibrary + "/tileref", "fbr");
    vpf::row_type row = vpf::read_row_at(tile, aft);
    const int32_t face = vpf::table_element_as_int(vpf::find_column("FAC_ID", aft), row.get(), aft, 0);
    row = vpf::read_row_at(face, fbr);
    const char* cols[] = {"XMIN", "YMIN", "XMAX", "YMAX"};
    for (int k = 0; k < 4; ++k)
      want[k] = vpf::table_element_as_double(vpf::find_column(cols[k], fbr), row.get(), fbr, 0);
    vpf::vpf_close_table(aft);
    vpf::vpf_close_table(fbr);
  } else {
    want = vpf::library_extent(kLibrary + "/..", "texash");
  }
  for (int k = 0; k < 4; ++k) EXPECT_FLOAT_EQ(box[k], want[k]);
  const int tics = vm::ticopnC(im.cov.c_str(), 1, 1);
  ASSERT_EQ(vm::TICREC(tics), 4);
  vm::TicRecord tic{};
  ASSERT_EQ(vm::ticrdrC(tics, 3, &tic), 0);
  EXPECT_EQ(tic.x, box[2]);
  EXPECT_EQ(tic.y, box[3]);
  vm::ticclsC(tics);

  // A geographic projection in degrees; ten tolerances.
  int flip, quadrant, sys = -1, zone, iunit = -1, izunit, sphere, ideni, igener, idat;
  double xshift, yshift, runit, rzunit, densif, gener, pparm[15];
  char czunit[41], format[81];
  ASSERT_EQ(prj::prjgetC(im.cov.c_str(), 1, &flip, &xshift, &yshift, &quadrant, &sys, &zone, &iunit, &runit, &izunit,
                         &rzunit, czunit, &sphere, pparm, format, &ideni, &densif, &igener, &gener, &idat),
            0);
  EXPECT_EQ(sys, 0);
  EXPECT_EQ(iunit, 4);
  int codes[10], status[10];
  double values[10];
  for (int k = 0; k < 10; ++k) codes[k] = k + 1;
  EXPECT_EQ(vm::tolgetC(im.cov.c_str(), 10, codes, status, values), 0);

  // Annotation: one record per text row, with its text.
  if (vpf::vpfexist_in(im.prim, "txt")) {
    vpf::vpf_table_rec txt = open_prim(im.prim, "txt");
    const int ann = vm::annopnC(im.cov.c_str(), "", 1, 1);
    ASSERT_EQ(vm::annrecC(ann), txt.nrows);
    auto a = std::make_unique<vm::AnnoRecord>();
    for (int32_t r = 1; r <= txt.nrows; ++r) {
      const vpf::text_rec t = vpf::get_text_rec(txt, r, nullptr);
      ASSERT_EQ(vm::annrdrC(ann, r, a.get()), 0);
      std::string s = t.string;
      while (!s.empty() && s.back() == ' ') s.pop_back();
      std::string got(a->text, static_cast<std::size_t>(a->nchar));
      while (!got.empty() && got.back() == ' ') got.pop_back();
      EXPECT_EQ(got, s) << r;
    }
    vm::annclsC(ann);
    vpf::vpf_close_table(txt);
  }

  // Entity nodes: one label each at its point, in the point coverage when
  // there is one.
  if (vpf::vpfexist_in(im.prim, "end")) {
    vpf::vpf_table_rec end = open_prim(im.prim, "end");
    const int labs = vm::labopnC((im.companion ? im.pnt : im.cov).c_str(), 1, 1);
    ASSERT_EQ(vm::labrecC(labs), end.nrows);
    for (int32_t r = 1; r <= end.nrows; ++r) {
      const vpf::node_rec n = vpf::next_node_rec(end, nullptr);
      vm::LabRecord lab{};
      ASSERT_EQ(vm::labrdrC(labs, r, &lab), 0);
      EXPECT_EQ(lab.d[0], n.x);
      EXPECT_EQ(lab.d[1], n.y);
    }
    vm::labclsC(labs);
    vpf::vpf_close_table(end);
  }

  if (!vpf::vpfexist_in(im.prim, "fac")) {
    vm::arcclsC(arcs);
    return;
  }
  // One polygon per face row; labels inside their polygons.
  vpf::vpf_table_rec fac = open_prim(im.prim, "fac"), rng = open_prim(im.prim, "rng");
  const int pals = vm::palopnC(im.cov.c_str(), 1, 1);
  ASSERT_EQ(vm::palrecC(pals), fac.nrows);
  plx::pal_rec pal;
  ASSERT_EQ(plx::pal_read(pals, 1, pal), 0);
  int universe_rings = 0;
  for (int32_t r = 2; r <= rng.nrows && vpf::get_ring_rec(rng, r).face == 1; ++r) ++universe_rings;
  EXPECT_EQ(std::count(pal.arcs.begin(), pal.arcs.end(), plx::pal_entry{0, 0, 0}), universe_rings);
  if (universe_rings > 0) {
    EXPECT_EQ(pal.arcs.front(), (plx::pal_entry{0, 0, 0}));
  }
  const int labs = vm::labopnC(im.cov.c_str(), 1, 1);
  ASSERT_EQ(vm::labrecC(labs), fac.nrows - 1);
  std::map<int, double> ours;
  for (int32_t r = 2; r <= fac.nrows; ++r) {
    ASSERT_EQ(plx::pal_read(pals, r, pal), 0);
    ours[r] = primfix::pal_area(pal, r, arcs);
    vm::LabRecord lab{};
    ASSERT_EQ(vm::labrdrC(labs, r - 1, &lab), 0);
    EXPECT_EQ(lab.poly, r);
    const std::string misplaced = " Label #" + std::to_string(r) + " may be misplaced.";
    if (std::find(im.messages.begin(), im.messages.end(), misplaced) == im.messages.end()) {
      EXPECT_TRUE(inside(lab.d[0], lab.d[1], pal, r, arcs)) << "label of polygon " << r;
    }
  }
  vm::labclsC(labs);
  vm::palclsC(pals);
  vm::arcclsC(arcs);
  vpf::vpf_close_table(fac);
  vpf::vpf_close_table(rng);

  // Areas against those of the OGDI reader.
  std::string why;
  const std::map<int, double> theirs = ogdi_face_areas(name, why);
  if (!why.empty()) GTEST_SKIP() << why;
  EXPECT_FALSE(theirs.empty());
  for (const auto& [face, area] : theirs) {
    ASSERT_TRUE(ours.count(face)) << face;
    EXPECT_NEAR(ours[face], area, 1e-6 * std::fabs(area)) << "face " << face;
  }
}

INSTANTIATE_TEST_SUITE_P(Coverages, RealLibrary,
                         ::testing::Values(std::pair{"bnd", true}, std::pair{"elev", true}, std::pair{"hydro", true},
                                           std::pair{"ind", true}, std::pair{"phys", true}, std::pair{"pop", true},
                                           std::pair{"trans", true}, std::pair{"util", true}, std::pair{"veg", true},
                                           std::pair{"libref", false}, std::pair{"tileref", false}),
                         [](const auto& param_info) { return std::string(param_info.param.first); });

}  // namespace

namespace {

TEST(RealLibraryText, ATextFeatureClassGetsTheAnnotationOfItsTexts) {
  if (!std::filesystem::is_directory(kLibrary)) GTEST_SKIP() << "no VPF test library at " << kLibrary;
  struct Case {
    const char* coverage;
    const char* table;
  };
  for (const Case& c : {Case{"bnd", "bndtxt.tft"}, Case{"hydro", "hydrotxt.tft"}}) {
    SCOPED_TRACE(c.coverage);
    testkit::TempDir dir;
    std::filesystem::create_directories(dir / "ws");
    const std::string cov = dir / (std::string("ws/") + c.coverage), prim = kLibrary + "/" + c.coverage + "/" + kTile;
    vm::base::testing::MessageCapture cap;
    testing::internal::CaptureStderr();
    int32_t tile = 0;
    vpf::extent_type extent{};
    vpf::tileref_id(kLibrary, kTile, tile, extent);
    ASSERT_EQ(vm::ccreatC(cov.c_str()), 0);
    ASSERT_EQ(plx::import_bnd(kLibrary.c_str(), kTile.c_str(), cov.c_str()), 0);
    ASSERT_EQ(plx::import_primitives(prim.c_str(), cov.c_str(), tile, 3, *std::make_unique<plx::edge_arc_map>()), 0);
    const std::string vpf_cov = kLibrary + "/" + c.coverage;
    const int st = plx::import_txt_subclass(vpf_cov.c_str(), kTile.c_str(), c.table, cov.c_str(), tile);
    const std::string err = testing::internal::GetCapturedStderr();
    ASSERT_EQ(st, 0) << cap.text() << err;
    std::string sub(c.table);
    sub.resize(sub.find('.'));
    EXPECT_TRUE(cap.contains(" Creating txt" + sub + " for " + c.coverage + "...")) << cap.text();
    // Every text of the tile belongs to the text feature class.
    vpf::vpf_table_rec ft = vpf::vpf_open_table(vpf_cov + "/" + c.table, vpf::DISK, "rb", "");
    const int in = vm::annopnC(cov.c_str(), "", 1, 1), out = vm::annopnC(cov.c_str(), sub.c_str(), 1, 1);
    ASSERT_GT(out, 0);
    EXPECT_EQ(vm::annrecC(out), ft.nrows);
    EXPECT_EQ(vm::annrecC(out), vm::annrecC(in));
    auto a = std::make_unique<vm::AnnoRecord>(), b = std::make_unique<vm::AnnoRecord>();
    ASSERT_EQ(vm::annrdrC(out, 2, a.get()), 0);
    ASSERT_EQ(vm::annrdrC(in, 2, b.get()), 0);
    EXPECT_EQ(a->id, 2);
    EXPECT_EQ(std::string(a->text, a->nchar), std::string(b->text, b->nchar));
    vm::annclsC(in);
    vm::annclsC(out);
    vpf::vpf_close_table(ft);
  }
}

}  // namespace
