// Lattice and grid directories of any content: the input up to the first
// NUL byte is the header, the rest the cells file. Both are opened, their
// headers read and a few nodes and cells read back.
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <string_view>

#include "vmgridio/cell_layer.hpp"
#include "vmgridio/lattice.hpp"

#include "fuzz_folder.hpp"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static const fuzzing::Folder folder("store_fuzz_");
  static const std::string dir = (folder.path() / "s").string();
  std::filesystem::create_directories(dir);
  const std::string_view in(reinterpret_cast<const char*>(data), size);
  const std::size_t cut = in.find('\0');
  const std::string_view header = in.substr(0, cut);
  const std::string_view cells = cut == std::string_view::npos ? std::string_view() : in.substr(cut + 1);
  std::ofstream(dir + "/hdr", std::ios::binary | std::ios::trunc)
      .write(header.data(), static_cast<std::streamsize>(header.size()));
  std::ofstream(dir + "/cells", std::ios::binary | std::ios::trunc)
      .write(cells.data(), static_cast<std::streamsize>(cells.size()));

  int ch = 0, st = 0, ncols = 0;
  vm::LATOPR(vm::CFStr(dir), 128, ch, ncols, st);
  if (st == 0) {
    int nc = 0, nr = 0;
    double x0, y0, cx, cy;
    float zmin, zmax, v;
    vm::LATHDR(ch, nc, nr, x0, y0, cx, cy, zmin, zmax);
    vm::LATGET(ch, 1, 1, v);
    vm::LATGET(ch, nc, nr, v);
    const double box[4] = {x0, y0, x0 + cx, y0 + cy};
    double set[4];
    int rows = 0, cols = 0;
    vm::LATWIN(ch, box, rows, cols, set, st);
    vm::LATGET(ch, cols, rows, v);
    vm::LATCLS(ch, st);
  }
  const int layer = vm::CellLayerOpen(dir, false);
  if (layer > 0) {
    std::int32_t w = 0;
    vm::GetWindowCell(layer, 0, 0, &w);
    vm::GetWindowCell(layer, vm::PrivateWindowCols(layer) - 1, vm::PrivateWindowRows(layer) - 1, &w);
    vm::CellLayerClose(layer);
  }
  return 0;
}
