// Character requests of the engine front: a code sought in the primary
// font and then in the fallback fonts, the space characters of the
// resident fonts, and the parts list of the character found.
#pragma once

#include <cstdint>
#include <span>

#include "vplib/rasterizer/front.hpp"

namespace vp::fr {

enum : int {
  kCharAbsent = 64,
  kNoSpace = 69,
  kBlankChar = 607,
  kCompositeFailed = 806,
};

struct CharPart {
  std::uint32_t code = 0;
  int font = 0;                 // 0 primary, i fallback i
  int index = 0;                // character index in that font
  std::int16_t dx = 0, dy = 0;  // offsets in design units
};

struct CharParts {
  CharPart part[10];
  int count = 0;
  bool composite = false;
};

// What the last request left: the advance and units per em.
struct CharMetrics {
  std::int16_t advance = 0;
  std::int16_t units_x = 8782, units_y = 8782;
};
extern CharMetrics fs_metrics;

// The resident kind's character lookup and its font segments; until the
// resident fonts are there these find nothing.
struct ResidentHooks {
  int (*lookup)(OpenFont& font, std::uint32_t code, CharParts& parts, int font_index) = nullptr;
  // The body of segment `number` (after its 6-byte header), or empty.
  std::span<const std::uint8_t> (*segment)(OpenFont& font, int number) = nullptr;
  // The product p of the header segment's two unit fields (5080000 when
  // the native unit is 8782 per em).
  std::int64_t (*unit_product)(OpenFont& font) = nullptr;
};
extern ResidentHooks fs_resident;

int fs_find_char(OpenFont& font, std::uint32_t code, CharParts& parts, int font_index);
int fs_char_request(std::uint32_t code, CharParts& parts, OpenFont*& font);

}  // namespace vp::fr
