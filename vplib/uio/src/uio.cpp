#include "vplib/uio/uio.hpp"

#include <array>

#include "mapcomp/mapcomp.hpp"
#include "selsys/bins.hpp"
#include "vmbase/bitmap.hpp"
#include "vplib/symbols/line_symbols.hpp"

namespace vp {
namespace {

struct BitHooks {
  BitGetHook get = nullptr;
  BitSetHook set = nullptr;
  BitNotHook invert = nullptr;
};

BitHooks& hooks() {
  static BitHooks h;
  return h;
}

}  // namespace

void bithook_set(int kind, BitHook routine) {
  if (kind != routine.kind) return;
  // The box search through bin files sets and inverts its bits through
  // these hooks from now on.
  sel::set_bin_bit_routines(&bitset_hook, &bitnot_hook);
  switch (kind) {
    case 1: hooks().get = routine.get; break;
    case 2: hooks().set = routine.set; break;
    case 3: hooks().invert = routine.invert; break;
    default: break;
  }
}

int bitget_hook(int map, int bit) { return hooks().get ? hooks().get(map, bit) : vm::BITGET(bit, map); }

void bitset_hook(int map, int bit, int value) {
  if (hooks().set) hooks().set(map, bit, value);
  else vm::BITSET(bit, value, map);
}

void bitnot_hook(int map) {
  if (hooks().invert) hooks().invert(map);
  else vm::BITNOT(map);
}

void CDRAW(double x, double y) {
  const std::array<double, 4> line{mc::movdrw[0], mc::movdrw[1], x, y};
  int status = 0;
  CLINE(2, line, status);
  mc::movdrw = {x, y};
}

void MAPANG(double angle) {
  mc::mapcmn.w[static_cast<std::size_t>(mc::mapcmn.current)].angle = angle;
  int status = 0;
  mc::MAPSET(status);
  mc::MAPCPY();
}

}  // namespace vp
