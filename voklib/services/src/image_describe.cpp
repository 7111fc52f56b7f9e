#include "voklib/image_describe.hpp"

#include <algorithm>
#include <cmath>
#include <vector>

#include "vmbase/cliaids.hpp"
#include "vmbase/msg.hpp"
#include "vmbase/text.hpp"
#include "vmgridio/grid_describe.hpp"
#include "voklib/image_access.hpp"
#include "voklib/imginf.hpp"

namespace vok {
namespace {

constexpr int kGridType = 10;

void inform(const std::string& text) { vm::INFORM(std::string_view(text)); }

// The grid of a GRID image: a stack stands for its first layer.
bool grid_values(const std::string& found, ImageDescription& d) {
  std::string grid = found;
  double cell[2] = {0, 0}, box[4] = {0, 0, 0, 0};
  const bool stack = vm::StackExists(found) != 0;
  if (stack) {
    std::vector<std::string> layers;
    if (vm::StackCellSize(found, cell) != 0) {
      inform("Unable to read Stack cellsize");
      return false;
    }
    if (vm::StackBnd(found, box) != 0) {
      inform("Unable to read Stack box");
      return false;
    }
    if (!vm::StackLayers(found, layers)) return false;
    grid = layers.front();
    d.bands = static_cast<int>(layers.size());
  } else {
    int size[2], type = 0, classes = 0, vat = 0, st = 0;
    double z[4];
    vm::GRDDSD(vm::CFStr(found), cell, size, box, z[0], z[1], z[2], z[3], type, classes, vat, st);
    if (st != 0) {
      inform("Unable to read Grid header");
      return false;
    }
    d.bands = 1;
  }
  std::copy(cell, cell + 2, d.cell);
  std::copy(box, box + 4, d.box);
  d.rotated = 2;
  d.size[0] = static_cast<int>((box[2] - box[0]) / cell[0] + 0.5);
  d.size[1] = static_cast<int>((box[3] - box[1]) / cell[1] + 0.5);
  d.depth = 32;
  double stats[4];
  if (vm::StaGet(grid, stats) == 0)
    for (int i = 0; i < 4; ++i) d.stats[i] = static_cast<float>(stats[i]);
  d.compressed = 2;
  d.colormap = 2;
  return true;
}

const char* flag_text(int v) { return v == 1 ? "TRUE" : v == 2 ? "FALSE" : "UNKNOWN"; }

const char* class_text(int c) {
  switch (c) {
    case 1: return "MONOCHROME";
    case 2: return "GRAYSCALE";
    case 3: return "PSEUDOCOLOR";
    case 4: return "MULTIBAND";
    case 5: return "TRUECOLOR";
    default: return "UNKNOWN";
  }
}

}  // namespace

void IMGIDN(int& type, vm::CFStr name, vm::FStr found, int& status) {
  status = 0;
  type = -1;
  found.blank();
  IMAGE_IDENTIFY_F(name, vm::LENCHR(name), found, type, status);
}

int img_query(const char* name, ImageDescription& d) {
  d = ImageDescription{};
  std::string found;
  int type = -1;
  if (img_identify(name, found, type) < 0) {
    inform(std::string("Unable to identify image ") + (name ? name : ""));
    return -1;
  }
  if (img_type_name(d.type_name, type) != 1) d.type_name.clear();
  // Only the grid types know their transform so far.
  if (type != kGridType || !grid_values(found, d)) {
    if (type != kGridType) inform("Unable to get image to map transformation");
    return -1;
  }
  if (d.bands >= 2) d.image_class = 4;
  else if (d.colormap == 1) d.image_class = 3;
  else if (d.colormap == 2) d.image_class = d.depth == 1 ? 1 : (type == 100 ? 5 : 2);
  return 1;
}

void IMGQRY(vm::CFStr name, ImageDescription& d, int& status) {
  status = img_query(std::string(name.trimmed()).c_str(), d) == 1 ? 0 : -1;
}

void PRTIMG(vm::CFStr name, const ImageDescription& d, int& status) {
  status = 0;
  auto write = [&](vm::CFStr text) {
    if (status != 0) return;
    int stop = 0;
    vm::P23WRT(text, vm::LENCHR(text), stop);
    if (stop != 0) status = 1;
  };
  auto line = [&](const char* tmpl) {
    // Some of the report's fields are written "%2, -20%": the blank after
    // the comma is no part of the width.
    std::string t(tmpl);
    for (std::size_t p = t.find(", -"); p != std::string::npos; p = t.find(", -", p)) t.erase(p + 1, 1);
    char buf[79];
    vm::MESSUB(std::string_view(t), vm::FStr(buf, sizeof buf));
    write(vm::CFStr(buf, sizeof buf));
  };
  char title[79];
  vm::FStr t(title, sizeof title);
  t.assign(std::string("Description of Image ") + std::string(name.trimmed()).substr(0, 79));
  vm::CHRJST(t, 0);
  write(vm::CFStr(title, sizeof title));
  line("");
  vm::MESCHR(d.type_name);
  vm::MESINT(d.depth);
  line("Image Format :%1,-18%            Image Depth =  %2, -20%");
  vm::MESCHR(std::string_view(class_text(d.image_class)));
  vm::MESINT(d.bands);
  line("Image Type :%1,-20%            Image Bands =  %2, -20%");
  vm::MESCHR(std::string_view(flag_text(d.colormap)));
  vm::MESINT(d.size[0]);
  line("Image Colormap :%1, -16%            Number of Columns =  %2, -14%");
  vm::MESCHR(std::string_view(flag_text(d.compressed)));
  vm::MESINT(d.size[1]);
  line("Image Compressed :%1,-14%            Number of Rows =  %2,-17%");
  vm::MESCHR(std::string_view(flag_text(d.rotated)));
  vm::MESDBL(d.cell[0], 3);
  line("Image Rotated :%1,-17%            Pixel Size DX = %2,-19%");
  vm::MESCHR(" ");
  vm::MESDBL(d.cell[1], 3);
  line("%1,-44%Pixel Size DY = %2, -19%");
  line("");
  const bool stats = std::any_of(d.stats, d.stats + 4, [](float s) { return std::fabs(s + 9999.0f) >= 1.0f; });
  const int order[4] = {0, 1, 2, 3};  // xmin, ymin, xmax, ymax
  if (stats) {
    line(d.bands >= 2 ? "          BOUNDARY                                 STATISTICS (1st band)"
                      : "          BOUNDARY                                 STATISTICS");
    line("");
    static const char* const kRows[4] = {
        "Xmin =%1,-26%            Minimum Value = %2,-19%", "Ymin =%1,-26%            Maximum Value = %2,-19%",
        "Xmax =%1,-26%            Mean          = %2,-19%", "Ymax =%1,-26%            Standard Deviation = %2,-14%"};
    for (int i : order) {
      vm::MESDBL(d.box[i], 3);
      vm::MESRL(d.stats[i], 3);
      line(kRows[i]);
    }
  } else {
    line("          BOUNDARY                                 STATISTICS");
    line("");
    static const char* const kRows[4] = {"Xmin =%1,-26%         No statistic information available", "Ymin =%1,-26%",
                                         "Xmax =%1,-26%", "Ymax =%1,-26%"};
    for (int i : order) {
      vm::MESDBL(d.box[i], 3);
      line(kRows[i]);
    }
  }
}

}  // namespace vok
