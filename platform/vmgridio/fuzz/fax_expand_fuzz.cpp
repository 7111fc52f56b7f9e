// Any bytes as a facsimile strip. The first four bytes choose the expander
// (bit 0: Group 4, else Modified Huffman; bit 1: runs, else pixels), the row
// width (bytes 1 and 2, big-endian, 1 to 8192), the window's first column
// (byte 3); the rest is the strip, whose rows are expanded in order.
#include <cstddef>
#include <cstdint>
#include <vector>

#include "vmgridio/fax_expand.hpp"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size < 4) return 0;
  const bool group4 = data[0] & 1, runs = data[0] & 2;
  const int cols = 1 + ((data[1] << 8 | data[2]) & 0x1fff);
  const int first = data[3] % cols;
  const std::vector<unsigned char> strip(data + 4, data + size);
  std::vector<unsigned char> pixels(static_cast<std::size_t>(cols));
  std::vector<std::uint16_t> lengths(static_cast<std::size_t>(cols));
  std::vector<unsigned char> colours(static_cast<std::size_t>(cols));
  auto& set = group4 ? vm::set_g4_globals : vm::set_g3_globals;
  set(first, cols - first, 0, strip.data(), pixels.data(), nullptr, nullptr);
  (group4 ? vm::set_g4_strip_bytes : vm::set_g3_strip_bytes)(strip.size());
  for (int r = 0; r < 100000; ++r) {
    int count = 0, result;
    const int new_strip = r == 0;
    if (runs) {
      result = group4 ? vm::G4ExpandRuns8(1, new_strip, r, cols, count, lengths.data(), colours.data())
                      : vm::G1DExpandRuns8(1, new_strip, r, cols, count, lengths.data(), colours.data());
      if (result == 0 && (count < 0 || count > cols)) __builtin_trap();
    } else {
      result = group4 ? vm::G4Expand(0, new_strip, r, cols) : vm::G1DExpand(0, new_strip, r, cols);
    }
    if (result != 0) break;
  }
  vm::G3Free();
  vm::G4Free();
  return 0;
}
