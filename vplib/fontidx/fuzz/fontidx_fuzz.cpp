// The font index's readers over one input: read as a FONTINDEX file, as a
// code-set file (then a text mapped through it and back), and as the font
// library file of an INTELLIFONT font whose typeface table is built.
#include <cstdint>
#include <cstdio>
#include <string>
#include <string_view>
#include <vector>

#include "fuzz_input.hpp"
#include "vmbase/msg.hpp"
#include "vplib/fontidx/fontidx.hpp"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  FuzzInputFile input(data, size, "fontidx-fuzz");
  if (!input.ok()) return 0;
  vm::MESOFF(1);
  vp::fontidx_read(input.path());
  for (std::size_t i = 0; i < vp::fontidx_font_count(); ++i) {
    std::string value;
    vp::fontidx_font_variable_at(static_cast<int>(i), "NAME", value);
  }
  vp::codeset_read(input.path());
  const std::string_view text(reinterpret_cast<const char*>(data), size < 64 ? size : 64);
  std::vector<std::uint32_t> values;
  vp::fontidx_map_string(text, values);
  std::string back;
  vp::fontidx_unmap_string(values, back);

  // The input as a font library file, asked for the typeface numbers of its
  // first bytes.
  std::uint32_t typeface = 0;
  for (std::size_t i = 0; i < size && i < 4; ++i) typeface |= static_cast<std::uint32_t>(data[i]) << (8 * i);
  const std::string index = "INTELLIFONT A \"" + input.path() + "\" " + std::to_string(typeface % 100000) +
                            "\nINTELLIFONT B \"" + input.path() + "\" 1\n";
  FuzzInputFile index_file(reinterpret_cast<const std::uint8_t*>(index.data()), index.size(), "fontidx-fuzz-index");
  if (index_file.ok() && vp::fontidx_read(index_file.path()) == 0) {
    std::size_t table_size = 0;
    vp::fontidx_build_typeface_table(table_size);
  }
  vm::MESON();
  return 0;
}
