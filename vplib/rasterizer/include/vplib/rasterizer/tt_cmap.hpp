// TrueType character to glyph mapping: one cmap subtable chosen by platform
// and encoding when a font opens, and its lookup (formats 0, 2, 4 and 6 of
// the published TrueType cmap table). Every read stays inside the cmap
// table; a read that would leave it maps the code to glyph 0.
#pragma once

#include <cstdint>
#include <span>

namespace vp::fr {

enum : int {
  kTtNoCmap = 5126,      // no subtable for the platform and encoding, or a bad version
  kTtCmapFormat = 5130,  // a subtable format not supported
  kTtGlyphOutOfRange = 4106,
};

struct TtCmap {
  std::span<const std::uint8_t> table;  // the whole cmap table
  std::uint32_t data = 0;               // the chosen subtable's offset + 6
  int format = -1;                      // -1: every code maps to 0
  std::uint16_t value = 0;              // the mapping value
};

// Chooses the subtable (platform 0xFFFF: none, every code maps to 0).
int fs_tt_select_cmap(TtCmap& cmap, std::span<const std::uint8_t> table, int platform, int encoding);
// The glyph index of a 16-bit code, 0 for none.
std::uint16_t fs_tt_cmap_lookup(TtCmap& cmap, std::uint32_t code);

}  // namespace vp::fr
