// Pattern files of any content read into a buffer of the size callers give;
// the bytes past it must stay untouched.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <vector>

#include "fuzz_input.hpp"
#include "vplib/symbols/pattern_bitmap.hpp"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  FuzzInputFile input(data, size, "pattern-fuzz");
  std::vector<unsigned char> buffer(8192 + 64, 0xA5);
  int height = 0, width = 0, count = 0;
  const int status =
      vp::patbm_read_file(input.path(), height, width, count, std::span<unsigned char>(buffer.data(), 8192));
  if (count < 0 || count > 8192) std::abort();
  for (std::size_t i = 8192; i < buffer.size(); ++i)
    if (buffer[i] != 0xA5) std::abort();
  if (status == 0 && (width < 8 || width > 256 || height < 1 || height > 256)) std::abort();
  return 0;
}
