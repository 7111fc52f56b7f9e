// Symbol lists and symbol pick lists of forms: the symbol windows opened on
// their scroll canvases, and the symbols set and read through the bridge.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "dialog_fixture.hpp"
#include "driver/bmscroll.hpp"
#include "driver/callbacks.hpp"
#include "driver/canvas.hpp"
#include "driver/canvasdlg.hpp"

namespace wsys {
namespace {

struct Opened {
  std::int32_t kind;
  std::string text;
  std::int32_t mode, keep, canvas;
};
std::vector<Opened>& opened() {
  static std::vector<Opened> v;
  return v;
}
std::int32_t& draw_status() {
  static std::int32_t s = 0;
  return s;
}
std::vector<std::pair<std::int32_t, std::int32_t>>& drawn() {
  static std::vector<std::pair<std::int32_t, std::int32_t>> v;
  return v;
}

class SymbolFields : public DialogFixture {
 protected:
  void SetUp() override {
    DialogFixture::SetUp();
    CanvasResetForTest();
    CanvasWindowResetForTest();
    ResetCanvasIds();
    ResetGraphicsCallbacks();
    opened().clear();
    drawn().clear();
    draw_status() = 0;
    bridge().sywopn = [](std::int32_t kind, const char* text, std::int32_t mode, std::int32_t keep,
                         std::int32_t canvas) {
      opened().push_back({kind, text, mode, keep, canvas});
      return 0;
    };
    auto draw = [](std::int32_t& canvas, std::int32_t& symbol, std::int32_t& status) {
      drawn().emplace_back(canvas, symbol);
      status = draw_status();
    };
    bridge().drawSymbol = draw;
    bridge().drawSymbolSet = draw;
  }
  void TearDown() override {
    FitClear();
    ResetGraphicsCallbacks();
    DialogFixture::TearDown();
  }
  static std::int16_t canvas_of(std::int32_t dialog, std::int16_t control) {
    std::int16_t id = -1;
    EXPECT_EQ(BmScrollCanvasId(record(dialog)->window, control, id), 1);
    return id;
  }
};

TEST_F(SymbolFields, WindowsOpenOnTheScrollCanvases) {
  open(1, RECT{0, 0, 300, 240});
  ASSERT_EQ(FormCreateSymbolList(1, 4, "1-5,9", 2, 1, 1, 12, 3), 1);
  ASSERT_EQ(FormCreateSymbolPick(1, 5, "7", 3, 5, 1, 12), 1);
  ASSERT_EQ(opened().size(), 2u);
  EXPECT_EQ(opened()[0].kind, 2);
  EXPECT_EQ(opened()[0].text, "1-5,9");
  EXPECT_EQ(opened()[0].mode, 1) << "a list";
  EXPECT_EQ(opened()[0].keep, 2);
  EXPECT_EQ(opened()[0].canvas, canvas_of(1, 4));
  EXPECT_EQ(opened()[1].mode, 2) << "a pick list";
  EXPECT_EQ(opened()[1].canvas, canvas_of(1, 5));
  EXPECT_NE(opened()[0].canvas, opened()[1].canvas);
  // the list's scroll canvas is as wide as the control less its scroll bar
  BmScrollRecord* r = nullptr;
  ASSERT_EQ(BmScrollFind(record(1)->window, 4, r), 1);
  RECT control{}, canvas{};
  win32::GetWindowRect(r->control, &control);
  win32::GetWindowRect(r->canvas, &canvas);
  EXPECT_EQ(canvas.right - canvas.left, control.right - control.left - 17);

  struct Case {
    bool pick;
    std::int32_t symbol, status;
    Status result;
  } cases[] = {{false, 3, 0, 1}, {false, 8, 5, 0}, {true, 7, 0, 1}, {true, 99, -1, 0}};
  for (const Case& c : cases) {
    draw_status() = c.status;
    const std::int16_t field = c.pick ? 5 : 4;
    EXPECT_EQ(c.pick ? FormSetSymbolPick(1, field, c.symbol) : FormSetSymbolList(1, field, c.symbol), c.result);
    ASSERT_FALSE(drawn().empty());
    EXPECT_EQ(drawn().back().first, canvas_of(1, field));
    EXPECT_EQ(drawn().back().second, c.symbol);
  }
  EXPECT_EQ(FormSetSymbolList(1, 9, 1), 0) << "no such field";

  graphics_callbacks().sywkur = [](int&, int& s) { s = 42; };
  char text[8] = {};
  ASSERT_EQ(FormGetSymbolList(1, 4, text, sizeof text - 1), 1);
  EXPECT_STREQ(text, "42");

  // closing the form closes its symbol windows and their canvases
  int closed = 0;
  graphics_callbacks().sywcls = [&closed](int&, int& s) {
    ++closed;
    s = 0;
  };
  ASSERT_EQ(FormCloseWindow(1), 1);
  EXPECT_EQ(closed, 2);
  EXPECT_NE(KeyedListFirst(kBitmapScrollList), 1);
}

}  // namespace
}  // namespace wsys
