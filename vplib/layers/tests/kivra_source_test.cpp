// The database layer source: the refusing client of this system, the
// texts and tables, and loads and scans over an in-memory client.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "coverage_fixture.hpp"
#include "memory_client.hpp"
#include "vmbase/msg.hpp"
#include "vmfeat/coverage.hpp"
#include "vmfeat/mero.hpp"
#include "vmfix/vmfix.hpp"
#include "vplib/layers/kivrasrc.hpp"
#include "vplib/layers/manager.hpp"
#include "selsys/layer_scans.hpp"
#include "selsys/map_libraries.hpp"
#include "voklib/workspaces.hpp"

using namespace vp;
using layertest::MemoryClient;

namespace {

// Exercises the layer calls (lyr_) and the database source beneath them (kivrasrc_) against an
// in-memory client, checking both the return codes and what the client ends up holding. A test
// makes a Connected, adds layers to its client and connects with kivrasrc_connect; where it needs
// coverages, it first builds a temporary workspace from a text description. Loads run between a
// begin or open call and its matching end or close, and scans go through a channel number that the
// open call hands back. The client and the layer list outlive single calls, so their setup and
// teardown are tied to Connected's scope.
const std::string kCoverages = R"(workspace ws
coverage ws/wells precision=double
  bnd 0 0 100 100
)" + layertest::kWellLabels + R"(  table pat
    item NAME C 12 12 -1
    item DEPTH I 4 5 -1
    item ORDER I 4 5 -1
    rec AREA=0 PERIMETER=0 WELLS#=1 WELLS-ID=1 NAME="north" DEPTH=120 ORDER=1
    rec AREA=0 PERIMETER=0 WELLS#=2 WELLS-ID=2 NAME="centre" DEPTH=40 ORDER=2
    rec AREA=0 PERIMETER=0 WELLS#=3 WELLS-ID=3 NAME="east" DEPTH=75 ORDER=3
)" + layertest::kParcelsAndStreets;

// Installs a client for the test's life and connects through it.
struct Connected {
  // Does not own the client: ownership goes to kivra_install_client, so the pointer must not be
  // used once the destructor has installed nullptr.
  MemoryClient* client = nullptr;
  Connected() {
    auto c = std::make_unique<MemoryClient>();
    // The raw pointer is taken before the move, because c is empty afterwards.
    client = c.get();
    kivra::kivra_install_client(std::move(c));
    lyr_init();
  }
  // Undoes the constructor in reverse order, so that lyr_term still runs with the client
  // installed.
  ~Connected() {
    lyr_term();
    kivra::kivra_install_client(nullptr);
  }
};

}  // namespace

