// Record access inside the TIN library, inline: the node channels hold the
// stored form (big-endian reals), every read converts to native order and
// every write back; the triangles are native records (TinTriangle). The
// public record operations are these.
#pragma once

#include <algorithm>
#include <bit>
#include <cstdint>
#include <cstring>

#if defined(__linux__)
#include <sys/mman.h>
#endif

#include "vmbase/byteorder.hpp"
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

// A z record: a 4-byte real in the portable files' order.
inline float z_from_record(const unsigned char* p) {
  float z;
  std::memcpy(&z, p, 4);
  vm::SWR4GN(&z, 1);
  return z;
}
inline void z_to_record(float z, unsigned char* p) {
  vm::SWR4NG(&z, 1);
  std::memcpy(p, &z, 4);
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

// Room for `count` elements, on large pages where the system has them: the
// records of a large TIN are met all over, and with small pages most of
// those meetings cost a walk through the page tables as well. Only pages
// not yet touched can be given (a fresh allocation); a request the system
// turns down changes nothing.
template <class V>
inline void reserve_on_large_pages(V& v, std::size_t count) {
  if (v.capacity() >= count) return;
  v.reserve(count);
#if defined(MADV_HUGEPAGE)
  constexpr std::uintptr_t kPage = std::uintptr_t{2} << 20;
  const auto at = reinterpret_cast<std::uintptr_t>(v.data());
  const std::uintptr_t from = (at + kPage - 1) & ~(kPage - 1);
  const std::uintptr_t to = (at + v.capacity() * sizeof(typename V::value_type)) & ~(kPage - 1);
  if (to > from) madvise(reinterpret_cast<void*>(from), to - from, MADV_HUGEPAGE);
#endif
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
  *z = z_from_record(b);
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

// TIN_GetTriangle, TIN_PutTriangle, TIN_GetEdges, TIN_PutEdges on the
// working records: a record never written reads as zeros, one written
// beyond the end extends them.
void grow_triangles(TIN_Object* tin, int t);

// Triangle t's record, none when t is not held.
inline TinTriangle* triangle_at(TIN_Object* tin, int t) {
  if (t < 1 || static_cast<std::size_t>(t) > tin->triangles.size()) return nullptr;
  return &tin->triangles[static_cast<std::size_t>(t - 1)];
}
// Triangle t's record for writing, added when t lies beyond the end; none
// for a number below 1.
inline TinTriangle* writable_triangle(TIN_Object* tin, int t) {
  if (t < 1) return nullptr;
  if (static_cast<std::size_t>(t) > tin->triangles.size()) grow_triangles(tin, t);
  return &tin->triangles[static_cast<std::size_t>(t - 1)];
}

// The record of a new triangle that node `node` makes: the next number, or,
// while a build places the records, the record its plan gives.
inline int new_triangle(TIN_Object* tin, int node) {
  const int number = ++tin->triangleCount;
  TinRecordPlan* plan = tin->recordPlan.get();
  if (plan == nullptr) return number;
  int record;
  if (node >= 1 && static_cast<std::size_t>(node) < plan->made.size() && plan->made[static_cast<std::size_t>(node)] < 2)
    record = 2 * (node - 1) + ++plan->made[static_cast<std::size_t>(node)];
  else record = plan->nextSpare++;
  const std::size_t at = static_cast<std::size_t>(record - 1);
  if (at >= plan->number.size()) plan->number.resize(std::max(at + 1, plan->number.size() + plan->number.size() / 2));
  plan->number[at] = number;
  return record;
}

inline int get_triangle(TIN_Object* tin, int t, std::int32_t nodes[3]) {
  if (const TinTriangle* r = triangle_at(tin, t)) {
    nodes[0] = r->nodes[0];
    nodes[1] = r->nodes[1];
    nodes[2] = r->nodes[2];
    return 0;
  }
  nodes[0] = nodes[1] = nodes[2] = 0;
  return t < 1 ? -1 : 0;
}
inline int put_triangle(TIN_Object* tin, int t, const std::int32_t nodes[3]) {
  TinTriangle* r = writable_triangle(tin, t);
  if (r == nullptr) return -1;
  r->nodes[0] = nodes[0];
  r->nodes[1] = nodes[1];
  r->nodes[2] = nodes[2];
  return 0;
}
inline int get_edges(TIN_Object* tin, int t, std::int32_t entries[3]) {
  if (const TinTriangle* r = triangle_at(tin, t)) {
    entries[0] = r->edges[0];
    entries[1] = r->edges[1];
    entries[2] = r->edges[2];
    return 0;
  }
  entries[0] = entries[1] = entries[2] = 0;
  return t < 1 ? -1 : 0;
}
inline int put_edges(TIN_Object* tin, int t, const std::int32_t entries[3]) {
  TinTriangle* r = writable_triangle(tin, t);
  if (r == nullptr) return -1;
  r->edges[0] = entries[0];
  r->edges[1] = entries[1];
  r->edges[2] = entries[2];
  return 0;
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
