// The graphics kernel, headless:
//   vokdev gk run [--device test[,KEY=VALUE...]|MODEL[,VARIANT]] [--plot FILE] [--capture FILE]
//                 [--canvas WIDTHxHEIGHT] [--snap FILE] [--out FILE] [--hardcopy TYPE FILE] SCRIPT
// opens the recording test device (switch 99) with the capabilities given,
// or the device of MODEL and VARIANT (NEWDEV); --plot opens a plot file
// before the device (a copy of the test device's drawing) and ends it with
// the device. The display (model 9999) opens its canvas at the --canvas
// size and --snap writes the canvas as PNG when the script ends; --out
// sends a terminal's line to FILE; --hardcopy opens the hardcopy file of
// TYPE (UPDOPN) on a letter page before the device (model 1041) opens. Every device but the
// test device is closed when the script ends;
// runs INCHES and TRIDNT 1 (world units are inches), creates the capture
// file when asked, then runs one kernel call a line: the routine's name and
// its arguments (numbers, "texts", [arrays]). An @name after the inputs
// keeps an output array (or, of a call without arrays, a single output),
// and as an input passes it to a later call. Lines
// that are blank or start with # are skipped. STORE FIRST LAST shows words
// of the stroke-font store and its next free word. The graphic-file routines
// (FDWPLT, REPLAY, GRAPLT, GRAEXI, GRAEXT) take their names as "texts".
// Text in an outline font of the installed font index is measured and drawn
// by the outline text engine (OFEXIS N shows the kernel's answer for N).
//
// Output: each request reaching the device as "DEV C|G|O|S code n values",
// then the call's name with its outputs and result, then "error N" when a
// kernel error is pending (it is cleared). Reals print with 9 significant
// digits (whole numbers whole). Exit 0, or 1 when the script cannot run.
//   vokdev gk capdump FILE...
// dumps capture files as "vokdev capture dump" does.
#include <algorithm>
#include <array>
#include <cmath>
#include <stdexcept>
#include <cstdio>
#include <iostream>
#include <cstdlib>
#include <fstream>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <variant>
#include <vector>

#include "driver/callbacks.hpp"
#include "driver/canvas.hpp"
#include "driver/canvasdlg.hpp"
#include "driver/entry.hpp"
#include "gk_script.hpp"
#include "mapcomp/display_workstation.hpp"
#include "mapcomp/mapcomp.hpp"
#include "vmbase/ftext.hpp"
#include "vplib/hardcopy/metafile.hpp"
#include "vplib/hardcopy/update_workstation.hpp"
#include "vplib/tektronix.hpp"
#include "win32/gdi.hpp"
#include "vplib/workstations.hpp"
#include "vokdev.hpp"
#include "voklib/page_state.hpp"
#include "vplib/kernel.hpp"
#include "vplib/symbols/marker_buffer.hpp"
#include "vplib/oftext/oftext.hpp"

