// Images drawn by "vokdev img show" on the canvas and by "vokdev img plot"
// through the hardcopy rows, against the pixels GDAL decodes placed by the
// nearest-neighbour rule: output column k of a rectangle shows image column
// floor(start + k / scale + 0.5) (the cell under the pixel's left edge,
// halves up), rows alike, coloured by the image's ramp or colour map.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <functional>
#include <sstream>
#include <string>
#include <vector>

#include "image_support.hpp"
#include "testkit/files.hpp"
#include "testkit/programs.hpp"
#include "testkit/run_program.hpp"
#include "testkit/temp_dir.hpp"
#include "vplib/shade.hpp"
#include "vplib/symbols/shade_colours.hpp"

namespace {

using Bytes = std::vector<unsigned char>;
using win32_test::Image;

using testkit::have;
using testkit::vokdev;
testkit::Outcome sh(const std::string& line) { return testkit::run_shell(line + " 2>&1"); }

std::uint32_t rgb(int r, int g, int b) {
  return static_cast<std::uint32_t>(r) << 16 | static_cast<std::uint32_t>(g) << 8 | static_cast<std::uint32_t>(b);
}

// What GDAL decodes: one RGB colour per cell.
struct Cells {
  int cols = 0, rows = 0;
  std::vector<std::uint32_t> colour;
  std::uint32_t at(int c, int r) const { return colour[static_cast<std::size_t>(r) * cols + c]; }
};

class DisplayOracle : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!have("gdal_translate")) GTEST_SKIP() << "GDAL is not installed";
  }

  std::string path(const std::string& name) const { return dir / name; }

  void write(const std::string& name, const Bytes& b) const { testkit::write_bytes(path(name), b); }

  // A PNM image of cols x rows with `channels` samples per cell (maxval 1,
  // 255 or 65535), value f(c, r, k).
  void pnm(const std::string& name, int cols, int rows, int channels, int maxval,
           const std::function<int(int, int, int)>& f) const {
    std::string head = std::string(channels == 3 ? "P6" : "P5") + "\n" + std::to_string(cols) + " " +
                       std::to_string(rows) + "\n" + std::to_string(maxval) + "\n";
    Bytes b(head.begin(), head.end());
    for (int r = 0; r < rows; ++r)
      for (int c = 0; c < cols; ++c)
        for (int k = 0; k < channels; ++k) {
          const int v = f(c, r, k);
          if (maxval > 255) b.push_back(static_cast<unsigned char>(v >> 8));
          b.push_back(static_cast<unsigned char>(v));
        }
    write(name, b);
  }

  void gdal(const std::string& options, const std::string& in, const std::string& out) const {
    const auto r = sh("cd '" + dir.path() + "' && gdal_translate -q " + options + " '" + in + "' '" + out + "'");
    ASSERT_EQ(r.code, 0) << r.out;
  }

  // GDAL's cells of bands `bands` (1-based) of a file, each band's byte the
  // red, green and blue of a three-band image or the grey of one band;
  // `low_byte` for 16-bit cells; `expand` for palettes; `one_bit` shows 1 as
  // white (a minimum-is-black file).
  Cells decode(const std::string& file, std::vector<int> bands, bool expand = false, bool low_byte = false,
               bool one_bit = false) const {
    Cells out;
    const std::string raw = path("gdal.bil");
    std::remove(raw.c_str());
    std::string options = "-of ENVI -co INTERLEAVE=BSQ";
    if (expand) options += " -expand rgb";
    for (int b : bands) options += " -b " + std::to_string(b);
    gdal(options, file, "gdal.bil");
    const Bytes data = testkit::read_bytes(raw);
    const auto info = sh("gdalinfo '" + raw + "'");
    std::sscanf(info.out.substr(info.out.find("Size is ")).c_str(), "Size is %d, %d", &out.cols, &out.rows);
    const std::size_t plane = static_cast<std::size_t>(out.cols) * out.rows * (low_byte ? 2 : 1);
    const std::size_t planes = expand ? 3 : bands.size();
    EXPECT_EQ(data.size(), plane * planes);
    for (int r = 0; r < out.rows; ++r)
      for (int c = 0; c < out.cols; ++c) {
        int v[3] = {0, 0, 0};
        for (std::size_t b = 0; b < 3; ++b) {
          const std::size_t k = planes == 3 ? b : 0;
          const std::size_t at = k * plane + (static_cast<std::size_t>(r) * out.cols + c) * (low_byte ? 2 : 1);
          v[b] = at < data.size() ? data[at] : 0;
          if (one_bit) v[b] = v[b] ? 255 : 0;
        }
        out.colour.push_back(rgb(v[0], v[1], v[2]));
      }
    return out;
  }

  struct View {
    int x = 0, y = 0, w = 0, h = 0;
    double sx = 1, sy = 1, col = -0.5, row = -0.5;
  };

  // The canvas a display of `cells` in `v` leaves: the image's cells where it
  // falls, `background` elsewhere.
  static Image expected(const Cells& cells, const View& v, std::uint32_t background) {
    Image e;
    e.width = std::max(v.x + v.w, 1);
    e.height = std::max(v.y + v.h, 1);
    e.rgb.assign(static_cast<std::size_t>(e.width) * e.height, background);
    const auto extent = [](double start, double scale, int cells_n, int rect) {
      const int first = std::max(static_cast<int>(start + 0.5), 0);
      const float frac = static_cast<float>(start - first);
      const int n = static_cast<int>(static_cast<float>(cells_n - first - (frac + 0.5)) * scale + 0.5);
      return std::min(n, rect);
    };
    const int nx = extent(v.col, v.sx, cells.cols, v.w), ny = extent(v.row, v.sy, cells.rows, v.h);
    for (int j = 0; j < ny; ++j)
      for (int k = 0; k < nx; ++k) {
        const int c = static_cast<int>(std::floor(v.col + k / v.sx + 0.5));
        const int r = static_cast<int>(std::floor(v.row + j / v.sy + 0.5));
        if (c < 0 || r < 0 || c >= cells.cols || r >= cells.rows) continue;
        e.rgb[static_cast<std::size_t>(v.y + j) * e.width + v.x + k] = cells.at(c, r);
      }
    return e;
  }

  static std::vector<std::string> view_args(const View& v) {
    auto num = [](double d) {
      std::ostringstream s;
      s << d;
      return s.str();
    };
    return {"--rect",  std::to_string(v.x), std::to_string(v.y), std::to_string(v.w), std::to_string(v.h), "--scale",
            num(v.sx), num(v.sy),           "--start",           num(v.col),          num(v.row)};
  }

  testkit::Outcome tool(const std::string& what, const std::string& file, std::vector<std::string> args,
                        const std::string& out, const std::vector<std::string>& env = {}) const {
    std::vector<std::string> argv = {vokdev(), "img", what, path(file)};
    argv.insert(argv.end(), args.begin(), args.end());
    argv.push_back(path(out));
    auto r = testkit::run_program(argv, dir, env);
    // In a sanitizer build every buffer and image block must be gone at exit.
    EXPECT_EQ(r.err.find("Sanitizer"), std::string::npos) << r.err;
    return r;
  }

  Image show(const std::string& file, std::vector<std::string> args, const std::vector<std::string>& env = {},
             const std::string& result = "result 1\n") const {
    const auto r = tool("show", file, std::move(args), "show.png", env);
    EXPECT_NE(r.out.find(result), std::string::npos) << r.out << r.err;
    Image im;
    EXPECT_TRUE(win32_test::read_png(path("show.png"), im)) << r.err;
    return im;
  }

  // The first pixel where two images differ, as text, or "".
  static std::string difference(const Image& got, const Image& want, int tolerance = 0) {
    if (got.width != want.width || got.height != want.height)
      return "size " + std::to_string(got.width) + "x" + std::to_string(got.height) + " against " +
             std::to_string(want.width) + "x" + std::to_string(want.height);
    for (int y = 0; y < got.height; ++y)
      for (int x = 0; x < got.width; ++x) {
        const std::uint32_t a = got.at(x, y), b = want.at(x, y);
        for (int s = 0; s < 24; s += 8)
          if (std::abs(int((a >> s) & 255) - int((b >> s) & 255)) > tolerance) {
            char t[96];
            std::snprintf(t, sizeof t, "at %d,%d: %06x against %06x", x, y, a, b);
            return t;
          }
      }
    return "";
  }

  // The largest difference of a channel and the mean difference of all.
  static std::pair<int, double> errors(const Image& got, const Image& want) {
    int largest = 0;
    double sum = 0;
    std::size_t n = 0;
    if (got.width != want.width || got.height != want.height) return {999, 999};
    for (std::size_t i = 0; i < got.rgb.size(); ++i)
      for (int s = 0; s < 24; s += 8) {
        const int d = std::abs(int((got.rgb[i] >> s) & 255) - int((want.rgb[i] >> s) & 255));
        largest = std::max(largest, d);
        sum += d;
        ++n;
      }
    return {largest, n ? sum / n : 0};
  }

  // The test images: grey, palette, one-bit, 16-bit, JPEG, BMP and RGB.
  void make_images() {
    pnm("grey.pgm", 13, 11, 1, 255, [](int c, int r, int) { return (c * 37 + r * 11) % 256; });
    gdal("", "grey.pgm", "grey.tif");
    pnm("rgb.ppm", 13, 11, 3, 255, [](int c, int r, int k) { return (c * 29 + r * 13 + k * 80) % 256; });
    gdal("", "rgb.ppm", "rgb.tif");
    gdal("-of JPEG", "rgb.ppm", "rgb.jpg");
    gdal("-of BMP", "rgb.ppm", "rgb.bmp");
    gdal("-of EHdr", "rgb.ppm", "rgb.bil");
    gdal("-of LAN", "rgb.ppm", "rgb.lan");
    pnm("bits.pgm", 13, 11, 1, 1, [](int c, int r, int) { return (c + 2 * r) % 3 == 0; });
    gdal("-co NBITS=1", "bits.pgm", "bits.tif");
    pnm("wide.pgm", 13, 11, 1, 65535, [](int c, int r, int) { return (c * 1013 + r * 77 + 5) % 65536; });
    gdal("-ot UInt16", "wide.pgm", "wide.tif");
    pnm("index.pgm", 13, 11, 1, 255, [](int c, int r, int) { return (c * 3 + r) % 7; });
    std::string entries;
    for (int i = 0; i < 7; ++i)
      entries += "<Entry c1=\"" + std::to_string(i * 40 % 256) + "\" c2=\"" + std::to_string(i * 90 % 256) +
                 "\" c3=\"" + std::to_string((255 - i * 30) % 256) + "\" c4=\"255\"/>";
    const std::string vrt =
        "<VRTDataset rasterXSize=\"13\" rasterYSize=\"11\"><VRTRasterBand dataType=\"Byte\" band=\"1\">"
        "<ColorInterp>Palette</ColorInterp><ColorTable>" +
        entries +
        "</ColorTable><SimpleSource><SourceFilename relativeToVRT=\"1\">index.pgm</SourceFilename>"
        "<SourceBand>1</SourceBand></SimpleSource></VRTRasterBand></VRTDataset>";
    write("index.vrt", Bytes(vrt.begin(), vrt.end()));
    gdal("", "index.vrt", "palette.tif");
    gdal("-of BMP", "index.vrt", "palette.bmp");
  }

  testkit::TempDir dir;
};

