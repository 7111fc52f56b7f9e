// The storage shared by lattices and grids: a directory with a text header
// of "key value" lines ("hdr") and a file of big-endian 4-byte cells
// ("cells"), rows from the top.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace vm::grid {

inline constexpr const char* kHeaderFile = "hdr";
inline constexpr const char* kCellsFile = "cells";
// The most rows or columns a store may have.
inline constexpr std::int64_t kMaxSide = 1 << 20;

struct Header {
  std::string kind;  // "lattice" or "grid"
  std::string type;  // "float" or "int"
  std::int64_t ncols = 0, nrows = 0;
  double x0 = 0, y0 = 0, cx = 0, cy = 0;
  float zmin = 0, zmax = 0;
};

// Reads and checks a header: kind known, sides 1..kMaxSide, cell sizes
// positive and finite, and a cells file of exactly ncols·nrows·4 bytes.
// False, with a reason, otherwise.
bool read_header(const std::string& dir, Header& h, std::string& reason);
// Replaces the header (written to a temporary file and renamed).
bool write_header(const std::string& dir, const Header& h);
// Whether `dir` holds a store's header.
bool is_store(const std::string& dir);
// Creates the directory exclusively and a header and a cells file whose
// every cell holds `fill` (a 4-byte word in native order).
bool create_store(const std::string& dir, const Header& h, std::uint32_t fill, std::string& reason);
// Removes a store's two files and its directory (nothing else).
bool remove_store(const std::string& dir);

// Positioned reads and writes of big-endian words, converted to native order.
bool read_words(int fd, std::int64_t index, std::uint32_t* words, std::int64_t count);
bool write_words(int fd, std::int64_t index, const std::uint32_t* words, std::int64_t count);

// Puts an open store into the first free place of a table; its number
// (from 1).
template <typename T>
int take_place(std::vector<std::unique_ptr<T>>& table, std::unique_ptr<T> item) {
  for (std::size_t i = 0; i < table.size(); ++i) {
    if (!table[i]) {
      table[i] = std::move(item);
      return static_cast<int>(i) + 1;
    }
  }
  table.push_back(std::move(item));
  return static_cast<int>(table.size());
}

// The open store of a number, or nullptr.
template <typename T>
T* place_of(const std::vector<std::unique_ptr<T>>& table, int number) {
  if (number < 1 || number > static_cast<int>(table.size())) return nullptr;
  return table[static_cast<std::size_t>(number - 1)].get();
}

}  // namespace vm::grid
