// Modified Huffman and Group 4 row expanders. Code tables: CCITT Rec. T.4
// (1988) Tables 1/T.4 and 2/T.4 (terminating and make-up codes, with the
// extended make-up codes 1792 to 2560 shared by both colours) and Table 4/T.4
// (the two-dimensional mode codes, used unchanged by Rec. T.6).
//
// A row is kept as its changing elements: the increasing columns at which
// the colour changes, the first one a change from white to black. Runs of
// length zero change nothing, so two changes at one column cancel.
#include "vmgridio/fax_expand.hpp"

#include <algorithm>
#include <array>
#include <cstring>
#include <vector>

namespace vm {

namespace {

struct Code {
  const char* bits;
  int value;
};

constexpr int kEol = -2;  // the end-of-line code 0000 0000 0001

// Terminating codes 0..63, then make-up codes 64..1728.
constexpr Code kWhite[] = {
    {"00110101", 0},     {"000111", 1},       {"0111", 2},         {"1000", 3},         {"1011", 4},
    {"1100", 5},         {"1110", 6},         {"1111", 7},         {"10011", 8},        {"10100", 9},
    {"00111", 10},       {"01000", 11},       {"001000", 12},      {"000011", 13},      {"110100", 14},
    {"110101", 15},      {"101010", 16},      {"101011", 17},      {"0100111", 18},     {"0001100", 19},
    {"0001000", 20},     {"0010111", 21},     {"0000011", 22},     {"0000100", 23},     {"0101000", 24},
    {"0101011", 25},     {"0010011", 26},     {"0100100", 27},     {"0011000", 28},     {"00000010", 29},
    {"00000011", 30},    {"00011010", 31},    {"00011011", 32},    {"00010010", 33},    {"00010011", 34},
    {"00010100", 35},    {"00010101", 36},    {"00010110", 37},    {"00010111", 38},    {"00101000", 39},
    {"00101001", 40},    {"00101010", 41},    {"00101011", 42},    {"00101100", 43},    {"00101101", 44},
    {"00000100", 45},    {"00000101", 46},    {"00001010", 47},    {"00001011", 48},    {"01010010", 49},
    {"01010011", 50},    {"01010100", 51},    {"01010101", 52},    {"00100100", 53},    {"00100101", 54},
    {"01011000", 55},    {"01011001", 56},    {"01011010", 57},    {"01011011", 58},    {"01001010", 59},
    {"01001011", 60},    {"00110010", 61},    {"00110011", 62},    {"00110100", 63},    {"11011", 64},
    {"10010", 128},      {"010111", 192},     {"0110111", 256},    {"00110110", 320},   {"00110111", 384},
    {"01100100", 448},   {"01100101", 512},   {"01101000", 576},   {"01100111", 640},   {"011001100", 704},
    {"011001101", 768},  {"011010010", 832},  {"011010011", 896},  {"011010100", 960},  {"011010101", 1024},
    {"011010110", 1088}, {"011010111", 1152}, {"011011000", 1216}, {"011011001", 1280}, {"011011010", 1344},
    {"011011011", 1408}, {"010011000", 1472}, {"010011001", 1536}, {"010011010", 1600}, {"011000", 1664},
    {"010011011", 1728},
};

constexpr Code kBlack[] = {
    {"0000110111", 0},
    {"010", 1},
    {"11", 2},
    {"10", 3},
    {"011", 4},
    {"0011", 5},
    {"0010", 6},
    {"00011", 7},
    {"000101", 8},
    {"000100", 9},
    {"0000100", 10},
    {"0000101", 11},
    {"0000111", 12},
    {"00000100", 13},
    {"00000111", 14},
    {"000011000", 15},
    {"0000010111", 16},
    {"0000011000", 17},
    {"0000001000", 18},
    {"00001100111", 19},
    {"00001101000", 20},
    {"00001101100", 21},
    {"00000110111", 22},
    {"00000101000", 23},
    {"00000010111", 24},
    {"00000011000", 25},
    {"000011001010", 26},
    {"000011001011", 27},
    {"000011001100", 28},
    {"000011001101", 29},
    {"000001101000", 30},
    {"000001101001", 31},
    {"000001101010", 32},
    {"000001101011", 33},
    {"000011010010", 34},
    {"000011010011", 35},
    {"000011010100", 36},
    {"000011010101", 37},
    {"000011010110", 38},
    {"000011010111", 39},
    {"000001101100", 40},
    {"000001101101", 41},
    {"000011011010", 42},
    {"000011011011", 43},
    {"000001010100", 44},
    {"000001010101", 45},
    {"000001010110", 46},
    {"000001010111", 47},
    {"000001100100", 48},
    {"000001100101", 49},
    {"000001010010", 50},
    {"000001010011", 51},
    {"000000100100", 52},
    {"000000110111", 53},
    {"000000111000", 54},
    {"000000100111", 55},
    {"000000101000", 56},
    {"000001011000", 57},
    {"000001011001", 58},
    {"000000101011", 59},
    {"000000101100", 60},
    {"000001011010", 61},
    {"000001100110", 62},
    {"000001100111", 63},
    {"0000001111", 64},
    {"000011001000", 128},
    {"000011001001", 192},
    {"000001011011", 256},
    {"000000110011", 320},
    {"000000110100", 384},
    {"000000110101", 448},
    {"0000001101100", 512},
    {"0000001101101", 576},
    {"0000001001010", 640},
    {"0000001001011", 704},
    {"0000001001100", 768},
    {"0000001001101", 832},
    {"0000001110010", 896},
    {"0000001110011", 960},
    {"0000001110100", 1024},
    {"0000001110101", 1088},
    {"0000001110110", 1152},
    {"0000001110111", 1216},
    {"0000001010010", 1280},
    {"0000001010011", 1344},
    {"0000001010100", 1408},
    {"0000001010101", 1472},
    {"0000001011010", 1536},
    {"0000001011011", 1600},
    {"0000001100100", 1664},
    {"0000001100101", 1728},
};

// Extended make-up codes, the same for both colours, and the end of line.
constexpr Code kShared[] = {
    {"00000001000", 1792},  {"00000001100", 1856},  {"00000001101", 1920},  {"000000010010", 1984},
    {"000000010011", 2048}, {"000000010100", 2112}, {"000000010101", 2176}, {"000000010110", 2240},
    {"000000010111", 2304}, {"000000011100", 2368}, {"000000011101", 2432}, {"000000011110", 2496},
    {"000000011111", 2560}, {"000000000001", kEol},
};

enum Mode : int { kPass, kHorizontal, kV0, kVR1, kVR2, kVR3, kVL1, kVL2, kVL3, kExtension, kEndOfLine };

constexpr Code kModes[] = {
    {"0001", kPass},
    {"001", kHorizontal},
    {"1", kV0},
    {"011", kVR1},
    {"000011", kVR2},
    {"0000011", kVR3},
    {"010", kVL1},
    {"000010", kVL2},
    {"0000010", kVL3},
    {"0000001", kExtension},
    {"000000000001", kEndOfLine},
};

// Every code is at most 13 bits long: each table is indexed by the next 13
// bits of the stream.
constexpr int kPeek = 13;

struct Entry {
  std::uint8_t length = 0;  // 0: no code begins with these bits
  std::int16_t value = 0;
};

using Table = std::array<Entry, 1u << kPeek>;

template <std::size_t N>
void fill(Table& t, const Code (&codes)[N]) {
  for (const Code& c : codes) {
    const int n = static_cast<int>(std::strlen(c.bits));
    unsigned prefix = 0;
    for (int i = 0; i < n; ++i) prefix = prefix << 1 | unsigned(c.bits[i] == '1');
    const unsigned first = prefix << (kPeek - n), span = 1u << (kPeek - n);
    for (unsigned k = 0; k < span; ++k)
      t[first + k] = Entry{static_cast<std::uint8_t>(n), static_cast<std::int16_t>(c.value)};
  }
}

struct Tables {
  Table white{}, black{}, modes{};
  Tables() {
    fill(white, kWhite);
    fill(white, kShared);
    fill(black, kBlack);
    fill(black, kShared);
    fill(modes, kModes);
  }
};

const Tables& tables() {
  static const Tables t;
  return t;
}

// Reads bits from the most significant end of each byte; bits beyond the
// strip read as 0 but can never be taken.
struct BitReader {
  const unsigned char* data;
  std::size_t bytes;
  std::uint64_t pos;

