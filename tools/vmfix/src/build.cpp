// Builds datasets from a description.
#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstring>
#include <map>
#include <memory>
#include <sstream>
#include <vector>

#include "fixcommon.hpp"
#include "vmfeat/coverage.hpp"
#include "vmfeat/mero.hpp"
#include "vmgridio/cell_layer.hpp"
#include "vmgridio/grid_describe.hpp"
#include "vmfix/vmfix.hpp"

namespace fs = std::filesystem;

namespace vmfix {
namespace {

struct Builder {
  fs::path base;
  int lineno = 0;
  std::string error;

  // The coverage being described and its open feature files.
  std::string cov;
  int arc = 0, lab = 0, pal = 0, cnt = 0, tic = 0;
  std::map<std::string, int> anno, rxp;
  // The table being described.
  int table = 0;

  // The grid being described: its header, then its rows.
  struct Grid {
    std::string path;
    int type = vm::kCellFloat;
    double cx = 0, cy = 0, x0 = 0, y0 = 0;
    int ncols = -1, nrows = 0;
    std::vector<double> cells;
    std::vector<bool> missing;
  };
  std::unique_ptr<Grid> grid;

  bool fail(const std::string& why) {
    if (error.empty()) error = "line " + std::to_string(lineno) + ": " + why;
    return false;
  }

  void close_features() {
    if (arc > 0) vm::ARCCLS(arc);
    if (lab > 0) vm::LABCLS(lab);
    if (pal > 0) vm::PALCLS(pal);
    if (cnt > 0) vm::CNTCLS(cnt);
    if (tic > 0) vm::TICCLS(tic);
    for (auto& [k, u] : anno) vm::ANNCLS(u);
    for (auto& [k, u] : rxp) vm::RXPCLS(u);
    arc = lab = pal = cnt = tic = 0;
    anno.clear();
    rxp.clear();
  }
  void close_table() {
    if (table > 0) vm::MERCLS(table);
    table = 0;
  }
  void close_all() {
    close_table();
    close_features();
    cov.clear();
  }

  std::string full(const std::string& rel) const { return (base / rel).string(); }

  bool need_cov() { return !cov.empty() || fail("no coverage for this line"); }

  bool num(const Token& t, double& v) { return parse_number(t.text, v) || fail("not a number: " + t.text); }
  bool inum(const Token& t, int& v) {
    double d = 0;
    if (!num(t, d)) return false;
    if (d != std::floor(d) || std::fabs(d) > 2147483647.0) return fail("not an integer: " + t.text);
    v = static_cast<int>(d);
    return true;
  }

  // Numbers after the ':' token, in groups separated by commas.
  bool groups(const std::vector<Token>& toks, std::size_t from, std::vector<std::vector<double>>& out) {
    out.clear();
    std::vector<double> g;
    bool any = false;
    for (std::size_t i = from; i < toks.size(); ++i) {
      std::string t = toks[i].text;
      bool end = false;
      if (!toks[i].quoted && !t.empty() && t.back() == ',') {
        t.pop_back();
        end = true;
      }
      if (!t.empty()) {
        double v = 0;
        if (!parse_number(t, v)) return fail("not a number: " + t);
        g.push_back(v);
        any = true;
      }
      if (end) {
        out.push_back(g);
        g.clear();
      }
    }
    if (!g.empty() || (any && out.empty())) out.push_back(g);
    return true;
  }

  std::size_t colon(const std::vector<Token>& toks) const {
    for (std::size_t i = 0; i < toks.size(); ++i)
      if (!toks[i].quoted && toks[i].text == ":") return i;
    return toks.size();
  }

  bool kv(const Token& t, std::string& k, std::string& v) const {
    if (t.key.empty()) return false;
    k = t.key;
    v = t.text;
    return true;
  }

  bool finish_grid() {
    if (!grid) return true;
    std::unique_ptr<Grid> g = std::move(grid);
    if (g->nrows == 0) return fail("grid " + g->path + " has no rows");
    std::string reason;
    return vm::GridWrite(full(g->path), g->type, g->ncols, g->nrows, g->x0, g->y0, g->cx, g->cy, g->cells, g->missing,
                         reason) ||
           fail(reason);
  }

