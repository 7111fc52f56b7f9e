// The TrueType font kind: the font file reader that keeps the tables the
// scaler needs in one in-memory font image (glyph data stays on disk and is
// read glyph by glyph), the client callbacks through which the scaler reaches
// the image and the glyph data, and the font's style flags.
//
// The file layout is the published TrueType format: a 12-byte offset table,
// 16-byte table directory entries (tag, checksum, offset, length; all
// big-endian), then the tables.
#pragma once

#include <cstdint>
#include <span>
#include <vector>

#include "vplib/rasterizer/tt_scaler.hpp"

#include "vplib/rasterizer/engine.hpp"
#include "vplib/rasterizer/front.hpp"

namespace vp::fr {

// Statuses of the TrueType font kind.
enum : int {
  kTtCannotOpen = 400,
  kTtNoImageMemory = 401,
  kTtNotFileFont = 402,
  kTtNoRecordMemory = 403,
  kTtScalerOpen = 404,
  kTtScalerInit = 405,
  kTtFontRefused = 406,
  kTtTransform = 407,
  kTtGlyphBuild = 408,
  kTtReadError = 413,
  kTtMetrics = 414,
};

// Style flags of a TrueType font.
enum : std::uint16_t {
  kTtBold = 1,
  kTtSansSerif = 2,
  kTtItalic = 4,
  kTtFixedPitch = 8,
  kTtPitch10 = 16,
  kTtPitch12 = 32,
};

// The kept tables, in the order of the font image.
inline constexpr int kTtKeptTables = 12;
inline constexpr char kTtKeptTags[kTtKeptTables][5] = {"head", "hhea", "maxp", "loca", "cmap", "hmtx",
                                                       "cvt ", "prep", "fpgm", "post", "OS/2", "PCLT"};

// What the reader keeps of a font file.
struct TtFontFile {
  std::uint8_t* image = nullptr;  // a buffer-pool block of image_size bytes
  std::uint32_t image_size = 0;
  bool image_outside_pool = false;  // too large for the pool: allocated beside it
  int own_fd = -1;                  // the file of a font named by the request (not one of the front's counted files)
  std::uint32_t glyf_offset = 0, glyf_length = 0;  // in the file
  std::uint16_t style = 0;
  // The last stretch of glyf read from the file (from glyf offset
  // window_at): neighbouring glyphs are served without another read.
  std::vector<std::uint8_t> window;
  std::uint32_t window_at = 0;
};

// Reads the font file open on `fd` into `file`: 0, 401 (no memory for the
// directory or the image) or 413 (a count, offset or length past the file,
// or a failed read). A failure leaves nothing allocated.
int fs_tt_read_image(int fd, TtFontFile& file);
// Frees the image (a file without one is left as it is).
void fs_tt_free_image(TtFontFile& file);
// Opens the font's file and reads it (400 when it cannot be opened); the
// file stays open in the font on success and is closed on failure. The
// font's kind data is its TtFontFile.
int fs_tt_read_font_file(OpenFont& font);
// Closes the font's file (its own or the front's).
void fs_tt_close_file(OpenFont& font);

// The bytes of a kept table in the image (empty when absent); `tag` is four
// characters.
std::span<const std::uint8_t> fs_tt_image_table(const TtFontFile& file, const char* tag);
// The style flags from PCLT, OS/2, post and hmtx.
std::uint16_t fs_tt_style_flags(const TtFontFile& file);

// Client callbacks; `user` is the OpenFont.
const std::uint8_t* fs_tt_table_access(void* user, std::uint32_t offset, std::uint32_t length);
void fs_tt_table_release(const void* table);
// The glyph data at `offset` within glyf, in a new buffer-pool block that
// also goes to `*out`; null when refused or unreadable.
const std::uint8_t* fs_tt_read_glyph_data(void* user, int glyph, std::uint32_t offset, std::uint32_t length,
                                          void** out);
void fs_tt_release_glyph_data(void* block);

// The kind's memory: buffer-pool blocks (fs_tt_free accepts null).
void* fs_tt_alloc(std::uint32_t bytes);
void fs_tt_free(void* block);

// The seven operations of the TrueType kind, in the slot order of the
// front's kind table. `source` names the font file when the font has no
// directory entry (or is opened by name).
int fs_tt_open(const void* source, OpenFont& font);
int fs_tt_close(OpenFont& font);
// Releases everything a font of the kind holds (its file, image, blocks and
// records) without closing it in the scaler; what a failed open leaves.
void fs_tt_release_font(OpenFont& font);
// The 2x2 matrix (a b / c d, 16.16, the size included): 0 or 407.
int fs_set_matrix(OpenFont& font, std::int32_t a, std::int32_t b, std::int32_t c, std::int32_t d);
int fs_tt_select_char(OpenFont& font, std::uint32_t code);
int fs_tt_build_char(OpenFont& font, CharRequest& request);
int fs_tt_emit_outline(OpenFont& font, std::int32_t x, std::int32_t y);
// The selected character's advance in 8782 units per em (corrected for
// the front).
int fs_tt_advance(OpenFont& font);
// The outline statistics of the built glyph into the request.
void fs_tt_outline_stats(const TtScalerReport& report, CharRequest& request, bool thickening);

extern const FontKindOps fs_tt_ops;
// Puts the TrueType kind in the front's kind table.
void fs_tt_install();

}  // namespace vp::fr
