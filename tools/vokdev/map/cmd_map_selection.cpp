// The selection routines that "vokdev map run" scripts call, beside the map
// composition and kernel routines. Covers, tables and selection files are
// named relative to the working directory; boxes are four numbers.
#include <algorithm>
#include <string>
#include <vector>

#include "gk_script.hpp"
#include "selsys/accelerator.hpp"
#include "selsys/bins.hpp"
#include "selsys/box_selection.hpp"
#include "selsys/hidden.hpp"
#include "selsys/logical_selection.hpp"
#include "selsys/selected_sets.hpp"
#include "selsys/selection_files.hpp"
#include "vmbase/bitmap.hpp"
#include "voklib/selection_queries.hpp"

namespace {

using gkscript::Call;

// A box: one array of four numbers, or four numbers.
void box_of(Call& c, double (&b)[4]) {
  // The copy writes as many values as numbers(4) hands back and b has room for four, so the count
  // asked for here and the size of b must change together.
  const std::vector<double> v = c.numbers(4);
  std::copy(v.begin(), v.end(), b);
}

// The numbers set in a bit map up to `last`.
std::vector<int> members(int map, int last) {
  std::vector<int> out;
  // Each pass asks BITNXT for the next set bit from f + 1 on and gets it back in f, so the search
  // starts at 1 and the loop needs no step of its own. It ends when no bit is found or the one
  // found lies beyond last. With bits 3, 7 and 12 set and last at 10 the result is {3, 7}; with
  // last at 0 it is empty.
  for (int f = 0; vm::BITNXT(f + 1, f, map) != 0 && f <= last;) out.push_back(f);
  return out;
}

// The class routines of the box selection: cover, mode, (subclass,) box;
// out the selected and total counts and the status.
using ClassBox = void (*)(vm::CFStr, const int&, const double (&)[4], int&, int&, int&);
using SubclassBox = void (*)(vm::CFStr, const int&, vm::CFStr, const double (&)[4], int&, int&, int&);
// The order of these outputs is what a script relies on. class_box, subclass_box and SLPBOX2 end
// here, while SELSEL and SELBOX write the same three outputs themselves and have to be kept in
// step by hand.
void box_outputs(Call& c, int nsel, int ntot, int st) {
  c.out(nsel);
  c.out(ntot);
  c.out(st);
}
// Turns a routine pointer into a table entry. The lambda captures the pointer by value because it
// is stored in the table and runs after class_box has returned; a capture by reference would
// dangle.
gkscript::Routine class_box(ClassBox routine) {
  return [routine](Call& c) {
    // Each read takes the next script argument, so the reads stand in statements of their own. C++
    // does not fix the order in which the arguments of one call are evaluated, and reads placed
    // inside the routine call could swap cover and mode.
    const std::string cover = c.text();
    const int mode = c.integer();
    double b[4];
    box_of(c, b);
    int nsel = 0, ntot = 0, st = 0;
    routine(cover, mode, b, nsel, ntot, st);
    box_outputs(c, nsel, ntot, st);
  };
}
// Differs from class_box in the subclass read between mode and box. The two pointer types keep the
// groups apart: a routine that needs a subclass does not compile when passed to class_box.
gkscript::Routine subclass_box(SubclassBox routine) {
  return [routine](Call& c) {
    const std::string cover = c.text();
    const int mode = c.integer();
    const std::string sub = c.text();
    double b[4];
    box_of(c, b);
    int nsel = 0, ntot = 0, st = 0;
    routine(cover, mode, sub, b, nsel, ntot, st);
    box_outputs(c, nsel, ntot, st);
  };
}

// The same for the restriction: out the number inside, the total, the
// status and the features inside.
using ClassRestriction = void (*)(vm::CFStr, const int&, const double (&)[4], const int&, int&, int&, int&);
using SubclassRestriction = void (*)(vm::CFStr, const int&, vm::CFStr, const double (&)[4], const int&, int&, int&,
                                     int&);
// Takes over the bit map: its members are read first, then it is closed, so a caller must not use
// map afterwards. The total is the upper limit for members, so a bit numbered above ntot is not
// listed.
void restriction_outputs(Call& c, int map, int nin, int ntot, int st) {
  c.out(nin);
  c.out(ntot);
  c.out(st);
  c.out_array(members(map, ntot));
  vm::BITCLS(map);
}
gkscript::Routine class_restriction(ClassRestriction routine) {
  return [routine](Call& c) {
    const std::string cover = c.text();
    const int mode = c.integer();
    double b[4];
    box_of(c, b);
    int map = 0, nin = 0, ntot = 0, st = 0;
    // The routine takes map as a const reference and so cannot hand back a number of its own; the
    // bit map has to exist before the call. The matching close is in restriction_outputs.
    vm::BITCRE(map);
    routine(cover, mode, b, map, nin, ntot, st);
    restriction_outputs(c, map, nin, ntot, st);
  };
}
gkscript::Routine subclass_restriction(SubclassRestriction routine) {
  return [routine](Call& c) {
    const std::string cover = c.text();
    const int mode = c.integer();
    const std::string sub = c.text();
    double b[4];
    box_of(c, b);
    int map = 0, nin = 0, ntot = 0, st = 0;
    vm::BITCRE(map);
    routine(cover, mode, sub, b, map, nin, ntot, st);
    restriction_outputs(c, map, nin, ntot, st);
  };
}

}  // namespace

