// The TIN library: a triangulated irregular network held in memory channels,
// stored as the component files of a TIN directory, walked by cursors,
// indexed by a grid of parked cursors and extended point by point with
// Delaunay edge swapping.
//
// Triangles list their nodes clockwise (x to the right, y up). Edge k of a
// triangle joins its node k and the node before it: edge 1 nodes 1 and 3,
// edge 2 nodes 2 and 1, edge 3 nodes 3 and 2. The edge code of edge k of
// triangle t is 3(t-1)+k; an adjacency entry holds the neighbour's edge code,
// negated for a soft breakline, negated and lowered by 2^30 for a hard one,
// or a border form (0, 0x80000000/1 soft, 0xC0000000/1 hard).
#pragma once

#include <cstdint>
#include <deque>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "vmbase/memchan.hpp"

namespace vok {

struct TIN_Object;
struct TinCursor;
struct TinBattery;
struct TIN_EdgeCursor;
struct TIN_Section;

inline constexpr std::int32_t kSoftBorder = static_cast<std::int32_t>(0x80000000u);
inline constexpr std::int32_t kSoftBorderMark = static_cast<std::int32_t>(0x80000001u);
inline constexpr std::int32_t kHardBorder = static_cast<std::int32_t>(0xC0000000u);
inline constexpr std::int32_t kHardBorderMark = static_cast<std::int32_t>(0xC0000001u);
inline constexpr std::int32_t kHardOffset = 0x40000000;
inline constexpr float kTinNoData = -3.4028235e38f;

// ---------------------------------------------------------------- points

struct TinPoint {
  double x = 0;
  double y = 0;
  float z = 0;
};

struct Vec2 {
  double x = 0;
  double y = 0;
};
struct Vec3 {
  double x = 0;
  double y = 0;
  double z = 0;
};

Vec2 Vec2Sub(Vec2 u, Vec2 v);
double Vec2Dot(Vec2 u, Vec2 v);
double Vec2Cross(Vec2 u, Vec2 v);
Vec2 Vec2Scale(Vec2 u, double len);
Vec3 Vec3Sub(const TinPoint& p, const TinPoint& q);
double Vec3Dot(Vec3 u, Vec3 v);
Vec3 Vec3Cross(Vec3 u, Vec3 v);
Vec3 Vec3Scale(Vec3 u, double len);
double CircleParam(Vec2 u, Vec2 v, Vec2 w);

struct TIN_PointNode {
  TinPoint point;
  std::int64_t tag = 0;  // a caller's tag, or the owning TIN (as an address)
};

// A list of points with both ends open for pushing and popping.
struct TIN_PointList {
  std::deque<TIN_PointNode> nodes;
  int count = 0;
};

TIN_PointNode* PointListPushFront(TIN_PointList& list, std::int64_t tag, const TinPoint& point);
TIN_PointNode* PointListPushBack(TIN_PointList& list, std::int64_t tag, const TinPoint& point);
std::optional<TIN_PointNode> PointListPopFront(TIN_PointList& list);
std::optional<TIN_PointNode> PointListPopBack(TIN_PointList& list);
TIN_PointNode* TIN_PushPointFront(TIN_Object* tin, const TinPoint& point);
TIN_PointNode* TIN_PushPoint(TIN_Object* tin, const TinPoint& point);
std::optional<TIN_PointNode> TIN_PopPoint(TIN_Object* tin);
int TIN_FreePoint(std::optional<TIN_PointNode>& node);

// ---------------------------------------------------------------- cursors

using TinCursorHook = void (*)(TinCursor* cursor);
// Called after each step of a walk: status may be set to 0 to end the walk;
// a1, a3, a2 are weights for nodes 1, 3, 2.
using TinStepHook = void (*)(TinCursor* cursor, int* status, double a1, double a3, double a2, int previousVertex,
                             int vertex);

struct TinCursor {
  TIN_Object* tin = nullptr;
  int triangle = -9;  // first, with the flag: what the box index looks at of every cursor
  bool stale = false;
  double cellBox[4] = {-1e38, -1e38, 1e38, 1e38};
  double xy1[2] = {0, 0}, xy2[2] = {0, 0}, xy3[2] = {0, 0};
  double c12[2] = {0, 0}, c23[2] = {0, 0}, c31[2] = {0, 0};
  double startPoint[2] = {0, 0};
  double point[2] = {0, 0};
  double w1 = 0, w3 = 0, w2 = 0;
  double e1 = 1.0 / 3, e3 = 1.0 / 3, e2 = 1.0 / 3;
  double t1 = 1e-8, t3 = 1e-8, t2 = 1e-8;
  double area2 = 0;
  TinCursorHook preHook = nullptr;
  TinStepHook stepHook = nullptr;
  TinCursorHook postHook = nullptr;
  float z1 = 0, z2 = 0, z3 = 0;
  float zValue = 0;
  int prevTriangle = 0;
  int node1 = 0, node2 = 0, node3 = 0;
  int pending = 1;
  int exitEdge = 0;
  int vertexHit = 0;
  int onEdge = 0;
  int entryEdge = 0;
  int edgeKind = 0;
  bool masked = false;
  bool outside = false;
  bool loaded = false;
  bool noDataVertex = false;
};

std::unique_ptr<TinCursor> TIN_NewCursor(TIN_Object* tin);
void TIN_FreeCursor(std::unique_ptr<TinCursor>& cursor);
int TIN_MoveCursor(TinCursor* cursor, const double point[2]);
TinCursor* TIN_LocateCursor(TIN_Object* tin, const double point[2]);
TinCursor* TIN_LocateDefault(TIN_Object* tin, const double point[2]);
TinCursor* TIN_MoveWorkCursor(TIN_Object* tin, const double start[2], const double point[2]);
void TIN_SetCursorHooks(TIN_Object* tin, TinCursorHook pre, TinStepHook step, TinCursorHook post);
struct TinCursorHooks {
  TinCursorHook pre = nullptr;
  TinStepHook step = nullptr;
  TinCursorHook post = nullptr;
};
TinCursorHooks TIN_TakeCursorHooks(TIN_Object* tin);
int TIN_RefreshCursor(TinCursor* cursor);
int TIN_ResolveEdgeHit(TinCursor* cursor, int k);
bool TIN_VertexOpen(TinCursor* cursor, int k);
float TIN_CursorZ(TinCursor* cursor);

// ---------------------------------------------------------------- box index

struct TinBattery {
  double originX = 0, extentX = 0, originY = 0, extentY = 0;
  double scaleX = 0, scaleY = 0;
  std::vector<TinCursor> cursors;  // rows*columns + 8, made once: their addresses stay
  int rows = 0;
  int columns = 0;
  int spare[8] = {0, 0, 0, 0, 0, 0, 0, 0};
};

int TIN_CreateBattery(TIN_Object* tin);
int TIN_PrimeBattery(TIN_Object* tin);
int TIN_FreeBattery(std::unique_ptr<TinBattery>& battery);
TinCursor* TIN_BoxOfPoint(TinBattery* battery, const double point[2]);
TinCursor* TIN_LocateInBattery(TIN_Object* tin, const double point[2]);
int TIN_InvalidateCursors(TIN_Object* tin);
int TIN_ForgetTriangles(TIN_Object* tin, const double box[4], int t1, int t2);

// ---------------------------------------------------------------- edges

struct TinEdgeNode {
  double x = 0, y = 0;
  float z = 0;
};

// The surroundings beyond the two triangles of a side (TIN_LoadEdgeCursorWings):
// E across the triangle's side after the described one, F across the
// neighbour's side after the shared one, G and H across the third sides.
struct TinEdgeWings {
  TinEdgeNode E, F, G, H;
  int wingTriangles[4] = {0, 0, 0, 0};
  int wingNodes[2][3] = {{0, 0, 0}, {0, 0, 0}};
  int wingCodes[2][3] = {{0, 0, 0}, {0, 0, 0}};
  int wingSide[2] = {0, 0};
  int backCodes[2] = {0, 0};  // the codes back across the sides to E and F
};

struct TIN_EdgeCursor {
  int triangle = 0;
  int side = 0;
  TinEdgeNode A, B, C, D;
  TIN_Object* owner = nullptr;
  std::int64_t tag = 0;
  int loadedTriangle = 0;
  int neighbour = 0;
  int nodeA = 0, nodeB = 0, nodeC = 0, nodeD = 0;
  int triNodes[3] = {0, 0, 0};
  int nbrNodes[3] = {0, 0, 0};
  int triCodes[3] = {0, 0, 0};
  int nbrCodes[3] = {0, 0, 0};
  int si[3] = {0, 0, 0};
  int sj[3] = {0, 0, 0};
  int codes[6] = {0, 0, 0, 0, 0, 0};  // the triangle's at i0, i1, i2, the neighbour's at j0, j1, j2
  int flags = 0;
  bool swappable = false;
  bool triangleActive = false;
  bool neighbourActive = false;
  bool border = false;
  bool keep = false;
  bool needsLoading = true;
  std::unique_ptr<TinEdgeWings> wings;
};

// A side waiting in an edge list; it becomes an edge cursor when taken off.
struct TinEdgeKey {
  int triangle = 0;
  int side = 0;
  TIN_Object* owner = nullptr;
  std::int64_t tag = 0;
};

struct TIN_EdgeList {
  std::deque<TinEdgeKey> records;  // front first
  int count = 0;
};
using TinEdgeRecord = std::optional<TIN_EdgeCursor>;
using TinEdgeTest = bool (*)(TIN_EdgeCursor* edge);

std::unique_ptr<TIN_EdgeList> TIN_NewEdgeList();
void TIN_FreeEdgeList(std::unique_ptr<TIN_EdgeList>& list);
TinEdgeKey* TIN_EdgeListPushFront(TIN_EdgeList* list, std::int64_t tag, int triangle, int side);
TinEdgeKey* TIN_EdgeListPushBack(TIN_EdgeList* list, TIN_Object* tin, int triangle, int side);
TinEdgeRecord TIN_EdgeListPopFront(TIN_EdgeList* list);
TinEdgeRecord TIN_EdgeListPopBack(TIN_EdgeList* list);
TinEdgeKey* TIN_PushEdgeFront(TIN_Object* tin, int triangle, int side);
TinEdgeKey* TIN_PushEdge(TIN_Object* tin, int triangle, int side);
TinEdgeRecord TIN_PopEdgeFront(TIN_Object* tin);
TinEdgeRecord TIN_PopEdge(TIN_Object* tin);
int TIN_FreeEdge(TinEdgeRecord& record);
int TIN_LoadEdgeCursor(TIN_EdgeCursor* edge);
int TIN_LoadEdgeCursorWings(TIN_EdgeCursor* edge);
bool TIN_EdgeIsSwappable(TIN_EdgeCursor* edge);
bool TIN_DelaunayTest(TIN_EdgeCursor* edge);

// ---------------------------------------------------------------- swap

int TIN_SwapDiagonal(TIN_EdgeCursor* edge, bool queueOuter);
bool TIN_SwapEdges(TIN_Object* tin, bool flag);
int TIN_RenameEdgeRefs(TIN_Object* tin, int t1, int k1, int t2, int k2);

// ---------------------------------------------------------------- neighbours

struct TinSide {
  int triangle = 0;
  int side = 0;
};
// Decodes an adjacency entry into the neighbour's triangle and side
// (triangle 0: no neighbour).
inline TinSide TIN_DecodeCode(std::int32_t c) {
  std::int64_t b;
  if (c >= 0) {
    b = c;
  } else if (c < -0x3FFFFFFF) {
    b = (c == kSoftBorder || c == kSoftBorderMark) ? -3 : -static_cast<std::int64_t>(c) - kHardOffset;
  } else {
    b = c == kHardBorderMark ? -3 : -static_cast<std::int64_t>(c);
  }
  const std::int64_t t = (b + 2) / 3;
  return TinSide{static_cast<int>(t), static_cast<int>(b - 3 * t + 3)};
}
TinSide TIN_Neighbor(TIN_Object* tin, int triangle, int side);
TinSide TIN_NeighborKind(TIN_Object* tin, int triangle, int side, int* kind);
TinSide TIN_ActiveNeighbor(TIN_Object* tin, int triangle, int side);
TinSide TIN_FanEndNext(TIN_Object* tin, int triangle, int side);
TinSide TIN_FanEndPrev(TIN_Object* tin, int triangle, int side);
TinSide TIN_NeighborNextSide(TIN_Object* tin, int triangle, int side);
TinSide TIN_NeighborPrevSide(TIN_Object* tin, int triangle, int side);
inline int TIN_NextSide(int k) { return k == 3 ? 1 : k + 1; }
inline int TIN_PrevSide(int k) { return k == 1 ? 3 : k - 1; }
inline std::int32_t TIN_EdgeCode(int t, int k) { return 3 * (t - 1) + k; }

// ---------------------------------------------------------------- insertion

int TIN_AddPoint(TIN_Object* tin, const TinPoint& point);
int TIN_InsertNode(TIN_Object* tin, int n);
int TIN_AddPointAtCursor(TinCursor* cursor, const TinPoint& point);
int TIN_InsertNodeAtCursor(TinCursor* cursor, int n, const double xy[2]);
int TIN_RestoreDelaunay(TIN_Object* tin);
int TIN_InsertPendingPoints(TIN_Object* tin);
void TIN_StopAfterStep(TinCursor* cursor, int* status, double a1, double a3, double a2, int previousVertex, int vertex);
void TIN_SnapCursorToVertex(TinCursor* cursor);

// ---------------------------------------------------------------- sections

struct TIN_SectionPoint {
  double x1 = 0, y1 = 0;
  float z1 = 0;
  double x2 = 0, y2 = 0;
  float z2 = 0;
  double w1 = 0, w2 = 0;
  int surface = 0;
  int inside = 0;
  int kind = 0;
  int triangle = 0;
  int detail = 0;
};

struct TIN_Section {
  std::deque<TIN_SectionPoint> records;  // oldest first
  std::size_t readPosition = 0;
  int count = 0;  // negative while the last vertex added lies outside
};

int TIN_BeginSection(TIN_Object* tin);
TIN_SectionPoint* TIN_NewSectionPoint(TIN_Object* tin);
int TIN_AddSectionPoint(TIN_Object* tin, const double point[2]);
int TIN_SectionCrossOutside(TIN_Object* tin, const double q[2], const double p[2]);
void TIN_SectionStep(TinCursor* cursor, int* status, double a1, double a3, double a2, int previousVertex, int vertex);
int TIN_NextSectionPoint(TIN_Object* tin, int* surface, int* inside, int* kind, TinPoint* point);
int TIN_PeekSectionPoint(TIN_Object* tin, int* surface, int* inside, int* kind, TinPoint* point);
int TIN_EndSection(TIN_Object* tin);
float TIN_PointZ(TIN_Object* tin, const double point[2]);

// ---------------------------------------------------------------- object

// A triangle of the working triangulation in native order: its three nodes
// and the adjacency entries of its three sides side by side, so that a walk
// or a swap finds both in one place. The triangle and edge channels hold the
// stored form (big-endian words) only while a TIN is opened and saved.
struct TinTriangle {
  std::int32_t nodes[3] = {0, 0, 0};
  std::int32_t edges[3] = {0, 0, 0};
};

// Where the records of new triangles go while a build lays them out by
// place: the first two triangles a node makes take the two records that
// belong to it (node k: records 2k - 1 and 2k), so that the records of
// triangles close together on the ground lie close together; any more, and
// the start triangle, go past those. `number` gives each record's place in
// the order the triangles were made, which the records take at the end.
struct TinRecordPlan {
  std::vector<std::uint8_t> made;  // by node: triangles made so far
  std::vector<int> number;         // by record: the triangle's number, 0 for a record not used
  int nextSpare = 0;               // the next record past the nodes' own
};

using TinReadXY = int (*)(TIN_Object* tin, int n, double xy[2]);
using TinWriteXY = int (*)(TIN_Object* tin, int n, const double xy[2]);
using TinReadZ = int (*)(TIN_Object* tin, int n, float* z);
using TinWriteZ = int (*)(TIN_Object* tin, int n, const float* z);
using TinLocate = TinCursor* (*)(TIN_Object* tin, const double point[2]);
using TinCursorZFn = float (*)(TinCursor* cursor);
using TinTransform = const double* (*)(double scratch[2], const double point[2]);
using TinMaskHook = void (*)(TIN_Object* tin, int triangle);
using TinZHook = void (*)(TIN_Object* tin, int node);

struct TIN_Object {
  vm::MemChannelPtr headerChannel;
  vm::MemChannelPtr xyChannel;
  std::string path;
  vm::MemChannelPtr triangleChannel;          // the stored form, filled while opening and saving
  vm::MemChannelPtr edgeChannel;              // likewise
  std::vector<TinTriangle> triangles;         // the working triangles, triangle t at t - 1
  std::unique_ptr<TinRecordPlan> recordPlan;  // while a build places the records (see above)
  vm::MemChannelPtr hullChannel;
  vm::MemChannelPtr maskChannel;
  vm::MemChannelPtr selectionChannel;
  vm::MemChannelPtr auxChannel;
  TinReadXY readXY = nullptr;
  TinWriteXY writeXY = nullptr;
  TinLocate locate = nullptr;
  std::unique_ptr<TinCursor> defaultCursor;
  std::unique_ptr<TinCursor> workCursor;
  std::unique_ptr<TIN_Section> sectionList;
  std::unique_ptr<TinBattery> battery;
  TinTransform writeTransform = nullptr;
  TinTransform readTransform = nullptr;
  TinMaskHook maskHook = nullptr;
  TinZHook zHook = nullptr;
  vm::MemChannelPtr zChannel;
  TinReadZ readZ = nullptr;
  TinWriteZ writeZ = nullptr;
  TinCursorZFn cursorZ = nullptr;
  std::deque<TIN_PointNode> pointList;
  TIN_EdgeList edgeList;
  TIN_EdgeList* lineEdgeList = nullptr;  // the breakline insertion's list, when one exists
  double box[4] = {0, 0, 0, 0};
  float noData = kTinNoData;
  float zFactor = 1;
  float extraReal = 0;
  float zMin = 0, zMax = 0;
  int nodeCount = 0;
  int triangleCount = 0;
  int dataNodeCount = 0;
  int dataTriangleCount = 0;
  int outerHullCount = 0;
  int hullCount = 0;
  int density = 1;
  int version = 70001;
  int layout = 0;
  TinEdgeTest edgeTest = nullptr;
  int swapOption = 0;
  float storedTolerance = 0;
  float tolerance = 0;
  int mode = 2;
  int swapCount = 0;
  bool extendFlag = false;
  bool queueAllSidesFlag = false;
  std::int32_t reserved[3] = {0, 0, 0};  // header words 12, 36 and 92 as read
};

struct TinOption {
  int code = 0;
  std::intptr_t value = 0;  // a number, the bits of a 4-byte real, or an address
};

TIN_Object* TIN_OpenTin(std::string_view name, const TinOption* options, int count);
int TIN_SaveTin(TIN_Object* tin, std::string_view name, const TinOption* options, int count);
int TIN_CloseTin(TIN_Object* tin);
bool TIN_Exists(std::string_view name);
int TIN_CheckLayout(TIN_Object* tin);
int TIN_PutHeader(TIN_Object* tin);
int TIN_CreateMSK(std::string_view name, int layout);
void TIFEXI(std::string_view name, const int& code, int& exists);
void TIN_InitObject(TIN_Object* tin);
void TIN_SetOptions(TIN_Object* tin, const TinOption* options, int count);
int TIN_ClearNodeFlags(TIN_Object* tin);
int TIN_ConvertMaskEdges(TIN_Object* tin);

// The path of a TIN component file by its component code (0: the directory).
std::string TIN_ComponentPath(std::string_view name, int code);
// Converts between a version number (60000, 60100, 70001) and its header word.
std::int32_t TIN_VersionWord(int version);
int TIN_VersionFromWord(std::int32_t word);
std::int32_t TIN_FloatBits(float f);

int TIN_GetNodeXY(TIN_Object* tin, int n, double xy[2]);
int TIN_PutNodeXY(TIN_Object* tin, int n, const double xy[2]);
int TIN_GetNodeZ(TIN_Object* tin, int n, float* z);
int TIN_PutNodeZ(TIN_Object* tin, int n, const float* z);
int TIN_UpdateNodeZ(TIN_Object* tin, int n, const float* z);
// Sets the number of triangle records held: records beyond it are dropped,
// new ones read as zeros. Records written beyond the end are added one by one.
int TIN_ResizeTriangles(TIN_Object* tin, int count);
int TIN_GetTriangle(TIN_Object* tin, int t, std::int32_t nodes[3]);
int TIN_PutTriangle(TIN_Object* tin, int t, const std::int32_t nodes[3]);
int TIN_GetEdges(TIN_Object* tin, int t, std::int32_t entries[3]);
int TIN_PutEdges(TIN_Object* tin, int t, const std::int32_t entries[3]);
int TIN_GetHull(TIN_Object* tin, int i, std::int32_t* value);
int TIN_PutHull(TIN_Object* tin, int i, const std::int32_t* value);
int TIN_PutAux(TIN_Object* tin, int i, const std::int32_t pair[2]);
int TIN_GetAux(TIN_Object* tin, int i, std::int32_t pair[2]);

bool TIN_Unmasked(TIN_Object* tin, int t);
int TIN_SetMask(TIN_Object* tin, int t, bool on);
int TIN_SelectTriangle(TIN_Object* tin, int t);
int TIN_UnselectTriangle(TIN_Object* tin, int t);
int TIN_Selected(TIN_Object* tin, int t);
void TIN_SelectTriangleHook(TIN_Object* tin, int t);
float TIN_NoDataValue(TIN_Object* tin);
bool TIN_IsNoData(TIN_Object* tin, float z);

int TIN_GetParam(TIN_Object* tin, int code, void* out);
int TIN_SetParam(TIN_Object* tin, int code, const void* in);

}  // namespace vok
