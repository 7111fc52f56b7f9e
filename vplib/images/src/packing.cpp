// Row packing for the display depths and unpacking of packed samples.
#include <cstring>

#include "vplib/images.hpp"

namespace vp {

void pack_row_1(const std::uint32_t* v, std::uint32_t* out, int count) {
  for (int i = 0; i < count; i += 32) {
    std::uint32_t w = 0;
    const int n = count - i < 32 ? count - i : 32;
    for (int j = 0; j < n; ++j)
      if (v[i + j]) w |= 1u << j;
    out[i / 32] = w;
  }
}

void pack_row_4(const std::uint32_t* v, std::uint32_t* out, int count) {
  for (int i = 0; i < count; i += 8) {
    std::uint32_t w = 0;
    const int n = count - i < 8 ? count - i : 8;
    for (int j = 0; j < n; ++j) w = (w << 4) | (v[i + j] & 15u);
    if (n < 8) w <<= 32 - 4 * n;
    out[i / 8] = w;
  }
}

void pack_row_6(const std::uint32_t* v, std::uint32_t* out, int count) {
  for (int i = 0; i < count; i += 16) {
    std::uint32_t w[3] = {0, 0, 0};
    const int n = count - i < 16 ? count - i : 16;
    for (int j = 0; j < n; ++j) {
      const std::uint32_t x = v[i + j] & 63u;
      const int top = 6 * j;  // bit offset from the most significant end of the 96 bits
      const int word = top / 32, at = top % 32;
      if (at + 6 <= 32) {
        w[word] |= x << (32 - at - 6);
      } else {
        const int high = 32 - at;  // bits in this word
        w[word] |= x >> (6 - high);
        w[word + 1] |= (x & ((1u << (6 - high)) - 1)) << (32 - (6 - high));
      }
    }
    const int words = (6 * n + 31) / 32;
    std::memcpy(out + i / 16 * 3, w, static_cast<std::size_t>(words) * 4);
  }
}

void pack_row_8(const std::uint32_t* v, std::uint32_t* out, int count) {
  auto* b = reinterpret_cast<unsigned char*>(out);
  for (int i = 0; i < count; ++i) b[i] = static_cast<unsigned char>(v[i]);
}

void pack_row_16(const std::uint32_t* v, std::uint32_t* out, int count) {
  auto* b = reinterpret_cast<unsigned char*>(out);
  for (int i = 0; i < count; ++i) {
    const auto u = static_cast<std::uint16_t>(v[i]);
    std::memcpy(b + 2 * i, &u, 2);
  }
}

void pack_row_24(const std::uint32_t* v, std::uint32_t* out, int count) {
  auto* b = reinterpret_cast<unsigned char*>(out);
  for (int i = 0; i < count; ++i) {
    b[3 * i] = static_cast<unsigned char>(v[i] >> 16);
    b[3 * i + 1] = static_cast<unsigned char>(v[i] >> 8);
    b[3 * i + 2] = static_cast<unsigned char>(v[i]);
  }
}

void pack_row_32(const std::uint32_t* v, std::uint32_t* out, int count) {
  if (count > 0) std::memmove(out, v, static_cast<std::size_t>(count) * 4);
}

PackRow pack_row_for_depth(int depth) {
  switch (depth) {
    case 1: return pack_row_1;
    case 4: return pack_row_4;
    case 6: return pack_row_6;
    case 8: return pack_row_8;
    case 16: return pack_row_16;
    case 24: return pack_row_24;
    case 32: return pack_row_32;
    default: return nullptr;
  }
}

void unpack_8_to_32(const std::uint8_t* in, std::uint32_t* out, int count) {
  for (int i = 0; i < count; ++i) out[i] = in[i];
}

void unpack_16_to_32(const std::uint16_t* in, std::uint32_t* out, int count) {
  for (int i = 0; i < count; ++i) out[i] = in[i];
}

void unpack_2bit(const std::uint32_t* in, std::uint8_t* out, int count) {
  for (int i = 0; i < count; ++i) out[i] = static_cast<std::uint8_t>((in[i / 16] >> (30 - 2 * (i % 16))) & 3u);
}

void unpack_4bit(const std::uint32_t* in, std::uint8_t* out, int count) {
  for (int i = 0; i < count; ++i) out[i] = static_cast<std::uint8_t>((in[i / 8] >> (28 - 4 * (i % 8))) & 15u);
}

namespace {

// Where sample j of a group lies: in word `word` at `shift`, or, when
// `straddle` is set, its high bits at the top of `word` and `low_bits`
// low bits at the bottom of the next word.
struct Place {
  int word, shift, straddle, low_bits;
};

constexpr Place k6[16] = {{0, 0, 0, 0}, {0, 6, 0, 0},  {0, 12, 0, 0}, {0, 18, 0, 0}, {0, 24, 0, 0}, {0, 30, 1, 4},
                          {1, 4, 0, 0}, {1, 10, 0, 0}, {1, 16, 0, 0}, {1, 22, 0, 0}, {1, 28, 1, 2}, {2, 2, 0, 0},
                          {2, 8, 0, 0}, {2, 14, 0, 0}, {2, 20, 0, 0}, {2, 26, 0, 0}};
constexpr Place k12[8] = {{0, 0, 0, 0},  {0, 12, 0, 0}, {0, 24, 1, 4}, {1, 4, 0, 0},
                          {1, 16, 0, 0}, {1, 28, 1, 8}, {2, 8, 0, 0},  {2, 20, 0, 0}};

template <int Bits, int Group, typename Out>
void unpack_groups(const std::uint32_t* in, Out* out, int count, const Place* places) {
  for (int i = 0; i < count; ++i) {
    const std::uint32_t* w = in + (i / Group) * 3;
    const Place& p = places[i % Group];
    std::uint32_t v;
    if (p.straddle) {
      const int high = Bits - p.low_bits;
      v = ((w[p.word] >> p.shift) & ((1u << high) - 1)) << p.low_bits;
      v |= w[p.word + 1] & ((1u << p.low_bits) - 1);
    } else {
      v = (w[p.word] >> p.shift) & ((1u << Bits) - 1);
    }
    out[i] = static_cast<Out>(v);
  }
}

}  // namespace

void unpack_6bit(const std::uint32_t* in, std::uint8_t* out, int count) { unpack_groups<6, 16>(in, out, count, k6); }

void unpack_12bit(const std::uint32_t* in, std::uint16_t* out, int count) { unpack_groups<12, 8>(in, out, count, k12); }

}  // namespace vp
