#include "vmgridio/grid_describe.hpp"

#include <sys/stat.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <unordered_set>

#include "store.hpp"
#include "vmbase/atomic.hpp"
#include "vmbase/cliaids.hpp"
#include "vmbase/msg.hpp"
#include "vmbase/path.hpp"
#include "vmbase/safe_path.hpp"
#include "vmbase/text.hpp"
#include "vmgridio/cell_layer.hpp"
#include "vmgridio/nodata.hpp"

namespace vm {
namespace {

namespace fs = std::filesystem;

constexpr const char* kGridMarker = "hdr.adf";
constexpr const char* kStackFile = "stk.adf";

bool plain(const std::string& n) {
  return !n.empty() && n != "." && n != ".." && n.find('/') == std::string::npos && n.find('\0') == std::string::npos;
}

std::string dir_of(std::string_view name) { return base::resolve(std::string(base::trim_end(name))); }

struct Description {
  double cell[2] = {0, 0};
  int size[2] = {0, 0};  // rows, columns
  double box[4] = {0, 0, 0, 0};
  double zmin = 0, zmax = 0, mean = 0, stdv = 0;
  int type = 0, classes = 0, vat_bytes = 0;
};

bool describe(const std::string& dir, Description& d) {
  if (dir.empty() || !fs::is_regular_file(fs::path(dir) / kGridMarker)) return false;
  const int h = CellLayerOpen(dir, false);
  if (h < 0) return false;
  d.type = CellLyrEvalType(h);
  CellLyrCellSize(h, d.cell[0], d.cell[1]);
  CellLyrBox(h, d.box);
  const int cols = PrivateWindowCols(h), rows = PrivateWindowRows(h);
  d.size[0] = rows;
  d.size[1] = cols;
  // Welford's running mean and sum of squares (Knuth, TAOCP vol. 2, 4.2.2).
  std::int64_t n = 0;
  double mean = 0, m2 = 0, lo = 0, hi = 0;
  std::unordered_set<std::int32_t> values;
  for (int r = 0; r < rows; ++r) {
    for (int c = 0; c < cols; ++c) {
      double v = 0;
      if (d.type == kCellInt) {
        std::int32_t w = 0;
        GetWindowCell(h, c, r, &w);
        if (w == kMissingInt) continue;
        values.insert(w);
        v = w;
      } else {
        float f = 0;
        GetWindowCell(h, c, r, &f);
        if (f == kMissingFloat || !std::isfinite(f)) continue;
        v = f;
      }
      ++n;
      if (n == 1) lo = hi = v;
      lo = std::min(lo, v);
      hi = std::max(hi, v);
      const double delta = v - mean;
      mean += delta / static_cast<double>(n);
      m2 += delta * (v - mean);
    }
  }
  CellLayerClose(h);
  if (n > 0) {
    d.zmin = lo;
    d.zmax = hi;
    d.mean = mean;
    d.stdv = std::sqrt(std::max(0.0, m2 / static_cast<double>(n)));
  }
  if (d.type == kCellInt) {
    d.classes = static_cast<int>(values.size());
    d.vat_bytes = 8;
  }
  return true;
}

// Open stack tables.
std::map<int, int>& stack_tables() {
  static std::map<int, int> t;  // handle -> record length
  return t;
}

}  // namespace

bool GridWrite(std::string_view name, int type, int ncols, int nrows, double xmin, double ymin, double cx, double cy,
               const std::vector<double>& cells, const std::vector<bool>& missing, std::string& reason) {
  if (ncols < 1 || nrows < 1 || cells.size() != static_cast<std::size_t>(ncols) * static_cast<std::size_t>(nrows) ||
      missing.size() != cells.size()) {
    reason = "the cells do not fill " + std::to_string(ncols) + " columns and " + std::to_string(nrows) + " rows";
    return false;
  }
  const std::string dir(name);
  const int h = CellLayerCreate(dir, type, ncols, nrows, xmin, ymin, cx, cy);
  if (h < 0) {
    reason = "cannot create grid " + dir;
    return false;
  }
  for (int r = 0; r < nrows; ++r) {
    for (int c = 0; c < ncols; ++c) {
      const std::size_t i = static_cast<std::size_t>(r) * static_cast<std::size_t>(ncols) + static_cast<std::size_t>(c);
      if (missing[i]) continue;
      if (type == kCellInt) {
        const std::int32_t w = static_cast<std::int32_t>(cells[i]);
        PutWindowCell(h, c, r, &w);
      } else {
        const float f = static_cast<float>(cells[i]);
        PutWindowCell(h, c, r, &f);
      }
    }
  }
  if (!CellLayerClose(h) || !base::commit_file(fs::path(dir) / kGridMarker, "vok grid 1\n")) {
    reason = "cannot write grid " + dir;
    return false;
  }
  return true;
}

bool StackWrite(std::string_view name, const std::vector<std::string>& layers, std::string& reason) {
  const std::string dir(name);
  if (layers.empty()) {
    reason = "a stack needs layers";
    return false;
  }
  std::string text = "vok stack 1\n";
  for (const std::string& l : layers) {
    if (!plain(l)) {
      reason = "not a grid of the stack's directory: " + l;
      return false;
    }
    text += "layer " + l + "\n";
  }
  if (::mkdir(dir.c_str(), base::safe::new_folder_mode()) != 0 ||
      !base::commit_file(fs::path(dir) / kStackFile, text)) {
    reason = "cannot create stack " + dir;
    return false;
  }
  return true;
}

bool StackLayers(std::string_view name, std::vector<std::string>& layers) {
  layers.clear();
  const std::string dir = dir_of(name);
  std::ifstream in(fs::path(dir) / kStackFile);
  std::string line;
  if (!in || !std::getline(in, line) || line != "vok stack 1") return false;
  const fs::path parent = fs::path(dir).parent_path();
  while (std::getline(in, line)) {
    std::istringstream ls(line);
    std::string key, value, extra;
    if (!(ls >> key)) continue;
    if (key != "layer" || !(ls >> value) || (ls >> extra) || !plain(value)) return false;
    layers.push_back((parent / value).string());
    if (layers.size() > 10000) return false;
  }
  return !layers.empty();
}

void GRDDSD(CFStr name, double (&cell)[2], int (&size)[2], double (&box)[4], double& zmin, double& zmax, double& mean,
            double& stdv, int& type, int& classes, int& vat_bytes, int& st) {
  Description d;
  st = describe(dir_of(name.trimmed()), d) ? 0 : -1;
  std::copy(d.cell, d.cell + 2, cell);
  std::copy(d.size, d.size + 2, size);
  std::copy(d.box, d.box + 4, box);
  zmin = d.zmin;
  zmax = d.zmax;
  mean = d.mean;
  stdv = d.stdv;
  type = d.type;
  classes = d.classes;
  vat_bytes = d.vat_bytes;
}

void PRTGRD(CFStr name, const double (&cell)[2], const int (&size)[2], const double (&box)[4], const double& zmin,
            const double& zmax, const double& mean, const double& stdv, const int& type, const int& classes,
            const int& vat_bytes, int& st) {
  st = 0;
  auto line = [&](const char* tmpl) {
    if (st != 0) return;
    char buf[79];
    MESSUB(std::string_view(tmpl), FStr(buf, sizeof buf));
    int stop = 0;
    P23WRT(CFStr(buf, sizeof buf), LENCHR(CFStr(buf, sizeof buf)), stop);
    if (stop != 0) st = 1;
  };
  {
    char title[79];
    FStr t(title, sizeof title);
    t.assign("Description of Grid " + std::string(name.trimmed()));
    CHRJST(t, 0);
    int stop = 0;
    P23WRT(CFStr(title, sizeof title), LENCHR(CFStr(title, sizeof title)), stop);
    if (stop != 0) st = 1;
  }
  line("");
  MESDBL(cell[0], 6);
  MESINT(size[0]);
  line("Cell Size =%1,-20%          Number of Rows    = %2%");
  MESDBL(cell[1], 6);
  MESINT(size[1]);
  line("Cell Size Y =%1,-18%          Number of Columns = %2%");
  MESCHR(std::string_view(type == kCellInt ? "Integer" : "Floating Point"));
  MESINT(classes);
  line("Data Type: %1,-20%          Number of Classes = %2%");
  MESINT(vat_bytes);
  line("Attribute Data (bytes) =%1,-7%");
  line("");
  line("          BOUNDARY                                 STATISTICS");
  line("");
  MESDBL(box[0], 3);
  MESDBL(zmin, 3);
  line("Xmin =%1,-26%            Minimum Value = %2%");
  MESDBL(box[2], 3);
  MESDBL(zmax, 3);
  line("Xmax =%1,-26%            Maximum Value = %2%");
  MESDBL(box[1], 3);
  MESDBL(mean, 3);
  line("Ymin =%1,-26%            Mean          = %2%");
  MESDBL(box[3], 3);
  MESDBL(stdv, 3);
  line("Ymax =%1,-26%            Standard Deviation = %2%");
}

int StaGet(std::string_view name, double (&stats)[4]) {
  Description d;
  if (!describe(dir_of(name), d)) return -1;
  stats[0] = d.zmin;
  stats[1] = d.zmax;
  stats[2] = d.mean;
  stats[3] = d.stdv;
  return 0;
}

int StackExists(std::string_view path) {
  std::vector<std::string> layers;
  return StackLayers(path, layers) ? 1 : 0;
}

int StackBnd(std::string_view path, double (&box)[4]) {
  std::vector<std::string> layers;
  if (!StackLayers(path, layers)) return -1;
  bool first = true;
  for (const std::string& l : layers) {
    const int h = CellLayerOpen(l, false);
    if (h < 0) return -1;
    double b[4];
    CellLyrBox(h, b);
    CellLayerClose(h);
    if (first) {
      std::copy(b, b + 4, box);
      first = false;
    } else {
      box[0] = std::max(box[0], b[0]);
      box[1] = std::max(box[1], b[1]);
      box[2] = std::min(box[2], b[2]);
      box[3] = std::min(box[3], b[3]);
    }
  }
  return box[0] < box[2] && box[1] < box[3] ? 0 : -2;
}

int StackCellSize(std::string_view path, double (&cell)[2]) {
  std::vector<std::string> layers;
  if (!StackLayers(path, layers)) return -1;
  const int h = CellLayerOpen(layers.front(), false);
  if (h < 0) return -1;
  CellLyrCellSize(h, cell[0], cell[1]);
  CellLayerClose(h);
  return 0;
}

int StackDtypeDepth(std::string_view path, int& type, int& depth) {
  std::vector<std::string> layers;
  if (!StackLayers(path, layers)) return -1;
  type = kCellInt;
  for (const std::string& l : layers) {
    const int h = CellLayerOpen(l, false);
    if (h < 0) return -1;
    if (CellLyrEvalType(h) != kCellInt) type = kCellFloat;
    CellLayerClose(h);
  }
  depth = 32;
  return 0;
}

int StackNumLyr(std::string_view path) {
  std::vector<std::string> layers;
  return StackLayers(path, layers) ? static_cast<int>(layers.size()) : -1;
}

int StakOpen(std::string_view path, std::string_view table, int mode, int& handle) {
  handle = 0;
  std::vector<std::string> layers;
  if (mode != 1 || base::upper(base::trim_end(table)) != "INDEX" || !StackLayers(path, layers)) return -1;
  auto& t = stack_tables();
  int h = 1;
  while (t.count(h)) ++h;
  t[h] = 4 * static_cast<int>(layers.size());
  handle = h;
  return 0;
}

int MeroNbytes(int handle) {
  const auto& t = stack_tables();
  const auto it = t.find(handle);
  return it == t.end() ? -1 : it->second;
}

void StakClose(int handle) { stack_tables().erase(handle); }

}  // namespace vm
