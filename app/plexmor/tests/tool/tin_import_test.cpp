// A TIN from the three-dimensional coordinates of a VPF edge table: the
// points that have a z become its nodes with their z, the points without
// one are left out, nothing is built where no point has a z, a failing build
// is reported, and the temporary workspace is gone in every case.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cerrno>
#include <cfloat>
#include <cmath>
#include <cstring>
#include <filesystem>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "tin_coupling.hpp"
#include "testkit/small_disk.hpp"
#include "testkit/files.hpp"
#include "testkit/in_directory.hpp"
#include "testkit/programs.hpp"
#include "testkit/run_program.hpp"
#include "testkit/temp_dir.hpp"
#include "vmbase/msg.hpp"
#include "vmfix/vmfix.hpp"
#include "voklib/workspaces.hpp"
#include "voklib/tin.hpp"
#include "vpf/vpf_table.hpp"

namespace {

namespace fs = std::filesystem;
using namespace vok;

const fs::path kTile = fs::path(VOK_SHARED_DIR) / "data/vpf/vm2alv2/texash/elev/f/j/hb/1500";

double plane(double x, double y) { return 2.0 * x + 3.0 * y + 500.0; }

// The TIN import makes its temporary workspace in the current directory.
using testkit::InDirectory;

std::set<std::string> entries(const fs::path& dir) {
  std::set<std::string> out;
  for (const auto& e : fs::directory_iterator(dir)) out.insert(e.path().filename().string());
  return out;
}

// The distinct points of the edge table, with a z and without one.
struct EdgePoints {
  std::set<std::pair<float, float>> with_z, without_z;
};

EdgePoints edge_points(const fs::path& prim) {
  EdgePoints p;
  vpf::vpf_table_rec t = vpf::vpf_open_table((prim / "edg").string(), vpf::DISK, "rb", "");
  EXPECT_EQ(t.status, 1);
  const int col = vpf::find_column("COORDINATES", t);
  for (int32_t j = 1; j <= t.nrows; ++j) {
    vpf::row_type row = vpf::fetch_row(j, t);
    if (!row) break;
    const vpf::row_field& f = (*row)[static_cast<std::size_t>(col)];
    for (int32_t k = 0; k < f.count; ++k) {
      float c[3];
      std::memcpy(c, f.value.data() + 12 * k, sizeof c);
      (c[2] == FLT_MAX || std::isnan(c[2]) ? p.without_z : p.with_z).insert({c[0], c[1]});
    }
  }
  vpf::vpf_close_table(t);
  return p;
}

class TinImport : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!fs::is_directory(kTile)) GTEST_SKIP() << "no VPF test library at " << kTile;
    std::string error;
    ASSERT_TRUE(vmfix::build("workspace ws\n", dir_.path(), error)) << error;
    fs::create_directories(prim_);
    for (const char* f : {"edg.", "edx."}) fs::copy_file(kTile / f, prim_ / f);
  }
  // A TIN of the plane over x from x0 to x1 (the tile lies near 97.5 W, 31 N).
  std::string plane_tin(const char* name, double x0, double x1) {
    std::string xyz;
    for (const double x : {x0, x1})
      for (const double y : {30.0, 32.0})
        xyz += std::to_string(x) + " " + std::to_string(y) + " " + std::to_string(plane(x, y)) + "\n";
    testkit::spit(dir_ / (std::string(name) + ".xyz"), xyz);
    const std::string tin = dir_ / name;
    const auto r = testkit::run_shell("'" + testkit::vokdev() + "' tin insert '" +
                                      (dir_ / (std::string(name) + ".xyz")) + "' '" + tin + "' 2>&1");
    EXPECT_EQ(r.code, 0) << r.out;
    return tin;
  }
  testkit::TempDir dir_{"plx-tinimp-"};
  const fs::path prim_ = fs::path(dir_.path()) / "prim";
};

