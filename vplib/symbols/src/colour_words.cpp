// Colour words of process colours: CMYK colour words and RGB colours made
// into CMYK ones by complement, read back as percentages.
#include <cmath>
#include <cstdint>

#include "vplib/symbols/colour.hpp"

namespace vp {

namespace {
float pct(std::int16_t h) { return static_cast<float>(h) / 320.0f; }
}  // namespace

void CLRCMYK(const Colour& word, float& c, float& m, float& y, float& k, float& tint, int& status) {
  const auto v = colour_word_values(word);
  if (v[0] >= 0) {
    status = -1;
    return;
  }
  c = pct(v[1]);
  m = pct(v[2]);
  y = pct(v[3]);
  k = pct(v[4]);
  tint = pct(v[5]);
  status = 0;
}

void CMYKCLR(float c, float m, float y, float k, float tint, Colour& word, int& status) {
  // Every value is checked in order; the last one that fails gives the status.
  const float comp[4] = {c, m, y, k};
  status = 0;
  for (int i = 0; i < 4; ++i)
    if (!(comp[i] == -1.0f || (comp[i] >= 0.0f && comp[i] <= 100.0f))) status = -(i + 1);
  if (!(tint >= 0.0f && tint <= 100.0f)) status = -10;
  if (status != 0) return;
  auto pack = [](float p) { return static_cast<std::int16_t>(std::trunc(p * 320.0f + (p < 0 ? -0.5f : 0.5f))); };
  word = colour_word_pack({-1, pack(c), pack(m), pack(y), pack(k), pack(tint)});
}

void RGBCLR(float r, float g, float b, float tint, Colour& word, int& status) {
  // An RGB colour becomes CMYK by complement, with no black; each value is
  // truncated toward zero.
  const float comp[3] = {r, g, b};
  status = 0;
  for (int i = 0; i < 3; ++i)
    if (!(comp[i] >= 0.0f && comp[i] <= 255.0f)) status = -(i + 1);
  if (!(tint >= 0.0f && tint <= 100.0f)) status = -10;
  if (status != 0) return;
  auto complement = [](float v) { return static_cast<std::int16_t>(std::trunc((1.0f - v / 255.0f) * 32000.0f)); };
  word = colour_word_pack(
      {-1, complement(r), complement(g), complement(b), 0, static_cast<std::int16_t>(std::trunc(tint * 320.0f))});
}

}  // namespace vp
