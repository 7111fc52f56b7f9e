// Colour files of grids and the colours of the shade symbols (the
// shadeset): the default colour file of a grid, reading a colour file or the
// shadeset as three byte maps, writing the shadeset's colours as a colour
// file, and the colour of one shade symbol.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "voklib/imginf.hpp"

namespace vp {

// The colour file "clr.<item>" inside grid directory `grid`.
int img_colour_file_path(const char* grid, const char* item, std::string& path);
// The maps with one leading entry before value `first`; the entry count, or
// -1. A path beginning with "_SHADESET_" reads the shadeset.
int img_read_colour_file(const char* path, vok::ColourTable& maps, int& first, int& last);
// One line per symbol from the lowest to the highest defined (1..999).
int img_write_shade_colours(const char* path);
// Entry 0 black (index -1), entry i the colour of symbol first + i - 1
// (black and -1 where there is none); the entry count, or -1 when no symbol
// of 1..999 exists.
int shade_colour_table(vok::ColourTable& maps, std::vector<std::int32_t>& index, int& first, int& last);
// Layer 1's colour: a device colour index (and its colour) or, for a process
// colour, a negative index and the colour converted; 1, or -1.
int shade_colour(int symbol, int& index, int& red, int& green, int& blue);

}  // namespace vp
