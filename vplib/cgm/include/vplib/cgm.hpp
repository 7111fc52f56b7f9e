// The CGM metafile interpreter: control entry, context, element loop and
// the binary decoder of ISO 8632-3 metafiles.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace vp::cgm {

// ---------------------------------------------------------------------------
// Memory: the plain routines and the diagnostic allocator.
void* cgx_alloc(std::size_t size);
void* cgx_alloc_array(std::size_t count, std::size_t size);
void* cgx_realloc(void* block, std::size_t size);
void cgx_free(void* block);

void* dbg_malloc(const char* file, long line, std::size_t size);
void* dbg_calloc(const char* file, long line, std::size_t count, std::size_t size);
void dbg_free(const char* file, long line, void* block);
void* dbg_realloc(const char* file, long line, void* block, std::size_t size);
void dbg_check(const char* file, long line);
void dbg_leak_report();
void dbg_statistics();
[[noreturn]] void dbg_exit(const char* file, long line, int status);
[[noreturn]] void dbg_assert_failed(const char* text, unsigned long line);

// ---------------------------------------------------------------------------
// Fixed-block pools.
struct BlockPool;
BlockPool* pool_create(std::size_t block_size, std::size_t initial_blocks, std::size_t blocks_per_chunk, int& status);
void* pool_take(BlockPool* pool, int& status);
void pool_release(BlockPool* pool, void* block);
void pool_reset(BlockPool* pool);
void pool_destroy(BlockPool* pool);
std::size_t pool_block_size(const BlockPool* pool);
std::size_t pool_free_count(const BlockPool* pool);
std::size_t pool_total_bytes(const BlockPool* pool);

// ---------------------------------------------------------------------------
// Argument cells: one integer, address or 64-bit real each.
struct CgmCell {
  enum Kind : char { Int = 'i', Real = 'r', Text = 's', Addr = 'p' };
  Kind kind = Int;
  std::int64_t i = 0;
  double r = 0.0;
  const void* p = nullptr;

  static CgmCell of_int(std::int64_t v) {
    CgmCell c;
    c.i = v;
    return c;
  }
  static CgmCell of_real(double v) {
    CgmCell c;
    c.kind = Real;
    c.r = v;
    return c;
  }
  static CgmCell of_text(const char* s) {
    CgmCell c;
    c.kind = Text;
    c.p = s;
    return c;
  }
  static CgmCell of_addr(const void* a) {
    CgmCell c;
    c.kind = Addr;
    c.p = a;
    return c;
  }
};

struct CgmContext;

// One host routine: host data first, the argument cells (results may be
// written back into them), and the status word last.
using CgmSlot = void (*)(void* host_data, std::span<CgmCell> args, int& status);

inline constexpr int kHostSlots = 79;
struct CgmHostCallbacks {
  std::array<CgmSlot, kHostSlots> slot{};
};

struct WorkstationDescription {
  std::int32_t type = 0;
  const char* name = "DEFAULT_WORKSTATION_TYPE";
  std::int32_t kind = 0;
  float width = 1024.0f, height = 1024.0f;
  unsigned char metric = 0;
  float unit_mm_x = 0.5f, unit_mm_y = 0.5f;
  std::int32_t pixels_x = 1024, pixels_y = 1024;
  float viewport[4] = {0, 0, 0, 0};
};

struct ColourCapability {
  double max_rgb[3] = {1, 1, 1};
  double min_rgb[3] = {0, 0, 0};
  int device_colours = 256;
  int flag_a = 1, flag_b = 1;  // indexed as device index, direct as RGB
  double tolerance = 0.01;
  unsigned char host_colour_map = 0;
};
struct WidthCapability {
  unsigned char flag = 0;
  double nominal = 0, maximum = 0, minimum = 0;
};
struct FillCapability {
  int styles[6] = {0, 0, 0, 0, 0, 0};
  int hatches = 0, patterns = 0;
};
struct TextCapability {
  int word = 32;
  int flags[16] = {1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1};
};

struct Rgb {
  double r = -1.0, g = -1.0, b = -1.0;
  bool operator==(const Rgb&) const = default;
};
struct ColourEntry {
  int index = 0;
  Rgb rgb;
  int device = -1;
};
struct PatternEntry {
  int index = 0, nx = 0, ny = 0;
  std::vector<double> cells;  // nx*ny indexes, or 3*nx*ny reals in direct colour
  bool sent = false;
  int mode = 0;
  bool used() const { return !cells.empty(); }
};

