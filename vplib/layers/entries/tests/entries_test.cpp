// The fixed-width entries of the layer manager: one call per entry, every
// text blank-padded, and the gap lines' window clipping and label point
// over them.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "memory_client.hpp"
#include "driver/driver.hpp"
#include "mapcomp/mapcomp.hpp"
#include "projectsys/prjcmn.hpp"
#include "testkit/temp_dir.hpp"
#include "vmfeat/coverage.hpp"
#include "vmfix/vmfix.hpp"
#include "vmshape/vmshape.hpp"
#include "vplib/gapsys/gapsys.hpp"
#include "vplib/layers/lyrent.hpp"

using namespace vp;

namespace {

const char kCoverages[] = R"(workspace ws
coverage ws/wells precision=double
  bnd 0 0 100 100
  label 1 poly=0 : 10 10 0 0 0 0
  label 2 poly=0 : 50 50 0 0 0 0
  label 3 poly=0 : 90 20 0 0 0 0
  table pat
    item NAME C 12 12 -1
    item DEPTH I 4 5 -1
    rec AREA=0 PERIMETER=0 WELLS#=1 WELLS-ID=1 NAME="north" DEPTH=120
    rec AREA=0 PERIMETER=0 WELLS#=2 WELLS-ID=2 NAME="centre" DEPTH=40
    rec AREA=0 PERIMETER=0 WELLS#=3 WELLS-ID=3 NAME="east" DEPTH=75
coverage ws/parcels precision=double
  bnd 0 0 100 100
  arc 1 from=1 to=2 left=1 right=2 : 0 0, 0 100
  arc 2 from=2 to=3 left=1 right=2 : 0 100, 100 100
  arc 3 from=3 to=4 left=1 right=2 : 100 100, 100 0
  arc 4 from=4 to=1 left=1 right=2 : 100 0, 0 0
  arc 5 from=5 to=5 left=3 right=2 : 40 40, 60 40, 60 60, 40 60, 40 40
  pal box=0,0,100,100 : -4 1 2, -3 4 2, -2 3 2, -1 2 2
  pal box=0,0,100,100 : 1 1 1, 2 2 1, 3 3 1, 4 4 1, 0 0 0, -5 5 3
  pal box=40,40,60,60 : 5 5 2
  table pat
    item OWNER C 10 10 -1
    rec AREA=0 PERIMETER=0 PARCELS#=1 PARCELS-ID=0 OWNER=""
    rec AREA=9600 PERIMETER=480 PARCELS#=2 PARCELS-ID=2 OWNER="smith"
    rec AREA=400 PERIMETER=80 PARCELS#=3 PARCELS-ID=3 OWNER="jones"
)";

// A text as the fixed-width callers pass it: blank-padded.
std::string pad(const std::string& s) { return s + std::string(17, ' '); }

void map_window(double x1, double y1, double x2, double y2) {
  prj::PRJOFF(1);
  prj::PRJOFF(2);
  prj::set_map_setting(9, x1);
  prj::set_map_setting(10, y1);
  prj::set_map_setting(11, x2);
  prj::set_map_setting(12, y2);
  mc::MAPEXT(x1, y1, x2, y2);
}

double gap_total(int index) {
  double xmin = 0, sum = 0;
  int st = 0;
  GAPLYR(index, 0.0, 10.0, 0.0, 0.0, 0.0f, xmin, st);
  EXPECT_EQ(st, 0);
  for (;;) {
    double x1 = 0, x2 = 0, y = 0;
    GAPNXT(index, x1, x2, y, st);
    if (st != 0) break;
    sum += x2 - x1;
  }
  EXPECT_EQ(st, -1);
  return sum;
}

}  // namespace

