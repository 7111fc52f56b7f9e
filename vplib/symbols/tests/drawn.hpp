// The polylines the recording test device received: a move starts one,
// draws extend it; single points are dropped.
#pragma once

#include <sstream>
#include <string>
#include <utility>
#include <vector>

using Polyline = std::vector<std::pair<double, double>>;

inline std::vector<Polyline> drawn_polylines(const std::vector<std::string>& lines) {
  std::vector<Polyline> out;
  for (const std::string& l : lines) {
    std::istringstream in(l);
    std::string dev, g;
    int code = 0, n = 0;
    double x = 0, y = 0;
    if (!(in >> dev >> g >> code >> n >> x >> y) || g != "G" || (code != 1 && code != 2)) continue;
    if (code == 1 || out.empty()) out.push_back({{x, y}});
    else if (out.back().back() != std::make_pair(x, y)) out.back().push_back({x, y});
  }
  std::erase_if(out, [](const Polyline& p) { return p.size() < 2; });
  return out;
}
