// The routines of "vokdev map run" that draw a coverage's features (FDW*,
// the drawing aids ADW*, ERRMSG, ILISTI), its routes and sections (SW*,
// SD*, SG*, SEG*, CDW*, CLA*), and capture the drawing per feature into
// display lists (cap_*, Capture*Command, the display-list operations and
// the graphic image file). Every call the drawers make prints as "CALL
// NAME" and its arguments.
//
// A display list and a feature tree are numbers the script keeps:
// CreateDisplayList [YMIN XMIN YMAX XMAX] WINDOWS gives a list number,
// CreateSingleFeatureTree LIST RECNO and FeatureTreeInsert 0 LIST RECNO a
// tree number; the other operations take them back. A feature is inserted
// with its box and an empty command area; WindowQuery and the trees print
// the record numbers they hold, in order.
#include <array>
#include <cstdio>
#include <map>
#include <memory>
#include <set>
#include <stdexcept>
#include <string>
#include <vector>

#include "gk_script.hpp"
#include "mapcomp/symbol_drawing.hpp"
#include "vplib/displaylist/capture.hpp"
#include "vplib/displaylist/display_list.hpp"
#include "vplib/displaylist/gri.hpp"
#include "vplib/featdraw/feature_drawing.hpp"
#include "vplib/featdraw/route_drawing.hpp"

namespace {

using gkscript::Call;

template <class F>
void recorded(F run) {
  mc::record_calls(true);
  run();
  for (const std::string& line : mc::recorded_calls()) std::printf("CALL %s\n", line.c_str());
  mc::record_calls(false);
}

// COVERAGE MODE: a feature drawer.
template <void (*F)(vm::CFStr, const int&, int&)>
void drawer(Call& c) {
  const std::string cov = c.text();
  const int mode = c.integer();
  int st = 0;
  recorded([&] { F(cov, mode, st); });
  c.out(st);
}

std::array<std::int32_t, 3> colour3(Call& c) {
  const std::vector<std::int32_t> v = c.ints(3);
  return {v[0], v[1], v[2]};
}

// CDWRLN and CDWSLN: cover, route system, symbol item and table, offset
// item and table, colour flag, [colour].
template <void (*F)(vm::CFStr, vm::CFStr, vm::CFStr, vm::CFStr, vm::CFStr, vm::CFStr, int,
                    const std::array<std::int32_t, 3>&, int&)>
void route_lines(Call& c) {
  const std::string cov = c.text(), rs = c.text(), si = c.text(), stab = c.text(), oi = c.text(), otab = c.text();
  const int flag = c.integer();
  const std::array<std::int32_t, 3> colour = colour3(c);
  int st = 0;
  recorded([&] { F(cov, rs, si, stab, oi, otab, flag, colour, st); });
  c.out(st);
}

// The script's display lists and feature trees by number.
struct Lists {
  std::map<int, std::unique_ptr<vp::DisplayList>> lists;
  std::map<int, std::unique_ptr<vp::FeatureTree>> trees;
  int next_list = 1, next_tree = 1;
};
Lists& kept() {
  static Lists k;
  return k;
}
vp::DisplayList* list_of(Call& c) {
  const int n = c.integer();
  const auto it = kept().lists.find(n);
  if (it == kept().lists.end()) throw std::runtime_error("no display list " + std::to_string(n));
  return it->second.get();
}
std::unique_ptr<vp::FeatureTree>& tree_of(int n) {
  const auto it = kept().trees.find(n);
  if (it == kept().trees.end()) throw std::runtime_error("no feature tree " + std::to_string(n));
  return it->second;
}
vp::Rect rect_of(Call& c) {
  const std::vector<double> r = c.numbers(4);
  return {static_cast<std::int32_t>(r[0]), static_cast<std::int32_t>(r[1]), static_cast<std::int32_t>(r[2]),
          static_cast<std::int32_t>(r[3])};
}
std::vector<int> walked(const vp::FeatureTree* root) {
  std::vector<int> out;
  vp::FeatureWalk walk(root);
  for (vp::FeatureEntry* f = walk.next(); f; f = walk.next()) out.push_back(f->recno);
  return out;
}
// The steps of a list take a quad as the path of child numbers (0 to 3)
// from the list's root quad, [] the root itself, and a node of the number
// index as [] (its root) or [RECNO] (the node of that record).
vp::Quad* quad_at(Call& c, vp::DisplayList* l) {
  vp::Quad* q = &l->root;
  for (const std::int32_t child : c.ints()) {
    if (child < 0 || child > 3 || q->isLeaf || !q->children) throw std::runtime_error("no such quad");
    q = &q->children[child];
  }
  return q;
}
std::unique_ptr<vp::AVLNode>& avl_link(Call& c, vp::DisplayList* l) {
  const std::vector<std::int32_t> at = c.ints();
  if (at.size() > 1) throw std::runtime_error("a node is [] or [RECNO]");
  std::unique_ptr<vp::AVLNode>* link = &l->avl;
  if (at.empty()) return *link;
  while (*link && (*link)->feature->recno != at[0])
    link = at[0] < (*link)->feature->recno ? &(*link)->left : &(*link)->right;
  if (!*link) throw std::runtime_error("no node of record " + std::to_string(at[0]));
  return *link;
}
// The number index as RECNO BALANCE pairs in pre-order (its shape).
void avl_shape(const vp::AVLNode* n, std::vector<int>& out) {
  if (!n) return;
  out.push_back(n->feature->recno);
  out.push_back(n->balance);
  avl_shape(n->left.get(), out);
  avl_shape(n->right.get(), out);
}
void out_shape(Call& c, const vp::DisplayList* l) {
  std::vector<int> v;
  avl_shape(l->avl.get(), v);
  c.out_array(v);
}
// A quad as: leaf flag, [straddlers' record numbers], [leaf list's].
void out_quad(Call& c, const vp::Quad* q) {
  auto numbers = [](const std::vector<vp::FeatureNode>& list) {
    std::vector<int> v;
    for (const vp::FeatureNode& n : list) v.push_back(n.feature->recno);
    return v;
  };
  c.out(q->isLeaf);
  c.out_array(numbers(q->straddlers));
  c.out_array(numbers(q->contents));
}
std::unique_ptr<vp::FeatureEntry> entry(int recno, const vp::Rect& box) {
  auto f = std::make_unique<vp::FeatureEntry>();
  f->recno = recno;
  f->ymin = box[0];
  f->xmin = box[1];
  f->ymax = box[2];
  f->xmax = box[3];
  f->commands = {4, 0};  // the size word and the closing 0
  return f;
}
void entries_of(const vp::AVLNode* n, std::vector<vp::FeatureEntry*>& out) {
  if (!n) return;
  out.push_back(n->feature.get());
  entries_of(n->left.get(), out);
  entries_of(n->right.get(), out);
}
// Takes the entry out of a feature tree when the tree holds this entry.
void untree(std::unique_ptr<vp::FeatureTree>& root, const vp::FeatureEntry* f) {
  const vp::FeatureTree* n = root.get();
  while (n && n->feature->recno != f->recno) n = f->recno < n->feature->recno ? n->left.get() : n->right.get();
  if (n && n->feature == f) vp::FeatureTreeDelete(root, f->recno);
}
void unquad(vp::Quad& q, const vp::FeatureEntry* f) {
  auto other = [f](const vp::FeatureNode& n) { return n.feature == f; };
  std::erase_if(q.straddlers, other);
  std::erase_if(q.contents, other);
  if (!q.isLeaf && q.children)
    for (int k = 0; k < 4; ++k) unquad(q.children[k], f);
}
// An entry the number index let go of leaves the quadtree, the windows' and
// the script's trees before it is released: nothing keeps pointing at it.
void forget(vp::DisplayList* l, std::unique_ptr<vp::FeatureEntry> f) {
  if (!f) return;
  unquad(l->root, f.get());
  for (vp::DisplayWindow& w : l->window) untree(w.featureTree, f.get());
  for (auto& [n, t] : kept().trees) untree(t, f.get());
  vp::FreeFeature(std::move(f));
}

// COVERAGE KIND SUBCLASS: a captured cover entry.
struct CoverRef {
  explicit CoverRef(Call& c) : coverage(c.text()), kind(c.integer()), subclass(c.text()) {}
  std::string coverage;
  int kind;
  std::string subclass;
};

}  // namespace

