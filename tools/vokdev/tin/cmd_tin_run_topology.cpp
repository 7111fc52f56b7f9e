// The coverage topology and TIN building routines of "vokdev tin run": the
// node-arc tables, the spatial bin index, topology building, region
// propagation, the projection bindings, the TIN building driver and its
// value bindings, loading features into a TIN, TIN modification, polygon
// building, the PIT channels, polygon and label records, area and
// perimeter, the workspace listing, the polygon report, grid resampling,
// and the feature library's coverage files and attribute table records.
// Arrays the routines read through a pointer are checked
// against the counts given before the call.
#include <algorithm>
#include <cstdint>
#include <cstring>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "general/arcpal.hpp"
#include "general/bincov.hpp"
#include "general/build.hpp"
#include "general/measure.hpp"
#include "general/nat.hpp"
#include "general/prjbind.hpp"
#include "general/regrep.hpp"
#include "general/resample.hpp"
#include "general/tin_build_driver.hpp"
#include "general/tin_load.hpp"
#include "general/tin_modify.hpp"
#include "general/workspace_listing.hpp"
#include "gk_script.hpp"
#include "polrtn.hpp"
#include "tin_script_bind.hpp"
#include "vmfeat/coverage.hpp"
#include "voklib/item_channels.hpp"
#include "vmfeat/geometry.hpp"
#include "vmfeat/lookup.hpp"
#include "vmfeat/mero.hpp"
#include "vmfeat/mexpr.hpp"
#include "vmgridio/cell_layer.hpp"

