// Map composition, headless:
//   vokdev map run [--device test[,KEY=VALUE...]] [--prj FROM TO] [--capture FILE] SCRIPT
// opens the recording test device as "vokdev gk run" does (KEY number=N makes
// it report device number N; 9999 poses as the workstation display), makes
// the projection pair of the files FROM and TO active when asked, creates the
// capture file, runs PGEINI and MAPINI, then the script: one call a line of
// the map composition routines, the selection routines or the kernel's,
// printed with its outputs; the symbol routines and SYMDEF, which fills the
// symbol tables, are cmd_map_symbols.cpp's.
// Windows and canvases are numbers; boxes are four numbers or an array of
// four; matrices print as six values in column order. CANCRE and CANSP2
// take the position and size records as arrays of two and the event routine
// by name.
#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "gk_script.hpp"
#include "mapcomp/mapcomp.hpp"
#include "mapcomp/symbol_windows.hpp"
#include "projectsys/prjcmn.hpp"
#include "vokdev.hpp"
#include "voklib/page_state.hpp"
#include "vplib/kernel.hpp"

bool prj_install_pair(const std::string& from, const std::string& to);
const gkscript::Table& selection_routines();
const gkscript::Table& selection_value_routines();
const gkscript::Table& symbol_routines();
std::string symdef_words(const std::string& line);
const gkscript::Table& library_routines();
const gkscript::Table& library_entry_routines();
const gkscript::Table& map_entry_routines();
const gkscript::Table& layer_entry_routines();
const gkscript::Table& colour_routines();
const gkscript::Table& layer_drawing_routines();
const gkscript::Table& feature_drawing_routines();
const gkscript::Table& symbol_entry_routines();
const gkscript::Table& sort_entry_routines();
const gkscript::Table& text_entry_routines();

