#include <cmath>
#include <filesystem>
#include <numbers>
#include <sstream>

#include "kernel_fixture.hpp"
#include "testkit/temp_dir.hpp"

namespace {

class Switches : public KernelTest {
 protected:
  void SetUp() override {
    KernelTest::SetUp();
    open();
    gdu_world();
  }
};

TEST_F(Switches, UnavailableDevicesRecordTheirErrors) {
  struct Case {
    int device;
    int output_error, send_error;
  } cases[] = {{13, 22243, 22843}, {3, 22233, 22833}, {104, 22230, 22830}, {102, 0, 0}, {1, 0, 0}, {0, 0, 0}};
  const std::int32_t codes[] = {72, 73};
  const int saved = vp::iglsta.device_switch;
  for (const Case& c : cases) {
    vp::iglsta.device_switch = c.device;
    vp::DDOUT(1, 2, codes, {});
    EXPECT_EQ(vp::IERRNM(1), c.output_error) << c.device;
    vp::DDSEND();
    EXPECT_EQ(vp::IERRNM(1), c.send_error) << c.device;
  }
  vp::iglsta.device_switch = saved;
}

TEST_F(Switches, TerminalLineChecksItsCount) {
  const std::int32_t codes[] = {72, 73};
  vp::COMMOT(0, codes);
  EXPECT_EQ(vp::IERRNM(1), 0);
  vp::COMMOT(2, codes);
  EXPECT_EQ(vp::IERRNM(1), 0);
  vp::COMMOT(-1, codes);
  EXPECT_EQ(vp::IERRNM(1), 20301);
  int status = 9;
  vp::ASYOPN("tty", status);
  EXPECT_EQ(status, 0);
}

TEST_F(Switches, FileUnitInquiry) {
  std::array<std::int32_t, 12> values{};
  values.fill(5);
  vp::HFENQ(17, values);
  EXPECT_EQ(vp::IERRNM(1), 20701);
  EXPECT_EQ(values[0], 5);  // untouched
  vp::HFENQ(0, values);
  EXPECT_EQ(vp::IERRNM(1), 20701);
  vp::HFENQ(4, values);
  EXPECT_EQ(vp::IERRNM(1), 0);
  EXPECT_EQ(values[0], 0);  // not open

  const testkit::TempDir dir{"vplib-hfenq-"};
  const std::filesystem::path here = std::filesystem::current_path();
  std::filesystem::current_path(dir.path());  // kernel file names are short
  vp::UIOOPN(2, "direct.dat", 5, 3, 20);
  ASSERT_EQ(vp::IERRNM(1), 0);
  vp::HFENQ(2, values);
  EXPECT_EQ(values[0], -1);
  EXPECT_EQ(values[1], 22);
  EXPECT_EQ(values[8], 5);
  EXPECT_EQ(values[10], 3);
  EXPECT_EQ(values[11], 20);
  vp::UIOCLS(2, 0);
  std::filesystem::current_path(here);
}

TEST_F(Switches, ArcEmulationDrawsToTheEndPoint) {
  vp::iglsta.grain = 1.0f;
  vp::MOVE(10, 0);
  lines.clear();
  vp::EMARC(0, 10, static_cast<float>(std::numbers::pi / 2), 10, 0, 0);
  int draws = 0;
  double x = 0, y = 0;
  for (const std::string& l : lines) {
    std::istringstream in(l);
    std::string dev, g;
    int code = 0, n = 0;
    if (in >> dev >> g >> code >> n >> x >> y && g == "G" && code == 2) ++draws;
  }
  EXPECT_GE(draws, 3);  // two segments at least, then the end point
  EXPECT_NEAR(x, 0.0, 1e-3);
  EXPECT_NEAR(y, 10.0, 1e-3);
  // A spiral: the radius runs from R1 to R2.
  lines.clear();
  vp::MOVE(5, 0);
  vp::EMARC(0, 5, static_cast<float>(std::numbers::pi), 15, 0, 0);
  EXPECT_NEAR(x = vp::iglsta.current_x(), -15.0, 1e-3);
}

}  // namespace
