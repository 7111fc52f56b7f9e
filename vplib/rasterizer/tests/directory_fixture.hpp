// Font directory files for the front's tests, in the library's and the
// tool's.
#pragma once

#include <cstdint>
#include <fstream>
#include <initializer_list>
#include <string>
#include <vector>

#include "testkit/temp_dir.hpp"

namespace vp::fr {

// A font directory: N entries (typeface, kind flags, file name).
struct Entry {
  std::int32_t typeface;
  std::uint16_t flags;
  std::string file;
};
inline std::vector<std::uint8_t> directory(const std::vector<Entry>& entries) {
  std::vector<std::uint8_t> d(4 + 16 * entries.size());
  const auto put32 = [&](std::size_t at, std::uint32_t v) {
    for (int i = 0; i < 4; ++i) d[at + i] = static_cast<std::uint8_t>(v >> (8 * i));
  };
  d[0] = static_cast<std::uint8_t>(entries.size());
  d[1] = static_cast<std::uint8_t>(entries.size() >> 8);
  std::string names;
  for (std::size_t i = 0; i < entries.size(); ++i) {
    const std::size_t at = 4 + 16 * i;
    put32(at, static_cast<std::uint32_t>(entries[i].typeface));
    put32(at + 4, static_cast<std::uint32_t>(names.size()));
    d[at + 14] = static_cast<std::uint8_t>(entries[i].flags);
    d[at + 15] = static_cast<std::uint8_t>(entries[i].flags >> 8);
    names += entries[i].file;
    names += '\0';
  }
  d.insert(d.end(), names.begin(), names.end());
  return d;
}

inline void write(const std::string& path, const std::vector<std::uint8_t>& bytes) {
  std::ofstream(path, std::ios::binary)
      .write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
}

// The directory of the directory files is kept once set (a later
// configuration changes it only while it is shorter than 2 characters), so
// all tests share one folder.
inline const testkit::TempDir& shared_dir() {
  static const testkit::TempDir dir("vok-fnt-");
  return dir;
}

inline std::vector<Entry> typefaces(std::initializer_list<std::int32_t> t, std::uint16_t flags = 0) {
  std::vector<Entry> out;
  for (auto v : t) out.push_back({v, flags, "f" + std::to_string(v) + ".fnt"});
  return out;
}

}  // namespace vp::fr