TEST(KivraSource, LoadsAndScansOverAnInMemoryClient) {
  vmfix::TempWorkspace w(kCoverages);
  ASSERT_TRUE(w.ok()) << w.error();
  Connected k;
  using C = MemoryClient;
  // The client's table already calls its third column ISP_ORDER, while the coverage's item is
  // plain ORDER; the load below has to bring the two together.
  k.client->add_layer(2, "wells", 0x01,
                      {C::column("NAME", 5, 12), C::column("DEPTH", 2, 4), C::column("ISP_ORDER", 1, 2)});
  k.client->add_layer(3, "parcels", 0x30, {});
  k.client->layers[3].has_table = false;
  ASSERT_EQ(kivrasrc_connect("srv", "inst", "bob", "pw"), 0);
  std::string ds;
  ASSERT_EQ(kivrasrc_dataset_name(ds), 0);
  EXPECT_EQ(ds, "ds1");
  // The name table counts from 0 and the column type codes from 1, so code 5, used for NAME above,
  // is entry 4.
  EXPECT_EQ(kivrasrc_type_name_table()[4], "varchar2");
  EXPECT_EQ(kivrasrc_layer_exists("2"), 1) << "digits name a layer by number";
  EXPECT_EQ(kivrasrc_layer_exists("wells"), 1);
  EXPECT_EQ(kivrasrc_layer_exists("9"), 0);
  EXPECT_EQ(kivrasrc_layer_has_class("wells", 1), 1);
  EXPECT_EQ(kivrasrc_layer_has_class("wells", 3), 0);
  std::string text;
  ASSERT_EQ(kivrasrc_describe_layer("ds1", "3", text), 0);
  // The mask 0x30 is 16 + 32, bits 4 and 5, and the letters stand in the same two places counted
  // from 0 at the left.
  EXPECT_EQ(text, "3 ----PD-- 2D");
  EXPECT_EQ(kivrasrc_describe_layer("other", "3", text), 1);

  ASSERT_EQ(lyr_create("wl", kKivraSource, "wells", "", "point"), 0);
  // Names the layer by its number, so the lookup by digits is also covered through lyr_create.
  ASSERT_EQ(lyr_create("pl", kKivraSource, "3", "", "polygon"), 0);
  EXPECT_EQ(lyr_find("wl")->server, "ds1");

  // Load the wells with their attributes, the parcels' polygons without.
  int table = 0, nrec = 0, reclen = 0;
  // The code 1 selects the point attribute table; the node test further down passes 4 for the node
  // table.
  vm::meroatC((w / "ws/wells").c_str(), 1, "", 1, &table, &nrec, &reclen);
  ASSERT_GT(table, 0);
  ASSERT_EQ(lyr_load_open("wl", 1), 0);
  // With both lists empty the source pairs items and columns itself. The scan below reads 1, 2, 3
  // back from ISP_ORDER, which shows that the item ORDER found its prefixed column.
  ASSERT_EQ(lyr_load_columns("wl", table, {}, {}), 0);
  const int labels = vm::labopnC((w / "ws/wells").c_str(), 1);
  std::vector<int> loaded;
  for (int n = 1; n <= 3; ++n) {
    // The attributes of record n go in before its shape; the shape call is the one that returns
    // the number of the new feature.
    ASSERT_EQ(lyr_load_attributes("wl", table, n), 0);
    int f = 0;
    ASSERT_EQ(lyr_load_point("wl", labels, n, f), 0);
    loaded.push_back(f);
  }
  vm::labclsC(labels);
  vm::MERCLS(table);
  ASSERT_EQ(lyr_load_close("wl"), 0);
  EXPECT_EQ(loaded, (std::vector<int>{1, 2, 3}));
  ASSERT_EQ(lyr_load_open("pl", 0), 0);
  const int pal = vm::palopnC((w / "ws/parcels").c_str(), 1), arcs = vm::arcopnC((w / "ws/parcels").c_str(), 1);
  int f = 0;
  // Loading starts at polygon 2, since polygon 1 of a coverage is the area outside the others. The
  // scan of this layer therefore meets polygon 2 first.
  ASSERT_EQ(lyr_load_polygon("pl", pal, arcs, 2, f), 0);
  ASSERT_EQ(lyr_load_polygon("pl", pal, arcs, 3, f), 0);
  vm::palclsC(pal);
  vm::arcclsC(arcs);
  ASSERT_EQ(lyr_load_close("pl"), 0);

  // A scan delivers what was loaded.
  int index = 0;
  ASSERT_EQ(lyr_search_open("wl", {"NAME", "DEPTH", "ISP_ORDER"}, index), 0);
  std::vector<std::string> seen;
  // A result of 0 means that a feature is current and f holds its number; any other result ends
  // the loop.
  for (int r = lyr_search_first(index, f); r == 0; r = lyr_search_next(index, f)) {
    ItemValue v;
    // Asked for in lower case although the channel was opened with NAME: item names match without
    // regard to case.
    ASSERT_EQ(lyr_search_get(index, "name", v), 0);
    // The length is the column's width, not that of the text: "north" has 5 characters and still
    // reports 12.
    std::string line = std::to_string(f) + " " + v.text + " " + std::to_string(v.length);
    ASSERT_EQ(lyr_search_get(index, "DEPTH", v), 0);
    line += " " + std::to_string(static_cast<int>(v.number));
    ASSERT_EQ(lyr_search_get(index, "ISP_ORDER", v), 0);
    line += " " + std::to_string(static_cast<int>(v.number));
    ShapeRef s;
    ASSERT_EQ(lyr_search_shape(index, s), 0);
    // std::to_string writes a double with six decimals, hence 10.000000 in the expected lines.
    line += " " + std::to_string(s->type) + " " + std::to_string(s->points[0]) + "," + std::to_string(s->points[1]);
    seen.push_back(line);
  }
  EXPECT_EQ(seen, (std::vector<std::string>{"1 north 12 120 1 1 10.000000,10.000000",
                                            "2 centre 12 40 2 1 50.000000,50.000000",
                                            "3 east 12 75 3 1 90.000000,20.000000"}));
  ItemValue v;
  EXPECT_EQ(lyr_search_get(index, "NAME", v), -14) << "no current feature after the end";
  // The centre well at (50, 50) lies about 1.41 from (49, 51), within the distance of 2. The other
  // two wells are far outside it, so the next call reports the end with 1.
  ASSERT_EQ(lyr_search_near(index, 49, 51, 2, f), 0);
  EXPECT_EQ(f, 2);
  EXPECT_EQ(lyr_search_next(index, f), 1);
  ASSERT_EQ(lyr_search_close(index), 0);

  ASSERT_EQ(lyr_search_open("pl", {}, index), 0);
  ASSERT_EQ(lyr_search_first(index, f), 0);
  ShapeRef s;
  ASSERT_EQ(lyr_search_shape(index, s), 0);
  EXPECT_EQ(s->type, 3);
  EXPECT_EQ(s->count, 10) << "two rings of five points";
  EXPECT_EQ(lyr_search_get(index, "X", v), 1) << "a channel without items has no columns";
  // The two refusals differ: reading a column that the channel lacks gives 1, writing on this
  // channel gives -14.
  EXPECT_EQ(lyr_search_put(index, "X", 1, ""), -14);
  ASSERT_EQ(lyr_search_close(index), 0);
  // Zeroed first, so the 100 checked below can only have come from the call.
  LayerExtent e{};
  ASSERT_EQ(lyr_extent("pl", e), 0);
  EXPECT_EQ(e[2], 100);

  // Creation: the first free number from 2, columns from the table with
  // reserved words prefixed.
  k.client->add_layer(5, "five", 0x01, {});
  // The two lists run in parallel: item DEPTH becomes DEPTH-M, while the items left out of them,
  // such as NAME, keep their names. Layers 2, 3 and 5 are taken by now, which leaves 4 as the
  // first free number.
  ASSERT_EQ(kivrasrc_create_layer("ds1", "new", w / "ws/wells", "point", 10, "", 0, {"DEPTH"}, {"DEPTH-M"}), 0);
  ASSERT_EQ(k.client->layers.count(4), 1u);
  // The grid size 10 reaches the client multiplied by 1000.
  EXPECT_EQ(k.client->layers[4].desc.grid[0], 10000);
  ASSERT_FALSE(k.client->calls.empty());
  const std::string defs = k.client->calls.back();
  // The hyphen of the requested name DEPTH-M has become an underscore in the column name.
  EXPECT_NE(defs.find("DEPTH_M integer"), std::string::npos) << defs;
  EXPECT_NE(defs.find("ISP_ORDER integer"), std::string::npos) << defs;
  EXPECT_NE(defs.find("NAME varchar2(12)"), std::string::npos) << defs;
  EXPECT_EQ(kivrasrc_create_layer("other", "x", w / "ws/wells", "point", 10, "", 0, {}, {}), 1);
  EXPECT_EQ(kivrasrc_drop_layer("ds1", "new"), 0);
  EXPECT_EQ(k.client->layers.count(4), 0u);
  EXPECT_EQ(kivrasrc_disconnect("other"), 1) << "another dataset: the connection stays";
  EXPECT_EQ(kivrasrc_connected(), 1);
  EXPECT_EQ(kivrasrc_disconnect(""), 0);
  EXPECT_EQ(kivrasrc_connected(), 0);
}