struct Case {
  const char* file;
  std::vector<std::string> args;  // band choice
  std::vector<int> bands;
  bool expand = false, low_byte = false, one_bit = false;
};

const std::vector<Case>& cases() {
  static const std::vector<Case> c = {
      {"grey.tif", {}, {1}},
      {"palette.tif", {}, {1}, true},
      {"palette.bmp", {}, {1}, true},
      {"bits.tif", {}, {1}, false, false, true},
      {"wide.tif", {}, {1}, false, true},
      {"rgb.jpg", {"--band", "2"}, {2}},
      {"rgb.bmp", {"--band", "1"}, {1}},
      {"rgb.tif", {"--rgb", "1", "2", "3"}, {1, 2, 3}},
      {"rgb.tif", {"--rgb", "3", "1", "2"}, {3, 1, 2}},
      {"rgb.jpg", {"--rgb", "2", "3", "1"}, {2, 3, 1}},
      {"rgb.bmp", {"--rgb", "3", "2", "1"}, {3, 2, 1}},
      {"rgb.bil", {"--band", "3"}, {3}},
      {"rgb.bil", {"--rgb", "2", "1", "3"}, {2, 1, 3}},
      {"rgb.lan", {"--rgb", "1", "3", "2"}, {1, 3, 2}},
  };
  return c;
}

