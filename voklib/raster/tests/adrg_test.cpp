// ADRG support: file kinds, record walking, image, overview, legend and
// product geometry, tile index maps, packed degrees and zones.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "testkit/files.hpp"
#include "testkit/run_program.hpp"
#include "testkit/temp_dir.hpp"
#include "voklib/adrg.hpp"

namespace {

using namespace vok;

// One record: a leader, the directory stand-in and the field area `body`.
std::string record(const std::string& body, int base = 40) {
  // The length covers leader, padding and body: a 20-byte body at base 40 gives 00060. The format
  // fills exactly 24 characters, with the length in the first five and the base address at offset
  // 12.
  const int length = base + static_cast<int>(body.size());
  char leader[32];
  std::snprintf(leader, sizeof leader, "%05d3LE1 09%05d   3404", length % 100000, base % 100000);
  // Spaces fill the gap from 24 up to the base address, 16 of them at base 40. A base of 24 or
  // less gets none, so the body then starts right after the leader.
  return std::string(leader, 24) + std::string(static_cast<std::size_t>(base > 24 ? base - 24 : 0), ' ') + body;
}

// A text placed at `at` in a body of spaces at least `size` long.
void put(std::string& body, std::size_t at, const std::string& text) {
  // Growing first keeps replace inside the string; overwriting instead of inserting leaves the
  // later fixed positions where they are.
  if (body.size() < at + text.size()) body.resize(at + text.size(), ' ');
  body.replace(at, text.size(), text);
}

// Lays out one image's description at fixed offsets in the body, which must agree with those the
// reader uses. With tim set, the tile index map counts up from 1, so an entry read from the wrong
// place shows.
std::string image_record(const std::string& name, const char* zone, const char* arv, const char* brv, const char* lon,
                         const char* lat, int rows, int cols, bool tim) {
  std::string b(300, ' ');
  put(b, 10, name);
  put(b, 128, zone);
  put(b, 136, arv);
  put(b, 144, brv);
  put(b, 152, lon);
  put(b, 163, lat);
  char rc[8];
  std::snprintf(rc, sizeof rc, "%03d%03d", rows, cols);
  put(b, 262, rc);
  put(b, 297, tim ? "Y" : "N");
  if (tim)
    for (int i = 0; i < rows * cols; ++i) {
      char e[8];
      std::snprintf(e, sizeof e, "%5d", i + 1);
      // Entries are five characters wide and start at 345, beyond the initial 300 spaces, so put
      // lengthens the body: a 2 x 3 map ends at 345 + 30 = 375.
      put(b, 345 + 5 * static_cast<std::size_t>(i), e);
    }
  return record(b);
}

// Two digits at offset 10 tell how many image records there are. The image tests put this record
// second and the image records from the fourth on.
std::string count_record(int n) {
  std::string b(20, ' ');
  char c[4];
  std::snprintf(c, sizeof c, "%02d", n);
  put(b, 10, c);
  return record(b);
}

TEST(Adrg, KindsAndSmallRoutines) {
  struct Case {
    const char* name;
    int kind;
  };
  for (const Case c : {Case{"D/ABCDEF01.IMG", 2}, Case{"D/abcdef01.img", 2}, Case{"D/ABCDEF01.CPH", 1},
                       Case{"D/ABCDEF01.OVR", 3}, Case{"D/ABCDEF01.L01", 4}, Case{"D/ABCDEF01.l12", 4},
                       Case{"D/ABCDEF01.TIF", -1}, Case{"", -1}, Case{"IMG", -1}})
    EXPECT_EQ(adrg_file_kind(c.name), c.kind) << c.name;
  double v = 1203015.0;  // 120 degrees 30 minutes 15 seconds
  // DMSRAD overwrites its argument: v goes in as packed degrees, minutes and seconds and comes out
  // in radians.
  DMSRAD(v);
  EXPECT_NEAR(v, (120 + 30 / 60.0 + 15 / 3600.0) * 0.017453292519943, 1e-15);
  double d = 0;
  // The text packs a sign, three digits of degrees, two of minutes and then seconds, so 010 30
  // 00.00 is 10.5, and the sign applies to the whole sum.
  adrg_parse_degrees("-0103000.00", d);
  EXPECT_NEAR(d, -10.5, 1e-12);
  adrg_parse_degrees("+0500000.00", d);
  EXPECT_NEAR(d, 50, 1e-12);
  struct Zone {
    int zone;
    double latitude;
    int not_polar;
  };
  // Zone 10 mirrors zone 1 and zone 18 mirrors zone 9 at the negated latitude. Zones 9 and 18 are
  // the polar ones, at pi / 2 radians from the equator.
  for (const Zone z : {Zone{1, 0.40051672069074346, 1}, Zone{9, 1.5707963267948701, 0},
                       Zone{10, -0.40051672069074346, 1}, Zone{18, -1.5707963267948701, 0}, Zone{0, 0, 1}}) {
    // The zone is shared state: adrg_zone_latitude takes no zone argument and answers for the one
    // set here.
    adrg_set_zone(z.zone);
    double lat = -1;
    int np = -1;
    adrg_zone_latitude(lat, np);
    EXPECT_EQ(lat, z.latitude);
    EXPECT_EQ(np, z.not_polar);
  }
  auto t = text_copy_n("abcdef", 3);
  ASSERT_TRUE(t);
  EXPECT_STREQ(reinterpret_cast<const char*>(t.get()), "abc");
}

// Gives each test a directory of its own. The folder name matters, because the source file in the
// legend test is named after it, DISKNAME.SOU.
class AdrgFiles : public ::testing::Test {
 protected:
  testkit::TempDir dir;
  std::string d() const { return dir.path() + "/DISKNAME"; }
  void SetUp() override { std::filesystem::create_directories(d()); }
  // Records are joined with nothing between them, so a reader has to find the next one through the
  // length in the leader.
  void gen(const std::string& file, const std::vector<std::string>& records) {
    std::string all;
    for (const auto& r : records) all += r;
    testkit::spit(d() + "/" + file, all);
  }
};

TEST_F(AdrgFiles, ImageRecordsAndTheirTileIndexMaps) {
  // ABCDEF02 comes first with another size, zone and scale, so a lookup that stopped at the first
  // image record would fail the checks below.
  gen("ABCDEF01.gen",
      {record("first"), count_record(2), record("third"),
       image_record("ABCDEF02", "03", "00500000", "00400000", "+0100000.00", "+500000.00", 1, 1, true),
       image_record("ABCDEF01", "02", "01000000", "00800000", "+0100000.00", "+500000.00", 2, 3, true)});
  AdrgGeometry g;
  ASSERT_EQ(adrg_image_geometry(d() + "/ABCDEF01.IMG", g), 1);
  EXPECT_EQ(g.tile_rows, 2);
  EXPECT_EQ(g.tile_columns, 3);
  EXPECT_EQ(g.has_tim, 1);
  EXPECT_EQ(adrg_zone(), 2);
  // Positions are in seconds of arc: 10 degrees is 36000 and 50 degrees is 180000.
  EXPECT_DOUBLE_EQ(g.x0, 36000);
  EXPECT_DOUBLE_EQ(g.y0, 180000);
  // The far corner is the last pixel, not its outer edge. Three tiles of 128 make 384 columns, so
  // 383 steps of 1296000 / 1000000 = 1.296 seconds lead to 36496.368; the rows take 255 steps of
  // 1.62 seconds.
  EXPECT_DOUBLE_EQ(g.x1, 36000 + 383 * 1296000.0 / 1000000);
  EXPECT_DOUBLE_EQ(g.y1, 180000 - 255 * 1296000.0 / 800000);
  std::vector<std::int16_t> tim(6);
  ASSERT_EQ(adrg_read_tim(d() + "/ABCDEF01.IMG", tim, 2, 3), 1);
  EXPECT_EQ(tim, (std::vector<std::int16_t>{1, 2, 3, 4, 5, 6}));
  // Five slots cannot hold the 2 x 3 entries, so the call has to refuse them instead of writing
  // past the end.
  std::vector<std::int16_t> small(5);
  EXPECT_EQ(adrg_read_tim(d() + "/ABCDEF01.IMG", small, 2, 3), -1);
  // A name no record carries takes the last record's values.
  ASSERT_EQ(adrg_image_geometry(d() + "/ABCDEF09.IMG", g), 1);
  EXPECT_EQ(g.tile_columns, 3);
  // The upper-case general information file serves when the lower-case one is absent.
  std::filesystem::rename(d() + "/ABCDEF01.gen", d() + "/ABCDEF01.GEN");
  ASSERT_EQ(adrg_image_geometry(d() + "/ABCDEF01.IMG", g), 1);
  EXPECT_EQ(g.tile_rows, 2);
  // No general information file exists for this stem in either case, so there is no last record to
  // fall back on.
  EXPECT_EQ(adrg_image_geometry(d() + "/XXXXXX01.IMG", g), -1);
}

TEST_F(AdrgFiles, OverviewPolarAndAcrossTheDateLine) {
  std::string ov(120, ' ');
  put(ov, 10, "ABCDEF01");
  put(ov, 20, "00500000");
  put(ov, 28, "00400000");
  put(ov, 36, "+1790000.00");
  put(ov, 47, "+850000.00");
  put(ov, 82, "001002");
  put(ov, 117, "N");
  // The overview is described by the third record, and no count record is needed before it.
  gen("ABCDEF01.GEN", {record("a"), record("b"), record(ov)});
  AdrgGeometry g;
  ASSERT_EQ(adrg_image_geometry(d() + "/ABCDEF01.OVR", g), 1);
  // No zone text is put in this record, yet the zone becomes 9, the northern polar one, and that
  // selects the projected coordinates checked next.
  EXPECT_EQ(adrg_zone(), 9);
  // k is 40038400 / 360, the length of one degree, and the factor 5 below is the distance from the
  // pole, 90 - 85. Polar positions are therefore lengths measured from the pole at (0, 0), not
  // seconds of arc.
  const double k = 111217.77777777778, r = 0.017453292519943;
  EXPECT_DOUBLE_EQ(g.x0, k * 5 * std::sin(r * 179));
  EXPECT_DOUBLE_EQ(g.y0, -k * 5 * std::cos(r * 179));
  // Both axes divide by the second pixel count, 400000, so a pixel measures 100.096 each way. One
  // row and two columns of tiles give 127 and 255 steps.
  EXPECT_DOUBLE_EQ(g.x1, g.x0 + 255 * 40038400.0 / 400000);
  EXPECT_DOUBLE_EQ(g.y1, g.y0 - 127 * 40038400.0 / 400000);
  // Overviews have to match by name; the fallback to the last record that images get does not
  // apply.
  EXPECT_EQ(adrg_image_geometry(d() + "/ABCDEF02.OVR", g), -1);  // no match

  // An image west of 180 degrees whose tiles run east past it.
  gen("ABCDEF01.GEN",
      {record("a"), count_record(1), record("c"),
       image_record("ABCDEF01", "01", "00360000", "00360000", "+1795900.00", "-100000.00", 1, 2, false)});
  ASSERT_EQ(adrg_image_geometry(d() + "/ABCDEF01.IMG", g), 1);
  EXPECT_DOUBLE_EQ(g.x0, 3600 * (179 + 59 / 60.0));
  // The far side is not wrapped to a western longitude: 647940 + 255 * 3.6 = 648858, just past
  // 648000, so x1 stays greater than x0.
  EXPECT_GT(g.x1, 180 * 3600.0);
  EXPECT_DOUBLE_EQ(g.y0, -36000);
}

TEST_F(AdrgFiles, ImagePropertiesAcrossTheDateLine) {
  gen("ABCDEF01.GEN",
      {record("a"), count_record(1), record("c"),
       image_record("ABCDEF01", "01", "00360000", "00360000", "+1795900.00", "-100000.00", 1, 2, false)});
  const std::string name = d() + "/ABCDEF01.IMG";
  double t[6];
  ASSERT_EQ(img_transform(13, name.c_str(), t), 1);
  // 360000 pixels to the full circle: 3.6 seconds of arc a pixel.
  EXPECT_NEAR(t[0], 3.6, 1e-12);
  // The y step is negative because rows run south from the origin, which is held in t[4] and t[5].
  EXPECT_NEAR(t[3], -3.6, 1e-12);
  EXPECT_EQ(t[1], 0);
  EXPECT_EQ(t[2], 0);
  EXPECT_DOUBLE_EQ(t[4], 3600 * (179 + 59 / 60.0));
  EXPECT_DOUBLE_EQ(t[5], -36000);
  int rows = 0, columns = 0, bands = 0, depth = 0;
  ASSERT_EQ(img_size(13, name.c_str(), rows, columns), 1);
  // Sizes are whole tiles of 128 pixels, so 1 x 2 tiles give 128 rows and 256 columns.
  EXPECT_EQ(rows, 128);
  EXPECT_EQ(columns, 256);
  ASSERT_EQ(img_bands(13, name.c_str(), bands), 1);
  EXPECT_EQ(bands, 3);
  ASSERT_EQ(img_depth(13, name.c_str(), depth), 1);
  EXPECT_EQ(depth, 8);
  std::string method;
  EXPECT_EQ(img_compression(13, name.c_str(), method), 0);
  EXPECT_EQ(img_has_colormap(13, name.c_str()), 0);
  double box[4];
  ASSERT_EQ(imgboxC(13, name.c_str(), box), 1);
  // The box reaches the outer pixel edges, 256 * 3.6 = 921.6 seconds, one pixel more than the 918
  // between x0 and x1 in the geometry.
  EXPECT_NEAR(box[2] - box[0], 256 * 3.6, 1e-9);
  EXPECT_GT(box[2], 180 * 3600.0);
}

TEST_F(AdrgFiles, ProductsAndLegends) {
  std::string fourth(740, ' ');
  // Tile rows and columns of the product, three digits each, are read from the fourth record of
  // transh01.thf.
  put(fourth, 726, "004005");
  gen("transh01.thf", {record("1"), record("2"), record("3"), record(fourth)});
  AdrgGeometry g;
  ASSERT_EQ(adrg_image_geometry(d() + "/ABCDEF01.CPH", g), 1);
  EXPECT_EQ(g.tile_rows, 4);
  EXPECT_EQ(g.tile_columns, 5);
  EXPECT_EQ(g.has_tim, 0);
  // -999999 marks a coordinate that this kind of file does not supply.
  EXPECT_EQ(g.x0, -999999.0);
  EXPECT_EQ(g.y1, -999999.0);
  std::vector<std::int16_t> tim(20);
  // The buffer has room for all 4 x 5 entries, so the failure comes from the product having no
  // tile index map.
  EXPECT_EQ(adrg_read_tim(d() + "/ABCDEF01.CPH", tim, 4, 5), -1);

  std::string second(440, ' ');
  put(second, 10, "0201");
  put(second, 402, "+0100000.00+500000.00+0110000.00+500000.00+0100000.00+500000.00");
  // Legend records use their own offsets, with the size at 40 ahead of the name at 63. Map entries
  // are 42, which differs from the zeros the result buffer starts with.
  auto legend = [](const char* name, int rows, int cols, bool with_tim) {
    std::string b(130, ' ');
    char rc[8];
    std::snprintf(rc, sizeof rc, "%03d%03d", rows, cols);
    put(b, 40, rc);
    put(b, 63, name);
    put(b, 75, with_tim ? "Y" : "N");
    for (int i = 0; with_tim && i < rows * cols; ++i) put(b, 123 + 5 * static_cast<std::size_t>(i), "   42");
    return record(b);
  };
  gen("DISKNAME.SOU",
      {record("1"), record(second), legend("ABCDEF01.L01", 1, 1, false), legend("ABCDEF01.L02", 1, 2, true)});
  ASSERT_EQ(adrg_image_geometry(d() + "/ABCDEF01.L02", g), 1);
  EXPECT_EQ(g.tile_columns, 2);
  EXPECT_EQ(g.has_tim, 1);
  EXPECT_EQ(g.x1, -999999.0);
  std::vector<std::int16_t> two(2);
  // The lower-case path has to find the record named ABCDEF01.L02, so names are matched without
  // regard to case.
  ASSERT_EQ(adrg_read_tim(d() + "/abcdef01.l02", two, 1, 2), 1);
  EXPECT_EQ(two, (std::vector<std::int16_t>{42, 42}));
  EXPECT_EQ(adrg_image_geometry("L.L01", g), -1);  // too short for a source file
}

TEST_F(AdrgFiles, DamagedRecordsFail) {
  // The body is 375 characters, which makes a record of 415. The half kept in the third case is
  // 207 characters and ends inside the latitude field, while the leader still announces 415.
  const std::string good =
      image_record("ABCDEF01", "02", "01000000", "00800000", "+0100000.00", "+500000.00", 2, 3, true);
  const std::vector<std::vector<std::string>> cases = {
      {},                                                                            // empty file
      {record("a")},                                                                 // ends after one record
      {record("a"), count_record(1), record("c"), good.substr(0, good.size() / 2)},  // cut record
      {"x0100", count_record(1)},                                                    // leader cut
      {std::string("abcde") + std::string(19, ' ') + "rest"},                        // length not digits
      {record("a", 2)},                                                              // base address inside the leader
      {record(std::string(30, 'x'), 99990)},                                         // record longer than the file
      {record("a"), count_record(1), record("c"), record("short")},                  // record ends before its fields
  };
  for (const auto& c : cases) {
    gen("ABCDEF01.GEN", c);
    AdrgGeometry g;
    EXPECT_EQ(adrg_image_geometry(d() + "/ABCDEF01.IMG", g), -1) << c.size();
  }
}

// gdal_translate writes a distribution rectangle whose extent we read back.
TEST(AdrgOracle, ExtentOfAWrittenImage) {
  testkit::TempDir t;
  // Missing tools skip the test, but once both are present a failing conversion fails it.
  if (testkit::run_shell("command -v gdal_translate >/dev/null && command -v gdal_create >/dev/null").code != 0)
    GTEST_SKIP() << "gdal_translate is not installed";
  const std::string cmd = "cd " + t.path() +
                          " && gdal_create -q -of GTiff -outsize 300 200 -bands 3 -ot Byte -a_srs EPSG:4326"
                          " -a_ullr 10 50 10.5 49.7 src.tif && gdal_translate -q -of ADRG src.tif ABCDEF01.GEN";
  ASSERT_EQ(testkit::run_shell(cmd).code, 0);
  AdrgGeometry g;
  ASSERT_EQ(adrg_image_geometry(t / "ABCDEF01.IMG", g), 1);
  // Partly filled tiles count as whole ones: 300 / 128 is 2.34, so 3 columns, and 200 / 128 is
  // 1.56, so 2 rows.
  EXPECT_EQ(g.tile_columns, 3);
  EXPECT_EQ(g.tile_rows, 2);
  // GDAL: origin (10, 50), 384 x 256 pixels of 0.0016667 x 0.0015 degrees;
  // the far corner here is the last pixel's, within a cell of GDAL's.
  const double dx = 0.5 / 300 * 3600, dy = 0.3 / 200 * 3600;
  EXPECT_NEAR(g.x0, 36000, 1e-6);
  EXPECT_NEAR(g.y0, 180000, 1e-6);
  // 10.64 is 10 + 384 * 0.5 / 300, the outer edge. The last pixel starts about one step before it,
  // and the tolerances allow for that: dx is 6 seconds and dy 5.4.
  EXPECT_NEAR(g.x1, 10.64 * 3600, dx);
  EXPECT_NEAR(g.y1, 49.616 * 3600, dy);
}

}  // namespace
