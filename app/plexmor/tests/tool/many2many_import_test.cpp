// Every coverage of the real VPF library among the shared test data imported
// through vokrun, and every feature class counted where it lands: alone on
// its primitive in the attribute table of its kind, else as a route system
// (sections measured along the route over the arcs of its edges), a region
// subclass (cross-references to the polygons of its faces, region polygons
// and areas) or a table of its own with a join table. Then each imported
// coverage goes out again into one library, which GDAL's VPF reader (OGDI
// driver) must open with the sample's classes and counts. Skipped when the
// data or the reader is absent.
#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <climits>
#include <cmath>
#include <cstring>
#include <filesystem>
#include <map>
#include <memory>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "import_fixture.hpp"
#include "mero_fixture.hpp"
#include "ogdi_layers.hpp"
#include "vmfix/vmfix.hpp"
#include "coverage_import.hpp"
#include "feature_import.hpp"
#include "input_damage.hpp"
#include "many2many_import.hpp"
#include "testkit/files.hpp"
#include "testkit/run_program.hpp"
#include "testkit/temp_dir.hpp"
#include "vmbase/msg.hpp"
#include "vmfeat/coverage.hpp"
#include "vmfeat/mero.hpp"
#include "vpf/vpf_names.hpp"
#include "vpf/vpf_prop.hpp"
#include "vpf/vpf_table.hpp"
#include "vmbase/text.hpp"