TEST(LayerEntries, EveryEntryReachesItsOperationWithPaddedTexts) {
  vmfix::TempWorkspace w(kCoverages);
  ASSERT_TRUE(w.ok()) << w.error();
  testkit::TempDir d;
  const std::string wells = pad("wells"), parcels = pad("parcels"), none = pad("none"), shp = pad("shp");
  const std::string list_file = pad(d / "layers.lst"), sel = pad(d / "wells.sel"), out = pad(d / "wells_out.shp");
  int st = 0, n = 0, index = -1, f = 0, kind = 0, exists = 0, type = 0, width = 0, length = 0, rel = 0, truth = 0;
  double v = 0, dist = 0, box[4] = {}, z[4] = {}, xy[40] = {};
  char t1[64], t2[300], t3[64], q[1024];
  char names[4][16];
  FStr name_fields[4] = {FStr(names[0]), FStr(names[1]), FStr(names[2]), FStr(names[3])};
  int types[4] = {}, widths[4] = {};
  const std::string name_item = pad("NAME"), depth_item = pad("DEPTH");
  const CFStr item_names[2] = {CFStr(name_item), CFStr(depth_item)};
  const double corners[4] = {0, 0, 60, 60};
  vm::ArcRecord line{};
  line.n = 2;
  line.xy[0] = 1, line.xy[1] = 1, line.xy[2] = 5, line.xy[3] = 5;

  struct Case {
    const char* entry;
    std::function<int()> call;
    int want;
  };
  const std::vector<Case> cases = {
      {"LYRCRE", [&] { return LYRCRE(wells, 4, pad(w / "ws/wells"), pad(""), pad("point"), st); }, 0},
      {"LYRCRE", [&] { return LYRCRE(parcels, 4, pad(w / "ws/parcels"), pad(""), pad("polygon"), st); }, 0},
      {"LYRFCL", [&] { return LYRFCL(wells, n); }, 1},
      {"LYRFCL", [&] { return LYRFCL(none, n); }, 0},
      {"LYRQRY", [&] { return LYRQRY(wells, pad("DEPTH GT 50"), st); }, 0},
      {"LYRGQY", [&] { return LYRGQY(wells, FStr(q), st) || FStr(q).str() != "DEPTH GT 50"; }, 0},
      {"LYRQRY", [&] { return LYRQRY(wells, pad(""), st); }, 0},
      {"LYRSFT", [&] { return LYRSFT(wells, 7, 1.5, parcels, 2, st); }, 0},
      {"LYRGSR",
       [&] {
         return LYRGSR(wells, 20, rel, dist, type, n, xy, FStr(t1), f, st) || type != 10 || n != 0 ||
                FStr(t1).str() != "parcels";
       },
       0},
      {"LYRFFT", [&] { return LYRFFT(wells, 9, 0.5, parcels, 3, 0, st); }, 0},
      {"LYRGFL", [&] { return LYRGFL(wells, 20, rel, dist, type, n, xy, FStr(t1), f, truth, st) || truth != 0; }, 0},
      {"LYRSSH", [&] { return LYRSSH(wells, 7, 0.0, 4, 2, corners, st); }, 0},
      {"LYRGSR", [&] { return LYRGSR(wells, 20, rel, dist, type, n, xy, FStr(t1), f, st) || type != 5 || n != 2; }, 0},
      {"LYRFSH", [&] { return LYRFSH(wells, 7, 0.0, 4, 2, corners, 1, st); }, 0},
      {"LYRSSH", [&] { return LYRSSH(wells, 0, 0.0, 9, 0, corners, st); }, 0},
      {"LYRFSH", [&] { return LYRFSH(wells, 0, 0.0, 9, 0, corners, 1, st); }, 0},
      {"LYRACC", [&] { return LYRACC(wells, 1, st); }, -10},
      {"LYRLCK", [&] { return LYRLCK(wells, 1, box, 1, st); }, -10},
      {"LYRDSL", [&] { return LYRDSL(wells, st); }, -10},
      {"LYRDFT", [&] { return LYRDFT(wells, 1, st); }, -10},
      {"LYRRLG", [&] { return LYRRLG(wells, pad("log"), st); }, -10},
      {"LYRLMD", [&] { return LYRLMD(wells, n, st); }, -10},
      {"LYRDES", [&] { return LYRDES(wells, st); }, 0},
      {"LYRPRT", [&] { return LYRPRT(n); }, 0},
      {"LYRSAV", [&] { return LYRSAV(list_file, st); }, 0},
      {"LYRDSF", [&] { return LYRDSF(list_file, st); }, 0},
      {"LYRRST", [&] { return LYRRST(list_file, st); }, 0},
      {"LYRTIM", [&] { return LYRTIM(n) > 0 ? 0 : 1; }, 0},
      {"LYRSUM", [&] { return LYRSUM(wells, kind, FStr(t2), FStr(t1), FStr(t3), exists, st) || kind != 4 || !exists; },
       0},
      {"LYRITS", [&] { return LYRITS(wells, 4, n, types, widths, name_fields, st) || n != 4; }, 0},
      {"LYRIDF", [&] { return LYRIDF(wells, pad("name"), type, width, st) || type != 5 || width != 12; }, 0},
      {"LYRITM", [&] { return LYRITM(wells, 0, FStr(t1), st) || FStr(t1).str() != "AREA"; }, 0},
      {"LYRALL", [&] { return LYRALL(4, n, name_fields, st) || n != 2 || name_fields[1].str() != "parcels"; }, 0},
      {"LYRLST", [&] { return LYRLST(0, pad("-"), pad("polygon"), FStr(t1), st) || FStr(t1).str() != "parcels"; }, 0},
      {"LYREXT", [&] { return LYREXT(wells, box, z[0], z[1], z[2], z[3], st) || box[2] < 90; }, 0},
      {"LYROPN", [&] { return LYROPN(wells, 2, item_names, index, st); }, 0},
      {"LYRCIT", [&] { return LYRCIT(index, 4, n, types, widths, name_fields, st) || n != 2; }, 0},
      {"LYRCID", [&] { return LYRCID(index, pad("depth"), type, width, st) || type != 2; }, 0},
      {"LYRWIN", [&] { return LYRWIN(index, -10.0, -10.0, 200.0, 200.0, st); }, 0},
      {"LYRFST", [&] { return LYRFST(index, f, st) || f != 1; }, 0},
      {"LYRGET",
       [&] {
         return LYRGET(index, pad("NAME"), type, v, FStr(t1), 64, length, st) || type != 5 || FStr(t1).str() != "north";
       },
       0},
      {"LYRNXT", [&] { return LYRNXT(index, f, st) || f != 2; }, 0},
      {"LYRFSU", [&] { return LYRFSU(index, f, st); }, 0},
      {"LYRPUT", [&] { return LYRPUT(index, pad("DEPTH"), 130.0, pad(""), st); }, 0},
      {"LYRNEA", [&] { return LYRNEA(index, 49.0, 51.0, 2.0, f, st) || f != 2; }, 0},
      {"LYRGSH", [&] { return LYRGSH(index, 20, type, 0.0, box, n, f, xy, st) || type != 1 || xy[0] != 50; }, 0},
      {"LYRGPT", [&] { return LYRGPT(20, 1, xy, st); }, 0},
      {"LYRGPT", [&] { return LYRGPT(20, 2, xy, st); }, -1},
      {"LYRCEN", [&] { return LYRCEN(v, dist, st); }, -2},
      {"LYRDRW", [&] { return LYRDRW(index, 1, st); }, 0},
      {"LYRCLS", [&] { return LYRCLS(index, st); }, 0},
      {"LYRSWR", [&] { return LYRSWR(wells, pad("wells.sel"), st); }, 0},
      {"LYRSCN", [&] { return LYRSCN(wells, pad("wells.sel"), n, st) || n != 3; }, 0},
      {"LYRSRD", [&] { return LYRSRD(wells, pad("wells.sel"), 2, n, st) || n != 2; }, 0},
      {"LYRSDL", [&] { return LYRSDL(wells, pad("wells.sel"), st); }, 0},
      {"LYRSHP", [&] { return LYRSHP(wells, out, 2, item_names, st); }, 0},
      {"LYRCRE", [&] { return LYRCRE(shp, 2, out, pad(""), pad("point"), st); }, 0},
      {"LYRLOP", [&] { return LYRLOP(shp, 1, st); }, 0},
      {"LYRLSH", [&] { return LYRLSH(shp, &line, n, st); }, -10},
      {"LYRLAT", [&] { return LYRLAT(shp, 0, 1, st); }, -4},
      {"LYRLCO", [&] { return LYRLCO(shp, 0, 0, nullptr, nullptr, st); }, 0},
      {"LYRLTC", [&] { return LYRLTC(shp, 0, 1, n, st); }, -4},
      {"LYRLCL", [&] { return LYRLCL(shp, st); }, 0},
      {"LYRLPT", [&] { return LYRLPT(wells, 0, 1, n, st); }, -10},
      {"LYRLLN", [&] { return LYRLLN(wells, 0, 1, n, st); }, -10},
      {"LYRLPY", [&] { return LYRLPY(wells, 0, 0, 1, n, st); }, -10},
      {"LYRLRG", [&] { return LYRLRG(wells, 0, 0, 0, n, st); }, -10},
      {"LYRLND", [&] { return LYRLND(wells, 0, 0, 1, n, st); }, -10},
      {"LYRLAN", [&] { return LYRLAN(none, 0, 1, n, st); }, -1},
      {"LYRABG", [&] { return LYRABG(shp, pad("VM_ANNO_TEXT"), st); }, -10},
      {"LYRANP", [&] { return LYRANP(shp, nullptr, 0, n, st); }, -10},
      {"LYRAEN", [&] { return LYRAEN(wells); }, -10},
      {"LYRCON", [&] { return LYRCON(pad("server"), pad("inst"), pad("user"), pad("password"), st); }, -1},
      {"LYRDIS", [&] { return LYRDIS(pad(""), st); }, 0},
      {"LYRKDS", [&] { return LYRKDS(pad("ds"), pad("roads"), FStr(t1), st); }, -2},
      {"LYRKLS", [&] { return LYRKLS(pad("ds"), st); }, -2},
      {"LYRKCL", [&] { return LYRKCL(pad("roads"), st); }, -2},
      {"LYRSRV", [&] { return LYRSRV(FStr(t1), st); }, 0},
      {"LYRKCR",
       [&] {
         return LYRKCR(pad("ds"), pad("new"), pad(w / "ws/wells"), pad("point"), 1.0, pad(""), -1, nullptr, nullptr,
                       st);
       },
       -2},
      {"LYRKLY", [&] { return LYRKLY(pad("ds"), pad("roads"), st); }, -2},
      {"LYRDSC", [&] { return LYRDSC(pad("ds"), 0, FStr(t1), st); }, -2},
      {"LYRDEL", [&] { return LYRDEL(shp, st); }, 0},
      {"LYRDEL", [&] { return LYRDEL(none, st); }, -1},
      {"LYREND", [&] { return LYREND(st); }, 0},
  };
  for (const Case& c : cases) {
    st = 12345;
    const int r = c.call();
    EXPECT_EQ(r, c.want) << c.entry;
  }
  int def[5] = {};
  LYRMTY(4, 0, 5, def);
  EXPECT_EQ(std::vector<int>(def, def + 5), (std::vector<int>{1, 8, 6, 3, 12}));
  LYRMTY(6, 0, 5, def);
  EXPECT_EQ(def[0], 0) << "a BLOB has no table type";
  LYRMTY(5, 17, 1, def);
  EXPECT_EQ(def[1], 17);
}

