// Drawing the annotation of a coverage: the selected annotations of one
// subclass, or of every subclass ("*"), with their text from the annotation
// or from an item of the subclass's text attribute table, filtered by level,
// skipped outside the map window, projected, and plotted; captured as
// features of the captured coverage while display-list capture is on.
#pragma once

#include <array>
#include <cstdint>
#include <span>

#include "vmbase/ftext.hpp"

namespace vp {

// LEVELS: when not empty only annotations of a level in it are drawn.
// CHOICE 0 plots with ANNPLT, any other value with SANPLT at READING
// degrees. SYMBOL above 0 draws every annotation with that text symbol;
// COLOUR_FLAG non-zero in COLOUR. STATUS 0; -1 a text item the table lacks;
// -2 no such coverage; else the status of the failing open.
void ANNTXT(vm::CFStr coverage, vm::CFStr subclass, vm::CFStr text_item, std::span<const int> levels, const int& choice,
            const float& reading, const int& symbol, const int& colour_flag, const std::array<std::int32_t, 3>& colour,
            int& status);

}  // namespace vp
