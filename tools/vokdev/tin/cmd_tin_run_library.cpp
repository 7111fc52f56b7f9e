// The TIN library's own functions in "vokdev tin run". A TIN is named by a
// handle of the handle layer (OpenTin and the rest) or by the number
// TIN_OpenTin gave the script (from 1001 up); cursors, edge lists, edge
// records, point lists and popped points by the numbers the routines that
// made them printed. Every such number is looked up before use, and a
// cursor or record whose TIN has been closed is refused, so no word of a
// script reaches freed memory.
#include <algorithm>
#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

#include "gk_script.hpp"
#include "tin_script_bind.hpp"
#include "voklib/tin.hpp"
#include "voklib/tin_breakline.hpp"
#include "voklib/tin_handles.hpp"

namespace tinscript {

namespace {

constexpr int kFirstOwnTin = 1001;

struct Registry {
  std::map<int, vok::TIN_Object*> tins;  // opened by TIN_OpenTin, closed by TIN_CloseTin
  int next_tin = kFirstOwnTin;
  // Cursors: the script's own (TIN_NewCursor) or one of a TIN's, kept as
  // which of them (0 default, 1 work, 2 + k the box index's k-th).
  struct CursorRef {
    std::unique_ptr<vok::TinCursor> own;
    vok::TIN_Object* tin = nullptr;
    int which = 0;
  };
  std::map<int, CursorRef> cursors;
  std::map<int, std::unique_ptr<vok::TIN_EdgeList>> edge_lists;
  std::map<int, vok::TinEdgeRecord> edges;
  std::map<int, vok::TIN_PointList> point_lists;
  std::map<int, std::optional<vok::TIN_PointNode>> points;
  int next = 1;
};
Registry& reg() {
  static Registry r;
  return r;
}

bool tin_open(const vok::TIN_Object* t) {
  if (t == nullptr) return false;
  for (int h = 1; h <= vok::TinHandleCapacity(); ++h)
    if (vok::TinOfHandle(h) == t) return true;
  for (const auto& [n, own] : reg().tins)
    if (own == t) return true;
  return false;
}

template <class Map>
typename Map::mapped_type& lookup(Map& m, int word, const char* what) {
  const auto it = m.find(word);
  if (it == m.end()) throw std::runtime_error(std::string("no ") + what + " " + std::to_string(word));
  return it->second;
}

// Registers a cursor the TIN owns; 0 for none.
int keep_cursor(vok::TinCursor* p) {
  if (p == nullptr) return 0;
  vok::TIN_Object* t = p->tin;
  Registry::CursorRef r;
  r.tin = t;
  if (p == t->defaultCursor.get()) {
    r.which = 0;
  } else if (p == t->workCursor.get()) {
    r.which = 1;
  } else if (t->battery && p >= t->battery->cursors.data() &&
             p < t->battery->cursors.data() + t->battery->cursors.size()) {
    r.which = 2 + static_cast<int>(p - t->battery->cursors.data());
  } else {
    throw std::runtime_error("the routine gave a cursor this script cannot keep");
  }
  const int n = reg().next++;
  reg().cursors.emplace(n, std::move(r));
  return n;
}

vok::TinCursor* cursor_word(int word) {
  Registry::CursorRef& r = lookup(reg().cursors, word, "cursor");
  if (r.own) {
    if (!tin_open(r.own->tin)) throw std::runtime_error("the TIN of cursor " + std::to_string(word) + " is closed");
    return r.own.get();
  }
  if (!tin_open(r.tin)) throw std::runtime_error("the TIN of cursor " + std::to_string(word) + " is closed");
  if (r.which == 0 && r.tin->defaultCursor) return r.tin->defaultCursor.get();
  if (r.which == 1 && r.tin->workCursor) return r.tin->workCursor.get();
  const std::size_t k = static_cast<std::size_t>(r.which - 2);
  if (r.which >= 2 && r.tin->battery && k < r.tin->battery->cursors.size()) return &r.tin->battery->cursors[k];
  throw std::runtime_error("cursor " + std::to_string(word) + " is gone");
}

vok::TIN_EdgeCursor* edge_word(int word) {
  vok::TinEdgeRecord& r = lookup(reg().edges, word, "edge record");
  if (!r) throw std::runtime_error("edge record " + std::to_string(word) + " is freed");
  if (!tin_open(r->owner)) throw std::runtime_error("the TIN of edge record " + std::to_string(word) + " is closed");
  return &*r;
}

int keep_edge(vok::TinEdgeRecord r) {
  if (!r) return 0;
  const int n = reg().next++;
  reg().edges.emplace(n, std::move(r));
  return n;
}

int keep_point(std::optional<vok::TIN_PointNode> p) {
  if (!p) return 0;
  const int n = reg().next++;
  reg().points.emplace(n, std::move(p));
  return n;
}

vok::TIN_EdgeList* list_word(int word) {
  auto& l = lookup(reg().edge_lists, word, "edge list");
  if (!l) throw std::runtime_error("edge list " + std::to_string(word) + " is freed");
  return l.get();
}

// The pairs (code, value) of TIN_OpenTin's and TIN_SaveTin's options:
// codes 2, 3, 10 and 11 take the value as a real (its 4-byte bits are
// passed); codes 16 to 20 take addresses, which a script has none of.
std::vector<vok::TinOption> options_of(const std::vector<double>& v, int count) {
  if (count < 0 || v.size() < 2 * static_cast<std::size_t>(count))
    throw std::runtime_error("COUNT options need 2 x COUNT numbers (code, value)");
  std::vector<vok::TinOption> o;
  for (int i = 0; i < count; ++i) {
    const int code = static_cast<int>(v[2 * static_cast<std::size_t>(i)]);
    const double value = v[2 * static_cast<std::size_t>(i) + 1];
    if (code >= 16 && code <= 20) throw std::runtime_error("option " + std::to_string(code) + " takes an address");
    vok::TinOption t;
    t.code = code;
    t.value = code == 2 || code == 3 || code == 10 || code == 11
                  ? static_cast<std::intptr_t>(vok::TIN_FloatBits(static_cast<float>(value)))
                  : static_cast<std::intptr_t>(value);
    o.push_back(t);
  }
  return o;
}

using gkscript::Call;
using gkscript::Routine;

vok::TinPoint point_of(Call& c) {
  const std::vector<double> v = c.numbers(3);
  return {v[0], v[1], static_cast<float>(v[2])};
}
std::array<double, 2> xy_of(Call& c) {
  const std::vector<double> v = c.numbers(2);
  return {v[0], v[1]};
}
vok::TIN_Object* tin_of(Call& c) { return tin_word(c.integer()); }
// A side of a triangle, 1 to 3 (what an edge record is loaded from).
int side_of(Call& c) {
  const int k = c.integer();
  if (k < 1 || k > 3) throw std::runtime_error("a side is 1, 2 or 3");
  return k;
}
vok::TinCursor* cursor_of(Call& c) { return cursor_word(c.integer()); }

// NAME TIN INDEX [WORDS]: the record written; NAME TIN INDEX: [WORDS] and
// the result.
template <class F>
Routine words_out(F f, std::size_t n) {
  return [f, n](Call& c) {
    vok::TIN_Object* t = tin_of(c);
    const int i = c.integer();
    std::vector<std::int32_t> w(n, 0);
    const int r = f(t, i, w.data());
    c.out_array(w);
    c.out(r);
  };
}
template <class F>
Routine words_in(F f, std::size_t n) {
  return [f, n](Call& c) {
    vok::TIN_Object* t = tin_of(c);
    const int i = c.integer();
    const std::vector<double> v = c.numbers(n);
    const std::vector<std::int32_t> w(v.begin(), v.end());
    c.out(f(t, i, w.data()));
  };
}

// The TIN library's hooks a script may install by name.
struct HookNames {
  std::map<std::string, vok::TinCursorHook> moves{
      {"TIN_CursorPreMove", vok::TIN_CursorPreMove},
      {"TIN_CursorPostMove", vok::TIN_CursorPostMove},
      {"TIN_GatherPreMove", vok::TIN_GatherPreMove},
  };
  std::map<std::string, vok::TinStepHook> steps{
      {"GatherPointsToAdd", vok::GatherPointsToAdd},
      {"TIN_LineStepSwap", vok::TIN_LineStepSwap},
      {"TIN_LineSnapStepDensify", vok::TIN_LineSnapStepDensify},
      {"TIN_LineSnapStepSwap", vok::TIN_LineSnapStepSwap},
      {"TIN_QueueCrossedEdge", vok::TIN_QueueCrossedEdge},
      {"TIN_MarkBreaklineEdge", vok::TIN_MarkBreaklineEdge},
      {"TIN_StopAfterStep", vok::TIN_StopAfterStep},
      {"TIN_SectionStep", vok::TIN_SectionStep},
      {"TinStepStop", vok::TinStepStop},
  };
};
const HookNames& hooks() {
  static const HookNames h;
  return h;
}
template <class M>
typename M::mapped_type hook_of(const M& m, const std::string& name) {
  if (name.empty() || name == "none") return nullptr;
  const auto it = m.find(name);
  if (it == m.end()) throw std::runtime_error("no hook named " + name);
  return it->second;
}
template <class M, class F>
std::string name_of(const M& m, F f) {
  if (f == nullptr) return "none";
  for (const auto& [n, g] : m)
    if (g == f) return n;
  return "other";
}

// A popped node: its number first (0 when nothing was popped; an @name
// after the line keeps it), then X Y Z, and the tag a point list's node
// carries (a TIN's own nodes carry their TIN).
void show_popped(Call& c, std::optional<vok::TIN_PointNode> n, bool tag) {
  if (!n) {
    c.out(0);
    return;
  }
  const vok::TIN_PointNode node = *n;
  c.out(keep_point(std::move(n)));
  c.out(node.point.x);
  c.out(node.point.y);
  c.out(node.point.z);
  if (tag) c.out(static_cast<double>(node.tag));
}

// TIN_NextSectionPoint and TIN_PeekSectionPoint: SURFACE INSIDE KIND [X Y Z] and the result.
template <class F>
Routine section_read(F f) {
  return [f](Call& c) {
    vok::TIN_Object* t = tin_of(c);
    int surface = 0, inside = 0, kind = 0;
    vok::TinPoint p;
    const int r = f(t, &surface, &inside, &kind, &p);
    c.out(surface);
    c.out(inside);
    c.out(kind);
    c.out_array(std::vector<double>{p.x, p.y, p.z});
    c.out(r);
  };
}

void routines_from_tin_opentin(gkscript::Table& into) {
  // clang-format off
  into.insert({
      // opening and life: TIN_OpenTin "NAME" [CODE VALUE ...] COUNT: the TIN's number (0 none)
      {"TIN_OpenTin", [](Call& c) {
         const std::string name = c.text();
         const std::vector<double> v = c.array();
         const std::vector<vok::TinOption> o = options_of(v, c.integer());
         vok::TIN_Object* t = vok::TIN_OpenTin(name, o.data(), static_cast<int>(o.size()));
         int n = 0;
         if (t != nullptr) reg().tins.emplace(n = reg().next_tin++, t);
         c.out(n);
       }},
      // TIN_SaveTin TIN|0 "NAME" [CODE VALUE ...] COUNT
      {"TIN_SaveTin", [](Call& c) {
         vok::TIN_Object* t = tin_word(c.integer(), true);
         const std::string name = c.text();
         const std::vector<double> v = c.array();
         const std::vector<vok::TinOption> o = options_of(v, c.integer());
         c.out(vok::TIN_SaveTin(t, name, o.data(), static_cast<int>(o.size())));
       }},
      // only a TIN the script opened: the handle layer closes its own
      {"TIN_CloseTin", [](Call& c) {
         const int w = c.integer();
         vok::TIN_Object* t = lookup(reg().tins, w, "TIN opened by TIN_OpenTin");
         reg().tins.erase(w);
         c.out(vok::TIN_CloseTin(t));
       }},
      {"TIN_Exists", bound(vok::TIN_Exists)},
      {"TIN_CheckLayout", bound(vok::TIN_CheckLayout)},
      {"TIN_ConvertMaskEdges", bound(vok::TIN_ConvertMaskEdges)},
      {"TIN_ClearNodeFlags", bound(vok::TIN_ClearNodeFlags)},
      {"TIN_InitObject", bound(vok::TIN_InitObject)},
      {"TIN_PutHeader", bound(vok::TIN_PutHeader)},
      {"TIN_CreateMSK", bound(vok::TIN_CreateMSK)},
      {"TIFEXI", bound(vok::TIFEXI)},
      {"TIN_SetOptions", [](Call& c) {
         vok::TIN_Object* t = tin_of(c);
         const std::vector<double> v = c.array();
         const std::vector<vok::TinOption> o = options_of(v, c.integer());
         vok::TIN_SetOptions(t, o.data(), static_cast<int>(o.size()));
       }},
      // record access: TIN_GetNodeXY TIN N: [X Y] RESULT
      {"TIN_GetNodeXY", [](Call& c) {
         vok::TIN_Object* t = tin_of(c);
         const int n = c.integer();
         double xy[2] = {0, 0};
         const int r = vok::TIN_GetNodeXY(t, n, xy);
         c.out_array(std::vector<double>(xy, xy + 2));
         c.out(r);
       }},
      {"TIN_PutNodeXY", bound(vok::TIN_PutNodeXY)},
      {"TIN_GetNodeZ", [](Call& c) {
         vok::TIN_Object* t = tin_of(c);
         const int n = c.integer();
         float z = 0;
         const int r = vok::TIN_GetNodeZ(t, n, &z);
         c.out(z);
         c.out(r);
       }},
      {"TIN_PutNodeZ", [](Call& c) {
         vok::TIN_Object* t = tin_of(c);
         const int n = c.integer();
         const float z = c.real();
         c.out(vok::TIN_PutNodeZ(t, n, &z));
       }},
      {"TIN_UpdateNodeZ", [](Call& c) {
         vok::TIN_Object* t = tin_of(c);
         const int n = c.integer();
         const float z = c.real();
         c.out(vok::TIN_UpdateNodeZ(t, n, &z));
       }},
      {"TIN_GetTriangle", words_out(vok::TIN_GetTriangle, 3)},
      {"TIN_PutTriangle", words_in(vok::TIN_PutTriangle, 3)},
      {"TIN_GetEdges", words_out(vok::TIN_GetEdges, 3)},
      {"TIN_PutEdges", words_in(vok::TIN_PutEdges, 3)},
      {"TIN_GetHull", words_out(vok::TIN_GetHull, 1)},
      {"TIN_PutHull", words_in(vok::TIN_PutHull, 1)},
      {"TIN_PutAux", words_in(vok::TIN_PutAux, 2)},
      {"TIN_GetAux", words_out(vok::TIN_GetAux, 2)},
      // mask, selection, no data
      {"TIN_Unmasked", bound(vok::TIN_Unmasked)},
      {"TIN_SetMask", bound(vok::TIN_SetMask)},
      {"TIN_SelectTriangle", bound(vok::TIN_SelectTriangle)},
      {"TIN_UnselectTriangle", bound(vok::TIN_UnselectTriangle)},
      {"TIN_Selected", bound(vok::TIN_Selected)},
      {"TIN_NoDataValue", bound(vok::TIN_NoDataValue)},
      {"TIN_IsNoData", bound(vok::TIN_IsNoData)},
      // parameters: TIN_GetParam TIN CODE: the value (the box four reals,
      // the z range two); TIN_SetParam TIN CODE VALUE|[VALUES]
      {"TIN_GetParam", [](Call& c) {
         vok::TIN_Object* t = tin_of(c);
         const int code = c.integer();
         double d[4] = {0, 0, 0, 0};
         float f[2] = {0, 0};
         std::int32_t i = 0;
         int r = 0;
         if (code == 3) { r = vok::TIN_GetParam(t, code, d); c.out_array(std::vector<double>(d, d + 4)); }
         else if (code >= 4 && code <= 6) { r = vok::TIN_GetParam(t, code, d); c.out(d[0]); }
         else if (code == 7) { r = vok::TIN_GetParam(t, code, f); c.out_array(std::vector<float>(f, f + 2)); }
         else { r = vok::TIN_GetParam(t, code, &i); c.out(i); }
         c.out(r);
       }},
      {"TIN_SetParam", [](Call& c) {
         vok::TIN_Object* t = tin_of(c);
         const int code = c.integer();
         const std::vector<double> v = c.array();
         const std::size_t want = code == 3 ? 4 : code == 7 ? 2 : 1;
         if (v.size() != want) throw std::runtime_error("parameter " + std::to_string(code) + " takes " + std::to_string(want) + " numbers");
         double d[4] = {0, 0, 0, 0};
         std::copy(v.begin(), v.end(), d);
         const float f[2] = {static_cast<float>(v[0]), static_cast<float>(want > 1 ? v[1] : 0)};
         const std::int32_t i = static_cast<std::int32_t>(v[0]);
         const void* p = code == 3 || code == 4 || code == 6 ? static_cast<const void*>(d)
                         : code == 5 || code == 7 ? static_cast<const void*>(f) : static_cast<const void*>(&i);
         c.out(vok::TIN_SetParam(t, code, p));
       }},
      // insertion
      {"TIN_AddPoint", bound(vok::TIN_AddPoint)},
      {"TIN_InsertNode", bound(vok::TIN_InsertNode)},
      {"TIN_AddPointAtCursor", [](Call& c) {
         vok::TinCursor* k = cursor_of(c);
         const vok::TinPoint p = point_of(c);
         c.out(vok::TIN_AddPointAtCursor(k, p));
       }},
      {"TIN_InsertNodeAtCursor", [](Call& c) {
         vok::TinCursor* k = cursor_of(c);
         const int n = c.integer();
         const auto xy = xy_of(c);
         c.out(vok::TIN_InsertNodeAtCursor(k, n, xy.data()));
       }},
      {"TIN_RestoreDelaunay", bound(vok::TIN_RestoreDelaunay)},
      {"TIN_InsertPendingPoints", bound(vok::TIN_InsertPendingPoints)},
      {"TIN_SnapCursorToVertex", [](Call& c) {
         vok::TinCursor* k = cursor_of(c);
         vok::TIN_SnapCursorToVertex(k);
         c.out(k->vertexHit);
       }},
      // cursors: the routines that give a cursor print its number
      {"TIN_NewCursor", [](Call& c) {
         vok::TIN_Object* t = tin_of(c);
         Registry::CursorRef r;
         r.own = vok::TIN_NewCursor(t);
         int n = 0;
         if (r.own) reg().cursors.emplace(n = reg().next++, std::move(r));
         c.out(n);
       }},
      {"TIN_FreeCursor", [](Call& c) {
         const int w = c.integer();
         Registry::CursorRef& r = lookup(reg().cursors, w, "cursor");
         if (!r.own) throw std::runtime_error("cursor " + std::to_string(w) + " belongs to its TIN");
         vok::TIN_FreeCursor(r.own);
         reg().cursors.erase(w);
       }},
      {"TIN_MoveCursor", [](Call& c) {
         vok::TinCursor* k = cursor_of(c);
         const auto p = xy_of(c);
         c.out(vok::TIN_MoveCursor(k, p.data()));
       }},
      {"TIN_LocateCursor", [](Call& c) {
         vok::TIN_Object* t = tin_of(c);
         const auto p = xy_of(c);
         c.out(keep_cursor(vok::TIN_LocateCursor(t, p.data())));
       }},
      {"TIN_LocateDefault", [](Call& c) {
         vok::TIN_Object* t = tin_of(c);
         const auto p = xy_of(c);
         c.out(keep_cursor(vok::TIN_LocateDefault(t, p.data())));
       }},
      {"TIN_MoveWorkCursor", [](Call& c) {
         vok::TIN_Object* t = tin_of(c);
         const auto s = xy_of(c), p = xy_of(c);
         c.out(keep_cursor(vok::TIN_MoveWorkCursor(t, s.data(), p.data())));
       }},
      // TIN_SetCursorHooks TIN "PRE" "STEP" "POST" (the library's hooks by
      // name, "none" for none); TIN_TakeCursorHooks TIN: their names
      {"TIN_SetCursorHooks", [](Call& c) {
         vok::TIN_Object* t = tin_of(c);
         const std::string pre = c.text(), step = c.text(), post = c.text();
         vok::TIN_SetCursorHooks(t, hook_of(hooks().moves, pre), hook_of(hooks().steps, step), hook_of(hooks().moves, post));
       }},
      {"TIN_TakeCursorHooks", [](Call& c) {
         const vok::TinCursorHooks h = vok::TIN_TakeCursorHooks(tin_of(c));
         c.out_text(name_of(hooks().moves, h.pre));
         c.out_text(name_of(hooks().steps, h.step));
         c.out_text(name_of(hooks().moves, h.post));
       }},
      {"TIN_RefreshCursor", [](Call& c) { c.out(vok::TIN_RefreshCursor(cursor_of(c))); }},
      {"TIN_ResolveEdgeHit", [](Call& c) {
         vok::TinCursor* k = cursor_of(c);
         const int edge = c.integer();
         if (edge < 1 || edge > 3) throw std::runtime_error("an edge is 1, 2 or 3");
         c.out(vok::TIN_ResolveEdgeHit(k, edge));
       }},
      {"TIN_VertexOpen", [](Call& c) {
         vok::TinCursor* k = cursor_of(c);
         const int v = c.integer();
         if (v < 1 || v > 3) throw std::runtime_error("a vertex is 1, 2 or 3");
         c.out(vok::TIN_VertexOpen(k, v) ? 1 : 0);
       }},
      {"TIN_CursorZ", [](Call& c) { c.out(vok::TIN_CursorZ(cursor_of(c))); }},
      // the box index
      {"TIN_CreateBattery", bound(vok::TIN_CreateBattery)},
      {"TIN_PrimeBattery", bound(vok::TIN_PrimeBattery)},
      {"TIN_FreeBattery", [](Call& c) {
         vok::TIN_Object* t = tin_of(c);
         // the TIN locates without its index afterwards
         if (t->locate == &vok::TIN_LocateInBattery) t->locate = &vok::TIN_LocateDefault;
         c.out(vok::TIN_FreeBattery(t->battery));
       }},
      {"TIN_BoxOfPoint", [](Call& c) {
         vok::TIN_Object* t = tin_of(c);
         const auto p = xy_of(c);
         if (!t->battery) throw std::runtime_error("the TIN has no box index");
         c.out(keep_cursor(vok::TIN_BoxOfPoint(t->battery.get(), p.data())));
       }},
      {"TIN_LocateInBattery", [](Call& c) {
         vok::TIN_Object* t = tin_of(c);
         const auto p = xy_of(c);
         if (!t->battery) throw std::runtime_error("the TIN has no box index");
         c.out(keep_cursor(vok::TIN_LocateInBattery(t, p.data())));
       }},
      {"TIN_InvalidateCursors", bound(vok::TIN_InvalidateCursors)},
      {"TIN_ForgetTriangles", [](Call& c) {
         vok::TIN_Object* t = tin_of(c);
         const std::vector<double> b = c.numbers(4);
         const int t1 = c.integer(), t2 = c.integer();
         c.out(vok::TIN_ForgetTriangles(t, b.data(), t1, t2));
       }},
      // breaklines: TIN_AddLine TIN [S] [E] TYPE HARD: START END RESULT
      {"TIN_AddLine", [](Call& c) {
         vok::TIN_Object* t = tin_of(c);
         const vok::TinPoint s = point_of(c), e = point_of(c);
         const int type = c.integer(), hard = c.integer();
         int a = 0, b = 0;
         const int r = vok::TIN_AddLine(t, s, e, vok::TIN_LineKindOf(type, hard), &a, &b);
         c.out(a);
         c.out(b);
         c.out(r);
       }},
      {"TIN_AddLineBetweenNodes", [](Call& c) {
         vok::TIN_Object* t = tin_of(c);
         const int type = c.integer(), hard = c.integer(), a = c.integer(), b = c.integer();
         c.out(vok::TIN_AddLineBetweenNodes(t, vok::TIN_LineKindOf(type, hard), a, b));
       }},
      {"TIN_MarkLineSegment", bound(vok::TIN_MarkLineSegment)},
      {"TIN_ForceLineSegment", bound(vok::TIN_ForceLineSegment)},
      {"TIN_LinePointZ", bound(vok::TIN_LinePointZ)},
      {"TIN_RecoverSegment", bound(vok::TIN_RecoverSegment)},
      {"TIN_DiagonalClearsSegment", [](Call& c) { c.out(vok::TIN_DiagonalClearsSegment(edge_word(c.integer())) ? 1 : 0); }},
      {"TIN_CircleCrossParam", bound(vok::TIN_CircleCrossParam)},
      {"TIN_PickOnSegment", bound(vok::TIN_PickOnSegment)},
  });
  // clang-format on
}

void routines_from_vec2sub(gkscript::Table& into) {
  // clang-format off
  into.insert({
      // vectors
      {"Vec2Sub", bound(vok::Vec2Sub)},
      {"Vec2Dot", bound(vok::Vec2Dot)},
      {"Vec2Cross", bound(vok::Vec2Cross)},
      {"Vec2Scale", bound(vok::Vec2Scale)},
      {"Vec3Sub", bound(vok::Vec3Sub)},
      {"Vec3Dot", bound(vok::Vec3Dot)},
      {"Vec3Cross", bound(vok::Vec3Cross)},
      {"Vec3Scale", bound(vok::Vec3Scale)},
      {"CircleParam", bound(vok::CircleParam)},
      // point lists: a list is a number of the script's own, made on first
      // use; NAME LIST TAG [X Y Z]: 1, or 0 when nothing was added
      {"PointListPushFront", [](Call& c) {
         vok::TIN_PointList& l = reg().point_lists[c.integer()];
         const double tag = c.num();
         c.out(vok::PointListPushFront(l, static_cast<std::int64_t>(tag), point_of(c)) != nullptr ? 1 : 0);
       }},
      {"PointListPushBack", [](Call& c) {
         vok::TIN_PointList& l = reg().point_lists[c.integer()];
         const double tag = c.num();
         c.out(vok::PointListPushBack(l, static_cast<std::int64_t>(tag), point_of(c)) != nullptr ? 1 : 0);
       }},
      // NAME LIST: the popped node's number (0 when the list was empty), X Y Z and its tag
      {"PointListPopFront", [](Call& c) { show_popped(c, vok::PointListPopFront(reg().point_lists[c.integer()]), true); }},
      {"PointListPopBack", [](Call& c) { show_popped(c, vok::PointListPopBack(reg().point_lists[c.integer()]), true); }},
      {"TIN_PushPointFront", [](Call& c) {
         vok::TIN_Object* t = tin_of(c);
         c.out(vok::TIN_PushPointFront(t, point_of(c)) != nullptr ? 1 : 0);
       }},
      {"TIN_PushPoint", [](Call& c) {
         vok::TIN_Object* t = tin_of(c);
         c.out(vok::TIN_PushPoint(t, point_of(c)) != nullptr ? 1 : 0);
       }},
      {"TIN_PopPoint", [](Call& c) { show_popped(c, vok::TIN_PopPoint(tin_of(c)), false); }},
      {"TIN_FreePoint", [](Call& c) {
         const int w = c.integer();
         c.out(vok::TIN_FreePoint(lookup(reg().points, w, "popped point")));
         reg().points.erase(w);
       }},
      // edge swap
      {"TIN_SwapDiagonal", [](Call& c) {
         vok::TIN_EdgeCursor* e = edge_word(c.integer());
         const bool q = c.integer() != 0;
         c.out(vok::TIN_SwapDiagonal(e, q));
       }},
      {"TIN_SwapEdges", bound(vok::TIN_SwapEdges)},
      {"TIN_RenameEdgeRefs", [](Call& c) {
         vok::TIN_Object* t = tin_of(c);
         const int t1 = c.integer(), k1 = side_of(c), t2 = c.integer(), k2 = side_of(c);
         c.out(vok::TIN_RenameEdgeRefs(t, t1, k1, t2, k2));
       }},
      // edge lists and records: the lists and the records taken off them
      // are numbers of the script's (0 for none)
      {"TIN_NewEdgeList", [](Call& c) {
         auto l = vok::TIN_NewEdgeList();
         int n = 0;
         if (l) reg().edge_lists.emplace(n = reg().next++, std::move(l));
         c.out(n);
       }},
      {"TIN_FreeEdgeList", [](Call& c) {
         const int w = c.integer();
         vok::TIN_FreeEdgeList(lookup(reg().edge_lists, w, "edge list"));
         reg().edge_lists.erase(w);
       }},
      {"TIN_EdgeListPushFront", [](Call& c) {
         vok::TIN_EdgeList* l = list_word(c.integer());
         const double tag = c.num();
         const int t = c.integer(), s = side_of(c);
         c.out(vok::TIN_EdgeListPushFront(l, static_cast<std::int64_t>(tag), t, s) != nullptr ? 1 : 0);
       }},
      {"TIN_EdgeListPushBack", [](Call& c) {
         vok::TIN_EdgeList* l = list_word(c.integer());
         vok::TIN_Object* tin = tin_of(c);
         const int t = c.integer(), s = side_of(c);
         c.out(vok::TIN_EdgeListPushBack(l, tin, t, s) != nullptr ? 1 : 0);
       }},
      {"TIN_EdgeListPopFront", [](Call& c) { c.out(keep_edge(vok::TIN_EdgeListPopFront(list_word(c.integer())))); }},
      {"TIN_EdgeListPopBack", [](Call& c) { c.out(keep_edge(vok::TIN_EdgeListPopBack(list_word(c.integer())))); }},
      {"TIN_PushEdgeFront", [](Call& c) {
         vok::TIN_Object* tin = tin_of(c);
         const int t = c.integer(), s = side_of(c);
         c.out(vok::TIN_PushEdgeFront(tin, t, s) != nullptr ? 1 : 0);
       }},
      {"TIN_PushEdge", [](Call& c) {
         vok::TIN_Object* tin = tin_of(c);
         const int t = c.integer(), s = side_of(c);
         c.out(vok::TIN_PushEdge(tin, t, s) != nullptr ? 1 : 0);
       }},
      {"TIN_PopEdgeFront", [](Call& c) { c.out(keep_edge(vok::TIN_PopEdgeFront(tin_of(c)))); }},
      {"TIN_PopEdge", [](Call& c) { c.out(keep_edge(vok::TIN_PopEdge(tin_of(c)))); }},
      {"TIN_FreeEdge", [](Call& c) {
         const int w = c.integer();
         c.out(vok::TIN_FreeEdge(lookup(reg().edges, w, "edge record")));
         reg().edges.erase(w);
       }},
      // NAME RECORD: the result; the loaded record's triangle, side,
      // neighbour and nodes A B C D follow TIN_LoadEdgeCursor
      {"TIN_LoadEdgeCursor", [](Call& c) {
         vok::TIN_EdgeCursor* e = edge_word(c.integer());
         const int r = vok::TIN_LoadEdgeCursor(e);
         c.out(r);
         c.out_array(std::vector<int>{e->triangle, e->side, e->neighbour, e->nodeA, e->nodeB, e->nodeC, e->nodeD});
       }},
      {"TIN_LoadEdgeCursorWings", [](Call& c) { c.out(vok::TIN_LoadEdgeCursorWings(edge_word(c.integer()))); }},
      {"TIN_EdgeIsSwappable", [](Call& c) { c.out(vok::TIN_EdgeIsSwappable(edge_word(c.integer())) ? 1 : 0); }},
      {"TIN_DelaunayTest", [](Call& c) { c.out(vok::TIN_DelaunayTest(edge_word(c.integer())) ? 1 : 0); }},
      // sections
      {"TIN_BeginSection", bound(vok::TIN_BeginSection)},
      {"TIN_NewSectionPoint", [](Call& c) { c.out(vok::TIN_NewSectionPoint(tin_of(c)) != nullptr ? 1 : 0); }},
      {"TIN_AddSectionPoint", bound(vok::TIN_AddSectionPoint)},
      {"TIN_SectionCrossOutside", [](Call& c) {
         vok::TIN_Object* t = tin_of(c);
         const auto q = xy_of(c), p = xy_of(c);
         c.out(vok::TIN_SectionCrossOutside(t, q.data(), p.data()));
       }},
      {"TIN_NextSectionPoint", section_read(vok::TIN_NextSectionPoint)},
      {"TIN_PeekSectionPoint", section_read(vok::TIN_PeekSectionPoint)},
      {"TIN_EndSection", bound(vok::TIN_EndSection)},
      {"TIN_PointZ", bound(vok::TIN_PointZ)},
      // neighbours: NAME TIN TRIANGLE SIDE: TRIANGLE SIDE
      {"TIN_Neighbor", bound(vok::TIN_Neighbor)},
      {"TIN_NeighborKind", [](Call& c) {
         vok::TIN_Object* t = tin_of(c);
         const int tr = c.integer(), s = c.integer();
         int kind = 0;
         const vok::TinSide r = vok::TIN_NeighborKind(t, tr, s, &kind);
         c.out(kind);
         c.out(r.triangle);
         c.out(r.side);
       }},
      {"TIN_ActiveNeighbor", bound(vok::TIN_ActiveNeighbor)},
      {"TIN_FanEndNext", bound(vok::TIN_FanEndNext)},
      {"TIN_FanEndPrev", bound(vok::TIN_FanEndPrev)},
      {"TIN_NeighborNextSide", bound(vok::TIN_NeighborNextSide)},
      {"TIN_NeighborPrevSide", bound(vok::TIN_NeighborPrevSide)},
  });
  // clang-format on
}

// The hooks called as routines: a cursor's move hooks NAME CURSOR, and the
// step hooks NAME CURSOR STATUS A1 A3 A2 PREVIOUS VERTEX: STATUS (the
// status as the hook leaves it; A1 A3 A2 are the step's distances along
// the line in the order the walk passes them).
void routines_from_hooks(gkscript::Table& into) {
  for (const auto& [name, hook] : hooks().moves) into.emplace(name, [hook](Call& c) { hook(cursor_of(c)); });
  for (const auto& [name, hook] : hooks().steps)
    into.emplace(name, [hook](Call& c) {
      vok::TinCursor* k = cursor_of(c);
      int status = c.integer();
      const double a1 = c.num(), a3 = c.num(), a2 = c.num();
      const int previous = c.integer(), vertex = c.integer();
      hook(k, &status, a1, a3, a2, previous, vertex);
      c.out(status);
    });
}

const gkscript::Table& routines() {
  static const gkscript::Table table = [] {
    gkscript::Table all;
    routines_from_tin_opentin(all);
    routines_from_hooks(all);
    routines_from_vec2sub(all);
    return all;
  }();
  return table;
}

}  // namespace

void close_script_tins() {
  reg().cursors.clear();
  reg().edges.clear();
  for (auto& [n, t] : reg().tins) vok::TIN_CloseTin(t);
  reg().tins.clear();
}

vok::TIN_Object* tin_word(int word, bool none_allowed) {
  if (word == 0 && none_allowed) return nullptr;
  if (word >= kFirstOwnTin) return lookup(reg().tins, word, "TIN");
  vok::TIN_Object* t = vok::TinOfHandle(word);
  if (t == nullptr) throw std::runtime_error("no TIN " + std::to_string(word) + " is open");
  return t;
}

}  // namespace tinscript

namespace vokdev::tin_script {
const gkscript::Table& library_routines() { return tinscript::routines(); }
}  // namespace vokdev::tin_script
