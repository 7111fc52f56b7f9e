// The point grid: a bucket grid over a box whose entries name nodes of the
// current TIN, for removing duplicate nodes before triangulation and for
// finding the node nearest a point. One grid at a time.
#pragma once

#include "vmbase/memchan.hpp"

namespace vok {

struct XyStr {
  bool initialised = false;
  double tolerance = 0;
  double box[4] = {0, 0, 0, 0};
  double centre[2] = {0, 0};
  double halfDiagonal2 = 0;  // a quarter of the squared diagonal of the margin box
  double X0 = 0, Y0 = 0;
  double width = 0, height = 0;
  double inverseX = 0, inverseY = 0;
  int columns = 0, rows = 0;
  // Query state.
  double tolBox[4] = {0, 0, 0, 0};
  int cellRange[4] = {0, 0, 0, 0};  // first and last column, first and last row
  double query[2] = {0, 0};
  double best = 0;
  int bestIndex = 0;
  int window[4] = {0, 0, 0, 0};  // columns low, high, rows low, high
  vm::MemChannelPtr GRIDST;      // 1 word per cell: the first entry
  vm::MemChannelPtr SAMGRD;      // 1 word per entry: the next entry of its cell
  vm::MemChannelPtr PNTGRD;      // 2 words per entry: its column and row
};
extern XyStr xystr;

void INISTR(const double (&box)[4]);
void ENDSTR();
void INSPNT(const double& x, const double& y, const int& index);
void RMVPNT(const int& index);
void LODSTR();
void REMDUP(const int& typed, int& removed, int& count);
void CHKPNT(const double& x, const double& y);
bool XYINRG(const double& x, const double& y);
void CELRNG(const double& x, const double& y);
void SERDUP(const int& column, const int& row, int& found, int& index, double& x, double& y);
void SERPNT(const double& x, const double& y, int& found, int& index);
void NEARPT(const double& x, const double& y, int& index);
void NEARSR(const double& x, const double& y);
void CELPNT(const int& column, const int& row);
int SAMEGR(const int& index);
int GRFRST(const int& column, const int& row);
void XYSPAR(double& inverseX, double& inverseY, double& X0, double& Y0, double& width, double& height, double& centreX,
            double& centreY, double& halfDiagonal2, int& columns, int& rows);

// The grid's k for a node count: the integer part of sqrt(n) + 1, at most 199.
int PointGridSize(int nodes);

}  // namespace vok
