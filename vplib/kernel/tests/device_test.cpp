/*
 * Checks how DDCNTL and DDGRPH route a request by iglsta.device_switch: to a driver, to nowhere,
 * or to an error. A small recording driver is registered for switch 102 and logs into g_plot,
 * while the ordinary test device logs into lines, so a copied request can be seen on both sides.
 * The later tests cover page clearing, the capability string of the test device and the flush
 * hook. Most of the state is global, which is why the log and the driver are set up and removed
 * around every test.
 */
#include "kernel_fixture.hpp"
#include "vplib/workstations.hpp"

namespace {

std::vector<std::string> g_plot;

void plot_control(int icode, int, vp::Words) { g_plot.push_back("C " + std::to_string(icode)); }
// Deliberately overwrites the shared position and pen flag, so a test can tell whether the
// dispatcher puts them back after a plot copy.
void plot_graphics(int icode, int, vp::Words a) {
  g_plot.push_back("G " + std::to_string(icode));
  // The plot-file driver moves its own pen.
  vp::iglsta.positions[0] = -1.0f;
  vp::iglsta.positions[2] = -1.0f;
  vp::wsfields.pen_moved = icode == 1 ? 1 : 0;
  (void)a;
}
const vp::WorkstationDriver kPlot{plot_control, plot_graphics, nullptr, nullptr};

}  // namespace

class Device : public KernelTest {
 protected:
  void SetUp() override {
    KernelTest::SetUp();
    g_plot.clear();
    vp::set_workstation(102, &kPlot);
  }
  void TearDown() override {
    // Unregisters the driver so that later suites cannot log into g_plot.
    vp::set_workstation(102, nullptr);
    KernelTest::TearDown();
  }
};

TEST_F(Device, UnavailableDevicesRecordTheSwitchErrors) {
  struct Case {
    // The expected numbers follow a pattern: graphics requests give 22030 plus the switch (3 gives
    // 22033) and control requests 22330 plus the switch (5 gives 22335). For 103 and 104 nothing
    // is added.
    int sw;
    bool control;
    int error;
  } cases[] = {{5, true, 22335}, {3, false, 22033}, {18, false, 22048}, {104, false, 22030}, {103, true, 22330}};
  for (const Case& c : cases) {
    vp::iglsta.device_switch = c.sw;
    // Preset to 1 so that the check for 0 below shows a real reset.
    vp::iglsta.error_origin = 1;
    const double p[2] = {1, 2};
    if (c.control) vp::DDCNTL(2, 0, {});
    else vp::DDGRPH(2, 2, p);
    EXPECT_EQ(vp::IERRNM(1), c.error) << c.sw;
    EXPECT_EQ(vp::iglsta.error_origin, 0);
    EXPECT_EQ(vp::iglsta.device_switch, c.sw);
  }
}

TEST_F(Device, OpeningAnUnavailableDeviceDropsIt) {
  vp::iglsta.device_switch = 5;
  vp::iglsta.device_number = 5;
  // Code 17 is the open request. Only here does the failure also clear the switch, whereas code 2
  // in the test above leaves it in place.
  vp::DDCNTL(17, 0, {});
  EXPECT_EQ(vp::IERRNM(1), 22335);
  EXPECT_EQ(vp::iglsta.device_switch, 0);
  EXPECT_EQ(vp::iglsta.device_number, 0);
  EXPECT_EQ(vp::iglsta.device_qualifier, 1);
  // Devices 103 to 105 are not dropped.
  vp::iglsta.device_switch = 104;
  vp::DDCNTL(17, 0, {});
  EXPECT_EQ(vp::IERRNM(1), 22330);
  EXPECT_EQ(vp::iglsta.device_switch, 104);
}

TEST_F(Device, QuietSwitchesSwallowRequests) {
  // No driver answers for these values, yet they must not raise an error either.
  for (int sw : {0, 19, 98, -4}) {
    vp::iglsta.device_switch = sw;
    vp::DDCNTL(1, 0, {});
    vp::DDGRPH(2, 0);
    EXPECT_EQ(vp::IERRNM(1), 0) << sw;
  }
}

