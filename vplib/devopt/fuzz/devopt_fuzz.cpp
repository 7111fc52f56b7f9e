// Any bytes as a device option file, a printer layout file and a
// calibration file: read, then every kind of lookup.
#include <unistd.h>

#include <array>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <string>

#include "vplib/hardcopy/devopt.hpp"

#include "fuzz_input.hpp"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const FuzzInputFile input(data, size, "devopt-fuzz");
  if (!input.ok()) return 0;
  const char* name = input.path().c_str();
  // "$" lines would change this process's environment: only plain names are
  // taken, and those are harmless here.
  vp::opt_clear();
  vp::opt_read_file(name);
  std::string text;
  int ivalue = 0;
  float rvalue = 0;
  for (const char* key : {"SCALE", "PEN", "PASS", "FONT", "INPUT", "MODEL"}) {
    vp::opt_get_text(key, text);
    vp::opt_get_int(key, ivalue);
    vp::opt_get_real(key, rvalue);
    for (int occ = -1; occ < 3; ++occ)
      for (int val = -1; val < 3; ++val)
        for (int kind = -1; kind < 4; ++kind) {
          int o = occ, v = val, k = kind;
          vp::opt_get(key, o, v, k, text, ivalue, rvalue);
        }
  }
  int pen = -3, c, m, y, k;
  float tint;
  vp::opt_get_pen(pen, c, m, y, k, tint, text);
  for (int p : {-1, -2, -2, 1, 2, 3}) {
    pen = p;
    vp::opt_get_pen(pen, c, m, y, k, tint, text);
  }
  int pass = 0;
  std::array<float, 8> angles{};
  std::array<std::string, 8> includes;
  vp::opt_get_pass(pass, text, angles, includes);
  vp::opt_get_font_kind(1);

  int r = 0, s = 0, t = 0;
  if (vp::lay_open(name, r, s, text, t) == 0) {
    int x1, y1, x2, y2;
    vp::lay_paper("A4", x1, y1, x2, y2);
    std::array<float, 5> a{}, b{};
    vp::lay_screen(300, 1, a, b);
    for (const char* h : {"*POSITIVE", "*NEGATIVE", "*FONT", "*DPI 300"}) {
      long cursor = 0;
      std::string line;
      for (int i = 0; i < 10000 && vp::lay_section_line(h, cursor, line) == 0; ++i) {
      }
    }
    vp::lay_close();
  }
  vp::cal_reset();
  vp::cal_read_file(name);
  float co, mo, yo, ko;
  vp::cal_apply_cmyk(10, 50, 90, 100, co, mo, yo, ko);
  return 0;
}
