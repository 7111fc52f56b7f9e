// TrueType font files: the reader's image, the style flags, table access
// over every directory entry of the image and glyph data reads across glyf.
#include <fcntl.h>
#include <unistd.h>

#include <cstddef>
#include <cstdint>

#include "fuzz_input.hpp"
#include "vplib/rasterizer/truetype.hpp"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace vp::fr;
  FuzzInputFile input(data, size, "raster-tt-file-fuzz");
  if (input.path().empty()) return 0;
  fr_pool_init();
  OpenFont font;
  TtFontFile file;
  font.kind_data = &file;
  font.fd = ::open(input.path().c_str(), O_RDONLY);
  if (font.fd < 0) return 0;
  if (fs_tt_read_image(font.fd, file) == 0) {
    volatile std::uint32_t sum = fs_tt_style_flags(file);
    const std::uint32_t n = static_cast<std::uint32_t>(file.image[4] << 8 | file.image[5]);
    for (std::uint32_t i = 0; i < n; ++i) {
      const std::uint8_t* e = file.image + 12 + 16 * i;
      const std::uint32_t offset = static_cast<std::uint32_t>(e[8] << 24 | e[9] << 16 | e[10] << 8 | e[11]);
      const std::uint32_t length = static_cast<std::uint32_t>(e[12] << 24 | e[13] << 16 | e[14] << 8 | e[15]);
      if (const std::uint8_t* t = fs_tt_table_access(&font, offset, length); t && length) sum = sum + t[length - 1];
    }
    for (std::uint32_t at : {0u, file.glyf_length / 2, file.glyf_length}) {
      void* block = nullptr;
      if (const std::uint8_t* g = fs_tt_read_glyph_data(&font, 0, at, 16, &block)) sum = sum + g[15];
      fs_tt_release_glyph_data(block);
    }
    fs_tt_free_image(file);
  }
  ::close(font.fd);
  return 0;
}
