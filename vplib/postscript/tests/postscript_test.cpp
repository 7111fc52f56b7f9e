// The update-driver switch, the output channels and line builder, and the
// PostScript driver's documents, drawing, colours and images, read as text.
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "testkit/files.hpp"
#include "testkit/programs.hpp"
#include "testkit/temp_dir.hpp"
#include "vmbase/msg.hpp"
#include "vmbase/text.hpp"
#include "voklib/page_state.hpp"
#include "vplib/hardcopy/devopt.hpp"
#include "vplib/hardcopy/metafile.hpp"
#include "vplib/hardcopy/postscript.hpp"
#include "vplib/oftext/oftext.hpp"
#include "vplib/symbols/colour.hpp"

namespace {

vp::Colour device(int i) { return vp::colour_word_pack({static_cast<std::int16_t>(i), 0, 0, 0, 0, 0}); }
vp::Colour cmyk(float c, float m, float y, float k, float tint = 0) {
  // Percentages are stored in units of 1/320: 40 becomes 12800 and 100 becomes 32000, which still
  // fits in 16 bits. Every negative input collapses to -320, so cmyk(-1, 30, -1, 0) comes out as
  // -1.000 0.300 -1.000 0.000.
  auto pack = [](float p) { return static_cast<std::int16_t>(p < 0 ? -320 : p * 320); };
  return vp::colour_word_pack({-1, pack(c), pack(m), pack(y), pack(k), static_cast<std::int16_t>(tint * 320)});
}

using testkit::lines_of;

// The drawing part of a document: the lines after the set-up's line styles
// and before the trailer.
std::vector<std::string> body(const std::string& text) {
  // The set-up of type 2 ends its line styles with "0.72 w"; type 3 writes no such line, so there
  // the search falls back to %%EndSetup. A type 3 drawing read through this function must
  // therefore not set that width itself.
  const auto all = lines_of(text);
  auto start = std::find(all.begin(), all.end(), "0.72 w");
  if (start == all.end()) start = std::find(all.begin(), all.end(), "%%EndSetup");
  // The search begins at START, so a showpage inside the prolog's procedures cannot end the body
  // too early. Type 3 has no showpage and ends at %%Trailer.
  auto end = std::find(start, all.end(), "showpage");
  if (end == all.end()) end = std::find(start, all.end(), "%%Trailer");
  // This has to come before start + 1, which would step past the end when no marker was found. The
  // marker line itself is left out of the result.
  if (start == all.end()) return {};
  return {start + 1, end};
}

// Compares whole lines, so counting "F" does not pick up a line that merely ends in F3.
int count(const std::vector<std::string>& lines, const std::string& l) {
  return static_cast<int>(std::count(lines.begin(), lines.end(), l));
}

// Each test works inside its own temporary directory as the current one, so relative names resolve
// there. The driver's state is global to the process, hence the resets before each test and the
// clean-up after it.
class Document : public ::testing::Test {
 protected:
  // Options, page state and collected messages outlive a single test in the same process. Without
  // these resets a test's output would depend on which tests ran before it.
  void SetUp() override {
    vp::opt_clear();
    vp::cal_reset();
    vok::pgecmn = vok::PageState{};
    vm::MESOFF(2);
    vm::MESCLR();
    old_dir_ = std::filesystem::current_path();
    std::filesystem::current_path(dir_.path());
  }
  // Leaves the temporary directory first, because dir_ is destroyed after this and the process
  // should not be standing in it then.
  void TearDown() override {
    std::filesystem::current_path(old_dir_);
    vm::MESON();
    vp::UPDBOX(0);
  }
  // Replaces the current options instead of adding to them. The assertion returns from this
  // function alone, so after a failed read the test itself carries on, already marked as failed.
  void options(const std::string& text) {
    vp::opt_clear();
    testkit::spit(dir_ / "o.opt", text);
    ASSERT_EQ(vp::opt_read_file((dir_ / "o.opt").c_str()), 0);
  }
  // Opens type T on out.ps and begins; the step size is 300 (type 2) or 500.
  void open(int type, const std::string& name = "out.ps") {
    // An empty name is passed on as an empty string, which selects the standard output. step_ is
    // taken from the device values after begin, so in() gives correct steps only once this has
    // run.
    int status = 0;
    vp::UPDOPN(type, vm::CFStr(name.empty() ? std::string() : dir_ / name), status);
    ASSERT_EQ(status, 0);
    vp::DeviceValues v{};
    vp::UPDBGN(v);
    step_ = v[2];
  }
  // The document must be ended before it is read, since the end writes the trailer and the final
  // box. NAME has to be the one given to open().
  std::string close(const std::string& name = "out.ps") {
    vp::UPDEND();
    return testkit::slurp(dir_ / name);
  }
  // The text comes back in a fixed buffer of 4000 blanks with its length in N. The max() keeps a
  // negative length from turning into a huge unsigned count.
  std::string messages() {
    std::string text(4000, ' ');
    int n = 0;
    vm::MESLST(vm::FStr(text, 4000), n);
    return text.substr(0, static_cast<std::size_t>(std::max(n, 0)));
  }
  // Adding 0.5 before the cast rounds to the nearest step for lengths of zero and above; at 300
  // steps in(1) is 300.
  int in(double inches) const { return static_cast<int>(inches * step_ + 0.5); }

