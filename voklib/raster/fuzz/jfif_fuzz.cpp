// JPEG files of any content: the header is read, then the file is opened
// and every row of every band asked for.

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "fuzz_folder.hpp"
#include "voklib/jfif.hpp"

namespace {

const std::string& path() {
  static const fuzzing::Folder folder("jfif-fuzz-");
  static const std::string p = (folder.path() / "i.jpg").string();
  return p;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  std::FILE* f = std::fopen(path().c_str(), "w+b");
  if (!f) return 0;
  std::fwrite(data, 1, size, f);
  std::fflush(f);
  std::rewind(f);
  std::int32_t h[6];
  if (vok::jfif_read_header(f, h) == 0 && h[0] > 0 && h[1] > 0 &&
      static_cast<long long>(h[0]) * h[1] * (h[2] > 0 ? h[2] : 1) <= (1 << 22)) {
    for (int band : {0, 1, 4}) {
      std::rewind(f);
      if (vok::jfif_open_read(f, h, band) != 0) continue;
      std::vector<unsigned char> row(static_cast<std::size_t>(h[0]) * 3);
      for (int r = 0; r < h[1]; ++r)
        if (vok::jfif_read_rows(row, r, 0, h[0]) != 0) break;
      vok::jfif_close_read();
    }
  }
  std::fclose(f);
  return 0;
}
