// The text plotting tests' fixture: a map with text symbol 1 current and the
// test device's text boxes read back, in the library's tests and the tool's.
#pragma once

#include "vplib/ctxplot/text_plot.hpp"

#include <algorithm>
#include <array>
#include <cmath>
#include <sstream>
#include <string>
#include <vector>

#include "mapcomp_fixture.hpp"
#include "drawn.hpp"
#include "driver/driver.hpp"
#include "mapcomp/overposting.hpp"
#include "mapcomp/text_plotting.hpp"
#include "vplib/ctxbox/text_box.hpp"
#include "vplib/ctxsys/ctxsys.hpp"
#include "vplib/ldrsys/leader.hpp"
#include "vplib/symbols/leaders.hpp"
#include "vplib/symbols/line_symbols.hpp"
#include "vplib/symbols/overposting.hpp"
#include "vplib/uio/uio.hpp"
#include "testkit/files.hpp"
#include "testkit/temp_dir.hpp"
#include "vmfeat/coverage.hpp"
#include "vplib/annput/annput.hpp"

namespace textplottest {

using Box = std::array<double, 4>;

class TextPlot : public MapComp {
 protected:
  void SetUp() override {
    MapComp::SetUp();
    mc::install();
    map_of({0, 0, 10, 7.5}, {0, 0, 10, 7.5});
    vp::DEGREE();
    int status = 0;
    vp::ctx_define_template(1, status);
    ASSERT_EQ(status, 0);
    vp::CTXSYM(1);
    vp::CTXSCL(1.0f);
    vp::CTXSIZ({0.2f, 0.3f});
    vp::CTXPOS(1);
    vp::install_text_plotting();
    vp::test_device_sink(&TextPlot::collect, this);
    lines.clear();
  }
  void TearDown() override {
    vp::test_device_sink(nullptr, nullptr);
    mc::set_text_plotting(nullptr);
    vp::set_text_hooks({});
    vp::ldrcmn = vp::LdrCmn{};
    vp::ctxcmn = vp::CtxCmn{};
    mc::OVPINI();
  }
  static void collect(const std::string& line, void* self) { static_cast<TextPlot*>(self)->lines.push_back(line); }

  // The kernel's box of every text written (world units are inches, and so
  // are map units).
  std::vector<Box> boxes() const {
    std::vector<Box> out;
    for (const std::string& l : lines) {
      std::istringstream in(l);
      std::string dev, g;
      int code = 0, n = 0;
      Box b{};
      if (in >> dev >> g >> code >> n >> b[0] >> b[1] >> b[2] >> b[3] && g == "G" && code == 57) out.push_back(b);
    }
    return out;
  }
  void write(double x, double y, const std::string& text) {
    mc::CMOVE(x, y);
    vp::CTEXT(static_cast<int>(text.size()), vm::CFStr(text));
  }
  static std::array<double, 2> size_of(const std::string& text) {
    std::array<double, 4> b{};
    vp::CTXENT(static_cast<int>(text.size()), text, b);
    return {b[2] - b[0], b[3] - b[1]};
  }
  // One overposting class over the map with its grid of cells of 0.05,
  // on; texts are moved up to 2 inches away.
  static void overposting_class() {
    mc::OVPGRDINIT();
    int st = 0;
    mc::OVPGRDCREATE(vm::CFStr("AREA"), 0, 0, 10, 7.5, 0.05f, st);
    ASSERT_EQ(st, 0);
    vp::OVPINI();
    vp::Ovpcmn& o = vp::ovpcmn;
    o.count = 1;
    o.classes[0].name.fill(' ');
    std::copy_n("AREA", 4, o.classes[0].name.begin());
    o.classes[0].box = {0, 0, 10, 7.5};
    o.classes[0].active = 1;
    o.search = {2, 2};
  }
  static bool overlap(const Box& a, const Box& b) {
    return a[0] < b[2] - 1e-6 && b[0] < a[2] - 1e-6 && a[1] < b[3] - 1e-6 && b[1] < a[3] - 1e-6;
  }

  std::vector<std::string> lines;
};

}  // namespace textplottest
