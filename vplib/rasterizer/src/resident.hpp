// The resident outline fonts, the engine's own font format: font files with
// a header block (the character index) and a font data block of numbered
// segments per typeface, the lookup of characters with their composite
// parts, the decoding of character data (plain and compressed forms) into
// contours in the character buffer's work area, the fitting and mapping of
// each part to device units, and the resident kind's operation table.
//
// All multi-byte values of the format are little-endian. Every read of font
// or character data is checked against the block that holds it.
#pragma once

#include <cstdint>
#include <span>

#include "vplib/rasterizer/chars.hpp"
#include "vplib/rasterizer/engine.hpp"
#include "vplib/rasterizer/front.hpp"

namespace vp::fr {

enum : int {
  kNoHeaderBlock = 67,
  kNoDataBlock = 68,
  kNoComposites = 69,
  kCharUnreadable = 70,
  kNoFontHeader = 605,
  kTooManyXEdges = 610,
  kYEdgesUnfit = 611,
  kXEdgesUnfit = 612,
  kUnsupportedData = 702,
  kCharTooLarge = 703,
  kTooManyParts = 805,
  kTooManyCorners = 904,
  kTooManyContours = 906,
  kModeUnsupported = 950,
};

inline constexpr std::uint16_t kSegmentAbsent = 0xFFFF;
inline constexpr std::uint32_t kCharBufferSize = 16384;
inline constexpr int kMaxEdges = 96;
inline constexpr int kMaxCorners = 143;
inline constexpr int kMaxContours = 64;

// The resident part of an open font (its kind data).
struct ResidentFont {
  std::uint8_t* header = nullptr;  // the header block
  std::uint16_t header_size = 0;
  int count = 0;                 // entries of the character index
  std::uint8_t* data = nullptr;  // the font data block
  std::uint16_t data_size = 0;
  std::uint16_t seg_offset[12] = {};  // segments 100 .. 111 (offset of the kept part)
  std::uint16_t seg_size[12] = {};
  std::uint16_t flags = 0;  // the directory entry's
  bool short_index = false;
};

// The global hint data of the current typeface.
struct GlobalHints {
  std::int32_t typeface = 0;  // 0: none current
  std::int16_t small_threshold = 210, second = 0;
  bool use_global = false;
  std::int16_t values[4] = {0, 0, 0, 0};  // the record's 2nd, 3rd, 4th and 9th values
  std::int16_t first = 0;
  // Zone tables: widths, flags and the standard width's index (255 none).
  struct Zone {
    int n = 0;
    std::int16_t width[255] = {};
    std::uint8_t flag[255] = {};
    int standard = 255;
  } zone[2];
  // The global lists (count c of 16-bit values; d bytes twice).
  int c = 0;
  std::int16_t cvalues[256] = {};
  int d = 0;
  std::uint8_t dlist[2][256] = {};
};
extern GlobalHints fs_globals;

// A hint table of one dimension, as positions into the raw character data.
struct HintTable {
  int flagged = 0, m = 0;
  int g1 = 0, g2 = 0, g3 = 0;
  const std::uint8_t* entries[2] = {nullptr, nullptr};  // g1 edge numbers, g1 flags
  const std::uint8_t* groups[3] = {nullptr, nullptr, nullptr};
  const std::uint8_t* list3 = nullptr;
  int last = 0;  // index into the zone table
};

// The decoded character (the last part loaded).
struct ResidentChar {
  int contours = 0;
  std::uint16_t format = 0;
  bool second_flag = false;  // the second outline flag (origin taken as stored)
  bool hints = false;
  std::int16_t box[4] = {0, 0, 0, 0};  // xmin, ymin, xmax, ymax (design)
  std::int16_t origin[2] = {0, 0};
  std::int16_t advance_point[2] = {0, 0};
  HintTable y, x;
  std::int16_t y_first = 0, x_first = 0, x_flag = 0;
  int j = 0, h = 0, b = 0;
  const std::uint8_t* ylists[3] = {nullptr, nullptr, nullptr};
  const std::uint8_t* hlists[2] = {nullptr, nullptr};
  const std::uint8_t* bvalues = nullptr;
  // Work area layout (word offsets into the work area).
  std::uint32_t contour_at[kMaxContours] = {};
  std::uint32_t lists_at = 0;  // y counts, x counts, y list, x list
  std::uint32_t corners_at = 0;
  int y_total = 0, x_total = 0, corner_count = 0;
};
extern ResidentChar fs_rchar;

// The contour walk over the decoded outline.
struct ContourView {
  int n = 0, k = 0;
  bool orientation = false;
  const std::uint8_t* flags = nullptr;
  std::int16_t* points = nullptr;  // (x, y) pairs, walk + 1 of them
  int walk = 0;                    // points walked (n, plus k at quality 2 and 3)
};
void fs_res_contour_reset();
bool fs_res_contour_next(ContourView& c);

// The resident kind's operation table and the hooks the front calls.
extern const FontKindOps fs_res_ops;
void fs_res_install();

int fs_res_open(const void* source, OpenFont& font);
int fs_res_close(OpenFont& font);
int fs_res_advance(OpenFont& font);
int fs_res_lookup(OpenFont& font, std::uint32_t code, CharParts& parts, int font_index);
int fs_res_find_index(const OpenFont& font, std::uint32_t code);
// The font data block of a resident font, and the start of its character
// index (the index block past its 6-byte head); null for another kind or a
// font without them.
const std::uint8_t* fs_font_header(const OpenFont& font);
const std::uint8_t* fs_char_index(const OpenFont& font);
int fs_res_hints_setup(OpenFont& font);
int fs_res_load_char(const CharPart& part);
int fs_res_load_char_hq(const CharPart& part);
// The body of segment 100 .. 111 inside the data block, or empty.
std::span<const std::uint8_t> fs_res_segment(const OpenFont& font, int number);
std::int64_t fs_res_unit_product(const OpenFont& font);
// The metric entry (advance, flags) of a character index: false without
// segment 104 or outside it.
bool fs_res_metrics(const OpenFont& font, int index, std::int16_t& advance, std::uint16_t& flags);

// The composite state of the last lookup.
struct CompositeState {
  bool composite = false;
  std::int16_t advance[2] = {0, 0};
  int part0_index = -1;
  bool override_set = false;  // metric words of a fallback part
  std::int16_t override_advance = 0;
  std::uint16_t override_flags = 0;
  bool missing = false;
};
extern CompositeState fs_composite;

// Edge fitting steps of a resident character (hints.cpp): the alignment
// zones of the y edges, and one dimension's hint table over its N edges
// with the offset added to its roots (1, or 0 when the interpolation list
// runs out).
struct HintEdge;
struct AxisRecord;
void fs_hint_zones(HintEdge* y, int n);
int fs_hint_axis(const HintTable& table, const GlobalHints::Zone& zone, AxisRecord& axis, HintEdge* edges, int n,
                 std::int32_t offset);

// The steps those two are made of. HintFit is one dimension's fitting
// state: its axis record, the rounding routine in use, whether widths snap,
// the width adjustment of each bias and the width of the hint table's zone.
struct HintFit {
  AxisRecord* axis = nullptr;
  std::int32_t (*round)(std::int16_t, const AxisRecord&, int) = nullptr;
  bool snapping = false;
  std::int32_t adjust[4] = {0, 0, 0, 0};
  std::int16_t c = 0;
};
// Places the dependent edge Q from its parent P by the entry's flag byte.
void fs_hint_place(HintFit& fit, HintEdge& q, const HintEdge& p, int flags);
// The interpolation groups of TABLE over the N edges; 1, or 0 when the list
// of interpolated edges runs out.
int fs_hint_interpolate(const HintTable& table, HintEdge* edges, int n);
// A y value moved to the y axis's pixel grid with bias 2 (design units).
std::int32_t fs_hint_round_y(std::int32_t v);

// A mapping span between two edges (the grid-fitting stage's point
// interpolation): unfitted start and span, fitted start and span; equal
// originals give spans of 1, which move every value by the start's shift.
struct HintSpan {
  std::int32_t o0 = 0, f0 = 0, dor = 1, df = 1;
  // f0 at o0, else f0 + ((v - o0) df +- dor / 2) / dor.
  std::int32_t map(std::int32_t v) const;
};
HintSpan fs_hint_edge_span(const HintEdge& lower, const HintEdge& upper);

// One contour's edges of one dimension (their point numbers in contour
// order), and the edges that bracket a point of it: the lower and upper
// bracket and the edge at the point itself (-1 for none).
struct HintSide {
  HintEdge* edges = nullptr;
  const std::int16_t* pos = nullptr;
  int n = 0;
};
struct HintBracket {
  int lower = -1, upper = -1, at = -1;
};
// The incoming side of a corner (point J = k - 1) and the outgoing side
// (point K).
HintBracket fs_hint_edge_before(const HintSide& side, int j);
HintBracket fs_hint_edge_after(const HintSide& side, int k);
// Where segment A (a0 to a1) meets segment B (b0 to b1), points as x, y
// pairs; false when a division by zero occurred or the point lies outside
// BOX (x min, y min, x max, y max).
bool fs_hint_intersect(const double a[4], const double b[4], const std::int16_t box[4], std::int16_t& x,
                       std::int16_t& y);

// Decoding. fs_res_decode reads the raw character data into the work area
// through the steps below, each of which works on the data fs_res_decode
// was given: the compressed form (fs_res_decode_packed), or the plain
// form's contours (fs_res_decode_plain) and hint block
// (fs_res_parse_hints, which returns the position after what it read),
// then the point lists (fs_res_index_points). The cursors are words of
// the work area.
int fs_res_decode(std::span<const std::uint8_t> raw, std::span<std::uint8_t> work);
int fs_res_decode_plain(std::size_t& cursor);
int fs_res_decode_packed(std::size_t& cursor);
std::size_t fs_res_parse_hints(std::size_t hint_offset);
// One hint table of the data fs_res_decode was given, from byte AT: the
// plain form, or the compressed form with its counts M, G1 and G2 from the
// character's header. Each returns the position after what it read.
std::size_t fs_res_parse_table(std::size_t at, HintTable& table);
std::size_t fs_res_parse_packed_table(HintTable& table, std::size_t at, int m, int g1, int g2);
int fs_res_index_points(std::size_t cursor);
int fs_res_count_steps(CharRequest& r);

// Resident geometry (fitting, mapping, positioning, emission).
int fs_res_fit_part();
int fs_res_map_points();
int fs_res_convert(std::int32_t x_origin, std::int32_t y_origin);
int fs_res_part_setup(int p, const CharPart& part);
std::uint32_t fs_res_part_offset(std::int16_t dx, std::int16_t dy, std::int16_t base_x, std::int16_t base_y);
std::uint32_t fs_res_to_device(std::int16_t x, std::int16_t y);
std::uint32_t fs_res_to_device_general(std::int16_t x, std::int16_t y);
std::uint32_t fs_res_from_device(std::int16_t x, std::int16_t y);
void fs_res_box_merge(std::int16_t* box, const std::int16_t* other, std::int16_t dx, std::int16_t dy);
int fs_res_build_char(OpenFont& font, CharRequest& r);
int fs_res_emit_outline(OpenFont& font, std::int32_t a, std::int32_t b);
// Emits part i through the sink in outline mode 1 or 3 (950 otherwise).
int fs_res_emit_part(int i, int mode);
// The decoded part's contours through the sink, each point (x << 3) + ax,
// (y << 3) + by.
int fs_res_emit_contours(std::int32_t ax, std::int32_t by);
// A word of the character buffer's work area.
std::int16_t* fs_res_work_word(std::uint32_t w);
std::int16_t fs_scale_product(std::int16_t a, std::int16_t b, std::int16_t c);
// Angles of vectors in half-degrees, -359 to 360: 0 along +x, 180 along
// +y, 360 along -x, negative below the x axis (fitting of cubics).
int fs_res_angle(std::int32_t u, std::int32_t v);
// The slope of an angle of 0 to 180 half-degrees, tan times 65536
// (0x7FFFFFFF at a right angle).
std::int32_t fs_res_slope(int half_degrees);
// A 32-bit value times a 16-bit one: the 48-bit product as a 32-bit
// mantissa and a shift f (0 to 16), the product being mantissa << f.
struct MulShift {
  std::int32_t mantissa = 0;
  int shift = 0;
};
MulShift fs_mul_shift(std::int32_t a, std::int16_t b);

// What a resident build leaves for the bitmap renderer and the frame.
struct ResidentGeometry {
  std::int16_t part_offset[2] = {0, 0};
  std::int32_t emit_offset[2] = {0, 0};
  std::int32_t scan[4] = {0, 0, 0, 0};  // xmin, ymin, xmax, ymax
  int last_part = -1;
  std::int16_t width_override = 0;
  bool centred = false;
  CharParts parts;
  std::int16_t pos[10][2] = {};           // part positions in whole pixels
  std::int16_t extent[10][2] = {};        // part pixel extents
  std::int32_t emit0[10][2] = {};         // each part's emission offsets
  std::int32_t pixel_origin[2] = {0, 0};  // part 0's emission offsets moved with the pixel box
  std::int32_t origin_round[2] = {0, 0};  // the outline's origin, on whole pixels
  std::int16_t pixel_box[4] = {0, 0, 0, 0};
  std::int16_t design_box[4] = {0, 0, 0, 0};
  std::int16_t origin_offset[2] = {0, 0};  // design
  std::int16_t advance = 0;
  std::int16_t origin[2] = {0, 0};  // the character's design origin
  std::int16_t advance_point[2] = {0, 0};
  bool second_flag = false;
};
extern ResidentGeometry fs_geom;

}  // namespace vp::fr
