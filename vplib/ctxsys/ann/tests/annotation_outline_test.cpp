// Annotation outlines on a page whose map units are page inches.
#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "mapcomp/mapcomp.hpp"
#include "projectsys/prjcmn.hpp"
#include "vmfeat/annotation_lines.hpp"
#include "vplib/ctxann/annotation.hpp"
#include "vplib/ctxbox/text_box.hpp"
#include "vplib/ctxbox/text_page.hpp"
#include "vplib/ctxsys/ctxsys.hpp"
#include "vplib/kernel.hpp"

namespace {

// Starts a fresh text page with symbol 1 current and scale 1, so heights and coordinates can be
// compared directly. The helpers build a record, measure a text and compile an outline.
class Outline : public ::testing::Test {
 protected:
  void SetUp() override {
    vp::start_text_page();
    int st = 0;
    vp::ctx_define_template(1, st);
    vp::CTXSYM(1);
    vp::CTXSCL(1.0f);
  }

  static std::unique_ptr<vm::AnnoRecord> record(const std::string& text, std::vector<double> pts) {
    auto r = std::make_unique<vm::AnnoRecord>();
    // Zeroing leaves offsets, pieces, gap and alignment at 0, so tests set just what they examine;
    // the text field needs blanks instead.
    std::memset(r.get(), 0, sizeof *r);
    std::memset(r->text, ' ', sizeof r->text);
    std::memcpy(r->text, text.data(), text.size());
    r->nchar = static_cast<int>(text.size());
    r->symbol = 1;
    r->level = 1;
    // Sets the code of the first piece alone; a test with a second piece must set ppw[1] itself.
    r->ppw[0] = 1;
    r->height = 0.2;
    r->npts = static_cast<int>(pts.size() / 2);
    std::copy(pts.begin(), pts.end(), r->pts);
    return r;
  }

  // The width of TEXT at height 0.2 with symbol 1.
  static double width_of(const std::string& text) {
    // Measures at the records' height of 0.2, then sets the size to 1 by 1 rather than to what it
    // was before.
    vp::CTXSIZ({0.2f, 0.2f});
    std::array<double, 4> b{};
    mc::CTXIGL();
    vp::CTXENT(static_cast<int>(text.size()), text, b);
    vp::CTXSIZ({1.0f, 1.0f});
    return b[2] - b[0];
  }

