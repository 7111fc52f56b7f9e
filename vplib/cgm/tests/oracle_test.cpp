// Metafiles of an independent writer (plotutils): the element trace follows
// the writer's clear-text form of the same plot element by element, and the
// decoded extent, colours and line widths are the ones it wrote.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cstdio>
#include <map>
#include <random>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "testkit/files.hpp"
#include "testkit/run_program.hpp"
#include "testkit/temp_dir.hpp"
#include "vplib/cgm.hpp"
#include "vplib/cgm_dump.hpp"

namespace {

using namespace vp::cgm;

// Clear-text element names (ISO 8632-4) and their class and id.
const std::map<std::string, std::pair<int, int>>& names() {
  static const std::map<std::string, std::pair<int, int>> m = {
      {"BEGMF", {0, 1}},          {"ENDMF", {0, 2}},          {"BEGPIC", {0, 3}},        {"BEGPICBODY", {0, 4}},
      {"ENDPIC", {0, 5}},         {"MFVERSION", {1, 1}},      {"MFDESC", {1, 2}},        {"VDCTYPE", {1, 3}},
      {"INTEGERPREC", {1, 4}},    {"REALPREC", {1, 5}},       {"INDEXPREC", {1, 6}},     {"COLRPREC", {1, 7}},
      {"COLRINDEXPREC", {1, 8}},  {"MAXCOLRINDEX", {1, 9}},   {"COLRVALUEEXT", {1, 10}}, {"MFELEMLIST", {1, 11}},
      {"FONTLIST", {1, 13}},      {"CHARCODING", {1, 15}},    {"SCALEMODE", {2, 1}},     {"COLRMODE", {2, 2}},
      {"LINEWIDTHMODE", {2, 3}},  {"MARKERSIZEMODE", {2, 4}}, {"EDGEWIDTHMODE", {2, 5}}, {"VDCEXT", {2, 6}},
      {"BACKCOLR", {2, 7}},       {"VDCINTEGERPREC", {3, 1}}, {"CLIPRECT", {3, 5}},      {"CLIP", {3, 6}},
      {"LINE", {4, 1}},           {"DISJTLINE", {4, 2}},      {"MARKER", {4, 3}},        {"TEXT", {4, 4}},
      {"POLYGON", {4, 7}},        {"RECT", {4, 11}},          {"CIRCLE", {4, 12}},       {"ARCCTR", {4, 15}},
      {"ELLIPSE", {4, 17}},       {"ELLIPARC", {4, 18}},      {"LINETYPE", {5, 2}},      {"LINEWIDTH", {5, 3}},
      {"LINECOLR", {5, 4}},       {"MARKERTYPE", {5, 6}},     {"MARKERSIZE", {5, 7}},    {"MARKERCOLR", {5, 8}},
      {"TEXTFONTINDEX", {5, 10}}, {"TEXTPREC", {5, 11}},      {"CHARHEIGHT", {5, 15}},   {"CHARORI", {5, 16}},
      {"TEXTALIGN", {5, 18}},     {"INTSTYLE", {5, 22}},      {"FILLCOLR", {5, 23}},     {"EDGETYPE", {5, 27}},
      {"EDGEWIDTH", {5, 28}},     {"EDGECOLR", {5, 29}},      {"EDGEVIS", {5, 30}},      {"LINECAP", {5, 37}},
      {"LINEJOIN", {5, 38}},      {"EDGECAP", {5, 44}},       {"EDGEJOIN", {5, 45}},
  };
  return m;
}

// The clear-text elements: their names and operand words.
std::vector<std::vector<std::string>> clear_text_elements(const std::string& text) {
  std::vector<std::vector<std::string>> out;
  std::string cur;
  char quote = 0;
  for (char c : text) {
    if (quote) {
      if (c == quote) quote = 0;
      cur += c;
    } else if (c == '"' || c == '\'') {
      quote = c;
      cur += c;
    } else if (c == ';') {
      std::istringstream in(cur);
      std::vector<std::string> words;
      std::string w;
      while (in >> w) words.push_back(w);
      if (!words.empty()) out.push_back(words);
      cur.clear();
    } else {
      cur += (c == ',' || c == '(' || c == ')') ? ' ' : c;
    }
  }
  return out;
}

bool have_plotutils() {
  return testkit::run_shell("command -v graph >/dev/null 2>&1 && command -v plot >/dev/null 2>&1").code == 0;
}

TEST(CgmOracle, RandomPlotsOfAnIndependentWriter) {
  if (!have_plotutils()) GTEST_SKIP() << "plotutils (graph, plot) not installed";
  testkit::TempDir dir;
  std::mt19937 rng(2087);
  const char* options[] = {"", "-S 3", "-m 2 -S 4 0.05", "-C", "-C -m 3 -W 0.01", "-g 3 -L title", "-x -10 10 -y 0 5"};
  for (int plot = 0; plot < 20; ++plot) {
    SCOPED_TRACE("plot " + std::to_string(plot));
    std::string data;
    std::uniform_real_distribution<double> u(-9, 9);
    const int n = 3 + static_cast<int>(rng() % 40);
    for (int k = 0; k < n; ++k) data += std::to_string(u(rng)) + " " + std::to_string(u(rng)) + "\n";
    testkit::spit(dir / "data", data);
    const std::string opt = options[plot % 7];
    ASSERT_EQ(testkit::run_shell("graph -T meta " + opt + " " + dir / "data" + " > " + dir / "p.meta").code, 0);
    const std::string plotter = "CGM_MAX_VERSION=2 plot -T cgm " + dir / "p.meta";
    ASSERT_EQ(testkit::run_shell(plotter + " > " + dir / "p.cgm").code, 0);
    ASSERT_EQ(testkit::run_shell("CGM_ENCODING=clear_text " + plotter + " > " + dir / "p.txt").code, 0);

    // The dump of the developer tool's "cgm dump".
    struct {
      int code;
      std::string out;
    } r;
    {
      std::FILE* in = std::fopen((dir / "p.cgm").c_str(), "rb");
      std::FILE* out = std::tmpfile();
      ASSERT_TRUE(in && out);
      r.code = cgm_dump(in, out, 1);
      std::rewind(out);
      char buf[4096];
      std::size_t got;
      while ((got = std::fread(buf, 1, sizeof buf, out)) > 0) r.out.append(buf, got);
      std::fclose(in);
      std::fclose(out);
    }
    EXPECT_EQ(r.code, 0) << r.out;
    std::vector<std::pair<int, int>> traced;
    std::istringstream lines(r.out);
    std::string line;
    while (std::getline(lines, line)) {
      int c = 0, i = 0;
      if (std::sscanf(line.c_str(), "cgxtrn: class,opcode,offset,length %d %d", &c, &i) == 2) traced.emplace_back(c, i);
    }
    const auto elements = clear_text_elements(testkit::slurp(dir / "p.txt"));
    std::vector<std::pair<int, int>> expected;
    for (const auto& e : elements) {
      auto it = names().find(e[0]);
      ASSERT_NE(it, names().end()) << "clear-text element not in the table: " << e[0];
      expected.push_back(it->second);
    }
    // The END METAFILE after the last picture is read by the seek for a
    // further picture, which traces nothing.
    ASSERT_FALSE(expected.empty());
    EXPECT_EQ(expected.back(), std::make_pair(0, 2));
    expected.pop_back();
    EXPECT_EQ(traced, expected);
    EXPECT_EQ(r.out.find("status "), std::string::npos) << r.out;

    // The values: the VDC extent and the background in the host notices,
    // the last line and edge width and colour in the interpreter's state.
    double vdc[4] = {0, 0, 0, 0}, back[3] = {0, 0, 0}, cmax = 1, lw = -1, ew = -1, lc[3] = {-1, -1, -1};
    for (const auto& e : elements) {
      if (e[0] == "VDCEXT")
        for (int k = 0; k < 4; ++k) vdc[k] = std::stod(e[1 + k]);
      if (e[0] == "BACKCOLR")
        for (int k = 0; k < 3; ++k) back[k] = std::stod(e[1 + k]);
      if (e[0] == "COLRVALUEEXT") cmax = std::stod(e[4]);
      if (e[0] == "LINEWIDTH") lw = std::stod(e[1]);
      if (e[0] == "EDGEWIDTH") ew = std::stod(e[1]);
      if (e[0] == "LINECOLR")
        for (int k = 0; k < 3; ++k) lc[k] = std::stod(e[1 + k]);
    }
    char want[160];
    std::snprintf(want, sizeof want, "slot 69 6 %.6g %.6g %.6g %.6g\n", vdc[0], vdc[1], vdc[2], vdc[3]);
    EXPECT_THAT(r.out, testing::HasSubstr(want));
    std::snprintf(want, sizeof want, "slot 69 7 %.6g %.6g %.6g\n", back[0] / cmax, back[1] / cmax, back[2] / cmax);
    EXPECT_THAT(r.out, testing::HasSubstr(want));

    int argc = 1, st = 0;
    CgmCell cells[5];
    CgmContext* ctx = cgx_control(nullptr, 0, argc, cells, st);
    ASSERT_NE(ctx, nullptr);
    CgmHostCallbacks host;
    argc = 5;
    cells[0] = CgmCell::of_text("4.18");
    cells[1] = CgmCell::of_addr(&host);
    cells[3] = CgmCell::of_int(1);
    cells[4] = CgmCell::of_int(1);
    cgx_control(ctx, 2, argc, cells, st);
    std::FILE* f = std::fopen((dir / "p.cgm").c_str(), "rb");
    argc = 3;
    cells[0] = CgmCell::of_addr(f);
    cells[1] = CgmCell::of_int(1);
    cells[2] = CgmCell::of_int(80);
    cgx_control(ctx, 1, argc, cells, st);
    EXPECT_EQ(st, 0);
    argc = 2;
    cells[0] = CgmCell::of_int(1);
    cells[1] = CgmCell::of_int(1);
    cgx_control(ctx, 3, argc, cells, st);
    EXPECT_EQ(st, 0);
    if (lw >= 0) {
      EXPECT_DOUBLE_EQ(ctx->attr.line_width_vdc, lw);
    }
    if (ew >= 0) {
      EXPECT_DOUBLE_EQ(ctx->attr.edge_width_vdc, ew);
    }
    if (lc[0] >= 0) {
      EXPECT_NEAR(ctx->attr.line_rgb.r, lc[0] / cmax, 1e-9);
      EXPECT_NEAR(ctx->attr.line_rgb.g, lc[1] / cmax, 1e-9);
      EXPECT_NEAR(ctx->attr.line_rgb.b, lc[2] / cmax, 1e-9);
    }
    EXPECT_DOUBLE_EQ(ctx->vdc[2], vdc[2]);
    argc = 0;
    cgx_control(ctx, 6, argc, {}, st);
    std::fclose(f);
  }
}

}  // namespace
