// Selection by box of labels and arcs, with and without bin files.
#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

#include "general/bincov.hpp"
#include "selsys/box_selection.hpp"
#include "selsys/selected_sets.hpp"
#include "vmfix/vmfix.hpp"

using namespace sel;
using vm::CFStr;

namespace {

constexpr int kSide = 10;

// Labels on a grid 1 apart; arc k from (k-1, 0) rising to (k-1, 5) then
// across to (k + 1, 5).
std::string description() {
  std::string d = "workspace ws\ncoverage ws/c precision=double\n  tic 1 0 0\n  bnd 0 0 12 12\n";
  int id = 0;
  for (int y = 0; y < kSide; ++y)
    for (int x = 0; x < kSide; ++x)
      d +=
          "  label " + std::to_string(++id) + " poly=0 : " + std::to_string(x) + " " + std::to_string(y) + " 0 0 0 0\n";
  for (int k = 1; k <= kSide; ++k)
    d += "  arc " + std::to_string(k) + " from=" + std::to_string(2 * k) + " to=" + std::to_string(2 * k + 1) +
         " left=0 right=0 : " + std::to_string(k - 1) + " 0, " + std::to_string(k - 1) + " 5, " +
         std::to_string(k + 1) + " 5\n";
  return d;
}

struct Box {
  double b[4];
};

bool label_in(int f, const Box& box) {
  const int x = (f - 1) % kSide, y = (f - 1) / kSide;
  return x >= box.b[0] && x <= box.b[2] && y >= box.b[1] && y <= box.b[3];
}
// Arc k: a vertical leg at x = k-1 (y 0..5) and a horizontal leg at y = 5
// (x k-1..k+1).
bool arc_in(int k, const Box& box, bool within) {
  const double x0 = k - 1, x1 = k + 1;
  const bool holds = box.b[0] <= x0 && box.b[2] >= x1 && box.b[1] <= 0 && box.b[3] >= 5;
  if (within) return holds;
  const bool vertical = x0 >= box.b[0] && x0 <= box.b[2] && box.b[1] <= 5 && box.b[3] >= 0;
  const bool horizontal = 5 >= box.b[1] && 5 <= box.b[3] && box.b[0] <= x1 && box.b[2] >= x0;
  return vertical || horizontal;
}

class BoxSelection : public ::testing::TestWithParam<bool> {
 protected:
  void SetUp() override {
    ASSERT_TRUE(w_.ok()) << w_.error();
    if (GetParam()) {
      int st = 0;
      gen::BINCOV(CFStr(cov_), 0, st);
      ASSERT_EQ(st, 0);
    }
    SELINI();
    SELGAG(1);
  }
  void TearDown() override {
    SELCLR();
    SELEND();
  }
  std::set<int> members(int cls) {
    int nsel = 0, ntot = 0;
    SELGET(CFStr(cov_), cls, nsel, ntot);
    std::set<int> got;
    for (int f = 0, guard = 0; guard < 200; ++guard) {
      SELNXT(f);
      if (f == 0) break;
      got.insert(f);
    }
    EXPECT_EQ(nsel, static_cast<int>(got.size()));
    return got;
  }
  vmfix::TempWorkspace w_{description()};
  std::string cov_ = w_ / "ws/c";
};

}  // namespace

TEST_P(BoxSelection, ModesOnLabelsAndArcs) {
  const Box boxes[] = {{{2, 2, 5, 6}}, {{0, 0, 3.5, 9}}, {{6.5, 4, 20, 20}}, {{-1, -1, 4, 6}}, {{3, 3, 3, 3}}};
  for (int cls : {1, 2}) {
    for (bool within : {false, true}) {
      if (cls == 1 && within) continue;  // labels ignore the flag
      SELCLR();
      const int n = cls == 1 ? kSide * kSide : kSide;
      std::vector<bool> want(n + 1, false);
      // Start from nothing, then add, reselect and unselect in turn.
      int nsel = 0, ntot = 0, st = 0;
      SELBOX(CFStr(cov_), cls, CFStr(""), 2, Box{{100, 100, 101, 101}}.b, nsel, ntot, st);
      ASSERT_EQ(st, 0);
      EXPECT_EQ(nsel, 0);
      EXPECT_EQ(ntot, n);
      const int modes[] = {1, 1, 2, 4, 1};
      for (int i = 0; i < 5; ++i) {
        const Box& box = boxes[i];
        const int mode = within ? -modes[i] : modes[i];
        for (int f = 1; f <= n; ++f) {
          const bool in = cls == 1 ? label_in(f, box) : arc_in(f, box, within);
          if (modes[i] == 1) want[f] = want[f] || in;
          else if (modes[i] == 2) want[f] = want[f] && in;
          else want[f] = want[f] && !in;
        }
        SELBOX(CFStr(cov_), cls, CFStr(""), mode, box.b, nsel, ntot, st);
        ASSERT_EQ(st, 0);
        std::set<int> expected;
        for (int f = 1; f <= n; ++f)
          if (want[f]) expected.insert(f);
        EXPECT_EQ(members(cls), expected) << "class " << cls << " step " << i << " mode " << mode;
      }
    }
  }
}

INSTANTIATE_TEST_SUITE_P(WithAndWithoutBins, BoxSelection, ::testing::Bool());

TEST(BoxSelectionFailures, MissingFilesAndOtherClasses) {
  vmfix::TempWorkspace w("workspace ws\n");
  SELINI();
  int nsel = 0, ntot = 0, st = 0;
  const double box[4] = {0, 0, 1, 1};
  SELGAG(1);
  SELBOX(CFStr(w / "ws/none"), 1, CFStr(""), 1, box, nsel, ntot, st);
  EXPECT_EQ(st, -1);
  SELBOX(CFStr(w / "ws/none"), 2, CFStr(""), 1, box, nsel, ntot, st);
  EXPECT_EQ(st, -1);
  SELCLR();
  SELEND();
}
