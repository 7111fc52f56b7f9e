#include <gtest/gtest.h>

#include <cstdint>
#include <sstream>
#include <string>
#include <vector>

#include "testkit/files.hpp"
#include "testkit/run_program.hpp"
#include "testkit/temp_dir.hpp"
#include "win32/gdi.hpp"
#include "win32/kernel.hpp"
#include "xlib/bitmap.hpp"

namespace {

using namespace wsys;

struct Picture {
  int width = 0, height = 0;
  std::vector<std::uint32_t> rgb;  // 0x00RRGGBB, rows from the top
};

bool have_netpbm() {
  return testkit::run_shell(
             "command -v pbmtoxbm && command -v pbmtosunicon && command -v ppmtobmp && "
             "command -v pnmtoplainpnm >/dev/null 2>&1")
             .code == 0;
}

// Reads a plain (text) PBM or PPM.
Picture parse_plain_pnm(const std::string& text) {
  Picture p;
  std::istringstream in(text);
  std::string magic;
  in >> magic >> p.width >> p.height;
  int maxval = 1;
  if (magic == "P3") in >> maxval;
  for (int i = 0; i < p.width * p.height; ++i) {
    if (magic == "P1") {
      char c = 0;
      in >> c;
      p.rgb.push_back(c == '1' ? 0x000000u : 0xFFFFFFu);
    } else {
      int r = 0, g = 0, b = 0;
      in >> r >> g >> b;
      p.rgb.push_back(static_cast<std::uint32_t>(r * 255 / maxval) << 16 |
                      static_cast<std::uint32_t>(g * 255 / maxval) << 8 | static_cast<std::uint32_t>(b * 255 / maxval));
    }
  }
  return p;
}

Picture netpbm_pixels(const std::string& command) {
  const auto out = testkit::run_shell(command + " | pnmtoplainpnm 2>/dev/null");
  return parse_plain_pnm(out.out);
}

// Draws `bitmap` with DrawBitmapAt (black text colour) on white.
Picture drawn(HBITMAP bitmap, int width, int height) {
  HDC screen = win32::GetDC(nullptr);
  HDC dc = win32::CreateCompatibleDC(screen);
  HBITMAP target = win32::CreateCompatibleBitmap(screen, width, height);
  HGDIOBJ old = win32::SelectObject(dc, target);
  win32::PatBlt(dc, 0, 0, width, height, win32::WHITENESS);
  win32::SetTextColor(dc, win32::RGB(0, 0, 0));
  win32::SetBkColor(dc, win32::RGB(255, 255, 255));
  DrawBitmapAt(dc, bitmap, RECT{0, 0, width, height});
  Picture p;
  win32::SnapshotPixels(dc, p.width, p.height, p.rgb);
  win32::SelectObject(dc, old);
  win32::DeleteObject(target);
  win32::DeleteDC(dc);
  win32::ReleaseDC(nullptr, screen);
  return p;
}

// A row of a drawn picture as 0 (black) and 1 (white).
std::string row_bits(const Picture& p, int y) {
  std::string s;
  for (int x = 0; x < p.width; ++x) s += p.rgb[static_cast<std::size_t>(y * p.width + x)] == 0 ? '0' : '1';
  return s;
}

// A picture of every width class: bits that set row and column edges apart.
std::string pbm_pattern(int w, int h) {
  std::string s = "P1\n" + std::to_string(w) + " " + std::to_string(h) + "\n";
  std::uint32_t seed = 12345u + static_cast<std::uint32_t>(w);
  for (int y = 0; y < h; ++y) {
    for (int x = 0; x < w; ++x) {
      seed = seed * 1103515245u + 12345u;
      const bool on = x == 0 || x == w - 1 || y == 0 || ((seed >> 16) & 1);
      s += on ? "1 " : "0 ";
    }
    s += "\n";
  }
  return s;
}

std::string ppm_pattern(int w, int h, int colours) {
  std::string s = "P3\n" + std::to_string(w) + " " + std::to_string(h) + "\n255\n";
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) {
      const int k = (x * 7 + y * 13) % colours;
      s += std::to_string(k * 37 % 256) + " " + std::to_string(k * 91 % 256) + " " + std::to_string(255 - k * 5 % 256) +
           "\n";
    }
  return s;
}

