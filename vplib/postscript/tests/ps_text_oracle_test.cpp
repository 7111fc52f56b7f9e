// Text pages of "vokdev hc plot" rendered by ghostscript (skipped without
// it): a line in each of the four font kinds renders and its text can be
// extracted; the same line as outlines, as a downloaded font and as
// bitmaps inks the same pixels; a font index naming a missing or damaged
// font file leaves the page drawable.
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <iterator>
#include <regex>
#include <string>
#include <vector>

#include "testkit/files.hpp"
#include "testkit/programs.hpp"
#include "testkit/run_program.hpp"
#include "testkit/temp_dir.hpp"

namespace {

constexpr const char* kNimbusSans = "/usr/share/fonts/type1/urw-base35/NimbusSans-Regular.t1";

bool have_gs() { return testkit::run_shell("command -v gs >/dev/null 2>&1").code == 0; }

// A grey page of ghostscript's (8 bits a pixel).
struct Page {
  int width = 0, height = 0;
  std::vector<unsigned char> px;
  bool ink(int x, int y) const {
    return x >= 0 && y >= 0 && x < width && y < height &&
           px[static_cast<std::size_t>(y) * static_cast<std::size_t>(width) + static_cast<std::size_t>(x)] < 128;
  }
};

// CENTRE fills by the centre-of-pixel rule: ghostscript's own rule inks
// every pixel an edge touches, which widens a stem whose edges fall
// between pixels by one pixel and one on whole pixels not at all.
Page render(const testkit::TempDir& dir, const std::string& ps, int dpi, std::string& error, bool centre = false) {
  const std::string pgm = ps + ".pgm";
  const std::string rule = centre ? " -c '0 0 .setfilladjust2' -f" : "";
  const auto r = testkit::run_program({"/bin/sh", "-c",
                                       "gs -q -dNOPAUSE -dBATCH -dSAFER -sDEVICE=pgmraw -r" + std::to_string(dpi) +
                                           " -sOutputFile='" + pgm + "'" + rule + " '" + ps + "' 2>&1"},
                                      dir);
  error = r.code == 0 ? r.out : "gs exit " + std::to_string(r.code) + ": " + r.out;
  Page p;
  const std::string data = testkit::slurp(pgm);
  // P5 header: magic, width, height, maximum, one blank.
  std::size_t at = 0;
  auto field = [&]() {
    for (;;) {
      while (at < data.size() && (data[at] == ' ' || data[at] == '\n' || data[at] == '\r' || data[at] == '\t')) ++at;
      if (at >= data.size() || data[at] != '#') break;
      while (at < data.size() && data[at] != '\n') ++at;  // a comment line
    }
    std::size_t start = at;
    while (at < data.size() && !(data[at] == ' ' || data[at] == '\n' || data[at] == '\r' || data[at] == '\t')) ++at;
    return data.substr(start, at - start);
  };
  if (field() != "P5") return p;
  p.width = std::atoi(field().c_str());
  p.height = std::atoi(field().c_str());
  field();
  ++at;
  const std::size_t n = static_cast<std::size_t>(p.width) * static_cast<std::size_t>(p.height);
  if (at + n > data.size()) return Page{};
  p.px.assign(data.begin() + static_cast<long>(at), data.begin() + static_cast<long>(at + n));
  return p;
}

// Runs of rows with ink, apart from each other by blank rows.
int ink_bands(const Page& p) {
  int bands = 0;
  bool in = false;
  for (int y = 0; y < p.height; ++y) {
    bool ink = false;
    for (int x = 0; x < p.width && !ink; ++x) ink = p.ink(x, y);
    if (ink && !in) ++bands;
    in = ink;
  }
  return bands;
}

struct Comparison {
  long ink_a = 0, ink_b = 0, differ = 0, far = 0;
};
// Pixels inked in one page and not the other, and ink of either page with
// no ink of the other within a pixel.
Comparison compare(const Page& a, const Page& b) {
  Comparison c;
  auto near = [](const Page& p, int x, int y) {
    for (int dy = -1; dy <= 1; ++dy)
      for (int dx = -1; dx <= 1; ++dx)
        if (p.ink(x + dx, y + dy)) return true;
    return false;
  };
  for (int y = 0; y < a.height; ++y)
    for (int x = 0; x < a.width; ++x) {
      const bool ia = a.ink(x, y), ib = b.ink(x, y);
      c.ink_a += ia;
      c.ink_b += ib;
      c.differ += ia != ib;
      if ((ia && !near(b, x, y)) || (ib && !near(a, x, y))) ++c.far;
    }
  return c;
}

class TextPages : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!have_gs()) GTEST_SKIP() << "ghostscript is not installed";
    if (access(kNimbusSans, R_OK) != 0) GTEST_SKIP() << "NimbusSans is not installed";
    testkit::spit(dir_ / "kinds.opt", "FONT 57 CONTOUR\nFONT 56 BITMAP\nFONT 54 DOWNLOAD\nFONT 53 RESIDENT\n");
  }
  // Writes SCENE as a type 2 document.
  std::string plot(const std::string& name, const std::string& scene, const std::string& options,
                   const std::vector<std::string>& env = {}) {
    testkit::spit(dir_ / (name + ".scn"), scene);
    const auto r = testkit::run_program({testkit::vokdev(), "hc", "plot", dir_ / (name + ".scn"), dir_ / (name + ".ps"),
                                         "--type", "2", "--options", options},
                                        dir_, env);
    EXPECT_EQ(r.code, 0) << r.err;
    return dir_ / (name + ".ps");
  }
  testkit::TempDir dir_;
};

