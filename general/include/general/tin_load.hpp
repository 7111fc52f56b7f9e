// Loading features into the current TIN as nodes with x, y and z: label
// points, arcs and polygons of a coverage, and break-line or mass-point
// files. Break lines, replace, clip and erase polygons and barriers are also
// written to a break record file for the later steps of TIN building. Each
// node's aux record holds its surface feature type.
#pragma once

#include "vmbase/ftext.hpp"

namespace vok {

// Feature class 1 polygons, 2 arcs, 3 label points, 4 arcs and label points.
// Blank or "#" counts as absent for the coverage, z item, selection and
// file name. The break record file is a record file unit (0 none). Every
// failure ends the run with FATAL.
void LODXYZ(vm::CFStr coverage, const int& cls, vm::CFStr zItem, vm::FStr sftype, const double& weed,
            const double& densify, const double (&clip)[4], const int& clipFlag, vm::CFStr selection,
            const int& breakUnit, vm::CFStr breakFile, double (&breakBox)[4], float (&breakZ)[2], int& breakCount,
            int& barrier);
void LODPNT(const int& labChannel, const int& zChannel, const int& typeChannel, const int& typeItem,
            const double (&clip)[4], const int& clipFlag, const int& selectionFlag);
void LODLIN(const int& arcChannel, const int& palChannel, const int& zChannel, const int& typeChannel,
            const int& breakUnit, const int& zItem, const int& typeItem, const int& fixedType, const double& weed,
            const double& densify, const double (&clip)[4], const int& clipFlag, const int& selectionFlag,
            double (&breakBox)[4], float (&breakZ)[2], int& breakCount, int& barrier);
void LODBF(const int& breakUnit, vm::CFStr file, const int& kind, vm::CFStr sftype, vm::CFStr selection,
           const double& weed, const double (&clip)[4], const int& clipFlag, double (&breakBox)[4], float (&breakZ)[2],
           int& breakCount, int& barrier);
void BOXTIN();
void BRKBOX(const double* xy, const float* z, const int& n, double (&box)[4], float (&zrange)[2]);
bool PNTBOX(const double& x, const double& y, const double& xmin, const double& ymin, const double& xmax,
            const double& ymax);

}  // namespace vok
