// The metafile driver through the update-driver switch: the placeable
// header, the enhanced header's frame, the records of polygons, tiles, dots
// and bitmap lines (read by a small parser of the record layouts), and the
// outside readers wmf2svg and emf2svg-conv on a drawn page.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "testkit/files.hpp"
#include "testkit/run_program.hpp"
#include "testkit/temp_dir.hpp"
#include "vmbase/msg.hpp"
#include "voklib/page_state.hpp"
#include "vplib/hardcopy/devopt.hpp"
#include "vplib/hardcopy/metafile.hpp"
#include "vplib/hardcopy/wmf_driver.hpp"
#include "vplib/oftext/oftext.hpp"
#include "vplib/symbols/colour.hpp"

namespace {

using Bytes = std::vector<unsigned char>;

unsigned u16(const Bytes& b, std::size_t at) { return b[at] | (b[at + 1] << 8); }
std::uint32_t u32(const Bytes& b, std::size_t at) {
  return u16(b, at) | (static_cast<std::uint32_t>(u16(b, at + 2)) << 16);
}
int i16(const Bytes& b, std::size_t at) { return static_cast<std::int16_t>(u16(b, at)); }

struct Record {
  unsigned function;
  std::vector<int> words;  // the parameters as signed 16-bit words
};

// The records of a Windows metafile after its placeable header.
std::vector<Record> records(const Bytes& f) {
  std::vector<Record> out;
  std::size_t at = 22 + 18;
  while (at + 6 <= f.size()) {
    const std::uint32_t size = u32(f, at);
    Record r{u16(f, at + 4), {}};
    for (std::size_t k = 6; k < 2 * static_cast<std::size_t>(size) && at + k + 1 < f.size(); k += 2)
      r.words.push_back(i16(f, at + k));
    out.push_back(r);
    if (r.function == 0 || size < 3) break;
    at += 2 * static_cast<std::size_t>(size);
  }
  return out;
}

int count(const std::vector<Record>& r, unsigned function) {
  int n = 0;
  for (const Record& x : r) n += x.function == function;
  return n;
}

vp::Colour cmyk(float c, float m, float y, float k) {
  vp::Colour w{};
  int st = 0;
  vp::CMYKCLR(c, m, y, k, 100, w, st);
  return w;
}

class WmfDriver : public ::testing::Test {
 protected:
  void SetUp() override {
    vp::opt_clear();
    // The page is the one below, not a map composition's that an earlier
    // test of the process installed.
    vok::set_valpge(nullptr);
    vok::pgecmn = vok::PageState{};
    vok::pgecmn.values[3] = 1;
    vok::pgecmn.values[8] = 0;
    vok::pgecmn.values[9] = 0;
    vok::pgecmn.values[10] = 8.5;
    vok::pgecmn.values[11] = 11;
    vm::MESOFF(2);
  }
  void TearDown() override { vm::MESON(); }
  void options(const std::string& text) {
    testkit::spit(dir_ / "o.opt", text);
    ASSERT_EQ(vp::opt_read_file((dir_ / "o.opt").c_str()), 0);
  }
  // Opens TYPE on NAME, draws, ends.
  template <class Draw>
  std::string page(int type, const std::string& name, Draw draw) {
    const std::string out = dir_ / name;
    int status = 0;
    vp::UPDOPN(type, vm::CFStr(out), status);
    EXPECT_EQ(status, 0);
    vp::DeviceValues v{};
    vp::UPDBGN(v);
    draw();
    vp::UPDEND();
    return out;
  }
  static void scene() {
    vp::UPDLCL(cmyk(100, 0, 0, 0));
    const std::int32_t line[] = {500, 500, 1500, 2500, 2500, 500};
    vp::UPDLIN(3, line);
    const std::int32_t line2[] = {100, 100, 4000, 5000};
    vp::UPDLIN(2, line2);
    vp::UPDFCL(cmyk(0, 100, 100, 0));
    const std::int32_t open[] = {1000, 3000, 2000, 3000, 1500, 4000};
    vp::UPDPLG(3, open);
    vp::UPDDOT(3000, 3000, 1, cmyk(0, 0, 0, 100));
    vp::UPDDOT(3200, 3000, 6, cmyk(0, 0, 0, 100));
    std::vector<std::uint32_t> px(4 * 4, 0x80808000u);
    vp::UPDIMG(3000, 1000, 400, 400, 4, 4, px);
  }
  testkit::TempDir dir_;
};

TEST_F(WmfDriver, PlaceableHeaderAndResolution) {
  for (const auto& [opt, res] :
       std::vector<std::pair<std::string, int>>{{"", 500}, {"RESOLUTION 1200\n", 500}, {"RESOLUTION 250\n", 250}}) {
    vp::opt_clear();
    if (!opt.empty()) options(opt);
    const Bytes f = testkit::read_bytes(page(7, "h.wmf", [] {}));
    ASSERT_GE(f.size(), 40u);
    EXPECT_EQ(u32(f, 0), 0x9AC6CDD7u);
    EXPECT_EQ(u16(f, 10), static_cast<unsigned>(res * 17 / 2)) << "8.5 inches, scaled before truncating";
    EXPECT_EQ(u16(f, 12), static_cast<unsigned>(res * 11));
    EXPECT_EQ(u16(f, 14), static_cast<unsigned>(res));
    unsigned sum = 0;
    for (std::size_t k = 0; k < 20; k += 2) sum ^= u16(f, k);
    EXPECT_EQ(u16(f, 20), sum);
    EXPECT_EQ(u16(f, 22), 1u) << "the metafile header follows";
  }
}

TEST_F(WmfDriver, EnhancedFrameKeepsItsResolution) {
  for (const auto& [opt, frame_w] :
       std::vector<std::pair<std::string, int>>{{"", 21590}, {"RESOLUTION 1200\n", 21590}}) {
    vp::opt_clear();
    if (!opt.empty()) options(opt);
    const Bytes f = testkit::read_bytes(page(8, "e.emf", [] { scene(); }));
    ASSERT_GE(f.size(), 108u);
    EXPECT_EQ(u32(f, 0), 1u);
    EXPECT_EQ(u32(f, 40), 0x464D4520u);
    EXPECT_EQ(static_cast<int>(u32(f, 24 + 8)), frame_w);
    EXPECT_EQ(static_cast<int>(u32(f, 24 + 12)), 27940);
    EXPECT_EQ(u32(f, 48), f.size()) << "the byte count";
  }
  if (testkit::run_shell("command -v emf2svg-conv").code != 0) GTEST_SKIP() << "emf2svg-conv is not installed";
  const testkit::Outcome r =
      testkit::run_shell("emf2svg-conv -i '" + (dir_ / "e.emf") + "' -o '" + (dir_ / "e.svg") + "' 2>&1");
  EXPECT_EQ(r.code, 0) << r.out;
  const std::string svg = testkit::slurp(dir_ / "e.svg");
  EXPECT_NE(svg.find("<svg"), std::string::npos);
}

TEST_F(WmfDriver, RecordsOfPolygonsTilesDotsAndBitmapLines) {
  const Bytes f = testkit::read_bytes(page(7, "r.wmf", [] {
    scene();
    // The same tile twice: one pattern brush.
    const std::uint8_t bits[16] = {0xC0, 0, 0, 0, 0xC0, 0, 0, 0, 0x30, 0, 0, 0, 0x30, 0, 0, 0};
    vp::UPDTLD(1, 4, 4, bits);
    for (int k = 0; k < 2; ++k) vp::UPDSTL(1, 4, 4, cmyk(0, 0, 0, 100), cmyk(0, 0, 100, 0));
    const std::int32_t square[] = {0, 0, 400, 0, 400, 400, 0, 400};
    vp::UPDPLG(4, square);
    // A bitmap row of all bits set: one line.
    const std::uint8_t row[4] = {0xFF, 0xFF, 0xFF, 0xFF};
    vp::WMFPFL(row, 2, 1, cmyk(0, 0, 0, 100), 100, 200);
  }));
  const auto r = records(f);
  ASSERT_FALSE(r.empty());
  EXPECT_EQ(r.back().function, 0u) << "ends with EOF";
  // Polygons: the open triangle closed with a fourth point.
  std::vector<Record> polygons;
  for (const Record& x : r)
    if (x.function == 0x0324) polygons.push_back(x);
  ASSERT_EQ(polygons.size(), 2u);
  EXPECT_EQ(polygons[0].words[0], 4);
  EXPECT_EQ(polygons[0].words[1], polygons[0].words[7]);
  EXPECT_EQ(polygons[0].words[2], 5500 - 3000) << "y flipped";
  EXPECT_EQ(count(r, 0x0142), 1) << "one pattern brush for two requests";
  EXPECT_EQ(count(r, 0x041F), 1) << "a dot of 1 is a pixel";
  std::vector<int> ellipse;
  for (const Record& x : r)
    if (x.function == 0x0418) ellipse = x.words;
  ASSERT_EQ(ellipse.size(), 4u);
  EXPECT_EQ(ellipse[1] - ellipse[3], 6) << "a dot of 6 in a 6 x 6 square";
  EXPECT_EQ(ellipse[0] - ellipse[2], 6);
  EXPECT_EQ(count(r, 0x0214), 1);
  EXPECT_EQ(count(r, 0x0213), 1);
  EXPECT_EQ(count(r, 0x0325), 2);
  EXPECT_EQ(count(r, 0x0F43), 1);
}

TEST_F(WmfDriver, Wmf2svgReadsTheDrawing) {
  if (testkit::run_shell("command -v wmf2svg").code != 0) GTEST_SKIP() << "wmf2svg (libwmf-bin) is not installed";
  const std::string wmf = page(7, "s.wmf", [] { scene(); });
  const testkit::Outcome r = testkit::run_shell("wmf2svg --inline '" + wmf + "' 2>&1");
  ASSERT_EQ(r.code, 0) << r.out;
  auto n = [&](const std::string& tag) {
    int k = 0;
    for (std::size_t at = r.out.find(tag); at != std::string::npos; at = r.out.find(tag, at + 1)) ++k;
    return k;
  };
  EXPECT_EQ(n("<polyline"), 2) << r.out.substr(0, 2000);
  EXPECT_EQ(n("<polygon"), 1);
  EXPECT_EQ(n("<image"), 1) << r.out.substr(0, 3000);
}

// Outline text in a metafile: the engine's character polygons go through
// the switch as filled areas, its character bitmaps (bitmap text and halos)
// come back through WMFPFL as runs of lines in their colour, and only while
// the metafile is open.
TEST_F(WmfDriver, OutlineTextPolygonsAndCharacterBitmaps) {
  if (access("/usr/share/fonts/type1/urw-base35/NimbusSans-Regular.t1", R_OK) != 0)
    GTEST_SKIP() << "NimbusSans is not installed";
  const vp::Colour black = cmyk(0, 0, 0, 100), white = cmyk(0, 0, 0, 0);
  const std::int32_t hi[] = {'H', 'i'};
  int expected_polygons = 0, driver_inside = -1;
  const Bytes f = testkit::read_bytes(page(7, "t.wmf", [&] {
    driver_inside = vp::of_background().driver;
    int status = 0;
    vp::OFFNTS(57, status);
    ASSERT_EQ(status, 0);
    vp::GlyphPolygon polys[vp::kOfMaxLoops];
    for (std::int32_t c : hi) {
      int n = 0;
      ASSERT_EQ(vp::of_char_loops(0, static_cast<std::uint32_t>(c), 0, 0, n, polys), 0);
      expected_polygons += n;
    }
    vp::UPDFCL(black);
    vp::OFWMTX(hi, 2, 2, 200, 200, 0, 0, 0, 1000, 4000, status);
    EXPECT_EQ(status, 0);
    // Bitmap text: one run of lines per set run of a row, in red.
    vp::OFBMPS(hi, 2, 2, 200, 200, 0, 0, 0, cmyk(0, 100, 100, 0), 1000, 3000, 2, status);
    // A halo of the background colour behind a string at (2, 2) inches.
    vp::OFSSTA(1, 0.01f, 0, 0, white, black, 100, 0, 0);
    vp::OFOUTL(hi, 2, 0, 0, 0, 0, 0, 0, 2.0f, 2.0f);
    vp::OFSSTA(0, 0, 0, 0, white, black, 100, 0, 0);
  }));
  EXPECT_EQ(driver_inside, 2) << "bitmaps go to the metafile driver while it draws";
  EXPECT_EQ(vp::of_background().driver, 0) << "and to no driver after the end";
  const auto r = records(f);
  std::vector<Record> polygons;
  for (const Record& x : r)
    if (x.function == 0x0324) polygons.push_back(x);
  ASSERT_GT(expected_polygons, 0);
  ASSERT_EQ(static_cast<int>(polygons.size()), expected_polygons);
  for (const Record& p : polygons)
    for (std::size_t k = 2; k < p.words.size(); k += 2) {
      EXPECT_GT(p.words[k], 5500 - 4000 - 200) << "y flipped: above the base line of 4000";
      EXPECT_LE(p.words[k], 5500 - 4000 + 60);
    }
  const int moves = count(r, 0x0214), lines = count(r, 0x0213);
  EXPECT_GT(moves, 40) << "two characters' rows, twice";
  EXPECT_EQ(moves, lines);
  // Rows go downwards from H - y: each run lies on the band of its text,
  // the bitmap text at 3000 or the halo at 1000 (its rows grown by 5).
  for (const Record& x : r) {
    if (x.function != 0x0214) continue;
    const int y = x.words[0];
    const bool bitmap_text = y >= 5500 - 3000 - 200 && y <= 5500 - 3000 + 60;
    const bool halo = y >= 5500 - 1000 - 200 - 10 && y <= 5500 - 1000 + 60;
    EXPECT_TRUE(bitmap_text || halo) << y;
  }
  // A pen in the bitmap colour and one back in the line colour, each time.
  EXPECT_GE(count(r, 0x02FA), 1 + 4);
  if (testkit::run_shell("command -v wmf2svg").code != 0) GTEST_SKIP() << "wmf2svg (libwmf-bin) is not installed";
  const testkit::Outcome svg = testkit::run_shell("wmf2svg --inline '" + (dir_ / "t.wmf") + "' 2>&1");
  ASSERT_EQ(svg.code, 0) << svg.out;
  int n = 0;
  for (std::size_t at = svg.out.find("<polygon"); at != std::string::npos; at = svg.out.find("<polygon", at + 1)) ++n;
  EXPECT_EQ(n, expected_polygons);
}

}  // namespace
