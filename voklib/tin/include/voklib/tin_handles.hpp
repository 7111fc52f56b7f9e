// TIN handles: the open TINs of the line-oriented routines under small
// integer handles, one of them the current TIN on which the entry points
// work, and the cursor of the last point located. Every argument is passed
// by reference; texts carry their length. Reals are 8-byte unless marked;
// z values are 4-byte reals; node, triangle and record numbers count from 1.
#pragma once

#include <cstdint>
#include <vector>

#include "vmbase/ftext.hpp"
#include "voklib/tin.hpp"

namespace vok {

// The table of open TINs: entry 0 is never used; the capacity grows by 128.
struct TinHandleTable {
  std::vector<TIN_Object*> entries;  // capacity + 1 entries once created
  int capacity = 0;
};
TinHandleTable& tin_handles();

// Opening and closing. A failed open sets status -1 and leaves the table
// and the current TIN as they were; a successful one makes the TIN current.
void OpenTin(vm::CFStr name, int& handle, const int& density, int& status);
void OpenTinUpdate(vm::CFStr name, int& handle, const int& density, int& status);
void NewTin(const char* name, int& handle, const int& density, int& status);
void OpenScratchTin(int& handle, const int& density, int& status);
void OpenNewTin(vm::CFStr name, int& handle, const int& density, int& status);
void CreateTinHandle(vm::CFStr name, int& handle, const int& density, int& status);
void CreateTin(vm::CFStr name, int& status);
void SetTin(const int& handle);
void CloseTin(const int& handle);
void EndTin(const int& handle);
// Saves the TIN under the name; status is the save's failure (below 0), or
// else the result of registering the TIN's workspace.
void SaveTin(const int& handle, vm::CFStr name, int& status);
void WriteTin(vm::CFStr name, int& status);
void RenderTin(const int& handle, const int& triangle);
void NotifyTinChange(const int& triangle);

// The current TIN (none: nullptr) and the table's capacity.
TIN_Object* CurrentTin();
int TinHandleCapacity();
// The TIN of a handle, nullptr when the entry is empty or out of range.
TIN_Object* TinOfHandle(int handle);

// Records of the current TIN.
void GetTinRecord(std::int32_t* buffer, const int& triangle);
void PutTinRecord(const std::int32_t* buffer, const int& triangle);
void GetTinRecord2(std::int32_t* buffer, const int& triangle);
void PutTinRecord2(const std::int32_t* buffer, const int& triangle);
void GetTinNodeXY(double& x, double& y, const int& node);
void SetTinNodeXY(const double& x, const double& y, const int& node);
void GetTinNodeZ(const int& node, float& z);
void SetTinNodeZ(const float& z, const int& node);
void UpdateTinNodeZ(const float& z, const int& node);
void PutTinHullRecord(const std::int32_t& value, const int& index);
std::int32_t GetTinHullRecord(const int& index);
void PutTinAuxRecord(const std::int32_t* buffer, const int& index);
void GetTinAuxRecord(std::int32_t* buffer, const int& index);
bool TinMasked(const int& triangle);
void SetTinMask(const int& triangle);
bool TinHasMask();
void DropTinMask();
void TrackTinChanges();
void UnselectTinTriangle(const int& triangle);
void SetTinSwapOption();
void ResetTinCursors();
void TinBuildIndex(const int& density);

// Point location on the current TIN; the cursor is remembered.
int LocateTinPoint(const double& x, const double& y, int& triangle, int& vertex, int& edge);
void GetTinZ(const double& x, const double& y, float& z);
void TinStepStop(TinCursor* cursor, int* status, double a1, double a3, double a2, int previousVertex, int vertex);
void GetTinZInTriangle(const int& triangle, const double& x, const double& y, float& z);
bool TinPointOutside();
int TinPointExitSide();
void GetTinCursorState(int& triangle, int& vertex, double& z1, double& z2, double& z3);

// Insertion and neighbours.
int AddTinPoint(const double& x, const double& y, const float& z, int& result);
int InsertTinNode(const int& node);
void GetTinNeighbor(const int& triangle, const int& edge, int& neighbour, int& itsEdge);
void GetTinActiveNeighbor(const int& triangle, const int& edge, int& neighbour, int& itsEdge);
void PushTinEdge(const int& triangle, const int& edge);
int RestoreTinDelaunay();

// Sections along lines.
void BeginTinSection();
int AddTinSectionPoint(const double& x, const double& y);
void TinSectionSegment(const double& x1, const double& y1, const double& x2, const double& y2, int& count);
void NextTinSectionPoint(double& x, double& y, float& z);
void EndTinSection();
int TinSectionCount();

// Properties by item code: 3 nodes, 4 triangles, 5 hull entries, 6 box (four
// reals), 7 tolerance, 8 parameter 6 (reals), 9 and 10 minimum and maximum z,
// 12 version (4-byte reals), 11 the reserved header word, 13 data triangles,
// 14 data nodes, 15 outer hull entries (integers).
void GetTinParam(const int& item, void* value);
int SetTinParam(const void* value, const int& item);
// Typed forms of the two for C++ callers.
int TinItemInt(int item);
double TinItemReal(int item);
float TinItemFloat(int item);
void SetTinItemInt(int item, int value);
void SetTinItemReal(int item, double value);
void SetTinItemFloat(int item, float value);
void ApplyTinZFactor(const float& factor);
int TinEdgeCode(const int& triangle, const int& edge);
void SplitTinEdgeCode(const std::int32_t& entry, int& triangle, int& edge);
void TINNBR(const int& triangle, const int& edge, int& neighbour, int& itsEdge);
void TINNBU(const int& triangle, const int& edge, int& neighbour, int& itsEdge);

}  // namespace vok