namespace {

namespace fs = std::filesystem;
using importtest::Table;

const fs::path kLibrary = fs::path(VOK_SHARED_DIR) / "data/vpf/vm2alv2/texash";
const std::string kTile = "f/j/hb/1500";
const char* const kCoverages[] = {"bnd",   "elev", "hydro", "ind",    "phys",   "pop",
                                  "trans", "util", "veg",   "libref", "tileref"};
const char* const kPrims[] = {"", "edg", "fac", "txt", "end", "cnd"};

std::string upper(std::string_view s) { return vm::base::upper(s); }

std::string stem_of(const std::string& table) { return table.substr(0, table.find('.')); }

std::string text_of(const vpf::vpf_table_rec& t, const vpf::vpf_row* row, int f) {
  if (f < 0) return "";
  unsigned char one[8] = {};
  int32_t n = 0;
  std::vector<unsigned char> many = vpf::get_table_element(f, row, t, one, n);
  std::string s = many.empty() ? std::string(1, static_cast<char>(one[0]))
                               : std::string(reinterpret_cast<const char*>(many.data()),
                                             strnlen(reinterpret_cast<const char*>(many.data()), many.size()));
  while (!s.empty() && (s.back() == ' ' || s.back() == '\0')) s.pop_back();
  return s;
}

// A row of a feature table that reaches a primitive of the tile.
struct Feature {
  int32_t id = 0, prim = 0;
  std::string f_code;
};

struct FeatureClass {
  std::string name, table;
  int prim = 0;        // primitive type 1 to 5
  bool alone = false;  // the only class of its primitive, related one-to-one
  std::vector<Feature> features;
};

struct Coverage {
  std::string name, prim_dir, cov, pnt;  // pnt empty when the import made none
  int32_t tile_id = 0;
  std::string out;
  std::vector<FeatureClass> classes;
  const std::string& target(int prim) const { return prim == 4 && !pnt.empty() ? pnt : cov; }
};

// Through the feature table's own key column to the primitive, within the
// tile: what the feature class schema says a feature's primitive is.
std::vector<Feature> reaching_rows(const std::string& cov_dir, const std::string& table, const std::string& prim_dir,
                                   int prim, int32_t tile_id) {
  std::vector<Feature> out;
  vpf::vpf_table_rec ft = vpf::vpf_open_table(cov_dir + "/" + table, vpf::DISK, "rb", "");
  vpf::vpf_table_rec pt = vpf::vpf_open_table(prim_dir + "/" + kPrims[prim], vpf::DISK, "rb", "");
  if (ft.status != 1 || pt.status != 1) return out;
  const int key = vpf::find_column(std::string(kPrims[prim]) + "_id", ft);
  const int tile = vpf::find_column("tile_id", ft), id = vpf::find_column("id", ft),
            code = vpf::find_column("f_code", ft);
  for (int32_t r = 1; key >= 0 && r <= ft.nrows; ++r) {
    vpf::row_type row = vpf::read_row_at(r, ft);
    if (!row) break;
    if (tile_id > 0 && tile >= 0 && vpf::table_element_as_int(tile, row.get(), ft, 0) != tile_id) continue;
    const int32_t p = vpf::table_element_as_int(key, row.get(), ft, 0);
    if (p < 1 || p > pt.nrows) continue;
    out.push_back({vpf::table_element_as_int(id, row.get(), ft, 0), p, text_of(ft, row.get(), code)});
  }
  vpf::vpf_close_table(ft);
  vpf::vpf_close_table(pt);
  return out;
}

// The eleven coverages imported once for the tests of this file.
struct Imports {
  testkit::TempDir dir{"plx-m2m-"};
  std::vector<Coverage> coverages;
  Imports() {
    fs::create_directories(dir / "ws");
    testkit::spit(dir / "imp.ccf", "IMPORT\nTIN IGNORE\nEND\n");
    const std::string lib = kLibrary.string();
    for (const char* name : kCoverages) {
      Coverage c;
      c.name = name;
      const std::string cov_dir = lib + "/" + name;
      const bool tiled = fs::exists(kLibrary / name / kTile);
      c.prim_dir = tiled ? cov_dir + "/" + kTile : cov_dir;
      c.cov = dir / ("ws/" + c.name);
      if (vpf::vpfexist_in(c.prim_dir, "fac") && vpf::vpfexist_in(c.prim_dir, "end")) c.pnt = c.cov + "pnt";
      vpf::extent_type extent{};
      if (tiled) vpf::tileref_id(lib, kTile, c.tile_id, extent);
      c.out = importtest::vokrun(dir, {"VPFIMPORT", "COVER", c.prim_dir, "ws/" + c.name, dir / "imp.ccf", "0"});
      int32_t count = 0;
      for (const std::string& fc : vpf::coverage_feature_class_names(lib, name, count)) {
        FeatureClass k;
        k.name = fc;
        k.table = fs::path(vpf::feature_class_table(lib, name, fc)).filename().string();
        const vpf::feature_class_prims p = vpf::feature_class_primitive_type(lib, name, fc);
        for (int t = 1; t <= 5; ++t)
          if (p.flag(t)) k.prim = t;
        int32_t n = 0;
        k.alone = vpf::feature_classes_of_type(lib, name, k.prim, n).size() == 1 &&
                  vpf::get_relationship_type(lib, name, fc) == 1;
        k.features = reaching_rows(cov_dir, k.table, c.prim_dir, k.prim, c.tile_id);
        c.classes.push_back(std::move(k));
      }
      coverages.push_back(std::move(c));
    }
  }
};

Imports& imports() {
  static Imports i;
  return i;
}

void check_alone(const Coverage& c, const FeatureClass& k) {
  static const int kinds[] = {0, 2, 3, 6, 1, 4};
  Table t(c.target(k.prim), kinds[k.prim], k.prim == 3 ? stem_of(k.table) : "");
  ASSERT_GT(t.ch, 0);
  // Every primitive that a feature reaches, by the key item its record
  // holds, and no other.
  const std::string key = upper(std::string(kPrims[k.prim]) + "_ID");
  std::set<int32_t> got, want;
  for (int r = 1; r <= t.nrec; ++r) {
    ASSERT_TRUE(t.get(r));
    const double v = t.value(key.c_str());
    ASSERT_GT(v, -1e29) << key;
    if (v > 0) got.insert(static_cast<int32_t>(v));
  }
  for (const Feature& f : k.features) want.insert(f.prim);
  EXPECT_EQ(got, want);
}

// A record of the class's table per feature, in feature order.
void check_feature_records(Table& t, const FeatureClass& k, bool with_id) {
  ASSERT_EQ(t.nrec, static_cast<int>(k.features.size()));
  const std::string id = upper(k.name + "-ID");
  for (int j = 1; j <= t.nrec; ++j) {
    ASSERT_TRUE(t.get(j));
    const Feature& f = k.features[static_cast<std::size_t>(j - 1)];
    EXPECT_EQ(t.text("F_CODE"), f.f_code) << "record " << j;
    if (with_id) {
      EXPECT_EQ(t.value(id.c_str()), f.id) << "record " << j;
      EXPECT_EQ(t.value(upper(k.name + "#").c_str()), j);
    }
  }
}

void check_route_system(const Coverage& c, const FeatureClass& k) {
  Table rat(c.cov, 8, k.name), sec(c.cov, 7, k.name), aat(c.cov, 2, "");
  ASSERT_GT(rat.ch, 0);
  ASSERT_GT(sec.ch, 0);
  ASSERT_GT(aat.ch, 0);
  check_feature_records(rat, k, true);
  // Sections in route order, every route with at least one, measured from
  // 0 along the arcs of the route's edge; section numbers run across the
  // routes; each arc points back at the route's feature.
  const std::string back = upper(k.table + "_ID");
  int route = 0;
  double measure = 0;
  for (int s = 1; s <= sec.nrec; ++s) {
    ASSERT_TRUE(sec.get(s));
    const int r = static_cast<int>(sec.value("ROUTELINK#"));
    ASSERT_TRUE(r == route || r == route + 1) << "section " << s << " of route " << r;
    if (r != route) measure = 0;
    route = r;
    const int arc = static_cast<int>(sec.value("ARCLINK#"));
    ASSERT_TRUE(aat.get(arc)) << arc;
    EXPECT_NEAR(sec.value("F-MEAS"), measure, 1e-9);
    EXPECT_NEAR(sec.value("T-MEAS") - sec.value("F-MEAS"), aat.value("LENGTH"), 1e-9);
    measure = sec.value("T-MEAS");
    EXPECT_EQ(sec.value("F-POS"), 0);
    EXPECT_EQ(sec.value("T-POS"), 100);
    EXPECT_EQ(sec.value(upper(k.name + "#").c_str()), s);
    EXPECT_EQ(sec.value(upper(k.name + "-ID").c_str()), s);
    EXPECT_EQ(aat.value(back.c_str()), k.features[static_cast<std::size_t>(r - 1)].id) << "arc " << arc;
  }
  EXPECT_EQ(route, rat.nrec);
}

void check_region_subclass(const Coverage& c, const FeatureClass& k) {
  Table reg(c.cov, 11, k.name), pat(c.cov, 3, "");
  ASSERT_GT(reg.ch, 0);
  ASSERT_GT(pat.ch, 0);
  check_feature_records(reg, k, true);
  // Each cross-reference leads to a polygon of the region's face; the
  // region's area is the sum of its polygons'.
  const std::string back = upper(k.table + "_ID");
  const int rxp = vm::rxpopnC(c.cov.c_str(), k.name.c_str(), 1, 1);
  ASSERT_GT(rxp, 0);
  std::map<int, double> area;
  int region = 0, poly = 0;
  while (vm::rxprdC(rxp, &region, &poly) == 0) {
    ASSERT_GE(region, 1);
    ASSERT_LE(region, reg.nrec);
    ASSERT_TRUE(pat.get(poly)) << poly;
    EXPECT_EQ(pat.value(back.c_str()), k.features[static_cast<std::size_t>(region - 1)].id) << "polygon " << poly;
    area[region] += pat.value("AREA");
  }
  vm::rxpclsC(rxp);
  EXPECT_EQ(static_cast<int>(area.size()), reg.nrec);
  for (const auto& [r, a] : area) {
    ASSERT_TRUE(reg.get(r));
    EXPECT_NEAR(reg.value("AREA"), a, 1e-9 + 1e-9 * std::fabs(a)) << "region " << r;
  }
  // One region polygon per region.
  int unit = 0, st = 0;
  vm::PALOPN3(unit, vm::CFStr(c.cov), vm::CFStr(k.name), 1, st);
  ASSERT_EQ(st, 0);
  EXPECT_EQ(vm::palrecC(unit), reg.nrec);
  vm::palclsC(unit);
}

void check_own_table(const Coverage& c, const FeatureClass& k) {
  static const char* const letters[] = {"", "A", "P", "T", "X", "N"};
  static const char* const joins[] = {"", ".AJOIN", ".PJOIN", ".TJOIN", ".XJOIN", ".NJOIN"};
  const std::string target = c.target(k.prim);
  Table own(target, upper(fs::path(target).filename().string() + "." + letters[k.prim] + k.name));
  ASSERT_GT(own.ch, 0);
  check_feature_records(own, k, false);
  // One join record per primitive of a feature, in feature order.
  Table join(target, upper(k.name + joins[k.prim]));
  ASSERT_GT(join.ch, 0);
  ASSERT_EQ(join.nrec, static_cast<int>(k.features.size()));
  for (int s = 1; s <= join.nrec; ++s) {
    ASSERT_TRUE(join.get(s));
    EXPECT_EQ(join.number(1), s);
    EXPECT_EQ(join.number(2), k.features[static_cast<std::size_t>(s - 1)].prim);
  }
}

TEST(ManyToManyImport, EveryCoverageImportsAndEachClassCountsItsFeaturesWhereItLands) {
  if (!fs::is_directory(kLibrary)) GTEST_SKIP() << "no VPF test library at " << kLibrary;
  int many = 0;
  for (const Coverage& c : imports().coverages) {
    SCOPED_TRACE(c.name);
    ASSERT_EQ(importtest::last_line(c.out), "status: AOK\n") << c.out;
    for (const FeatureClass& k : c.classes) {
      SCOPED_TRACE(k.name);
      ASSERT_GT(k.prim, 0);
      EXPECT_FALSE(k.features.empty());
      if (k.alone) {
        check_alone(c, k);
        continue;
      }
      ++many;
      if (k.prim == 1) check_route_system(c, k);
      else if (k.prim == 2) check_region_subclass(c, k);
      else check_own_table(c, k);
    }
  }
  EXPECT_GT(many, 0);
}

// ---------------------------------------------------------------- round trip

// An OGDI layer: its feature count, its attribute fields and the feature
// codes of its features.
struct Layer {
  int count = -1;
  std::set<std::string> fields;
  std::multiset<std::string> codes;
};

// Every layer of a VPF library as GDAL's VPF reader sees it; empty with the
// reason when the reader is not there.
std::map<std::string, Layer> ogdi_layers(const std::string& library, std::string& why) {
  std::map<std::string, Layer> out;
  for (const auto& [name, summary] : ogditest::layers(library, why)) {
    out[name].count = summary.count;
    out[name].fields = summary.fields;
  }
  if (!why.empty()) return out;
  const std::string url = ogditest::url_of(library);
  std::string line;
  Layer* layer = nullptr;
  const testkit::Outcome rows = testkit::run_shell("ogrinfo -ro -q -al -geom=NO '" + url + "' 2>/dev/null");
  std::istringstream r(rows.out);
  while (std::getline(r, line)) {
    if (line.rfind("OGRFeature(", 0) == 0) {
      const std::size_t close = line.rfind("):");
      layer = close == std::string::npos ? nullptr : &out[line.substr(11, close - 11)];
    } else if (layer && line.rfind("  f_code (String) = ", 0) == 0) {
      layer->codes.insert(line.substr(20));
    }
  }
  return out;
}

int32_t rows_of(const std::string& path) {
  vpf::vpf_table_rec t = vpf::vpf_open_table(path, vpf::DISK, "rb", "");
  const int32_t n = t.status == 1 ? t.nrows : -1;
  if (t.status == 1) vpf::vpf_close_table(t);
  return n;
}

// Rows of an exported feature table whose key names no primitive.
int32_t rows_without_primitive(const std::string& table, int prim) {
  vpf::vpf_table_rec t = vpf::vpf_open_table(table, vpf::DISK, "rb", "");
  const int key = vpf::find_column(std::string(kPrims[prim]) + "_id", t);
  int32_t n = 0;
  for (int32_t r = 1; t.status == 1 && r <= t.nrows; ++r) {
    vpf::row_type row = vpf::read_row_at(r, t);
    if (row && (key < 0 || vpf::table_element_as_int(key, row.get(), t, 0) < 1)) ++n;
  }
  if (t.status == 1) vpf::vpf_close_table(t);
  return n;
}

const char* layer_kind(int prim) {
  static const char* const kinds[] = {"", "line", "area", "text", "point", "point"};
  return kinds[prim];
}

TEST(ManyToManyImport, ExportedAgainTheClassesOpenInOgdiWithTheSampleCounts) {
  if (!fs::is_directory(kLibrary)) GTEST_SKIP() << "no VPF test library at " << kLibrary;
  std::string why;
  const std::map<std::string, Layer> sample = ogdi_layers(kLibrary.string(), why);
  if (!why.empty()) GTEST_SKIP() << why;
  Imports& im = imports();
  // The tile reference coverage goes into a library of its own: a library
  // that holds one is a tiled library, whose coverages keep their
  // primitives in tile directories, and these coverages go out untiled.
  // The library's extent is the export's own: it must reach every feature
  // written, or the reader leaves out those beyond it.
  auto lib_of = [&](const std::string& cov) {
    return std::string(im.dir / (cov == "tileref" ? "out/vdb/ref" : "out/vdb/texash"));
  };
  fs::create_directories(im.dir / "out/vdb");
  // Each coverage and its point coverage into one library, with a control
  // file that names the classes: alone on its primitive by the kind of the
  // primitive, routes and regions by their subclass taking their first
  // primitive; plain arcs, polygons, nodes and the default annotation
  // left out; several point classes give the default class of the points.
  std::map<std::string, int> want;
  std::vector<std::string> routes_and_regions;
  for (const Coverage& c : im.coverages) {
    SCOPED_TRACE(c.name);
    ASSERT_EQ(importtest::last_line(c.out), "status: AOK\n");
    std::string ccf = "EXPORT\n", pnt_ccf = "EXPORT\n";
    bool arcs = false, polys = false, nodes = false;
    for (const FeatureClass& k : c.classes) {
      const std::string stem = stem_of(k.table);
      const bool in_pnt = k.prim == 4 && !c.pnt.empty();
      const std::string out_cov = fs::path(c.target(k.prim)).filename().string();
      const std::string layer = stem + "@" + out_cov + "(*)_" + layer_kind(k.prim);
      if (k.alone) {
        static const char* const words[] = {"", "ARC", "POLY", "", "POINT", "NODE"};
        const std::string block = k.prim == 3 ? "ANNO." + upper(stem) : words[k.prim];
        (in_pnt ? pnt_ccf : ccf) += "FEATURECLASS " + block + " " + k.table + "\n";
        arcs = arcs || k.prim == 1;
        polys = polys || k.prim == 2;
        nodes = nodes || k.prim == 5;
        // The features the class had.
        want[layer] = 0;  // counted below
      } else if (k.prim == 1 || k.prim == 2) {
        ccf += std::string("FEATURECLASS ") + (k.prim == 1 ? "ROUTE." : "REGION.") + upper(k.name) + " " + k.table +
               " # ONE\n";
        const auto it = sample.find(stem + "@" + c.name + "(*)_" + layer_kind(k.prim));
        ASSERT_NE(it, sample.end()) << k.name;
        EXPECT_EQ(it->second.count, static_cast<int>(k.features.size())) << k.name;
        want[layer] = it->second.count;
        routes_and_regions.push_back(layer);
      } else if (k.prim == 4) {
        want["epoint@" + out_cov + "(*)_point"] = -1;  // counted after the export
      }
    }
    if (!arcs) ccf += "FEATURECLASS ARC IGNORE\n";
    if (!polys) ccf += "FEATURECLASS POLY IGNORE\n";
    if (!nodes) ccf += "FEATURECLASS NODE IGNORE\n";
    const bool any_points =
        std::any_of(c.classes.begin(), c.classes.end(), [](const FeatureClass& k) { return k.prim == 4; });
    if (!(c.pnt.empty() && any_points)) ccf += "FEATURECLASS POINT IGNORE\n";
    ccf += "FEATURECLASS ANNO IGNORE\nEND\n";
    pnt_ccf += "END\n";
    testkit::spit(im.dir / ("exp_" + c.name + ".ccf"), ccf);
    testkit::spit(im.dir / ("exp_" + c.name + "pnt.ccf"), pnt_ccf);
    for (const std::string& cov : {c.name, c.pnt.empty() ? std::string() : c.name + "pnt"}) {
      if (cov.empty()) continue;
      const std::string out = importtest::vokrun(im.dir, {"VPFEXPORT", "COVER", "ws/" + cov, lib_of(cov) + "/" + cov,
                                                          "", im.dir / ("exp_" + cov + ".ccf"), "0", "0"});
      ASSERT_EQ(importtest::last_line(out), "status: AOK\n") << out;
    }
  }
  // The counts of the primitives that the export wrote.
  for (auto& [layer, count] : want) {
    const std::string cov = layer.substr(layer.find('@') + 1, layer.find('(') - layer.find('@') - 1);
    if (layer.rfind("epoint@", 0) == 0) count = rows_of(lib_of(cov) + "/" + cov + "/end");
  }
  // A class alone on its primitive: the features it had in the sample, and
  // no feature for the primitives that no feature of the sample names
  // (every row of the exported table names its primitive), also for those
  // on the border of the library (the reader takes the library's extent as
  // open, and the export's extent lies just beyond its primitives).
  std::map<std::string, int> alone;  // layer: features
  for (const Coverage& c : im.coverages)
    for (const FeatureClass& k : c.classes)
      if (k.alone) {
        const std::string out_cov = fs::path(c.target(k.prim)).filename().string();
        const std::string layer = stem_of(k.table) + "@" + out_cov + "(*)_" + layer_kind(k.prim);
        const std::string dir = lib_of(out_cov) + "/" + out_cov;
        ASSERT_NE(sample.find(stem_of(k.table) + "@" + c.name + "(*)_" + layer_kind(k.prim)), sample.end()) << layer;
        alone[layer] = static_cast<int>(k.features.size());
        EXPECT_LE(alone[layer], rows_of(dir + "/" + kPrims[k.prim]) - (k.prim == 2 ? 1 : 0)) << layer;
        EXPECT_EQ(rows_without_primitive(dir + "/" + k.table, k.prim), 0) << layer;
        want.erase(layer);
      }
  std::map<std::string, Layer> got = ogdi_layers(lib_of(""), why);
  got.merge(ogdi_layers(lib_of("tileref"), why));
  ASSERT_TRUE(why.empty()) << why;
  std::map<std::string, int> counts;
  for (const auto& [name, layer] : got) counts[name] = layer.count;
  for (const auto& [layer, prims] : alone) {
    ASSERT_TRUE(counts.count(layer)) << layer;
    EXPECT_EQ(counts[layer], prims) << layer;
    counts.erase(layer);
  }
  for (const auto& [name, count] : want) EXPECT_EQ(counts.count(name) ? counts[name] : -1, count) << name;
  for (const auto& [name, count] : counts) EXPECT_TRUE(want.count(name)) << "unexpected layer " << name;
  // Routes and regions keep the attributes of their features.
  for (const std::string& name : routes_and_regions) {
    SCOPED_TRACE(name);
    const auto theirs = sample.find(name);
    const auto ours = got.find(name);
    ASSERT_NE(theirs, sample.end());
    ASSERT_NE(ours, got.end());
    for (const std::string& f : theirs->second.fields)
      if (f != "id" && f != "tile_id" && f != "edg_id" && f != "fac_id") {
        EXPECT_TRUE(ours->second.fields.count(f)) << f;
      }
    EXPECT_EQ(ours->second.codes, theirs->second.codes);
  }
}

}  // namespace

