// The kernel's test device with its graphics requests kept, a map of the
// box 0..100 square and a few symbols, for the drawing tests.
#pragma once

#include <gtest/gtest.h>

#include <array>
#include <sstream>
#include <string>
#include <vector>

#include "mapcomp/current_symbols.hpp"
#include "mapcomp/mapcomp.hpp"
#include "mapcomp/symbol_drawing.hpp"
#include "projectsys/prjcmn.hpp"
#include "selsys/accelerator.hpp"
#include "selsys/hidden.hpp"
#include "selsys/logical_selection.hpp"
#include "selsys/selected_sets.hpp"
#include "vmbase/msg.hpp"
#include "vplib/kernel.hpp"
#include "vplib/symbols/line_symbols.hpp"

namespace drawing_test {

using vm::CFStr;

struct Arc {
  int id, from, to, left, right;
  std::vector<std::array<double, 2>> points;
};

inline std::string arc_line(const Arc& a) {
  std::string l = "  arc " + std::to_string(a.id) + " from=" + std::to_string(a.from) + " to=" + std::to_string(a.to) +
                  " left=" + std::to_string(a.left) + " right=" + std::to_string(a.right) + " :";
  for (std::size_t i = 0; i < a.points.size(); ++i)
    l += (i ? ", " : " ") + std::to_string(a.points[i][0]) + " " + std::to_string(a.points[i][1]);
  return l + "\n";
}

// A device line "DEV G code n values" as its numbers.
struct Request {
  int code = 0;
  std::vector<double> v;
};

class DrawingTest : public ::testing::Test {
 protected:
  void SetUp() override {
    vp::iglsta = vp::IglSta{};
    open_device(99);
    sel::SELINI();
    sel::HIDINI();
  }
  void TearDown() override {
    sel::SELCLR();
    sel::SELEND();
    vp::test_device_sink(nullptr, nullptr);
    mc::record_calls(false);
    sel::VXSCAP(0);
  }
  void open_device(int number) {
    ASSERT_EQ(vp::test_device_configure("cm=2.54,width=1000,height=750,number=" + std::to_string(number)), "");
    vp::test_device_sink(
        [](const std::string& line, void* self) {
          auto* t = static_cast<DrawingTest*>(self);
          if (line.rfind("DEV G ", 0) != 0) return;
          std::istringstream in(line.substr(6));
          Request r;
          int n = 0;
          in >> r.code >> n;
          for (double d = 0; in >> d;) r.v.push_back(d);
          t->requests.push_back(r);
        },
        this);
    vp::test_device_open();
    vp::INCHES();
    vp::TRIDNT(1);
    prj::PRJOFF(1);
    prj::PRJOFF(2);
    mc::CANINI();
    mc::PGEINI();
    mc::MAPINI();
  }
  // A map of the box 0..100 square into 7 by 7 inches, symbol 1 a plain
  // line, 1000 the same, 5 a dashed line, marker 1 a character of font 0.
  void map_and_symbols(const mc::Box& extent = {0, 0, 100, 100}) {
    mc::MAPLMT(0.5f, 0.5f, 7.5f, 7.5f);
    mc::MAPEXT(extent[0], extent[1], extent[2], extent[3]);
    int st = 1;
    mc::CUNITS(2, st);
    ASSERT_EQ(st, 0);
    // Each definition adds a row: the tables start empty.
    vp::clncmn = vp::Clncmn{};
    mc::cmkcmn = mc::CmkCmn{};
    ASSERT_EQ(mc::symbol_define("LINE", 1, "type=8 pattern-number=0"), "");
    ASSERT_EQ(mc::symbol_define("LINE", 1000, "type=8 pattern-number=0"), "");
    ASSERT_EQ(mc::symbol_define("LINE", 5, "type=8 pattern-number=3"), "");
    ASSERT_EQ(mc::symbol_define("MARKER", 1, "size-pair=0.1,0.1 font-number=0 character=1"), "");
    vp::CLNSYM(1);
    mc::CMKSYM(1);
    mc::CMKSCL(1.0f);
    requests.clear();
  }
  // The drawn lines as runs of device points, each move starting one.
  std::vector<std::vector<std::array<double, 2>>> lines() const {
    std::vector<std::vector<std::array<double, 2>>> out;
    for (const Request& r : requests) {
      if (r.v.size() < 2) continue;
      if (r.code == 1) out.push_back({{r.v[0], r.v[1]}});
      else if (r.code == 2 && !out.empty()) out.back().push_back({r.v[0], r.v[1]});
    }
    return out;
  }
  // Selects the features of class CLS whose KEEP item is 1.
  void select_kept(const std::string& cov, int cls) {
    int nsel = 0, ntot = 0, st = 0;
    sel::SELSEL(CFStr(cov), cls, CFStr(""), 2, CFStr("KEEP = 1"), nsel, ntot, st);
    ASSERT_EQ(st, 0);
  }
  // Calls recorded by map composition's line drawing, by name.
  std::vector<std::string> calls(std::string_view name) const {
    std::vector<std::string> out;
    for (const std::string& c : mc::recorded_calls())
      if (c.rfind(name, 0) == 0) out.push_back(c);
    return out;
  }

  std::vector<Request> requests;
  vm::base::testing::MessageCapture messages;
};

}  // namespace drawing_test
