#include "voklib/dataset_names.hpp"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "library_fixture.hpp"
#include "vmbase/msg.hpp"
#include "voklib/map_libraries.hpp"

namespace {

namespace fs = std::filesystem;
using vm::base::testing::MessageCapture;
using voktest::Home;

class Names : public ::testing::Test {
 protected:
  void SetUp() override { vok::name_pair_remove("", ""); }
  void TearDown() override { vok::name_pair_remove("", ""); }
};

struct SplitCase {
  const char* name;
  int status;
  const char *db, *lib, *dir, *user, *table;
};

TEST_F(Names, SplitEveryFormAndComposeBack) {
  vok::name_pair_add("parcels", "city");
  const SplitCase cases[] = {
      {"PARCELS@CITY@x:y:roads", 0, "PARCELS", "CITY", "X", "y", "ROADS"},
      {"PARCELS@CITY@x!y!roads", 0, "PARCELS", "CITY", "X", "y", "ROADS"},
      {"PARCELS@CITY@a!b:c", 0, "PARCELS", "CITY", "A", "b", "C"},
      {"PARCELS@CITY@roads", 0, "PARCELS", "CITY", "MERO", "vok", "ROADS"},
      {"PARCELS@@roads", 0, "PARCELS", "", "MERO", "vok", "ROADS"},
      {"@@roads", 0, "PARCELS", "CITY", "MERO", "vok", "ROADS"},
      {"@CITY@roads", 0, "PARCELS", "CITY", "MERO", "vok", "ROADS"},
      {"CITY@roads", 0, "PARCELS", "CITY", "MERO", "vok", "ROADS"},
      {"@roads", 0, "PARCELS", "", "MERO", "vok", "ROADS"},
      {"roads", -1, "", "", "", "", ""},
      {"a@b@c@d", -1, "", "", "", "", ""},
      {"PARCELS@CITY@x:roads", -1, "", "", "", "", ""},
      {"PARCELS@CITY@x:y:", -1, "", "", "", "", ""},
      {"PARCELS@CITY@", -1, "", "", "", "", ""},
  };
  for (const auto& c : cases) {
    std::string d, l, r, u, t;
    ASSERT_EQ(vok::dataset_name_split(c.name, d, l, r, u, t), c.status) << c.name;
    if (c.status != 0) continue;
    EXPECT_EQ(d, c.db) << c.name;
    EXPECT_EQ(l, c.lib) << c.name;
    EXPECT_EQ(r, c.dir) << c.name;
    EXPECT_EQ(u, c.user) << c.name;
    EXPECT_EQ(t, c.table) << c.name;
    // Joining the parts back gives a name that splits to the same parts.
    std::string joined, d2, l2, r2, u2, t2;
    ASSERT_EQ(vok::dataset_name_compose(d.c_str(), l.c_str(), ("/w/" + r).c_str(), u.c_str(), t.c_str(), joined), 0);
    EXPECT_EQ(joined, d + "@" + l + "@" + r + "!" + u + "!" + t);
    ASSERT_EQ(vok::dataset_name_split(joined.c_str(), d2, l2, r2, u2, t2), 0) << joined;
    EXPECT_EQ(std::tie(d2, l2, r2, u2, t2), std::tie(d, l, r, u, t)) << joined;
  }
}

TEST_F(Names, CompletionNeedsExactlyOnePair) {
  std::string d, l, r, u, t;
  EXPECT_EQ(vok::dataset_name_split("@@ROADS", d, l, r, u, t), -1);
  vok::name_pair_add("PARCELS", "CITY");
  ASSERT_EQ(vok::dataset_name_split("@@ROADS", d, l, r, u, t), 0);
  EXPECT_EQ(d + "/" + l, "PARCELS/CITY");
  vok::name_pair_add("parcels", "CITY");  // the same pair: nothing changes
  EXPECT_EQ(vok::name_pair_count(), 1);
  vok::name_pair_add("TOWNS", "CENTRE");
  EXPECT_EQ(vok::dataset_name_split("@@ROADS", d, l, r, u, t), -1);
  // A library names its pair; kind 1 takes the newest first.
  ASSERT_EQ(vok::dataset_name_split("centre@ROADS", d, l, r, u, t), 0);
  EXPECT_EQ(d, "TOWNS");
  std::string n;
  EXPECT_EQ(vok::dataset_name_compose("", "", "", "", "ROADS", n), -1);
  EXPECT_EQ(n, "");
  ASSERT_EQ(vok::dataset_name_compose("", "CITY", "", "", "roads", n), 0);
  EXPECT_EQ(n, "PARCELS@CITY@MERO!vok!ROADS");
}

TEST_F(Names, PairLookupsAndRemoval) {
  vok::name_pair_add("A", "L1");
  vok::name_pair_add("A", "L2");
  vok::name_pair_add("B", "L1");
  std::string d, l;
  EXPECT_EQ(vok::name_pair_find(0, nullptr, d, l), -1);
  ASSERT_EQ(vok::name_pair_find(1, "l1", d, l), 0);
  EXPECT_EQ(d, "B");
  EXPECT_EQ(vok::name_pair_find(2, "A", d, l), -1);  // two pairs of database A
  ASSERT_EQ(vok::name_pair_find(2, "B", d, l), 0);
  EXPECT_EQ(l, "L1");
  EXPECT_EQ(vok::name_pair_find(1, "", d, l), -1);
  EXPECT_EQ(vok::name_pair_find(3, "A", d, l), -1);
  EXPECT_EQ(vok::name_pair_add("", "L3"), -1);
  vok::name_pair_remove("", "L1");
  EXPECT_EQ(vok::name_pair_count(), 1);
  vok::name_pair_remove("a", "");
  EXPECT_EQ(vok::name_pair_count(), 0);
  int st = 0;
  vok::NAME_PAIR_ADD_F(std::string(32, 'X'), "L", st);
  EXPECT_EQ(st, -1);
  vok::NAME_PAIR_ADD_F("C   ", "L   ", st);
  EXPECT_EQ(st, 0);
  vok::name_pair_remove("", "");
  EXPECT_EQ(vok::name_pair_count(), 0);
}

// A database PARCELS whose library CITY keeps table ROADS.LUT in entry 2.
class Parse : public Names {
 protected:
  void SetUp() override {
    Names::SetUp();
    ASSERT_TRUE(home.ok()) << home.error();
    loc = (home.path() / "data").string();
    home.define("parcels", "LOC " + loc + "\nN n\nD 3\n");
    fs::create_directories(loc + "/city/merotabs/1/mero");
    fs::create_directories(loc + "/city/merotabs");
    std::string err;
    ASSERT_TRUE(vmfix::build("workspace 2\ntable 2!ROADS.LUT\n  item CODE I 4 4 -1\n", loc + "/city/merotabs", err))
        << err;
    fs::create_directories(loc + "/vokstorm/merotabs");
  }
  Home home;
  std::string loc;
};

TEST_F(Parse, FindsTheEntryHoldingTheTable) {
  std::string p, u, t, d, l, e;
  ASSERT_EQ(vok::vokstorm_name_parse("parcels@city@mero!vok!roads.lut", p, u, t, d, l, e), 0);
  EXPECT_EQ(p, loc + "/city/merotabs/2/mero");
  EXPECT_EQ(u + " " + t + " " + d + " " + l + " " + e, "vok ROADS.LUT PARCELS CITY 2");
  // A table that no entry holds names entry 1.
  ASSERT_EQ(vok::vokstorm_name_parse("parcels@city@rivers", p, u, t, d, l, e), 0);
  EXPECT_EQ(p, loc + "/city/merotabs/1/mero");
  EXPECT_EQ(e, "1");
  // The database's own tables directory.
  ASSERT_EQ(vok::vokstorm_name_parse("parcels@@rivers", p, u, t, d, l, e), 0);
  EXPECT_EQ(p, loc + "/vokstorm/merotabs/1/mero");
  EXPECT_EQ(l, "");
  EXPECT_EQ(vok::vokstorm_name_parse("nobody@city@roads", p, u, t, d, l, e), -1);
  EXPECT_EQ(p + u + t + d + l + e, "");
}

TEST_F(Parse, PartsThatAreNoPlainNamesAreRefused) {
  MessageCapture cap;
  std::string p, u, t, d, l, e;
  for (const char* bad : {"parcels@..@roads", "parcels@city@../x!vok!roads", "parcels@city@mero!../v!roads",
                          "parcels@city@mero!vok!a/b", "../etc@city@roads", "parcels@.city@roads"})
    EXPECT_EQ(vok::vokstorm_name_parse(bad, p, u, t, d, l, e), -1) << bad;
  EXPECT_TRUE(cap.contains("refused: not a plain name"));
  std::string path;
  EXPECT_EQ(vok::vokstorm_layer_path("parcels.city..", path), -1);
  EXPECT_EQ(vok::vokstorm_layer_path("parcels.city../../x", path), -1);
  EXPECT_EQ(vok::vokstorm_dataset_path("parcels../../etc", path), -1);
  EXPECT_EQ(vok::vokstorm_dataset_path("parcels./etc", path), -1);
  EXPECT_EQ(path, "");
}

TEST_F(Parse, LayerAndDatasetPaths) {
  std::string path;
  ASSERT_EQ(vok::vokstorm_layer_path(".Parcels.City.Roads", path), 0);
  EXPECT_EQ(path, loc + "/city/roads");
  ASSERT_EQ(vok::vokstorm_dataset_path(".PARCELS.City", path), 0);
  EXPECT_EQ(path, loc + "/city");
  ASSERT_EQ(vok::vokstorm_dataset_path("parcels.city.v2", path), 0);  // only the first point splits
  EXPECT_EQ(path, loc + "/city.v2");
  EXPECT_EQ(vok::vokstorm_dataset_path("parcels", path), -1);
  EXPECT_EQ(vok::vokstorm_dataset_path("nobody.city", path), -2);
  EXPECT_EQ(vok::vokstorm_layer_path("parcels.city", path), -1);
  EXPECT_EQ(vok::vokstorm_layer_path("nobody.city.roads", path), -2);
  char fixed[128];
  int st = 0;
  vok::DATASET_PATH_F("parcels.city.roads", fixed, st);
  EXPECT_EQ(st, 0);
  EXPECT_EQ(vm::FStr(fixed).str(), loc + "/city/roads");
  vok::DATABASE_PATH_F("parcels.city", fixed, st);
  EXPECT_EQ(vm::FStr(fixed).str(), loc + "/city");
}

TEST_F(Parse, DatabaseDefinitionForFixedWidthCallers) {
  char location[256], node[66];
  int st = 0;
  vok::DATABASE_DEF_F("PARCELS", location, node, st);
  EXPECT_EQ(st, 3);
  EXPECT_EQ(vm::FStr(location).str(), loc);
  EXPECT_EQ(vm::FStr(node).str(), "n");
  vok::DATABASE_DEF_F("nobody", location, node, st);
  EXPECT_EQ(st, -999);
  EXPECT_EQ(vm::FStr(location).str() + vm::FStr(node).str(), "");
}

TEST(ImageNames, ByExtensionAndByContents) {
  const std::pair<const char*, int> cases[] = {{"SCENE.TIF", 1},  {"a.b.jpg", 1},  {"x.RS", 1},   {"scene", 0},
                                               {"scene.tiff", 0}, {"x.rs.old", 0}, {"dir.d/x", 0}};
  for (const auto& [n, want] : cases) {
    int r = -1;
    vok::IS_IMAGE_FILE_F(std::string_view(n), 1, r);
    EXPECT_EQ(r, want) << n;
  }
  int r = -1;
  vok::IS_IMAGE_FILE_F("SCENE.TIF", 0, r);
  EXPECT_EQ(r, 0);
  char type[16];
  int known = 5, st = 0;
  vok::IMAGE_TYPE_NAME_F("SCENE.TIF", 9, type, known, st);
  EXPECT_EQ(known, 0);
  EXPECT_EQ(st, 0);
  EXPECT_EQ(vm::FStr(type).str(), "UNKNOWN");
  vok::IMAGE_TYPE_NAME_F("x", 128, type, known, st);
  EXPECT_EQ(known, -1);
  EXPECT_EQ(st, -1);
}

TEST(DatasetServer, FormsFindNothing) {
  char a[8] = "xxxxxxx", b[8] = "xxxxxxx", c[8] = "xxxxxxx";
  int out = 0, st = 9;
  vok::DSRV_SPLIT_NAME_F("N", 42, a, b, c, out, st);
  EXPECT_EQ(out, 42);
  EXPECT_EQ(st, 0);
  EXPECT_EQ(vm::FStr(a).str() + vm::FStr(b).str() + vm::FStr(c).str(), "");
  vok::DSRV_ENTRY_NAME_F(1, 2, a, st);
  EXPECT_EQ(st, 1);
  void* h = &st;
  vok::DSRV_OPEN_F("N", 1, 2, h, st);
  EXPECT_EQ(h, nullptr);
}

}  // namespace