// Scales and starts: whole cells, starts inside cells, reductions and
// enlargements, a rectangle smaller than the image.
const std::vector<std::pair<double, double>> kScales = {{1, 1},         {2, 2},       {3, 3},  {0.5, 0.5},
                                                        {0.375, 0.375}, {1.75, 1.75}, {2, 0.5}};

TEST_F(DisplayOracle, ScreenPixelsAreGdalsCellsAtEveryScale) {
  make_images();
  for (const Case& c : cases()) {
    const Cells cells = decode(c.file, c.bands, c.expand, c.low_byte, c.one_bit);
    for (const auto& [sx, sy] : kScales) {
      for (const auto& [col, row] : std::vector<std::pair<double, double>>{{-0.5, -0.5}, {1.3, 2.6}, {0.5, -0.2}}) {
        View v;
        v.x = 3, v.y = 2, v.sx = sx, v.sy = sy, v.col = col, v.row = row;
        v.w = static_cast<int>(std::ceil((cells.cols - 2) * sx)), v.h = static_cast<int>(std::ceil(cells.rows * sy));
        std::vector<std::string> args = c.args;
        const auto va = view_args(v);
        args.insert(args.end(), va.begin(), va.end());
        const Image got = show(c.file, args);
        EXPECT_EQ(difference(got, expected(cells, v, 0)), "")
            << c.file << " " << (c.args.empty() ? "" : c.args[0]) << " scale " << sx << "," << sy << " start " << col
            << "," << row;
      }
    }
  }
}