class PictureFiles : public ::testing::Test {
 protected:
  void SetUp() override { win32::kernel::reset_for_test(); }
  testkit::TempDir dir{"winsys-bitmap-"};
};

TEST_F(PictureFiles, NetpbmFilesOfAnyWidthGiveNetpbmsPixels) {
  if (!have_netpbm()) GTEST_SKIP() << "netpbm (pbmtoxbm, pbmtosunicon, ppmtobmp) is not installed";
  struct Kind {
    const char* name;
    const char* make;  // from the pattern to the picture file
    const char* back;  // from the picture file to netpbm's own pixels
    bool colour;
  } kinds[] = {
      {"xbm", "pbmtoxbm", "xbmtopbm", false},          {"sun", "pbmtosunicon", "sunicontopnm", false},
      {"bmp1", "ppmtobmp -bpp 1", "bmptopnm", false},  {"bmp8", "ppmtobmp -bpp 8", "bmptopnm", true},
      {"bmp24", "ppmtobmp -bpp 24", "bmptopnm", true},
  };
  for (int width : {1, 7, 8, 9, 15, 16, 17, 20, 33, 64}) {
    const int height = 5;
    const std::string pbm = dir / ("p" + std::to_string(width) + ".pbm");
    const std::string ppm = dir / ("p" + std::to_string(width) + ".ppm");
    testkit::spit(pbm, pbm_pattern(width, height));
    testkit::spit(ppm, ppm_pattern(width, height, 40));
    for (const Kind& k : kinds) {
      SCOPED_TRACE(std::string(k.name) + " width " + std::to_string(width));
      const std::string file = dir / (std::string(k.name) + std::to_string(width));
      ASSERT_EQ(
          testkit::run_shell(std::string(k.make) + " " + (k.colour ? ppm : pbm) + " > " + file + " 2>/dev/null").code,
          0);
      const Picture expected = netpbm_pixels(std::string(k.back) + " " + file + " 2>/dev/null");
      ASSERT_GT(expected.width, 0);
      HBITMAP bitmap = nullptr;
      std::int32_t w = 0, h = 0;
      HDC screen = win32::GetDC(nullptr);
      const Status st = k.name[0] == 'b' ? LoadBmpFile(screen, file.c_str(), bitmap, w, h)
                                         : LoadBitmapTextFile(file.c_str(), bitmap, w, h);
      win32::ReleaseDC(nullptr, screen);
      ASSERT_EQ(st, 1);
      EXPECT_EQ(w, expected.width);
      EXPECT_EQ(h, expected.height);
      const Picture got = drawn(bitmap, w, h);
      EXPECT_EQ(got.rgb, expected.rgb);
      win32::DeleteObject(bitmap);
    }
  }
}

TEST_F(PictureFiles, XBitmapBytesAreInvertedAndReversed) {
  // 0x01 (only the leftmost pixel set) becomes 0x7F; items past the
  // bitmap's bytes are read over.
  const std::string file = dir / "one.xbm";
  testkit::spit(file,
                "#define one_width 16\n#define one_height 2\nstatic char one_bits[] = {\n"
                "   0x01, 0x80,\n0x00,0xff,\n 0x55, 0xaa};\n");
  HBITMAP bitmap = nullptr;
  std::int32_t w = 0, h = 0;
  ASSERT_EQ(LoadBitmapTextFile(file.c_str(), bitmap, w, h), 1);
  // Bits of 0 take the text colour (black), bits of 1 the background.
  EXPECT_EQ(row_bits(drawn(bitmap, 16, 2), 0), "0111111111111110");
  EXPECT_EQ(row_bits(drawn(bitmap, 16, 2), 1), "1111111100000000");
  std::int16_t hh = 0, ww = 0;
  EXPECT_EQ(GetBitmapSize(bitmap, hh, ww), 1);
  EXPECT_EQ(hh, 2);  // height first
  EXPECT_EQ(ww, 16);
  win32::DeleteObject(bitmap);
  EXPECT_EQ(GetBitmapSize(nullptr, hh, ww), 0);
}

