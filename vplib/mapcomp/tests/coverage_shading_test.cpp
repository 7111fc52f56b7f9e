// Coverage polygons shaded from their polygon and arc files: the rings
// reach the dicer or the kernel's polygon stream, and failures come back as
// statuses.
#include <algorithm>
#include <set>
#include <sstream>

#include "mapcomp/current_symbols.hpp"
#include "mapcomp/shade_drawing.hpp"
#include "mapcomp/symbol_drawing.hpp"
#include "mapcomp_fixture.hpp"
#include "vmfeat/coverage.hpp"
#include "vmfix/vmfix.hpp"
#include "vplib/ctxsys/ctxsys.hpp"
#include "vplib/shade.hpp"

namespace {

// Polygon 2: the square 1..4 with the island 2..3 (polygon 3) and an arc
// inside it (2 on both sides); 4 has an empty first ring entry, 5 lies far
// outside the map window, 6 names an arc that does not exist.
constexpr const char* kCoverage = R"(workspace ws
coverage ws/c precision=double
  tic 1 0 0
  bnd 0 0 200 200
  arc 1 from=1 to=1 left=2 right=1 : 1 1, 1 4, 4 4, 4 1, 1 1
  arc 2 from=2 to=2 left=3 right=2 : 2 2, 2 3, 3 3, 3 2, 2 2
  arc 3 from=3 to=4 left=2 right=2 : 1.2 1.2, 1.8 1.8
  arc 4 from=5 to=5 left=5 right=1 : 100 100, 100 110, 110 110, 110 100, 100 100
  pal box=0,0,200,200 : -1 1 2, -4 5 5
  pal box=1,1,4,4 : 1 1 1, 3 3 2, 0 0 0, -2 2 3
  pal box=2,2,3,3 : 2 2 2
  pal box=1,1,4,4 : 0 0 0, 1 1 1
  pal box=100,100,110,110 : 4 5 1
  pal box=1,1,4,4 : 9 1 1
)";

class CoverageShading : public MapComp {
 protected:
  void SetUp() override {
    MapComp::SetUp();
    ASSERT_TRUE(w_.ok()) << w_.error();
    vp::CSHINI();
    mc::install();
    mc::CSHTCL();
    map_of({0, 0, 10, 7.5}, {0, 0, 10, 7.5});
    int st = 0;
    vm::PALOPN(pal_, vm::CFStr(w_ / "ws/c"), 1, 1, st);
    ASSERT_EQ(st, 0);
    vm::ARCOPN(arc_, vm::CFStr(w_ / "ws/c"), 1, 1, st);
    ASSERT_EQ(st, 0);
    messages.clear();
  }
  void TearDown() override {
    if (pal_ > 0) vm::PALCLS(pal_);
    if (arc_ > 0) vm::ARCCLS(arc_);
    mc::record_calls(false);
    vp::set_text_hooks({});
  }

  // The table row of a one-row symbol 40 with FIELDS.
  int row(const std::string& fields) {
    vp::CSHDEL(40);
    vp::CSHFIX();
    EXPECT_EQ(mc::symbol_define("SHADE", 40, fields), "");
    return vp::cshcmn.first[40];
  }

  static std::set<std::string> named(std::string_view name) {
    std::set<std::string> out;
    for (const std::string& c : mc::recorded_calls())
      if (c.starts_with(std::string(name) + " ")) out.insert(c);
    return out;
  }

  vmfix::TempWorkspace w_{kCoverage};
  int pal_ = 0, arc_ = 0;
};

TEST_F(CoverageShading, FailuresComeBackAsStatuses) {
  const int solid = row("type=8 colour=3");
  struct Case {
    int poly, want;
  };
  for (const Case& c : {Case{2, 0}, Case{4, -4}, Case{5, -5}, Case{6, -2}, Case{99, -1}}) {
    int status = 7;
    mc::CSHPAL(pal_, arc_, c.poly, 0.0f, solid, status);
    EXPECT_EQ(status, c.want) << "polygon " << c.poly;
    int streamed = 7;
    mc::CSHPLS(pal_, arc_, c.poly, streamed);
    EXPECT_EQ(streamed, c.want) << "polygon " << c.poly;
  }
}

TEST_F(CoverageShading, DotPatternsGoThroughTheDicerAsTheOneListPolygonDoes) {
  const std::string dots = "type=4 size-pair=0.1,0.1 gap-pair=0.15,0.15";
  const int r = row(dots);
  mc::record_calls(true);
  int status = 7;
  mc::CSHPAL(pal_, arc_, 2, 0.0f, r, status);
  ASSERT_EQ(status, 0);
  const std::set<std::string> from_coverage = named("STAMP");
  ASSERT_FALSE(from_coverage.empty());
  // The same square and island as one list, shaded by CPOLY; the arc
  // inside polygon 2 is not part of its outline.
  const std::vector<double> x{1, 1, 4, 4, 1, 2, 2, 3, 3, 2, 1}, y{1, 4, 4, 1, 1, 2, 3, 3, 2, 2, 1};
  mc::record_calls(false);
  vp::CSHSYM(40);
  mc::record_calls(true);
  mc::CPOLY(static_cast<int>(x.size()), x.data(), y.data());
  EXPECT_EQ(named("STAMP"), from_coverage);
  // No whole dot inside the island.
  for (const std::string& s : from_coverage) {
    std::istringstream in(s.substr(6));
    double px = 0, py = 0;
    in >> px >> py;
    EXPECT_FALSE(px > 1.95 && px < 3.05 && py > 1.95 && py < 3.05) << s;
  }
}

TEST_F(CoverageShading, ValueQueriesForTheDicer) {
  float v = 0;
  mc::CSHPGS(2, v);
  EXPECT_FLOAT_EQ(v, mc::page_value(2));
  mc::CSHOFS(1, v);
  EXPECT_FLOAT_EQ(v, vp::VALOF(1));
}

}  // namespace