// The layer-name and item lists are taken at a restart of 0 only: a call
// that goes on with no list, or past the end of one, is at the end.
TEST(LayerEntries, ListsAreTakenOnlyAtARestartOfZero) {
  vmfix::TempWorkspace w(kCoverages);
  ASSERT_TRUE(w.ok()) << w.error();
  int st = 0;
  ASSERT_EQ(LYRCRE(pad("wells"), 4, pad(w / "ws/wells"), pad(""), pad("point"), st), 0);
  char t[64];
  struct Step {
    int restart, want;
  };
  for (const Step s : {Step{1, 1}, Step{0, 0}, Step{1, 1}, Step{1, 1}, Step{0, 0}}) {
    EXPECT_EQ(LYRLST(s.restart, pad(""), pad(""), FStr(t), st), s.want) << "restart " << s.restart;
    EXPECT_EQ(st, s.want);
  }
  EXPECT_EQ(FStr(t).str(), "wells");
  int items = 0;
  for (int r = 0; LYRITM(pad("wells"), r, FStr(t), st) == 0; r = 1) ++items;
  EXPECT_GT(items, 1);
  EXPECT_EQ(LYRITM(pad("wells"), 1, FStr(t), st), 1) << "past the end the item list stays there";
  EXPECT_EQ(LYRITM(pad("none"), 0, FStr(t), st), 1) << "a layer without items";
  EXPECT_EQ(LYRITM(pad("wells"), 1, FStr(t), st), 1);
  EXPECT_EQ(LYREND(st), 0);
}

