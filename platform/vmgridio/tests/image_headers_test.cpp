// SVF images read by handle, and the NUL-terminated lattice calls.
#include "vmgridio/image_headers.hpp"

#include <gtest/gtest.h>

#include <cstdint>

#include "testkit/files.hpp"
#include "testkit/temp_dir.hpp"
#include "vmgridio/lattice.hpp"

namespace {

TEST(SvfHandles, ReadAndClose) {
  testkit::TempDir dir("svf-");
  testkit::write_bytes(dir / "a.svf", {0, 3, 0, 5, 9});
  const int g = vm::gopenC((dir / "a.svf").c_str());
  ASSERT_GT(g, 0);
  unsigned char b[8] = {};
  EXPECT_EQ(vm::greadC(g, b, 4), 4);
  EXPECT_EQ(b[3], 5);
  EXPECT_EQ(vm::greadC(g, b, 8), 1);
  EXPECT_EQ(vm::gcloseC(g), 0);
  EXPECT_EQ(vm::gcloseC(g), -1);
  EXPECT_EQ(vm::greadC(g, b, 4), -1);
  EXPECT_EQ(vm::gopenC((dir / "none.svf").c_str()), -1);
}

TEST(LatticeCalls, HeaderOfACreatedLattice) {
  testkit::TempDir dir("lat-");
  const std::string name = dir / "elev";
  int ch = 0, st = -1;
  vm::LATCRE(vm::CFStr(name), 4, 3, 100.0, 200.0, 10.0, 20.0, ch, st);
  ASSERT_EQ(st, 0);
  vm::LATCLS(ch, st);
  int c2 = 0;
  ASSERT_EQ(vm::latopnC(name.c_str(), &c2), 0);
  double v[8] = {};
  EXPECT_EQ(vm::lathdrC(c2, v), 0);
  EXPECT_EQ(v[0], 4);
  EXPECT_EQ(v[1], 3);
  EXPECT_EQ(v[2], 100.0);
  EXPECT_EQ(v[5], 20.0);
  EXPECT_EQ(vm::latclsC(c2), 0);
  EXPECT_EQ(vm::latopnC((dir / "none").c_str(), &c2), -1);
}

}  // namespace
