// Workspaces to DFAD files, end to end through vokrun as the command
// processor runs the program.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <filesystem>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "cover_to_dfad.hpp"
#include "quandril/dfad_records.hpp"
#include "feature_geometry.hpp"
#include "feature_tables.hpp"
#include "testkit/files.hpp"
#include "testkit/programs.hpp"
#include "testkit/run_program.hpp"
#include "testkit/temp_dir.hpp"
#include "vmbase/msg.hpp"
#include "vmfix/vmfix.hpp"

namespace fs = std::filesystem;

namespace {

using namespace quandril;
using Bytes = std::vector<unsigned char>;
using testkit::Outcome;
using testkit::TempDir;

const std::string kData = std::string(VOK_SOURCE_DIR) + "/tests/data/";

Outcome quandril(const TempDir& dir, const std::string& action, const std::string& first, const std::string& second) {
  return testkit::run_program({testkit::built("vokrun"), "quandril", action, "t:" + first, "t:" + second}, dir);
}

std::string status_of(const Outcome& r) {
  const std::size_t at = r.out.rfind("status:");
  return at == std::string::npos ? std::string() : r.out.substr(at);
}

Outcome dfad_check(const TempDir& dir, const std::string& file) {
  return testkit::run_program({testkit::vokdev(), "dfad", "check", file}, dir);
}

// ---- reading a written file back with the record routines -------------------

struct Manuscript {
  dsh_record dsh;
  dsi_record dsi;
  acc_record acc;
  std::vector<dfad_feature_record> features;
};

std::vector<Manuscript> read_file(const std::string& path) {
  std::vector<Manuscript> out;
  auto s = dfad_stream_open(path.c_str(), "rb");
  if (!s->file) return out;
  for (int guard = 0; guard < 100; ++guard) {
    Manuscript m;
    m.dsh = read_dsh(*s);
    if (s->status != kStatusOk || m.dsh.level == kEndOfFileLevel) break;
    m.dsi = read_dsi(*s);
    m.acc = read_acc(*s);
    s->word_counter = 0;
    s->block_sum = 0;
    for (int k = 0; k < 20000; ++k) {
      dfad_feature_record f = read_dfad_feature(*s);
      if (s->status != kStatusOk || f.type == kEndOfManuscript) break;
      m.features.push_back(std::move(f));
    }
    skip_to_block_end(*s);
    out.push_back(std::move(m));
  }
  dfad_stream_close(std::move(s));
  return out;
}

// ---- the workspace of three pairs --------------------------------------------

// A description table: the golden file's values with a reference of its own.
std::string des_table(const std::string& table, const std::string& ref, const std::string& producer) {
  std::ostringstream o;
  o << "table " << table << "\n  item IDENTIFIER C 20 20 -1\n  item VALUE C 30 30 -1\n";
  // clang-format off
  const std::vector<std::pair<std::string, std::string>> rows = {
      {"LEVEL", "7"},           {"WAGNUMBER", "321"},        {"WAG200CELL", "9"},       {"WAG50CELL", "12"},
      {"SECURITY", "U"},        {"SECCONTROL", "NC"},        {"SECDESC", "FOR TESTS"},  {"SERIES", "DFAD2"},
      {"DATASETREF", ref},      {"EDITION", "04"},           {"MATCHMERGE", "B"},       {"MAINTDATE", "9104"},
      {"MATCHMERGEDATE", "9105"}, {"MAINTDESC", "RVSD"},     {"PRODUCER", producer},    {"PRODSPECSN", "PS2000002"},
      {"PRODSPECAMEND", "03"},  {"PRODSPECDATE", "9002"},    {"HDATUMCODE", "WGS84"},   {"DIGCOLLECT", "SCAN-2"},
      {"COMPDATE", "9103"},     {"HDATUMSOURCE", "MAP"},     {"OLDESTSOURCE", "8502"},  {"NEWESTSOURCE", "9001"},
      {"ABSHACC", "75"},        {"RELHACC", "35"},           {"VHEIGHTACC", "15"},
  };
  // clang-format on
  for (const auto& [id, value] : rows) o << "  rec IDENTIFIER=\"" << id << "\" VALUE=\"" << value << "\"\n";
  return o.str();
}

std::string aat_items(const std::string& c) {
  return "  table aat\n    item FNODE# B 4 12 -1\n    item TNODE# B 4 12 -1\n    item LPOLY# B 4 12 -1\n"
         "    item RPOLY# B 4 12 -1\n    item LENGTH F 8 18 5\n    item " +
         c + "# B 4 12 -1\n    item " + c + "-ID B 4 12 -1\n";
}
std::string aat_rec(const std::string& c, int from, int to, int number, int id) {
  return "    rec FNODE#=" + std::to_string(from) + " TNODE#=" + std::to_string(to) + " LPOLY#=0 RPOLY#=0 LENGTH=0 " +
         c + "#=" + std::to_string(number) + " " + c + "-ID=" + std::to_string(id) + "\n";
}
std::string pat_items(const std::string& c) {
  return "  table pat\n    item AREA F 8 24 3\n    item PERIMETER F 8 24 3\n    item " + c + "# B 4 12 -1\n    item " +
         c + "-ID B 4 12 -1\n";
}
std::string pat_rec(const std::string& c, int number, int id) {
  return "    rec AREA=0 PERIMETER=0 " + c + "#=" + std::to_string(number) + " " + c + "-ID=" + std::to_string(id) +
         "\n";
}
std::string code_items(const char* kind) {
  const std::string head =
      "  item FACODE B 4 5 -1\n  item HEIGHT B 4 5 -1\n  item FICODE B 4 5 -1\n"
      "  item SMCCODE B 4 5 -1\n";
  if (std::string(kind) == "XCODE")
    return head + "  item ORIENTATION B 2 3 -1\n  item LENGTH B 2 3 -1\n  item WIDTH B 2 3 -1\n";
  if (std::string(kind) == "ACODE") return head + "  item DIRECT I 1 1 -1\n  item WIDTH B 2 3 -1\n";
  return head + "  item NSTRUCT_PSK B 2 5 -1\n  item PCT_TREE_COV B 2 5 -1\n  item PCT_ROOF_COV B 2 5 -1\n";
}

// LAKEP: areas only, its code table unordered and without FAC 1. RIVERL:
// points and a line of three arcs stored out of order and partly reversed,
// and a point whose height does not fit its field. ROADL/ROADM/ROADP: FAC 1
// in the area codes, and a point, a line and an area of FAC number 8.
std::string three_pairs() {
  std::string d = "workspace ws\n";
  d += "coverage ws/LAKEP precision=double\n  tic 1 10 45\n  bnd 10 45 10.1 45.1\n";
  d += "  arc 7 from=1 to=1 left=0 right=0 : 10.02 45.02, 10.05 45.02, 10.05 45.05, 10.02 45.05, 10.02 45.02\n";
  // A ring of two arcs between the same two nodes.
  d += "  arc 4 from=2 to=3 left=0 right=0 : 10.06 45.06, 10.08 45.06, 10.07 45.08\n";
  d += "  arc 4 from=2 to=3 left=0 right=0 : 10.06 45.06, 10.065 45.07, 10.07 45.08\n";
  d += "  arc 9 from=3 to=4 left=0 right=0 : 10.01 45.01, 10.02 45.01, 10.02 45.02, 10.01 45.02\n";
  d += aat_items("LAKEP") + aat_rec("LAKEP", 1, 1, 1, 7) + aat_rec("LAKEP", 2, 3, 2, 4) + aat_rec("LAKEP", 2, 3, 3, 4) +
       aat_rec("LAKEP", 3, 4, 4, 9);
  d += "coverage ws/RIVERL precision=double\n  tic 1 10 45\n  bnd 10.01 45.01 10.04 45.03\n";
  // The chain 1-2-3-4 as arcs C reversed (4->3), A (1->2) and B reversed (3->2).
  d += "  arc 3 from=4 to=3 left=0 right=0 : 10.04 45.03, 10.03 45.02\n";
  d += "  arc 3 from=1 to=2 left=0 right=0 : 10.01 45.01, 10.02 45.01\n";
  d += "  arc 3 from=3 to=2 left=0 right=0 : 10.03 45.02, 10.025 45.015, 10.02 45.01\n";
  d += "  label 5 poly=0 : 10.015 45.02 0 0 0 0\n  label 2 poly=0 : 10.035 45.025 0 0 0 0\n";
  d += "  label 5 poly=0 : 10.02 45.025 0 0 0 0\n  label 6 poly=0 : 10.03 45.03 0 0 0 0\n";
  d += aat_items("RIVERL") + aat_rec("RIVERL", 4, 3, 1, 3) + aat_rec("RIVERL", 1, 2, 2, 3) +
       aat_rec("RIVERL", 3, 2, 3, 3);
  d += pat_items("RIVERL") + pat_rec("RIVERL", 1, 5) + pat_rec("RIVERL", 2, 2) + pat_rec("RIVERL", 3, 5) +
       pat_rec("RIVERL", 4, 6);
  d += "coverage ws/ROADL precision=double\n  tic 1 10 45\n  bnd 10.2 45.2 10.3 45.25\n";
  d += "  arc 8 from=1 to=2 left=0 right=0 : 10.2 45.2, 10.25 45.22, 10.3 45.25\n";
  d += "  label 8 poly=0 : 10.22 45.21 0 0 0 0\n";
  d += aat_items("ROADL") + aat_rec("ROADL", 1, 2, 1, 8);
  d += pat_items("ROADL") + pat_rec("ROADL", 1, 8);
  d += "coverage ws/ROADM precision=double\n  tic 1 10 45\n";
  d += "coverage ws/ROADP precision=double\n  tic 1 10 45\n  bnd 10.2 45.2 10.4 45.3\n";
  d += "  arc 8 from=1 to=1 left=0 right=0 : 10.21 45.21, 10.29 45.21, 10.29 45.29, 10.21 45.21\n";
  d += aat_items("ROADP") + aat_rec("ROADP", 1, 1, 1, 8);
  d += "table ws!LAKEP.PCODE\n" + code_items("PCODE") +
       "  rec FACODE=7 HEIGHT=2 FICODE=421 SMCCODE=3 NSTRUCT_PSK=1 PCT_TREE_COV=2 PCT_ROOF_COV=3\n"
       "  rec FACODE=9 HEIGHT=0 FICODE=422 SMCCODE=4 NSTRUCT_PSK=0 PCT_TREE_COV=0 PCT_ROOF_COV=0\n"
       "  rec FACODE=4 HEIGHT=0 FICODE=420 SMCCODE=4 NSTRUCT_PSK=0 PCT_TREE_COV=9 PCT_ROOF_COV=0\n";
  d += des_table("ws!LAKEP.DES", "LAKE00000000001", "LAKEPROD");
  d += "table ws!RIVERL.XCODE\n" + code_items("XCODE") +
       "  rec FACODE=5 HEIGHT=11 FICODE=120 SMCCODE=2 ORIENTATION=10 LENGTH=20 WIDTH=30\n"
       "  rec FACODE=6 HEIGHT=600 FICODE=121 SMCCODE=2 ORIENTATION=0 LENGTH=0 WIDTH=0\n"
       "  rec FACODE=2 HEIGHT=-4 FICODE=122 SMCCODE=1 ORIENTATION=1 LENGTH=2 WIDTH=3\n";
  d += "table ws!RIVERL.ACODE\n" + code_items("ACODE") +
       "  rec FACODE=3 HEIGHT=0 FICODE=310 SMCCODE=6 DIRECT=2 WIDTH=40\n";
  d += des_table("ws!RIVERL.DES", "RIVR00000000002", "RIVRPROD");
  d += "table ws!ROADL.XCODE\n" + code_items("XCODE") +
       "  rec FACODE=8 HEIGHT=1 FICODE=130 SMCCODE=5 ORIENTATION=0 LENGTH=0 WIDTH=0\n";
  // Without HEIGHT: one warning, and height 0.
  d += "table ws!ROADL.ACODE\n  item FACODE B 4 5 -1\n  item FICODE B 4 5 -1\n  item SMCCODE B 4 5 -1\n"
       "  item DIRECT I 1 1 -1\n  item WIDTH B 2 3 -1\n  rec FACODE=8 FICODE=330 SMCCODE=5 DIRECT=1 WIDTH=8\n";
  d += "table ws!ROADP.PCODE\n" + code_items("PCODE") +
       "  rec FACODE=8 HEIGHT=3 FICODE=430 SMCCODE=5 NSTRUCT_PSK=2 PCT_TREE_COV=1 PCT_ROOF_COV=4\n"
       "  rec FACODE=1 HEIGHT=4 FICODE=950 SMCCODE=12 NSTRUCT_PSK=15 PCT_TREE_COV=15 PCT_ROOF_COV=15\n";
  d += des_table("ws!ROADL.DES", "ROAD00000000003", "ROADPROD");
  return d;
}

// (FAC, type, FIC, SMC, height, point count) of a manuscript's features.
using Head = std::tuple<int, int, int, int, int, int>;
std::vector<Head> heads(const Manuscript& m) {
  std::vector<Head> out;
  for (const auto& f : m.features) out.emplace_back(f.fac_number, f.type, f.fic, f.smc, f.height, f.point_count);
  return out;
}

// Units of 1/36000 degree.
int u(double degrees) { return static_cast<int>(std::lround(degrees * 36000)); }

// ---- end to end ------------------------------------------------------------------

// The counts a successful run ends with: the features of each manuscript
// of the file it wrote, and their sum.
std::string counts_of(const std::vector<Manuscript>& ms) {
  std::string out;
  std::size_t total = 0;
  for (std::size_t i = 0; i < ms.size(); ++i) {
    total += ms[i].features.size();
    out += "Data set " + std::to_string(i + 1) + ": " + std::to_string(ms[i].features.size()) + " features\n";
  }
  return out + "Total: " + std::to_string(total) + " features in " + std::to_string(ms.size()) +
         (ms.size() == 1 ? " data set\n" : " data sets\n");
}

class CoverToDfad : public ::testing::Test {
 protected:
  TempDir dir_{"cover-to-dfad-"};
  std::string out_ = dir_ / "out.dfad";
};

TEST_F(CoverToDfad, WorkspacesMadeFromADfadGiveItBackByteForByte) {
  // golden.dfad has no break-flagged points; flagged.dfad has a line broken
  // at an exit node and a ring through one.
  for (const char* name : {"golden.dfad", "flagged.dfad"}) {
    SCOPED_TRACE(name);
    const std::string in = dir_ / name, ws = dir_ / (std::string(name) + ".ws");
    fs::remove(out_);
    testkit::write_bytes(in, testkit::read_bytes(kData + name));
    ASSERT_EQ(quandril(dir_, "2", in, ws).code, 0);
    const Outcome r = quandril(dir_, "1", ws, out_);
    EXPECT_EQ(r.code, 0) << r.err;
    const std::string second = std::string(name) == "golden.dfad" ? "Converting Coverages ds02l and ds02p\n" : "";
    EXPECT_EQ(r.out, "Converting Coverages ds01l and ds01p\n" + second + "Done creating " + out_ + ".\n" +
                         counts_of(read_file(out_)) + "status: AOK\n");
    EXPECT_EQ(testkit::read_bytes(out_), testkit::read_bytes(in));
    EXPECT_EQ(dfad_check(dir_, out_).code, 0);
  }
}

TEST_F(CoverToDfad, ThreePairsBecomeThreeManuscripts) {
  vmfix::TempWorkspace w(three_pairs());
  ASSERT_TRUE(w.ok()) << w.error();
  const std::string ws = w / "ws";
  const Outcome r = quandril(dir_, "1", ws, out_);
  EXPECT_EQ(r.out,
            "Converting Coverage lakep\n"
            "Invalid DFAD Area feature (FACODE = 9): Feature not closed.\n"
            "Converting Coverage riverl\n"
            "Invalid DFAD feature (FACODE = 6): values do not fit the DFAD fields; feature left out.\n"
            "Converting Coverages roadl and roadp\n"
            "Warning: Item HEIGHT does not exist in roadl.ACODE\n"
            "Warning: DFAD file contains non-unique FAC Number for roadl\n"
            "Done creating " +
                out_ + ".\n" + counts_of(read_file(out_)) + "status: AOK\n");
  const Outcome check = dfad_check(dir_, out_);
  EXPECT_EQ(check.code, 0) << check.out;
  const std::vector<Manuscript> ms = read_file(out_);
  ASSERT_EQ(ms.size(), 3u);

  // Without FAC 1 in the codes the background is the program's own; code
  // tables come out in FAC order; the ring of FAC 9 that does not close and
  // the point of FAC 6 whose height does not fit are left out; at one FAC
  // number an area goes first, then the line, then the point.
  EXPECT_EQ(heads(ms[0]), (std::vector<Head>{{1, 2, 902, 10, 0, 4}, {4, 2, 420, 4, 0, 5}, {7, 2, 421, 3, 2, 5}}));
  EXPECT_EQ(
      heads(ms[1]),
      (std::vector<Head>{{1, 2, 902, 10, 0, 4}, {2, 0, 122, 1, -4, 1}, {3, 1, 310, 6, 0, 5}, {5, 0, 120, 2, 11, 2}}));
  EXPECT_EQ(
      heads(ms[2]),
      (std::vector<Head>{{1, 2, 950, 12, 4, 4}, {8, 2, 430, 5, 3, 4}, {8, 1, 330, 5, 0, 3}, {8, 0, 130, 5, 1, 1}}));
  // Descriptors by kind.
  const auto desc = [](const dfad_feature_record& f) {
    return std::tuple<int, int, int>(f.first_descriptor, f.second_descriptor, f.third_descriptor);
  };
  EXPECT_EQ(desc(ms[0].features[1]), (std::tuple<int, int, int>(0, 9, 0)));
  EXPECT_EQ(desc(ms[1].features[3]), (std::tuple<int, int, int>(10, 20, 30)));
  EXPECT_EQ(desc(ms[1].features[2]), (std::tuple<int, int, int>(2, 40, 0)));
  EXPECT_EQ(desc(ms[2].features[0]), (std::tuple<int, int, int>(15, 15, 15)));

  // Headers: the origin one minute south-west of the box, the extents the box's.
  struct Box {
    double xmin, ymin, xmax, ymax;
  };
  const Box boxes[] = {{10, 45, 10.1, 45.1}, {10.01, 45.01, 10.04, 45.03}, {10.2, 45.2, 10.4, 45.3}};
  for (std::size_t i = 0; i < 3; ++i) {
    SCOPED_TRACE(i);
    const Box& b = boxes[i];
    const dsh_record& h = ms[i].dsh;
    EXPECT_EQ(h.origin_lat, u(b.ymin) - 600);
    EXPECT_EQ(h.origin_lon, u(b.xmin) - 600);
    EXPECT_EQ(h.lat_extent, static_cast<std::uint32_t>(u(b.ymax - b.ymin)));
    EXPECT_EQ(h.lon_extent, static_cast<std::uint32_t>(u(b.xmax - b.xmin)));
    EXPECT_EQ(h.level, 7);
    EXPECT_EQ(h.wac_number, 321);
    // Feature 1 over the box's corners, as offsets from the origin.
    const std::vector<feature_point> corners = {{600, 600},
                                                {u(b.xmax - b.xmin) + 600, 600},
                                                {u(b.xmax - b.xmin) + 600, u(b.ymax - b.ymin) + 600},
                                                {600, u(b.ymax - b.ymin) + 600}};
    EXPECT_EQ(ms[i].features[0].points, corners);
  }
  EXPECT_STREQ(ms[0].dsi.origin_lat, "445900.0N");
  EXPECT_STREQ(ms[0].dsi.origin_lon, "0095900.0E");
  EXPECT_STREQ(ms[1].dsi.sw_lat, "450036.0N");
  EXPECT_STREQ(ms[2].dsi.ne_lon, "0102400.0E");
  EXPECT_STREQ(ms[1].dsi.DATASETREF, "RIVR00000000002");

  // The line of three arcs: one sequence from node 4 to node 1, no vertex
  // repeated at the joints.
  const auto at = [&](const Manuscript& m, double x, double y) {
    return feature_point{u(x) - m.dsh.origin_lon, u(y) - m.dsh.origin_lat};
  };
  const Manuscript& river = ms[1];
  EXPECT_EQ(river.features[2].points,
            (std::vector<feature_point>{at(river, 10.04, 45.03), at(river, 10.03, 45.02), at(river, 10.025, 45.015),
                                        at(river, 10.02, 45.01), at(river, 10.01, 45.01)}));
  // Each arc of the ring between the same two nodes is used once.
  const Manuscript& lake = ms[0];
  EXPECT_EQ(lake.features[1].points,
            (std::vector<feature_point>{at(lake, 10.06, 45.06), at(lake, 10.08, 45.06), at(lake, 10.07, 45.08),
                                        at(lake, 10.065, 45.07), at(lake, 10.06, 45.06)}));
  // Points in label order.
  EXPECT_EQ(river.features[3].points, (std::vector<feature_point>{at(river, 10.015, 45.02), at(river, 10.02, 45.025)}));

  // The coverages the other direction makes of the file hold the same code
  // records and give the file again.
  const std::string ws2 = dir_ / "ws2", again = dir_ / "again.dfad";
  ASSERT_EQ(quandril(dir_, "2", out_, ws2).code, 0);
  const std::string dump = testkit::run_program({testkit::built("vmdump"), ws2}, dir_).out;
  for (const char* line :
       {"  rec FACODE=4 HEIGHT=0 FICODE=420 SMCCODE=4 NSTRUCT_PSK=0 PCT_TREE_COV=9 PCT_ROOF_COV=0\n"
        "  rec FACODE=7 HEIGHT=2 FICODE=421 SMCCODE=3 NSTRUCT_PSK=1 PCT_TREE_COV=2 PCT_ROOF_COV=3\n",
        "  rec FACODE=2 HEIGHT=-4 FICODE=122 SMCCODE=1 ORIENTATION=1 LENGTH=2 WIDTH=3\n"
        "  rec FACODE=5 HEIGHT=11 FICODE=120 SMCCODE=2 ORIENTATION=10 LENGTH=20 WIDTH=30\n",
        "  rec FACODE=3 HEIGHT=0 FICODE=310 SMCCODE=6 DIRECT=2 WIDTH=40\n",
        "  rec FACODE=1 HEIGHT=4 FICODE=950 SMCCODE=12 NSTRUCT_PSK=15 PCT_TREE_COV=15 PCT_ROOF_COV=15\n"
        "  rec FACODE=8 HEIGHT=3 FICODE=430 SMCCODE=5 NSTRUCT_PSK=2 PCT_TREE_COV=1 PCT_ROOF_COV=4\n",
        "  rec FACODE=8 HEIGHT=0 FICODE=330 SMCCODE=5 DIRECT=1 WIDTH=8\n",
        "  rec FACODE=8 HEIGHT=1 FICODE=130 SMCCODE=5 ORIENTATION=0 LENGTH=0 WIDTH=0\n"})
    EXPECT_NE(dump.find(line), std::string::npos) << line;
  const Outcome back = quandril(dir_, "1", ws2, again);
  EXPECT_NE(back.out.find("Done creating " + again + "."), std::string::npos) << back.out;
  EXPECT_EQ(testkit::read_bytes(again), testkit::read_bytes(out_));
  // The temporary sorted copies are gone again.
  const std::string listing = testkit::run_program({testkit::built("vmdump"), ws}, dir_).out;
  EXPECT_EQ(listing.find("QTMP"), std::string::npos);
}

// The DSI and ACC records hold the values of the description table at the
// places a DTED reader knows them: the written records wrapped in a minimal
// DTED file and read with gdalinfo.
TEST_F(CoverToDfad, DescriptionValuesAsADtedReaderSeesThem) {
  if (testkit::run_shell("command -v gdalinfo >/dev/null 2>&1").code != 0) GTEST_SKIP() << "gdalinfo is not installed";
  vmfix::TempWorkspace w(three_pairs());
  ASSERT_TRUE(w.ok()) << w.error();
  ASSERT_NE(quandril(dir_, "1", w / "ws", out_).out.find("Done creating"), std::string::npos);
  const Bytes file = testkit::read_bytes(out_);
  ASSERT_GT(file.size(), 27u + 648 + 2700);
  // The first manuscript's DSI and ACC follow its 27-byte DSH.
  Bytes dted;
  const std::string uhl = std::string("UHL1") + "0100000E" + "0450000N" + "0300" + "0300" + "0020" + "U  " +
                          "REF000000001" + "0002" + "0002" + "0" + std::string(24, ' ');
  ASSERT_EQ(uhl.size(), 80u);
  dted.insert(dted.end(), uhl.begin(), uhl.end());
  dted.insert(dted.end(), file.begin() + 27, file.begin() + 27 + 648 + 2700);
  for (unsigned char column = 0; column < 2; ++column) {
    const Bytes body = {0xAA, 0, 0, column, 0, column, 0, 0, 0, 10, 0, 20};
    unsigned sum = 0;
    for (unsigned char b : body) sum += b;
    dted.insert(dted.end(), body.begin(), body.end());
    for (int k = 3; k >= 0; --k) dted.push_back(static_cast<unsigned char>(sum >> (8 * k)));
  }
  const std::string dt0 = dir_ / "wrapped.dt0";
  testkit::write_bytes(dt0, dted);
  const Outcome info = testkit::run_shell("gdalinfo '" + dt0 + "' 2>&1");
  ASSERT_EQ(info.code, 0) << info.out;
  std::map<std::string, std::string> meta;
  std::istringstream lines(info.out);
  for (std::string line; std::getline(lines, line);) {
    const std::size_t eq = line.find('=');
    if (line.rfind("  DTED_", 0) != 0 || eq == std::string::npos) continue;
    std::string value = line.substr(eq + 1);
    while (!value.empty() && value.back() == ' ') value.pop_back();
    meta[line.substr(2, eq - 2)] = value;
  }
  // clang-format off
  const std::map<std::string, std::string> want = {
      {"DTED_SecurityCode_DSI", "U"},       {"DTED_NimaDesignator", "DFAD2"},
      {"DTED_UniqueRef_DSI", "LAKE00000000001"}, {"DTED_DataEdition", "04"},
      {"DTED_MatchMergeVersion", "B"},      {"DTED_MaintenanceDate", "9104"},
      {"DTED_MatchMergeDate", "9105"},      {"DTED_MaintenanceDescription", "RVSD"},
      {"DTED_Producer", "LAKEPROD"},        {"DTED_HorizontalDatum", "WGS84"},
      {"DTED_DigitizingSystem", "SCAN-2"},  {"DTED_CompilationDate", "9103"},
      {"DTED_HorizontalAccuracy", "0075"},  {"DTED_RelHorizontalAccuracy", "0035"},
  };
  // clang-format on
  for (const auto& [key, value] : want) EXPECT_EQ(meta[key], value) << key << "\n" << info.out;
}

TEST_F(CoverToDfad, RequestsThatWriteNothing) {
  vmfix::TempWorkspace w(three_pairs() + "workspace only_m\ncoverage only_m/ROADM precision=double\n  tic 1 0 0\n");
  ASSERT_TRUE(w.ok()) << w.error();
  const std::string ws = w / "ws";
  testkit::write_bytes(dir_ / "existing.dfad", Bytes{'k', 'e', 'e', 'p'});
  fs::create_symlink(dir_ / "nowhere", dir_ / "dangling.dfad");
  struct Case {
    std::string workspace, file, out;
  } cases[] = {
      {ws, dir_ / "existing.dfad", "Error: Filename already exists: " + (dir_ / "existing.dfad") + "\n"},
      // A name that is there, if only as a link, is not written through.
      {ws, dir_ / "dangling.dfad", "Error: Filename already exists: " + (dir_ / "dangling.dfad") + "\n"},
      {dir_ / "missing", out_, "Error: Workspace does not exist: " + (dir_ / "missing") + "\n"},
      {w / "only_m", out_,
       "No coverages in workspace to convert.\nCoverage names must end with L or P to be converted.\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.out);
    const Outcome r = quandril(dir_, "1", c.workspace, c.file);
    EXPECT_EQ(r.out, c.out + "Error: Bailing out of quandril\nstatus: ERROR\n");
    EXPECT_EQ(r.code, 1);
  }
  EXPECT_EQ(testkit::read_bytes(dir_ / "existing.dfad"), (Bytes{'k', 'e', 'e', 'p'}));
  EXPECT_FALSE(fs::exists(dir_ / "nowhere"));
  EXPECT_FALSE(fs::exists(out_));
}

TEST_F(CoverToDfad, AFullDiskIsAFailureNotDone) {
  vmfix::TempWorkspace w(
      "workspace ws\ncoverage ws/ONEL precision=double\n  tic 1 10 45\n  bnd 10 45 10.1 45.1\n"
      "  arc 3 from=1 to=2 left=0 right=0 : 10.01 45.01, 10.02 45.01\n" +
      aat_items("ONEL") + aat_rec("ONEL", 1, 2, 1, 3) + "table ws!ONEL.ACODE\n" + code_items("ACODE") +
      "  rec FACODE=3 HEIGHT=0 FICODE=310 SMCCODE=6 DIRECT=2 WIDTH=40\n" +
      des_table("ws!ONEL.DES", "ONE000000000001", "ONEPROD"));
  ASSERT_TRUE(w.ok()) << w.error();
  ASSERT_NE(quandril(dir_, "1", w / "ws", dir_ / "unlimited.dfad").out.find("Done creating"), std::string::npos);
  // At most 8 blocks of 512 bytes per file: room for the tables, not for a
  // manuscript; the signal of the limit ignored, so that the write itself
  // fails.
  const Outcome r =
      testkit::run_shell("cd '" + dir_.path() + "' && trap '' XFSZ && ulimit -f 8 && '" + testkit::built("vokrun") +
                         "' quandril 1 't:" + (w / "ws") + "' 't:" + out_ + "' 2>&1");
  EXPECT_NE(r.out.find("Error: Error writing file: " + out_ + ": File too large\n"), std::string::npos) << r.out;
  EXPECT_EQ(r.out.find("Done creating"), std::string::npos) << r.out;
  EXPECT_NE(r.out.find("status: ERROR"), std::string::npos) << r.out;
  EXPECT_FALSE(fs::exists(out_)) << "no file cut short";
}

// The description with the named workspace table left out.
std::string without(std::string d, const std::string& table) {
  const std::size_t at = d.find("table " + table + "\n");
  if (at == std::string::npos) return d;
  const std::size_t next = d.find("\ntable ", at + 1);
  d.erase(at, next == std::string::npos ? std::string::npos : next + 1 - at);
  return d;
}

// A pair that cannot be prepared is said and skipped, the others are still
// converted, so that one run says all that is wrong; the run then ends with
// ERROR and leaves no file that lacks a pair. Features left out of a pair
// that is converted are said, and the file is whole.
TEST_F(CoverToDfad, PairsThatCannotBePreparedAreSkipped) {
  struct Case {
    std::vector<std::string> left_out;
    std::string says;
    std::vector<std::size_t> features;  // per manuscript written; none: the run fails
    std::string from = {}, to = {};     // a line of the description changed
  } cases[] = {
      // A manuscript 8 degrees wide does not fit the header's extent field.
      {{},
       "Converting Coverage lakep\nCoverage lakep not converted\nConverting Coverage riverl\n",
       {},
       "bnd 10 45 10.1 45.1",
       "bnd 10 45 18 45.1"},
      {{"ws!LAKEP.DES"},
       "Converting Coverage lakep\nError: Error: No description file(s).\nCoverage lakep not converted\n",
       {}},
      {{"ws!RIVERL.XCODE", "ws!RIVERL.ACODE"},
       "Converting Coverage riverl\nError: Tables riverl.XCODE and riverl.ACODE do not exist.\n"
       "Coverage riverl not converted\nConverting Coverages roadl and roadp\n",
       {}},
      // Points only.
      {{"ws!RIVERL.ACODE"}, "Converting Coverage riverl\nInvalid DFAD feature (FACODE = 6)", {3, 3, 4}},
      {{"ws!ROADP.PCODE"},
       "Converting Coverages roadl and roadp\nError: Table roadp.PCODE does not exist\n"
       "Coverages roadl and roadp not converted\n",
       {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.says);
    std::string d = three_pairs();
    for (const std::string& t : c.left_out) d = without(d, t);
    if (!c.from.empty()) d.replace(d.find(c.from), c.from.size(), c.to);
    vmfix::TempWorkspace w(d);
    ASSERT_TRUE(w.ok()) << w.error();
    fs::remove(out_);
    const Outcome r = quandril(dir_, "1", w / "ws", out_);
    EXPECT_NE(r.out.find(c.says), std::string::npos) << r.out;
    if (c.features.empty()) {
      EXPECT_EQ(r.out.find("Done creating"), std::string::npos) << r.out;
      EXPECT_EQ(status_of(r), "status: ERROR\n") << r.out;
      EXPECT_FALSE(fs::exists(out_));
      continue;
    }
    EXPECT_NE(r.out.find("Done creating " + out_ + "."), std::string::npos) << r.out;
    EXPECT_EQ(status_of(r), "status: AOK\n") << r.out;
    std::vector<std::size_t> features;
    for (const Manuscript& m : read_file(out_)) features.push_back(m.features.size());
    EXPECT_EQ(features, c.features);
    EXPECT_EQ(dfad_check(dir_, out_).code, 0);
  }
}

// 16,383 features and feature 1: the most a manuscript holds. One more
// aborts the run, which leaves no file.
TEST_F(CoverToDfad, AManuscriptHoldsAtMost16383Features) {
  for (const int records : {16382, 16383}) {
    SCOPED_TRACE(records);
    std::string d =
        "workspace ws\ncoverage ws/BIGL precision=double\n  tic 1 10 45\n  bnd 10 45 10.1 45.1\n"
        "  label 2 poly=0 : 10.05 45.05 0 0 0 0\n" +
        pat_items("BIGL") + pat_rec("BIGL", 1, 2) + "table ws!BIGL.XCODE\n  item FACODE B 4 5 -1\n";
    for (int i = 0; i < records; ++i) d += "  rec FACODE=2\n";
    d += des_table("ws!BIGL.DES", "BIG000000000001", "BIGPROD");
    vmfix::TempWorkspace w(d);
    ASSERT_TRUE(w.ok()) << w.error();
    fs::remove(out_);
    const Outcome r = quandril(dir_, "1", w / "ws", out_);
    const std::string head =
        "Converting Coverage bigl\n"
        "Warning: Item ORIENTATION does not exist in bigl.XCODE\n"
        "Warning: Item LENGTH does not exist in bigl.XCODE\n"
        "Warning: Item WIDTH does not exist in bigl.XCODE\n"
        "Warning: Item HEIGHT does not exist in bigl.XCODE\n"
        "Warning: Item FICODE does not exist in bigl.XCODE\n"
        "Warning: Item SMCCODE does not exist in bigl.XCODE\n"
        "Warning: DFAD file contains non-unique FAC Number for bigl\n";
    const std::vector<Manuscript> ms = read_file(out_);
    if (records == 16382) {
      EXPECT_EQ(r.out, head + "Done creating " + out_ +
                           ".\nData set 1: 16383 features\n"
                           "Total: 16383 features in 1 data set\nstatus: AOK\n");
      ASSERT_EQ(ms.size(), 1u);
      EXPECT_EQ(ms[0].features.size(), 16383u);
      EXPECT_EQ(dfad_check(dir_, out_).code, 0);
    } else {
      EXPECT_EQ(r.out, head +
                           "Error: Error: More than 16,383 features in manuscript.\nError: Bailing out of quandril\n"
                           "status: ERROR\n");
      EXPECT_FALSE(fs::exists(out_)) << "no file without its ends";
    }
  }
}

}  // namespace