  // Two numbers "A,B" (or one, given twice when `single` is allowed).
  bool pair(const std::string& t, double& a, double& b, bool single) {
    const std::size_t c = t.find(',');
    if (c == std::string::npos) {
      if (!single || !parse_number(t, a)) return fail("not a number pair: " + t);
      b = a;
      return true;
    }
    return (parse_number(t.substr(0, c), a) && parse_number(t.substr(c + 1), b)) || fail("not a number pair: " + t);
  }

  bool grid_line(const std::vector<Token>& toks) {
    close_all();
    if (toks.size() < 2) return fail("grid WS/NAME cell=DX[,DY] origin=XMIN,YMIN type=int|float");
    auto g = std::make_unique<Grid>();
    g->path = toks[1].text;
    bool cell = false, origin = false;
    for (std::size_t i = 2; i < toks.size(); ++i) {
      const Token& t = toks[i];
      if (t.key == "cell") {
        if (!pair(t.text, g->cx, g->cy, true)) return false;
        cell = true;
      } else if (t.key == "origin") {
        if (!pair(t.text, g->x0, g->y0, false)) return false;
        origin = true;
      } else if (t.key == "type" && (t.text == "int" || t.text == "float")) {
        g->type = t.text == "int" ? vm::kCellInt : vm::kCellFloat;
      } else {
        return fail("unknown option " + t.text);
      }
    }
    if (!cell || !origin) return fail("a grid needs cell= and origin=");
    if (!(g->cx > 0) || !(g->cy > 0)) return fail("cell sizes must be positive");
    grid = std::move(g);
    return true;
  }

  bool row_line(const std::vector<Token>& toks) {
    if (!grid) return fail("no grid for this line");
    const int n = static_cast<int>(toks.size()) - 1;
    if (n < 1 || (grid->ncols >= 0 && n != grid->ncols)) return fail("rows of a grid have the same number of cells");
    grid->ncols = n;
    for (std::size_t i = 1; i < toks.size(); ++i) {
      if (toks[i].text == "*" && !toks[i].quoted) {
        grid->cells.push_back(0);
        grid->missing.push_back(true);
        continue;
      }
      double v = 0;
      if (!num(toks[i], v)) return false;
      if (grid->type == vm::kCellInt && (v != std::floor(v) || std::fabs(v) > 2147483646.0))
        return fail("not an integer cell: " + toks[i].text);
      grid->cells.push_back(v);
      grid->missing.push_back(false);
    }
    ++grid->nrows;
    return true;
  }

  bool stack_line(const std::vector<Token>& toks) {
    close_all();
    const std::size_t c = colon(toks);
    if (toks.size() < 2 || c != 2 || c + 1 >= toks.size()) return fail("stack WS/NAME : GRID GRID ...");
    const fs::path stack = fs::path(toks[1].text);
    std::vector<std::string> layers;
    for (std::size_t i = c + 1; i < toks.size(); ++i) {
      const fs::path g(toks[i].text);
      if (g.parent_path() != stack.parent_path()) return fail("a stack's grids lie beside it: " + toks[i].text);
      layers.push_back(g.filename().string());
    }
    std::string reason;
    return vm::StackWrite(full(toks[1].text), layers, reason) || fail(reason);
  }

