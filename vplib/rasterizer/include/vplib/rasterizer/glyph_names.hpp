// The fixed table between the code set's character numbers for resident and
// Type 1 fonts (code 1) and PostScript glyph names. Type 1 fonts select their
// glyphs through it; the installed code set and the resident-font fixtures
// are made with it.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string_view>

namespace vp::fr {

// The glyph name of a character number: nullopt when the number is not in
// the table, "" for a reserved number that names no glyph.
std::optional<std::string_view> fs_char_glyph_name(std::uint16_t number);

// The first character number whose glyph has this name; 0 when none has.
// Some names stand at two numbers (Gamma, radical, trademark ...): the lower
// one answers.
std::uint16_t fs_glyph_char_number(std::string_view name);

// The table's entries by position, for listing (0 past the end).
std::size_t fs_glyph_table_size();
std::uint16_t fs_glyph_table_number(std::size_t index);

}  // namespace vp::fr
