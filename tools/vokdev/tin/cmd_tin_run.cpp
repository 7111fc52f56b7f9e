// "vokdev tin run SCRIPT": the TIN library's line-oriented routines by their
// names, one a line, their inputs in order as in "gk run" (numbers,
// "texts", [arrays], @names of kept outputs); outputs and results are
// printed after the name. This file holds the handle layer, breaklines,
// workspaces and TIN slots, triangle search, segment clipping, the point
// grid, break-line files, weeding, tolerance and progress, lattice and
// triangle interpolation and the base library's numbered memory channels;
// cmd_tin_run_library.cpp the TIN library's own functions on a TIN named by
// its number; cmd_tin_run_topology.cpp the coverage topology, TIN building
// and the feature library's coverage files and attribute tables.
#include <algorithm>
#include <cstdint>
#include <cstring>
#include <map>
#include <stdexcept>
#include <string>
#include <vector>

#include "general/tin_break_files.hpp"
#include "projectsys/prjcall.hpp"
#include "gk_script.hpp"
#include "surface_interp.hpp"
#include "tin_script_bind.hpp"
#include "vmbase/baseinit.hpp"
#include "vmbase/memchan.hpp"
#include "vmbase/msg.hpp"
#include "vmfeat/featenv.hpp"
#include "vmgridio/lattice.hpp"
#include "vmgridio/nodata.hpp"
#include "voklib/line_weeding.hpp"
#include "voklib/point_grid.hpp"
#include "voklib/tin_breakline.hpp"
#include "voklib/tin_handles.hpp"
#include "voklib/tin_progress.hpp"
#include "voklib/tin_sessions.hpp"
#include "voklib/triangle_search.hpp"

