// Writing a set marks the drawn features of its cover and class while
// display lists are active.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "driver/displist.hpp"
#include "selsys/accelerator.hpp"
#include "selsys/logical_selection.hpp"
#include "selsys/selected_sets.hpp"
#include "vmbase/text.hpp"
#include "vmfix/vmfix.hpp"
#include "vplib/displaylist/capture.hpp"
#include "vplib/displaylist/window_capture.hpp"
#include "voklib/selection_queries.hpp"

using namespace sel;
using vm::CFStr;

namespace {

constexpr const char* kPoints = R"(
workspace ws
coverage ws/pts precision=double
  tic 1 0 0
  label 1 poly=0 : 1 1 0 0 0 0
  label 2 poly=0 : 2 2 0 0 0 0
  label 3 poly=0 : 3 3 0 0 0 0
  label 4 poly=0 : 4 4 0 0 0 0
  table pat
    item V I 4 4 -1
    rec V=1
    rec V=2
    rec V=3
    rec V=4
)";

}  // namespace

TEST(DisplayListSync, WrittenSetsMarkTheDrawnFeatures) {
  vmfix::TempWorkspace w(kPoints);
  ASSERT_TRUE(w.ok()) << w.error();
  const std::string cover = w / "ws/pts";
  const std::string key = vm::base::upper(vok::selection_key(CFStr(cover), 1));
  // The four points captured as features 1 to 4 of the cover.
  vp::install_window_capture();
  vp::cap_init(1, {0, 0, 10, 10});
  int number = 0, status = 0;
  vp::cap_clist_init(key, 1, 1, "", number, status);
  ASSERT_EQ(status, 0);
  vp::cap_cov_start(key, "", status);
  ASSERT_EQ(status, 0);
  for (int r = 1; r <= 4; ++r) {
    vp::cap_feat_start(r, 0, status);
    vp::CaptureTwoPointCommand(vp::kOpSegment, r, r, r, r);
    vp::cap_feat_end(status);
    ASSERT_EQ(status, 0);
  }
  vp::cap_cov_env();
  vp::DisplayList* list = vp::capture_state().list.back()->covers.back()->list.get();
  auto marks = [&] {
    std::vector<int> m;
    for (int r = 1; r <= 4; ++r) m.push_back(vp::AVLfind(list->avl.get(), r)->isSelected);
    return m;
  };
  SELINI();
  SELGAG(1);
  int nsel = 0, ntot = 0, st = 0;
  VXSDLS(1);
  SELSEL(CFStr(cover), 1, CFStr(" "), 2, CFStr("V >= 3"), nsel, ntot, st);
  ASSERT_EQ(st, 0);
  EXPECT_EQ(marks(), (std::vector<int>{0, 0, 1, 1}));
  SELSEL(CFStr(cover), 1, CFStr(" "), 1, CFStr("V = 1"), nsel, ntot, st);
  EXPECT_EQ(marks(), (std::vector<int>{1, 0, 1, 1}));
  // Without display lists the marks stay as they are.
  VXSDLS(0);
  SELSEL(CFStr(cover), 1, CFStr(" "), 4, CFStr("V = 1"), nsel, ntot, st);
  EXPECT_EQ(marks(), (std::vector<int>{1, 0, 1, 1}));
  SELCLR();
  SELEND();
  vp::cap_clist_free();
  wsys::SetDisplayListCovers(nullptr);
}