// The attribute values that picture runs start from and that elements set.
struct Attributes {
  int line_bundle = 1, line_type = 1, line_colour = 1, line_join = 0;
  double line_width_vdc = 0.0, line_width_scale = 1.0;
  Rgb line_rgb;
  int marker_bundle = 1, marker_type = 3, marker_colour = 1;
  double marker_size_vdc = 0.0, marker_size_scale = 1.0;
  Rgb marker_rgb;
  int text_bundle = 1, text_font = 1, text_precision = 0, text_colour = 1;
  double char_expansion = 1.0, char_spacing = 0.0, char_height = 0.0;
  Rgb text_rgb;
  double orientation[4] = {0, 1, 1, 0};
  int text_path = 0, halign = 0, valign = 0;
  double cont_halign = 0.0, cont_valign = 0.0;
  int char_set = 1, alt_char_set = 1;
  int fill_bundle = 1, interior_style = 0, fill_colour = 1, hatch = 1, pattern = 1;
  Rgb fill_rgb;
  double fill_ref[2] = {0, 0};
  double pattern_size[4] = {0, 0, 0, 0};
  int edge_bundle = 1, edge_type = 1, edge_colour = 1, edge_visibility = 0, edge_join = 0;
  double edge_width_vdc = 0.0, edge_width_scale = 1.0;
  Rgb edge_rgb;
  std::array<int, 18> asf{};
};

struct Bundles {
  double line[5][3], marker[5][3], text[2][5], fill[5][4], edge[5][3];
};

// Binary precisions, indexed by parameter type code.
struct Precisions {
  std::array<int, 32> width{};
  int real_exp = 9, real_frac = 23, real_whole = 16;
  int vdc_exp = 9, vdc_frac = 23, vdc_whole = 16;
  bool real_is_floating = false, vdc_real_is_floating = false;
  int vdc_int = 16;
};

// The values every picture run starts from.
struct PictureDefaults {
  int colour_mode = 0;
  double vdc[4] = {0, 0, 32767, 32767};
  double clip[4] = {0, 0, 32767, 32767};
  bool clip_given = false;
  int clip_indicator = 1;
  Attributes attr;
  Bundles bundles{};
  int scaling_mode = 0;
  double metric_scale = 0.0;
  int line_width_mode = 1, marker_size_mode = 1, edge_width_mode = 1;
  Precisions prec;
  Rgb background;
  bool background_given = false;
  bool vdc_given = false;
  std::vector<ColourEntry> colours;  // index and RGB only
  std::vector<PatternEntry> patterns;
  int transparency = 1;
  Rgb aux_rgb;
  int aux_index = 1;
  int ct_int_min = -32767, ct_int_max = 32767;
  int vdc_exp_flag = 1, vdc_default_exp = -10;  // VDC REAL PRECISION of the character encoding
};

// ---------------------------------------------------------------------------
// Attribute records handed to the host's drawing callbacks. changed_bits
// gathers one bit per field that took a new value since the metafile was
// opened; the interpreter only sets them.
struct LineAttributes {
  std::uint32_t changed_bits = 0;
  int colour_index = -1;
  Rgb rgb;
  int type = 1;
  double width_scale = 1.0, width = 0.0;
  unsigned char transparency = 1;
  int join = 0;
  int aux_index = -1;
  Rgb aux_rgb;
};
struct MarkerAttributes {
  std::uint32_t changed_bits = 0;
  int colour_index = -1;
  Rgb rgb;
  int type = 3;
  double size_scale = 1.0, size = 0.0;
  unsigned char transparency = 1;
  int aux_index = -1;
  Rgb aux_rgb;
};
struct EdgeAttributes {
  std::uint32_t changed_bits = 0;
  unsigned char visibility = 0;
  int colour_index = -1;
  Rgb rgb;
  int type = 1;
  double width_scale = 1.0, width = 0.0;
  unsigned char transparency = 1;
  int join = 0;
  int aux_index = -1;
  Rgb aux_rgb;
};
struct FillAttributes {
  std::uint32_t changed_bits = 0;
  int colour_index = -1;
  Rgb rgb;
  int interior_style = 0, hatch = 1, pattern = 1;
  double pattern_size[4] = {0, 0, 0, 0};
  double reference[2] = {0, 0};
  unsigned char transparency = 1;
  int aux_index = -1;
  Rgb aux_rgb;
};
struct TextAttributes {
  std::uint32_t changed_bits = 0;
  int colour_index = -1;
  Rgb rgb;
  int font = 1;
  std::string font_name;
  int precision = 0;
  double expansion = 1.0, spacing = 0.0, height = 0.0;
  double orientation[4] = {0, 0, 0, 0};  // up x, y; base x, y
  int path = 0, halign = 0, valign = 0;
  double cont_halign = 0, cont_valign = 0;
  int char_set = 1, alt_char_set = 1;
  unsigned char transparency = 1;
  int aux_index = -1;
  Rgb aux_rgb;
};

