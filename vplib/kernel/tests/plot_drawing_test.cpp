// Drawing plot files through the kernel onto the recording device.
#include <algorithm>
#include <array>
#include <sstream>
#include <string>
#include <vector>

#include "kernel_fixture.hpp"
#include "testkit/files.hpp"
#include "testkit/temp_dir.hpp"
#include "vmbase/msg.hpp"
#include "vmbase/plotfile.hpp"
#include "vplib/workstations.hpp"

namespace {

struct Rec {
  int code;
  float x, y;
  int value = 0;
  std::string text = " ";
};

void write_plot(const std::string& path, const std::vector<Rec>& records) {
  int ch = 0, st = 0;
  vm::PTCREA(ch, path, st);
  ASSERT_EQ(st, 0);
  for (const Rec& r : records) {
    vm::PTWRIT(ch, r.code, {r.x, r.y}, r.value, r.text, static_cast<int>(r.text.size()), st);
    ASSERT_EQ(st, 0);
  }
  vm::PTCLOS(ch);
}

// The numbers of a device line after its kind, code and count.
std::vector<double> values_of(const std::string& line) {
  std::istringstream in(line);
  std::string dev, kind;
  int code = 0, n = 0;
  in >> dev >> kind >> code >> n;
  std::vector<double> v;
  double d = 0;
  while (in >> d) v.push_back(d);
  return v;
}

std::vector<std::string> starting(const std::vector<std::string>& lines, const std::string& head) {
  std::vector<std::string> out;
  for (const std::string& l : lines)
    if (l.rfind(head, 0) == 0) out.push_back(l);
  return out;
}

std::string open_plot_name;
void plot_name(std::string& name) { name = open_plot_name; }

}  // namespace

class PlotDrawing : public KernelTest {
 protected:
  void SetUp() override {
    KernelTest::SetUp();
    open("polylines=1");
    gdu_world();
  }
  void TearDown() override {
    vp::set_map_composition(nullptr);
    KernelTest::TearDown();
  }
  std::string file(const std::string& name) { return dir / name; }
  testkit::TempDir dir{"vplib-plotdraw-"};
};

TEST_F(PlotDrawing, LongPolylinesArePiecesOfFiveHundredPointsSharingTheirEnds) {
  std::vector<Rec> recs{{1, 0, 0}};
  for (int i = 1; i < 1200; ++i) recs.push_back({2, static_cast<float>(i % 50), static_cast<float>(i / 50)});
  recs.push_back({5, 0, 0});
  write_plot(file("long.plt"), recs);
  int st = 1;
  vp::FDWPLT(file("long.plt"), 1, 0, 0, 1, st);
  EXPECT_EQ(st, 0);
  const auto polylines = starting(lines, "DEV G 42 ");
  ASSERT_EQ(polylines.size(), 3u);
  std::vector<std::vector<double>> pieces;
  for (const auto& l : polylines) pieces.push_back(values_of(l));
  EXPECT_EQ(pieces[0].size(), 2 * 500u);
  EXPECT_EQ(pieces[1].size(), 2 * 500u);
  EXPECT_EQ(pieces[2].size(), 2 * 202u);
  for (int k = 0; k < 2; ++k) {
    const auto& a = pieces[static_cast<std::size_t>(k)];
    const auto& b = pieces[static_cast<std::size_t>(k + 1)];
    EXPECT_EQ(a[a.size() - 2], b[0]) << k;
    EXPECT_EQ(a[a.size() - 1], b[1]) << k;
  }
  EXPECT_EQ(pieces[2][2 * 201], 1199 % 50);
  EXPECT_EQ(pieces[2][2 * 201 + 1], 1199 / 50);
}

TEST_F(PlotDrawing, OriginAndScaleRecordsPlaceLaterPointsWithTheCallersOffsetAndFactor) {
  // Scale 2 then origin (1, 1) (scaled: 2, 2), then scale 1.5 more: a point
  // (x, y) lands at ((x * 3 + 2) * factor + xoff, ...).
  write_plot(file("placed.plt"), {{7, 2, 2}, {6, 1, 1}, {7, 1.5f, 1}, {1, 1, 0}, {2, 2, 4}, {5, 0, 0}});
  int st = 1;
  vp::FDWPLT(file("placed.plt"), 1, 10, 20, 2, st);
  EXPECT_EQ(st, 0);
  const auto polylines = starting(lines, "DEV G 42 ");
  ASSERT_EQ(polylines.size(), 1u);
  EXPECT_EQ(values_of(polylines[0]), (std::vector<double>{10 + 10, 20 + 4, 10 + 16, 20 + 28}));
}

