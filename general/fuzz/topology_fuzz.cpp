// Feeds arbitrary arcs to the polygon builder and arbitrary boxes to the
// bin coordinates: neither may crash, overrun or loop, whatever the
// topology or the coordinates say.
#include <cstdint>
#include <cstring>

#include "general/arcpal.hpp"
#include "general/bincov.hpp"
#include "vmbase/memchan.hpp"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size < 1) return 0;
  const int polygon = data[0] % 4 + 1;
  ++data;
  --size;
  // Bin coordinates of the first 48 bytes as an extent and a box.
  if (size >= 48) {
    double v[6];
    std::memcpy(v, data, sizeof v);
    const float extent[4] = {static_cast<float>(v[0]), static_cast<float>(v[1]), static_cast<float>(v[0] + v[2]),
                             static_cast<float>(v[1] + v[3])};
    const double box[4] = {v[4], v[5], v[4] + v[2], v[5] + v[3]};
    (void)gen::bincov_bins(box, extent);
  }
  // Arcs of 5 bytes: arc, from-node, to-node, other polygon, area sign.
  int in = 0, out = 0, st = 0;
  vm::MEMCRE(6, in, st);
  vm::MEMCRE(3, out, st);
  int n = 0;
  for (std::size_t i = 0; i + 5 <= size && n < 4096; i += 5) {
    std::int32_t w[6] = {
        data[i] % 64 + 1, data[i + 1] % 16 + 1, data[i + 2] % 16 + 1, static_cast<std::int8_t>(data[i + 3]) % 5, 0, 0};
    const double area = static_cast<std::int8_t>(data[i + 4]) / 8.0;
    std::memcpy(&w[4], &area, sizeof area);
    vm::MEMPUT(in, ++n, w);
  }
  int count = 0;
  gen::ARCPAL_sts(1, polygon, n, in, count, out, st);
  vm::MEMDEL(in);
  vm::MEMDEL(out);
  return 0;
}
