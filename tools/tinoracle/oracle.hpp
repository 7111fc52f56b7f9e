// The outside Delaunay triangulation of a point list, as sorted triples of
// 1-based point numbers.
#pragma once

#include <CGAL/Delaunay_triangulation_2.h>
#include <CGAL/Exact_predicates_inexact_constructions_kernel.h>
#include <CGAL/Triangulation_vertex_base_with_info_2.h>

#include <algorithm>
#include <array>
#include <utility>
#include <vector>

namespace oracle {

using K = CGAL::Exact_predicates_inexact_constructions_kernel;
using Vb = CGAL::Triangulation_vertex_base_with_info_2<int, K>;
using Tds = CGAL::Triangulation_data_structure_2<Vb>;
using DT = CGAL::Delaunay_triangulation_2<K, Tds>;

inline void build(DT& dt, const std::vector<std::pair<double, double>>& xy) {
  std::vector<std::pair<K::Point_2, int>> pts;
  pts.reserve(xy.size());
  for (std::size_t i = 0; i < xy.size(); ++i)
    pts.emplace_back(K::Point_2(xy[i].first, xy[i].second), static_cast<int>(i) + 1);
  dt.insert(pts.begin(), pts.end());
}

inline std::vector<std::array<int, 3>> triangles(const DT& dt) {
  std::vector<std::array<int, 3>> out;
  for (auto f = dt.finite_faces_begin(); f != dt.finite_faces_end(); ++f) {
    std::array<int, 3> a{f->vertex(0)->info(), f->vertex(1)->info(), f->vertex(2)->info()};
    std::sort(a.begin(), a.end());
    out.push_back(a);
  }
  std::sort(out.begin(), out.end());
  return out;
}

}  // namespace oracle