namespace {

using gkscript::Call;
using gkscript::Table;

void redraw_event(int window_id) { std::printf("REDRAW %d\n", window_id); }

// A box: one array of four numbers, or four numbers.
mc::Box box(Call& c) {
  const std::vector<double> v = c.numbers(4);
  return {v[0], v[1], v[2], v[3]};
}

void out_box(Call& c, const mc::Box& b) { c.out_array(b); }

// The position and size records of a canvas: two arrays of two numbers
// ([-99999 0] and [0 0]: none given).
mc::CanvasPlace place_of(Call& c) {
  mc::CanvasPlace p;
  const std::vector<double> at = c.numbers(2), size = c.numbers(2);
  p.position = {static_cast<int>(at[0]), static_cast<int>(at[1])};
  p.size = {static_cast<int>(size[0]), static_cast<int>(size[1])};
  return p;
}

// The event routine of a canvas, by name: "SYWDRW" the symbol windows'
// drawer, any other name the tool's own, which prints "REDRAW id".
mc::EventRoutine event_of(Call& c) { return c.text() == "SYWDRW" ? mc::SYWDRW : redraw_event; }

const Table& map_routines() {
  // clang-format off
  static const Table table = {
      // state records
      {"CANINI", [](Call&) { mc::CANINI(); }},
      {"PGEINI", [](Call&) { mc::PGEINI(); }},
      {"GRAINI", [](Call&) { mc::GRAINI(); }},
      {"MAPINI", [](Call&) { mc::MAPINI(); }},
      {"TRNINI", [](Call&) { mc::TRNINI(); }},
      {"TRNCLR", [](Call& c) { mc::TRNCLR(c.integer()); }},
      {"TRNCPY", [](Call& c) { mc::TRNCPY(c.integer()); }},
      // queries
      {"VALMAP", [](Call& c) { c.out(mc::map_value(c.integer())); }},
      {"VALPGE", [](Call& c) { c.out(mc::page_value(c.integer())); }},
      {"VALCAN", [](Call& c) { c.out(vp::VALCAN(c.integer())); }},
      {"VALHC", [](Call& c) { c.out(vp::VALHC(c.integer())); }},
      // recording hold
      {"PLTHLD", [](Call& c) { vp::PLTHLD(c.integer()); }},
      {"PLTRHL", [](Call&) { vp::PLTRHL(); }},
      {"PLTQHL", [](Call& c) { int h = 0; vok::PLTQHL(h); c.out(h); }},
      {"PLTSCL", [](Call& c) { mc::PLTSCL(c.real()); }},
      {"PLTQDR", [](Call& c) { int d = 0; mc::PLTQDR(d); c.out(d); }},
      // the kernel set-up
      {"CMAP", [](Call&) { mc::CMAP(); }},
      {"CMAPPG", [](Call&) { mc::CMAPPG(); }},
      {"CMAPMP", [](Call&) { mc::CMAPMP(); }},
      {"CMAPGR", [](Call&) { mc::CMAPGR(); }},
      {"MMULT", [](Call& c) {
         const auto a = c.array(), b = c.array();
         if (a.size() != 6 || b.size() != 6) throw std::runtime_error("two matrices of six values were expected");
         mc::Matrix x{}, y{}, r{};
         std::copy(a.begin(), a.end(), x.begin());
         std::copy(b.begin(), b.end(), y.begin());
         mc::MMULT(x, y, r);
         c.out_array(r);
       }},
      {"TRNMAT", [](Call& c) {
         const int n = c.integer();
         if (n < 1 || n > mc::kWindows) throw std::runtime_error("a window 1 to 20 was expected");
         c.out_array(mc::trncmn.forward[static_cast<std::size_t>(n)]);
         c.out_array(mc::trncmn.inverse[static_cast<std::size_t>(n)]);
       }},
      // page and map set-up
      {"PGECHK", [](Call& c) { int s = 0; mc::PGECHK(s); c.out(s); }},
      {"MAPSET", [](Call& c) { int s = 0; mc::MAPSET(s); c.out(s); }},
      {"IGLRESIZE", [](Call& c) { const int w = c.integer(), h = c.integer(); mc::IGLRESIZE(w, h, c.integer()); }},
      // window selection and transformations
      {"TRNKUR", [](Call& c) { mc::TRNKUR(c.integer()); }},
      {"CANCUR", [](Call& c) { int s = 0; mc::CANCUR(c.integer(), s); c.out(s); }},
      {"CANKUR", [](Call& c) { int s = 0; mc::CANKUR(c.integer(), s); c.out(s); }},
      {"PGEKUR", [](Call& c) { mc::PGEKUR(c.integer()); }},
      {"GRAKUR", [](Call& c) { mc::GRAKUR(c.integer()); }},
      {"TRNMAP", [](Call& c) {
         const double x = c.num(), y = c.num();
         double xo = 0, yo = 0;
         mc::TRNMAP(x, y, xo, yo, c.integer());
         c.out(xo);
         c.out(yo);
       }},
      {"TRNPGE", [](Call& c) {
         const double x = c.num(), y = c.num();
         double xo = 0, yo = 0;
         mc::TRNPGE(x, y, xo, yo, c.integer());
         c.out(xo);
         c.out(yo);
       }},
      {"TRNPGS", [](Call& c) {
         const int n = c.integer();
         const auto in = c.array();
         const int mode = c.integer();
         if (n < 0 || in.size() < static_cast<std::size_t>(2 * n)) throw std::runtime_error("too few points");
         std::vector<double> out(static_cast<std::size_t>(2 * n));
         mc::TRNPGS(n, in.data(), out.data(), mode);
         c.out_array(out);
       }},
      {"TRNPG2", [](Call& c) {
         const int n = c.integer();
         const auto in = c.array();
         const int mode = c.integer();
         if (n < 0 || in.size() < static_cast<std::size_t>(2 * n)) throw std::runtime_error("too few points");
         std::vector<float> out(static_cast<std::size_t>(2 * n));
         mc::TRNPG2(n, in.data(), out.data(), mode);
         c.out_array(out);
       }},
      {"TRNDIS", [](Call& c) { c.out(mc::TRNDIS(c.num())); }},
      {"CANSBX", [](Call& c) { int s = 0; mc::CANSBX(box(c), s); }},
      {"CANRBX", [](Call& c) { mc::Box b{}; mc::CANRBX(b); out_box(c, b); }},
      {"CANGBX", [](Call& c) { mc::Box b{}; mc::CANGBX(b); out_box(c, b); }},
      // drawing position and units
      {"CMOVE", [](Call& c) { const double x = c.num(); mc::CMOVE(x, c.num()); }},
      {"CWHERE", [](Call& c) { double x = 0, y = 0; mc::CWHERE(x, y); c.out(x); c.out(y); }},
      {"CUNITS", [](Call& c) { int s = 0; mc::CUNITS(c.integer(), s); c.out(s); }},
      {"CANDRW", [](Call& c) { mc::CANDRW(c.integer()); }},
      {"RGLINI", [](Call&) { mc::RGLINI(); }},
      {"RGLEND", [](Call&) { vp::RGLEND(); }},
      // canvas windows
      {"CANCRE", [](Call& c) {
         const std::string title = c.text();
         const int reserved = c.integer();
         const mc::CanvasPlace place = place_of(c);
         const int cls = c.integer();
         const mc::EventRoutine event = event_of(c);
         int n = 0, s = 0;
         mc::CANCRE(title, reserved, place, cls, event, n, s);
         c.out(n);
         c.out(s);
       }},
      {"CANSP2", [](Call& c) {
         const std::string title = c.text();
         const int reserved = c.integer();
         const mc::CanvasPlace place = place_of(c);
         const double x1 = c.num(), y1 = c.num(), x2 = c.num(), y2 = c.num();
         const int cls = c.integer();
         int id = 0;
         mc::CANSP2(title, reserved, place, x1, y1, x2, y2, cls, event_of(c), id);
         c.out(id);
       }},
      {"CANCIN", [](Call& c) {
         const int id = c.integer(), cls = c.integer();
         int n = 0, s = 0;
         mc::CANCIN(id, cls, redraw_event, n, s);
         c.out(n);
         c.out(s);
       }},
      {"CANCLR", [](Call& c) { mc::CANCLR(c.integer()); }},
      {"CANCOT", [](Call& c) { int s = 0; mc::CANCOT(c.integer(), s); c.out(s); }},
      {"CANWIN", [](Call& c) { int s = 0; mc::CANWIN(c.integer(), s); c.out(s); }},
      {"CANFND", [](Call& c) { int id = 0; mc::CANFND(c.text(), id); c.out(id); }},
      {"CANUNI", [](Call& c) { const int k = c.integer(); mc::CANUNI(k, c.integer()); }},
      {"CANGZM", [](Call& c) { int z = 0; mc::CANGZM(c.integer(), z); c.out(z); }},
      {"CANGUI", [](Call& c) { int t = 0; mc::CANGUI(c.integer(), t); c.out(t); }},
      {"CANSBD", [](Call& c) { const int k = c.integer(); mc::CANSBD(k, box(c)); }},
      {"GTOBND", [](Call& c) {
         double a = 0, b = 0, d = 0, e = 0;
         mc::GTOBND(c.integer(), a, b, d, e);
         out_box(c, {a, b, d, e});
       }},
      {"CANPN2", [](Call& c) { const int id = c.integer(); const double x = c.num(); mc::CANPN2(id, x, c.num()); }},
      {"CANZM2", [](Call& c) {
         const int id = c.integer(), mode = c.integer();
         const mc::Box b = box(c);
         mc::CANZM2(id, mode, b[0], b[1], b[2], b[3]);
       }},
      {"CANS12", [](Call& c) {
         const int id = c.integer(), keep = c.integer();
         const double x = c.num();
         mc::CANS12(id, keep, x, c.num());
       }},
      {"CANINF", [](Call& c) { const int id = c.integer(); mc::CANINF(id, c.text()); }},
      {"CANIN2", [](Call& c) {
         const int id = c.integer();
         std::string line;
         mc::CANIN2(id, "", line, 80);
         while (!line.empty() && line.back() == ' ') line.pop_back();
         c.out_text(line);
       }},
      {"CANLOP", [](Call& c) { int more = 0; mc::CANLOP(c.integer(), more); c.out(more); }},
      // map and page setters
      {"MAPKUR", [](Call& c) { mc::MAPKUR(c.integer()); }},
      {"MAPLMT", [](Call& c) {
         const float a = c.real(), b = c.real(), d = c.real();
         mc::MAPLMT(a, b, d, c.real());
       }},
      {"MAPEXT", [](Call& c) { const mc::Box b = box(c); mc::MAPEXT(b[0], b[1], b[2], b[3]); }},
      {"MAPPOS", [](Call& c) {
         const int mcode = c.integer();
         const double mx = c.num(), my = c.num();
         const int pcode = c.integer();
         const float px = c.real();
         mc::MAPPOS(mcode, mx, my, pcode, px, c.real());
       }},
      {"MAPCLP", [](Call& c) { mc::MAPCLP(c.integer()); }},
      {"MAPSCL", [](Call& c) { mc::MAPSCL(c.num()); }},
      {"MAPSHT", [](Call& c) { const int t = c.integer(); const double x = c.num(); mc::MAPSHT(t, x, c.num()); }},
      {"MAPCPY", [](Call&) { mc::MAPCPY(); }},
      {"PGESIZ", [](Call& c) { const float w = c.real(); mc::PGESIZ(w, c.real()); }},
      {"PGEEXT", [](Call& c) {
         const float a = c.real(), b = c.real(), d = c.real();
         mc::PGEEXT(a, b, d, c.real());
       }},
      {"PGELMT", [](Call& c) {
         const float a = c.real(), b = c.real(), d = c.real();
         mc::PGELMT(a, b, d, c.real());
       }},
      {"PGECPY", [](Call&) { mc::PGECPY(); }},
      {"CVIS", [](Call& c) { int v = 0; mc::CVIS(box(c), v); c.out(v); }},
      {"SYMSCL", [](Call& c) { c.out(mc::SYMSCL(c.real())); }},
      // graphs and map images
      {"GRASET", [](Call& c) { int s = 0; mc::GRASET(s); c.out(s); }},
      {"TRNGPH", [](Call& c) {
         const double x = c.num(), y = c.num();
         double gx = 0, gy = 0;
         mc::TRNGPH(x, y, gx, gy, c.integer());
         c.out(gx);
         c.out(gy);
       }},
      {"MAPIMG", [](Call& c) { mc::MAPIMG(c.integer()); }},
      // graph settings that the graph setters of other libraries make
      {"GRAEXT", [](Call& c) { mc::gracmn.w[static_cast<std::size_t>(mc::gracmn.current)].extent = box(c); }},
      {"GRALMT", [](Call& c) {
         auto& g = mc::gracmn.w[static_cast<std::size_t>(mc::gracmn.current)];
         const mc::Box b = box(c);
         g.limits = {static_cast<float>(b[0]), static_cast<float>(b[1]), static_cast<float>(b[2]),
                     static_cast<float>(b[3])};
         g.limits_mode = 2;
       }},
  };
  // clang-format on
  return table;
}

const char* const kUsage =
    "usage: vokdev map run [--device test[,KEY=VALUE...]] [--prj FROM TO] [--capture FILE] SCRIPT\n";

void print_line(const std::string& line, void*) { std::printf("%s\n", line.c_str()); }

int map_run(const std::vector<std::string>& args) {
  std::string device = "test", capture, script, from, to;
  for (std::size_t i = 0; i < args.size(); ++i) {
    if (args[i] == "--device" && i + 1 < args.size()) device = args[++i];
    else if (args[i] == "--capture" && i + 1 < args.size()) capture = args[++i];
    else if (args[i] == "--prj" && i + 2 < args.size()) {
      from = args[++i];
      to = args[++i];
    } else if (script.empty() && !args[i].empty() && args[i][0] != '-') script = args[i];
    else return std::fputs(kUsage, stderr), 1;
  }
  if (script.empty() || (device != "test" && device.rfind("test,", 0) != 0)) return std::fputs(kUsage, stderr), 1;
  std::ifstream in(script);
  if (!in) {
    std::fprintf(stderr, "cannot read %s\n", script.c_str());
    return 1;
  }
  vp::UIOINI();
  if (const std::string bad = vp::test_device_configure(device.size() > 4 ? device.substr(5) : ""); !bad.empty()) {
    std::fprintf(stderr, "bad device setting: %s\n", bad.c_str());
    return 1;
  }
  if (from.empty()) {
    prj::PRJOFF(1);
    prj::PRJOFF(2);
  } else if (!prj_install_pair(from, to)) {
    std::fprintf(stderr, "vokdev map run: the projection pair could not be set up\n");
    return 1;
  }
  vp::test_device_sink(print_line, nullptr);
  vp::test_device_open();
  vp::INCHES();
  vp::TRIDNT(1);
  if (!capture.empty() && vp::capture_create(capture) != 0) {
    std::fprintf(stderr, "cannot create capture file %s\n", capture.c_str());
    return 1;
  }
  mc::PGEINI();
  mc::MAPINI();
  if (const int e = vp::IERRNM(1); e != 0) std::printf("error %d\n", e);
  std::string text, line;
  while (std::getline(in, line)) text += symdef_words(line) + '\n';
  std::istringstream lines(text);
  const int rc = gkscript::run_lines(
      lines, {&symbol_routines(), &map_routines(), &selection_routines(), &selection_value_routines(),
              &library_routines(), &library_entry_routines(), &map_entry_routines(), &colour_routines(),
              &layer_entry_routines(), &layer_drawing_routines(), &feature_drawing_routines(), &symbol_entry_routines(),
              &text_entry_routines(), &sort_entry_routines(), &gkscript::kernel_routines()});
  if (!capture.empty()) vp::capture_close();
  std::fflush(stdout);
  return rc;
}

int map(const std::vector<std::string>& args) {
  if (args.empty() || args[0] != "run") return std::fputs(kUsage, stderr), 1;
  return map_run(std::vector<std::string>(args.begin() + 1, args.end()));
}

}  // namespace

VOKDEV_COMMAND("map", map, "run [--device test[,KEY=VALUE...]] [--prj FROM TO] [--capture FILE] SCRIPT");
