// Colour maps of grids chosen by name (a grey ramp, the 16 named colours, a
// colour file or the shade symbols) and the colour of entry 0, the entry of
// cells without data or outside the map's value range.
#include <cstring>
#include <new>

#include "vplib/grid_images.hpp"
#include "vplib/symbols/colour.hpp"
#include "vplib/symbols/shade_colours.hpp"

namespace vp {
namespace {

struct NodataColour {
  int mode = -1;
  int value = -1;
  int red = 0, green = 0, blue = 0;
};
NodataColour grid_nodata;  // kept for the whole run

constexpr unsigned char kNominal[17][3] = {
    {0, 0, 0},     {0, 0, 0},      {255, 255, 255}, {255, 0, 0},     {0, 255, 0},     {0, 0, 255},
    {0, 255, 255}, {255, 0, 255},  {255, 255, 0},   {255, 165, 0},   {152, 251, 152}, {127, 255, 0},
    {0, 0, 128},   {160, 32, 240}, {255, 20, 147},  {192, 192, 192}, {105, 105, 105}};

bool resize_maps(vok::ColourTable& maps, std::size_t n) {
  try {
    maps.red.assign(n, 0);
    maps.green.assign(n, 0);
    maps.blue.assign(n, 0);
  } catch (const std::bad_alloc&) {
    return false;
  }
  return true;
}

}  // namespace

int grid_set_nodata_colour(int mode, int value, const Colour& word) {
  grid_nodata.mode = mode;
  if (mode == 1) {
    if (value < 0) return -1;
    grid_nodata.value = value;
  } else if (mode == 3) {
    float r = 0, g = 0, b = 0, tint = 0;
    std::int32_t status = 0;
    CLRRGB(word, r, g, b, tint, status);
    grid_nodata.red = static_cast<int>(r);
    grid_nodata.green = static_cast<int>(g);
    grid_nodata.blue = static_cast<int>(b);
  }
  return 1;
}

int grid_get_nodata_colour(int& value, int& red, int& green, int& blue) {
  if (grid_nodata.mode == 1) value = grid_nodata.value;
  if (grid_nodata.mode == 3) {
    red = grid_nodata.red;
    green = grid_nodata.green;
    blue = grid_nodata.blue;
  }
  return grid_nodata.mode;
}

int grid_nodata_mode_is_2() { return grid_nodata.mode == 2 ? 1 : 0; }

int grid_apply_nodata_colour(vok::ColourTable& maps, std::vector<std::int32_t>* fixed, int first, int last) {
  const std::size_t n = maps.red.size();
  if (n == 0 || maps.green.size() != n || maps.blue.size() != n) return 1;
  maps.red[0] = maps.green[0] = maps.blue[0] = 0;
  if (fixed && !fixed->empty()) (*fixed)[0] = -1;
  if (grid_nodata.mode == 1) {
    const int v = grid_nodata.value;
    if (first <= v && v <= last) {
      const std::size_t e = static_cast<std::size_t>(v) - static_cast<std::size_t>(first) + 1;
      if (e < n) {
        maps.red[0] = maps.red[e];
        maps.green[0] = maps.green[e];
        maps.blue[0] = maps.blue[e];
        if (fixed && e < fixed->size()) (*fixed)[0] = (*fixed)[e];
      }
    }
  } else if (grid_nodata.mode == 3) {
    maps.red[0] = static_cast<unsigned char>(grid_nodata.red);
    maps.green[0] = static_cast<unsigned char>(grid_nodata.green);
    maps.blue[0] = static_cast<unsigned char>(grid_nodata.blue);
  }
  return 1;
}

int grid_nominal_colours(vok::ColourTable& maps) {
  if (!resize_maps(maps, 17)) return -1;
  for (int i = 0; i < 17; ++i) {
    maps.red[i] = kNominal[i][0];
    maps.green[i] = kNominal[i][1];
    maps.blue[i] = kNominal[i][2];
  }
  return 17;
}

int grid_colour_map_by_name(const char* name, vok::ColourTable& maps, int& first, int& last, int& colour_class) {
  const char* p = name ? name : "";
  int count = 0;
  if (std::strncmp(p, "GRAY", 4) == 0 || std::strncmp(p, "gray", 4) == 0) {
    if (!resize_maps(maps, 257)) return -1;
    for (int i = 1; i <= 256; ++i) {
      maps.red[i] = maps.green[i] = maps.blue[i] = static_cast<unsigned char>(i - 1);
    }
    first = 0;
    last = 255;
    colour_class = 1;
    count = 257;
  } else if (std::strncmp(p, "NOMINAL", 7) == 0 || std::strncmp(p, "nominal", 7) == 0) {
    if (grid_nominal_colours(maps) < 0) return -1;
    first = 0;
    last = 15;
    colour_class = 2;
    count = 17;
  } else {
    count = img_read_colour_file(p, maps, first, last);
    if (count <= 0) return -1;
    colour_class = 2;
  }
  grid_apply_nodata_colour(maps, nullptr, first, last);
  return count;
}

int grid_shadeset_colours(vok::ColourTable& maps, std::vector<std::int32_t>& fixed, int& first, int& last,
                          int& colour_class) {
  colour_class = 2;
  const int count = shade_colour_table(maps, fixed, first, last);
  if (count <= 0) return -1;
  grid_apply_nodata_colour(maps, &fixed, first, last);
  return count;
}

}  // namespace vp
