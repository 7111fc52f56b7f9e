#include "vmfeat/xylist.hpp"

#include <algorithm>

namespace vm {

bool XY_Insert(XYList& list, float x, float y) {
  if (list.count() >= XYList::kMax) return false;
  list.x.push_back(x);
  list.y.push_back(y);
  return true;
}

double XY_Area(const XYList& list) {
  double a = 0;
  for (int i = 1; i < list.count(); ++i)
    a += static_cast<double>(list.x[i - 1]) * list.y[i] - static_cast<double>(list.x[i]) * list.y[i - 1];
  return a / 2;
}

void XY_Reverse(XYList& list) {
  std::reverse(list.x.begin(), list.x.end());
  std::reverse(list.y.begin(), list.y.end());
}

void XY_Translate(XYList& list, float dx, float dy) {
  for (float& v : list.x) v += dx;
  for (float& v : list.y) v += dy;
}

int EDGE_RayIntersects(double x1, double y1, double x2, double y2, double x, double y) {
  if ((y1 > y) == (y2 > y)) return 0;
  const double xc = x1 + (y - y1) * (x2 - x1) / (y2 - y1);
  return x < xc ? 1 : 0;
}

int XY_PtInside(const XYList& list, double x, double y) {
  int hits = 0;
  for (int i = 1; i < list.count(); ++i)
    hits += EDGE_RayIntersects(list.x[i - 1], list.y[i - 1], list.x[i], list.y[i], x, y);
  return hits % 2;
}

}  // namespace vm
