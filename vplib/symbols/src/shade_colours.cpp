// Colour files and the colours of the shade symbols.
#include "vplib/symbols/shade_colours.hpp"

#include <cstring>

#include "vmbase/byteorder.hpp"
#include "vmbase/dirservices.hpp"
#include "vplib/shade.hpp"
#include "vplib/symbols/colour.hpp"

namespace vp {

int img_colour_file_path(const char* grid, const char* item, std::string& path) {
  char joined[260] = {}, full[260] = {};
  vm::ejoinC(grid ? grid : "", "clr.", joined);
  std::string name = std::string(joined) + (item ? item : "");
  if (name.size() > 128) name.resize(128);
  vm::anameC(name.c_str(), full, -17);
  path = full[0] ? full : name;
  return 1;
}

int shade_colour(int symbol, int& index, int& red, int& green, int& blue) {
  ShadeRecord r;
  if (cshgetC(symbol, 1, &r) != 0) return -1;
  std::array<std::int32_t, 3> w{r.w[kShColour], r.w[kShColour + 1], r.w[kShColour + 2]};
  vm::SWPWRD(w.data(), 3);
  // After the swap the high half of each word comes first in memory.
  std::int16_t s[6];
  std::memcpy(s, w.data(), sizeof s);
  index = s[0];
  if (s[0] < 0) {
    cmyk_to_rgb(s[1], s[2], s[3], s[4], red, green, blue);
  } else {
    clrm_get_default(s[0], red, green, blue);
  }
  return 1;
}

int shade_colour_table(vok::ColourTable& maps, std::vector<std::int32_t>& index, int& first, int& last) {
  first = 0;
  last = -1;
  for (int s = 1; s <= 999; ++s)
    if (cshexiC(s)) {
      if (first == 0) first = s;
      last = s;
    }
  if (last < first || first == 0) return -1;
  const auto room = static_cast<std::size_t>(last - first + 12);
  maps.red.assign(room, 0);
  maps.green.assign(room, 0);
  maps.blue.assign(room, 0);
  index.assign(room, -1);
  for (int s = first; s <= last; ++s) {
    const auto at = static_cast<std::size_t>(s - first + 1);
    int i = -1, r = 0, g = 0, b = 0;
    if (shade_colour(s, i, r, g, b) != 1) {
      i = -1;
      r = g = b = 0;
    }
    maps.red[at] = static_cast<unsigned char>(r);
    maps.green[at] = static_cast<unsigned char>(g);
    maps.blue[at] = static_cast<unsigned char>(b);
    index[at] = i;
  }
  return last - first + 2;
}

int img_read_colour_file(const char* path, vok::ColourTable& maps, int& first, int& last) {
  const char* p = path ? path : "";
  if (std::strncmp(p, "_SHADESET_", 10) == 0) {
    std::vector<std::int32_t> index;
    return shade_colour_table(maps, index, first, last);
  }
  int n = vok::stdclr_read(p, maps, first, last, 1);
  if (n <= 0) {
    char full[260] = {};
    if (vm::anameC(p, full, -17) != 0) return -1;
    n = vok::stdclr_read(full, maps, first, last, 1);
    if (n <= 0) return -1;
  }
  return n;
}

int img_write_shade_colours(const char* path) {
  vok::ColourTable maps;
  std::vector<std::int32_t> index;
  int first = 0, last = 0;
  const int n = shade_colour_table(maps, index, first, last);
  if (n < 0) return -1;
  vok::ColourTable past;  // the maps without the leading entry
  past.red.assign(maps.red.begin() + 1, maps.red.end());
  past.green.assign(maps.green.begin() + 1, maps.green.end());
  past.blue.assign(maps.blue.begin() + 1, maps.blue.end());
  if (vok::stdclr_write(path, past, first, last) < 0) return -1;
  return n;
}

}  // namespace vp
