// Tiling scheme files of any content: the input becomes a scheme file that
// is loaded and, when it loads, queried tile by tile and box by box.
#include <stdlib.h>
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <string>

#include "vmbase/bitmap.hpp"
#include "voklib/tiling.hpp"
#include "fuzz_folder.hpp"

namespace {

const std::string& file() {
  static const fuzzing::Folder folder("tiling-fuzz-");
  static const std::string f = (folder.path() / "tiles.ts").string();
  return f;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  fuzzing::write_input(file(), data, size);
  if (vok::tiling_load(file().c_str()) != 0) return 0;
  double ext[4];
  vok::tiling_extent(ext);
  const int tiles = vok::tiling_info(1);
  for (int t = 0; t <= tiles + 1 && t < 4096; ++t) {
    double box[4];
    char loc[256];
    vok::tiling_tile_box(t, box);
    vok::tiling_tile_location(t, loc, sizeof loc);
  }
  const double mid[4] = {ext[0], ext[1], (ext[0] + ext[2]) / 2, (ext[1] + ext[3]) / 2};
  const int r = vok::tiling_overlap_box(mid);
  if (r > 0) vm::BITCLS(r);
  vok::tiling_unload();
  return 0;
}
