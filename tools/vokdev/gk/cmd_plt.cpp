// Plot files:
//   vokdev plt dump FILE    the bounds, then one record a line: CODE X Y VALUE TEXT
#include <array>
#include <cstdio>
#include <string>
#include <vector>

#include "vmbase/plotfile.hpp"
#include "vokdev.hpp"

namespace {

int dump(const std::string& name) {
  float b[4] = {};
  int st = 0;
  vm::PTBNDR(name, b[0], b[1], b[2], b[3], st);
  int ch = -1;
  if (st == 0) vm::PTOPEN(ch, name, st);
  if (st != 0) {
    std::fprintf(stderr, "vokdev plt: %s is not a plot file\n", name.c_str());
    return 1;
  }
  std::printf("bounds %.9g %.9g %.9g %.9g\n", b[0], b[1], b[2], b[3]);
  int code = 0, value = 0;
  std::array<float, 2> xy{};
  std::string text;
  long long n = 0;
  while (true) {
    vm::PTREAD(ch, code, xy, value, text, st);
    if (st != 0) break;
    ++n;
    std::printf("%d %.9g %.9g %d %s\n", code, xy[0], xy[1], value, text.c_str());
  }
  vm::PTCLOS(ch);
  if (st != 1) {
    std::fprintf(stderr, "vokdev plt: %s: damaged record after %lld records\n", name.c_str(), n);
    return 1;
  }
  return 0;
}

int plt(const std::vector<std::string>& a) {
  if (a.size() != 2 || a[0] != "dump") {
    std::fprintf(stderr, "usage: vokdev plt dump FILE\n");
    return 2;
  }
  return dump(a[1]);
}

}  // namespace

VOKDEV_COMMAND("plt", plt, "dump FILE: a plot file's bounds and records");
