// Character cells of forms and the tidying of finished forms.
#include <gtest/gtest.h>

#include <array>

#include "dialog_fixture.hpp"
#include "widgets/fit.hpp"
#include "xlib/units.hpp"

namespace wsys {
namespace {

TEST(FitCells, MetricsAndCellsForAnyBaseUnits) {
  struct Case {
    std::int16_t cw, ch, R, G, H;
  } cases[] = {{7, 16, 25, 2, 3}, {8, 13, 20, 1, 4}, {9, 20, 31, 3, 4}, {6, 10, 15, 1, 3}, {1, 1, 1, 0, 0}};
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.cw << "x" << c.ch);
    std::int16_t R = -1, G = -1, H = -1;
    ASSERT_EQ(FitMetrics(c.cw, c.ch, R, G, H), 1);
    EXPECT_EQ(R, c.R);
    EXPECT_EQ(G, c.G);
    EXPECT_EQ(H, c.H);
    RECT r{};
    ASSERT_EQ(FitCellRect(c.cw, c.ch, 3, 5, 2, 10, r), 1);
    EXPECT_EQ(r.left, 4 * c.cw);
    EXPECT_EQ(r.top, 2 * c.R + 3 * c.G);
    EXPECT_EQ(r.right - r.left, 10 * c.cw);
    EXPECT_EQ(r.bottom - r.top, c.G + 2 * c.R);
  }
  RECT r{};
  ASSERT_EQ(FitCellRect(7, 16, 1, 1, 1, 1, r), 1);
  EXPECT_EQ((std::array<long, 4>{r.left, r.top, r.right, r.bottom}), (std::array<long, 4>{0, 2, 7, 27}));
  ASSERT_EQ(FitCellRect(7, 16, 3, 5, 1, 10, r), 1);
  EXPECT_EQ((std::array<long, 4>{r.left, r.top, r.right, r.bottom}), (std::array<long, 4>{28, 56, 98, 81}));
  testing::internal::CaptureStderr();
  std::int16_t R = 0, G = 0, H = 0;
  EXPECT_EQ(FitMetrics(7, 0, R, G, H), 0);
  EXPECT_EQ(FitCellRect(0, 16, 1, 1, 1, 1, r), 0);
  EXPECT_NE(testing::internal::GetCapturedStderr().find("Assertion failed"), std::string::npos);
}

class Fitting : public DialogFixture {
 protected:
  void SetUp() override {
    DialogFixture::SetUp();
    open(1, RECT{0, 0, 400, 300});
    cw = record(1)->state->baseX;
    ch = record(1)->state->baseY;
    FitMetrics(cw, ch, R, G, H);
  }
  void TearDown() override {
    FitClear();
    DialogFixture::TearDown();
  }
  HWND make(std::int32_t kind, std::int16_t id, const char* text = nullptr) {
    EXPECT_EQ(DlgCreateControl(kind, 1, id, text, 0, RECT{0, 0, 0, 0}), 1);
    return control(1, id);
  }
  static RECT at(HWND w) {
    RECT r{};
    GetWindowRectInParent(w, r);
    return r;
  }
  std::int16_t cw = 0, ch = 0, R = 0, G = 0, H = 0;
};

TEST_F(Fitting, TextsAndButtonsTakeTheWidthOfTheirText) {
  const char* text = "A rather long label";
  HWND t = make(kTextControl, 1, text);
  HWND b = make(kPushButton, 2, text);
  std::int16_t tw = 0, th = 0;
  ASSERT_EQ(MeasureControlText(t, text, tw, th), 1);
  ASSERT_GT(tw, 4 * cw);
  ASSERT_EQ(FitTextControl(1, 1, 4, text, t, cw, ch), 1);
  EXPECT_EQ(at(t).right - at(t).left, tw);
  ASSERT_EQ(FitButtonControl(2, 1, 2, text, b, cw, ch), 1);
  EXPECT_EQ(at(b).right - at(b).left, tw + 2 * cw);
  HWND e = make(kEditControl, 3);
  ASSERT_EQ(FitInputControl(3, 2, 10, e, cw, ch), 1);
  EXPECT_EQ(at(e).left, cw);
  EXPECT_EQ(at(e).right - at(e).left, 11 * cw);
  HWND c = make(kCheckBox, 4);
  ASSERT_EQ(FitCheckBox(4, 1, c, cw, ch), 1);
  RECT cell{};
  FitCellRect(cw, ch, 4, 1, 1, 1, cell);
  EXPECT_EQ(at(c).top, cell.top + (R - 14) / 2);
  EXPECT_EQ(at(c).bottom - at(c).top, 14);
}