// x' = a x + b y + c, y' = d x + e y + f.
struct VdcTransform {
  double a = 1, b = 0, c = 0, d = 0, e = 1, f = 0;
};

// Device-unit sizes of the line, edge and marker groups for the picture.
struct DeviceSizes {
  double nominal = 0, minimum = 0, maximum = 0;
};

// One line of the font configuration: kind 0 index, 1 match, 2 keyword,
// 3 default.
struct FontConfigEntry {
  int kind = 0;
  int index = 0;
  std::string pattern;             // match: the metafile name, upper case
  std::vector<std::string> words;  // keyword: the words, upper case
  std::string font;                // "*": the metafile's own name
  double width_factor = 1.0, height_factor = 1.0;
};
struct FontCacheEntry {
  int index = 0;
  double width_factor = 1.0, height_factor = 1.0;
  std::string name;
};

// A stroke font: loaded from a font file or built from a host font's
// metrics. Glyph units; lines measured from the font's origin.
struct StrokeFont {
  std::string name;
  int stamp = 0;
  int first = 0, last = -1, width = 0, flags = 0, left = 0, body = 0;
  int top = 0, cap = 0, half = 0, base = 0, bottom = 0;
  std::vector<std::int16_t> extents;  // proportional: left, right per character
  std::vector<std::int32_t> glyphs;   // stroke count, first stroke per character
  std::vector<std::int32_t> strokes;  // point count, first point per stroke
  std::vector<std::int16_t> points;   // x, y
};
struct HostFontMetrics {
  int rotation = 2;
  bool skew = true, size_independent = false;
  int no_spacing = 0;
  double spacing_range[2] = {-10, 10};
  int fixed_expansion = 0;
  double expansion_range[2] = {0.001, 10};
  std::vector<double> heights;
};
// Glyph units to device: x = origin x + c0 gx + c1 gy + c4, y = origin y +
// c2 gx + c3 gy + c5; advances along the base and the up vector.
struct GlyphTransform {
  double ux = 0, uy = 1, bx = 1, by = 0;
  double h = 0, e = 1, s = 0;
  int path = 0;
  double k = 0;
  double c[6] = {0, 0, 0, 0, 0, 0};
  double fixed[2] = {0, 0}, unit[2] = {0, 0};
  bool valid = false;
};

struct CgmContext {
  // bit masks
  int word_bits = 32;
  std::array<std::uint32_t, 33> low_mask{};

  PictureDefaults defaults;

  // work buffers
  std::vector<std::int32_t> operand_buffer;
  std::vector<double> point_buffer;

  // device colours
  bool host_colour_map = false;
  int host_colour_map_size = 0;
  std::vector<Rgb> device_colours;
  int usable_colours = 256;
  int device_colours_used = 1;
  std::array<int, 513> rgb_cache_key{}, rgb_cache_device{};
  bool rgb_cache_valid = false;

  std::string picture_id, metafile_name, metafile_description;
  std::string escape_text;

  // workstations
  int workstation_count = 0;
  int pause_seconds = -1;
  std::FILE* error_stream = nullptr;
  std::vector<WorkstationDescription*> workstations;
  WorkstationDescription* primary_workstation = nullptr;
  double device_viewport[4] = {0, 0, 1, 1};

  ColourCapability colour_cap;
  WidthCapability line_cap, edge_cap, marker_cap;
  FillCapability fill_cap;
  TextCapability text_cap;
  double picture_window[4] = {0, 0, 1, 1}, second_window[4] = {0, 0, 1, 1};

  // host interface
  std::string interface_version;
  CgmHostCallbacks host;
  void* host_data = nullptr;
  bool colour_output = true;
  unsigned char true_colour = 0;

  std::FILE* trace_stream = stdout;
  int trace_level = 0;
  bool send_colour_table = true;