TEST(LayerEntries, GapLinesClipToTheMapWindowAndFindLabelPoints) {
  vmfix::TempWorkspace w(kCoverages);
  ASSERT_TRUE(w.ok()) << w.error();
  testkit::TempDir d;
  int st = 0, index = -1, f = 0;
  ASSERT_EQ(LYRCRE(pad("parcels"), 4, pad(w / "ws/parcels"), pad(""), pad("polygon"), st), 0);
  ASSERT_EQ(LYRSHP(pad("parcels"), pad(d / "parcels.shp"), 0, nullptr, st), 0);
  ASSERT_EQ(LYRCRE(pad("pshape"), 2, pad(d / "parcels.shp"), pad(""), pad("polygon"), st), 0);
  ASSERT_EQ(LYROPN(pad("pshape"), 0, nullptr, index, st), 0);
  ASSERT_EQ(LYRFST(index, f, st), 0);

  map_window(-10, -10, 110, 110);
  EXPECT_NEAR(gap_total(index), 1000 - 2 * 20, 1e-9) << "the whole polygon inside the window";
  map_window(-10, -10, 50, 110);
  EXPECT_NEAR(gap_total(index), 10 * 50 - 2 * 10, 1e-3) << "cut at x = 50";
  map_window(20, 20, 35, 35);
  EXPECT_NEAR(gap_total(index), 2 * 15, 1e-3) << "a window wholly inside the polygon";
  map_window(200, 200, 300, 300);
  EXPECT_EQ(gap_total(index), 0) << "a polygon wholly outside";

  map_window(-10, -10, 110, 110);
  double p[2] = {};
  GAPLAB(index, p, st);
  ASSERT_EQ(st, 0);
  EXPECT_TRUE(p[1] < 40 || p[1] >= 60 || p[0] < 40 || p[0] > 60) << "not in the hole: " << p[0] << " " << p[1];
  // The label point of a shape-file layer comes from the gap lines.
  double x = 0, y = 0;
  int type = 0, first = 0, count = 0;
  double box[4], xy[4];
  ASSERT_EQ(LYRGSH(index, 2, type, 0.0, box, first, count, xy, st), 0);
  ASSERT_EQ(LYRCEN(x, y, st), 0);
  EXPECT_EQ(x, p[0]);
  EXPECT_EQ(y, p[1]);
  double lb[4] = {};
  GAPBOX(index, 10.0, 5.0, 2.0, lb, st);
  ASSERT_EQ(st, 0);
  EXPECT_GE(lb[1] - lb[0], 10 - 1e-9);
  EXPECT_GE(lb[3] - lb[2], 0.0);
  // Weeding keeps the rings closed and each later ring followed by the
  // shape's first point.
  double pts[40] = {};
  ASSERT_EQ(LYRGSH(index, 20, type, 0.5, box, first, count, pts, st), 0);
  EXPECT_EQ(first, 5);
  EXPECT_EQ(count, 11);
  EXPECT_EQ(pts[2 * 10], pts[0]);
  ASSERT_EQ(LYRCLS(index, st), 0);
  ASSERT_EQ(LYREND(st), 0);
}

