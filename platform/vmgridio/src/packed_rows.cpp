#include "vmgridio/packed_rows.hpp"

#include <algorithm>

namespace vm {
namespace {

int g_comp_words = 0;

void put_value(std::vector<unsigned char>& out, std::uint32_t v) {
  out.push_back(static_cast<unsigned char>(v >> 24));
  out.push_back(static_cast<unsigned char>(v >> 16));
  out.push_back(static_cast<unsigned char>(v >> 8));
  out.push_back(static_cast<unsigned char>(v));
}

}  // namespace

void UpdateCompBuffer(int words) { g_comp_words = std::max(words, 0); }

std::vector<std::uint32_t> CompressRow(std::span<const std::uint32_t> values) {
  std::vector<unsigned char> bytes;
  bytes.reserve(values.size() * 4 + values.size() / 128 + 8);
  std::size_t i = 0;
  const std::size_t n = values.size();
  while (i < n) {
    std::size_t run = 1;
    while (i + run < n && run < 129 && values[i + run] == values[i]) ++run;
    if (run >= 2) {
      bytes.push_back(static_cast<unsigned char>(run + 126));
      put_value(bytes, values[i]);
      i += run;
      continue;
    }
    // Values as they are, up to the next pair of equal values.
    std::size_t lit = 1;
    while (i + lit < n && lit < 128 && !(i + lit + 1 < n && values[i + lit] == values[i + lit + 1])) ++lit;
    bytes.push_back(static_cast<unsigned char>(lit - 1));
    for (std::size_t k = 0; k < lit; ++k) put_value(bytes, values[i + k]);
    i += lit;
  }
  while (bytes.size() % 4) bytes.push_back(0);
  std::vector<std::uint32_t> words(bytes.size() / 4);
  for (std::size_t w = 0; w < words.size(); ++w)
    words[w] = std::uint32_t{bytes[4 * w]} << 24 | std::uint32_t{bytes[4 * w + 1]} << 16 |
               std::uint32_t{bytes[4 * w + 2]} << 8 | std::uint32_t{bytes[4 * w + 3]};
  return words;
}

int DecompressRow(const unsigned char* bytes, int word_count, int cols, int step, std::uint32_t* out) {
  if ((!bytes && word_count > 0) || (!out && cols > 0) || word_count < 0 || cols < 0 || word_count > g_comp_words)
    return -1;
  if (step < 1) step = 1;
  const std::size_t size = std::size_t(word_count) * 4;
  auto value_at = [&](std::size_t p) {
    return std::uint32_t{bytes[p]} << 24 | std::uint32_t{bytes[p + 1]} << 16 | std::uint32_t{bytes[p + 2]} << 8 |
           std::uint32_t{bytes[p + 3]};
  };
  std::size_t p = 0;
  int done = 0;
  while (done < cols) {
    if (p >= size) return -1;
    const int c = bytes[p++];
    const int count = c < 128 ? c + 1 : c - 126;
    if (count > cols - done) return -1;
    if (c < 128) {
      if (size - p < std::size_t(count) * 4) return -1;
      for (int k = 0; k < count; ++k, p += 4) out[std::size_t(done++) * std::size_t(step)] = value_at(p);
    } else {
      if (size - p < 4) return -1;
      const std::uint32_t v = value_at(p);
      p += 4;
      for (int k = 0; k < count; ++k) out[std::size_t(done++) * std::size_t(step)] = v;
    }
  }
  // Only padding may follow.
  for (; p < size; ++p)
    if (bytes[p] != 0) return -1;
  return 0;
}

}  // namespace vm
