// Words of the argument file for the macro state: integers and texts packed
// four characters to a word after their length.
#pragma once

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <string>
#include <string_view>
#include <vector>

#include "vmbase/sfile.hpp"

namespace zep::words {

// Words moved at a time when a block goes through the stack.
inline constexpr int kPieceWords = 1024;

inline void put(int w) { vm::SWRITE(1, &w); }
// Words in their place go to the file as they are; words that do not stand
// on a word boundary go in pieces through a buffer on the stack. Either way
// a large block costs no allocation.
inline void put(const void* p, int count) {
  if (count <= 0) return;
  if (reinterpret_cast<std::uintptr_t>(p) % alignof(int) == 0) {
    vm::SWRITE(count, static_cast<const int*>(p));
    return;
  }
  const auto* bytes = static_cast<const unsigned char*>(p);
  int buf[kPieceWords];
  for (int first = 0; first < count; first += kPieceWords) {
    const int k = std::min(count - first, kPieceWords);
    std::memcpy(buf, bytes + static_cast<std::size_t>(first) * 4, static_cast<std::size_t>(k) * 4);
    vm::SWRITE(k, buf);
  }
}
// A text as its length n and n div 4 + 1 words.
inline void put_text(std::string_view t) {
  const int n = static_cast<int>(t.size());
  put(n);
  std::vector<int> buf(static_cast<std::size_t>(n / 4 + 1), 0);
  std::memcpy(buf.data(), t.data(), t.size());
  vm::SWRITE(n / 4 + 1, buf.data());
}

inline bool get(int& w) {
  int st = 0;
  vm::SREAD(1, &w, st);
  return st == 0;
}
// COUNT words read into P, in place or in pieces as put writes them. When
// the file ends short the target may be left partly filled: every caller
// gives up on false.
inline bool get(void* p, int count) {
  int st = 0;
  if (count <= 0 || reinterpret_cast<std::uintptr_t>(p) % alignof(int) == 0) {
    vm::SREAD(count, static_cast<int*>(p), st);
    return st == 0;
  }
  auto* bytes = static_cast<unsigned char*>(p);
  int buf[kPieceWords];
  for (int first = 0; first < count; first += kPieceWords) {
    const int k = std::min(count - first, kPieceWords);
    vm::SREAD(k, buf, st);
    if (st != 0) return false;
    std::memcpy(bytes + static_cast<std::size_t>(first) * 4, buf, static_cast<std::size_t>(k) * 4);
  }
  return true;
}
// COUNT words read into P piece by piece, a piece copied only where it
// differs from what P holds: the pages of a large block that comes back as
// it was stay unwritten. False as get.
inline bool get_changed(void* p, int count) {
  auto* bytes_at = static_cast<unsigned char*>(p);
  int buf[kPieceWords];
  for (int first = 0; first < count; first += kPieceWords) {
    const int k = std::min(count - first, kPieceWords);
    int st = 0;
    vm::SREAD(k, buf, st);
    if (st != 0) return false;
    const std::size_t bytes = static_cast<std::size_t>(k) * 4;
    unsigned char* at = bytes_at + static_cast<std::size_t>(first) * 4;
    if (std::memcmp(at, buf, bytes) != 0) std::memcpy(at, buf, bytes);
  }
  return true;
}
// A text of at most MAX characters; false when short or out of range.
inline bool get_text(std::string& t, int max) {
  int n = 0;
  if (!get(n) || n < 0 || n > max) return false;
  std::vector<int> buf(static_cast<std::size_t>(n / 4 + 1), 0);
  int st = 0;
  vm::SREAD(n / 4 + 1, buf.data(), st);
  if (st != 0) return false;
  t.assign(reinterpret_cast<const char*>(buf.data()), static_cast<std::size_t>(n));
  return true;
}

}  // namespace zep::words
