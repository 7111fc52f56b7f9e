// Grids and grid stacks as a whole: writing them, their description
// (extent, cell size, statistics) and the description report.
//
// A grid is a cell layer (see cell_layer.hpp) whose directory also holds the
// marker file "hdr.adf", by which the listings know it. A stack is a
// directory holding "stk.adf": a text file whose first line is
// "vok stack 1" and whose other lines are "layer NAME", each NAME a grid in
// the same directory as the stack.
//
// Statistics count only the cells that hold a value; the standard
// deviation is that of the population (divisor n).
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "vmbase/ftext.hpp"

namespace vm {

// Writes a grid of `type` (kCellInt, kCellFloat) from its cells, the top row
// first; a cell flagged in `missing` holds no value. False with a reason.
bool GridWrite(std::string_view name, int type, int ncols, int nrows, double xmin, double ymin, double cx, double cy,
               const std::vector<double>& cells, const std::vector<bool>& missing, std::string& reason);
// Writes a stack over grids of its own directory (plain names). False with a
// reason.
bool StackWrite(std::string_view name, const std::vector<std::string>& layers, std::string& reason);
// The layers of a stack as full paths; false when it is no stack or its
// list is damaged (an empty list, a name that is not plain).
bool StackLayers(std::string_view name, std::vector<std::string>& layers);

// The description of a grid. cell: x and y cell size; size: rows and
// columns; box: xmin, ymin, xmax, ymax; type 1 integer, 2 floating point;
// classes: the distinct values of an integer grid (0 for floating point);
// vat_bytes: the record length of its value table (VALUE and COUNT, 8 bytes;
// 0 for floating point). Without any cell holding a value the four
// statistics are 0. st 0, or -1 when the name is no readable grid.
void GRDDSD(CFStr name, double (&cell)[2], int (&size)[2], double (&box)[4], double& zmin, double& zmax, double& mean,
            double& stdv, int& type, int& classes, int& vat_bytes, int& st);
// The description report of a grid through the report output; st 0, or 1
// when a line was refused.
void PRTGRD(CFStr name, const double (&cell)[2], const int (&size)[2], const double (&box)[4], const double& zmin,
            const double& zmax, const double& mean, const double& stdv, const int& type, const int& classes,
            const int& vat_bytes, int& st);
// Minimum, maximum, mean and standard deviation of a grid; 0, or -1.
int StaGet(std::string_view name, double (&stats)[4]);

// Stacks. Non-zero when the name is a stack.
int StackExists(std::string_view path);
// The area common to the layers; 0, -2 when they have none, -1 on failure.
int StackBnd(std::string_view path, double (&box)[4]);
// The cell size of the first layer; 0 or -1.
int StackCellSize(std::string_view path, double (&cell)[2]);
// Data type 1 when every layer holds integers, else 2; depth 32. 0 or -1.
int StackDtypeDepth(std::string_view path, int& type, int& depth);
// The number of layers, or -1.
int StackNumLyr(std::string_view path);
// The stack's tables: "INDEX" holds one 4-byte value per layer in a record.
// Opens one (mode 1 reading); 0 and a handle from 1, or -1.
int StakOpen(std::string_view path, std::string_view table, int mode, int& handle);
// The record length of an open stack table, or -1.
int MeroNbytes(int handle);
void StakClose(int handle);

}  // namespace vm
