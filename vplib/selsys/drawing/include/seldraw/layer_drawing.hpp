// Drawing and listing the selected features of map-library layers: each
// routine scans the tiles of the layer (or the one coverage named) with the
// layer scan, limited to the current map's extent, and calls the coverage
// drawer for each tile, once for every linked canvas, with batched line
// drawing on and the user interrupt armed.
//
// While map composition records its calls (mc::record_calls), every drawer
// call is recorded as "NAME tile arguments..." before it runs.
#pragma once

#include <array>
#include <cstdint>
#include <vector>

#include "vmbase/ftext.hpp"

namespace sel {

void LDWPNT(vm::CFStr cover, const int& option, int& status);
void LDWARC(vm::CFStr cover, const int& option, int& status);
void LDWPOL(vm::CFStr cover, int& status);
void LDWNOD(vm::CFStr cover, const int& option, vm::CFStr item, int& status);
void LDWREG(vm::CFStr cover, vm::CFStr subclass, int& status);

// Sections (7) and routes (8) of a route system: the symbol item and table,
// the offset item and table. The workers take the drawer's colour flag and
// colour, which the front ends give as 0.
void LDWSLN(vm::CFStr cover, vm::CFStr route_system, vm::CFStr symbol_item, vm::CFStr symbol_table,
            vm::CFStr offset_item, vm::CFStr offset_table, int& status);
void LDWRLN(vm::CFStr cover, vm::CFStr route_system, vm::CFStr symbol_item, vm::CFStr symbol_table,
            vm::CFStr offset_item, vm::CFStr offset_table, int& status);
void LDWSLN2(vm::CFStr cover, vm::CFStr route_system, vm::CFStr symbol_item, vm::CFStr symbol_table,
             vm::CFStr offset_item, vm::CFStr offset_table, int& colour_flag, std::array<std::int32_t, 3>& colour,
             int& status);
void LDWRLN2(vm::CFStr cover, vm::CFStr route_system, vm::CFStr symbol_item, vm::CFStr symbol_table,
             vm::CFStr offset_item, vm::CFStr offset_table, int& colour_flag, std::array<std::int32_t, 3>& colour,
             int& status);

// The six values the annotation text reader takes: text item, level count,
// plot choice, reading angle, symbol and colour flag; with the levels
// themselves (missing ones are 0) and the colour.
struct TextValues {
  std::array<char, 32> item{};
  int levels = 0;
  int choice = 0;
  float angle = 0;
  int symbol = 0;
  int colour_flag = 0;
  std::vector<int> level_list;
  std::array<std::int32_t, 3> colour{};
};
// SUBCLASS "*": every annotation subclass of the layer.
void LANTXT(vm::CFStr cover, vm::CFStr subclass, const TextValues& values, int& status);
void LANTXT2(vm::CFStr cover, vm::CFStr subclass, const TextValues& values, int& out1, int& out2, int& status);

// Lists the items of the selected features of a class: three values of the
// caller for the lister (an item list, its count and an output choice), two
// output values (the lister's count of records and whether it wrote).
void LLISTI(vm::CFStr cover, const int& cls, vm::CFStr subclass, vm::CFStr items, const int& count, const int& choice,
            int& listed, int& wrote, int& status);

// The annotation text reader: records its call ("ANNTXT ...") and draws
// the coverage's annotation (vp::ANNTXT). The item lister records its call
// ("ILISTI ..." with the selected features of each dataset, their number in
// LISTED) and lists them (vp::ILISTI); WROTE is 1 when the report output
// was started.
void ANNTXT(vm::CFStr coverage, vm::CFStr subclass, const TextValues& values, int& out1, int& out2, int& status);
void ILISTI(vm::CFStr cover, const int& cls, vm::CFStr subclass, vm::CFStr items, const int& count, const int& choice,
            int& listed, int& wrote, int& status);

}  // namespace sel
