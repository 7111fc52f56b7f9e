// Writes the installation's Latin-1 code set: an entry per printable byte,
// drawn by member 1 of the font set, code 1 the character number of the
// glyph the character names, code 2 its Unicode value (for Latin-1 the byte).
#include <cstdio>
#include <string>

#include "vplib/fontidx/fontidx.hpp"
#include "vplib/rasterizer/glyph_names.hpp"

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: make_codeset OUTPUT\n");
    return 2;
  }
  const std::string tmp = std::string(argv[1]) + ".tmp";
  std::FILE* f = std::fopen(tmp.c_str(), "w");
  if (!f) {
    std::perror(tmp.c_str());
    return 1;
  }
  std::fprintf(f, "/* Latin-1: byte, font set member, character number (code 1), Unicode value (code 2) */\n");
  for (int b = 0x20; b <= 0xFF; ++b) {
    const auto name = vp::latin1_glyph_name(static_cast<std::uint8_t>(b));
    if (!name) continue;
    const int number = vp::fr::fs_glyph_char_number(*name);
    if (number == 0) {
      std::fprintf(stderr, "make_codeset: no character number for %.*s\n", static_cast<int>(name->size()),
                   name->data());
      std::fclose(f);
      std::remove(tmp.c_str());
      return 1;
    }
    std::fprintf(f, "%02X 1 %d %d /* %.*s */\n", b, number, b, static_cast<int>(name->size()), name->data());
  }
  if (std::fclose(f) != 0 || std::rename(tmp.c_str(), argv[1]) != 0) {
    std::perror(argv[1]);
    return 1;
  }
  return 0;
}
