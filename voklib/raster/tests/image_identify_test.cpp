// Identification of image names, the type-code tables, the raster product
// table and the image memory helpers.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdint>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "testkit/files.hpp"
#include "testkit/temp_dir.hpp"
#include "vmbase/msg.hpp"
#include "voklib/imginf.hpp"
#include "voklib/raster_products.hpp"

namespace {

using Bytes = std::vector<unsigned char>;
const Bytes kTiffII = {'I', 'I', 42, 0, 8, 0, 0, 0};
const Bytes kTiffMM = {'M', 'M', 0, 42, 0, 0, 0, 8};
const Bytes kJunk = {'j', 'u', 'n', 'k', ' ', 'd', 'a', 't', 'a', ' ', 'n', 'o', 't', ' ', 'a', 'n', 'y'};
const Bytes kJpeg = {0xFF, 0xD8, 0xFF, 0xE0, 0, 16, 'J', 'F', 'I', 'F', 0, 1, 1, 0, 0, 1};
const Bytes kBmp = {'B', 'M', 0, 0, 0, 0, 0, 0, 0, 0};
const Bytes kSun = {0x59, 0xA6, 0x6A, 0x95, 0, 0, 0, 4, 0, 0, 0, 4, 0, 0, 0, 8};
const Bytes kHead74 = {'H', 'E', 'A', 'D', '7', '4', 0, 0, 1, 0};

struct Case {
  const char* why;
  std::vector<std::pair<const char*, Bytes>> files;
  const char* name;
  int type;
  const char* found;  // relative to the folder; "" when not identified
};

class Identify : public ::testing::Test {
 protected:
  testkit::TempDir dir{"imgid-"};
  std::string id(const std::string& name, int& type) {
    std::string found;
    const int r = vok::img_identify(name.c_str(), found, type);
    EXPECT_EQ(r == 1, type != -1) << name;
    return found;
  }
};

TEST_F(Identify, ExtensionContentAndAppendedNames) {
  const std::vector<Case> cases = {
      {"upper-case .TIF without a content test", {{"a.TIF", kJunk}}, "a.TIF", 7, "a.TIF"},
      {"mixed-case .Tif by content", {{"b.Tif", kTiffMM}}, "b.Tif", 7, "b.Tif"},
      {"mixed-case .Tif without a TIFF header", {{"c.Tif", kJunk}}, "c.Tif", -1, ""},
      {".jpg without its marker falls to the content chain", {{"d.jpg", kBmp}}, "d.jpg", 14, "d.jpg"},
      {".jpg with its marker", {{"e.jpg", kJpeg}}, "e.jpg", 15, "e.jpg"},
      {".gis without HEADER goes to the content chain", {{"f.gis", kTiffII}}, "f.gis", 7, "f.gis"},
      {".lan with HEAD74", {{"g.lan", kHead74}}, "g.lan", 3, "g.lan"},
      {"Sun raster by content", {{"sunimage", kSun}}, "sunimage", 2, "sunimage"},
      {"Sun raster never by an appended extension", {{"s2.ras", kSun}}, "s2", -1, ""},
      {"BMP before TIFF by appended extension", {{"h.bmp", kBmp}, {"h.tif", kTiffII}}, "h", 14, "h.bmp"},
      {"TIFF by appended upper-case extension", {{"i.TIF", kJunk}}, "i", 7, "i.TIF"},
      {"ERDAS by name only with its magic", {{"j.gis", kJunk}, {"j.lan", kHead74}}, "j", 3, "j.lan"},
      {"ADRG image beside its general-information file",
       {{"ABCDEF02.IMG", kJunk}, {"ABCDEF01.GEN", kJunk}},
       "ABCDEF02.IMG",
       13,
       "ABCDEF02.IMG"},
      {"an .IMG alone is never IMAGINE", {{"XYZXYZ02.IMG", kJunk}}, "XYZXYZ02.IMG", -1, ""},
      {"ADRG overview", {{"k.cph", kJunk}}, "k.cph", 13, "k.cph"},
      {"BIL by extension", {{"l.bil", kJunk}}, "l.bil", 8, "l.bil"},
      {"a lower-cased retry", {{"lower.bsq", kJunk}}, "LOWER.BSQ", 11, "lower.bsq"},
      {"an unknown name", {}, "nothing-here", -1, ""},
  };
  // Relative names, so that the case retries touch only the names given.
  const auto here = std::filesystem::current_path();
  std::filesystem::current_path(dir.path());
  for (const Case& c : cases) {
    for (const auto& [n, b] : c.files) testkit::write_bytes(dir / n, b);
    int type = 0;
    const std::string found = id(c.name, type);
    EXPECT_EQ(type, c.type) << c.why;
    if (*c.found)
      EXPECT_EQ(std::filesystem::weakly_canonical(found), std::filesystem::weakly_canonical(dir / c.found)) << c.why;
    else EXPECT_EQ(found, "") << c.why;
  }
  std::filesystem::current_path(here);
}

TEST_F(Identify, GridWinsAndKeepsItsPath) {
  // A grid folder whose name carries an image extension.
  std::filesystem::create_directories(dir / "elev.tif");
  testkit::write_bytes(dir / "elev.tif/hdr.adf", kJunk);
  int type = 0;
  EXPECT_EQ(id(dir / "elev.tif", type), dir / "elev.tif");
  EXPECT_EQ(type, 10);
}

TEST_F(Identify, GrassMapRelativeToTheCurrentFolder) {
  std::filesystem::create_directories(dir / "loc/ms/cell");
  testkit::write_bytes(dir / "loc/ms/cell/soils", kJunk);
  const auto here = std::filesystem::current_path();
  std::filesystem::current_path(dir.path());
  ::unsetenv("GISDBASE");
  int type = 0;
  const std::string found = id("loc:ms:soils", type);
  std::filesystem::current_path(here);
  EXPECT_EQ(type, 4);
  EXPECT_EQ(std::filesystem::weakly_canonical(found), std::filesystem::weakly_canonical(dir / "loc/ms/cell/soils"));
  // Under GISDBASE the location is found there from any current folder.
  ::setenv("GISDBASE", dir.path().c_str(), 1);
  type = 0;
  const std::string under = id("loc:ms:soils", type);
  ::unsetenv("GISDBASE");
  EXPECT_EQ(type, 4);
  EXPECT_EQ(std::filesystem::weakly_canonical(under), std::filesystem::weakly_canonical(dir / "loc/ms/cell/soils"));
  std::string l, m, n;
  EXPECT_EQ(vok::grass_name_split("a:b:c:d", l, m, n), 1);
  EXPECT_EQ(l + "|" + m + "|" + n, "a:b|c|d");
  EXPECT_EQ(vok::grass_name_split("a:b", l, m, n), -1);
}

TEST_F(Identify, FixedWidthEntry) {
  testkit::write_bytes(dir / "m.tif", kTiffII);
  const std::string name = dir / "m";
  char found[140];
  int type = 0, status = 9;
  vok::IMAGE_IDENTIFY_F(vm::CFStr(name), static_cast<int>(name.size()), vm::FStr(found, 140), type, status);
  EXPECT_EQ(status, 0);
  EXPECT_EQ(type, 7);
  EXPECT_EQ(std::string(found, 140).substr(0, name.size() + 4), name + ".tif");
  EXPECT_EQ(found[139], ' ');
  vok::IMAGE_IDENTIFY_F(vm::CFStr(name), 128, vm::FStr(found, 140), type, status);
  EXPECT_EQ(status, -1);
}

TEST(ImageTypes, CodesNamesAndExtensions) {
  const std::vector<std::pair<const char*, int>> codes = {{"", 0},        {"G", 4},   {"C", 1000},  {"B", 8},
                                                          {"s", 0},       {"tif", 7}, {"grid", 10}, {"CA", 1001},
                                                          {"nitf", 1002}, {"X", -1},  {"GRIDS", -1}};
  for (const auto& [text, code] : codes) {
    int t = 99;
    EXPECT_EQ(vok::img_type_code(text, t), code) << text;
    EXPECT_EQ(t, code) << text;
  }
  const std::vector<std::pair<int, const char*>> ext = {{7, ".tif"},    {3, ".gis"}, {2, ""},        {10, ""},
                                                        {1000, ".cib"}, {1001, "."}, {1002, ".ntf"}, {1003, ""}};
  for (const auto& [code, e] : ext) {
    std::string n = "x";
    EXPECT_EQ(vok::img_type_extension(code, n), 0);
    EXPECT_EQ(n, std::string("x") + e) << code;
  }
  const std::vector<std::pair<const char*, int>> known = {{"a.tif", 1}, {"pic.JPG", 3}, {"f.cib", 1},     {"f.ntf", 1},
                                                          {"abc", -1},  {"a.jpeg", -1}, {"d.x/a.hdr", -1}};
  for (const auto& [n, pos] : known) EXPECT_EQ(vok::img_known_extension(n), pos) << n;
  EXPECT_EQ(vok::img_extension_position("dir/abc"), 7);
  std::string name;
  EXPECT_EQ(vok::img_type_name(name, 1001), 1);
  EXPECT_EQ(name, "CADRG");
  EXPECT_EQ(vok::img_type_name(name, 16), -1);
  EXPECT_EQ(name, "CADRG");
}

TEST(RasterProducts, LookupsAndSummary) {
  ASSERT_NE(vok::rpf_handler_by_key(1001), nullptr);
  EXPECT_STREQ(vok::rpf_handler_by_key(1001)->name, "CADRG");
  EXPECT_EQ(vok::rpf_handler_by_key(999), nullptr);
  EXPECT_EQ(vok::rpf_handler_by_key(1003), nullptr);
  EXPECT_EQ(vok::rpf_handler_by_index(-1), nullptr);
  EXPECT_EQ(vok::rpf_handler_by_index(3), nullptr);
  ASSERT_NE(vok::rpf_handler_by_index(0), nullptr);
  EXPECT_EQ(vok::rpf_handler_by_index(0)->key, 1000);
  vok::RasterProductSummary s;
  unsigned char c = 0;
  s.rows = 5;
  s.cell_width = 2;
  s.red = &c;
  s.band_max[2] = 7;
  EXPECT_EQ(vok::rpf_summary_reset(s), 0);
  EXPECT_EQ(s.rows, 0);
  EXPECT_EQ(s.cell_width, 0);
  EXPECT_EQ(s.red, nullptr);
  EXPECT_EQ(s.band_max[2], 0);
  std::string found;
  EXPECT_EQ(vok::rpf_identify_any("/no/such/file.ntf", found), 0);
}

TEST(ImageMemory, ZeroedWordsAndOneMessagePerFailure) {
  auto m = vok::img_calloc_words(5);
  ASSERT_TRUE(m);
  // Eight bytes are there (the sanitizer build reads past a 5-byte block).
  for (int i = 0; i < 8; ++i) EXPECT_EQ(m[i], 0);
  vm::base::testing::MessageCapture cap;
  EXPECT_FALSE(vok::img_calloc(SIZE_MAX / 2, 4));
  EXPECT_FALSE(vok::img_calloc(SIZE_MAX / 2, 8));
  // A row of a damaged header's 67,178,752 columns of 50,398,720 bands.
  EXPECT_FALSE(vok::img_calloc(std::size_t(67178752) * 50398720u, 1));
  EXPECT_FALSE(vok::img_calloc((std::size_t(1) << 28) + 1, 4));
  // An empty request is answered, without a message.
  EXPECT_TRUE(vok::img_calloc(0, 4));
  EXPECT_TRUE(vok::img_calloc_words(0));
  ASSERT_EQ(cap.messages().size(), 4u);
  EXPECT_EQ(cap.messages()[0].text, "Unable to allocate memory");
  int rows = 3, depth = 4;
  EXPECT_EQ(vok::imagine_size("x.img", &rows, nullptr), 0);
  EXPECT_EQ(vok::imagine_depth("x.img", &depth), 0);
  EXPECT_EQ(rows, 3);
  EXPECT_EQ(depth, 4);
}

}  // namespace
