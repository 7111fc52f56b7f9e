#include <array>
#include <string>
#include <vector>

#include "mapcomp_fixture.hpp"
#include "testkit/temp_dir.hpp"
#include "vmbase/plotfile.hpp"
#include "vplib/workstations.hpp"

namespace {

struct Rec {
  int code;
  float x, y;
  int value;
  std::string text;
};

std::vector<Rec> records(const std::string& path) {
  std::vector<Rec> out;
  int ch = 0, st = 0;
  vm::PTOPEN(ch, path, st);
  EXPECT_EQ(st, 0) << path;
  while (st == 0) {
    Rec r{};
    std::array<float, 2> xy{};
    vm::PTREAD(ch, r.code, xy, r.value, r.text, st);
    if (st != 0) break;
    r.x = xy[0];
    r.y = xy[1];
    out.push_back(r);
  }
  EXPECT_EQ(st, 1);
  vm::PTCLOS(ch);
  return out;
}

std::vector<int> codes(const std::vector<Rec>& r) {
  std::vector<int> c;
  for (const Rec& x : r) c.push_back(x.code);
  return c;
}

std::array<float, 4> bounds(const std::string& path) {
  std::array<float, 4> b{};
  int st = 0;
  vm::PTBNDR(path, b[0], b[1], b[2], b[3], st);
  EXPECT_EQ(st, 0);
  return b;
}

// The error number IGLERR records for error E of function F.
int error_code(int f, int e) {
  const int saved = vp::IERRNM(1);
  vp::IGLERR(f, e);
  const int n = vp::IERRNM(1);
  vp::iglsta.error_number = saved;
  return n;
}

}  // namespace

class PlotFile : public MapComp {
 protected:
  void SetUp() override {
    MapComp::SetUp();
    mc::PLTINI();
    path = dir / "drawing.plt";
  }
  void TearDown() override {
    mc::PLTCLS();
    vp::set_display_size_source(nullptr);
    MapComp::TearDown();
  }
  void start() {
    int st = 1;
    mc::PLTOPN(path, st);
    ASSERT_EQ(st, 0);
    mc::PLTBEG();
  }
  testkit::TempDir dir;
  std::string path;
};

TEST_F(PlotFile, TextIsWrittenInChunksOfEightWithOneSizeRecord) {
  start();
  mc::PLTSYM(1, 1, 0.5f, "ABCDEFGHIJKLMNOPQRST", 0, 20);
  mc::PLTSYM(1, 2, 0.5f, "0123456789ABCDEF", 0, 16);
  mc::PLTSYM(1, 3, 0.5f, "X", 90, 1);  // a new angle: a new size record
  mc::PLTPLT(0, 0, 999);
  const auto r = records(path);
  EXPECT_EQ(codes(r), (std::vector<int>{6, 7, 4, 1, -8, -8, -4, 1, -8, -8, 4, 1, -1, 1, 5}));
  EXPECT_EQ(r[4].text, "ABCDEFGH");
  // The last chunk's field holds 8 characters too, blank-padded.
  EXPECT_EQ(r[6].text, "QRST    ");
  EXPECT_EQ(r[12].text, "X       ");
  EXPECT_EQ(r[10].x, 0.5f);
  EXPECT_EQ(r[10].y, 90.0f);
  // Text only: the bounds hold each string's end along its angle.
  const auto b = bounds(path);
  EXPECT_FLOAT_EQ(b[0], 1.0f);
  EXPECT_FLOAT_EQ(b[1], 1.0f);
  EXPECT_FLOAT_EQ(b[2], 11.0f);  // 1 + 20 x 0.5
  EXPECT_NEAR(b[3], 3.5f, 1e-5f);
}

