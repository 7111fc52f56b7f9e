// vokdev describe NAME: the description report (report flag 1) of a
// coverage, grid, grid stack, TIN or image, as &DESCRIBE finds its kind.
#include <cstdio>
#include <string>
#include <vector>

#include "projectsys/prjcall.hpp"
#include "vmbase/cliaids.hpp"
#include "vokdev.hpp"
#include "zep/lifecycle.hpp"
#include "zep/registration.hpp"
#include "zep/reports.hpp"

namespace {

int describe(const std::vector<std::string>& args) {
  if (args.size() != 1) {
    std::fprintf(stderr, "usage: vokdev describe NAME\n");
    return 2;
  }
  int st = 0;
  prj::PRJREG(st);
  zep::ZEPREG(st);
  vm::P23INI();
  const char* kind = nullptr;
  st = zep::describe_dataset(vm::CFStr(args[0]), 1, kind);
  vm::P23END();
  if (!kind) {
    std::fprintf(stderr, "vokdev describe: %s is no dataset of a known kind\n", args[0].c_str());
    return 1;
  }
  if (st != 0) {
    std::fprintf(stderr, "vokdev describe: unable to describe %s %s\n", kind, args[0].c_str());
    return 1;
  }
  return 0;
}

}  // namespace

VOKDEV_COMMAND("describe", describe, "describe NAME   the description report of a coverage, grid, stack, TIN or image");