TEST_F(TextPages, ALineInEachKindRendersAndTheNamedFontsGiveTheirText) {
  const std::string ps = plot("kinds",
                              "FNT 57\nTXT \"Contour line\" 2 0.25 0.25 0 0 0 i:1 1 9\n"
                              "FNT 56\nTXT \"Bitmap line\" 2 0.25 0.25 0 0 0 i:1 1 8\n"
                              "FNT 54\nTXT \"Download line\" 2 0.25 0.25 0 0 0 i:1 1 7\n"
                              "TXT \"Download again\" 2 0.25 0.25 0 0 0 i:1 1 6.5\n"
                              "FNT 53\nTXT \"Resident line\" 2 0.25 0.25 0 0 0 i:1 1 6\n",
                              dir_ / "kinds.opt");
  std::string error;
  const Page page = render(dir_, ps, 72, error);
  EXPECT_EQ(error, "");
  ASSERT_GT(page.width, 0);
  // Five lines of ink, one per text.
  EXPECT_EQ(ink_bands(page), 5);
  const auto text = testkit::run_program(
      {"/bin/sh", "-c", "gs -q -dNOPAUSE -dBATCH -dSAFER -sDEVICE=txtwrite -sOutputFile=- '" + ps + "'"}, dir_);
  ASSERT_EQ(text.code, 0);
  for (const char* s : {"Download line", "Download again", "Resident line"})
    EXPECT_NE(text.out.find(s), std::string::npos) << s << " in\n" << text.out;
  const std::string doc = testkit::slurp(ps);
  const std::regex definition("fontdic[0-9]+ definefont pop");
  EXPECT_EQ(std::distance(std::sregex_iterator(doc.begin(), doc.end(), definition), std::sregex_iterator()), 1);
}

