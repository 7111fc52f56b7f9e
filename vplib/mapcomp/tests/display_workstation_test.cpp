// The window display workstation on the window system: the device
// description it keeps, the colours it sends, and the picture hooks.
#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

#include "driver/callbacks.hpp"
#include "driver/canvas.hpp"
#include "driver/colour.hpp"
#include "driver/entry.hpp"
#include "mapcomp/display_workstation.hpp"
#include "mapcomp/mapcomp.hpp"
#include "tests/entry_fixture.hpp"
#include "vplib/kernel.hpp"
#include "vplib/workstations.hpp"
#include "widgets/mdidlg.hpp"
#include "vplib/oftext/oftext.hpp"
#include "vplib/symbols/colour.hpp"
#include "win32/gdi.hpp"

#include <filesystem>
#include <functional>

namespace {

struct WindowSystemReset : wsys::entrytest::EntryFixture {
  using EntryFixture::reset;
  void TestBody() override {}
};

std::array<int, 6> g_hardcopy{0, 0, 0, 0, 0, 0};
int hardcopy_value(int code) { return code >= 1 && code <= 6 ? g_hardcopy[static_cast<std::size_t>(code - 1)] : 0; }
const vp::MapComposition kLayer{.valhc = hardcopy_value};

class Display : public ::testing::Test {
 protected:
  void SetUp() override {
    WindowSystemReset::reset();
    vp::iglsta = vp::IglSta{};
    vp::wsfields = vp::WorkstationFields{};
    g_hardcopy = {0, 0, 0, 0, 0, 0};
    vp::set_map_composition(&kLayer);
    mc::install_display_workstation();
  }
  void TearDown() override {
    vp::set_map_composition(nullptr);
    mc::set_picture_hooks(nullptr);
    int flag = 1;
    wsys::VMWINCLOSE(flag);
    if (wsys::GetMdiFrame()) win32::DestroyWindow(wsys::GetMdiFrame());
    WindowSystemReset::reset();
    vp::iglsta = vp::IglSta{};
  }
  // Selects model 9999 variant 1: the main canvas opens.
  static void open() {
    int model = 9999;
    vp::NEWDEV(model, 1);
    ASSERT_EQ(vp::IERRNM(1), 0);
    ASSERT_EQ(vp::iglsta.device_switch, 100);
  }
  static win32::COLORREF line_colour() {
    win32::COLORREF c = 0;
    wsys::CanvasGetLineColor(0, c);
    return c;
  }
  static win32::COLORREF fill_colour() {
    win32::COLORREF c = 0;
    wsys::CanvasGetFillColor(0, c);
    return c;
  }
  static std::vector<double> words(const vp::Colour& c) { return {double(c[0]), double(c[1]), double(c[2])}; }
};

TEST_F(Display, AResizeMakesTheCanvasTheDevice) {
  const double size[2] = {800, 600};
  mc::DCXXXX(35, 0, size);
  const vp::IglSta& s = vp::iglsta;
  EXPECT_FLOAT_EQ(s.device_resolution, 600.0f);
  EXPECT_NEAR(s.device_width, 133.333f, 1e-3);
  EXPECT_FLOAT_EQ(s.device_height, 100.0f);
  EXPECT_FLOAT_EQ(s.device_extent[0], s.device_width);
  EXPECT_FLOAT_EQ(s.character_metrics[1], 10.0f * 100.0f / 600.0f);
  EXPECT_FLOAT_EQ(s.device_cell[0], 6.0f * 100.0f / 600.0f);
  // The outline font engine draws the display's text at the canvas's 81.28
  // pixels an inch.
  int xres = 0, yres = 0;
  vp::of_resolution(xres, yres);
  EXPECT_EQ(xres, 81);
  EXPECT_EQ(yres, 81);
  EXPECT_FLOAT_EQ(s.device_cm, 18.75f);
  // Equal sides: the height is the resolution.
  const double square[2] = {500, 500};
  mc::DCXXXX(35, 0, square);
  EXPECT_FLOAT_EQ(vp::iglsta.device_resolution, 500.0f);
}

TEST_F(Display, OpenDescribesTheDisplay) {
  open();
  const vp::IglSta& s = vp::iglsta;
  EXPECT_EQ(wsys::WindowSystemStarted(), 1);
  EXPECT_EQ(s.device_pictures, 0);  // picture commands draw their placeholder
  EXPECT_EQ(s.polygon_limit, 5000);
  EXPECT_EQ(s.fill_pattern, 24);
  EXPECT_EQ(s.hardware_dashes, 0);
  EXPECT_EQ(s.text_quality_words, (std::array<int, 4>{1, 2, 3, 3}));
  EXPECT_EQ(s.highest_device_font, -1);
  vp::Colour zero{}, one{};
  int st = 0;
  vp::HDWCLR(0, zero, st);
  vp::HDWCLR(1, one, st);
  EXPECT_EQ(s.tile_background, zero);
  EXPECT_EQ(s.line_colour, one);
  EXPECT_EQ(s.marker_colour, one);
  // The canvas's line colour is colour 1: white on the black canvas.
  EXPECT_EQ(line_colour() & 0xFFFFFF, 0xFFFFFFu);
}

// The marker-recording workstation opens the display's window with the
// device's qualifier and sends it colour 1 for lines and fills; with no
// window to open it records error 223/99 and opens nothing.
TEST_F(Display, TheMarkerRecorderOpensTheDisplaysWindow) {
  vp::install_builtin_workstations();
  const vp::WorkstationDriver* marker = vp::workstation(109);
  ASSERT_NE(marker, nullptr);
  ASSERT_NE(marker->control, nullptr);
  vp::IglSta& s = vp::iglsta;
  s.device_qualifier = 4;
  marker->control(17, 0, {});
  EXPECT_EQ(s.error_number, 0);
  EXPECT_EQ(s.error_origin, 0);
  EXPECT_EQ(wsys::WindowSystemStarted(), 1);
  EXPECT_EQ(s.device_polylines, 1);
  vp::Colour one{};
  int st = 0;
  vp::HDWCLR(1, one, st);
  EXPECT_EQ(s.line_colour, one);
  EXPECT_EQ(s.shade_colour, one);
  EXPECT_EQ(line_colour() & 0xFFFFFF, 0xFFFFFFu);
  EXPECT_EQ(fill_colour() & 0xFFFFFF, 0xFFFFFFu);
  int flag = 1;
  wsys::VMWINCLOSE(flag);

  vp::set_marker_window(nullptr);
  s = vp::IglSta{};
  marker->control(17, 0, {});
  EXPECT_EQ(s.error_origin, 1);
  EXPECT_EQ(vp::IERRNM(1), 22399) << "error 223/99";
  EXPECT_EQ(s.device_polylines, 0) << "nothing set up";
  mc::install_display_workstation();
}

// Once map composition makes a canvas on the window system, every call the
// window system makes back into the graphics code is map composition's:
// none is left at its stand-in but the editing hooks and the redraw
// routine, which are empty in this system.
TEST_F(Display, MapCompositionAnswersTheWindowSystemsCallsOnceItMakesACanvas) {
  open();
  mc::CANINI();
  int canvas = 0, status = -1;
  mc::CANCRE("Map", 0, mc::CanvasPlace{}, 1, nullptr, canvas, status);
  ASSERT_EQ(status, 0);
  const std::set<std::string> empty{"EDTCUR", "EDTHK1", "EDTHK3", "EDTHK4", "REDRAW"};
  // Filled by their own libraries: the colour file, the selected sets,
  // feature capture and the inter-application link.
  const std::set<std::string> others{"clrfile_cmyk_by_name",
                                     "SELMEM",
                                     "SELNXT",
                                     "PollIacReply",
                                     "IacPollActive",
                                     "CheckIacPort",
                                     "CaptureSimpleCommand",
                                     "CaptureTwoPointCommand",
                                     "CaptureMultiPointCommand",
                                     "cap_error",
                                     "DVISIZ",
                                     "DVIPOS"};
  for (const wsys::CallbackState& c : wsys::GraphicsCallbackStates()) {
    if (empty.count(c.entry) || others.count(c.entry)) continue;
    EXPECT_EQ(c.state, "joined") << c.entry;
  }
}

TEST_F(Display, ErasingSendsBlack) {
  open();
  vp::Colour seven{};
  int st = 0;
  vp::HDWCLR(7, seven, st);
  vp::iglsta.line_colour = seven;
  vp::iglsta.erase_mode = 1;
  vp::DDGRPH(3, 0, {});
  EXPECT_EQ(line_colour() & 0xFFFFFF, 0u);
  // A colour panel start in erase mode: a black fill.
  std::vector<double> panel(12, 0.0);
  const auto w = words(seven);
  std::copy(w.begin(), w.end(), panel.begin() + 4);
  vp::DDGRPH(10, 0, panel);
  EXPECT_EQ(fill_colour() & 0xFFFFFF, 0u);
  vp::iglsta.erase_mode = 0;
  vp::DDGRPH(3, 0, {});
  EXPECT_EQ(line_colour() & 0xFFFFFF, 0x00FFFFu);  // colour 7, yellow (blue, green, red)
  vp::DDGRPH(10, 0, panel);
  EXPECT_EQ(fill_colour() & 0xFFFFFF, 0x00FFFFu);
}

// The kernel's colour words reach the window system as the kernel keeps
// them: a colour index gives that index's colour, and on a display with a
// palette a CMYK colour map entry redefines the free slot.
TEST_F(Display, ColourWordsReachTheWindowSystemAsTheKernelKeepsThem) {
  open();
  vp::Colour five{};
  int st = 0;
  vp::HDWCLR(5, five, st);
  vp::iglsta.line_colour = five;
  vp::DDGRPH(3, 0, {});
  EXPECT_EQ(line_colour(), 0x02FFFF00u);  // colour 5, cyan, palette-relative
  int flag = 1;
  wsys::VMWINCLOSE(flag);

  ::setenv("VMW32_DEPTH", "8", 1);
  win32::kernel::reset_for_test();
  open();
  // CMYK red: f0 -1 and cyan 0, magenta and yellow 32000, black and tint 0.
  const vp::Colour red{static_cast<std::int32_t>(0xFFFF0000u), 32000 << 16 | 32000, 0};
  vp::CLRMAP(8, red);
  ::unsetenv("VMW32_DEPTH");
  const vp::ColourMapLayout& m = vp::colour_map();
  ASSERT_GT(m.r.size(), 8u);
  EXPECT_EQ(m.r[8], 255);
  EXPECT_EQ(m.g[8], 0);
  EXPECT_EQ(m.b[8], 0);
  wsys::VMWINCLOSE(flag);
  wsys::ColourResetForTest();
  win32::kernel::reset_for_test();
}

TEST_F(Display, PrimitivesTheDisplayTakesAndRefuses) {
  open();
  const double move[2] = {10, 20};
  vp::DDGRPH(1, 2, move);
  EXPECT_EQ(vp::wsfields.pen_moved, 1);
  const double line[6] = {1, 1, 30, 30, 40, 10};
  vp::DDGRPH(42, 6, line);  // a polyline leaves the pen where it was
  EXPECT_EQ(vp::iglsta.positions[0], 10.0f);
  EXPECT_EQ(vp::iglsta.positions[2], 20.0f);
  vp::DDGRPH(4, 9, {});  // any dash is taken silently
  EXPECT_EQ(vp::IERRNM(1), 0);
  const double to[2] = {50, 50};
  vp::DDGRPH(2, 2, to);
  EXPECT_EQ(vp::wsfields.pen_moved, 0);
  EXPECT_EQ(vp::iglsta.positions[0], 50.0f);
  for (int code : {6, 8, 9, 11, 39}) {
    vp::DDGRPH(code, 0, {});
    EXPECT_EQ(vp::IERRNM(1), 22021) << code;
  }
  for (int code : {5, 40, 41, 43, 57}) {
    vp::DDGRPH(code, 0, {});
    EXPECT_EQ(vp::IERRNM(1), 0) << code;
  }
  // A polyline longer than the window system's limit goes in pieces.
  std::vector<double> many;
  for (int k = 0; k < 1200; ++k) {
    many.push_back(k % 100);
    many.push_back(k / 12.0);
  }
  vp::DDGRPH(42, static_cast<int>(many.size()), many);
  // Hardware text is refused: the text routines draw strokes.
  vp::iglsta.error_number = 0;
  vp::DDOUT(6, 1, {}, {});
  EXPECT_EQ(vp::iglsta.error_number, 1);
}

TEST_F(Display, WhileAHardcopyIsMadeTheDisplayDrawsNothing) {
  open();
  g_hardcopy[0] = 1;
  const double to[2] = {50, 50};
  vp::DDGRPH(2, 2, to);
  EXPECT_EQ(vp::iglsta.positions[0], 0.0f);
  g_hardcopy[1] = 1;  // unless it is to be drawn meanwhile
  vp::DDGRPH(2, 2, to);
  EXPECT_EQ(vp::iglsta.positions[0], 50.0f);
}

TEST_F(Display, OpenOnTheHardcopysDisplayKeepsTheWindowSystem) {
  g_hardcopy = {0, 0, 0, 9999, 9999, 3};
  vp::iglsta.device_switch = 100;
  vp::iglsta.device_number = 1041;
  vp::DDCNTL(17, 0, {});
  EXPECT_EQ(wsys::WindowSystemStarted(), 0);
  EXPECT_EQ(vp::iglsta.device_number, 9999);
  EXPECT_EQ(vp::iglsta.device_qualifier, 3);
}

std::string g_data;
int g_begins = 0;

TEST_F(Display, PictureHooks) {
  int flag = 7;
  mc::picture_query(flag);
  EXPECT_EQ(flag, 0);
  static const mc::PictureHooks hooks{[] { return 1; },
                                      [](int, int, double, const int*, double, double, double) { ++g_begins; },
                                      [](const char* text) { g_data = text; }, nullptr};
  mc::set_picture_hooks(&hooks);
  g_data.clear();
  g_begins = 0;
  // Text words with trailing blanks lose them; more than 4,096 characters
  // are cut there.
  std::vector<std::int32_t> w(1100, 0x41414141);
  w[1] = 0x20202020;
  mc::picture_data(2, w);
  EXPECT_EQ(g_data, "AAAA");
  mc::picture_data(1100, w);
  EXPECT_EQ(g_data.size(), 4096u);
  mc::picture_data(5000, w);  // a count beyond the words given
  EXPECT_EQ(g_data.size(), 4096u);
  mc::picture_end();
  // With hooks that show pictures, the display's primitives reach them.
  open();
  EXPECT_EQ(vp::iglsta.device_pictures, 1);
  const double begin[7] = {1, 2, 1, 0, 0, 10, 10};
  vp::DDGRPH(49, 7, begin);
  EXPECT_EQ(g_begins, 1);
}

// The pixels of the main canvas that differ from its background, as a box
// of rows from the top-left changed pixel.
struct Drawn {
  int left = 0, top = 0, right = -1, bottom = -1;
  std::vector<std::uint32_t> box;
  bool empty() const { return right < left; }
};
Drawn changed(const std::vector<std::uint32_t>& before, const std::vector<std::uint32_t>& after, int width,
              const std::function<bool(int y)>& keep) {
  Drawn d;
  d.left = width, d.top = 1 << 30;
  const int height = static_cast<int>(after.size()) / width;
  for (int y = 0; y < height; ++y)
    for (int x = 0; x < width; ++x) {
      const auto i = static_cast<std::size_t>(y * width + x);
      if (!keep(y) || before[i] == after[i]) continue;
      d.left = std::min(d.left, x), d.right = std::max(d.right, x);
      d.top = std::min(d.top, y), d.bottom = std::max(d.bottom, y);
    }
  for (int y = d.top; y <= d.bottom; ++y)
    for (int x = d.left; x <= d.right; ++x) d.box.push_back(after[static_cast<std::size_t>(y * width + x)]);
  return d;
}

bool canvas_pixels(int& width, std::vector<std::uint32_t>& rgb) {
  wsys::CanvasRecord* r = nullptr;
  if (wsys::CanvasFindByWindow(wsys::canvas_options().current, r) != 1 || !r || !r->backingBitmap) return false;
  int height = 0;
  return win32::SnapshotPixels(r->backingBitmap, width, height, rgb);
}

// Hardware text: a font the outline engine takes is accepted by the font
// check and drawn as the engine's character bitmaps.
TEST_F(Display, HardwareTextIsTheOutlineEnginesBitmap) {
  if (!std::filesystem::exists("/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf"))
    GTEST_SKIP() << "fonts-dejavu-core is not installed";
  open();
  ASSERT_TRUE(vp::of_ready()) << "the installation's font index does not open";
  vp::IglSta& s = vp::iglsta;
  constexpr int kDejaVuSans = 77;
  s.error_number = 0;
  mc::DOXXXX(6, kDejaVuSans, {}, {});
  ASSERT_EQ(s.error_number, 0) << "the font check refused the font";
  // A cell of 0.3 by 0.25 inch at the current point (10, 50).
  const float per_inch = 254.0f / s.device_cm;
  const float cell[2] = {0.25f * per_inch, 0.3f * per_inch};
  mc::DOXXXX(5, 2, {}, cell);
  s.positions[1] = 10.0f, s.positions[3] = 50.0f;
  int width = 0;
  std::vector<std::uint32_t> before, after;
  ASSERT_TRUE(canvas_pixels(width, before));
  const std::int32_t text[] = {'H', 'a', 'g'};
  mc::DOXXXX(1, 3, text, {});
  // The same text drawn by the engine itself in the canvas's top half, with
  // the hardware gap ratio of the cell.
  vp::Colour colour = s.text_colour;
  int st = 0;
  const int height = static_cast<int>(before.size()) / width;
  const float gap = s.device_cell[2] / s.device_cell[0];
  vp::OFBMTX(text, 3, s.text_spacing, 0.3f, 0.25f, 0.0f, 0.0f, gap, colour, 10, height / 4, st);
  ASSERT_EQ(st, 0);
  ASSERT_TRUE(canvas_pixels(width, after));
  const Drawn display = changed(before, after, width, [&](int y) { return y >= height / 2; });
  const Drawn engine = changed(before, after, width, [&](int y) { return y < height / 2; });
  ASSERT_FALSE(display.empty()) << "the display drew no text";
  ASSERT_FALSE(engine.empty());
  EXPECT_EQ(display.right - display.left, engine.right - engine.left);
  EXPECT_EQ(display.bottom - display.top, engine.bottom - engine.top);
  EXPECT_EQ(display.box, engine.box);
  // A font the engine does not know is refused: the text routines stroke it.
  s.error_number = 0;
  mc::DOXXXX(6, 9876, {}, {});
  EXPECT_EQ(s.error_number, 1);
}

}  // namespace
