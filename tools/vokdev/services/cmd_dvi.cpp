// Queries of the saved display record as start-up leaves it:
//   vokdev dvi size                 DVISIZ: the three values and the count
//   vokdev dvi pos                  DVIPOS: the seven values
#include <cstdio>
#include <string>
#include <vector>

#include "process/display_queries.hpp"
#include "process/dvisys.hpp"
#include "vokdev.hpp"

namespace {

int dvi(const std::vector<std::string>& a) {
  if (a.size() != 1 || (a[0] != "size" && a[0] != "pos")) {
    std::fprintf(stderr, "usage: vokdev dvi size|pos\n");
    return 2;
  }
  vok::DVIBD();
  if (a[0] == "size") {
    int v[3] = {}, count = 0;
    vok::DVISIZ(v, count);
    std::printf("%d %d %d %d\n", v[0], v[1], v[2], count);
  } else {
    int v[7] = {};
    vok::DVIPOS(v);
    std::printf("%d %d %d %d %d %d %d\n", v[0], v[1], v[2], v[3], v[4], v[5], v[6]);
  }
  return 0;
}

}  // namespace

VOKDEV_COMMAND("dvi", dvi, "size|pos: the display record's queries");