namespace {

using gkscript::Arg;
using gkscript::Call;
using gkscript::real_text;
using gkscript::Routine;
using gkscript::tokenise;

// LINSIZ and LINSIZ2: N [CODES] MAXLEN, the count that fits and the length.
template <class F>
Routine measure_run(F f) {
  return [f](Call& c) {
    const int n = c.integer();
    const auto codes = c.ints();
    int nfit = 0;
    float len = 0;
    f(n, codes, c.real(), nfit, len);
    c.out(nfit);
    c.out(len);
  };
}

void routines_from_iglerr(std::map<std::string, Routine>& into) {
  // clang-format off
  into.insert({
      // errors and inquiry
      {"IGLERR", [](Call& c) { const int f = c.integer(); vp::IGLERR(f, c.integer()); }},
      {"IERRNM", [](Call& c) { c.out(vp::IERRNM(c.integer())); }},
      {"ERRCNV", [](Call& c) { const int f = c.integer(); vp::ERRCNV(f, c.integer()); c.out(vp::iglsta.error_converted); }},
      {"DUMTRM", [](Call&) { vp::DUMTRM(); }},
      {"VALOF", [](Call& c) { c.out(vp::VALOF(c.integer())); }},
      // device switch
      {"DDCNTL", [](Call& c) {
         const int code = c.integer(), n = c.integer();
         const auto a = c.array();
         vp::DDCNTL(code, n, a);
       }},
      {"DDGRPH", [](Call& c) {
         const int code = c.integer(), n = c.integer();
         const auto a = c.array();
         vp::DDGRPH(code, n, a);
       }},
      {"DDSEND", [](Call&) { vp::DDSEND(); }},
      {"NEWPAG", [](Call&) { vp::NEWPAG(); }},
      {"CLRNUL", [](Call&) { vp::CLRNUL(); }},
      {"REMOVE", [](Call&) { vp::REMOVE(); }},
      {"APPEAR", [](Call&) { vp::APPEAR(); }},
      // transformations and clipping
      {"WINDOW", [](Call& c) { const float a = c.real(), b = c.real(), d = c.real(); vp::WINDOW(a, b, d, c.real()); }},
      {"VWPORT", [](Call& c) { const float a = c.real(), b = c.real(), d = c.real(); vp::VWPORT(a, b, d, c.real()); }},
      {"EDGE", [](Call& c) { const float a = c.real(), b = c.real(), d = c.real(); vp::EDGE(a, b, d, c.real()); }},
      {"MTRAN", [](Call& c) {
         const auto a = c.reals(6);
         vp::Matrix m{a[0], a[1], a[2], a[3], a[4], a[5]};
         vp::MTRAN(m, c.integer());
       }},
      {"PIVOT", [](Call& c) { const float x = c.real(); vp::PIVOT(x, c.real()); }},
      {"TRIDNT", [](Call& c) { vp::TRIDNT(c.integer()); }},
      {"TRANSL", [](Call& c) { const float x = c.real(); vp::TRANSL(x, c.real()); }},
      {"ROTATE", [](Call& c) { const float x = c.real(); vp::ROTATE(x, c.real()); }},
      {"SCALE", [](Call& c) { const float x = c.real(); vp::SCALE(x, c.real()); }},
      {"IGLPGU", [](Call& c) { vp::IGLPGU(c.real()); }},
      {"INCHES", [](Call&) { vp::INCHES(); }},
      {"MODELT", [](Call&) { vp::MODELT(); }},
      {"NEWTRN", [](Call&) { vp::NEWTRN(); }},
      {"TRAN2", [](Call& c) {
         const float x = c.real(), y = c.real();
         float dx = 0, dy = 0;
         vp::TRAN2(x, y, dx, dy);
         c.out(dx);
         c.out(dy);
       }},
      {"TRAN3", [](Call& c) {
         const int n = c.integer();
         const auto x = c.reals(), y = c.reals();
         std::vector<float> p(2 * std::min(x.size(), y.size()));
         vp::TRAN3(n, x, y, p);
         c.out_array(p);
       }},
      {"REVTRN", [](Call& c) {
         const float dx = c.real(), dy = c.real();
         float x = 0, y = 0;
         vp::REVTRN(dx, dy, x, y);
         c.out(x);
         c.out(y);
       }},
      {"WHERE", [](Call& c) {
         float x = 0, y = 0;
         vp::WHERE(x, y);
         c.out(x);
         c.out(y);
       }},
      {"DS2GDU", [](Call& c) {
         float g = 0;
         vp::DS2GDU(c.real(), g);
         c.out(g);
       }},
      {"GETTRN", [](Call& c) {
         vp::Matrix t{};
         std::array<int, 4> r{};
         vp::GETTRN(t, r);
         c.out_array(t);
         c.out_array(r);
       }},
      {"GETTRR", [](Call& c) {
         vp::Matrix t{};
         std::array<int, 4> r{};
         int ih = 0;
         vp::GETTRR(t, ih, r);
         c.out_array(t);
         c.out(ih);
         c.out_array(r);
       }},
      {"CLIP", [](Call&) { vp::CLIP(); }},
      {"NOCLIP", [](Call&) { vp::NOCLIP(); }},
      {"CLIP2", [](Call& c) {
         float x1 = c.real(), y1 = c.real(), x2 = c.real(), y2 = c.real();
         int in1 = 0, in2 = 0, out = 0;
         vp::CLIP2(x1, y1, x2, y2, in1, in2, out);
         for (float v : {x1, y1, x2, y2}) c.out(v);
         for (int v : {in1, in2, out}) c.out(v);
       }},
      {"CLIPAN", [](Call& c) {
         int n = c.integer();
         auto x = c.reals(), y = c.reals();
         const float s = c.real();
         const int idir = c.integer();
         const std::size_t room = std::min<std::size_t>(5000, 2 * std::max(x.size(), y.size()) + 8);
         x.resize(std::max(x.size(), room));
         y.resize(std::max(y.size(), room));
         n = std::min<int>(n, static_cast<int>(std::min(x.size(), y.size())));
         vp::CLIPAN(n, x, y, s, idir);
         c.out(n);
         x.resize(static_cast<std::size_t>(std::max(n, 0)));
         y.resize(static_cast<std::size_t>(std::max(n, 0)));
         c.out_array(x);
         c.out_array(y);
       }},
      // line path
      {"SKIP", [](Call&) { vp::SKIP(); }},
      {"MOVE", [](Call& c) { const float x = c.real(); vp::MOVE(x, c.real()); }},
      {"DRAW", [](Call& c) { const float x = c.real(); vp::DRAW(x, c.real()); }},
      {"DASHPT", [](Call& c) { vp::DASHPT(c.integer()); }},
      {"LINCLR", [](Call& c) { vp::LINCLR(c.colour()); }},
      {"MRKCLR", [](Call& c) { vp::MRKCLR(c.colour()); }},
      {"PENSIZ", [](Call& c) { const float a = c.real(); vp::PENSIZ(a, c.real()); }},
      {"PENCAP", [](Call& c) { vp::PENCAP(c.integer()); }},
      {"PENLJN", [](Call& c) { vp::PENLJN(c.integer()); }},
      {"GRPBEG", [](Call&) { vp::GRPBEG(); }},
      {"GRPEND", [](Call&) { vp::GRPEND(); }},
      // polylines, panels, hatching and streamed polygons
      {"LINE", [](Call& c) {
         int n = c.integer();
         const auto x = c.reals(), y = c.reals();
         vp::LINE(n, x, y);
         c.out(n);
       }},
      {"LINE2", [](Call& c) {
         int n = c.integer();
         const auto xy = c.reals();
         vp::LINE2(n, xy);
         c.out(n);
       }},
      {"POLY", [](Call& c) {
         const int n = c.integer();
         const auto x = c.reals(), y = c.reals();
         vp::POLY(n, x, y);
       }},
      {"TRAN4", [](Call& c) {
         const int n = c.integer();
         const auto xy = c.reals();
         std::vector<float> p(xy.size());
         vp::TRAN4(n, xy, p);
         c.out_array(p);
       }},
      {"PANEL", [](Call& c) {
         const int n = c.integer();
         const auto x = c.reals(), y = c.reals();
         vp::PANEL(n, x, y);
       }},
      {"VM_PANEL", [](Call& c) {
         const int n = c.integer();
         const auto x = c.reals(), y = c.reals();
         vp::VM_PANEL(n, x, y);
       }},
      {"EMPANL", [](Call& c) {
         const int n = c.integer();
         auto x = c.reals(), y = c.reals();
         const int maxx = c.integer();
         std::vector<float> work(static_cast<std::size_t>(std::clamp(maxx, 0, 10000)));
         vp::EMPANL(n, x, y, maxx, work);
       }},
      {"SHDCLR", [](Call& c) { vp::SHDCLR(c.colour()); }},
      {"TILBCL", [](Call& c) { vp::TILBCL(c.colour()); }},
      {"FILPAN", [](Call& c) { const int p = c.integer(); vp::FILPAN(p, c.integer()); }},
      {"TILPAN", [](Call& c) { const int t = c.integer(); vp::TILPAN(t, c.integer()); }},
      {"TILSIZ", [](Call& c) { const float w = c.real(); vp::TILSIZ(w, c.real()); }},
      {"POLSTR", [](Call&) { vp::POLSTR(); }},
      {"POLEDG", [](Call& c) { const float x = c.real(); vp::POLEDG(x, c.real()); }},
      {"POLCHK", [](Call&) { vp::POLCHK(); }},
      {"POLEND", [](Call&) { vp::POLEND(); }},
      // saved environment
      {"SVEALL", [](Call& c) {
         const int n = c.integer();
         std::vector<float> a(static_cast<std::size_t>(std::clamp(n, 0, 220)));
         vp::SVEALL(n, a);
         c.out_array(a);
       }},
      {"SVETXT", [](Call& c) {
         const int n = c.integer();
         std::vector<float> a(static_cast<std::size_t>(std::clamp(n, 0, 220)));
         vp::SVETXT(n, a);
         c.out_array(a);
       }},
      {"RESTOR", [](Call& c) { vp::RESTOR(c.reals()); }},
      // text attributes and environment
      {"TXFONT", [](Call& c) { vp::TXFONT(c.integer()); c.out(vp::iglsta.text_font); }},
      {"TXSIZE", [](Call& c) { const int k = c.integer(); const float w = c.real(); vp::TXSIZE(k, w, c.real()); }},
      {"TXANGL", [](Call& c) { vp::TXANGL(c.real()); }},
      {"TXSLNT", [](Call& c) { vp::TXSLNT(c.real()); }},
      {"TXGAP", [](Call& c) { const float x = c.real(); vp::TXGAP(x, c.real()); }},
      {"TXCONS", [](Call&) { vp::TXCONS(); }},
      {"TXPROP", [](Call&) { vp::TXPROP(); }},
      {"TXKRN1", [](Call&) { vp::TXKRN1(); }},
      {"TXKRN2", [](Call&) { vp::TXKRN2(); }},
      {"TXTCLR", [](Call& c) { vp::TXTCLR(c.colour()); }},
      {"TXTMSK", [](Call& c) { const int m = c.integer(); const float w = c.real(); vp::TXTMSK(m, w, c.colour()); }},
      {"TXICUR", [](Call& c) { vp::TXICUR(c.integer()); }},
      {"TXTDIR", [](Call& c) { vp::TXTDIR(c.integer()); }},
      {"MARGIN", [](Call& c) { vp::MARGIN(c.real()); }},
      {"TX2GDU", [](Call& c) {
         const int d = c.integer();
         const float w = c.real(), h = c.real(), a = c.real(), s = c.real();
         float wo = 0, ho = 0, ao = 0, so = 0;
         vp::TX2GDU(d, w, h, a, s, wo, ho, ao, so);
         c.out(wo); c.out(ho); c.out(ao); c.out(so);
       }},
      {"TXENVT", [](Call&) { vp::TXENVT(); }},
      {"FNTGET", [](Call& c) { int f = c.integer(); vp::FNTGET(f, c.integer()); c.out(f); }},
      {"OFEXIS", [](Call& c) {
         // The kernel's entry (the engine's own takes its number by reference).
         int r = 1;
         static_cast<void (*)(int, int&)>(&vp::OFEXIS)(c.integer(), r);
         c.out(r);
       }},
  });
  // clang-format on
}

void routines_from_text(std::map<std::string, Routine>& into) {
  // clang-format off
  into.insert({
      // text output, drawing and type-setting
      {"TEXT", [](Call& c) {
         const int n = c.integer();
         std::string t = c.text();
         vp::TEXT(n, t);
       }},
      {"TYPSET", [](Call& c) {
         const int n = c.integer();
         std::string t = c.text();
         vp::TYPSET(n, t);
         c.out(vp::iglsta.typeset_count);
       }},
      {"TXBOX", [](Call& c) {
         const int n = c.integer();
         std::array<float, 4> box{}, xc{}, yc{};
         vp::TXBOX(n, c.text(), box, xc, yc);
         c.out_array(box); c.out_array(xc); c.out_array(yc);
       }},
      {"FIXMAP", [](Call& c) {
         const int n = c.integer();
         std::vector<std::int32_t> codes(320);
         int k = 0;
         vp::FIXMAP(n, c.text(), k, codes);
         codes.resize(static_cast<std::size_t>(k));
         c.out(k); c.out_array(codes);
       }},
      {"TXTENT", [](Call& c) {
         const int n = c.integer();
         float x1 = 0, y1 = 0, x2 = 0, y2 = 0;
         vp::TXTENT(n, c.text(), x1, y1, x2, y2);
         c.out(x1); c.out(y1); c.out(x2); c.out(y2);
       }},
      {"LINSIZ", measure_run(vp::LINSIZ)},
      {"LINSIZ2", measure_run(vp::LINSIZ2)},
      {"ATEXT", [](Call& c) { const int n = c.integer(); vp::ATEXT(n, c.ints()); }},
      {"EMTEXT", [](Call& c) { const int n = c.integer(); vp::EMTEXT(n, c.ints()); }},
      {"TXLEFT", [](Call&) { vp::TXLEFT(); }},
      {"TXRITE", [](Call&) { vp::TXRITE(); }},
      {"TXCENT", [](Call&) { vp::TXCENT(); }},
      {"TXBOTH", [](Call&) { vp::TXBOTH(); }},
      {"ATYPST", [](Call& c) { const int n = c.integer(); vp::ATYPST(n, c.ints()); c.out(vp::iglsta.typeset_count); }},
      {"TYPPAR", [](Call& c) {
         const int n = c.integer();
         int kind = 0, len = 0;
         float v = 0;
         vp::TYPPAR(n, c.ints(), kind, v, len);
         c.out(kind); c.out(v); c.out(len);
       }},
      {"TYPUTL", [](Call& c) {
         const int n = c.integer();
         int status = 0, next = 0, ntabs = 0;
         float len = 0, stretch = 0, pitch = 0;
         vp::TYPUTL(n, c.ints(), status, next, ntabs, len, stretch, pitch);
         c.out(status); c.out(next); c.out(ntabs); c.out(len); c.out(stretch); c.out(pitch);
       }},
      // stroke-font store, font commands and font files
      {"INIFNT", [](Call&) { vp::INIFNT(); }},
      {"ADDFNT", [](Call& c) {
         // Eight integers (or one array of eight).
         std::vector<int> v;
         for (double d : c.numbers(8)) v.push_back(static_cast<int>(std::lround(d)));
         vp::ADDFNT(v[0], v[1], v[2], v[3], v[4], v[5], v[6], v[7]);
       }},
      {"AADDCH", [](Call& c) {
         const int f = c.integer(), code = c.integer(), k = c.integer();
         vp::AADDCH(f, code, k, c.ints());
       }},
      {"ADDCHR", [](Call& c) {
         const int f = c.integer();
         const std::string ch = c.text();
         const int k = c.integer();
         vp::ADDCHR(f, ch, k, c.ints());
       }},
      {"ADELCH", [](Call& c) { const int f = c.integer(); vp::ADELCH(f, c.integer()); }},
      {"DELCHR", [](Call& c) { const int f = c.integer(); vp::DELCHR(f, c.text()); }},
      {"DELFNT", [](Call& c) { vp::DELFNT(c.integer()); }},
      {"DEVFNT", [](Call& c) { const int f = c.integer(); vp::DEVFNT(f, c.integer()); }},
      {"TXTCOR", [](Call& c) { int ok = 0; vp::TXTCOR(c.integer(), ok); c.out(ok); }},
      {"TXTPAG", [](Call& c) { const int code = c.integer(); int p = 0; vp::TXTPAG(code, c.integer(), p); c.out(p); }},
      {"STORE", [](Call& c) {
         // Words FIRST..LAST of the stroke-font store, and its next free word.
         const int a = c.integer(), b = c.integer();
         std::vector<int> v;
         for (int i = a; i <= b && i - a < 10000; ++i) v.push_back(vp::stroke_store_word(i));
         c.out_array(v); c.out(vp::stroke_store_next_free());
       }},
      {"RDFONT", [](Call& c) {
         const std::string name = c.text();
         const int nrec = c.integer(), ff = c.integer(), sf = c.integer();
         vp::RDFONT(name, nrec, ff, sf, c.integer());
       }},
      {"INIFIL", [](Call& c) {
         const std::string name = c.text();
         const int nrec = c.integer();
         vp::INIFIL(name, nrec, c.integer());
       }},
      {"WTFONT", [](Call& c) {
         const std::string name = c.text();
         const int nrec = c.integer(), sf = c.integer();
         vp::WTFONT(name, nrec, sf, c.integer());
       }},
      {"ARC3PT", [](Call& c) { const float a = c.real(), b = c.real(), d = c.real(); vp::ARC3PT(a, b, d, c.real()); }},
      // polar drawing and arcs
      {"DPOLAR", [](Call& c) { const float d = c.real(); vp::DPOLAR(d, c.real()); }},
      {"ARC", [](Call& c) { const float r = c.real(), a = c.real(); vp::ARC(r, a, c.real()); }},
      // device selection and device commands
      {"NEWDEV", [](Call& c) {
         int model = c.integer();
         vp::NEWDEV(model, c.integer());
         c.out(model);
       }},
      {"BAUDRT", [](Call& c) { vp::BAUDRT(c.integer()); }},
      {"CLRMAP", [](Call& c) {
         const int i = c.integer();
         const auto w = c.ints(3);
         vp::CLRMAP(i, {w[0], w[1], w[2]});
       }},
      {"BKGCLR", [](Call& c) { vp::BKGCLR(c.integer()); }},
      {"HOME", [](Call&) { vp::HOME(); }},
      {"HDCOPY", [](Call&) { vp::HDCOPY(); }},
      {"BELL", [](Call&) { vp::BELL(); }},
      {"GRANUL", [](Call&) { vp::GRANUL(); }},
      {"CLRNUL2", [](Call&) { vp::CLRNUL2(); }},
      {"TILDLD", [](Call& c) {
         const int t = c.integer(), w = c.integer(), h = c.integer(), n = c.integer();
         vp::TILDLD(t, w, h, n, c.ints());
       }},
      {"EPSSTR", [](Call& c) {
         const float x = c.real(), y = c.real(), s = c.real();
         const auto b = c.reals(4);
         vp::EPSSTR(x, y, s, {b[0], b[1], b[2], b[3]});
       }},
      {"EPSDAT", [](Call& c) { const int n = c.integer(); vp::EPSDAT(n, c.ints()); }},
      {"EPSEND", [](Call&) { vp::EPSEND(); }},
      {"DEVESC", [](Call& c) { const int n = c.integer(); vp::DEVESC(n, c.text()); }},
      {"CHGFIL", [](Call& c) { const int n = c.integer(); vp::CHGFIL(n, c.text()); }},
      {"PASSGN", [](Call& c) { const int a = c.integer(); vp::PASSGN(a, c.integer()); }},
      {"VALPIC", [](Call& c) { c.out(vp::VALPIC(c.integer())); }},
      {"PICMCH", [](Call& c) { vp::PICMCH(c.integer()); }},
      {"REPORT", [](Call& c) {
         std::string t;
         vp::REPORT(c.integer(), t);
         c.out_text(t);
       }},
      {"EMARC", [](Call& c) {
         const float a = c.real(), b = c.real(), d = c.real(), e = c.real(), f = c.real();
         vp::EMARC(a, b, d, e, f, c.real());
       }},
      {"FATLIN", [](Call& c) {
         const int n = c.integer();
         const auto x = c.reals(), y = c.reals();
         const int k = c.integer();
         const float s = c.real();
         vp::FATLIN(n, x, y, k, s, c.integer());
       }},
      // mode, unit and attribute commands
      {"PENTYP", [](Call& c) { const int t = c.integer(); vp::PENTYP(t, c.real()); }},
      {"ATXESC", [](Call& c) { vp::ATXESC(c.integer()); }},
      {"TXESC", [](Call& c) { vp::TXESC(c.text()); }},
      {"TXSCRN", [](Call&) { vp::TXSCRN(); }},
      {"TXWORL", [](Call&) { vp::TXWORL(); }},
      {"TXFCUR", [](Call& c) { vp::TXFCUR(c.integer()); }},
      {"TXQUAL", [](Call& c) { vp::TXQUAL(c.integer()); }},
      {"PNQUAL", [](Call& c) { vp::PNQUAL(c.integer()); }},
      {"PATERN", [](Call& c) { const int p = c.integer(); const float a = c.real(); vp::PATERN(p, a, c.real()); }},
      {"VECABS", [](Call&) { vp::VECABS(); }},
      {"VECREL", [](Call&) { vp::VECREL(); }},
      {"GDUNIT", [](Call&) { vp::GDUNIT(); }},
      {"MILLIM", [](Call&) { vp::MILLIM(); }},
      {"DAZ_RASTER", [](Call&) { vp::DAZ_RASTER(); }},
      {"RADIAN", [](Call&) { vp::RADIAN(); }},
      {"DEGREE", [](Call&) { vp::DEGREE(); }},
      {"GRADS", [](Call&) { vp::GRADS(); }},
      {"PIRAD", [](Call&) { vp::PIRAD(); }},
      {"VIEWT", [](Call&) { vp::VIEWT(); }},
      {"SETGIN", [](Call& c) { vp::SETGIN(c.integer()); }},
      {"HOSTVW", [](Call&) { vp::HOSTVW(); }},
      {"ASPECT", [](Call&) { vp::ASPECT(); }},
  });
  // clang-format on
}

void routines_from_uioini(std::map<std::string, Routine>& into) {
  // clang-format off
  into.insert({
      // kernel file units
      {"UIOINI", [](Call&) { vp::UIOINI(); }},
      {"UIOOPN", [](Call& c) {
         const int u = c.integer();
         const std::string name = c.text();
         const int type = c.integer(), nrec = c.integer();
         vp::UIOOPN(u, name, type, nrec, c.integer());
       }},
      {"UIOCLS", [](Call& c) { const int u = c.integer(); vp::UIOCLS(u, c.integer()); }},
      {"UIOKEY", [](Call& c) { const int u = c.integer(); vp::UIOKEY(u, c.text()); }},
      {"UIORDL", [](Call& c) {
         const int u = c.integer(), n = c.integer();
         std::string line;
         int eof = 0;
         vp::UIORDL(u, n, line, eof);
         c.out_text(line);
         c.out(eof);
       }},
      {"UIOWRL", [](Call& c) { const int u = c.integer(), n = c.integer(); vp::UIOWRL(u, n, c.text()); }},
      {"UIORDU", [](Call& c) {
         const int u = c.integer(), n = c.integer();
         std::vector<std::int32_t> buf(static_cast<std::size_t>(std::clamp(n, 0, 20)));
         int eof = 0;
         vp::UIORDU(u, n, buf, eof);
         c.out_array(buf);
         c.out(eof);
       }},
      {"UIOWRU", [](Call& c) {
         const int u = c.integer(), n = c.integer();
         vp::UIOWRU(u, n, c.ints());
       }},
      {"UIORDR", [](Call& c) {
         const int u = c.integer(), r = c.integer();
         std::vector<float> buf(4096);
         const int got = vp::UIORDR(u, r, buf);
         buf.resize(20);
         c.out_array(buf);
         c.out(got);
       }},
      {"UIOWRR", [](Call& c) {
         const int u = c.integer(), r = c.integer();
         auto buf = c.reals(4096);
         c.out(vp::UIOWRR(u, r, buf));
       }},
      {"UIOITA", [](Call& c) {
         const int v = c.integer(), n = c.integer();
         std::vector<std::int32_t> codes(static_cast<std::size_t>(std::min(std::abs(n), 4096)));
         vp::UIOITA(v, n, codes);
         std::string t;
         vp::UIOITS(static_cast<int>(codes.size()), codes, t);
         c.out_text(t);
       }},
      {"UIOATI", [](Call& c) {
         // N and the character codes as an [array], or as a "text".
         const int n = c.integer();
         std::vector<std::int32_t> codes;
         if (c.next_is_text()) {
           const std::string t = c.text();
           codes.resize(t.size());
           vp::UIOSTI(static_cast<int>(t.size()), t, codes);
         } else {
           codes = c.ints();
         }
         if (n >= 1 && n <= 25 && codes.size() < static_cast<std::size_t>(n))
           throw std::runtime_error("fewer codes than N");
         int v = 0, pos = 0;
         vp::UIOATI(n, codes, v, pos);
         c.out(v);
         c.out(pos);
       }},
      {"UIOSTI", [](Call& c) {
         const int n = c.integer();
         const std::string t = c.text();
         std::vector<std::int32_t> codes(std::min<std::size_t>(static_cast<std::size_t>(std::max(n, 0)), t.size()));
         vp::UIOSTI(n, t, codes);
         c.out_array(codes);
       }},
      {"UIOITS", [](Call& c) {
         const int n = c.integer();
         std::string t;
         vp::UIOITS(n, c.ints(), t);
         c.out_text(t);
       }},
      {"UIOFLS", [](Call&) { vp::UIOFLS(); }},
  });
  // clang-format on
}

const std::map<std::string, Routine>& routines() {
  static const std::map<std::string, Routine> table = [] {
    std::map<std::string, Routine> all;
    routines_from_iglerr(all);
    routines_from_text(all);
    routines_from_uioini(all);
    return all;
  }();
  return table;
}

void print_line(const std::string& line, void*) { std::printf("%s\n", line.c_str()); }

void report_error() {
  const int e = vp::IERRNM(1);
  if (e != 0) std::printf("error %d\n", e);
}

constexpr const char* kRunUsage =
    "usage: vokdev gk run [--device test[,KEY=VALUE...]|MODEL[,VARIANT]] [--plot FILE] [--capture FILE]\n"
    "                     [--canvas WIDTHxHEIGHT] [--snap FILE] [--out FILE] [--hardcopy TYPE FILE] SCRIPT\n";

// WIDTHxHEIGHT of a canvas: false when TEXT is not one (1 to 20000 each).
bool canvas_size(const std::string& text, int& width, int& height) {
  const std::size_t x = text.find('x');
  if (x == std::string::npos) return false;
  char* end = nullptr;
  const std::string w = text.substr(0, x), h = text.substr(x + 1);
  width = static_cast<int>(std::strtol(w.c_str(), &end, 10));
  if (w.empty() || *end != '\0') return false;
  height = static_cast<int>(std::strtol(h.c_str(), &end, 10));
  if (h.empty() || *end != '\0') return false;
  return width >= 1 && height >= 1 && width <= 20000 && height <= 20000;
}

// Makes the main canvas's drawing area WIDTH x HEIGHT pixels: the window
// size asked for at start is the whole frame's.
void fit_canvas(int width, int height) {
  const std::int16_t id = wsys::GetMainCanvas();
  win32::HWND area = nullptr, frame = nullptr;
  if (id < 0 || wsys::CanvasGetWindow(id, area) != 1 || wsys::GetCanvasFrameWindow(id, frame) != 1 || !area || !frame)
    return;
  win32::RECT client{}, outer{};
  win32::GetClientRect(area, &client);
  win32::GetWindowRect(frame, &outer);
  const int dw = width - (client.right - client.left), dh = height - (client.bottom - client.top);
  if (dw == 0 && dh == 0) return;
  win32::SetWindowPos(frame, nullptr, outer.left, outer.top, outer.right - outer.left + dw,
                      outer.bottom - outer.top + dh, win32::SWP_NOZORDER);
}

// The canvas's pixels as PNG: its backing bitmap, else its window.
bool snap_canvas(const std::string& file) {
  wsys::MAKECURRENT();
  win32::HWND window = nullptr;
  const std::int16_t id = wsys::GetMainCanvas();
  if (id < 0 || wsys::CanvasGetWindow(id, window) != 1 || window == nullptr) {
    std::fprintf(stderr, "no canvas to snap\n");
    return false;
  }
  win32::HBITMAP bitmap = nullptr;
  std::string why;
  bool saved = false;
  if (wsys::CanvasGetBitmap(window, bitmap) == 1 && bitmap != nullptr) {
    saved = win32::SavePng(bitmap, file, why);
  } else {
    win32::HDC dc = win32::GetDC(window);
    saved = win32::SavePng(dc, file, why);
    win32::ReleaseDC(window, dc);
  }
  if (!saved) std::fprintf(stderr, "cannot write %s: %s\n", file.c_str(), why.c_str());
  return saved;
}

// MODEL[,VARIANT] of a device given by its model: false when TEXT is not one.
bool device_model(const std::string& text, int& model, int& variant) {
  variant = 1;
  const std::size_t comma = text.find(',');
  char* end = nullptr;
  const std::string m = text.substr(0, comma);
  model = static_cast<int>(std::strtol(m.c_str(), &end, 10));
  if (m.empty() || *end != '\0') return false;
  if (comma == std::string::npos) return true;
  const std::string v = text.substr(comma + 1);
  variant = static_cast<int>(std::strtol(v.c_str(), &end, 10));
  return !v.empty() && *end == '\0';
}

int gk_run(const std::vector<std::string>& args, const std::function<void()>& device_opened = nullptr) {
  std::string device = "test", capture, script, plot, snap, out, hardcopy;
  int canvas_width = 0, canvas_height = 0, hardcopy_type = 0;
  for (std::size_t i = 0; i < args.size(); ++i) {
    if (args[i] == "--device" && i + 1 < args.size()) device = args[++i];
    else if (args[i] == "--plot" && i + 1 < args.size()) plot = args[++i];
    else if (args[i] == "--capture" && i + 1 < args.size()) capture = args[++i];
    else if (args[i] == "--snap" && i + 1 < args.size()) snap = args[++i];
    else if (args[i] == "--out" && i + 1 < args.size()) out = args[++i];
    else if (args[i] == "--canvas" && i + 1 < args.size() && canvas_size(args[i + 1], canvas_width, canvas_height)) ++i;
    else if (args[i] == "--hardcopy" && i + 2 < args.size()) {
      char* end = nullptr;
      hardcopy_type = static_cast<int>(std::strtol(args[i + 1].c_str(), &end, 10));
      if (args[i + 1].empty() || *end != '\0' || hardcopy_type < 1) {
        std::fprintf(stderr, "%s", kRunUsage);
        return 1;
      }
      hardcopy = args[i + 2];
      i += 2;
    } else if (script.empty() && !args[i].empty() && args[i][0] != '-') script = args[i];
    else {
      std::fprintf(stderr, "%s", kRunUsage);
      return 1;
    }
  }
  int model = 0, variant = 1;
  const bool test_device = device == "test" || device.rfind("test,", 0) == 0;
  if (script.empty() || (!test_device && !device_model(device, model, variant)) ||
      ((!snap.empty() || canvas_width > 0) && model != 9999) || (!hardcopy.empty() && model != 1041)) {
    std::fprintf(stderr, "%s", kRunUsage);
    return 1;
  }
  std::ifstream in(script);
  if (!in) {
    std::fprintf(stderr, "cannot read %s\n", script.c_str());
    return 1;
  }
  vp::UIOINI();
  vp::test_device_sink(print_line, nullptr);
  mc::install_plot_workstation();
  mc::install_display_workstation();
  vp::install_hardcopy_workstation();
  // The display's canvas at the size asked for; a resize makes the kernel's
  // device the canvas, with world units of inches again.
  auto& callbacks = wsys::graphics_callbacks();
  callbacks.dvisiz = [canvas_width, canvas_height](int(&size)[3], int& count) {
    size[0] = 1;
    size[1] = canvas_width;
    size[2] = canvas_height;
    count = 0;
  };
  callbacks.iglresize = [](int& width, int& height, int&) {
    const double size[2] = {static_cast<double>(width), static_cast<double>(height)};
    mc::DCXXXX(35, 0, size);
    vp::INCHES();
    vp::TRIDNT(1);
  };
  // A terminal's line into the --out file.
  std::FILE* line_file = nullptr;
  if (!out.empty()) {
    line_file = std::fopen(out.c_str(), "wb");
    if (line_file == nullptr) {
      std::fprintf(stderr, "cannot create %s\n", out.c_str());
      return 1;
    }
  }
  const vp::TerminalLine line{[](std::span<const std::int32_t> bytes, void* self) {
                                for (std::int32_t b : bytes) std::fputc(b & 0xff, static_cast<std::FILE*>(self));
                              },
                              nullptr, line_file};
  if (line_file != nullptr) vp::set_terminal_line(&line);
  if (!hardcopy.empty()) {
    // A letter page: the metafile driver has no page of its own, and the
    // kernel's default page overflows a metafile's 16-bit extents.
    vok::pgecmn.values[3] = 1;  // page units per inch
    vok::pgecmn.values[8] = 0;
    vok::pgecmn.values[9] = 0;
    vok::pgecmn.values[10] = 8.5;
    vok::pgecmn.values[11] = 11;
    int st = 0;
    vp::UPDOPN(hardcopy_type, vm::CFStr(hardcopy), st);
    if (st != 0) {
      std::fprintf(stderr, "cannot create %s\n", hardcopy.c_str());
      return 1;
    }
  }
  // Only the plot file's name and the dot from the map composition layer: a
  // plot file is not drawn into itself.
  static const vp::MapComposition layer{.plot_file_name = [](std::string& name) { mc::PLTGNM(name, 128); },
                                        .dot = vp::DRWDOT};
  vp::set_map_composition(&layer);
  mc::PLTINI();
  if (!plot.empty()) {
    int st = 0;
    mc::PLTOPN(plot, st);
    if (st != 0) {
      std::fprintf(stderr, "cannot create plot file %s\n", plot.c_str());
      return 1;
    }
  }
  if (test_device) {
    if (const std::string bad = vp::test_device_configure(device.size() > 4 ? device.substr(5) : ""); !bad.empty()) {
      std::fprintf(stderr, "bad device setting: %s\n", bad.c_str());
      return 1;
    }
    // A plot file beside the test device is a copy of its drawing.
    if (!plot.empty()) vp::iglsta.plot_copy = 1;
    vp::test_device_open();
  } else {
    vp::NEWDEV(model, variant);
    if (model == 9999 && canvas_width > 0) fit_canvas(canvas_width, canvas_height);
  }
  if (device_opened) device_opened();
  vp::INCHES();
  vp::TRIDNT(1);
  // The page is the device surface, in inches.
  vok::pgecmn.values[1] = vp::iglsta.device_width / vp::iglsta.page_units;
  vok::pgecmn.values[2] = vp::iglsta.device_height / vp::iglsta.page_units;
  report_error();
  if (!capture.empty() && vp::capture_create(capture) != 0) {
    std::fprintf(stderr, "cannot create capture file %s\n", capture.c_str());
    return 1;
  }
  int rc = gkscript::run_lines(in, {&routines(), &gkscript::graphic_file_routines(), &gkscript::kernel_more_routines(),
                                    &gkscript::callback_routines()});
  if (!capture.empty()) vp::capture_close();
  if (!snap.empty() && !snap_canvas(snap)) rc = 1;
  if (!test_device && plot.empty() && vp::iglsta.device_switch != 0) {
    vp::DDCNTL(15, 0, {});  // the terminal's last bytes go out, the hardcopy file ends
    report_error();
  }
  if (line_file != nullptr) {
    vp::set_terminal_line(nullptr);
    std::fclose(line_file);
  }

  if (!plot.empty()) {
    vp::DDCNTL(15, 0, {});  // the plot file ends with the device
    mc::PLTCLS();
  }
  std::fflush(stdout);
  return rc;
}

}  // namespace

