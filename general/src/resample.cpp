// Grid resampling ("rsm"): the value of prepared cell layers at map points.
#include "general/resample.hpp"

#include <algorithm>
#include <cmath>
#include <new>
#include <vector>

#include "vmbase/msg.hpp"
#include "vmgridio/cell_layer.hpp"
#include "vmgridio/nodata.hpp"

namespace vok {

namespace {

// The 11 × 11 search window in order of increasing distance (column, row;
// rows count downward).
constexpr int kSearch[121][2] = {
    {0, 0},   {0, -1},  {-1, 0},  {0, 1},   {1, 0},   {-1, -1}, {1, -1},  {-1, 1},  {1, 1},   {0, -2}, {-2, 0},
    {0, 2},   {2, 0},   {1, -2},  {-2, 1},  {-1, -2}, {-1, 2},  {1, 2},   {2, -1},  {-2, -1}, {2, 1},  {-2, 2},
    {-2, -2}, {2, -2},  {2, 2},   {-3, 0},  {0, 3},   {0, -3},  {3, 0},   {-1, 3},  {-1, -3}, {-3, 1}, {-3, -1},
    {1, -3},  {3, -1},  {1, 3},   {3, 1},   {-2, -3}, {2, -3},  {2, 3},   {3, -2},  {-3, -2}, {-3, 2}, {-2, 3},
    {3, 2},   {-4, 0},  {0, 4},   {0, -4},  {4, 0},   {-4, 1},  {1, -4},  {-1, -4}, {-4, -1}, {1, 4},  {4, -1},
    {-1, 4},  {4, 1},   {3, 3},   {3, -3},  {-3, 3},  {-3, -3}, {-4, -2}, {2, 4},   {-2, -4}, {4, -2}, {-4, 2},
    {2, -4},  {-2, 4},  {4, 2},   {-5, 0},  {0, -5},  {-4, 3},  {3, 4},   {4, -3},  {3, -4},  {-3, 4}, {-3, -4},
    {0, 5},   {-4, -3}, {4, 3},   {5, 0},   {-5, 1},  {-5, -1}, {-1, -5}, {1, 5},   {1, -5},  {5, -1}, {-1, 5},
    {5, 1},   {-5, 2},  {-2, -5}, {-2, 5},  {5, -2},  {-5, -2}, {2, 5},   {2, -5},  {5, 2},   {4, -4}, {-4, 4},
    {4, 4},   {-4, -4}, {-5, 3},  {5, -3},  {-5, -3}, {-3, -5}, {3, 5},   {3, -5},  {-3, 5},  {5, 3},  {4, -5},
    {-5, 4},  {-4, -5}, {-4, 5},  {-5, -4}, {4, 5},   {5, -4},  {5, 4},   {-5, 5},  {-5, -5}, {5, -5}, {5, 5}};

constexpr int kMaxTries = 121;

struct Entry {
  int layer = 0;
  int valueType = vm::kCellFloat;
  int tries = 1;
  double cellx = 0, celly = 0;
  double box[4] = {0, 0, 0, 0};
  int cols = 0, rows = 0;
  CellValue missing{};
};

struct Rsm {
  std::vector<Entry> entries;  // allocated entries
  int count = 0;               // prepared layers
  int current = 0;             // the layer being evaluated
  void (*cell)(double, double, CellValue*) = nullptr;
};
Rsm rsm;

bool is_missing(const Entry& e, CellValue v) {
  return e.valueType == vm::kCellInt ? v.i == e.missing.i : v.f == e.missing.f;
}

CellValue read_cell(const Entry& e, int c, int r) {
  CellValue v{};
  vm::GetWindowCell(e.layer, c, r, &v);
  return v;
}

double as_double(const Entry& e, CellValue v) { return e.valueType == vm::kCellInt ? v.i : v.f; }

CellValue from_double(const Entry& e, double v) {
  CellValue out{};
  if (e.valueType == vm::kCellInt) {
    out.i = static_cast<std::int32_t>(std::floor(v + 0.5));
  } else {
    out.f = static_cast<float>(v);
  }
  return out;
}

bool inside(const Entry& e, int c, int r) { return c >= 0 && r >= 0 && c < e.cols && r < e.rows; }

void choose(int method) {
  switch (method) {
    case kResampleNearest:
    case kResampleNearestFound: rsm.cell = InterpNearest; break;
    case kResampleBilinear: rsm.cell = InterpBilinear; break;
    case kResampleCubic: rsm.cell = InterpCubic; break;
    default: break;
  }
}

void prepare(Entry& e, int layer, int valueType, int tries, double cellx, double celly, const double (&box)[4]) {
  e.layer = layer;
  e.valueType = valueType == vm::kCellInt ? vm::kCellInt : vm::kCellFloat;
  e.tries = std::clamp(tries, 1, kMaxTries);
  e.cellx = cellx;
  e.celly = celly;
  std::copy(box, box + 4, e.box);
  e.cols = vm::PrivateWindowCols(layer);
  e.rows = vm::PrivateWindowRows(layer);
  if (e.valueType == vm::kCellInt) {
    e.missing.i = vm::kMissingInt;
  } else {
    e.missing.f = vm::GetMissingFloat();
  }
}

int squared_window(int w) {
  const long long t = static_cast<long long>(w) * w;
  return static_cast<int>(std::min<long long>(t, kMaxTries));
}

// Cell-centre coordinates of a point: the cell (c0, r0) up-left of it and
// the fractions towards the next.
void centre_coordinates(const Entry& e, double x, double y, int& c0, int& r0, double& fu, double& fv) {
  const double u = (x - e.box[0]) / e.cellx - 0.5, v = (e.box[3] - y) / e.celly - 0.5;
  const double fc = std::floor(u), fr = std::floor(v);
  const double limit = 1e9;
  c0 = static_cast<int>(std::clamp(fc, -limit, limit));
  r0 = static_cast<int>(std::clamp(fr, -limit, limit));
  fu = u - fc;
  fv = v - fr;
}

// The weighted mean of the cells of columns c0 + k0 .. and rows r0 + k0 ..
// with the given weights, missing cells left out; a missing nearest cell
// gives missing.
void weighted(const Entry& e, int c0, int r0, int k0, const double* wc, const double* wr, int n, int nc, int nr,
              CellValue* out) {
  double sum = 0, total = 0;
  for (int j = 0; j < n; ++j) {
    for (int i = 0; i < n; ++i) {
      const int c = c0 + k0 + i, r = r0 + k0 + j;
      if (!inside(e, c, r)) continue;
      const CellValue v = read_cell(e, c, r);
      if (is_missing(e, v)) {
        if (c == nc && r == nr) {
          *out = e.missing;
          return;
        }
        continue;
      }
      const double w = wc[i] * wr[j];
      sum += w * as_double(e, v);
      total += w;
    }
  }
  *out = total != 0 ? from_double(e, sum / total) : e.missing;
}

bool centre_check(const Entry& e, int c0, int r0, double fu, double fv, int& nc, int& nr) {
  nc = fu >= 0.5 ? c0 + 1 : c0;
  nr = fv >= 0.5 ? r0 + 1 : r0;
  return inside(e, nc, nr) && c0 >= -1 && r0 >= -1 && c0 < e.cols && r0 < e.rows;
}

}  // namespace

int InterpAlloc(int count) {
  if (count < static_cast<int>(rsm.entries.size())) return 0;
  try {
    rsm.entries.clear();
    rsm.entries.shrink_to_fit();
    rsm.entries.resize(static_cast<std::size_t>(std::max(count, 1)));
  } catch (const std::bad_alloc&) {
    rsm.count = 0;
    return -1;
  }
  return 0;
}

int InterpSet(int layer, int valueType, int method, int window, double cellx, double celly, const double (&box)[4]) {
  if (method < 1 || method > 4) vm::fatalC("Unknown interpolation method");
  if (InterpAlloc(1) != 0) return -1;
  Entry& e = rsm.entries[0];
  prepare(e, layer, valueType, squared_window(window), cellx, celly, box);
  if (method == kResampleNearest) e.tries = 1;
  rsm.count = 1;
  choose(method);
  return 0;
}

int InterpSetAll(const int* layers, int count, int method, double cellsize) {
  if (method < 1 || method > 4) vm::fatalC("Unknown interpolation method (InterpSetAll)");
  if (layers == nullptr || count < 1) return -1;
  if (InterpAlloc(count) != 0) return -1;
  for (int k = 0; k < count; ++k) {
    Entry& e = rsm.entries[static_cast<std::size_t>(k)];
    double cx = 0, cy = 0;
    vm::CellLyrCellSize(layers[k], cx, cy);
    const double ratio = cx > 0 ? cellsize / cx : 1;
    const int window = static_cast<int>(std::clamp(std::trunc(ratio + 0.5), 0.0, 1000.0));
    double box[4];
    vm::PrivateWindowBox(layers[k], box);
    prepare(e, layers[k], vm::CellLyrEvalType(layers[k]), squared_window(window), cx, cy, box);
    if (method == kResampleNearest) e.tries = 1;
  }
  rsm.count = count;
  choose(method);
  return 0;
}

int InterpTries(int k) { return k >= 0 && k < rsm.count ? rsm.entries[static_cast<std::size_t>(k)].tries : 0; }

void InterpNearest(double x, double y, CellValue* out) {
  const Entry& e = rsm.entries[static_cast<std::size_t>(rsm.current)];
  const double fc = std::floor((x - e.box[0]) / e.cellx), fr = std::floor((e.box[3] - y) / e.celly);
  *out = e.missing;
  if (!(std::fabs(fc) < 1e9 && std::fabs(fr) < 1e9)) return;
  const int c = static_cast<int>(fc), r = static_cast<int>(fr);
  for (int n = 0; n < e.tries; ++n) {
    const int cc = c + kSearch[n][0], rr = r + kSearch[n][1];
    if (!inside(e, cc, rr)) continue;
    *out = read_cell(e, cc, rr);
    if (!is_missing(e, *out)) return;
  }
}

void InterpBilinear(double x, double y, CellValue* out) {
  const Entry& e = rsm.entries[static_cast<std::size_t>(rsm.current)];
  int c0 = 0, r0 = 0, nc = 0, nr = 0;
  double fu = 0, fv = 0;
  centre_coordinates(e, x, y, c0, r0, fu, fv);
  *out = e.missing;
  if (!centre_check(e, c0, r0, fu, fv, nc, nr)) return;
  const double wc[2] = {1 - fu, fu}, wr[2] = {1 - fv, fv};
  weighted(e, c0, r0, 0, wc, wr, 2, nc, nr, out);
}

void InterpCubic(double x, double y, CellValue* out) {
  const Entry& e = rsm.entries[static_cast<std::size_t>(rsm.current)];
  int c0 = 0, r0 = 0, nc = 0, nr = 0;
  double fu = 0, fv = 0;
  centre_coordinates(e, x, y, c0, r0, fu, fv);
  *out = e.missing;
  if (!centre_check(e, c0, r0, fu, fv, nc, nr)) return;
  // Cubic convolution with the parameter -1.
  auto weights = [](double t, double(&w)[4]) {
    const double t2 = t * t, t3 = t2 * t;
    w[0] = -t3 + 2 * t2 - t;
    w[1] = t3 - 2 * t2 + 1;
    w[2] = -t3 + t2 + t;
    w[3] = t3 - t2;
  };
  double wc[4], wr[4];
  weights(fu, wc);
  weights(fv, wr);
  weighted(e, c0, r0, -1, wc, wr, 4, nc, nr, out);
}

void InterpPoint(double x, double y, CellValue* out) {
  if (rsm.cell == nullptr || out == nullptr) return;
  for (int k = 0; k < rsm.count; ++k) {
    rsm.current = k;
    rsm.cell(x, y, &out[k]);
  }
  rsm.current = 0;
}

namespace {

// The block's cells from the first layer; with a box, points right of it or
// below it get the missing value without evaluation.
void fill_block(int ncols, int nrows, double cell, double x0, double y0, const double* box, ResampleMask mask,
                CellValue* const* rows) {
  if (rsm.cell == nullptr || rows == nullptr || rsm.count < 1) return;
  rsm.current = 0;
  const CellValue missing = rsm.entries[0].missing;
  for (int i = 0; i < nrows; ++i) {
    const double y = y0 - i * cell;
    for (int j = 0; j < ncols; ++j) {
      const double x = x0 + j * cell;
      const bool outside = box != nullptr && (x > box[2] || y < box[1]);
      if (outside || (mask != nullptr && mask(x, y) != 0)) {
        rows[i][j] = missing;
      } else {
        rsm.cell(x, y, &rows[i][j]);
      }
    }
  }
}

}  // namespace

void InterpBlock(int ncols, int nrows, double cell, double x0, double y0, ResampleMask mask, CellValue* const* rows) {
  fill_block(ncols, nrows, cell, x0, y0, nullptr, mask, rows);
}

void InterpBlockBox(int ncols, int nrows, double cell, double x0, double y0, const double (&box)[4], ResampleMask mask,
                    CellValue* const* rows) {
  fill_block(ncols, nrows, cell, x0, y0, box, mask, rows);
}

}  // namespace vok
