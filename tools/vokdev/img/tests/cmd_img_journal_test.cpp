// vokdev img journal and img replay: the image record group a journal holds,
// its copy on the journal device, the replay's window and status, refusals
// and damaged journals.
#include <gtest/gtest.h>

#include <array>
#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "img_tool.hpp"
#include "testkit/files.hpp"
#include "testkit/temp_dir.hpp"

namespace {

// The "op" lines of a capture dump from the image-begins record through the
// end record.
std::vector<std::string> group_lines(const std::string& dump) {
  std::vector<std::string> lines;
  std::istringstream in(dump);
  bool inside = false;
  for (std::string line; std::getline(in, line);) {
    if (line.rfind("op 930 ", 0) == 0) inside = true;
    if (inside) lines.push_back(line);
    if (inside && line.rfind("op 937 ", 0) == 0) break;
  }
  return lines;
}

// A binary PPM (P6, maxval 255).
struct Picture {
  int width = 0, height = 0;
  std::vector<unsigned char> rgb;
  std::array<int, 3> at(int x, int y) const {
    const std::size_t i = 3 * (static_cast<std::size_t>(y) * static_cast<std::size_t>(width) + std::size_t(x));
    return {rgb[i], rgb[i + 1], rgb[i + 2]};
  }
};

bool read_ppm(const std::string& file, Picture& p) {
  const std::vector<unsigned char> b = testkit::read_bytes(file);
  std::istringstream in(
      std::string(b.begin(), b.begin() + static_cast<std::ptrdiff_t>(std::min<std::size_t>(b.size(), 40))));
  std::string magic;
  int maxval = 0;
  in >> magic >> p.width >> p.height >> maxval;
  if (!in || magic != "P6" || maxval != 255) return false;
  const std::size_t data = static_cast<std::size_t>(in.tellg()) + 1;
  if (b.size() < data + 3 * std::size_t(p.width) * std::size_t(p.height)) return false;
  p.rgb.assign(b.begin() + static_cast<std::ptrdiff_t>(data), b.end());
  return true;
}

// The "window SX SY SC SR X Y W H" line of a replay.
struct Window {
  std::string scale_x, scale_y, col, row;
  int x = 0, y = 0, w = 0, h = 0;
};

bool window_of(const std::string& out, Window& w) {
  const std::size_t at = out.find("window ");
  if (at == std::string::npos) return false;
  std::istringstream in(out.substr(at + 7));
  in >> w.scale_x >> w.scale_y >> w.col >> w.row >> w.x >> w.y >> w.w >> w.h;
  return static_cast<bool>(in);
}

class ImgJournal : public ::testing::Test {
 protected:
  void SetUp() override {
    IMG_TOOL_NEED("pnmtorast", "pngtopnm");
    std::ofstream(dir / "a.pgm", std::ios::binary)
        << std::string("P5\n4 3\n255\n\x20\x40\x60\x80\xa0\xc0\xe0\xff\x10\x30\x50\x70", 23);
    ASSERT_EQ(img_tool::sh("pnmtorast -standard " + dir / "a.pgm" + " > " + dir / "a.ras").code, 0);
    // Four colours: a Sun raster with a colour map.
    std::string ppm = "P6\n5 2\n255\n";
    const unsigned char colours[4][3] = {{255, 0, 0}, {0, 160, 0}, {20, 40, 250}, {250, 250, 0}};
    for (int i = 0; i < 10; ++i)
      for (int k = 0; k < 3; ++k) ppm += static_cast<char>(colours[(i * 3 + i / 5) % 4][k]);
    testkit::spit(dir / "c.ppm", ppm);
    ASSERT_EQ(img_tool::sh("pnmtorast -standard " + dir / "c.ppm" + " > " + dir / "c.ras").code, 0);
  }
  bool picture(const std::string& png, Picture& p) {
    return img_tool::sh("pngtopnm " + png + " > " + png + ".ppm").code == 0 && read_ppm(png + ".ppm", p);
  }
  testkit::Outcome tool(const std::string& args) { return img_tool::sh(testkit::vokdev() + " " + args); }
  testkit::TempDir dir{"vokdev-img-journal-"};
};

TEST_F(ImgJournal, GroupsCopyRecordForRecordAndReplayWithTheirWindow) {
  struct Case {
    const char* name;
    const char* flags;
    const char* colour;  // the colour record's start
    bool drawn;
  };
  const Case cases[] = {
      {"plain", "", "op 934 2 0 0 0", true},
      {"packed", "--class 1 --packed", "op 934 2 0 1 256", true},
      {"draped", "--drape", "op 934 2 0 0 0", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string src = dir / c.name, copy = dir / (std::string(c.name) + "-copy");
    const auto journal = tool("img journal " + src + " " + dir / "a.ras" + " --transform 0.5 0 0 -0.5 1 4 " + c.flags);
    ASSERT_EQ(journal.code, 0) << journal.err;
    EXPECT_EQ(journal.out, std::string("rows 3 cols 4 class ") + c.colour[11] + "\n");
    const auto dump = tool("capture dump " + src + ".GRA");
    ASSERT_EQ(dump.code, 0) << dump.err;
    const auto source = group_lines(dump.out);
    // 930, the transformation or marker, box, size, colour, maps, rows (and
    // the draped pairs), the end.
    ASSERT_GE(source.size(), 7u) << dump.out;
    EXPECT_EQ(source.back().rfind("op 937 ", 0), 0u);
    EXPECT_NE(dump.out.find(c.colour), std::string::npos) << dump.out;

    // The journal device copies the group without drawing.
    const auto copied = tool("img replay " + src + ".GRA --device 1040 --journal " + copy);
    ASSERT_EQ(copied.code, 0) << copied.err;
    EXPECT_EQ(copied.out.find("window "), std::string::npos) << copied.out;
    EXPECT_NE(copied.out.find("status 0\n"), std::string::npos) << copied.out;
    EXPECT_EQ(group_lines(tool("capture dump " + copy + ".GRA").out), source);

    // On the canvas: the window the drawing takes, for an image that is
    // drawn; a draped image is passed over with status 0.
    const auto shown = tool("img replay " + src + ".GRA --device 9999 " + dir / "r.png");
    ASSERT_EQ(shown.code, 0) << shown.err;
    EXPECT_EQ(shown.out.find("window ") != std::string::npos, c.drawn) << shown.out;
    if (!c.drawn) {
      EXPECT_NE(shown.out.find("status 0\n"), std::string::npos) << shown.out;
    }
    // The canvas with a journal open: the group is written again as it was.
    const std::string again = dir / (std::string(c.name) + "-again");
    ASSERT_EQ(tool("img replay " + src + ".GRA --device 9999 --journal " + again).code, 0);
    EXPECT_EQ(group_lines(tool("capture dump " + again + ".GRA").out), source);
  }
}

// The canvas after a replay holds, in the window the replay printed, what
// "img show" draws of the same image with that window: every colour class,
// grey and mapped colours, at several scales.
TEST_F(ImgJournal, AReplayDrawsWhatTheDisplayDrawsOfTheImage) {
  struct Case {
    const char* image;
    const char* flags;
    const char* transform;
  };
  const Case cases[] = {
      {"a.ras", "--class 0", "0.5 0 0 -0.5 1 4"},
      {"a.ras", "--class 1", "0.5 0 0 -0.5 1 4"},
      {"a.ras", "--class 2 --packed", "0.25 0 0 -0.25 0.5 3"},
      {"c.ras", "--class 0", "0.5 0 0 -0.5 1 4"},
      {"c.ras", "--class 2", "0.5 0 0 -0.5 1 4"},
      {"c.ras", "--class 1", "0.4 0 0 -0.4 0.2 2"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.image) + " " + c.flags + " " + c.transform);
    const std::string j = dir / "j";
    ASSERT_EQ(tool("img journal " + j + " " + dir / c.image + " " + c.flags + " --transform " + c.transform).code, 0);
    const auto replayed = tool("img replay " + j + ".GRA --device 9999 " + dir / "r.png");
    ASSERT_EQ(replayed.code, 0) << replayed.err;
    EXPECT_NE(replayed.out.find("status 0\n"), std::string::npos) << replayed.out;
    Window w;
    ASSERT_TRUE(window_of(replayed.out, w)) << replayed.out;
    const auto shown = tool("img show " + dir / c.image + " --rect " + std::to_string(w.x) + " " + std::to_string(w.y) +
                            " " + std::to_string(w.w) + " " + std::to_string(w.h) + " --scale " + w.scale_x + " " +
                            w.scale_y + " --start " + w.col + " " + w.row + " " + dir / "s.png");
    ASSERT_EQ(shown.code, 0) << shown.out << shown.err;
    // With a journal open (mode 3) the group is copied, then drawn the same.
    const auto again = tool("img replay " + j + ".GRA --device 9999 --journal " + dir / "again " + dir / "r3.png");
    ASSERT_EQ(again.code, 0) << again.err;
    EXPECT_EQ(again.out, replayed.out);
    Picture r, r3, s;
    ASSERT_TRUE(picture(dir / "r.png", r));
    ASSERT_TRUE(picture(dir / "r3.png", r3));
    ASSERT_TRUE(picture(dir / "s.png", s));
    int differ = 0, differ3 = 0, compared = 0;
    for (int y = w.y; y < w.y + w.h && y < r.height && y < s.height; ++y)
      for (int x = w.x; x < w.x + w.w && x < r.width && x < s.width; ++x) {
        ++compared;
        if (r.at(x, y) != s.at(x, y)) ++differ;
        if (r3.at(x, y) != s.at(x, y)) ++differ3;
      }
    EXPECT_GT(compared, 1000);
    EXPECT_EQ(differ, 0);
    EXPECT_EQ(differ3, 0);
    // The image is there: its first cell's colour in the window, a cell
    // wide in the window's first row of the image.
    const std::array<int, 3> first =
        std::string(c.image) == "a.ras" ? std::array<int, 3>{32, 32, 32} : std::array<int, 3>{255, 0, 0};
    int found = 0;
    for (int y = w.y; y < w.y + w.h && y < r.height; ++y)
      for (int x = w.x; x < w.x + w.w && x < r.width; ++x) found += r.at(x, y) == first;
    const int cell = static_cast<int>(std::stod(w.scale_x));
    EXPECT_GE(found, (cell - 1) * (cell - 1)) << cell;
  }
}

// Device 108 answers whether the image meets the page; device 1041 plots
// the image through the hardcopy driver; a rotated transformation is
// refused on both drawing devices.
TEST_F(ImgJournal, TheDetectionDeviceThePlotterAndRotations) {
  const std::string j = dir / "j";
  for (const auto& [transform, visible] :
       std::vector<std::pair<const char*, const char*>>{{"0.01 0 0 -0.01 0 0.03", "1"}, {"0.5 0 0 -0.5 1 4", "0"}}) {
    ASSERT_EQ(tool("img journal " + j + " " + dir / "a.ras --transform " + transform).code, 0);
    const auto r = tool("img replay " + j + ".GRA --device 108");
    ASSERT_EQ(r.code, 0) << r.err;
    EXPECT_EQ(r.out.find("error"), std::string::npos) << r.out;
    EXPECT_NE(r.out.find(std::string("status 0\nvisible ") + visible + "\n"), std::string::npos) << transform << r.out;
  }
  // The plotter: the image's rows at 150 device pixels a cell (0.5 inch at
  // the driver's 300 a inch), every cell in its grey.
  ASSERT_EQ(tool("img journal " + j + " " + dir / "a.ras --class 1 --transform 0.5 0 0 -0.5 1 4").code, 0);
  const auto plotted = tool("img replay " + j + ".GRA --device 1041 " + dir / "p.ppm");
  ASSERT_EQ(plotted.code, 0) << plotted.err;
  EXPECT_EQ(plotted.out.find("error"), std::string::npos) << plotted.out;
  EXPECT_NE(plotted.out.find(" 4 3 600 450 "), std::string::npos) << plotted.out;
  EXPECT_NE(plotted.out.find("status 0\n"), std::string::npos) << plotted.out;
  Picture p;
  ASSERT_TRUE(read_ppm(dir / "p.ppm", p));
  ASSERT_EQ(p.width, 600);
  ASSERT_EQ(p.height, 450);
  const int grey[3][4] = {{0x20, 0x40, 0x60, 0x80}, {0xa0, 0xc0, 0xe0, 0xff}, {0x10, 0x30, 0x50, 0x70}};
  for (int row = 0; row < 3; ++row)
    for (int col = 0; col < 4; ++col) {
      const int g = grey[row][col];
      EXPECT_EQ(p.at(col * 150 + 75, row * 150 + 75), (std::array<int, 3>{g, g, g})) << row << " " << col;
    }
  // A rotation: the message, and the replay's status for a drawing that
  // failed (the drawing routine's own status is -2).
  ASSERT_EQ(tool("img journal " + j + " " + dir / "a.ras --transform 0.5 0.01 0 -0.5 1 4").code, 0);
  for (const auto& [device, text] : std::vector<std::pair<const char*, const char*>>{
           {"9999", "Cannot display image GRA because the map transformation involves rotation."},
           {"1041", "Cannot plot image GRA because the map transformation involves rotation."}}) {
    const auto r = tool("img replay " + j + ".GRA --device " + device + " 2>&1");
    ASSERT_EQ(r.code, 0) << r.err;
    EXPECT_NE(r.out.find(text), std::string::npos) << device << r.out;
    EXPECT_EQ(r.out.find("window "), std::string::npos) << device << r.out;
    EXPECT_NE(r.out.find("status -3\n"), std::string::npos) << device << r.out;
    // The replay goes on behind the group: no image record is taken for a
    // drawing record.
    EXPECT_EQ(r.out.find("\nerror "), std::string::npos) << device << r.out;
  }
}

TEST_F(ImgJournal, RefusalsAndDamagedJournals) {
  const std::string src = dir / "j";
  ASSERT_EQ(tool("img journal " + src + " " + dir / "a.ras").code, 0);
  for (const char* bad : {"--device 7", "--device 1040", "--device 108 --journal x", "--device 1041 out.png",
                          "--device 9999 out.ppm", "--device 108 out.png"})
    EXPECT_EQ(tool("img replay " + src + ".GRA " + bad).code, 2) << bad;
  EXPECT_EQ(tool("img journal " + dir / "k " + dir / "a.ras --packed").code, 2);
  EXPECT_EQ(tool("img journal " + dir / "k " + dir / "a.ras --class 3").code, 2);
  // Classes 1 and 2 always have packed rows: --packed changes nothing.
  ASSERT_EQ(tool("img journal " + dir / "k " + dir / "a.ras --class 1").code, 0);
  ASSERT_EQ(tool("img journal " + dir / "l " + dir / "a.ras --class 1 --packed").code, 0);
  EXPECT_EQ(tool("capture dump " + dir / "k.GRA").out, tool("capture dump " + dir / "l.GRA").out);
  // The file cut inside the group: a status, no crash.
  const std::string bytes = testkit::slurp(src + ".GRA");
  ASSERT_GT(bytes.size(), 100u);
  for (std::size_t keep : {bytes.size() - 40, bytes.size() - 100}) {
    std::ofstream(dir / "cut.GRA", std::ios::binary) << bytes.substr(0, keep);
    for (const char* device : {"9999", "1040 --journal "}) {
      const std::string extra = std::string(device) == "9999" ? "" : dir / "cut-copy";
      const auto r = tool("img replay " + dir / "cut.GRA --device " + device + extra);
      EXPECT_TRUE(r.code == 0 || r.code == 1) << keep << " " << device << " " << r.code << r.err;
    }
  }
}

// A three-band image journalled with its bands as red, green and blue: each
// class 0 row holds the three bands packed (red | green << 8 | blue << 16),
// in the order the bands are named; the bands need class 0.
TEST_F(ImgJournal, ThreeBandsPackIntoClassZeroRows) {
  IMG_TOOL_NEED("ppmtobmp");
  const int w = 5, h = 2;
  std::string ppm = "P6\n5 2\n255\n";
  for (int i = 0; i < w * h; ++i)
    for (int k = 0; k < 3; ++k) ppm += static_cast<char>((i * 37 + k * 91 + 3) % 256);
  testkit::spit(dir / "t.ppm", ppm);
  ASSERT_EQ(img_tool::sh("ppmtobmp -bpp 24 " + dir / "t.ppm" + " > " + dir / "t.bmp").code, 0);
  struct Case {
    const char* bands;
    int order[3];  // the colour band each of red, green and blue comes from
  } cases[] = {{"1 2 3", {0, 1, 2}}, {"3 2 1", {2, 1, 0}}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.bands);
    const auto r = tool("img journal " + dir / "t" + " " + dir / "t.bmp --rgb " + c.bands);
    ASSERT_EQ(r.code, 0) << r.err;
    std::vector<std::string> rows;
    for (const std::string& l : group_lines(tool("capture dump " + dir / "t.GRA").out))
      if (l.rfind("op 936 ", 0) == 0) rows.push_back(l);
    ASSERT_EQ(rows.size(), std::size_t(h));
    for (int y = 0; y < h; ++y) {
      std::string expect = "op 936 5 0";
      for (int x = 0; x < w; ++x) {
        const std::size_t at = 3 * std::size_t(y * w + x);
        const auto band = [&](int k) {
          return std::uint32_t(static_cast<unsigned char>(ppm[11 + at + std::size_t(k)]));
        };
        expect += " " + std::to_string(band(c.order[0]) | band(c.order[1]) << 8 | band(c.order[2]) << 16);
      }
      EXPECT_EQ(rows[std::size_t(y)], expect) << "row " << y;
    }
  }
  EXPECT_EQ(tool("img journal " + dir / "u " + dir / "t.bmp --rgb 1 2 3 --class 1").code, 2);
  EXPECT_EQ(tool("img journal " + dir / "u " + dir / "t.bmp --rgb 1 2").code, 2);
}

}  // namespace
