// NITF 2.0 files: file headers with their segment tables and header data,
// image subheaders, data extension subheaders and mask tables, written back
// field for field; damaged files.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "testkit/files.hpp"
#include "testkit/temp_dir.hpp"
#include "nitf_fixture.hpp"
#include "voklib/nitf.hpp"

namespace {

using namespace vok;
using namespace nitf_fixture;

class NitfFiles : public ::testing::Test {
 protected:
  testkit::TempDir dir{"nitf-"};
  std::string path() const { return dir / "f.ntf"; }
  // A file of a header with one image of `sub` and `data`, then `rest`.
  void write(const std::string& sub, const std::string& data, const std::string& rest = "",
             HeaderParts p = HeaderParts{}) {
    p.images = {{long(sub.size()), long(data.size())}};
    testkit::spit(path(), file_header(p) + sub + data + rest);
  }
};

TEST_F(NitfFiles, FileHeadersAndSegmentOffsets) {
  HeaderParts p;
  p.images = {{500, 1000}, {400, 64}};
  p.texts = {{285, 12}};
  p.des = {{200, 30}};
  const std::string head = file_header(p);
  testkit::spit(path(), head + std::string(500 + 1000 + 400 + 64 + 285 + 12 + 200 + 30, 'x'));
  NitfFile f;
  ASSERT_EQ(nitf_open(path().c_str(), "rb", &f), 0);
  EXPECT_EQ(f.hl, std::int64_t(head.size()));
  EXPECT_EQ(f.ftitle, "A title" + std::string(73, ' '));
  EXPECT_EQ(f.fsdevt, "");
  EXPECT_EQ(f.udhdl, 0);
  EXPECT_TRUE(f.user_header.empty());
  EXPECT_EQ(f.tables[0].count, 2);
  EXPECT_EQ(f.tables[3].count, 1);
  struct Case {
    int kind, count;
    std::int64_t offset;
  } cases[] = {
      {1, 0, f.hl},        {1, 1, f.hl + 1500}, {1, 2, f.hl + 1964},  // past the last image: where the next kind starts
      {2, 0, f.hl + 1964}, {4, 0, f.hl + 1964}, {5, 0, f.hl + 1964 + 297}, {6, 0, f.hl + 1964 + 297 + 230}, {0, 0, -1},
      {7, 0, -1},          {1, -1, -1},
  };
  for (const Case& c : cases) EXPECT_EQ(nitf_segment_offset(c.kind, c.count, &f), c.offset) << c.kind << " " << c.count;
  EXPECT_EQ(nitf_segment_offset(1, 0, nullptr), -1);
  EXPECT_EQ(nitf_close_file(&f), 0);
  EXPECT_EQ(nitf_close_file(&f), 0);  // nothing open
  EXPECT_EQ(nitf_close_file(nullptr), -1);
}

TEST_F(NitfFiles, HeaderDataAndDowngradeEvents) {
  HeaderParts p;
  p.fsdwng = "999998";
  p.fsdevt = "on review";
  p.udhd = "000RPFHDR-data";
  p.xhd = "000extended";
  testkit::spit(path(), file_header(p));
  NitfFile f;
  ASSERT_EQ(nitf_open(path().c_str(), "rb", &f), 0);
  EXPECT_EQ(f.fsdevt, "on review" + std::string(31, ' '));
  EXPECT_EQ(f.udhdl, 14);
  EXPECT_EQ(std::string(f.user_header.begin(), f.user_header.end()), "RPFHDR-data");
  EXPECT_EQ(f.xhdl, 11);
  EXPECT_EQ(std::string(f.extended_header.begin(), f.extended_header.end()), "000extended");
  nitf_close_file(&f);
  // Refused: another version, a negative count, a user header length of 1
  // or 2 (it counts its own 3-digit overflow field), a cut header.
  struct Bad {
    const char* what;
    HeaderParts p;
    std::size_t cut = 0;
  };
  HeaderParts v21, negative, short_ud, cut;
  v21.version = "NITF02.10";
  negative.image_count = "-01";
  short_ud.udhd = "00";
  cut.udhd = "000RPF";
  for (const Bad& b :
       {Bad{"version", v21}, Bad{"negative count", negative}, Bad{"user header of 2", short_ud}, Bad{"cut", cut, 5}}) {
    std::string text = file_header(b.p);
    if (b.cut) text.resize(text.size() - b.cut);
    testkit::spit(path(), text);
    EXPECT_EQ(nitf_open(path().c_str(), "rb", &f), -1) << b.what;
    EXPECT_EQ(f.file, nullptr) << b.what;
  }
  EXPECT_EQ(nitf_open("", "rb", &f), -1);
  EXPECT_EQ(nitf_open(path().c_str(), "", &f), -1);
  EXPECT_EQ(nitf_open(path().c_str(), "rb", nullptr), -1);
  EXPECT_EQ(nitf_open(dir.path().c_str(), "rb", &f), -1);  // a folder
}

TEST_F(NitfFiles, ImageSubheaderFields) {
  struct Case {
    const char* what;
    SubheaderParts p;
    int result;
  };
  SubheaderParts none, lower_none, c3, zero_bands, five_luts, luts, zero_entries, udid, udidl_one, downgrade;
  none.icords = 'N';
  lower_none.icords = 'n';
  c3.ic = "C3";
  c3.comrat = "00.5";
  zero_bands.nbands = "0";
  five_luts.nluts = "5";
  luts.nluts = "2";
  luts.nelut = "00003";
  luts.luts = "abcdef";
  zero_entries.nluts = "1";
  zero_entries.nelut = "00000";
  udid.udid = "000RPF sections";
  udidl_one.udidl = "00001";
  downgrade.isdwng = "999998";
  const Case cases[] = {
      {"plain", SubheaderParts{}, 0},  {"ICORDS N", none, 0},
      {"ICORDS n", lower_none, 0},     {"C3", c3, 0},
      {"NBANDS 0", zero_bands, -1},    {"NLUTS 5", five_luts, -1},
      {"look-up tables", luts, 0},     {"NELUT 0", zero_entries, -1},
      {"user data", udid, 0},          {"UDIDL 1", udidl_one, -1},
      {"ISDWNG 999998", downgrade, 0},
  };
  for (const Case& c : cases) {
    const std::string sub = image_subheader(c.p);
    write(sub, std::string(128, 'p'));
    NitfFile f;
    ASSERT_EQ(nitf_open(path().c_str(), "rb", &f), 0) << c.what;
    NitfImageSubheader s;
    ASSERT_EQ(nitf_read_image_subheader(0, &f, s), c.result) << c.what;
    EXPECT_EQ(nitf_read_image_subheader(1, &f, s), -1);
    EXPECT_EQ(nitf_read_image_subheader(-1, &f, s), -1);
    if (c.result == 0) {
      ASSERT_EQ(nitf_read_image_subheader(0, &f, s), 0);
      EXPECT_EQ(s.nrows, 8) << c.what;
      EXPECT_EQ(s.ncols, 16) << c.what;
      EXPECT_EQ(s.igeolo.empty(), c.p.icords == 'N' || c.p.icords == 'n') << c.what;
      EXPECT_EQ(s.comrat, c.p.comrat) << c.what;
      EXPECT_EQ(s.nicom, 1);
      EXPECT_EQ(s.icom[0], "A comment" + std::string(71, ' '));
      EXPECT_EQ(s.nbands, 1);
      EXPECT_EQ(s.bands[0].nluts, std::stoi(c.p.nluts));
      EXPECT_EQ(std::string(s.bands[0].luts.begin(), s.bands[0].luts.end()), c.p.luts);
      EXPECT_EQ(std::string(s.user_data.begin(), s.user_data.end()), c.p.udid.empty() ? "" : c.p.udid.substr(3));
      EXPECT_EQ(s.isdevt.empty(), c.p.isdwng != "999998");
      EXPECT_EQ(s.imag, "1.0 ");
      EXPECT_EQ(nitf_image_is_masked(s), 0);
    } else {
      EXPECT_TRUE(s.bands[0].luts.empty()) << c.what;
    }
    nitf_close_file(&f);
  }
}

TEST_F(NitfFiles, WrittenHeadersReadBackByteForByte) {
  SubheaderParts p;
  p.ic = "C3";
  p.comrat = "00.5";
  p.nluts = "1";
  p.nelut = "00002";
  p.luts = "\x01\x02";
  p.udid = "000user";
  HeaderParts h;
  h.fsdwng = "999998";
  h.fsdevt = "event";
  h.udhd = "000header data";
  const std::string sub = image_subheader(p), data(128, 'd');
  write(sub, data, "", h);
  const std::string original = testkit::slurp(path());
  NitfFile in;
  ASSERT_EQ(nitf_open(path().c_str(), "rb", &in), 0);
  NitfImageSubheader s;
  ASSERT_EQ(nitf_read_image_subheader(0, &in, s), 0);
  const std::string copy = dir / "copy.ntf";
  NitfFile out;
  ASSERT_EQ(nitf_open(copy.c_str(), "w+b", &out), 0);
  // A file opened for writing starts with blank texts of their widths.
  EXPECT_EQ(out.fhdr, std::string(9, ' '));
  EXPECT_EQ(out.ftitle, std::string(80, ' '));
  EXPECT_EQ(out.fsrel, std::string(40, ' '));
  EXPECT_EQ(out.ophone, std::string(18, ' '));
  EXPECT_EQ(out.fsdevt, "");
  EXPECT_EQ(out.fsclas, ' ');
  std::FILE* stream = out.file;
  out = in;
  out.file = stream;
  ASSERT_EQ(nitf_write_file_header(&out), 0);
  ASSERT_EQ(nitf_write_image_subheader(0, &out, s), 0);
  EXPECT_EQ(nitf_write_image_subheader(1, &out, s), -1);
  std::fwrite(data.data(), 1, data.size(), out.file);
  nitf_close_file(&out);
  EXPECT_EQ(testkit::slurp(copy), original);
  // Fields longer than their width fail the write.
  struct Case {
    const char* what;
    void (*spoil)(NitfFile&, NitfImageSubheader&);
  } cases[] = {
      {"FTITLE of 81", [](NitfFile& f, NitfImageSubheader&) { f.ftitle = std::string(81, 'T'); }},
      {"HL of 7 digits", [](NitfFile& f, NitfImageSubheader&) { f.hl = 1234567; }},
      {"negative count", [](NitfFile& f, NitfImageSubheader&) { f.tables[3].count = -1; }},
      {"user header without data", [](NitfFile& f, NitfImageSubheader&) { f.user_header.clear(); }},
      {"NICOM 10", [](NitfFile&, NitfImageSubheader& x) { x.nicom = 10; }},
      {"NLUTS 5", [](NitfFile&, NitfImageSubheader& x) { x.bands[0].nluts = 5; }},
      {"IID of 11", [](NitfFile&, NitfImageSubheader& x) { x.iid = std::string(11, 'I'); }},
  };
  for (const Case& c : cases) {
    NitfFile o;
    ASSERT_EQ(nitf_open(copy.c_str(), "w+b", &o), 0);
    std::FILE* st = o.file;
    o = in;
    o.file = st;
    NitfImageSubheader x = s;
    c.spoil(o, x);
    const int header = nitf_write_file_header(&o);
    const int subheader = header == 0 ? nitf_write_image_subheader(0, &o, x) : -1;
    EXPECT_EQ(header == -1 || subheader == -1, true) << c.what;
    nitf_close_file(&o);
  }
  nitf_close_file(&in);
}

TEST_F(NitfFiles, MaskTablesAndDataExtensions) {
  SubheaderParts p;
  p.ic = "NM";
  p.nbpr = 2;
  p.nbpc = 2;
  const std::string sub = image_subheader(p);
  auto be = [](std::uint32_t v, int n) {
    std::string s;
    for (int i = n - 1; i >= 0; --i) s += static_cast<char>((v >> (8 * i)) & 0xFF);
    return s;
  };
  // Offsets of four blocks, the third absent; no pad pixel value.
  const std::string table =
      be(26, 4) + be(4, 2) + be(0, 2) + be(0, 2) + be(0, 4) + be(32, 4) + be(0xFFFFFFFF, 4) + be(64, 4);
  write(sub, table + std::string(96, 'p'));
  NitfFile f;
  ASSERT_EQ(nitf_open(path().c_str(), "rb", &f), 0);
  NitfImageSubheader s;
  ASSERT_EQ(nitf_read_image_subheader(0, &f, s), 0);
  EXPECT_EQ(nitf_image_is_masked(s), 1);
  NitfMaskTable m;
  ASSERT_EQ(nitf_read_mask_table(0, &f, s, m), 0);
  EXPECT_EQ(m.imdatoff, 26u);
  EXPECT_TRUE(m.pad_value.empty());
  ASSERT_EQ(m.block_offsets.size(), 1u);
  EXPECT_EQ(m.block_offsets[0], (std::vector<std::uint32_t>{0, 32, 0xFFFFFFFF, 64}));
  EXPECT_TRUE(m.pad_offsets.empty());
  nitf_free_mask_table(s, m);
  EXPECT_TRUE(m.block_offsets.empty());
  nitf_close_file(&f);

  // A table of more blocks than the file holds fails.
  p.nbpr = 200;
  p.nbpc = 200;
  write(image_subheader(p), table);
  ASSERT_EQ(nitf_open(path().c_str(), "rb", &f), 0);
  ASSERT_EQ(nitf_read_image_subheader(0, &f, s), 0);
  EXPECT_EQ(nitf_read_mask_table(0, &f, s, m), -1);
  nitf_close_file(&f);

  // One data extension segment after the image.
  Fields des;
  des.t("DE", 2).t("Registered Extensions", 25).n(1, 2).t("U", 1).t("", 40).t("", 40).t("", 40).t("", 20);
  des.t("", 20).t("", 6).t("", 6).n(0, 3).n(4, 4).raw("ABCD");
  HeaderParts h;
  h.des = {{long(des.s.size()), 5}};
  SubheaderParts plain;
  const std::string plain_sub = image_subheader(plain);
  h.images = {{long(plain_sub.size()), 8}};
  testkit::spit(path(), file_header(h) + plain_sub + std::string(8, 'p') + des.s + "data!");
  ASSERT_EQ(nitf_open(path().c_str(), "rb", &f), 0);
  NitfDesSubheader d;
  ASSERT_EQ(nitf_read_des_subheader(0, &f, d), 0);
  EXPECT_EQ(d.destag, "Registered Extensions    ");
  EXPECT_EQ(d.desshl, 4);
  EXPECT_EQ(std::string(d.fields.begin(), d.fields.end()), "ABCD");
  EXPECT_EQ(std::string(d.data.begin(), d.data.end()), "data!");
  EXPECT_EQ(nitf_read_des_subheader(1, &f, d), -1);
  nitf_close_file(&f);
  // Its data cut short.
  testkit::spit(path(), file_header(h) + plain_sub + std::string(8, 'p') + des.s + "da");
  ASSERT_EQ(nitf_open(path().c_str(), "rb", &f), 0);
  EXPECT_EQ(nitf_read_des_subheader(0, &f, d), -1);
  EXPECT_TRUE(d.fields.empty());
  nitf_close_file(&f);
}

}  // namespace