  bool line(const std::vector<Token>& toks) {
    const std::string& cmd = toks[0].text;
    if (cmd == "row") return row_line(toks);
    if (!finish_grid()) return false;
    if (cmd == "grid") return grid_line(toks);
    if (cmd == "stack") return stack_line(toks);
    if (cmd == "workspace") {
      close_all();
      if (toks.size() != 2) return fail("workspace NAME");
      std::error_code ec;
      fs::create_directories(base / toks[1].text, ec);
      if (!vm::feat::create_mero_dir(base / toks[1].text)) return fail("cannot create workspace " + toks[1].text);
      return true;
    }
    if (cmd == "coverage") {
      close_all();
      if (toks.size() < 2) return fail("coverage PATH [precision=single|double]");
      int prec = 2;
      for (std::size_t i = 2; i < toks.size(); ++i) {
        if (toks[i].key != "precision") return fail("unknown option " + toks[i].text);
        if (toks[i].text == "single") prec = 1;
        else if (toks[i].text != "double") return fail("precision is single or double");
      }
      int st = 0;
      vm::CCREAT(vm::CFStr(full(toks[1].text)), prec, st);
      if (st != 0) return fail("cannot create coverage " + toks[1].text);
      cov = full(toks[1].text);
      return true;
    }
    if (cmd == "table") return table_line(toks);
    if (cmd == "item") return item_line(toks);
    if (cmd == "rec") return rec_line(toks);
    if (cmd == "deleted") {
      int n = 0, st = 0;
      if (table <= 0) return fail("no table for this line");
      if (toks.size() != 2 || !inum(toks[1], n)) return fail("deleted N");
      vm::MERDEL(table, n, st);
      return st == 0 || fail("cannot delete record " + toks[1].text);
    }
    static const char* const kCoverageLines[] = {"tic", "bnd", "tol", "arc", "label", "pal", "cnt", "anno", "rxp"};
    if (std::find(std::begin(kCoverageLines), std::end(kCoverageLines), cmd) == std::end(kCoverageLines))
      return fail("unknown line: " + cmd);
    if (!need_cov()) return false;
    close_table();
    if (cmd == "tic") {
      vm::TicRecord r{};
      if (toks.size() != 4 || !inum(toks[1], r.id) || !num(toks[2], r.x) || !num(toks[3], r.y))
        return fail("tic ID X Y");
      if (tic <= 0) tic = vm::ticopnC(cov.c_str(), 2, 1);
      int n = 0;
      return (tic > 0 && vm::ticwtC(tic, &n, &r) == 0) || fail("cannot write tic");
    }
    if (cmd == "bnd") {
      double b[4];
      if (toks.size() != 5) return fail("bnd XMIN YMIN XMAX YMAX");
      for (int i = 0; i < 4; ++i)
        if (!num(toks[static_cast<std::size_t>(i + 1)], b[i])) return false;
      int st = 0;
      vm::BOXSET(vm::CFStr(cov), b, st);
      return st == 0 || fail("cannot write the boundary");
    }
    if (cmd == "tol") {
      int code = 0, status = 0, st = 0;
      double v = 0;
      if (toks.size() != 4 || !inum(toks[1], code) || !inum(toks[2], status) || !num(toks[3], v))
        return fail("tol CODE STATUS VALUE");
      vm::TOLSET(vm::CFStr(cov), 1, &code, &status, &v, st);
      return st == 0 || fail("cannot write the tolerance");
    }
    if (cmd == "arc") return arc_line(toks);
    if (cmd == "label") return label_line(toks);
    if (cmd == "pal") return pal_line(toks);
    if (cmd == "cnt") return cnt_line(toks);
    if (cmd == "anno") return anno_line(toks);
    if (cmd == "rxp") {
      int region = 0, poly = 0;
      if (toks.size() != 4 || !inum(toks[2], region) || !inum(toks[3], poly)) return fail("rxp SUB REGION POLY");
      int& u = rxp[toks[1].text];
      if (u <= 0) u = vm::rxpcreC(cov.c_str(), toks[1].text.c_str());
      return (u > 0 && vm::rxpwtC(u, region, poly) == 0) || fail("cannot write the cross-reference");
    }
    return fail("unknown line: " + cmd);
  }

