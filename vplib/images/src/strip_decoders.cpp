// LZW (TIFF 6.0 section 13) and PackBits (section 9) strip decoders.
// Neither reads past its input nor writes past the limit given at open.
#include <cstring>
#include <vector>

#include "vplib/images.hpp"

namespace vp {

namespace {

constexpr int kCodes = 8101;
constexpr int kClear = 256;
constexpr int kEnd = 257;

// Each code of the table stands for a string already written to the
// output: where it begins and how long it is. A code is expanded by copying
// its string, a new entry is the previous code's string and the byte after.
struct LzwTables {
  std::vector<std::uint32_t> start;
  std::vector<std::uint16_t> length;
};

std::unique_ptr<LzwTables> lzw_tables;
std::size_t lzw_limit = 0;
std::size_t packbits_limit = 0;

struct LzwState {
  const unsigned char* in = nullptr;
  std::size_t n = 0, position = 0;
  int unconsumed = 8, width = 9, mask = 511, next_free = 0;

  unsigned byte(std::size_t at) const { return at < n ? in[at] : 0u; }

  int next_code() {
    if (next_free >= mask) {
      ++width;
      mask = 2 * mask + 1;
    }
    if (position + 2 < n) {
      // Every byte the code can take lies inside the input.
      unsigned v = in[position++];
      int h = width - unconsumed;
      if (h >= 8) {
        v = v * 256 + in[position++];
        h -= 8;
      }
      unconsumed = 8 - h;
      return static_cast<int>(((unsigned(in[position]) >> unconsumed) + (v << h)) & static_cast<unsigned>(mask));
    }
    unsigned v = byte(position++);
    int h = width - unconsumed;
    if (h >= 8) {
      v = v * 256 + byte(position++);
      h -= 8;
    }
    if (position >= n && h != 0) {
      vok::img_report("END-OF-INFORMATION code is missing\n");
      return kEnd;
    }
    unconsumed = 8 - h;
    return static_cast<int>(((byte(position) >> unconsumed) + (v << h)) & static_cast<unsigned>(mask));
  }
};

// Copies a string of `len` bytes from an earlier place of the output, at most
// `room` bytes of it. With room to spare it goes eight bytes at a time: what
// it writes past the string lies below the limit and is written over later.
inline void copy_string(unsigned char* out, std::size_t to, std::size_t from, std::size_t len, std::size_t room) {
  if (len + 8 <= room) {
    for (std::size_t i = 0; i < len; i += 8) {
      std::uint64_t v;
      std::memcpy(&v, out + from + i, 8);
      std::memcpy(out + to + i, &v, 8);
    }
  } else {
    std::memcpy(out + to, out + from, len < room ? len : room);
  }
}

// The decoder's state: that of the strip being decoded, kept between strips
// (one decoder for the program).
LzwState lzw_state;

// A new segment: the code width 9 and no code defined yet (the segment is to
// begin with a Clear code).
void start_segment(LzwState& s) {
  s.width = 9;
  s.mask = 511;
  s.unconsumed = 8;
  s.next_free = 0;
}

}  // namespace

void lzw_start(const unsigned char* input, std::size_t n) {
  lzw_state = LzwState{};
  lzw_state.in = input;
  lzw_state.n = input ? n : 0;
  start_segment(lzw_state);
}

int lzw_next_code() { return lzw_state.next_code(); }

// Codes 0..255 stand for their own byte (the table keeps no entry for
// them), 256 and 257 are Clear and End.
void lzw_reset_table() {
  lzw_state.width = 9;
  lzw_state.mask = 511;
  lzw_state.next_free = 258;
}

int lzw_init(std::size_t limit) {
  if (!lzw_tables) {
    auto t = std::make_unique<LzwTables>();
    t->start.resize(kCodes);
    t->length.resize(kCodes);
    lzw_tables = std::move(t);
  }
  lzw_limit = limit;
  return 0;
}

void lzw_free() { lzw_tables.reset(); }

std::size_t lzw_decode(const unsigned char* input, unsigned char* output, std::size_t n) {
  if (!lzw_tables) lzw_init(lzw_limit);
  std::uint32_t* start = lzw_tables->start.data();
  std::uint16_t* length = lzw_tables->length.data();
  lzw_start(input, n);
  LzwState& s = lzw_state;
  // The input is the caller's: the state forgets it when the decode ends.
  struct Forget {
    LzwState& s;
    ~Forget() {
      s.in = nullptr;
      s.n = s.position = 0;
    }
  } forget{s};
  std::size_t count = 0;
  const std::size_t limit = lzw_limit;
  if (limit == 0) return 0;
  output[0] = 0;
  for (;;) {
    // A segment: it must open with a Clear code.
    start_segment(s);
    int c = lzw_next_code();
    if (c != kClear) return count;
    // The previous code's string: output[previous_at, previous_at + previous_length).
    std::size_t previous_at = 0, previous_length = 0;
    while (c != kEnd) {
      if (c == kClear) {
        lzw_reset_table();
        c = lzw_next_code();
        while (c == kClear) c = lzw_next_code();
        if (c == kEnd) break;
        if (c > 255) return count;  // a code not yet in the table
        previous_at = count;
        previous_length = 1;
        output[count++] = static_cast<unsigned char>(c);
        if (count >= limit) return limit;
        c = lzw_next_code();
        continue;
      }
      if (c > s.next_free || previous_length == 0 || s.next_free >= kCodes) return count;
      // Room left: a string longer than that is written up to the limit.
      const std::size_t room = limit - count;
      std::size_t at = count, len;
      if (c < 256) {
        output[count] = static_cast<unsigned char>(c);
        len = 1;
      } else if (c < s.next_free) {
        len = length[c];
        copy_string(output, count, start[c], len, room);
      } else {
        // The code being defined: the previous string and its own first byte.
        len = previous_length + 1;
        copy_string(output, count, previous_at, previous_length, room);
        if (previous_length < room) output[count + previous_length] = output[previous_at];
      }
      if (len >= room) return limit;
      count += len;
      start[s.next_free] = static_cast<std::uint32_t>(previous_at);
      length[s.next_free] = static_cast<std::uint16_t>(previous_length + 1);
      ++s.next_free;
      previous_at = at;
      previous_length = len;
      c = lzw_next_code();
    }
    if (s.unconsumed != 8) ++s.position;
    if (!(s.position + 4 < n)) return count;
  }
}

std::size_t packbits_set_limit(std::size_t limit) {
  packbits_limit = limit;
  return limit;
}

int packbits_decode(const unsigned char* in, unsigned char* out, std::size_t n) {
  std::int64_t remaining = static_cast<std::int64_t>(packbits_limit);
  std::size_t at = 0, written = 0;
  while (at < n) {
    const auto b = static_cast<signed char>(in[at++]);
    if (b == -128) continue;
    if (b < 0) {
      const int count = 1 - b;
      remaining -= count;
      if (at >= n) break;  // the run's value byte is missing
      const unsigned char v = in[at++];
      if (remaining >= 0) {
        std::memset(out + written, v, static_cast<std::size_t>(count));
        written += static_cast<std::size_t>(count);
      }
    } else {
      const std::size_t count = static_cast<std::size_t>(b) + 1;
      remaining -= static_cast<std::int64_t>(count);
      const std::size_t take = count < n - at ? count : n - at;
      if (remaining >= 0) {
        std::memcpy(out + written, in + at, take);
        written += take;
      }
      at += take;
    }
  }
  if (remaining < 0) {
    vok::img_report("PackBitsDecode Error: Strip Buffer Overrun\n");
    return -1;
  }
  return 0;
}

std::size_t packbits_encode(const unsigned char* in, unsigned char* out, std::size_t n) {
  enum { kBase, kLiteral, kRun, kLiteralRun } state = kBase;
  std::size_t o = 0, i = 0, literal = 0;
  while (i < n) {
    const unsigned char b = in[i];
    std::size_t c = 1;
    while (i + c < n && in[i + c] == b) ++c;
    i += c;
    // The run of c bytes b, handled again in the state it leads to until
    // it is written: a piece of 128 of a longer run leaves the rest to the
    // state the piece left.
    for (bool again = true; again;) {
      again = false;
      switch (state) {
        case kBase:
        case kRun:
        case kLiteral:
          if (c > 1) {
            state = state == kLiteral ? kLiteralRun : kRun;
            out[o++] = c > 128 ? 0x81 : static_cast<unsigned char>(1 - static_cast<int>(c));
            out[o++] = b;
            if (c > 128) {
              c -= 128;
              again = true;
            }
          } else if (state == kLiteral) {
            if (++out[literal] == 127) state = kBase;
            out[o++] = b;
          } else {
            literal = o;
            out[o++] = 0;
            out[o++] = b;
            state = kLiteral;
          }
          break;
        case kLiteralRun:
          // A run of two just after a literal joins the literal again.
          if (c == 1 && out[o - 2] == 0xFF && out[literal] < 126) {
            out[literal] = static_cast<unsigned char>(out[literal] + 2);
            state = out[literal] == 127 ? kBase : kLiteral;
            out[o - 2] = out[o - 1];
          } else {
            state = kRun;
          }
          again = true;
          break;
      }
    }
  }
  return o;
}

}  // namespace vp
