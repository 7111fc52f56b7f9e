// Selected sets of coverage feature classes and MERO tables, and the current
// set. The shared fields live in vok::selcmn (counts, class, key, subclass,
// option values, the temporary selection file's channel and slots); the rest
// of the current set's state is kept here. Every set that a selection has
// changed lives in a slot of the temporary selection file: record 3k-2 its
// 40-word header, 3k-1 its bit map.
#pragma once

#include <array>

#include "vmbase/ftext.hpp"

namespace sel {

struct SetState {
  std::array<double, 4> view_box{};  // the map extent of the last restriction
  int bitmap = 0;                    // the current set's bit map (0: none yet)
  int in_view = 0;                   // 1 when restricted to view_box
  int sorted = 0;                    // 1 when a sorted-id list applies
  int active = 0;                    // 1 when the bit map restricts the set
};
extern SetState selstate;

// Feature class codes: 0 a MERO table (the cover is its name), 1 points, 2
// arcs, 3 polygons, 4 nodes, 6 annotation, 7 sections, 8 routes, 11
// regions; 100 and above are rejected. The subclass counts for 6, 7, 8, 11.
void SELINI();
void SELEND();
// Answers the window system's display lists with the selected sets (its
// SELMEM and SELNXT calls); SELINI does it, and every program's start-up.
void install_display_list_queries();
void SELMEM(vm::CFStr cover, const int& cls, vm::CFStr subclass, int& nsel, int& ntot);
void SELGET(vm::CFStr cover, const int& cls, int& nsel, int& ntot);
// Makes the set current for changing, creating its slot when it has none;
// ntot_hint >= 0 gives a new set that many features, all selected.
void SELRD2(vm::CFStr cover, const int& cls, vm::CFStr subclass, const int& ntot_hint, int& status);
void SELRD(vm::CFStr cover, const int& cls, const int& ntot_hint, int& status);
void SELWRT();
void SELNXT(int& feature);
int QSELCT(const int& feature);
void SELBIT(int& bitmap);
void SELCLR();
void SELCL1(vm::CFStr cover, const int& cls, vm::CFStr subclass, int& status);
void SELCLC(vm::CFStr cover);
void SELCLS(const int& option);
void SELSAV(int (&state)[78]);
void SELRST(const int (&state)[78]);
void SELUBM(vm::CFStr cover, const int& cls, vm::CFStr subclass, const int& bitmap, const int& nsel, const int& ntot);
// SELUBM, then every saved set written to the selection file FILE (without
// the count message).
void SELUBW(vm::CFStr cover, const int& cls, vm::CFStr subclass, vm::CFStr file, const int& bitmap, const int& nsel,
            const int& ntot);
void RBMLM0(vm::CFStr cover, const int& cls, vm::CFStr subclass, int& bitmap, int& status);
void SELGAG(const int& flag);
void SELOPR(const int& mode);

}  // namespace sel
