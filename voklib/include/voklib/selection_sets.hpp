// The current selected set of a table or a coverage feature class (a bit map
// of its records) and the two-item lookup tables of the library services.
#pragma once

#include "vmbase/ftext.hpp"

namespace vok {

// Class 0 a MERO table, 1 points, 2 arcs, 3 polygons, 6 annotation. Mode 1
// selects, 2 reselects, 3 inverts, 4 unselects. Status -1 the data cannot
// be opened, -2 the expression fails, -3 the expression is invalid.
void SELSEL(vm::CFStr name, const int& cls, vm::CFStr subclass, const int& mode, vm::CFStr expr, int& selected,
            int& records, int& status);
void SELCLR();
int QSELCT(const int& record);
void SELNXT(int& feature);
void SELGET(vm::CFStr coverage, const int& cls, int& selected, int& records);
void SELRDF(vm::CFStr file, const int& mode);

// Lookup tables on 10 channels. Status 0; -1 no channel, -2 the table cannot
// be opened, -3 / -4 the key / value item does not exist.
void OPNTBL(int& channel, vm::CFStr table, vm::CFStr keyItem, vm::CFStr valueItem, int& status);
// The first record whose key equals the key (a number, or the key text for a
// character item). Status -1 no match, -2 the value cannot be decoded.
void SEATBL(const int& channel, const double& key, vm::CFStr keyText, double& value, vm::FStr valueText,
            int& record, int& status);
void CLSTBL(const int& channel);

}  // namespace vok
