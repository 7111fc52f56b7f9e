#include "voklib/vokstorm.hpp"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "library_fixture.hpp"
#include "vmbase/msg.hpp"
#include "voklib/workspaces.hpp"

namespace {

namespace fs = std::filesystem;
using vm::base::testing::MessageCapture;
using voktest::Home;

struct DefCase {
  const char* text;
  bool valid;
  int charset;
  int timeout;
};

TEST(VokStormDefinition, KeywordsAbbreviationsAndFailures) {
  Home home;
  ASSERT_TRUE(home.ok()) << home.error();
  const DefCase cases[] = {
      {"LOC /data/parcels\nN node1\nD 7\n", true, 2, 0},
      {"# comment\n/* another\n\n   \nlocation /x\nnode n\ndatabase# 9\nc e\ntimeout 5\ntimeout 30\n", true, 1, 30},
      {"LOCATION /x\nNODE n\nDATABASE# 0\n", false, 0, 0},
      {"LOCATION /x\nLOCATION /y\nNODE n\nD 1\n", false, 0, 0},
      {"LOCATION /x\nNODE n\nNODE m\nD 1\n", false, 0, 0},
      {"LOCATION /x\nNODE n\nD 1\nCHARACTER-SET P\n", true, 2, 0},
      {"LOCATION /x\nNODE n\nD 1\nCHARACTER-SET LATIN\n", false, 0, 0},
      {"LOCATION /x\nNODE n\nD 1\nUSER anything at all\n", true, 2, 0},
      {"LOCATION /x\nNODE n\nD 1\nEXTENDED\n", false, 0, 0},
      {"LOCATION /x\nNODE n\nD 1\nBOGUS 3\n", false, 0, 0},
      {"LOCATION /x\nNODE n\nD 70000\n", false, 0, 0},
      {"LOCATION /x\nNODE n\nD 1\nD 2\n", false, 0, 0},
      {"LOCATION /x\nNODE n\nD 1\nTIMEOUT soon\n", false, 0, 0},
      {"NODE n\nD 1\n", false, 0, 0},
  };
  for (const auto& c : cases) {
    home.define("db", c.text);
    const vok::VokStormDatabaseDef* d = vok::vokstorm_database_get("db");
    ASSERT_EQ(d != nullptr, c.valid) << c.text;
    if (!d) continue;
    EXPECT_EQ(d->charset, c.charset) << c.text;
    EXPECT_EQ(d->timeout, c.timeout) << c.text;
    EXPECT_STREQ(d->name, "db");
  }
  home.define("db", "LOC /data/parcels\nN node1\nD 7\n");
  const auto* d = vok::vokstorm_database_read("db", home.path().c_str());
  ASSERT_NE(d, nullptr);
  EXPECT_STREQ(d->location, "/data/parcels");
  EXPECT_STREQ(d->node, "node1");
  EXPECT_EQ(d->number, 7);
  EXPECT_EQ(vok::vokstorm_database_get("missing"), nullptr);
}

TEST(VokStormDefinition, KeywordIndexByAbbreviation) {
  const std::pair<const char*, int> cases[] = {{"LOCATION", 0}, {"loc", 0}, {"N", 1},          {"D", 2},
                                               {"C", 3},        {"T", 4},   {"E", 5},          {"P", 6},
                                               {"user", 7},     {"X", -1},  {"LOCATIONS", -1}, {"", -1}};
  for (const auto& [w, k] : cases) EXPECT_EQ(vok::vokstorm_keyword(w), k) << w;
}

TEST(VokStormDefinition, DatabaseNamesArePlainNames) {
  Home home;
  home.define("db", "LOC /x\nN n\nD 1\n");
  voktest::write_file(home.path() / "outside", "LOC /x\nN n\nD 1\n");
  EXPECT_NE(vok::vokstorm_database_get("db"), nullptr);
  for (const char* bad : {"../outside", "/etc/passwd", ".hidden", "a/b", "..", ""})
    EXPECT_EQ(vok::vokstorm_database_get(bad), nullptr) << bad;
}

// A database "parcels" with the libraries CITY (tiled) and plain (not).
class Describe : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(home.ok()) << home.error();
    loc = (home.path() / "data").string();
    home.define("parcels", "LOC " + loc + "\nN node1\nD 7\n");
    home.define("ghost", "LOC " + loc + "/nowhere\nN n\nD 8\n");
    home.define("broken", "N n\n");
    voktest::write_file(fs::path(loc) / "city" / "tiles.ts", "");
    voktest::write_file(fs::path(loc) / "county" / "tiles.ts", "");
    fs::create_directories(fs::path(loc) / "plain");
  }
  std::pair<int, std::string> ask(int request, int type, const char* a = "", const char* b = "", const char* c = "",
                                  int size = 4096) {
    std::string out(static_cast<std::size_t>(size), 'x');
    const int st = vok::vokstorm_describe(request, type, a, b, c, size, out.data());
    return {st, std::string(out.c_str())};
  }
  Home home;
  std::string loc;
};

