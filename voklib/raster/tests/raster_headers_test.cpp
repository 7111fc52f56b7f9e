// Image headers and side files: binary headers of Sun raster, RLC and
// ERDAS files, the keyword header with its colour map and statistics
// files, the ERDAS trailer and statistics files, and world files with the
// transform table.
#include <gtest/gtest.h>

#include <cmath>
#include <tuple>
#include <cstring>
#include <string>
#include <vector>

#include "testkit/files.hpp"
#include "testkit/temp_dir.hpp"
#include "voklib/imginf.hpp"

namespace {

using Bytes = std::vector<unsigned char>;

void put_be32(Bytes& b, std::size_t at, std::uint32_t v) {
  for (int i = 0; i < 4; ++i) b[at + static_cast<std::size_t>(i)] = static_cast<unsigned char>(v >> (24 - 8 * i));
}
void put_le32(Bytes& b, std::size_t at, std::uint32_t v) {
  for (int i = 0; i < 4; ++i) b[at + static_cast<std::size_t>(i)] = static_cast<unsigned char>(v >> (8 * i));
}
std::uint32_t bits_of(float f) {
  std::uint32_t u;
  std::memcpy(&u, &f, 4);
  return u;
}

TEST(BinaryHeaders, SunRlcAndErdas) {
  testkit::TempDir dir("hdr-");
  Bytes sun(40, 0);
  const std::uint32_t words[8] = {0x59A66A95u, 640, 480, 8, 307200, 1, 1, 768};
  for (int i = 0; i < 8; ++i) put_be32(sun, static_cast<std::size_t>(4 * i), words[i]);
  testkit::write_bytes(dir / "s.ras", sun);
  vok::SunHeader h{};
  ASSERT_EQ(vok::sun_header_read((dir / "s.ras").c_str(), h), 1);
  EXPECT_EQ(h.width, 640);
  EXPECT_EQ(h.height, 480);
  EXPECT_EQ(h.maplength, 768);
  sun.resize(31);
  testkit::write_bytes(dir / "cut.ras", sun);
  EXPECT_EQ(vok::sun_header_read((dir / "cut.ras").c_str(), h), -1);

  testkit::write_bytes(dir / "r.rlc", {0x01, 0x02, 0x00, 0x10});
  vok::RlcHeader r{};
  ASSERT_EQ(vok::rlc_header_read((dir / "r.rlc").c_str(), r), 1);
  EXPECT_EQ(r.rows, 258);
  EXPECT_EQ(r.columns, 16);

  // "HEADER": big-endian, rows and columns as reals; "HEAD74": little-endian
  // integers.
  Bytes big(128, 0), little(128, 0);
  std::memcpy(big.data(), "HEADER", 6);
  std::memcpy(little.data(), "HEAD74", 6);
  big[9] = 3;
  little[8] = 3;
  put_be32(big, 16, bits_of(512.0f));
  put_be32(big, 20, bits_of(256.0f));
  put_le32(little, 16, 512);
  put_le32(little, 20, 256);
  put_be32(big, 112, bits_of(500000.5f));
  put_le32(little, 112, bits_of(500000.5f));
  put_be32(big, 120, bits_of(30.0f));
  put_le32(little, 120, bits_of(30.0f));
  big[7] = 2;  // pack type 2
  little[6] = 2;
  for (const auto& [name, bytes, order] : {std::tuple{"b.lan", big, 0x4D4D}, std::tuple{"l.lan", little, 0x4949}}) {
    testkit::write_bytes(dir / name, bytes);
    vok::ErdasHeader e{};
    ASSERT_EQ(vok::erdas_header_read((dir / name).c_str(), e), 1) << name;
    EXPECT_EQ(e.bands(), 3) << name;
    EXPECT_EQ(e.pack_type(), 2) << name;
    EXPECT_EQ(e.columns(), 512) << name;
    EXPECT_EQ(e.rows(), 256) << name;
    EXPECT_FLOAT_EQ(e.ul_x(), 500000.5f) << name;
    EXPECT_FLOAT_EQ(e.x_cell(), 30.0f) << name;
    vok::ErdasHeader again{};
    std::memcpy(again.bytes, bytes.data(), 128);
    EXPECT_EQ(vok::erdas_header_to_machine(again), order) << name;
  }
  Bytes other(128, 0);
  std::memcpy(other.data(), "HEADXX", 6);
  testkit::write_bytes(dir / "o.lan", other);
  vok::ErdasHeader e{};
  EXPECT_EQ(vok::erdas_header_read((dir / "o.lan").c_str(), e), -1);
}

TEST(KeywordHeader, ReadsCasesAndFailures) {
  testkit::TempDir dir("hdr-");
  struct Case {
    const char* why;
    const char* text;
    int result;
  };
  const std::vector<Case> cases = {
      {"lower-case keyword and value m", "byteorder m\nlayout bil\nnrows 10\nncols 20\n", 1},
      {"mixed-case layout value", "BYTEORDER I\nLAYOUT Bil\n", -1},
      {"a byte order other than I or M", "BYTEORDER X\n", -1},
      {"an integer that does not scan", "NROWS ten\n", -1},
      {"unknown keywords and one-word lines", "PIXELTYPE SIGNEDINT\nlonely\nNBANDS 3\n", 1},
  };
  for (const Case& c : cases) {
    testkit::spit(dir / "x.hdr", c.text);
    vok::StandardHeader h;
    EXPECT_EQ(vok::stdhdr_read((dir / "x.bil").c_str(), h), c.result) << c.why;
  }
  testkit::spit(dir / "x.hdr",
                "byteorder m\nlayout bil\nnrows 10\nnrows 12\nULXMAP 500000.25\nULYMAP 4199999.75\n"
                "XDIM 0.5\nYDIM 0.5\n");
  vok::StandardHeader h;
  ASSERT_EQ(vok::stdhdr_read((dir / "x.bil").c_str(), h), 1);
  EXPECT_EQ(h.byte_order, 0x4D4D);
  EXPECT_EQ(h.layout, 8);
  EXPECT_EQ(h.rows, 12);
  EXPECT_EQ(h.bands, 1);
  EXPECT_EQ(h.georeferenced, 1);
  // Coordinates of a UTM image keep their quarter metres.
  EXPECT_EQ(h.ul_y, 4199999.75);
  ASSERT_EQ(vok::stdhdr_write((dir / "y.bil").c_str(), h), 1);
  vok::StandardHeader back;
  ASSERT_EQ(vok::stdhdr_read((dir / "y.bil").c_str(), back), 1);
  EXPECT_EQ(back.ul_x, 500000.25);
  EXPECT_EQ(back.ul_y, 4199999.75);
  EXPECT_EQ(back.byte_order, 0x4D4D);
  const std::string text = testkit::slurp(dir / "y.hdr");
  EXPECT_EQ(text.substr(0, 34), "BYTEORDER      M\nLAYOUT       BIL\n");
  EXPECT_EQ(text.find('\r'), std::string::npos);
  EXPECT_EQ(text.find("SKIPBYTES"), std::string::npos);
  // An upper-case header is found when no lower-case one exists.
  testkit::spit(dir / "z.HDR", "NCOLS 7\n");
  ASSERT_EQ(vok::stdhdr_read((dir / "z.bil").c_str(), h), 1);
  EXPECT_EQ(h.columns, 7);
  EXPECT_EQ(vok::stdhdr_read((dir / "none.bil").c_str(), h), -1);
  h.layout = 4;
  EXPECT_EQ(vok::stdhdr_write((dir / "bad.bil").c_str(), h), -1);
}

TEST(ColourMap, GapsCommentsAndRoundTrip) {
  testkit::TempDir dir("clr-");
  testkit::spit(dir / "p.clr", "# value red green blue\n! note\n5 255 0 0\n7 0 0 255\nbad line\n-3 1 1 1\n\n");
  vok::ColourTable t;
  int lo = 0, hi = 0;
  ASSERT_EQ(vok::stdclr_read_name((dir / "p.bil").c_str(), t, lo, hi), 3);
  EXPECT_EQ(lo, 5);
  EXPECT_EQ(hi, 7);
  EXPECT_EQ(t.red[0], 255);
  EXPECT_EQ(t.red[1], 30);
  EXPECT_EQ(t.green[1], 30);
  EXPECT_EQ(t.blue[2], 255);
  // With an index offset the first entries are left for the caller.
  ASSERT_EQ(vok::stdclr_read((dir / "p.clr").c_str(), t, lo, hi, 2), 5);
  EXPECT_EQ(t.red[0], 0);
  EXPECT_EQ(t.red[2], 255);
  ASSERT_EQ(vok::stdclr_read_name((dir / "p.bil").c_str(), t, lo, hi), 3);
  ASSERT_EQ(vok::stdclr_write_name((dir / "q.bil").c_str(), t, lo, hi), 1);
  EXPECT_EQ(testkit::slurp(dir / "q.clr"), "# value red green blue\n\n5 255 0 0\n6 30 30 30\n7 0 0 255\n");
  testkit::spit(dir / "e.clr", "# nothing\n");
  EXPECT_EQ(vok::stdclr_read_name((dir / "e.bil").c_str(), t, lo, hi), -1);
  // A value range no image needs is refused, not allocated.
  testkit::spit(dir / "h.clr", "0 1 1 1\n2000000000 2 2 2\n");
  EXPECT_EQ(vok::stdclr_read_name((dir / "h.bil").c_str(), t, lo, hi), -1);
}

TEST(Statistics, EveryLineFormReadsBack) {
  testkit::TempDir dir("stx-");
  testkit::spit(dir / "s.stx",
                "# band min max mean sd low high\n"
                "1 0 255 # # 10.0 200.0\n"
                "2 3 250 100.5 20.25\n"
                "3 1 9\n"
                "4 0 100 50 # \n"
                "5 0 100 x 1 2 3\n"
                "11 0 1 0.5 0.1\n");
  vok::BandStatistics s;
  for (int b = 0; b < vok::kStxBands; ++b) s.deviation[b] = s.upper[b] = -1.0f;
  ASSERT_EQ(vok::stdstx_read((dir / "s.bil").c_str(), s), 1);
  EXPECT_EQ(s.present[1], 1);
  EXPECT_EQ(s.mean[1], -1.0f);
  EXPECT_EQ(s.deviation[1], -1.0f);
  EXPECT_EQ(s.lower[1], 10.0f);
  EXPECT_EQ(s.upper[1], 200.0f);
  EXPECT_EQ(s.mean[2], 100.5f);
  EXPECT_EQ(s.deviation[2], 20.25f);
  EXPECT_EQ(s.present[3], 1);
  EXPECT_EQ(s.maximum[3], 9.0f);
  EXPECT_EQ(s.deviation[4], -1.0f);
  EXPECT_EQ(s.present[5], 1);  // minimum and maximum set; the rest abandoned
  EXPECT_EQ(s.mean[5], 0.0f);
  EXPECT_EQ(s.present[0], 0);
  ASSERT_EQ(vok::stdstx_write_name((dir / "t.bil").c_str(), s), 1);
  EXPECT_EQ(testkit::slurp(dir / "t.stx"),
            "1 0 255 # # 10.0 200.0\n"
            "2 3 250 100.5 20.2\n"
            "3 1 9 # # \n"
            "4 0 100 # # \n"
            "5 0 100 # # \n");
  vok::BandStatistics back;
  ASSERT_EQ(vok::stdstx_read((dir / "t.bil").c_str(), back), 1);
  EXPECT_EQ(back.lower[1], 10.0f);
  EXPECT_EQ(back.mean[2], 100.5f);
  EXPECT_EQ(vok::stdstx_read((dir / "none.bil").c_str(), back), -1);
}

TEST(ErdasSideFiles, TrailerAndStatistics) {
  testkit::TempDir dir("sta-");
  Bytes trl(128 + 768, 7);
  std::memcpy(trl.data(), "TRAIL74", 7);
  testkit::write_bytes(dir / "a.trl", trl);
  EXPECT_EQ(vok::erdas_trailer_colours((dir / "a.lan").c_str()), 1);
  trl.resize(100);
  testkit::write_bytes(dir / "b.trl", trl);
  EXPECT_EQ(vok::erdas_trailer_colours((dir / "b.lan").c_str()), 0);
  EXPECT_EQ(vok::erdas_trailer_colours((dir / "c.lan").c_str()), 0);

  Bytes sta(1152 * 3, 0);
  const auto record = [&](std::size_t k, const char* magic, int band, int mn, int mx, float mean, float sd, bool big) {
    unsigned char* r = sta.data() + k * 1152;
    std::memcpy(r, magic, 7);
    r[7] = static_cast<unsigned char>(band);
    r[8] = static_cast<unsigned char>(mx);
    r[9] = static_cast<unsigned char>(mn);
    (big ? put_be32 : put_le32)(sta, k * 1152 + 12, bits_of(mean));
    (big ? put_be32 : put_le32)(sta, k * 1152 + 24, bits_of(sd));
  };
  record(0, "TRAILER", 1, 2, 200, 90.5f, 12.5f, true);
  record(1, "TRAIL74", 2, 0, 10, 1, 1, false);
  record(2, "TRAIL74", 1, 3, 250, 100.25f, 20.5f, false);
  testkit::write_bytes(dir / "a.sta", sta);
  double st[4] = {-9, -9, -9, -9};
  ASSERT_EQ(vok::erdas_sta_read((dir / "a.lan").c_str(), st), 1);
  // The last record of band 1 wins.
  EXPECT_EQ(st[0], 3);
  EXPECT_EQ(st[1], 250);
  EXPECT_EQ(st[2], 100.25);
  EXPECT_EQ(st[3], 20.5);
  double none[4] = {-9, -9, -9, -9};
  EXPECT_EQ(vok::erdas_sta_read((dir / "a.gis").c_str(), none), 0);
  EXPECT_EQ(none[0], -9);
}

TEST(WorldFiles, NameOrdersAndFormat) {
  testkit::TempDir dir("wld-");
  const std::string img = dir / "a.tif";
  testkit::spit(dir / "a.tfw", "2\n0\n0\n-2\n100\n200\n");
  testkit::spit(dir / "a.tifw", "9 9 9 9 9 9\n");
  double t[6] = {};
  std::string file;
  ASSERT_EQ(vok::world_read(img.c_str(), t, &file), 1);
  EXPECT_EQ(file, dir / "a.tfw");
  EXPECT_EQ(t[3], -2);
  EXPECT_EQ(t[5], 200);
  // The first file that opens decides, even when it is short.
  testkit::spit(dir / "b.jpgw", "1 0 0 -1 5\n");
  testkit::spit(dir / "b.jpg.world", "1 0 0 -1 5 6\n");
  EXPECT_EQ(vok::world_read((dir / "b.jpg").c_str(), t), -1);
  // No three-character extension, no short form.
  testkit::spit(dir / "c.jpeg.WORLD", "1 0 0 -1 5 6\n");
  ASSERT_EQ(vok::world_read((dir / "c.jpeg").c_str(), t, &file), 1);
  EXPECT_EQ(file, dir / "c.jpeg.WORLD");
  std::string found;
  EXPECT_EQ(vok::world_read_named(img.c_str(), found), 1);
  EXPECT_EQ(found, dir / "a.tifw");
  EXPECT_EQ(vok::world_read_ext((dir / "q.TIF").c_str(), found), -1);
  EXPECT_EQ(found, dir / "q.TFw");
  for (const auto& [in, out] : std::vector<std::pair<std::string, std::string>>{
           {"x.tifw", "x.tfw"}, {"x.TIFW", "x.TFw"}, {"x.jpegw", "x.jpegw"}, {"x.tif", "x.tif"}}) {
    std::string n = in;
    vok::world_name_short(n);
    EXPECT_EQ(n, out);
  }
  const double w[6] = {0.5, 0, 0, -0.5, 500000.25, 4200000.75};
  ASSERT_EQ(vok::world_write((dir / "d.bil").c_str(), w), 1);
  const std::string text = testkit::slurp(dir / "d.bilw");
  EXPECT_EQ(text.substr(0, 37), "                   0.50000000000000 \n");
  ASSERT_EQ(vok::world_read((dir / "d.bil").c_str(), t), 1);
  EXPECT_EQ(t[4], 500000.25);
  int status = 0;
  vok::WORLD_WRITE_F(8, vm::CFStr(std::string(129, 'n')), w, status);
  EXPECT_EQ(status, -1);
}

TEST(TransformTable, ThirtySlotsClearAndDelete) {
  int full = 0;
  for (int i = 0; i < 30; ++i) {
    const double t[6] = {double(i), 0, 0, 0, 0, 0};
    vok::IMGEPS(vm::CFStr("img" + std::to_string(i) + "   "), t, full);
    EXPECT_EQ(full, 0);
  }
  const double t31[6] = {31, 0, 0, 0, 0, 0};
  vok::IMGEPS(vm::CFStr(std::string_view("img30")), t31, full);
  EXPECT_EQ(full, 1);
  vok::IMGEPS(vm::CFStr(std::string_view("img4")), t31, full);
  EXPECT_EQ(full, 0);
  double got[6] = {};
  int found = 0;
  vok::IMGEPG(vm::CFStr(std::string_view("img4")), got, found);
  EXPECT_EQ(found, 1);
  EXPECT_EQ(got[0], 31);
  vok::IMGEPG(vm::CFStr(std::string_view("IMG4")), got, found);
  EXPECT_EQ(found, 0);
  vok::IMGEPC(vm::CFStr(std::string_view("img4")));
  vok::IMGEPG(vm::CFStr(std::string_view("img4")), got, found);
  EXPECT_EQ(found, 0);
  EXPECT_EQ(vok::imgep_count(), 30);
  vok::IMGEPD(vm::CFStr(std::string_view("img1")));
  EXPECT_EQ(vok::imgep_count(), 29);
  vok::IMGEPG(vm::CFStr(std::string_view("img0")), got, found);
  EXPECT_EQ(got[0], 0);
  vok::IMGEPG(vm::CFStr(std::string_view("img2")), got, found);
  EXPECT_EQ(found, 1);
  EXPECT_EQ(got[0], 2);
  for (int i = 0; i < 30; ++i) vok::IMGEPD(vm::CFStr("img" + std::to_string(i)));
  EXPECT_EQ(vok::imgep_count(), 0);
}

}  // namespace
