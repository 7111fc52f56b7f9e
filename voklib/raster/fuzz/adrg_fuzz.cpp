// ADRG support files of any content: the input becomes the general
// information, transmittal header and source files of one directory, and
// the geometry and tile index map of each kind of name are read.

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "fuzz_folder.hpp"
#include "voklib/adrg.hpp"

namespace {

const std::string& dir() {
  static const fuzzing::Folder folder("adrg-fuzz-");
  static const std::string d = [] {
    const std::string t = (folder.path() / "DISKNAME").string();
    std::filesystem::create_directories(t);
    return t;
  }();
  return d;
}

void put(const std::string& name, const std::uint8_t* data, std::size_t size) {
  fuzzing::write_input(dir() + "/" + name, data, size);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  for (const char* n : {"ABCDEF01.GEN", "TRANSH01.THF", "DISKNAME.SOU"}) put(n, data, size);
  for (const char* n : {"ABCDEF01.IMG", "ABCDEF01.OVR", "ABCDEF01.CPH", "ABCDEF01.L01"}) {
    const std::string name = dir() + "/" + n;
    vok::AdrgGeometry g;
    if (vok::adrg_image_geometry(name, g) == 1 && g.tile_rows > 0 && g.tile_columns > 0) {
      std::vector<std::int16_t> tim(static_cast<std::size_t>(g.tile_rows) * static_cast<std::size_t>(g.tile_columns));
      vok::adrg_read_tim(name, tim, g.tile_rows, g.tile_columns);
    }
  }
  return 0;
}
