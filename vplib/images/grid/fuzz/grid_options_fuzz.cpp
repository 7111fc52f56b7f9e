// Remap and colour option texts of grid display with rows of any cells: the
// input's first line is the remap option, its second the colour text, its
// third MEMORYTABLE ranges (low high value triples), and the rest the cells
// (4-byte words) of a grid held in memory, which is opened under
// "__grdmem__" and read row by row; the same cells pass through every row
// transform and the fold.
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <sstream>
#include <string>
#include <vector>

#include "vmbase/msg.hpp"
#include "vplib/grid_images.hpp"
#include "vplib/grid_readers.hpp"
#include "vplib/images.hpp"

namespace {

std::string take_line(const std::string& in, std::size_t& at) {
  const std::size_t end = in.find('\n', at);
  std::string line = in.substr(at, end == std::string::npos ? std::string::npos : end - at);
  at = end == std::string::npos ? in.size() : end + 1;
  return line;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static vm::base::testing::MessageCapture quiet;
  quiet.clear();
  const std::string in(reinterpret_cast<const char*>(data), size);
  std::size_t at = 0;
  const std::string remap = take_line(in, at);
  std::string colours = take_line(in, at);
  const std::string ranges = take_line(in, at);
  // Colour files are named only inside no real place: a missing file.
  if (!(colours.rfind("GRAY", 0) == 0 || colours.rfind("gray", 0) == 0 || colours.rfind("NOMINAL", 0) == 0 ||
        colours.rfind("nominal", 0) == 0 || colours.rfind("MONO", 0) == 0 || colours.empty()))
    colours = "/nonexistent-grid-colours/" + std::to_string(colours.size());

  char word[128] = {}, text[128] = {};
  const int wrap = vp::grid_parse_remap(remap.c_str(), word);
  const int kind = vp::grid_remap_kind(word);
  vp::grid_remap_text(word, wrap, text);
  vok::ColourTable maps;
  int first = 0, last = 0, cls = 0;
  vp::grid_colour_map_by_name(colours.c_str(), maps, first, last, cls);

  std::istringstream rs(ranges);
  double lo = 0, hi = 0;
  int value = 0, index = 0;
  vp::grid_memory_remap_create(8);
  while (index < 12 && rs >> lo >> hi >> value) vp::grid_memory_remap_add(index++ % 9, lo, hi, value);

  const std::size_t words = (in.size() - at) / 4;
  const int cols = words == 0 ? 1 : static_cast<int>(std::min<std::size_t>(words, 16));
  const int rows = words == 0 ? 1 : static_cast<int>(std::min<std::size_t>((words + cols - 1) / cols, 16));
  std::vector<std::int32_t> cells(static_cast<std::size_t>(cols * rows), 0);
  if (words > 0) std::memcpy(cells.data(), in.data() + at, std::min(cells.size(), words) * 4);

  // Every transform and the fold over the cells.
  vp::ImageContext ctx;
  ctx.grid_block = std::make_unique<vp::GridBlock>();
  vp::GridBlock& b = *ctx.grid_block;
  b.remap_kind = kind;
  b.wrap = wrap;
  b.linear_min = cells.empty() ? 0 : cells[0] % 1000;
  b.linear_max = b.linear_min + (cells.size() > 1 ? std::abs(cells[1] % 1000) : 0);
  b.linear_factor = b.linear_max > b.linear_min ? 255.0 / (b.linear_max - b.linear_min) : 1.0;
  ctx.cmap.first = first;
  ctx.cmap.last = last;
  const int n = static_cast<int>(cells.size());
  using IntRow = void (*)(const vp::GridBlock&, std::int32_t*, int);
  for (IntRow f :
       {vp::grid_float_to_int_row, vp::grid_linear_int_row, vp::grid_linear_float_row, vp::grid_table_int_row,
        vp::grid_table_float_row, vp::grid_binary_int_row, vp::grid_binary_float_row, vp::grid_clear_nodata_row}) {
    std::vector<std::int32_t> row = cells;
    f(b, row.data(), n);
    vp::grid_fold_row(ctx, row.data(), n);
  }
  std::vector<std::uint8_t> bytes(cells.size());
  for (std::size_t i = 0; i < cells.size(); ++i) bytes[i] = static_cast<std::uint8_t>(cells[i]);
  vp::grid_linear_byte_row(b, bytes.data(), n);
  vp::grid_table_byte_row(b, bytes.data(), n);
  vp::grid_fold_byte_row(ctx, bytes.data(), n);
  std::vector<std::int32_t> h = cells, s = cells, v = cells;
  vp::grid_hsv_rows(h.data(), s.data(), v.data(), n);

  // The same cells as the grid held in memory.
  std::array<unsigned char, 256> header{};
  const std::int32_t type = words > 0 && (in[at] & 1) ? 2 : 1;
  std::memcpy(header.data() + 16, &type, 4);
  std::vector<const std::int32_t*> pointers;
  for (int r = 0; r < rows; ++r) pointers.push_back(cells.data() + static_cast<std::size_t>(r) * cols);
  vp::grid_memory_define(rows, cols, header);
  vp::grid_memory_rows(0, rows - 1, pointers);
  vp::ImageContext mem;
  std::string shade = "_SHADESET_";
  if (vp::grid_open_image(mem, "__grdmem__", 1, 1, remap.c_str(), shade) == 1) {
    vp::grid_set_window(mem, 0, 0, cols, rows);
    for (int r = 0; r < rows; ++r) mem.read_row(mem, r);
    vp::grid_close(mem);
  }
  vp::grid_memory_forget();
  return 0;
}
