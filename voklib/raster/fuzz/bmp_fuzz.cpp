// Bitmap files of any content: the header is read in both byte orders, its
// palette read, and the file identified.

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "fuzz_folder.hpp"
#include "voklib/bmp.hpp"

namespace {

const std::string& path() {
  static const fuzzing::Folder folder("bmp-fuzz-");
  static const std::string p = (folder.path() / "i.bmp").string();
  return p;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  std::FILE* f = std::fopen(path().c_str(), "w+b");
  if (!f) return 0;
  std::fwrite(data, 1, size, f);
  std::fflush(f);
  for (int order : {vok::kBmpLittleEndian, 0}) {
    vok::BmpHeader h;
    if (vok::bmp_read_header(f, order, h) != 0) continue;
    const int count = h.colours_used > 0 && h.colours_used <= 256 ? static_cast<int>(h.colours_used) : 256;
    std::vector<unsigned char> palette(static_cast<std::size_t>(count) * 4);
    vok::bmp_read_palette(f, 14 + static_cast<long>(h.info_size % 4096), count, palette);
  }
  std::fclose(f);
  int bands = 0;
  vok::bmp_identify(path(), bands);
  return 0;
}
