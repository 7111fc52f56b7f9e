// End-to-end tests of `vokdev wrk convert`, `vokdev tiling`, `vokdev vs`
// (the library services) and `vokdev dvi`, with diff, cmp and python3 as
// independent checks.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "testkit/files.hpp"
#include "testkit/programs.hpp"
#include "testkit/run_program.hpp"
#include "testkit/temp_dir.hpp"

namespace {

namespace fs = std::filesystem;
using Scratch = testkit::TempDir;

const std::string kSamples = std::string(VOK_SOURCE_DIR) + "/../../samples/";

testkit::Outcome vokdev(const Scratch& s, std::vector<std::string> args, const std::string& as = {}) {
  args.insert(args.begin(), testkit::vokdev());
  if (!as.empty()) args.insert(args.begin(), {"/usr/bin/setpriv", "--reuid=" + as, "--regid=" + as, "--clear-groups"});
  return testkit::run_program(args, s);
}

std::string sh(const std::string& line) { return testkit::run_shell(line).out; }

// The sample workspace with a subclass file, a TIN, a map composition, a
// grid-like coverage file and index files of a table's items.
std::string sample_workspace(const Scratch& s) {
  const std::string desc = s / "ws.vmfix";
  testkit::spit(desc, testkit::slurp(kSamples + "demo.vmfix") +
                          "coverage ws/lakes precision=single\n"
                          "  tic 1 0 0\n  rxp water 1 2\n");
  const testkit::Outcome b = testkit::run_program({testkit::built("vmfix"), "build", desc, s / ""}, s);
  EXPECT_EQ(b.code, 0) << b.err;
  const std::string ws = s / "ws";
  fs::create_directories(ws + "/tin1");
  fs::create_directories(ws + "/map1");
  for (const char* f : {"tin1/tdenv.adf", "tin1/tnxy.adf", "tin1/tedg.adf", "map1/env.dat", "roads/w005012.adf",
                        "roads/q0x1234y1", "mero/vok0003r.001", "mero/vok0003c.006"})
    testkit::spit(ws + "/" + f, f);
  return ws;
}

TEST(VokdevLibraryServices, ConversionRoundTripGivesTheTreeBack) {
  Scratch s;
  const std::string ws = sample_workspace(s);
  ASSERT_EQ(sh("cp -a '" + ws + "' '" + (s / "copy") + "' && echo ok"), "ok\n");
  const testkit::Outcome one = vokdev(s, {"wrk", "convert", "1", ws});
  EXPECT_NE(one.out.find("Converting \"" + ws + "\" from NEW file format to PRE-7.0 file format."), std::string::npos)
      << one.out;
  EXPECT_NE(one.out.find("INFO : Workspace \"" + ws + "\" successfully converted..."), std::string::npos);
  EXPECT_EQ(one.out.substr(one.out.size() - 2), "0\n");
  for (const char* f : {"roads/q0x5y12", "roads/q0x1234y1", "roads/arc", "lakes/waterrxp", "tin1/tdenv", "map1/env",
                        "mero/vokdr9", "mero/vok0030001", "mero/vok0030006c"})
    EXPECT_TRUE(fs::exists(ws + "/" + f)) << f;
  // Only the owner and number bytes of each record differ (cmp counts from 1).
  std::istringstream diffs(sh("cmp -l '" + (s / "copy/mero/vok.dir") + "' '" + ws + "/mero/vokdr9'"));
  int pos = 0, lines = 0;
  std::string a, b;
  while (diffs >> pos >> a >> b) {
    ++lines;
    EXPECT_TRUE((pos - 1) % 380 >= 32 && (pos - 1) % 380 <= 39) << pos;
  }
  EXPECT_GT(lines, 0);
  const testkit::Outcome two = vokdev(s, {"wrk", "convert", "2", ws});
  EXPECT_EQ(two.out.substr(two.out.size() - 2), "0\n") << two.out;
  EXPECT_EQ(sh("diff -r '" + (s / "copy") + "' '" + ws + "' && echo same"), "same\n");
}

// As the super-user every file is writable, so the refusal runs as another
// user; otherwise the workspace is made read-only.
TEST(VokdevLibraryServices, ConversionRefusesAWorkspaceItCannotWrite) {
  Scratch s;
  const std::string ws = sample_workspace(s);
  ASSERT_EQ(sh("cp -a '" + ws + "' '" + (s / "copy") + "' && echo ok"), "ok\n");
  std::string as;
  if (::geteuid() == 0) {
    if (!fs::exists("/usr/bin/setpriv")) GTEST_SKIP() << "needs setpriv";
    as = "65534";
    using P = fs::perms;
    fs::permissions(s / "", P::owner_all | P::others_read | P::others_exec);
    testkit::spit(s / "stdout.txt", "");
    testkit::spit(s / "stderr.txt", "");
    fs::permissions(s / "stdout.txt", P::all);
    fs::permissions(s / "stderr.txt", P::all);
  } else {
    fs::permissions(ws, fs::perms::owner_write, fs::perm_options::remove);
  }
  const testkit::Outcome r = vokdev(s, {"wrk", "convert", "1", ws}, as);
  EXPECT_NE(r.out.find("ERROR: You lack write access to workspace \"" + ws + "\""), std::string::npos) << r.out;
  EXPECT_NE(r.out.find("not eligible for conversion."), std::string::npos);
  if (as.empty()) fs::permissions(ws, fs::perms::owner_write, fs::perm_options::add);
  EXPECT_EQ(sh("diff -r '" + (s / "copy") + "' '" + ws + "' && echo same"), "same\n");
}

// An independent reading of a scheme file: the record file's index, the
// big-endian header of record 2, the bit map of record 1, and the tiles'
// boxes by halving the extent node by node.
constexpr char kSchemeReader[] = R"PY(
import struct, sys
data = open(sys.argv[1], 'rb').read()
assert data[:4] == b'VREC'
ftype = struct.unpack('>i', data[8:12])[0]
idx, count = struct.unpack('>qi', data[32:44])
def record(n):
    off, words = struct.unpack('>qi', data[idx + 12 * (n - 1): idx + 12 * n])
    return data[off: off + 4 * words]
xmin, ymin, xmax, ymax, level, nodes = struct.unpack('>4d2i', record(2))
bits = record(1)
tiles = [k for k in range(1, nodes + 1)
         if k // 32 < len(bits) // 4 and (struct.unpack('>I', bits[4 * (k // 32): 4 * (k // 32) + 4])[0] >> (k % 32)) & 1]
print(ftype, count - 2, level, nodes, len(tiles))
major = 1 if ymax - ymin > xmax - xmin else 0
def box(k):
    b = [xmin, ymin, xmax, ymax]
    path = bin(k)[3:]
    axis = major
    for bit in path:
        mid = (b[axis] + b[axis + 2]) / 2
        if bit == '0': b[axis] = mid
        else: b[axis + 2] = mid
        axis = 1 - axis
    return b
for k in tiles:
    print(' '.join(repr(v) for v in box(k)))
)PY";

std::vector<double> numbers(const std::string& line) {
  std::istringstream in(line);
  std::vector<double> v;
  double d = 0;
  while (in >> d) v.push_back(d);
  return v;
}

TEST(VokdevLibraryServices, TilingAgreesWithAnIndependentReading) {
  Scratch s;
  testkit::spit(s / "scheme.py", kSchemeReader);
  // The level-three example first.
  const std::string f = s / "t.ts";
  EXPECT_EQ(vokdev(s, {"tiling", "default", f, "mylib", "0", "0", "200", "100", "3"}).out, "0\n");
  EXPECT_EQ(vokdev(s, {"tiling", "info", f}).out, "tiles 8 level 3\n");
  EXPECT_EQ(vokdev(s, {"tiling", "box", f, "1"}).out, "150 50 200 100\n");
  EXPECT_EQ(vokdev(s, {"tiling", "box", f, "8"}).out, "0 0 50 50\n");
  EXPECT_EQ(vokdev(s, {"tiling", "overlap", f, "10", "10", "20", "20"}).out, "-8\n");
  EXPECT_EQ(vokdev(s, {"tiling", "overlap", f, "40", "10", "60", "20"}).out, "tiles 7 8\n");
  EXPECT_EQ(vokdev(s, {"tiling", "overlap", f, "300", "0", "400", "20"}).out, "0\n");
  EXPECT_EQ(vokdev(s, {"tiling", "location", f, "3"}).out, (s / "tile_3") + "\n");
  EXPECT_EQ(vokdev(s, {"tiling", "box", f, "9"}).out, "status -1\n");
  EXPECT_EQ(vokdev(s, {"tiling", "info", s / "none.ts"}).out, "status -1\n");
  EXPECT_EQ(vokdev(s, {"tiling", "cover", f, s / "index"}).out, "-1\n");

  std::mt19937 rng(41);
  std::uniform_real_distribution<double> c(-1000, 1000), w(0.5, 3000);
  for (int round = 0; round < 6; ++round) {
    const double x0 = c(rng), y0 = c(rng), x1 = x0 + w(rng), y1 = y0 + w(rng);
    const int level = static_cast<int>(rng() % 7);
    const std::string file = s / ("r" + std::to_string(round) + ".ts");
    const auto str = [](double v) {
      char b[40];
      std::snprintf(b, sizeof b, "%.17g", v);
      return std::string(b);
    };
    ASSERT_EQ(
        vokdev(s, {"tiling", "default", file, "lib", str(x0), str(y0), str(x1), str(y1), std::to_string(level)}).out,
        "0\n");
    std::istringstream py(sh("python3 '" + (s / "scheme.py") + "' '" + file + "'"));
    std::string head;
    std::getline(py, head);
    const int n = 1 << level;
    EXPECT_EQ(head, "696969 " + std::to_string(n) + " " + std::to_string(level) + " " + std::to_string(2 * n - 1) +
                        " " + std::to_string(n));
    for (int tile = 1; tile <= n; ++tile) {
      std::string line;
      std::getline(py, line);
      const std::vector<double> want = numbers(line);
      const std::vector<double> got = numbers(vokdev(s, {"tiling", "box", file, std::to_string(tile)}).out);
      ASSERT_EQ(want.size(), 4u);
      ASSERT_EQ(got.size(), 4u);
      for (int i = 0; i < 4; ++i) EXPECT_NEAR(got[i], want[i], 1e-9 * (1 + std::fabs(want[i]))) << tile;
      const double q[4] = {(3 * want[0] + want[2]) / 4, (3 * want[1] + want[3]) / 4, (want[0] + 3 * want[2]) / 4,
                           (want[1] + 3 * want[3]) / 4};
      EXPECT_EQ(vokdev(s, {"tiling", "overlap", file, str(q[0]), str(q[1]), str(q[2]), str(q[3])}).out,
                "-" + std::to_string(tile) + "\n");
    }
  }
}

constexpr char kPoints[] = R"(workspace ws
coverage ws/pts precision=double
  tic 1 0 0
  label 1 poly=0 : 10 10 0 0 0 0
  label 2 poly=0 : 60 20 0 0 0 0
  label 3 poly=0 : 70 80 0 0 0 0
  label 4 poly=0 : 90 90 0 0 0 0
  table pat
    item W I 4 4 -1
    rec AREA=0 PERIMETER=0 PTS#=1 PTS-ID=1 W=5
    rec AREA=0 PERIMETER=0 PTS#=2 PTS-ID=2 W=1
    rec AREA=0 PERIMETER=0 PTS#=3 PTS-ID=3 W=1
    rec AREA=0 PERIMETER=0 PTS#=4 PTS-ID=4 W=1
)";

