// Tiling schemes:
//   vokdev tiling default FILE LOCATION XMIN YMIN XMAX YMAX LEVEL
//   vokdev tiling adaptive FILE LOCATION COVERAGE ITEM LIMIT XMIN YMIN XMAX YMAX
//                                   build a scheme; print the status
//   vokdev tiling info FILE         "tiles N level L"
//   vokdev tiling box FILE TILE     the tile's box, "XMIN YMIN XMAX YMAX"
//   vokdev tiling location FILE TILE
//                                   the tile's location
//   vokdev tiling overlap FILE XMIN YMIN XMAX YMAX
//                                   "-T" (one tile holds the box), "0" (no
//                                   tile) or "tiles T T ..."
//   vokdev tiling cover FILE COVERAGE
//                                   the status of writing the index coverage
//   vokdev tiling run SCRIPT        the tiling routines by their names
// A scheme that does not load prints "status S" with the load's status; a
// bad tile prints "status S" with the routine's status.
#include <cstdio>
#include <exception>
#include <string>
#include <vector>

#include "vmbase/bitmap.hpp"
#include "vokdev.hpp"
#include "voklib/tiling.hpp"

namespace vokdev::tiling_script {
int run(const std::string& path);
}

namespace {

int usage() {
  std::fprintf(stderr,
               "usage: vokdev tiling default FILE LOCATION XMIN YMIN XMAX YMAX LEVEL |\n"
               "       adaptive FILE LOCATION COVERAGE ITEM LIMIT XMIN YMIN XMAX YMAX |\n"
               "       info FILE | box FILE TILE | location FILE TILE | overlap FILE XMIN YMIN XMAX YMAX |\n"
               "       cover FILE COVERAGE | run SCRIPT\n");
  return 2;
}

void box4(const std::vector<std::string>& a, std::size_t from, double (&b)[4]) {
  for (int i = 0; i < 4; ++i) b[i] = std::stod(a[from + static_cast<std::size_t>(i)]);
}

int tiling(const std::vector<std::string>& a) {
  if (a.size() < 2) return usage();
  const std::string& op = a[0];
  if (op == "run") return a.size() == 2 ? vokdev::tiling_script::run(a[1]) : usage();
  double b[4];
  if (op == "default" && a.size() == 8) {
    box4(a, 3, b);
    std::printf("%d\n", vok::Tiling_Default(a[1].c_str(), a[2].c_str(), b, std::stoi(a[7])));
    return 0;
  }
  if (op == "adaptive" && a.size() == 10) {
    box4(a, 6, b);
    std::printf("%d\n",
                vok::Tiling_Adaptive(a[1].c_str(), a[2].c_str(), a[3].c_str(), a[4].c_str(), std::stoi(a[5]), b));
    return 0;
  }
  const bool shape = (op == "info" && a.size() == 2) || ((op == "box" || op == "location") && a.size() == 3) ||
                     (op == "overlap" && a.size() == 6) || (op == "cover" && a.size() == 3);
  if (!shape) return usage();
  const int st = vok::tiling_load(a[1].c_str());
  if (st != 0) {
    std::printf("status %d\n", st);
    return 1;
  }
  if (op == "info") {
    std::printf("tiles %d level %d\n", vok::tiling_info(1), vok::tiling_info(2));
  } else if (op == "box") {
    const int r = vok::tiling_tile_box(std::stoi(a[2]), b);
    if (r != 0) std::printf("status %d\n", r);
    else std::printf("%.17g %.17g %.17g %.17g\n", b[0], b[1], b[2], b[3]);
  } else if (op == "location") {
    char loc[256];
    const int r = vok::tiling_tile_location(std::stoi(a[2]), loc, sizeof loc);
    if (r != 0) std::printf("status %d\n", r);
    else std::printf("%s\n", loc);
  } else if (op == "cover") {
    std::printf("%d\n", vok::tiling_2_cover(a[2].c_str()));
  } else {
    box4(a, 2, b);
    const int r = vok::tiling_overlap_box(b);
    if (r <= 0) {
      std::printf("%d\n", r);
    } else {
      std::string line = "tiles";
      int t = 1;
      while (vm::BITNXT(t, t, r) == 1) {
        line += " " + std::to_string(t);
        ++t;
      }
      vm::BITCLS(r);
      std::printf("%s\n", line.c_str());
    }
  }
  vok::tiling_unload();
  return 0;
}

int tiling_main(const std::vector<std::string>& a) {
  try {
    return tiling(a);
  } catch (const std::exception&) {
    return usage();
  }
}

}  // namespace

VOKDEV_COMMAND("tiling", tiling_main,
               "default|adaptive|info|box|location|overlap|cover ... | run SCRIPT: tiling schemes");