// Sun rasters made by netpbm (standard and byte-encoded) and an RLC file of
// the one-bit cells, against GDAL's cells of the images they were made from.
TEST_F(DisplayOracle, SunRastersAndRlcFilesAtEveryScale) {
  if (!have("pnmtorast")) GTEST_SKIP() << "netpbm is not installed";
  make_images();
  gdal("-of PNM -expand rgb", "palette.tif", "palette.ppm");
  // The one-bit cells as a bitmap (1 black: the cells of value 0) and as
  // RLC rows of runs of those black cells, counted from the right edge.
  std::string pbm = "P4\n13 11\n";
  Bytes rlc = {0, 11, 0, 13};
  for (int r = 0; r < 11; ++r) {
    for (int x = 0; x < 2; ++x) {
      int byte = 0;
      for (int b = 0; b < 8; ++b) {
        const int c = x * 8 + b;
        if (c < 13 && (c + 2 * r) % 3 != 0) byte |= 0x80 >> b;
      }
      pbm += static_cast<char>(byte);
    }
    std::vector<std::pair<int, int>> runs;
    for (int x = 0; x < 13; ++x) {
      const int c = 12 - x;
      const bool black = (c + 2 * r) % 3 != 0;
      if (black && (runs.empty() || runs.back().second != x)) runs.emplace_back(x, x + 1);
      else if (black) runs.back().second = x + 1;
    }
    rlc.push_back(0), rlc.push_back(static_cast<unsigned char>(runs.size()));
    for (auto [a, b] : runs)
      rlc.insert(rlc.end(), {0, static_cast<unsigned char>(a), 0, static_cast<unsigned char>(b)});
  }
  write("bits.pbm", Bytes(pbm.begin(), pbm.end()));
  write("bits.rlc", rlc);
  const auto rast = [&](const std::string& form, const std::string& in, const std::string& out) {
    ASSERT_EQ(
        testkit::run_shell("cd '" + dir.path() + "' && pnmtorast " + form + " " + in + " 2>/dev/null > " + out).code,
        0);
  };
  // The cells of a Sun raster are what netpbm's own reader gives back (its
  // writer loses bits of one-bit rows of some widths), as PGM or PPM.
  const auto back = [&](const std::string& ras) {
    const std::string out = ras + ".pnm";
    EXPECT_EQ(testkit::run_shell("cd '" + dir.path() + "' && rasttopnm " + ras + " 2>/dev/null | pamdepth 255 " +
                                 "2>/dev/null > " + out)
                  .code,
              0);
    return out;
  };
  struct SunCase {
    std::string file, oracle;
    std::vector<int> bands;
    bool one_bit = false;
  };
  std::vector<SunCase> sun;
  for (const std::string f : {"-standard", "-rle"}) {
    rast(f, "grey.pgm", "grey" + f + ".ras");
    rast(f, "rgb.ppm", "rgb" + f + ".ras");
    rast(f, "palette.ppm", "palette" + f + ".ras");
    rast(f, "bits.pbm", "bits" + f + ".ras");
    for (const std::string name : {"grey", "bits"}) sun.push_back({name + f + ".ras", back(name + f + ".ras"), {1}});
    for (const std::string name : {"rgb", "palette"})
      sun.push_back({name + f + ".ras", back(name + f + ".ras"), {1, 2, 3}});
  }
  sun.push_back({"bits.rlc", "bits.tif", {1}, true});
  for (const SunCase& c : sun) {
    const Cells cells = decode(c.oracle, c.bands, false, false, c.one_bit);
    for (const auto& [sx, sy] : kScales) {
      for (const auto& [col, row] : std::vector<std::pair<double, double>>{{-0.5, -0.5}, {9.3, 2.6}}) {
        View v;
        v.x = 3, v.y = 2, v.sx = sx, v.sy = sy, v.col = col, v.row = row;
        v.w = static_cast<int>(std::ceil((cells.cols - 2) * sx)), v.h = static_cast<int>(std::ceil(cells.rows * sy));
        std::vector<std::string> args = view_args(v);
        if (c.file == "bits.rlc") args.insert(args.begin(), {"--type", "1"});
        const Image got = show(c.file, args);
        EXPECT_EQ(difference(got, expected(cells, v, 0)), "")
            << c.file << " scale " << sx << "," << sy << " start " << col << "," << row;
      }
    }
  }
}