TEST_F(TinImport, PointsWithZBecomeTheNodesAndPointsWithoutZAreLeftOut) {
  // z on the plane for the western part of the tile, none for the rest.
  const std::string part = plane_tin("part", -99.0, -97.6);
  plx::export_tin_z(prim_.string(), part, 0);
  const EdgePoints pts = edge_points(prim_);
  ASSERT_FALSE(pts.with_z.empty());
  ASSERT_FALSE(pts.without_z.empty());

  InDirectory in(dir_.path());
  const std::set<std::string> before = entries(dir_.path());
  const std::string tin = dir_ / "ws/elev_TIN";
  {
    vm::base::testing::MessageCapture cap;
    plx::import_tin(prim_.string(), tin, 1);
    EXPECT_TRUE(cap.contains(" Generating TIN " + tin + "...")) << cap.text();
    EXPECT_TRUE(cap.contains(" Writing TIN data structures...")) << cap.text();
    EXPECT_FALSE(cap.contains("Error")) << cap.text();
  }
  EXPECT_EQ(entries(dir_.path()), before);  // the temporary workspace is gone
  EXPECT_TRUE(plx::tin_exists(tin));
  TIN_Object* t = TIN_OpenTin(tin, nullptr, 0);
  ASSERT_NE(t, nullptr);
  EXPECT_EQ(t->dataNodeCount, static_cast<int>(pts.with_z.size()));
  int off = 0, missing = 0;
  for (int n = 1; n <= t->dataNodeCount; ++n) {
    double xy[2];
    float z = 0;
    TIN_GetNodeXY(t, n, xy);
    TIN_GetNodeZ(t, n, &z);
    if (!pts.with_z.count({static_cast<float>(xy[0]), static_cast<float>(xy[1])})) ++missing;
    if (!(std::abs(z - plane(xy[0], xy[1])) < 1e-4 * std::abs(plane(xy[0], xy[1])))) ++off;
  }
  TIN_CloseTin(t);
  EXPECT_EQ(off, 0);      // no node at -9998 or any other made-up z
  EXPECT_EQ(missing, 0);  // every node is a point with z

  // A TIN of that name exists already: only the message.
  vm::base::testing::MessageCapture cap;
  plx::import_tin(prim_.string(), tin, 1);
  EXPECT_EQ(cap.text(), " Error creating TIN <" + tin + ">, already exists.\n");
  EXPECT_EQ(entries(dir_.path()), before);
}

TEST_F(TinImport, NoPointWithZBuildsNothingAndLeavesNoWorkspace) {
  InDirectory in(dir_.path());
  const std::set<std::string> before = entries(dir_.path());
  struct Case {
    const char* what;
    fs::path prim;
  };
  const fs::path empty = fs::path(dir_.path()) / "empty";
  fs::create_directories(empty);
  // The sample's own edges (every z missing: not a number), and a folder
  // with neither an edge nor an entity node table.
  for (const Case& c : {Case{"every z missing", prim_}, Case{"no tables", empty}}) {
    vm::base::testing::MessageCapture cap;
    const std::string tin = dir_ / "ws/none_TIN";
    plx::import_tin(c.prim.string(), tin, 1);
    EXPECT_EQ(cap.text(), "") << c.what;
    EXPECT_FALSE(plx::tin_exists(tin)) << c.what;
    EXPECT_FALSE(fs::exists(tin)) << c.what;
    std::set<std::string> now = entries(dir_.path());
    now.erase("empty");
    EXPECT_EQ(now, before) << c.what;
  }
}

TEST_F(TinImport, AFailingBuildIsReportedAndCleansUp) {
  plx::export_tin_z(prim_.string(), plane_tin("all", -99.0, -96.0), 0);
  InDirectory in(dir_.path());
  const std::set<std::string> before = entries(dir_.path());
  // The TIN's points go through a temporary workspace in its own folder:
  // where that folder does not exist there is none; a file at the TIN's
  // name (no TIN) cannot be written over.
  struct Case {
    const char* what;
    std::string tin;
    const char* error;
  };
  testkit::spit(dir_ / "ws/T", "no TIN");
  const std::set<std::string> in_ws = entries(dir_ / "ws");
  for (const Case& c : {Case{"no folder", dir_ / "no/such/folder/T", "no temporary workspace."},
                        Case{"a file at its name", dir_ / "ws/T", "WriteTin failed."}}) {
    vm::base::testing::MessageCapture cap;
    plx::import_tin(prim_.string(), c.tin, 0);
    EXPECT_TRUE(cap.contains(" Error building TIN <" + c.tin + ">: " + c.error)) << c.what << "\n" << cap.text();
    EXPECT_FALSE(plx::tin_exists(c.tin)) << c.what;
    EXPECT_EQ(entries(dir_.path()), before) << c.what;
    EXPECT_EQ(entries(dir_ / "ws"), in_ws) << c.what;
  }
}

