// Well-known binary geometry as the database client reads it: any bytes give
// a feature or a refusal, never a crash; a feature read writes back.
#include <cstddef>
#include <cstdint>

#include "wkb.hpp"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  kivra::Feature f;
  if (kivra::wkb::decode(data, size, 1000.0, f)) {
    f.count = static_cast<std::int32_t>(f.points.size());
    (void)kivra::wkb::encode(f, 1000.0);
  }
  return 0;
}
