/*
 * Handles one-bit images: it allocates, measures, pads, thickens and scales them, keeps a numbered
 * store of patterns, and reads patterns from four kinds of file. Pixels run from the high bit of a
 * byte to the low bit, and rows are padded to a whole number of units, 4 bytes for patterns.
 * patbm_alloc has to run before patbm_set and patbm_get, which share one store. patbm_read_file
 * works without the store and fills the caller's buffer with rows in the layout that patbm_set
 * takes. The upper-case functions at the end adapt raw pointers and fixed-width text to these
 * calls.
 */
#include "vplib/symbols/pattern_bitmap.hpp"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <new>
#include <string>

#include "voklib/bmp.hpp"

namespace vp {

namespace {

// Rounds up to whole units: with unit 4, a width of 17 takes 4 bytes and a width of 33 takes 8.
int row_bytes(int width, int unit) { return unit * ((width + 8 * unit - 1) / (8 * unit)); }

bool ink(unsigned char byte, int bit, int inverted) {
  const bool set = ((byte >> (7 - bit)) & 1) != 0;
  return inverted != 0 ? !set : set;
}

// Swaps the nibbles, then the pairs, then single bits: 0x01 becomes 0x10, 0x40 and finally 0x80.
unsigned char reverse_bits(unsigned char b) {
  b = static_cast<unsigned char>((b & 0xF0) >> 4 | (b & 0x0F) << 4);
  b = static_cast<unsigned char>((b & 0xCC) >> 2 | (b & 0x33) << 2);
  return static_cast<unsigned char>((b & 0xAA) >> 1 | (b & 0x55) << 1);
}

// Fresh owned storage of SIZE bytes, each FILL; false when out of memory.
bool own(Bitmap& b, std::size_t size, unsigned char fill) {
  try {
    b.storage.assign(size, fill);
  } catch (const std::bad_alloc&) {
    return false;
  }
  // data points into storage, so whatever reallocates storage must set data again.
  b.data = b.storage.data();
  b.owns = 1;
  return true;
}

}  // namespace

// Returns 1 for a bad size, 2 for a bad unit and 3 when out of memory. The result is built in a
// local and moved over at the end, so a failure leaves the caller's bitmap as it was. A buffer
// passed in is used in place, not copied: it must hold bytes_per_row * height bytes and outlive
// its use here.
int bitmap_alloc(Bitmap& bitmap, int width, int height, int unit, unsigned char* data) {
  if (width <= 0 || height <= 0) return 1;
  if (unit != 1 && unit != 2 && unit != 4) return 2;
  Bitmap b;
  b.unit = unit;
  b.bytes_per_row = row_bytes(width, unit);
  b.height = height;
  if (data != nullptr) {
    b.data = data;
    b.owns = 0;
  } else if (!own(b, static_cast<std::size_t>(b.bytes_per_row) * static_cast<std::size_t>(height), 0)) {
    return 3;
  }
  bitmap = std::move(b);
  return 0;
}

int bitmap_free(Bitmap& bitmap) {
  if (bitmap.data == nullptr) return 1;
  bitmap = Bitmap();
  return 0;
}

void bitmap_invert(Bitmap& bitmap) {
  if (bitmap.data == nullptr) return;
  const std::size_t n = static_cast<std::size_t>(bitmap.bytes_per_row) * static_cast<std::size_t>(bitmap.height);
  // The padding bits at the end of each row are flipped along with the pixels.
  for (std::size_t i = 0; i < n; ++i) bitmap.data[i] = static_cast<unsigned char>(~bitmap.data[i]);
}

// The right margin is counted from the end of the stored row, padding included: a width of 10
// stored in 4 bytes with ink in column 9 gives 32 - 10 = 22. Without any ink the result is -1 and
// the four margins are not written.
int bitmap_margins(const Bitmap& bitmap, int inverted, int& left, int& right, int& top, int& bottom) {
  const int columns = bitmap.bytes_per_row * 8;
  int first_col = columns, last_col = -1, first_row = -1, last_row = -1;
  const unsigned char blank = inverted != 0 ? 0xFF : 0x00;
  for (int r = 0; r < bitmap.height && bitmap.data != nullptr; ++r) {
    const unsigned char* row = bitmap.data + static_cast<std::size_t>(r) * bitmap.bytes_per_row;
    for (int k = 0; k < bitmap.bytes_per_row; ++k) {
      // A byte that differs from blank holds at least one ink bit, so the row limits below need no
      // further test.
      if (row[k] == blank) continue;
      for (int bit = 0; bit < 8; ++bit) {
        if (!ink(row[k], bit, inverted)) continue;
        first_col = std::min(first_col, 8 * k + bit);
        last_col = std::max(last_col, 8 * k + bit);
      }
      if (first_row < 0) first_row = r;
      last_row = r;
    }
  }
  if (last_col < 0) return -1;
  left = first_col;
  right = columns - (last_col + 1);
  top = first_row;
  bottom = bitmap.height - 1 - last_row;
  return 0;
}

// Takes the present margins and, on success, replaces them with the columns and rows added, not
// with the new margins. Returns -1 when each side already has m, and 1 when out of memory; in both
// cases nothing changes.
int bitmap_pad(Bitmap& bitmap, int inverted, int m, int& left, int& right, int& top, int& bottom) {
  if (left >= m && right >= m && top >= m && bottom >= m) return -1;
  const int unit = bitmap.unit > 0 ? bitmap.unit : 1;
  // Whole bytes, then whole units, of the columns missing on a side.
  const auto side_bytes = [&](int have) {
    const int missing = std::max(0, m - have);
    const int bytes = (missing + 7) / 8;
    return (bytes + unit - 1) / unit * unit;
  };
  // Sides grow by whole units so that old rows can be copied byte for byte without shifting bits.
  // With m = 10, left = 3 and unit 2, 7 columns are missing, which takes 1 byte, rounded to 2, so
  // left comes back as 16. Rows need no rounding.
  const int lb = side_bytes(left), rb = side_bytes(right);
  const int tr = std::max(0, m - top), br = std::max(0, m - bottom);
  Bitmap grown;
  grown.unit = unit;
  grown.bytes_per_row = bitmap.bytes_per_row + lb + rb;
  grown.height = bitmap.height + tr + br;
  if (!own(grown, static_cast<std::size_t>(grown.bytes_per_row) * static_cast<std::size_t>(grown.height),
           inverted != 0 ? 0xFF : 0x00))
    return 1;
  for (int r = 0; r < bitmap.height && bitmap.data != nullptr; ++r)
    std::memcpy(grown.data + static_cast<std::size_t>(r + tr) * grown.bytes_per_row + lb,
                bitmap.data + static_cast<std::size_t>(r) * bitmap.bytes_per_row,
                static_cast<std::size_t>(bitmap.bytes_per_row));
  bitmap = std::move(grown);
  left = 8 * lb;
  right = 8 * rb;
  top = tr;
  bottom = br;
  return 0;
}

// Each pass grows the ink by one pixel in all eight directions, so a single dot becomes 3 by 3
// after one pass and 5 by 5 after two, cut off at the edges of the stored rows. Padding bits count
// as pixels here and can take ink.
int bitmap_thicken(Bitmap& bitmap, int inverted, int passes) {
  if (passes <= 0) return 2;
  if (bitmap.data == nullptr) return 0;
  const int bpr = bitmap.bytes_per_row, h = bitmap.height;
  std::vector<unsigned char> before, spread;
  // Both work buffers are obtained before the first pixel changes, so running out of memory leaves
  // the bitmap intact.
  try {
    before.resize(static_cast<std::size_t>(bpr) * static_cast<std::size_t>(h));
    spread.resize(before.size());
  } catch (const std::bad_alloc&) {
    return 1;
  }
  const unsigned char flip = inverted != 0 ? 0xFF : 0x00;
  for (int pass = 0; pass < passes; ++pass) {
    // Work on the ink as 1 bits.
    for (std::size_t i = 0; i < before.size(); ++i) before[i] = bitmap.data[i] ^ flip;
    // Each row grown sideways: a pixel is ink when it or a neighbour in the row is.
    for (int r = 0; r < h; ++r) {
      const unsigned char* row = before.data() + static_cast<std::size_t>(r) * bpr;
      unsigned char* out = spread.data() + static_cast<std::size_t>(r) * bpr;
      for (int k = 0; k < bpr; ++k) {
        const unsigned char b = row[k];
        if (b == 0xFF) {
          out[k] = 0xFF;
          continue;
        }
        const unsigned prev = k > 0 ? row[k - 1] : 0u, next = k + 1 < bpr ? row[k + 1] : 0u;
        // The shifts spread ink within the byte, 0x10 becoming 0x38; the last two terms carry it
        // across from the low bit of the previous byte and the high bit of the next.
        out[k] = static_cast<unsigned char>(b | b << 1 | b >> 1 | (prev & 1u) << 7 | next >> 7);
      }
    }
    // Then up and down.
    for (int r = 0; r < h; ++r) {
      unsigned char* dst = bitmap.data + static_cast<std::size_t>(r) * bpr;
      const unsigned char* mid = spread.data() + static_cast<std::size_t>(r) * bpr;
      const unsigned char* up = r > 0 ? mid - bpr : nullptr;
      const unsigned char* down = r + 1 < h ? mid + bpr : nullptr;
      for (int k = 0; k < bpr; ++k) {
        // Reads the sideways result in spread, not the bitmap, whose rows are being overwritten;
        // otherwise ink from one row would run on down the image in a single pass.
        unsigned char v = mid[k];
        if (up != nullptr) v |= up[k];
        if (down != nullptr) v |= down[k];
        dst[k] = v ^ flip;
      }
    }
  }
  return 0;
}

// Picks a source pixel for each target pixel, without blending. The old width has to be passed in
// because bytes_per_row includes padding. Failures return 1 and leave the bitmap unchanged.
int bitmap_resize(Bitmap& bitmap, int old_width, int new_width, int new_height) {
  if (new_width <= 0 || new_height <= 0 || new_width > 4096 || new_height > 4096) return 1;
  if (new_width == old_width && new_height == bitmap.height) return 0;
  if (bitmap.data == nullptr || old_width <= 0 || bitmap.height <= 0) return 1;
  const int unit = bitmap.unit > 0 ? bitmap.unit : 1;
  Bitmap out;
  out.unit = unit;
  out.bytes_per_row = row_bytes(new_width, unit);
  out.height = new_height;
  if (!own(out, static_cast<std::size_t>(out.bytes_per_row) * static_cast<std::size_t>(new_height), 0)) return 1;
  // Source columns: X(0) = 0, then X steps by the whole part of a running
  // sum of old / new that keeps its fraction from column to column.
  const auto sample = [](int from, int to) {
    // Going from 3 to 6 the ratio is 0.5 and the positions are 0 0 1 1 2 2; going from 4 to 2 they
    // are 0 and 2.
    std::vector<int> at(static_cast<std::size_t>(to));
    const double ratio = static_cast<double>(from) / to;
    double sum = ratio;
    int x = 0;
    for (int i = 0; i < to; ++i) {
      // Keeps the position inside the source should rounding in the running sum carry it past the
      // end.
      at[static_cast<std::size_t>(i)] = std::min(x, from - 1);
      const int step = static_cast<int>(sum);
      x += step;
      sum = sum - step + ratio;
    }
    return at;
  };
  const std::vector<int> xs = sample(old_width, new_width), ys = sample(bitmap.height, new_height);
  const int src_columns = bitmap.bytes_per_row * 8;
  for (int r = 0; r < new_height; ++r) {
    const unsigned char* src =
        bitmap.data + static_cast<std::size_t>(ys[static_cast<std::size_t>(r)]) * bitmap.bytes_per_row;
    unsigned char* dst = out.data + static_cast<std::size_t>(r) * out.bytes_per_row;
    for (int c = 0; c < new_width; ++c) {
      const int x = xs[static_cast<std::size_t>(c)];
      // An old_width larger than the stored row leaves these target pixels blank instead of
      // reading beyond the row.
      if (x >= src_columns) continue;
      if ((src[x / 8] >> (7 - x % 8)) & 1) dst[c / 8] |= static_cast<unsigned char>(0x80 >> (c % 8));
    }
  }
  bitmap = std::move(out);
  return 0;
}

// ---- the store ----

namespace {

// The width is kept beside the bitmap because the bitmap itself knows only its padded row length.
struct PatternEntry {
  int defined = 0;
  int width = 0;
  Bitmap bitmap;
};
// Null means that no store has been allocated, which differs from a store with zero entries.
std::unique_ptr<std::vector<PatternEntry>> store;

// Pattern numbers start at 1. Null covers both a missing store and a number out of range, so
// callers that report these separately test the store first.
PatternEntry* entry(int n) {
  if (!store || n < 1 || n > static_cast<int>(store->size())) return nullptr;
  return &(*store)[static_cast<std::size_t>(n - 1)];
}

}  // namespace

int pattern_row_bytes(int width) { return row_bytes(width, 4); }

// Replaces any earlier store, so patterns already set are lost. A negative n gives an empty store.
int patbm_alloc(int n) {
  store = std::make_unique<std::vector<PatternEntry>>(static_cast<std::size_t>(std::max(n, 0)));
  return 0;
}

int patbm_free() {
  store.reset();
  return 0;
}

bool patbm_exists() { return store != nullptr; }

// Expects rows padded to 4 bytes. Short data leaves the rest of the pattern blank, as the new
// bitmap starts zeroed, and surplus data is ignored. An entry is replaced only once its new bitmap
// is complete. Status 2 covers both a bad number and a bad size.
int patbm_set(int n, int width, int height, std::span<const unsigned char> data) {
  if (!store) return 1;
  PatternEntry* e = entry(n);
  if (e == nullptr) return 2;
  Bitmap b;
  if (bitmap_alloc(b, width, height, 4, nullptr) != 0) return 2;
  const std::size_t size = static_cast<std::size_t>(b.bytes_per_row) * static_cast<std::size_t>(height);
  std::memcpy(b.data, data.data(), std::min(size, data.size()));
  e->bitmap = std::move(b);
  e->width = width;
  e->defined = 1;
  return 0;
}

// With w and h both 0 the pattern comes at its stored size, which is written back to them before
// the room check, so it is known even when 5 (buffer too small) is returned. With both given, the
// pattern is scaled.
int patbm_get(int n, int flags, int& w, int& h, std::span<unsigned char> out) {
  if (!store) return 1;
  PatternEntry* e = entry(n);
  if (e == nullptr || e->defined == 0) return 2;
  if ((w == 0) != (h == 0)) return 3;
  const Bitmap* from = &e->bitmap;
  int width = e->width;
  Bitmap scaled;
  if (w == 0) {
    w = e->width;
    h = e->bitmap.height;
  } else {
    if (bitmap_alloc(scaled, e->width, e->bitmap.height, e->bitmap.unit, nullptr) != 0) return 4;
    // Scaling works on a copy, because bitmap_resize replaces its argument and the stored pattern
    // must keep its size.
    std::memcpy(scaled.data, e->bitmap.data, scaled.storage.size());
    if (bitmap_resize(scaled, e->width, w, h) != 0) return 4;
    from = &scaled;
    width = w;
  }
  // Flag bit 1 drops the row padding: a width of 20 then takes 3 bytes a row instead of 4. Flag
  // bit 2, below, reverses the bits in each byte.
  const int row = (flags & 1) != 0 ? (width + 7) / 8 : from->bytes_per_row;
  const std::size_t need = static_cast<std::size_t>(row) * static_cast<std::size_t>(from->height);
  if (out.size() < need) return 5;
  for (int r = 0; r < from->height; ++r) {
    const unsigned char* src = from->data + static_cast<std::size_t>(r) * from->bytes_per_row;
    unsigned char* dst = out.data() + static_cast<std::size_t>(r) * row;
    for (int k = 0; k < row; ++k) dst[k] = (flags & 2) != 0 ? reverse_bits(src[k]) : src[k];
  }
  return 0;
}

// ---- the pattern file reader ----

namespace {

constexpr int kMaxSide = 256;

struct FileCloser {
  void operator()(std::FILE* f) const { std::fclose(f); }
};
using File = std::unique_ptr<std::FILE, FileCloser>;

// One line, of which at most 256 characters are kept; false at the end of
// the file.
bool next_line(std::FILE* f, std::string& line) {
  // Room for 256 characters and the terminating zero, enough for the widest row that
  // read_characters accepts.
  char buf[257];
  if (std::fgets(buf, sizeof buf, f) == nullptr) return false;
  line.assign(buf);
  // The rest of a longer line is passed over, not read as a line of its own.
  if (line.empty() || line.back() != '\n') {
    int c = 0;
    while ((c = std::fgetc(f)) != EOF && c != '\n') {
    }
  }
  return true;
}

// The integer that follows KEY in LINE (blanks between); false without one.
bool number_after(const std::string& line, std::string_view key, long& value) {
  // The key may end a longer word: with key "width", "#define a_width 16" gives 16. Characters
  // after the number are ignored.
  const std::size_t at = line.find(key);
  if (at == std::string::npos) return false;
  const char* p = line.c_str() + at + key.size();
  char* end = nullptr;
  value = std::strtol(p, &end, 10);
  return end != p;
}

// The data bytes of one pattern, written into the caller's buffer row by
// row with each row's padding.
class Rows {
 public:
  // The total includes padding: a width of 20 and height of 2 make 3 data bytes and 1 pad byte a
  // row, 8 in all.
  Rows(std::span<unsigned char> data, int width, int height)
      : data_(data),
        row_((width + 7) / 8),
        pad_(pattern_row_bytes(width) - row_),
        total_(static_cast<std::size_t>(row_ + pad_) * static_cast<std::size_t>(height)) {}
  // False when the pattern or the buffer is already full.
  bool put(unsigned char b) {
    if (!room()) return false;
    data_[count_++] = b;
    // The padding goes in as soon as a row's last data byte arrives, so callers pass data bytes
    // only.
    if (++in_row_ == row_) {
      in_row_ = 0;
      for (int i = 0; i < pad_; ++i) {
        if (!room()) return false;
        data_[count_++] = 0;
      }
    }
    return true;
  }
  int row() const { return row_; }
  std::size_t count() const { return count_; }
  // A buffer smaller than the pattern stops put early, so the count falls short of the total and
  // the pattern is reported as incomplete.
  bool complete() const { return count_ == total_ && in_row_ == 0; }

