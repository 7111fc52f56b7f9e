// Properties of databases, libraries, coverages and feature classes, read
// from a small database written for the test.
#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "fixture.hpp"
#include "test_support.hpp"
#include "vmbase/msg.hpp"
#include "vpf/vpf.hpp"

namespace {

using namespace vpf;
using namespace vpftest;
namespace fs = std::filesystem;

// db/{dht., lat}, db/lib/{lht, cat, grt}, db/lib/trans/{fcs, ...},
// db/lib/tileref/{fbr}.
struct Database {
  TempDir dir;
  std::string db = dir.path(), lib = dir / "lib", cov = dir / "lib/trans";
  Database() {
    fs::create_directories(cov);
    fs::create_directories(lib + "/tileref");
    make_table(db + "/dht.", header("DHT", {col("originator", "T,20")}), {{"1", "Survey Office"}});
    make_table(db + "/lat",
               header("LAT", {col("library_name", "T,8"), col("xmin", "F,1"), col("ymin", "F,1"), col("xmax", "R,1"),
                              col("ymax", "R,1")}),
               {{"1", "OTHER", "1", "2", "3", "4"}, {"2", "LIB", "10.5", "50.25", "11.123456789", "51.5"}});
    make_table(lib + "/lht", header("LHT", {col("description", "T,30"), col("security_class", "T,1")}),
               {{"1", "Sample library", "S"}});
    make_table(lib + "/cat",
               header("CAT", {col("coverage_name", "T,8"), col("description", "T,30"), col("level", "S,1")}),
               {{"1", "trans", "Transportation", "3"}, {"2", "hydro", "Water", "-2"}});
    make_table(lib + "/grt",
               header("GRT", {col("units", "T,3"), col("projection_code", "T,2"), col("parameter1", "F,1"),
                              col("parameter2", "R,1"), col("parameter3", "F,1"), col("parameter4", "F,1"),
                              col("false_origin_x", "F,1"), col("false_origin_y", "F,1")}),
               {{"1", "019", "mc", "1.5", "2.25", "3", "4", "5", "6"}});
    make_table(lib + "/tileref/fbr", header("FBR", {col("ymin", "F,1"), col("ymax", "F,1")}),
               {{"1", "0", "2.5"}, {"2", "2.5", "4"}});
    make_table(cov + "/fcs", vpftest::fcs_header(),
               {{"1", "roadl", "roadl.lft", "edg_id", "edg", "id"},
                {"2", "ROADL", "edg", "roadl.lft_id", "roadl.lft", "id"},
                {"3", "bridgel", "bridgel.lft", "edg_id", "edg", "id"},
                {"4", "rail", "RAIL.LFT", "edg_id", "edg", "id"},
                {"5", "rail", "railc.cft", "id", "rail.cjt", "cft_id"},
                {"6", "rail", "rail2.lft", "edg_id", "edg", "id"},
                {"7", "prim", "edg", "prim.lft_id", "prim.lft", "id"},
                {"8", "bad", "../x.lft", "edg_id", "edg", "id"},
                {"9", "areas", "one.aft", "fac_id", "fac", "id"},
                {"10", "areas2", "two.aft", "fac_id", "fac", "id"}});
    make_table(cov + "/roadl.lft", header("Road Lines", {col("edg_id", "I,1")}), {{"1", "1"}});
  }
};

TEST(VpfProperties, DatabaseAndLibrary) {
  Database d;
  EXPECT_EQ(file_exists(d.db + "/dht"), 1);  // stored as "dht."
  EXPECT_EQ(file_exists(d.db + "/nothing"), 0);
  int32_t n = 0;
  EXPECT_EQ(database_library_names(d.db, n), (std::vector<std::string>{"OTHER", "LIB"}));
  EXPECT_EQ(n, 2);
  EXPECT_EQ(database_producer(d.db), "Survey Office");
  EXPECT_EQ(library_description(d.db, "lib"), "Sample library");
  const extent_type e = library_extent(d.db, "lib  ");
  EXPECT_DOUBLE_EQ(e[0], 10.5);
  EXPECT_DOUBLE_EQ(e[1], 50.25);
  EXPECT_DOUBLE_EQ(e[2], 11.123456789);  // a double column keeps its precision
  EXPECT_DOUBLE_EQ(e[3], 51.5);
  extent_type none{};
  const std::string err = stderr_of([&] { none = library_extent(d.db, "absent"); });
  EXPECT_EQ(none, (extent_type{0, 0, 0, 0}));
  EXPECT_NE(err.find("library_extent: Library absent not found for database"), std::string::npos);
  EXPECT_EQ(library_security(d.lib), 4);
  EXPECT_DOUBLE_EQ(library_tile_height(d.lib), 1.5);
  EXPECT_EQ(library_tile_height(d.cov), 0);
  EXPECT_EQ(library_coverage_names(d.lib, n), (std::vector<std::string>{"trans", "hydro"}));
  EXPECT_EQ(library_coverage_descriptions(d.lib, n), (std::vector<std::string>{"Transportation", "Water"}));
  EXPECT_EQ(coverage_description(d.lib, "HYDRO"), "Water");
}

TEST(VpfProperties, Projection) {
  Database d;
  library_proj p = library_projection(d.lib);
  EXPECT_EQ(p.code, 7);
  EXPECT_EQ(p.name, "Mercator");
  EXPECT_EQ(p.units, 6);
  EXPECT_DOUBLE_EQ(p.parm1, 1.5);
  EXPECT_DOUBLE_EQ(p.parm2, 2.25);
  EXPECT_DOUBLE_EQ(p.false_origin_y, 6);
  struct Case {
    const char* units;
    const char* code;
    int number;
    int units_number;
    const char* name;
    const char* message;
  };
  const Case cases[] = {
      {"019", "  ", 0, 6, "Plate-Carree", ""},
      {"M", "TC", 11, 0, "Transverse Mercator", "Unknown UNITS code (M)"},
      {"014", "ZZ", -1, 2, "Unknown", "Unknown projection code (ZZ)"},
  };
  for (const Case& c : cases) {
    make_table(d.lib + "/grt", header("GRT", {col("units", "T,3"), col("projection_code", "T,2")}),
               {{"1", c.units, c.code}});
    std::string err = stderr_of([&] { p = library_projection(d.lib); });
    EXPECT_EQ(p.code, c.number) << c.code;
    EXPECT_EQ(p.units, c.units_number) << c.code;
    EXPECT_EQ(p.name, c.name);
    if (*c.message) {
      EXPECT_NE(err.find(c.message), std::string::npos) << err;
    }
    EXPECT_DOUBLE_EQ(p.parm1, 0);
  }
  make_table(d.lib + "/grt", header("GRT", {col("units", "T,3")}), {{"1", "000"}});
  p = library_projection(d.lib);
  EXPECT_EQ(p.code, 0);
  EXPECT_EQ(p.units, 6);
}

TEST(VpfProperties, TopologyLevels) {
  Database d;
  {
    vm::base::testing::MessageCapture messages;
    EXPECT_EQ(coverage_topology_level(d.lib, "trans"), 3);
    EXPECT_TRUE(messages.contains("WARNING: CAT field 'LEVEL' is type S, should be type I"));
  }
  std::string err;
  stderr_of([&] { EXPECT_EQ(coverage_topology_level(d.lib, "hydro"), -2); });
  err = stderr_of([&] { EXPECT_EQ(coverage_topology_level(d.lib, "TileRef"), 3); });
  EXPECT_EQ(err.find("not found"), std::string::npos);
  err = stderr_of([&] { EXPECT_EQ(coverage_topology_level(d.lib, "nope"), 0); });
  EXPECT_NE(err.find("coverage_topology_level: Coverage nope not found for library"), std::string::npos);
  int32_t n = 5;
  err = stderr_of([&] { EXPECT_TRUE(library_coverage_names(d.cov, n).empty()); });
  EXPECT_EQ(n, 0);
  EXPECT_EQ(err, "vpfprop::library_coverage_names: \nInvalid VPF library (" + d.cov + ") - CAT missing\n");
}

TEST(VpfFeatureClasses, NamesTablesAndPrimitives) {
  Database d;
  int32_t n = 0;
  EXPECT_EQ(coverage_feature_class_names(d.lib, "trans", n),
            (std::vector<std::string>{"roadl", "bridgel", "rail", "prim", "bad", "areas", "areas2"}));
  EXPECT_EQ(library_feature_class_names(d.lib, n)[0], "trans\\roadl");
  EXPECT_EQ(feature_class_table(d.lib, "trans", "ROADL"), d.cov + "/roadl.lft");
  // The last complex table named wins; simple tables in lower case.
  EXPECT_EQ(feature_class_table(d.lib, "trans", "rail"), d.cov + "/railc.cft");
  EXPECT_EQ(feature_class_table_by_type(d.lib, "trans", 1, "rail"), d.cov + "/rail.lft");
  EXPECT_EQ(feature_class_table_by_type(d.lib, "trans", 2201, "rail"), d.cov + "/rail.lft");
  std::string err = stderr_of([&] { EXPECT_EQ(feature_class_table(d.lib, "trans", "bad"), ""); });
  EXPECT_NE(err.find("<../x.lft>"), std::string::npos);
  {
    // By kind, a row from a primitive table to one of the kind does not
    // count: the class is not found in the schema.
    fs::create_directories(d.lib + "/other");
    make_table(d.lib + "/other/fcs", vpftest::fcs_header(), {{"1", "nodes", "end", "id", "edg", "id"}});
    err = stderr_of([&] { EXPECT_EQ(feature_class_table_by_type(d.lib, "other", 1, "nodes"), ""); });
    EXPECT_EQ(err, "vpfprop::feature_class_table:\nFeature class (nodes) not found in FCS (" + d.lib + "/other/fcs)\n");
  }
  const feature_class_prims p = feature_class_primitive_type(d.lib, "trans", "rail");
  EXPECT_EQ(p.edge, 1);
  EXPECT_EQ(p.face + p.text + p.entity_node + p.connected_node, 0);
  EXPECT_EQ(feature_classes_of_type(d.lib, "trans", FACE, n), (std::vector<std::string>{"areas", "areas2"}));
  EXPECT_TRUE(feature_classes_of_type(d.lib, "trans", 2202, n).empty());
  EXPECT_EQ(n, 0);
  EXPECT_EQ(feature_class_description(d.lib, "trans", "roadl"), "Road Lines");
  EXPECT_EQ(feature_class_table_description(d.cov + "/roadl.lft"), "Road Lines");
  // An FCS without rows names no class.
  fs::create_directories(d.lib + "/hydro");
  make_table(d.lib + "/hydro/fcs", vpftest::fcs_header(), {});
  EXPECT_TRUE(coverage_feature_class_names(d.lib, "hydro", n).empty());
  EXPECT_EQ(n, 0);
}

// The classes of a kind, with the messages, are what asking for the class
// names and then for each class's primitives tells, whatever the schema
// holds.
TEST(VpfFeatureClasses, ClassesOfAKindAsEachClassAskedInTurn) {
  Database d;
  struct Case {
    const char* what;
    std::string header;
    std::vector<std::vector<std::string>> rows;
  };
  const std::vector<Case> cases = {
      {"the fixture's schema", "", {}},
      {"no TABLE2 column",
       header("Feature Class Schema", {col("feature_class", "T,8"), col("table1", "T,12"), col("table1_key", "T,16")}),
       {{"1", "roadl", "edg", "id"}, {"2", "areas", "fac", "id"}}},
      {"classes without a primitive table, one named twice",
       vpftest::fcs_header(),
       {{"1", "roadl", "roadl.lft", "edg_id", "edg", "id"},
        {"2", "lonely", "lonely.lft", "id", "other.lft", "id"},
        {"3", "ROADL", "fac", "id", "roadl.lft", "id"},
        {"4", "txt", "txt", "id", "txt.tft", "id"}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    if (!c.header.empty()) make_table(d.cov + "/fcs", c.header, c.rows);
    for (int kind = 1; kind <= 5; ++kind) {
      std::vector<std::string> want;
      const std::string want_err = stderr_of([&] {
        int32_t n = 0;
        for (const std::string& fc : coverage_feature_class_names(d.lib, "trans", n))
          if (feature_class_primitive_type(d.lib, "trans", fc).flag(kind)) want.push_back(fc);
      });
      int32_t count = -1;
      std::vector<std::string> got;
      const std::string err = stderr_of([&] { got = feature_classes_of_type(d.lib, "trans", kind, count); });
      EXPECT_EQ(got, want) << "kind " << kind;
      EXPECT_EQ(count, static_cast<int32_t>(want.size()));
      EXPECT_EQ(err, want_err) << "kind " << kind;
    }
  }
}

// A coverage without an FCS is told by each reader in its own words, and
// by nothing else: the open that finds no table says nothing of it. An FCS
// stored with the trailing dot of a CD-ROM name is read as the plain one.
TEST(VpfFeatureClasses, MissingFcsToldByTheReaderAlone) {
  Database d;
  fs::create_directories(d.lib + "/hydro");
  const std::string cov = d.lib + "/hydro";
  struct Case {
    const char* what;
    std::function<void()> call;
    std::string message;
  };
  int32_t n = -1;
  const std::vector<Case> cases = {
      {"class names", [&] { EXPECT_TRUE(coverage_feature_class_names(d.lib, "hydro", n).empty()); },
       "vpfprop::coverage_feature_class_names:\nInvalid VPF coverage (" + cov + ") - missing FCS\n"},
      {"class table", [&] { EXPECT_EQ(feature_class_table(d.lib, "hydro", "roadl"), ""); },
       "vpfprop::feature_class_table:\nInvalid VPF coverage (" + cov + ") - missing FCS\n"},
      {"relationship", [&] { EXPECT_EQ(get_relationship_type(d.lib, "hydro", "roadl"), 0); },
       "get_relationship_type:: File " + cov + "/fcs does not exist.\n"},
      {"classes of a kind", [&] { EXPECT_TRUE(feature_classes_of_type(d.lib, "hydro", EDGE, n).empty()); }, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const std::string err = stderr_of(c.call);
    EXPECT_EQ(err.find("vpf_open_table"), std::string::npos) << err;
    if (!c.message.empty()) {
      EXPECT_EQ(err, c.message);
    }
  }
  make_table(cov + "/fcs.", vpftest::fcs_header(), {{"1", "roadl", "roadl.lft", "edg_id", "edg", "id"}});
  EXPECT_EQ(coverage_feature_class_names(d.lib, "hydro", n), (std::vector<std::string>{"roadl"}));
  EXPECT_EQ(get_relationship_type(d.lib, "hydro", "roadl"), 3);
  EXPECT_EQ(feature_classes_of_type(d.lib, "hydro", EDGE, n), (std::vector<std::string>{"roadl"}));
}

TEST(VpfFeatureClasses, RelationshipTypes) {
  Database d;
  struct Case {
    std::vector<std::vector<std::string>> rows;
    int type;
  };
  const Case cases[] = {
      {{{"1", "roadl", "roadl.lft", "edg_id", "edg", "id"}, {"2", "roadl", "edg", "roadl_id", "roadl.lft", "id"}}, 1},
      {{{"1", "roadl", "roadl.lft", "edg_id", "edg", "id"}}, 3},
      {{{"1", "roadl", "edg", "roadl_id", "roadl.lft", "id"}}, 2},
      {{{"1", "roadl", "roadl.lft", "id", "roadl.ljt", "roadl_id"}}, 4},
      {{{"1", "other", "roadl.lft", "edg_id", "edg", "id"}}, 0},
  };
  for (const Case& c : cases) {
    make_table(d.cov + "/fcs", vpftest::fcs_header(), c.rows);
    EXPECT_EQ(get_relationship_type(d.lib, "trans", "roadl"), c.type);
  }
}

TEST(VpfFeatureClasses, TableKinds) {
  struct Case {
    const char* name;
    int primitive, simple, cft, join, type;
  };
  const Case cases[] = {
      {"edg", 1, 0, 0, 0, 0},     {"/a/b/FAC.", 2, 0, 0, 0, 0}, {"cnd", 5, 0, 0, 0, 0},   {"roadl.lft", 0, 1, 0, 0, 1},
      {"x.AFT  ", 0, 1, 0, 0, 2}, {"a.tft", 0, 1, 0, 0, 3},     {"b.pft", 0, 1, 0, 0, 4}, {"c.cft", 0, 0, 1, 0, 6},
      {"r.ljt", 0, 0, 0, 1, 0},   {"pft", 0, 0, 0, 0, 0},       {"edges", 0, 0, 0, 0, 0}, {"t.cjt", 0, 0, 0, 1, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(primitive_table_kind(c.name), c.primitive);
    EXPECT_EQ(is_primitive_table(c.name), c.primitive ? 1 : 0);
    EXPECT_EQ(is_simple_feature_table(c.name), c.simple);
    EXPECT_EQ(is_cft_table(c.name), c.cft);
    EXPECT_EQ(is_feature_table(c.name), c.simple || c.cft);
    EXPECT_EQ(is_join_table(c.name), c.join);
    EXPECT_EQ(feature_table_type(c.name), c.type);
  }
}

}  // namespace
