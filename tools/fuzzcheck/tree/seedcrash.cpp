// Crashes on its own committed seed "BOOM".
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size == 4 && std::memcmp(data, "BOOM", 4) == 0) std::abort();
  return 0;
}