TEST_F(TextPages, OutlinesDownloadedFontsAndBitmapsInkTheSamePixels) {
  // The same line in a Type 1 and a TrueType font as outlines, as a
  // downloaded font and as bitmaps, each on a page of its own at 300 dpi.
  // The outlines of kind 0 are hinted to the device grid at the text's
  // size; the downloaded font's are made at 1000 points and are not, which
  // accounts for what the pages differ in (a stem's edge, mostly).
  struct Case {
    int font;
    const char* size;
    double outline_part, far_part, bitmap_part;
  };
  for (const Case c :
       {Case{57, "0.6", 0.08, 0.005, 0.08}, Case{77, "0.6", 0.08, 0.005, 0.08}, Case{77, "0.2", 0.18, 0.005, 0.18}}) {
    const std::string f = std::to_string(c.font);
    SCOPED_TRACE("font " + f + " size " + c.size);
    if (access((c.font == 57 ? kNimbusSans : "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf"), R_OK) != 0) continue;
    testkit::spit(dir_ / "same.opt", "FONT " + f + " CONTOUR\n");
    testkit::spit(dir_ / "down.opt", "FONT " + f + " DOWNLOAD\n");
    testkit::spit(dir_ / "bits.opt", "FONT " + f + " BITMAP\n");
    const std::string scene =
        "FNT " + f + "\nTXT \"Sphinx of quartz, judge\" 2 " + c.size + " " + c.size + " 0 0 0 i:1 0.5 9\n";
    std::string e0, e1, e2;
    const Page contour = render(dir_, plot("contour", scene, dir_ / "same.opt"), 300, e0, true);
    const Page download = render(dir_, plot("download", scene, dir_ / "down.opt"), 300, e1, true);
    const Page bitmap = render(dir_, plot("bitmap", scene, dir_ / "bits.opt"), 300, e2, true);
    EXPECT_EQ(e0 + e1 + e2, "");
    ASSERT_GT(contour.width, 0);
    ASSERT_EQ(download.width, contour.width);
    ASSERT_EQ(bitmap.width, contour.width);
    const Comparison d = compare(contour, download);
    ASSERT_GT(d.ink_a, 2000);
    GTEST_LOG_(INFO) << "font " << f << " size " << c.size << ": downloaded " << d.differ << " of " << d.ink_a
                     << " differ, " << d.far << " farther than a pixel";
    EXPECT_LE(d.differ, d.ink_a * c.outline_part);
    EXPECT_LE(d.far, d.ink_a * c.far_part);
    const Comparison b = compare(contour, bitmap);
    GTEST_LOG_(INFO) << "font " << f << " size " << c.size << ": bitmaps " << b.differ << " of " << b.ink_a
                     << " differ, " << b.far << " farther than a pixel";
    EXPECT_LE(b.differ, b.ink_a * c.bitmap_part);
  }
}

TEST_F(TextPages, AMissingOrDamagedFontFileLeavesItsTextOutAndThePageDrawn) {
  testkit::spit(dir_ / "damaged.t1", std::string("%!PS-AdobeFont-1.0: Damaged\n") + std::string(300, '\x7f'));
  testkit::spit(dir_ / "fontindex", "POSTSCRIPT 57 \"" + (dir_ / "missing.t1") +
                                        "\"\nPS-NAME = Missing\n"
                                        "POSTSCRIPT 58 \"" +
                                        (dir_ / "damaged.t1") +
                                        "\"\nPS-NAME = Damaged\n"
                                        "POSTSCRIPT 53 \"" +
                                        kNimbusSans + "\"\nPS-NAME = NimbusSans-Regular\n");
  testkit::spit(dir_ / "bad.opt", "FONT 57 CONTOUR\nFONT 58 DOWNLOAD\nFONT 53 CONTOUR\n");
  const std::string ps = plot("bad",
                              "FNT 57\nTXT \"Not there\" 2 0.25 0.25 0 0 0 i:1 1 9\n"
                              "FNT 58\nTXT \"Damaged\" 2 0.25 0.25 0 0 0 i:1 1 8\n"
                              "FNT 53\nTXT \"Drawn\" 2 0.25 0.25 0 0 0 i:1 1 7\n"
                              "FCL i:1\nPLG 5 1 1 2 1 2 2 1 2 1 1\n",
                              dir_ / "bad.opt", {"VMFONTINDEX=" + (dir_ / "fontindex")});
  // The page is the one drawn without the two texts.
  const std::string good = plot("good",
                                "FNT 53\nTXT \"Drawn\" 2 0.25 0.25 0 0 0 i:1 1 7\n"
                                "FCL i:1\nPLG 5 1 1 2 1 2 2 1 2 1 1\n",
                                dir_ / "bad.opt", {"VMFONTINDEX=" + (dir_ / "fontindex")});
  std::string error, error_good;
  const Page page = render(dir_, ps, 72, error);
  const Page reference = render(dir_, good, 72, error_good);
  EXPECT_EQ(error, "");
  ASSERT_GT(page.width, 0);
  EXPECT_EQ(ink_bands(reference), 2);
  EXPECT_EQ(compare(page, reference).differ, 0);
}

}  // namespace
