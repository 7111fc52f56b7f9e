// Lattices: regular grids of single-precision node values, each a directory
// holding a text header ("hdr") and the node values ("cells", big-endian
// 4-byte reals, top row first, left to right). Nodes lie at
// x0 + (c - 1)·cx, y0 + (k - 1)·cy. An open lattice is read and written by
// channel through a window of whole nodes: column 1 is the window's left
// edge, row 1 its top edge. Every argument is passed by reference.
#pragma once

#include <string>
#include <string_view>

#include "vmbase/ftext.hpp"

namespace vm {

// Opens a lattice for reading; `ncols` is left as it is.
void LATOPR(CFStr name, const int& length, int& channel, int& ncols, int& status);
void LATHDR(const int& channel, int& ncols, int& nrows, double& x0, double& y0, double& cx, double& cy, float& zmin,
            float& zmax);
// Sets the window to the nodes inside `box` (snapped to the nearest node
// lines, clamped to the lattice); gives its size in nodes and the box set.
// Status -1 when the box holds no node.
void LATWIN(const int& channel, const double (&box)[4], int& rows, int& cols, double (&set)[4], int& status);
// The value of node (column, row) of the window; the no-data value outside.
void LATGET(const int& channel, const int& column, const int& row, float& value);
void LATCLS(const int& channel, int& status);

// Scratch lattice names: a directory of its own, created exclusively in the
// user's private run directory; LATDEL removes it with the lattice.
void LATSCR(FStr name);
// Creates a lattice (the directory must not exist) with every node without
// value, open for writing and reading through a window over the whole of it.
void LATCRE(CFStr name, const int& ncols, const int& nrows, const double& x0, const double& y0, const double& cx,
            const double& cy, int& channel, int& status);
// Writes the next row of the window, from its left edge; rows go downward
// from the window's top. `unused` carries nothing.
void LATWT(const int& channel, const int& unused, const float* values, const int& count);
// New bounds of an open lattice; the numbers of rows and columns must agree.
void LATBNW(const int& channel, const double& xmin, const double& xmax, const double& cx, const double& ymin,
            const double& ymax, const double& cy, int& status);
void LATDEL(CFStr name, int& status);
void LATEXI(CFStr name, bool& exists);

// Cell of a grid point and back: column from the left (1 up), row from the
// top (1 up), of a grid with its lower-left point (xmin, ymin), cell sizes
// cx, cy and nrows rows; the cell of a point is the one whose grid point is
// nearest.
void XYCR(const double& x, const double& y, const double& xmin, const double& ymin, const double& cx, const double& cy,
          const int& nrows, int& column, int& row);
void CRXY(const int& column, const int& row, const double& xmin, const double& ymin, const double& cx, const double& cy,
          const int& nrows, double& x, double& y);

}  // namespace vm