TEST_F(PlotDrawing, PolygonsBecomePanelsAndPensColourChanges) {
  open("polylines=1,fills=1");
  gdu_world();
  write_plot(
      file("poly.plt"),
      {{0, 0, 0, 3}, {10, 0, 0}, {11, 1, 1}, {11, 5, 1}, {11, 5, 4}, {12, 1, 1}, {1, 0, 0}, {2, 1, 0}, {5, 0, 0}});
  int st = 1;
  vp::FDWPLT(file("poly.plt"), 1, 0, 0, 1, st);
  const auto vertices = starting(lines, "DEV G 10 ");
  // Three vertices and the closing one.
  ASSERT_EQ(vertices.size(), 4u);
  EXPECT_EQ(values_of(vertices[1])[0], 5);
  EXPECT_EQ(values_of(vertices[2])[1], 4);
  // The pen: line colour index 3 reaches the device before the line (the
  // caller's colour comes back after it).
  const auto line =
      std::find_if(lines.begin(), lines.end(), [](const std::string& l) { return l.rfind("DEV G 42 ", 0) == 0; });
  ASSERT_NE(line, lines.end());
  const auto colour = std::find_if(std::make_reverse_iterator(line), lines.rend(),
                                   [](const std::string& l) { return l.rfind("DEV G 7 ", 0) == 0; });
  ASSERT_NE(colour, lines.rend());
  EXPECT_EQ(values_of(*colour)[0], 3);
}

TEST_F(PlotDrawing, TextIsDrawnWhenItsStringEnds) {
  struct Case {
    const char* name;
    std::vector<Rec> recs;
    std::vector<std::string> texts;  // the strings drawn, in order
  };
  std::vector<Case> cases{
      {"short", {{4, 2, 0}, {1, 1, 1}, {-3, 1, 1, 0, "ABC"}, {5, 0, 0}}, {"ABC"}},
      {"eight_then_move", {{1, 1, 1}, {-8, 1, 1, 0, "ABCDEFGH"}, {1, 3, 3}, {5, 0, 0}}, {"ABCDEFGH"}},
      {"twenty",
       {{-8, 1, 1, 0, "ABCDEFGH"}, {-8, 1, 1, 0, "IJKLMNOP"}, {-4, 1, 1, 0, "QRST"}, {5, 0, 0}},
       {"ABCDEFGHIJKLMNOPQRST"}},
      {"two", {{-2, 1, 1, 0, "AB"}, {-2, 1, 1, 0, "CD"}, {5, 0, 0}}, {"AB", "CD"}},
  };
  // A string longer than the reader's 320 characters is cut.
  Case& longest = cases.emplace_back(Case{"past_buffer", {}, {std::string(320, 'Q')}});
  for (int k = 0; k < 41; ++k) longest.recs.push_back({-8, 1, 1, 0, "QQQQQQQQ"});
  longest.recs.push_back({-1, 1, 1, 0, "Q"});
  for (const Case& c : cases) {
    write_plot(file(c.name), c.recs);
    lines.clear();
    std::vector<std::string> drawn;
    int st = 1;
    vp::FDWPLT(file(c.name), 1, 0, 0, 1, st);
    EXPECT_EQ(st, 0) << c.name;
    for (const auto& l : starting(lines, "DEV O 1 ")) {
      std::string t;
      for (double v : values_of(l)) t += static_cast<char>(v);
      drawn.push_back(t);
    }
    EXPECT_EQ(drawn, c.texts) << c.name;
  }
}

TEST_F(PlotDrawing, TheCallersAttributesAndTransformationSurvive) {
  write_plot(file("a.plt"), {{0, 0, 0, 4}, {7, 3, 3}, {4, 2, 45}, {1, 1, 1}, {2, 2, 2}, {5, 0, 0}});
  vp::LINCLR({6, 0, 0});
  vp::TXANGL(0.5f);
  vp::TRANSL(3, 4);
  const vp::IglSta before = vp::iglsta;
  int st = 1;
  vp::FDWPLT(file("a.plt"), 2, 1, 1, 1, st);
  EXPECT_EQ(st, 0);
  EXPECT_EQ(vp::iglsta.line_colour, before.line_colour);
  EXPECT_EQ(vp::iglsta.text_angle, before.text_angle);
  EXPECT_EQ(vp::iglsta.ctm, before.ctm);
  EXPECT_EQ(vp::iglsta.text_transformed, before.text_transformed);
}

TEST_F(PlotDrawing, FilesThatCannotBeDrawnAreRefused) {
  write_plot(file("open.plt"), {{1, 0, 0}, {2, 1, 1}});
  open_plot_name = file("open.plt");
  vp::MapComposition layer;
  layer.plot_file_name = plot_name;
  vp::set_map_composition(&layer);
  testkit::spit(file("text.plt"), "not a plot file\n");
  struct Case {
    std::string name;
    const char* message;
  } cases[] = {
      {file("open.plt") + "   ", "Unable to plot an open plot file."},
      {file("missing.plt"), "Error openning file "},
      {file("text.plt"), "Error openning file "},
  };
  for (const Case& c : cases) {
    vm::base::testing::MessageCapture messages;
    lines.clear();
    int st = 0;
    vp::FDWPLT(c.name, 1, 0, 0, 1, st);
    EXPECT_EQ(st, -1) << c.name;
    EXPECT_TRUE(messages.contains(c.message)) << c.name << ": " << messages.text();
    EXPECT_TRUE(starting(lines, "DEV G").empty()) << c.name;
  }
}