// An SVF grid shows its values modulo 16 in sixteen fixed colours.
TEST_F(DisplayOracle, SvfGridsInTheirSixteenColours) {
  const std::uint32_t colours[16] = {rgb(0, 0, 0),     rgb(255, 255, 255), rgb(255, 0, 0),     rgb(0, 255, 0),
                                     rgb(0, 0, 255),   rgb(0, 255, 255),   rgb(255, 0, 255),   rgb(255, 255, 0),
                                     rgb(255, 76, 0),  rgb(51, 255, 0),    rgb(178, 255, 0),   rgb(76, 0, 255),
                                     rgb(178, 0, 255), rgb(255, 0, 127),   rgb(102, 102, 102), rgb(153, 153, 153)};
  Cells cells;
  cells.cols = 13, cells.rows = 11;
  Bytes svf = {0, 11, 0, 13};
  for (int r = 0; r < 11; ++r)
    for (int c = 0; c < 13; ++c) {
      const int v = (c * 5 + r * 3) % 40 - 3;  // negative values too
      svf.push_back(static_cast<unsigned char>((v >> 8) & 255)), svf.push_back(static_cast<unsigned char>(v & 255));
      cells.colour.push_back(colours[v & 15]);
    }
  write("g.svf", svf);
  for (const auto& [sx, sy] : kScales) {
    View v;
    v.x = 2, v.y = 1, v.sx = sx, v.sy = sy, v.col = 1.3, v.row = -0.5;
    v.w = static_cast<int>(std::ceil(13 * sx)), v.h = static_cast<int>(std::ceil(11 * sy));
    const Image got = show("g.svf", view_args(v));
    EXPECT_EQ(difference(got, expected(cells, v, 0)), "") << "scale " << sx << "," << sy;
  }
}

// A lattice made from GDAL's values shows them scaled from its range to
// 8 bits, in grey.
TEST_F(DisplayOracle, LatticesInGrey) {
  make_images();
  gdal("-of XYZ -ot Float32 -a_ullr 100 110 230 0 -scale 0 255 -10.5 300.25", "grey.pgm", "grey.xyz");
  ASSERT_EQ(sh("cd '" + dir.path() + "' && '" + vokdev() + "' lattice from-xyz grey.xyz grey.lat").code, 0);
  std::vector<float> z;
  std::istringstream in(testkit::slurp(path("grey.xyz")));
  for (double x = 0, y = 0, v = 0; in >> x >> y >> v;) z.push_back(static_cast<float>(v));
  ASSERT_EQ(z.size(), 13u * 11u);
  const float lo = *std::min_element(z.begin(), z.end()), hi = *std::max_element(z.begin(), z.end());
  const float scale = 255.0f / (hi - lo);
  Cells cells;
  cells.cols = 13, cells.rows = 11;
  for (float v : z) {
    const int g = static_cast<int>((v - lo) * scale) & 255;
    cells.colour.push_back(rgb(g, g, g));
  }
  for (const auto& [sx, sy] : kScales) {
    View v;
    v.x = 1, v.y = 2, v.sx = sx, v.sy = sy, v.col = 0.7, v.row = -0.5;
    v.w = static_cast<int>(std::ceil(13 * sx)), v.h = static_cast<int>(std::ceil(11 * sy));
    std::vector<std::string> args = view_args(v);
    args.insert(args.begin(), {"--type", "6"});
    const Image got = show("grey.lat", args);
    EXPECT_EQ(difference(got, expected(cells, v, 0)), "") << "scale " << sx << "," << sy;
  }
}