TEST_F(PictureFiles, SunIconItemsGiveHighByteFirstInverted) {
  const std::string file = dir / "i.icon";
  testkit::spit(file, "/* Format_version=1, Width=16, Height=1, Depth=1, Valid_bits_per_item=16\n */\n\t0x80FF\n");
  HBITMAP bitmap = nullptr;
  std::int32_t w = 0, h = 0;
  ASSERT_EQ(LoadBitmapTextFile(file.c_str(), bitmap, w, h), 1);
  EXPECT_EQ(row_bits(drawn(bitmap, 16, 1), 0), "0111111100000000");  // bytes 0x7F, 0x00
  win32::DeleteObject(bitmap);
}

// Items stand 7 characters apart ("0xXXXX" and a separator): the next one
// is looked for from 7 characters after the start of the last, so an item
// run on without a separator is passed over.
TEST_F(PictureFiles, SunIconItemsAreLookedForSevenCharactersOn) {
  const std::string file = dir / "i.icon";
  testkit::spit(file, "/* Width=16, Height=2\n */\n0x80FF0xAAAA,0x0000,\n");
  HBITMAP bitmap = nullptr;
  std::int32_t w = 0, h = 0;
  ASSERT_EQ(LoadBitmapTextFile(file.c_str(), bitmap, w, h), 1);
  EXPECT_EQ(row_bits(drawn(bitmap, 16, 2), 0), "0111111100000000");
  EXPECT_EQ(row_bits(drawn(bitmap, 16, 2), 1), "1111111111111111") << "0x0000, not the run-on 0xAAAA";
  win32::DeleteObject(bitmap);
}

TEST_F(PictureFiles, DamagedFilesGiveStatusZero) {
  struct Case {
    const char* name;
    std::string text;
  } cases[] = {
      {"no size words", "#define a 4\n#define b 4\nstatic char a_bits[] = {\n0x00};\n"},
      {"data line without items", "#define a_width 8\n#define a_height 2\nstatic char a_bits[] = {\n0x00,\nzz\n};\n"},
      {"closing brace on a line of its own",
       "#define a_width 8\n#define a_height 1\nstatic char a_bits[] = {\n0x00\n};\n"},
      {"blank line after the items", "#define a_width 8\n#define a_height 1\nstatic char a_bits[] = {\n0x00};\n\n"},
      {"bytes missing", "#define a_width 16\n#define a_height 2\nstatic char a_bits[] = {\n0x00,0x00};\n"},
      {"huge size", "#define a_width 100000\n#define a_height 100000\nstatic char a_bits[] = {\n0x00};\n"},
      {"negative size", "#define a_width -8\n#define a_height 1\nstatic char a_bits[] = {\n0x00};\n"},
      {"not a digit", "#define a_width 8\n#define a_height 1\nstatic char a_bits[] = {\n0xg0};\n"},
      {"sun without slash", "* Width=16, Height=1\n */\n0x0000\n"},
      {"sun without height", "/* Width=16\n */\n0x0000\n"},
      {"sun item cut short", "/* Width=16, Height=1\n */\n0x00\n"},
      {"sun items missing", "/* Width=32, Height=2\n */\n0x0000,0x0000\n"},
      {"empty", ""},
  };
  for (const Case& c : cases) {
    const std::string file = dir / "bad";
    testkit::spit(file, c.text);
    HBITMAP bitmap = nullptr;
    std::int32_t w = 0, h = 0;
    EXPECT_EQ(LoadBitmapTextFile(file.c_str(), bitmap, w, h), 0) << c.name;
    EXPECT_EQ(bitmap, nullptr) << c.name;
  }
  HBITMAP bitmap = nullptr;
  std::int32_t w = 0, h = 0;
  EXPECT_EQ(LoadBitmapTextFile((dir / "absent").c_str(), bitmap, w, h), 0);
  HDC screen = win32::GetDC(nullptr);
  EXPECT_EQ(LoadBmpFile(screen, (dir / "absent").c_str(), bitmap, w, h), 0);
  win32::ReleaseDC(nullptr, screen);
}

