#include "vmgridio/window_rectangles.hpp"

#include <algorithm>
#include <cstring>
#include <vector>

#include "vmgridio/cell_layer.hpp"
#include "vmgridio/window_rows.hpp"

namespace vm {
namespace {

bool inside(int layer, int column, int row, int cols, int rows, int stride) {
  if (!CellLayerIsOpen(layer) || column < 0 || row < 0 || cols < 0 || rows < 0 || stride < cols) return false;
  return static_cast<std::int64_t>(column) + cols <= PrivateWindowCols(layer) &&
         static_cast<std::int64_t>(row) + rows <= PrivateWindowRows(layer);
}

std::uint8_t byte_of(std::uint32_t w) {
  const auto v = static_cast<std::int32_t>(w);
  return v >= 0 && v <= 254 ? static_cast<std::uint8_t>(v) : 255;
}

// The wanted rows are ascending and inside the rectangle.
bool wanted_valid(std::span<const std::int32_t> wanted, int rows) {
  std::int32_t previous = 0;
  for (const std::int32_t r : wanted) {
    if (r < previous || r >= rows) return false;
    previous = r;
  }
  return true;
}

// Calls read(i) for each distinct wanted rectangle row i (every row when no
// list is given), stopping at the first that fails.
template <typename F>
bool each_row(int rows, std::span<const std::int32_t> wanted, F&& read) {
  if (wanted.empty()) {
    for (int i = 0; i < rows; ++i)
      if (!read(i)) return false;
    return true;
  }
  std::int32_t previous = -1;
  for (const std::int32_t r : wanted) {
    if (r == previous) continue;
    if (!read(r)) return false;
    previous = r;
  }
  return true;
}

}  // namespace

int GetWindowRectangle(int layer, int column, int row, int cols, int rows, std::int32_t* out, int stride,
                       std::span<const std::int32_t> wanted) {
  if (!out || !inside(layer, column, row, cols, rows, stride) || !wanted_valid(wanted, rows)) return -1;
  return each_row(rows, wanted,
                  [&](int i) {
                    auto* dst = reinterpret_cast<std::uint32_t*>(out + static_cast<std::size_t>(i) *
                                                                           static_cast<std::size_t>(stride));
                    return GetWindowCells(layer, column, row + i, cols, dst);
                  })
             ? 1
             : -1;
}

int GetWindowRectangle8(int layer, int column, int row, int cols, int rows, std::uint8_t* out, int stride,
                        std::span<const std::int32_t> wanted) {
  if (!out || !inside(layer, column, row, cols, rows, stride) || CellLyrAccessDepth(layer) != 8 ||
      !wanted_valid(wanted, rows))
    return -1;
  std::vector<std::uint32_t> cells(static_cast<std::size_t>(cols));
  return each_row(rows, wanted,
                  [&](int i) {
                    if (!GetWindowCells(layer, column, row + i, cols, cells.data())) return false;
                    std::uint8_t* dst = out + static_cast<std::size_t>(i) * static_cast<std::size_t>(stride);
                    for (int c = 0; c < cols; ++c) dst[c] = byte_of(cells[static_cast<std::size_t>(c)]);
                    return true;
                  })
             ? 1
             : -1;
}

int GetWindowRectangleRuns(int layer, int column, int row, int cols, int rows, std::int32_t* counts,
                           std::int32_t* lengths, std::int32_t* values, int stride,
                           std::span<const std::int32_t> wanted) {
  if (!counts || !lengths || !values || !inside(layer, column, row, cols, rows, stride) || !wanted_valid(wanted, rows))
    return -1;
  std::vector<std::uint32_t> cells(static_cast<std::size_t>(cols));
  const bool read = each_row(rows, wanted, [&](int i) {
    if (!GetWindowCells(layer, column, row + i, cols, cells.data())) return false;
    const std::size_t at = static_cast<std::size_t>(i) * static_cast<std::size_t>(stride);
    int n = 0;
    for (int c = 0; c < cols;) {
      int e = c + 1;
      while (e < cols && cells[static_cast<std::size_t>(e)] == cells[static_cast<std::size_t>(c)]) ++e;
      lengths[at + static_cast<std::size_t>(n)] = e - c;
      values[at + static_cast<std::size_t>(n)] = static_cast<std::int32_t>(cells[static_cast<std::size_t>(c)]);
      ++n;
      c = e;
    }
    counts[i] = n;
    return true;
  });
  return read ? 1 : -1;
}

int GetWindowRectangleRuns8(int layer, int column, int row, int cols, int rows, std::int32_t* counts,
                            std::uint16_t* lengths, std::uint8_t* values, int stride,
                            std::span<const std::int32_t> wanted) {
  if (!counts || !lengths || !values || !inside(layer, column, row, cols, rows, stride) ||
      CellLyrAccessDepth(layer) != 8 || !wanted_valid(wanted, rows))
    return -1;
  std::vector<std::uint32_t> cells(static_cast<std::size_t>(cols));
  const bool read = each_row(rows, wanted, [&](int i) {
    if (!GetWindowCells(layer, column, row + i, cols, cells.data())) return false;
    const std::size_t at = static_cast<std::size_t>(i) * static_cast<std::size_t>(stride);
    int n = 0;
    for (int c = 0; c < cols;) {
      const std::uint8_t v = byte_of(cells[static_cast<std::size_t>(c)]);
      // A 16-bit length holds at most 65535 cells: longer runs are split.
      int e = c + 1;
      while (e < cols && e - c < 65535 && byte_of(cells[static_cast<std::size_t>(e)]) == v) ++e;
      lengths[at + static_cast<std::size_t>(n)] = static_cast<std::uint16_t>(e - c);
      values[at + static_cast<std::size_t>(n)] = v;
      ++n;
      c = e;
    }
    counts[i] = n;
    return true;
  });
  return read ? 1 : -1;
}

int GetWindowRowRuns(int layer, int row, std::int32_t* lengths, std::int32_t* values, int most) {
  const int cols = CellLayerIsOpen(layer) ? PrivateWindowCols(layer) : -1;
  if (cols < 0 || cols > most) return -1;
  std::int32_t count = 0;
  return GetWindowRectangleRuns(layer, 0, row, cols, 1, &count, lengths, values, cols) == 1 ? count : -1;
}

int GetWindowRowRuns8(int layer, int row, std::uint16_t* lengths, std::uint8_t* values, int most) {
  const int cols = CellLayerIsOpen(layer) ? PrivateWindowCols(layer) : -1;
  if (cols < 0 || cols > most) return -1;
  std::int32_t count = 0;
  return GetWindowRectangleRuns8(layer, 0, row, cols, 1, &count, lengths, values, cols) == 1 ? count : -1;
}

double CellLyrMeanRun(int layer) {
  if (!CellLayerIsOpen(layer) || CellLyrEvalType(layer) != kCellInt) return 0;
  double box[4] = {}, saved[4] = {};
  CellLyrBox(layer, box);
  PrivateWindowBox(layer, saved);
  if (!SetPrivateWindow(layer, box)) return 0;
  const int cols = PrivateWindowCols(layer), rows = PrivateWindowRows(layer);
  const int sample = std::min(rows, 64);
  std::vector<std::uint32_t> cells(static_cast<std::size_t>(std::max(cols, 0)));
  long long runs = 0, cells_seen = 0;
  for (int k = 0; k < sample && cols > 0; ++k) {
    const int r = static_cast<int>(static_cast<long long>(k) * rows / sample);
    if (!GetWindowCells(layer, 0, r, cols, cells.data())) break;
    ++runs;
    for (int c = 1; c < cols; ++c)
      if (cells[static_cast<std::size_t>(c)] != cells[static_cast<std::size_t>(c - 1)]) ++runs;
    cells_seen += cols;
  }
  SetPrivateWindow(layer, saved);
  return runs > 0 ? static_cast<double>(cells_seen) / static_cast<double>(runs) : 0;
}

}  // namespace vm