// The table is a local static, built on the first call and returned by reference from then on, so
// a caller may keep the reference. Counts, totals and statuses start at 0 in the entries, which is
// what a script sees if a routine leaves one untouched.
const gkscript::Table& selection_routines() {
  // clang-format off
  static const gkscript::Table table = {
      {"SELINI", [](Call&) { sel::SELINI(); }},
      {"SELEND", [](Call&) { sel::SELEND(); }},
      {"SELCLR", [](Call&) { sel::SELCLR(); }},
      {"SELGAG", [](Call& c) { sel::SELGAG(c.integer()); }},
      {"SELOPT", [](Call& c) { c.out(vok::SELOPT(c.integer())); }},
      {"SELSEL", [](Call& c) {
         const std::string cover = c.text();
         const int cls = c.integer();
         const std::string sub = c.text();
         const int mode = c.integer();
         const std::string expr = c.text();
         int nsel = 0, ntot = 0, st = 0;
         sel::SELSEL(cover, cls, sub, mode, expr, nsel, ntot, st);
         c.out(nsel);
         c.out(ntot);
         c.out(st);
       }},
      {"SELBOX", [](Call& c) {
         const std::string cover = c.text();
         const int cls = c.integer();
         const std::string sub = c.text();
         const int mode = c.integer();
         double b[4];
         box_of(c, b);
         int nsel = 0, ntot = 0, st = 0;
         sel::SELBOX(cover, cls, sub, mode, b, nsel, ntot, st);
         c.out(nsel);
         c.out(ntot);
         c.out(st);
       }},
      {"SELBX2", [](Call& c) {
         const std::string cover = c.text();
         const int cls = c.integer();
         const std::string sub = c.text();
         double b[4];
         box_of(c, b);
         int map = 0, nin = 0, ntot = 0, st = 0;
         vm::BITCRE(map);
         // The mode is fixed at 2, so a script gives cover, class, subclass and box here, and no
         // mode.
         sel::SELBX2(cover, cls, sub, 2, b, map, nin, ntot, st);
         c.out(nin);
         c.out(ntot);
         c.out(st);
         c.out_array(members(map, ntot));
         vm::BITCLS(map);
       }},
      {"SLLBOX", class_box(sel::SLLBOX)},
      {"SLABOX", class_box(sel::SLABOX)},
      {"SLPBOX", class_box(sel::SLPBOX)},
      {"SLNBOX", class_box(sel::SLNBOX)},
      {"SLTBOX", subclass_box(sel::SLTBOX)},
      {"SLSBOX", subclass_box(sel::SLSBOX)},
      {"SLRBOX", subclass_box(sel::SLRBOX)},
      {"SLPBOX2", [](Call& c) {
         const std::string cover = c.text();
         const int cls = c.integer();
         // Mode comes before the subclass, the reverse of SELBOX, both in the script and in the
         // routine's own arguments.
         const int mode = c.integer();
         const std::string sub = c.text();
         double b[4];
         box_of(c, b);
         int nsel = 0, ntot = 0, st = 0;
         sel::SLPBOX2(cover, cls, mode, sub, b, nsel, ntot, st);
         box_outputs(c, nsel, ntot, st);
       }},
      {"SLLBX2", class_restriction(sel::SLLBX2)},
      {"SLABX2", class_restriction(sel::SLABX2)},
      {"SLPBX2", class_restriction(sel::SLPBX2)},
      {"SLNBX2", class_restriction(sel::SLNBX2)},
      {"SLTBX2", subclass_restriction(sel::SLTBX2)},
      {"SLSBX2", subclass_restriction(sel::SLSBX2)},
      {"SLRBX2", subclass_restriction(sel::SLRBX2)},
      {"SLPBX22", [](Call& c) {
         const std::string cover = c.text();
         const int cls = c.integer();
         const int mode = c.integer();
         const std::string sub = c.text();
         double b[4];
         box_of(c, b);
         int map = 0, nin = 0, ntot = 0, st = 0;
         vm::BITCRE(map);
         sel::SLPBX22(cover, cls, mode, sub, b, map, nin, ntot, st);
         restriction_outputs(c, map, nin, ntot, st);
       }},
      {"SELMEM", [](Call& c) {
         const std::string cover = c.text();
         const int cls = c.integer();
         const std::string sub = c.text();
         int nsel = 0, ntot = 0;
         sel::SELMEM(cover, cls, sub, nsel, ntot);
         c.out(nsel);
         c.out(ntot);
       }},
      {"SELGET", [](Call& c) {
         const std::string cover = c.text();
         int nsel = 0, ntot = 0;
         // A read may stand inside the call here, since cover is already in hand and no second
         // read competes with it.
         sel::SELGET(cover, c.integer(), nsel, ntot);
         c.out(nsel);
         c.out(ntot);
       }},
      {"SELNXT", [](Call& c) { int f = 0; sel::SELNXT(f); c.out(f); }},
      {"QSELCT", [](Call& c) { c.out(sel::QSELCT(c.integer())); }},
      {"SELCL1", [](Call& c) {
         const std::string cover = c.text();
         const int cls = c.integer();
         int st = 0;
         sel::SELCL1(cover, cls, c.text(), st);
         c.out(st);
       }},
      {"SELJOIN", [](Call& c) {
         const std::string cover = c.text();
         const int cls = c.integer();
         const std::string sub = c.text();
         // Declarators of one declaration are initialised from left to right, so these four reads
         // keep script order although they share a line.
         const int op = c.integer(), a = c.integer(), b = c.integer(), target = c.integer();
         int st = 0;
         sel::SELJOIN(cover, cls, sub, op, a, b, target, st);
         c.out(st);
       }},
      {"SELMSG", [](Call& c) {
         const std::string cover = c.text();
         const int cls = c.integer();
         const std::string sub = c.text();
         const int nsel = c.integer(), ntot = c.integer();
         char line[80];
         sel::SELMSG(cover, cls, sub, nsel, ntot, line);
         c.out_text(vm::CFStr(line).str());
       }},
      {"SELRPT", [](Call& c) {
         const std::string cover = c.text();
         const int cls = c.integer();
         const std::string sub = c.text();
         const int nsel = c.integer();
         sel::SELRPT(cover, cls, sub, nsel, c.integer());
       }},
      {"SELWTF", [](Call& c) { sel::SELWTF(c.text()); }},
      {"SELWTS", [](Call& c) { sel::SELWTS(c.text()); }},
      {"SELRDF", [](Call& c) { const std::string f = c.text(); sel::SELRDF(f, c.integer()); }},
      {"SELRDFMRG", [](Call& c) {
         const std::string f = c.text();
         const int mode = c.integer(), from = c.integer();
         sel::SELRDFMRG(f, mode, from, c.integer());
       }},
      {"SELLST", [](Call& c) { sel::SELLST(c.text()); }},
      {"SELSWP", [](Call& c) {
         char previous[256];
         int st = 0;
         sel::SELSWP(c.text(), previous, st);
         c.out_text(vm::CFStr(previous).str());
         c.out(st);
       }},
      {"HIDON", [](Call&) { sel::HIDON(); }},
      {"HIDOFF", [](Call&) { sel::HIDOFF(); }},
      {"hidonC", [](Call&) { sel::hidonC(); }},
      {"hidoffC", [](Call&) { sel::hidoffC(); }},
      {"HIDSET", [](Call& c) { sel::HIDSET(c.integer()); }},
      {"VXSDLS", [](Call& c) { c.out(sel::VXSDLS(c.integer())); }},
      {"VXQDLS", [](Call& c) { c.out(sel::VXQDLS()); }},
      {"VXQCAP", [](Call& c) { c.out(sel::VXQCAP()); }},
      {"VXSCAP", [](Call& c) { c.out(sel::VXSCAP(c.integer())); }},
      {"VXQFL3", [](Call& c) { c.out(sel::VXQFL3()); }},
      {"VXSFL3", [](Call& c) { c.out(sel::VXSFL3(c.integer())); }},
      {"BINSEL", [](Call& c) {
         const std::string cover = c.text();
         const int kind = c.integer();
         double b[4];
         box_of(c, b);
         // The map starts at 0 and is not created here, in contrast to the restriction entries:
         // BINSEL supplies the number, and a 0 still standing after the call means there is
         // nothing to close.
         int map = 0, count = 0, total = 0;
         sel::BINSEL(cover, kind, b, map, count, total);
         c.out(count);
         c.out(total);
         // With a total of 0 the array is left out, so a script sees two outputs instead of three,
         // where the restriction entries print an empty array. The members must be read before the
         // map is closed.
         if (total > 0) c.out_array(members(map, total));
         if (map > 0) vm::BITCLS(map);
       }},
  };
  // clang-format on
  return table;
}
