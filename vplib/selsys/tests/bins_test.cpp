// Box searches through the bin files that the topology tools build.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "general/bincov.hpp"
#include "selsys/bins.hpp"
#include "vmbase/bitmap.hpp"
#include "vmbase/components.hpp"
#include "vmbase/msg.hpp"
#include "vmbase/vfile.hpp"
#include "vmfix/vmfix.hpp"

using namespace sel;
using vm::CFStr;
using vm::base::testing::ExitTrap;
using vm::base::testing::MessageCapture;

namespace {

constexpr int kSide = 15;  // a grid of 15 x 15 labels, 1 apart, from (0, 0)

std::string description() {
  std::string d = "workspace ws\ncoverage ws/pts precision=double\n  tic 1 0 0\n  bnd 0 0 14 14\n";
  int id = 0;
  for (int y = 0; y < kSide; ++y)
    for (int x = 0; x < kSide; ++x)
      d +=
          "  label " + std::to_string(++id) + " poly=0 : " + std::to_string(x) + " " + std::to_string(y) + " 0 0 0 0\n";
  return d;
}

class Bins : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(w_.ok()) << w_.error();
    int st = 0;
    gen::BINCOV(CFStr(cov_), 1, st);
    ASSERT_EQ(st, 0);
  }
  std::vector<int> search(const double (&box)[4], int& count, int& total) {
    int map = 0;
    BINSEL(CFStr(cov_), 1, box, map, count, total);
    std::vector<int> got;
    for (int f = 1; f <= kSide * kSide; ++f)
      if (vm::BITGET(f, map)) got.push_back(f);
    vm::BITCLS(map);
    return got;
  }
  vmfix::TempWorkspace w_{description()};
  std::string cov_ = w_ / "ws/pts";
};

int label_at(int x, int y) { return y * kSide + x + 1; }

}  // namespace

TEST_F(Bins, BoxesSelectWhatTheyHold) {
  const struct {
    double box[4];
  } cases[] = {{{2.5, 3.5, 6.5, 8.5}}, {{0, 0, 3, 3}}, {{7, 7, 7, 7}}, {{10.2, -5, 20, 1.5}}, {{-1, 5, 3.2, 5}}};
  for (const auto& c : cases) {
    int count = 0, total = 0;
    const std::vector<int> got = search(c.box, count, total);
    EXPECT_EQ(total, kSide * kSide);
    EXPECT_EQ(count, static_cast<int>(got.size()));
    for (int y = 0; y < kSide; ++y)
      for (int x = 0; x < kSide; ++x) {
        const bool inside = x >= c.box[0] && x <= c.box[2] && y >= c.box[1] && y <= c.box[3];
        const bool far = x < c.box[0] - 1 || x > c.box[2] + 1 || y < c.box[1] - 1 || y > c.box[3] + 1;
        const bool sel = std::find(got.begin(), got.end(), label_at(x, y)) != got.end();
        if (inside) {
          EXPECT_TRUE(sel) << x << "," << y << " in box " << c.box[0] << " " << c.box[1];
        }
        if (far) {
          EXPECT_FALSE(sel) << x << "," << y << " far from box " << c.box[0] << " " << c.box[1];
        }
      }
  }
}

// The search sets and inverts its bits through the routines installed for
// it (the text services' bit-map hooks), and through the base library's
// own without them.
std::vector<int> g_set_calls;
int g_not_calls = 0;
void count_set(int map, int bit, int value) {
  g_set_calls.push_back(bit);
  vm::BITSET(bit, value, map);
}
void count_not(int map) {
  ++g_not_calls;
  vm::BITNOT(map);
}

TEST_F(Bins, BitsGoThroughTheInstalledRoutines) {
  g_set_calls.clear();
  g_not_calls = 0;
  set_bin_bit_routines(&count_set, &count_not);
  int count = 0, total = 0;
  const double part[4] = {2.5, 3.5, 6.5, 8.5}, whole[4] = {-1, -1, 20, 20};
  const std::vector<int> got = search(part, count, total);
  EXPECT_EQ(static_cast<int>(g_set_calls.size()), count);
  EXPECT_EQ(g_not_calls, 0);
  search(whole, count, total);
  EXPECT_EQ(g_not_calls, 1);
  set_bin_bit_routines(nullptr, nullptr);
  g_set_calls.clear();
  search(part, count, total);
  EXPECT_TRUE(g_set_calls.empty());
  EXPECT_GT(count, 0);
}

TEST_F(Bins, WholeDisjointAndMissing) {
  int count = 0, total = 0;
  const double whole[4] = {-1, -1, 20, 20};
  EXPECT_EQ(search(whole, count, total).size(), static_cast<std::size_t>(kSide * kSide));
  EXPECT_EQ(count, total);
  const double away[4] = {100, 100, 110, 110};
  EXPECT_TRUE(search(away, count, total).empty());
  EXPECT_EQ(count, 0);
  EXPECT_EQ(total, kSide * kSide);
  int map = 0;
  BINSEL(CFStr(w_ / "ws/none"), 1, away, map, count, total);
  EXPECT_EQ(vm::BITGET(17, map), 1) << "without a bin file every feature is selected";
  EXPECT_EQ(total, 0);
  vm::BITCLS(map);
  for (int kind : {0, 6}) {
    BINSEL(CFStr(cov_), kind, whole, map, count, total);
    EXPECT_EQ(vm::BITGET(1, map), 0);
    EXPECT_EQ(count + total, 0);
    vm::BITCLS(map);
  }
}

TEST_F(Bins, UnreadableItemRecordEndsTheRun) {
  const std::string file = vm::base::component_file(cov_, "", 46);
  int ch = 0, type = 0, st = 0;
  int info[4] = {};
  vm::VOPEN(CFStr(file), 2, 2, ch, type, info, st);
  ASSERT_EQ(st, 0);
  for (int r = 2; r < vm::VNREC(ch); ++r) vm::VDELR(ch, r, st);  // every item record
  vm::VCLOSE(ch, st);
  int count = 0, total = 0, map = 0;
  const double box[4] = {2, 2, 4, 4};
  MessageCapture cap;
  {
    ExitTrap trap;
    EXPECT_THROW(BINSEL(CFStr(cov_), 1, box, map, count, total), vm::base::ProcessExit);
  }
  ASSERT_FALSE(cap.messages().empty());
  EXPECT_EQ(cap.messages().back().severity, vm::base::Severity::Fatal) << cap.text();
  EXPECT_TRUE(cap.contains("Cannot read bin record (BINSL2)")) << cap.text();
  EXPECT_EQ(bincmn.channel, -1) << "the bin file is closed";
  vm::BITCLS(map);
}