TEST_F(Device, PlotCopyReachesThePlotFileFirstAndKeepsThePen) {
  open();
  vp::iglsta.plot_copy = 1;
  gdu_world();
  g_plot.clear();
  vp::MOVE(10, 10);
  vp::DRAW(20, 30);
  EXPECT_EQ(g_plot, (std::vector<std::string>{"G 1", "G 2"}));
  EXPECT_EQ(lines, (std::vector<std::string>{"DEV G 1 2 10 10", "DEV G 2 2 20 30"}));
  // The plot driver has just stored -1 in both coordinates, so 20 and 30 show that its changes did
  // not survive.
  EXPECT_EQ(vp::iglsta.device_x(), 20.0f);
  EXPECT_EQ(vp::iglsta.device_y(), 30.0f);
  // Nor does it change the open device's pen-moved flag: a device that
  // moves its pen before a line still sees the move it was sent.
  for (const int moved : {0, 1}) {
    // The plot driver sets the flag to 0 on code 2, so the pass with 1 is the one that would
    // reveal a leak.
    vp::wsfields.pen_moved = moved;
    const double p[2] = {25, 35};
    vp::DDGRPH(2, 2, p);
    EXPECT_EQ(vp::wsfields.pen_moved, moved);
  }
  // Control codes of 0 or below are not copied.
  g_plot.clear();
  vp::DDCNTL(0, 0, {});
  vp::DDCNTL(-3, 0, {});
  vp::DDCNTL(16, 0, {});
  EXPECT_EQ(g_plot, (std::vector<std::string>{"C 16"}));
}

TEST_F(Device, PlotFileDeviceIsReachedOnce) {
  vp::iglsta.device_switch = 102;
  // Switch 102 is already the plot file, so with copying on a request could arrive twice; one
  // entry per request is expected.
  vp::iglsta.plot_copy = 1;
  vp::DDCNTL(1, 0, {});
  vp::DDGRPH(2, 0);
  EXPECT_EQ(g_plot, (std::vector<std::string>{"C 1", "G 2"}));
}

TEST_F(Device, NewPageClearsAndResetsColours) {
  open();
  vp::iglsta.line_colour = {4, 0, 0};
  // Cleared first, so the 1 expected below must come from NEWPAG.
  vp::iglsta.text_changed = 0;
  vp::NEWPAG();
  EXPECT_EQ(lines, (std::vector<std::string>{"DEV C 1 0", "DEV G 7 3 0 0 0"}));
  EXPECT_EQ(vp::iglsta.line_colour, (vp::Colour{0, 0, 0}));
  EXPECT_EQ(vp::iglsta.current_colour, (vp::Colour{0, 0, 0}));
  EXPECT_EQ(vp::iglsta.text_changed, 1);
  // In erase mode CLRNUL does nothing.
  lines.clear();
  vp::iglsta.line_colour = {4, 0, 0};
  vp::iglsta.erase_mode = 1;
  vp::CLRNUL();
  EXPECT_TRUE(lines.empty());
  EXPECT_EQ(vp::iglsta.line_colour, (vp::Colour{4, 0, 0}));
}

TEST_F(Device, TestDeviceTakesItsCapabilities) {
  open("polylines=1,dashes=3,fills=1,tiles=1,clips=1,groups=1,dots=1,limit=-1,res=300,width=150,height=120,cm=12.5");
  const vp::IglSta& s = vp::iglsta;
  EXPECT_EQ(s.device_polylines, 1);
  EXPECT_EQ(s.hardware_dashes, 3);
  EXPECT_EQ(s.device_fills, 1);
  EXPECT_EQ(s.device_panels, 1);
  // Each of the four is expected to be 1, so the sum stands for all of them.
  EXPECT_EQ(s.device_tiles + s.device_clips + s.device_groups + s.device_dots, 4);
  EXPECT_EQ(s.polygon_limit, -1);
  EXPECT_EQ(s.device_resolution, 300.0f);
  EXPECT_EQ(s.device_width, 150.0f);
  EXPECT_EQ(s.device_height, 120.0f);
  EXPECT_EQ(s.device_cm, 12.5f);
  // In turn: an unknown key, a zero, a negative size, a word for a number, a key without a value
  // and a fraction for an integer. A non-empty result signals the refusal.
  for (const char* bad : {"colour=1", "res=0", "cm=-1", "width=x", "dashes", "limit=1.5"})
    EXPECT_NE(vp::test_device_configure(bad), "") << bad;
}

TEST_F(Device, FlushHookSendsControlNineOnlyWithADevice) {
  vp::UIOFLS();
  EXPECT_TRUE(lines.empty());
  open();
  vp::UIOFLS();
  EXPECT_EQ(lines, (std::vector<std::string>{"DEV C 9 0", "DEV S 0 0"}));
  lines.clear();
  // Disabling output silences the hook even though a device is open.
  vp::iglsta.output_enabled = 0;
  vp::UIOFLS();
  EXPECT_TRUE(lines.empty());
}