TEST(LayerEntries, APolygonOfNoHeightHasNoLabelPointAndDoesNotHang) {
  testkit::TempDir d;
  namespace sh = vm::shape;
  {
    sh::ShapeFilePtr f = sh::ShapeFile_Create(d / "flat.shp", sh::kPolygon);
    ASSERT_TRUE(f);
    sh::ShapePtr s = sh::Shape_Allocate(f.get(), 4, 1);
    s->type = sh::kPolygon;
    s->point_count = 4;
    s->part_count = 1;
    s->part_starts[0] = 0;
    const double xy[] = {0, 5, 10, 5, 20, 5, 0, 5};
    std::copy(xy, xy + 8, s->points.begin());
    int record = 0;
    ASSERT_EQ(sh::ShapeFile_WriteSequential(*f, record, *s), 0);
    EXPECT_EQ(record, 1);
  }
  int st = 0, index = -1, f = 0;
  ASSERT_EQ(LYRCRE(pad("flat"), 2, pad(d / "flat.shp"), pad(""), pad("polygon"), st), 0);
  ASSERT_EQ(LYROPN(pad("flat"), 0, nullptr, index, st), 0);
  ASSERT_EQ(LYRFST(index, f, st), 0);
  map_window(-10, -10, 110, 110);
  double p[2] = {1, 1};
  GAPLAB(index, p, st);
  EXPECT_EQ(st, -1);
  EXPECT_EQ(p[0], 0);
  double box[4] = {};
  GAPBOX(index, 1.0, 1.0, 0.0, box, st);
  EXPECT_EQ(st, -1);
  ASSERT_EQ(LYRCLS(index, st), 0);
  ASSERT_EQ(LYREND(st), 0);
}

