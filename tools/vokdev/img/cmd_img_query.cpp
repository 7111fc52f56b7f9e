// "vokdev img query NAME": each property of an image as its own query, one
// line each, -1 in place of the values of a query that fails:
//   type CODE NAME, found PATH, size COLS ROWS, bands N, depth N,
//   compression R TEXT, colourmap R, statistics R MIN MAX MEAN SD,
//   transform AX AY BX BY CX CY, extent XMIN YMIN XMAX YMAX, cell DX DY,
//   rotated R, class N NAME
// "vokdev img describe NAME": the description report of the image.
#include <cstdio>
#include <string>
#include <vector>

#include "vmbase/cliaids.hpp"
#include "voklib/image_access.hpp"
#include "voklib/image_describe.hpp"
#include "voklib/imginf.hpp"

namespace vokdev_img {

namespace {

const char* class_name(int c) {
  static const char* const kNames[6] = {"UNKNOWN", "MONOCHROME", "GRAYSCALE", "PSEUDOCOLOR", "MULTIBAND", "TRUECOLOR"};
  return c >= 0 && c <= 5 ? kNames[c] : "UNKNOWN";
}

void values(const char* what, bool ok, const std::vector<double>& v) {
  std::printf("%s", what);
  if (!ok) std::printf(" -1");
  else
    for (double x : v) std::printf(" %.15g", x);
  std::printf("\n");
}

}  // namespace

int img_query(const std::vector<std::string>& a) {
  if (a.size() != 2) {
    std::fprintf(stderr, "usage: vokdev img query NAME\n");
    return 2;
  }
  const char* name = a[1].c_str();
  std::string found, type_name;
  int type = -1;
  const bool identified = vok::img_identify(name, found, type) == 1;
  if (identified && vok::img_type_name(type_name, type) == 1) std::printf("type %d %s\n", type, type_name.c_str());
  else if (identified) std::printf("type %d\n", type);
  else std::printf("type -1\n");
  std::printf("found %s\n", identified ? found.c_str() : "-1");
  const char* f = found.c_str();
  int rows = 0, columns = 0, bands = 0, depth = 0;
  const bool sized = vok::img_size(type, f, rows, columns) == 1;
  values("size", sized, {double(columns), double(rows)});
  const bool banded = vok::img_bands(type, f, bands) == 1;
  values("bands", banded, {double(bands)});
  const bool deep = vok::img_depth(type, f, depth) == 1;
  values("depth", deep, {double(depth)});
  std::string method;
  const int compressed = vok::img_compression(type, f, method);
  if (compressed == 1) std::printf("compression 1 %s\n", method.c_str());
  else std::printf("compression %d\n", compressed);
  std::printf("colourmap %d\n", vok::img_has_colormap(type, f));
  float stats[4] = {0, 0, 0, 0};
  const int have_stats = vok::img_statistics(type, f, stats);
  if (have_stats == 1)
    std::printf("statistics 1 %.9g %.9g %.9g %.9g\n", double(stats[0]), double(stats[1]), double(stats[2]),
                double(stats[3]));
  else std::printf("statistics %d\n", have_stats);
  double t[6] = {0, 0, 0, 0, 0, 0};
  const bool have_transform = vok::img_transform(type, f, t) == 1;
  values("transform", have_transform, {t[0], t[1], t[2], t[3], t[4], t[5]});
  double box[4] = {0, 0, 0, 0}, cx = 0, cy = 0;
  const bool boxed = vok::imgboxC(type, f, box) == 1;
  values("extent", boxed, {box[0], box[1], box[2], box[3]});
  const bool celled = vok::imgcelC(type, f, cx, cy) == 1;
  values("cell", celled, {cx, cy});
  values("rotated", have_transform, {double(vok::imgisrC(t))});
  vok::ImageDescription d;
  if (vok::img_query(name, d) == 1) std::printf("class %d %s\n", d.image_class, class_name(d.image_class));
  else std::printf("class -1\n");
  return 0;
}

int img_describe(const std::vector<std::string>& a) {
  if (a.size() != 2) {
    std::fprintf(stderr, "usage: vokdev img describe NAME\n");
    return 2;
  }
  vok::ImageDescription d;
  int st = 0;
  vok::IMGQRY(vm::CFStr(a[1]), d, st);
  if (st != 0) return 1;
  vm::P23INI();
  vok::PRTIMG(vm::CFStr(a[1]), d, st);
  vm::P23END();
  return st == 0 ? 0 : 1;
}

}  // namespace vokdev_img