TEST_F(Describe, RequestsAnswerAsGiven) {
  MessageCapture cap;
  struct Case {
    int request, type;
    const char *a, *b;
    int status;
    std::string answer;
  };
  const Case cases[] = {
      {2, 0, "", "", 0, "PARCELS"},
      {2, 1, "par*", "", 0, "PARCELS"},
      {2, 1, "x*", "", 0, ""},
      {2, 1, "", "", 1, ""},
      {2, 5, "", "", -1, ""},
      {3, 1, "parcels", "", 0, "7,node1," + loc + ",owner not found"},
      {3, 1, "unknown", "", 0, ""},
      {3, 1, "", "", 1, ""},
      {4, 1, "parcels", "", 0, "CITY,COUNTY"},
      {4, 1, "parcels.ci*", "", 0, "CITY"},
      {4, 2, "parcels", "co*", 0, "COUNTY"},
      {4, 2, "parcels", "", 2, ""},
      {4, 1, "unknown", "", 0, ""},
      {5, 2, "parcels.city", "PROJECTION", 0, ""},
      {5, 2, "parcels.city", "AREA", 2, ""},
      {5, 2, "parcels.city", "EXTENT", -17, ""},
      {6, 1, "parcels.city", "", -17, ""},
      {7, 2, "parcels.city.roads", "HISTORYENABLED", 1, ""},
      {7, 2, "parcels.city.roads", "COLOUR", 2, ""},
      {8, 1, "unknown", "", 1, ""},
      {8, 1, "parcels@city", "", -40, ""},
      {9, 0, "", "", -1, ""},
      {14, 1, "a", "b", -1, ""},
      {25, 0, "", "", -17, ""},
  };
  for (const auto& c : cases) {
    const auto [st, answer] = ask(c.request, c.type, c.a, c.b);
    EXPECT_EQ(st, c.status) << c.request << " " << c.a << " " << c.b;
    EXPECT_EQ(answer, c.answer) << c.request << " " << c.a << " " << c.b;
  }
  EXPECT_TRUE(cap.contains("No VokStorm database connection available."));
}

TEST_F(Describe, StatFailureOfTheLocationIsReported) {
  MessageCapture cap;
  const auto [st, answer] = ask(3, 1, "ghost");
  EXPECT_EQ(st, -33);
  EXPECT_EQ(answer, "");
  EXPECT_TRUE(cap.contains("Can not get stat of file: " + loc + "/nowhere."));
  // Request 2 leaves out a database whose location is missing.
  EXPECT_EQ(ask(2, 0).second, "PARCELS");
}

TEST_F(Describe, LongAnswersAreCut) {
  // "CITY,COUNTY" needs 12 bytes with its terminator.
  EXPECT_EQ(ask(4, 1, "parcels", "", "", 12), std::make_pair(0, std::string("CITY,COUNTY")));
  EXPECT_EQ(ask(4, 1, "parcels", "", "", 11), std::make_pair(-111, std::string("CITY")));
  EXPECT_EQ(ask(3, 1, "parcels", "", "", 8), std::make_pair(-111, std::string("7,node1")));
}

TEST_F(Describe, MissingInstallationDirectoryIsNoCrash) {
  fs::remove_all(home.path() / "vokstorm");
  EXPECT_EQ(ask(2, 0).first, -40);
  EXPECT_EQ(ask(3, 1, "parcels"), std::make_pair(0, std::string()));
  char list[64];
  int st = 9;
  vok::VSSHOW(1, "", list, st);
  EXPECT_EQ(st, 0);
  EXPECT_EQ(vm::FStr(list).str(), "");
}

