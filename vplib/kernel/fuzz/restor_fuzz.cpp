// Saved environments of any content restored: the input's bytes are the
// array's reals (little-endian, four bytes each).
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <vector>

#include "vplib/kernel.hpp"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  std::vector<float> a(size / 4);
  if (!a.empty()) std::memcpy(a.data(), data, a.size() * 4);
  vp::iglsta = vp::IglSta{};
  vp::RESTOR(a);
  vp::IERRNM(1);
  return 0;
}
