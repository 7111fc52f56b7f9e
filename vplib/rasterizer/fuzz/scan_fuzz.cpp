// Glyph outlines as text through the reader, the flattening and the scan
// converter in all four modes.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "vplib/rasterizer/path_glyphs.hpp"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  std::vector<vp::fr::PathGlyph> glyphs;
  std::string error;
  if (!vp::fr::read_path_glyphs(std::string_view(reinterpret_cast<const char*>(data), size), glyphs, error)) return 0;
  vp::fr::GlyphImage image;
  for (const auto& g : glyphs)
    for (int mode = 0; mode < 4; ++mode) vp::fr::scan_path_glyph(g, mode & 1, mode & 2, image);
  return 0;
}