TEST(LayerEntries, DatabaseEntriesReachTheSourceWithPaddedTexts) {
  vmfix::TempWorkspace w(kCoverages);
  ASSERT_TRUE(w.ok()) << w.error();
  auto owned = std::make_unique<layertest::MemoryClient>();
  layertest::MemoryClient& client = *owned;
  kivra::kivra_install_client(std::move(owned));
  client.add_layer(2, "roads", 0x0E, {layertest::MemoryClient::column("NAME", 5, 20)});
  int st = 0;
  char t1[64] = {}, t2[16] = {};
  struct Case {
    const char* entry;
    std::function<int()> call;
    int want;
  };
  const std::vector<Case> cases = {
      {"LYRCON", [&] { return LYRCON(pad("server"), pad("inst"), pad("user"), pad("password"), st); }, 0},
      {"LYRSRV", [&] { return LYRSRV(FStr(t2), st) || FStr(t2).str() != "ds1"; }, 0},
      {"LYRDSC", [&] { return LYRDSC(pad("ds1"), 0, FStr(t1), st) || FStr(t1).str() != "roads"; }, 0},
      {"LYRDSC", [&] { return LYRDSC(pad("ds1"), 1, FStr(t1), st); }, 1},
      {"LYRKDS", [&] { return LYRKDS(pad("ds1"), pad("roads"), FStr(t1), st) || FStr(t1).str() != "2 -slr---- 2D"; },
       0},
      {"LYRKLS", [&] { return LYRKLS(pad("ds1"), st); }, 0},
      {"LYRKLS", [&] { return LYRKLS(pad("other"), st); }, 1},
      {"LYRKCL", [&] { return LYRKCL(pad("2"), st); }, 0},
      {"LYRCRE", [&] { return LYRCRE(pad("rd"), 1, pad("roads"), pad(""), pad("line"), st); }, 0},
      {"LYRACC", [&] { return LYRACC(pad("rd"), 2, st); }, 0},
      {"LYRLMD",
       [&] {
         int mode = 0;
         return LYRLMD(pad("rd"), mode, st) || mode != 2;
       },
       0},
      {"LYRKCR",
       [&] {
         return LYRKCR(pad("ds1"), pad("new"), pad(w / "ws/wells"), pad("point"), 1.0, pad(""), -1, nullptr, nullptr,
                       st);
       },
       0},
      {"LYRKLY", [&] { return LYRKLY(pad("ds1"), pad("new"), st); }, 0},
      {"LYRDIS", [&] { return LYRDIS(pad("other"), st); }, 1},
      {"LYRDIS", [&] { return LYRDIS(pad("ds1"), st); }, 0},
      {"LYREND", [&] { return LYREND(st); }, 0},
  };
  for (const Case& c : cases) EXPECT_EQ(c.call(), c.want) << c.entry;
  EXPECT_EQ(client.layers.count(3), 0u) << "the new layer was made and removed";
  EXPECT_TRUE(client.layers[2].desc.mask & (1 << 20)) << "load-only mode set";
  kivra::kivra_install_client(nullptr);
}