int gk_polygons(const std::vector<std::string>& args);
int capture_dump_files(const std::vector<std::string>& files);

// "vokdev gk run"'s arguments, for the tools that replay through the kernel;
// DEVICE_OPENED is called once the device is open, before the script runs.
int gk_run_args(const std::vector<std::string>& args, const std::function<void()>& device_opened) {
  return gk_run(args, device_opened);
}

namespace {

int gk(const std::vector<std::string>& args) {
  if (!args.empty() &&
      (args[0] == "dice" || args[0] == "rectclip" || args[0] == "ringclean" || args[0] == "trapezoids"))
    return gk_polygons(args);
  if (!args.empty() && args[0] == "capdump") return capture_dump_files({args.begin() + 1, args.end()});
  if (args.empty() || args[0] != "run") {
    std::fprintf(stderr, "%s", kRunUsage);
    return 1;
  }
  return gk_run(std::vector<std::string>(args.begin() + 1, args.end()));
}

}  // namespace

VOKDEV_COMMAND("gk", gk,
               "run [--device test[,KEY=VALUE...]|MODEL[,VARIANT]] [--plot FILE] [--capture FILE] [--canvas WxH] "
               "[--snap FILE] [--out FILE] [--hardcopy TYPE FILE] SCRIPT | dice [--limit N] [--trapezoids] [FILE] | "
               "rectclip XMIN YMIN XMAX YMAX [FILE] | ringclean [FILE] | trapezoids [FILE] | capdump FILE...");

