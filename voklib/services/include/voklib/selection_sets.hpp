// The current selected set of a table or a coverage feature class (a bit map
// of its records) and the two-item lookup tables of the library services.
#pragma once

#include "vmbase/ftext.hpp"
#include "voklib/lookup_tables.hpp"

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

// The selection library that keeps selected sets answers these routines in
// place of the stand-ins above once it has installed its own (null members
// keep the stand-in).
struct SelectionRoutines {
  void (*selsel)(vm::CFStr, const int&, vm::CFStr, const int&, vm::CFStr, int&, int&, int&) = nullptr;
  void (*selclr)() = nullptr;
  int (*qselct)(const int&) = nullptr;
  void (*selnxt)(int&) = nullptr;
  void (*selget)(vm::CFStr, const int&, int&, int&) = nullptr;
  void (*selrdf)(vm::CFStr, const int&) = nullptr;
};
void set_selection_routines(const SelectionRoutines& routines);

}  // namespace vok
