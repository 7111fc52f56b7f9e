// Sliders of forms: the mapping between values and scroll positions, the
// texts and the bar laid out on the form's cells, scrolling, and the picks
// a moved thumb gives.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>

#include "dialog_fixture.hpp"
#include "widgets/slider.hpp"
#include "xlib/units.hpp"

namespace wsys {
namespace {

class Sliders : public DialogFixture {
 protected:
  void TearDown() override {
    FitClear();
    DialogFixture::TearDown();
  }
  // A failed lookup is recorded but does not end the test, and the callers read through the
  // pointer at once, so use this for sliders that exist.
  static SliderRecord* slider(std::int32_t dialog, std::int16_t bar) {
    SliderRecord* s = nullptr;
    EXPECT_EQ(SliderFind(dialog, bar, s), 1);
    return s;
  }
  static std::string text_of(HWND window) {
    char text[64] = {};
    win32::GetWindowTextA(window, text, sizeof text);
    return text;
  }
};

TEST_F(Sliders, LabelsBarAndScrollRangeFollowTheMapping) {
  struct Case {
    float minimum, maximum, step;
    std::int32_t integer;
    const char *low, *high;
    // What both texts leave of the 20 characters: 20 - 1 - 2 = 17 in the first case, 20 - 6 - 5 =
    // 9 in the third. In the last, 11 + 9 characters use up all 20.
    int bar_width;  // characters
    int scroll_min, scroll_max;
  } cases[] = {
      {1, 10, 1, 1, "1", "10", 17, 1, 10},           // integer: the range itself
      {0, 1, 0.1f, 0, "0.000", "1.000", 10, 0, 10},  // real: (max - min) / step
      {-1, 1, 0.5f, 0, "-1.000", "1.000", 9, 0, 4},
      {0, 5, 0, 0, "0.000", "5.000", 10, 0, 5},                          // no step: max - min
      {2.4f, 7.6f, 2.5f, 1, "2", "8", 18, 2, 8},                         // an integer slider rounds its range
      {-100000, 10000, 1000, 0, "-100000.000", "10000.000", 1, 0, 110},  // the bar keeps one character
  };
  open(1, RECT{0, 0, 400, 200});
  const std::int16_t cw = record(1)->state->baseX;
  std::int16_t bar = 10;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.low);
    ASSERT_EQ(FormCreateSlider(1, bar, c.minimum, c.maximum, c.step, c.integer, 20, 2, 3), 1);
    SliderRecord* s = slider(1, bar);
    EXPECT_EQ(s->scrollMinimum, c.scroll_min);
    EXPECT_EQ(s->scrollMaximum, c.scroll_max);
    int lo = -1, hi = -1;
    win32::GetScrollRange(control(1, bar), win32::SB_CTL, &lo, &hi);
    EXPECT_EQ(lo, c.scroll_min);
    EXPECT_EQ(hi, c.scroll_max);
    EXPECT_EQ(s->position, c.scroll_min) << "the minimum is the first value";
    std::int16_t first = 0, last = 0;
    // The texts are found like the buttons of a choice group: from the bar's id to the first and
    // last text here, and from a text's id back to the bar below.
    ASSERT_EQ(ChoiceButtonRange(1, bar, first, last), 1) << "two text ids recorded under the bar";
    EXPECT_EQ(s->minimumLabel, first);
    EXPECT_EQ(s->maximumLabel, last);
    EXPECT_EQ(text_of(control(1, first)), c.low);
    EXPECT_EQ(text_of(control(1, last)), c.high);
    RECT low{}, high{};
    GetWindowRectInParent(control(1, first), low);
    GetWindowRectInParent(control(1, last), high);
    const int a = static_cast<int>(std::string(c.low).size());
    // Column 3 counts from one, so the minimum text starts two cells in. In the first case the
    // maximum text starts at 3 + 1 + 17 - 1 = 20 cells.
    EXPECT_EQ(low.left, cw * (3 - 1));
    EXPECT_EQ(high.left, cw * (3 + a + c.bar_width - 1)) << "the maximum text after the bar";
    std::int16_t field = 0;
    ASSERT_EQ(ChoiceGroupOfButton(1, last, field), 1);
    EXPECT_EQ(field, bar);
    ++bar;
  }
}

