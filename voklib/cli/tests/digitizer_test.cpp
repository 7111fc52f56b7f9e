// The digitizer device layer in process: port specifications, report lines,
// the device description file, the configuration queries and a point of a
// canvas in page coordinates from a tablet on a pseudo-terminal. The requests
// against a tablet on a line are run end to end by the vokdev tests.
#include <gtest/gtest.h>
#include <fcntl.h>
#include <unistd.h>

#include <cstdlib>
#include <string>

#include "testkit/files.hpp"
#include "testkit/temp_dir.hpp"
#include "vmbase/msg.hpp"
#include "voklib/dgtransform.hpp"
#include "voklib/digitizer.hpp"

namespace {

using vm::base::testing::ExitTrap;
using vm::base::testing::MessageCapture;

class Digitizer : public ::testing::Test {
 protected:
  void TearDown() override {
    vok::dg_reset();
    vok::set_digitizer_canvas({});
  }
  testkit::TempDir dir;
  MessageCapture messages;
};

TEST_F(Digitizer, PortSpecifications) {
  struct Case {
    const char* spec;
    const char* device;
    int baud, parity, bits;
  };
  ::setenv("VOK_TEST_TABLET", "/dev/ttyUSB3", 1);
  const Case cases[] = {
      {":4800:odd:7bit", "", 4800, 2, 7},       {"/dev/ttyS1", "/dev/ttyS1", 9600, 0, 8},
      {"COM2:19200:even", "COM2", 19200, 1, 8}, {"x:7bit:2400:8bit:none", "x", 2400, 0, 8},
      {"x:fast:odd", "x", 9600, 2, 8},          {"$VOK_TEST_TABLET:1200", "/dev/ttyUSB3", 1200, 0, 8},
  };
  for (const Case& c : cases) {
    std::string device;
    int baud = 0, parity = -1, bits = 0;
    vok::dgport_parse_spec(std::string_view(c.spec), device, baud, parity, bits);
    EXPECT_EQ(device, c.device) << c.spec;
    EXPECT_EQ(baud, c.baud) << c.spec;
    EXPECT_EQ(parity, c.parity) << c.spec;
    EXPECT_EQ(bits, c.bits) << c.spec;
  }
}

TEST_F(Digitizer, ReportLines) {
  struct Case {
    const char* format;
    const char* line;
    bool ok;
    const char* key;
    double x, y;
  };
  const Case cases[] = {
      {"(A4,1X,F10.0,F10.0)", "0001,1300.0,200.0", true, "0001", 1300, 200},
      {"(A4,1X,F10.0,F10.0)", "0001,1300", false, "", 0, 0},
      {"(A4,1X,F10.0,F10.0)", "0001", false, "", 0, 0},
      {"(A4,1X,F10.0,F10.0)", "0001,13x0,5", false, "", 0, 0},
      {"(A2,I5,I5)", "A1  123 -456", true, "A1  ", 123, -456},
      {"(A2,I5,I5)", "A1  1.5   4", false, "", 0, 0},
      {"(A1,2X,F4.2,F4.2)", "K..12345678", true, "K   ", 12.34, 56.78},
      {"(A1,F6.1,F6.1)", "K1.5E+2   7.0", true, "K   ", 150, 7},
      {"(A4,Q3,F2.0)", "0001xx", false, "", 0, 0},
      {"F4.0,F4.0", "12341234", false, "", 0, 0},
  };
  for (const Case& c : cases) {
    std::array<char, 4> key{};
    double x = 0, y = 0;
    EXPECT_EQ(vok::dg_read_report(c.format, c.line, key, x, y), c.ok) << c.format << " " << c.line;
    if (!c.ok) continue;
    EXPECT_EQ(std::string(key.data(), 4), c.key) << c.line;
    EXPECT_NEAR(x, c.x, 1e-9) << c.line;
    EXPECT_NEAR(y, c.y, 1e-9) << c.line;
  }
}

TEST_F(Digitizer, DescriptionFiles) {
  struct Case {
    const char* text;
    int status;
    const char* message;
  };
  const Case cases[] = {
      {"# tablet\nport /dev/ttyS1:4800\nformat (A4,1X,F10.0,F10.0)\nscale 100 1 20 100 2 30\nkey 0001 1\n"
       "command prompt P\ncommand init I N\nmenu\nignore\nrelease\n",
       0, ""},
      {"format (A4,1X,F10.0)\n", -1, "the format needs a key code field and two coordinate fields"},
      {"format (A4,F10.0,F10.0)\nscale 0 0 1 1 0 1\n", -1, "a divisor of 0"},
      {"format (A4,F10.0,F10.0)\nscale 1 0 1\n", -1, "scale takes six numbers"},
      {"format (A4,F10.0,F10.0)\nkey 00001 1\n", -1, "key takes a code of at most 4 characters and a value"},
      {"format (A4,F10.0,F10.0)\ncommand reset R\n", -1, "unknown command kind"},
      {"format (A4,F10.0,F10.0)\ncommand init 0123456789012345678901234567890\n", -1,
       "a command is longer than 30 characters"},
      {"format (A4,F10.0,F10.0)\nbaud 9600\n", -1, "not a configuration line"},
      {"port /dev/ttyS0\n", -1, "no report format"},
  };
  for (const Case& c : cases) {
    vok::dg_reset();
    messages.clear();
    testkit::spit(dir.file("tablet.cfg"), c.text);
    int st = 99;
    vok::dg_load_config(dir.file("tablet.cfg"), st);
    EXPECT_EQ(st, c.status) << c.text;
    if (c.status == 0) {
      EXPECT_EQ(vok::VALDG(1), 1);
      EXPECT_EQ(vok::VALDG(2), 1);
      EXPECT_EQ(vm::CFStr(vok::dgcom.port).str(), "/dev/ttyS1:4800");
      EXPECT_EQ(vok::dgcom.xdiv, 100);
      EXPECT_EQ(vok::dgcom.yoff, 2);
      EXPECT_EQ(vok::dgcom.ymax, 30);
      EXPECT_EQ(vok::dgcom.key_count, 1);
      EXPECT_EQ(vok::dgcom.command_length[vok::kDgInit], 3);
      EXPECT_EQ(vok::dgcom.command_length[vok::kDgPrompt], 1);
      EXPECT_EQ(vok::dgcom.command_length[vok::kDgSync], 0);
    } else {
      EXPECT_TRUE(messages.contains(c.message)) << messages.text();
      EXPECT_EQ(vok::VALDG(1), 0);
    }
  }
  int st = 0;
  vok::dg_load_config(dir.file("missing.cfg"), st);
  EXPECT_EQ(st, -1);
}

TEST_F(Digitizer, RequestsWithoutADeviceAndItsDefects) {
  double x = 1.5, y = 2.5;
  int key = 4, st = 0;
  // The port cannot be opened: the open request fails.
  testkit::spit(dir.file("tablet.cfg"), "port " + dir.file("no-such-tty") + "\nformat (A4,F10.0,F10.0)\n");
  vok::dg_load_config(dir.file("tablet.cfg"), st);
  ASSERT_EQ(st, 0);
  vok::DGINTF(1, x, y, key, st);
  EXPECT_EQ(st, -1);
  // No digitizer: the number entry ends at once.
  vok::dg_reset();
  int number = -1;
  vok::DGNUMB(number);
  EXPECT_EQ(number, 0);
  ExitTrap trap;
  EXPECT_THROW(vok::VALDG(3), vm::base::ProcessExit);
  EXPECT_TRUE(messages.contains("Invalid CODE (VALDG)"));
  vok::dgcom.device_type = 2;
  EXPECT_THROW(vok::DGINTF(2, x, y, key, st), vm::base::ProcessExit);
  EXPECT_TRUE(messages.contains("Unknown digitizer device type"));
}

// A canvas that asks for digitized points in page coordinates (parameter 7
// is 1) gets the map point through its page transformation, mode 2; the
// point returned stays in tablet coordinates.
int canvas_parameter = 0;
int page_mode = -1;
int canvas_query(int code) { return code == 7 ? canvas_parameter : 0; }
void page_transformation(double x, double y, double& xo, double& yo, int mode) {
  page_mode = mode;
  xo = 2 * x + 100;
  yo = 3 * y + 200;
}

TEST_F(Digitizer, APointOfACanvasInPageCoordinates) {
  // The tablet is the far end of a pseudo-terminal.
  const int far = ::posix_openpt(O_RDWR | O_NOCTTY);
  ASSERT_GE(far, 0);
  ASSERT_EQ(::grantpt(far), 0);
  ASSERT_EQ(::unlockpt(far), 0);
  const std::string line = ::ptsname(far);
  testkit::spit(dir.file("tablet.cfg"), "port " + line +
                                            "\nformat (A4,1X,F10.0,F10.0)\nscale 1000 0 20 1000 0 20\n"
                                            "command point M\ncommand prompt P\nkey 0002 2\n");
  int st = 0;
  vok::dg_load_config(dir.file("tablet.cfg"), st);
  ASSERT_EQ(st, 0);
  vok::DGIDEN();
  vok::set_digitizer_canvas({&canvas_query, &page_transformation});
  double x = 0, y = 0, mx = 0, my = 0;
  int key = 0;
  vok::DGINTF(1, x, y, key, st);
  ASSERT_EQ(st, 0);
  vok::DGAPLY(1.3, 0.2, mx, my);
  for (const int parameter : {0, 1}) {
    SCOPED_TRACE(parameter);
    canvas_parameter = parameter;
    page_mode = -1;
    const std::string report = "0002,1300.0,200.0\r\n";
    ASSERT_EQ(::write(far, report.data(), report.size()), static_cast<ssize_t>(report.size()));
    vok::DGCOR(x, y, key);
    EXPECT_EQ(key, 2);
    EXPECT_NEAR(x, 1.3, 1e-9);
    EXPECT_NEAR(y, 0.2, 1e-9);
    EXPECT_EQ(page_mode, parameter == 1 ? 2 : -1);
    EXPECT_NEAR(vok::dgcom.last_x, parameter == 1 ? 2 * mx + 100 : mx, 1e-9);
    EXPECT_NEAR(vok::dgcom.last_y, parameter == 1 ? 3 * my + 200 : my, 1e-9);
  }
  vok::DGINTF(4, x, y, key, st);
  ::close(far);
}

}  // namespace
