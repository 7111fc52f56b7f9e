// Graph windows copied between the canvases of one class.
#include "vplib/mapsys/graph_copy.hpp"

#include "mapcomp_fixture.hpp"

namespace {

void no_redraw(int) {}

class GraphCopy : public MapComp {
 protected:
  int open(int cls) {
    int n = 0, status = 1;
    mc::CANCRE("", 0, mc::CanvasPlace{}, cls, no_redraw, n, status);
    EXPECT_EQ(status, 0) << messages.text();
    return n;
  }
  static void mark(int window, double v) {
    mc::Graph& g = mc::gracmn.w[static_cast<std::size_t>(window)];
    g.extent = {v, v, v + 10, v + 10};
    g.limits = {1, 1, 5, 5};
    g.limits_mode = 2;
    g.clipping = 0;
  }
};

TEST_F(GraphCopy, OnlyTheOtherCanvasesOfTheClassReceiveTheGraph) {
  const int a = open(1), b = open(1), c = open(2);
  int status = 0;
  for (int w : {a, b, c}) mark(w, 100.0 * w);
  mc::CANKUR(a, status);
  mark(a, 7);
  mc::cancmn.linked = 0;  // drawing off: nothing is copied
  vp::GRACPY();
  EXPECT_EQ(mc::gracmn.w[static_cast<std::size_t>(b)].extent[0], 100.0 * b);
  mc::cancmn.linked = 1;
  vp::GRACPY();
  EXPECT_EQ(vp::VALCAN(2), a);
  const mc::Graph& got = mc::gracmn.w[static_cast<std::size_t>(b)];
  EXPECT_EQ(got.extent, (mc::Box{7, 7, 17, 17}));
  EXPECT_EQ(got.limits, (mc::BoxF{1, 1, 5, 5}));
  EXPECT_EQ(got.limits_mode, 2);
  EXPECT_EQ(got.clipping, 0);
  EXPECT_EQ(mc::gracmn.w[static_cast<std::size_t>(c)].extent[0], 100.0 * c);  // another class
  EXPECT_EQ(mc::gracmn.w[static_cast<std::size_t>(a)].extent[0], 7.0);
}

// The transformation of a receiving window is its own: where it cannot be
// recomputed (a device numbered below 3 has no graphs) it is not taken over
// from the current window.
TEST_F(GraphCopy, TheTransformationIsNotCopied) {
  const int a = open(1), b = open(1);
  ASSERT_NE(a, b);
  vp::iglsta.device_number = 2;
  int status = 0;
  mark(b, 200);
  mc::Graph& own = mc::gracmn.w[static_cast<std::size_t>(b)];
  own.offset = {3, 4};
  own.x_scale = own.y_scale = 2;
  mc::CANKUR(a, status);
  mark(a, 7);
  mc::Graph& current = mc::gracmn.w[static_cast<std::size_t>(a)];
  current.offset = {30, 40};
  current.x_scale = current.y_scale = 9;
  mc::cancmn.linked = 1;
  vp::GRACPY();
  EXPECT_EQ(own.extent, (mc::Box{7, 7, 17, 17}));
  EXPECT_EQ(own.offset, (std::array<double, 2>{3, 4}));
  EXPECT_EQ(own.x_scale, 2);
  EXPECT_EQ(own.y_scale, 2);
}

}  // namespace