  struct Result {
    int count = 0;
    // Room for 2000 points, so that outlines here are not cut short; parentheses are needed, as
    // braces would make a single element of value 4000.
    std::vector<double> pts = std::vector<double>(4000);
    std::array<double, 4> box{};
  };
  static Result compile(const vm::AnnoRecord& r, double margin, int piece = 0) {
    Result res;
    vp::ANNCPL(r, margin, piece, res.count, res.pts, res.box);
    return res;
  }
};

TEST_F(Outline, TwoPointPieceStartsAtTheAnchorPlusItsOffsets) {
  // (0, 0) is the reference point and (2, 3) the anchor.
  auto r = record("Main", {0, 0, 2, 3});
  r->offx = 0.25;  // perpendicular
  r->offy = 0.5;   // along
  const Result res = compile(*r, 0.05);
  ASSERT_GT(res.count, 4);
  EXPECT_NEAR(res.pts[0], 2 + 0.5 - 0.05, 1e-9);
  EXPECT_NEAR(res.pts[1], 3 + 0.25 - 0.05, 1e-9);
  const double w = width_of("Main");
  ASSERT_GT(w, 0);
  // The baseline's end is raised by twice the margin, so the top edge
  // leans back a little.
  const double len = std::hypot(w + 0.1, 0.1), lean = 0.1 / len * (0.1 + 0.2);
  // The top edge lies 2 * 0.05 + 0.2 = 0.3 from the baseline, and the fraction 0.1 / len of that
  // is its shift to the left.
  EXPECT_NEAR(res.box[0], 2.45 - lean, 1e-6);
  EXPECT_NEAR(res.box[2], 2.45 + w + 0.1, 1e-6);
  EXPECT_GT(res.box[3], 3.2 + 0.2);
  // Codes 2 and 3 centre the text on and end it at the anchor.
  r->offy = 0;
  r->ppw[0] = 2;
  EXPECT_NEAR(compile(*r, 0).pts[0], 2 - w / 2, 1e-3);
  r->ppw[0] = 3;
  EXPECT_NEAR(compile(*r, 0).pts[0], 2 - w, 1e-3);
}

TEST_F(Outline, LinePieceFollowsTheLineAndClosesOnItsStart) {
  // The line runs from (1, 1) to (11, 1); (0, 0) only orients it.
  auto r = record("Elm Street", {0, 0, 1, 1, 6, 1, 11, 1});
  const Result res = compile(*r, 0.1);
  ASSERT_GT(res.count, 6);
  const double w = width_of("Elm Street");
  EXPECT_NEAR(res.box[0], 0.9, 1e-6);
  EXPECT_NEAR(res.box[1], 0.9, 1e-6);
  EXPECT_NEAR(res.box[2], 1 + w + 0.1, 1e-3);
  // The band starts one margin below the line at 0.9 and is 2 * 0.1 + 0.2 = 0.4 thick, so its top
  // is at 1.3.
  EXPECT_NEAR(res.box[3], 1 + 0.2 + 0.1, 1e-3);
  EXPECT_DOUBLE_EQ(res.pts[0], res.pts[2 * (res.count - 1)]);
  EXPECT_DOUBLE_EQ(res.pts[1], res.pts[2 * (res.count - 1) + 1]);
}

TEST_F(Outline, CentredTextLongerThanItsLineStartsBeforeTheLine) {
  auto r = record("A rather long name", {0, 0, 1, 1, 1.2, 1, 1.4, 1});
  // Code 5 centres the text both ways. The line is 0.4 long with its middle at x 1.2, so longer
  // text makes the computed start negative and the line is extended backwards.
  r->ppw[0] = 5;
  const double w = width_of("A rather long name");
  ASSERT_GT(w, 0.4);
  const Result res = compile(*r, 0);
  EXPECT_NEAR(res.box[0], 1.2 - w / 2, 1e-3);
  EXPECT_NEAR(res.box[1], 1 - 0.1, 1e-3);  // centred across: half the height below
}

TEST_F(Outline, PiecesAndTheirSelection) {
  auto r = record("North Road", {0, 0, 1, 1, 5, 5, 3, 3});
  r->nskip = 2;
  // Piece 1 has reference (0, 0) and anchor (1, 1); piece 2 has reference (5, 5) and anchor (3,
  // 3).
  r->skip[0] = 1;
  r->skip[1] = 3;
  r->ppw[1] = 1;
  const Result all = compile(*r, 0), one = compile(*r, 0, 1), two = compile(*r, 0, 2);
  EXPECT_NEAR(one.box[0], 1, 1e-9);
  EXPECT_NEAR(two.box[0], 3, 1e-9);
  EXPECT_NEAR(all.box[0], 1, 1e-9);
  EXPECT_NEAR(all.box[2], two.box[2], 1e-9);
  EXPECT_EQ(all.count, one.count + two.count + 1);  // joined through the first start
  EXPECT_EQ(compile(*r, 0, 3).count, 0);
  // The negative start hides piece 2 but still marks where piece 1 ends, so the whole outline
  // equals that of piece 1.
  r->skip[1] = -3;
  EXPECT_EQ(compile(*r, 0, 2).count, 0);
  EXPECT_EQ(compile(*r, 0).count, one.count);
}

TEST_F(Outline, StopsAtTheRoomOfTheCallersArray) {
  auto r = record("Elm Street", {0, 0, 1, 1, 6, 1, 11, 1});
  // Eight doubles hold four points; the rest of the outline is dropped.
  std::vector<double> small(8);
  std::array<double, 4> box{};
  int count = 0;
  vp::ANNCPL(*r, 0, 0, count, small, box);
  EXPECT_EQ(count, 4);
}

TEST_F(Outline, DamagedOrEmptyRecordsCompileNothingAndTheSymbolIsKept) {
  // The record asks for alignment 0, so finding 3 again afterwards proves that it was restored.
  vp::CTXALN(3);
  auto r = record("Elm", {0, 0, 1, 1});
  // The plus turns each lambda into a plain function pointer, giving the list one element type.
  for (auto damage : {+[](vm::AnnoRecord& x) { x.npts = 521; }, +[](vm::AnnoRecord& x) { x.nskip = 21; },
                      +[](vm::AnnoRecord& x) { x.nchar = 321; }, +[](vm::AnnoRecord& x) { x.narrow = -6; },
                      +[](vm::AnnoRecord& x) { x.npts = 0; },
                      +[](vm::AnnoRecord& x) {
                        x.nskip = 1;
                        // The record has two points, so a piece cannot start at the ninth.
                        x.skip[0] = 9;
                      }}) {
    auto d = std::make_unique<vm::AnnoRecord>(*r);
    damage(*d);
    const Result res = compile(*d, 0.1);
    EXPECT_EQ(res.count, 0);
    EXPECT_EQ(res.box, (std::array<double, 4>{0, 0, 0, 0}));
  }
  // The undamaged record must still compile; it also takes the path that changes the symbol and
  // alignment checked next.
  EXPECT_GT(compile(*r, 0).count, 0);
  EXPECT_EQ(vp::VALCTX(5), 1);
  EXPECT_EQ(vp::VALCTX(30), 3);
  int exists = 1;
  vp::CTXEXI(1002, exists);
  EXPECT_EQ(exists, 0);
}

TEST(AnnotationLines, AlongAzimuthAndReadingOrder) {
  const double line[] = {0, 0, 3, 4, 3, 10};
  int k = 0;
  double x = 0, y = 0;
  // The segments are 5 and 6 long, so 2.5 is halfway along the first.
  vm::ALONG(3, line, 2.5, k, x, y);
  EXPECT_EQ(k, 1);
  EXPECT_NEAR(x, 1.5, 1e-12);
  EXPECT_NEAR(y, 2, 1e-12);
  // A negative distance counts back from the end: one unit before (3, 10) is (3, 9), on segment 2.
  vm::ALONG(3, line, -1, k, x, y);
  EXPECT_EQ(k, 2);
  EXPECT_NEAR(y, 9, 1e-12);
  // 12 exceeds the line's length of 11, and index 0 reports that; ANNCPL relies on it when cutting
  // a line to its text.
  vm::ALONG(3, line, 12, k, x, y);
  EXPECT_EQ(k, 0);
  EXPECT_NEAR(vm::AZMUTH(0, 0, -1, 0), 180, 1e-12);
  EXPECT_NEAR(vm::AZMUTH(0, 0, 0, -1), 270, 1e-12);
  EXPECT_EQ(vm::AZMUTH(1, 1, 1, 1), 0);
  const double back[] = {5, 0, 1, 0};
  double out[4];
  int m = 0;
  // With the reference at (0, 0), a line given from x 5 to x 1 comes out starting at 1.
  vm::ANNFLP(0, 0, back, 2, out, m);
  EXPECT_EQ(m, 2);
  EXPECT_EQ(out[0], 1);
  const double curve[] = {0, 0, 1, 1, 2, 0};
  std::vector<double> sm(2 * 50);
  int st = 0;
  vm::SPLINE(3, curve, 0.1, 50, m, sm.data(), st);
  EXPECT_EQ(st, 0);
  EXPECT_GT(m, 10);
  // The smoothed curve ends exactly on the given last point.
  EXPECT_EQ(sm[2 * (m - 1)], 2);
  // Steps of 0.001 along a curve more than 2 long need far more than 50 points, so the status is
  // non-zero and ANNCPL would keep its unsmoothed line.
  vm::SPLINE(3, curve, 0.001, 50, m, sm.data(), st);
  EXPECT_EQ(st, 2);
}

}  // namespace
