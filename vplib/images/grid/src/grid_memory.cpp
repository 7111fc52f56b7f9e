// The grid a host holds in memory, shown under the reserved name
// "__grdmem__": its size and header, the rows handed over (read in place,
// never copied or freed here) and the window its rows are read through.
#include <algorithm>
#include <cstring>
#include <vector>

#include "vplib/grid_images.hpp"
#include "vplib/images.hpp"

namespace vp {
namespace {

struct MemoryGrid {
  int defined = 0;
  int rows = 0, columns = 0;
  std::array<unsigned char, 256> header{};
  int first_row = 0, last_row = -1;
  std::vector<const std::int32_t*> row_pointers;
  int first_col = 0, end_col = 0, win_first_row = 0, end_row = 0;
};
MemoryGrid grid_memory;  // one grid at a time

}  // namespace

int grid_memory_define(int rows, int columns, std::span<const unsigned char, 256> header) {
  grid_memory = MemoryGrid{};
  grid_memory.rows = std::max(rows, 0);
  grid_memory.columns = std::max(columns, 0);
  std::copy(header.begin(), header.end(), grid_memory.header.begin());
  grid_memory.end_col = grid_memory.columns;
  grid_memory.end_row = grid_memory.rows;
  grid_memory.defined = 1;
  return 1;
}

int grid_memory_rows(int first_row, int last_row, std::span<const std::int32_t* const> rows) {
  if (!grid_memory.defined) return -1;
  // Only as many rows as pointers were handed over.
  const long wanted = static_cast<long>(last_row) - first_row + 1;
  if (wanted < 0 || static_cast<std::size_t>(wanted) > rows.size()) return -1;
  grid_memory.first_row = first_row;
  grid_memory.last_row = last_row;
  grid_memory.row_pointers.assign(rows.begin(), rows.begin() + wanted);
  return 1;
}

int grid_memory_is_name(const char* name) { return name && std::strncmp(name, "__grdmem__", 10) == 0 ? 1 : 0; }

int grid_memory_open(GridBlock& block, int& rows, int& columns) {
  if (!grid_memory.defined) return -1;
  block.header = grid_memory.header;
  rows = grid_memory.rows;
  columns = grid_memory.columns;
  return 1;
}

int grid_memory_window(int first_col, int first_row, int columns, int rows) {
  MemoryGrid& g = grid_memory;
  if (!g.defined) return -1;
  if (first_col < 0 || first_col >= g.columns || first_row < 0 || first_row >= g.rows) return -1;
  if (columns < 0 || rows < 0) return -1;
  if (static_cast<long>(first_col) + columns > g.columns || static_cast<long>(first_row) + rows > g.rows) return -1;
  g.first_col = first_col;
  g.end_col = first_col + columns;
  g.win_first_row = first_row;
  g.end_row = first_row + rows;
  return 1;
}

int grid_memory_read_row(int row, std::int32_t* out) {
  const MemoryGrid& g = grid_memory;
  if (!g.defined || row < g.first_row || row > g.last_row || g.row_pointers.empty()) return -1;
  const std::int32_t* source = g.row_pointers[static_cast<std::size_t>(row - g.first_row)];
  if (!source && g.end_col > g.first_col) return -1;
  if (g.end_col > g.first_col) std::copy(source + g.first_col, source + g.end_col, out);
  return 1;
}

void grid_memory_forget() { grid_memory.defined = 0; }

}  // namespace vp