  testkit::TempDir dir_;
  std::filesystem::path old_dir_;
  float step_ = 300;
};

// ---- channels and line builder ----

TEST(PsOutput, ChannelsLinesAndTheLineBuilder) {
  testkit::TempDir dir;
  std::vector<int> open;
  for (int i = 0; i < 16; ++i) {
    int ch = -1;
    vp::psout_open(vm::CFStr(dir / ("c" + std::to_string(i))), ch);
    ASSERT_GE(ch, 0);
    open.push_back(ch);
  }
  int extra = 0;
  vp::psout_open(vm::CFStr(dir / "c16"), extra);
  // All sixteen channels are taken at this point. EXTRA began as 0, so the -1 can only come from
  // the refused open.
  EXPECT_EQ(extra, -1);
  int written = 0;
  // The text itself is 24 characters long. It is padded with 20 blanks to the width of 44, and the
  // count returned leaves out the newline. This fixed width is what lets a box line be rewritten
  // in place.
  vp::psout_write_line(open[0], "%%BoundingBox: 1 2 30 40   ", 44, written);
  EXPECT_EQ(written, 44);
  for (int ch : open) vp::psout_close(ch);
  const std::string t = testkit::slurp(dir / "c0");
  EXPECT_EQ(t, "%%BoundingBox: 1 2 30 40" + std::string(20, ' ') + "\n");
  // The standard output: position 0, no seek.
  int out = -1;
  vp::psout_open(vm::CFStr(std::string()), out);
  ASSERT_GE(out, 0);
  long pos = 99;
  // POS starts at 99 to show that the call really stores 0 for the standard output.
  vp::psout_tell(out, pos);
  EXPECT_EQ(pos, 0);
  vp::psout_seek(out, 10, 0);
  EXPECT_EQ(vp::psout_seeks(out), 0);
  vp::psout_close(out);
  // Channels outside 0..15 are ignored.
  pos = 5;
  // Here POS must keep its 5, because an invalid channel leaves the argument untouched.
  vp::psout_tell(99, pos);
  EXPECT_EQ(pos, 5);
  // The builder puts one blank between items of any kind and formats reals with the requested
  // number of decimals.
  vp::psline_reset();
  vp::psline_real(1.0, 3);
  vp::psline_token("K");
  vp::psline_int(-7);
  EXPECT_EQ(vp::psline_get(), "1.000 K -7");
}

// ---- the switch ----

TEST_F(Document, SwitchCreatesTheOutputEndsOnceAndIgnoresOtherTypes) {
  // The old file is filled with a recognisable run of x, so any leftover of it in the new document
  // would show up.
  testkit::spit(dir_ / "out.ps", std::string(5000, 'x'));
  open(2);
  vp::UPDEND();
  const std::string once = testkit::slurp(dir_ / "out.ps");
  EXPECT_EQ(once.find(std::string(100, 'x')), std::string::npos);
  EXPECT_EQ(count(lines_of(once), "%%EOF"), 1);
  // A second end finds no open document; it must neither add another trailer nor rewrite the file.
  vp::UPDEND();
  EXPECT_EQ(testkit::slurp(dir_ / "out.ps"), once);
  // A folder that does not exist: the creation's status, no driver.
  int status = 0;
  vp::UPDOPN(2, vm::CFStr(dir_ / "no/such/out.ps"), status);
  EXPECT_NE(status, 0);
  // Types without a driver do nothing; fonts are never the device's.
  vp::UPDOPN(9, vm::CFStr(dir_ / "other.ps"), status);
  // STATUS still held the failure of the previous open, so this also shows that an unknown type
  // sets it back to 0.
  EXPECT_EQ(status, 0);
  vp::DeviceValues v{};
  vp::UPDBGN(v);
  vp::UPDLIN(2, std::vector<std::int32_t>{0, 0, 10, 10});
  EXPECT_EQ(vp::UPDCLP(0, 0, 1, 1), 0);
  vp::UPDEND();
  EXPECT_FALSE(std::filesystem::exists(dir_ / "other.ps"));
  vp::UPDOPN(2, vm::CFStr(dir_ / "f.ps"), status);
  vp::UPDFNT(1, status);
  EXPECT_EQ(status, -1);
  float x1, y1, x2, y2;
  vp::UPDPAG(x1, y1, x2, y2);
  EXPECT_EQ(std::vector<float>({x1, y1, x2, y2}), std::vector<float>({0, 0, 8.5f, 11}));
}

// Calls the driver directly instead of through open(), because the whole array of device values is
// examined here. The first value is the page in steps: 1000 inches at 600 steps are 600000.
TEST_F(Document, DeviceValuesFollowTheTypeAndStepSize) {
  options("STEPSIZE 600\n");
  int status = 0;
  vp::UPDOPN(3, vm::CFStr(dir_ / "a.eps"), status);
  vp::DeviceValues v{};
  vp::UPDBGN(v);
  vp::UPDEND();
  // No page options: the page is the limit of 1000 inches.
  EXPECT_EQ(v[0], 600000);
  EXPECT_EQ(v[2], 600);
  EXPECT_EQ(v[6], 0);
  EXPECT_EQ(std::vector<float>(v.begin() + 3, v.end()),
            std::vector<float>({0, 1, 0, 0, 1, 1, 1, 1, 0, 0, 0, 0, 1400, 1}));
  vp::opt_clear();
  // With the options cleared, type 3 falls back to its own step size of 500. The options are read
  // when a document starts, so the clearing has to come before this open.
  vp::UPDOPN(3, vm::CFStr(dir_ / "b.eps"), status);
  vp::UPDBGN(v);
  vp::UPDEND();
  EXPECT_EQ(v[2], 500);
}

// ---- document structure ----

TEST_F(Document, FileModeRewritesTheBoxInPlace) {
  open(2);
  vp::UPDLIN(2, std::vector<std::int32_t>{in(1), in(2), in(3), in(4)});
  vp::UPDEND();
  const std::string text = testkit::slurp(dir_ / "out.ps");
  const auto all = lines_of(text);
  // Guards the fixed positions used below, in particular the six lines counted back from the end.
  ASSERT_GE(all.size(), 30u);
  const auto box = std::find_if(all.begin(), all.end(), [](auto& l) { return l.rfind("%%BoundingBox:", 0) == 0; });
  ASSERT_NE(box, all.end());
  EXPECT_EQ(box->size(), 44u);
  // The line runs from 1, 2 to 3, 4 inches. Divided by 0.013889 these are a hair under 72, 144,
  // 216 and 288 points, so the lower corner falls to 71 143 while the upper one is taken up to 216
  // 288.
  EXPECT_EQ(vm::base::trim_end(*box), "%%BoundingBox: 71 143 216 288");
  EXPECT_EQ(vm::base::trim_end(*(box + 1)), "%%TemplateBox: 71 143 216 288");
  // The placeholders were 44 characters too: nothing moved.
  const auto at = text.find("%%BoundingBox:");
  // Two lines of 44 characters, each with its newline, make 90.
  EXPECT_EQ(text.find("%%EndComments"), at + 90);
  EXPECT_EQ(all.front(), "%!PS-Adobe-2.0 EPSF-1.2");
  EXPECT_EQ(all[1], "%%Creator: VOK/MERO Version 7.1.1");
  EXPECT_EQ(count(all, "%%BeginProcSet: VOK/MERO_7.1.1_illustrator_emulate 0 0"), 1);
  const std::vector<std::string> tail(all.end() - 6, all.end());
  EXPECT_EQ(tail,
            (std::vector<std::string>{"showpage", "end", "PSSAVE restore", "%%PageTrailer", "%%Trailer", "%%EOF"}));
}

TEST_F(Document, TypeThreeNamesTheIllustrationProcSetsAndHasNoPage) {
  // Both options affect a type 2 page. They are set here to show that the illustration format
  // writes neither marks nor a mirrored scale.
  options("EMULSION 1\nREGISTRATION 1\n");
  open(3, "out.eps");
  vp::UPDLIN(2, std::vector<std::int32_t>{0, 0, 500, 500});
  const auto all = lines_of(close("out.eps"));
  EXPECT_EQ(count(all, "%%DocumentProcSets: Adobe_Illustrator88 1.19 0"), 1);
  EXPECT_EQ(count(all, "Adobe_cshow /initialize get exec"), 1);
  EXPECT_EQ(count(all, "showpage"), 0);
  EXPECT_EQ(count(all, "0.72 w"), 0);
  for (const auto& l : all) {
    EXPECT_EQ(l.find("regmrk"), std::string::npos);
    EXPECT_EQ(l.find("-1 1 scale"), std::string::npos);
  }
  EXPECT_EQ(all.back(), "%%EOF");
  EXPECT_EQ(*(all.end() - 2), "Adobe_packedarray /terminate get exec");
}

// A filter-mode document of a 2 x 1 inch input graphic with the options
// MORE, written to the standard output, caught in a file for the test.
std::vector<std::string> filter_document(const testkit::TempDir& dir, const std::string& more) {
  // The box of 144 by 72 points is the 2 by 1 inches. Each failure below returns an empty list, so
  // the caller's counts come out as 0 and its expectations fail.
  testkit::spit(dir / "in.eps", "%!PS-Adobe-3.0 EPSF-3.0\n%%BoundingBox: 0 0 144 72\nshowpage\n");
  vp::opt_clear();
  testkit::spit(dir / "o.opt", "INPUT " + (dir / "in.eps") + "\n" + more);
  if (vp::opt_read_file((dir / "o.opt").c_str()) != 0) return {};
  int status = 0;
  vp::UPDOPN(2, vm::CFStr(std::string()), status);
  if (status != 0) return {};
  // Empties the buffer while descriptor 1 still points at the real output; otherwise the test
  // runner's pending text would land in the captured file.
  std::fflush(stdout);
  // Keeps a second descriptor for the real output, so that it can be put back after the document
  // is written.
  const int saved = ::dup(1);
  std::FILE* f = std::fopen((dir / "stdout.ps").c_str(), "w");
  ::dup2(::fileno(f), 1);
  vp::DeviceValues v{};
  vp::UPDBGN(v);
  vp::UPDEND();
  // Has to come before descriptor 1 is restored, or the buffered end of the document would go to
  // the terminal instead of the file.
  std::fflush(stdout);
  ::dup2(saved, 1);
  ::close(saved);
  std::fclose(f);
  return lines_of(testkit::slurp(dir / "stdout.ps"));
}

TEST_F(Document, FilterModeTakesTheInputExtentMarksAndMargins) {
  const auto all = filter_document(dir_, "REGISTRATION\nCROP\nBAR\nINFORMATION\n");
  // 2 x 1 inches and margins of 18 + 24 points each side.
  EXPECT_EQ(count(all, "%%BoundingBox: 0 0 228 156"), 1);
  EXPECT_EQ(count(all, "10 60 regmrk"), 1);
  // The margin is 42 and the mark distance 18, which puts the trim corner at 24; the mark stands
  // one point further out at 23. On the other side 228 - 24 = 204 gives 205, and 156 - 24 = 132
  // gives 133.
  EXPECT_EQ(count(all, "23 23 crpmrk_ll"), 1);
  EXPECT_EQ(count(all, "205 133 crpmrk_ur"), 1);
  EXPECT_EQ(count(all, "4 -10 barmrk"), 1);
  // Counts lines by their ending, since the coordinates differ from mark to mark. The length test
  // protects the unsigned subtraction on short lines.
  EXPECT_EQ(std::count_if(all.begin(), all.end(),
                          [](auto& l) { return l.size() > 7 && l.substr(l.size() - 7) == " regmrk"; }),
            8);
  EXPECT_EQ(vm::CFStr(vp::updcmn.input, 128).str(), dir_ / "in.eps");
}

TEST_F(Document, MarkCornersAreTruncatedAfterTheFractionalMarkDistance) {
  // 0.3 inch is 21.6 points, margins trunc(45.6) = 45, box 0 0 234 162:
  // the lower left corner is trunc(45 - 21.6) = 23, the upper right
  // trunc(234 - 45 + 21.6) = 210 and trunc(162 - 45 + 21.6) = 138.
  const auto all = filter_document(dir_, "CROP\nMARKDISTANCE 0.3\n");
  EXPECT_EQ(count(all, "%%BoundingBox: 0 0 234 162"), 1);
  // The marks stand one point outside the computed corners: 23 becomes 22 here, and 210 and 138
  // become 211 and 139 below.
  EXPECT_EQ(count(all, "22 22 crpmrk_ll"), 1);
  EXPECT_EQ(count(all, "211 139 crpmrk_ur"), 1);
}

TEST_F(Document, TheEndGivesTheOutlineBitmapsBackFromThePostScriptDriver) {
  open(2);
  // The choice of who makes outline bitmaps is state outside the driver. It has to be reset at the
  // end, or text for a later device would still be routed to PostScript.
  EXPECT_EQ(vp::of_background().driver, 1);
  close();
  EXPECT_EQ(vp::of_background().driver, 0);
}

TEST_F(Document, MissingLayoutAndProcSetAreReportedAndTheDocumentGoesOn) {
  options("MODEL " + (dir_ / "absent.lay") + "\nPAPER A4\nINCLUDE 1 " + (dir_ / "absent.ps") + "\n");
  open(2);
  const auto all = lines_of(close());
  // Read after the document is closed, so messages from both the begin and the end are included.
  const std::string m = messages();
  EXPECT_NE(m.find("Error opening " + (dir_ / "absent.lay") + "."), std::string::npos) << m;
  EXPECT_NE(m.find("Include file " + (dir_ / "absent.ps") + " does not exist"), std::string::npos) << m;
  EXPECT_EQ(all.back(), "%%EOF");
  EXPECT_EQ(count(all, "%%EndSetup"), 1);
}

TEST_F(Document, LayoutPaperScreenAndSections) {
  testkit::spit(dir_ / "m.lay",
                "600 0 LASER 0\n*PAPER\nA4 18 20 595 842\n*SCREEN\n300 2\n50 60 70 80 90\n15 75 0 45 0\n"
                "*POSITIVE\n{ } settransfer\n*DPI 300\n/dpi300 true def\n");
  // SCREEN 2 takes the second frequency of the layout, 60, and the Magenta pass the second angle,
  // 75; together they give the "60 75" of the setscreen line. The offsets 18 20 in the A4 entry
  // become the translate.
  options("MODEL " + (dir_ / "m.lay") + "\nPAPER A4\nSCALE 0\nSCREEN 2\nPASS Magenta\n");
  open(2);
  vp::UPDIMB(0, 1, 1, 300, 300, 0, 0);
  vp::UPDIMG(0, 0, 0, 0, 1, 1, std::vector<std::uint32_t>{0xFF000000u});
  const auto all = lines_of(close());
  EXPECT_EQ(count(all, "18 20 translate"), 1);
  EXPECT_EQ(count(all, "60 75 { dup mul exch dup mul add 1 exch sub } setscreen"), 1);
  EXPECT_EQ(count(all, "MagPass"), 1);
  EXPECT_EQ(count(all, "{ } settransfer"), 1);
  EXPECT_EQ(count(all, "/dpi300 true def"), 1);
  EXPECT_EQ(count(all, "clrimg_a"), 1);
  // A layout without colour turns colour images grey when no pass is made.
  options("MODEL " + (dir_ / "m.lay") + "\n");
  open(2);
  vp::UPDIMB(0, 1, 1, 300, 300, 0, 0);
  vp::UPDIMG(0, 0, 0, 0, 1, 1, std::vector<std::uint32_t>{0xFF000000u});
  EXPECT_EQ(count(lines_of(close()), "gryimg_a"), 1);
}

// ---- drawing ----

TEST_F(Document, PolylinesJoinAndShortLinesAreVisible) {
  open(2);
  vp::UPDLIN(2, std::vector<std::int32_t>{0, 0, 300, 0});
  vp::UPDLIN(2, std::vector<std::int32_t>{300, 0, 300, 300});
  // A line of zero length would leave no reliable mark. Its end is moved by one step in both
  // directions, and a step at 300 an inch is 0.24 points, so 144.00 becomes 144.24.
  vp::UPDLIN(2, std::vector<std::int32_t>{600, 600, 600, 600});
  const auto b = body(close());
  EXPECT_EQ(b, (std::vector<std::string>{"0.00 0.00 m", "72.00 0.00 l", "72.00 72.00 l", "S", "144.00 144.00 m",
                                         "144.24 144.24 l", "S"}));
}

TEST_F(Document, PolygonsAsTrianglesRingsAndCompoundPaths) {
  // A ring is closed by repeating its first vertex, so the triangle counts 4 vertices and the
  // square with its hole 5 + 5.
  const std::vector<std::int32_t> triangle{0, 0, 300, 0, 0, 300, 0, 0};
  const std::vector<std::int32_t> holed{0,   0,   900, 0,   900, 900, 0,   900, 0,   0,
                                        300, 300, 600, 300, 600, 600, 300, 600, 300, 300};
  open(2);
  vp::UPDPLG(4, triangle);
  vp::UPDPLG(10, holed);
  auto b = body(close());
  ASSERT_FALSE(b.empty());
  EXPECT_EQ(b[0], "0.00 0.00 72.00 0.00 0.00 72.00 F3");
  // The outer square and the hole are two subpaths under a single fill; two separate fills would
  // paint the hole over.
  EXPECT_EQ(count(b, "F"), 1);
  EXPECT_EQ(std::count_if(b.begin(), b.end(), [](auto& l) { return l.back() == 'm'; }), 2);
  // Type 3 would otherwise use 500 steps an inch; with 300 the same integers give the same points
  // as in the first half.
  options("STEPSIZE 300\n");
  open(3, "out.eps");
  vp::UPDPLG(4, triangle);
  vp::UPDPLG(10, holed);
  b = body(close("out.eps"));
  EXPECT_EQ(b, (std::vector<std::string>{"0.00 0.00 m", "72.00 0.00 l", "0.00 72.00 l", "0.00 0.00 l", "F", "*u",
                                         "0.00 0.00 m", "216.00 0.00 l", "216.00 216.00 l", "0.00 216.00 l",
                                         "0.00 0.00 l", "F", "72.00 72.00 m", "144.00 72.00 l", "144.00 144.00 l",
                                         "72.00 144.00 l", "72.00 72.00 l", "F", "*U"}));
}

// Three triangles round one corner, each closing on the point the next
// starts from: every ring is drawn, in the order given.
TEST_F(Document, RingsInARowThatShareTheirClosingPointAreAllDrawn) {
  // There are ten vertices and not twelve: the corner 600,600 is stored once between two rings,
  // where it closes one and opens the next. In the output it has to appear in both roles, as the
  // last l and as a new m.
  const std::vector<std::int32_t> fan{600, 600, 600, 900, 900, 600, 600, 600, 600, 300,
                                      300, 600, 600, 600, 300, 700, 500, 900, 600, 600};
  options("STEPSIZE 300\n");
  open(3, "out.eps");
  vp::UPDPLG(10, fan);
  EXPECT_EQ(
      body(close("out.eps")),
      (std::vector<std::string>{"*u", "144.00 144.00 m", "144.00 216.00 l", "216.00 144.00 l", "144.00 144.00 l", "F",
                                "144.00 144.00 m", "144.00 72.00 l", "72.00 144.00 l", "144.00 144.00 l", "F",
                                "144.00 144.00 m", "72.00 168.00 l", "120.00 216.00 l", "144.00 144.00 l", "F", "*U"}));
}

TEST_F(Document, PolygonsPastTheLimitsAreCutWithAMessage) {
  open(2);
  std::vector<std::int32_t> many;
  // The first vertex is not repeated at the end. Only the angle zero reaches x = 1900, so no later
  // vertex can close the ring early and the vertex limit is what ends it.
  for (int i = 0; i < 6000; ++i) {
    const double a = i * 2 * 3.14159265 / 6000;
    many.push_back(static_cast<int>(1000 + 900 * std::cos(a)));
    many.push_back(static_cast<int>(1000 + 900 * std::sin(a)));
  }
  vp::UPDPLG(6000, many);
  std::vector<std::int32_t> rings;
  for (int r = 0; r < 600; ++r) {
    // The squares are 10 wide on a pitch of 20, so no two rings share a point. Their 3000 vertices
    // stay below the vertex limit, which leaves the ring limit as the one being tested.
    const int x = (r % 30) * 20, y = (r / 30) * 20;
    for (auto [dx, dy] : {std::pair{0, 0}, {10, 0}, {10, 10}, {0, 10}, {0, 0}}) {
      rings.push_back(x + dx);
      rings.push_back(y + dy);
    }
  }
  vp::UPDPLG(static_cast<int>(rings.size() / 2), rings);
  const auto b = body(close());
  const std::string m = messages();
  EXPECT_NE(m.find("6000 vertices"), std::string::npos) << m;
  EXPECT_NE(m.find("600 rings"), std::string::npos) << m;
  // The circle's first 5000 vertices closed as one ring, and 512 rings of
  // the 600.
  EXPECT_EQ(std::count_if(b.begin(), b.end(), [](auto& l) { return l.back() == 'm'; }), 1 + 512);
}

TEST_F(Document, ColoursProcessDeviceSpotUcrAndRepeats) {
  // The repeated index 0 writes one line, and index 9 comes out as black. 40 40 40 10 is grey, so
  // the shared 40 moves into black and gives 0.500. A tint of 50 scales the spot colour back up
  // for its name: 50 at half strength is C0M100Y100K0.
  open(2);
  vp::UPDLCL(device(0));
  vp::UPDLCL(device(0));
  vp::UPDLCL(device(9));
  vp::UPDFCL(cmyk(40, 40, 40, 10));
  vp::UPDFCL(cmyk(0, 50, 50, 0, 50));
  vp::UPDFCL(cmyk(-1, 30, -1, 0));
  const auto b = body(close());
  EXPECT_EQ(b, (std::vector<std::string>{"0.000 0.000 0.000 0.000 K", "0.000 0.000 0.000 1.000 K",
                                         "0.000 0.000 0.000 0.500 k", "0.000 0.500 0.500 0.000 (C0M100Y100K0) 0.500 x",
                                         "-1.000 0.300 -1.000 0.000 k"}));
}

TEST_F(Document, PenLinesGiveColourAndWidth) {
  options("PEN 2 CMYK 0 100 0 0 0.01 Magenta\n");
  open(2);
  vp::UPDLCL(device(2));
  vp::UPDLWD(30);  // ignored: the pen gave the width
  vp::UPDLIN(2, std::vector<std::int32_t>{0, 0, 300, 0});
  // The pen holds back one width call after its colour. This identical call does take effect: 30
  // steps are 0.1 inch, or 7.20 points. The pen's own 0.01 inch is the 0.72.
  vp::UPDLWD(30);
  const auto b = body(close());
  EXPECT_EQ(b, (std::vector<std::string>{"0.72 w", "0.000 1.000 0.000 0.000 K", "0.00 0.00 m", "72.00 0.00 l", "S",
                                         "7.20 w"}));
}

TEST_F(Document, ExclusiveSeparationsDrawOnlyTheirInk) {
  options("EXCLUSIVE 1\nPASS Cyan\n");
  open(2);
  // The cyan component is negative, so on the cyan separation neither this colour nor the line
  // after it is written. The next colour has 30 percent cyan and becomes the grey 1 - 0.3 = 0.700,
  // while the fill without cyan becomes white.
  vp::UPDLCL(cmyk(-1, 50, 50, 0));
  vp::UPDLIN(2, std::vector<std::int32_t>{0, 0, 300, 0});
  vp::UPDLCL(cmyk(30, 0, 0, 0));
  vp::UPDLIN(2, std::vector<std::int32_t>{0, 0, 300, 0});
  vp::UPDFCL(cmyk(0, 100, 0, 0));
  const auto b = body(close());
  EXPECT_EQ(b, (std::vector<std::string>{"0.700 G", "0.00 0.00 m", "72.00 0.00 l", "S", "1.000 g"}));
}

TEST_F(Document, ClipsAreAppliedOnceAndDotsAreCircles) {
  open(2);
  vp::UPDCLP(0, 0, 300, 300);
  vp::UPDDOT(150, 150, 60, device(1));
  vp::UPDCLP(0, 0, 300, 300);
  vp::UPDDOT(150, 150, 60, device(1));
  const auto b = body(close());
  // Seven lines for the clip, one for the colour and two for each dot. Repeating the same clip and
  // the same colour must add nothing.
  ASSERT_EQ(b.size(), 12u);
  EXPECT_EQ(b[0], "grestore gsave");
  EXPECT_EQ(b[3], "72.00 72.00 l");
  EXPECT_EQ(b[6], "clip newpath");
  EXPECT_EQ(b[7], "0.000 0.000 0.000 1.000 k");
  // The centre is at 36.00 and the radius is 7.20, so the dot spans 28.80 to 43.20. The control
  // points lie 4/3 of the radius above the centre, at 45.60, which makes the curve's peak exactly
  // one radius high.
  EXPECT_EQ(b[8], "28.80 36.00 m 28.80 45.60 43.20 45.60 43.20 36.00 c");
}

TEST_F(Document, TilesAreProceduresAndFillPolygons) {
  open(2);
  // Rows are passed with a stride of four bytes. A tile 4 pixels wide needs one byte of each, so
  // the two rows shrink to C0 and 30 in the document.
  std::vector<std::uint8_t> bits{0xC0, 0, 0, 0, 0x30, 0, 0, 0};
  vp::UPDTLD(3, 4, 2, bits);
  // The sign does not change which tile is used: -3 still selects tile 3. The cell of 150 steps is
  // 36.00 points.
  vp::UPDSTL(-3, 150, 150, device(1), cmyk(0, 0, 100, 0));
  vp::UPDPLG(4, std::vector<std::int32_t>{0, 0, 300, 0, 0, 300, 0, 0});
  const auto b = body(close());
  EXPECT_EQ(count(b, "/_t3 <"), 1);
  EXPECT_EQ(count(b, "C030"), 1);
  EXPECT_EQ(count(b, "> def /t3 { 4 2 {_t3} TL } bdf"), 1);
  EXPECT_EQ(count(b, "trTb"), 1);
  EXPECT_EQ(count(b, "/t3 36.00 36.00 TF"), 1);
}

// ---- images and EPS ----

TEST_F(Document, InlineImagesByCompression) {
  struct Case {
    std::string options;
    int mode;
    std::vector<std::string> expect;  // lines that must appear
  };
  // Mode 0 is colour, a positive mode grey and a negative one a single bit per pixel. The case
  // without COMPRESS expects the default operator.
  const std::vector<Case> cases = {
      {"COMPRESS 0\nIMGBITS 3\n", 1, {"imgtrn 8 imgmtx { currentfile buf1 readhexstring pop } image", "00FF"}},
      {"COMPRESS 0\n", -1, {"imgtrn 1 imgmtx { currentfile buf1 readhexstring pop } image"}},
      {"COMPRESS 2\n",
       0,
       {"/fil currentfile /ASCIIHexDecode filter /RunLengthDecode filter def",
        "imgtrn 8 imgmtx { fil buf1 readstring pop } false 3 colorimage", ">"}},
      {"", 1, {"gryimg_a"}},
  };
  for (const auto& c : cases) {
    options(c.options);
    open(2);
    vp::UPDIMB(c.mode, 2, 1, 300, 150, 0, 0);
    // The upper three bytes of a pixel are ink amounts, so the first pixel is black and the second
    // white. In grey that is the 00FF of the first case.
    vp::UPDIMG(0, 0, 0, 0, 2, 1, std::vector<std::uint32_t>{0xFFFFFF00u, 0});
    const auto all = lines_of(close());
    for (const auto& e : c.expect) EXPECT_EQ(count(all, e), 1) << c.options << e;
    EXPECT_EQ(count(all, "IMGSAVE restore"), 1) << c.options;
  }
}

TEST_F(Document, HexLinesOneBitRowsAndTheEndOfRunLengthData) {
  options("COMPRESS 0\n");
  open(2);
  vp::UPDIMB(-1, 10, 1, 300, 30, 0, 0);
  // Grey bytes 255 (white) and 252: with the threshold 1 only 253 and above
  // come out white.
  vp::UPDIMG(0, 0, 0, 0, 10, 1, std::vector<std::uint32_t>(10, 0x03030300u));
  // A hundred white bytes are 200 hexadecimal digits, broken into lines of 78, 78 and 44.
  vp::UPDIMB(1, 100, 1, 300, 30, 0, 0);
  vp::UPDIMG(0, 0, 0, 0, 100, 1, std::vector<std::uint32_t>(100, 0));
  auto all = lines_of(close());
  EXPECT_EQ(count(all, "0000"), 1);
  EXPECT_EQ(count(all, std::string(78, 'F')), 2);
  EXPECT_EQ(count(all, std::string(44, 'F')), 1);
  options("COMPRESS 2\n");
  open(2);
  vp::UPDIMB(1, 3, 1, 300, 30, 0, 0);
  vp::UPDIMG(0, 0, 0, 0, 3, 1, std::vector<std::uint32_t>(3, 0));
  all = lines_of(close());
  // FE repeats the next byte 257 - 254 = 3 times, FF is the white pixel and 80 ends the run-length
  // data. The > on its own line then ends the hexadecimal layer.
  EXPECT_EQ(count(all, "FEFF80"), 1);
  EXPECT_EQ(count(all, ">"), 1);
}

TEST_F(Document, SideFilesHoldRecordsAndNeverOverwrite) {
  options("VOKPRESS 1\n");
  // Takes the first free name in advance, so the driver has to move on to .001 and leave this
  // content alone.
  testkit::spit(dir_ / "apimages.000", "someone else's");
  open(2);
  vp::UPDIMB(0, 3, 2, 300, 200, 0, 0);
  vp::UPDIMG(0, 0, 0, 0, 3, 1, std::vector<std::uint32_t>{0x11223344u, 0x11223344u, 0x11223344u});
  vp::UPDIMG(0, 0, 0, 0, 3, 1, std::vector<std::uint32_t>{1, 2, 3});
  vp::UPDIMB(1, 1, 1, 300, 300, 0, 0);
  vp::UPDIMG(0, 0, 0, 0, 1, 1, std::vector<std::uint32_t>{0});
  const auto all = lines_of(close());
  EXPECT_EQ(testkit::slurp(dir_ / "apimages.000"), "someone else's");
  EXPECT_EQ(std::count_if(all.begin(), all.end(),
                          [&](auto& l) { return l == "%%VokPress Images: " + (dir_ / "apimages.001"); }),
            1);
  EXPECT_EQ(all[1], "%%Creator: VOK/MERO Version 7.1.1 API");
  const auto bytes = testkit::read_bytes(dir_ / "apimages.001");
  // Numbers in the side file have their high byte first. The casts keep the shift by 24 out of
  // signed arithmetic.
  auto be32 = [&](std::size_t at) {
    return (std::uint32_t(bytes[at]) << 24) | (std::uint32_t(bytes[at + 1]) << 16) |
           (std::uint32_t(bytes[at + 2]) << 8) | bytes[at + 3];
  };
  // 32 bytes of header and two row offsets of 4 bytes make 40. Row 1 packs to 5 bytes; row 2 has
  // three different pixels and takes 1 + 12 = 13.
  ASSERT_GE(bytes.size(), 40u + 5 + 13);
  const std::uint32_t end1 = be32(0);
  EXPECT_EQ(be32(4), 2u);
  EXPECT_EQ(be32(8), 3u);
  EXPECT_EQ(be32(12), 2u);
  // 300 steps are one inch, stored in thousandths of a point.
  EXPECT_EQ(be32(24), 72000u);
  EXPECT_EQ(be32(32), 40u);
  // Row 1: a run of three colour pixels (low byte first).
  EXPECT_EQ(std::vector<unsigned char>(bytes.begin() + 40, bytes.begin() + 45),
            (std::vector<unsigned char>{0xFE, 0x44, 0x11, 0x22, 0x33}));
  EXPECT_EQ(be32(36), 45u);
  // The second record starts where the first ends: grey, one pixel.
  EXPECT_EQ(be32(end1 + 4), 0u);
  // The grey record has the 32-byte header, one row offset and a row of two bytes, a count and the
  // pixel.
  EXPECT_EQ(bytes.size(), end1 + 32 + 4 + 2);
}

TEST_F(Document, AllSideFileNamesTakenWritesTheImageInline) {
  options("VOKPRESS 1\n");
  // Occupies all names from 000 to 999, so no side file can be created and the image has to go
  // into the document itself.
  for (int i = 0; i < 1000; ++i) {
    char name[32];
    std::snprintf(name, sizeof name, "apimages.%03d", i);
    std::ofstream(dir_ / name) << "x";
  }
  open(2);
  vp::UPDIMB(1, 1, 1, 300, 300, 0, 0);
  vp::UPDIMG(0, 0, 0, 0, 1, 1, std::vector<std::uint32_t>{0});
  const auto all = lines_of(close());
  EXPECT_EQ(count(all, "gryimg_a"), 1);
  EXPECT_NE(messages().find("apimages.999"), std::string::npos);
  EXPECT_EQ(testkit::slurp(dir_ / "apimages.999"), "x");
}

TEST_F(Document, EmbeddedEpsLinesAndIncludedFiles) {
  testkit::spit(dir_ / "inc.ps", "included line\n" + std::string(100, 'a') + "\n");
  open(2);
  vp::UPDEPB(300, 600, 0.5f, 0);
  const auto w = vp::eps_words("}");
  vp::UPDEPD(static_cast<int>(w.size()), w);
  // Mixes the line endings: CR LF and LF both separate lines, and the empty line is dropped.
  const auto two = vp::eps_words("first\r\nsecond\n\nthird");
  vp::UPDEPD(static_cast<int>(two.size()), two);
  // The comment is replaced by the contents of the named file, whose line of 100 characters is cut
  // at 80.
  const auto inc = vp::eps_words("%%IncludeFile   " + (dir_ / "inc.ps"));
  vp::UPDEPD(static_cast<int>(inc.size()), inc);
  vp::UPDEPE();
  const auto b = body(close());
  EXPECT_EQ(b, (std::vector<std::string>{"BEGINEPSFILE", "72 144 translate", "0.5 0.5 scale", "}", "first", "second",
                                         "third", "included line", std::string(80, 'a'), "ENDEPSFILE"}));
}

}  // namespace