// Every tiling routine by its name through "tiling run", on the level-three
// example: each prints its line with the answers the short commands give.
TEST(VokdevLibraryServices, EveryTilingRoutineByItsName) {
  Scratch s;
  const std::string f = s / "t.ts";
  struct Row {
    std::string call, out;
  } rows[] = {
      {"Tiling_Default \"" + f + "\" \"mylib\" [0 0 200 100] 3", "Tiling_Default 0"},
      {"Tiling_Adaptive \"" + (s / "a.ts") + "\" \"mylib\" \"nocover\" \"w\" 10 [0 0 200 100]", "Tiling_Adaptive 2"},
      {"Tiling_Open \"" + f + "\"", "Tiling_Open 1 0"},
      {"Tiling_OverlapBox 1 [40 10 60 20]", "Tiling_OverlapBox 1 [7 8]"},
      {"Tiling_TileBox 1 1", "Tiling_TileBox 0 [150 50 200 100]"},
      {"tiling_tile_record 1 3 256", "tiling_tile_record 0 \"" + (s / "tile_3") + "\""},
      {"Tiling_2_Cover 1 \"" + (s / "index") + "\"", "Tiling_2_Cover 8"},
      {"Tiling_Extent 1", "Tiling_Extent [0 0 200 100]"},
      {"Tiling_Information 1 1", "Tiling_Information 8"},
      {"Tiling_Destroy 1", "Tiling_Destroy"},
      {"tiling_load \"" + f + "\"", "tiling_load 0"},
      {"tiling_overlap_box [10 10 20 20]", "tiling_overlap_box -8 []"},
      {"tiling_tile_box 8", "tiling_tile_box 0 [0 0 50 50]"},
      {"tiling_extent", "tiling_extent [0 0 200 100]"},
      {"tiling_2_cover \"" + (s / "index") + "\"", "tiling_2_cover -1"},
      {"tiling_tile_location 3 4", "tiling_tile_location -2 \"\""},
      {"tiling_info 2", "tiling_info 3"},
      {"tiling_unload", "tiling_unload"},
      {"TILING_OPEN_F \"" + f + "\"", "TILING_OPEN_F 0 0"},
      {"TILING_OVERLAPBOX_F 0 [300 0 400 20]", "TILING_OVERLAPBOX_F 0 []"},
      {"TILING_TILELOCATION_F 0 9 4", "TILING_TILELOCATION_F -1 \"    \""},
      {"TILING_TILEBOX_F 0 8", "TILING_TILEBOX_F [0 0 50 50] 0"},
      {"TILING_EXTENT_F 0", "TILING_EXTENT_F [0 0 200 100]"},
      {"TILING_INFORMATION_F 0 2", "TILING_INFORMATION_F 3"},
      {"FHANDLE2TILING 0", "FHANDLE2TILING 1"},
      {"TILING_DESTROY_F 0", "TILING_DESTROY_F"},
  };
  std::string script, want;
  for (const Row& r : rows) script += r.call + "\n", want += r.out + "\n";
  testkit::spit(s / "t.txt", script);
  const testkit::Outcome o = vokdev(s, {"tiling", "run", s / "t.txt"});
  EXPECT_EQ(o.code, 0) << o.err;
  EXPECT_EQ(o.out, want);
  // A scheme that was never opened is refused, not looked for.
  testkit::spit(s / "bad.txt", "Tiling_Extent 5\n");
  const testkit::Outcome bad = vokdev(s, {"tiling", "run", s / "bad.txt"});
  EXPECT_EQ(bad.code, 1);
  EXPECT_NE(bad.err.find("no such scheme"), std::string::npos) << bad.err;
}

