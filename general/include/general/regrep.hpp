// Region propagation: for every region subclass of an output coverage whose
// cross-references (RXP) say which polygons make up each region, the region
// polygon records (the boundary as rings of arcs, interior arcs dropped),
// the region attribute table (records from the input, or overlay, region
// table with area and perimeter filled in) and the RXP renumbered in order.
#pragma once

#include "vmbase/ftext.hpp"

namespace gen {

// Modes: 1 the input table is created when missing, 2 the input table must
// exist, 3 input and overlay tables (either may be missing).
void REGREP(vm::CFStr input, vm::CFStr overlay, vm::CFStr output, const int& mode);
void regrepC(const char* input, const char* overlay, const char* output, int mode);
void REGPLT(vm::CFStr input, vm::CFStr overlay, vm::CFStr output, vm::CFStr subclass);

// The subclass that is taken component by component, and the switch that
// sets the -ID item of every record.
void REGCMP(vm::CFStr subclass);
void REGIDS();

// The region attribute tables of one subclass: CRERPT opens the input (and
// overlay) table and creates the output table from it, status 0, or -1 when
// the items of input and overlay disagree; WRTRPT writes the output record
// K of region G (negative: from the overlay's record) with its area and
// perimeter; CLSRPT closes the three.
void CRERPT(vm::CFStr input, vm::CFStr overlay, vm::CFStr output, vm::CFStr subclass, int& status);
void WRTRPT(const int& region, const double& area, const double& perimeter, const int& record);
void CLSRPT(vm::CFStr output, vm::CFStr subclass);
// Completes region arc record RECORD of CHANNEL (6 words: component, arc,
// node A, node B, direction, region) with NODE: a negative arc becomes
// positive with its nodes moved and its direction negated.
void ADNODE(const int& channel, const int& record, const int& node);

// The output routine of the sort of a region's arc records (SIZE words
// each, 6: component, arc, node A, node B, direction, region), in arc order:
// a record of the same arc as the one before joins the components of its
// two polygons and drops the arc; after the region's last record the
// region's polygon record and attribute record are written. It works only
// inside REGPLT, which gives it the region's files and its record count;
// rxawt_region_in_hand tells whether a region is being written.
void RXAWT(const int& size, const int* record);
bool rxawt_region_in_hand();

// Sorts records 1..N of a channel of 2-word records (component, entry) in
// ascending order of their first word.
void SRTPAI(const int& channel, const int& n);

// The alias table of connected components.
void REG_ALCRE();
int REG_ALNEW();
int REG_ALGET(int component);
int REG_ALIAS(int a, int b);
void REG_ALDEL();

}  // namespace gen
