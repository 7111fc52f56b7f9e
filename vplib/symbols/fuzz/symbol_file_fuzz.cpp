// Line-symbol files of any content read, and defined when they are read.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "vplib/symbols/symbol_file.hpp"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  std::vector<vp::SymbolFileLayer> layers;
  std::string error;
  vp::clncmn = vp::Clncmn{};
  if (vp::read_line_symbol_file(text, layers, error)) vp::define_line_symbols(layers, error);
  return 0;
}
