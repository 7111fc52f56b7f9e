// Crashes on any two bytes but its seed "ab": the first mutation that
// changes a byte of that seed finds it.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size == 2 && std::memcmp(data, "ab", 2) != 0) std::abort();
  return 0;
}