// A library layer: the counts come from every tile of the layer scan, the
// columns from the first tile's attribute table.
TEST(KivraSource, CreationFromALibraryLayerCountsEveryTile) {
  // Starts out empty because the description has to contain the directory's own path, which is
  // known only once the directory exists.
  vmfix::TempWorkspace w;
  ASSERT_TRUE(w.ok()) << w.error();
  const std::string root = w.path().string();
  // The tables form a chain: LIBRARIES leads from LIB1 to its directory, LAYERS from ROADS to the
  // coverage name, and the index coverage lists the tile directories. Its first record, "outside",
  // has no directory built for it.
  std::string d =
      "workspace maplibs\ntable maplibs!LIBRARIES\n  item NAME C 32 32 -1\n  item LOCATION C 128 128 -1\n"
      "  rec NAME=\"LIB1\" LOCATION=\"" +
      root +
      "/lib1\"\nworkspace scratch\nworkspace lib1\n"
      "coverage lib1/index precision=single\n  bnd 0 0 100 100\n  table pat\n    item ROADS C 1 1 -1\n"
      "    item LOCATION C 128 128 -1\n    rec ROADS=\"P\" LOCATION=\"outside\"\n"
      "    rec ROADS=\"P\" LOCATION=\"t01\"\n    rec ROADS=\"P\" LOCATION=\"t02\"\n"
      "table lib1!LAYERS\n  item NAME C 16 16 -1\n  item COVERAGE C 32 32 -1\n"
      "  rec NAME=\"ROADS\" COVERAGE=\"roads\"\n";
  // Appends a coverage to d, so the calls must come in the order in which the text is to be read.
  // Label i sits at x = 10 * i: three labels lie at 10, 20 and 30.
  const auto coverage = [&d](const std::string& path, int labels) {
    d += "coverage " + path + " precision=single\n";
    for (int i = 1; i <= labels; ++i)
      d += "  label " + std::to_string(i) + " poly=0 : " + std::to_string(10 * i) + " 50 0 0 0 0\n";
    d += "  table pat\n    item CODE I 4 4 -1\n";
    // A second loop, because the label lines have to be finished before the table and its records
    // begin.
    for (int i = 1; i <= labels; ++i) d += "    rec CODE=" + std::to_string(i) + "\n";
  };
  // This coverage lies in the library's own directory and has one label. It must not enter the
  // count, which is 3 + 2 = 5 from the tiles and not 6.
  coverage("lib1/roads", 1);
  d += "workspace lib1/t01\n";
  coverage("lib1/t01/roads", 3);
  d += "workspace lib1/t02\n";
  coverage("lib1/t02/roads", 2);
  std::string err;
  ASSERT_TRUE(vmfix::build(d, w.path(), err)) << err;
  // The current directory and VOKHOME belong to the whole process, so both are kept here and put
  // back at the end for the tests that follow.
  const std::filesystem::path saved_dir = std::filesystem::current_path();
  const char* old_home = std::getenv("VOKHOME");
  // Copied, because the text getenv points to may change or go away once setenv is called.
  const std::string saved_home = old_home ? old_home : "";
  ::setenv("VOKHOME", root.c_str(), 1);
  int st = 0;
  vok::WRKSET(vm::CFStr(root + "/scratch"), st);
  sel::LIBINI();
  ASSERT_EQ(sel::liballC("lib1"), 0);
  {
    // An inner scope, so that the client and the layers are taken down before the library is
    // closed below.
    Connected k;
    ASSERT_EQ(kivrasrc_connect("srv", "inst", "bob", "pw"), 0);
    // The source is written as library and layer joined by a dot, not as a path to a coverage.
    ASSERT_EQ(kivrasrc_create_layer("ds1", "roads", "LIB1.ROADS", "point", 10, "", 0, {}, {}), 0);
    ASSERT_EQ(k.client->finished.size(), 1u);
    EXPECT_EQ(k.client->finished[0], (std::pair<int, int>{5, 1})) << "3 and 2 label points, one point each";
    ASSERT_FALSE(k.client->calls.empty());
    EXPECT_NE(k.client->calls.back().find("CODE "), std::string::npos) << k.client->calls.back();
    // A configuration keyword passes no sizing values.
    ASSERT_EQ(kivrasrc_create_layer("ds1", "roads2", "LIB1.ROADS", "point", 10, "KEY", 0, {}, {}), 0);
    EXPECT_EQ(k.client->finished.back(), (std::pair<int, int>{0, 0}));
    EXPECT_EQ(kivrasrc_disconnect(""), 0);
  }
  sel::lslfinC();
  sel::LIBFIN();
  std::filesystem::current_path(saved_dir);
  // Here old_home only tells whether the variable was set; its text comes from the copy.
  if (old_home) ::setenv("VOKHOME", saved_home.c_str(), 1);
  else ::unsetenv("VOKHOME");
}

