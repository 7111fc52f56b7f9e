// The polygon tools of the graphics kernel:
//   vokdev gk dice [--limit N] [--trapezoids] [FILE]
//   vokdev gk rectclip XMIN YMIN XMAX YMAX [FILE]
//   vokdev gk ringclean [FILE]
//   vokdev gk trapezoids [FILE]
// read one POLYGON or MULTIPOLYGON text a line (world coordinates), stream
// it into the polygon dicer and print "polygon K" for input line K, then:
// dice its pieces as "piece N WKT" (N the points handed to the panel sink),
// rectclip the clipped polygon as text or "null" when the clipper gives up,
// ringclean the cleaned rings as "ring N WKT", trapezoids each trapezoid as
// "piece 4 WKT". A non-zero dicer status prints "status S"; a line that is
// no polygon prints "error TEXT". Exit 0, 1 when a line was bad, 2 on a
// usage error.
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iostream>
#include <string>
#include <vector>

#include "polydice/polydice.hpp"
#include "polydice/wkt.hpp"

namespace {

void print_piece(int n, std::span<const float> x, std::span<const float> y, void*) {
  std::printf("piece %d %s\n", n, vp::wkt_from_rings(x, y).c_str());
}

int usage() {
  std::fprintf(stderr,
               "usage: vokdev gk dice [--limit N] [--trapezoids] [FILE]\n"
               "       vokdev gk rectclip XMIN YMIN XMAX YMAX [FILE]\n"
               "       vokdev gk ringclean [FILE]\n"
               "       vokdev gk trapezoids [FILE]\n");
  return 2;
}

bool real_arg(const std::string& t, double& v) {
  char* end = nullptr;
  v = std::strtod(t.c_str(), &end);
  return !t.empty() && end == t.c_str() + t.size() && std::isfinite(v);
}

}  // namespace

int gk_polygons(const std::vector<std::string>& args) {
  if (args.empty()) return usage();
  const std::string tool = args[0];
  int limit = 0;
  bool trapezoids = tool == "trapezoids";
  vp::ClipBox box;
  std::string file;
  std::size_t i = 1;
  if (tool == "rectclip") {
    if (args.size() < 5) return usage();
    if (!real_arg(args[1], box.xmin) || !real_arg(args[2], box.ymin) || !real_arg(args[3], box.xmax) ||
        !real_arg(args[4], box.ymax))
      return usage();
    i = 5;
  }
  for (; i < args.size(); ++i) {
    if (tool == "dice" && args[i] == "--limit" && i + 1 < args.size()) {
      char* end = nullptr;
      const long v = std::strtol(args[i + 1].c_str(), &end, 10);
      if (end != args[i + 1].c_str() + args[i + 1].size() || v < -2147483647L || v > 2147483647L) return usage();
      limit = static_cast<int>(v);
      ++i;
    } else if (tool == "dice" && args[i] == "--trapezoids") {
      trapezoids = true;
    } else if (file.empty() && !args[i].empty() && args[i][0] != '-') {
      file = args[i];
    } else {
      return usage();
    }
  }
  std::ifstream in;
  if (!file.empty()) {
    in.open(file);
    if (!in) {
      std::fprintf(stderr, "cannot read %s\n", file.c_str());
      return 1;
    }
  }
  std::istream& src = file.empty() ? std::cin : in;
  const vp::PanelSinkSlot old = vp::polydice_panel_sink({print_piece, nullptr});
  int rc = 0;
  std::string line;
  for (int k = 1; std::getline(src, line); ++k) {
    std::printf("polygon %d\n", k);
    vp::WktPolygons polys;
    std::string error;
    if (!vp::wkt_read(line, polys, error)) {
      std::printf("error %s\n", error.c_str());
      rc = 1;
      continue;
    }
    int st = vp::wkt_stream(polys);
    if (st != 0) {
      std::printf("status %d\n", st);
      continue;
    }
    const vp::DicePolygon& buf = vp::polydice_buffer();
    if (tool == "dice" || tool == "trapezoids") {
      vp::polydice_set_trapezoid_mode(trapezoids);
      // The trapezoid tool decomposes whatever its size.
      vp::polydice_output(tool == "trapezoids" ? 1 : limit, st);
      if (tool == "trapezoids" && buf.count <= 1) st = 0;
      vp::polydice_end();
      if (st != 0) std::printf("status %d\n", st);
    } else if (tool == "rectclip") {
      vp::DicePolygon p;
      vp::ClipBox ignored;
      vp::rectclip_copy_bounds(buf, p, ignored);
      vp::rectclip_orient(p);
      vp::DicePolygon out;
      const vp::DicePolygon* got = vp::rectclip_polygon(p, box, false, out);
      if (got == nullptr) {
        std::printf("null\n");
      } else {
        std::vector<float> x, y;
        for (int j = 0; j < got->count; ++j) {
          x.push_back(got->pairs[2 * static_cast<std::size_t>(j)]);
          y.push_back(got->pairs[2 * static_cast<std::size_t>(j) + 1]);
        }
        std::printf("%s\n", vp::wkt_from_rings(x, y).c_str());
      }
    } else if (tool == "ringclean") {
      const std::size_t n = static_cast<std::size_t>(buf.count);
      std::vector<float> xy(buf.pairs.begin(), buf.pairs.begin() + 2 * static_cast<std::ptrdiff_t>(n));
      std::vector<float> x(n + n / 3 + 1), y(n + n / 3 + 1);
      std::vector<int> lens(n / 3 + 1);
      int r = 0;
      vp::ringclean_real(static_cast<int>(n), xy, r, lens, x, y, 1, 1, 1, 1);
      std::size_t at = 0;
      for (int j = 0; j < r; ++j) {
        const std::size_t len = static_cast<std::size_t>(lens[static_cast<std::size_t>(j)]);
        std::printf(
            "ring %zu %s\n", len,
            vp::wkt_from_rings(std::span<const float>(x.data() + at, len), std::span<const float>(y.data() + at, len))
                .c_str());
        at += len;
      }
    }
  }
  vp::polydice_panel_sink(old);
  std::fflush(stdout);
  return rc;
}
