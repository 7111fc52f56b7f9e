// A little-endian reader over one block of font data that never reads past
// it: a read past the end answers 0, marks the reader bad and leaves it at
// the end.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>

namespace vp::fr {

inline std::uint16_t le16(const std::uint8_t* p) { return static_cast<std::uint16_t>(p[0] | p[1] << 8); }

struct ByteReader {
  std::span<const std::uint8_t> d;
  std::size_t at = 0;
  bool bad = false;

  bool need(std::size_t n) {
    if (at > d.size() || n > d.size() - at) {
      bad = true;
      at = d.size();
      return false;
    }
    return true;
  }
  std::uint16_t w() {
    if (!need(2)) return 0;
    const std::uint16_t v = le16(d.data() + at);
    at += 2;
    return v;
  }
  std::uint8_t b() {
    if (!need(1)) return 0;
    return d[at++];
  }
  void skip(std::size_t n) {
    if (need(n)) at += n;
  }
  // N bytes from the current place, or null when fewer are left.
  const std::uint8_t* list(std::size_t n) {
    if (!need(n)) return nullptr;
    const std::uint8_t* p = d.data() + at;
    at += n;
    return p;
  }
  // The word at POS, leaving the place as it is; FAIL set past the end.
  std::uint16_t w_at(std::size_t pos, bool& fail) const {
    if (pos > d.size() || d.size() - pos < 2) {
      fail = true;
      return 0;
    }
    return le16(d.data() + pos);
  }
};

}  // namespace vp::fr
