// RPF frames: the sections of frames from an outside producer, their rows
// against GDAL's decoding, whole CADRG and CIB frames made here decoded as
// GDAL decodes them, and frames made here from the format: absent
// subframes, transparent codes, code unpacking, the forced CIB description
// and damaged sections.
#include <gtest/gtest.h>

#include <filesystem>
#include <sstream>
#include <string>
#include <vector>

#include "rpf_frame_fixture.hpp"
#include "testkit/files.hpp"
#include "testkit/run_program.hpp"
#include "testkit/temp_dir.hpp"
#include "vmbase/msg.hpp"
#include "voklib/nitf_products.hpp"
#include "voklib/rpf.hpp"

namespace {

using namespace vok;

const std::string kFrames = std::string(VOK_SHARED_DIR) + "/data/rpf/ftdrum/rpf/n44w076";

// GDAL's palette indices of a frame and its colour table's red values.
bool gdal_grey(const std::string& frame, const testkit::TempDir& dir, std::string& pixels, std::vector<int>& red) {
  const std::string raw = dir / "frame.raw";
  if (testkit::run_shell("gdal_translate -q -of ENVI " + frame + " " + raw + " >/dev/null 2>&1").code != 0)
    return false;
  pixels = testkit::slurp(raw);
  const testkit::Outcome o =
      testkit::run_shell("gdalinfo -json " + frame + " | jq -r '.bands[0].colorTable.entries[][0]'");
  std::istringstream in(o.out);
  red.clear();
  for (int v; in >> v;) red.push_back(v);
  return pixels.size() == std::size_t(kRpfFrameSide) * kRpfFrameSide && !red.empty();
}

TEST(RpfFrames, OutsideProducersFramesDecodeToGdalsPixels) {
  if (!std::filesystem::exists(kFrames)) GTEST_SKIP() << "the RPF sample is not there";
  if (testkit::run_shell("command -v gdal_translate >/dev/null && command -v jq >/dev/null").code != 0)
    GTEST_SKIP() << "GDAL or jq is not installed";
  testkit::TempDir dir("rpf-");
  int frames = 0;
  for (const auto& entry : std::filesystem::directory_iterator(kFrames)) {
    const std::string frame = entry.path().string();
    NitfFile f;
    ASSERT_EQ(nitf_open(frame.c_str(), "rb", &f), 0) << frame;
    rpf_set_product_kind(1);
    RpfFrame r;
    ASSERT_EQ(rpf_read_sections(&f, r), 0) << frame;
    EXPECT_EQ(r.file_name.size(), 12u);
    EXPECT_EQ(r.subframes_ew, 6);
    EXPECT_EQ(r.lookups.size(), 4u) << frame;
    EXPECT_NE(rpf_component(r, 140), nullptr) << frame;
    std::string theirs;
    std::vector<int> red;
    ASSERT_TRUE(gdal_grey(frame, dir, theirs, red)) << frame;
    std::vector<unsigned char> row(kRpfFrameSide);
    for (int y = 0; y < kRpfFrameSide; ++y) {
      ASSERT_EQ(cib_read_frame_row(f.file, r, y, row), 0) << frame << " row " << y;
      for (int x = 0; x < kRpfFrameSide; ++x) {
        const auto index = static_cast<unsigned char>(theirs[std::size_t(y) * kRpfFrameSide + std::size_t(x)]);
        // GDAL gives transparent and absent pixels an index past the table.
        const int want = index < red.size() ? red[index] : 0;
        ASSERT_EQ(row[std::size_t(x)], want) << frame << " row " << y << " column " << x;
      }
    }
    rpf_free(r);
    nitf_close_file(&f);
    ++frames;
  }
  EXPECT_EQ(frames, 9);
}

// GDAL's palette indices of a frame and its colour table, band by band.
bool gdal_palette(const std::string& frame, const testkit::TempDir& dir, std::string& pixels,
                  std::vector<std::vector<int>>& table) {
  const std::string raw = dir / "frame.raw";
  std::filesystem::remove(raw);
  if (testkit::run_shell("gdal_translate -q -of ENVI " + frame + " " + raw + " >/dev/null 2>&1").code != 0)
    return false;
  pixels = testkit::slurp(raw);
  table.assign(3, {});
  for (int b = 0; b < 3; ++b) {
    const testkit::Outcome o = testkit::run_shell(
        "gdalinfo -json " + frame + " | jq -r '.bands[0].colorTable.entries[][" + std::to_string(b) + "]'");
    std::istringstream in(o.out);
    for (int v; in >> v;) table[std::size_t(b)].push_back(v);
  }
  return pixels.size() == std::size_t(kRpfFrameSide) * kRpfFrameSide && !table[0].empty();
}

TEST(RpfFrames, MadeFramesDecodeToGdalsPixels) {
  if (testkit::run_shell("command -v gdal_translate >/dev/null && command -v jq >/dev/null").code != 0)
    GTEST_SKIP() << "GDAL or jq is not installed";
  testkit::TempDir dir("rpf-");
  struct Case {
    const char* name;
    rpf_fixture::FrameParts parts;
  } cases[] = {
      {"cadrg.on5", {false, 1, 216, 7, true}},
      {"cadrgfull.on5", {false, -1, 216, 7, false}},
      {"cib.i42", {true, 20, 216, 7, true}},
  };
  for (const Case& c : cases) {
    const std::string frame = dir / c.name;
    testkit::spit(frame, rpf_fixture::frame(c.parts));
    std::string theirs;
    std::vector<std::vector<int>> table;
    ASSERT_TRUE(gdal_palette(frame, dir, theirs, table)) << c.name;
    RasterProductSummary sum;
    const int planes = c.parts.cib ? 1 : 3;
    ASSERT_EQ(c.parts.cib ? cib_open_product(frame.c_str(), 0, 0, 0, 0, sum)
                          : cadrg_open_product(frame.c_str(), 0, 0, 0, 0, sum),
              0)
        << c.name;
    EXPECT_EQ(rpf_product_planes(), planes);
    std::vector<unsigned char> row(std::size_t(planes) * kRpfFrameSide);
    int zeros = 0;
    for (int y = 0; y < kRpfFrameSide; ++y) {
      ASSERT_EQ(c.parts.cib ? cib_read_product_row(y, row.data()) : cadrg_read_product_row(y, row.data()), 0);
      for (int p = 0; p < planes; ++p)
        for (int x = 0; x < kRpfFrameSide; ++x) {
          const auto index = static_cast<unsigned char>(theirs[std::size_t(y) * kRpfFrameSide + std::size_t(x)]);
          const std::vector<int>& colours = table[std::size_t(p)];
          // Transparent and absent pixels: an index past GDAL's table, 0 here.
          const int want = index < colours.size() ? colours[index] : 0;
          ASSERT_EQ(row[std::size_t(p * kRpfFrameSide + x)], want)
              << c.name << " row " << y << " column " << x << " plane " << p;
          zeros += p == 0 && want == 0;
        }
    }
    EXPECT_EQ(rpf_close_product(), 0);
    // The absent subframe and the transparent kernels are there to compare.
    EXPECT_GT(zeros, c.parts.absent >= 0 ? 256 * 256 : 16) << c.name;
  }
}
}  // namespace

