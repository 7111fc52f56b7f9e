// Spatial index files of a coverage:
//   vokdev binex COVERAGE KIND [SUBCLASS]
//       whether the index file of KIND exists (1 points, 2 arcs, 3
//       polygons, 4 an annotation subclass, 5 a region subclass)
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "vokdev.hpp"
#include "voklib/binsys.hpp"

namespace {

int binex(const std::vector<std::string>& a) {
  if (a.size() != 2 && a.size() != 3) {
    std::fprintf(stderr, "usage: vokdev binex COVERAGE KIND [SUBCLASS]\n");
    return 2;
  }
  int exists = 0, status = 0;
  const int kind = std::atoi(a[1].c_str());
  vok::BINEX2(a[0], a.size() == 3 ? a[2] : std::string(" "), kind, exists, status);
  std::printf("exists %d status %d\n", exists, status);
  return status == 0 ? 0 : 1;
}

}  // namespace

VOKDEV_COMMAND("binex", binex, "COVERAGE KIND [SUBCLASS]");