TEST_F(Sliders, SetThenGetGivesTheMappedPosition) {
  // A real value becomes the position (value - minimum) / step, rounded, and reads back as minimum
  // + position * step: 0.26 gives 2.6, position 3, text 0.300. An integer slider rounds the value
  // itself, halves away from zero, so 4.5 gives 5 and -2.5 gives -3.
  struct Case {
    float minimum, maximum, step;
    std::int32_t integer;
    float value;
    const char* text;
  } cases[] = {
      {1, 10, 1, 1, 4, "4"},
      {1, 10, 1, 1, 4.5f, "5"},
      {1, 10, 1, 1, 12, "12"},  // no clamping
      {1, 10, 1, 1, -2.5f, "-3"},
      {0, 1, 0.1f, 0, 0.3f, "0.300"},
      {0, 1, 0.1f, 0, 0.26f, "0.300"},
      {0, 1, 0.1f, 0, 1, "1.000"},
      {-1, 1, 0.5f, 0, -0.2f, "-0.500"},  // q = 1.6; the negative value subtracts 0.5
      {-1, 1, 0.5f, 0, 0.2f, "0.000"},    // q = 2.4 rounds to position 2
      {10, 20, 2.5f, 0, 17.5f, "17.500"},
      {0, 9, 0, 0, 3.7f, "0.000"},  // without a step every position reads as the minimum
  };
  open(1, RECT{0, 0, 400, 200});
  std::int16_t bar = 10;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    ASSERT_EQ(FormCreateSlider(1, bar, c.minimum, c.maximum, c.step, c.integer, 24, 1, 1), 1);
    ASSERT_EQ(FormSetSlider(1, bar, c.value), 1);
    char text[32] = {};
    ASSERT_EQ(FormGetSlider(1, bar, text, sizeof text), 1);
    EXPECT_STREQ(text, c.text);
    const SliderRecord* r = slider(1, bar);
    // The record keeps a position outside the range while the bar stops at its end: 12 on a range
    // of 1 to 10 reads back as 12 with the thumb at 10.
    const int shown = std::clamp(r->position, r->scrollMinimum, r->scrollMaximum);
    EXPECT_EQ(win32::GetScrollPos(control(1, bar), win32::SB_CTL), shown) << "the thumb follows, within the bar";
    ++bar;
  }
  char small[4] = {};
  // Bar 14 belongs to the fifth case, with the text 0.300; four bytes hold three characters and
  // the closing zero.
  ASSERT_EQ(FormGetSlider(1, 14, small, sizeof small), 1);
  EXPECT_STREQ(small, "0.3") << "cut to the buffer";
  char text[8] = {};
  EXPECT_EQ(FormGetSlider(1, 99, text, sizeof text), 0) << "no such slider";
  EXPECT_EQ(FormSetSlider(2, 10, 1), 0);
}

TEST_F(Sliders, ADisabledSliderKeepsItsValue) {
  open(1);
  ASSERT_EQ(FormCreateSlider(1, 10, 1, 10, 1, 1, 20, 1, 1), 1);
  ASSERT_EQ(FormSetSlider(1, 10, 5), 1);
  ASSERT_EQ(FormEnableControls(1, 10, 0), 1);
  // 601 and 602 are the slider's two texts, so disabling the bar by its id takes them along.
  for (std::int16_t id : {10, 601, 602}) EXPECT_FALSE(win32::IsWindowEnabled(control(1, id))) << id;
  EXPECT_EQ(FormSetSlider(1, 10, 8), 1) << "still success";
  char text[8] = {};
  ASSERT_EQ(FormGetSlider(1, 10, text, sizeof text), 1);
  EXPECT_STREQ(text, "5");
}

