// The colour map the display palette is laid out from: up to 8192 slots in
// four ranges (fixed colours, free slots, grey levels, colour cube) with
// nearest-colour matching. This is the least the display needs of the
// colour-matching library.
#pragma once

namespace wsys {

struct ColourMapLayout {
  int red[8192]{}, green[8192]{}, blue[8192]{};
  int first_fixed = 0;  // first slot of the fixed range
  int fixed = 0;        // fixed colours
  int free_end = 0;     // one past the last free slot
  int grey_first = 0, grey_levels = 0;
  int cube_first = 0, cube_side = 0;
  int total = 0;
  bool allocated[8192]{};
};
ColourMapLayout& colour_map();

int clrm_layout(int fixed, int& grey_levels, int& cube_request, int& total, int reserved, int limit);
int clrm_alloc(int red, int green, int blue, int flags);
int clrm_define(int index, int red, int green, int blue);
int clrm_match(int red, int green, int blue, int& distance);
int clrm_level_count();
int clrm_cube_count();
int clrm_free_count();
void cmyk_to_rgb(int c, int m, int y, int k, int& red, int& green, int& blue);

}  // namespace wsys
