// The outline text engine on the fonts of the installed font index:
//   vokdev text pos FONT SIZE DIRECTION SPACING WIDTH TEXT [--res DPI]
// selects font (or font set) number FONT, sets both sizes to SIZE device
// units at DPI dots an inch (default 300), the direction, the spacing and
// expansion 1, and prints "pos X Y" per character (origin 0) and
// "extent XMIN YMIN XMAX YMAX" of the string fitted to WIDTH (0 natural).
//   vokdev text loops FONT SIZE CHAR|u:N [--mode 0|10] [--res DPI]
// prints "polygon N" and its N points "X Y" for each polygon of the
// character (a single character, or u:N its character value N).
//   vokdev text box | loc | parse | typeset ...: text boxes, text location
// and type-setting escapes (text_box.cpp).
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "text_box.hpp"
#include "vokdev.hpp"
#include "vplib/fontidx/fontidx.hpp"
#include "vplib/oftext/oftext.hpp"

namespace {

bool integer(const std::string& s, long& v) {
  char* end = nullptr;
  v = std::strtol(s.c_str(), &end, 10);
  return !s.empty() && end && *end == '\0';
}
bool number(const std::string& s, double& v) {
  char* end = nullptr;
  v = std::strtod(s.c_str(), &end);
  return !s.empty() && end && *end == '\0';
}

// Opens the engine, sets the resolution and selects the font.
bool start(long font, long res) {
  int status = 0;
  vp::OFOPEN(status);
  if (status != 0) {
    std::fprintf(stderr, "vokdev text: the outline text engine did not open (status %d)\n", status);
    return false;
  }
  const int r = static_cast<int>(res);
  vp::OFSRES(r, r, status);
  vp::OFFNTS(static_cast<int>(font), status);
  if (status != 0) {
    std::fprintf(stderr, "vokdev text: font %ld cannot be selected (status %d)\n", font, status);
    return false;
  }
  return true;
}

int usage() {
  std::fprintf(stderr,
               "usage: vokdev text pos FONT SIZE DIRECTION SPACING WIDTH TEXT [--res DPI]\n"
               "       vokdev text loops FONT SIZE CHAR|u:N [--mode 0|10] [--res DPI]\n"
               "       vokdev text box SETUP TEXT [--mode 0|1]\n"
               "       vokdev text loc CODE X Y XMIN YMIN XMAX YMAX\n"
               "       vokdev text parse TEXT\n"
               "       vokdev text typeset TEXT\n");
  return 2;
}

int pos(const std::vector<std::string>& a) {
  long font = 0, direction = 0, spacing = 0, res = 300;
  double size = 0, width = 0;
  if (a.size() < 6 || !integer(a[0], font) || !number(a[1], size) || !integer(a[2], direction) ||
      !integer(a[3], spacing) || !number(a[4], width))
    return usage();
  for (std::size_t i = 6; i < a.size(); ++i) {
    if (a[i] == "--res" && i + 1 < a.size() && integer(a[i + 1], res) && res > 0 && res <= 100000) ++i;
    else return usage();
  }
  if (direction < 0 || direction > 3 || spacing < 0 || spacing > 3) return usage();
  if (!start(font, res)) return 1;
  vp::OutlineTextState s;
  vp::of_get_state(s);
  s.vsize = s.hsize = static_cast<float>(size);
  s.direction = static_cast<int>(direction);
  s.spacing = static_cast<int>(spacing);
  s.expansion = 1.0f;
  vp::of_put_state(s);
  std::vector<std::uint32_t> values;
  vp::fontidx_map_string(a[5], values);
  const int n = static_cast<int>(values.size());
  std::vector<double> xs(values.size()), ys(values.size());
  const int st = vp::of_char_positions(n, values, width, 0, 0, xs, ys);
  if (st != 0) {
    std::fprintf(stderr, "vokdev text pos: positions failed (status %d)\n", st);
    return 1;
  }
  for (int i = 0; i < std::min(n, vp::kOfMaxChars); ++i)
    std::printf("pos %.4f %.4f\n", xs[static_cast<std::size_t>(i)], ys[static_cast<std::size_t>(i)]);
  double x0 = 0, y0 = 0, x1 = 0, y1 = 0;
  if (vp::of_text_extent(n, values, width, x0, y0, x1, y1) == 0)
    std::printf("extent %.4f %.4f %.4f %.4f\n", x0, y0, x1, y1);
  vp::of_close();
  return 0;
}

int loops(const std::vector<std::string>& a) {
  long font = 0, mode = 0, res = 300;
  double size = 0;
  if (a.size() < 3 || !integer(a[0], font) || !number(a[1], size)) return usage();
  for (std::size_t i = 3; i < a.size(); ++i) {
    if (a[i] == "--mode" && i + 1 < a.size() && integer(a[i + 1], mode) && (mode == 0 || mode == 10)) ++i;
    else if (a[i] == "--res" && i + 1 < a.size() && integer(a[i + 1], res) && res > 0 && res <= 100000) ++i;
    else return usage();
  }
  std::uint32_t value = 0;
  long v = 0;
  if (a[2].rfind("u:", 0) == 0 && integer(a[2].substr(2), v) && v >= 0) {
    value = static_cast<std::uint32_t>(v);
  } else {
    std::vector<std::uint32_t> values;
    vp::fontidx_map_string(a[2], values);
    if (values.size() != 1) return usage();
    value = values[0];
  }
  if (!start(font, res)) return 1;
  vp::OutlineTextState s;
  vp::of_get_state(s);
  s.vsize = s.hsize = static_cast<float>(size);
  vp::of_put_state(s);
  vp::GlyphPolygon polys[vp::kOfMaxLoops];
  int count = 0;
  const int st = vp::of_char_loops(static_cast<int>(mode), value, 0, 0, count, polys);
  if (st == 2 || (st == 0 && count == 0)) {
    // No outline: a blank, a character the font or the code set lacks, or
    // a font the rasterizer could not take.
    std::fprintf(stderr, "vokdev text loops: character %u of font %ld cannot be built\n", static_cast<unsigned>(value),
                 font);
    vp::of_close();
    return 1;
  }
  if (st != 0) {
    std::fprintf(stderr, "vokdev text loops: status %d\n", st);
    vp::of_close();
    return 1;
  }
  for (int k = 0; k < count; ++k) {
    std::printf("polygon %d\n", polys[k].points);
    for (int j = 0; j < polys[k].points; ++j)
      std::printf("%.4f %.4f\n", static_cast<double>(polys[k].xy[2 * j]), static_cast<double>(polys[k].xy[2 * j + 1]));
  }
  vp::of_close();
  return 0;
}

int text(const std::vector<std::string>& args) {
  if (args.empty()) return usage();
  const std::vector<std::string> rest(args.begin() + 1, args.end());
  if (args[0] == "pos") return pos(rest);
  if (args[0] == "loops") return loops(rest);
  const int rc = vokdev_text::text_box(args);
  return rc == -1 || rc == 2 ? usage() : rc;
}

}  // namespace

VOKDEV_COMMAND("text", text,
               "pos FONT SIZE DIRECTION SPACING WIDTH TEXT [--res DPI] | loops FONT SIZE CHAR|u:N [--mode 0|10] | "
               "box SETUP TEXT [--mode 0|1] | loc CODE X Y XMIN YMIN XMAX YMAX | parse TEXT | typeset TEXT");