namespace {

// A VPF coverage of three entity nodes whose one point class reaches them
// through the key of its feature table; the feature table's records are
// longer than a kilobyte, and one row names a node that does not exist.
struct NodeCoverage {
  testkit::TempDir dir{"plx-m2m-unit-"};
  std::string vpf_cov = dir / "vdb/lib/pts";
  std::vector<std::vector<std::string>> rows;
  NodeCoverage() {
    fs::create_directories(vpf_cov);
    fs::create_directories(dir / "ws");
    merotest::make_table(vpf_cov + "/fcs",
                         "L;fcs;-;id=I,1,P,a,-,-,-,:feature_class=T,8,N,b,-,-,-,:table1=T,12,N,c,-,-,-,:"
                         "table1_key=T,16,N,d,-,-,-,:table2=T,12,N,e,-,-,-,:table2_key=T,9,N,f,-,-,-,:;",
                         {{"1", "wide", "wide.pft", "end_id", "end", "id"}});
    merotest::make_table(vpf_cov + "/end", "L;end;-;id=I,1,P,a,-,-,-,:;", {{"1"}, {"2"}, {"3"}});
    std::string header = "L;wide;-;id=I,1,P,a,-,-,-,:f_code=T,5,N,b,-,-,-,:";
    for (int k = 1; k <= 4; ++k) header += "t" + std::to_string(k) + "=T,300,N,c,-,-,-,:";
    header += "end_id=I,1,N,d,-,-,-,:;";
    const char* const codes[] = {"AL015", "AL020", "AL025", "AL030"};
    const char* const nodes[] = {"2", "9", "3", "1"};
    for (int r = 0; r < 4; ++r) {
      std::vector<std::string> row{std::to_string(r + 1), codes[r]};
      for (int k = 1; k <= 4; ++k)
        row.push_back(std::string(290, static_cast<char>('a' + k)) + "-row" + std::to_string(r + 1));
      row.push_back(nodes[r]);
      rows.push_back(row);
    }
    merotest::make_table(vpf_cov + "/wide.pft", header, rows);
  }
  int import(const std::string& cov, const char* table, const char* fc, int prim) {
    if (!vm::cexistC(cov.c_str()) && vm::ccreatC(cov.c_str()) != 0) return -99;
    plx::edge_arc_map map;
    return plx::import_many2many_ftrtbl(vpf_cov, "", table, cov, fc, 1, prim, 0, 0, map, 0, nullptr);
  }
};

TEST(ManyToManyImportUnits, PointFeaturesGetATableOfTheirOwnWithLongRecordsAndAJoinTable) {
  NodeCoverage n;
  const std::string cov = n.dir / "ws/pts";
  vm::base::testing::MessageCapture cap;
  testing::internal::CaptureStderr();
  plx::damage_watch damage;  // the node past the table's end fails the import at its end
  ASSERT_EQ(n.import(cov, "wide.pft", "wide", 4), 0) << cap.text();
  testing::internal::GetCapturedStderr();
  EXPECT_TRUE(cap.contains(" import_many2many_ftrtbl::Primitive # 9 not in " + n.vpf_cov + "/end.")) << cap.text();
  EXPECT_EQ(damage.count(), 1);
  // Rows 1, 3 and 4 reach a node and become records 1 to 3, every item
  // whole, also those past the first kilobyte of the record.
  Table own(cov, "PTS.XWIDE");
  ASSERT_GT(own.ch, 0);
  EXPECT_GT(own.reclen, 1024);
  ASSERT_EQ(own.nrec, 3);
  const int rows[] = {0, 2, 3};
  for (int j = 1; j <= 3; ++j) {
    const std::vector<std::string>& row = n.rows[static_cast<std::size_t>(rows[j - 1])];
    ASSERT_TRUE(own.get(j));
    EXPECT_EQ(own.text("F_CODE"), row[1]);
    EXPECT_EQ(own.text("T4"), row[5]);
    EXPECT_EQ(own.text("END_ID"), row[6]);
  }
  Table join(cov, "WIDE.XJOIN");
  ASSERT_GT(join.ch, 0);
  ASSERT_EQ(join.nrec, 3);
  const int nodes[] = {2, 3, 1};
  for (int s = 1; s <= 3; ++s) {
    ASSERT_TRUE(join.get(s));
    EXPECT_EQ(join.value("WIDE_ID"), s);
    EXPECT_EQ(join.value("PAT_ID"), nodes[s - 1]);
  }
}

TEST(ManyToManyImportUnits, RefusalsAndFailuresReportAndMakeNoTable) {
  NodeCoverage n;
  struct Case {
    const char* coverage;
    const char* table;
    const char* feature_class;
    int prim;
    const char* message;
    const char* made;  // a table the call must not make
  };
  const Case cases[] = {
      {"ws/a", "wide.pft", "wi.de", 4,
       " import_many2many_ftrtbl::Feature class <wi.de> does not give a plain table name.", "A.XWI.DE"},
      {"ws/b", "wide.pft", "wide", 6, " import_many2many_ftrtbl::Invalid primitive type <6>.", "B.XWIDE"},
      {"ws/c", "none.pft", "wide", 4, " import_many2many_ftrtbl::No relationship found between none.pft and end.",
       "C.XWIDE"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.message);
    const std::string cov = n.dir / c.coverage;
    vm::base::testing::MessageCapture cap;
    testing::internal::CaptureStderr();
    EXPECT_EQ(n.import(cov, c.table, c.feature_class, c.prim), -1);
    testing::internal::GetCapturedStderr();
    EXPECT_TRUE(cap.contains(c.message)) << cap.text();
    Table made(cov, c.made);
    EXPECT_LE(made.ch, 0);
  }
  // A second coverage of the workspace with the same class: the join table
  // is there already.
  vm::base::testing::MessageCapture cap;
  testing::internal::CaptureStderr();
  ASSERT_EQ(n.import(n.dir / "ws/first", "wide.pft", "wide", 4), 0) << cap.text();
  EXPECT_EQ(n.import(n.dir / "ws/second", "wide.pft", "wide", 4), -1);
  testing::internal::GetCapturedStderr();
  EXPECT_TRUE(cap.contains(" import_many2many_ftrtbl::Error creating join table.")) << cap.text();
  // A region feature whose face no polygon has.
  int count = 0;
  char rec[8] = {};
  const int number[4] = {1, 4, 5, -1};
  EXPECT_EQ(plx::update_rxp_file(1, 5, count, 0, 0, plx::pat_id_index{{4, 2}, {6, 3}}, 8, rec, number, "x"), -1);
  EXPECT_TRUE(cap.contains(" No matching records in PAT for feature 1 (poly #5).")) << cap.text();
  EXPECT_EQ(count, 0);
}

// An import that fails in a many-to-many class leaves none of the coverages
// it made, and the coverages of an earlier import stay as they were.
TEST(ManyToManyImportUnits, AFailedImportLeavesNoCoverage) {
  if (!fs::is_directory(kLibrary)) GTEST_SKIP() << "no VPF test library at " << kLibrary;
  testkit::TempDir dir{"plx-m2m-fail-"};
  fs::create_directories(dir / "ws");
  testkit::spit(dir / "imp.ccf", "IMPORT\nTIN IGNORE\nEND\n");
  const std::string tile = (kLibrary / "ind" / kTile).string();
  std::string out = importtest::vokrun(dir, {"VPFIMPORT", "COVER", tile, "ws/ind", dir / "imp.ccf", "0"});
  ASSERT_EQ(importtest::last_line(out), "status: AOK\n") << out;
  // The point classes' join tables are named after the classes alone.
  out = importtest::vokrun(dir, {"VPFIMPORT", "COVER", tile, "ws/again", dir / "imp.ccf", "0"});
  EXPECT_NE(out.find(" import_many2many_ftrtbl::Error creating join table."), std::string::npos) << out;
  EXPECT_EQ(importtest::last_line(out), "status: ERROR\n") << out;
  EXPECT_FALSE(fs::exists(dir / "ws/again"));
  EXPECT_FALSE(fs::exists(dir / "ws/againpnt"));
  EXPECT_TRUE(fs::exists(dir / "ws/ind"));
  Table join(dir / "ws/indpnt", "EXTRACTP.XJOIN");
  EXPECT_GT(join.nrec, 0);
  Table again(dir / "ws/ind", "AGAINPNT.XEXTRACTP");
  EXPECT_LE(again.ch, 0);
}

// The lookup tables that a failed import made from the value description
// tables, and the join tables of its classes, go with its coverages (a join
// table left behind would make the next import of the class fail); tables
// the workspace held before stay, also those with the names of tables the
// import would make.
TEST(ManyToManyImportUnits, AFailedImportLeavesNoLookupOrJoinTableItMade) {
  if (!fs::is_directory(kLibrary)) GTEST_SKIP() << "no VPF test library at " << kLibrary;
  testkit::TempDir dir{"plx-m2m-luts-"};
  fs::create_directories(dir / "ws");
  testkit::spit(dir / "imp.ccf", "IMPORT\nTIN IGNORE\nEND\n");
  ASSERT_TRUE(vm::feat::create_mero_dir(dir / "ws"));
  // The join table of the second point class is taken: the import fails
  // there, after the text class and the first point class made theirs.
  for (const char* name : {"OBSTRP.XJOIN", "EXTRACTP.PFT.NAM", "UNRELATED.LUT.X"}) {
    int ch = 0;
    ASSERT_EQ(vm::merdefC(name, (dir / "ws").c_str(), "VOK", 0, &ch), 0) << name;
    vm::merclsC(ch);
  }
  auto tables = [&] {
    std::set<std::string> names;
    for (const vm::feat::DirEntry& e : vm::feat::list_tables(dir / "ws/mero", "VOK")) names.insert(e.name);
    return names;
  };
  const std::set<std::string> before = tables();
  const std::string out = importtest::vokrun(
      dir, {"VPFIMPORT", "COVER", (kLibrary / "ind" / kTile).string(), "ws/ind", dir / "imp.ccf", "0"});
  EXPECT_NE(out.find(" import_many2many_ftrtbl::Error creating join table."), std::string::npos) << out;
  EXPECT_NE(out.find("Creating EXTRACTP.PFT.F_CODE from char.vdt"), std::string::npos) << out;
  EXPECT_NE(out.find("Creating INDTXT.TFT.F_CODE from char.vdt"), std::string::npos) << out;
  EXPECT_FALSE(fs::exists(dir / "ws/ind"));
  EXPECT_EQ(tables(), before);
}

// The region polygons are built in a temporary coverage beside the
// coverage; it goes also when the region propagation ends the run with a
// fatal report (here: the subclass has no region attribute table).
TEST(ManyToManyImportUnits, TheTemporaryCoverageOfTheRegionPolygonsGoesAlsoOnAFatalEnd) {
  vmfix::TempWorkspace w(R"(
workspace ws
coverage ws/lakes precision=double
  arc 1 from=1 to=1 left=1 right=2 : 0 0, 0 1, 1 1, 1 0, 0 0
  pal box=0,0,1,1 : -1 1 2
  pal box=0,0,1,1 : 1 1 1
  rxp lakes 1 2
)");
  ASSERT_TRUE(w.ok()) << w.error();
  vm::base::testing::MessageCapture cap;
  testing::internal::CaptureStderr();
  {
    vm::base::testing::ExitTrap trap;
    EXPECT_THROW(plx::propagate_region_subclass(w / "ws/lakes", "lakes"), vm::base::ProcessExit);
  }
  testing::internal::GetCapturedStderr();
  EXPECT_TRUE(cap.contains(" Creating pal file for lakes subclass.")) << cap.text();
  std::vector<std::string> coverages;
  for (const auto& e : fs::directory_iterator(w.path() / "ws"))
    if (vm::cexistC(e.path().c_str())) coverages.push_back(e.path().filename().string());
  EXPECT_EQ(coverages, std::vector<std::string>{"lakes"});
}

// Two routes, the first over arcs of lengths 3 and 4 and the second over an
// arc of length 5: sections measured 0 to 3 and 3 to 7 along the first route
// and 0 to 5 along the second, numbered across the routes. The first route
// runs over one edge cut into two arcs, or over two edges of one arc each
// (the edges naming their feature): the measures run on across its edges.
TEST(ManyToManyImportUnits, RouteSectionsAreMeasuredAlongTheArcsOfTheirEdges) {
  struct Layout {
    const char* what;
    std::vector<std::string> fcs_row;
    const char* edg_def;
    std::vector<std::vector<std::string>> edges;
    const char* lft_def;
    std::vector<std::vector<std::string>> features;
    std::vector<std::vector<plx::edge_arc>> arcs;
  };
  const Layout layouts[] = {
      {"one edge cut in two",
       {"1", "roadl", "roadl.lft", "edg_id", "edg", "id"},
       "L;edg;-;id=I,1,P,a,-,-,-,:;",
       {{"1"}, {"2"}},
       "L;roads;-;id=I,1,P,a,-,-,-,:f_code=T,5,N,b,-,-,-,:edg_id=I,1,N,c,-,-,-,:;",
       {{"1", "AP030", "1"}, {"2", "AP050", "2"}},
       {{{1, 1, 2}, {2, 2, 3}}, {{3, 3, 4}}}},
      {"two edges",
       {"1", "roadl", "roadl.lft", "id", "edg", "roadl_id"},
       "L;edg;-;id=I,1,P,a,-,-,-,:roadl_id=I,1,N,b,-,-,-,:;",
       {{"1", "1"}, {"2", "1"}, {"3", "2"}},
       "L;roads;-;id=I,1,P,a,-,-,-,:f_code=T,5,N,b,-,-,-,:;",
       {{"1", "AP030"}, {"2", "AP050"}},
       {{{1, 1, 2}}, {{2, 2, 3}}, {{3, 3, 4}}}},
  };
  for (const Layout& l : layouts) {
    SCOPED_TRACE(l.what);
    testkit::TempDir dir{"plx-m2m-route-"};
    const std::string vpf_cov = dir / "vdb/lib/net", cov = dir / "ws/net";
    fs::create_directories(vpf_cov);
    fs::create_directories(dir / "ws");
    merotest::make_table(vpf_cov + "/fcs",
                         "L;fcs;-;id=I,1,P,a,-,-,-,:feature_class=T,8,N,b,-,-,-,:table1=T,12,N,c,-,-,-,:"
                         "table1_key=T,16,N,d,-,-,-,:table2=T,12,N,e,-,-,-,:table2_key=T,9,N,f,-,-,-,:;",
                         {l.fcs_row});
    merotest::make_table(vpf_cov + "/edg", l.edg_def, l.edges);
    merotest::make_table(vpf_cov + "/roadl.lft", l.lft_def, l.features);
    ASSERT_EQ(vm::ccreatC(cov.c_str()), 0);
    {
      // The arc attribute table the edges' arcs already have.
      const int aat = vm::mercatC(cov.c_str(), 2, "", 0);
      ASSERT_GT(aat, 0);
      int def[5] = {};
      ASSERT_GT(vm::merexiC(aat, "LENGTH", def), 0);
      const int reclen = vm::MERINF(aat, 2);
      std::vector<char> rec(static_cast<std::size_t>(reclen) + 8);
      for (int arc = 1; arc <= 3; ++arc) {
        vm::meribfC(aat, rec.data(), reclen);
        vm::merencC(def[0], def[1], def[2], def[3], arc + 2, "", reclen, rec.data());
        ASSERT_EQ(vm::merputC(aat, arc, rec.data()), 0);
      }
      vm::merclsC(aat);
    }
    plx::edge_arc_map map;
    map.edge_count = static_cast<int32_t>(l.arcs.size());
    map.entries = l.arcs;
    vm::base::testing::MessageCapture cap;
    testing::internal::CaptureStderr();
    ASSERT_EQ(plx::import_many2many_ftrtbl(vpf_cov, "", "roadl.lft", cov, "roadl", 1, 1, 0, 0, map, 0, nullptr), 0)
        << cap.text();
    testing::internal::GetCapturedStderr();
    Table rat(cov, 8, "roadl");
    ASSERT_EQ(rat.nrec, 2);
    ASSERT_TRUE(rat.get(2));
    EXPECT_EQ(rat.text("F_CODE"), "AP050");
    EXPECT_EQ(rat.value("ROADL#"), 2);
    Table sec(cov, 7, "roadl");
    ASSERT_EQ(sec.nrec, 3);
    const double want[3][5] = {{1, 1, 0, 3, 1}, {1, 2, 3, 7, 2}, {2, 3, 0, 5, 3}};
    for (int s = 1; s <= 3; ++s) {
      ASSERT_TRUE(sec.get(s));
      const double* w = want[s - 1];
      EXPECT_EQ(sec.value("ROUTELINK#"), w[0]) << s;
      EXPECT_EQ(sec.value("ARCLINK#"), w[1]) << s;
      EXPECT_EQ(sec.value("F-MEAS"), w[2]) << s;
      EXPECT_EQ(sec.value("T-MEAS"), w[3]) << s;
      EXPECT_EQ(sec.value("F-POS"), 0) << s;
      EXPECT_EQ(sec.value("T-POS"), 100) << s;
      EXPECT_EQ(sec.value("ROADL#"), w[4]) << s;
      EXPECT_EQ(sec.value("ROADL-ID"), w[4]) << s;
    }
  }
}

}  // namespace

