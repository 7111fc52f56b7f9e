// Record access inside the TIN library, inline: the channels hold the stored
// form (big-endian words and reals), every read converts a record to native
// order and every write back. The public record operations are these.
#pragma once

#include <bit>
#include <cstdint>
#include <cstring>

#include "voklib/tin.hpp"

namespace vok::records {

inline constexpr bool kLittle = std::endian::native == std::endian::little;

inline std::uint32_t bswap(std::uint32_t v) { return kLittle ? __builtin_bswap32(v) : v; }
inline std::uint64_t bswap(std::uint64_t v) { return kLittle ? __builtin_bswap64(v) : v; }

inline void words_to_native(std::int32_t* w, int n) {
  for (int i = 0; i < n; ++i) w[i] = static_cast<std::int32_t>(bswap(static_cast<std::uint32_t>(w[i])));
}

inline double double_from_be(const unsigned char* p) {
  std::uint64_t u;
  std::memcpy(&u, p, 8);
  return std::bit_cast<double>(bswap(u));
}
inline void double_to_be(double d, unsigned char* p) {
  const std::uint64_t u = bswap(std::bit_cast<std::uint64_t>(d));
  std::memcpy(p, &u, 8);
}
inline float float_from_be(const unsigned char* p) {
  std::uint32_t u;
  std::memcpy(&u, p, 4);
  return std::bit_cast<float>(bswap(u));
}
inline void float_to_be(float f, unsigned char* p) {
  const std::uint32_t u = bswap(std::bit_cast<std::uint32_t>(f));
  std::memcpy(p, &u, 4);
}

// One record of a known size: the channel's bytes are read in place, and a
// record never written reads as zeros.
template <std::size_t N>
inline int get_fixed(const vm::MemChannel* ch, int record, void* out) {
  if (ch == nullptr || record < 1) {
    std::memset(out, 0, N);
    return -1;
  }
  const std::size_t off = static_cast<std::size_t>(record - 1) * N;
  if (off + N <= ch->data.size()) {
    std::memcpy(out, ch->data.data() + off, N);
    return 0;
  }
  std::memset(out, 0, N);
  return 0;
}
template <std::size_t N>
inline int put_fixed(vm::MemChannel* ch, int record, const void* in) {
  if (ch == nullptr || record < 1) return vm::MEM_Put(ch, record, in);
  const std::size_t off = static_cast<std::size_t>(record - 1) * N;
  if (off + N <= ch->data.size()) {
    std::memcpy(ch->data.data() + off, in, N);
    return 0;
  }
  return vm::MEM_Put(ch, record, in);
}

// The default xy and z slots.
inline int read_xy_plain(TIN_Object* tin, int n, double xy[2]) {
  unsigned char b[16];
  const int r = get_fixed<16>(tin->xyChannel.get(), n, b);
  xy[0] = double_from_be(b);
  xy[1] = double_from_be(b + 8);
  return r;
}
inline int write_xy_plain(TIN_Object* tin, int n, const double xy[2]) {
  unsigned char b[16];
  double_to_be(xy[0], b);
  double_to_be(xy[1], b + 8);
  return put_fixed<16>(tin->xyChannel.get(), n, b);
}
inline int read_z_raw(TIN_Object* tin, int n, float* z) {
  unsigned char b[4];
  const int r = get_fixed<4>(tin->zChannel.get(), n, b);
  *z = float_from_be(b);
  return r;
}

// TIN_GetNodeXY, TIN_GetNodeZ: through the slots, the default ones inline.
inline int get_xy(TIN_Object* tin, int n, double xy[2]) {
  if (tin->readXY == read_xy_plain) return read_xy_plain(tin, n, xy);
  return tin->readXY(tin, n, xy);
}
inline int get_z(TIN_Object* tin, int n, float* z) {
  if (tin->readZ == read_z_raw) return read_z_raw(tin, n, z);
  return tin->readZ(tin, n, z);
}

// TIN_GetTriangle, TIN_PutTriangle, TIN_GetEdges, TIN_PutEdges.
inline int get_words3(const vm::MemChannel* ch, int t, std::int32_t out[3]) {
  const int r = get_fixed<12>(ch, t, out);
  words_to_native(out, 3);
  return r;
}
inline int put_words3(vm::MemChannel* ch, int t, const std::int32_t in[3]) {
  std::int32_t b[3] = {in[0], in[1], in[2]};
  words_to_native(b, 3);
  return put_fixed<12>(ch, t, b);
}
inline int get_triangle(TIN_Object* tin, int t, std::int32_t nodes[3]) {
  return get_words3(tin->triangleChannel.get(), t, nodes);
}
inline int put_triangle(TIN_Object* tin, int t, const std::int32_t nodes[3]) {
  return put_words3(tin->triangleChannel.get(), t, nodes);
}
inline int get_edges(TIN_Object* tin, int t, std::int32_t entries[3]) {
  return get_words3(tin->edgeChannel.get(), t, entries);
}
inline int put_edges(TIN_Object* tin, int t, const std::int32_t entries[3]) {
  return put_words3(tin->edgeChannel.get(), t, entries);
}

// TIN_Unmasked.
inline bool unmasked(TIN_Object* tin, int t) {
  if (!tin->maskChannel || t < 1) return true;
  std::uint32_t w = 0;
  get_fixed<4>(tin->maskChannel.get(), (t - 1) / 32 + 4, &w);
  return (w & (1u << ((t - 1) % 32))) == 0;
}

}  // namespace vok::records

namespace vok::detail {
// TIN_MoveCursor; with `at_node` a point that is a node may end the walk in
// any triangle of that node.
int move_cursor(TinCursor* c, const double point[2], bool at_node);
}  // namespace vok::detail
