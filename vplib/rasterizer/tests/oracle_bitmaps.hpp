// Bitmaps as the font tools print them ("glyph C left L top T width W rows R"
// and rows of 0 and 1) and their difference in pixels.
#pragma once

#include <algorithm>
#include <cstdint>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "testkit/programs.hpp"

namespace oracle_bitmaps {

// The outside rasterizer, the tool and the TrueType fonts the bitmap
// comparisons use.
inline const std::string kOracle = std::string(VOK_BIN_DIR) + "/../oracle/ft_outlines";
inline const std::string kVokdev = testkit::vokdev();
inline const std::string kDejaVu = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";
inline const std::string kLiberation = "/usr/share/fonts/truetype/liberation2/LiberationSans-Regular.ttf";

struct Bitmap {
  int left = 0, top = 0, width = 0, rows = 0;
  std::vector<std::string> lines;
  std::set<std::pair<int, int>> pixels() const {
    std::set<std::pair<int, int>> s;
    for (int y = 0; y < static_cast<int>(lines.size()); ++y)
      for (int x = 0; x < static_cast<int>(lines[static_cast<std::size_t>(y)].size()); ++x)
        if (lines[static_cast<std::size_t>(y)][static_cast<std::size_t>(x)] == '1') s.insert({left + x, top - y});
    return s;
  }
};

inline std::map<std::string, Bitmap> read_bitmaps(const std::string& text) {
  std::map<std::string, Bitmap> out;
  std::istringstream in(text);
  std::string line, current;
  while (std::getline(in, line)) {
    if (line.rfind("glyph ", 0) == 0) {
      std::istringstream w(line);
      std::string word, code;
      Bitmap b;
      w >> word >> code >> word;
      current.clear();
      if (word != "left") continue;
      w >> b.left >> word >> b.top >> word >> b.width >> word >> b.rows;
      current = code;
      out[current] = b;
    } else if (!current.empty()) {
      out[current].lines.push_back(line);
    }
  }
  return out;
}

// The pixels that differ, the best of the shifts by at most one pixel.
inline int difference(const Bitmap& a, const Bitmap& b) {
  const auto pa = a.pixels(), pb = b.pixels();
  int best = INT32_MAX;
  for (int dx = -1; dx <= 1; ++dx)
    for (int dy = -1; dy <= 1; ++dy) {
      int n = 0;
      std::set<std::pair<int, int>> moved;
      for (auto [x, y] : pa) moved.insert({x + dx, y + dy});
      for (const auto& p : moved) n += pb.count(p) == 0;
      for (const auto& p : pb) n += moved.count(p) == 0;
      best = std::min(best, n);
    }
  return best;
}

}  // namespace oracle_bitmaps