  // input
  std::array<std::uint32_t, 180> record_buffer{};
  int record_align = 16;
  std::int64_t cbpont = 999;       // bit position in the buffer
  std::int64_t element_bits = 0;   // parameter bits left in the current partition
  std::int64_t element_bytes = 0;  // length of the current element as read
  std::int64_t buffer_bits = 0;
  int buffer_words = 20;
  int record_length = 80;
  std::int64_t cbrecn = 0;
  std::int64_t buffer_origin = 0;
  std::int64_t bytes_in_buffer = 0;
  std::int64_t element_offset = 0;
  bool more_partitions = false;
  std::int64_t mdr_bits = 0;  // bits left of METAFILE DEFAULTS REPLACEMENT
  int line_ending = 3, line_length = 80, read_block_size = 80;
  std::vector<unsigned char> read_buffer;
  std::size_t read_pos = 0, bytes_left = 0;
  bool read_error = false;
  bool end_of_input = false;
  std::array<std::int16_t, 129> substitution{};
  std::int64_t chars_taken = 0;
  int pushed_back = -1;

  // element
  int cdopcl = 0, cdopid = 0;
  bool colour_table_changed = false;
  int metafile_version = 0;
  int picture_count = 0;
  std::int64_t element_count = 0;

  // current state
  int colour_mode = 0;
  double vdc[4] = {0, 0, 32767, 32767};
  std::FILE* file = nullptr;
  double clip[4] = {0, 0, 32767, 32767};
  std::vector<ColourEntry> colour_table;
  std::vector<unsigned char> colour_changed;
  int clip_indicator = 1;
  bool in_mdr = false, picture_run = false;
  Precisions prec;
  Attributes attr;
  std::int64_t max_colour_index = 63;
  double cve_min[3] = {0, 0, 0}, cve_max[3] = {255, 255, 255};
  int encoding = 1;
  int scaling_mode = 0;
  double metric_scale = 0.0;
  bool vdc_is_real = false;
  int line_width_mode = 1, marker_size_mode = 1, edge_width_mode = 1;
  int segment_depth = 0, segment_saved_state = 0;
  std::optional<VdcTransform> segment_saved_xf;  // the picture's transform while a segment is open
  bool drawing_enabled = true;
  Rgb background;
  bool background_changed = false;
  bool background_given = false;
  Rgb background_converted;
  std::vector<PatternEntry> patterns;
  int colour_list_start = 0;
  int cell_width = 8;
  bool cell_runs = false;
  bool string_open = false;
  std::int64_t string_left = 0;
  bool string_continues = false;

  // fonts
  std::vector<std::string> font_names;
  int charset_count = 0;
  int charset_types[2] = {0, 0};
  std::string charset_names[2];
  int char_coding = 0;

  // states
  int metafile_state = 1;
  int colour_loading = 0, colour_matching = 0;
  double tolerance = 0.000001, half_tolerance = 0.0000005;
  bool clip_given_in_picture = false;
  bool picture_empty = true;
  std::string message_buffer;

  // control
  bool listing_mode = false;
  int transparency = 1;
  Rgb aux_rgb;
  int aux_index = 1;
  bool line_changed = true, marker_changed = true, text_changed = true, fill_changed = true, edge_changed = true;
  bool run_all_pictures = false;
  int ct_int_min = -32767, ct_int_max = 32767;
  int last_picture_seen = 0;
  bool check_extra = true;

  // drawing: attribute records, transform, sizes (picture set-up)
  LineAttributes line_rec;
  MarkerAttributes marker_rec;
  EdgeAttributes edge_rec;
  FillAttributes fill_rec;
  TextAttributes text_rec;
  VdcTransform xf;
  bool vdc_mirrored = false, device_mirrored = false;
  double device_window[4] = {0, 0, 1, 1};
  double device_viewport_adj[4] = {0, 0, 1, 1};
  DeviceSizes line_dev, edge_dev, marker_dev;
  double min_size = 0.0, min_size_device = 0.0;
  std::vector<int> int_buffer;  // edge flags of POLYGON SET
  std::vector<double> cell_buffer, cell_host_buffer;
  // Values the cell buffer has been made to hold by the cell arrays so far.
  double cell_capacity = 0.0;
  unsigned char stroke_text = 0;
  bool escape_window_set = false;
  double escape_window[4] = {0, 0, 0, 0};
  int domain_ring[2] = {1, 0};
  bool list_pools = false;  // this context holds the list pools

