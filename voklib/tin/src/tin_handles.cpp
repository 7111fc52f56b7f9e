/*
 * Keeps open TINs in a table of integer handles and gives handle-free access to one shared current
 * TIN. The opening routines build a list of option pairs, open the TIN, register it and make it
 * current; SetTin moves the current pointer, and CloseTin and EndTin empty slots. The record,
 * locate, section and parameter calls take no handle and act on the current TIN, so one must be
 * opened or selected first. A locate call leaves its cursor in lastCursor, and later queries about
 * the same point read it from there. The section calls share their latest count in the same way.
 */
#include "voklib/tin_handles.hpp"

#include <unistd.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "vmbase/hashtab.hpp"
#include "vmbase/msg.hpp"
#include "vmfeat/mero.hpp"

namespace vok {

namespace {

// Handles index entries directly. Slot 0 is kept null so that handle 0 can't name a TIN, which is
// why the vector is one longer than the capacity.
TinHandleTable table;
TIN_Object* current = nullptr;
// Belongs to the current TIN, so it is cleared whenever current moves to a different TIN or to
// null; otherwise the query functions would read a cursor of another or closed TIN.
TinCursor* lastCursor = nullptr;
int sectionCount = 0;

constexpr int kGrowth = 128;

// Gives the lowest free slot, so the handle of a closed TIN is used again by a later open. The
// first call creates 129 slots and returns 1. With handles 1 to 128 all taken, it returns 129 and
// the capacity becomes 256.
int register_tin(TIN_Object* tin) {
  if (table.capacity == 0) {
    table.capacity = kGrowth;
    table.entries.assign(static_cast<std::size_t>(kGrowth) + 1, nullptr);
  }
  for (int h = 1; h <= table.capacity; ++h) {
    if (table.entries[static_cast<std::size_t>(h)] == nullptr) {
      table.entries[static_cast<std::size_t>(h)] = tin;
      return h;
    }
  }
  const int h = table.capacity + 1;
  table.capacity += kGrowth;
  table.entries.resize(static_cast<std::size_t>(table.capacity) + 1, nullptr);
  table.entries[static_cast<std::size_t>(h)] = tin;
  return h;
}

// The TIN of a valid handle; ends the program otherwise.
TIN_Object* checked(int handle, const char* routine) {
  // Handle 0 passes this range test but is stopped below, because slot 0 holds null.
  if (handle < 0 || handle > table.capacity) {
    vm::mesrtnC(routine);
    vm::fatalC("Invalid Tin handle value");
  }
  // With no table yet the capacity is 0, so handle 0 gets this far; the empty test keeps it from
  // indexing an empty vector.
  TIN_Object* tin = table.entries.empty() ? nullptr : table.entries[static_cast<std::size_t>(handle)];
  if (tin == nullptr) {
    vm::mesrtnC(routine);
    vm::fatalC("Tin is closed");
  }
  return tin;
}

// Common end of every open. On failure only status is written: the handle variable, the current
// TIN and its cursor stay as they were. On success the new TIN becomes current even if another one
// was selected before.
void opened(TIN_Object* tin, int& handle, int density, int& status) {
  if (tin == nullptr) {
    status = -1;
    return;
  }
  current = tin;
  lastCursor = nullptr;
  if (density > 1) TIN_PrimeBattery(tin);
  handle = register_tin(tin);
  status = 0;
}

void open_with(std::string_view name, int& handle, int density, int& status, std::vector<TinOption> options) {
  opened(TIN_OpenTin(name, options.data(), static_cast<int>(options.size())), handle, density, status);
}

// Drops the shared pointers only if they refer to this TIN, so closing another one leaves the
// selection alone.
void forget(TIN_Object* tin) {
  if (current == tin) {
    current = nullptr;
    lastCursor = nullptr;
  }
}

}  // namespace

TinHandleTable& tin_handles() { return table; }

TIN_Object* CurrentTin() { return current; }
int TinHandleCapacity() { return table.capacity; }
// The quiet counterpart of checked: a handle out of range or an empty slot gives null and the
// program goes on.
TIN_Object* TinOfHandle(int handle) {
  if (handle < 1 || handle > table.capacity) return nullptr;
  return table.entries[static_cast<std::size_t>(handle)];
}

void OpenTin(vm::CFStr name, int& handle, const int& density, int& status) {
  std::vector<TinOption> o;
  // Option 6 carries the density, as it does in TinBuildIndex. Below 1 the list stays empty, so
  // option 0 is not passed either; OpenTinUpdate follows the same pattern with another value for
  // option 0.
  if (density >= 1) o = {{6, density}, {0, 1}};
  open_with(name.trimmed(), handle, density, status, o);
}

void OpenTinUpdate(vm::CFStr name, int& handle, const int& density, int& status) {
  std::vector<TinOption> o;
  if (density >= 1) o = {{6, density}, {0, 2}};
  open_with(name.trimmed(), handle, density, status, o);
}

void NewTin(const char* name, int& handle, const int& density, int& status) {
  // Unlike in the two opens above, options 0 and 1 are passed whatever the density is, and only
  // option 6 depends on it.
  std::vector<TinOption> o = {{0, 0}, {1, 0}};
  if (density >= 1) o.push_back({6, density});
  open_with(name == nullptr ? "" : name, handle, density, status, o);
}

void OpenScratchTin(int& handle, const int& density, int& status) {
  // The scratch name only labels an in-memory TIN: the empty file that
  // reserved the name is given back at once, so nothing stays on disk.
  char name[128];
  int st = 0;
  vm::scrnamC(name, sizeof name, st);
  if (st == 0) ::unlink(name);
  NewTin(name, handle, density, status);
}

void OpenNewTin(vm::CFStr name, int& handle, const int& density, int& status) {
  NewTin(name.str().c_str(), handle, density, status);
}

void CreateTinHandle(vm::CFStr name, int& handle, const int& density, int& status) {
  std::vector<TinOption> o = {{0, 2}, {1, 3}};
  if (density >= 1) o.push_back({6, density});
  open_with(name.trimmed(), handle, density, status, o);
}

// The handle is dropped here, but the TIN stays registered and is now current, so the caller
// reaches it through the handle-free calls. Density 0 means that option 6 is left out and no
// battery is primed.
void CreateTin(vm::CFStr name, int& status) {
  int handle = 0;
  CreateTinHandle(name, handle, 0, status);
}

void SetTin(const int& handle) {
  TIN_Object* tin = checked(handle, "SetTin");
  // Selecting the TIN that is already current keeps the last cursor, so TinPointOutside and
  // similar queries still answer for the last located point.
  if (tin != current) lastCursor = nullptr;
  current = tin;
}

void CloseTin(const int& handle) {
  TIN_Object* tin = checked(handle, "CloseTin");
  // The shared pointers are dropped before the TIN is closed. No other TIN takes over: after
  // closing the current one, current is null until the next open or SetTin. EndTin differs in
  // this.
  forget(tin);
  TIN_CloseTin(tin);
  table.entries[static_cast<std::size_t>(handle)] = nullptr;
}

// Handle 0 closes every TIN and takes the table back to its unused state, so the next open starts
// again at handle 1. Before any open it returns at once, whatever the handle.
void EndTin(const int& handle) {
  if (table.capacity == 0) return;
  if (handle == 0) {
    for (TIN_Object* tin : table.entries) {
      if (tin != nullptr) TIN_CloseTin(tin);
    }
    table.entries.clear();
    table.capacity = 0;
    current = nullptr;
    lastCursor = nullptr;
    return;
  }
  TIN_Object* tin = checked(handle, "EndTin");
  const bool wasCurrent = tin == current;
  TIN_CloseTin(tin);
  table.entries[static_cast<std::size_t>(handle)] = nullptr;
  if (wasCurrent) {
    current = nullptr;
    lastCursor = nullptr;
    // When the current TIN ends, the open one with the highest handle takes its place. With 1, 2
    // and 5 open and 5 current, ending 5 selects 2; if none is left, current stays null. Ending a
    // TIN that is not current changes no selection.
    for (int h = table.capacity; h >= 1; --h) {
      if (table.entries[static_cast<std::size_t>(h)] != nullptr) {
        current = table.entries[static_cast<std::size_t>(h)];
        break;
      }
    }
  }
}

namespace {
void save(TIN_Object* tin, vm::CFStr name, int& status) {
  const TinOption o{1, 1};
  const std::string n = name.str();
  status = TIN_SaveTin(tin, n, &o, 1);
  // A failed save is the answer; the workspace is registered only after a
  // good one.
  if (status < 0) return;
  // From here on status is the result of the registration, which replaces the result of the save.
  status = vm::creiftC(n.c_str());
}
}  // namespace

void SaveTin(const int& handle, vm::CFStr name, int& status) { save(checked(handle, "SaveTin"), name, status); }

void WriteTin(vm::CFStr name, int& status) {
  if (current == nullptr) {
    status = -1;
    return;
  }
  save(current, name, status);
}

// Calls the hook of the TIN behind the handle without making it current. NotifyTinChange does the
// same for the current TIN, and does nothing if there is none.
void RenderTin(const int& handle, const int& triangle) {
  TIN_Object* tin = checked(handle, "RenderTin");
  if (tin->maskHook != nullptr) tin->maskHook(tin, triangle);
}

void NotifyTinChange(const int& triangle) {
  if (current != nullptr && current->maskHook != nullptr) current->maskHook(current, triangle);
}

// This and the accessors below hand current on without testing it, so a TIN has to be current
// before they are called.
void GetTinRecord(std::int32_t* buffer, const int& triangle) { TIN_GetTriangle(current, triangle, buffer); }
void PutTinRecord(const std::int32_t* buffer, const int& triangle) { TIN_PutTriangle(current, triangle, buffer); }
void GetTinRecord2(std::int32_t* buffer, const int& triangle) { TIN_GetEdges(current, triangle, buffer); }
void PutTinRecord2(const std::int32_t* buffer, const int& triangle) { TIN_PutEdges(current, triangle, buffer); }

void GetTinNodeXY(double& x, double& y, const int& node) {
  // Starts at zero, so the caller gets 0, 0 if the read leaves the pair unwritten.
  double xy[2] = {0, 0};
  TIN_GetNodeXY(current, node, xy);
  x = xy[0];
  y = xy[1];
}
void SetTinNodeXY(const double& x, const double& y, const int& node) {
  const double xy[2] = {x, y};
  TIN_PutNodeXY(current, node, xy);
}
void GetTinNodeZ(const int& node, float& z) { TIN_GetNodeZ(current, node, &z); }
void SetTinNodeZ(const float& z, const int& node) { TIN_PutNodeZ(current, node, &z); }
void UpdateTinNodeZ(const float& z, const int& node) { TIN_UpdateNodeZ(current, node, &z); }
void PutTinHullRecord(const std::int32_t& value, const int& index) { TIN_PutHull(current, index, &value); }
std::int32_t GetTinHullRecord(const int& index) {
  std::int32_t v = 0;
  TIN_GetHull(current, index, &v);
  return v;
}
void PutTinAuxRecord(const std::int32_t* buffer, const int& index) { TIN_PutAux(current, index, buffer); }
void GetTinAuxRecord(std::int32_t* buffer, const int& index) { TIN_GetAux(current, index, buffer); }
bool TinMasked(const int& triangle) { return !TIN_Unmasked(current, triangle); }
void SetTinMask(const int& triangle) { TIN_SetMask(current, triangle, true); }

// A TIN without a mask channel counts as unmasked; otherwise the scan stops at the first byte that
// isn't zero.
bool TinHasMask() {
  const vm::MemChannel* m = current->maskChannel.get();
  if (m == nullptr) return false;
  return std::any_of(m->data.begin(), m->data.end(), [](unsigned char b) { return b != 0; });
}

void DropTinMask() {
  vm::MEM_CloseChannel(current->maskChannel, 2);
  // With the pointer empty, TinHasMask answers false from its null test.
  current->maskChannel.reset();
}

void TrackTinChanges() {
  // The option value is an integer, so the hook's address travels in it as an intptr_t.
  const TinOption o{19, reinterpret_cast<std::intptr_t>(&TIN_SelectTriangleHook)};
  TIN_SetOptions(current, &o, 1);
}

void UnselectTinTriangle(const int& triangle) { TIN_UnselectTriangle(current, triangle); }

void SetTinSwapOption() {
  const TinOption o{12, 1};
  TIN_SetOptions(current, &o, 1);
}

void ResetTinCursors() { TIN_InvalidateCursors(current); }

void TinBuildIndex(const int& density) {
  // The density is set before the battery is created, and the battery exists before it is primed.
  const TinOption o{6, density};
  TIN_SetOptions(current, &o, 1);
  TIN_CreateBattery(current);
  TIN_PrimeBattery(current);
}

int LocateTinPoint(const double& x, const double& y, int& triangle, int& vertex, int& edge) {
  const double p[2] = {x, y};
  TinCursor* c = current->locate(current, p);
  lastCursor = c;
  // A point outside is reported by the sign: if the cursor rests at triangle 12 and the point lies
  // outside, the caller gets -12. The function's own result is the exit edge, which
  // TinPointExitSide can repeat later.
  triangle = c->outside ? -c->triangle : c->triangle;
  vertex = c->vertexHit;
  edge = c->onEdge;
  return c->exitEdge;
}

void GetTinZ(const double& x, const double& y, float& z) {
  const double p[2] = {x, y};
  // The height comes from TIN_PointZ; this locate is what makes TinPointOutside and
  // GetTinCursorState refer to the point.
  lastCursor = current->locate(current, p);
  z = TIN_PointZ(current, p);
}

void TinStepStop(TinCursor*, int* status, double, double, double, int, int) {
  if (status != nullptr) *status = 0;
}

// Evaluates the height at a point using a chosen triangle in place of the one the search found.
// Triangle 0, or the one already found, skips the walk. The cursor is shared, so its step hook is
// put back afterwards, or later walks would also stop after one step.
void GetTinZInTriangle(const int& triangle, const double& x, const double& y, float& z) {
  const double p[2] = {x, y};
  TinCursor* c = current->locate(current, p);
  lastCursor = c;
  if (triangle != 0 && triangle != c->triangle) {
    // One step from triangle t: the walk ends in t.
    const TinStepHook saved = c->stepHook;
    c->stepHook = TinStepStop;
    c->pending = triangle;
    c->triangle = -99;
    TIN_MoveCursor(c, p);
    c->stepHook = saved;
  }
  z = c->outside ? current->noData : TIN_CursorZ(c);
}

// Before any locate, or after the current TIN has changed, this is false and the exit side is 0.
bool TinPointOutside() { return lastCursor != nullptr && lastCursor->outside; }
int TinPointExitSide() { return lastCursor != nullptr ? lastCursor->exitEdge : 0; }

void GetTinCursorState(int& triangle, int& vertex, double& z1, double& z2, double& z3) {
  if (lastCursor == nullptr) {
    triangle = vertex = 0;
    z1 = z2 = z3 = 0;
    return;
  }
  triangle = lastCursor->triangle;
  vertex = lastCursor->vertexHit;
  z1 = lastCursor->z1;
  z2 = lastCursor->z2;
  z3 = lastCursor->z3;
}

int AddTinPoint(const double& x, const double& y, const float& z, int& result) {
  result = TIN_AddPoint(current, TinPoint{x, y, z});
  return result;
}

int InsertTinNode(const int& node) { return TIN_InsertNode(current, node); }

void GetTinNeighbor(const int& triangle, const int& edge, int& neighbour, int& itsEdge) {
  const TinSide s = TIN_Neighbor(current, triangle, edge);
  neighbour = s.triangle;
  itsEdge = s.side;
}
void GetTinActiveNeighbor(const int& triangle, const int& edge, int& neighbour, int& itsEdge) {
  const TinSide s = TIN_ActiveNeighbor(current, triangle, edge);
  neighbour = s.triangle;
  itsEdge = s.side;
}
void PushTinEdge(const int& triangle, const int& edge) { TIN_PushEdge(current, triangle, edge); }
int RestoreTinDelaunay() { return TIN_RestoreDelaunay(current); }

void BeginTinSection() { TIN_BeginSection(current); }
int AddTinSectionPoint(const double& x, const double& y) {
  const double p[2] = {x, y};
  sectionCount = TIN_AddSectionPoint(current, p);
  return sectionCount;
}
// Starts a section of its own and reports the count after the second point; the count after the
// first is discarded. It doesn't end the section, so the points can then be fetched with
// NextTinSectionPoint.
void TinSectionSegment(const double& x1, const double& y1, const double& x2, const double& y2, int& count) {
  TIN_BeginSection(current);
  AddTinSectionPoint(x1, y1);
  count = AddTinSectionPoint(x2, y2);
}
void NextTinSectionPoint(double& x, double& y, float& z) {
  TinPoint p;
  sectionCount = TIN_NextSectionPoint(current, nullptr, nullptr, nullptr, &p);
  x = p.x;
  y = p.y;
  z = p.z;
}
void EndTinSection() { TIN_EndSection(current); }
int TinSectionCount() { return sectionCount; }

// Translates item numbers into parameter codes and copies raw bytes into value, so the caller must
// supply room of the item's own type. Items 3 to 5 and 11, 13, 14 and 15 write an int; 9, 10 and
// 12 a float. An unknown item leaves value untouched.
void GetTinParam(const int& item, void* value) {
  TIN_Object* t = current;
  auto param_int = [&](int code) {
    int v = 0;
    TIN_GetParam(t, code, &v);
    return v;
  };
  auto put_int = [&](int v) { std::memcpy(value, &v, sizeof v); };
  auto put_float = [&](float v) { std::memcpy(value, &v, sizeof v); };
  switch (item) {
    case 3: put_int(param_int(0)); break;
    case 4: put_int(param_int(1)); break;
    case 5: {
      const int h = param_int(2);
      // A zero means not set here, so another parameter stands in. Items 13 and 14 do the same and
      // fall back to the codes behind items 4 and 3.
      put_int(h != 0 ? h : param_int(9));
      break;
    }
    case 6: TIN_GetParam(t, 3, value); break;
    case 7: TIN_GetParam(t, 4, value); break;
    case 8: TIN_GetParam(t, 6, value); break;
    case 9:
    case 10: {
      float r[2];
      TIN_GetParam(t, 7, r);
      put_float(item == 9 ? r[0] : r[1]);
      break;
    }
    case 11: put_int(t->reserved[0]); break;
    case 12: {
      const int v = param_int(8);
      // The integer packs three parts in decimal: 10203 splits into 1, 2 and 3 and gives 1 + 0.2 +
      // 0.03 = 1.23.
      put_float(static_cast<float>(v / 10000) + static_cast<float>((v / 100) % 100) * 0.1f +
                static_cast<float>(v % 100) * 0.01f);
      break;
    }
    case 13: {
      const int v = param_int(10);
      put_int(v != 0 ? v : param_int(1));
      break;
    }
    case 14: {
      const int v = param_int(11);
      put_int(v != 0 ? v : param_int(0));
      break;
    }
    case 15: put_int(param_int(9)); break;
    default: break;
  }
}

int SetTinParam(const void* value, const int& item) {
  TIN_Object* t = current;
  switch (item) {
    case 3: return TIN_SetParam(t, 0, value);
    case 4: return TIN_SetParam(t, 1, value);
    case 5: return TIN_SetParam(t, 2, value);
    case 6: return TIN_SetParam(t, 3, value);
    case 7: return TIN_SetParam(t, 4, value);
    case 8: return TIN_SetParam(t, 6, value);
    case 9:
    case 10: {
      float r[2];
      // Items 9 and 10 are the two halves of one parameter, so the pair is read first and written
      // back with one half replaced; the other half keeps its value.
      TIN_GetParam(t, 7, r);
      std::memcpy(item == 9 ? &r[0] : &r[1], value, sizeof(float));
      return TIN_SetParam(t, 7, r);
    }
    // Items 11 and 12 can be read but not set: the nonzero result is the answer and nothing
    // changes. An unknown item returns its own number.
    case 11: return 8;
    case 12: return 9;
    case 13: return TIN_SetParam(t, 10, value);
    case 14: return TIN_SetParam(t, 11, value);
    case 15: return TIN_SetParam(t, 9, value);
    default: return item;
  }
}

// The three readers differ only in the type of the buffer. No conversion takes place, so item 9
// has to be read with TinItemFloat; through TinItemInt its float bits would come back as an
// integer. An unknown item gives 0.
int TinItemInt(int item) {
  int v = 0;
  GetTinParam(item, &v);
  return v;
}
double TinItemReal(int item) {
  double v = 0;
  GetTinParam(item, &v);
  return v;
}
float TinItemFloat(int item) {
  float v = 0;
  GetTinParam(item, &v);
  return v;
}
void SetTinItemInt(int item, int value) { SetTinParam(&value, item); }
void SetTinItemReal(int item, double value) { SetTinParam(&value, item); }
void SetTinItemFloat(int item, float value) { SetTinParam(&value, item); }

void ApplyTinZFactor(const float& factor) {
  if (current == nullptr) return;
  // A factor of 0 or one equal to the present factor is ignored, with no message. Code 5 has no
  // item number in SetTinParam.
  if (factor != 0.0f && factor != current->zFactor) {
    vm::MESRL(factor);
    vm::informC("Applying z_factor of %1%...");
    TIN_SetParam(current, 5, &factor);
  }
}

// Numbers the sides from 1 without gaps: triangle 1 has codes 1 to 3, and side 2 of triangle 5 is
// 15 + 2 - 3 = 14. No valid side gets 0.
int TinEdgeCode(const int& triangle, const int& edge) { return 3 * triangle + edge - 3; }

void SplitTinEdgeCode(const std::int32_t& entry, int& triangle, int& edge) {
  const TinSide s = TIN_DecodeCode(entry);
  triangle = s.triangle;
  edge = s.side;
}

void TINNBR(const int& triangle, const int& edge, int& neighbour, int& itsEdge) {
  GetTinNeighbor(triangle, edge, neighbour, itsEdge);
}
void TINNBU(const int& triangle, const int& edge, int& neighbour, int& itsEdge) {
  GetTinActiveNeighbor(triangle, edge, neighbour, itsEdge);
}

}  // namespace vok