TEST(KivraSource, AnnotationNodesAndRegionsLoad) {
  vmfix::TempWorkspace w(kCoverages);
  ASSERT_TRUE(w.ok()) << w.error();
  Connected k;
  using C = MemoryClient;
  k.client->add_layer(6, "anno", 0x7F, {C::column("VM_ANNO_TEXT", 6, 0)});
  k.client->add_layer(7, "nodes", 0x01, {});
  k.client->layers[7].has_table = false;
  ASSERT_EQ(kivrasrc_connect("srv", "inst", "bob", "pw"), 0);
  ASSERT_EQ(lyr_create("an", kKivraSource, "anno", "", "annotation"), 0);
  ASSERT_EQ(lyr_create("nd", kKivraSource, "nodes", "", "point"), 0);

  ASSERT_EQ(lyr_load_open("an", 1), 0);
  const int ann = vm::annopnC((w / "ws/streets").c_str(), "", 1);
  ASSERT_GT(ann, 0);
  int f = 0;
  ASSERT_EQ(lyr_load_annotation("an", ann, 1, f), 0);
  vm::annclsC(ann);
  ASSERT_EQ(lyr_load_close("an"), 0);
  int index = 0;
  ASSERT_EQ(lyr_search_open("an", {"VM_ANNO_TEXT"}, index), 0);
  ASSERT_EQ(lyr_search_first(index, f), 0);
  ItemValue v;
  ASSERT_EQ(lyr_search_get(index, "VM_ANNO_TEXT", v), 0);
  EXPECT_EQ(v.type, 6);
  // For two points that is 4 * (8 + 136) = 576 bytes: four 4-byte words a point and 136 words for
  // the rest.
  ASSERT_EQ(v.length, 4 * (4 * 2 + 136)) << "the record's words for two points, without the magic";
  vm::AnnoRecord rec{};
  // The length asserted above bounds this copy. The text of a BLOB value is raw bytes, so it
  // cannot be handled as a terminated string.
  std::memcpy(&rec, v.text, static_cast<std::size_t>(v.length));
  EXPECT_EQ(rec.npts, 2);
  EXPECT_EQ(std::string(rec.text, 7), "Main St");
  EXPECT_EQ(rec.height, 2.5);
  // The points are stored as x, y pairs, so element 2 is the x of the second point.
  EXPECT_EQ(rec.pts[2], 20);
  ShapeRef s;
  ASSERT_EQ(lyr_search_shape(index, s), 0);
  EXPECT_EQ(s->type, 2) << "two placement points make a line";
  ASSERT_EQ(lyr_search_close(index), 0);
  // The BLOB as stored starts with 71, most significant byte first.
  const auto& stored = k.client->layers[6].rows.at(0).values.at(0);
  // Guards the four-byte slice below. Those leading bytes are the ones the scan leaves out of the
  // value it delivers.
  ASSERT_GE(stored.size(), 4u);
  EXPECT_EQ(std::vector<unsigned char>(stored.begin(), stored.begin() + 4), (std::vector<unsigned char>{0, 0, 0, 71}));

  // Nodes through the arcs their records name.
  int table = 0, nrec = 0, reclen = 0;
  vm::meroatC((w / "ws/parcels").c_str(), 4, "", 1, &table, &nrec, &reclen);
  ASSERT_GT(table, 0);
  const int arcs = vm::arcopnC((w / "ws/parcels").c_str(), 1);
  // Opened without attributes: the node table passed below serves to find each node's arc, not to
  // fill columns.
  ASSERT_EQ(lyr_load_open("nd", 0), 0);
  ASSERT_EQ(lyr_load_node("nd", table, arcs, 1, f), 0);
  ASSERT_EQ(lyr_load_node("nd", table, arcs, 2, f), 0);
  ASSERT_EQ(lyr_load_close("nd"), 0);
  vm::arcclsC(arcs);
  vm::MERCLS(table);
  ASSERT_EQ(k.client->layers[7].rows.size(), 2u);
  double x = 0, y = 0;
  // Stored points are in the client's own units, so the client converts them back before the
  // comparison.
  k.client->kivra_point_get(k.client->layers[7].rows[1].feature.points.at(0), x, y);
  EXPECT_EQ(x, 0);
  EXPECT_EQ(y, 100) << "node 2 is the to-node of arc 1: its last point";
}

