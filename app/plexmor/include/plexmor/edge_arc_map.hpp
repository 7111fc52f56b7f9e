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

// An edge's winged-edge links as the edge import read them, and the extent
// of its row in the edge table.
struct edge_read {
  int32_t id = 0, start = 0, end = 0, right = 0, left = 0, rightfwd = 0, leftfwd = 0;
  int64_t pos = -1;      // offset of the row; -1 when the row was not read
  int64_t end_pos = -1;  // offset just past the row
};

struct edge_arc_map {
  int32_t edge_count = 0;
  // Entry n-1 for edge n: its arcs in the order the edge was cut.
  std::vector<std::vector<edge_arc>> entries;
  // The last node number handed out to a cut point.
  int32_t last_node = 0;
  // Entry n-1 for the n-th row the edge import read, when it read an edge
  // table held in memory; empty otherwise. The polygon import walks the
  // rings over these links instead of reading each edge again.
  std::vector<edge_read> reads;

  // The arcs of edge `edge`; null when the edge is not in the map.
  const std::vector<edge_arc>* arcs_of(int32_t edge) const {
    if (edge < 1 || edge > static_cast<int32_t>(entries.size())) return nullptr;
    return &entries[static_cast<std::size_t>(edge - 1)];
  }
};

}  // namespace plx