  bool arc_line(const std::vector<Token>& toks) {
    auto r = std::make_unique<vm::ArcRecord>();
    std::memset(r.get(), 0, sizeof *r);
    const std::size_t c = colon(toks);
    if (toks.size() < 2 || c == toks.size() || !inum(toks[1], r->id))
      return fail("arc ID from= to= left= right= : x y, ...");
    for (std::size_t i = 2; i < c; ++i) {
      int v = 0;
      if (!inum(toks[i], v)) return false;
      const std::string& k = toks[i].key;
      if (k == "from") r->fnode = v;
      else if (k == "to") r->tnode = v;
      else if (k == "left") r->lpoly = v;
      else if (k == "right") r->rpoly = v;
      else return fail("unknown arc field " + k);
    }
    std::vector<std::vector<double>> g;
    if (!groups(toks, c + 1, g)) return false;
    if (g.empty() || g.size() > vm::kArcMaxVertices) return fail("an arc has 1 to 500 vertices");
    for (std::size_t i = 0; i < g.size(); ++i) {
      if (g[i].size() != 2) return fail("a vertex is x y");
      r->xy[2 * i] = g[i][0];
      r->xy[2 * i + 1] = g[i][1];
    }
    r->n = static_cast<int>(g.size());
    if (arc <= 0) arc = vm::arccreC(cov.c_str());
    int n = 0;
    return (arc > 0 && vm::arcwtC(arc, &n, r.get()) == 0) || fail("cannot write arc");
  }

  bool label_line(const std::vector<Token>& toks) {
    vm::LabRecord r{};
    const std::size_t c = colon(toks);
    if (toks.size() < 2 || c == toks.size() || !inum(toks[1], r.id)) return fail("label ID poly= : x y [d3 d4 d5 d6]");
    for (std::size_t i = 2; i < c; ++i) {
      if (toks[i].key != "poly") return fail("unknown label field " + toks[i].key);
      if (!inum(toks[i], r.poly)) return false;
    }
    std::vector<std::vector<double>> g;
    if (!groups(toks, c + 1, g)) return false;
    if (g.size() != 1 || (g[0].size() != 2 && g[0].size() != 6)) return fail("a label has x y or six reals");
    for (std::size_t i = 0; i < g[0].size(); ++i) r.d[i] = g[0][i];
    if (lab <= 0) lab = vm::labcreC(cov.c_str());
    int n = 0;
    return (lab > 0 && vm::labwtC(lab, &n, &r) == 0) || fail("cannot write label");
  }

  bool pal_line(const std::vector<Token>& toks) {
    auto r = std::make_unique<vm::PalRecord>();
    std::memset(r.get(), 0, sizeof *r);
    r->box[0] = r->box[1] = 1.7976931348623157e308;
    r->box[2] = r->box[3] = -3.4028234663852886e38;
    const std::size_t c = colon(toks);
    if (c == toks.size()) return fail("pal box=XMIN,YMIN,XMAX,YMAX : arc node adjacent, ...");
    for (std::size_t i = 1; i < c; ++i) {
      if (toks[i].key != "box") return fail("unknown pal field " + toks[i].key);
      std::stringstream ss(toks[i].text);
      std::string part;
      int k = 0;
      while (std::getline(ss, part, ',')) {
        if (k >= 4 || !parse_number(part, r->box[k])) return fail("box is four numbers");
        ++k;
      }
      if (k != 4) return fail("box is four numbers");
    }
    std::vector<std::vector<double>> g;
    if (!groups(toks, c + 1, g)) return false;
    std::vector<std::int32_t> e;
    for (const auto& t : g) {
      if (t.size() != 3) return fail("a polygon entry is arc node adjacent");
      for (double v : t) e.push_back(static_cast<std::int32_t>(v));
    }
    if (pal <= 0) pal = vm::palcreC(cov.c_str());
    if (pal <= 0) return fail("cannot create the polygon file");
    // Blocks of 10000 entries, the count of each the running total.
    const int total = static_cast<int>(e.size() / 3);
    int done = 0, n = 0;
    do {
      const int k = std::min(vm::kPalBlock, total - done);
      std::copy_n(e.begin() + 3 * done, 3 * k, r->e);
      done += k;
      r->n = done;
      const int st = done == k ? vm::palwtC(pal, &n, r.get()) : vm::palwtmC(pal, r.get());
      if (st != 0) return fail("cannot write polygon");
    } while (done < total);
    return true;
  }