TEST(KivraSource, RingsJoinWhereTheyShareAVertex) {
  // Turns a flat list into points. The loop steps by two and stops on equality, so the list must
  // hold an even count.
  const auto pts = [](std::initializer_list<int> xy) {
    std::vector<kivra::Point> out;
    for (auto it = xy.begin(); it != xy.end(); it += 2) out.push_back({*it, *(it + 1)});
    return out;
  };
  // A square and a triangle touching it at (10, 10), and a separate ring.
  const auto in =
      pts({0, 0, 10, 0, 10, 10, 0, 10, 0, 0, 10, 10, 20, 10, 20, 20, 10, 10, 50, 50, 60, 50, 60, 60, 50, 50});
  // The offsets are the ends of the rings, one past their last point: points 0 to 4, 5 to 8 and 9
  // to 12.
  const auto out = kivrasrc_merge_rings(in, {5, 9, 13});
  // Four square corners, three triangle corners and one closing point make 8, so the 13 points
  // given become 12.
  EXPECT_EQ(out.size(), 8u + 4u) << "the joined ring (7 points and its closing one) and the separate ring";
  const auto same = [](const kivra::Point& a, const kivra::Point& b) { return a.x == b.x && a.y == b.y; };
  EXPECT_TRUE(same(out[0], out[7])) << "the joined ring is closed";
  int touching = 0;
  // Stops before the closing point at 7, which would count the shared vertex a third time if the
  // ring began there.
  for (std::size_t i = 0; i < 7; ++i) touching += same(out[i], {10, 10});
  EXPECT_EQ(touching, 2) << "the shared vertex twice, once for each ring";
  EXPECT_TRUE(same(out[8], {50, 50}));
  EXPECT_TRUE(same(out[11], {50, 50}));

  // A polygon the client refuses is joined and verified again.
  vmfix::TempWorkspace w(kCoverages);
  ASSERT_TRUE(w.ok()) << w.error();
  Connected k;
  k.client->add_layer(3, "parcels", 0x30, {});
  k.client->layers[3].has_table = false;
  // One refusal only, so the second check of the same polygon passes and the load still returns 0.
  k.client->refuse_areas = 1;
  ASSERT_EQ(kivrasrc_connect("srv", "inst", "bob", "pw"), 0);
  ASSERT_EQ(lyr_create("pl", kKivraSource, "parcels", "", "polygon"), 0);
  ASSERT_EQ(lyr_load_open("pl", 0), 0);
  const int pal = vm::palopnC((w / "ws/parcels").c_str(), 1), arcs = vm::arcopnC((w / "ws/parcels").c_str(), 1);
  int f = 0;
  EXPECT_EQ(lyr_load_polygon("pl", pal, arcs, 2, f), 0);
  vm::palclsC(pal);
  vm::arcclsC(arcs);
  ASSERT_EQ(lyr_load_close("pl"), 0);
  ASSERT_EQ(k.client->layers[3].rows.size(), 1u);
  EXPECT_EQ(k.client->layers[3].rows[0].feature.count, 10) << "the hole shares no vertex: both rings stay";
}