namespace {

// A frame record of the given tables over a spatial data file of codes.
struct MadeFrame {
  RpfFrame r;
  MadeFrame() {
    r.components = {{140, 0, 0}};
    // Table t maps code c to the indices (c + t) % 256, then +1, +2, +3.
    for (int t = 0; t < 4; ++t) {
      r.lookups.push_back({std::uint16_t(t), 4096, 4, 8, 0});
      std::vector<unsigned char> table(4096 * 4);
      for (int c = 0; c < 4096; ++c)
        for (int j = 0; j < 4; ++j) table[std::size_t(c * 4 + j)] = static_cast<unsigned char>((c + t + j) % 256);
      r.lookup_tables.push_back(table);
    }
    // Colour element i: red i, green 255 - i, blue i / 2, grey.
    r.colours.push_back({0, 256, 4, 0, 0, 0});
    std::vector<unsigned char> colours;
    for (int i = 0; i < 256; ++i)
      colours.insert(colours.end(), {std::uint8_t(i), std::uint8_t(255 - i), std::uint8_t(i / 2), 9});
    r.colour_tables.push_back(colours);
    r.spectral_groups = 1;
    r.subframes_ew = r.subframes_ns = 6;
  }
};

// 36 subframes of codes: every code of subframe s is s * 100 + kernel.
std::string spatial_data() {
  std::string d;
  for (int s = 0; s < 36; ++s)
    for (int kr = 0; kr < 64; ++kr)
      for (int g = 0; g < 32; ++g) {
        const unsigned a = unsigned(s * 100 + 2 * g) % 4096, b = unsigned(s * 100 + 2 * g + 1) % 4096;
        d += static_cast<char>(a >> 4);
        d += static_cast<char>(((a & 15) << 4) | (b >> 8));
        d += static_cast<char>(b & 255);
      }
  return d;
}

TEST(RpfDecoding, CodesMasksTransparencyAndBounds) {
  testkit::TempDir dir("rpf-");
  testkit::spit(dir / "codes", spatial_data());
  std::FILE* f = std::fopen((dir / "codes").c_str(), "rb");
  ASSERT_NE(f, nullptr);
  MadeFrame m;
  const int rgb[3] = {0, 1, 2};
  std::vector<unsigned char> row(3 * kRpfFrameSide);
  // Row 517: subframe row 2, table 1; column 3 * 256 + 4 * 5 + 2 is byte 2
  // of code 15 * 100 + 5 of subframe 15, index (1505 + 1 + 2) % 256.
  ASSERT_EQ(cadrg_read_frame_row(f, m.r, 517, 3, rgb, row), 0);
  const int column = 3 * 256 + 4 * 5 + 2, index = (1505 + 1 + 2) % 256;
  EXPECT_EQ(row[column], index);
  EXPECT_EQ(row[kRpfFrameSide + column], 255 - index);
  EXPECT_EQ(row[2 * kRpfFrameSide + column], index / 2);
  std::vector<unsigned char> grey(kRpfFrameSide);
  ASSERT_EQ(cib_read_frame_row(f, m.r, 517, grey), 0);
  EXPECT_EQ(grey[column], index);  // the first byte of the element

  // A subframe mask with subframe (2, 3) absent; the others in order.
  m.r.subframe_mask.resize(36);
  for (int s = 0; s < 36; ++s) m.r.subframe_mask[std::size_t(s)] = std::uint32_t(s) * 6144;
  m.r.subframe_mask[2 * 6 + 3] = 0xFFFFFFFFu;
  for (int y : {512, 600, 767}) {
    std::fill(row.begin(), row.end(), 0xAA);
    ASSERT_EQ(cadrg_read_frame_row(f, m.r, y, 3, rgb, row), 0);
    for (int p = 0; p < 3; ++p) {
      for (int x = 768; x < 1024; ++x) ASSERT_EQ(row[std::size_t(p * kRpfFrameSide + x)], 0) << y << " " << x;
      EXPECT_NE(row[std::size_t(p * kRpfFrameSide + 767)], 0xAA);
    }
  }
  ASSERT_EQ(cadrg_read_frame_row(f, m.r, 768, 3, rgb, row), 0);
  EXPECT_EQ(row[768 + 8], (21 * 100 + 2 + 0) % 256);  // row 768, column 776: subframe 21, table 0
  // A present subframe whose codes the file does not hold is a short read,
  // not an absent subframe.
  m.r.subframe_mask[2 * 6 + 3] = 36 * 6144;
  EXPECT_EQ(cadrg_read_frame_row(f, m.r, 512, 3, rgb, row), -1);
  m.r.subframe_mask[2 * 6 + 3] = 0xFFFFFFFFu;

  // A transparent code gives 0 in every plane.
  m.r.transparent_code_length = 8;
  m.r.transparent_code = {static_cast<unsigned char>(index)};
  ASSERT_EQ(cadrg_read_frame_row(f, m.r, 517, 3, rgb, row), 0);
  for (int p = 0; p < 3; ++p) EXPECT_EQ(row[std::size_t(p * kRpfFrameSide + column)], 0);
  m.r.transparent_code_length = 0;

  // Codes past the look-up table, indices past the colour table and element
  // bytes past its length give 0.
  MadeFrame small;
  for (auto& t : small.r.lookup_tables) t.resize(100 * 4);
  small.r.colour_tables[0].resize(4 * 200);
  const int beyond[3] = {0, 1, 7};
  ASSERT_EQ(cadrg_read_frame_row(f, small.r, 0, 3, beyond, row), 0);
  EXPECT_EQ(row[4 * 24], 24);                // code 24 of subframe 0 lies in the table
  EXPECT_EQ(row[256 + 4 * 1], 0);            // subframe 1: code 101 is past the 100 records
  EXPECT_EQ(row[2 * kRpfFrameSide + 5], 0);  // element byte 7 of 4
  // Rows outside the frame, a missing spatial data component, codes cut short.
  EXPECT_EQ(cadrg_read_frame_row(f, m.r, 1536, 3, rgb, row), -1);
  EXPECT_EQ(cadrg_read_frame_row(f, m.r, -1, 1, rgb, row), -1);
  MadeFrame none;
  none.r.components.clear();
  EXPECT_EQ(cib_read_frame_row(f, none.r, 0, grey), -1);
  std::fclose(f);
  testkit::spit(dir / "codes", spatial_data().substr(0, 6144 * 3));
  f = std::fopen((dir / "codes").c_str(), "rb");
  EXPECT_EQ(cib_read_frame_row(f, none.r, 0, grey), -1);
  MadeFrame cut;
  EXPECT_EQ(cib_read_frame_row(f, cut.r, 0, grey), -1);  // subframes 3 to 5 are not there
  std::fclose(f);
}

// The code pairs of three bytes.
TEST(RpfDecoding, TwelveBitCodesFromThreeBytes) {
  testkit::TempDir dir("rpf-");
  std::string d(36 * 6144, '\0');
  d[0] = '\x12';
  d[1] = '\x34';
  d[2] = '\x56';
  testkit::spit(dir / "codes", d);
  std::FILE* f = std::fopen((dir / "codes").c_str(), "rb");
  MadeFrame m;
  std::vector<unsigned char> grey(kRpfFrameSide);
  ASSERT_EQ(cib_read_frame_row(f, m.r, 0, grey), 0);
  EXPECT_EQ(grey[0], 0x123 % 256);
  EXPECT_EQ(grey[3], (0x123 + 3) % 256);
  EXPECT_EQ(grey[4], 0x456 % 256);
  std::fclose(f);
}

// The image subheader data of a frame: "RPFIMG", the location section, the
// colour section and the image description.
std::string image_sections(std::uint32_t aggregate, std::uint8_t converters) {
  auto be = [](std::uint32_t v, int n) {
    std::string s;
    for (int i = n - 1; i >= 0; --i) s += static_cast<char>((v >> (8 * i)) & 0xFF);
    return s;
  };
  std::string d = "RPFIMG00000";
  d += be(14, 2) + be(14, 4) + be(2, 2) + be(10, 2) + be(aggregate, 4);
  d += be(131, 2) + be(100, 4) + be(1000, 4) + be(140, 2) + be(200, 4) + be(2000, 4);
  d += be(1, 1) + be(converters, 1) + std::string(12, ' ') + be(0, 4) + be(17, 2);
  d += be(0, 2) + be(2, 4) + be(4, 1) + be(0, 2) + be(0, 4) + be(0, 4);
  d += "abcdwxyz";  // two colour elements
  if (converters)
    d += be(0, 4) + be(18, 2) + be(4, 2) + be(0, 2) + be(1, 4) + be(0, 4) + be(0, 4) + be(0, 4) + be(7, 4);
  // A description other than the forced one.
  d += be(2, 2) + be(9, 2) + be(2, 2) + be(3, 2) + be(3, 2) + be(3, 2) + be(512, 4) + be(512, 4) + be(0, 4) + be(0, 4);
  return d;
}

TEST(RpfSections, ImageSectionsForcedDescriptionAndDamage) {
  NitfImageSubheader s;
  auto take = [&s](const std::string& d) { s.user_data.assign(d.begin(), d.end()); };
  RpfFrame r;
  take(image_sections(300, 0));
  rpf_set_product_kind(2);
  rpf_reset(r);
  ASSERT_EQ(rpf_read_image_sections(s, r), 0);
  EXPECT_EQ(r.subframes_ew, 3);
  EXPECT_EQ(r.subframe_columns, 512u);
  ASSERT_EQ(r.colour_tables.size(), 1u);
  EXPECT_EQ(std::string(r.colour_tables[0].begin(), r.colour_tables[0].end()), "abcdwxyz");
  ASSERT_NE(rpf_component(r, 140), nullptr);
  EXPECT_EQ(rpf_component(r, 140)->location, 2000u);
  // A CIB frame keeps 6 x 6 subframes of 256 whatever the file says.
  rpf_set_product_kind(1);
  rpf_reset(r);
  EXPECT_EQ(r.subframes_ns, 6);
  ASSERT_EQ(rpf_read_image_sections(s, r), 0);
  EXPECT_EQ(r.spectral_groups, 1);
  EXPECT_EQ(r.subframe_tables, 36);
  EXPECT_EQ(r.subframes_ew, 6);
  EXPECT_EQ(r.subframe_rows, 256u);
  // Converter records are read when the colour section counts them.
  take(image_sections(300, 1));
  rpf_reset(r);
  ASSERT_EQ(rpf_read_image_sections(s, r), 0);
  ASSERT_EQ(r.converter_tables.size(), 1u);
  EXPECT_EQ(r.converter_tables[0], std::vector<std::uint32_t>{7});
  // Component lengths that do not add up, data cut short, another tag.
  for (const std::string& bad :
       {image_sections(299, 0), image_sections(300, 0).substr(0, 80), "RPFHDR" + image_sections(300, 0).substr(6)}) {
    take(bad);
    rpf_reset(r);
    EXPECT_EQ(rpf_read_image_sections(s, r), -1);
  }
  s.user_data.clear();
  EXPECT_EQ(rpf_read_image_sections(s, r), -1);
  rpf_set_product_kind(0);
}

}  // namespace

