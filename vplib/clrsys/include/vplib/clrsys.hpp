// The named-colour file of map composition: colour names, specifications and
// descriptions read from the colour file ($VMCOLORFILE, else the
// installation's "colorfile").
// Colour words hold six 16-bit values, the first of each pair in the high
// half (vplib/symbols/colour.hpp); 32000 is 100 per cent.
#pragma once

#include <cstdio>
#include <memory>
#include <string>
#include <string_view>

#include "vplib/iglsta.hpp"
#include "vplib/symbols/colour.hpp"  // the colour-word routines

namespace vp {

// 0 found, 1 no colour file, 2 no line of that name.
int clrfile_cmyk_by_name(const char* name, double tint, Colour& word);
int clrfile_color_name(const Colour& word, std::string& name, float& tint);
int clrfile_color_spec(const Colour& word, std::string& text);
int clrfile_color_describe(const Colour& word, std::string& text);
int clrfile_check_env();
// The colour file opened for reading ($VMCOLORFILE, or the installation's
// after the two messages when that cannot be opened), or none.
struct ColourFileCloser {
  void operator()(std::FILE* f) const { std::fclose(f); }
};
using ColourFile = std::unique_ptr<std::FILE, ColourFileCloser>;
ColourFile clrfile_open();
int clrfile_normalize_name(std::string_view name, std::string& out);
int clrfile_names_equal(std::string_view a, std::string_view b);
// 0 for a colour line (four numbers and a name), 1 otherwise.
int clrfile_parse_line(std::string_view line, float values[4], std::string& name);
// 0 and the name of the first line whose values lie within 0.01 of VALUES.
int clrfile_name_by_cmyk(const float values[4], std::string& name);

}  // namespace vp
