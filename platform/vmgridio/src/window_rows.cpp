#include "vmgridio/window_rows.hpp"

#include <algorithm>
#include <bit>
#include <cmath>
#include <unordered_map>
#include <vector>

#include "vmgridio/cell_layer.hpp"
#include "vmgridio/grid_describe.hpp"
#include "vmgridio/nodata.hpp"

namespace vm {
namespace {

std::unordered_map<int, int> access_depth;  // layer -> 8 (absent: 32)

bool layer_rows(int layer, int row, int& cols) {
  if (!CellLayerIsOpen(layer)) return false;
  cols = PrivateWindowCols(layer);
  return row >= 0 && row < PrivateWindowRows(layer) && cols >= 0;
}

}  // namespace

int GetWindowRow(int layer, int row, std::int32_t* out) {
  int cols = 0;
  if (!out || !layer_rows(layer, row, cols)) return -1;
  return GetWindowCells(layer, 0, row, cols, reinterpret_cast<std::uint32_t*>(out)) ? 1 : -1;
}

int GetWindowRow8(int layer, int row, std::uint8_t* out) {
  int cols = 0;
  if (!out || !layer_rows(layer, row, cols) || CellLyrAccessDepth(layer) != 8) return -1;
  std::uint32_t chunk[4 * kTileSide];
  for (int c0 = 0; c0 < cols; c0 += 4 * kTileSide) {
    const int n = std::min(cols - c0, 4 * kTileSide);
    if (!GetWindowCells(layer, c0, row, n, chunk)) return -1;
    for (int k = 0; k < n; ++k) {
      const auto v = static_cast<std::int32_t>(chunk[k]);
      out[c0 + k] = (v >= 0 && v <= 254) ? static_cast<std::uint8_t>(v) : 255;
    }
  }
  return 1;
}

int CellLyr8BitAccessOK(int layer) {
  if (!CellLayerIsOpen(layer) || CellLyrEvalType(layer) != kCellInt) return 0;
  double box[4] = {};
  CellLyrBox(layer, box);
  double cx = 0, cy = 0;
  CellLyrCellSize(layer, cx, cy);
  if (!(cx > 0) || !(cy > 0)) return 0;
  // The whole layer, through a window of its own extent.
  double saved[4] = {};
  PrivateWindowBox(layer, saved);
  if (!SetPrivateWindow(layer, box)) return 0;
  const int cols = PrivateWindowCols(layer), rows = PrivateWindowRows(layer);
  int ok = 1;
  std::uint32_t chunk[4 * kTileSide];
  for (int r = 0; r < rows && ok; ++r) {
    for (int c0 = 0; c0 < cols && ok; c0 += 4 * kTileSide) {
      const int n = std::min(cols - c0, 4 * kTileSide);
      GetWindowCells(layer, c0, r, n, chunk);
      for (int k = 0; k < n; ++k) {
        const auto v = static_cast<std::int32_t>(chunk[k]);
        if (v == kMissingInt) continue;
        if (v < 0 || v > 254) {
          ok = 0;
          break;
        }
      }
    }
  }
  SetPrivateWindow(layer, saved);
  return ok;
}

int CellLyrSetAccessDepth(int layer, int depth) {
  if (!CellLayerIsOpen(layer)) return -1;
  if (depth == 32) {
    access_depth.erase(layer);
    return 1;
  }
  if (depth != 8 || !CellLyr8BitAccessOK(layer)) return -1;
  access_depth[layer] = 8;
  return 1;
}

int CellLyrAccessDepth(int layer) {
  if (!CellLayerIsOpen(layer)) return -1;
  const auto it = access_depth.find(layer);
  return it == access_depth.end() ? 32 : it->second;
}

int StaGetDbl(std::string_view name, double& minimum, double& maximum, double& mean, double& stddev) {
  double s[4] = {};
  if (StaGet(name, s) == 0) {
    minimum = s[0];
    maximum = s[1];
    mean = s[2];
    stddev = s[3];
    return 0;
  }
  // A cell layer without the grid's marker: its statistics from its cells
  // (Welford's running mean, Knuth, TAOCP vol. 2, 4.2.2).
  const int layer = CellLayerOpen(name, false);
  if (layer < 0) return -1;
  const bool integer = CellLyrEvalType(layer) == kCellInt;
  const int cols = PrivateWindowCols(layer), rows = PrivateWindowRows(layer);
  long long n = 0;
  double m = 0, m2 = 0, lo = 0, hi = 0;
  std::vector<std::uint32_t> row(static_cast<std::size_t>(std::max(cols, 0)));
  for (int r = 0; r < rows; ++r) {
    if (!GetWindowCells(layer, 0, r, cols, row.data())) break;
    for (int c = 0; c < cols; ++c) {
      double x = 0;
      const std::uint32_t w = row[static_cast<std::size_t>(c)];
      if (integer) {
        const auto v = static_cast<std::int32_t>(w);
        if (v == kMissingInt) continue;
        x = v;
      } else {
        const auto v = std::bit_cast<float>(w);
        if (v == kMissingFloat || !std::isfinite(v)) continue;
        x = v;
      }
      if (n == 0) lo = hi = x;
      lo = std::min(lo, x);
      hi = std::max(hi, x);
      ++n;
      const double d = x - m;
      m += d / static_cast<double>(n);
      m2 += d * (x - m);
    }
  }
  CellLayerClose(layer);
  minimum = lo;
  maximum = hi;
  mean = m;
  stddev = n > 0 ? std::sqrt(m2 / static_cast<double>(n)) : 0;
  return 0;
}

}  // namespace vm
