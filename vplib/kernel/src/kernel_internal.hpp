// Helpers shared by the kernel's own sources.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "vplib/iglsta.hpp"

namespace vp {

// Writes a saved-environment block of KIND from VALUES (elements 3 to L-1);
// records (f, 1) and stops when N does not exceed an element's index.
void save_block(int f, float kind, const std::vector<float>& values, int n, std::span<float> a);

// A real of a saved array or a font word as an integer: truncated, and
// held inside the integer range (no number gives 0).
int saved_int(float v);

// A warning: error E of function F with error_origin 0.
void kernel_warning(int f, int e);

// The stroke-font store: one integer array, words numbered from 1, with its
// three control words. Reads outside the array give 0 and writes outside it
// are dropped, so a damaged index cannot reach beyond the store.
struct StrokeStore {
  int next_free = 0;
  int capacity = 0;
  int highest = 0;
  std::vector<std::int32_t> words;  // words[0] is unused

  int get(long long i) const {
    return i >= 1 && i < static_cast<long long>(words.size()) ? words[static_cast<std::size_t>(i)] : 0;
  }
  void set(long long i, long long v) {
    if (i >= 1 && i < static_cast<long long>(words.size()))
      words[static_cast<std::size_t>(i)] = static_cast<std::int32_t>(v);
  }
  // The header of FONT (0 when FONT is outside the directory or undefined).
  int header(int font) const { return font >= 0 && font <= highest ? get(3 + font) : 0; }
};

// The store, built with the resident font when the kernel starts.
StrokeStore& stroke_store();

// The resident font's glyphs: the offset table (128 entries, indexed by
// code + 1, with one more entry closing the last glyph) and its stroke words.
std::span<const int> resident_offsets();
std::span<const int> resident_words();

// The map composition layer's answers (set_map_composition): 1 while dynamic
// panning is on, and the hand-over of the device matrices.
int map_dynamic_panning();
void map_device_matrices(const Matrix& forward, const Matrix& inverse);
// Applies the current page window to the kernel (nothing without the layer).
void map_cmappg();
// The plot file being written; empty without the layer.
void map_plot_file_name(std::string& name);

// Whether FONT is a font of the installed outline text engine (OFEXIS 0).
bool outline_font(int font);
// Whether a marker of FONT is drawn in the text's own geometry (and
// journalled as a marker): a font of the outline engine, or a stroke font
// 0..19. Markers of the other fonts keep the transformation the marker
// routine set up.
bool marker_geometry_font(int font);

// The outline text engine's entries (see OutlineText); each does nothing
// and reports failure while no engine is installed.
namespace kof {
bool installed();
void OFFNTS(int font, int& status);
void OFLDFN(int font, std::string_view name, int& status);
void OFSSTA(int mode, float width, float r1, float r2, const Colour& background, const Colour& text, float resolution,
            float raster_height, float device);
void OFMEAS(std::span<const std::int32_t> codes, int n, int spacing, float height, float width, float slant,
            float angle, float gap, float& length, int& status);
void OFTEXT(std::span<const std::int32_t> codes, int n, int spacing, float height, float width, float angle,
            float slant, float gap, float x, float y, float resolution, int& status);
void OFTXRT(int code, float height, float width, float angle, float x, float y, int& status);
void OFSSYM(int flag);
}  // namespace kof

}  // namespace vp