  // character encoding (ISO 8632-2): opcode table rows of first byte and
  // class, the real forms of REAL and VDC REAL PRECISION (exponents allowed
  // when 0, the default exponent), the colour list mode and the point list
  std::array<std::array<int, 2>, 20> char_opcodes{};
  int real_exp_flag = 1, real_default_exp = -10, real_limits[2] = {10, -10};
  int vdc_exp_flag = 1, vdc_default_exp = -10, vdc_limits[2] = {10, -10};
  int colour_list_mode = 0;
  bool first_point_piece = false;
  double last_point[2] = {0, 0};
  int incremental_word = 0;
  int incremental_level = 0;     // the step of incremental codes is 2^level
  bool incremental_end = false;  // the list's end code was read
  int string_pending = -1;       // second byte of an escape pair still to deliver

  // clear-text encoding (ISO 8632-4)
  bool element_end = false, quote_seen = false;
  std::array<std::int32_t, 80> token{};
  std::array<unsigned char, 128> char_class{};
  std::array<signed char, 128> digit_value{};
  int vdc_digits = 0;

  // fonts: the configuration, its cache, the stroke font slots and the
  // glyph transform
  std::string font_config_path;  // empty: "fonts.cfg" of the font directory
  std::string font_directory;
  std::vector<FontConfigEntry> font_config;
  std::vector<FontCacheEntry> font_cache;
  int font_kind = -1;
  std::array<StrokeFont, 4> font_slots;
  StrokeFont host_font;
  StrokeFont* current_font = nullptr;
  int font_use_counter = 0;
  std::string loaded_font_name;
  HostFontMetrics host_metrics;
  double host_font_height = -1.0;
  GlyphTransform glyph;

  // text: pieces of an open text, the start point, the restricted box and
  // the text state save area
  std::vector<std::int32_t> text_cells;
  std::vector<std::pair<int, std::array<double, 23>>> text_pieces;  // offset, attributes
  double text_start[2] = {0, 0};
  double restricted_box[2] = {0, 0};
  bool restricted = false;
  bool text_is_open = false;
  int align_state = 0;
  std::array<double, 23> text_saved{};
  double text_pen[2] = {0, 0};  // where the next piece of the text continues
  int text_prev_right = 0;
  std::string text_all;  // the whole text being laid out
};

// ---------------------------------------------------------------------------
// Control entry.
const char* cgx_version(int& status);
// Returns the new context of command 0 (null otherwise).
CgmContext* cgx_control(CgmContext* ctx, int command, int& argc, std::span<CgmCell> cells, int& status);

// Element loop and statuses.
void cgxtrn(CgmContext& ctx, int mode, int& status);
void cgx_seek_picture(CgmContext& ctx, int picture, int& status);
void cgx_rewind(CgmContext& ctx, int& status);
int cgx_severity(const CgmContext& ctx, int status);
const char* cgmtrn(CgmContext& ctx, int code);
void cgx_report(CgmContext& ctx, int status);
void cgx_msg(const CgmContext& ctx, long number, long info);
void cgx_current_element(int& cls, int& id, int& status);
void cgx_restore_defaults(CgmContext& ctx);
void cgx_end_element(CgmContext& ctx, bool check, int& status);

// Opening and detection.
int cgx_open_detect(CgmContext& ctx, const char* path, int& encoding, std::FILE*& stream);
// Detection on a stream that is already open.
int cgx_detect_stream(CgmContext& ctx, std::FILE* stream, int& encoding);
int cgx_char_record_read(CgmContext& ctx, int& status);
int cgx_seek(std::FILE* stream, long offset, int origin);
void cgx_align_binary(CgmContext& ctx);

// Record buffer.
int refill_record(CgmContext& ctx);
std::uint32_t get_bits(std::span<const std::uint32_t> words, std::int64_t offset, int width);
// `count` fields of `width` bits (1..32), field k at offset + k * (width +
// gap); at most dest.size() are taken.
void get_bit_fields(std::span<const std::uint32_t> words, std::span<std::uint32_t> dest, std::int64_t offset, int width,
                    int gap, int count);
char* read_record_chars(char* text, int size, std::FILE* file, int& count);
void chars_to_cells(const char* chars, int count, std::int32_t* cells);
// Places n record bytes into the buffer words, first byte most significant.
void pack_record(CgmContext& ctx, const unsigned char* bytes, std::size_t n);

