#include <cstdio>
#include <string>

#include "convmap.hpp"

namespace plx {

std::string convmap_dump_text(const convmap& map, int count) {
  std::string out;
  const std::size_t n = count < 0 ? 0 : std::min(map.size(), static_cast<std::size_t>(count));
  for (std::size_t i = 0; i < n; ++i) {
    const convmap_entry& e = map[i];
    char line[128];
    std::snprintf(line, sizeof line, "\n %2d %-16.32s %2d %-16.32s %2d %2d", e.column_index, e.column_name.c_str(),
                  e.item_index, e.item_name.value_or("").c_str(), e.item_count, e.skip);
    out += line;
    if (e.triplet_parts) {
      out += " ( ";
      for (unsigned char b : *e.triplet_parts) {
        if (b == ' ') break;
        out += b ? '1' : '0';
      }
      out += " ) ";
    }
  }
  out += "\n";
  return out;
}

void dump_convmap(const convmap& map, int count) {
  const std::string text = convmap_dump_text(map, count);
  std::fwrite(text.data(), 1, text.size(), stdout);
  std::fflush(stdout);
}

}  // namespace plx