  unsigned peek() const {
    const std::size_t at = static_cast<std::size_t>(pos >> 3);
    std::uint32_t w = 0;
    for (std::size_t k = 0; k < 3; ++k) w = w << 8 | (at + k < bytes ? data[at + k] : 0u);
    return (w >> (24 - int(pos & 7) - kPeek)) & ((1u << kPeek) - 1);
  }
  bool take(int n) {
    if (pos + std::uint64_t(n) > std::uint64_t(bytes) * 8) return false;
    pos += std::uint64_t(n);
    return true;
  }
  // One code of `t`: its value, or false when the bits hold none.
  bool code(const Table& t, int& value) {
    const Entry e = t[peek()];
    if (e.length == 0 || !take(e.length)) return false;
    value = e.value;
    return true;
  }
};

// One run of `colour` (0 white, 1 black): make-up codes, then a terminating
// code. Fails when the run would pass `most`.
bool read_run(BitReader& b, int colour, std::int64_t most, std::int64_t& run) {
  const Table& t = colour ? tables().black : tables().white;
  std::int64_t total = 0;
  for (;;) {
    int v = 0;
    if (!b.code(t, v) || v < 0) return false;
    total += v;
    if (total > most) return false;
    if (v < 64) break;
  }
  run = total;
  return true;
}

struct Expander {
  int first_col = 0, win_cols = 0, out_cols = 0;
  const unsigned char* strip = nullptr;
  unsigned char* pixel_row = nullptr;
  std::uint32_t* out_row = nullptr;
  const std::uint32_t* col_map = nullptr;
  std::size_t strip_bytes = 0;

