// Image properties by type, the georeference entries, the image query and
// the description report, over small hand-made images.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "testkit/files.hpp"
#include "testkit/temp_dir.hpp"
#include "vmbase/cliaids.hpp"
#include "vmbase/msg.hpp"
#include "voklib/image_access.hpp"
#include "voklib/image_describe.hpp"
#include "voklib/imginf.hpp"
#include "voklib/jfif.hpp"
#include "vmgridio/cell_layer.hpp"

namespace {

using Bytes = std::vector<unsigned char>;
using Transform = std::vector<double>;

template <typename T>
void append(Bytes& b, T v) {
  const auto* p = reinterpret_cast<const unsigned char*>(&v);
  b.insert(b.end(), p, p + sizeof v);
}
template <typename T>
void append_be(Bytes& b, T v) {
  const auto* p = reinterpret_cast<const unsigned char*>(&v);
  for (std::size_t i = sizeof v; i-- > 0;) b.push_back(p[i]);
}

// One TIFF entry: its values as the file holds them (little-endian).
struct Tag {
  std::uint16_t tag, type;
  std::uint32_t count;
  Bytes value;
};
template <typename T>
Tag tag_of(std::uint16_t tag, std::uint16_t type, std::vector<T> values) {
  Tag t{tag, type, static_cast<std::uint32_t>(values.size()), {}};
  for (T v : values) append(t.value, v);
  return t;
}
Tag shorts(std::uint16_t tag, std::vector<std::uint16_t> v) { return tag_of(tag, 3, std::move(v)); }
Tag doubles(std::uint16_t tag, std::vector<double> v) { return tag_of(tag, 12, std::move(v)); }
Tag rational(std::uint16_t tag, std::uint32_t num, std::uint32_t den) {
  Tag t = tag_of<std::uint32_t>(tag, 5, {num, den});
  t.count = 1;
  return t;
}
Tag text(std::uint16_t tag, const std::string& s) {
  Tag t{tag, 2, static_cast<std::uint32_t>(s.size() + 1), Bytes(s.begin(), s.end())};
  t.value.push_back(0);
  return t;
}

// A little-endian TIFF of `columns` x `rows` with the given entries (sorted
// here) in its one directory; no image data.
void write_tiff(const std::string& path, int columns, int rows, std::vector<Tag> tags) {
  tags.push_back(shorts(256, {std::uint16_t(columns)}));
  tags.push_back(shorts(257, {std::uint16_t(rows)}));
  std::sort(tags.begin(), tags.end(), [](const Tag& a, const Tag& b) { return a.tag < b.tag; });
  Bytes b = {'I', 'I', 42, 0};
  append<std::uint32_t>(b, 8);
  append<std::uint16_t>(b, std::uint16_t(tags.size()));
  const std::size_t values_at = b.size() + tags.size() * 12 + 4;
  Bytes tail;
  for (const Tag& t : tags) {
    append(b, t.tag);
    append(b, t.type);
    append(b, t.count);
    if (t.value.size() <= 4) {
      Bytes field = t.value;
      field.resize(4, 0);
      b.insert(b.end(), field.begin(), field.end());
    } else {
      append<std::uint32_t>(b, std::uint32_t(values_at + tail.size()));
      tail.insert(tail.end(), t.value.begin(), t.value.end());
    }
  }
  append<std::uint32_t>(b, 0);
  b.insert(b.end(), tail.begin(), tail.end());
  testkit::write_bytes(path, b);
}

// The GeoTIFF key directory with the raster type key alone.
Tag raster_type(std::uint16_t value) { return shorts(34735, {1, 1, 0, 1, 1025, 0, 1, value}); }

Transform transform_of(int type, const std::string& name) {
  double t[6];
  if (vok::img_transform(type, name.c_str(), t) != 1) return {};
  return Transform(t, t + 6);
}

void expect_near(const Transform& got, const Transform& want, const std::string& what) {
  ASSERT_EQ(got.size(), want.size()) << what;
  for (std::size_t i = 0; i < want.size(); ++i) EXPECT_NEAR(got[i], want[i], 1e-12) << what << " term " << i;
}

TEST(ImageTransform, TiffSourcesInOrderAndPixelCorners) {
  testkit::TempDir dir("imgprop-");
  const Tag tie = doubles(33922, {0, 0, 0, 100, 200, 0});
  const Tag scale = doubles(33550, {10, 5, 0});
  struct Case {
    const char* what;
    std::vector<Tag> tags;
    Transform want;
  } cases[] = {
      {"no georeference: the default", {}, {1, 0, 0, -1, 0, 1}},
      // Pixel corners (the default raster type): the centre lies half a cell in.
      {"tie point and scale", {tie, scale}, {10, 0, 0, -5, 105, 197.5}},
      {"tie point and scale, pixel is area", {tie, scale, raster_type(1)}, {10, 0, 0, -5, 105, 197.5}},
      {"tie point and scale, pixel is point", {tie, scale, raster_type(2)}, {10, 0, 0, -5, 100, 200}},
      {"tie point at pixel (1, 1)", {doubles(33922, {1, 1, 0, 110, 195, 0}), scale}, {10, 0, 0, -5, 105, 197.5}},
      {"tie point without a scale", {tie, raster_type(2)}, {1, 0, 0, -1, 100, 200}},
      {"model transformation",
       {doubles(34264, {2, 0.5, 0, 100, 0.25, -3, 0, 200, 0, 0, 0, 0, 0, 0, 0, 1})},
       {2, 0.25, 0.5, -3, 101.25, 198.625}},
      {"model transformation, pixel is point",
       {doubles(34264, {2, 0.5, 0, 100, 0.25, -3, 0, 200, 0, 0, 0, 0, 0, 0, 0, 1}), raster_type(2)},
       {2, 0.25, 0.5, -3, 100, 200}},
      {"model transformation before the tie point",
       {doubles(34264, {2, 0, 0, 0, 0, -2, 0, 0, 0, 0, 0, 0, 0, 0, 0, 1}), tie, scale, raster_type(2)},
       {2, 0, 0, -2, 0, 0}},
      {"pixel scale alone", {scale}, {10, 0, 0, -5, 0, 0}},
      {"text transform first", {text(34442, "1 0 0 -1 5 6"), tie, scale}, {1, 0, 0, -1, 5, 6}},
      {"x resolution serves both",
       {rational(282, 2, 1), rational(286, 3, 1), rational(287, 4, 1)},
       {0.5, 0, 0, -0.5, 3, -4}},
      {"unit resolutions give the default", {rational(282, 1, 1), rational(283, 1, 1)}, {1, 0, 0, -1, 0, 1}},
      {"a zero resolution is not taken", {rational(282, 0, 1), rational(283, 4, 1)}, {0.25, 0, 0, -0.25, 0, 0}},
  };
  for (const Case& c : cases) {
    const std::string path = dir / "t.tif";
    write_tiff(path, 4, 2, c.tags);
    expect_near(transform_of(7, path), c.want, c.what);
  }
  // A world file beside the image wins over its tags.
  const std::string path = dir / "w.tif";
  write_tiff(path, 4, 2, {tie, scale});
  testkit::spit(dir / "w.tfw", "2\n0\n0\n-2\n1000\n2000\n");
  expect_near(transform_of(7, path), {2, 0, 0, -2, 1000, 2000}, "world file");
  // Not a TIFF: no transform, and the output stays as it was.
  testkit::spit(dir / "bad.tif", "not a tiff");
  double t[6] = {9, 9, 9, 9, 9, 9};
  EXPECT_EQ(vok::img_transform(7, (dir / "bad.tif").c_str(), t), -1);
  EXPECT_EQ(t[0], 9);
}

TEST(ImageProperties, TiffDepthCompressionAndColourMap) {
  testkit::TempDir dir("imgprop-");
  const Tag map = tag_of<std::uint16_t>(320, 3, std::vector<std::uint16_t>(768, 0));
  struct Case {
    std::vector<Tag> tags;
    int depth;  // -1: the query fails
    int compressed;
    const char* method;
    int colormap;
    int image_class;
  } cases[] = {
      {{}, 1, 0, "", 0, 1},
      {{shorts(258, {8}), map}, 8, 0, "", 1, 3},
      {{shorts(258, {8}), shorts(259, {5})}, 8, 1, "TIFF-5", 0, 2},
      {{shorts(258, {8, 8, 8}), shorts(277, {3}), shorts(259, {32773})}, 8, 1, "Pack-Bits", 0, 4},
      {{shorts(258, {16, 16, 16}), shorts(277, {3})}, -1, 0, "", 0, 0},
      {{shorts(259, {2})}, 1, 1, "TIFF-2", 0, 1},
      {{shorts(259, {3})}, 1, 1, "TIFF-3", 0, 1},
      {{shorts(259, {4})}, 1, 1, "TIFF-4", 0, 1},
      // Group 4 whose options allow uncompressed data counts as not compressed.
      {{shorts(259, {4}), tag_of<std::uint32_t>(293, 4, {2})}, 1, 0, "", 0, 1},
      {{shorts(259, {7})}, 1, -1, "", 0, 1},
      // One band of 24 bits without a colour map.
      {{shorts(258, {24})}, 24, 0, "", 0, 2},
      // Bits as a rational of denominator 0: damaged.
      {{rational(258, 8, 0)}, -1, 0, "", 0, 0},
  };
  int k = 0;
  for (const Case& c : cases) {
    const std::string path = dir / ("c" + std::to_string(k++) + ".tif");
    write_tiff(path, 4, 2, c.tags);
    int depth = -7;
    EXPECT_EQ(vok::img_depth(7, path.c_str(), depth), c.depth < 0 ? -1 : 1) << path;
    if (c.depth >= 0) {
      EXPECT_EQ(depth, c.depth) << path;
    }
    std::string method = "unchanged";
    EXPECT_EQ(vok::img_compression(7, path.c_str(), method), c.compressed) << path;
    if (c.compressed == 1) {
      EXPECT_EQ(method, c.method) << path;
    }
    EXPECT_EQ(vok::img_has_colormap(7, path.c_str()), c.colormap) << path;
    EXPECT_EQ(vok::tiff_is_lzw(path.c_str()), std::string(c.method) == "TIFF-5" ? 1 : 0) << path;
    vm::base::testing::MessageCapture cap;
    vok::ImageDescription d;
    EXPECT_EQ(vok::img_query(path.c_str(), d), c.depth < 0 ? -1 : 1) << path;
    EXPECT_EQ(d.image_class, c.image_class) << path;
    if (c.depth < 0) {
      EXPECT_TRUE(cap.contains("Unable to get image depth")) << path;
    }
  }
}

// ERDAS 7 headers ("HEAD74", little-endian).
void write_lan(const std::string& path, int map_type, int bands = 1) {
  unsigned char h[128] = {};
  std::memcpy(h, "HEAD74", 6);
  auto put = [&h]<typename T>(std::size_t at, T v) { std::memcpy(h + at, &v, sizeof v); };
  put(8, std::int16_t(bands));
  put(16, std::int32_t(6));
  put(20, std::int32_t(3));
  put(88, std::int16_t(map_type));
  put(112, 500.0f);
  put(116, 900.0f);
  put(120, 30.0f);
  put(124, 20.0f);
  testkit::write_bytes(path, Bytes(h, h + 128));
}

TEST(ImageTransform, SideFileSourcesAndFallbacks) {
  testkit::TempDir dir("imgprop-");
  vm::base::testing::MessageCapture cap;
  const std::string lan = dir / "a.lan";
  write_lan(lan, 2);
  expect_near(transform_of(3, lan), {30, 0, 0, -20, 500, 900}, "ERDAS map type 2");
  write_lan(lan, 0);
  expect_near(transform_of(3, lan), {1, 0, 0, -1, 0, 2}, "ERDAS map type 0");
  EXPECT_FALSE(cap.contains("Unknown Erdas"));
  write_lan(lan, 25);
  expect_near(transform_of(3, lan), {1, 0, 0, -1, 0, 2}, "ERDAS map type 25");
  EXPECT_TRUE(cap.contains("Unknown Erdas World Coordinate System"));

  const std::string bil = dir / "b.bil";
  testkit::spit(bil, std::string(24, '\0'));
  testkit::spit(dir / "b.hdr", "NROWS 2\nNCOLS 4\nNBANDS 3\nNBITS 8\nULXMAP 100\nXDIM 2\nYDIM 3\n");
  expect_near(transform_of(8, bil), {1, 0, 0, -1, 0, 1}, "ULXMAP without ULYMAP");
  testkit::spit(dir / "b.hdr", "NROWS 2\nNCOLS 4\nNBANDS 3\nNBITS 8\nULXMAP 100\nULYMAP 50\nXDIM 2\nYDIM 3\n");
  expect_near(transform_of(8, bil), {2, 0, 0, -3, 100, 50}, "ULXMAP and ULYMAP");

  // A grid takes its box and cell size, never a world file.
  // (Grids are made by the grid library's own tests; here only the world
  // file is shown not to count for a name that is no grid.)
  testkit::spit(dir / "nogrid.wld", "1\n0\n0\n-1\n0\n0\n");
  double t[6];
  EXPECT_EQ(vok::img_transform(10, (dir / "nogrid").c_str(), t), -1);
  EXPECT_TRUE(cap.contains("Unable to identify Grid"));
}

// A grid's depth is 8 bits when every cell of its layer fits a byte (0 to
// 254), else 32.
TEST(ImageProperties, GridDepthByItsCells) {
  testkit::TempDir dir("imgprop-");
  struct Case {
    const char* name;
    int type;
    std::int32_t cell;
    int bits;
  } cases[] = {{"small", vm::kCellInt, 200, 8}, {"large", vm::kCellInt, 300, 32}, {"real", vm::kCellFloat, 0, 32}};
  for (const Case& c : cases) {
    const std::string path = dir / c.name;
    const int layer = vm::CellLayerCreate(path, c.type, 2, 2, 0, 0, 10, 10);
    ASSERT_GT(layer, 0) << c.name;
    const float f = 1.5f;
    for (int k = 0; k < 4; ++k)
      vm::PutWindowCell(layer, k % 2, k / 2, c.type == vm::kCellInt ? static_cast<const void*>(&c.cell) : &f);
    ASSERT_TRUE(vm::CellLayerClose(layer));
    int bits = 0;
    EXPECT_EQ(vok::img_depth(10, path.c_str(), bits), 1) << c.name;
    EXPECT_EQ(bits, c.bits) << c.name;
  }
}

TEST(ImageProperties, UnknownTypesAnswerNothing) {
  testkit::TempDir dir("imgprop-");
  const std::string path = dir / "t.tif";
  write_tiff(path, 4, 2, {});
  for (int type : {-1, 0, 16, 100, 999, 1003}) {
    double t[6];
    int r = 0, c = 0, n = 0;
    float s[4];
    std::string m;
    EXPECT_EQ(vok::img_transform(type, path.c_str(), t), -1) << type;
    EXPECT_EQ(vok::img_size(type, path.c_str(), r, c), -1) << type;
    EXPECT_EQ(vok::img_bands(type, path.c_str(), n), -1) << type;
    EXPECT_EQ(vok::img_depth(type, path.c_str(), n), -1) << type;
    EXPECT_EQ(vok::img_statistics(type, path.c_str(), s), -1) << type;
    EXPECT_EQ(vok::img_compression(type, path.c_str(), m), -1) << type;
    EXPECT_EQ(vok::img_has_colormap(type, path.c_str()), -1) << type;
  }
}

TEST(ImageProperties, BandInterleavedStatisticsAndColours) {
  testkit::TempDir dir("imgprop-");
  const std::string bil = dir / "s.bil";
  testkit::spit(bil, std::string(8, '\0'));
  testkit::spit(dir / "s.hdr", "NROWS 2\nNCOLS 4\nNBANDS 1\nNBITS 16\n");
  float s[4] = {7, 7, 7, 7};
  EXPECT_EQ(vok::img_statistics(8, bil.c_str(), s), 0);
  EXPECT_EQ(s[0], 7);
  EXPECT_EQ(vok::img_has_colormap(8, bil.c_str()), 0);
  testkit::spit(dir / "s.stx", "2 1 9 5 2\n");
  EXPECT_EQ(vok::img_statistics(8, bil.c_str(), s), 0);  // band 2 only
  testkit::spit(dir / "s.stx", "1 1 9 5 2\n");
  ASSERT_EQ(vok::img_statistics(8, bil.c_str(), s), 1);
  EXPECT_EQ(std::vector<float>(s, s + 4), (std::vector<float>{1, 9, 5, 2}));
  testkit::spit(dir / "s.clr", "0 0 0 0\n1 255 0 0\n");
  EXPECT_EQ(vok::img_has_colormap(8, bil.c_str()), 1);
  int depth = 0, bands = 0;
  EXPECT_EQ(vok::img_depth(8, bil.c_str(), depth), 1);
  EXPECT_EQ(depth, 16);
  EXPECT_EQ(vok::img_bands(8, bil.c_str(), bands), 1);
  EXPECT_EQ(bands, 1);
  std::string m = "x";
  EXPECT_EQ(vok::img_compression(8, bil.c_str(), m), 0);
  vm::base::testing::MessageCapture cap;
  int r = 0, c = 0;
  EXPECT_EQ(vok::img_size(8, (dir / "none.bil").c_str(), r, c), -1);
  EXPECT_TRUE(cap.contains("Unable to read Standard header"));
}

// A Sun raster header (big-endian words).
void write_sun(const std::string& path, int depth, int type, int maptype) {
  Bytes b;
  for (std::int32_t v : {std::int32_t(0x59A66A95), 4, 2, depth, 0, type, maptype, 0}) append_be(b, v);
  testkit::write_bytes(path, b);
}

TEST(ImageProperties, SunRasterFlagsAndClasses) {
  testkit::TempDir dir("imgprop-");
  const std::string path = dir / "sunimage";
  struct Case {
    int depth, type, maptype;
    int compressed, colormap, image_class;
  } cases[] = {
      {24, 1, 0, 0, 0, 5},   // 24 bits without a colour map: true colour
      {8, 2, 1, 1, 1, 3},    // run-length coded with a colour map
      {8, 0, 0, 0, 0, 2},    //
      {1, 1, 0, 0, 0, 1},    //
      {8, 3, 2, -1, -1, 0},  // unknown coding and map type
  };
  for (const Case& c : cases) {
    write_sun(path, c.depth, c.type, c.maptype);
    std::string m;
    EXPECT_EQ(vok::img_compression(2, path.c_str(), m), c.compressed) << c.type;
    if (c.compressed == 1) {
      EXPECT_EQ(m, "RUN LENGTH");
    }
    EXPECT_EQ(vok::img_has_colormap(2, path.c_str()), c.colormap) << c.maptype;
    vok::ImageDescription d;
    ASSERT_EQ(vok::img_query(path.c_str(), d), 1);
    EXPECT_EQ(d.image_class, c.image_class) << c.depth << " " << c.maptype;
    EXPECT_EQ(d.type_name, "SUNRASTER");
    EXPECT_EQ(d.size[0], 4);
    EXPECT_EQ(d.size[1], 2);
  }
}

// A BMP header of the given bits, compression and (signed) height.
void write_bmp(const std::string& path, int bits, int compression, int height, std::size_t cut = 0) {
  Bytes b = {'B', 'M'};
  append<std::uint32_t>(b, 0);
  append<std::uint32_t>(b, 0);
  append<std::uint32_t>(b, 54);
  append<std::uint32_t>(b, 40);
  append<std::int32_t>(b, 5);
  append<std::int32_t>(b, height);
  append<std::uint16_t>(b, 1);
  append<std::uint16_t>(b, std::uint16_t(bits));
  append<std::uint32_t>(b, std::uint32_t(compression));
  for (int i = 0; i < 5; ++i) append<std::uint32_t>(b, 0);
  if (cut) b.resize(cut);
  testkit::write_bytes(path, b);
}

TEST(ImageProperties, BmpHeaders) {
  testkit::TempDir dir("imgprop-");
  const std::string path = dir / "p.bmp";
  struct Case {
    int bits, compression, height;
    int depth, bands, compressed;
    const char* method;
    int colormap;
  } cases[] = {
      {24, 0, 3, 8, 3, 0, "", 0},
      {8, 0, 3, 8, 1, 0, "", 1},
      {8, 1, -3, 8, 1, 1, "Run-Length Encoding 8-bits", 1},  // rows stored top first
      {4, 2, 3, 4, 1, 1, "Run-Length Encoding 4-bits", 1},
      {1, 0, 3, 1, 1, 0, "", 1},
      {8, 2, 3, 8, 1, -1, "", 1},
  };
  for (const Case& c : cases) {
    write_bmp(path, c.bits, c.compression, c.height);
    int rows = 0, columns = 0, depth = 0, bands = 0;
    ASSERT_EQ(vok::img_size(14, path.c_str(), rows, columns), 1);
    EXPECT_EQ(rows, 3);
    EXPECT_EQ(columns, 5);
    ASSERT_EQ(vok::img_depth(14, path.c_str(), depth), 1);
    EXPECT_EQ(depth, c.depth);
    ASSERT_EQ(vok::img_bands(14, path.c_str(), bands), 1);
    EXPECT_EQ(bands, c.bands);
    std::string m = "x";
    EXPECT_EQ(vok::img_compression(14, path.c_str(), m), c.compressed) << c.bits << "/" << c.compression;
    if (c.compressed >= 0) {
      EXPECT_EQ(m, c.method);
    }
    EXPECT_EQ(vok::img_has_colormap(14, path.c_str()), c.colormap);
  }
  // A header cut short fails every query.
  write_bmp(path, 8, 0, 3, 30);
  int rows = -5, columns = -5;
  EXPECT_EQ(vok::img_size(14, path.c_str(), rows, columns), -1);
  EXPECT_EQ(rows, -5);
  EXPECT_EQ(vok::img_has_colormap(14, path.c_str()), -1);
}

// A GRASS location made by hand: a latitude-longitude map, a reclass of it
// and a projected map of before 3.0.
TEST(ImageProperties, GrassMapsByLocationMapsetAndName) {
  testkit::TempDir dir("imgprop-");
  const std::filesystem::path base = std::filesystem::path(dir.path()) / "ll" / "PERMANENT";
  for (const char* e : {"cellhd", "cell", "colr"}) std::filesystem::create_directories(base / e);
  testkit::spit(base / "cellhd/m",
                "proj: 3\nzone: 0\nnorth: 50N\nsouth: 49N\neast: 11E\nwest: 10E\ncols: 4\nrows: 2\n"
                "format: 1\ncompressed: 1\n");
  testkit::spit(base / "cell/m", "x");
  testkit::spit(base / "cellhd/rc", "reclass\nname: m\nmapset: PERMANENT\n#1\n5\n6\n");
  testkit::spit(base / "cell/rc", "x");
  testkit::spit(base / "cellhd/old",
                "proj: 1\nzone: 13\nnorth: 200\nsouth: 100\neast: 300\nwest: 100\ncols: 4\nrows: 2\n"
                "format: 0\ncompressed: -1\n");
  testkit::spit(base / "cellhd/plain",
                "proj: 0\nzone: 0\nnorth: 200\nsouth: 100\neast: 300\nwest: 100\ncols: 4\nrows: 2\n"
                "format: 4\ncompressed: 0\n");
  testkit::spit(base / "cell/plain", "x");
  ::setenv("GISDBASE", dir.path().c_str(), 1);
  auto found = [](const char* name) {
    std::string f;
    int type = 0;
    EXPECT_EQ(vok::img_identify(name, f, type), 1) << name;
    EXPECT_EQ(type, 4) << name;
    return f;
  };
  const std::string m = found("ll:PERMANENT:m");
  EXPECT_EQ(m, (base / "cell/m").string());
  expect_near(transform_of(4, m), {0.25, 0, 0, -0.5, 10.125, 49.75}, "latitude-longitude map");
  int depth = 0;
  ASSERT_EQ(vok::img_depth(4, m.c_str(), depth), 1);
  EXPECT_EQ(depth, 16);
  std::string method;
  EXPECT_EQ(vok::img_compression(4, m.c_str(), method), 1);
  EXPECT_EQ(method, "3.0 COMPRESSED");
  EXPECT_EQ(vok::img_has_colormap(4, m.c_str()), 0);

  // A reclass answers for the map it reclassifies.
  const std::string rc = found("ll:PERMANENT:rc");
  ASSERT_EQ(vok::img_depth(4, rc.c_str(), depth), 1);
  EXPECT_EQ(depth, 16);
  EXPECT_EQ(vok::img_has_colormap(4, rc.c_str()), 0);
  testkit::spit(base / "colr/m", "% 1 2\n1:0 2:255\n");
  EXPECT_EQ(vok::img_has_colormap(4, m.c_str()), 1);
  EXPECT_EQ(vok::img_has_colormap(4, rc.c_str()), 1);
  std::filesystem::remove(base / "cell/m");
  EXPECT_EQ(vok::img_depth(4, rc.c_str(), depth), -1);  // the reclassified map's cell file is missing
  testkit::spit(base / "cell/m", "x");

  // Before 3.0 the cell file's first bytes tell whether it is compressed.
  testkit::spit(base / "cell/old", "\xFB\xFF\xFB rows");
  const std::string old = found("ll:PERMANENT:old");
  EXPECT_EQ(vok::img_compression(4, old.c_str(), method), 1);
  EXPECT_EQ(method, "PRE 3.0 COMPRESSED");
  testkit::spit(base / "cell/old", "plain rows");
  EXPECT_EQ(vok::img_compression(4, old.c_str(), method), 0);
  expect_near(transform_of(4, old), {50, 0, 0, -50, 125, 175}, "projected map");

  // No projection: the default transform; a format beyond 3 answers -1.
  const std::string plain = found("ll:PERMANENT:plain");
  expect_near(transform_of(4, plain), {1, 0, 0, -1, 0, 1}, "unprojected map");
  EXPECT_EQ(vok::img_depth(4, plain.c_str(), depth), -1);
  EXPECT_EQ(vok::img_compression(4, plain.c_str(), method), -1);
  vok::ImageDescription d;
  EXPECT_EQ(vok::img_query("ll:PERMANENT:m", d), 1);
  EXPECT_EQ(d.image_class, 3);  // the colours of the map make it pseudo-colour
  EXPECT_EQ(d.box[0], 10);
  EXPECT_EQ(d.box[3], 50);
  ::unsetenv("GISDBASE");
}

// A grey JPEG of `width` x `height`.
void write_jpeg(const std::string& path, int width, int height) {
  std::FILE* f = std::fopen(path.c_str(), "wb");
  ASSERT_NE(f, nullptr);
  const std::int32_t header[6] = {width, height, 1, 8, 1, 0};
  ASSERT_EQ(vok::jfif_open_write(f, header), 0);
  std::vector<unsigned char> buffer(static_cast<std::size_t>(width));
  const std::vector<std::int32_t> samples(std::size_t(width), 128);
  for (int r = 0; r < height; ++r) ASSERT_EQ(vok::jfif_write_row(samples, buffer, 1, width), 0);
  ASSERT_EQ(vok::jfif_close_write(), 0);
  std::fclose(f);
}

TEST(ImageProperties, JpegHeaderKeptForTheLastName) {
  testkit::TempDir dir("imgprop-");
  const std::string a = dir / "a.jpg", b = dir / "b.jpg";
  write_jpeg(a, 16, 8);
  write_jpeg(b, 4, 4);
  auto size_of = [](const std::string& name) {
    int rows = 0, columns = 0;
    EXPECT_EQ(vok::img_size(15, name.c_str(), rows, columns), 1) << name;
    return std::to_string(columns) + "x" + std::to_string(rows);
  };
  EXPECT_EQ(size_of(a), "16x8");
  // The same name again answers from the kept header, not the changed file.
  write_jpeg(a, 32, 2);
  EXPECT_EQ(size_of(a), "16x8");
  int bands = 0, depth = 0;
  EXPECT_EQ(vok::img_bands(15, a.c_str(), bands), 1);
  EXPECT_EQ(bands, 1);
  EXPECT_EQ(vok::img_depth(15, a.c_str(), depth), 1);
  EXPECT_EQ(depth, 8);
  // Another name in between makes the file be read again.
  EXPECT_EQ(size_of(b), "4x4");
  EXPECT_EQ(size_of(a), "32x2");
  std::string m;
  EXPECT_EQ(vok::img_compression(15, a.c_str(), m), 1);
  EXPECT_EQ(m, "JPEG compression");
  EXPECT_EQ(vok::img_has_colormap(15, a.c_str()), 0);
  // A damaged header answers -1.
  testkit::spit(dir / "c.jpg", std::string("\xFF\xD8\xFF\xE0 short"));
  EXPECT_EQ(vok::img_has_colormap(15, (dir / "c.jpg").c_str()), -1);
  EXPECT_EQ(vok::img_compression(15, (dir / "c.jpg").c_str(), m), -1);
}

TEST(ImageGeoreference, ExtentCellSizeRotationAndTheTable) {
  double t[6];
  ASSERT_EQ(vok::img_default_transform(100, 200, t), 1);
  double box[4];
  ASSERT_EQ(vok::img_extent_of_transform(100, 200, t, box), 1);
  EXPECT_EQ(std::vector<double>(box, box + 4), (std::vector<double>{-0.5, -0.5, 199.5, 99.5}));
  const double slight[6] = {1, 0.0005, 0, -1, 0, 0}, turned[6] = {1, 0, 0.002, -1, 0, 0};
  EXPECT_EQ(vok::imgisrC(slight), 0);
  EXPECT_EQ(vok::imgisrC(turned), 1);
  // A rotated transform: the box holds all four corners.
  const double rot[6] = {0, 1, 1, 0, 10, 20};
  ASSERT_EQ(vok::img_extent_of_transform(2, 3, rot, box), 1);
  EXPECT_EQ(std::vector<double>(box, box + 4), (std::vector<double>{9.5, 19.5, 11.5, 22.5}));

  testkit::TempDir dir("imgprop-");
  const std::string path = dir / "g.tif";
  write_tiff(path, 4, 2, {doubles(33922, {0, 0, 0, 100, 200, 0}), doubles(33550, {10, 5, 0})});
  ASSERT_EQ(vok::imgboxC(7, path.c_str(), box), 1);
  EXPECT_EQ(std::vector<double>(box, box + 4), (std::vector<double>{100, 190, 140, 200}));
  double dx = 0, dy = 0;
  ASSERT_EQ(vok::imgcelC(7, path.c_str(), dx, dy), 1);
  EXPECT_EQ(dx, 10);
  EXPECT_EQ(dy, 5);
  int bands = 0;
  EXPECT_EQ(vok::imgnbnC(7, path.c_str(), bands), 0);
  EXPECT_EQ(bands, 1);
  EXPECT_EQ(vok::imgboxC(-1, path.c_str(), box), -1);
  EXPECT_EQ(vok::imgcelC(-1, path.c_str(), dx, dy), -1);

  // The transform table comes first for the cell size and the extent.
  const double pinned[6] = {2, 0, 0, -4, 0, 0};
  int full = 0;
  vok::IMGEPS(vm::CFStr(path), pinned, full);
  ASSERT_EQ(full, 0);
  ASSERT_EQ(vok::imgcelC(7, path.c_str(), dx, dy), 1);
  EXPECT_EQ(dx, 2);
  EXPECT_EQ(dy, 4);
  ASSERT_EQ(vok::imgboxC(7, path.c_str(), box), 1);
  EXPECT_EQ(std::vector<double>(box, box + 4), (std::vector<double>{-1, -6, 7, 2}));
  // ... but not for the image's own transform.
  ASSERT_EQ(vok::img_transform(7, path.c_str(), t), 1);
  EXPECT_EQ(t[0], 10);
  vok::IMGEPD(vm::CFStr(path));
  ASSERT_EQ(vok::imgcelC(7, path.c_str(), dx, dy), 1);
  EXPECT_EQ(dx, 10);

  // Fixed-width entries refuse names over 128 characters.
  int st = 0, rows = 0, columns = 0;
  vok::IMAGE_SIZE_F(7, vm::CFStr(path), 129, rows, columns, st);
  EXPECT_EQ(st, -1);
  vok::IMGSIZ(7, vm::CFStr(path + "   "), rows, columns, st);
  EXPECT_EQ(st, 0);
  EXPECT_EQ(rows, 2);
  EXPECT_EQ(columns, 4);

  // Writing the world file through the entry.
  vok::IMGWWR(7, vm::CFStr(path), pinned, st);
  EXPECT_EQ(st, 0);
  ASSERT_EQ(vok::img_transform(7, path.c_str(), t), 1);
  EXPECT_EQ(t[3], -4);
}

TEST(ImageQuery, NotFoundLeavesTheInitialValues) {
  vm::base::testing::MessageCapture cap;
  vok::ImageDescription d;
  d.bands = 5;
  d.type_name = "kept";
  EXPECT_EQ(vok::img_query("/nonexistent/picture", d), -1);
  EXPECT_TRUE(cap.contains("Unable to identify image /nonexistent/picture"));
  EXPECT_EQ(d.image_class, 0);
  EXPECT_EQ(d.bands, 0);
  EXPECT_EQ(d.stats[0], -9999.0f);
  EXPECT_EQ(d.box[3], -9999.0);
  EXPECT_EQ(d.cell[1], -9999.0);
  int st = 5;
  vok::IMGQRY(vm::CFStr("/nonexistent/picture"), d, st);
  EXPECT_EQ(st, -1);
  // A name with a "%" is a value, not a template.
  cap.clear();
  EXPECT_EQ(vok::img_query("/nonexistent/100%1%", d), -1);
  EXPECT_TRUE(cap.contains("Unable to identify image /nonexistent/100%1%"));
}

TEST(ImageQuery, IdentificationEntriesAndSvf) {
  testkit::TempDir dir("imgprop-");
  const std::string svf = dir / "s.svf";
  Bytes b;
  append_be<std::int16_t>(b, 2);
  append_be<std::int16_t>(b, 3);
  testkit::write_bytes(svf, b);
  char type_name[16];
  int exists = 7;
  vok::IMGEXI(vm::CFStr(svf), vm::FStr(type_name, sizeof type_name), exists);
  EXPECT_EQ(exists, 0);
  EXPECT_EQ(vm::FStr(type_name, sizeof type_name).str(), "SVF");
  vok::ImageDescription d;
  ASSERT_EQ(vok::img_query(svf.c_str(), d), 1);
  EXPECT_EQ(d.size[0], 3);
  EXPECT_EQ(d.size[1], 2);
  EXPECT_EQ(d.depth, 16);
  EXPECT_EQ(d.colormap, 1);
  EXPECT_EQ(d.image_class, 3);

  int type = 0, st = 5;
  char found[128];
  vok::IMGIDN(type, vm::CFStr(svf), vm::FStr(found, sizeof found), st);
  EXPECT_EQ(st, 0);
  EXPECT_EQ(type, 5);
  vok::IMGIDN(type, vm::CFStr(dir / "missing"), vm::FStr(found, sizeof found), st);
  EXPECT_EQ(st, -1);
  EXPECT_EQ(type, -1);
  EXPECT_EQ(vm::FStr(found, sizeof found).str(), "");
}

// The report's lines, through the report output.
struct Report {
  std::vector<std::string> lines;
  int refuse_at = -1;
  vm::base::ReportSink old;
  Report() {
    old = vm::base::set_report_sink([this](std::string_view l) {
      if (int(lines.size()) == refuse_at) return 1;
      lines.emplace_back(l);
      return 0;
    });
  }
  ~Report() { vm::base::set_report_sink(std::move(old)); }
};

TEST(ImageDescribe, ReportWithAndWithoutStatistics) {
  vok::ImageDescription d;
  d.type_name = "BIL";
  d.image_class = 4;
  d.compressed = 2;
  d.colormap = 0;
  d.rotated = 1;
  d.depth = 8;
  d.bands = 3;
  d.size[0] = 4;
  d.size[1] = 2;
  const float stats[4] = {1, 9, 5, 2.5f};
  std::copy(stats, stats + 4, d.stats);
  const double box[4] = {99, 47, 107, 53};
  std::copy(box, box + 4, d.box);
  d.cell[0] = 2;
  d.cell[1] = 3;
  {
    Report r;
    int st = 5;
    vok::PRTIMG(vm::CFStr("b.bil"), d, st);
    EXPECT_EQ(st, 0);
    const std::vector<std::string> want = {
        "                          Description of Image b.bil",
        "",
        "Image Format :BIL                           Image Depth =  8",
        "Image Type :MULTIBAND                       Image Bands =  3",
        "Image Colormap :UNKNOWN                     Number of Columns =  4",
        "Image Compressed :FALSE                     Number of Rows =  2",
        "Image Rotated :TRUE                         Pixel Size DX = 2.000",
        "                                            Pixel Size DY = 3.000",
        "",
        "          BOUNDARY                                 STATISTICS (1st band)",
        "",
        "Xmin =99.000                                Minimum Value = 1.000",
        "Ymin =47.000                                Maximum Value = 9.000",
        "Xmax =107.000                               Mean          = 5.000",
        "Ymax =53.000                                Standard Deviation = 2.500",
    };
    EXPECT_EQ(r.lines, want);
  }
  // Statistics within 1 of -9999 count as none.
  d.bands = 1;
  d.stats[0] = d.stats[1] = d.stats[2] = d.stats[3] = -9999.5f;
  {
    Report r;
    int st = 5;
    vok::PRTIMG(vm::CFStr("b.bil"), d, st);
    EXPECT_EQ(st, 0);
    ASSERT_EQ(r.lines.size(), 15u);
    EXPECT_EQ(r.lines[9], "          BOUNDARY                                 STATISTICS");
    EXPECT_EQ(r.lines[11], "Xmin =99.000                             No statistic information available");
    EXPECT_EQ(r.lines[14], "Ymax =53.000");
  }
  // A refused line ends the report with status 1.
  {
    Report r;
    r.refuse_at = 3;
    int st = 0;
    vok::PRTIMG(vm::CFStr("b.bil"), d, st);
    EXPECT_EQ(st, 1);
    EXPECT_EQ(r.lines.size(), 3u);
  }
}

}  // namespace