TEST(VokdevLibraryServices, AdaptiveSchemeOverAPointCoverage) {
  Scratch s;
  testkit::spit(s / "pts.vmfix", kPoints);
  ASSERT_EQ(testkit::run_program({testkit::built("vmfix"), "build", s / "pts.vmfix", s / ""}, s).code, 0);
  testkit::spit(s / "scheme.py", kSchemeReader);
  const std::string f = s / "a.ts";
  EXPECT_EQ(vokdev(s, {"tiling", "adaptive", f, "lib", s / "ws/pts", "W", "1", "0", "0", "100", "100"}).out, "0\n");
  // x splits at 50 (10 | 60 70 90); the right half splits in y at 50
  // (60,20 | 70,80 90,90), and that upper quarter in x at 75: nodes 3, 5,
  // 8 and 9.
  EXPECT_EQ(vokdev(s, {"tiling", "info", f}).out, "tiles 4 level 3\n");
  std::istringstream py(sh("python3 '" + (s / "scheme.py") + "' '" + f + "'"));
  std::string head;
  std::getline(py, head);
  EXPECT_EQ(head, "696969 4 3 9 4");
  const char* boxes[] = {"0.0 0.0 50.0 100.0", "50.0 0.0 100.0 50.0", "75.0 50.0 100.0 100.0", "50.0 50.0 75.0 100.0"};
  for (int tile = 1; tile <= 4; ++tile) {
    std::string line;
    std::getline(py, line);
    EXPECT_EQ(line, boxes[tile - 1]);
    EXPECT_EQ(numbers(vokdev(s, {"tiling", "box", f, std::to_string(tile)}).out), numbers(line)) << tile;
  }
  const std::string bad =
      vokdev(s, {"tiling", "adaptive", f, "lib", s / "ws/pts", "NOSUCH", "1", "0", "0", "100", "100"}).out;
  EXPECT_EQ(bad.substr(bad.size() - 2), "9\n") << bad;
}