TEST_F(Describe, TablesOfTheLibraries) {
  const fs::path tabs = fs::path(loc) / "vokstorm" / "merotabs";
  fs::create_directories(tabs);
  std::string err;
  ASSERT_TRUE(
      vmfix::build("workspace 1\ntable 1!ROADS.LUT\n  item CODE I 4 4 -1\n"
                   "table 1!RIVERS.LUT\n  item CODE I 4 4 -1\n",
                   tabs, err))
      << err;
  EXPECT_EQ(ask(8, 1, "parcels"), std::make_pair(0, std::string("ROADS.LUT,RIVERS.LUT")));
  EXPECT_EQ(ask(8, 1, "parcels@@RO*"), std::make_pair(0, std::string("ROADS.LUT")));
  EXPECT_EQ(ask(8, 2, "parcels", "RI*"), std::make_pair(0, std::string("RIVERS.LUT")));
  // The access of a table of the add-on is that of its data file.
  EXPECT_EQ(ask(10, 1, "parcels@@ROADS.LUT"), std::make_pair(0, std::string("READ,WRITE")));
  EXPECT_EQ(ask(10, 1, "parcels@@NOTHERE"), std::make_pair(0, std::string("NONE")));
  MessageCapture cap;
  EXPECT_EQ(ask(8, 1, "parcels@../..").first, 1);
  EXPECT_TRUE(cap.contains("refused: not a plain name"));
}

TEST_F(Describe, AccessOfADatabaseDirectory) {
  EXPECT_EQ(ask(10, 1, "parcels"), std::make_pair(0, std::string("READ,WRITE")));
  EXPECT_EQ(ask(10, 1, "nothing"), std::make_pair(0, std::string("NONE")));
  EXPECT_EQ(ask(10, 1, "parcels.city.none"), std::make_pair(0, std::string("NONE")));
  EXPECT_EQ(ask(10, 1, "parcels.city"), std::make_pair(0, std::string("READ,WRITE")));
}

// The library CITY as a workspace with a layer table; a workspace of
// coverages registered with the add-on through their tolerances.
TEST_F(Describe, LayersFeatureClassesAndWorkspaceCoverages) {
  std::string err;
  ASSERT_TRUE(
      vmfix::build("workspace city\n"
                   "coverage city/roads\n"
                   "  arc 1 from=1 to=2 left=0 right=0 : 0 0, 1 1\n"
                   "  pal box=0,0,1,1 : 1 1 0\n"
                   "  table aat\n  table pat\n  table rat bus\n"
                   "coverage city/rivers\n"
                   "table city!LAYERS\n"
                   "  item NAME C 16 16 -1\n  item COVERAGE C 32 32 -1\n"
                   "  rec NAME=\"roads\" COVERAGE=\"roads\"\n"
                   "  rec NAME=\"rivers\" COVERAGE=\"rivers\"\n"
                   "  rec NAME=\"gone\" COVERAGE=\"gone\"\n"
                   "  rec NAME=\"sneaky\" COVERAGE=\"../city/roads\"\n"
                   "workspace ws\n"
                   "coverage ws/a\n  tol 2 7 1\n"
                   "coverage ws/b\n  tol 2 9 1\n"
                   "coverage ws/c\n",
                   loc, err))
      << err;
  EXPECT_EQ(ask(6, 1, "parcels.city"), std::make_pair(0, std::string("ROADS,RIVERS")));
  EXPECT_EQ(ask(6, 1, "parcels.city.ri*"), std::make_pair(0, std::string("RIVERS")));
  EXPECT_EQ(ask(6, 2, "parcels.city", "R?ADS"), std::make_pair(0, std::string("ROADS")));
  EXPECT_EQ(ask(6, 1, "parcels.town").first, -17);
  EXPECT_EQ(ask(7, 2, "parcels.city.roads", "FEATURECLASSES"), std::make_pair(0, std::string("ROUTE.BUS,POLYGON,ARC")));
  EXPECT_EQ(ask(7, 2, "parcels.city.roads", "HISTORYENABLED"), std::make_pair(0, std::string(".FALSE.")));
  EXPECT_EQ(ask(7, 2, "parcels.city.roads", "NETWORKINDEXED"), std::make_pair(0, std::string(".FALSE.")));
  EXPECT_EQ(ask(17, 1, (loc + "/ws").c_str()), std::make_pair(0, std::string("a,b")));
  EXPECT_EQ(ask(17, 2, (loc + "/ws").c_str(), "parcels"), std::make_pair(0, std::string("a")));
  EXPECT_EQ(ask(17, 2, (loc + "/ws").c_str(), "#").first, 2);
  EXPECT_EQ(ask(17, 3, (loc + "/ws").c_str(), "parcels", "ALL"), std::make_pair(0, std::string("a")));
  EXPECT_EQ(ask(17, 3, (loc + "/ws").c_str(), "parcels", "SOME").first, 3);
  EXPECT_EQ(ask(17, 3, (loc + "/ws").c_str(), "parcels", "ACTIVE").first, -1);
  EXPECT_EQ(ask(17, 1, (loc + "/city/roads").c_str()).first, 1);
}

}  // namespace
