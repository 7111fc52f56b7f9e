// Which arcs of an imported coverage were made from which VPF edge. The
// edge import fills it, the polygon and feature table imports read it, and
// the coverage import driver owns it for the whole import.
#pragma once

#include <cstdint>
#include <vector>

namespace plx {

struct edge_arc {
  int32_t cover_id = 0;
  int32_t from_node = 0;
  int32_t to_node = 0;
  bool operator==(const edge_arc&) const = default;
};

struct edge_arc_map {
  int32_t edge_count = 0;
  // Entry n-1 for edge n: its arcs in the order the edge was cut.
  std::vector<std::vector<edge_arc>> entries;
  // The last node number handed out to a cut point.
  int32_t last_node = 0;

  // The arcs of edge `edge`; null when the edge is not in the map.
  const std::vector<edge_arc>* arcs_of(int32_t edge) const {
    if (edge < 1 || edge > static_cast<int32_t>(entries.size())) return nullptr;
    return &entries[static_cast<std::size_t>(edge - 1)];
  }
};

}  // namespace plx
