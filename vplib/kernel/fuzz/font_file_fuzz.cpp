// Stroke-font files of any content: the input is the file (big-endian reals,
// 20 a record). Each of the first file fonts is read, paged and whole, drawn
// in software with every code (constant and proportional spacing), and
// written back to another file.
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "fuzz_folder.hpp"
#include "vplib/kernel.hpp"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static const fuzzing::Folder folder("font-fuzz-");
  const fuzzing::InFolder here(folder);
  fuzzing::write_input("fuzfnt", data, size);
  std::filesystem::remove("fuzout");
  vp::iglsta = vp::IglSta{};
  vp::UIOINI();
  vp::INIFNT();
  vp::iglsta.text_quality = 4;
  vp::iglsta.text_changed = 1;
  vp::iglsta.text_size = {6.0f, 11.0f};
  std::vector<std::int32_t> codes(256);
  for (int c = 0; c < 256; ++c) codes[static_cast<std::size_t>(c)] = c;
  for (int font = 0; font < 3; ++font) {
    for (const int flag : {1, 0}) {
      vp::RDFONT("FUZFNT", 100000, font, 8, flag);
      if (vp::IERRNM(1) == 0 || vp::stroke_font_defined(8)) {
        vp::iglsta.text_font = 8;
        vp::iglsta.text_spacing = flag != 0 ? 1 : 2;  // 2: widths from the characters
        vp::ATEXT(256, codes);
        vp::INIFIL("FUZOUT", 200, 4);
        vp::WTFONT("FUZOUT", 200, 8, 1);
        vp::DELFNT(8);
      }
      vp::IERRNM(1);
    }
  }
  return 0;
}
