// Building a TIN from a list of points by inserting them one at a time from
// a start of three of them, and checking a triangulation's properties.
#pragma once

#include <array>
#include <span>
#include <string>
#include <vector>

#include "voklib/tin.hpp"

namespace vok {

// The order in which the nodes go in: the points' own order, or rounds of
// doubling size each taken along a space-filling curve (much faster on large
// sets; for points in general position the triangles are the same).
enum class TinBuildOrder { File, Spatial };

struct TinBuildSettings {
  int indexAfter = 2000;  // the box index is built after the last insertion for at least this many nodes
  int nodesPerCell = 4;   // box index density: the node count divided by this
  TinBuildOrder order = TinBuildOrder::Spatial;
};

// Opens a TIN in memory, stores the points as nodes 1..n, starts from three
// nodes that are not colinear (the first node, the next that differs from it,
// the next not on their line; ordered clockwise) and inserts every node in
// the settings' order. Ends the program with "Cannot create Tin: All points are
// colinear." when no such three exist.
TIN_Object* TIN_BuildFromPoints(std::span<const TinPoint> points, const TinBuildSettings& settings = {});

// The three-node start on a TIN whose nodes 1..n are stored: triangle 1 from
// the three nodes, clockwise.
void TIN_ThreeNodeStart(TIN_Object* tin, int n);

// Every unmasked triangle as its three node numbers in ascending order, the
// list sorted.
std::vector<std::array<int, 3>> TIN_TriangleSet(TIN_Object* tin);

struct TinCheck {
  bool clockwise = true;
  bool adjacency = true;
  bool delaunay = true;
  bool count = true;       // triangles = 2n - h - 2 for the n nodes in use, h on the hull
  bool data_nodes = true;  // the header's data-node count is one of the TIN's nodes' (1 to n, 0 without nodes)
  int nodes = 0;
  int hull = 0;
  int triangles = 0;
  std::vector<std::string> faults;  // the first few, for the report
  bool ok() const { return clockwise && adjacency && delaunay && count && data_nodes; }
};

// Checks orientation, the symmetry of neighbours and the empty-circle
// condition (within a relative tolerance) of every triangle and side; a
// breakline side is constrained and passes the circle test.
TinCheck TIN_CheckTriangulation(TIN_Object* tin);

}  // namespace vok