namespace {

// Feature drawing.
gkscript::Table feature_entries() {
  // clang-format off
  return {
      {"FDWARC", drawer<vp::FDWARC>},
      {"FDWPNT", drawer<vp::FDWPNT>},
      {"FDWPOL", [](Call& c) {
         const std::string cov = c.text();
         int st = 0;
         recorded([&] { vp::FDWPOL(cov, st); });
         c.out(st);
       }},
      {"FDWREG", [](Call& c) {
         const std::string cov = c.text(), sub = c.text();
         int st = 0;
         recorded([&] { vp::FDWREG(cov, sub, st); });
         c.out(st);
       }},
      // FDWARP KIND COVERAGE MODE
      {"FDWARP", [](Call& c) {
         const int kind = c.integer();
         const std::string cov = c.text();
         const int mode = c.integer();
         int st = 0;
         recorded([&] { vp::FDWARP(kind, cov, mode, st); });
         c.out(st);
       }},
      // FDWNOD COVERAGE MODE ANGLE-ITEM
      {"FDWNOD", [](Call& c) {
         const std::string cov = c.text();
         const int mode = c.integer();
         const std::string angle = c.text();
         int st = 0;
         recorded([&] { vp::FDWNOD(cov, mode, angle, st); });
         c.out(st);
       }},
      // ADWAID [X Y ...] NUMBER POSITION: the arc's aid (its number or
      // direction arrow) at the line's start, middle or end
      {"ADWAID", [](Call& c) {
         const std::vector<double> xy = c.array();
         if (xy.size() % 2 != 0) throw std::runtime_error("an x without its y");
         const int number = c.integer(), position = c.integer();
         int st = 0;
         recorded([&] { vp::ADWAID(static_cast<int>(xy.size() / 2), xy, number, position, st); });
         c.out(st);
       }},
      // ADWNOD X Y NUMBER MODE
      {"ADWNOD", [](Call& c) {
         const double x = c.num(), y = c.num();
         const int number = c.integer(), mode = c.integer();
         int st = 0;
         recorded([&] { vp::ADWNOD(x, y, number, mode, st); });
         c.out(st);
       }},
      // ADWLAB NUMBER [X Y] [XMIN YMIN XMAX YMAX] MODE
      {"ADWLAB", [](Call& c) {
         const int number = c.integer();
         const std::vector<double> p = c.numbers(2), b = c.numbers(4);
         const int mode = c.integer();
         const std::array<double, 2> point{p[0], p[1]};
         const std::array<double, 4> box{b[0], b[1], b[2], b[3]};
         int st = 0;
         recorded([&] { vp::ADWLAB(number, point, box, mode, st); });
         c.out(st);
       }},
      // ERRMSG CODE: the message it reports, and its text
      {"ERRMSG", [](Call& c) {
         const int code = c.integer();
         vp::ERRMSG(code);
         const char* t = vp::errmsg_text(code);
         c.out_text(t ? t : "");
       }},
      // ILISTI LAYER CLASS SUBCLASS "ITEMS" COUNT CHOICE FIRST LAST STARTED:
      // started status
      {"ILISTI", [](Call& c) {
         const std::string l = c.text();
         const int cls = c.integer();
         const std::string sub = c.text(), items = c.text();
         const int count = c.integer(), choice = c.integer(), first = c.integer(), last = c.integer();
         int started = c.integer(), st = 0;
         recorded([&] { vp::ILISTI(l, cls, sub, items, count, choice, first, last, started, st); });
         c.out(started);
         c.out(st);
       }},
  };
  // clang-format on
}

// Routes and sections.
gkscript::Table route_entries() {
  // clang-format off
  return {
      {"SMSTAT", [](Call& c) { c.out(vp::SMSTAT()); }},
      {"SWOPEN", [](Call& c) { int st = 0; recorded([&] { vp::SWOPEN(st); }); c.out(st); }},
      {"SWINIT", [](Call& c) {
         const std::string cov = c.text(), rs = c.text();
         int st = 0;
         recorded([&] { vp::SWINIT(cov, rs, st); });
         c.out(st);
       }},
      {"SWSYMB", [](Call& c) { int st = 0; recorded([&] { vp::SWSYMB(st); }); c.out(st); }},
      {"SWEND", [](Call& c) { recorded([] { vp::SWEND(); }); c.out(0); }},
      {"SDOPEN", [](Call& c) { int st = 0; recorded([&] { vp::SDOPEN(st); }); c.out(st); }},
      {"SDINIT", [](Call& c) { const std::string cov = c.text(); recorded([&] { vp::SDINIT(cov); }); c.out(0); }},
      {"SDSYMB", [](Call& c) { int st = 0; recorded([&] { vp::SDSYMB(st); }); c.out(st); }},
      {"SDEND", [](Call& c) { recorded([] { vp::SDEND(); }); c.out(0); }},
      {"SDTOL", [](Call& c) { c.out(vp::SDTOL()); }},
      {"SGOPEN", [](Call& c) { int st = 0; recorded([&] { vp::SGOPEN(st); }); c.out(st); }},
      {"SGINIT", [](Call& c) {
         const std::string cov = c.text(), rs = c.text();
         int st = 0;
         recorded([&] { vp::SGINIT(cov, rs, st); });
         c.out(st);
       }},
      {"SGSYMB", [](Call& c) { int st = 0; recorded([&] { vp::SGSYMB(st); }); c.out(st); }},
      {"SGEND", [](Call& c) { recorded([] { vp::SGEND(); }); c.out(0); }},
      {"SEGTOL", [](Call& c) { c.out(vp::SEGTOL()); }},
      // SEGDLN [X Y ...] LENGTH MARKER ANGLE-MODE SYMBOL OFFSET
      {"SEGDLN", [](Call& c) {
         const std::vector<double> xy = c.array();
         if (xy.size() % 2 != 0) throw std::runtime_error("an x without its y");
         const double length = c.num();
         const int marker = c.integer(), angle = c.integer(), symbol = c.integer();
         const double offset = c.num();
         int st = 0;
         recorded([&] { vp::SEGDLN(static_cast<int>(xy.size() / 2), xy, length, marker, angle, symbol, offset, st); });
         c.out(st);
       }},
      // SEGIDX ROUTE-ID: strip status
      {"SEGIDX", [](Call& c) {
         const int id = c.integer();
         int strip = 0, st = 0;
         vp::SEGIDX(id, strip, st);
         c.out(strip);
         c.out(st);
       }},
      // SEGGLN FROM TO STRIP SYMBOL OFFSET POINT ANGLE-MODE
      {"SEGGLN", [](Call& c) {
         const float from = c.real(), to = c.real();
         const int strip = c.integer(), symbol = c.integer();
         const double offset = c.num();
         const int point = c.integer(), angle = c.integer();
         int st = 0;
         recorded([&] { vp::SEGGLN(from, to, strip, symbol, offset, point, angle, st); });
         c.out(st);
       }},
      // SECEXT COVERAGE ROUTE-SYSTEM: strips low high status
      {"SECEXT", [](Call& c) {
         const std::string cov = c.text(), rs = c.text();
         int strips = 0, st = 0;
         float low = 0, high = 0;
         vp::SECEXT(cov, rs, strips, low, high, st);
         c.out(strips);
         c.out(low);
         c.out(high);
         c.out(st);
       }},
      {"CDWRLN", route_lines<vp::CDWRLN>},
      {"CDWSLN", route_lines<vp::CDWSLN>},
      // CLAOPN COVERAGE CLASS ROUTE-SYSTEM ITEM TABLE LOOKUP-ITEM: channel status
      {"CLAOPN", [](Call& c) {
         const std::string cov = c.text();
         const int cls = c.integer();
         const std::string rs = c.text(), item = c.text(), tab = c.text(), lookup = c.text();
         int ch = 0, st = 0;
         vp::CLAOPN(ch, cov, cls, rs, item, tab, lookup, st);
         c.out(ch);
         c.out(st);
       }},
      {"CLAIGT", [](Call& c) {
         const int ch = c.integer(), rec = c.integer();
         int value = 0, st = 0;
         vp::CLAIGT(ch, rec, value, st);
         c.out(value);
         c.out(st);
       }},
      {"CLACLS", [](Call& c) { vp::CLACLS(c.integer()); c.out(0); }},
      // The sort's callbacks of the strip numbering. SGSRTIN: id end (the
      // next collected id, end 1 past the last); SGSRTCMP A B: -1, 0 or 1;
      // SGSRTOUT ID: the id gets the next strip number
      {"SGSRTIN", [](Call& c) {
         std::int32_t id = 0;
         int end = 0;
         vp::SGSRTIN(1, &id, end);
         c.out(id);
         c.out(end);
       }},
      {"SGSRTCMP", [](Call& c) {
         const std::int32_t a = c.integer(), b = c.integer();
         c.out(vp::SGSRTCMP(&a, &b));
       }},
      {"SGSRTOUT", [](Call& c) {
         const std::int32_t id = c.integer();
         vp::SGSRTOUT(1, &id);
         c.out(0);
       }},
      // CLNCPY N M: status (the rows of line symbol N copied as symbol M)
      {"CLNCPY", [](Call& c) {
         const int n = c.integer(), m = c.integer();
         int st = 0;
         vp::CLNCPY(n, m, st);
         c.out(st);
       }},
      // CLNTRU [C1 C2 C3]: the colour words given to the current line symbol
      {"CLNTRU", [](Call& c) { vp::CLNTRU(colour3(c)); c.out(0); }},
  };
  // clang-format on
}

// Capture.
gkscript::Table capture_entries() {
  // clang-format off
  return {
      // cap_init SCALE [XMIN YMIN XMAX YMAX]
      {"cap_init", [](Call& c) {
         const int scale = c.integer();
         const std::vector<double> e = c.numbers(4);
         vp::cap_init(scale, {e[0], e[1], e[2], e[3]});
         c.out(0);
       }},
      // cap_clist_init LAYER KIND KIND2 CLASS: number status
      {"cap_clist_init", [](Call& c) {
         const std::string l = c.text();
         const int kind = c.integer(), kind2 = c.integer();
         const std::string cls = c.text();
         int number = 0, st = 0;
         vp::cap_clist_init(l, kind, kind2, cls, number, st);
         c.out(number);
         c.out(st);
       }},
      {"cap_clist_drop", [](Call& c) { vp::cap_clist_drop(); c.out(0); }},
      {"cap_clist_free", [](Call& c) { vp::cap_clist_free(); c.out(0); }},
      {"cap_cov_start", [](Call& c) {
         const std::string cov = c.text(), sub = c.text();
         int st = 0;
         vp::cap_cov_start(cov, sub, st);
         c.out(st);
       }},
      {"cap_cov_reopen", [](Call& c) {
         const CoverRef r(c);
         int st = 0;
         vp::cap_cov_reopen(r.coverage, r.kind, r.subclass, st);
         c.out(st);
       }},
      {"cap_cov_env", [](Call& c) { vp::cap_cov_env(); c.out(0); }},
      {"cap_cov_exists", [](Call& c) {
         const CoverRef r(c);
         int st = 0;
         vp::cap_cov_exists(r.coverage, r.kind, r.subclass, st);
         c.out(st);
       }},
      {"cap_feat_start", [](Call& c) {
         const int recno = c.integer(), flag = c.integer();
         int st = 0;
         vp::cap_feat_start(recno, flag, st);
         c.out(st);
       }},
      {"cap_feat_end", [](Call& c) { int st = 0; vp::cap_feat_end(st); c.out(st); }},
      {"CaptureSimpleCommand", [](Call& c) {
         const int op = c.integer();
         c.out(vp::CaptureSimpleCommand(op, c.integer()));
       }},
      {"CaptureTwoPointCommand", [](Call& c) {
         const int op = c.integer();
         const std::vector<double> p = c.numbers(4);
         c.out(vp::CaptureTwoPointCommand(op, static_cast<int>(p[0]), static_cast<int>(p[1]), static_cast<int>(p[2]),
                                          static_cast<int>(p[3])));
       }},
      // CaptureMultiPointCommand OP [X Y ...]
      {"CaptureMultiPointCommand", [](Call& c) {
         const int op = c.integer();
         const std::vector<std::int32_t> pts = c.ints();
         if (pts.size() % 2 != 0) throw std::runtime_error("an x without its y");
         c.out(vp::CaptureMultiPointCommand(op, static_cast<int>(pts.size() / 2), pts));
       }},
      {"CaptureAddCommand", [](Call& c) { c.out(vp::CaptureAddCommand()); }},
      {"cap_feat_delete", [](Call& c) {
         const CoverRef r(c);
         vp::cap_feat_delete(r.coverage, r.kind, r.subclass, c.integer());
         c.out(0);
       }},
      // cap_feat_renumber COVERAGE KIND SUBCLASS COUNT [NEW NUMBER OF 1, OF 2, ...]
      {"cap_feat_renumber", [](Call& c) {
         const CoverRef r(c);
         const int count = c.integer();
         const std::vector<std::int32_t> aka = c.ints();
         vp::cap_feat_renumber(r.coverage, r.kind, r.subclass, count, [&aka](int n) {
           return n >= 1 && n <= static_cast<int>(aka.size()) ? aka[static_cast<std::size_t>(n - 1)] : n;
         });
         c.out(0);
       }},
      {"cap_get_extent", [](Call& c) {
         std::array<double, 4> e{};
         vp::cap_get_extent(e);
         c.out_array(e);
       }},
      {"cap_restore_window", [](Call& c) { vp::cap_restore_window(); c.out(0); }},
      {"EUCCHK", [](Call& c) { int r = 0; vp::EUCCHK(r); c.out(r); }},
      {"cap_error", [](Call& c) { vp::cap_error(c.text().c_str()); c.out(0); }},
      {"cap_gri_write", [](Call& c) { vp::cap_gri_write(c.text()); c.out(0); }},
      {"cap_gri_read", [](Call& c) {
         int scale = 0, st = 0;
         vp::cap_gri_read(c.text(), scale, st);
         c.out(scale);
         c.out(st);
       }},
  };
  // clang-format on
}

// Display lists.
gkscript::Table display_list_entries() {
  // clang-format off
  return {
      {"CreateDisplayList", [](Call& c) {
         const vp::Rect r = rect_of(c);
         const int windows = c.integer();
         std::unique_ptr<vp::DisplayList> l = vp::CreateDisplayList(r, windows);
         if (!l) return c.out(0);
         const int n = kept().next_list++;
         kept().lists[n] = std::move(l);
         c.out(n);
       }},
      // InsertFeature LIST RECNO [YMIN XMIN YMAX XMAX]
      {"InsertFeature", [](Call& c) {
         vp::DisplayList* l = list_of(c);
         auto f = std::make_unique<vp::FeatureEntry>();
         f->recno = c.integer();
         const vp::Rect r = rect_of(c);
         f->ymin = r[0];
         f->xmin = r[1];
         f->ymax = r[2];
         f->xmax = r[3];
         f->commands = {4, 0};  // the size word and the closing 0
         c.out(vp::InsertFeature(l, std::move(f)));
       }},
      {"DeleteFeature", [](Call& c) {
         vp::DisplayList* l = list_of(c);
         c.out(vp::DeleteFeature(l, c.integer()));
       }},
      {"ChangeRecno", [](Call& c) {
         vp::DisplayList* l = list_of(c);
         const int from = c.integer(), to = c.integer();
         c.out(vp::ChangeRecno(l, from, to));
       }},
      {"SelectFeature", [](Call& c) {
         vp::DisplayList* l = list_of(c);
         c.out(vp::SelectFeature(l, c.integer()));
       }},
      {"SetAllSelections", [](Call& c) {
         vp::DisplayList* l = list_of(c);
         c.out(vp::SetAllSelections(l, c.integer()));
       }},
      // WindowQuery LIST WINDOW [YMIN XMIN YMAX XMAX]: result [record numbers]
      {"WindowQuery", [](Call& c) {
         vp::DisplayList* l = list_of(c);
         const int w = c.integer();
         const vp::Rect r = rect_of(c);
         c.out(vp::WindowQuery(l, w, r));
         const bool known = w >= 1 && w <= static_cast<int>(l->window.size());
         c.out_array(known ? walked(l->window[static_cast<std::size_t>(w - 1)].featureTree.get()) : std::vector<int>{});
       }},
      {"CreateSingleFeatureTree", [](Call& c) {
         vp::DisplayList* l = list_of(c);
         std::unique_ptr<vp::FeatureTree> t = vp::CreateSingleFeatureTree(l, c.integer());
         if (!t) return c.out(0);
         const int n = kept().next_tree++;
         kept().trees[n] = std::move(t);
         c.out(n);
       }},
      {"FreeDisplayList", [](Call& c) {
         const int n = c.integer();
         const auto it = kept().lists.find(n);
         if (it == kept().lists.end()) throw std::runtime_error("no display list " + std::to_string(n));
         std::unique_ptr<vp::DisplayList> l = std::move(it->second);
         kept().lists.erase(it);
         // The trees point into the lists' features: none outlives a list.
         kept().trees.clear();
         c.out(vp::FreeDisplayList(std::move(l)));
       }},
      // FeatureTreeInsert TREE LIST RECNO (TREE 0: a new tree): result tree
      // [record numbers]
      {"FeatureTreeInsert", [](Call& c) {
         int t = c.integer();
         vp::DisplayList* l = list_of(c);
         vp::FeatureEntry* f = vp::AVLfind(l->avl.get(), c.integer());
         if (!f) throw std::runtime_error("no such feature in the list");
         if (t == 0) {
           t = kept().next_tree++;
           kept().trees[t] = nullptr;
         }
         std::unique_ptr<vp::FeatureTree>& root = tree_of(t);
         c.out(vp::FeatureTreeInsert(root, f));
         c.out(t);
         c.out_array(walked(root.get()));
       }},
      // FeatureTreeDelete TREE RECNO: the record number removed (0 none)
      // [record numbers left]
      {"FeatureTreeDelete", [](Call& c) {
         std::unique_ptr<vp::FeatureTree>& root = tree_of(c.integer());
         const vp::FeatureEntry* f = vp::FeatureTreeDelete(root, c.integer());
         c.out(f ? f->recno : 0);
         c.out_array(walked(root.get()));
       }},
      // FreeFeature [COMMAND WORDS]: a feature entry holding those command
      // words released by the display list's release routine
      {"FreeFeature", [](Call& c) {
         auto f = std::make_unique<vp::FeatureEntry>();
         f->commands = c.ints();
         vp::FreeFeature(std::move(f));
         c.out(0);
       }},
      {"single_feature_tree_free", [](Call& c) {
         const int n = c.integer();
         std::unique_ptr<vp::FeatureTree> t = std::move(tree_of(n));
         kept().trees.erase(n);
         vp::single_feature_tree_free(std::move(t));
         c.out(0);
       }},
  };
  // clang-format on
}

// The quadtree's steps: each prints its result, and where it changes a
// quad, that quad (see out_quad).
gkscript::Table quadtree_entries() {
  // clang-format off
  return {
      // QInit LIST QUAD [YMIN XMIN YMAX XMAX]
      {"QInit", [](Call& c) {
         vp::DisplayList* l = list_of(c);
         vp::Quad* q = quad_at(c, l);
         vp::QInit(q, rect_of(c));
         out_quad(c, q);
       }},
      // QInsert LIST QUAD RECNO MAY-BRANCH: a primary node of a listed
      // feature that no quad holds yet
      {"QInsert", [](Call& c) {
         vp::DisplayList* l = list_of(c);
         vp::Quad* q = quad_at(c, l);
         const int recno = c.integer(), may = c.integer();
         vp::FeatureEntry* f = vp::AVLfind(l->avl.get(), recno);
         if (!f) throw std::runtime_error("no such feature in the list");
         if (vp::QFind(&l->root, recno)) throw std::runtime_error("the quadtree holds the feature already");
         const vp::FeatureNode node{1, f};
         c.out(vp::QInsert(q, &node, may));
         out_quad(c, q);
       }},
      // QDelete LIST QUAD RECNO [YMIN XMIN YMAX XMAX]
      {"QDelete", [](Call& c) {
         vp::DisplayList* l = list_of(c);
         vp::Quad* q = quad_at(c, l);
         const int recno = c.integer();
         const vp::Rect b = rect_of(c);
         vp::QDelete(q, recno, b[0], b[1], b[2], b[3]);
         out_quad(c, q);
       }},
      // QFind LIST QUAD RECNO: found isSelected
      {"QFind", [](Call& c) {
         vp::DisplayList* l = list_of(c);
         const vp::Quad* q = quad_at(c, l);
         const vp::FeatureEntry* f = vp::QFind(q, c.integer());
         c.out(f ? 1 : 0);
         c.out(f ? f->isSelected : 0);
       }},
      {"QSetAllSelections", [](Call& c) {
         vp::DisplayList* l = list_of(c);
         vp::Quad* q = quad_at(c, l);
         vp::QSetAllSelections(q, c.integer());
         c.out(0);
       }},
      // QWindow LIST QUAD [YMIN XMIN YMAX XMAX] TREE (TREE 0: a new tree):
      // tree [record numbers]
      {"QWindow", [](Call& c) {
         vp::DisplayList* l = list_of(c);
         const vp::Quad* q = quad_at(c, l);
         const vp::Rect r = rect_of(c);
         int t = c.integer();
         if (t == 0) {
           t = kept().next_tree++;
           kept().trees[t] = nullptr;
         }
         std::unique_ptr<vp::FeatureTree>& root = tree_of(t);
         vp::QWindow(q, &r, &root);
         c.out(t);
         c.out_array(walked(root.get()));
       }},
      // QFreeTree LIST QUAD FREE-FEATURES. Features are freed only with the
      // whole quadtree: the number index first lets go of them, the trees
      // that point at them are emptied, and those no quad held are freed
      // here; the list is left empty.
      {"QFreeTree", [](Call& c) {
         vp::DisplayList* l = list_of(c);
         vp::Quad* q = quad_at(c, l);
         const int free_features = c.integer();
         if (!free_features) {
           vp::QFreeTree(q, 0);
           return out_quad(c, q);
         }
         if (q != &l->root) throw std::runtime_error("features are freed with the whole quadtree only");
         std::vector<vp::FeatureEntry*> all;
         entries_of(l->avl.get(), all);
         std::set<const vp::FeatureEntry*> primary;
         std::vector<const vp::Quad*> todo{q};
         while (!todo.empty()) {
           const vp::Quad* at = todo.back();
           todo.pop_back();
           for (const auto* list : {&at->straddlers, &at->contents})
             for (const vp::FeatureNode& n : *list)
               if (n.primary && !primary.insert(n.feature).second) throw std::runtime_error("two primary nodes");
           if (!at->isLeaf && at->children)
             for (int k = 0; k < 4; ++k) todo.push_back(&at->children[k]);
         }
         const std::set<const vp::FeatureEntry*> listed(all.begin(), all.end());
         for (const vp::FeatureEntry* f : primary)
           if (!listed.count(f)) throw std::runtime_error("the quadtree holds a feature the number index does not");
         for (vp::DisplayWindow& w : l->window) w.featureTree.reset();
         kept().trees.clear();
         vp::AVLfree(std::move(l->avl), 0);
         vp::QFreeTree(q, 1);
         for (vp::FeatureEntry* f : all)
           if (!primary.count(f)) vp::FreeFeature(std::unique_ptr<vp::FeatureEntry>(f));
         out_quad(c, q);
       }},
      // Duplicate LIST RECNO: primary recno of the node made
      {"Duplicate", [](Call& c) {
         vp::DisplayList* l = list_of(c);
         vp::FeatureEntry* f = vp::AVLfind(l->avl.get(), c.integer());
         if (!f) throw std::runtime_error("no such feature in the list");
         const vp::FeatureNode d = vp::Duplicate(vp::FeatureNode{1, f});
         c.out(d.primary);
         c.out(d.feature->recno);
       }},
      // DoNotBranch LIST QUAD [YMIN XMIN YMAX XMAX]
      {"DoNotBranch", [](Call& c) {
         vp::DisplayList* l = list_of(c);
         const vp::Quad* q = quad_at(c, l);
         const vp::Rect b = rect_of(c);
         c.out(vp::DoNotBranch(b[0], b[1], b[2], b[3], q));
       }},
      {"Branch", [](Call& c) {
         vp::DisplayList* l = list_of(c);
         vp::Quad* q = quad_at(c, l);
         c.out(vp::Branch(q));
         out_quad(c, q);
       }},
      // QRemoveNode LIST QUAD WHICH RECNO (WHICH 0 the straddlers, 1 the
      // leaf list)
      {"QRemoveNode", [](Call& c) {
         vp::DisplayList* l = list_of(c);
         vp::Quad* q = quad_at(c, l);
         const int which = c.integer(), recno = c.integer();
         vp::QRemoveNode(which ? q->contents : q->straddlers, recno);
         out_quad(c, q);
       }},
      {"QMergeList", [](Call& c) {
         vp::DisplayList* l = list_of(c);
         vp::Quad* q = quad_at(c, l);
         c.out(vp::QMergeList(q));
         out_quad(c, q);
       }},
  };
  // clang-format on
}

// The number index's steps: each prints its result and then the index's
// shape (RECNO BALANCE pairs in pre-order). An entry they take out of the
// index leaves the list's other indexes and is freed.
gkscript::Table avl_entries() {
  // clang-format off
  return {
      // AVLinsert LIST NODE RECNO [YMIN XMIN YMAX XMAX]: a new entry, in the
      // number index only
      {"AVLinsert", [](Call& c) {
         vp::DisplayList* l = list_of(c);
         std::unique_ptr<vp::AVLNode>& link = avl_link(c, l);
         const int recno = c.integer();
         std::unique_ptr<vp::FeatureEntry> f = entry(recno, rect_of(c));
         c.out(vp::AVLinsert(link, f));
         out_shape(c, l);
       }},
      {"AVLdelete", [](Call& c) {
         vp::DisplayList* l = list_of(c);
         std::unique_ptr<vp::AVLNode>& link = avl_link(c, l);
         std::unique_ptr<vp::FeatureEntry> f = vp::AVLdelete(link, c.integer());
         c.out(f ? 1 : 0);
         forget(l, std::move(f));
         out_shape(c, l);
       }},
      // AVLfind LIST NODE RECNO: found isSelected
      {"AVLfind", [](Call& c) {
         vp::DisplayList* l = list_of(c);
         const vp::AVLNode* n = avl_link(c, l).get();
         const vp::FeatureEntry* f = vp::AVLfind(n, c.integer());
         c.out(f ? 1 : 0);
         c.out(f ? f->isSelected : 0);
       }},
      {"AVLsetSelections", [](Call& c) {
         vp::DisplayList* l = list_of(c);
         vp::AVLNode* n = avl_link(c, l).get();
         vp::AVLsetSelections(n, c.integer());
         c.out(0);
         out_shape(c, l);
       }},
      // AVLfree LIST NODE FREE-FEATURES: the subtree leaves the index; its
      // entries (freed here when the index lets go of them) leave the others
      {"AVLfree", [](Call& c) {
         vp::DisplayList* l = list_of(c);
         std::unique_ptr<vp::AVLNode>& link = avl_link(c, l);
         const int free_features = c.integer();
         std::vector<vp::FeatureEntry*> gone;
         entries_of(link.get(), gone);
         for (vp::FeatureEntry* f : gone) {
           unquad(l->root, f);
           for (vp::DisplayWindow& w : l->window) untree(w.featureTree, f);
           for (auto& [n, t] : kept().trees) untree(t, f);
         }
         vp::AVLfree(std::move(link), free_features);
         if (!free_features)
           for (vp::FeatureEntry* f : gone) vp::FreeFeature(std::unique_ptr<vp::FeatureEntry>(f));
         c.out(0);
         out_shape(c, l);
       }},
      {"AdjustSubtree", [](Call& c) {
         vp::DisplayList* l = list_of(c);
         std::unique_ptr<vp::AVLNode>& link = avl_link(c, l);
         c.out(vp::AdjustSubtree(link, c.integer()));
         out_shape(c, l);
       }},
      // Rotate LIST NODE DIRECTION (1 toward the left, 2 toward the right)
      {"Rotate", [](Call& c) {
         vp::DisplayList* l = list_of(c);
         std::unique_ptr<vp::AVLNode>& link = avl_link(c, l);
         c.out(vp::Rotate(link, c.integer()));
         out_shape(c, l);
       }},
      {"ResetBalances", [](Call& c) {
         vp::DisplayList* l = list_of(c);
         vp::AVLNode* n = avl_link(c, l).get();
         c.out(vp::ResetBalances(n, c.integer()));
         out_shape(c, l);
       }},
      // AVLremove LIST NODE RECNO: shorter removed-recno (-1 none)
      {"AVLremove", [](Call& c) {
         vp::DisplayList* l = list_of(c);
         std::unique_ptr<vp::AVLNode>& link = avl_link(c, l);
         std::unique_ptr<vp::AVLNode> removed;
         c.out(vp::AVLremove(link, c.integer(), removed));
         c.out(removed ? removed->feature->recno : -1);
         if (removed) forget(l, std::move(removed->feature));
         out_shape(c, l);
       }},
      // AVLremoveNode LIST NODE: shorter removed-recno
      {"AVLremoveNode", [](Call& c) {
         vp::DisplayList* l = list_of(c);
         std::unique_ptr<vp::AVLNode>& link = avl_link(c, l);
         std::unique_ptr<vp::AVLNode> removed;
         c.out(vp::AVLremoveNode(link, removed));
         c.out(removed ? removed->feature->recno : -1);
         if (removed) forget(l, std::move(removed->feature));
         out_shape(c, l);
       }},
  };
  // clang-format on
}
}  // namespace

const gkscript::Table& feature_drawing_routines() {
  static const gkscript::Table table = gkscript::joined({feature_entries(), route_entries(), capture_entries(),
                                                         display_list_entries(), quadtree_entries(), avl_entries()});
  return table;
}