// A .bmp header with the given fields, followed by `tail` bytes.
std::vector<unsigned char> bmp(std::uint32_t off_bits, std::int32_t width, std::int32_t height, std::uint16_t bits,
                               std::uint32_t colours_used, std::size_t tail) {
  std::vector<unsigned char> b;
  auto put = [&](std::uint64_t v, int n) {
    for (int i = 0; i < n; ++i) b.push_back(static_cast<unsigned char>(v >> (8 * i)));
  };
  b.push_back('B');
  b.push_back('M');
  put(54 + tail, 4);
  put(0, 4);
  put(off_bits, 4);
  put(40, 4);
  put(static_cast<std::uint32_t>(width), 4);
  put(static_cast<std::uint32_t>(height), 4);
  put(1, 2);
  put(bits, 2);
  put(0, 4);
  put(0, 4);
  put(0, 4);
  put(0, 4);
  put(colours_used, 4);
  put(0, 4);
  b.resize(b.size() + tail, 0);
  return b;
}

TEST_F(PictureFiles, BmpSizesAreCheckedAgainstTheFile) {
  struct Case {
    const char* name;
    std::vector<unsigned char> bytes;
    Status status;
  } cases[] = {
      {"well formed 2x2 24-bit", bmp(54, 2, 2, 24, 0, 16), 1},
      {"rows past the end", bmp(54, 2, 3, 24, 0, 16), 0},
      {"huge rows", bmp(54, 30000, 30000, 24, 0, 16), 0},
      {"colour table past the file", bmp(54, 4, 4, 8, 0x80000000u, 16), 0},
      {"offset past the file", bmp(5000, 1, 1, 24, 0, 4), 0},
      {"offset inside the headers", bmp(20, 1, 1, 24, 0, 40), 0},
      {"zero width", bmp(54, 0, 1, 24, 0, 4), 0},
      {"odd bit count", bmp(54, 1, 1, 7, 0, 4), 0},
      {"headers cut short", std::vector<unsigned char>{'B', 'M', 0, 0}, 0},
  };
  for (const Case& c : cases) {
    const std::string file = dir / "x.bmp";
    testkit::write_bytes(file, c.bytes);
    HBITMAP bitmap = nullptr;
    std::int32_t w = 0, h = 0;
    HDC screen = win32::GetDC(nullptr);
    EXPECT_EQ(LoadBmpFile(screen, file.c_str(), bitmap, w, h), c.status) << c.name;
    win32::ReleaseDC(nullptr, screen);
    if (bitmap) win32::DeleteObject(bitmap);
  }
}

TEST_F(PictureFiles, DisabledPictureKeepsTheTargetWhereThePictureIsLightGrey) {
  HDC screen = win32::GetDC(nullptr);
  HDC picture_dc = win32::CreateCompatibleDC(screen);
  HBITMAP picture = win32::CreateCompatibleBitmap(screen, 8, 8);
  HGDIOBJ old = win32::SelectObject(picture_dc, picture);
  HBRUSH grey = win32::CreateSolidBrush(win32::RGB(0xC0, 0xC0, 0xC0));
  const RECT all{0, 0, 8, 8};
  win32::FillRect(picture_dc, &all, grey);
  win32::SetPixel(picture_dc, 4, 4, win32::RGB(0, 0, 0));
  win32::SelectObject(picture_dc, old);

  HDC dc = win32::CreateCompatibleDC(screen);
  HBITMAP target = win32::CreateCompatibleBitmap(screen, 8, 8);
  old = win32::SelectObject(dc, target);
  HBRUSH red = win32::CreateSolidBrush(win32::RGB(200, 0, 0));
  win32::FillRect(dc, &all, red);
  EXPECT_EQ(DrawBitmapDisabled(dc, picture, all), 1);
  EXPECT_EQ(DrawBitmapDisabled(dc, nullptr, all), 0);
  Picture p;
  win32::SnapshotPixels(dc, p.width, p.height, p.rgb);
  for (int y = 0; y < 8; ++y)
    for (int x = 0; x < 8; ++x) {
      const std::uint32_t v = p.rgb[static_cast<std::size_t>(y * 8 + x)];
      if (x == 4 && y == 4) {
        EXPECT_NE(v, 0xC80000u);
      } else if (!(x == 5 && y == 5)) {
        EXPECT_EQ(v, 0xC80000u) << x << "," << y;
      }
    }
  win32::SelectObject(dc, old);
  win32::DeleteObject(target);
  win32::DeleteObject(picture);
  win32::DeleteObject(grey);
  win32::DeleteObject(red);
  win32::DeleteDC(dc);
  win32::DeleteDC(picture_dc);
  win32::ReleaseDC(nullptr, screen);
}

}  // namespace