// A part that is no plain name (a separator of the composite, a way out of
// the directory) makes no composite name.
TEST_F(Names, ComposeRefusesPartsThatAreNoPlainNames) {
  const char* bad[] = {"a@b", "a!b", "a:b", "..", "a/b", ".hidden"};
  for (const char* b : bad) {
    SCOPED_TRACE(b);
    std::string n;
    EXPECT_EQ(vok::dataset_name_compose(b, "CITY", "/w/mero", "vok", "ROADS", n), -1);
    EXPECT_EQ(vok::dataset_name_compose("PARCELS", b, "/w/mero", "vok", "ROADS", n), -1);
    EXPECT_EQ(vok::dataset_name_compose("PARCELS", "CITY", "/w/mero", b, "ROADS", n), -1);
    EXPECT_EQ(vok::dataset_name_compose("PARCELS", "CITY", "/w/mero", "vok", b, n), -1);
    EXPECT_TRUE(n.empty());
  }
  std::string n;
  EXPECT_EQ(vok::dataset_name_compose("PARCELS", "CITY", "../..", "vok", "ROADS", n), -1);
  EXPECT_EQ(vok::dataset_name_compose("PARCELS", "CITY", "/w/a@b", "vok", "ROADS", n), -1);
  ASSERT_EQ(vok::dataset_name_compose("PARCELS", "CITY", "/w/mero", "vok", "ROADS.PAT", n), 0);
  EXPECT_EQ(n, "PARCELS@CITY@mero!vok!ROADS.PAT");
}
