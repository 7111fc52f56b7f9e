// Polygon building from arcs: the unordered arcs that bound one polygon
// become the polygon's arc list as the polygon file stores it, closed rings
// of signed arcs (outer ring first, then islands, then dangling arcs, each
// behind an all-zero separator), from the topology and the arcs' areas
// alone.
#pragma once

namespace gen {

// Memory channels shared by the polygon writers: the PAL work channel
// (3-word triples) and the node translation channel (1 word per node
// number, all 0 between calls), and the region pair channel with its count.
struct Kanals {
  int pal_work = 0;
  int node_translation = 0;
  int region_pairs = 0;
  int region_pair_count = 0;
};
extern Kanals kanals;

// Status values of the builders.
inline constexpr int kArcpalBadNarcs = -1;
inline constexpr int kArcpalBadTopology = -2;
inline constexpr int kArcpalHidden = -3;
inline constexpr int kArcpalUnclosed = -4;
inline constexpr int kArcpalOldUsage = -5;
// Peeling that makes no progress (chains that interlace at two nodes).
inline constexpr int kArcpalInterlaced = -6;
// An input record that cannot be read (no such channel).
inline constexpr int kArcpalReadError = -7;

// Input: records 1..narcs of 6 words (arc, from-node, to-node, signed other
// polygon, area as an 8-byte real); output: 3-word triples from record 1.
void ARCPAL(const int& mode, const int& polygon, const int& narcs, const int& in, int& count, const int& out);
void ARCPAL_sts(const int& mode, const int& polygon, const int& narcs, const int& in, int& count, const int& out,
                int& status);
void ARCPAL_new(const int& polygon, const int& narcs, const int& in, int& count, const int& out, const int& fatal,
                int& status);
void ARCPAL_kan(const int& polygon, const int& narcs, const int& in, int& count, const int& out, const int& fatal,
                int& status);

}  // namespace gen
