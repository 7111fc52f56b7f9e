// One-bit bitmaps, the store of fill patterns by tile number, and the reader
// of the four pattern file forms (X bitmap definitions, character bitmaps,
// icon text and 1-bit Windows bitmaps).
//
// A bitmap's rows run from top to bottom with the leftmost pixel in the most
// significant bit of a byte; each row is padded to a whole number of units
// (1, 2 or 4 bytes). Its width in pixels is kept by its holder.
#pragma once

#include <cstdint>
#include <span>
#include <string_view>
#include <vector>

#include "vmbase/ftext.hpp"

namespace vp {

struct Bitmap {
  int unit = 0;
  int bytes_per_row = 0;
  int height = 0;
  int owns = 0;  // 1 when data is this record's own storage
  unsigned char* data = nullptr;
  std::vector<unsigned char> storage;

  Bitmap() = default;
  Bitmap(Bitmap&&) = default;
  Bitmap& operator=(Bitmap&&) = default;
  Bitmap(const Bitmap&) = delete;
  Bitmap& operator=(const Bitmap&) = delete;
};

// 1 width or height not positive, 2 unit not 1, 2 or 4, 3 no memory, 0 made:
// referring to DATA when given (owns 0), else zero-filled rows of its own.
int bitmap_alloc(Bitmap& bitmap, int width, int height, int unit, unsigned char* data);
// 1 when it has no data; 0 after freeing owned data and clearing the record.
int bitmap_free(Bitmap& bitmap);
void bitmap_invert(Bitmap& bitmap);
// The blank margins in pixels (padding columns are blank); -1 without ink.
// Ink is a 1 bit, or a 0 bit when INVERTED is non-zero.
int bitmap_margins(const Bitmap& bitmap, int inverted, int& left, int& right, int& top, int& bottom);
// Enlarges the bitmap so that every margin (LEFT .. BOTTOM given) is at
// least M; they return the pixels added on each side. -1 when all are
// already wide enough, 1 no memory, 0 done.
int bitmap_pad(Bitmap& bitmap, int inverted, int m, int& left, int& right, int& top, int& bottom);
// Grows the ink by one pixel in all eight directions per pass. 1 no memory,
// 2 passes not positive, 0 done.
int bitmap_thicken(Bitmap& bitmap, int inverted, int passes);
// Scales by floor sampling to NEW_WIDTH x NEW_HEIGHT. 1 a size outside
// 1..4096 or no memory, 0 done.
int bitmap_resize(Bitmap& bitmap, int old_width, int new_width, int new_height);

// ---- the pattern store: entries 1..N ----
int patbm_alloc(int n);
int patbm_free();
// Whether a store is there (from patbm_alloc to patbm_free).
bool patbm_exists();
// DATA holds HEIGHT rows in the padded layout (whole 32-bit words). 1 no
// store, 2 the bitmap cannot be made (or an entry outside 1..N), 0 stored.
int patbm_set(int n, int width, int height, std::span<const unsigned char> data);
// Delivers entry N into OUT: as stored when W = H = 0 (W and H then receive
// its size), else scaled to W x H. Flag 1 packs the rows to (width + 7) / 8
// bytes, flag 2 reverses the bits of every byte. 1 no store, 2 entry
// undefined (or outside 1..N), 3 exactly one of W and H is 0, 4 the pattern
// cannot be scaled, 5 OUT is too small for it, 0 done.
int patbm_get(int n, int flags, int& w, int& h, std::span<unsigned char> out);

// Bytes a pattern row takes: (width + 7) / 8 padded to whole 32-bit words.
int pattern_row_bytes(int width);
// Reads a pattern file into DATA (room for 8192 bytes is always enough).
// 0 read, 1 the file cannot be opened, 2 not a pattern file or a header line
// missing or invalid, 3 width or height above 256, 4 invalid or missing data
// (or more than DATA holds), 5 unsupported depth. COUNT is the number of
// bytes written.
int patbm_read_file(std::string_view path, int& height, int& width, int& count, std::span<unsigned char> data);

// ---- fixed-width-text forms ----
void PATALC(const int& n);
void PATFRE();
void PATSET(const int& n, const int& width, const int& height, const unsigned char* data, int& status);
// DATA must have room for the delivered pattern (at most 4096 x 4096 pixels).
void PATGET(const int& n, const int& flags, int& w, int& h, unsigned char* data, int& status);
// COUNT in 32-bit words; DATA holds 2048 words.
void PATRDF(vm::CFStr path, int& height, int& width, int& count, std::int32_t* data, int& status);

}  // namespace vp
