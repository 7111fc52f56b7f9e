// GRASS support files of any content: the input becomes a cell header, a
// second map's header, a range file and a colour table, each read by its reader.

#include <cstddef>
#include <climits>
#include <cstdint>
#include <filesystem>
#include <string>

#include "fuzz_folder.hpp"
#include "voklib/grass.hpp"

namespace {

const std::string& dir() {
  static const fuzzing::Folder folder("grass-fuzz-");
  static const std::string d = [] {
    const std::string t = folder.path().string();
    for (const char* e : {"m/cellhd", "m/cell_misc/a", "m/colr"}) std::filesystem::create_directories(t + "/" + e);
    return t;
  }();
  return d;
}

void put(const std::string& name, const std::uint8_t* data, std::size_t size) {
  fuzzing::write_input(dir() + "/" + name, data, size);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  vok::grass_set_gisdbase(dir());
  put("m/cellhd/a", data, size);
  put("m/cellhd/b", data, size);
  put("m/cell_misc/a/range", data, size);
  vok::GrassCellHead h;
  vok::grass_get_cellhd("a", "m", h);
  vok::GrassReclass r;
  vok::grass_read_cellhd("a", "m", r);
  vok::grass_free_reclass(r);
  vok::GrassRange g;
  vok::grass_read_range("a", "m", g);
  put("m/colr/a", data, size);
  vok::GrassColors c;
  if (vok::grass_read_colr("a", "m", c) == 1) {
    const std::int32_t values[] = {0, 1, -1, 5, 255, 256, 2047, 100000, INT32_MIN, INT32_MAX};
    unsigned char red[10], green[10], blue[10], set[10];
    vok::grass_colr_build(values, red, green, blue, set, c);
  }
  return 0;
}