  bool cnt_line(const std::vector<Token>& toks) {
    vm::CntRecord r{};
    const std::size_t c = colon(toks);
    if (c != 3 || !num(toks[1], r.x) || !num(toks[2], r.y)) return fail("cnt X Y : labels");
    std::vector<std::vector<double>> g;
    if (!groups(toks, c + 1, g)) return false;
    const std::vector<double> all = g.empty() ? std::vector<double>{} : g[0];
    if (g.size() > 1 || all.size() > vm::kCntMaxLabels) return fail("at most 100 labels, blank-separated");
    r.n = static_cast<int>(all.size());
    for (std::size_t i = 0; i < all.size(); ++i) r.labels[i] = static_cast<int>(all[i]);
    if (cnt <= 0) cnt = vm::cntcreC(cov.c_str());
    int n = 0;
    return (cnt > 0 && vm::cntwtC(cnt, &n, &r) == 0) || fail("cannot write centroid");
  }

  bool list(const std::string& text, std::vector<double>& out) {
    out.clear();
    std::stringstream ss(text);
    std::string part;
    while (std::getline(ss, part, ',')) {
      double v = 0;
      if (!parse_number(part, v)) return fail("not a number list: " + text);
      out.push_back(v);
    }
    return true;
  }

  bool anno_line(const std::vector<Token>& toks) {
    auto r = std::make_unique<vm::AnnoRecord>();
    std::memset(r.get(), 0, sizeof *r);
    std::memset(r->text, ' ', sizeof r->text);
    r->level = 1;
    r->symbol = 1;
    r->gap = -100.0f;
    r->ppw[0] = 1;
    const std::size_t c = colon(toks);
    if (toks.size() < 2 || c == toks.size()) return fail("anno SUB|- fields \"text\" : x y, ...");
    const std::string sub = toks[1].text == "-" ? "" : toks[1].text;
    bool have_text = false;
    for (std::size_t i = 2; i < c; ++i) {
      const Token& t = toks[i];
      if (t.key.empty() && t.quoted) {
        if (t.text.size() > vm::kAnnoMaxChars) return fail("a text has at most 320 characters");
        std::memcpy(r->text, t.text.data(), t.text.size());
        r->nchar = static_cast<int>(t.text.size());
        have_text = true;
        continue;
      }
      std::vector<double> l;
      double v = 0;
      if (t.key == "skip" || t.key == "ppw" || t.key == "arrows") {
        if (!list(t.text, l)) return false;
        if (t.key == "arrows") {
          if (l.size() % 2 || l.size() > 2 * vm::kAnnoMaxArrows) return fail("at most 5 arrow points");
          for (std::size_t k = 0; k < l.size(); ++k) r->arrows[k] = l[k];
          r->narrow = static_cast<int>(l.size() / 2);
        } else {
          if (l.size() > vm::kAnnoMaxSkips) return fail("at most 20 values");
          std::int16_t* dst = t.key == "skip" ? r->skip : r->ppw;
          std::fill_n(dst, vm::kAnnoMaxSkips, std::int16_t{0});
          for (std::size_t k = 0; k < l.size(); ++k) dst[k] = static_cast<std::int16_t>(l[k]);
          if (t.key == "skip") r->nskip = static_cast<int>(l.size());
        }
        continue;
      }
      if (!num(t, v)) return false;
      if (t.key == "id") r->id = static_cast<int>(v);
      else if (t.key == "level") r->level = static_cast<int>(v);
      else if (t.key == "symbol") r->symbol = static_cast<int>(v);
      else if (t.key == "gap") r->gap = static_cast<float>(v);
      else if (t.key == "height") r->height = v;
      else if (t.key == "offx") r->offx = v;
      else if (t.key == "offy") r->offy = v;
      else if (t.key == "word") r->word = static_cast<int>(v);
      else return fail("unknown anno field " + t.key);
    }
    if (!have_text) return fail("anno needs a quoted text");
    std::vector<std::vector<double>> g;
    if (!groups(toks, c + 1, g)) return false;
    if (g.size() > vm::kAnnoMaxPoints) return fail("at most 520 points");
    for (std::size_t i = 0; i < g.size(); ++i) {
      if (g[i].size() != 2) return fail("a point is x y");
      r->pts[2 * i] = g[i][0];
      r->pts[2 * i + 1] = g[i][1];
    }
    r->npts = static_cast<int>(g.size());
    int& u = anno[sub];
    if (u <= 0) {
      u = vm::annopnC(cov.c_str(), sub.c_str(), 2, 1);
      if (u <= 0) u = vm::anncreC(cov.c_str(), sub.c_str());
    }
    int n = 0;
    return (u > 0 && vm::annwtC(u, &n, r.get()) == 0) || fail("cannot write annotation");
  }

