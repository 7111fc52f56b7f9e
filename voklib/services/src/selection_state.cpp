#include "voklib/selection_state.hpp"

#include <cmath>

namespace vok {

SelCommon selcmn;

void SELINI() {
  selcmn.temp_name.fill(' ');
  selcmn.cover.fill(' ');
  selcmn.largest = 0;
  selcmn.selected = 0;
  selcmn.cls = 0;
  selcmn.lookup_context = 0;
  selcmn.set_context = 0;
  selcmn.flag5 = 1;
  selcmn.value7 = 1;
  selcmn.value8 = 0;
  selcmn.saved_count = 0;
  selcmn.saved_index = 0;
  selcmn.temp_channel = 0;
}

namespace {
int (*selbit_hook)() = nullptr;
}

void set_selbit_hook(int (*hook)()) { selbit_hook = hook; }

void SELBIT(int& bitmap) { bitmap = selbit_hook ? selbit_hook() : 0; }

namespace {

int outcode(double x, double y, const double (&b)[4]) {
  int c = 0;
  if (x < b[0]) c |= 1;
  else if (x > b[2]) c |= 2;
  if (y < b[1]) c |= 4;
  else if (y > b[3]) c |= 8;
  return c;
}

}  // namespace

void SELSEG(const double (&p1)[2], const double (&p2)[2], const double (&box)[4], int& result) {
  double ax = p1[0], ay = p1[1], bx = p2[0], by = p2[1];
  // Each halving keeps the half that may still cross; 64 halvings take any
  // segment below the resolution of its coordinates.
  for (int i = 0; i < 64; ++i) {
    const int ca = outcode(ax, ay, box), cb = outcode(bx, by, box);
    if (ca == 0 || cb == 0) {
      result = 1;
      return;
    }
    if ((ca & cb) != 0) {
      result = 0;
      return;
    }
    const double mx = (ax + bx) / 2, my = (ay + by) / 2;
    const int cm = outcode(mx, my, box);
    if (cm == 0) {
      result = 1;
      return;
    }
    // The midpoint shares a side with one end: that half lies outside.
    if ((cm & ca) != 0) {
      ax = mx;
      ay = my;
    } else {
      bx = mx;
      by = my;
    }
  }
  result = 0;
}

}  // namespace vok