namespace vokdev::tin_script {

const gkscript::Table& library_routines();
const gkscript::Table& topology_routines();

namespace {

using gkscript::Call;
using gkscript::Routine;
using tinscript::bound;

constexpr auto on_tin = &tinscript::on_current;

// A routine of the point grid, which needs INISTR first.
Routine on_grid(Routine r) {
  return [r](Call& c) {
    if (!vok::xystr.initialised) throw std::runtime_error("no point grid (INISTR first)");
    r(c);
  };
}

// Three 32-bit words read from a triangle's record, or written to one.
template <class F>
Routine record_out(F f, std::size_t words) {
  return on_tin([f, words](Call& c) {
    const int index = c.integer();
    std::vector<std::int32_t> b(words, 0);
    f(b.data(), index);
    c.out_array(b);
  });
}
template <class F>
Routine record_in(F f, std::size_t words) {
  return on_tin([f, words](Call& c) {
    const std::vector<double> v = c.numbers(words);
    const int index = c.integer();
    std::vector<std::int32_t> b(v.begin(), v.end());
    f(b.data(), index);
  });
}

// The value of GetTinParam's and SetTinParam's item in its own width: the
// box (item 6) four 8-byte reals, items 7 and 8 an 8-byte real, 9, 10 and
// 12 a 4-byte real, the others a 32-bit integer.
enum class ItemForm { kInt, kReal, kFloat, kBox };
ItemForm item_form(int item) {
  if (item == 6) return ItemForm::kBox;
  if (item == 7 || item == 8) return ItemForm::kReal;
  if (item == 9 || item == 10 || item == 12) return ItemForm::kFloat;
  return ItemForm::kInt;
}

// The words of a workspace's records (0 when it is not active).
int workspace_words(int ws) {
  if (ws < 1 || ws > vok::kWorkspaces || vok::wrksys.channel[static_cast<std::size_t>(ws - 1)] == 0)
    throw std::runtime_error("workspace " + std::to_string(ws) + " is not active");
  return vok::wrksys.recordLength[static_cast<std::size_t>(ws - 1)];
}

// The record length in words of each channel MEMCRE or MEMXOPENCHANNEL
// gave this script: MEMGET and MEMPUT move only those, whole records.
std::map<int, int>& script_channels() {
  static std::map<int, int> channels;
  return channels;
}
constexpr auto channel_words = &tinscript::script_channel_words;

// A break-file line's vertices (x, y pairs) and z values, at least N of
// each.
struct LineArgs {
  std::vector<double> xy;
  std::vector<float> z;
};
LineArgs line_args(Call& c) {
  LineArgs a;
  a.xy = c.array();
  for (double v : c.array()) a.z.push_back(static_cast<float>(v));
  return a;
}
void check_points(const LineArgs& a, int n, const char* what) {
  if (n < 0 || a.xy.size() < 2 * static_cast<std::size_t>(n) || a.z.size() < static_cast<std::size_t>(n))
    throw std::runtime_error(std::string(what) + ": " + std::to_string(n) + " points need " + std::to_string(2 * n) +
                             " coordinates and " + std::to_string(n) + " z values");
}
template <class T>
std::vector<T> head(const std::vector<T>& v, int n) {
  return std::vector<T>(v.begin(), v.begin() + std::clamp<std::ptrdiff_t>(n, 0, static_cast<std::ptrdiff_t>(v.size())));
}

// BFWRIT, BFWLIN and BFWSPL: CHAN ID [XY] [Z] NPTS.
template <class F>
Routine line_writer(F f, const char* name) {
  return [f, name](Call& c) {
    const int ch = c.integer(), id = c.integer();
    LineArgs a = line_args(c);
    const int n = c.integer();
    check_points(a, n, name);
    f(ch, id, a.xy, a.z, n);
  };
}

// BRKONE and BRKTWO take their vertices in an ORDER that must be a
// permutation of 1, 2, 3.
void check_order(const int (&o)[3]) {
  const auto in = [](int v) { return v >= 1 && v <= 3; };
  if (!in(o[0]) || !in(o[1]) || !in(o[2]) || o[0] == o[1] || o[1] == o[2] || o[0] == o[2])
    throw std::runtime_error("the vertex order is a permutation of 1, 2 and 3");
}
void brkone(const double (&x)[3], const double (&y)[3], const double (&z)[3], const int (&order)[3],
            const double (&pd)[15], const double& px, const double& py, double (&xo)[3], double (&yo)[3],
            double (&zo)[3], double (&pdo)[15]) {
  check_order(order);
  vok::BRKONE(x, y, z, order, pd, px, py, xo, yo, zo, pdo);
}
void brktwo(const double (&x)[3], const double (&y)[3], const double (&z)[3], const int (&order)[3],
            const double (&pd)[15], const double& px, const double& py, double (&xo)[3], double (&yo)[3],
            double (&zo)[3], double (&pdo)[15], int& found, double& zv) {
  check_order(order);
  vok::BRKTWO(x, y, z, order, pd, px, py, xo, yo, zo, pdo, found, zv);
}

// BFREAD and BFRLIN: a piece of up to the files' piece length.
struct PieceBuffers {
  std::vector<double> xy = std::vector<double>(2 * static_cast<std::size_t>(vok::kBreakPiece) + 4);
  std::vector<float> z = std::vector<float>(static_cast<std::size_t>(vok::kBreakPiece) + 2);
};

void routines_from_opentin(gkscript::Table& into) {
  // clang-format off
  into.insert({
      // the handle layer
      {"OpenTin", bound(vok::OpenTin)},
      {"OpenTinUpdate", bound(vok::OpenTinUpdate)},
      {"NewTin", bound(vok::NewTin)},
      {"OpenScratchTin", bound(vok::OpenScratchTin)},
      {"OpenNewTin", bound(vok::OpenNewTin)},
      {"CreateTinHandle", bound(vok::CreateTinHandle)},
      {"CreateTin", bound(vok::CreateTin)},
      {"SetTin", bound(vok::SetTin)},
      {"CloseTin", bound(vok::CloseTin)},
      {"EndTin", bound(vok::EndTin)},
      {"SaveTin", bound(vok::SaveTin)},
      {"WriteTin", on_tin(bound(vok::WriteTin))},
      {"RenderTin", bound(vok::RenderTin)},
      {"NotifyTinChange", on_tin(bound(vok::NotifyTinChange))},
      {"GetTinRecord", record_out(vok::GetTinRecord, 3)},
      {"PutTinRecord", record_in(vok::PutTinRecord, 3)},
      {"GetTinRecord2", record_out(vok::GetTinRecord2, 3)},
      {"PutTinRecord2", record_in(vok::PutTinRecord2, 3)},
      {"GetTinNodeXY", on_tin(bound(vok::GetTinNodeXY))},
      {"SetTinNodeXY", on_tin(bound(vok::SetTinNodeXY))},
      {"GetTinNodeZ", on_tin(bound(vok::GetTinNodeZ))},
      {"SetTinNodeZ", on_tin(bound(vok::SetTinNodeZ))},
      {"UpdateTinNodeZ", on_tin(bound(vok::UpdateTinNodeZ))},
      {"PutTinHullRecord", on_tin(bound(vok::PutTinHullRecord))},
      {"GetTinHullRecord", on_tin(bound(vok::GetTinHullRecord))},
      {"PutTinAuxRecord", record_in(vok::PutTinAuxRecord, 2)},
      {"GetTinAuxRecord", record_out(vok::GetTinAuxRecord, 2)},
      {"TinMasked", on_tin(bound(vok::TinMasked))},
      {"SetTinMask", on_tin(bound(vok::SetTinMask))},
      {"TinHasMask", on_tin(bound(vok::TinHasMask))},
      {"DropTinMask", on_tin(bound(vok::DropTinMask))},
      {"TrackTinChanges", on_tin(bound(vok::TrackTinChanges))},
      {"UnselectTinTriangle", on_tin(bound(vok::UnselectTinTriangle))},
      {"SetTinSwapOption", on_tin(bound(vok::SetTinSwapOption))},
      {"ResetTinCursors", on_tin(bound(vok::ResetTinCursors))},
      {"TinBuildIndex", on_tin(bound(vok::TinBuildIndex))},
      {"LocateTinPoint", on_tin(bound(vok::LocateTinPoint))},
      {"GetTinZ", on_tin(bound(vok::GetTinZ))},
      {"GetTinZInTriangle", on_tin(bound(vok::GetTinZInTriangle))},
      {"TinPointOutside", bound(vok::TinPointOutside)},
      {"TinPointExitSide", bound(vok::TinPointExitSide)},
      {"GetTinCursorState", bound(vok::GetTinCursorState)},
      {"AddTinPoint", on_tin(bound(vok::AddTinPoint))},
      {"InsertTinNode", on_tin(bound(vok::InsertTinNode))},
      {"GetTinNeighbor", on_tin(bound(vok::GetTinNeighbor))},
      {"GetTinActiveNeighbor", on_tin(bound(vok::GetTinActiveNeighbor))},
      {"PushTinEdge", on_tin([](Call& c) {
         const int t = c.integer(), k = c.integer();
         if (k < 1 || k > 3) throw std::runtime_error("a side is 1, 2 or 3");
         vok::PushTinEdge(t, k);
       })},
      {"RestoreTinDelaunay", on_tin(bound(vok::RestoreTinDelaunay))},
      {"BeginTinSection", on_tin(bound(vok::BeginTinSection))},
      {"AddTinSectionPoint", on_tin(bound(vok::AddTinSectionPoint))},
      {"TinSectionSegment", on_tin(bound(vok::TinSectionSegment))},
      {"NextTinSectionPoint", on_tin(bound(vok::NextTinSectionPoint))},
      {"EndTinSection", on_tin(bound(vok::EndTinSection))},
      // GetTinParam ITEM: the value; SetTinParam VALUE ITEM (the box as
      // an array of four): the result
      {"GetTinParam", on_tin([](Call& c) {
         const int item = c.integer();
         switch (item_form(item)) {
           case ItemForm::kBox: { double b[4] = {}; vok::GetTinParam(item, b); c.out_array(std::vector<double>(b, b + 4)); break; }
           case ItemForm::kReal: { double v = 0; vok::GetTinParam(item, &v); c.out(v); break; }
           case ItemForm::kFloat: { float v = 0; vok::GetTinParam(item, &v); c.out(v); break; }
           case ItemForm::kInt: { std::int32_t v = 0; vok::GetTinParam(item, &v); c.out(v); break; }
         }
       })},
      {"SetTinParam", on_tin([](Call& c) {
         const std::vector<double> v = c.array();
         const int item = c.integer();
         const ItemForm form = item_form(item);
         if (v.size() != (form == ItemForm::kBox ? 4u : 1u))
           throw std::runtime_error(form == ItemForm::kBox ? "item 6 takes a box of four numbers" : "one value was expected");
         double b[4] = {};
         std::copy(v.begin(), v.end(), b);
         const float f = static_cast<float>(v[0]);
         const std::int32_t i = static_cast<std::int32_t>(v[0]);
         const void* p = form == ItemForm::kInt ? static_cast<const void*>(&i)
                         : form == ItemForm::kFloat ? static_cast<const void*>(&f) : static_cast<const void*>(b);
         c.out(vok::SetTinParam(p, item));
       })},
      {"ApplyTinZFactor", bound(vok::ApplyTinZFactor)},
      {"TinEdgeCode", bound(vok::TinEdgeCode)},
      {"SplitTinEdgeCode", bound(vok::SplitTinEdgeCode)},
      {"TINNBR", on_tin(bound(vok::TINNBR))},
      {"TINNBU", on_tin(bound(vok::TINNBU))},
      // breaklines
      {"AddTinBreakline", on_tin(bound(vok::AddTinBreakline))},
      {"AddTinBreakEdge", on_tin(bound(vok::AddTinBreakEdge))},
      // memory workspaces; BUFWRK and PUTWRK move whole records of the
      // workspace's record length
      {"INIWRK", bound(vok::INIWRK)},
      {"ACTWRK", bound(vok::ACTWRK)},
      {"BUFWRK", [](Call& c) {
         const int rec = c.integer(), ws = c.integer();
         std::vector<std::int32_t> b(static_cast<std::size_t>(workspace_words(ws)), 0);
         vok::BUFWRK(rec, ws, b.data());
         c.out_array(b);
       }},
      {"GETWRK", [](Call& c) {
         const int rec = c.integer(), ws = c.integer();
         workspace_words(ws);
         c.out(vok::GETWRK(rec, ws));
       }},
      {"PUTWRK", [](Call& c) {
         const std::vector<double> v = c.array();
         const int rec = c.integer(), ws = c.integer();
         const int words = workspace_words(ws);
         if (v.size() != static_cast<std::size_t>(words))
           throw std::runtime_error("workspace " + std::to_string(ws) + " has records of " + std::to_string(words) + " words");
         std::vector<std::int32_t> b(v.begin(), v.end());
         vok::PUTWRK(b.data(), rec, ws);
       }},
      {"RELWRK", bound(vok::RELWRK)},
      {"ENDWRK", bound(vok::ENDWRK)},
      // TIN slots and sessions
      {"TINEXI", bound(vok::TINEXI)},
      {"TINSTA", bound(vok::TINSTA)},
      {"TINCLR", bound(vok::TINCLR)},
      {"TININI", bound(vok::TININI)},
      {"TINNDV", bound(vok::TINNDV)},
      {"QLDCHK", bound(vok::QLDCHK)},
      {"TINOPN", bound(vok::TINOPN)},
      {"LDTNAM", bound(vok::LDTNAM)},
      {"TINCLS", bound(vok::TINCLS)},
      {"TINOPI", bound(vok::TINOPI)},
      {"TINSEL", bound(vok::TINSEL)},
      {"TINRSL", bound(vok::TINRSL)},
      {"TINCLO", bound(vok::TINCLO)},
      // TIN queries
      {"TINNDZ", on_tin(bound(vok::TINNDZ))},
      {"TINGTZ", on_tin(bound(vok::TINGTZ))},
      {"TINEDG", on_tin(bound(vok::TINEDG))},
      {"TINBLW", bound(vok::TINBLW)},
      {"TINNRM", bound(vok::TINNRM)},
      // TINFAN TRIANGLE SIDE "TINNBR"|"TINNBU": TRIANGLE SIDE NODE
      {"TINFAN", on_tin([](Call& c) {
         int t = c.integer(), side = c.integer(), node = 0;
         const std::string which = c.text();
         if (which != "TINNBR" && which != "TINNBU")
           throw std::runtime_error("the neighbour routine is \"TINNBR\" or \"TINNBU\"");
         vok::TINFAN(t, side, node, which == "TINNBR" ? &vok::TINNBR : &vok::TINNBU);
         c.out(t);
         c.out(side);
         c.out(node);
       })},
      {"TINOUT", on_tin(bound(vok::TINOUT))},
      {"TINHUL", on_tin(bound(vok::TINHUL, "i"))},
      // triangle search and segment clipping
      {"TRIINI", on_tin(bound(vok::TRIINI))},
      {"TRIEND", bound(vok::TRIEND)},
      {"TRIFND", on_tin(bound(vok::TRIFND))},
      {"LSTTRI", on_tin(bound(vok::LSTTRI))},
      {"TRIPIN", on_tin(bound(vok::TRIPIN))},
      {"TRINXT", on_tin(bound(vok::TRINXT))},
      {"TRIINS", on_tin(bound(vok::TRIINS))},
      {"TRISID", bound(vok::TRISID)},
      {"CLPSEG", bound(vok::CLPSEG, "bb")},
      // the point grid
      {"INISTR", on_tin(bound(vok::INISTR))},
      {"ENDSTR", bound(vok::ENDSTR)},
      {"INSPNT", on_grid(bound(vok::INSPNT))},
      {"RMVPNT", on_grid(bound(vok::RMVPNT))},
      {"LODSTR", on_grid(on_tin(bound(vok::LODSTR)))},
      {"REMDUP", on_grid(on_tin(bound(vok::REMDUP)))},
      {"CHKPNT", on_grid(bound(vok::CHKPNT))},
      {"XYINRG", on_grid(bound(vok::XYINRG))},
      {"CELRNG", on_grid(bound(vok::CELRNG))},
      {"SERDUP", on_grid(bound(vok::SERDUP))},
      {"SERPNT", on_grid(bound(vok::SERPNT))},
      {"NEARPT", on_grid(bound(vok::NEARPT))},
      {"NEARSR", on_grid(bound(vok::NEARSR))},
      {"CELPNT", on_grid(bound(vok::CELPNT))},
      {"SAMEGR", on_grid(bound(vok::SAMEGR))},
      {"GRFRST", on_grid(bound(vok::GRFRST))},
      {"XYSPAR", bound(vok::XYSPAR)},
      // break-line and mass-point files
      {"BFOPEN", bound(vok::BFOPEN, "...b")},
      {"BFCRE", bound(vok::BFCRE)},
      {"BFWTYP", bound(vok::BFWTYP)},
      // BFREAD CHAN: ID XY Z NPTS STATUS
      {"BFREAD", [](Call& c) {
         const int ch = c.integer();
         PieceBuffers b;
         int id = 0, n = 0, st = 0;
         vok::BFREAD(ch, id, b.xy, b.z, n, st);
         c.out(id);
         c.out_array(head(b.xy, 2 * n));
         c.out_array(head(b.z, n));
         c.out(n);
         c.out(st);
       }},
      {"BFRLIN", [](Call& c) {
         const int ch = c.integer();
         PieceBuffers b;
         int id = 0, n = 0, sel = 0, st = 0;
         vok::BFRLIN(ch, id, b.xy, b.z, n, sel, st);
         c.out(id);
         c.out_array(head(b.xy, 2 * n));
         c.out_array(head(b.z, n));
         c.out(n);
         c.out(sel);
         c.out(st);
       }},
      // BFRPNT CHAN ID: ID XY Z SELECTED STATUS
      {"BFRPNT", [](Call& c) {
         const int ch = c.integer();
         int id = c.integer(), sel = 0, st = 0;
         std::vector<double> xy(2, 0.0);
         float z = 0;
         vok::BFRPNT(ch, id, xy, z, sel, st);
         c.out(id);
         c.out_array(xy);
         c.out(z);
         c.out(sel);
         c.out(st);
       }},
      {"BFSFTY", bound(vok::BFSFTY, ".b")},
      // BFWRIT, BFWLIN, BFWSPL CHAN ID [XY] [Z] NPTS
      {"BFWRIT", line_writer(vok::BFWRIT, "BFWRIT")},
      {"BFWLIN", line_writer(vok::BFWLIN, "BFWLIN")},
      {"BFWSPL", line_writer(vok::BFWSPL, "BFWSPL")},
      // BFWPNT CHAN ID [X Y] Z
      {"BFWPNT", [](Call& c) {
         const int ch = c.integer(), id = c.integer();
         const std::vector<double> xy = c.numbers(2);
         float z = c.real();
         vok::BFWPNT(ch, id, xy, z);
       }},
      {"BFCLOS", bound(vok::BFCLOS)},
      {"BFDEL", bound(vok::BFDEL)},
      {"BFEXI", bound(vok::BFEXI)},
      {"BFSFCD", bound(vok::BFSFCD, "b")},
      {"BFSFNM", bound(vok::BFSFNM)},
      {"BFLNTY", bound(vok::BFLNTY)},
      {"BFDLIN", bound(vok::BFDLIN)},
      {"BFDPNT", bound(vok::BFDPNT)},
      {"BFINIT", bound(vok::BFINIT)},
  });
  // clang-format on
}

void routines_from_wedlin(gkscript::Table& into) {
  // clang-format off
  into.insert({
      // weeding and densifying: WEDLIN N N0 [XY] [Z] TOL: N [XY] [Z]
      {"WEDLIN", [](Call& c) {
         int n = c.integer();
         const int n0 = c.integer();
         LineArgs a = line_args(c);
         const double tol = c.num();
         check_points(a, std::max(n, n0), "WEDLIN");
         vok::WEDLIN(n, n0, a.xy, a.z, tol);
         c.out(n);
         c.out_array(head(a.xy, 2 * n));
         c.out_array(head(a.z, n));
       }},
      // WEDXY N N0 [XY] TOL: N [XY]
      {"WEDXY", [](Call& c) {
         int n = c.integer();
         const int n0 = c.integer();
         std::vector<double> xy = c.array();
         const double tol = c.num();
         if (std::max(n, n0) < 0 || xy.size() < 2 * static_cast<std::size_t>(std::max(n, n0)))
           throw std::runtime_error("WEDXY: fewer coordinates than points");
         vok::WEDXY(n, n0, xy, tol);
         c.out(n);
         c.out_array(head(xy, 2 * n));
       }},
      // FILPNT [XYIN] N MAX STEP: [XYOUT] MAX STATUS (MAX the capacity in
      // points on entry)
      {"FILPNT", [](Call& c) {
         const std::vector<double> in = c.array();
         const int n = c.integer();
         int max = c.integer();
         const double step = c.num();
         if (n < 0 || in.size() < 2 * static_cast<std::size_t>(n)) throw std::runtime_error("FILPNT: fewer coordinates than points");
         if (max < 0 || max > 10000000) throw std::runtime_error("FILPNT: a capacity of 0 to 10000000 points was expected");
         std::vector<double> out(2 * static_cast<std::size_t>(max), 0.0);
         int st = 0;
         vok::FILPNT(in, n, out, max, step, st);
         c.out_array(head(out, 2 * max));
         c.out(max);
         c.out(st);
       }},
      // PALPLY POLYCHAN ARCCHAN POLY MAXPTS TOL: [XY] NPTS NRING [RINGEND] NWEED STATUS
      {"PALPLY", [](Call& c) {
         const int pc = c.integer(), ac = c.integer(), poly = c.integer(), maxpts = c.integer();
         const double tol = c.num();
         if (maxpts < 1 || maxpts > 10000000) throw std::runtime_error("PALPLY: a capacity of 1 to 10000000 points was expected");
         std::vector<double> xy(2 * static_cast<std::size_t>(maxpts), 0.0);
         std::vector<int> ends(static_cast<std::size_t>(maxpts), 0);
         int npts = 0, nring = 0, nweed = 0, st = 0;
         vok::PALPLY(pc, ac, poly, xy, npts, nring, ends, maxpts, tol, nweed, st);
         c.out_array(head(xy, 2 * npts));
         c.out(npts);
         c.out(nring);
         c.out_array(head(ends, nring));
         c.out(nweed);
         c.out(st);
       }},
      {"TRIBOX", on_tin(bound(vok::TRIBOX))},
      // tolerance, progress and selection expressions
      {"TOLTIN", on_tin(bound(vok::TOLTIN))},
      {"PRGINI", bound(vok::PRGINI)},
      {"PRGRPT", bound(vok::PRGRPT)},
      {"PRGCNT", bound(vok::PRGCNT)},
      {"PRGEND", bound(vok::PRGEND)},
      {"EXPVAL", bound(vok::EXPVAL)},
      {"EXPVRB", bound(vok::EXPVRB)},
      // lattice interpolation
      {"ZLAINI", bound(vok::ZLAINI)},
      {"ZLAWIN", bound(vok::ZLAWIN, "b")},
      {"ZLAINT", bound(vok::ZLAINT)},
      {"ZLAEND", bound(vok::ZLAEND)},
      {"SPACNG", bound(vok::SPACNG)},
      // interpolation inside TIN triangles and the partial derivatives
      {"LININI", on_tin(bound(vok::LININI))},
      {"LININT", on_tin(bound(vok::LININT))},
      {"LINEND", bound(vok::LINEND)},
      {"BIVINI", on_tin(bound(vok::BIVINI))},
      {"BIVINT", on_tin(bound(vok::BIVINT))},
      {"BIVEND", bound(vok::BIVEND)},
      {"AKZINT", on_tin(bound(vok::AKZINT))},
      {"INIBIV", on_tin(bound(vok::INIBIV))},
      {"IDPTIP", on_tin(bound(vok::IDPTIP))},
      {"OKFLAT", bound(vok::OKFLAT)},
      {"BRKONE", bound(brkone)},
      {"BRKTWO", bound(brktwo)},
      {"TROWEL", bound(vok::TROWEL)},
      {"CUTIN3", bound(vok::CUTIN3)},
      {"IDTIP", bound(vok::IDTIP)},
      {"ZLIMIT", bound(vok::ZLIMIT)},
      {"LINXYZ", bound(vok::LINXYZ)},
      {"DERALL", on_tin(bound(vok::DERALL))},
      {"TRIDR1", on_tin(bound(vok::TRIDR1))},
      {"TRIDR2", on_tin(bound(vok::TRIDR2))},
      {"CALDR1", bound(vok::CALDR1)},
      {"CALDR2", bound(vok::CALDR2)},
      {"SIDIF", on_tin(bound(vok::SIDIF))},
      // the base library's numbered memory channels
      {"MEMCRE", [](Call& c) {
         const int words = c.integer();
         int ch = 0, st = 0;
         vm::MEMCRE(words, ch, st);
         if (st == 0) script_channels()[ch] = words;
         c.out(ch);
         c.out(st);
       }},
      // MEMXOPENCHANNEL "NAME" KIND WORDS: CHANNEL STATUS
      {"MEMXOPENCHANNEL", [](Call& c) {
         const std::string name = c.text();
         const int kind = c.integer(), words = c.integer();
         int ch = 0, st = 0;
         vm::MEMXOPENCHANNEL(ch, name, kind, words, st);
         if (st == 0) script_channels()[ch] = words;
         c.out(ch);
         c.out(st);
       }},
      // MEMPUT CHANNEL RECORD [WORDS]; MEMGET CHANNEL RECORD: [WORDS] STATUS
      {"MEMPUT", [](Call& c) {
         const int ch = c.integer(), rec = c.integer();
         const std::vector<double> v = c.array();
         const int words = channel_words(ch);
         if (v.size() != static_cast<std::size_t>(words))
           throw std::runtime_error("channel " + std::to_string(ch) + " has records of " + std::to_string(words) + " words");
         std::vector<std::int32_t> b(v.begin(), v.end());
         vm::MEMPUT(ch, rec, b.data());
       }},
      {"MEMGET", [](Call& c) {
         const int ch = c.integer(), rec = c.integer();
         std::vector<std::int32_t> b(static_cast<std::size_t>(channel_words(ch)), 0);
         int st = 0;
         vm::MEMGET(ch, rec, b.data(), st);
         c.out_array(b);
         c.out(st);
       }},
      // (only the script's own channels: the libraries' stay theirs)
      {"MEMCLS", [](Call& c) { const int ch = c.integer(); channel_words(ch); vm::MEMCLS(ch); script_channels().erase(ch); }},
      {"MEMDEL", [](Call& c) { const int ch = c.integer(); channel_words(ch); vm::MEMDEL(ch); script_channels().erase(ch); }},
  });
  // clang-format on
}

// The base library's memory channels as objects: a channel MEM_OpenChannel
// or MEM_OpenVrecord gave is the handle @N until MEM_CloseChannel. A record
// is given and shown as its 4-byte words when its size is a whole number of
// words, else as its bytes.
std::map<vm::MemChannel*, vm::MemChannelPtr>& mem_channels() {
  static std::map<vm::MemChannel*, vm::MemChannelPtr> open;
  return open;
}
void keep_channel(Call& c, vm::MemChannelPtr ch) {
  vm::MemChannel* p = ch.get();
  if (p) mem_channels().emplace(p, std::move(ch));
  c.out_handle(p);
}
vm::MemChannel* channel_of(Call& c) {
  vm::MemChannel* p = c.handle<vm::MemChannel>();
  if (p == nullptr) throw std::runtime_error("a channel (@N) was expected");
  return p;
}
bool in_words(const vm::MemChannel* ch) { return ch->recordSize % 4 == 0; }
// A routine of a triangle T of the current TIN and its vertex I (1 to 3).
Routine on_vertex(Routine r) {
  return [r](Call& c) {
    const int t = static_cast<int>(c.peek_number(0)), i = static_cast<int>(c.peek_number(1));
    if (t < 1 || t > tinscript::current_tin()->triangleCount)
      throw std::runtime_error("no triangle " + std::to_string(t));
    if (i < 1 || i > 3) throw std::runtime_error("a vertex is 1, 2 or 3");
    r(c);
  };
}

void routines_from_mem_openchannel(gkscript::Table& into) {
  // clang-format off
  into.insert({
      // MEM_OpenChannel "PATH" MODE SIZE: @N (0 none)
      {"MEM_OpenChannel", [](Call& c) {
         const std::string path = c.text();
         const int mode = c.integer(), size = c.integer();
         if (size < 1) throw std::runtime_error("a record size is 1 byte or more");
         keep_channel(c, vm::MEM_OpenChannel(path, mode, size));
       }},
      // MEM_OpenVrecord "FILE" FIRST MODE SIZE: @N (0 none)
      {"MEM_OpenVrecord", [](Call& c) {
         const std::string file = c.text();
         const int first = c.integer(), mode = c.integer(), size = c.integer();
         if (size < 1) throw std::runtime_error("a record size is 1 byte or more");
         keep_channel(c, vm::MEM_OpenVrecord(file, first, mode, size));
       }},
      // MEM_Get @N RECORD: [RECORD] RESULT
      {"MEM_Get", [](Call& c) {
         const vm::MemChannel* ch = channel_of(c);
         const int rec = c.integer();
         std::vector<unsigned char> b(static_cast<std::size_t>(ch->recordSize), 0);
         const int r = vm::MEM_Get(ch, rec, b.data());
         if (in_words(ch)) {
           std::vector<std::int32_t> w(b.size() / 4);
           std::memcpy(w.data(), b.data(), b.size());
           c.out_array(w);
         } else {
           c.out_array(b);
         }
         c.out(r);
       }},
      // MEM_Put @N RECORD [RECORD]: RESULT
      {"MEM_Put", [](Call& c) {
         vm::MemChannel* ch = channel_of(c);
         const int rec = c.integer();
         const std::vector<double> v = c.array();
         const std::size_t n = in_words(ch) ? static_cast<std::size_t>(ch->recordSize / 4)
                                            : static_cast<std::size_t>(ch->recordSize);
         if (v.size() != n)
           throw std::runtime_error("the channel's records are " + std::to_string(n) + (in_words(ch) ? " words" : " bytes"));
         std::vector<unsigned char> b(static_cast<std::size_t>(ch->recordSize), 0);
         if (in_words(ch)) {
           std::vector<std::int32_t> w(v.begin(), v.end());
           std::memcpy(b.data(), w.data(), b.size());
         } else {
           for (std::size_t k = 0; k < n; ++k) {
             if (v[k] < 0 || v[k] > 255) throw std::runtime_error("a byte is 0 to 255");
             b[k] = static_cast<unsigned char>(v[k]);
           }
         }
         c.out(vm::MEM_Put(ch, rec, b.data()));
       }},
      {"MEM_ReSizeChannel", [](Call& c) {
         vm::MemChannel* ch = channel_of(c);
         const int count = c.integer();
         c.out(vm::MEM_ReSizeChannel(ch, count));
       }},
      // MEM_SaveChannel @N "PATH" MODE: RESULT
      {"MEM_SaveChannel", [](Call& c) {
         vm::MemChannel* ch = channel_of(c);
         const std::string path = c.text();
         c.out(vm::MEM_SaveChannel(ch, path, c.integer()));
       }},
      // MEM_SaveVrecord @N "PATH" FIRST: RESULT
      {"MEM_SaveVrecord", [](Call& c) {
         vm::MemChannel* ch = channel_of(c);
         const std::string path = c.text();
         c.out(vm::MEM_SaveVrecord(ch, path, c.integer()));
       }},
      // MEM_CloseChannel @N MODE: RESULT (the handle is gone after it)
      {"MEM_CloseChannel", [](Call& c) {
         vm::MemChannel* p = c.release<vm::MemChannel>();
         const int mode = c.integer();
         auto it = mem_channels().find(p);
         if (it == mem_channels().end()) throw std::runtime_error("a channel (@N) was expected");
         vm::MemChannelPtr ch = std::move(it->second);
         mem_channels().erase(it);
         c.out(vm::MEM_CloseChannel(ch, mode));
       }},
      {"MEM_SetBit", [](Call& c) {
         vm::MemChannel* ch = channel_of(c);
         c.out(vm::MEM_SetBit(ch, c.integer()));
       }},
      {"MEM_ReSetBit", [](Call& c) {
         vm::MemChannel* ch = channel_of(c);
         c.out(vm::MEM_ReSetBit(ch, c.integer()));
       }},
      {"MEM_GetBit", [](Call& c) {
         const vm::MemChannel* ch = channel_of(c);
         c.out(vm::MEM_GetBit(ch, c.integer()));
       }},
      // the lattice library and its no-data value
      {"LATOPR", bound(vm::LATOPR, "i.ob.")},
      {"LATHDR", bound(vm::LATHDR)},
      {"LATWIN", bound(vm::LATWIN)},
      {"LATGET", bound(vm::LATGET)},
      {"LATCLS", bound(vm::LATCLS)},
      {"FLTNDT", bound(vm::FLTNDT)},
      {"LATNDF", bound(vm::LATNDF)},
      // the partial derivatives at a vertex of the current TIN
      {"DERIV1", on_tin(on_vertex(bound(vok::DERIV1)))},
      {"DERIV2", on_tin(on_vertex(bound(vok::DERIV2)))},
  });
  // clang-format on
}

const gkscript::Table& routines() {
  static const gkscript::Table table = [] {
    gkscript::Table all;
    routines_from_opentin(all);
    routines_from_wedlin(all);
    routines_from_mem_openchannel(all);
    return all;
  }();
  return table;
}

}  // namespace

}  // namespace vokdev::tin_script

int tinscript::script_channel_words(int channel) {
  const auto& channels = vokdev::tin_script::script_channels();
  const auto it = channels.find(channel);
  if (it == channels.end())
    throw std::runtime_error("channel " + std::to_string(channel) + " was not made by this script");
  return it->second;
}

namespace vokdev::tin_script {

int run(const std::string& path) {
  int st = 0;
  vm::BASEINIT(st);
  vm::FEATINIT(st);
  vm::MESIAM("VOKDEV");
  // PRJDSC and the projection bindings read datasets' projection files.
  prj::PRJREG(st);
  const int rc = gkscript::run_file(path, "tin run", {&routines(), &library_routines(), &topology_routines()});
  // What the script left open is closed: its own TINs, then the handle
  // layer's.
  tinscript::close_script_tins();
  vok::EndTin(0);
  return rc;
}

}  // namespace vokdev::tin_script
