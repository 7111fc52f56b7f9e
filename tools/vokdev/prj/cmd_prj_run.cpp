// "vokdev prj run [--input FILE] SCRIPT": the projection pair, points, arcs
// and boxes, the driver, the datum shifts, the zone table and coverage arcs
// by their names. The command reader (definitions typed in, parameter
// prompts) reads the lines of FILE, or the standard input.
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <fstream>
#include <iostream>
#include <memory>
#include <span>
#include <string>
#include <vector>

#include "driver/driver.hpp"
#include "driver/prjcov.hpp"
#include "prj_script.hpp"
#include "gctp/spdata.hpp"
#include "projectsys/prjcall.hpp"
#include "projectsys/prjcmn.hpp"
#include "selsys/bins.hpp"
#include "vmbase/calltable.hpp"
#include "vmbase/zepentry.hpp"
#include "vmfeat/coverage.hpp"

namespace vokdev::prj_script {
namespace {

using gkscript::Call;
using gkscript::Table;

// The command input and the prompt of the script's run.
struct Session {
  // Points to standard input or to input_file below, so read_line need not know which. The file is
  // a member because it must stay open as long as this pointer is in use.
  std::istream* input = &std::cin;
  std::ifstream input_file;
  // The latest prompt set by the library, without trailing blanks; prompt_text and get_prompt hand
  // it back.
  std::string prompt;
};
// One session for the process. The functions put into the library's slots are plain functions with
// no argument for a context, so they reach their state through here.
Session& session() {
  static Session s;
  return s;
}

// Like a reader of typed lines: status 0 with a line, status 1 with a blank field once the input
// is used up.
void read_line(vm::FStr line, int& status) {
  std::string text;
  if (!std::getline(*session().input, text)) {
    line.blank();
    status = 1;
    return;
  }
  // A file with CR LF line ends would otherwise leave a carriage return as the last character of
  // each line. The test for an empty line comes first because back() needs at least one character.
  if (!text.empty() && text.back() == '\r') text.pop_back();
  line.assign(text);
  status = 0;
}
// Keeps a copy, as the prompt is asked for later, in separate calls.
void set_prompt(vm::CFStr text) { session().prompt = std::string(text.trimmed()); }
// Only number 5003 yields the stored prompt. Any other number gets a blank field, so the caller
// never reads leftover text.
void prompt_text(const int& number, vm::FStr text) {
  if (number == 5003) text.assign(session().prompt);
  else text.blank();
}
void get_prompt(vm::FStr text) { text.assign(session().prompt); }

// Fills the slots for reading a line, setting the prompt and asking for it back. They belong
// together: set_prompt stores what prompt_text and get_prompt return. run() calls this before the
// script starts.
void install_command_input() {
  vm::BASE_Call().set<vm::RdlineFn>(vm::kRdlineSlot, read_line);
  vm::BASE_Call().set<vm::RdlineFn>(vm::kRdline2Slot, read_line);
  vm::BASE_Call().set<vm::ZepprmFn>(vm::kZepprmSlot, set_prompt);
  vm::BASE_Call().set<vm::ZepchsFn>(vm::kZepchsSlot, prompt_text);
  vm::BASE_Call().set<vm::ZepgprFn>(vm::kZepgprSlot, get_prompt);
}

// A count of at least 0 whose points the array holds.
int take_count(Call& c, std::size_t have, std::size_t per_item, const char* what) {
  const int n = c.integer();
  // Tested before the comparison below, where a negative count cast to std::size_t would become a
  // huge number.
  if (n < 0) throw std::runtime_error(std::string(what) + " must not be negative");
  // With two values a point, N of 3 needs six values; an array of five is refused and one of eight
  // is accepted.
  if (have < per_item * static_cast<std::size_t>(n))
    throw std::runtime_error(std::string("the array holds fewer values than ") + what + " needs");
  return n;
}

// Prints the number of pieces and then start and count of each in one flat array: pieces (1, 4)
// and (5, 3) give 2 and [1 4 5 3]. The loop also stops at kMaxPieces, so a larger npieces cannot
// lead it past the table, though the number itself is printed as it came.
void show_pieces(Call& c, int npieces, const prj::Pieces& pieces) {
  std::vector<int> flat;
  for (int k = 0; k < npieces && k < prj::kMaxPieces; ++k) {
    flat.push_back(pieces[static_cast<std::size_t>(k)][0]);
    flat.push_back(pieces[static_cast<std::size_t>(k)][1]);
  }
  c.out(npieces);
  c.out_array(flat);
}

// A grid set's forward shift (mode, point) and its inverse (point).
template <auto F>
gkscript::Routine grid_shift() {
  // F is a template argument, so the lambda captures nothing and the same body serves DTU to DTU4.
  // The point is shifted in place, and the result is printed from the same array.
  return [](Call& c) {
    const int mode = c.integer();
    std::array<double, 2> p = fixed<2>(c);
    int st = 0;
    F(mode, p, st);
    c.out_array(p);
    c.out(st);
  };
}
template <auto F>
gkscript::Routine grid_inverse() {
  // As grid_shift, but the inverse routines take no mode, so the script line begins with the
  // point.
  return [](Call& c) {
    std::array<double, 2> p = fixed<2>(c);
    int st = 0;
    F(p, st);
    c.out_array(p);
    c.out(st);
  };
}

// ADDPRI and ADDPRF: SW [IN] SYS ZONE UNITS SPHEROID [PARM]: SW [OUT] STATUS
template <auto F>
gkscript::Routine further_entry() {
  return [](Call& c) {
    // Not const: the routine gets the switch itself, and the first value printed is what the call
    // left in it. A script can pass that value on to its next line.
    int sw = c.integer();
    const std::array<double, 2> in = fixed<2>(c);
    const int sys = c.integer(), zone = c.integer(), units = c.integer(), sph = c.integer();
    std::array<double, 15> parm = fixed<15>(c);
    std::array<double, 2> out{};
    int st = 0;
    F(sw, in, sys, zone, units, sph, parm, out, st);
    c.out(sw);
    c.out_array(out);
    c.out(st);
  };
}

// A grid area as nine values: offset west south east north columns rows dx
// dy; one that describes no grid (as the definition file's reader would
// refuse it) is an argument error.
constexpr std::size_t kAreaValues = 9;
// The order of the nine values is also the order in which the DTUDEF entry prints them, so its
// output can serve as input to DTUDAT. A change here must be made there as well.
prj::GridArea area_of(std::span<const double> v) {
  prj::GridArea a;
  // Casting a double outside the range of int is undefined, so the value is limited first: 5e10
  // becomes 2000000000, which an int can hold. columns and rows are treated alike.
  a.offset = static_cast<int>(std::clamp(v[0], -2.0e9, 2.0e9));
  a.west = v[1];
  a.south = v[2];
  a.east = v[3];
  a.north = v[4];
  a.columns = static_cast<int>(std::clamp(v[5], -2.0e9, 2.0e9));
  a.rows = static_cast<int>(std::clamp(v[6], -2.0e9, 2.0e9));
  a.dx = v[7];
  a.dy = v[8];
  // The conditions are written as what must hold and then negated, so a NaN in a bound or step
  // fails its comparison and is refused. The isfinite tests catch what the comparisons let
  // through: an infinite east is greater than west, but the difference is not finite.
  if (!(a.offset >= 1 && a.columns >= 2 && a.rows >= 2 && a.east > a.west && a.north > a.south && a.dx > 0 &&
        a.dy > 0 && std::isfinite(a.east - a.west) && std::isfinite(a.north - a.south) && std::isfinite(a.dx) &&
        std::isfinite(a.dy)))
    throw std::runtime_error("the area describes no grid");
  return a;
}

}  // namespace

// Adds the first part of the table: the pair, points and boxes, the driver and the grid shifts. An
// entry reads its inputs in script order, calls one routine and prints every output, even after a
// bad status, so a script sees what the routine left behind. Arrays printed back after being
// passed in show changes made in place.
void routines_from_prjoff(Table& into) {
  // clang-format off
  into.insert({
      // ---- the projection pair
      {"PRJOFF", [](Call& c) { prj::PRJOFF(c.integer()); }},
      {"PRJSET", [](Call& c) {
         const std::string name = c.text();
         // The name is taken in the statement before, which leaves a single read in this call and
         // so keeps the script's order certain.
         prj::PRJSET(vm::CFStr(name), c.integer());
       }},
      {"PRJNAM", [](Call& c) {
         // PRJNAM writes into this buffer, so it must be made at full width before the call;
         // trimmed() then removes the unused blanks.
         std::string name = field(prj::kNamfilLen);
         prj::PRJNAM(vm::FStr(name, prj::kNamfilLen), c.integer());
         c.out_text(trimmed(name));
       }},
      {"VALPRJ", [](Call& c) {
         // Two locals and not two reads inside the call, because the order in which arguments are
         // evaluated is not fixed.
         const int idir = c.integer(), kinfo = c.integer();
         c.out(prj::VALPRJ(idir, kinfo));
       }},
      {"PRJDIR", [](Call& c) { prj::PRJDIR(c.integer()); }},
      {"PRJSDY", [](Call& c) {
         const int end = c.integer(), value = c.integer();
         prj::PRJSDY(end, value);
       }},
      {"PRJGDY", [](Call& c) {
         int v = 0;
         prj::PRJGDY(c.integer(), v);
         c.out(v);
       }},
      {"PRJPSW", [](Call& c) { prj::PRJPSW(c.integer()); }},
      {"PRJGSW", [](Call& c) {
         int v = 0;
         prj::PRJGSW(v);
         c.out(v);
       }},
      {"PRJPCM", [](Call& c) { prj::PRJPCM(c.num()); }},
      {"PRJGCM", [](Call& c) {
         double v = 0;
         prj::PRJGCM(v);
         c.out(v);
       }},
      {"PRJHZQ", [](Call& c) {
         int v = 0;
         prj::PRJHZQ(v);
         c.out(v);
       }},
      {"PRJHZR", [](Call&) { prj::PRJHZR(); }},
      // PRJSCM SIDE MODE ITYPE "NAME": STATUS
      {"PRJSCM", [](Call& c) {
         const int side = c.integer(), mode = c.integer(), itype = c.integer();
         const std::string name = c.text();
         int st = 0;
         prj::PRJSCM(side, mode, itype, vm::CFStr(name), st);
         c.out(st);
       }},
      // ---- points, arcs and boxes
      {"PRJAFF", [](Call& c) {
         const int mode = c.integer();
         const std::array<double, 2> in = fixed<2>(c);
         std::array<double, 2> out{};
         prj::PRJAFF(mode, in, out);
         c.out_array(out);
       }},
      {"PRJPNT", [](Call& c) {
         std::array<double, 2> p = fixed<2>(c);
         int st = 0;
         prj::PRJPNT(p, st);
         c.out_array(p);
         c.out(st);
       }},
      // PRJARC [X Y ...] N: [X Y ...] NPIECES [START COUNT ...] STATUS
      {"PRJARC", [](Call& c) {
         std::vector<double> xy = c.array();
         const int n = take_count(c, xy.size(), 2, "N points");
         // Values beyond N points are dropped, so the routine and the printed array cover exactly
         // N: eight values with N of 3 leave six.
         xy.resize(2 * static_cast<std::size_t>(n));
         int npieces = 0, st = 0;
         prj::Pieces pieces{};
         prj::PRJARC(xy, n, npieces, pieces, st);
         c.out_array(xy);
         show_pieces(c, npieces, pieces);
         c.out(st);
       }},
      {"PRJBOX", [](Call& c) {
         std::array<double, 4> box = fixed<4>(c);
         // Starts at 1, as in "vokdev prj box", so that value is printed if PRJBOX sets no ratio.
         double ratio = 1.0;
         int st = 0;
         prj::PRJBOX(box, ratio, st);
         c.out_array(box);
         c.out(ratio);
         c.out(st);
       }},
      {"PRJSCF", [](Call& c) {
         std::array<double, 4> box = fixed<4>(c);
         float scale = 0;
         prj::PRJSCF(box, scale);
         c.out_array(box);
         c.out(scale);
       }},
      // TRNPRJ [COORDINATES] N KIND IDIR: [COORDINATES] NPIECES [PIECES] STATUS
      {"TRNPRJ", [](Call& c) {
         std::vector<double> xy = c.array();
         const int n = c.integer(), kind = c.integer(), idir = c.integer();
         // Kind 1 is a list of N points, kind 2 needs one pair and other kinds four values. Kind 1
         // with N of 5 needs ten values, while kind 2 needs two whatever N is. std::max keeps a
         // negative N from turning into a huge size before the next line refuses it.
         const std::size_t need = kind == 1 ? 2 * static_cast<std::size_t>(std::max(n, 0)) : kind == 2 ? 2 : 4;
         if (n < 0 || xy.size() < need) throw std::runtime_error("the array holds fewer values than N and KIND need");
         int npieces = 0, st = 0;
         prj::Pieces pieces{};
         prj::TRNPRJ(xy, n, kind, idir, npieces, pieces, st);
         c.out_array(xy);
         show_pieces(c, npieces, pieces);
         c.out(st);
       }},
      // BINSL2 "COVER" "CLASS" KIND [BOX] BITMAP: BITMAP SELECTED FEATURES
      {"BINSL2", [](Call& c) {
         const std::string cover = c.text(), cls = c.text();
         const int kind = c.integer();
         const std::array<double, 4> box = fixed<4>(c);
         // The bitmap goes in as well as out: the script gives a value, and what BINSL2 leaves in
         // it is printed. The two counts start at 0.
         int bitmap = c.integer(), selected = 0, features = 0;
         prj::BINSL2(cover, cls, kind, box, bitmap, selected, features);
         c.out(bitmap);
         c.out(selected);
         c.out(features);
       }},
      {"AFFAPP", [](Call& c) {
         const std::array<double, 6> m = fixed<6>(c);
         const double x = c.num(), y = c.num();
         double xo = 0, yo = 0;
         prj::AFFAPP(m, x, y, xo, yo);
         c.out(xo);
         c.out(yo);
       }},
      {"AFFINV", [](Call& c) {
         const std::array<double, 6> m = fixed<6>(c);
         std::array<double, 6> out{};
         int st = 0;
         prj::AFFINV(m, out, st);
         c.out_array(out);
         c.out(st);
       }},
      {"AFFSOL", [](Call& c) {
         const std::array<double, 6> m = fixed<6>(c);
         const double xp = c.num(), yp = c.num();
         double x = 0, y = 0;
         int st = 0;
         prj::AFFSOL(m, xp, yp, x, y, st);
         c.out(x);
         c.out(y);
         c.out(st);
       }},
      {"AFFNRM", [](Call& c) {
         const std::array<double, 6> m = fixed<6>(c);
         std::array<double, 6> out{};
         int st = 0;
         prj::AFFNRM(m, out, st);
         c.out_array(out);
         c.out(st);
       }},
      // ---- the driver
      // GTRNZ0 [CRDIN] INSYS INZONE [TPARIN] INUNIT INFAC INSPH IOSYS IOZONE
      //   [TPARIO] IOUNIT IOFAC IOSPH INDAT IODAT: [CRDIO] IFLG
      {"GTRNZ0", [](Call& c) {
         // These reads follow the script's order, which is not the order of the call: out stands
         // there between insph and iosys. Swapping two reads of the same kind would still compile
         // and would give the routine the wrong values.
         const std::array<double, 2> in = fixed<2>(c);
         const int insys = c.integer(), inzone = c.integer();
         std::array<double, 15> tparin = fixed<15>(c);
         const int inunit = c.integer();
         const double infac = c.num();
         const int insph = c.integer(), iosys = c.integer(), iozone = c.integer();
         std::array<double, 15> tpario = fixed<15>(c);
         const int iounit = c.integer();
         const double iofac = c.num();
         const int iosph = c.integer(), indat = c.integer(), iodat = c.integer();
         std::array<double, 2> out{};
         int flag = 0;
         prj::GTRNZ0(in, insys, inzone, tparin, inunit, infac, insph, out, iosys, iozone, tpario, iounit, iofac, iosph,
                     indat, iodat, flag);
         c.out_array(out);
         c.out(flag);
       }},
      {"ADDPRI", further_entry<prj::ADDPRI>()},
      {"ADDPRF", further_entry<prj::ADDPRF>()},
      // ---- datum shifts
      {"DATSHT", [](Call& c) {
         const int from = c.integer(), to = c.integer();
         std::array<double, 2> p = fixed<2>(c);
         int st = 0;
         prj::DATSHT(from, to, p, st);
         c.out_array(p);
         c.out(st);
       }},
      {"DTU", grid_shift<prj::DTU>()},
      {"DTU2", grid_shift<prj::DTU2>()},
      {"DTU3", grid_shift<prj::DTU3>()},
      {"DTU4", grid_shift<prj::DTU4>()},
      {"DTUINV", grid_inverse<prj::DTUINV>()},
      {"DTUIN2", grid_inverse<prj::DTUIN2>()},
      {"DTUIN3", grid_inverse<prj::DTUIN3>()},
      {"DTUIN4", grid_inverse<prj::DTUIN4>()},
      // DTUOPN "BASE": DEFINITION-UNIT DATA-UNIT STATUS
      {"DTUOPN", [](Call& c) {
         const std::string base = c.text();
         // All three are printed in any case, so after a failure the units show whatever DTUOPN
         // left in them, or 0.
         int def = 0, dat = 0, st = 0;
         prj::DTUOPN(def, dat, base, st);
         c.out(def);
         c.out(dat);
         c.out(st);
       }},
      // DTUDEF DEFINITION-UNIT: [AREA TABLE] STATUS, nine values an area
      {"DTUDEF", [](Call& c) {
         const int def = c.integer();
         std::vector<prj::GridArea> areas;
         int st = 0;
         prj::DTUDEF(def, areas, st);
         // Flattens the areas to nine numbers each, so two areas print 18. The integer members
         // become doubles to fit the one array.
         std::vector<double> area_table;
         for (const prj::GridArea& a : areas)
           area_table.insert(area_table.end(), {static_cast<double>(a.offset), a.west, a.south, a.east, a.north,
                                      static_cast<double>(a.columns), static_cast<double>(a.rows), a.dx, a.dy});
         c.out_array(area_table);
         c.out(st);
       }},
      // DTUDAT LON LAT [AREA TABLE]: AREA (its index from 0, or -1)
      {"DTUDAT", [](Call& c) {
         const double lon = c.num(), lat = c.num();
         const std::vector<double> area_table = c.array();
         // Only whole areas are accepted. 27 values make three areas and 20 are refused; an empty
         // array passes and gives an empty list.
         if (area_table.size() % kAreaValues != 0) throw std::runtime_error("an area table of nine values an area was expected");
         std::vector<prj::GridArea> areas;
         for (std::size_t k = 0; k < area_table.size(); k += kAreaValues)
           areas.push_back(area_of(std::span<const double>(area_table).subspan(k, kAreaValues)));
         // Stays -1 if DTUDAT sets no index, which the script reads as no area found.
         int area = -1;
         prj::DTUDAT(lon, lat, areas, area);
         c.out(area);
       }},
      // DTUSWP LON LAT [AREA]: COLUMN ROW [CORNER], the point inside the area
      {"DTUSWP", [](Call& c) {
         const double lon = c.num(), lat = c.num();
         // The temporary array lives until the end of this statement, and area_of copies the
         // numbers out of it, so the area does not depend on it afterwards.
         const prj::GridArea area = area_of(fixed<kAreaValues>(c));
         // The bounds belong to the area, so a point exactly on an edge is accepted. Because the
         // test is negated, a NaN coordinate is refused too.
         if (!(lon >= area.west && lon <= area.east && lat >= area.south && lat <= area.north))
           throw std::runtime_error("the point is outside the area");
         int column = 0, row = 0;
         std::array<double, 2> corner{};
         prj::DTUSWP(lon, lat, area, column, row, corner);
         c.out(column);
         c.out(row);
         c.out_array(corner);
       }},
  });
  // clang-format on
}

// Adds the rest of the table: reading and interpolating grid values, the DT7 routines, the zone
// table and coverage arcs. pair_routines() puts it together with the first part, so a name should
// appear in just one of the two.
void routines_from_dturdd(Table& into) {
  // clang-format off
  into.insert({
      // DTURDD DATA-UNIT [AREA] COLUMN ROW: DLON DLAT STATUS
      {"DTURDD", [](Call& c) {
         const int dat = c.integer();
         // Uses the same check as DTUDAT and DTUSWP, so a DTURDD line with a malformed area ends
         // in an argument error before the data unit is touched.
         const prj::GridArea area = area_of(fixed<kAreaValues>(c));
         const int column = c.integer(), row = c.integer();
         double dlon = 0, dlat = 0;
         int st = 0;
         prj::DTURDD(dat, area, column, row, dlon, dlat, st);
         c.out(dlon);
         c.out(dlat);
         c.out(st);
       }},
      {"DTUINT", [](Call& c) {
         const std::array<double, 4> corners = fixed<4>(c);
         const double fx = c.num(), fy = c.num();
         double v = 0;
         prj::DTUINT(corners, fx, fy, v);
         c.out(v);
       }},
      {"DT7ADJ", [](Call& c) {
         // The routine works on these two variables directly, and they are printed after it; the
         // values the script gave are not kept.
         double lon = c.num(), lat = c.num();
         prj::DT7ADJ(lon, lat);
         c.out(lon);
         c.out(lat);
       }},
      {"DT7XYZ", [](Call& c) {
         const std::array<double, 2> ab = fixed<2>(c);
         const std::array<double, 3> llh = fixed<3>(c);
         std::array<double, 3> xyz{};
         prj::DT7XYZ(ab, llh, xyz);
         c.out_array(xyz);
       }},
      {"DT7TRN", [](Call& c) {
         const std::array<double, 7> parms = fixed<7>(c);
         // Transformed in place, unlike in DT7XYZ and DT7LPH, which have separate arrays for input
         // and result.
         std::array<double, 3> xyz = fixed<3>(c);
         prj::DT7TRN(parms, xyz);
         c.out_array(xyz);
       }},
      {"DT7LPH", [](Call& c) {
         const std::array<double, 2> ab = fixed<2>(c);
         const std::array<double, 3> xyz = fixed<3>(c);
         std::array<double, 3> llh{};
         prj::DT7LPH(ab, xyz, llh);
         c.out_array(llh);
       }},
      // ---- the state-plane zone table: SPDATA ZONE DATUM: ZONE KIND [CONSTANTS] STATUS
      {"SPDATA", [](Call& c) {
         // Not const, because SPDATA gets the variable itself. It is printed first, so a script
         // can see whether the zone changed.
         int zone = c.integer();
         const int datum = c.integer();
         int kind = 0, st = 0;
         // Starts as nine zeros, which are printed if the routine fills in nothing.
         std::array<double, 9> k{};
         vm::SPDATA(zone, datum, kind, k, st);
         c.out(zone);
         c.out(kind);
         c.out_array(k);
         c.out(st);
       }},
      // ---- coverage arcs
      // PRJCOV IN-UNIT OUT-UNIT MU1 MU2: [EXTENT] STATUS
      {"PRJCOV", [](Call& c) {
         const int in = c.integer(), out = c.integer(), mu1 = c.integer(), mu2 = c.integer();
         std::array<double, 4> extent{};
         int st = 0;
         prj::PRJCOV(in, out, mu1, mu2, extent, st);
         c.out_array(extent);
         c.out(st);
       }},
      // PRJWAR OUT-UNIT MU1 MU2 [ID FNODE TNODE LPOLY RPOLY N X Y ...] INARC
      //   [MEASURES]: the arc record's N points with one measure each
      {"PRJWAR", [](Call& c) {
         const int out = c.integer(), mu1 = c.integer(), mu2 = c.integer();
         const std::vector<double> rec = c.array();
         if (rec.size() < 6) throw std::runtime_error("an arc record of ID FNODE TNODE LPOLY RPOLY N and points was expected");
         // Kept as a double until its range is known. The next test refuses a negative, NaN or
         // oversized N before it is cast, and then wants exactly six values and two a point: N of
         // 2 needs ten.
         const double n = rec[5];
         if (!(n >= 0 && n <= vm::kArcMaxVertices) || rec.size() != 6 + 2 * static_cast<std::size_t>(n))
           throw std::runtime_error("the arc record must hold N points (at most 500)");
         const int inarc = c.integer();
         const std::vector<float> measures = c.reals();
         const auto np = static_cast<std::size_t>(n);
         // More measures than points are allowed; the span passed to PRJWAR covers just the first
         // N.
         if (measures.size() < np) throw std::runtime_error("fewer measures than the arc's points");
         auto header = std::make_unique<vm::ArcRecord>();
         header->id = static_cast<std::int32_t>(rec[0]);
         header->fnode = static_cast<std::int32_t>(rec[1]);
         header->tnode = static_cast<std::int32_t>(rec[2]);
         header->lpoly = static_cast<std::int32_t>(rec[3]);
         header->rpoly = static_cast<std::int32_t>(rec[4]);
         header->n = static_cast<std::int32_t>(np);
         // The coordinates start after the six leading values and travel as an array of their own.
         // The header carries only the number of points and the identifiers.
         const std::vector<double> xy(rec.begin() + 6, rec.end());
         prj::PRJWAR(out, mu1, mu2, *header, inarc, xy, std::span<const float>(measures.data(), np));
       }},
      {"PRJAAT", [](Call& c) {
         const std::string in = c.text(), out = c.text();
         int st = 0;
         prj::PRJAAT(vm::CFStr(in), vm::CFStr(out), st);
         c.out(st);
       }},
      {"PRJAAR", [](Call& c) {
         const int in = c.integer(), out = c.integer();
         prj::PRJAAR(in, out);
       }},
      {"PRJAAC", [](Call&) { prj::PRJAAC(); }},
      {"PRJU60", [](Call&) { prj::PRJU60(); }},
  });
  // clang-format on
}

// Joins both parts into one table on the first call, by a lambda that is run at once. The result
// lives until the process ends, so run() may pass its address to the script runner.
const Table& pair_routines() {
  static const Table table = [] {
    Table all;
    routines_from_prjoff(all);
    routines_from_dturdd(all);
    return all;
  }();
  return table;
}

// A blank buffer for routines that write through a vm::FStr. The width given to the vm::FStr must
// be the same, since the routine fills the string's own characters.
std::string field(int width) { return std::string(static_cast<std::size_t>(width), ' '); }

// Removes blanks and zero characters from the end in any mixture, as a field may be filled up with
// either. Leading and inner blanks stay, and a field of nothing but blanks becomes an empty
// string.
std::string trimmed(const std::string& s) {
  std::size_t e = s.size();
  while (e > 0 && (s[e - 1] == ' ' || s[e - 1] == '\0')) --e;
  return s.substr(0, e);
}

// An empty input name leaves the command reader on standard input. A file that cannot be opened
// ends the run with 1 before anything is installed. After that come the reader slots, the bin
// search and PRJREG, all before the first script line, because any line may rely on them. The
// script runner's result is the exit code.
int run(const std::string& path, const std::string& input) {
  Session& s = session();
  if (!input.empty()) {
    s.input_file.open(input);
    if (!s.input_file) {
      std::fprintf(stderr, "vokdev prj run: cannot open %s\n", input.c_str());
      return 1;
    }
    // Switched only once the file is open, so the reader never points at a stream that failed to
    // open.
    s.input = &s.input_file;
  }
  install_command_input();
  // BINSL2 selects through the selection library's spatial bins.
  sel::install_bin_search();
  int st = 0;
  prj::PRJREG(st);
  // Names are looked up in three tables: the one built here and the definition and package
  // routines.
  return gkscript::run_file(path, "prj run", {&pair_routines(), &definition_routines(), &package_routines()});
}

}  // namespace vokdev::prj_script