  bool table_line(const std::vector<Token>& toks) {
    close_table();
    if (toks.size() < 2) return fail("table NAME");
    const std::string& what = toks[1].text;
    if (what.find('!') != std::string::npos) {
      close_features();
      cov.clear();
      vm::feat::TablePath p;
      if (vm::feat::split_table_path(what, p) != 0) return fail("bad table name " + what);
      const int st = vm::feat::table_create(full(p.dir), p.user, p.table, {}, table);
      return st == 0 || fail("cannot create table " + what);
    }
    if (!need_cov()) return false;
    close_features();
    int kind = 0;
    std::string sub;
    if (what == "pat") kind = 3;
    else if (what == "aat") kind = 2;
    else if (what == "nat") kind = 4;
    else if (what == "tat") kind = 6;
    else if (what == "sec") kind = 7;
    else if (what == "rat") kind = 8;
    else if (what == "regionpat") kind = 11;
    else if (what == "other") return other_table_line(toks);
    else if (what == "own") return own_table_line(toks);
    else return fail("unknown attribute table " + what);
    if (kind >= 6) {
      if (toks.size() != 3) return fail(what + " SUB");
      sub = toks[2].text;
    }
    int st = 0;
    vm::MERCAT(vm::CFStr(cov), kind, vm::CFStr(sub), 0, table, st);
    return (st == 0 && table > 0) || fail("cannot create attribute table " + what);
  }

  // A table of the coverage's own, "COVER.SUFFIX": external, its data in
  // the coverage directory.
  bool other_table_line(const std::vector<Token>& toks) {
    if (toks.size() != 3) return fail("other SUFFIX");
    std::string suffix = toks[2].text;
    for (char& c : suffix) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    const bool plain = !suffix.empty() && std::all_of(suffix.begin(), suffix.end(), [](char c) {
      return std::isalnum(static_cast<unsigned char>(c)) || c == '_' || c == '#' || c == '-';
    });
    if (!plain) return fail("bad table suffix " + toks[2].text);
    const fs::path c(cov);
    std::string name = c.filename().string() + "." + suffix;
    for (char& ch : name) ch = static_cast<char>(std::toupper(static_cast<unsigned char>(ch)));
    std::string file = suffix + ".tab";
    for (char& ch : file) ch = static_cast<char>(std::tolower(static_cast<unsigned char>(ch)));
    const int st =
        vm::feat::table_create_external(vm::feat::coverage_workspace(c).string(), "VOK", name, {}, c / file, table);
    return (st == 0 && table > 0) || fail("cannot create table other " + toks[2].text);
  }

  // A table of the coverage's own named otherwise, "NAME": external, its
  // data in the coverage directory.
  bool own_table_line(const std::vector<Token>& toks) {
    if (toks.size() != 3) return fail("own NAME");
    std::string name = toks[2].text;
    for (char& c : name) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    const bool plain = !name.empty() && std::all_of(name.begin(), name.end(), [](char c) {
      return std::isalnum(static_cast<unsigned char>(c)) || c == '_' || c == '#' || c == '-' || c == '.';
    });
    if (!plain || name.find("..") != std::string::npos) return fail("bad table name " + toks[2].text);
    const fs::path c(cov);
    std::string file = name + ".tab";
    for (char& ch : file) ch = static_cast<char>(std::tolower(static_cast<unsigned char>(ch)));
    const int st =
        vm::feat::table_create_external(vm::feat::coverage_workspace(c).string(), "VOK", name, {}, c / file, table);
    return (st == 0 && table > 0) || fail("cannot create table own " + toks[2].text);
  }