TEST_F(PlotFile, HoldingSuppressesAllButTheEndOfPlot) {
  start();
  mc::PLTPLT(1, 1, 3);
  mc::PLTPLT(2, 2, 2);
  vp::PLTHLD(1);
  mc::PLTPLT(5, 5, 2);
  mc::PLTPEN(3);
  mc::PLTSYM(0, 0, 1, "HIDDEN", 0, 6);
  mc::PLTPLT(0, 0, 999);
  vp::PLTRHL();
  EXPECT_EQ(codes(records(path)), (std::vector<int>{6, 7, 1, 2, 1, 5}));
  EXPECT_EQ(bounds(path), (std::array<float, 4>{1, 1, 2, 2}));
  EXPECT_EQ(mc::metafl.channel, -1);
}

TEST_F(PlotFile, ThePlotScaleAppliesOffThePlotDevice) {
  mc::PLTSCL(2.0f);
  start();
  mc::PLTPLT(1, 1, 3);
  mc::PLTPLT(1, 1, 10);  // not a coordinate: not scaled
  mc::PLTPLT(3, 4, 11);
  mc::PLTPLT(0, 0, 999);
  const auto r = records(path);
  ASSERT_EQ(r.size(), 7u);
  EXPECT_EQ(r[2].x, 2.0f);
  EXPECT_EQ(r[3].x, 1.0f);
  EXPECT_EQ(r[4].x, 6.0f);
  EXPECT_EQ(r[4].y, 8.0f);
}

TEST_F(PlotFile, AFailedCreateLeavesNoChannel) {
  int st = 0;
  mc::PLTOPN(dir / "missing/dir/x.plt", st);
  EXPECT_NE(st, 0);
  EXPECT_EQ(mc::metafl.channel, -1);
  mc::PLTPLT(1, 1, 2);  // nothing to write to: no harm
  mc::PLTPLT(0, 0, 999);
}

class PlotDevice : public PlotFile {
 protected:
  // Opens device 1039 VARIANT (no saved display size) onto the plot file.
  void open_plot(int variant) {
    int st = 1;
    mc::PLTOPN(path, st);
    ASSERT_EQ(st, 0);
    vp::iglsta.device_switch = 102;
    vp::iglsta.device_number = 1039;
    vp::iglsta.device_qualifier = variant;
    vp::DDCNTL(17, 0, {});
  }
};

TEST_F(PlotDevice, FixedPlotterSizesByVariant) {
  struct Case {
    int variant;
    float resolution, width, cm;
    int fills;
  } cases[] = {{1, 17400, 310.3f, 88.392f, 0},
               {2, 17400, 310.3f, 88.392f, 1},
               {5, 27000, 370.37f, 137.16f, 0},
               {6, 27000, 370.37f, 137.16f, 1}};
  for (const Case& c : cases) {
    vp::iglsta = vp::IglSta{};
    open_plot(c.variant);
    EXPECT_FLOAT_EQ(vp::iglsta.device_resolution, c.resolution) << c.variant;
    EXPECT_FLOAT_EQ(vp::iglsta.device_width, c.width) << c.variant;
    EXPECT_FLOAT_EQ(vp::iglsta.device_cm, c.cm) << c.variant;
    EXPECT_EQ(vp::iglsta.device_fills, c.fills) << c.variant;
    EXPECT_EQ(vp::iglsta.polygon_limit, c.fills == 1 ? 5000 : 0);
    // A 0.07-inch character.
    EXPECT_NEAR(vp::iglsta.character_metrics[1] * c.cm / 254.0f, 0.07f, 1e-6f);
    vp::DDCNTL(15, 0, {});
  }
}