// Points the builder cannot take end neither the run nor leave anything: a
// single place with z is reported; z the TIN library holds for no value are
// points without z.
TEST_F(TinImport, PointsTheBuilderCannotTake) {
  struct Case {
    const char* what;
    double x0, x1, y0, y1;
    double z;  // the TIN's z, or NAN for the plane
    const char* message;
  };
  const Case cases[] = {
      // A TIN around the first vertex of the first edge alone.
      {"one point", -97.61108, -97.61104, 31.25004, 31.25008, NAN, ": every point lies at one place."},
      {"no-data z", -99.0, -96.0, 30.0, 32.0, -9999.5, nullptr},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    fs::remove(prim_ / "edg.");
    fs::copy_file(kTile / "edg.", prim_ / "edg.");
    std::string xyz;
    for (const double x : {c.x0, c.x1})
      for (const double y : {c.y0, c.y1})
        xyz += std::to_string(x) + " " + std::to_string(y) + " " + std::to_string(std::isnan(c.z) ? plane(x, y) : c.z) +
               "\n";
    testkit::spit(dir_ / "z.xyz", xyz);
    fs::remove_all(dir_ / "z");
    const auto r = testkit::run_shell("'" + testkit::vokdev() + "' tin insert '" + (dir_ / "z.xyz") + "' '" +
                                      (dir_ / "z") + "' 2>&1");
    ASSERT_EQ(r.code, 0) << r.out;
    plx::export_tin_z(prim_.string(), dir_ / "z", 0);
    if (std::isnan(c.z)) {
      ASSERT_EQ(edge_points(prim_).with_z.size(), 1u);
    }

    InDirectory in(dir_.path());
    const std::set<std::string> before = entries(dir_.path());
    const std::string tin = dir_ / "ws/z_TIN";
    vm::base::testing::MessageCapture cap;
    vm::base::testing::ExitTrap trap;
    try {
      plx::import_tin(prim_.string(), tin, 0);
    } catch (const vm::base::ProcessExit& e) {
      ADD_FAILURE() << "the run ended with " << e.code << "\n" << cap.text();
    }
    if (c.message) EXPECT_TRUE(cap.contains(" Error building TIN <" + tin + ">" + c.message)) << cap.text();
    else EXPECT_EQ(cap.text(), "");
    EXPECT_FALSE(plx::tin_exists(tin));
    EXPECT_EQ(entries(dir_.path()), before);
  }
}

// The points of the TIN go through a temporary workspace in the TIN's own
// folder: where that runs out of room, the import either makes the whole
// TIN or reports the write that failed and makes none, and the temporary
// workspace goes either way.
TEST_F(TinImport, PointsThatCannotBeWrittenMakeNoTin) {
  if (::geteuid() != 0) GTEST_SKIP() << "mounting a small file system needs root";
  plx::export_tin_z(prim_.string(), plane_tin("all", -99.0, -96.0), 0);
  const std::size_t with_z = edge_points(prim_).with_z.size();
  ASSERT_GT(with_z, 100u);
  const fs::path small = fs::path(dir_.path()) / "small";
  testkit::SmallDisk disk(small, 4);
  if (!disk.mounted()) GTEST_SKIP() << disk.why();
  const fs::path ws = small / "ws";
  int short_of_room = 0;
  // Whether the import on a file system of `size_k` KB made the TIN.
  const auto whole_on = [&](int size_k) {
    SCOPED_TRACE("a file system of " + std::to_string(size_k) + " KB");
    EXPECT_TRUE(disk.resize(size_k)) << disk.why();
    if (!fs::exists(ws)) {
      EXPECT_EQ(vok::wrkcreC(ws.c_str()), 0);
    }
    const std::set<std::string> ws_before = entries(ws);
    const std::string tin = ws / "elev_TIN";
    vm::base::testing::MessageCapture cap;
    const int r = plx::import_tin(prim_.string(), tin, 0);
    std::set<std::string> made = ws_before;
    if (r == 0) made.insert("elev_TIN");
    EXPECT_EQ(entries(ws), made) << cap.text();
    if (r != 0) {
      EXPECT_EQ(r, -1);
      EXPECT_TRUE(cap.contains(" Error building TIN <" + tin + ">: ")) << cap.text();
      EXPECT_FALSE(plx::tin_exists(tin)) << cap.text();
      if (cap.contains("No space left on device")) ++short_of_room;
      return false;
    }
    TIN_Object* t = TIN_OpenTin(tin, nullptr, 0);
    EXPECT_NE(t, nullptr) << cap.text();
    if (t) {
      EXPECT_EQ(t->dataNodeCount, static_cast<int>(with_z)) << cap.text();
      TIN_CloseTin(t);
    }
    fs::remove_all(tin);
    return true;
  };
  // The room the points take, within a factor of two; then sizes that run
  // out of it part way through.
  int needed = 64;
  while (needed <= 1 << 20 && !whole_on(needed)) needed *= 2;
  ASSERT_LE(needed, 1 << 20) << "no size of file system left room for the TIN's points";
  for (int i = 1; i < 8; ++i) whole_on(needed / 2 + needed * i / 16 / 4 * 4);
  EXPECT_GT(short_of_room, 0);
}

}  // namespace
