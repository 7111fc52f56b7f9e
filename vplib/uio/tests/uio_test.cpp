// The bit-map hooks, the line step and the map rotation.
#include "vplib/uio/uio.hpp"

#include <vector>

#include "mapcomp_fixture.hpp"
#include "selsys/bins.hpp"
#include "vmbase/bitmap.hpp"

namespace {

std::vector<int> calls;
int get_seven(int map, int bit) {
  calls.push_back(map * 100 + bit);
  return 7;
}
void set_none(int map, int bit, int value) { calls.push_back(map * 100 + bit + value * 10000); }

TEST(BitHooks, EmptySlotsGoToTheBaseLibraryAndRoutinesReplaceThem) {
  calls.clear();
  int map = 0;
  vm::BITCRE(map);
  vp::bitset_hook(map, 5, 1);
  EXPECT_EQ(vm::BITGET(5, map), 1);
  EXPECT_EQ(vp::bitget_hook(map, 5), 1);
  vp::bithook_set(4, vp::BitHook(&get_seven));  // no slot 4
  vp::bithook_set(2, vp::BitHook(&get_seven));  // not a routine of slot 2
  EXPECT_EQ(vp::bitget_hook(map, 5), 1);
  vp::bithook_set(1, vp::BitHook(&get_seven));
  vp::bithook_set(2, vp::BitHook(&set_none));
  EXPECT_EQ(vp::bitget_hook(map, 6), 7);
  vp::bitset_hook(map, 6, 1);
  EXPECT_EQ(vm::BITGET(6, map), 0);
  EXPECT_EQ(calls, (std::vector<int>{map * 100 + 6, map * 100 + 6 + 10000}));
  vp::bitnot_hook(map);
  EXPECT_EQ(vm::BITGET(5, map), 0);
  vp::bithook_set(1, vp::BitHook(1, nullptr));
  vp::bithook_set(2, vp::BitHook(2, nullptr));
  EXPECT_EQ(vp::bitget_hook(map, 4), 1);
  vm::BITCLS(map);
}

class Rotation : public MapComp {};

// Once a hook is in use, the box search through bin files inverts its
// bit map through it: a box holding the whole bin file selects every
// feature by the invert hook.
int g_inverted = 0;
void count_invert(int map) {
  ++g_inverted;
  vm::BITNOT(map);
}

TEST(BitHooks, TheBinSearchTakesTheHooks) {
  g_inverted = 0;
  vp::bithook_set(3, vp::BitHook(&count_invert));
  sel::bincmn.box = {0, 0, 10, 10};
  sel::bincmn.features = 3;
  int map = 0, count = 0, total = 0, st = 0;
  vm::BITCRE(map);
  const double whole[4] = {-1, -1, 20, 20};
  sel::BINSEA({}, 0, whole, map, count, total, st);
  EXPECT_EQ(g_inverted, 1);
  EXPECT_EQ(count, 3);
  EXPECT_EQ(vm::BITGET(2, map), 1);
  vm::BITCLS(map);
  vp::bithook_set(3, vp::BitHook(3, nullptr));
  sel::bincmn = sel::BinCommon{};
}

TEST_F(Rotation, TheCurrentMapTurnsAndItsTransformationFollows) {
  map_of({0, 0, 100, 50}, {0, 0, 10, 7.5});
  double px = 0, py = 0;
  mc::TRNPGE(100, 25, px, py, 2);
  vp::MAPANG(30.0);
  EXPECT_EQ(map().angle, 30.0);
  double qx = 0, qy = 0;
  mc::TRNPGE(100, 25, qx, qy, 2);
  EXPECT_TRUE(qx != px || qy != py);
  vp::MAPANG(0.0);
  mc::TRNPGE(100, 25, qx, qy, 2);
  EXPECT_NEAR(qx, px, 1e-9);
  EXPECT_NEAR(qy, py, 1e-9);
}

}  // namespace