constexpr char kHistory[] = R"(workspace ws
coverage ws/roads precision=single
  tic 1 0 0
  arc 1 from=1 to=2 left=0 right=0 : 0 0, 10 10
  label 3 poly=0 : 1 1 0 0 0 0
  table aat
    rec FNODE#=1 TNODE#=2 LPOLY#=0 RPOLY#=0 LENGTH=14 ROADS#=1 ROADS-ID=1
  table pat
    item create__id B 4 10 -1
    rec AREA=0 PERIMETER=0 ROADS#=1 ROADS-ID=3 create__id=0
table ws!ROADS.PAT__HIST
  item create__id B 4 10 -1
)";

TEST(VokdevLibraryServices, HistoryAndArchives) {
  Scratch s;
  testkit::spit(s / "h.vmfix", kHistory);
  ASSERT_EQ(testkit::run_program({testkit::built("vmfix"), "build", s / "h.vmfix", s / ""}, s).code, 0);
  const std::string cov = s / "ws/roads";
  EXPECT_EQ(vokdev(s, {"vs", "fclasses", cov}).out, "2 \n1 \nstatus 0\n");
  // The point table has its history already, the arc table not.
  EXPECT_EQ(vokdev(s, {"vs", "history", "enabled", cov}).out, "-97\n");
  EXPECT_EQ(vokdev(s, {"vs", "history", "create", cov}).out, "0\n");
  EXPECT_EQ(vokdev(s, {"vs", "history", "enabled", cov}).out, "1\n");
  EXPECT_TRUE(fs::exists(cov + "/harc.adf"));
  EXPECT_EQ(vokdev(s, {"vs", "history", "drop", cov}).out, "0\n");
  EXPECT_EQ(vokdev(s, {"vs", "history", "enabled", cov}).out, "0\n");
  EXPECT_FALSE(fs::exists(cov + "/harc.adf"));
  EXPECT_EQ(vokdev(s, {"vs", "history", "enabled", s / "ws/none"}).out, "-38\n");

  // An archive holding a link to a file outside it.
  testkit::spit(s / "a.vmfix", "workspace arch\ntable arch!ARCHIVE.LOG\n  item type I 4 4 -1\n  rec type=2\n");
  ASSERT_EQ(testkit::run_program({testkit::built("vmfix"), "build", s / "a.vmfix", s / ""}, s).code, 0);
  testkit::spit(s / "outside.txt", "keep me");
  fs::create_symlink(s / "outside.txt", s / "arch/link");
  EXPECT_EQ(vokdev(s, {"vs", "archive", "log", s / "arch"}).out,
            "Unable to read " + (s / "arch/archive.log") + "\nstatus -17\n");
  EXPECT_EQ(vokdev(s, {"vs", "archive", "kind", s / "arch"}).out, "true 0\n");
  EXPECT_EQ(vokdev(s, {"vs", "archive", "delete", s / "arch"}).out, "0\n");
  EXPECT_FALSE(fs::exists(fs::symlink_status(s / "arch")));
  EXPECT_EQ(testkit::slurp(s / "outside.txt"), "keep me");
  const testkit::Outcome gone = vokdev(s, {"vs", "archive", "delete", s / "arch"});
  EXPECT_EQ(gone.out, "Archive " + (s / "arch") + " not found.\n-33\n");
  EXPECT_EQ(vokdev(s, {"vs", "time", "junk"}).out, "-17 0\n");
}

