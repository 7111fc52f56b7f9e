// Drawing the features of one coverage with the current symbols: arcs,
// polygon and region outlines as the lines of their arcs, nodes and label
// points as markers and numbers. The current selected set of the feature
// class is honoured, what lies outside the current map window is skipped
// and hidden arcs take the hidden line symbol. After every arc drawn the
// current line symbol is 1000.
//
// Coverages are fixed-width texts (the full path); the status is the last
// argument: 0 done, or a code that ERRMSG turns into its message (3010 the
// arcs do not open, 3030 the label points, 3060 the polygons, 3100 a label
// point failed, 1001 an arc of fewer than two points, -1 an arc that could
// not be read, -2 a bad arc-node relationship, -6 no region subclass with
// complete topology).
//
// Drawing modes: 0 lines or markers only, 1 with the feature number, 2 the
// number only; for nodes a negative mode draws markers and the internal node
// number.
//
// While capture is on (VXQCAP) each feature drawn is bracketed by
// cap_feat_start and cap_feat_end with its number.
#pragma once

#include <span>

#include "vmbase/ftext.hpp"

namespace vp {

void FDWARC(vm::CFStr coverage, const int& mode, int& status);
void FDWPOL(vm::CFStr coverage, int& status);
void FDWREG(vm::CFStr coverage, vm::CFStr subclass, int& status);
// KIND 2 arcs, 3 polygon outlines; each arc once, polygon by polygon.
void FDWARP(const int& kind, vm::CFStr coverage, const int& mode, int& status);
// ANGLE_ITEM blank: no item.
void FDWNOD(vm::CFStr coverage, const int& mode, vm::CFStr angle_item, int& status);
void FDWPNT(vm::CFStr coverage, const int& mode, int& status);
// POINTS holds N x, y pairs; POSITION 1 writes at the last point, any other
// at the arc's midpoint.
void ADWAID(const int& n, std::span<const double> points, const int& number, const int& position, int& status);
void ADWNOD(const double& x, const double& y, const int& number, const int& mode, int& status);
// POINT is x, y; BOX the label's four reals.
void ADWLAB(const int& number, std::span<const double, 2> point, std::span<const double, 4> box, const int& mode,
            int& status);
// Reports the message of a status code; 0 and codes without one report
// nothing.
void ERRMSG(const int& code);
// The message of a status code, empty when it has none.
const char* errmsg_text(int code);

// The attribute records of the selected features of class CLS (0: the
// table the layer's coverage path names) of LAYER (a library layer or a
// coverage), tile by tile, each tile's table with its listing header: the
// lister's ITEMS, COUNT and CHOICE; records before the FIRST-th feature
// (when non-zero) are skipped and the listing stops after the LAST-th
// (when non-zero). STARTED is 1 once the report output was started (the
// caller ends it). STATUS 0; -2 the scan or a table could not be opened or
// its header written; -3 the reader or the user stopped it; -4 a scan error.
void ILISTI(vm::CFStr layer, const int& cls, vm::CFStr subclass, vm::CFStr items, const int& count, const int& choice,
            const int& first, const int& last, int& started, int& status);

}  // namespace vp
