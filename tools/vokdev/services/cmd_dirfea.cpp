// vokdev dirfea NAME KIND: the listing of what a workspace or directory
// holds (kinds 1 coverages, 2 TINs, 3 grids, 4 tables, 5 feature classes of
// a coverage, 6 grid stacks, 7 images, 8 to 10 the spatial database add-on).
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "general/workspace_listing.hpp"
#include "vokdev.hpp"

namespace {

int run_dirfea(const std::vector<std::string>& args) {
  if (args.size() != 2) {
    std::fprintf(stderr, "usage: vokdev dirfea NAME KIND\n");
    return 2;
  }
  char* end = nullptr;
  errno = 0;
  const long kind = std::strtol(args[1].c_str(), &end, 10);
  if (end == args[1].c_str() || *end != '\0' || errno == ERANGE || kind < -1000000 || kind > 1000000) {
    std::fprintf(stderr, "usage: vokdev dirfea NAME KIND\n");
    return 2;
  }
  int status = 0;
  vok::DIRFEA(vm::CFStr(args[0]), static_cast<int>(kind), status);
  std::fflush(stdout);
  if (status != 0) std::fprintf(stderr, "status %d\n", status);
  return status == 0 ? 0 : 1;
}

}  // namespace

VOKDEV_COMMAND("dirfea", run_dirfea, "dirfea NAME KIND");
