// The outside constrained Delaunay triangulation of points and segments, as
// sorted triangles of corner coordinates.
#pragma once

#include <CGAL/Constrained_Delaunay_triangulation_2.h>
#include <CGAL/Exact_predicates_inexact_constructions_kernel.h>

#include <algorithm>
#include <array>
#include <utility>
#include <vector>

namespace oracle {

using CK = CGAL::Exact_predicates_inexact_constructions_kernel;
using CDT = CGAL::Constrained_Delaunay_triangulation_2<CK>;
using Corner = std::array<double, 2>;
using Triangle = std::array<Corner, 3>;
struct Segment {
  double x1, y1, x2, y2;
};

inline void build_cdt(CDT& cdt, const std::vector<std::pair<double, double>>& xy, const std::vector<Segment>& segs) {
  std::vector<CK::Point_2> pts;
  pts.reserve(xy.size());
  for (const auto& p : xy) pts.emplace_back(p.first, p.second);
  cdt.insert(pts.begin(), pts.end());
  for (const auto& s : segs) cdt.insert_constraint(CK::Point_2(s.x1, s.y1), CK::Point_2(s.x2, s.y2));
}

// Each finite face as its corners in ascending order, the list sorted.
inline std::vector<Triangle> corner_triangles(const CDT& cdt) {
  std::vector<Triangle> out;
  for (auto f = cdt.finite_faces_begin(); f != cdt.finite_faces_end(); ++f) {
    Triangle t;
    for (int i = 0; i < 3; ++i) t[static_cast<std::size_t>(i)] = {f->vertex(i)->point().x(), f->vertex(i)->point().y()};
    std::sort(t.begin(), t.end());
    out.push_back(t);
  }
  std::sort(out.begin(), out.end());
  return out;
}

}  // namespace oracle