TEST_F(DisplayOracle, OneBitOptionsOnBlackAndWhiteCanvases) {
  make_images();
  const Cells cells = decode("bits.tif", {1}, false, false, true);  // displayed 1 is white here
  View v;
  v.w = 13 * 2, v.h = 11 * 2, v.sx = v.sy = 2;
  struct Option {
    int mode;
    const char* text;
    std::uint32_t one, zero;  // colours of white (displayed 0) and black (displayed 1) cells; 1 means canvas
  };
  // Shade colours of the symbols at program start.
  vp::cshiniC();
  const auto shade = [](int n) {
    int index = 0, r = 0, g = 0, b = 0;
    EXPECT_EQ(vp::shade_colour(n, index, r, g, b), 1) << n;
    return rgb(r, g, b);
  };
  // The file's white cells are value 0 as displayed, its black ones value 1.
  const std::vector<Option> options = {
      {2, "MONO_OPQ SHD 2 SHD 5", shade(2), shade(5)},
      {1, "MONO_TRN shd 4", shade(4), 1},
      {1, "MONO_TRN RGB 255 0 0", rgb(255, 0, 0), 1},
      {1, "mono_trn rgb 0 0 255 extra words", rgb(0, 0, 255), 1},
      {2, "MONO_OPQ RGB 0 255 0 RGB 40 50 60", rgb(0, 255, 0), rgb(40, 50, 60)},
      {2, "MONO_TRN RGB 9 8 7", rgb(9, 8, 7), rgb(255, 255, 255)},
      {2, "MONO_OPQ SHD 1061 SHD 1062", rgb(0, 0, 0), rgb(255, 255, 255)},  // no such shades
  };
  for (const char* canvas : {"black", "white"}) {
    const std::uint32_t background = std::string(canvas) == "white" ? rgb(255, 255, 255) : 0;
    for (const Option& o : options) {
      std::vector<std::string> args = {"--mode", std::to_string(o.mode), "--option", o.text};
      const auto va = view_args(v);
      args.insert(args.end(), va.begin(), va.end());
      const Image got = show("bits.tif", args, {std::string("CANVASCOLOR=") + canvas});
      Cells mapped = cells;
      for (auto& px : mapped.colour) {
        const bool black_cell = px == 0;
        const std::uint32_t want = black_cell ? o.one : o.zero;
        px = want == 1 ? background : want;
      }
      EXPECT_EQ(difference(got, expected(mapped, v, background)), "") << canvas << " " << o.text;
    }
  }
  // TRANSPARENT with a two-colour text is refused: drawn as mode 0.
  const Image plain = show("bits.tif", {"--mode", "1", "--option", "MONO_OPQ RGB 1 2 3 RGB 4 5 6"});
  EXPECT_EQ(difference(plain, expected(cells, View{0, 0, 13, 11}, 0)), "");
}

TEST_F(DisplayOracle, FillModeRectanglesBesideTheImageAndBadRows) {
  make_images();
  for (const char* canvas : {"black", "white"}) {
    const std::uint32_t background = std::string(canvas) == "white" ? rgb(255, 255, 255) : 0;
    const Image filled = show("grey.tif", {"--mode", "3"}, {std::string("CANVASCOLOR=") + canvas});
    EXPECT_EQ(difference(filled, expected(Cells{}, View{0, 0, 13, 11}, background)), "") << canvas;
  }
  const Image beside = show("grey.tif", {"--rect", "0", "0", "20", "20", "--start", "30", "2"});
  EXPECT_EQ(difference(beside, expected(Cells{}, View{0, 0, 20, 20}, 0)), "");
  // A file of a strip a row whose last rows were cut off: rows that cannot
  // be read, after some that were drawn.
  gdal("-co BLOCKYSIZE=1", "grey.pgm", "rows.tif");
  Bytes tif = testkit::read_bytes(path("rows.tif"));
  ASSERT_GT(tif.size(), 200u);
  tif.resize(tif.size() - 40);
  write("broken.tif", tif);
  for (const char* what : {"show", "plot"}) {
    const auto r = tool(what, "broken.tif", {}, std::string("broken.") + (what[0] == 's' ? "png" : "ppm"));
    EXPECT_NE(r.out.find("result -1\n"), std::string::npos) << what << r.out << r.err;
    EXPECT_NE((r.out + r.err).find("Error in image file data"), std::string::npos) << what << r.out << r.err;
  }
}

TEST_F(DisplayOracle, PaletteScreenWithinOneStep) {
  make_images();
  // The palette screen: a colour cube of 6 levels a channel (steps of 51)
  // and 8 greys, matched in the colour map's own space; quantised rows of 3,
  // 3 and 2 bits (steps of 36, 36 and 85), dithered. No channel may be off by
  // more than the coarsest step and its dither, nor the image on average by
  // more than a quarter of the cube's step.
  for (const Case& c : cases()) {
    const Cells cells = decode(c.file, c.bands, c.expand, c.low_byte, c.one_bit);
    for (double s : {1.0, 2.0, 0.5}) {
      View v;
      v.sx = v.sy = s;
      v.w = static_cast<int>(std::ceil(cells.cols * s)), v.h = static_cast<int>(std::ceil(cells.rows * s));
      std::vector<std::string> args = c.args;
      const auto va = view_args(v);
      args.insert(args.end(), va.begin(), va.end());
      const Image got = show(c.file, args, {"VMW32_DEPTH=8"});
      const auto [largest, mean] = errors(got, expected(cells, v, 0));
      // Direct colours are the nearest of the palette: within half the
      // cube's step. Quantised ones (three bands, and the TIFF's 256-entry
      // map, too many for the free slots and the cube) are dithered.
      const bool quantised = c.bands.size() == 3 || std::string(c.file) == "palette.tif";
      EXPECT_LE(largest, quantised ? 96 : 26) << c.file << " scale " << s;
      EXPECT_LE(mean, quantised ? 25 : 13) << c.file << " scale " << s;
    }
  }
}