namespace {

// Three entity nodes reach a complex feature table through a complex join
// table: node 1 joins row 2, node 2 row 3, node 3 row 1; the join rows name
// complex features 2, 1 and 2.
TEST(ComplexFeatureImport, EachComplexAndComplexJoinTableOnThePathGetsATableOfItsOwn) {
  testkit::TempDir dir("plx-cjt-");
  const importtest::node_library lib(dir,
                                     {{"1", "cx", "cx.cft", "id", "cx.cjt", "cft_id"},
                                      {"2", "cx", "cx.cjt", "end_id", "end", "id"},
                                      {"3", "cx", "end", "id", "cx.cjt", "end_id"},
                                      {"4", "cx", "cx.cjt", "cft_id", "cx.cft", "id"}},
                                     3);
  const std::string &library = lib.library, &vpf_cov = lib.vpf_cov, &cov = lib.cov;
  merotest::make_table(vpf_cov + "/cx.cjt", "L;cjt;-;id=I,1,P,a,-,-,-,:cft_id=I,1,N,b,-,-,-,:end_id=I,1,N,c,-,-,-,:;",
                       {{"1", "2", "3"}, {"2", "1", "1"}, {"3", "2", "2"}});
  merotest::make_table(vpf_cov + "/cx.cft", "L;cft;-;id=I,1,P,a,-,-,-,:name=T,8,N,b,-,-,-,:;",
                       {{"1", "first"}, {"2", "second"}});
  vm::base::testing::MessageCapture cap;
  testing::internal::CaptureStderr();
  ASSERT_EQ(plx::import_cft(library, "", vpf_cov, cov, 0, nullptr, 0, 0, 0, 0, 0), 0) << cap.text();
  testing::internal::GetCapturedStderr();
  // The join rows in the order the nodes reach them: rows 2, 3 and 1.
  Table joins(cov, "PTS.CJCX");
  ASSERT_GT(joins.ch, 0) << cap.text();
  ASSERT_EQ(joins.nrec, 3);
  const int features_of_joins[] = {1, 2, 2};
  for (int j = 1; j <= 3; ++j) {
    ASSERT_TRUE(joins.get(j));
    EXPECT_EQ(joins.value("END_ID"), j);
    EXPECT_EQ(joins.value("CFT_ID"), features_of_joins[j - 1]);
  }
  // Each complex feature once, in the order the nodes first reach it.
  Table features(cov, "PTS.CCX");
  ASSERT_GT(features.ch, 0) << cap.text();
  ASSERT_EQ(features.nrec, 2);
  ASSERT_TRUE(features.get(1));
  EXPECT_EQ(features.text("NAME"), "first");
  ASSERT_TRUE(features.get(2));
  EXPECT_EQ(features.text("NAME"), "second");
}

}  // namespace