// Decoders: parameter type codes.
enum CgmParamType : int {
  kColourIndex = 1,
  kColourComp = 2,
  kIndex = 3,
  kEnum = 4,
  kInteger = 5,
  kReal = 6,
  kOctet = 7,
  kVdc = 8,
  kPoint = 9,
  kStrLen = 10,
  kContFlag = 11,
  kLongLen = 12,
  kCellComp = 13,
  kCellList = 14,
  kFloat = 16,
  kVdcFloat = 18,
  kVdcFixed = 20,
  kPointList = 21,
  kName = 30
};
int read_parameters(CgmContext& ctx, int type, int count, float* values);
void read_string(CgmContext& ctx, int limit, int& length, std::int32_t* cells, int& status);
void skip_string(CgmContext& ctx, int& status);
void copy_string_piece(char* dest, std::size_t dest_size, int first, int count, const std::int32_t* cells);
void binary_read_header(CgmContext& ctx, int& status);
int binary_read_fields(CgmContext& ctx, int width, int n, std::uint32_t* values);
int binary_read_parameters(CgmContext& ctx, int type, int count, float* values);
int binary_read_floats(CgmContext& ctx, int type, int count, float* values);
void binary_read_string(CgmContext& ctx, int limit, int& length, std::int32_t* cells, int& status);
void binary_skip_element(CgmContext& ctx, int& status);
void binary_reset(CgmContext& ctx);
void binary_default_precisions(Precisions& p);
// Parameter bits still to come in this element as far as known; with more
// partitions announced the answer is an upper bound of the current one.
std::int64_t binary_bits_left(const CgmContext& ctx);

// Decoder of the character encoding.
void char_reset(CgmContext& ctx);
// The precisions and colour value extent of a character metafile at open.
void char_default_precisions(CgmContext& ctx);
void char_read_opcode(CgmContext& ctx, int& status);
int char_read_parameters(CgmContext& ctx, int type, int count, float* values);
void char_read_string(CgmContext& ctx, int limit, int& length, std::int32_t* cells, int& status);
void char_skip_element(CgmContext& ctx, int& status);
int char_read_integers(CgmContext& ctx, int count, double* values);
int char_read_reals(CgmContext& ctx, int count, int exp_flag, int default_exp, double* values);
int char_read_bits(CgmContext& ctx, int bits, std::uint32_t& value);
void char_align_byte(CgmContext& ctx);

// Decoder of the clear-text encoding.
void text_reset(CgmContext& ctx);
void text_read_element_name(CgmContext& ctx, int& status);
int text_read_parameters(CgmContext& ctx, int type, int count, float* values);
void text_read_string(CgmContext& ctx, int limit, int& length, std::int32_t* cells, int& status);
void text_skip_element(CgmContext& ctx, int& status);
int text_skip_separators(CgmContext& ctx);
int text_read_token(CgmContext& ctx, std::int32_t* cells, int& length);
bool text_classify(CgmContext& ctx, int c);
int text_read_integers(CgmContext& ctx, int count, float* values);
int text_read_reals(CgmContext& ctx, int count, float* values);
int text_read_enumerations(CgmContext& ctx, int count, float* values);
int text_read_points(CgmContext& ctx, int count, float* values);
int text_read_colour_list(CgmContext& ctx, int count, float* values);
void text_upper(std::int32_t* cells, int count);

// Search path, font configuration, stroke fonts and glyphs.
// The first directory (up to an empty entry) holding name with the access of
// mode (letters r, w, x); empty when none does.
std::string cgx_find_file(std::span<const std::string> dirs, std::string_view name, std::string_view mode);
void cgx_read_font_config(CgmContext& ctx, const char* name, int& status);
const std::string& cgx_resolve_font(CgmContext& ctx, int index, double& width_factor, double& height_factor);
// The value of the first row of names equal to word, else -1.
int cgx_keyword(std::span<const std::pair<const char*, int>> table, std::string_view word);
void choose_font_kind(CgmContext& ctx, TextAttributes& rec, int& status);
void select_stroke_font(CgmContext& ctx, int& status);
std::string open_font_file(CgmContext& ctx, const std::string& font_name);
void load_font_file(StrokeFont& slot, const std::string& path, int& status);
void host_font_record(CgmContext& ctx, TextAttributes& rec, int& status);
void update_glyph_inputs(CgmContext& ctx, TextAttributes& rec, int& status);
void glyph_transform(CgmContext& ctx, int& status);
void char_metrics(const CgmContext& ctx, int code, int& left, int& right, int& strokes, int& first_stroke);
double char_width(const CgmContext& ctx, int code);
void glyph_advance(const CgmContext& ctx, int previous_right, int this_left, double pen[2]);
void draw_glyph_strokes(CgmContext& ctx, int strokes, int first_stroke, const double pen[2], int& status);