  // Where the strip stands.
  bool valid = false;  // rows can follow; false before a strip and after a failure
  std::uint64_t pos = 0;
  int next_row = 0;
  int cols = 0;
  // The changes of the last row expanded (the reference of the next one),
  // followed by three columns `cols` so that b1 and b2 always exist.
  std::vector<std::int32_t> ref, cur;
  std::size_t ref_count = 0;
};

Expander g3, g4;

void set_globals(Expander& e, int first_col, int win_cols, int out_cols, const unsigned char* strip,
                 unsigned char* pixel_row, std::uint32_t* out_row, const std::uint32_t* col_map) {
  e.first_col = first_col;
  e.win_cols = win_cols;
  e.out_cols = out_cols;
  e.strip = strip;
  e.pixel_row = pixel_row;
  e.out_row = out_row;
  e.col_map = col_map;
}

void push_change(std::vector<std::int32_t>& changes, std::int64_t x) {
  if (!changes.empty() && changes.back() == x) {
    changes.pop_back();
  } else {
    changes.push_back(static_cast<std::int32_t>(x));
  }
}

void finish_row(Expander& e) {
  e.ref.swap(e.cur);
  e.ref_count = e.ref.size();
  e.ref.insert(e.ref.end(), 3, e.cols);
}

// One row of TIFF's Modified Huffman: alternating runs from white until the
// row is full, then on to the next byte.
bool expand_mh_row(Expander& e) {
  BitReader b{e.strip, e.strip_bytes, e.pos};
  e.cur.clear();
  std::int64_t a = 0;
  int colour = 0;
  for (;;) {
    std::int64_t run = 0;
    if (!read_run(b, colour, e.cols - a, run)) return false;
    a += run;
    if (a == e.cols) break;
    push_change(e.cur, a);
    colour ^= 1;
  }
  e.pos = (b.pos + 7) & ~std::uint64_t(7);
  finish_row(e);
  return true;
}

// One row of Group 4, coded against the changes of the row above (T.6
// section 2.2; the decoding procedure of T.4 Figure 7).
bool expand_g4_row(Expander& e) {
  BitReader b{e.strip, e.strip_bytes, e.pos};
  e.cur.clear();
  const std::int32_t* ref = e.ref.data();
  const std::int64_t cols = e.cols;
  std::int64_t a0 = -1;  // before the first element
  int colour = 0;
  std::size_t j = 0;
  while (a0 < cols) {
    // b1: the first change right of a0 to the colour opposite a0's; b2 the
    // one after it.
    while (j > 0 && ref[j - 1] > a0) --j;
    while (ref[j] <= a0 || int(j & 1) != colour) ++j;
    const std::int64_t b1 = ref[j], b2 = ref[j + 1];
    const std::int64_t start = a0 < 0 ? 0 : a0;
    int mode = 0;
    if (!b.code(tables().modes, mode)) return false;
    switch (mode) {
      case kPass: a0 = b2; break;
      case kHorizontal: {
        std::int64_t r1 = 0, r2 = 0;
        if (!read_run(b, colour, cols - start, r1) || !read_run(b, colour ^ 1, cols - start - r1, r2)) return false;
        const std::int64_t a1 = start + r1, a2 = a1 + r2;
        if (a1 < cols) push_change(e.cur, a1);
        if (a2 < cols) push_change(e.cur, a2);
        a0 = a2;
        break;
      }
      case kV0:
      case kVR1:
      case kVR2:
      case kVR3:
      case kVL1:
      case kVL2:
      case kVL3: {
        static constexpr int kShift[] = {0, 1, 2, 3, -1, -2, -3};
        const std::int64_t a1 = b1 + kShift[mode - kV0];
        if (a1 < start || a1 > cols) return false;
        if (a1 < cols) push_change(e.cur, a1);
        a0 = a1;
        colour ^= 1;
        break;
      }
      default: return false;  // uncompressed extension, end of line or end of block
    }
  }
  e.pos = b.pos;
  finish_row(e);
  return true;
}

// Brings the expander to row `row` of the strip.
int reach_row(Expander& e, bool group4, int new_strip, int row, int cols) {
  if (cols <= 0 || row < 0) return 1;
  if (new_strip) {
    e.valid = e.strip != nullptr;
    e.pos = 0;
    e.next_row = 0;
    e.cols = cols;
    e.ref.assign(3, cols);  // an all-white row above the first
    e.ref_count = 0;
  } else if (!e.valid || cols != e.cols) {
    return 1;
  }
  if (!e.valid || row < e.next_row - 1) return 1;
  while (e.next_row <= row) {
    if (!(group4 ? expand_g4_row(e) : expand_mh_row(e))) {
      e.valid = false;
      return 1;
    }
    ++e.next_row;
  }
  return 0;
}

int deliver(const Expander& e, int invert) {
  const std::int32_t* c = e.ref.data();
  const std::int32_t* c_end = c + e.ref_count;
  const unsigned char white = invert ? 0 : 1, black = invert ? 1 : 0;
  if (e.col_map && e.out_row) {
    for (int k = 0; k < e.out_cols; ++k) {
      const std::int64_t col = std::int64_t(e.first_col) + e.col_map[k];
      if (col < 0 || col >= e.cols) continue;
      const auto n = std::upper_bound(c, c_end, col) - c;
      e.out_row[k] = (n & 1) ? black : white;
    }
    return 0;
  }
  if (!e.pixel_row || e.first_col < 0 || e.win_cols < 0 || std::int64_t(e.first_col) + e.win_cols > e.cols) return 1;
  const std::int64_t x0 = e.first_col, x1 = x0 + e.win_cols;
  const std::int32_t* p = std::upper_bound(c, c_end, x0);
  int colour = int((p - c) & 1);
  for (std::int64_t x = x0; x < x1; colour ^= 1) {
    const std::int64_t end = p < c_end ? std::min<std::int64_t>(*p++, x1) : x1;
    std::memset(e.pixel_row + (x - x0), colour ? black : white, static_cast<std::size_t>(end - x));
    x = end;
  }
  return 0;
}

int deliver_runs(const Expander& e, int invert, int& count, std::uint16_t* runs, unsigned char* colours) {
  if (!runs || !colours) return 1;
  const unsigned char white = invert ? 0 : 1, black = invert ? 1 : 0;
  int n = 0;
  std::int64_t from = 0;
  for (std::size_t i = 0; i <= e.ref_count; ++i) {
    const std::int64_t to = i < e.ref_count ? e.ref[i] : e.cols;
    for (std::int64_t left = to - from; left > 0;) {
      const std::int64_t piece = std::min<std::int64_t>(left, 65535);
      runs[n] = static_cast<std::uint16_t>(piece);
      colours[n] = (i & 1) ? black : white;
      ++n;
      left -= piece;
    }
    from = to;
  }
  count = n;
  return 0;
}

void release(Expander& e) { e = Expander{}; }

}  // namespace

void set_g3_globals(int first_col, int win_cols, int out_cols, const unsigned char* strip, unsigned char* pixel_row,
                    std::uint32_t* out_row, const std::uint32_t* col_map) {
  set_globals(g3, first_col, win_cols, out_cols, strip, pixel_row, out_row, col_map);
}

void set_g4_globals(int first_col, int win_cols, int out_cols, const unsigned char* strip, unsigned char* pixel_row,
                    std::uint32_t* out_row, const std::uint32_t* col_map) {
  set_globals(g4, first_col, win_cols, out_cols, strip, pixel_row, out_row, col_map);
}

void set_g3_strip_bytes(std::size_t bytes) { g3.strip_bytes = bytes; }
void set_g4_strip_bytes(std::size_t bytes) { g4.strip_bytes = bytes; }

int G1DExpand(int invert, int new_strip, int row, int cols) {
  return reach_row(g3, false, new_strip, row, cols) ? 1 : deliver(g3, invert);
}

int G4Expand(int invert, int new_strip, int row, int cols) {
  return reach_row(g4, true, new_strip, row, cols) ? 1 : deliver(g4, invert);
}

int G1DExpandRuns8(int invert, int new_strip, int row, int cols, int& count, std::uint16_t* runs,
                   unsigned char* colours) {
  return reach_row(g3, false, new_strip, row, cols) ? 1 : deliver_runs(g3, invert, count, runs, colours);
}

int G4ExpandRuns8(int invert, int new_strip, int row, int cols, int& count, std::uint16_t* runs,
                  unsigned char* colours) {
  return reach_row(g4, true, new_strip, row, cols) ? 1 : deliver_runs(g4, invert, count, runs, colours);
}

void G3Free() { release(g3); }
void G4Free() { release(g4); }

}  // namespace vm