TEST_F(Fitting, EmptyRowsCloseUpAndLinesOfTextComeTogether) {
  HWND a = make(kEditControl, 1);
  HWND b = make(kEditControl, 2);
  ASSERT_EQ(FitRowControl(1, 1, 5, a, cw, ch), 1);
  ASSERT_EQ(FitRowControl(4, 1, 5, b, cw, ch), 1);
  FitRegister(a, 0, 1, 1);
  FitRegister(b, 0, 2, 2);
  const RECT before = at(b);
  RECT bounds{};
  ASSERT_EQ(FitFormLayout(cw, ch, 1, bounds), 1);
  EXPECT_EQ(before.top - at(b).top, 2 * R + G - 14);
  EXPECT_EQ(at(a).top, G);
  EXPECT_EQ(bounds.left, 0);
  EXPECT_EQ(bounds.top, G);
  EXPECT_EQ(bounds.right, at(a).right + H);
  EXPECT_EQ(bounds.bottom, at(b).bottom + G);
  EXPECT_NE(KeyedListFirst(kFittedControlList), 1) << "the fit list is emptied";

  HWND s1 = make(kTextControl, 3, "first");
  HWND s2 = make(kTextControl, 4, "second");
  ASSERT_EQ(FitTextControl(1, 1, 10, "first", s1, cw, ch), 1);
  ASSERT_EQ(FitTextControl(2, 1, 10, "second", s2, cw, ch), 1);
  FitRegister(s1, 1, 3, 3);
  FitRegister(s2, 1, 4, 4);
  const int top2 = at(s2).top;
  ASSERT_EQ(FitFormLayout(cw, ch, 1, bounds), 1);
  EXPECT_EQ(top2 - at(s2).top, static_cast<int>(static_cast<float>(R) / 2.5f));
  EXPECT_EQ(at(s1).top, FitCellRect(cw, ch, 1, 1, 1, 1, bounds) == 1 ? bounds.top + (R - ch) / 2 : -1);
}

TEST_F(Fitting, OverlapsArePushedApartAndGroupsLinedUp) {
  // the second starts inside the first and reaches below it
  HWND a = make(kListBoxControl, 1);
  HWND b = make(kEditControl, 2);
  HWND c = make(kEditControl, 3);
  ASSERT_EQ(FitListControl(1, 1, 10, 3, a, cw, ch), 1);
  ASSERT_EQ(FitBlockControl(2, 1, 10, 3, b, cw, ch), 1);
  ASSERT_EQ(FitRowControl(3, 20, 4, c, cw, ch), 1);
  ASSERT_LT(at(b).top, at(a).bottom);
  ASSERT_GT(at(b).bottom, at(a).bottom);
  const int overlap = at(a).bottom - at(b).top;
  const int btop = at(b).top, ctop = at(c).top;
  FitRegister(a, 8, 1, 1);
  FitRegister(b, 13, 2, 2);
  FitRegister(c, 0, 3, 3);
  ASSERT_EQ(FitFormArrange(cw, ch), 1);
  EXPECT_EQ(at(b).top - btop, overlap + G);
  EXPECT_EQ(at(c).top - ctop, overlap + G) << "below the second's top";

  // a slider: label, bar, label one pixel apart
  HWND low = make(kTextControl, 10, "0.0");
  HWND bar = make(kHScrollBar, 11);
  HWND high = make(kTextControl, 12, "100.0");
  ASSERT_EQ(FitTextControl(8, 1, 3, "0.0", low, cw, ch), 1);
  ASSERT_EQ(FitSliderBar(8, 4, 12, bar, cw, ch), 1);
  ASSERT_EQ(FitTextControl(8, 16, 5, "100.0", high, cw, ch), 1);
  const int width = at(bar).right - at(bar).left;
  EXPECT_EQ(width, 12 * cw);
  FitRegister(bar, 3, 11, 11);
  FitRegister(low, 4, 10, 11);
  FitRegister(high, 5, 12, 11);
  ASSERT_EQ(FitFormArrange(cw, ch), 1);
  EXPECT_EQ(at(bar).left, at(low).right + 1);
  EXPECT_EQ(at(bar).right - at(bar).left, width);
  EXPECT_EQ(at(high).left, at(bar).right + 1);
}

TEST_F(Fitting, TooManyRowsStopTheCompaction) {
  HWND a = make(kEditControl, 1);
  ASSERT_EQ(FitBlockControl(198, 1, 5, 2, a, cw, ch), 1);  // rows 198 to 200
  const RECT before = at(a);
  FitRegister(a, 0, 1, 1);
  RECT bounds{-7, -7, -7, -7};
  testing::internal::CaptureStderr();
  EXPECT_EQ(FitFormLayout(cw, ch, 1, bounds), 0);
  EXPECT_NE(testing::internal::GetCapturedStderr().find("Assertion failed"), std::string::npos);
  EXPECT_EQ(bounds.left, -7) << "no bounds";
  EXPECT_EQ(at(a).top, before.top);
  EXPECT_NE(KeyedListFirst(kFittedControlList), 1);
}

}  // namespace
}  // namespace wsys
