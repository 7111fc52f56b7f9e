// Selection of the features of a class that lie in a box (xmin, ymin, xmax,
// ymax; the border is inside). Mode 1 adds, 2 reselects, 4 unselects (other
// values change nothing); a negative mode counts a line, polygon, region,
// annotation, section or route as inside only when it lies wholly within.
// Label points and nodes ignore the sign.
#pragma once

#include <span>
#include <vector>

#include "vmbase/ftext.hpp"
#include "vmfeat/coverage.hpp"

namespace sel {

// Classes 1 label points, 2 arcs, 3 polygons, 4 nodes, 6 annotation of the
// subclass, 7 sections and 8 routes of the route system, 11 regions of the
// subclass. Status 0; -1 a feature file that does not open (-2 the polygon
// file of a polygon coverage); the status of making the set current. Any
// other class ends the program. With a current map of type 3 the box is
// first taken back through the inverse projection.
void SELBOX(vm::CFStr cover, const int& cls, vm::CFStr subclass, const int& mode, const double (&box)[4], int& nsel,
            int& ntot, int& status);

// Leaves the set unchanged (it becomes current, its slot is not written) and
// sets in BITMAP the bits of its selected features that lie inside the box
// (mode 2); NIN the bits set from 1 to NTOT. The box is used unchanged.
void SELBX2(vm::CFStr cover, const int& cls, vm::CFStr subclass, const int& mode, const double (&box)[4],
            const int& bitmap, int& nin, int& ntot, int& status);

// The routines of each class that SELBOX and SELBX2 hand their work to, on
// the cover's expanded path name and with the box as the caller passes it
// (no projection): labels, arcs, polygons, nodes, annotation of a subclass,
// sections and routes of a route system. SLPBOX and SLPBX2 take the polygons
// of class 3 through SLPBOX2 and SLPBX22, which also take the regions of
// class 11. The restriction routines
// work in mode 2 whatever mode they are handed.
void SLLBOX(vm::CFStr cover, const int& mode, const double (&box)[4], int& nsel, int& ntot, int& status);
void SLABOX(vm::CFStr cover, const int& mode, const double (&box)[4], int& nsel, int& ntot, int& status);
void SLPBOX(vm::CFStr cover, const int& mode, const double (&box)[4], int& nsel, int& ntot, int& status);
void SLPBOX2(vm::CFStr cover, const int& cls, const int& mode, vm::CFStr subclass, const double (&box)[4], int& nsel,
             int& ntot, int& status);
void SLNBOX(vm::CFStr cover, const int& mode, const double (&box)[4], int& nsel, int& ntot, int& status);
void SLTBOX(vm::CFStr cover, const int& mode, vm::CFStr subclass, const double (&box)[4], int& nsel, int& ntot,
            int& status);
void SLSBOX(vm::CFStr cover, const int& mode, vm::CFStr subclass, const double (&box)[4], int& nsel, int& ntot,
            int& status);
void SLRBOX(vm::CFStr cover, const int& mode, vm::CFStr subclass, const double (&box)[4], int& nsel, int& ntot,
            int& status);

void SLLBX2(vm::CFStr cover, const int& mode, const double (&box)[4], const int& bitmap, int& nin, int& ntot,
            int& status);
void SLABX2(vm::CFStr cover, const int& mode, const double (&box)[4], const int& bitmap, int& nin, int& ntot,
            int& status);
void SLPBX2(vm::CFStr cover, const int& mode, const double (&box)[4], const int& bitmap, int& nin, int& ntot,
            int& status);
void SLPBX22(vm::CFStr cover, const int& cls, const int& mode, vm::CFStr subclass, const double (&box)[4],
             const int& bitmap, int& nin, int& ntot, int& status);
void SLNBX2(vm::CFStr cover, const int& mode, const double (&box)[4], const int& bitmap, int& nin, int& ntot,
            int& status);
void SLTBX2(vm::CFStr cover, const int& mode, vm::CFStr subclass, const double (&box)[4], const int& bitmap, int& nin,
            int& ntot, int& status);
void SLSBX2(vm::CFStr cover, const int& mode, vm::CFStr subclass, const double (&box)[4], const int& bitmap, int& nin,
            int& ntot, int& status);
void SLRBX2(vm::CFStr cover, const int& mode, vm::CFStr subclass, const double (&box)[4], const int& bitmap, int& nin,
            int& ntot, int& status);

// The outline of an annotation's text and its box, for selecting
// annotation by area: the routine installed by the annotation placement
// above this library (margin VALUE, every piece for MODE 0), or, until one
// is installed, the text's own points. POINTS holds at least 2 N values.
void ANNCPL(const vm::AnnoRecord& rec, const double& value, const int& mode, int& n, std::vector<double>& points,
            double (&box)[4]);
using AnnotationOutline = void (*)(const vm::AnnoRecord& rec, const double& margin, const int& piece, int& count,
                                   std::span<double> points, std::span<double, 4> box);
void set_annotation_outline(AnnotationOutline routine);
AnnotationOutline annotation_outline();

}  // namespace sel
