// Breaklines: straight segments forced into a TIN as chains of sides marked
// soft or hard. In densifying mode (the TIN's swapOption 0) points are added
// on the segment until its pieces are Delaunay sides; in swapping mode the
// sides that cross a piece are swapped away and points are added only where
// the segment crosses a side that may not be swapped.
#pragma once

#include <cstdint>

#include "voklib/tin.hpp"

namespace vok {

// The type chooses the border form written where the line runs along the
// hull. Flag bits: 0 soft line (clear: hard), 1 points added on free sides
// take the surface z, 3 constant z (the z of the segment's start), 4 and 5
// choose between border forms on a hull side that already is a breakline.
struct TinLineKind {
  std::int32_t type = 1;
  std::uint32_t flags = 0;
};

// The flag word the routine interface builds from a type and its `hard`
// argument.
TinLineKind TIN_LineKindOf(int type, int hard);

int TIN_AddLine(TIN_Object* tin, const TinPoint& S, const TinPoint& E, TinLineKind kind, int* startNode, int* endNode);
int TIN_AddLineBetweenNodes(TIN_Object* tin, TinLineKind kind, int startNode, int endNode);
int TIN_MarkLineSegment(TIN_Object* tin, const TinPoint& a, const TinPoint& b);
int TIN_ForceLineSegment(TIN_Object* tin, const TinPoint& a, const TinPoint& b);
void TIN_LinePointZ(TIN_Object* tin);

// Walk hooks and step hooks of the insertion (they work on the one line
// state of the insertion in progress).
void TIN_CursorPreMove(TinCursor* cursor);
void TIN_CursorPostMove(TinCursor* cursor);
void TIN_GatherPreMove(TinCursor* cursor);
void GatherPointsToAdd(TinCursor* cursor, int* status, double a1, double a3, double a2, int previousVertex, int vertex);
void TIN_LineStepSwap(TinCursor* cursor, int* status, double a1, double a3, double a2, int previousVertex, int vertex);
void TIN_LineSnapStepDensify(TinCursor* cursor, int* status, double a1, double a3, double a2, int previousVertex,
                             int vertex);
void TIN_LineSnapStepSwap(TinCursor* cursor, int* status, double a1, double a3, double a2, int previousVertex,
                          int vertex);
void TIN_QueueCrossedEdge(TinCursor* cursor, int* status, double a1, double a3, double a2, int previousVertex,
                          int vertex);
void TIN_MarkBreaklineEdge(TinCursor* cursor, int* status, double a1, double a3, double a2, int previousVertex,
                           int vertex);
// 1 when the pass stalled on sides that cannot be swapped, 0 when the TIN's
// edge list ran empty.
int TIN_RecoverSegment(TIN_Object* tin);
bool TIN_DiagonalClearsSegment(const TIN_EdgeCursor* record);
double TIN_CircleCrossParam(Vec2 a, Vec2 b);
void TIN_PickOnSegment(Vec2 a, Vec2 b, bool& flagA, bool& flagB);

// Sets the segment start S and direction d of the line state, as an
// insertion does before its walks (for callers of the tests above).
void TIN_SetLineSegment(const TinPoint& S, const TinPoint& E, TinLineKind kind);

// Routine interface on the current TIN of the handle layer.
void AddTinBreakline(const double& x1, const double& y1, const float& z1, const double& x2, const double& y2,
                     const float& z2, const int& type, const int& hard, int& node1, int& node2);
void AddTinBreakEdge(const int& node1, const int& node2, const int& type, const int& hard);

}  // namespace vok