namespace gkscript {

const Table& kernel_routines() { return routines(); }

int run_file(const std::string& path, const char* tool, const std::vector<const Table*>& tables) {
  if (path == "-") return run_lines(std::cin, tables);
  std::ifstream file(path);
  if (!file) {
    std::fprintf(stderr, "vokdev %s: cannot open %s\n", tool, path.c_str());
    return 1;
  }
  return run_lines(file, tables);
}

int run_lines(std::istream& in, const std::vector<const Table*>& tables) {
  Kept kept;
  std::string line;
  int number = 0;
  int rc = 0;
  while (std::getline(in, line)) {
    ++number;
    std::size_t b = line.find_first_not_of(" \t\r");
    if (b == std::string::npos || line[b] == '#') continue;
    std::vector<Arg> words;
    std::string name, error;
    if (!tokenise(line, words, name, error)) {
      std::fprintf(stderr, "line %d: %s\n", number, error.c_str());
      rc = 1;
      break;
    }
    const Routine* routine = nullptr;
    for (const Table* t : tables) {
      const auto it = t->find(name);
      if (it != t->end()) {
        routine = &it->second;
        break;
      }
    }
    if (routine == nullptr) {
      std::fprintf(stderr, "line %d: unknown routine %s\n", number, name.c_str());
      rc = 1;
      break;
    }
    Call call(std::move(words), kept);
    try {
      (*routine)(call);
      call.finish();
    } catch (const std::exception& e) {
      std::fprintf(stderr, "line %d: %s: %s\n", number, name.c_str(), e.what());
      rc = 1;
      break;
    }
    std::printf("%s%s\n", name.c_str(), call.shown().c_str());
    report_error();
  }
  return rc;
}

}  // namespace gkscript
