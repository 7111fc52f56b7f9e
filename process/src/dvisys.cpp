#include "process/dvisys.hpp"

#include <cstring>

#include "voklib/dgtransform.hpp"

namespace vok {

DviSys dvisys;

std::array<double, 8> DviSys::coefficients() const {
  std::array<double, 8> c{};
  static_assert(sizeof(c) == 16 * sizeof(std::int32_t));
  std::memcpy(c.data(), words.data(), sizeof(c));
  return c;
}

void DviSys::set_coefficients(const std::array<double, 8>& c) { std::memcpy(words.data(), c.data(), sizeof(c)); }

void DVIBD() {
  dvisys.set_coefficients({1, 0, 0, 1, 0, 0, 0, 0});
  const std::int32_t w17[] = {0, 1, 0, 1, 2, 1, 1, 1, 0, 0, 0, -1, -1};  // words 17 to 29
  for (int i = 0; i < 13; ++i) dvisys.word(17 + i) = w17[i];
  dvisys.word(32) = -99999;
  dvisys.word(37) = 0;
  for (auto& t : dvisys.texts) t.fill(' ');
  DGIDEN();
}

}  // namespace vok
