// What follows a coverage when it is rebuilt into a temporary coverage that
// then takes its place: its spatial bin index files are tested and deleted,
// the history files of the managed spatial database add-on are copied, and
// so are its turntable and its address table.
#pragma once

#include "vmbase/ftext.hpp"

namespace vok {

// Index kinds: 1 points, 2 arcs, 3 polygons, 4 an annotation subclass, 5 a
// region subclass.
inline constexpr int kIndexKinds = 5;

// `exists` 1 when the kind's index file opens. Status 0; -1 the coverage's
// boundary cannot be read; -2 a kind outside 1 to 5.
void BINEX2(vm::CFStr coverage, vm::CFStr subclass, const int& kind, int& exists, int& status);
void BINEXI(vm::CFStr coverage, const int& kind, int& exists, int& status);
// Deletes the index files of one kind, or of every kind for kind 0. Status
// 0; -1 the boundary cannot be read; -2 a deletion failed; -3 a subclass
// list cannot be opened.
void BINDEL(vm::CFStr coverage, const int& kind, int& status);

// Value-passing forms: binex2C gives the exists flag (1 or 0) and sets
// `status`; bindelC gives the status.
int binex2C(const char* coverage, const char* subclass, int kind, int* status);
int bindelC(const char* coverage, int kind);

// Copies the history files of one coverage directory to another, renaming
// them between the two workspace naming forms. Status 0; -1 the source
// cannot be read; -2 a copy failed.
void VSCOPY_HIST(vm::CFStr source, vm::CFStr target, int& status);
// The same with the naming forms given: true for a workspace of 8.3 names.
void copy_history(vm::CFStr source, vm::CFStr target, bool source83, bool target83, int& status);

// Copy the turntable and the address table of one coverage to another.
// Status 0; -1 the source table cannot be opened; -2 the target table
// cannot be defined; -3 the records could not be copied; or the status of
// setting the address table's external file, or of copying the indexes.
void CPYTRN(vm::CFStr source, vm::CFStr target, int& status);
void CPYADD(vm::CFStr source, vm::CFStr target, int& status);

}  // namespace vok