namespace {

TEST_F(Document, FittingInFileModeKeepsScaleOne) {
  // In this document SCALE 0 leaves the factor at 1, so 300 steps remain 72.00 points.
  options("SCALE 0\n");
  open(2);
  vp::UPDLIN(2, std::vector<std::int32_t>{300, 300, 600, 600});
  const auto all = lines_of(close());
  EXPECT_EQ(vp::updcmn.scale, 1.0f);
  EXPECT_EQ(count(all, "72.00 72.00 m"), 1);
  const auto box = std::find_if(all.begin(), all.end(), [](auto& l) { return l.rfind("%%BoundingBox:", 0) == 0; });
  ASSERT_NE(box, all.end());
  EXPECT_EQ(vm::base::trim_end(*box), "%%BoundingBox: 71 71 144 144");
}

TEST_F(Document, NamesFromOutsideStayInsideTheirPostScriptStrings) {
  options("PASS Spot ink)show(\nEXCLUSIVE 1\n");
  open(2);
  vp::UPDFCL(cmyk(0, 50, 0, 0, 50));
  const auto all = lines_of(close());
  // The name is written in capitals, and a backslash goes before each parenthesis. Without it the
  // ) would end the string and the rest would run as PostScript.
  EXPECT_EQ(count(all, "(INK\\)SHOW\\() CustPass"), 1);
  // The spot colour's name has no delimiters, and a separation's grey.
  EXPECT_EQ(count(all, "0.500 (C0M100Y0K0) g"), 1);
}

}  // namespace