 private:
  bool room() const { return count_ < total_ && count_ < data_.size(); }
  std::span<unsigned char> data_;
  int row_, pad_;
  std::size_t total_;
  std::size_t count_ = 0;
  int in_row_ = 0;
};

// A piece of a data line read as a hexadecimal number: 1 a number, 0 no
// digit, -1 a character that has no place in a number.
int hex_piece(std::string_view piece, unsigned& value) {
  value = 0;
  bool digit = false;
  for (char ch : piece) {
    int d = -1;
    if (ch >= '0' && ch <= '9') d = ch - '0';
    if (ch >= 'a' && ch <= 'f') d = ch - 'a' + 10;
    if (ch >= 'A' && ch <= 'F') d = ch - 'A' + 10;
    if (d >= 0) {
      // Only the low 16 bits are kept. In "0x3C" the leading 0 is a digit, the x is passed over,
      // and 3 and C make 0x3C.
      value = (value << 4 | static_cast<unsigned>(d)) & 0xFFFFu;
      digit = true;
    } else if (ch != '\n' && ch != '\r' && ch != ' ' && ch != '\t' && ch != 'x' && ch != ',' && ch != '}' &&
               ch != ';') {
      return -1;
    }
  }
  return digit ? 1 : 0;
}

// Splits LINE at blanks and commas and hands each number to TAKE; 4 on a
// bad character or when TAKE refuses, else 0.
template <typename Take>
int hex_line(const std::string& line, Take&& take) {
  std::size_t i = 0;
  while (i < line.size()) {
    while (i < line.size() && (line[i] == ' ' || line[i] == ',')) ++i;
    std::size_t j = i;
    while (j < line.size() && line[j] != ' ' && line[j] != ',') ++j;
    if (j > i) {
      unsigned v = 0;
      const int kind = hex_piece(std::string_view(line).substr(i, j - i), v);
      if (kind < 0) return 4;
      // A piece without digits, such as the closing "};", is skipped and not taken as a zero.
      if (kind > 0 && !take(v)) return 4;
    }
    i = j;
  }
  return 0;
}

int check_size(long width, long height) {
  if (width <= 7 || height <= 0) return 2;
  if (width > kMaxSide || height > kMaxSide) return 3;
  return 0;
}

// The width comes from the first line, already read by patbm_read_file, and the height must be on
// the very next one. Lines are then skipped up to the one that starts with "static ", and data is
// read from the line after it.
int read_xbm(std::FILE* f, const std::string& first, int& height, int& width, int& count,
             std::span<unsigned char> data) {
  long w = 0, h = 0;
  if (!number_after(first, "width", w) || w <= 7) return 2;
  if (w > kMaxSide) return 3;
  std::string line;
  if (!next_line(f, line) || !number_after(line, "height", h) || h <= 0) return 2;
  if (h > kMaxSide) return 3;
  bool found = false;
  while (!found && next_line(f, line)) found = line.rfind("static ", 0) == 0;
  if (!found) return 2;
  width = static_cast<int>(w);
  height = static_cast<int>(h);
  Rows rows(data, width, height);
  while (next_line(f, line)) {
    // XBM keeps the leftmost pixel in the low bit, so each byte is reversed to bring it to the
    // high bit.
    const int s = hex_line(line, [&](unsigned v) { return rows.put(reverse_bits(static_cast<unsigned char>(v))); });
    // Updated before the error return, so the caller learns how many bytes were stored even when
    // the data is bad.
    count = static_cast<int>(rows.count());
    if (s != 0) return s;
  }
  count = static_cast<int>(rows.count());
  return rows.complete() ? 0 : 4;
}

// After the line already read come the width, height and depth, then one line whose first
// character stands for ink and one whose first character stands for blank, then one text line per
// row. Characters beyond the width are ignored, but a surplus line fails with 4.
int read_characters(std::FILE* f, int& height, int& width, int& count, std::span<unsigned char> data) {
  std::string line;
  if (!next_line(f, line)) return 2;
  long w = 0, h = 0, depth = 0;
  if (std::sscanf(line.c_str(), "%ld %ld %ld", &w, &h, &depth) != 3) return 2;
  if (const int s = check_size(w, h); s != 0) return s;
  if (depth < 2) return 4;
  if (depth > 2) return 5;
  std::string ink_line, blank_line;
  if (!next_line(f, ink_line) || !next_line(f, blank_line) || ink_line.empty() || blank_line.empty()) return 4;
  const char ink_char = ink_line[0], blank_char = blank_line[0];
  width = static_cast<int>(w);
  height = static_cast<int>(h);
  Rows rows(data, width, height);
  while (next_line(f, line)) {
    if (static_cast<int>(line.size()) < width) return 4;
    unsigned char byte = 0;
    for (int c = 0; c < width; ++c) {
      const char ch = line[static_cast<std::size_t>(c)];
      if (ch != ink_char && ch != blank_char) return 4;
      if (ch == ink_char) byte |= static_cast<unsigned char>(0x80 >> (c % 8));
      // A byte is complete after eight columns or at the end of the row: with a width of 10 the
      // second byte carries only columns 8 and 9, as 0x80 and 0x40.
      if (c % 8 == 7 || c + 1 == width) {
        if (!rows.put(byte)) return 4;
        count = static_cast<int>(rows.count());
        byte = 0;
      }
    }
  }
  count = static_cast<int>(rows.count());
  return rows.complete() ? 0 : 4;
}

int read_icon(std::FILE* f, const std::string& first, int& height, int& width, int& count,
              std::span<unsigned char> data) {
  long w = 0, h = 0, depth = 0;
  if (!number_after(first, "Width=", w) || !number_after(first, "Height=", h) || !number_after(first, "Depth=", depth))
    return 2;
  if (const int s = check_size(w, h); s != 0) return s;
  if (depth != 1) return 5;
  std::string line;
  // The line after the sizes is passed over unread.
  if (!next_line(f, line)) return 4;
  width = static_cast<int>(w);
  height = static_cast<int>(h);
  Rows rows(data, width, height);
  // A row is a whole number of 16-bit items; the bytes past the row's
  // (width + 7) / 8 are the item's unused low half.
  const int items_per_row = (width + 15) / 16;
  int item = 0;
  while (next_line(f, line)) {
    const int s = hex_line(line, [&](unsigned v) {
      // Items are counted across lines, so line breaks need not match rows. With a width of 20 a
      // row has 3 bytes in 2 items: the first gives both its bytes, high one first, the second
      // only its high byte.
      const int in_row = item++ % items_per_row;
      if (!rows.put(static_cast<unsigned char>(v >> 8))) return false;
      if (2 * in_row + 1 < rows.row() && !rows.put(static_cast<unsigned char>(v & 0xFF))) return false;
      return true;
    });
    count = static_cast<int>(rows.count());
    if (s != 0) return s;
  }
  count = static_cast<int>(rows.count());
  return rows.complete() ? 0 : 4;
}

int read_bmp(std::string_view path, int& height, int& width, int& count, std::span<unsigned char> data) {
  int bands = 0;
  if (vok::bmp_identify(path, bands) != 14) return 2;
  File f(std::fopen(std::string(path).c_str(), "rb"));
  if (!f) return 1;
  vok::BmpHeader hdr;
  if (vok::bmp_read_header(f.get(), vok::kBmpLittleEndian, hdr) != 0) return 2;
  // A height stored negative (rows top first) is not a pattern file's.
  if (hdr.width < 8 || hdr.height <= 0 || hdr.top_down || hdr.compression != 0) return 2;
  if (hdr.width > kMaxSide || hdr.height > kMaxSide) return 3;
  if (hdr.bits != 1) return 5;
  // A colour count of 0 in the header stands for the full two colours of a one-bit image.
  const int colours = hdr.colours_used != 0 ? static_cast<int>(std::min<std::uint32_t>(hdr.colours_used, 256)) : 2;
  std::vector<unsigned char> palette(4 * static_cast<std::size_t>(colours));
  if (vok::bmp_read_palette(f.get(), 14 + static_cast<long>(hdr.info_size), colours, palette) != 0) return 4;
  // If the first colour is black, 0 bits are the dark ones, and the copy below inverts the bytes
  // so that black comes out as 1 bits.
  const bool first_black = palette[0] == 0 && palette[1] == 0 && palette[2] == 0;
  width = hdr.width;
  height = hdr.height;
  // BMP rows are padded to 4 bytes as pattern rows are, so whole rows can be copied with their
  // padding.
  const int row = pattern_row_bytes(width);
  const std::size_t limit = hdr.image_size != 0 ? hdr.image_size : static_cast<std::size_t>(row) * height;
  count = 0;
  std::vector<unsigned char> buf(static_cast<std::size_t>(row));
  for (int r = 0; r < height; ++r) {
    // The file holds the top row last.
    const int stored = height - 1 - r;
    if (std::fseek(f.get(), static_cast<long>(hdr.data_offset) + static_cast<long>(stored) * row, SEEK_SET) != 0 ||
        std::fread(buf.data(), 1, buf.size(), f.get()) != buf.size())
      return 4;
    for (int k = 0; k < row; ++k) {
      // An image size given in the header can end the copy early, and this still counts as
      // success, with count telling how much was copied.
      if (static_cast<std::size_t>(count) >= limit) return 0;
      if (static_cast<std::size_t>(count) >= data.size()) return 4;
      data[static_cast<std::size_t>(count++)] = first_black
                                                    ? static_cast<unsigned char>(~buf[static_cast<std::size_t>(k)])
                                                    : buf[static_cast<std::size_t>(k)];
    }
  }
  return 0;
}

}  // namespace

// The first character of the file chooses the reader. Returns 0 on success, 1 when the file cannot
// be opened, 2 for a bad header, 3 for a side over 256, 4 for bad or short data and 5 for an
// unsupported depth. After a failure the buffer may hold part of a pattern.
int patbm_read_file(std::string_view path, int& height, int& width, int& count, std::span<unsigned char> data) {
  count = 0;
  File f(std::fopen(std::string(path).c_str(), "r"));
  if (!f) return 1;
  std::string first;
  if (!next_line(f.get(), first) || first.empty()) return 2;
  switch (first[0]) {
    case '#': return read_xbm(f.get(), first, height, width, count, data);
    case '!': return read_characters(f.get(), height, width, count, data);
    case '/': return read_icon(f.get(), first, height, width, count, data);
    // The text-mode handle is closed first, as read_bmp opens the file again in binary mode.
    default: f.reset(); return read_bmp(path, height, width, count, data);
  }
}

// ---- fixed-width-text forms ----

void PATALC(const int& n) { patbm_alloc(n); }
void PATFRE() { patbm_free(); }

void PATSET(const int& n, const int& width, const int& height, const unsigned char* data, int& status) {
  // The size is worked out from width and height, so data must really hold that many bytes. A null
  // pointer gives an empty span and sets a blank pattern.
  const std::size_t size = width > 0 && height > 0
                               ? static_cast<std::size_t>(pattern_row_bytes(width)) * static_cast<std::size_t>(height)
                               : 0;
  status = patbm_set(n, width, height, std::span<const unsigned char>(data, data != nullptr ? size : 0));
}

void PATGET(const int& n, const int& flags, int& w, int& h, unsigned char* data, int& status) {
  // Room for the largest pattern that can be delivered.
  constexpr std::size_t kRoom = 4096u * 4096u / 8u;
  // The span states an upper limit of 2097152 bytes and not the real length of data, so the caller
  // has to supply enough room for the size requested.
  status = patbm_get(n, flags, w, h, std::span<unsigned char>(data, data != nullptr ? kRoom : 0));
}

void PATRDF(vm::CFStr path, int& height, int& width, int& count, std::int32_t* data, int& status) {
  std::string name(path.trimmed().substr(0, 255));
  if (const std::size_t nul = name.find('\0'); nul != std::string::npos) name.resize(nul);
  int bytes = 0;
  // 8192 bytes are the largest pattern, 256 rows of 32 bytes, so data needs room for 2048
  // integers.
  status = patbm_read_file(name, height, width, bytes,
                           std::span<unsigned char>(reinterpret_cast<unsigned char*>(data), 8192));
  // Counts 32-bit words; padded rows are multiples of 4 bytes, so a complete pattern divides
  // evenly.
  count = bytes / 4;
}

}  // namespace vp