// The hardcopy rows recorded by the tool: "UPDIMB ..." and "UPDIMG X Y W H C R".
struct Calls {
  std::vector<std::vector<int>> begin, rows;
};
Calls calls_of(const std::string& out) {
  Calls c;
  std::istringstream in(out);
  std::string word;
  while (in >> word) {
    if (word != "UPDIMB" && word != "UPDIMG") continue;
    std::vector<int> v(word == "UPDIMB" ? 7 : 6);
    for (int& x : v) in >> x;
    (word == "UPDIMB" ? c.begin : c.rows).push_back(v);
  }
  return c;
}

TEST_F(DisplayOracle, PlotAtResolutionOneIsTheScreenAndTwoHalvesIt) {
  make_images();
  // Whole enlargements, which the driver fills exactly, and reductions, which
  // the reducing loop makes at the screen's columns. (At 1.75 the driver
  // spreads 13 values over round(13 x 1.75) = 23 pixels, not 22.75.)
  for (const Case& c : cases()) {
    for (const auto& [sx, sy] :
         std::vector<std::pair<double, double>>{{1, 1}, {2, 2}, {3, 3}, {0.5, 0.5}, {0.375, 0.375}}) {
      View v;
      v.sx = sx, v.sy = sy;
      v.w = static_cast<int>(std::ceil(13 * sx)), v.h = static_cast<int>(std::ceil(11 * sy));
      std::vector<std::string> args = c.args;
      const auto va = view_args(v);
      args.insert(args.end(), va.begin(), va.end());
      const Image screen = show(c.file, args);
      std::vector<std::string> plot_args = args;
      plot_args.insert(plot_args.end(), {"--res", "1"});
      const auto r = tool("plot", c.file, plot_args, "plot.ppm");
      ASSERT_NE(r.out.find("result 1\n"), std::string::npos) << r.out << r.err;
      Image page;
      ASSERT_TRUE(win32_test::read_ppm(path("plot.ppm"), page));
      EXPECT_EQ(difference(page, screen), "") << c.file << " scale " << sx;
    }
  }
  // At resolution 2 a cell smaller than two device pixels is reduced: one
  // value for every 2 x 2 device pixels, the screen's pixel at even places.
  for (const Case& c : cases()) {
    View v;
    v.w = 13, v.h = 11;
    std::vector<std::string> args = c.args;
    const auto va = view_args(v);
    args.insert(args.end(), va.begin(), va.end());
    const Image screen = show(c.file, args);
    args.insert(args.end(), {"--res", "2"});
    const auto r = tool("plot", c.file, args, "plot.ppm");
    ASSERT_NE(r.out.find("result 1\n"), std::string::npos) << r.out << r.err;
    Image page;
    ASSERT_TRUE(win32_test::read_ppm(path("plot.ppm"), page));
    Image half;
    half.width = 7, half.height = 6;
    for (int y = 0; y < 6; ++y)
      for (int x = 0; x < 7; ++x) half.rgb.push_back(screen.at(2 * x, 2 * y));
    EXPECT_EQ(difference(page, half), "") << c.file;
  }
}

TEST_F(DisplayOracle, HardcopyRowsGoInBandsOfSixteen) {
  pnm("tall.pgm", 5, 80, 1, 255, [](int c, int r, int) { return (c * 50 + r * 3) % 256; });
  gdal("", "tall.pgm", "tall.tif");
  gdal("-srcwin 0 0 5 40", "tall.pgm", "forty.tif");
  // Enlarging (every cell at least one value): 40 rows at scale 1, bands of
  // 16, 16 and 8; the last one device row shorter.
  {
    const auto r = tool("plot", "forty.tif", {"--res", "1"}, "p.ppm");
    ASSERT_NE(r.out.find("result 1\n"), std::string::npos) << r.out << r.err;
    const Calls c = calls_of(r.out);
    ASSERT_EQ(c.begin.size(), 1u);
    ASSERT_EQ(c.rows.size(), 3u) << r.out;
    const std::vector<std::vector<int>> want = {{0, 24, 5, 16, 5, 16}, {0, 8, 5, 16, 5, 16}, {0, 1, 5, 7, 5, 8}};
    EXPECT_EQ(c.rows, want) << r.out;
  }
  // Reducing at resolution 2: 80 rows at scale 1 become 40 values of 2 x 2
  // device pixels; the last band based one device row higher.
  {
    const auto r = tool("plot", "tall.tif", {"--res", "2"}, "p.ppm");
    ASSERT_NE(r.out.find("result 1\n"), std::string::npos) << r.out << r.err;
    const Calls c = calls_of(r.out);
    ASSERT_EQ(c.begin.size(), 1u);
    EXPECT_EQ(c.begin[0], (std::vector<int>{1, 3, 40, 6, 80, 0, 0})) << r.out;
    const std::vector<std::vector<int>> want = {{0, 48, 6, 32, 3, 16}, {0, 16, 6, 32, 3, 16}, {0, 1, 6, 16, 3, 8}};
    EXPECT_EQ(c.rows, want) << r.out;
  }
}

