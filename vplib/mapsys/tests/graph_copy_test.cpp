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

}  // namespace
