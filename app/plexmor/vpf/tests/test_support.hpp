// Helpers for the VPF table tests: a temporary directory, raw file bytes and
// byte-level views of table files.
#pragma once

#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "testkit/files.hpp"
#include "testkit/temp_dir.hpp"

namespace vpftest {

using testkit::read_bytes;
using testkit::TempDir;
using testkit::write_bytes;

// Bytes of a file built piece by piece in one byte order.
struct Bytes {
  explicit Bytes(bool big_endian = false) : big(big_endian) {}
  bool big;
  std::vector<unsigned char> b;

  Bytes& raw(const void* p, std::size_t n, bool swap) {
    const auto* c = static_cast<const unsigned char*>(p);
    for (std::size_t i = 0; i < n; ++i) b.push_back(c[swap ? n - 1 - i : i]);
    return *this;
  }
  Bytes& i32(int32_t v) { return raw(&v, 4, big); }
  Bytes& i16(int16_t v) { return raw(&v, 2, big); }
  Bytes& f32(float v) { return raw(&v, 4, big); }
  Bytes& f64(double v) { return raw(&v, 8, big); }
  Bytes& u8(unsigned char v) { return raw(&v, 1, false); }
  Bytes& text(const std::string& s) { return raw(s.data(), s.size(), false); }
  // A table header: its length, then the text.
  Bytes& header(const std::string& s) { return i32(static_cast<int32_t>(s.size())).text(s); }
};

// Whether a file of a VPF database is a table: row indexes (last letter x,
// and fcz), thematic indexes (".?ti") and spatial indexes ("?si") are not.
inline bool is_table_file(std::string name) {
  while (!name.empty() && name.back() == '.') name.pop_back();
  const std::size_t dot = name.find('.');
  const std::string ext = dot == std::string::npos ? "" : name.substr(dot + 1);
  if (ext.size() == 3 && ext.substr(1) == "ti") return false;
  if (dot == std::string::npos && name.size() == 3 && name.substr(1) == "si") return false;
  return !name.empty() && name.back() != 'x' && name != "fcz";
}

inline bool iequal(const std::string& a, const std::string& b) {
  return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
           return std::tolower(static_cast<unsigned char>(x)) == std::tolower(static_cast<unsigned char>(y));
         });
}

// The first 4-byte word of a file in either byte order; -1 when too short.
inline int32_t first_word(const std::string& path, bool big) {
  const auto b = read_bytes(path);
  if (b.size() < 4) return -1;
  uint32_t v = 0;
  for (int i = 0; i < 4; ++i) v |= static_cast<uint32_t>(b[static_cast<std::size_t>(big ? 3 - i : i)]) << (8 * i);
  return static_cast<int32_t>(v);
}

}  // namespace vpftest