// Text elements and text output.
int cgx_text(CgmContext& ctx);
int cgx_append_text(CgmContext& ctx);
void text_state(CgmContext& ctx, std::string_view operation, double* values, int* count);
void text_extent(CgmContext& ctx, const char* text, int n, double& width, double& height, int& status);
void text_align_offset(CgmContext& ctx, const char* text, int n, double pos[2], int& status);
void stroke_text(CgmContext& ctx, const char* text, int n, const double start[2], int& status);
void draw_text(CgmContext& ctx, std::int32_t* cells, int length, bool final_piece, int& status);
void text_out(CgmContext& ctx, const char* text, const double start[2], bool final_piece, int& status);
void fit_restricted_text(CgmContext& ctx, std::int32_t* cells, int length, bool final_piece, int& status);

// The element header and element skip of the current encoding.
void cgx_read_header(CgmContext& ctx, int& status);
void cgx_skip_element(CgmContext& ctx, int& status);
// The decoder state of the current encoding at open and rewind.
void cgx_reset_decoder(CgmContext& ctx);

// Element handlers.
int cgx_delimiter(CgmContext& ctx);
int cgx_descriptor(CgmContext& ctx);
int cgx_begin_picture(CgmContext& ctx);
int cgx_picture_descriptor(CgmContext& ctx);
int cgx_control_element(CgmContext& ctx);
int cgx_attribute(CgmContext& ctx);
void cgx_set_picture_defaults(CgmContext& ctx);
int cgx_defaults_loop(CgmContext& ctx);
int cgx_picture_body_start(CgmContext& ctx);
// Fills each workstation description with its defaults and has the host
// describe it (slot 43); the first of kind 0 or 1 becomes the primary one.
int cgx_describe_workstations(CgmContext& ctx);

// Colour.
Rgb cgx_normalise(const CgmContext& ctx, const float* cd);
int cgx_set_colour(CgmContext& ctx, int index, int slot, const Rgb& rgb, int kind);
int cgx_lookup_colour(const CgmContext& ctx, int index, Rgb& rgb);
int cgx_resolve_index(CgmContext& ctx, int index);
int cgx_resolve_rgb(CgmContext& ctx, const Rgb& rgb);
// The device index and RGB a colour goes to the host with, by the colour
// selection mode and what the host takes (its colour capability): an
// index as a device index, or as its RGB from the colour table (device
// index 1); a direct colour as RGB (device index 1, through the host's
// colour hook), or as a device index. `device` is negative for an unset
// colour, which leaves a record as it was. A host status, or 0.
int cgx_host_colour(CgmContext& ctx, int index, const Rgb& rgb, int& device, Rgb& value);
int cgx_colour_table(CgmContext& ctx);
int cgx_pattern_table(CgmContext& ctx);
void cgx_release_patterns(CgmContext& ctx, int mode);
void cgx_colour_setup(CgmContext& ctx);

// A decoded value as an integer, held to the range of int (NaN gives 0).
inline int cgx_int(double v) {
  if (!(v == v)) return 0;
  if (v >= 2147483647.0) return 2147483647;
  if (v <= -2147483648.0) return -2147483647 - 1;
  return static_cast<int>(v);
}

// A host slot call: skipped (status 0) when the slot is null.
int cgx_call(CgmContext& ctx, int slot, std::span<CgmCell> args);
inline bool cgx_has(const CgmContext& ctx, int slot) {
  return ctx.host.slot[static_cast<std::size_t>(slot)] != nullptr;
}

// ---------------------------------------------------------------------------
// Drawing: the 3x3 solve, the picture set-up and transform, attribute
// records, ordered lists, the polygon fill and the primitives.
void cgxs3b3(float* matrix, float* rhs, int count);

void cgx_defaults_from_extent(CgmContext& ctx);
int cgx_picture_setup(CgmContext& ctx);
int cgx_send_clip(CgmContext& ctx);
void cgx_transform_points(const CgmContext& ctx, double* xy, std::size_t points);
void cgx_transform_vector(const CgmContext& ctx, double& x, double& y);
double cgx_device_length(const CgmContext& ctx, double s);

