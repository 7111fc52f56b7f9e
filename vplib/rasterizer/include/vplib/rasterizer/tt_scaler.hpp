// The TrueType scaler: it owns no memory but tells its client how large its
// blocks must be and works inside them (block 0 the key, 1 the interpreter
// block, 2 unused, 3 the per-glyph work block, 4 the per-font block). Its
// entries check the call order and answer a status (0 success); a failure
// deep inside leaves by an exception that the entry catches.
#pragma once

#include <cstdint>
#include <functional>
#include <span>

#include "vplib/rasterizer/tt_cmap.hpp"

namespace vp::fr {

// Statuses of the scaler.
enum : int {
  kTtNoKey = 4097,
  kTtNoClient = 4098,
  kTtNoInterpBlock = 4100,
  kTtOutOfOrder = 4101,
  kTtDirectory = 4103,
  kTtNoReport = 4105,
  kTtBadMagic = 5125,
  kTtTableData = 5128,
  kTtTableAbsent = 5129,
  kTtTooManyPoints = 5121,
  kTtInstructionsTooLong = 5122,
  kTtContourCount = 5123,
  kTtCompositeLimit = 5124,  // a composite nested too deep, of too many parts, or matching absent points
  kTtBadContourCount = 5127,
  kTtMetricsRange = 5131,  // a metric vector of the built glyph past the 16.16 range
};

// Scaler states.
enum : std::uint32_t { kTtInitialised = 1, kTtFontOpen = 2, kTtSizeSet = 4, kTtGlyphBuilt = 16 };

inline constexpr std::uint32_t kTtInterpBlockSize = 1224;
inline constexpr std::uint32_t kTtUnusedBlockSize = 2056;

struct TtClientRecord {
  void* blocks[8] = {};
  const std::uint8_t* (*table_access)(void* user, std::uint32_t offset, std::uint32_t length) = nullptr;
  void (*table_release)(const void* table) = nullptr;
  const std::uint8_t* (*read_glyph_data)(void* user, int glyph, std::uint32_t offset, std::uint32_t length,
                                         void** out) = nullptr;
  void (*release_glyph_data)(void* block) = nullptr;
  void* user = nullptr;
  // The current call's inputs.
  std::uint16_t platform = 0, encoding = 0;  // font open
  std::int32_t point_size = 0x10000;         // size change (16.16)
  std::uint16_t xres = 72, yres = 72;
  std::uint16_t code = 0, glyph = 0;  // character selection (glyph when code is 0xFFFF)
  std::int32_t compensation = 92682;
  const std::int32_t* transform = nullptr;  // 3x3, row by row
  void* size_trace = nullptr;
};

struct TtScalerReport {
  std::uint32_t sizes[8] = {};
  std::int32_t linear_advance[2] = {};
  std::int32_t origin_to_box[2] = {}, origin_to_box_corrected[2] = {};
  std::int32_t advance[2] = {}, side_bearing[2] = {}, side_bearing_corrected[2] = {};
  std::uint16_t advance_width = 0;
  std::int16_t box[4] = {};
  int outline = 0;
  std::int16_t contours = 0;
  const std::int32_t* x = nullptr;
  const std::int32_t* y = nullptr;
  const std::uint16_t* starts = nullptr;
  const std::uint16_t* ends = nullptr;
  const std::uint8_t* on_curve = nullptr;
  const std::uint8_t* orientation = nullptr;
  const std::int32_t* cvt = nullptr;
  std::uint16_t units_per_em = 0;
  std::uint16_t glyph = 0, map_value = 0;
};

// Offsets of an element's arrays from its base, for p points and c contours.
struct TtElementLayout {
  std::uint32_t touch = 0, starts = 0, ends = 0, orientation = 0;
  std::uint32_t ox_unscaled = 0, oy_unscaled = 0, ox = 0, oy = 0, x = 0, y = 0, on_curve = 0;
  std::uint32_t size = 0;
  std::uint32_t points = 0, contours = 0;  // capacities
};
TtElementLayout fs_tt_element_layout(std::uint32_t base, std::uint32_t points, std::uint32_t contours);

struct TtElement {
  std::uint8_t* touch = nullptr;
  std::uint16_t* starts = nullptr;
  std::uint16_t* ends = nullptr;
  std::uint8_t* orientation = nullptr;
  std::int32_t *ox_unscaled = nullptr, *oy_unscaled = nullptr;
  std::int32_t *ox = nullptr, *oy = nullptr, *x = nullptr, *y = nullptr;
  std::uint8_t* on_curve = nullptr;
  std::int32_t contours = 0;
  std::uint32_t points = 0;  // in use, phantom points included
  std::uint32_t point_capacity = 0, contour_capacity = 0;
};

// The font-unit to 26.6 scaling routine of a size.
struct TtScaling {
  enum Method : std::uint8_t { kFixed, kShift, kDivide } method = kShift;
  std::int32_t factor = 0;        // kFixed: 16.16
  std::int64_t mul = 0, div = 1;  // kShift, kDivide
  int shift = 0;
};
TtScaling fs_tt_choose_scaling(std::int32_t ppem, std::uint16_t units_per_em);
std::int32_t fs_tt_scale(const TtScaling& s, std::int32_t v);

struct TtGraphicsState {
  std::int32_t cvt_cut_in = 68, single_width_cut_in = 0, single_width = 0;
  std::uint32_t scan_control = 0;
  std::uint32_t instruct_control = 0;
  std::int32_t min_distance = 64;
  std::uint8_t round_mode = 1;  // see the interpreter's rounding modes
  std::int32_t period_mask = -64;
  std::int32_t period45 = 0;
  std::int16_t period = 64, phase = 0, threshold = 32;
  std::int16_t delta_base = 9, delta_shift = 3;
  std::int16_t angle_weight = 128;
  std::int16_t single_width_units = 0;
  std::uint8_t auto_flip = 1;
};
void fs_tt_default_graphics_state(TtGraphicsState& gs);

struct TtDefinition {
  std::uint32_t offset = 0;
  std::uint16_t length = 0;
  std::uint8_t program = 0, opcode = 0;
  bool defined = false;
};

struct TtGlobalState {
  std::int32_t* stack = nullptr;
  std::uint32_t stack_size = 0;
  std::int32_t* storage = nullptr;
  std::uint32_t storage_size = 0;
  std::int32_t* cvt = nullptr;
  std::uint32_t cvt_size = 0;
  std::uint16_t ppem = 0, point_size = 0;
  std::int32_t ppem16 = 0;
  std::int32_t compensation[4] = {};
  TtGraphicsState default_gs, gs;
  const std::uint8_t* interp_block = nullptr;
  TtDefinition* functions = nullptr;
  std::uint32_t function_count = 0;
  TtDefinition* instructions = nullptr;
  std::uint32_t instruction_capacity = 0, instruction_count = 0;
  TtScaling scaling;
  bool identity = true, rotated = false, stretched = false;
  std::int32_t x_stretch = 0x10000, y_stretch = 0x10000;
  bool pre_program_running = false;
  int context = 0;
  std::span<const std::uint8_t> programs[2];  // [0] prep, [1] fpgm
};

// Table numbers of the key's table index.
enum TtTable : int {
  kTtHead,
  kTtHhea,
  kTtLoca,
  kTtMaxp,
  kTtCvt,
  kTtPrep,
  kTtGlyf,
  kTtHmtx,
  kTtCmap,
  kTtFpgm,
  kTtOs2,
  kTtPost,
  kTtPclt,
  kTtTableCount
};

struct TtMaxp {
  std::uint16_t glyphs = 0, points = 0, contours = 0, composite_points = 0, composite_contours = 0, zones = 0,
                twilight_points = 0, storage = 0, function_defs = 0, instruction_defs = 0, stack_elements = 0,
                instruction_size = 0, component_elements = 0, component_depth = 0;
};

struct TtScalerKey {
  void* user = nullptr;
  const std::uint8_t* (*table_access)(void*, std::uint32_t, std::uint32_t) = nullptr;
  void (*table_release)(const void*) = nullptr;
  const std::uint8_t* (*read_glyph_data)(void*, int, std::uint32_t, std::uint32_t, void**) = nullptr;
  void (*release_glyph_data)(void*) = nullptr;
  TtClientRecord* client = nullptr;
  std::uint32_t state = 0;
  std::uint32_t table_offset[kTtTableCount] = {}, table_length[kTtTableCount] = {};
  std::uint8_t maxp_bytes[32] = {};
  TtMaxp maxp;
  std::uint16_t units_per_em = 0, head_flags = 0, number_of_hmetrics = 0;
  std::int16_t loca_format = 0;
  std::uint32_t storage_at = 0, functions_at = 0, instructions_at = 0, cvt_at = 0, global_at = 0;
  std::uint32_t per_font_size = 0;
  TtElementLayout layouts[2];
  std::uint32_t stack_size = 0;
  TtElement elements[2];
  std::int32_t point_size = 0x10000;
  std::int32_t ppem_exact = 0, ppem_used = 0;
  std::int32_t transform[9] = {};
  std::int32_t component_transform[9] = {};
  bool flip = false;
  bool identity = true;
  std::int32_t x_stretch = 0x10000, y_stretch = 0x10000;
  std::int32_t compensation = 92682;
  bool font_program_pending = false, pre_program_pending = false;
  TtCmap cmap;
  std::uint16_t glyph = 0;
  std::uint16_t glyph_loading = 0;  // the glyph whose data is being loaded
  std::uint32_t glyph_points = 0;   // the built glyph's points (its phantoms follow)
  std::uint16_t glyph_advance = 0;
  std::int16_t box[4] = {};
  std::uint32_t scan_control = 0;
  TtScalerReport* report = nullptr;
};

// The error exit: thrown deep inside, caught by the entry.
struct TtError {
  int code;
};
[[noreturn]] inline void fs_tt_fail(int code) { throw TtError{code}; }
// The frame of an entry: the records and the key, the callbacks refreshed,
// the state checked against `need`; a failure restores the state and
// answers its code.
int fs_tt_entry(TtClientRecord* client, TtScalerReport* report, std::uint32_t need,
                const std::function<void(TtScalerKey&, TtScalerReport&)>& body);
// The identity flag and the stretch of a transformation (3x3, 16.16).
void fs_tt_set_stretch(TtScalerKey& key, const std::int32_t* m);
// 0 when every bit of `need` is in the key's state, else 4101.
int fs_tt_check_state(const TtScalerKey& key, std::uint32_t need);
// The whole table (part and length 0) or a part of it through the client;
// null for an absent table that need not exist. Fails (fs_tt_fail) with
// 5129 for an absent table that must exist and 5128 when the client has no
// such bytes.
const std::uint8_t* fs_tt_table_ptr(TtScalerKey& key, int table, std::uint32_t part = 0, std::uint32_t length = 0,
                                    bool must = true);
// The table index from the image's directory; fails with 4103.
void fs_tt_read_directory(TtScalerKey& key);
// The per-font block's layout and size (report size 4), and the per-glyph
// work block's stack and two elements (report size 3), from maxp.
void fs_tt_block_sizes(TtScalerKey& key, TtScalerReport& report);
void fs_tt_work_sizes(TtScalerKey& key, TtScalerReport& report);
// The key's transformation without translation, its last element in 16.16
// and its 2x2 part divided by its largest magnitude, which goes into the
// exact ppem.
void fs_tt_normalize_transform(TtScalerKey& key);
// Runs fpgm, recording the font's definitions; its status.
int fs_tt_run_font_program(TtScalerKey& key, TtGlobalState& gs);

// The scaler entries.
int fs_tt_open_scaler(TtClientRecord* client, TtScalerReport* report);
int fs_tt_init_scaler(TtClientRecord* client, TtScalerReport* report);
int fs_tt_new_font(TtClientRecord* client, TtScalerReport* report);
int fs_tt_new_transform(TtClientRecord* client, TtScalerReport* report);
int fs_tt_map_char(TtClientRecord* client, TtScalerReport* report);
int fs_tt_advance_width(TtClientRecord* client, TtScalerReport* report, int which);
const std::uint8_t* fs_tt_get_table(TtClientRecord* client, int table);
int fs_tt_close_scaler(TtClientRecord* client);

// Writes the interpreter block's constant table and marker; whether a
// block carries the marker.
void fs_tt_init_interpreter(std::uint8_t* block);
bool fs_tt_interpreter_ready(const std::uint8_t* block);

// Points the two elements into the work block (block 3).
void fs_tt_point_elements(TtScalerKey& key);
// Chooses the size's scaling routine and scales the control value table.
void fs_tt_scale_cvt(TtScalerKey& key, TtGlobalState& gs);
// The size's first glyph build: engine compensation, the rounded sizes, the
// default graphics state, the scaled cvt and a cleared twilight zone.
int fs_tt_run_pre_program(TtScalerKey& key);

// The per-font block's global state (null before the block exists).
TtGlobalState* fs_tt_global_state(TtScalerKey& key);

}  // namespace vp::fr
