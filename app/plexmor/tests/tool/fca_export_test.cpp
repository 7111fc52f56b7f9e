// Feature class attribute and feature index tables of a coverage export:
// the tables beside the exported fixtures, checked against the relations a
// reader follows, and their header strings under PRIMITIVECLASS blocks.
#include <gtest/gtest.h>

#include <filesystem>
#include <set>
#include <sstream>
#include <string>
#include <tuple>
#include <vector>

#include "mero_fixture.hpp"
#include "feature_export.hpp"
#include "testkit/files.hpp"
#include "testkit/programs.hpp"
#include "tool_run.hpp"
#include "testkit/run_program.hpp"
#include "testkit/temp_dir.hpp"
#include "vpf/vpf_table.hpp"

namespace {

namespace fs = std::filesystem;
using testkit::Outcome;
using tooltest::run;

const fs::path kData = fs::path(VOK_SOURCE_DIR) / "tests/data/export";

void build(const testkit::TempDir& dir, const std::string& fixture, const std::string& coverage) {
  testkit::spit(dir / "fixture.vmfix", testkit::slurp((kData / fixture).string()));
  ASSERT_EQ(run(dir, "vmfix", {"build", "fixture.vmfix", "."}).code, 0);
  fs::copy_file(kData / "geo.prj", fs::path(dir.path()) / "ws" / coverage / "prj.adf");
}

std::string export_with(const testkit::TempDir& dir, const std::string& coverage, const std::string& lib,
                        const char* fca) {
  return run(dir, "vokrun", {"plexmor", "VPFEXPORT", "COVER", "ws/" + coverage, lib + "/" + coverage, "", "", "0", fca})
      .out;
}

std::vector<std::vector<std::string>> rows_of(const std::string& path) {
  std::vector<std::vector<std::string>> out;
  vpf::vpf_table_rec t = vpf::vpf_open_table(path, vpf::DISK, "rb", "");
  if (!t.fp) return out;
  for (std::int32_t r = 1; r <= t.nrows; ++r) {
    std::vector<std::string> row = merotest::row_texts(t, r);
    for (std::string& v : row) v = v.substr(v.find('=') + 1);  // "name=value"
    out.push_back(std::move(row));
  }
  vpf::vpf_close_table(t);
  return out;
}

int column(const std::string& path, const char* name) {
  vpf::vpf_table_rec t = vpf::vpf_open_table(path, vpf::DISK, "rb", "");
  const int c = t.fp ? vpf::find_column(name, t) : -1;
  if (t.fp) vpf::vpf_close_table(t);
  return c;
}

struct FcaCase {
  const char* fixture;
  const char* coverage;
  std::vector<std::vector<std::string>> fca;  // id, fclass, type, descr
  std::vector<std::string> fits;
  bool one_to_one = true;  // features tied to primitives without a join table
};

TEST(FeatureIndexExport, FcaNamesEveryClassAndEachFitRowIsARelationTheReaderFollows) {
  const FcaCase cases[] = {
      {"net.vmfix", "net", {{"1", "line", "L", "Line Feature Table"}}, {"edg"}},
      {"pts.vmfix", "pts", {{"1", "epoint", "P", "END Point Feature Table"}}, {"end"}},
      {"isl.vmfix", "isl", {{"1", "area", "A", "Area Feature Table"}}, {"fac"}},
      {"anno.vmfix",
       "anno",
       {{"1", "streets", "T", "Text Feature Table"},
        {"2", "rivers", "T", "Text Feature Table"},
        {"3", "line", "L", "Line Feature Table"}},
       {"txt", "edg"}},
      {"hydro.vmfix",
       "hydro",
       {{"1", "lakes", "A", "lakes.aft"}, {"2", "shore", "L", "shore.lft"}, {"3", "area", "A", "Area Feature Table"}},
       {"fac", "edg"},
       false},
  };
  const bool gdal = testkit::have_gdal_python();
  for (const FcaCase& c : cases) {
    SCOPED_TRACE(c.fixture);
    testkit::TempDir dir("plx-fca-");
    build(dir, c.fixture, c.coverage);
    const std::string with = dir / "with/lib", without = dir / "without/lib";
    ASSERT_NE(export_with(dir, c.coverage, with, "1").find("status: AOK"), std::string::npos);
    ASSERT_NE(export_with(dir, c.coverage, without, "0").find("status: AOK"), std::string::npos);
    const std::string cov = with + "/" + c.coverage;
    EXPECT_EQ(rows_of(cov + "/fca"), c.fca);
    // Without the option neither table kind is written.
    for (const char* f : {"fca", "cnd.fit", "end.fit", "edg.fit", "fac.fit", "txt.fit"})
      EXPECT_FALSE(fs::exists(without + "/" + c.coverage + "/" + f)) << f;
    // Every (primitive, class, feature) the reader relates, and nothing else.
    std::set<std::tuple<std::string, std::string, std::string, std::string>> expected, written;
    for (const auto& fc : c.fca) {
      const std::string table = cov + "/" + (fc[3].find('.') != std::string::npos ? fc[3] : "");
      const auto fcs = rows_of(cov + "/fcs");
      std::string ft;
      for (const auto& r : fcs)
        if (r[1] == fc[1] && r[2].find('.') != std::string::npos) ft = r[2];
      ASSERT_FALSE(ft.empty()) << fc[1];
      const std::size_t n = rows_of(cov + "/" + ft).size();
      for (std::size_t f = 1; f <= n; ++f) {
        const Outcome rel = run(dir, "vokdev", {"vpf", "relate", cov, fc[1], std::to_string(f)});
        // One line per primitive table: "edg: 1 2".
        std::istringstream in(rel.out);
        for (std::string line; std::getline(in, line);) {
          const auto colon = line.find(':');
          if (colon == std::string::npos) continue;
          std::istringstream ids(line.substr(colon + 1));
          for (std::string id; ids >> id;) expected.insert({line.substr(0, colon), id, fc[0], std::to_string(f)});
        }
      }
    }
    for (const std::string& p : c.fits) {
      const std::string fit = cov + "/" + p + ".fit";
      ASSERT_TRUE(fs::exists(fit)) << fit;
      EXPECT_EQ(run(dir, "vokdev", {"vpf", "dump", fit}).code, 0);
      EXPECT_LT(column(fit, "TILE_ID"), 0);
      const auto rows = rows_of(fit);
      for (std::size_t i = 0; i < rows.size(); ++i) {
        EXPECT_EQ(rows[i][0], std::to_string(i + 1));
        written.insert({p, rows[i][1], rows[i][2], rows[i][3]});
      }
      for (const char* ti : {"fitpid.fti", "fitfc.fti", "fitfid.fti"})
        EXPECT_TRUE(fs::exists(cov + "/" + p.substr(0, 2) + ti)) << ti;
    }
    EXPECT_FALSE(expected.empty());
    if (c.one_to_one) {
      EXPECT_EQ(written, expected);
    } else {
      for (const auto& w : written) EXPECT_GT(std::stoi(std::get<3>(w)), 0);
      EXPECT_GE(written.size(), 1u);
    }
    if (!gdal) continue;
    const auto summary = [&](const std::string& lib) {
      return testkit::run_shell("/usr/bin/python3 '" + (kData / "ogr_summary.py").string() + "' '" + lib + "' 2>&1")
          .out;
    };
    const std::string a = summary(with), b = summary(without);
    EXPECT_NE(a.find("layer "), std::string::npos) << a;
    EXPECT_EQ(a, b);
  }
  if (!gdal) GTEST_SKIP() << "GDAL's Python bindings are not installed: only our own readers ran";
}

// The texts without subclass are indexed also when the subclasses beside
// them are left out of the export.
TEST(FeatureIndexExport, TextsWithoutSubclassGetTheirIndexBesideIgnoredSubclasses) {
  testkit::TempDir dir("plx-fca-");
  std::string fixture = testkit::slurp((kData / "anno.vmfix").string());
  fixture.insert(fixture.find("  table aat"),
                 "  anno - id=4 level=1 symbol=1 gap=-100 height=2.5 offx=0 offy=0 word=0 ppw=1 \"Town\" : 0 0, 60 20, "
                 "80 20\n");
  testkit::spit(dir / "fixture.vmfix", fixture);
  ASSERT_EQ(run(dir, "vmfix", {"build", "fixture.vmfix", "."}).code, 0);
  fs::copy_file(kData / "geo.prj", dir / "ws/anno/prj.adf");
  testkit::spit(dir / "x.ccf", "EXPORT\nFEATURECLASS ANNO.STREETS IGNORE\nFEATURECLASS ANNO.RIVERS IGNORE\nEND\n");
  const std::string out =
      run(dir, "vokrun", {"plexmor", "VPFEXPORT", "COVER", "ws/anno", "db/lib/anno", "", "x.ccf", "0", "1"}).out;
  ASSERT_NE(out.find("status: AOK"), std::string::npos) << out;
  const std::string cov = dir / "db/lib/anno";
  EXPECT_EQ(rows_of(cov + "/fca"), (std::vector<std::vector<std::string>>{{"1", "text", "T", "Text Feature Table"},
                                                                          {"2", "line", "L", "Line Feature Table"}}));
  // Text 1 of the text table is feature 1 of text.tft, class 1.
  EXPECT_EQ(rows_of(cov + "/txt.fit"), (std::vector<std::vector<std::string>>{{"1", "1", "1", "1"}}));
}

TEST(FeatureIndexExport, TablesMissingAColumnAreRefusedAndLeftAsTheyWere) {
  testkit::TempDir dir("plx-fca-");
  build(dir, "net.vmfix", "net");
  const std::string lib = dir / "db/lib", cov = lib + "/net";
  ASSERT_NE(export_with(dir, "net", lib, "0").find("status: AOK"), std::string::npos);
  // An fca without DESCR: nothing is added, and no index tables follow.
  merotest::make_table(cov + "/fca", ";x;-;id=I,1,P,a,-,-,-,:fclass=T,8,U,b,-,-,-,:type=T,1,N,c,-,-,-,:;",
                       {{"1", "other", "L"}});
  EXPECT_EQ(plx::export_fca(cov, nullptr), 0);
  EXPECT_EQ(rows_of(cov + "/fca"), (std::vector<std::vector<std::string>>{{"1", "other", "L"}}));
  // A good fca, then an edge index table without PRIM_ID: -3, no rows.
  fs::remove(cov + "/fca");
  EXPECT_EQ(plx::export_fca(cov, nullptr), 1);
  EXPECT_EQ(plx::export_fca(cov, nullptr), 1);  // every class there already: nothing added
  EXPECT_EQ(rows_of(cov + "/fca").size(), 1u);
  merotest::make_table(cov + "/edg.fit", ";x;-;id=I,1,P,a,-,-,-,:fc_id=I,1,N,b,-,-,-,:feature_id=I,1,N,c,-,-,-,:;", {});
  EXPECT_EQ(plx::make_fits(cov, "", nullptr, 1, dir / "ws/net"), -3);
  EXPECT_TRUE(rows_of(cov + "/edg.fit").empty());
  // Without it the index is made.
  fs::remove(cov + "/edg.fit");
  EXPECT_EQ(plx::make_fits(cov, "", nullptr, 1, dir / "ws/net"), 0);
  EXPECT_EQ(rows_of(cov + "/edg.fit").size(), 4u);
  fs::remove(cov + "/fca");
  EXPECT_EQ(plx::make_fits(cov, "", nullptr, 1, dir / "ws/net"), 0);  // no fca: nothing to do
  EXPECT_EQ(plx::make_fits(dir / "db/nolib/net", "", nullptr, 1, dir / "ws/net"), -6);
}

plx::ConvCtrl with_block(int code, std::vector<plx::ccf_statement> statements) {
  plx::ConvCtrl cc;
  plx::ccf_primitive_class b;
  b.type = code;
  b.valid = 1;
  b.statements = std::move(statements);
  cc.primitive_classes.push_back(std::move(b));
  return cc;
}

// Each column of the FCA takes the description, value description table,
// thematic index and narrative of the block's statement for it; only the
// description column takes a new count.
TEST(FeatureIndexExport, EachFcaColumnTakesItsOwnStatement) {
  using merotest::stmt;
  const plx::ConvCtrl cc =
      with_block(plx::kPrimFca, {stmt(plx::kItemBecomes, {"a", "id", "S", "4", "N", "Key", "k.vdt", "k.tti", "k.doc"}),
                                 stmt(plx::kItemBecomes, {"b", "fclass", "T", "20", "N", "Class"}),
                                 stmt(plx::kItemBecomes, {"c", "type", "T", "2", "N", "#", "#", "t.tti"}),
                                 stmt(plx::kItemBecomes, {"d", "descr", "T", "40", "N", "Says"})});
  const plx::ccf_primitive_class* block = &cc.primitive_classes[0];
  struct Case {
    std::string (*def)(const plx::ccf_primitive_class*);
    const char* plain;
    const char* changed;
  } cases[] = {
      {plx::fca_id_column_def, "id=I,1,P,Feature Class ID,-,-,-,:", "id=I,1,P,Key,k.vdt,k.tti,k.doc,:"},
      {plx::fca_fclass_column_def, "fclass=T,8,U,Feature class name,-,-,-,:", "fclass=T,8,U,Class,-,-,-,:"},
      {plx::fca_type_column_def, "type=T,1,N,Feature type,-,-,-,:", "type=T,1,N,Feature type,-,t.tti,-,:"},
      {plx::fca_descr_column_def, "descr=T,*,N,Description,-,-,-,:", "descr=T,40,N,Says,-,-,-,:"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(c.def(nullptr), c.plain);
    EXPECT_EQ(c.def(block), c.changed);
  }
}

TEST(FeatureIndexExport, HeaderStringsTakeTheBlocksChangesAndRefuseUnsafeIndexNames) {
  EXPECT_EQ(plx::fca_definition(nullptr),
            ";Feature Class Attribute Table;-;id=I,1,P,Feature Class ID,-,-,-,:fclass=T,8,U,Feature class "
            "name,-,-,-,:type=T,1,N,Feature type,-,-,-,:descr=T,*,N,Description,-,-,-,:;");
  using merotest::stmt;
  const plx::ConvCtrl fca = with_block(plx::kPrimFca, {stmt(plx::kItemBecomes, {"DESCR", "descr", "T", "60"}),
                                                       stmt(plx::kItemBecomes, {"x", "TYPE", "I", "9", "U", "Kind"})});
  const std::string d = plx::fca_definition(&fca);
  EXPECT_NE(d.find("descr=T,60,N,Description,-,-,-,:"), std::string::npos) << d;
  EXPECT_NE(d.find("type=T,1,N,Kind,-,-,-,:"), std::string::npos) << d;  // only the description changes

  EXPECT_EQ(plx::create_fit_definition("edg.fit", nullptr, false),
            ";EDG Feature Index Table;-;id=I,1,P,Relation primary key,-,-,-,:prim_id=I,1,N,Primitive id (foreign "
            "key to primitive table),-,edfitpid.fti,-,:fc_id=I,1,N,Feature class id (foreign key to "
            "FCA),-,edfitfc.fti,-,:feature_id=I,1,N,Feature id (foreign key to feature table),-,edfitfid.fti,-,:;");
  EXPECT_NE(plx::create_fit_definition("cnd.fit", nullptr, true).find("tile_id=S,1,N,Tile reference id,-,cnfittid.fti"),
            std::string::npos);
  EXPECT_EQ(plx::create_fit_definition("abc.fit", nullptr, false), "");
  struct Case {
    const char* tidx;
    const char* expect;
  } cases[] = {
      {"roadsidx.ftixyz", "prim_id=I,1,N,Primitive id (foreign key to primitive table),-,roadsidx.fti,-,:"},
      {"abcdefghijklmno", ",-,edfitpid.fti,-,:"},  // cut to 12 it is no VPF file name
      {"../../x.fti", ",-,edfitpid.fti,-,:"},      // a path: refused, the default kept
      {"#", ",-,edfitpid.fti,-,:"},
  };
  for (const Case& c : cases) {
    const plx::ConvCtrl cc = with_block(
        plx::kPrimEdgFit, {stmt(plx::kItemBecomes, {"prim_id", "PRIM_ID", "#", "#", "#", "#", "#", c.tidx})});
    const std::string def = plx::create_fit_definition("edg.fit", &cc, false);
    EXPECT_NE(def.find(c.expect), std::string::npos) << c.tidx << "\n" << def;
  }
}

}  // namespace
