// Stroke-font files of any content: the input is the file (big-endian reals,
// 20 a record). Each of the first file fonts is read, paged and whole, drawn
// in software with every code (constant and proportional spacing), and
// written back to another file.
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "vplib/kernel.hpp"

namespace {

// A private working folder for the kernel's file units, made current for
// each input and left again afterwards (libFuzzer keeps its corpus by
// relative paths).
struct Folder {
  std::filesystem::path path;
  Folder() {
    std::string t = (std::filesystem::temp_directory_path() / "font-fuzz-XXXXXX").string();
    if (mkdtemp(t.data()) == nullptr) std::abort();
    path = t;
  }
  ~Folder() {
    std::error_code ec;
    std::filesystem::remove_all(path, ec);
  }
};

struct InFolder {
  std::filesystem::path old = std::filesystem::current_path();
  explicit InFolder(const std::filesystem::path& p) { std::filesystem::current_path(p); }
  ~InFolder() {
    std::error_code ec;
    std::filesystem::current_path(old, ec);
  }
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static Folder folder;
  const InFolder here(folder.path);
  {
    std::ofstream out("fuzfnt", std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
  }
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
