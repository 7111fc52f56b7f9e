// The TrueType font kind: the seven operations of the front's kind table
// over the TrueType scaler. A font is read into its image, opened in the
// scaler with blocks from the buffer pool, sized by the front's matrix, and
// per character mapped, built with hinting, measured and replayed through
// the engine's outline sink.
#include <cstddef>
#include <new>

#include "vplib/rasterizer/chars.hpp"
#include "vplib/rasterizer/hints.hpp"
#include "vplib/rasterizer/transform.hpp"
#include "vplib/rasterizer/truetype.hpp"
#include "tt_emit.hpp"
#include "vplib/rasterizer/tt_glyph.hpp"

namespace vp::fr {

namespace {

// The kind's records of one open font; the font's kind data points at the
// file record, its first member, which the client callbacks read.
struct TtKindData {
  TtFontFile file;
  TtClientRecord client;
  TtScalerReport report;
  std::int32_t transform[9] = {0x10000, 0, 0, 0, 0x10000, 0, 0, 0, 0x40000000};
  const CharRequest* request = nullptr;  // of the last build, for the replay
};
static_assert(offsetof(TtKindData, file) == 0);

TtKindData* kind_of(OpenFont& font) { return static_cast<TtKindData*>(font.kind_data); }

// Blocks [from, to) of the sizes in the report; false when one cannot be
// had (the ones taken stay in the client for the release).
bool alloc_blocks(TtKindData& k, int from, int to) {
  for (int i = from; i < to; ++i) {
    if (k.report.sizes[i] == 0) continue;
    k.client.blocks[i] = fs_tt_alloc(k.report.sizes[i]);
    if (!k.client.blocks[i]) return false;
  }
  return true;
}

}  // namespace

// Releases everything a font of this kind holds: its file, image, blocks
// and records.
void fs_tt_release_font(OpenFont& font) {
  TtKindData* k = kind_of(font);
  if (!k) return;
  if (!font.in_memory && !font.second_source) fs_tt_close_file(font);
  fs_tt_free_image(k->file);
  for (void*& b : k->client.blocks) {
    fs_tt_free(b);
    b = nullptr;
  }
  k->~TtKindData();
  fs_tt_free(k);
  font.kind_data = nullptr;
}

void* fs_tt_alloc(std::uint32_t bytes) { return fr_buffer_alloc(bytes); }
void fs_tt_free(void* block) {
  if (block) fr_buffer_free(block);
}

int fs_tt_open(const void* source, OpenFont& font) {
  (void)source;  // the font's own source pointer names its file
  font.kind = 0x2000;
  void* p = fs_tt_alloc(sizeof(TtKindData));
  if (!p) return kTtNoRecordMemory;
  auto* k = new (p) TtKindData{};
  font.kind_data = k;
  auto fail = [&](int code) {
    fs_tt_release_font(font);
    return code;
  };
  if (font.in_memory || font.second_source) return fail(kTtNotFileFont);
  if (int st = fs_tt_read_font_file(font)) return fail(st);
  if (fs_tt_open_scaler(&k->client, &k->report)) return fail(kTtScalerOpen);
  if (!alloc_blocks(*k, 0, 3)) return fail(kTtNoRecordMemory);
  if (fs_tt_init_scaler(&k->client, &k->report)) return fail(kTtScalerInit);
  k->client.table_access = fs_tt_table_access;
  k->client.table_release = fs_tt_table_release;
  k->client.read_glyph_data = fs_tt_read_glyph_data;
  k->client.release_glyph_data = fs_tt_release_glyph_data;
  k->client.user = &font;
  k->client.platform = static_cast<std::uint16_t>(font.cmap_platform);
  k->client.encoding = static_cast<std::uint16_t>(font.cmap_encoding);
  if (fs_tt_new_font(&k->client, &k->report)) return fail(kTtFontRefused);
  if (!alloc_blocks(*k, 3, 5)) return fail(kTtNoRecordMemory);
  k->file.style = fs_tt_style_flags(k->file);
  font.entry_flags = k->file.style;
  return 0;
}

int fs_tt_close(OpenFont& font) {
  if (TtKindData* k = kind_of(font)) fs_tt_close_scaler(&k->client);
  fs_tt_release_font(font);
  return 0;
}

int fs_set_matrix(OpenFont& font, std::int32_t a, std::int32_t b, std::int32_t c, std::int32_t d) {
  TtKindData* k = kind_of(font);
  if (!k) return kTtTransform;
  std::int32_t* m = k->transform;
  m[0] = a, m[1] = b, m[2] = 0;
  m[3] = c, m[4] = d, m[5] = 0;
  m[6] = m[7] = 0, m[8] = 0x40000000;
  k->client.transform = m;
  k->client.point_size = 0x10000;
  k->client.xres = k->client.yres = 72;
  k->client.size_trace = nullptr;
  const std::int64_t w = font.xweight;
  k->client.compensation = w == 0x10000 ? 92682 : static_cast<std::int32_t>((239 * (w - 65536) + 84) / 169 + 92682);
  k->client.user = &font;
  return fs_tt_new_transform(&k->client, &k->report) ? kTtTransform : 0;
}

int fs_tt_select_char(OpenFont& font, std::uint32_t code) {
  TtKindData* k = kind_of(font);
  if (!k) return kCharAbsent;
  const std::uint32_t mapped = fr_map_code(code & 0xFFFF, font.symset);
  if (mapped == 0) return kCharAbsent;
  k->client.code = static_cast<std::uint16_t>(mapped);
  k->client.user = &font;
  if (fs_tt_map_char(&k->client, &k->report) || k->report.glyph == 0) return kCharAbsent;
  return 0;
}

void fs_tt_outline_stats(const TtScalerReport& report, CharRequest& request, bool thickening) {
  request.lines = request.curves = request.thirds = 0;
  request.extrema = 0;
  for (std::int32_t& f : request.frame) f = 0;
  if (!report.outline) {
    request.contours = 0;
    return;
  }
  bool seeded = false;
  std::int32_t* fr = request.frame;  // xmin, xmax, ymin, ymax
  for (int c = 0; c < report.contours; ++c) {
    const int first = report.starts[c], last = report.ends[c];
    if (first == last) continue;
    int prev = last;
    int direction = 0, first_direction = 0;
    for (int p = first; p <= last; ++p) {
      const std::int32_t x = report.x[p], y = report.y[p];
      if (!seeded) {
        fr[0] = fr[1] = x, fr[2] = fr[3] = y;
        seeded = true;
      }
      if (x < fr[0]) fr[0] = x;
      if (x > fr[1]) fr[1] = x;
      if (y < fr[2]) fr[2] = y;
      if (y > fr[3]) fr[3] = y;
      if (!(report.on_curve[prev] & 1)) ++request.curves;
      else if (report.on_curve[p] & 1) ++request.lines;
      if (thickening) {
        // Reversals of the y direction along the contour, the closing step
        // included.
        const std::int32_t dy = y - report.y[prev];
        const int d = dy > 0 ? 1 : dy < 0 ? -1 : 0;
        if (d != 0) {
          if (direction != 0 && d != direction) ++request.extrema;
          if (first_direction == 0) first_direction = d;
          direction = d;
        }
      }
      prev = p;
    }
    // The turn from the last direction back to the first.
    if (thickening) request.extrema += 2 + (first_direction != 0 && direction != first_direction ? 1 : 0);
  }
  request.contours = report.contours;
}

int fs_tt_build_char(OpenFont& font, CharRequest& request) {
  TtKindData* k = kind_of(font);
  if (!k) return kTtGlyphBuild;
  TtClientRecord& client = k->client;
  TtScalerReport& report = k->report;
  client.user = &font;
  // The kind hints; the test switch of the engine's hints turns it off.
  if (fs_tt_build_glyph(&client, &report, fs_hints_enabled)) return kTtGlyphBuild;
  fs_tt_outline_stats(report, request, fr_transform.thickening_applied);
  const std::int32_t* fr = request.frame;
  report.box[0] = static_cast<std::int16_t>(fr[0]);
  report.box[1] = static_cast<std::int16_t>(fr[2]);
  report.box[2] = static_cast<std::int16_t>(fr[1]);
  report.box[3] = static_cast<std::int16_t>(fr[3]);
  if (fs_tt_glyph_metrics(&client, &report)) return kTtMetrics;
  request.x_unit = static_cast<std::int16_t>(fr_transform.unit);
  request.y_unit = static_cast<std::int16_t>(fr_transform.unit);
  request.origin_rounding[0] = static_cast<std::int16_t>(report.box[0] - (report.origin_to_box_corrected[0] >> 10));
  request.origin_rounding[1] = static_cast<std::int16_t>(report.box[3] - (report.origin_to_box_corrected[1] >> 10));
  request.origin[0] = request.origin[1] = 0;
  request.units_per_em[0] = request.units_per_em[1] = 8782;
  const std::int64_t upem = report.units_per_em ? report.units_per_em : 1;
  request.advance = static_cast<std::int16_t>((upem / 2 + std::int64_t{report.advance_width} * 8782) / upem);
  k->request = &request;
  return 0;
}

int fs_tt_emit_outline(OpenFont& font, std::int32_t x, std::int32_t y) {
  TtKindData* k = kind_of(font);
  if (!k || !k->request) return kTtGlyphBuild;
  return fs_tt_emit_contours(k->report, *k->request, x, y);
}

int fs_tt_advance(OpenFont& font) {
  TtKindData* k = kind_of(font);
  if (!k) return 0;
  k->client.user = &font;
  // A width may be asked before any size was set: the advance comes
  // from hmtx, so any size serves (the font's last, else 1 pixel).
  const auto* key = static_cast<const TtScalerKey*>(k->client.blocks[0]);
  if (key && !(key->state & kTtSizeSet))
    if (fs_set_matrix(font, k->transform[0], k->transform[1], k->transform[3], k->transform[4])) return 0;
  if (fs_tt_advance_width(&k->client, &k->report, 0)) return 0;
  const std::int64_t upem = k->report.units_per_em ? k->report.units_per_em : 1;
  std::int64_t w = (upem / 2 + std::int64_t{k->report.advance_width} * 8782) / upem;
  if (font.kind == 0x2000) w = (w * 12500 + 6223) / 12447;
  return static_cast<int>(w & 0xFFFF);
}

const FontKindOps fs_tt_ops{fs_tt_open,       fs_tt_close,        fs_set_matrix, fs_tt_select_char,
                            fs_tt_build_char, fs_tt_emit_outline, fs_tt_advance};

void fs_tt_install() { fr_kind_ops[2] = &fs_tt_ops; }

}  // namespace vp::fr
