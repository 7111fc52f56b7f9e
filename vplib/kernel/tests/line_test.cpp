#include "kernel_fixture.hpp"

using Strings = std::vector<std::string>;

class Line : public KernelTest {
 protected:
  void start(const std::string& config = "") {
    open(config);
    gdu_world();
  }
};

TEST_F(Line, SoftwareDashesWalkThePattern) {
  start();  // 1 cm per 100 GDU: a millimetre digit is 10 GDU
  vp::MOVE(0, 0);
  vp::DASHPT(11);
  lines.clear();
  vp::DRAW(50, 0);
  EXPECT_EQ(lines, (Strings{"DEV G 2 2 10 0", "DEV G 1 2 20 0", "DEV G 2 2 30 0", "DEV G 1 2 40 0", "DEV G 2 2 50 0"}));
  // The pattern carries on into the next segment.
  lines.clear();
  vp::DRAW(50, 15);
  EXPECT_EQ(lines, (Strings{"DEV G 1 2 50 10", "DEV G 2 2 50 15"}));
}

TEST_F(Line, AMoveRestartsThePattern) {
  start();
  vp::DASHPT(11);
  vp::MOVE(0, 0);
  vp::DRAW(25, 0);
  EXPECT_EQ(lines, (Strings{"DEV G 1 2 0 0", "DEV G 1 2 0 0", "DEV G 2 2 10 0", "DEV G 1 2 20 0", "DEV G 2 2 25 0"}));
}

TEST_F(Line, NegativePatternStartsWithAGap) {
  start();
  vp::MOVE(0, 0);
  vp::DASHPT(-35);
  lines.clear();
  vp::DRAW(100, 0);
  EXPECT_EQ(lines, (Strings{"DEV G 2 2 0 0", "DEV G 1 2 30 0", "DEV G 2 2 80 0", "DEV G 2 2 80 0", "DEV G 1 2 100 0"}));
}

TEST_F(Line, PatternsWithoutElementsDrawSolid) {
  start();
  vp::MOVE(0, 0);
  vp::DASHPT(4);  // no preset is filled
  lines.clear();
  vp::DRAW(30, 0);
  EXPECT_EQ(lines, (Strings{"DEV G 2 2 30 0"}));
}

TEST_F(Line, HardwareDashesAreSelectedOnTheDevice) {
  start("dashes=3");
  struct Case {
    int pattern;
    Strings sent;
  } cases[] = {{2, {"DEV G 4 2"}}, {12, {"DEV G 4 0"}}, {0, {"DEV G 4 0"}}, {3, {"DEV G 4 3"}}, {-2, {"DEV G 4 0"}}};
  for (const Case& c : cases) {
    lines.clear();
    vp::DASHPT(c.pattern);
    EXPECT_EQ(lines, c.sent) << c.pattern;
  }
  // Pattern 2 is drawn by the device, pattern 12 cut by the kernel.
  vp::DASHPT(2);
  vp::MOVE(0, 0);
  lines.clear();
  vp::DRAW(40, 0);
  EXPECT_EQ(lines, (Strings{"DEV G 2 2 40 0"}));
  vp::DASHPT(12);
  vp::MOVE(0, 0);
  lines.clear();
  vp::DRAW(40, 0);
  EXPECT_EQ(lines, (Strings{"DEV G 1 2 0 0", "DEV G 2 2 10 0", "DEV G 1 2 30 0", "DEV G 2 2 40 0"}));
  // Without hardware dashes the device is never told.
  start();
  lines.clear();
  vp::DASHPT(5);
  vp::DASHPT(0);
  EXPECT_TRUE(lines.empty());
}

TEST_F(Line, TooLongPatternIsRefused) {
  start();
  vp::DASHPT(35);
  for (int n : {1000000000, -1000000000, 2147483647, -2147483647 - 1}) {
    vp::DASHPT(n);
    EXPECT_EQ(vp::IERRNM(1), 11401) << n;
    EXPECT_EQ(vp::iglsta.dash_pattern, 35);
  }
  vp::DASHPT(999999999);
  EXPECT_EQ(vp::IERRNM(1), 0);
  EXPECT_EQ(vp::iglsta.dash_count, 9);
}

TEST_F(Line, ClippedMovesAndDraws) {
  start();
  vp::CLIP();
  vp::MOVE(-50, 50);
  EXPECT_TRUE(lines.empty());
  EXPECT_EQ(vp::iglsta.current_x(), -50.0f);
  vp::DRAW(50, 50);
  EXPECT_EQ(lines, (Strings{"DEV G 1 2 0 50", "DEV G 2 2 50 50"}));
  lines.clear();
  vp::DRAW(150, 50);
  EXPECT_EQ(lines, (Strings{"DEV G 2 2 100 50"}));
  EXPECT_EQ(vp::iglsta.current_x(), 150.0f);
  lines.clear();
  vp::DRAW(200, 80);  // wholly outside
  EXPECT_TRUE(lines.empty());
  EXPECT_EQ(vp::iglsta.current_x(), 200.0f);
  vp::NOCLIP();
  vp::DRAW(210, 80);
  EXPECT_EQ(lines, (Strings{"DEV G 2 2 210 80"}));
}

TEST_F(Line, SettersSendOnlyChanges) {
  start();
  vp::LINCLR({1, 0, 0});  // the colour after the device opened
  vp::LINCLR({3, 0, 0});
  vp::LINCLR({3, 0, 0});
  vp::MRKCLR({3, 0, 0});
  vp::PENCAP(2);
  vp::PENCAP(2);
  vp::PENLJN(1);
  vp::PENSIZ(0.5f, 0.25f);
  EXPECT_EQ(lines, (Strings{"DEV G 7 3 3 0 0", "DEV G 52 1 2", "DEV G 53 1 1", "DEV G 44 2 0.5 0.25"}));
  EXPECT_EQ(vp::iglsta.marker_colour, (vp::Colour{3, 0, 0}));
  EXPECT_EQ(vp::VALOF(116), 0.5f);
  EXPECT_EQ(vp::VALOF(119), 2.0f);
  lines.clear();
  vp::PENCAP(7);
  EXPECT_EQ(vp::IERRNM(1), 62951);
  vp::PENLJN(-1);
  EXPECT_EQ(vp::IERRNM(1), 62651);
  EXPECT_EQ(vp::iglsta.pen_cap, 2.0f);
  EXPECT_EQ(vp::iglsta.pen_join, 1.0f);
  // Erase mode keeps the line colour.
  vp::REMOVE();
  vp::LINCLR({5, 0, 0});
  vp::APPEAR();
  EXPECT_EQ(lines, (Strings{"DEV G 3 0", "DEV G 3 0"}));
  EXPECT_EQ(vp::iglsta.line_colour, (vp::Colour{3, 0, 0}));
}

TEST_F(Line, GroupsReachOnlyDevicesThatTakeThem) {
  start();
  vp::GRPBEG();
  vp::GRPEND();
  EXPECT_TRUE(lines.empty());
  start("groups=1");
  vp::GRPBEG();
  vp::GRPEND();
  EXPECT_EQ(lines, (Strings{"DEV G 40 0", "DEV G 41 0"}));
}

TEST_F(Line, DashesFarAwayEndInsteadOfStalling) {
  start();
  vp::MOVE(1.0e9f, 0);
  vp::DASHPT(11);
  lines.clear();
  vp::DRAW(1.0e9f + 200.0f, 0);
  ASSERT_FALSE(lines.empty());
  EXPECT_LT(lines.size(), 40u);
  EXPECT_EQ(lines.back().substr(0, 9), "DEV G 2 2");
}