// Band-interleaved images of 16 bits and of 8 bits with a colour file that
// starts above 0, written here byte by byte: a 16-bit band is shown as the
// grey trunc(v * 256 / 65536), and each value of the 8-bit image as the
// colour its line of the colour file gives it.
TEST(BandImages, ValuesAreShownByTheirStretchAndTheirColourFile) {
  testkit::TempDir dir("vplib-bandshow-");
  const int cols = 4, rows = 2;
  const auto value16 = [](int b, int c, int r) { return (b * 1000 + r * 20000 + c * 7000 + 300) % 65536; };
  Bytes wide;
  for (int r = 0; r < rows; ++r)
    for (int b = 0; b < 2; ++b)
      for (int c = 0; c < cols; ++c) {
        const int v = value16(b, c, r);
        wide.push_back(static_cast<unsigned char>(v));
        wide.push_back(static_cast<unsigned char>(v >> 8));
      }
  testkit::write_bytes(dir / "wide.bil", wide);
  testkit::spit(dir / "wide.hdr", "BYTEORDER I\nLAYOUT BIL\nNROWS 2\nNCOLS 4\nNBANDS 2\nNBITS 16\n");
  // Values 5..9, coloured by a colour file that starts at 5.
  Bytes small;
  for (int r = 0; r < rows; ++r)
    for (int c = 0; c < cols; ++c) small.push_back(static_cast<unsigned char>(5 + (c + r) % 5));
  testkit::write_bytes(dir / "small.bil", small);
  testkit::spit(dir / "small.hdr", "BYTEORDER I\nLAYOUT BIL\nNROWS 2\nNCOLS 4\nNBANDS 1\nNBITS 8\n");
  std::string clr;
  for (int v = 5; v <= 9; ++v)
    clr += std::to_string(v) + " " + std::to_string(v * 20) + " 0 " + std::to_string(v) + "\n";
  testkit::spit(dir / "small.clr", clr);
  struct BandCase {
    const char* file;
    std::vector<std::string> band;
    std::function<std::uint32_t(int, int)> colour;
  };
  const BandCase cases[] = {
      {"wide.bil",
       {"--band", "2"},
       [&](int c, int r) {
         const int g = value16(1, c, r) * 256 / 65536;
         return rgb(g, g, g);
       }},
      {"wide.bil",
       {"--band", "1"},
       [&](int c, int r) {
         const int g = value16(0, c, r) * 256 / 65536;
         return rgb(g, g, g);
       }},
      {"small.bil",
       {},
       [](int c, int r) {
         const int v = 5 + (c + r) % 5;
         return rgb(v * 20, 0, v);
       }},
  };
  for (const BandCase& k : cases) {
    std::vector<std::string> argv = {vokdev(), "img", "show", dir / k.file};
    argv.insert(argv.end(), k.band.begin(), k.band.end());
    for (const char* a : {"--rect", "0", "0", "4", "2"}) argv.push_back(a);
    argv.push_back(dir / "show.png");
    const testkit::Outcome r = testkit::run_program(argv, dir);
    ASSERT_NE(r.out.find("result 1\n"), std::string::npos) << k.file << "\n" << r.out << r.err;
    Image got;
    ASSERT_TRUE(win32_test::read_png(dir / "show.png", got)) << r.err;
    ASSERT_GE(got.width, cols);
    ASSERT_GE(got.height, rows);
    for (int y = 0; y < rows; ++y)
      for (int x = 0; x < cols; ++x)
        EXPECT_EQ(got.at(x, y), k.colour(x, y))
            << k.file << " " << (k.band.empty() ? "" : k.band[1]) << " at " << x << "," << y;
  }
}

}  // namespace
