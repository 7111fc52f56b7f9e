// Line-symbol files: one layer a line, the symbol number and then the 21
// words of its layer record:
//
//   SYMBOL TYPE C1 C2 C3 OFFSET WIDTH INNER INTERVAL P1 P2 P3 P4 PARAMETER
//          ALONG ACROSS PEN CAP JOIN CORNER STYLE TOLERANCE
//
// C1..C3 are the colour words; P1..P4 the four words of the 16 pattern
// characters, each a quoted text of up to 4 characters ('4222', "" or
// '    ') or an integer holding 4 characters, the first in the low byte.
// A pattern holds digits followed by blanks. Blank lines and lines starting
// with '#' are skipped. The layers of a symbol are numbered in file order.
#pragma once

#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "vplib/symbols/line_symbols.hpp"

namespace vp {

struct SymbolFileLayer {
  int symbol = 0;
  LayerRecord record;
  int line = 0;  // line of the file
};

// Reads the layers of TEXT; false with ERROR ("line N: ...") at the first
// line that is not a layer.
bool read_line_symbol_file(std::string_view text, std::vector<SymbolFileLayer>& layers, std::string& error);
// Defines the symbols of LAYERS (each symbol's layers in order); false with
// ERROR when the table has no room.
bool define_line_symbols(std::span<const SymbolFileLayer> layers, std::string& error);

}  // namespace vp