namespace vokdev::tin_script {

namespace {

using gkscript::Call;
using gkscript::Routine;
using tinscript::at_least;
using tinscript::bound;

// A weeding routine of the feature library: [X Y ...] TOL gives the kept
// point count, the kept points and their old indexes.
Routine weeding(void (*weed)(double*, int&, const double&, int*)) {
  return [weed](Call& c) {
    std::vector<double> xy = c.array();
    const double tol = c.num();
    if (xy.size() % 2 != 0) throw std::runtime_error("an array of x, y pairs was expected");
    int n = static_cast<int>(xy.size() / 2);
    std::vector<int> kept(static_cast<std::size_t>(std::max(n, 1)), 0);
    weed(xy.data(), n, tol, kept.data());
    n = std::clamp(n, 0, static_cast<int>(xy.size() / 2));
    xy.resize(2 * static_cast<std::size_t>(n));
    kept.resize(static_cast<std::size_t>(n));
    c.out(n);
    c.out_array(xy);
    c.out_array(kept);
  };
}

// END or WHICH of the node-arc tables: 1 or 2.
int one_or_two(Call& c, const char* what) {
  const int v = c.integer();
  if (v != 1 && v != 2) throw std::runtime_error(std::string(what) + " is 1 or 2");
  return v;
}

// A work array of SIZE words for the polygon routines (at most 64 Mi).
std::vector<int> work_of(int size) {
  if (size < 1 || size > (1 << 26)) throw std::runtime_error("a work size of 1 to 67108864 words was expected");
  return std::vector<int>(static_cast<std::size_t>(size), 0);
}

// (x, y) pairs of an array with at least N points.
std::vector<double> points(Call& c, int n, const char* what) {
  if (n < 0) throw std::runtime_error(std::string(what) + ": a count of 0 or more was expected");
  return at_least(c, 2 * static_cast<std::size_t>(n), what);
}

// The layers prepared by InterpSet or InterpSetAll: InterpPoint writes one
// value for each, the per-cell functions read the first.
int& interp_layers() {
  static int n = 0;
  return n;
}
void need_layers() {
  if (interp_layers() < 1) throw std::runtime_error("no layer prepared (InterpSet or InterpSetAll first)");
}
// Cell values shown as their 32-bit words and as 4-byte reals.
void show_cells(Call& c, const std::vector<vok::CellValue>& v) {
  std::vector<double> words, reals;
  for (const vok::CellValue& x : v) {
    words.push_back(x.i);
    reals.push_back(x.f);
  }
  c.out_array(words);
  c.out_array(reals);
}

template <class F>
Routine per_cell(F f) {
  return [f](Call& c) {
    need_layers();
    const double x = c.num(), y = c.num();
    vok::CellValue v{};
    f(x, y, &v);
    show_cells(c, {v});
  };
}

// InterpBlock and InterpBlockBox: NCOLS x NROWS cells (at most 16 Mi),
// no mask (0: a mask is a function of the caller's program).
std::vector<vok::CellValue> block_of(int ncols, int nrows) {
  if (ncols < 1 || nrows < 1 || static_cast<long long>(ncols) * nrows > (1LL << 24))
    throw std::runtime_error("a block of 1 to 16777216 cells was expected");
  return std::vector<vok::CellValue>(static_cast<std::size_t>(ncols) * static_cast<std::size_t>(nrows));
}
void no_mask(Call& c) {
  if (c.integer() != 0) throw std::runtime_error("a mask function cannot be given in a script: give 0");
}
std::vector<vok::CellValue*> row_pointers(std::vector<vok::CellValue>& cells, int ncols, int nrows) {
  std::vector<vok::CellValue*> rows;
  for (int r = 0; r < nrows; ++r)
    rows.push_back(cells.data() + static_cast<std::size_t>(r) * static_cast<std::size_t>(ncols));
  return rows;
}

// The box of four 8-byte reals, given as [an array] or four numbers.
void box_of(Call& c, double (&b)[4]) {
  const std::vector<double> v = c.numbers(4);
  std::copy(v.begin(), v.end(), b);
}

// The PIT sort's callbacks: records of SIZE words, at most the 7 of the
// longest PIT file.
constexpr int kPitWords = 7;
int pit_size(Call& c) {
  const int n = c.integer();
  if (n < 1 || n > kPitWords) throw std::runtime_error("a record size of 1 to 7 words was expected");
  return n;
}
std::vector<int> pit_record(Call& c, std::size_t words) {
  const std::vector<double> v = at_least(c, words, "the record");
  if (v.size() > kPitWords) throw std::runtime_error("a record of at most 7 words was expected");
  return std::vector<int>(v.begin(), v.end());
}
Routine pit_get(void (*f)(const int&, int*, int&)) {
  return [f](Call& c) {
    const int n = pit_size(c);
    int rec[kPitWords] = {}, end = 0;
    f(n, rec, end);
    c.out_array(std::vector<int>(rec, rec + n));
    c.out(end);
  };
}
// The records compared hold the words of the file being sorted's key: 3 for
// the cross-references (file 1), else 2.
Routine pit_compare(int (*f)(const int*, const int*)) {
  return [f](Call& c) {
    const std::size_t keys = gen::srtcmn.file == 1 ? 3 : 2;
    const std::vector<int> a = pit_record(c, keys), b = pit_record(c, keys);
    c.out(f(a.data(), b.data()));
  };
}
Routine pit_put(void (*f)(const int&, const int*)) {
  return [f](Call& c) {
    const int n = pit_size(c);
    const std::vector<int> rec = pit_record(c, static_cast<std::size_t>(n));
    f(n, rec.data());
  };
}

// A MERO table's record length (0 when no table is open on the channel).
int table_reclen(int ch) { return vm::feat::table_of(ch) != nullptr ? vm::MERINF(ch, 2) : 0; }
// A record on a script line: [bytes] or a "text".
struct RecordArg {
  bool is_text = false;
  std::string text;
  std::vector<double> bytes;
};
RecordArg record_arg(Call& c) {
  RecordArg r;
  r.is_text = c.next_is_text();
  if (r.is_text) r.text = c.text();
  else r.bytes = c.array();
  return r;
}
// The record's RECLEN bytes: an array of exactly that many values 0 to 255,
// or a text of at most that many characters, padded with blanks.
std::vector<char> record_bytes(const RecordArg& r, int reclen) {
  const std::string len = std::to_string(reclen);
  if (reclen < 0) throw std::runtime_error("a record length of 0 or more was expected");
  std::vector<char> rec(static_cast<std::size_t>(reclen), ' ');
  if (r.is_text) {
    if (r.text.size() > rec.size()) throw std::runtime_error("a record of at most " + len + " characters was expected");
    std::copy(r.text.begin(), r.text.end(), rec.begin());
    return rec;
  }
  if (r.bytes.size() != rec.size()) throw std::runtime_error("a record of " + len + " bytes was expected");
  for (std::size_t i = 0; i < rec.size(); ++i) {
    const double b = r.bytes[i];
    if (!(b >= 0 && b <= 255) || b != static_cast<int>(b))
      throw std::runtime_error("a byte is a whole number from 0 to 255");
    rec[i] = static_cast<char>(static_cast<unsigned char>(b));
  }
  return rec;
}
void show_bytes(Call& c, const std::vector<char>& rec) {
  std::vector<int> v;
  for (char ch : rec) v.push_back(static_cast<unsigned char>(ch));
  c.out_array(v);
}

// The feature library's records on a script line. An arc: [ID FNODE TNODE
// LPOLY RPOLY NPTS] [XY]; a label: [ID POLY X Y D3 D4 D5 D6]; a polygon:
// [BOX] [ARC NODE ADJACENT ...]; a centroid: [X Y] [LABELS]; a text:
// [ID LEVEL SYMBOL NPTS] "TEXT" [XY]. Counts read back are clamped to the
// record's room.
template <class T>
std::vector<T> part_of(const T* v, int n, int room) {
  return std::vector<T>(v, v + std::clamp(n, 0, room));
}
void show_arc(Call& c, const vm::ArcRecord& r) {
  c.out_array(std::vector<int>{r.id, r.fnode, r.tnode, r.lpoly, r.rpoly, r.n});
  c.out_array(part_of(r.xy, 2 * r.n, 2 * vm::kArcMaxVertices));
}
std::unique_ptr<vm::ArcRecord> arc_of(Call& c) {
  auto r = std::make_unique<vm::ArcRecord>();
  const std::vector<double> h = c.numbers(5), xy = c.array();
  if (xy.size() % 2 != 0 || xy.size() > 2 * static_cast<std::size_t>(vm::kArcMaxVertices))
    throw std::runtime_error("an arc has (x, y) pairs, at most 500");
  r->id = static_cast<int>(h[0]), r->fnode = static_cast<int>(h[1]), r->tnode = static_cast<int>(h[2]);
  r->lpoly = static_cast<int>(h[3]), r->rpoly = static_cast<int>(h[4]), r->n = static_cast<int>(xy.size() / 2);
  std::copy(xy.begin(), xy.end(), r->xy);
  return r;
}
void show_lab(Call& c, const vm::LabRecord& r) {
  std::vector<double> v{static_cast<double>(r.id), static_cast<double>(r.poly)};
  v.insert(v.end(), r.d, r.d + 6);
  c.out_array(v);
}
vm::LabRecord lab_of(Call& c) {
  const std::vector<double> v = c.array();
  if (v.size() < 4 || v.size() > 8) throw std::runtime_error("a label is [ID POLY X Y] and up to four more numbers");
  vm::LabRecord r{};
  r.id = static_cast<int>(v[0]), r.poly = static_cast<int>(v[1]);
  std::copy(v.begin() + 2, v.end(), r.d);
  return r;
}
// (A block read from entry FIRST holds the entries FIRST to the count.)
void show_pal(Call& c, const vm::PalRecord& r, int first = 1) {
  c.out_array(std::vector<double>(r.box, r.box + 4));
  c.out_array(part_of(r.e, 3 * (r.n - first + 1), 3 * vm::kPalBlock));
}
std::unique_ptr<vm::PalRecord> pal_of(Call& c) {
  auto r = std::make_unique<vm::PalRecord>();
  const std::vector<double> b = c.numbers(4);
  const std::vector<std::int32_t> e = c.ints();
  if (e.size() % 3 != 0 || e.size() > 3 * static_cast<std::size_t>(vm::kPalBlock))
    throw std::runtime_error("a polygon has (arc, node, adjacent polygon) triples, at most 10000");
  std::copy(b.begin(), b.end(), r->box);
  r->n = static_cast<int>(e.size() / 3);
  std::copy(e.begin(), e.end(), r->e);
  return r;
}

// NAME UNIT: N, the next record and the status; NAME UNIT N: the record
// of that number and the status.
template <class Rec, class F, class S>
Routine next_record(F f, S show) {
  return [f, show](Call& c) {
    const int u = c.integer();
    auto r = std::make_unique<Rec>();
    int n = 0, st = 0;
    f(u, n, *r, st);
    c.out(n);
    show(c, *r);
    c.out(st);
  };
}
template <class Rec, class F, class S>
Routine numbered_record(F f, S show) {
  return [f, show](Call& c) {
    const int u = c.integer(), n = c.integer();
    auto r = std::make_unique<Rec>();
    int st = 0;
    f(u, n, *r, st);
    show(c, *r);
    c.out(st);
  };
}

void routines_from_natint(gkscript::Table& into) {
  // clang-format off
  into.insert({
      // node-arc tables
      {"NATINT", bound(gen::NATINT)},
      {"NATADD", bound(gen::NATADD)},
      {"NATVAL", bound(gen::NATVAL)},
      {"NDAGET", bound(gen::NDAGET)},
      {"NDAPUT", bound(gen::NDAPUT)},
      {"NXAGET", [](Call& c) {
         const int end = one_or_two(c, "END"), arc = c.integer();
         int v = 0;
         gen::NXAGET(end, arc, v);
         c.out(v);
       }},
      {"NXAPUT", [](Call& c) {
         const int end = one_or_two(c, "END"), arc = c.integer(), v = c.integer();
         gen::NXAPUT(end, arc, v);
       }},
      {"PTNGET", [](Call& c) {
         const int which = one_or_two(c, "WHICH"), node = c.integer();
         double v = 0;
         gen::PTNGET(which, node, v);
         c.out(v);
       }},
      {"PTNPUT", [](Call& c) {
         const int which = one_or_two(c, "WHICH"), node = c.integer();
         const double v = c.num();
         gen::PTNPUT(which, node, v);
       }},
      {"NATNXT", bound(gen::NATNXT)},
      {"NATDEL", bound(gen::NATDEL)},
      {"NATBLD", bound(gen::NATBLD)},
      {"NATBLS", bound(gen::NATBLS)},
      {"NATDLG", bound(gen::NATDLG)},
      {"build_node_arc_tables", bound(gen::build_node_arc_tables)},
      {"ndagetC", [](Call& c) { const int node = c.integer(); int v = 0; gen::ndagetC(node, &v); c.out(v); }},
      {"ptngetC", [](Call& c) {
         const int which = one_or_two(c, "WHICH"), node = c.integer();
         double v = 0;
         gen::ptngetC(which, node, &v);
         c.out(v);
       }},
      {"natdelC", bound(gen::natdelC)},
      // the spatial bin index
      {"BINCOV", bound(gen::BINCOV)},
      {"bincovC", bound(gen::bincovC)},
      {"bincov_init", bound(gen::bincov_init)},
      {"bincov_add", bound(gen::bincov_add)},
      {"BINWRT", bound(gen::BINWRT)},
      // bincov_write "FILE" CODE PRECISION: the index file of what was filed
      {"bincov_write", [](Call& c) {
         const std::string file = c.text();
         const int code = c.integer(), precision = c.integer();
         c.out(gen::bincov_write(file, code, precision));
       }},
      // the builders of one kind: "COVERAGE" [EXTENT]: STATUS
      {"BINLAB", bound(gen::BINLAB)},
      {"BINARC", bound(gen::BINARC)},
      {"BINPAL", bound(gen::BINPAL)},
      {"BINANN", bound(gen::BINANN)},
      {"BINREG", bound(gen::BINREG)},
      // topology building
      {"BUILD", bound(gen::BUILD)},
      {"buildC", bound(gen::buildC)},
      {"FC2COD", bound(gen::FC2COD)},
      // region propagation
      {"regrepC", bound(gen::regrepC)},
      {"REGREP", bound(gen::REGREP)},
      {"REGPLT", bound(gen::REGPLT)},
      // the region attribute tables of one subclass, and the completion of
      // a region arc record in a channel of 6-word records this script made
      {"CRERPT", bound(gen::CRERPT)},
      {"WRTRPT", bound(gen::WRTRPT)},
      {"CLSRPT", bound(gen::CLSRPT)},
      {"ADNODE", [](Call& c) {
         const int ch = c.integer(), rec = c.integer(), node = c.integer();
         if (tinscript::script_channel_words(ch) != 6)
           throw std::runtime_error("ADNODE completes a channel of 6-word records");
         if (rec < 1) throw std::runtime_error("ADNODE: a record number of 1 or more was expected");
         gen::ADNODE(ch, rec, node);
       }},
      // RXAWT [6 words]: the output routine of REGPLT's sort of a region's
      // arc records; it writes into the region's files, which only REGPLT
      // holds open, so a script's call is refused outside it.
      {"RXAWT", [](Call& c) {
         if (!gen::rxawt_region_in_hand())
           throw std::runtime_error("RXAWT takes the arc records of a region that REGPLT is writing");
         int w[6];
         for (int& v : w) v = c.integer();
         gen::RXAWT(6, w);
       }},
      {"REG_ALCRE", bound(gen::REG_ALCRE)},
      {"REG_ALNEW", bound(gen::REG_ALNEW)},
      {"REG_ALGET", bound(gen::REG_ALGET)},
      {"REG_ALIAS", bound(gen::REG_ALIAS)},
      {"REG_ALDEL", bound(gen::REG_ALDEL)},
      // SRTPAI CHANNEL N: a channel of 2-word records this script made
      {"SRTPAI", [](Call& c) {
         const int ch = c.integer(), n = c.integer();
         if (tinscript::script_channel_words(ch) != 2)
           throw std::runtime_error("SRTPAI sorts a channel of 2-word records");
         if (n < 0) throw std::runtime_error("SRTPAI: a count of 0 or more was expected");
         gen::SRTPAI(ch, n);
       }},
      {"REGCMP", bound(gen::REGCMP)},
      {"REGIDS", bound(gen::REGIDS)},
      // projection bindings: prjpntC [X Y]: [X Y] STATUS; prjboxC [BOX]: [BOX] STATUS
      {"prjuseC", bound(gen::prjuseC)},
      {"prjpntC", [](Call& c) {
         std::vector<double> p = c.numbers(2);
         const int st = gen::prjpntC(p.data());
         c.out_array(p);
         c.out(st);
       }},
      {"prjboxC", [](Call& c) {
         const std::vector<double> in = c.numbers(4);
         std::vector<double> out(4, 0.0);
         const int st = gen::prjboxC(in.data(), out.data());
         c.out_array(out);
         c.out(st);
       }},
      {"PRJDSC", bound(gen::PRJDSC)},
      // the TIN building driver and the surface value bindings
      {"BLDTIN", tinscript::on_current(bound(vok::BLDTIN))},
      {"TINTRI", tinscript::on_current(bound(vok::TINTRI, "..b"))},
      {"TINGEN", tinscript::on_current(bound(vok::TINGEN, ".b"))},
      {"TINRNG", tinscript::on_current(bound(vok::TINRNG))},
      {"TBIACT", bound(vok::TBIACT)},
      {"TBIEND", bound(vok::TBIEND)},
      {"ziniC", bound(vok::ziniC)},
      {"zresetC", bound(vok::zresetC)},
      {"zvalueC", bound(vok::zvalueC)},
      {"zintrC", [](Call& c) { const double x = c.num(), y = c.num(); float z = 0; vok::zintrC(x, y, &z); c.out(z); }},
      {"zvaldpC", [](Call& c) { const int code = c.integer(); double v = 0; vok::zvaldpC(code, &v); c.out(v); }},
      {"zprjunC", bound(vok::zprjunC)},
      {"zendC", bound(vok::zendC)},
      {"zqueryC", bound(vok::zqueryC)},
      // loading features into a TIN
      {"LODXYZ", tinscript::on_current(bound(vok::LODXYZ, "...b"))},
      {"LODLIN", tinscript::on_current(bound(vok::LODLIN))},
      {"LODPNT", tinscript::on_current(bound(vok::LODPNT))},
      {"LODBF", tinscript::on_current(bound(vok::LODBF))},
      {"BOXTIN", tinscript::on_current(bound(vok::BOXTIN))},
      // the item channels the loaders read z values and types through
      {"GETOPN", bound(vok::GETOPN)},
      {"GETVAL", bound(vok::GETVAL)},
      {"GETCLS", bound(vok::GETCLS)},
      // BRKBOX [XY] [Z] N [BOX] [ZRANGE]: [BOX] [ZRANGE]
      {"BRKBOX", [](Call& c) {
         const std::vector<double> xy = c.array();
         const std::vector<double> zv = c.array();
         const int n = c.integer();
         if (n < 0 || xy.size() < 2 * static_cast<std::size_t>(n) || zv.size() < static_cast<std::size_t>(n))
           throw std::runtime_error("BRKBOX: fewer coordinates or z values than N");
         const std::vector<float> z(zv.begin(), zv.end());
         double box[4];
         box_of(c, box);
         const std::vector<double> zr = c.numbers(2);
         float range[2] = {static_cast<float>(zr[0]), static_cast<float>(zr[1])};
         vok::BRKBOX(xy.data(), z.data(), n, box, range);
         c.out_array(std::vector<double>(box, box + 4));
         c.out_array(std::vector<float>(range, range + 2));
       }},
      {"PNTBOX", bound(vok::PNTBOX)},
      // TIN modification: MODTIN U1 U2 OPTION "BREAKS" HULLFLAG [HULL] COUNT
      {"MODTIN", tinscript::on_current([](Call& c) {
         const int u1 = c.integer(), u2 = c.integer(), option = c.integer();
         const std::string breaks = c.text();
         const int flag = c.integer();
         std::vector<double> hull = c.array();
         const int n = c.integer();
         if (n < 0 || hull.size() < 2 * static_cast<std::size_t>(n)) throw std::runtime_error("MODTIN: fewer coordinates than hull vertices");
         if (hull.empty()) hull.push_back(0);
         vok::MODTIN(u1, u2, option, breaks, flag, hull.data(), n);
       })},
      {"FLGTRI", tinscript::on_current(bound(vok::FLGTRI))},
      {"HULCUT", tinscript::on_current([](Call& c) {
         const int ws = c.integer();
         std::vector<double> hull = c.array();
         const int n = c.integer();
         if (n < 0 || hull.size() < 2 * static_cast<std::size_t>(n)) throw std::runtime_error("HULCUT: fewer coordinates than vertices");
         if (hull.empty()) hull.push_back(0);
         vok::HULCUT(ws, hull.data(), n);
       })},
      {"ZREPLC", tinscript::on_current(bound(vok::ZREPLC))},
      {"FLGMSK", tinscript::on_current(bound(vok::FLGMSK))},
      {"KEPNOD", tinscript::on_current(bound(vok::KEPNOD))},
      {"HULWRT", tinscript::on_current(bound(vok::HULWRT))},
      {"NODTRI", tinscript::on_current(bound(vok::NODTRI))},
      {"IDXNOD", bound(vok::IDXNOD)},
      {"IDXEND", bound(vok::IDXEND)},
      {"PIPINI", [](Call& c) {
         const std::vector<double> p = c.array();
         const int n = c.integer();
         if (n < 0 || p.size() < 2 * static_cast<std::size_t>(n)) throw std::runtime_error("PIPINI: fewer coordinates than vertices");
         int st = 0;
         vok::PIPINI(p.empty() ? nullptr : p.data(), n, st);
         c.out(st);
       }},
      {"PIPTST", bound(vok::PIPTST)},
      {"PIPBOX", bound(vok::PIPBOX)},
      {"PIPINB", bound(vok::PIPINB)},
      // polygon building from arcs
      {"ARCPAL", bound(gen::ARCPAL)},
      {"ARCPAL_sts", bound(gen::ARCPAL_sts)},
      {"ARCPAL_new", bound(gen::ARCPAL_new)},
      {"ARCPAL_kan", bound(gen::ARCPAL_kan)},
      // the PIT channels
      {"POLCRE", bound(gen::POLCRE)},
      {"POLOPN", bound(gen::POLOPN)},
      {"POLARC", bound(gen::POLARC)},
      {"POLXRF", bound(gen::POLXRF)},
      {"POLLAB", bound(gen::POLLAB)},
      {"POLNUM", bound(gen::POLNUM)},
      {"POLALI", bound(gen::POLALI)},
      {"POLGET", bound(gen::POLGET)},
      {"POLCLS", bound(gen::POLCLS)},
      {"POLSAV", bound(gen::POLSAV)},
      {"POLDEL", bound(gen::POLDEL)},
      {"PITCRE", bound(gen::PITCRE)},
      {"PITOPN", bound(gen::PITOPN)},
      {"PITCLS", bound(gen::PITCLS)},
      {"PITREW", bound(gen::PITREW)},
      {"PITDEL", bound(gen::PITDEL)},
      {"PITBGN", bound(gen::PITBGN)},
      {"PITNXT", bound(gen::PITNXT)},
      {"PITACC", bound(gen::PITACC)},
      {"PITSAV", bound(gen::PITSAV)},
      {"PITINI", bound(gen::PITINI)},
      // the sort's callbacks: PITGET SIZE: [RECORD] END; PITCMP [A] [B];
      // PITPUT SIZE [RECORD] (records of at most 7 words)
      {"PITGET", pit_get(gen::PITGET)},
      {"PITCMP", pit_compare(gen::PITCMP)},
      {"PITPUT", pit_put(gen::PITPUT)},
      {"POLSRG", pit_get(gen::POLSRG)},
      {"POLSRC", pit_compare(gen::POLSRC)},
      {"POLSRP", pit_put(gen::POLSRP)},
      // PITSRT OPTION IN OUT "COVERAGE" SIZE (the work array made here)
      {"PITSRT", [](Call& c) {
         const int option = c.integer(), in = c.integer(), out = c.integer();
         const std::string cov = c.text();
         const int size = c.integer();
         std::vector<int> work = work_of(size);
         gen::PITSRT(option, in, out, cov, work.data(), size);
       }},
      // polygon and label records
      {"RECINI", bound(gen::RECINI)},
      // RECKEY POLYGON [KEYA KEYB VALUE ...] COUNT: KEYA KEYB (each entry
      // three numbers, stored as two words and an 8-byte real)
      {"RECKEY", [](Call& c) {
         const int poly = c.integer();
         const std::vector<double> e = c.array();
         const int n = c.integer();
         if (n < 0 || e.size() < 3 * static_cast<std::size_t>(n)) throw std::runtime_error("RECKEY: an entry is KEYA KEYB VALUE");
         std::vector<int> words(4 * static_cast<std::size_t>(std::max(n, 1)), 0);
         for (int i = 0; i < n; ++i) {
           const std::size_t k = static_cast<std::size_t>(i);
           words[4 * k] = static_cast<int>(e[3 * k]);
           words[4 * k + 1] = static_cast<int>(e[3 * k + 1]);
           std::memcpy(&words[4 * k + 2], &e[3 * k + 2], sizeof(double));
         }
         int a = 0, b = 0;
         gen::RECKEY(poly, words.data(), n, a, b);
         c.out(a);
         c.out(b);
       }},
  });
  // clang-format on
}

void routines_from_reclab(gkscript::Table& into) {
  // clang-format off
  into.insert({
      // RECLAB POLYGON CX CY [LABELS] COUNT KEYA KEYB [BOX]: USERID SOURCE [BOX]
      {"RECLAB", [](Call& c) {
         const int poly = c.integer();
         const double cx = c.num(), cy = c.num();
         const std::vector<std::int32_t> labels = c.ints();
         const int n = c.integer(), a = c.integer(), b = c.integer();
         if (n < 0 || labels.size() < static_cast<std::size_t>(n)) throw std::runtime_error("RECLAB: fewer labels than COUNT");
         double box[4];
         box_of(c, box);
         std::vector<int> l(labels.begin(), labels.end());
         if (l.empty()) l.push_back(0);
         int uid = 0, src = 0;
         gen::RECLAB(poly, cx, cy, l.data(), n, a, b, uid, src, box);
         c.out(uid);
         c.out(src);
         c.out_array(std::vector<double>(box, box + 4));
       }},
      {"RECLABX", bound(gen::RECLABX, "....b")},
      {"RECPAL", bound(gen::RECPAL)},
      {"RECREP", bound(gen::RECREP)},
      {"RECUID", bound(gen::RECUID)},
      {"RECEND", bound(gen::RECEND)},
      {"PATCRE", bound(gen::PATCRE)},
      {"WRTPAT", bound(gen::WRTPAT)},
      {"PATCLS", bound(gen::PATCLS)},
      // area and perimeter: MEASUR NPNTS [XY]: AREA PERIMETER SX SY [BOX]
      {"MEASUR", [](Call& c) {
         const int n = c.integer();
         if (n < 1) throw std::runtime_error("MEASUR: at least one point was expected");
         const std::vector<double> p = points(c, n, "MEASUR");
         double area = 0, perimeter = 0, sx = 0, sy = 0, box[4] = {};
         gen::MEASUR(n, p.data(), area, perimeter, sx, sy, box);
         c.out(area);
         c.out(perimeter);
         c.out(sx);
         c.out(sy);
         c.out_array(std::vector<double>(box, box + 4));
       }},
      // the workspace listing
      {"DIRFEA", bound(vok::DIRFEA)},
      {"DRFEA2", bound(vok::DRFEA2)},
      // WRKSTK "WORKSPACE" MAXIMUM POSITION: POSITION "NAME"... COUNT STATUS
      // (names of up to 128 characters)
      {"WRKSTK", [](Call& c) {
         constexpr int kWidth = 128;
         const std::string ws = c.text();
         const int max = c.integer();
         int pos = c.integer();
         if (max < 1 || max > 100000) throw std::runtime_error("WRKSTK: a MAXIMUM of 1 to 100000 was expected");
         std::string names(static_cast<std::size_t>(max) * kWidth, ' ');
         int count = 0, st = 0;
         vok::WRKSTK(ws, max, pos, names.data(), kWidth, count, st);
         c.out(pos);
         for (int i = 0; i < std::clamp(count, 0, max); ++i)
           c.out_text(std::string(vm::CFStr(names.data() + static_cast<std::size_t>(i) * kWidth, kWidth).trimmed()));
         c.out(count);
         c.out(st);
       }},
      // the polygon report (the work arrays made here, SIZE words)
      {"COVPAL", [](Call& c) {
         const std::string cov = c.text();
         const int size = c.integer();
         std::vector<int> work = work_of(size);
         gen::COVPAL(cov, work.data(), size);
       }},
      {"covpalC", [](Call& c) {
         const std::string cov = c.text();
         const int size = c.integer();
         std::vector<int> work = work_of(size);
         c.out(gen::covpalC(cov.c_str(), work.data(), size));
       }},
      {"POLREP", [](Call& c) {
         const std::string a = c.text(), b = c.text(), out = c.text();
         const int mode = c.integer(), kxref = c.integer(), sort = c.integer(), id = c.integer(), label = c.integer();
         const int size = c.integer();
         std::vector<int> work = work_of(size);
         gen::POLREP(a, b, out, mode, kxref, sort, id, label, work.data(), size);
       }},
      {"POLSCN", [](Call& c) {
         const std::string a = c.text(), b = c.text(), out = c.text();
         const int mode = c.integer(), kxref = c.integer(), id = c.integer(), label = c.integer(), pit = c.integer();
         const int size = c.integer();
         std::vector<int> work = work_of(size);
         gen::POLSCN(a, b, out, mode, kxref, id, label, pit, work.data(), size);
       }},
      // grid resampling; a layer is a cell layer's number (CellLayerOpen
      // "GRID": LAYER, CellLayerClose LAYER are the script's aids)
      {"CellLayerOpen", [](Call& c) { c.out(vm::CellLayerOpen(c.text(), false)); }},
      {"CellLayerClose", [](Call& c) { c.out(vm::CellLayerClose(c.integer()) ? 1 : 0); }},
      {"InterpAlloc", bound(vok::InterpAlloc)},
      {"InterpSet", [](Call& c) {
         const int layer = c.integer(), type = c.integer(), method = c.integer(), window = c.integer();
         const double cx = c.num(), cy = c.num();
         double box[4];
         box_of(c, box);
         const int r = vok::InterpSet(layer, type, method, window, cx, cy, box);
         if (r == 0) interp_layers() = 1;
         c.out(r);
       }},
      // InterpSetAll [LAYERS] COUNT METHOD CELLSIZE
      {"InterpSetAll", [](Call& c) {
         const std::vector<std::int32_t> l = c.ints();
         const int n = c.integer(), method = c.integer();
         const double cell = c.num();
         if (n < 1 || l.size() < static_cast<std::size_t>(n)) throw std::runtime_error("InterpSetAll: fewer layers than COUNT");
         const std::vector<int> layers(l.begin(), l.end());
         const int r = vok::InterpSetAll(layers.data(), n, method, cell);
         interp_layers() = r == 0 ? n : 0;
         c.out(r);
       }},
      // InterpPoint X Y: [WORDS] [REALS] (one value a prepared layer)
      {"InterpPoint", [](Call& c) {
         need_layers();
         const double x = c.num(), y = c.num();
         std::vector<vok::CellValue> out(static_cast<std::size_t>(interp_layers()));
         vok::InterpPoint(x, y, out.data());
         show_cells(c, out);
       }},
      // InterpBlock NCOLS NROWS CELL X0 Y0 0: [WORDS] [REALS] row by row
      {"InterpBlock", [](Call& c) {
         need_layers();
         const int nc = c.integer(), nr = c.integer();
         const double cell = c.num(), x0 = c.num(), y0 = c.num();
         no_mask(c);
         std::vector<vok::CellValue> cells = block_of(nc, nr);
         const std::vector<vok::CellValue*> rows = row_pointers(cells, nc, nr);
         vok::InterpBlock(nc, nr, cell, x0, y0, nullptr, rows.data());
         show_cells(c, cells);
       }},
      {"InterpBlockBox", [](Call& c) {
         need_layers();
         const int nc = c.integer(), nr = c.integer();
         const double cell = c.num(), x0 = c.num(), y0 = c.num();
         double box[4];
         box_of(c, box);
         no_mask(c);
         std::vector<vok::CellValue> cells = block_of(nc, nr);
         const std::vector<vok::CellValue*> rows = row_pointers(cells, nc, nr);
         vok::InterpBlockBox(nc, nr, cell, x0, y0, box, nullptr, rows.data());
         show_cells(c, cells);
       }},
      {"InterpNearest", per_cell(vok::InterpNearest)},
      {"InterpBilinear", per_cell(vok::InterpBilinear)},
      {"InterpCubic", per_cell(vok::InterpCubic)},
      // the coverage files of the feature library: opening, creating,
      // closing, record counts, boxes and coverages
      {"ARCOPN", bound(vm::ARCOPN)},
      {"LABOPN", bound(vm::LABOPN)},
      {"PALOPN", bound(vm::PALOPN)},
      {"ANNOPN", bound(vm::ANNOPN)},
      {"RXPOPN", bound(vm::RXPOPN)},
      {"LABCRE", bound(vm::LABCRE)},
      {"CNTCRE", bound(vm::CNTCRE)},
      {"PALCRE", bound(vm::PALCRE)},
      {"PALCRE3", bound(vm::PALCRE3)},
      {"ARCCLS", bound(vm::ARCCLS)},
      {"LABCLS", bound(vm::LABCLS)},
      {"PALCLS", bound(vm::PALCLS)},
      {"CNTCLS", bound(vm::CNTCLS)},
      {"ANNCLS", bound(vm::ANNCLS)},
      {"RXPCLS", bound(vm::RXPCLS)},
      {"ARCREC", bound(vm::ARCREC)},
      {"LABREC", bound(vm::LABREC)},
      {"PALREC", bound(vm::PALREC)},
      {"ANNREC", bound(vm::ANNREC)},
      {"PALWTX", bound(gen::PALWTX)},
      // records: NAME UNIT gives N, the record and the status; NAME UNIT N
      // (by number) the record and the status; the writers take the record
      {"ARCRD", next_record<vm::ArcRecord>(vm::ARCRD, show_arc)},
      {"ARCRDR", numbered_record<vm::ArcRecord>(vm::ARCRDR, show_arc)},
      {"ARCWT", [](Call& c) {
         const int u = c.integer();
         const auto r = arc_of(c);
         int n = 0;
         vm::ARCWT(u, n, *r);
         c.out(n);
       }},
      {"LABRD", next_record<vm::LabRecord>(vm::LABRD, show_lab)},
      {"LABRDR", numbered_record<vm::LabRecord>(vm::LABRDR, show_lab)},
      // ANNRDR UNIT N: [ID LEVEL SYMBOL NPTS NCHAR HEIGHT] "TEXT" [X Y ...]
      // STATUS
      {"ANNRDR", numbered_record<vm::AnnoRecord>(vm::ANNRDR,
                                                 [](Call& c, const vm::AnnoRecord& r) {
                                                   c.out_array(std::vector<double>{
                                                       static_cast<double>(r.id), static_cast<double>(r.level),
                                                       static_cast<double>(r.symbol), static_cast<double>(r.npts),
                                                       static_cast<double>(r.nchar), r.height});
                                                   const std::size_t nc = std::min<std::size_t>(
                                                       static_cast<std::size_t>(std::max(r.nchar, 0)), sizeof r.text);
                                                   c.out_text(std::string(r.text, nc));
                                                   const std::size_t np = std::min<std::size_t>(
                                                       static_cast<std::size_t>(std::max(r.npts, 0)),
                                                       vm::kAnnoMaxPoints);
                                                   c.out_array(std::vector<double>(r.pts, r.pts + 2 * np));
                                                 })},
      {"LABWT", [](Call& c) {
         const int u = c.integer();
         const vm::LabRecord r = lab_of(c);
         int n = 0;
         vm::LABWT(u, n, r);
         c.out(n);
       }},
      {"PALRD", next_record<vm::PalRecord>(vm::PALRD, [](Call& c, const vm::PalRecord& r) { show_pal(c, r); })},
      {"PALRDR", numbered_record<vm::PalRecord>(vm::PALRDR, [](Call& c, const vm::PalRecord& r) { show_pal(c, r); })},
      {"PALRDM", [](Call& c) {
         const int u = c.integer(), first = c.integer();
         auto r = std::make_unique<vm::PalRecord>();
         int st = 0;
         vm::PALRDM(u, first, *r, st);
         show_pal(c, *r, first);
         c.out(st);
       }},
      {"PALWT", [](Call& c) {
         const int u = c.integer();
         const auto r = pal_of(c);
         int n = 0;
         vm::PALWT(u, n, *r);
         c.out(n);
       }},
  });
  // clang-format on
}

void routines_from_palwtm(gkscript::Table& into) {
  // clang-format off
  into.insert({
      // PALWTM UNIT [BOX] [TRIPLES] TOTAL: the further block and the
      // record's count up to its end
      {"PALWTM", [](Call& c) {
         const int u = c.integer();
         const auto r = pal_of(c);
         r->n = c.integer();
         int st = 0;
         vm::PALWTM(u, *r, st);
         c.out(st);
       }},
      {"CNTWT", [](Call& c) {
         const int u = c.integer();
         auto r = std::make_unique<vm::CntRecord>();
         const std::vector<double> xy = c.numbers(2);
         const std::vector<std::int32_t> l = c.ints();
         if (l.size() > static_cast<std::size_t>(vm::kCntMaxLabels)) throw std::runtime_error("a centroid has at most 100 labels");
         r->x = xy[0], r->y = xy[1], r->n = static_cast<int>(l.size());
         std::copy(l.begin(), l.end(), r->labels);
         int n = 0;
         vm::CNTWT(u, n, *r);
         c.out(n);
       }},
      {"ANNRD", [](Call& c) {
         const int u = c.integer();
         auto r = std::make_unique<vm::AnnoRecord>();
         int n = 0, st = 0;
         vm::ANNRD(u, n, *r, st);
         c.out(n);
         c.out_array(std::vector<int>{r->id, r->level, r->symbol, r->npts});
         c.out_text(std::string(r->text, static_cast<std::size_t>(std::clamp(r->nchar, 0, vm::kAnnoMaxChars))));
         c.out_array(part_of(r->pts, 2 * r->npts, 2 * vm::kAnnoMaxPoints));
         c.out(st);
       }},
      {"BNDGET", bound(vm::BNDGET)},
      {"BOXGET", bound(vm::BOXGET)},
      {"BOXSET", bound(vm::BOXSET)},
      {"BOXCOV", bound(vm::BOXCOV)},
      {"BOXEMP", bound(vm::BOXEMP)},
      // BOXFD2 [XY] N: [BOX]
      {"BOXFD2", [](Call& c) {
         const std::vector<double> xy = c.array();
         const int n = c.integer();
         if (n < 0 || xy.size() < 2 * static_cast<std::size_t>(n)) throw std::runtime_error("BOXFD2: fewer coordinates than N");
         double box[4] = {0, 0, 0, 0};
         vm::BOXFD2(xy.empty() ? nullptr : xy.data(), n, box);
         c.out_array(std::vector<double>(box, box + 4));
       }},
      {"BOXMAX", bound(vm::BOXMAX, "b")},
      {"BOXCMP", bound(vm::BOXCMP)},
      {"CTYPE", bound(vm::CTYPE)},
      {"CEXIST", bound(vm::CEXIST)},
      {"CCREAT", bound(static_cast<void (*)(vm::CFStr, const int&, int&)>(vm::CCREAT))},
      {"CDELET", bound(vm::CDELET)},
      {"COPEN", bound(vm::COPEN)},
      {"CENTRY", bound(vm::CENTRY)},
      {"CCLOSE", bound(vm::CCLOSE)},
      {"REGEXI", bound(vm::REGEXI)},
      // attribute tables: MEROPN "TABLE" "DIR" "USER" MODE: CHANNEL NREC
      // RECLEN; records as [bytes] (0 to 255) or a "text", checked against
      // the record length (a text shorter than it is padded with blanks)
      {"MEROPN", bound(vm::MEROPN)},
      {"MERCLS", bound(vm::MERCLS)},
      // the rest of the feature library that selection and library scans
      // use: coverage classes, item indexes, expressions and key selection
      {"cfcexiC", bound(vm::cfcexiC)},
      {"cfcnrecC", bound(vm::cfcnrecC)},
      {"MTCRE", bound(vm::MTCRE)},
      {"MTOPEN", bound(vm::MTOPEN)},
      {"MTSEEK", bound(vm::MTSEEK)},
      {"MTNEXT", bound(vm::MTNEXT)},
      {"MTMAP", bound(vm::MTMAP)},
      {"MTADD", bound(vm::MTADD)},
      {"MTDEL", bound(vm::MTDEL)},
      {"MTCLS", bound(static_cast<void (*)(const int&, int&)>(vm::MTCLS))},
      {"MERXNM", bound(vm::MERXNM)},
      {"MERXEX", bound(vm::MERXEX)},
      {"MERRES", bound(static_cast<void (*)(const int&, vm::CFStr, const int&, const int&, const int&, int&, int&)>(
                     vm::MERRES))},
      {"MERKEY", bound(vm::MERKEY)},
      {"MERPIE", bound(vm::MERPIE)},
      {"MERPIV", bound(vm::MERPIV)},
      {"SELSTA", bound(static_cast<void (*)(const int&, const int&)>(vm::SELSTA))},
      {"DCROSS", bound(vm::DCROSS)},
      // geometry on point lists: BOXFND [X] [Y]: [BOX]; REDUCE and REDBND
      // [X Y ...] TOL: N [X Y ...] [KEPT]; APORTN [X Y ...] P1 P2: N [X Y ...]
      {"BOXFND", [](Call& c) {
         const std::vector<double> x = c.array(), y = c.array();
         if (x.size() != y.size()) throw std::runtime_error("BOXFND: two arrays of one length were expected");
         double box[4] = {};
         vm::BOXFND(x.data(), y.data(), static_cast<int>(x.size()), box);
         c.out_array(std::vector<double>(box, box + 4));
       }},
      {"REDUCE", weeding(vm::REDUCE)},
      {"REDBND", weeding(vm::REDBND)},
      {"APORTN", [](Call& c) {
         const std::vector<double> xy = c.array();
         const double p1 = c.num(), p2 = c.num();
         const int n = static_cast<int>(xy.size() / 2);
         std::vector<double> out(2 * static_cast<std::size_t>(n + 2));
         int nout = 0;
         vm::APORTN(xy.data(), n, p1, p2, out.data(), nout);
         out.resize(2 * static_cast<std::size_t>(std::clamp(nout, 0, n + 2)));
         c.out(nout);
         c.out_array(out);
       }},
      // MERGET CHANNEL N: [RECORD] STATUS
      {"MERGET", [](Call& c) {
         const int ch = c.integer(), n = c.integer();
         std::vector<char> rec(static_cast<std::size_t>(std::max(table_reclen(ch), 1)), ' ');
         int st = 0;
         vm::MERGET(ch, n, rec.data(), st);
         rec.resize(static_cast<std::size_t>(table_reclen(ch)));
         show_bytes(c, rec);
         c.out(st);
       }},
      // MERPUT CHANNEL N RECORD: STATUS
      {"MERPUT", [](Call& c) {
         const int ch = c.integer(), n = c.integer();
         const std::vector<char> rec = record_bytes(record_arg(c), table_reclen(ch));
         int st = 0;
         vm::MERPUT(ch, n, rec.data(), st);
         c.out(st);
       }},
      // MERDEC RECORD RECLEN START WIDTH TYPE DEC: VALUE "TEXT" STATUS
      {"MERDEC", [](Call& c) {
         const RecordArg rec_arg = record_arg(c);
         const int reclen = c.integer(), start = c.integer(), width = c.integer(), type = c.integer(),
                   dec = c.integer();
         const std::vector<char> rec = record_bytes(rec_arg, reclen);
         double v = 0;
         std::string text(320, ' ');
         int st = 0;
         vm::MERDEC(rec.data(), reclen, start, width, type, dec, v, vm::FStr(text.data(), 320), st);
         c.out(v);
         c.out_text(std::string(vm::CFStr(text).trimmed()));
         c.out(st);
       }},
      // MERENC START WIDTH TYPE DEC VALUE "TEXT" RECLEN RECORD: [RECORD] STATUS
      {"MERENC", [](Call& c) {
         const int start = c.integer(), width = c.integer(), type = c.integer(), dec = c.integer();
         const double v = c.num();
         const std::string text = c.text();
         const int reclen = c.integer();
         std::vector<char> rec = record_bytes(record_arg(c), reclen);
         int st = 0;
         vm::MERENC(start, width, type, dec, v, text, reclen, rec.data(), st);
         show_bytes(c, rec);
         c.out(st);
       }},
  });
  // clang-format on
}

const gkscript::Table& routines() {
  static const gkscript::Table table = [] {
    gkscript::Table all;
    routines_from_natint(all);
    routines_from_reclab(all);
    routines_from_palwtm(all);
    return all;
  }();
  return table;
}

}  // namespace

const gkscript::Table& topology_routines() { return routines(); }

}  // namespace vokdev::tin_script
