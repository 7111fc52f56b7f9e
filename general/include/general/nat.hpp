// Node-arc tables: for every node of a coverage the arcs that meet there (a
// list threaded through the arcs) and the node's coordinates, held in three
// memory channels and built from the ARC file (and, on request, from label
// points, each an isolated node with a loop pseudo-arc).
#pragma once

#include <array>

#include "vmbase/ftext.hpp"

namespace gen {

struct NatCommon {
  int JNEXT = 0;                                // the walk's cursor: the signed arc last returned
  int NNODES = 0;                               // distinct nodes with an arc
  int MAXNOD = 0;                               // highest node linked
  int node_arc = 0, next_arc = 0, node_xy = 0;  // channel numbers
  int NDAHGH = 0, NXAHGH = 0, PTNHGH = 0;       // highest record written
};
extern NatCommon natcmn;

// The label order table of NATBLS.
struct NatCommon2 {
  int capacity = 1000000;
};
extern NatCommon2 natcmn2;

void NATINT();
// Status -1 arc < 1, -2 a node < 1.
void NATADD(const int& arc, const int& from, const int& to, int& status);
// 1 NNODES, 2 MAXNOD.
int NATVAL(const int& kind);
void NDAGET(const int& node, int& value);
void NDAPUT(const int& node, const int& value);
void NXAGET(const int& end, const int& arc, int& value);
void NXAPUT(const int& end, const int& arc, const int& value);
void PTNGET(const int& which, const int& node, double& value);
void PTNPUT(const int& which, const int& node, const double& value);
// Node != 0 starts at the node; 0 continues the walk; 0 at the end.
void NATNXT(const int& node, int& arc, int& status);
void NATDEL();
// Status 0; -1 the label file does not open; -2 an arc or label rejected.
void NATBLD(vm::CFStr arcs, vm::CFStr labels, int& status);
void NATBLS(vm::CFStr arcs, vm::CFStr labels, const int& order, int& status);
// DLG-3 node records on a text unit (vm::AOPEN units); transform s, ox, oy.
void NATDLG(const int& unit, vm::CFStr coverage, const double (&transform)[3], const double& dx, const double& dy,
            int& status);

// Bindings for NUL-terminated names and plain values.
int build_node_arc_tables(const char* arcs, const char* labels);
void ndagetC(int node, int* value);
void ptngetC(int which, int node, double* value);
void natdelC();

}  // namespace gen
