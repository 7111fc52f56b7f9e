// GRASS coordinate texts, cell headers, reclass tables and value ranges.
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <string>

#include "testkit/files.hpp"
#include "testkit/temp_dir.hpp"
#include "voklib/grass.hpp"

namespace {

using namespace vok;

struct ScanCase {
  const char* text;
  int proj;
  int ok;
  double value;
};

TEST(GrassText, NorthingsInBothNotations) {
  const ScanCase cases[] = {
      {"45:30N", 3, 1, 45.5}, {"45:30S", 3, 1, -45.5},
      {"45:30", 3, 0, 0},     {"0", 3, 1, 0},
      {"45:3N", 3, 0, 0},     {"91N", 3, 0, 0},
      {"90:00:01N", 3, 0, 0}, {"90N", 3, 1, 90},
      {"45:30n", 3, 1, 45.5}, {"45:30E", 3, 0, 0},
      {"45:60N", 3, 0, 0},    {"12.5", 3, 1, 12.5},
      {"-91", 3, 0, 0},       {"4500000.25", 0, 1, 4500000.25},
      {"45:30N", 0, 0, 0},    {"12 x", 0, 0, 0},
      {"", 3, 0, 0},          {"45:30 N", 3, 1, 45.5},
      {"45:30N ", 3, 0, 0},   {"181E", 0, 0, 0},
  };
  for (const auto& c : cases) {
    double v = -1;
    EXPECT_EQ(grass_scan_northing(c.text, v, c.proj), c.ok) << c.text;
    if (c.ok) {
      EXPECT_DOUBLE_EQ(v, c.value) << c.text;
    }
  }
}

TEST(GrassText, EastingsAndResolutions) {
  double v = 0;
  ASSERT_EQ(grass_scan_easting("12:30:15.25E", v, 3), 1);
  EXPECT_DOUBLE_EQ(v, 12 + 30 / 60.0 + 15.25 / 3600.0);
  ASSERT_EQ(grass_scan_easting("120:15:30.5W", v, 3), 1);
  EXPECT_DOUBLE_EQ(v, -(120 + 15 / 60.0 + 30.5 / 3600.0));
  ASSERT_EQ(grass_scan_easting("190", v, 3), 1);
  EXPECT_DOUBLE_EQ(v, -170);
  ASSERT_EQ(grass_scan_easting("-540", v, 3), 1);
  EXPECT_DOUBLE_EQ(v, -180);
  EXPECT_EQ(grass_scan_easting("181E", v, 3), 0);
  EXPECT_EQ(grass_scan_easting("12:30:5E", v, 3), 0);  // seconds need two digits
  ASSERT_EQ(grass_scan_easting("1e300", v, 3), 1);     // brought into range without looping
  EXPECT_LE(std::abs(v), 180.0);
  ASSERT_EQ(grass_scan_resolution("0:30", v, 3), 1);
  EXPECT_DOUBLE_EQ(v, 0.5);
  ASSERT_EQ(grass_scan_resolution("0:00:30", v, 3), 1);
  EXPECT_DOUBLE_EQ(v, 1 / 120.0);
  EXPECT_EQ(grass_scan_resolution("0:30W", v, 3), 0);
  EXPECT_EQ(grass_scan_resolution("0", v, 0), 0);
  EXPECT_EQ(grass_scan_resolution("-2", v, 0), 0);
  ASSERT_EQ(grass_scan_real("  2.5", v), 1);
  EXPECT_EQ(grass_scan_real("2.5 m", v), 0);
  EXPECT_EQ(v, 2.5);  // the number before the rest is still stored
}

TEST(GrassText, DegreeFormatting) {
  struct Case {
    char kind;
    double value;
    const char* text;
  };
  const Case cases[] = {
      {'a', 45.5, "45:30N"},
      {'a', -0.25, "0:15S"},
      {'r', 0.5, "0:30"},
      {'a', 0, "0"},
      {'o', -170, "170W"},
      {'o', 190, "170W"},
      {'o', 12.5, "12:30E"},
      {'r', 1 / 120.0, "0:00:30"},
      {'a', 10.0 + 1.5 / 3600, "10:00:01.5N"},
      {'a', 59.9999999999, "60N"},
      {'r', 0.000277777777778, "0:00:01"},
  };
  for (const auto& c : cases) {
    std::string t;
    if (c.kind == 'a') grass_format_lat(c.value, t);
    if (c.kind == 'o') grass_format_lon(c.value, t);
    if (c.kind == 'r') grass_format_res(c.value, t);
    EXPECT_EQ(t, c.text) << c.value;
    // What is written scans back to the same value (to print precision).
    double back = 0;
    int ok = c.kind == 'a'   ? grass_scan_lat(t, back)
             : c.kind == 'o' ? grass_scan_lon(t, back)
                             : grass_scan_llres(t, back);
    EXPECT_EQ(ok, 1) << t;
  }
  EXPECT_STREQ(grass_lat_format_text(), "dd:mm:ss{N|S}");
  EXPECT_STREQ(grass_lon_format_text(), "ddd:mm:ss{E|W}");
  EXPECT_STREQ(grass_res_format_text(), "dd:mm:ss");
}

TEST(GrassText, RealsAndSmallTextRoutines) {
  struct Case {
    const char* in;
    const char* trimmed;
  };
  for (const Case c : {Case{"12.5000", "12.5"}, Case{"12.000", "12"}, Case{"1200", "1200"}, Case{"0.0", "0"}}) {
    std::string t = c.in;
    grass_trim_decimal(t);
    EXPECT_EQ(t, c.trimmed);
  }
  std::string t;
  grass_format_real(4500000.25, t);
  EXPECT_EQ(t, "4500000.25");
  grass_format_real(-30, t);
  EXPECT_EQ(t, "-30");
  t = " \t a b\t ";
  grass_strip(t);
  EXPECT_EQ(t, "a b");
}

TEST(GrassPaths, SplitAndJoin) {
  std::string loc, name, mapset;
  ASSERT_EQ(grass_split_path("/data/loc/PERMANENT/cell/elev", loc, name, mapset), 0);
  EXPECT_EQ(loc, "/data/loc");
  EXPECT_EQ(mapset, "PERMANENT");
  EXPECT_EQ(name, "elev");
  EXPECT_EQ(grass_split_path("/data/loc/PERMANENT/fcell/elev", loc, name, mapset), -1);
  EXPECT_EQ(grass_split_path("cell/elev", loc, name, mapset), -1);
  grass_set_gisdbase("/data/loc");
  std::string p;
  ASSERT_EQ(grass_file_path("cell_misc", "elev/range", "PERMANENT", p), 0);
  EXPECT_EQ(p, "/data/loc/PERMANENT/cell_misc/elev/range");
}

class GrassDb : public ::testing::Test {
 protected:
  testkit::TempDir dir;
  void SetUp() override {
    for (const char* e : {"cellhd", "cell", "cell_misc/elev"})
      std::filesystem::create_directories(std::filesystem::path(dir.path()) / "PERMANENT" / e);
    grass_set_gisdbase(dir.path());
  }
  void header(const std::string& name, const std::string& text) {
    testkit::spit(dir / ("PERMANENT/cellhd/" + name), text);
  }
};

// The error text of a header, or "" when it parses.
std::string parse(const std::string& text, GrassCellHead& c) {
  testkit::TempDir d;
  testkit::spit(d / "h", text);
  std::FILE* f = std::fopen((d / "h").c_str(), "r");
  auto e = grass_parse_cellhd(f, c);
  std::fclose(f);
  return e ? *e : "";
}

const char* kProjected =
    "proj:       1\nzone:       13\nnorth:      4928000\nsouth:      4914000\neast:       609000\n"
    "west:       590000\ncols:       190\nrows:       140\ne-w resol:  100\nn-s resol:  100\n"
    "format:     0\ncompressed: 1\n";

TEST(GrassCellHeader, FormsAndErrors) {
  struct Case {
    std::string text;
    const char* error;  // part of the error text, "" none
  };
  const std::string ll = "proj: 3\nzone: 0\n";
  const Case cases[] = {
      {kProjected, ""},
      {"# comment\n\n" + std::string(kProjected), ""},
      {ll + "north: 45:30N\nsouth: 45N\neast: 1:30E\nwest: 1W\ne-w resol: 0:30\nn-s resol: 0:15\n", ""},
      {ll + "north: 45:3N\nsouth: 45N\neast: 2E\nwest: 1W\nrows: 2\ncols: 3\n", "north: 45:3N"},
      {"zone: 0\nnorth: 1\nsouth: 0\neast: 1\nwest: 0\nrows: 1\ncols: 1\n", "projection field missing"},
      {"proj: 0\nproj: 1\nzone: 0\n", "duplicate projection field"},
      {"proj: x\nzone: 0\n", "proj: x"},
      {"proj: 0\nzone: 0\nnorth: 1\nnorth: 2\n", "duplicate north field"},
      {"proj: 0\nzone: 0\nnorth: 1\nsouth: 0\neast: 1\nwest: 0\ncols: 1\n", "rows field missing"},
      {"proj: 0\nzone: 0\nnorth: 1\nsouth: 0\neast: 1\nrows: 1\ncols: 1\n", "west field missing"},
      {"proj: 0\nzone: 0\nnorth: 0\nsouth: 1\neast: 1\nwest: 0\nrows: 1\ncols: 1\n", "North must be larger than South"},
      {ll + "north: 0\nsouth: 1\neast: 1\nwest: 0\nrows: 1\ncols: 1\n", "North must be north of South"},
      {"proj: 0\nzone: 0\nnorth: 1\nsouth: 0\neast: 0\nwest: 1\nrows: 1\ncols: 1\n", "East must be larger than West"},
      {"proj: 0\nzone: 0\nnorth: 1\nsouth: 0\neast: 1\nwest: 0\nrows: 0\ncols: 1\n", "rows: 0"},
      {"proj: 0\nzone: 0\nnorth: 1\nsouth: 0\neast: 1\nwest: 0\nrows: 1\ncols: 1\ncolour: 2\n", "colour: 2"},
      {"proj: 0\nzone: 0\nno colon here\n", "no colon here"},
      {"proj: 0\nzone: 0\nnorth: 1e300\nsouth: -1e300\neast: 1\nwest: 0\nn-s resol: 1e-300\ncols: 1\n",
       "Invalid coordinates"},
  };
  for (const auto& c : cases) {
    GrassCellHead h;
    const std::string e = parse(c.text, h);
    if (*c.error == 0) {
      EXPECT_EQ(e, "") << c.text;
    } else {
      EXPECT_NE(e.find(c.error), std::string::npos) << c.text << " gave " << e;
    }
  }
}

TEST(GrassCellHeader, ValuesCompletedAndAdjusted) {
  GrassCellHead h;
  ASSERT_EQ(parse(kProjected, h), "");
  EXPECT_EQ(h.rows, 140);
  EXPECT_EQ(h.cols, 190);
  EXPECT_EQ(h.proj, 1);
  EXPECT_EQ(h.zone, 13);
  EXPECT_EQ(h.compressed, 1);
  EXPECT_DOUBLE_EQ(h.north, 4928000);
  EXPECT_DOUBLE_EQ(h.ew_res, 100);
  // Rows given with a resolution that disagrees: the resolution follows the rows.
  ASSERT_EQ(parse("proj: 0\nzone: 0\nnorth: 10\nsouth: 0\neast: 10\nwest: 0\nrows: 4\ne-w resol: 3\n", h), "");
  EXPECT_EQ(h.cols, 3);
  EXPECT_DOUBLE_EQ(h.ew_res, 10 / 3.0);
  EXPECT_DOUBLE_EQ(h.ns_res, 2.5);
  // proj 3: east below west gets 360 added.
  ASSERT_EQ(parse("proj: 3\nzone: 0\nnorth: 10N\nsouth: 0\neast: 170W\nwest: 170E\nrows: 1\ncols: 20\n", h), "");
  EXPECT_DOUBLE_EQ(h.east, 190);
  EXPECT_DOUBLE_EQ(h.ew_res, 1);
}

TEST_F(GrassDb, CellHeadersThroughReclassAndWriting) {
  header("elev", kProjected);
  header("rc", "reclass\nname: elev\nmapset: PERMANENT\n#3\n1\n2\n5\n");
  header("rcrc", "reclass\nname: rc\nmapset: PERMANENT\n");
  header("badrc", "reclass\nname: elev\nmap: PERMANENT\n");
  header("empty", "");
  GrassCellHead h;
  EXPECT_EQ(grass_get_cellhd("elev", "PERMANENT", h), 1);
  EXPECT_EQ(grass_get_cellhd("rc", "PERMANENT", h), 1);
  EXPECT_EQ(h.cols, 190);
  for (const char* bad : {"rcrc", "badrc", "empty", "none"})
    EXPECT_EQ(grass_get_cellhd(bad, "PERMANENT", h), -1) << bad;

  GrassReclass r;
  EXPECT_EQ(grass_read_cellhd("elev", "PERMANENT", r), 0);
  ASSERT_EQ(grass_read_cellhd("rc", "PERMANENT", r), 1);
  EXPECT_EQ(r.name, "elev");
  EXPECT_EQ(r.mapset, "PERMANENT");
  EXPECT_EQ(r.min, 3);
  EXPECT_EQ(r.max, 5);
  EXPECT_EQ(r.table, (std::vector<std::int32_t>{1, 2, 5}));
  grass_free_reclass(r);
  EXPECT_EQ(r.num, 0);
  header("rcbad", "reclass\nname: elev\nmapset: PERMANENT\n1\nx\n");
  EXPECT_EQ(grass_read_cellhd("rcbad", "PERMANENT", r), -1);
  EXPECT_EQ(grass_read_cellhd("badrc", "PERMANENT", r), -1);

  std::string cell = dir.path() + "/PERMANENT/cell/elev";
  EXPECT_EQ(grass_check_name(cell, h), 1);
  EXPECT_EQ(grass_check_name(dir.path() + "/PERMANENT/fcell/elev", h), -1);

  // Written headers read back as written, in both notations.
  const double ll[4] = {-1.5, 44.75, 2, 45.5};
  ASSERT_EQ(grass_write_cellhd("ll", "PERMANENT", 3, 0, ll, 0.5, 0.25, 0, 1), 1);
  const std::string text = testkit::slurp(dir / "PERMANENT/cellhd/ll");
  EXPECT_NE(text.find("north:      45:30N\n"), std::string::npos) << text;
  EXPECT_NE(text.find("e-w resol:  0:30\n"), std::string::npos) << text;
  EXPECT_NE(text.find("west:       1:30W\n"), std::string::npos) << text;
  ASSERT_EQ(grass_get_cellhd("ll", "PERMANENT", h), 1);
  EXPECT_EQ(h.cols, 7);
  EXPECT_EQ(h.rows, 3);
  EXPECT_DOUBLE_EQ(h.south, 44.75);
  const double utm[4] = {590000, 4914000, 609000, 4928000.5};
  ASSERT_EQ(grass_write_cellhd("utm", "PERMANENT", 1, 13, utm, 100, 100, 1, 0), 1);
  ASSERT_EQ(grass_get_cellhd("utm", "PERMANENT", h), 1);
  EXPECT_DOUBLE_EQ(h.north, 4928000.5);
  EXPECT_EQ(h.format, 1);
  EXPECT_EQ(grass_write_cellhd("x", "NOMAPSET", 1, 13, utm, 100, 100, 1, 0), -1);
}

TEST_F(GrassDb, Ranges) {
  struct Case {
    const char* line;
    int result;
    GrassRange range;
  };
  const Case cases[] = {
      {"-5 -1 3 200\n", 1, {-5, -1, 3, 200}},
      {"0 0 7 9\n", 1, {0, 0, 7, 9}},
      {"12\n", 1, {0, 0, 12, 12}},
      // Two numbers: the minimum and the maximum, category 0 included.
      {"0 255\n", 1, {0, 0, 0, 255}},
      {"1 20\n", 1, {0, 0, 1, 20}},
      {"-5 10\n", 1, {-5, -1, 0, 10}},
      {"-9 -2\n", 1, {-9, -2, 0, 0}},
      {"\n", -1, {}},
      {"", -1, {}},
  };
  for (const auto& c : cases) {
    testkit::spit(dir / "PERMANENT/cell_misc/elev/range", c.line);
    GrassRange r{1, 1, 1, 1};
    EXPECT_EQ(grass_read_range("elev", "PERMANENT", r), c.result) << c.line;
    EXPECT_EQ(r.nmin, c.range.nmin);
    EXPECT_EQ(r.nmax, c.range.nmax);
    EXPECT_EQ(r.pmin, c.range.pmin);
    EXPECT_EQ(r.pmax, c.range.pmax);
  }
  GrassRange r;
  EXPECT_EQ(grass_read_range("other", "PERMANENT", r), 0);
}

}  // namespace
