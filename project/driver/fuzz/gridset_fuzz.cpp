// Grid files of any content through the grid-set reader and the shifts: the
// input is a two-byte length (most significant first), the definition file
// of that length, then the data file. Points are shifted at every area's
// centre and near its corners, by the ordinary and by the CNT rules, forward
// and inverse.
#include <stdlib.h>
#include <unistd.h>

#include <array>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "driver/driver.hpp"
#include "vmbase/msg.hpp"

#include "fuzz_folder.hpp"

namespace {

void write(const std::string& path, const std::uint8_t* data, std::size_t size) {
  if (FILE* f = std::fopen(path.c_str(), "wb")) {
    if (size) std::fwrite(data, 1, size, f);
    std::fclose(f);
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static const fuzzing::Folder folder("gridset-fuzz-");
  static const std::string dir = [] {
    vm::base::set_stdout_enabled(false);
    std::string d = folder.path().string();
    std::filesystem::create_directories(d + "/lib/prj");
    ::setenv("VOKHOME", d.c_str(), 1);
    return d;
  }();
  if (size < 2) return 0;
  const std::size_t def = std::min<std::size_t>(size - 2, (std::size_t{data[0]} << 8) | data[1]);
  for (const char* base : {"nadcon", "cnt"}) {
    write(dir + "/lib/prj/" + base + ".def", data + 2, def);
    write(dir + "/lib/prj/" + base + ".dat", data + 2 + def, size - 2 - def);
  }
  prj::reset_grid_sets();
  std::array<double, 2> p{};
  int st = 0;
  prj::DTU(0, p, st);
  // The areas as the reader took them, for points that reach the data file.
  std::vector<prj::GridArea> areas;
  if (st == 0) {
    int def_unit = 0, dat_unit = 0;
    prj::DTUOPN(def_unit, dat_unit, "nadcon", st);
    if (st == 0) prj::DTUDEF(def_unit, areas, st);
    prj::reset_grid_sets();
  }
  for (const prj::GridArea& a : areas) {
    const double cx = (a.west + a.east) / 2, cy = (a.south + a.north) / 2;
    for (const auto& q : std::vector<std::array<double, 2>>{
             {cx, cy}, {a.east - 1e-9, a.north - 1e-9}, {a.west, cy}, {a.east, a.north}}) {
      p = q;
      prj::DTU(1, p, st);
      p = q;
      prj::DTU3(1, p, st);
      p = q;
      prj::DTUINV(p, st);
    }
  }
  prj::reset_grid_sets();
  return 0;
}