TEST_F(Sliders, ScrollCodesMoveWithinTheRangeAndReportTheBar) {
  HWND dialog = open(3);
  ASSERT_EQ(FormCreateSlider(3, 10, 1, 10, 1, 1, 20, 1, 1), 1);
  HWND bar = control(3, 10);
  struct Case {
    // Line and page codes both move by one position here and stop at the ends of the range, while
    // a thumb position is taken as given: 0xFFFE as a signed 16-bit number is -2.
    int from, code, thumb, to;
  } cases[] = {
      {10, win32::SB_LINEDOWN, 0, 10}, {9, win32::SB_PAGEDOWN, 0, 10},
      {1, win32::SB_LINEUP, 0, 1},     {5, win32::SB_PAGEUP, 0, 4},
      {5, win32::SB_TOP, 0, 1},        {5, win32::SB_BOTTOM, 0, 10},
      {5, win32::SB_THUMBTRACK, 7, 7}, {5, win32::SB_THUMBPOSITION, 0xFFFE, -2},  // the thumb is signed
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.code);
    // This leaves the bar itself where the previous case put it, so the scroll call has to start
    // from the record.
    slider(3, 10)->position = c.from;
    arm();
    ASSERT_EQ(SliderScroll(bar, c.code, c.thumb), 1);
    EXPECT_EQ(slider(3, 10)->position, c.to);
    // -2 lies below the bar's range, so the bar cannot show it.
    if (c.to >= 1) {
      EXPECT_EQ(win32::GetScrollPos(bar, win32::SB_CTL), c.to);
    }
    pump();
    // A pick is expected even when the position stays the same, as for SB_LINEDOWN at 10.
    expect_pick(3, 10, 1001);
  }
  EXPECT_EQ(SliderScroll(bar, 8, 0), 0) << "SB_ENDSCROLL and above";
  EXPECT_EQ(SliderScroll(dialog, win32::SB_TOP, 0), 0) << "not a slider's bar";

  // the dialog hands its scroll messages to the slider
  slider(3, 10)->position = 3;
  arm();
  win32::SendMessage(dialog, win32::WM_HSCROLL, win32::SB_LINEDOWN, reinterpret_cast<LPARAM>(bar));
  EXPECT_EQ(slider(3, 10)->position, 4);
  pump();
  expect_pick(3, 10, 1001);
  float value = 0;
  ASSERT_EQ(SliderGetValue(3, 10, value), 1);
  EXPECT_EQ(value, 4.0f);
}

TEST_F(Sliders, ClosingADialogFreesItsSlidersOnly) {
  HWND a = open(1);
  open(2);
  ASSERT_EQ(FormCreateSlider(1, 10, 0, 1, 0.1f, 0, 20, 1, 1), 1);
  ASSERT_EQ(FormCreateSlider(2, 10, 0, 1, 0.1f, 0, 20, 1, 1), 1);
  // Text ids run on across dialogs: the slider of dialog 1 took 601 and 602, so that of dialog 2
  // has 603 and 604.
  EXPECT_EQ(SliderOwnsControl(603), 1);
  EXPECT_EQ(SliderIsMinLabel(603), 1);
  EXPECT_EQ(SliderIsMinLabel(604), 0);
  EXPECT_EQ(SliderOwnsControl(11), 0);
  // Dialog 1 closes through its message and dialog 2 through the form call; both ways have to free
  // the slider records.
  win32::SendMessage(a, win32::WM_CLOSE, 0, 0);
  SliderRecord* s = nullptr;
  EXPECT_EQ(SliderFind(1, 10, s), 0);
  EXPECT_EQ(SliderFind(2, 10, s), 1);
  ASSERT_EQ(FormCloseWindow(2), 1);
  EXPECT_NE(KeyedListFirst(kSliderList), 1);
  EXPECT_EQ(SliderOwnsControl(11), 1) << "with no slider at all";
}

}  // namespace
}  // namespace wsys