TEST_F(PlotDevice, PensAreWrittenAtTheNextMoveAndPanelsFollowTheirOutline) {
  open_plot(2);
  const float inch = 254.0f / vp::iglsta.device_cm;  // GDU in an inch
  const double a[2] = {inch, inch}, b[2] = {2 * inch, inch}, c[2] = {2 * inch, 2 * inch};
  // Colour words of hardware colours 2 and 3: the index in the high half.
  const double red[3] = {2 * 65536.0, 0, 0}, green[3] = {3 * 65536.0, 0, 0};
  vp::DDGRPH(7, 3, red);
  vp::DDGRPH(1, 2, a);
  vp::DDGRPH(2, 2, b);
  vp::DDGRPH(7, 3, green);  // between two draws without a move: waits
  vp::DDGRPH(2, 2, c);
  vp::DDGRPH(1, 2, a);
  vp::DDGRPH(2, 2, b);
  // A panel without outline writes no pen record before its start.
  const double start[7] = {inch, inch, 0, 0.0, 4 * 65536.0, 0, 0};
  vp::DDGRPH(10, 0, start);
  vp::DDGRPH(10, 2, b);
  vp::DDGRPH(10, 3, c);
  const double pattern[4] = {inch, inch, 7, 1.0};
  vp::DDGRPH(10, 1, pattern);
  vp::DDGRPH(10, 3, c);
  vp::DDCNTL(15, 0, {});

  const auto r = records(path);
  EXPECT_EQ(codes(r), (std::vector<int>{6, 7, 1, 0, 1, 2, 2, 0, 1, 2, 10, 11, 11, 12, 10, 11, 12, 1, 5}));
  EXPECT_EQ(r[3].value, 2);
  EXPECT_EQ(r[7].value, 3);
  EXPECT_FLOAT_EQ(r[5].x, 2.0f);
  EXPECT_EQ(r[10].x, 4.0f);  // the fill colour index
  EXPECT_EQ(r[10].y, 0.0f);
  EXPECT_EQ(r[14].x, 7.0f);  // the pattern number, unchanged
  EXPECT_EQ(r[14].y, 1.0f);
  const auto bb = bounds(path);
  EXPECT_NEAR(bb[0], 0.0f, 1e-5f);  // the first move to the origin
  EXPECT_NEAR(bb[2], 2.0f, 1e-5f);
  EXPECT_NEAR(bb[3], 2.0f, 1e-5f);
}

TEST_F(PlotDevice, TextAndRefusedRequests) {
  open_plot(1);
  const std::int32_t abc[3] = {65, 66, 67};
  vp::DDOUT(1, 0, abc, {});  // no characters: only the pen
  vp::iglsta.positions[1] = vp::iglsta.positions[3] = 254.0f / vp::iglsta.device_cm;
  vp::DDOUT(1, 3, abc, {});
  vp::DDOUT(4, 0, {}, {});
  EXPECT_EQ(vp::IERRNM(1), error_code(615, 11));
  vp::DDGRPH(5, 0);
  EXPECT_EQ(vp::IERRNM(1), error_code(614, 11));
  vp::DDGRPH(43, 0);
  EXPECT_EQ(vp::IERRNM(1), error_code(614, 1));
  // The clip box of a viewport change is no request the file refuses.
  const double box[4] = {0, 50, 0, 40};
  vp::DDGRPH(54, 4, box);
  EXPECT_EQ(vp::IERRNM(1), 0);
  vp::EDGE(0, 50, 0, 40);  // the clip box of a viewport
  EXPECT_EQ(vp::IERRNM(1), 0);
  vp::DDOUT(1, -1, {}, {});
  EXPECT_EQ(vp::IERRNM(1), error_code(615, 2));
  vp::DDCNTL(40, 0, {});
  EXPECT_EQ(vp::IERRNM(1), error_code(613, 1));
  vp::iglsta.text_font = 3;
  vp::DDOUT(6, 0, {}, {});
  EXPECT_EQ(vp::IERRNM(1), error_code(615, 21));
  // The hardware cell refuses a width that does not keep its shape.
  const float cell[2] = {1.0f, 1.0f};
  vp::DDOUT(5, 2, {}, cell);
  EXPECT_EQ(vp::IERRNM(1), 1);
  vp::DDCNTL(15, 0, {});
  const auto r = records(path);
  EXPECT_EQ(codes(r), (std::vector<int>{6, 7, 1, 4, 1, -3, 1, 5}));
  EXPECT_EQ(r[5].text, "ABC     ");
  EXPECT_NEAR(r[3].x, 0.07f, 1e-6f);
  EXPECT_NEAR(r[4].x, 1.0f, 1e-5f);
}
