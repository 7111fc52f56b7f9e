// The coordinates of the features written to a DFAD file: a point feature
// takes the labels whose user ID is its FAC number, a line or an area the
// arcs of that ID chained node to node into one sequence of vertices.
//
// A line may be broken at an exit node: the chain leaves the line there and
// goes on with the arc that meets the exit node's entry node (the entry node
// whose LONGITUDE is the same and whose MAGNITUDE is the opposite of the exit
// node's). The point that ends the first stretch is written as the exit node's
// (LONGITUDE, MAGNITUDE), a flagged point; the arc after the break gives all
// its vertices, its first one included.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "quandril/dfad_records.hpp"
#include "feature_tables.hpp"

namespace quandril {

inline constexpr int kMaxPointCoordinates = 2047;
inline constexpr int kMaxChainCoordinates = 8191;

// Degrees as 1/36000-degree units from `origin`: the truncation of
// degrees × 36000 − origin, except that a value within 1e-6 of a whole unit
// is that unit (a value that came from a DFAD file comes back as it was).
// Values beyond ±2^40 are held there.
std::int64_t to_dfad_units(double degrees, std::int64_t origin);

// One arc of a line or area feature while it is chained.
struct chain_arc {
  std::int32_t arc_number = 0;
  std::int32_t from_node = 0;
  std::int32_t to_node = 0;
  std::int32_t left_polygon = 0;
  std::int32_t right_polygon = 0;
  std::size_t record = 0;  // the arc record read for it
};

// 1 feature ready, 0 feature left out (it breaks a rule of the DFAD
// format), -1 abort the run (the coverage is damaged: a feature without its
// labels or arcs, a file that cannot be read).
int read_lab_data(const l_tables& side, dfad_feature_record& feature, std::int32_t origin_lat, std::int32_t origin_lon);
// kind 1 line, 2 area.
int read_arc_data(int arc_unit, dfad_feature_record& feature, const std::string& part, std::int32_t origin_lat,
                  std::int32_t origin_lon, std::span<const break_node> exits, std::span<const break_node> entries,
                  int kind, std::span<const arc_id> arc_ids);

// Order the arcs into chain order and give the node the chain starts at.
bool order_line_arcs(std::vector<chain_arc>& arcs, std::span<const break_node> exits,
                     std::span<const break_node> entries, int fac_number, std::int32_t& start_node);
bool order_area_arcs(std::vector<chain_arc>& arcs, int fac_number, std::int32_t& start_node);
// The number of other arcs at the current node; the first one found
// becomes the current arc and its other end the current node.
int advance_chain(std::span<const chain_arc> arcs, std::int32_t& current_node, std::size_t& current_arc);
// Break-node lists are in ascending node order (read_break_nodes gives them
// so); the routines below find a node's entries by binary search.
//
// Arc ends on nodes of the list; the last match becomes current.
int count_listed_ends(std::span<const chain_arc> arcs, std::span<const break_node> nodes, std::int32_t& current_node,
                      std::size_t& current_arc);
// The index of the first entry for the node, or -1.
int find_break_node(std::int32_t node, std::span<const break_node> nodes);
void swap_arcs(std::vector<chain_arc>& arcs, std::size_t i, std::size_t j);

}  // namespace quandril