// The description request for a library's extent reads its scheme.
TEST(VokdevLibraryServices, LibraryExtentFromItsScheme) {
  Scratch s;
  fs::create_directories(s / "home/vokstorm");
  fs::create_directories(s / "db/city");
  testkit::spit(s / "home/vokstorm/parcels", "LOC " + (s / "db") + "\nN node1\nD 7\n");
  EXPECT_EQ(vokdev(s, {"tiling", "default", s / "db/city/tiles.ts", "city", "0", "0.5", "200", "100", "3"}).out, "0\n");
  const auto describe = [&](const char* lib, const char* word) {
    return testkit::run_program({testkit::vokdev(), "vs", "describe", "5", "2", lib, word}, s,
                                {"VOKHOME=" + (s / "home")})
        .out;
  };
  EXPECT_EQ(describe("parcels.city", "EXTENT"), "0,0.5,200,100\nstatus 0\n");
  EXPECT_EQ(describe("parcels.city", "PROJECTION"), "\nstatus 0\n");
  EXPECT_EQ(describe("parcels.town", "EXTENT"), "\nstatus -17\n");
}

TEST(VokdevLibraryServices, DisplayRecordAfterStartUp) {
  Scratch s;
  EXPECT_EQ(vokdev(s, {"dvi", "pos"}).out, "-99999 0 0 0 0 0 0\n");
  EXPECT_EQ(vokdev(s, {"dvi", "size"}).out, "1 0 0 0\n");
}

}  // namespace
