// A canvas raised sets the display colours up from its window: the depth
// and, on a palette screen, the palette and the colour map layout.
#include <cstdlib>

#include "driver/canvasdlg.hpp"
#include "driver/colour.hpp"
#include "vplib/symbols/colour.hpp"
#include "entry_fixture.hpp"

namespace wsys::entrytest {
namespace {

class RaiseColours : public EntryFixture {
 protected:
  void TearDown() override {
    EntryFixture::TearDown();
    ::unsetenv("VMW32_DEPTH");
    win32::kernel::reset_for_test();
    ColourResetForTest();
    SetDisplayDepth(24);
  }
};

TEST_F(RaiseColours, ThePaletteScreenGetsItsPaletteWhenACanvasIsRaised) {
  ::setenv("VMW32_DEPTH", "8", 1);
  win32::kernel::reset_for_test();
  ColourResetForTest();
  ASSERT_EQ(init(0), 0);
  const int id = create("Raised");
  ASSERT_GE(id, 0);
  EXPECT_EQ(NoDisplayPalette(), 1);  // opened, not yet raised
  ASSERT_EQ(RaiseCanvasWindow(static_cast<std::int16_t>(id)), 1);
  EXPECT_EQ(NoDisplayPalette(), 0);
  EXPECT_EQ(GetDisplayDepth(), 8);
  EXPECT_GT(vp::clrm_cube_count(), 0);
}

TEST_F(RaiseColours, TheTrueColourScreenReportsTwentyFourBits) {
  ASSERT_EQ(init(0), 0);
  const int id = create("Raised");
  ASSERT_EQ(RaiseCanvasWindow(static_cast<std::int16_t>(id)), 1);
  EXPECT_EQ(NoDisplayPalette(), 1);
  EXPECT_EQ(GetDisplayDepth(), 24);
}

}  // namespace
}  // namespace wsys::entrytest
