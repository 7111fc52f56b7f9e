// Big-endian numbers in byte buffers: the byte order of every file we write.
#pragma once

#include <bit>
#include <cstdint>
#include <cstring>

namespace vm::base {

inline void put_be16(unsigned char* p, int v) {
  const auto u = static_cast<std::uint16_t>(v);
  p[0] = static_cast<unsigned char>(u >> 8);
  p[1] = static_cast<unsigned char>(u);
}
inline int get_be16(const unsigned char* p) {
  return static_cast<std::int16_t>(static_cast<std::uint16_t>((p[0] << 8) | p[1]));
}
// The 4- and 8-byte forms move a whole word and turn its bytes: a load or
// store and one swap each.
inline void put_be32(unsigned char* p, std::int32_t v) {
  std::uint32_t u = static_cast<std::uint32_t>(v);
  if constexpr (std::endian::native == std::endian::little) u = __builtin_bswap32(u);
  std::memcpy(p, &u, 4);
}
inline std::int32_t get_be32(const unsigned char* p) {
  std::uint32_t u;
  std::memcpy(&u, p, 4);
  if constexpr (std::endian::native == std::endian::little) u = __builtin_bswap32(u);
  return static_cast<std::int32_t>(u);
}
inline void put_be64(unsigned char* p, std::int64_t v) {
  std::uint64_t u = static_cast<std::uint64_t>(v);
  if constexpr (std::endian::native == std::endian::little) u = __builtin_bswap64(u);
  std::memcpy(p, &u, 8);
}
inline std::int64_t get_be64(const unsigned char* p) {
  std::uint64_t u;
  std::memcpy(&u, p, 8);
  if constexpr (std::endian::native == std::endian::little) u = __builtin_bswap64(u);
  return static_cast<std::int64_t>(u);
}
inline void put_bef32(unsigned char* p, float v) { put_be32(p, std::bit_cast<std::int32_t>(v)); }
inline float get_bef32(const unsigned char* p) { return std::bit_cast<float>(get_be32(p)); }
inline void put_bef64(unsigned char* p, double v) { put_be64(p, std::bit_cast<std::int64_t>(v)); }
inline double get_bef64(const unsigned char* p) { return std::bit_cast<double>(get_be64(p)); }

}  // namespace vm::base
