/*
 * Marks drawn boxes in the occupancy grid of the overposting class they belong to. OVPBLK brings a
 * box to page coordinates, uses BOXCMP to pick a class from the shared table ovpcmn, and passes
 * the outline to OVPGRDMARK, which marks the grid found under the class's trimmed name. OVPINI
 * resets that table, while the page transformation is kept apart from it and survives the reset.
 */
#include "vplib/symbols/overposting.hpp"

#include <algorithm>
#include <string>
#include <string_view>

#include "vmbase/text.hpp"
#include "vmfeat/geometry.hpp"
#include "vplib/symbols/occupancy_grid.hpp"

namespace vp {

namespace {

// Null means that page coordinates equal the input coordinates.
OvpPageFn* page_transform = nullptr;

void to_page(double x, double y, double& px, double& py) {
  if (page_transform != nullptr) {
    page_transform(x, y, px, py);
  } else {
    px = x;
    py = y;
  }
}

std::string class_name(const OverpostClass& cls) {
  return vm::base::trim_end(std::string_view(cls.name.data(), cls.name.size()));
}

}  // namespace

Ovpcmn ovpcmn = [] {
  Ovpcmn c;
  c.classes[0].name.fill(' ');
  c.classes[0].box = {9.99e9f, 9.99e9f, -9.99e9f, -9.99e9f};
  return c;
}();

void OVPINI() {
  Ovpcmn& o = ovpcmn;
  o.count = 0;
  o.cell_size = 0.0f;
  o.search = {0.0f, 0.0f};
  o.text_shift = 1;
  o.text_refuse = 0;
  o.marker_shift = 0;
  o.marker_refuse = 0;
  for (OverpostClass& c : o.classes) {
    c.name.fill(' ');
    // The minimum lies above the maximum, so the box of an unused class is empty.
    c.box = {9.99e9f, 9.99e9f, -9.99e9f, -9.99e9f};
    c.active = 0;
  }
}

void set_ovp_page_transform(OvpPageFn* fn) { page_transform = fn; }

void OVPGRDMARK(const OverpostClass& cls, int n, std::span<const float> xs, std::span<const float> ys, int& status) {
  const std::string name = class_name(cls);
  ovpgrid_mark(name, n, xs, ys, status, static_cast<int>(name.size()));
}

void OVPBLK(const int& n, const double* x, const double* y) {
  const Ovpcmn& o = ovpcmn;
  if (o.count == 0 || n <= 0) return;
  // xs and ys below have room for five points: four corners and the closing point that
  // ovpgrid_mark insists on.
  const int count = std::min(n, 5);
  double box[4];
  vm::BOXFND(x, y, count, box);
  double page[4];
  to_page(box[0], box[1], page[0], page[1]);
  to_page(box[2], box[3], page[2], page[3]);
  // A transformation may turn the axes; keep the box ordered.
  if (page[0] > page[2]) std::swap(page[0], page[2]);
  if (page[1] > page[3]) std::swap(page[1], page[3]);

  const OverpostClass* taken = nullptr;
  const int classes = std::min(o.count, static_cast<int>(o.classes.size()));
  for (int i = 0; i < classes && taken == nullptr; ++i) {
    const OverpostClass& c = o.classes[static_cast<std::size_t>(i)];
    const double cbox[4] = {c.box[0], c.box[1], c.box[2], c.box[3]};
    int rel = 2;
    vm::BOXCMP(cbox, page, rel);
    // The first class with a result other than 2 ends the search, even if it turns out to be
    // inactive.
    if (rel != 2) taken = &c;
  }
  // A blank name has to stop here, since an empty key would match the first grid in the list.
  if (taken == nullptr || class_name(*taken).empty() || taken->active == 0) return;

  float xs[5], ys[5];
  for (int i = 0; i < count; ++i) {
    double px = 0, py = 0;
    to_page(x[i], y[i], px, py);
    xs[i] = static_cast<float>(px);
    ys[i] = static_cast<float>(py);
  }
  int status = 0;
  OVPGRDMARK(*taken, count, std::span<const float>(xs, static_cast<std::size_t>(count)),
             std::span<const float>(ys, static_cast<std::size_t>(count)), status);
}

}  // namespace vp