  bool item_line(const std::vector<Token>& toks) {
    if (table <= 0) return fail("no table for this item");
    if (toks.size() < 4) return fail("item NAME TYPE WIDTH [OUTWIDTH [DEC]] [at=POS]");
    int type = 0, width = 0, outw = 0, dec = -1, at = 0;
    const std::string letters = "DCINBF";
    const std::size_t tp = letters.find(toks[2].text);
    if (toks[2].text.size() != 1 || tp == std::string::npos) return fail("type is one of D C I N B F");
    type = static_cast<int>(tp) + 1;
    if (!inum(toks[3], width)) return false;
    std::size_t i = 4;
    if (i < toks.size() && toks[i].key.empty() && !inum(toks[i++], outw)) return false;
    if (i < toks.size() && toks[i].key.empty() && !inum(toks[i++], dec)) return false;
    if (i < toks.size()) {
      if (toks[i].key != "at" || !inum(toks[i], at)) return fail("unknown item field");
    }
    int def[5] = {}, ans = 0;
    vm::MEREX2(table, vm::CFStr(toks[1].text), def, ans);
    if (ans != 0) {
      if (def[1] == width && def[2] == type && (at == 0 || def[0] == at)) return true;
      return fail("item " + toks[1].text + " exists with another definition");
    }
    const int st = vm::MERADI(table, at, vm::CFStr(toks[1].text), vm::CFStr(""), vm::CFStr(""), type, width, outw, dec,
                              0, 0, 0, 0, 0, 0, 0);
    return st == 0 || fail("cannot add item " + toks[1].text);
  }

  bool rec_line(const std::vector<Token>& toks) {
    if (table <= 0) return fail("no table for this record");
    const int L = vm::MERINF(table, 2);
    if (L <= 0) return fail("the table has no items");
    std::vector<char> buf(static_cast<std::size_t>(L));
    vm::MERIBF(table, buf.data(), L);
    for (std::size_t i = 1; i < toks.size(); ++i) {
      const Token& t = toks[i];
      if (t.key.empty()) return fail("a record field is NAME=VALUE");
      int def[5] = {}, ans = 0;
      vm::MEREX2(table, vm::CFStr(t.key), def, ans);
      if (ans == 0) return fail("unknown item " + t.key);
      double v = 0;
      if (def[2] != vm::feat::kChar && !parse_number(t.text, v)) return fail("not a number: " + t.text);
      const int st = vm::feat::encode_value(buf.data(), L, def[0], def[1], def[2], def[3], v, t.text);
      if (st != 0) return fail("value does not fit item " + t.key);
    }
    int st = 0;
    vm::MERPUT(table, vm::MERINF(table, 6) + 1, buf.data(), st);
    return st == 0 || fail("cannot write the record");
  }
};

}  // namespace

bool build(std::string_view description, const fs::path& dir, std::string& error) {
  Builder b;
  b.base = dir;
  std::stringstream in{std::string(description)};
  std::string text;
  bool ok = true;
  while (ok && std::getline(in, text)) {
    ++b.lineno;
    std::vector<Token> toks;
    if (!tokenize(text, toks)) {
      ok = b.fail("unbalanced quotes");
      break;
    }
    if (toks.empty()) continue;
    ok = b.line(toks);
  }
  if (ok) ok = b.finish_grid();
  b.close_all();
  error = b.error;
  return ok && error.empty();
}

TempWorkspace::TempWorkspace(std::string_view description) {
  const char* tmp = std::getenv("TMPDIR");
  std::string tmpl = std::string(tmp && *tmp ? tmp : "/tmp") + "/vmfix-XXXXXX";
  if (!::mkdtemp(tmpl.data())) {
    error_ = "cannot make a temporary directory";
    return;
  }
  dir_ = tmpl;
  if (!description.empty()) build(description, dir_, error_);
}

TempWorkspace::~TempWorkspace() {
  std::error_code ec;
  if (!dir_.empty()) fs::remove_all(dir_, ec);
}

}  // namespace vmfix