namespace {

// A frame cut short (a copy of a sample frame ending part way through its
// image data, or inside its sections) is refused with a message, where the
// whole frame reads.
TEST(RpfFrames, AFrameCutShortIsRefusedWithAMessage) {
  if (!std::filesystem::exists(kFrames)) GTEST_SKIP() << "the RPF sample is not there";
  const std::filesystem::path frame = std::filesystem::directory_iterator(kFrames)->path();
  const std::string bytes = testkit::slurp(frame);
  testkit::TempDir dir("rpf-cut-");
  for (const double keep : {1.0, 0.68, 0.5, 0.99}) {
    SCOPED_TRACE(keep);
    const std::string cut = dir / "cut.i12";
    testkit::spit(cut, bytes.substr(0, static_cast<std::size_t>(static_cast<double>(bytes.size()) * keep)));
    NitfFile f;
    ASSERT_EQ(nitf_open(cut.c_str(), "rb", &f), 0);
    rpf_set_product_kind(1);
    RpfFrame r;
    vm::base::testing::MessageCapture cap;
    if (keep == 1.0) {
      EXPECT_EQ(rpf_read_sections(&f, r), 0) << cap.text();
    } else {
      EXPECT_EQ(rpf_read_sections(&f, r), -1);
      EXPECT_TRUE(cap.contains("RPF frame cut short")) << cap.text();
    }
    nitf_close_file(&f);
  }
}

}  // namespace