// A database layer belongs to the connected dataset: another server's name
// is refused, none takes the connected one, and a layer stops existing when
// the connection is to another dataset. A layer that takes loads only is
// said to be so when it is made.
TEST(KivraSource, LayersBelongToTheConnectedDatasetAndSayWhenLoadOnly) {
  Connected k;
  using C = MemoryClient;
  k.client->add_layer(2, "wells", 0x01, {C::column("NAME", 5, 12)});
  // Bit 20 is what sets this layer apart from "wells" and brings the load-only message.
  k.client->add_layer(4, "pumps", 0x01 | (1 << 20), {C::column("NAME", 5, 12)});
  ASSERT_EQ(kivrasrc_connect("srv", "inst", "bob", "pw"), 0);
  // The rows cover an empty, an exact, a differently cased, an unknown and a merely shortened
  // server name. "ds" is refused, so a prefix of ds1 is not enough, and p2 shows that a refused
  // layer gives no load-only message.
  struct Case {
    const char* name;
    const char* source;
    const char* server;
    int result;
    bool warned;
  } cases[] = {
      {"w0", "wells", "", 0, false},
      {"w1", "wells", "ds1", 0, false},
      {"w2", "wells", "DS1", 0, false},
      {"w3", "wells", "NOSUCHSERVER", -3, false},
      {"w4", "wells", "ds", -3, false},
      {"p1", "pumps", "ds1", 0, true},
      {"p2", "pumps", "NOSUCHSERVER", -3, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Made anew for each case, so a message from one row cannot satisfy the check of the next.
    vm::base::testing::MessageCapture cap;
    EXPECT_EQ(lyr_create(c.name, kKivraSource, c.source, c.server, "point"), c.result);
    EXPECT_EQ(cap.contains(std::string(c.name) + " is in LOADONLY mode"), c.warned) << cap.text();
    EXPECT_EQ(lyr_find(c.name) != nullptr, c.result == 0);
    // A refused layer leaves no record, so lyr_find would give null to the lines below.
    if (c.result != 0) continue;
    EXPECT_EQ(lyr_find(c.name)->server, "ds1") << "the connected dataset's name is recorded";
    EXPECT_EQ(lyr_exists(*lyr_find(c.name)), 1);
  }
  int kind = 0, exists = 0;
  std::string source, server, cls;
  ASSERT_EQ(lyr_summary("w2", kind, source, server, cls, exists), 0);
  EXPECT_EQ(server, "ds1");
  // Changes the name under an open connection. The answers follow it from 1 to 0 and back, so
  // lyr_exists compares with the client's present dataset and not with one remembered from the
  // connect.
  k.client->dataset = "ds2";
  EXPECT_EQ(lyr_exists(*lyr_find("w1")), 0) << "a layer of another dataset than the connected one";
  k.client->dataset = "DS1";
  EXPECT_EQ(lyr_exists(*lyr_find("w1")), 1) << "names compared without regard to case";
}

// A direct load flushes after every thousand inserts with a progress dot
// written on the status line; its end flushes what is left since then.
TEST(KivraSource, DirectLoadsFlushEveryThousandWithADot) {
  // The two counts lie on either side of the threshold. With 1000 the loop flushes nothing, and
  // the end does the one flush and leaves a newline. With 1001 the last insert brings the flush
  // and its dot, and the end has nothing left to do.
  for (const int features : {1000, 1001}) {
    Connected k;
    k.client->buffer_refused = true;
    k.client->add_layer(2, "lines", 0x06, {});
    ASSERT_EQ(kivrasrc_connect("srv", "inst", "bob", "pw"), 0);
    // Filled in by hand, since these calls take the record directly and need no lyr_create.
    LayerRecord layer;
    layer.source = "lines";
    layer.class_code = 2;
    auto arc = std::make_unique<vm::ArcRecord>();
    arc->n = 2;
    arc->xy[0] = 1, arc->xy[1] = 1, arc->xy[2] = 5, arc->xy[3] = 5;
    testing::internal::CaptureStdout();
    ASSERT_EQ(kivrasrc_load_begin(layer, 0), 0);
    for (int n = 0; n < features; ++n) {
      int f = 0;
      ASSERT_EQ(kivrasrc_load_line(arc.get(), f), 0);
    }
    // Read before the end call, to tell flushes made during the inserts from the one the end may
    // add.
    const int flushed = k.client->flushes;
    ASSERT_EQ(kivrasrc_load_end(), 0);
    const std::string out = testing::internal::GetCapturedStdout();
    EXPECT_EQ(flushed, features > 1000 ? 1 : 0) << features;
    EXPECT_EQ(k.client->flushes, 1) << features;
    EXPECT_EQ(out, features > 1000 ? "." : "\n") << features;
    kivrasrc_disconnect("");
  }
}

// The annotation writer stores each record into the BLOB column it was
// begun with, whatever that column is named.
TEST(KivraSource, AnnotationWriterFillsItsNamedColumn) {
  Connected k;
  using C = MemoryClient;
  k.client->add_layer(6, "notes", 0x7F, {C::column("WORDS", 6, 0)});
  ASSERT_EQ(kivrasrc_connect("srv", "inst", "bob", "pw"), 0);
  LayerRecord layer;
  layer.source = "notes";
  layer.class_code = 6;
  ASSERT_EQ(kivrasrc_annotation_begin(layer, "words"), 0);
  auto rec = std::make_unique<vm::AnnoRecord>();
  rec->npts = 1;
  rec->pts[0] = 3, rec->pts[1] = 4;
  int f = 0;
  // The size is given in words: 4 for the single point and 136 for the rest.
  ASSERT_EQ(kivrasrc_put_annotation(rec.get(), 4 + 136, f), 0);
  ASSERT_EQ(kivrasrc_annotation_end(), 0);
  ASSERT_EQ(k.client->layers[6].rows.size(), 1u);
  const auto& stored = k.client->layers[6].rows[0].values.at(0);
  // 4 * 140 bytes of record and 4 leading bytes make 564.
  ASSERT_EQ(stored.size(), 4u * (4 + 136) + 4);
  EXPECT_EQ(std::vector<unsigned char>(stored.begin(), stored.begin() + 4), (std::vector<unsigned char>{0, 0, 0, 71}));
  kivrasrc_disconnect("");
}

// A first-for-update binds the channel's first item for writing: a date
// given as yyyymmdd is stored broken down and reads back so.
TEST(KivraSource, AnUpdatedDateReadsBackBrokenDown) {
  Connected k;
  using C = MemoryClient;
  k.client->add_layer(2, "dated", 0x01, {C::column("DAY", 7, 12), C::column("N", 2, 4)});
  ASSERT_EQ(kivrasrc_connect("srv", "inst", "bob", "pw"), 0);
  LayerRecord layer;
  layer.source = "dated";
  layer.class_code = 1;
  ASSERT_EQ(kivrasrc_load_begin(layer, 1), 0);
  auto arc = std::make_unique<vm::ArcRecord>();
  arc->n = 2;
  arc->xy[0] = 1, arc->xy[1] = 1, arc->xy[2] = 1, arc->xy[3] = 1;
  int f = 0;
  // Stores a row without giving any column values; the date arrives only through the update below.
  ASSERT_EQ(kivrasrc_load_line(arc.get(), f), 0);
  ASSERT_EQ(kivrasrc_load_end(), 0);
  int ch = 0;
  ASSERT_EQ(kivrasrc_open(layer, {"DAY", "N"}, ch), 0);
  ASSERT_EQ(kivrasrc_first_for_update(ch, f), 0);
  ASSERT_EQ(kivrasrc_put_item(ch, "DAY", 19970315, ""), 0);
  // Goes back to the feature with a plain first, so the value is fetched again after the write.
  ASSERT_EQ(kivrasrc_first(ch, f), 0);
  ItemValue v;
  ASSERT_EQ(kivrasrc_get_item(ch, "DAY", v), 0);
  ASSERT_EQ(v.type, 7);
  ASSERT_NE(v.date, nullptr);
  // The parts count as in the C library's struct tm: years from 1900 and months from 0, so
  // 19970315 becomes 97, 2 and 15.
  EXPECT_EQ(v.date->years, 97);
  EXPECT_EQ(v.date->month, 2);
  EXPECT_EQ(v.date->day, 15);
  ASSERT_EQ(kivrasrc_close(ch), 0);
  kivrasrc_disconnect("");
}
