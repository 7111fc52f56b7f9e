#include "driver/displist.hpp"

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <span>
#include <string>
#include <vector>

#include "driver/callbacks.hpp"
#include "driver/canvas.hpp"
#include "driver/entry.hpp"
#include "driver/entry_text.hpp"
#include "vmbase/msg.hpp"

namespace wsys {
namespace {

constexpr const char* kUnit = "graphics/win32/driver/displist";
constexpr int kPointRoom = 5010;
const char* const kKindNames[12] = {"", "POINT", "ARC", "POLY", "NODE", "", "ANNO", "", "", "", "", "REGION"};

struct Module {
  double originX = 0, originY = 0, originX2 = 0, originY2 = 0;
  double scale = 1;
  CaptureView* view = nullptr;
  std::int16_t* flags = nullptr;
  int flagCount = 0;
  int resolution = 100;
  int state = 0;
  const CaptureTreeNode* node = nullptr;
};
Module& mod() {
  static Module m;
  return m;
}

const char* kind_name(int kind) { return kind >= 0 && kind <= 11 ? kKindNames[kind] : ""; }

void error(const char* text) {
  if (auto& f = graphics_callbacks().cap_error) f(text);
}

CaptureView* view() { return mod().view; }

// Every cover list entry i, in list order.
template <typename F>
void each_entry(F&& f) {
  CaptureView* v = view();
  if (!v) return;
  for (std::size_t i = 0; i < v->entry_count(); ++i) f(i, v->entry(i));
}

// Every cover entry of cover list entry i, in list order.
template <typename F>
void each_cover(std::size_t i, const CaptureCoverListEntry& e, F&& f) {
  for (std::size_t k = 0; k < e.coverCount; ++k) f(view()->cover(i, k));
}

int valcan(int code) {
  auto& f = graphics_callbacks().valcan;
  return f ? f(code) : 0;
}
int cankur(int slot) {
  auto& f = graphics_callbacks().cankur;
  return f ? f(slot) : -2;
}
void candrw(int flag) {
  if (auto& f = graphics_callbacks().candrw) f(flag);
}

// How a box of map units lies on the current canvas.
struct Mapping {
  float cx0 = 0, cy0 = 0;
  float sx0 = 0, sy1 = 0;
  float m = 0, p = 1, f = 0;
  int sxa = 0, sya = 0, sxb = 0, syb = 0;
};

float canvas_scale() {
  float p = 0;
  if (CanvasGetScale(p) != 1 || p == 0) p = 1;
  return p;
}

bool map_box(const double box[4], float p, Mapping& out) {
  const Module& md = mod();
  const float cx0 = static_cast<float>((box[0] - md.originX) * md.scale);
  const float cx1 = static_cast<float>((box[2] - md.originX) * md.scale);
  const float cy0 = static_cast<float>((box[1] - md.originY) * md.scale);
  const float cy1 = static_cast<float>((box[3] - md.originY) * md.scale);
  std::int16_t id = -1;
  if (CanvasGetCurrentId(id) != 1) return false;
  std::int16_t sx0 = 0, sy0 = 0, sx1 = 0, sy1 = 0;
  if (CanvasInputToPixels(id, box[0], box[1], sx0, sy0) != 1) return false;
  if (CanvasInputToPixels(id, box[2], box[3], sx1, sy1) != 1) return false;
  const float dxs = static_cast<float>(sx1 - sx0), dys = static_cast<float>(sy0 - sy1);
  const float dxc = cx1 - cx0, dyc = cy1 - cy0;
  // A box without extent on the canvas or in captured units shows nothing.
  if (dxs == 0 || dys == 0 || dxc == 0 || dyc == 0) return false;
  out.m = dxs / dys < dxc / dyc ? dxs / dxc : dys / dyc;
  out.p = p;
  out.f = out.m / p;
  out.cx0 = cx0, out.cy0 = cy0;
  out.sx0 = sx0, out.sy1 = sy1;
  out.sxa = sx0, out.sya = sy0, out.sxb = sx1, out.syb = sy1;
  return true;
}

int trunc_abs(float v) { return std::abs(static_cast<int>(v)); }

void draw_features(const Mapping& mp, int kind) {
  DrawFeatures(mp.m, mp.p, mp.f, mp.cx0, mp.cy0, mp.sx0, mp.sy1, kind);
}

}  // namespace

void DrawFeatures(float m, float p, float f, float cx0, float cy0, float sx0, float sy1, int kind) {
  Mapping mp;
  mp.m = m, mp.p = p == 0 ? 1 : p, mp.f = f;
  mp.cx0 = cx0, mp.cy0 = cy0, mp.sx0 = sx0, mp.sy1 = sy1;
  float t = 0, s = 0;
  const bool points_only = kind == 1 || kind == 4;
  if (points_only) {
    t = s = 0;
  } else if (m >= 0.5f) {
    t = s = 1;
  } else {
    s = std::max(1.0f, (mod().resolution / 100.0f) / m);
    t = std::max(1.0f, std::sqrt(s * s / 2));
  }
  std::vector<float> xy(2 * kPointRoom);
  while (const CaptureFeatureEntry* handle = NextFeature()) {
    const CaptureFeature feat = view()->feature(handle);
    if (!feat.isSelected) continue;
    if (!points_only && feat.xmax - feat.xmin < t && feat.ymax - feat.ymin < t) continue;
    const bool small = feat.maxSegment < s;
    bool first = true;
    float tt = t, ss = s, ox = 0, oy = 0;
    const int ck = feat.scaleFlag;
    if (ck == 1 || ck == 2) {
      tt = mp.f * t, ss = mp.f * s;
      float ax = static_cast<float>(feat.xmin), ay = static_cast<float>(feat.ymin);
      if (ck == 2) {
        ax = feat.xmin - (feat.xmax - feat.xmin) / 2.0f;
        ay = feat.ymin - (feat.ymax - feat.ymin) / 2.0f;
      }
      ox = (ax - mp.cx0) * m - feat.xmin;
      oy = (ay - mp.cy0) * m - feat.ymin;
    }
    auto place = [&](float X, float Y, float& px, float& py) {
      if (ck == 1 || ck == 2) {
        px = mp.sx0 + X + ox;
        py = mp.sy1 + Y + oy;
      } else {
        px = mp.sx0 + (X - mp.cx0) * m;
        py = mp.sy1 + (Y - mp.cy0) * m;
      }
    };
    const std::span<const std::int32_t> c = feat.commands;
    float lx = 0, ly = 0;
    std::size_t i = 1;
    auto word = [&](std::size_t k) { return k < c.size() ? c[k] : 0; };
    while (i < c.size() && c[i] != 0) {
      const int op = c[i];
      switch (op) {
        case 1:
          CanvasSetLineColor(static_cast<COLORREF>(word(i + 1)));
          i += 2;
          break;
        case 2:
        case 3:
          canvas_options().restoreFillColour = static_cast<COLORREF>(word(i + 1));
          CanvasSetFillColor(static_cast<COLORREF>(word(i + 1)));
          i += 2;
          break;
        case 4: {
          const int w = word(i + 1);
          CanvasSetLineWidth(static_cast<std::int16_t>(w == 0 ? 1 : w));
          i += 2;
          break;
        }
        case 8:
          CanvasSetLineCap(word(i + 1));
          i += 2;
          break;
        case 9:
          CanvasSetLineJoin(word(i + 1));
          i += 2;
          break;
        case 6: {
          if (i + 4 >= c.size()) return;
          float x1 = static_cast<float>(c[i + 1]), y1 = static_cast<float>(c[i + 2]);
          const float x2 = static_cast<float>(c[i + 3]), y2 = static_cast<float>(c[i + 4]);
          i += 5;
          bool draw = true;
          if (ss > 1) {
            const float dx = x2 - x1, dy = y2 - y1;
            const bool short_seg = std::fabs(dx) < tt && std::fabs(dy) < tt;
            if (!small) {
              if (short_seg || dx * dx + dy * dy < ss) draw = false;
            } else if (first) {
              lx = x2, ly = y2, first = false;
            } else if (short_seg) {
              if (trunc_abs(x2 - lx) < tt && trunc_abs(y2 - ly) < tt) {
                draw = false;
              } else {
                x1 = lx, y1 = ly;
                lx = x2, ly = y2;
              }
            } else {
              lx = x2, ly = y2;
            }
          }
          if (draw) {
            float pts[4];
            place(x1, y1, pts[0], pts[1]);
            place(x2, y2, pts[2], pts[3]);
            CanvasPolyline(2, pts, 1);
          }
          break;
        }
        case 7:
        case 10: {
          const int n = word(i + 1);
          if (n < 0 || i + 2 + 2 * static_cast<std::size_t>(n) > c.size()) return;
          const float limit = op == 7 ? ss : tt;
          int kept = 0;
          float kx = 0, ky = 0;
          for (int k = 0; k < n; ++k) {
            const float X = static_cast<float>(c[i + 2 + 2 * k]), Y = static_cast<float>(c[i + 3 + 2 * k]);
            if (k > 0 && ss > 1 && !(trunc_abs(X - kx) >= limit || trunc_abs(Y - ky) >= limit)) continue;
            if (kept >= kPointRoom) break;
            kx = X, ky = Y;
            place(X, Y, xy[2 * kept], xy[2 * kept + 1]);
            ++kept;
          }
          if (op == 7) {
            for (int k = 0; k < 2 * kept; ++k) xy[k] /= mp.p;
            CanvasPolyline(kept, xy.data(), 0);
          } else {
            CanvasPolygon(kept, xy.data(), 0);
          }
          i += 2 + 2 * static_cast<std::size_t>(n);
          break;
        }
        default: ++i; break;  // 5 and unknown opcodes carry no operands
      }
    }
  }
}

namespace {

void sync_class(CaptureDisplayList* list, const char* name, int code, const char* subclass, bool none_means_all) {
  CaptureView* v = view();
  int selected = 0, total = 0;
  if (auto& f = graphics_callbacks().selmem) f(name, code, subclass, selected, total);
  if (total == 0 || (total > 0 && selected == total) || (none_means_all && selected == 0)) {
    v->set_all_selections(list, 1);
    return;
  }
  if (selected == 0) {
    v->set_all_selections(list, 0);
    return;
  }
  v->set_all_selections(list, 0);
  auto& next = graphics_callbacks().selnxt;
  if (!next) return;
  for (int id = 0;;) {
    next(id);
    if (id == 0) break;
    v->select_feature(list, id);
  }
}

// The first cover entry of cover list entry i with that coverage and
// subclass; found false without one.
bool cover_named(std::size_t i, const CaptureCoverListEntry& e, const char* name, const char* subclass,
                 CaptureCoverEntry& found) {
  for (std::size_t k = 0; k < e.coverCount; ++k) {
    CaptureCoverEntry c = view()->cover(i, k);
    if (c.coverage == name && c.subclass == subclass) {
      found = c;
      return true;
    }
  }
  return false;
}

std::string entry_text(const CaptureCoverListEntry& e, bool with_flag, bool comma) {
  std::string out = std::to_string(e.number);
  out += ' ';
  out += e.layer;
  out += ' ';
  out += kind_name(e.kind);
  if (!e.className.empty()) {
    out += '.';
    out += e.className;
  }
  if (with_flag) out += e.on ? " ON" : " OFF";
  if (comma) out += ',';
  return out;
}

void list_text(char* buffer, std::size_t size, bool displayed_only) {
  if (!buffer || size == 0) return;
  std::string out;
  bool full = false;
  each_entry([&](std::size_t, const CaptureCoverListEntry& e) {
    if (full || (displayed_only && !e.on)) return;
    const std::string entry = entry_text(e, !displayed_only, true);
    if (out.size() + entry.size() + 1 > size) {
      full = true;
      return;
    }
    out += entry;
  });
  std::memcpy(buffer, out.c_str(), out.size() + 1);
}

void print_covers(bool displayed_only) {
  each_entry([&](std::size_t, const CaptureCoverListEntry& e) {
    if (displayed_only && !e.on) return;
    vm::informC(entry_text(e, !displayed_only, false).c_str());
  });
  std::fflush(stdout);
}

}  // namespace

// ---- traversal ----

Status InitTraverseFeatures(const CaptureDisplayList* list, int w) {
  CaptureView* v = view();
  if (!list || !v) return error("InitTraverseFeatures: display list is NULL"), 0;
  if (w < 1 || w > v->window_count(list)) return error("InitTraverseFeatures: displayWindow out of bounds"), 0;
  mod().state = 0;
  mod().node = v->window_tree(list, w);
  return 1;
}

const CaptureFeatureEntry* NextFeature() {
  Module& md = mod();
  const CaptureFeatureEntry* found = nullptr;
  while (!found && md.node && md.view) {
    const CaptureNode n = md.view->node(md.node);
    switch (md.state) {
      case 0:
        if (n.left) md.node = n.left;
        else md.state = 1;
        break;
      case 1:
        md.state = 3;
        found = n.feature;
        break;
      case 2:
        md.state = n.side == 1 ? 1 : 2;
        md.node = n.parent;
        break;
      default:
        if (n.right) {
          md.node = n.right;
          md.state = 0;
        } else {
          md.state = 2;
        }
        break;
    }
  }
  return found;
}

// ---- drawing ----

void RequeryDisplayWindow(int w, const double box[4]) {
  const Module& md = mod();
  const std::int32_t q[4] = {static_cast<std::int32_t>((box[1] - md.originY) * md.scale),
                             static_cast<std::int32_t>((box[0] - md.originX) * md.scale),
                             static_cast<std::int32_t>((box[3] - md.originY) * md.scale),
                             static_cast<std::int32_t>((box[2] - md.originX) * md.scale)};
  each_entry([&](std::size_t i, const CaptureCoverListEntry& e) {
    each_cover(i, e, [&](const CaptureCoverEntry& c) { view()->window_query(c.list, w, q); });
  });
}

Status DrawDisplayWindow(int w, const double box[4], int, int clear) {
  Module& md = mod();
  if (md.flags && w >= 1 && w < md.flagCount && md.flags[w]) {
    RequeryDisplayWindow(w, box);
    md.flags[w] = 0;
  }
  Mapping mp;
  if (!map_box(box, canvas_scale(), mp)) return 0;
  if (clear) CanvasClearRect(mp.sxa, mp.syb, mp.sxb, mp.sya);
  CaptureView* v = view();
  if (!v) return 1;
  for (std::size_t i = 0; i < v->entry_count(); ++i) {
    const CaptureCoverListEntry e = v->entry(i);
    if (!e.on) continue;
    for (std::size_t k = 0; k < e.coverCount; ++k) {
      if (InitTraverseFeatures(v->cover(i, k).list, w) != 1) return 0;
      draw_features(mp, e.kind);
    }
  }
  return 1;
}

Status DrawFeatureTree(const CaptureTreeNode* tree, int kind, int) {
  Module& md = mod();
  if (!md.view) return 1;
  const int slots = valcan(1), saved = valcan(2), drawing = valcan(3);
  candrw(0);
  const float p = canvas_scale();
  for (int i = 1; i <= slots; ++i) {
    if (cankur(i) != 0 || valcan(6) != 1) continue;
    double box[4] = {};
    if (auto& f = graphics_callbacks().getmape) f(box);
    if (md.flags && i < md.flagCount && md.flags[i]) {
      RequeryDisplayWindow(i, box);
      md.flags[i] = 0;
    }
    Mapping mp;
    if (!map_box(box, p, mp)) continue;
    md.state = 0;
    md.node = tree;
    draw_features(mp, kind);
  }
  candrw(drawing);
  if (saved > 0) cankur(saved);
  return 1;
}

Status DrawCapturedFeature(const char* name, int kind, const char* subclass, int recno) {
  CaptureView* v = view();
  if (!v) return 0;
  for (std::size_t i = 0; i < v->entry_count(); ++i) {
    const CaptureCoverListEntry e = v->entry(i);
    if (e.kind != kind || e.kind2 != kind) continue;
    CaptureCoverEntry c;
    if (!cover_named(i, e, name, subclass, c)) continue;
    if (const CaptureTreeNode* tree = v->create_single_feature_tree(c.list, recno)) {
      DrawFeatureTree(tree, kind, 0);
      v->single_feature_tree_free(tree);
    }
    return 1;
  }
  return 0;
}

void MarkDisplayListsDirty() {
  Module& md = mod();
  if (!md.flags) return;
  const int slots = valcan(1), current = valcan(2), drawing = valcan(3), open = valcan(4);
  const bool only_current = open == 1 || drawing == 0;
  for (int i = only_current ? current : 1; i <= (only_current ? current : slots); ++i) {
    if (i < 1 || i >= md.flagCount) continue;
    if (cankur(i) == 0 && valcan(6) == 1) md.flags[i] = 1;
  }
  candrw(drawing);
  if (current > 0) cankur(current);
}

void ResetDisplayListFlags() {
  Module& md = mod();
  if (md.flags) MemFree(md.flags);
  md.flags = nullptr;
  md.flagCount = 0;
  const int slots = valcan(1);
  if (slots < 0) return;
  void* block = nullptr;
  if (MemAlloc(&block, sizeof(std::int16_t) * static_cast<std::size_t>(slots + 1)) != 1 || !block) {
    // Without flags every redraw goes on with the trees it has.
    error("ResetDisplayListFlags: no memory for the redraw flags");
    return;
  }
  md.flags = static_cast<std::int16_t*>(block);
  md.flagCount = slots + 1;
  for (int i = 0; i <= slots; ++i) md.flags[i] = 0;
  MarkDisplayListsDirty();
}

int DisplayListRedrawFlag(int slot) {
  const Module& md = mod();
  return md.flags && slot >= 0 && slot < md.flagCount ? md.flags[slot] : -1;
}

// ---- lists, flags, selections ----

void ListCoversText(char* buffer, std::size_t size) { list_text(buffer, size, false); }
void ListDisplayedCoversText(char* buffer, std::size_t size) { list_text(buffer, size, true); }
void PrintCovers() { print_covers(false); }
void PrintDisplayedCovers() { print_covers(true); }

void SetAllCoversDisplayed(int flag) {
  each_entry([&](std::size_t i, const CaptureCoverListEntry&) { view()->set_on(i, flag); });
}

void SetCoverDisplayed(int id, int flag, int& status) {
  status = -1;
  bool done = false;
  each_entry([&](std::size_t i, const CaptureCoverListEntry& e) {
    if (done || e.number != id) return;
    view()->set_on(i, flag);
    status = 0;
    done = true;
  });
}

void CoverExists(int id, int& status) {
  status = -1;
  each_entry([&](std::size_t, const CaptureCoverListEntry& e) {
    if (e.number == id) status = 0;
  });
}

void SetThinResolution(int resolution) { mod().resolution = resolution; }
void GetThinResolution(int& resolution) { resolution = mod().resolution; }

void SelectAllCapturedFeatures() {
  each_entry([&](std::size_t i, const CaptureCoverListEntry& e) {
    each_cover(i, e, [&](const CaptureCoverEntry& c) { view()->set_all_selections(c.list, 1); });
  });
}

void SelectClassFeatures(const char* name, int code, const char* subclass) {
  each_entry([&](std::size_t i, const CaptureCoverListEntry& e) {
    CaptureCoverEntry c;
    if (e.kind2 == code && cover_named(i, e, name, subclass, c)) view()->set_all_selections(c.list, 1);
  });
}

void SyncCoverSelection(const char* name, int code, const char* subclass) {
  each_entry([&](std::size_t i, const CaptureCoverListEntry& e) {
    CaptureCoverEntry c;
    if (e.kind2 == code && cover_named(i, e, name, subclass, c)) sync_class(c.list, name, code, subclass, false);
  });
}

void SyncAllSelections() {
  each_entry([&](std::size_t i, const CaptureCoverListEntry& e) {
    const std::string subclass(e.className);
    each_cover(i, e, [&](const CaptureCoverEntry& c) {
      const std::string name(c.coverage);
      sync_class(c.list, name.c_str(), e.kind2, subclass.c_str(), true);
    });
  });
}

void SetDisplayListOrigin(double xmin, double ymin, double xmax, double ymax) {
  Module& md = mod();
  md.originX = xmin, md.originY = ymin, md.originX2 = xmax, md.originY2 = ymax;
}
void SetDisplayListScale(double scale) { mod().scale = scale; }
void SetDisplayListCovers(CaptureView* view) { mod().view = view; }

void DisplayListResetForTest() {
  Module& md = mod();
  if (md.flags) MemFree(md.flags);
  md = Module{};
}

// ---- entry points ----

void DRAWDISPLAYLIST(int& window, double* box, int& reserved, int& clear) {
  TraceEntry("DRAWDISPLAYLIST", kUnit, __LINE__);
  DrawDisplayWindow(window, box, reserved, clear);
}
void MARKDISPLAYLISTS() {
  TraceEntry("MARKDISPLAYLISTS", kUnit, __LINE__);
  MarkDisplayListsDirty();
}
void RESETDISPLAYLISTS() {
  TraceEntry("RESETDISPLAYLISTS", kUnit, __LINE__);
  ResetDisplayListFlags();
}
void LISTCAPTUREDCOVERS(char* text, int text_length) {
  TraceEntry("LISTCAPTUREDCOVERS", kUnit, __LINE__);
  EntryText t(text, text_length);
  ListCoversText(t.c_str(), static_cast<std::size_t>(t.room()));
}
void LISTDISPLAYEDCOVERS(char* text, int text_length) {
  TraceEntry("LISTDISPLAYEDCOVERS", kUnit, __LINE__);
  EntryText t(text, text_length);
  ListDisplayedCoversText(t.c_str(), static_cast<std::size_t>(t.room()));
}
void SHOWCAPTUREDCOVERS() {
  TraceEntry("SHOWCAPTUREDCOVERS", kUnit, __LINE__);
  PrintCovers();
}
void SHOWDISPLAYEDCOVERS() {
  TraceEntry("SHOWDISPLAYEDCOVERS", kUnit, __LINE__);
  PrintDisplayedCovers();
}
void SETALLCOVERSDISPLAY(int& flag) {
  TraceEntry("SETALLCOVERSDISPLAY", kUnit, __LINE__);
  SetAllCoversDisplayed(flag);
}
void SETCOVERDISPLAY(int& cover, int& flag, int& status) {
  TraceEntry("SETCOVERDISPLAY", kUnit, __LINE__);
  SetCoverDisplayed(cover, flag, status);
}
void FINDCAPTUREDCOVER(int& cover, int& status) {
  TraceEntry("FINDCAPTUREDCOVER", kUnit, __LINE__);
  CoverExists(cover, status);
}
void DRAWCAPTUREDFEATURE(char* name, int name_length, int&, int& kind, char* subclass, int sub_length, int&,
                         int& recno) {
  TraceEntry("DRAWCAPTUREDFEATURE", kUnit, __LINE__);
  EntryText n(name, name_length);
  EntryText s(subclass, sub_length);
  DrawCapturedFeature(n.c_str(), kind, s.c_str(), recno);
}
void SETDISPLAYTHINNING(int& resolution) {
  TraceEntry("SETDISPLAYTHINNING", kUnit, __LINE__);
  SetThinResolution(resolution);
}
void GETDISPLAYTHINNING(int& resolution) {
  TraceEntry("GETDISPLAYTHINNING", kUnit, __LINE__);
  GetThinResolution(resolution);
}
void SELECTALLCAPTURED() {
  TraceEntry("SELECTALLCAPTURED", kUnit, __LINE__);
  SelectAllCapturedFeatures();
}
void SELECTCOVERFEATURES(char* name, int name_length, int&, int& code, char* subclass, int sub_length, int&) {
  TraceEntry("SELECTCOVERFEATURES", kUnit, __LINE__);
  EntryText n(name, name_length);
  EntryText s(subclass, sub_length);
  SelectClassFeatures(n.c_str(), code, s.c_str());
}
void SYNCALLSELECTIONS() {
  TraceEntry("SYNCALLSELECTIONS", kUnit, __LINE__);
  SyncAllSelections();
}
void SYNCCOVERSELECTION(char* name, int name_length, int&, int& code, char* subclass, int sub_length, int&) {
  TraceEntry("SYNCCOVERSELECTION", kUnit, __LINE__);
  EntryText n(name, name_length);
  EntryText s(subclass, sub_length);
  SyncCoverSelection(n.c_str(), code, s.c_str());
}

}  // namespace wsys