int cgx_deliver_line(CgmContext& ctx);
int cgx_deliver_marker(CgmContext& ctx);
int cgx_deliver_fill(CgmContext& ctx);
int cgx_deliver_edge(CgmContext& ctx);
int cgx_deliver_text(CgmContext& ctx);
int cgx_edge_into_line(CgmContext& ctx);
// group: 0 fill, 1 marker, 2 text, 3 edge.
int cgx_outline_record(CgmContext& ctx, int group);
int cgx_solid_fill(CgmContext& ctx, int index, const Rgb& rgb);
int cgx_draw_with_edge(CgmContext& ctx, const double* xy, int points);
// Whether the host can fill the effective interior style.
bool cgx_interior_drawable(const CgmContext& ctx);
int cgx_polyline(CgmContext& ctx, const double* xy, int points);

// Ordered lists on two fixed-block pools.
struct ListNode {
  ListNode* next = nullptr;
  ListNode* prev = nullptr;
  void* data = nullptr;
};
struct OrderedList {
  ListNode head, tail;
  std::size_t count = 0;
};
using ListBefore = bool (*)(const void* a, const void* b);
int list_pools_create();
void list_pools_destroy();
OrderedList* list_new();
void list_delete(OrderedList* list);
void list_clear(OrderedList* list);
ListNode* list_insert_after(OrderedList* list, ListNode* node, void* item);
ListNode* list_insert_before(OrderedList* list, ListNode* node, void* item);
ListNode* list_insert_ordered(OrderedList* list, ListNode* hint, void* item, ListBefore before);
void list_remove(OrderedList* list, ListNode* node);
void list_sort(OrderedList* list, ListBefore before);
void list_for_each(OrderedList* list, void (*fn)(void* item));

// Even-odd fill of sub-polygons as y-monotone polygons of stacked
// trapezoids. flags: one per vertex (above 1 closes a sub-polygon) or empty.
using FillOutput = void (*)(void* user, int points, const double* xy, int& status);
int fill_polygon_set(void* user, int n, const double* xy, const int* flags, int working_size, FillOutput out);

bool nearly_equal(double a, double b);

// Element handlers of the drawing layer.
int cgx_primitive(CgmContext& ctx);
int cgx_conic(CgmContext& ctx);
int cgx_cell_array(CgmContext& ctx);
int cgx_gdp(CgmContext& ctx);
int cgx_escape(CgmContext& ctx);
int cgx_external(CgmContext& ctx);
int cgx_segment(CgmContext& ctx);
void cgx_end_pause(CgmContext& ctx, int& status);
// Makes room for n reals in the point buffer (grows by 4096): -21 when the
// heap cannot give them.
int cgx_point_room(CgmContext& ctx, std::size_t n);

// ---------------------------------------------------------------------------
// The map-graphics host: draws a metafile through the graphics kernel at a
// scale and offset (page = device x scale + offset), or measures it.
int cgmimp_draw(const char* path, double scale, double xoff, double yoff, double& x1, double& y1, double& x2,
                double& y2, bool measure_only);
// Colour words of the graphics kernel for an RGB (red below 0: none) and an
// index, as six 16-bit values before the pair exchange.
void cgmimp_colour_words(const Rgb& rgb, int index, std::int16_t out[6]);

// The host's device record: four option bits and an output stream. The
// interpreter keeps the record as its host data and never calls these.
struct CgmDeviceRecord {
  unsigned options = 0;
  std::FILE* stream = nullptr;
};
// A zeroed record, or null with -28.
CgmDeviceRecord* cgmimp_device_create(int& status);
// Clears the option bits; the stream becomes standard output.
void cgmimp_device_init(CgmDeviceRecord* d, int& status);
// Flag 1 sets option bit 0, 2 bit 2, 4 bit 3 and 8 bit 1, each cleared when
// its flag is off; the stream becomes value, which is returned.
std::FILE* cgmimp_device_options(CgmDeviceRecord* d, int flags, std::FILE* value, int& status);
// Close, detach and name have nothing to do.
void cgmimp_device_close(CgmDeviceRecord* d, int& status);
void cgmimp_device_detach(CgmDeviceRecord* d, int& status);
void cgmimp_device_name(CgmDeviceRecord* d, const char* name, int& status);
void cgmimp_device_destroy(CgmDeviceRecord* d, int& status);

}  // namespace vp::cgm
