// Resampling of grid cell layers at arbitrary map points: nearest cell,
// nearest non-missing cell within a search window, bilinear and cubic
// convolution. Layers are prepared once (their cell sizes, windows and
// missing values kept), then evaluated at points or over blocks of output
// cells. Cell values are 4-byte words: integers for integer layers, reals
// otherwise.
#pragma once

#include <cstdint>

namespace vok {

union CellValue {
  std::int32_t i;
  float f;
};

// Methods.
inline constexpr int kResampleNearest = 1;
inline constexpr int kResampleBilinear = 2;
inline constexpr int kResampleCubic = 3;
inline constexpr int kResampleNearestFound = 4;

// Returns non-zero when the point is masked.
using ResampleMask = int (*)(double x, double y);

int InterpAlloc(int count);
int InterpSet(int layer, int valueType, int method, int window, double cellx, double celly, const double (&box)[4]);
int InterpSetAll(const int* layers, int count, int method, double cellsize);
void InterpPoint(double x, double y, CellValue* out);
// Row i at y = y0 - i·cell, column j at x = x0 + j·cell, from the first layer.
void InterpBlock(int ncols, int nrows, double cell, double x0, double y0, ResampleMask mask, CellValue* const* rows);
void InterpBlockBox(int ncols, int nrows, double cell, double x0, double y0, const double (&box)[4], ResampleMask mask,
                    CellValue* const* rows);
void InterpNearest(double x, double y, CellValue* out);
void InterpBilinear(double x, double y, CellValue* out);
void InterpCubic(double x, double y, CellValue* out);

// The tries of the layer prepared k-th (for checking the window).
int InterpTries(int k);

}  // namespace vok
