// CGM metafiles:
//   vokdev cgm dump FILE
//       the element trace ("cgxtrn: class,opcode,offset,length ...") and one
//       line per host call ("slot N ARGS..."); each reported status as
//       "status CODE: TEXT". Exit 1 when an error or a fatal status ended it.
#include <cstdio>
#include <string>
#include <vector>

#include "vokdev.hpp"
#include "vplib/cgm_dump.hpp"

namespace {

int cgm(const std::vector<std::string>& a) {
  if (a.size() != 2 || a[0] != "dump") {
    std::fprintf(stderr, "usage: vokdev cgm dump FILE\n");
    return 2;
  }
  std::FILE* f = std::fopen(a[1].c_str(), "rb");
  if (!f) {
    std::printf("status -30: System Error: error opening CGM.\n");
    return 1;
  }
  const int rc = vp::cgm::cgm_dump(f, stdout, 1);
  std::fclose(f);
  return rc;
}

}  // namespace

VOKDEV_COMMAND("cgm", cgm, "dump FILE");