TEST(LayerEntries, GapLinesOfCoveragePolygonsAndClosedArcs) {
  vmfix::TempWorkspace w(kCoverages);
  ASSERT_TRUE(w.ok()) << w.error();
  map_window(-10, -10, 110, 110);
  // The map's window on the page: its corners as TRNMAP gives them.
  double ax = 0, ay = 0, bx = 0, by = 0;
  mc::TRNMAP(-10, -10, ax, ay, 1);
  mc::TRNMAP(110, 110, bx, by, 1);
  if (!(ax == -10 && ay == -10 && bx == 110 && by == 110)) GTEST_SKIP() << "no identity page-to-map transformation";
  prj::set_map_setting(6, 0);
  prj::set_map_setting(17, -10);
  prj::set_map_setting(18, -10);
  prj::set_map_setting(19, 110);
  prj::set_map_setting(20, 110);
  if (prj::VALMAP(19) != 110) GTEST_SKIP() << "the map's page window cannot be set here";
  const std::string cov = w / "ws/parcels";
  const int pal = vm::palopnC(cov.c_str(), 1), arcs = vm::arcopnC(cov.c_str(), 1);
  ASSERT_GT(pal, 0);
  const auto total = [&](int pal_channel, int number) {
    double xmin = 0, sum = 0;
    int st = 0;
    GAPCOV(arcs, pal_channel, number, 0.0, 10.0, 0.0, 0.0, 0.0f, xmin, st);
    EXPECT_EQ(st, 0);
    for (int guard = 0; st == 0 && guard < 10000; ++guard) {
      double x1 = 0, x2 = 0, y = 0;
      GAPNXT(0, x1, x2, y, st);
      if (st == 0) sum += x2 - x1;
    }
    return sum;
  };
  EXPECT_NEAR(total(pal, 2), 960, 1e-9) << "the square with its hole";
  EXPECT_NEAR(total(pal, 3), 40, 1e-9) << "the hole's polygon";
  EXPECT_NEAR(total(-1, 5), 40, 1e-9) << "the closed arc alone";
  prj::set_map_setting(19, 50);
  mc::TRNMAP(50, 110, bx, by, 1);
  if (bx == 50) {
    EXPECT_NEAR(total(pal, 2), 480, 1e-3) << "cut at x = 50";
  }
  vm::palclsC(pal);
  vm::arcclsC(arcs);
}
