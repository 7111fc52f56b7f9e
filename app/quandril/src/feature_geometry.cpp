/*
 * Turns the labels or arcs that carry a feature's FAC number into its list of DFAD points. For
 * points, read_lab_data goes from the label index straight to coordinates. For lines and areas,
 * read_arc_data collects the arcs of the ID, reads their records, has order_line_arcs or
 * order_area_arcs bring them into chain order, and then walks that order to write the vertices.
 * Both orderings settle the first arc and leave the rest to order_from, which steps along with
 * advance_chain. The searches need the arc IDs sorted by ID and the break nodes by node.
 */
#include "feature_geometry.hpp"

#include <algorithm>
#include <cmath>
#include <memory>

#include "vmbase/msg.hpp"
#include "vmfeat/coverage.hpp"

namespace quandril {
namespace {

constexpr long double kUnitsPerDegree = 36000.0L;
// Keeps the later cast to a 64-bit integer in range; to_point then narrows further to 32 bits.
constexpr long double kUnitLimit = 1099511627776.0L;  // 2^40

// The FAC number is handed over before the template because it fills %1%. The flag picks the
// message routine and nothing else; what becomes of the feature depends on the value the caller
// returns.
void feature_message(std::string_view tmpl, int fac_number, bool fatal_kind) {
  vm::MESINT(fac_number);
  if (fatal_kind) vm::NONFTL(tmpl);
  else vm::INFORM(tmpl);
}

// x is the longitude and y the latitude, while the origins come latitude first. Results outside 32
// bits are held at the nearest limit, since a plain narrowing would wrap to an unrelated place.
feature_point to_point(double x, double y, std::int32_t origin_lat, std::int32_t origin_lon) {
  const auto held = [](std::int64_t v) {
    return static_cast<std::int32_t>(std::clamp<std::int64_t>(v, INT32_MIN, INT32_MAX));
  };
  return feature_point{held(to_dfad_units(x, origin_lon)), held(to_dfad_units(y, origin_lat))};
}

// The other end of arc `a` from `node`.
std::int32_t other_end(const chain_arc& a, std::int32_t node) { return a.from_node == node ? a.to_node : a.from_node; }

bool touches(const chain_arc& a, std::int32_t node) { return a.from_node == node || a.to_node == node; }

// Where the chain of a line goes on after the exit node it stopped at: the
// first arc from position `first` on with an end on an entry node paired
// with the exit node. False when there is none.
bool cross_break(std::vector<chain_arc>& arcs, std::size_t first, std::span<const break_node> exits,
                 std::span<const break_node> entries, std::int32_t& node, std::size_t& current) {
  const int x = find_break_node(node, exits);
  if (x < 0) return false;
  const break_node& exit = exits[static_cast<std::size_t>(x)];
  const auto paired = [&](std::int32_t end) {
    const auto [lo, hi] =
        std::equal_range(entries.begin(), entries.end(), break_node{end, 0, 0},
                         [](const break_node& a, const break_node& b) { return a.node_id < b.node_id; });
    // An exit node with MAGNITUDE 5 and LONGITUDE 1200 pairs with an entry of -5 and 1200, but not
    // with one of -6 and 1200. The whole range is tried because one node may have several entries.
    return std::any_of(
        lo, hi, [&](const break_node& e) { return e.magnitude == -exit.magnitude && e.longitude == exit.longitude; });
  };
  for (std::size_t k = first; k < arcs.size(); ++k) {
    for (const std::int32_t end : {arcs[k].from_node, arcs[k].to_node}) {
      if (!paired(end)) continue;
      current = k;
      // The chain comes in at `end`, so it goes on from the arc's far end. order_from swaps the
      // arc into place in its next round.
      node = other_end(arcs[k], end);
      return true;
    }
  }
  return false;
}

// Step 6 of the ordering: each arc in turn brought to its position. Lines
// may cross from an exit node to its entry node.
bool order_from(std::vector<chain_arc>& arcs, std::int32_t node, std::size_t current, int fac_number, const char* kind,
                bool line, std::span<const break_node> exits, std::span<const break_node> entries) {
  const std::size_t n = arcs.size();
  // On entering a round, `current` is the arc that belongs at position i and `node` is its far
  // end. advance_chain scans the whole vector, arcs already placed included, so a third arc at the
  // node is noticed wherever it sits.
  for (std::size_t i = 0; i < n; ++i) {
    swap_arcs(arcs, i, current);
    // The swap moved the arc, so its index must follow; otherwise advance_chain would skip the
    // wrong arc and count this one as its own neighbour.
    current = i;
    const std::int32_t at = node;
    const int others = advance_chain(arcs, node, current);
    if (others > 1) {
      feature_message(std::string("Invalid DFAD ") + kind + " feature(FACODE %1%): More than two arcs at a node.",
                      fac_number, true);
      return false;
    }
    // The last arc may end at a free node. For an area this lets an open ring through, and
    // read_arc_data turns it down when its walk does not come back to the start.
    if (others == 0 && i + 1 < n) {
      if (line && cross_break(arcs, i + 1, exits, entries, node, current)) continue;
      // A stop at an exit node means that no remaining arc meets a paired entry node, which gets
      // its own message; a stop at another node is a plain gap.
      if (line && find_break_node(at, exits) >= 0) {
        vm::MESINT(at);
        vm::MESINT(fac_number);
        vm::NONFTL("Error: No matching entry node for exit node %1% for FACODE %2%");
        return false;
      }
      feature_message(std::string("Invalid DFAD ") + kind + " feature(FACODE %1%): Noncontiguous segments.", fac_number,
                      true);
      return false;
    }
  }
  return true;
}

}  // namespace

std::int64_t to_dfad_units(double degrees, std::int64_t origin) {
  const long double v = static_cast<long double>(degrees) * kUnitsPerDegree - static_cast<long double>(origin);
  // True just for NaN, which has no place in the clamp or the integer cast below.
  if (!(v == v)) return 0;
  const long double held = std::clamp(v, -kUnitLimit, kUnitLimit);
  const long double nearest = std::nearbyint(held);
  if (std::fabs(held - nearest) <= 1e-6L) return static_cast<std::int64_t>(nearest);
  return static_cast<std::int64_t>(std::trunc(held));
}

// The `record` field travels with the arc, so a moved arc still finds its own vertices.
void swap_arcs(std::vector<chain_arc>& arcs, std::size_t i, std::size_t j) {
  if (i != j) std::swap(arcs[i], arcs[j]);
}

namespace {
bool by_node(const break_node& a, const break_node& b) { return a.node_id < b.node_id; }
}  // namespace

// In a list of nodes 3, 7, 7, 9 a search for 7 gives 1 and a search for 8 gives -1.
int find_break_node(std::int32_t node, std::span<const break_node> nodes) {
  const auto it = std::lower_bound(nodes.begin(), nodes.end(), break_node{node, 0, 0}, by_node);
  return it != nodes.end() && it->node_id == node ? static_cast<int>(it - nodes.begin()) : -1;
}

// With arcs (1,5), (5,8) and (9,4), standing at node 5 on arc 0, the result is 1, `current`
// becomes 1 and `node` becomes 8. The next call gives 0 and changes neither. An arc with both ends
// on the node counts twice.
int advance_chain(std::span<const chain_arc> arcs, std::int32_t& node, std::size_t& current) {
  int count = 0;
  bool found = false;
  // The outcome is kept aside because the scan compares with `node` to the end; changing it at the
  // first match would test the later arcs against the wrong node.
  std::int32_t next_node = node;
  std::size_t next_arc = current;
  for (std::size_t k = 0; k < arcs.size(); ++k) {
    if (k == current) continue;
    const chain_arc& a = arcs[k];
    if (a.from_node == node) {
      ++count;
      if (!found) {
        found = true;
        next_arc = k;
        next_node = a.to_node;
      }
    }
    if (a.to_node == node) {
      ++count;
      if (!found) {
        found = true;
        next_arc = k;
        next_node = a.from_node;
      }
    }
  }
  node = next_node;
  current = next_arc;
  return count;
}

// `node` becomes the far end of the matching arc, not the listed node: for an arc (4,7) with 7
// listed once the count is 1 and `node` is 4, ready to walk away from 7. Two arcs on a listed
// node, or two entries for it, count 2. Without a match `node` and `current` stay unchanged.
int count_listed_ends(std::span<const chain_arc> arcs, std::span<const break_node> nodes, std::int32_t& node,
                      std::size_t& current) {
  // Every arc end on every entry of the list: with the list in node order,
  // the entries of one node are the range found for it.
  const auto listed = [&](std::int32_t end) {
    const auto [lo, hi] = std::equal_range(nodes.begin(), nodes.end(), break_node{end, 0, 0}, by_node);
    return static_cast<int>(hi - lo);
  };
  int count = 0;
  for (std::size_t k = 0; k < arcs.size(); ++k) {
    const int from = listed(arcs[k].from_node), to = listed(arcs[k].to_node);
    count += from + to;
    if (to > 0) {
      current = k;
      node = arcs[k].from_node;
    } else if (from > 0) {
      current = k;
      node = arcs[k].to_node;
    }
  }
  return count;
}

bool order_line_arcs(std::vector<chain_arc>& arcs, std::span<const break_node> exits,
                     std::span<const break_node> entries, int fac_number, std::int32_t& start_node) {
  if (arcs.empty()) return false;
  // A single arc is taken in its own direction, without a look at the break nodes.
  if (arcs.size() == 1) {
    start_node = arcs[0].from_node;
    return true;
  }
  std::int32_t node = 0;
  std::size_t current = 0;
  // Wanted for its count alone: both branches below set `node` and `current` anew before they are
  // used.
  if (count_listed_ends(arcs, entries, node, current) >= 2) {
    feature_message("Invalid DFAD line feature(FACODE %1%): More than one entry node.", fac_number, true);
    return false;
  }
  const int exit_ends = count_listed_ends(arcs, exits, node, current);
  if (exit_ends >= 2) {
    feature_message("Invalid DFAD line feature(FACODE %1%): More than one exit node.", fac_number, true);
    return false;
  }
  if (exit_ends == 1) {
    // Walk back from the exit node to the line's beginning.
    int others = 0;
    // A chain without a loop runs out of arcs within arcs.size() steps, so a walk that still finds
    // one after that is going in a circle. The limit is what ends it.
    std::size_t steps = 0;
    while ((others = advance_chain(arcs, node, current)) == 1 && ++steps <= arcs.size()) {
    }
    if (others > 1) {
      feature_message("Invalid DFAD line feature(FACODE %1%): More than two arcs at a node.", fac_number, true);
      return false;
    }
    if (others == 1) {
      // Round and round: the stretch before the exit node is closed.
      feature_message("Invalid DFAD line feature(FACODE %1%): No beginning arc.", fac_number, true);
      return false;
    }
    // The walk stopped at the free end of the first arc; the chain sets off from that arc's other
    // end. For arcs (2,3) and (1,2) with exit node 3, the walk goes from node 2 to node 1, so the
    // start is 1 and order_from begins with arc (1,2) at node 2.
    start_node = node;
    node = other_end(arcs[current], node);
  } else {
    bool found = false;
    // Without an exit node the line starts at the first arc end that meets no other arc, from_node
    // tried before to_node. Several arcs closed into a ring have no such end and are refused. The
    // probes are copies because advance_chain overwrites what it is given.
    for (std::size_t k = 0; k < arcs.size() && !found; ++k) {
      std::int32_t probe = arcs[k].from_node;
      std::size_t c = k;
      if (advance_chain(arcs, probe, c) == 0) {
        start_node = arcs[k].from_node;
        node = arcs[k].to_node;
        current = k;
        found = true;
        break;
      }
      probe = arcs[k].to_node;
      c = k;
      if (advance_chain(arcs, probe, c) == 0) {
        start_node = arcs[k].to_node;
        node = arcs[k].from_node;
        current = k;
        found = true;
      }
    }
    if (!found) {
      feature_message("Invalid DFAD line feature(FACODE %1%): No beginning arc.", fac_number, true);
      return false;
    }
  }
  return order_from(arcs, node, current, fac_number, "line", true, exits, entries);
}

bool order_area_arcs(std::vector<chain_arc>& arcs, int fac_number, std::int32_t& start_node) {
  if (arcs.empty()) return false;
  // A ring has no natural beginning, so the first arc is taken in its own direction. With the
  // sorted list of read_arc_data that is the arc with the lowest number.
  start_node = arcs[0].from_node;
  if (arcs.size() == 1) return true;
  return order_from(arcs, arcs[0].to_node, 0, fac_number, "area", false, {}, {});
}

int read_lab_data(const l_tables& side, dfad_feature_record& f, std::int32_t origin_lat, std::int32_t origin_lon) {
  const int fac = f.fac_number;
  const auto fail = [&](std::string_view tmpl) {
    vm::MESCHR(side.part);
    vm::MESINT(fac);
    vm::NONFTL(tmpl);
    return -1;
  };
  // Tested before the lookup, because an index that could not be built would otherwise show up as
  // a missing record.
  if (!side.labels_ok) return fail("Error performing selection on %1%.PAT for FACODE = %2%");
  const auto it = side.labels.find(fac);
  if (it == side.labels.end() || it->second.empty())
    return fail("Error: No matching record in %1%.PAT for FACODE = %2%");
  const std::vector<int>& records = it->second;
  if (records.size() > static_cast<std::size_t>(kMaxPointCoordinates)) {
    feature_message("Invalid DFAD Feature (FACODE = %1%): more than 2047 points.", fac, false);
    return 0;
  }
  f.points.clear();
  f.points.reserve(records.size());
  // The index holds record numbers of the attribute table, and the same number picks the label in
  // the label file.
  for (int r : records) {
    vm::LabRecord lab{};
    if (vm::labrdrC(side.lab_unit, r, &lab) != 0) {
      vm::NONFTL("Error reading LAB file");
      f.points.clear();
      return -1;
    }
    f.points.push_back(to_point(lab.d[0], lab.d[1], origin_lat, origin_lon));
  }
  f.point_count = static_cast<std::int16_t>(f.points.size());
  return 1;
}

int read_arc_data(int arc_unit, dfad_feature_record& f, const std::string& part, std::int32_t origin_lat,
                  std::int32_t origin_lon, std::span<const break_node> exits, std::span<const break_node> entries,
                  int kind, std::span<const arc_id> ids) {
  const int fac = f.fac_number;
  const bool line = kind == 1;
  // Emptied first, so a feature that is left out does not keep the points of the one before.
  f.points.clear();
  f.point_count = 0;
  // The arcs of the ID: binary search, then back to the first of them.
  const auto first = std::lower_bound(ids.begin(), ids.end(), fac, [](const arc_id& a, int id) { return a.id < id; });
  std::vector<chain_arc> arcs;
  // arcs.size() is read before the push, so `record` runs 0, 1, 2 and matches the order in which
  // the records are read below. The ordering moves the arcs but not the records, and this index
  // joins them again.
  for (auto it = first; it != ids.end() && it->id == fac; ++it)
    arcs.push_back(chain_arc{it->arc_number, 0, 0, 0, 0, arcs.size()});
  if (arcs.empty()) {
    // A feature code record whose arcs are not there: the coverage is
    // damaged, and the feature would be lost.
    feature_message("Error: No matching arc records for DFAD feature %1%.", fac, false);
    return -1;
  }
  std::vector<std::unique_ptr<vm::ArcRecord>> records;
  records.reserve(arcs.size());
  for (chain_arc& a : arcs) {
    auto rec = std::make_unique<vm::ArcRecord>();
    if (vm::arcrdrC(arc_unit, a.arc_number, rec.get()) != 0) {
      vm::MESCHR(part);
      vm::NONFTL("Error reading ARC file for %1%.");
      return -1;
    }
    // The vertex loop below indexes xy by this count, so it must not exceed the array.
    rec->n = std::clamp(rec->n, 0, vm::kArcMaxVertices);
    a.from_node = rec->fnode;
    a.to_node = rec->tnode;
    a.left_polygon = rec->lpoly;
    a.right_polygon = rec->rpoly;
    records.push_back(std::move(rec));
  }
  std::int32_t start = 0;
  if (!(line ? order_line_arcs(arcs, exits, entries, fac, start) : order_area_arcs(arcs, fac, start))) return 0;

  std::vector<feature_point>& pts = f.points;
  pts.reserve((arcs.size() + 1) * static_cast<std::size_t>(vm::kArcMaxVertices));
  std::int32_t node = start;
  bool after_break = false;
  for (std::size_t k = 0; k < arcs.size(); ++k) {
    const chain_arc& a = arcs[k];
    const vm::ArcRecord& rec = *records[a.record];
    // Neighbours in chain order share a node except across a break, so an arc that does not touch
    // the current node is the far side of one.
    if (line && k > 0 && !touches(a, node)) {
      // After an exit node the line goes on at an entry node.
      if (find_break_node(a.from_node, entries) >= 0) node = a.from_node;
      else if (find_break_node(a.to_node, entries) >= 0) node = a.to_node;
      else {
        vm::MESINT(node);
        vm::MESINT(fac);
        vm::NONFTL("Error: No matching entry node for exit node %1% for FACODE %2%");
        pts.clear();
        return 0;
      }
      after_break = true;
    }
    // An arc may be stored against the direction of the chain. Its vertices are then taken last to
    // first: with n = 3 the index runs 2, 1, 0.
    const bool forward = a.from_node == node;
    node = forward ? a.to_node : a.from_node;
    const int n = rec.n;
    // The vertex at a shared node was written with the arc before, so it is passed over: arcs of 4
    // and 3 vertices give 6 points, or 7 with a break between them.
    for (int v = (k == 0 || after_break) ? 0 : 1; v < n; ++v) {
      const int i = forward ? v : n - 1 - v;
      pts.push_back(to_point(rec.xy[2 * i], rec.xy[2 * i + 1], origin_lat, origin_lon));
    }
    after_break = false;
    const int x = find_break_node(node, exits);
    if (x >= 0 && !pts.empty()) {
      const break_node& b = exits[static_cast<std::size_t>(x)];
      pts.back() = feature_point{b.longitude, b.magnitude};
    }
  }
  const auto reject = [&](std::string_view tmpl) {
    feature_message(tmpl, fac, false);
    pts.clear();
    return 0;
  };
  const std::size_t count = pts.size();
  if (!line) {
    // Closure is judged by node number, not by comparing coordinates.
    if (node != start) return reject("Invalid DFAD Area feature (FACODE = %1%): Feature not closed.");
    // The closing point repeats the first, so 4 coordinates make a triangle.
    if (count < 4) return reject("Invalid DFAD Area feature (FACODE = %1%): Less than 4 coordinates.");
    if (count > static_cast<std::size_t>(kMaxChainCoordinates))
      return reject("Invalid DFAD Area feature (FACODE = %1%): More than 8191 coordinates.");
  } else {
    if (count < 2) return reject("Invalid DFAD Line feature (FACODE = %1%): Less than 2 coordinates.");
    if (count > static_cast<std::size_t>(kMaxChainCoordinates))
      return reject("Invalid DFAD Line feature (FACODE = %1%): More than 8191 coordinates.");
  }
  f.point_count = static_cast<std::int16_t>(count);
  return 1;
}

}  // namespace quandril
