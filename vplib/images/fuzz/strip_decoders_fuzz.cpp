// Any bytes as an LZW strip and as a PackBits strip, decoded into a buffer
// whose size the first byte chooses.
#include <cstddef>
#include <cstdint>
#include <vector>

#include "vplib/images.hpp"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size == 0) return 0;
  const std::size_t limit = std::size_t(data[0]) * 37 + 1;
  std::vector<unsigned char> out(limit);
  vp::lzw_init(limit);
  vp::lzw_decode(data + 1, out.data(), size - 1);
  vp::packbits_set_limit(limit);
  vp::packbits_decode(data + 1, out.data(), size - 1);
  std::vector<unsigned char> packed(2 * size + 2);
  vp::packbits_encode(data, packed.data(), size);
  vp::lzw_free();
  return 0;
}
