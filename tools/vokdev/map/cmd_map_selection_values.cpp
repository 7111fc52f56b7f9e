// The selection entries by value that "vokdev map run" scripts call (texts
// as "texts", integers as numbers, pointer inputs as [arrays]; pointer
// outputs are printed, then the result), the by-reference routines of the
// selected sets, selection files, key-file selection, sorted-id lists,
// hidden features, spatial bins and AKA channels that the older table
// lacks, and the base services a script needs to hand them channels and
// bit maps: BITCRE, BITSET, BITGET, BITCLS, VCREAT, VOPEN, VCLOSE, MEROPN
// and MERCLS.
#include <algorithm>
#include <string>
#include <vector>

#include "gk_script.hpp"
#include "map_script.hpp"
#include "selsys/accelerator.hpp"
#include "selsys/bins.hpp"
#include "selsys/box_selection.hpp"
#include "selsys/hidden.hpp"
#include "selsys/key_file_selection.hpp"
#include "selsys/selected_sets.hpp"
#include "selsys/selection_files.hpp"
#include "selsys/selection_values.hpp"
#include "selsys/sorted_ids.hpp"
#include "vmbase/bitmap.hpp"
#include "vmbase/vfile.hpp"
#include "vmfeat/mero.hpp"
#include "voklib/selection_state.hpp"

namespace {

using gkscript::Call;
using mapscript::ClassRef;

// Reads the box at the point where it is called, so its place among the other reads of an entry
// decides where the script must put the box.
void box_of(Call& c, double (&b)[4]) {
  const std::vector<double> v = c.numbers(4);
  std::copy(v.begin(), v.end(), b);
}

// The 78 words of a saved selection state: one array, padded with zeros.
void state_of(Call& c, int (&s)[78]) {
  const std::vector<std::int32_t> v = c.ints(78);
  // The size is tested before the copy because s holds exactly 78 words and std::copy would write
  // past its end. A shorter list is accepted: with 5 6 7 as v the copy sets s[0] to s[2] and
  // leaves the rest as the caller set it, which is why both callers start from an array of zeros.
  if (v.size() > 78) throw std::runtime_error("a state of at most 78 words was expected");
  std::copy(v.begin(), v.end(), s);
}

// BINSL22 and BINSL2: cover, subclass, kind, box; the bit map, count and
// total.
template <class F>
void bin_select(Call& c, F routine) {
  // Both routines share this signature, so one template serves them and F is deduced from the
  // function passed. Cover and subclass are read left to right, and no class number is asked for,
  // since the routines take none.
  const std::string cov = c.text(), sub = c.text();
  const int kind = c.integer();
  double b[4];
  box_of(c, b);
  // The map starts at 0 and the routine fills in its number. That number goes to the script, which
  // can pass it to BITGET and must close it with BITCLS; nothing is closed here, whereas the older
  // BINSEL entry lists the members and closes the map itself.
  int map = 0, count = 0, total = 0;
  routine(cov, sub, kind, b, map, count, total);
  c.out(map);
  c.out(count);
  c.out(total);
}

}  // namespace

// Adds its entries to a table the caller owns, which lets selection_value_routines build one table
// from two functions. A new entry must read its inputs in script order, one per declarator or
// statement, with at most one read left inside the final call.
void routines_from_selbitc(gkscript::Table& into) {
  // clang-format off
  into.insert({
      // the entries by value
      {"selbitC", [](Call& c) { int m = 0; sel::selbitC(&m); c.out(m); }},
      {"seliniC", [](Call&) { sel::seliniC(); }},
      {"selselC", [](Call& c) {
         // ClassRef takes the call itself and draws name, cls and sub from it, so where it is
         // declared decides where a script gives the class. It must also stay a named object,
         // since the entry is handed pointers into its strings.
         const ClassRef k(c);
         const int mode = c.integer();
         const std::string expr = c.text();
         int n = 0, t = 0;
         // The result is kept in st instead of being printed directly, because n and t are filled
         // by this call and have to be written before it.
         const int st = sel::selselC(k.name.c_str(), k.cls, k.sub.c_str(), mode, expr.c_str(), &n, &t);
         c.out(n);
         c.out(t);
         c.out(st);
       }},
      {"selendC", [](Call&) { sel::selendC(); }},
      {"selgetC", [](Call& c) {
         const std::string cov = c.text();
         int n = 0, t = 0;
         sel::selgetC(cov.c_str(), c.integer(), &n, &t);
         c.out(n);
         c.out(t);
       }},
      {"selrd2C", [](Call& c) {
         const ClassRef k(c);
         // One read inside the call is enough here: k was completed in the statement before, so
         // the last number cannot be taken ahead of the class. The returned value is the one
         // output.
         c.out(sel::selrd2C(k.name.c_str(), k.cls, k.sub.c_str(), c.integer()));
       }},
      {"selrdfC", [](Call& c) { const std::string f = c.text(); sel::selrdfC(f.c_str(), c.integer()); }},
      {"selwtfC", [](Call& c) { sel::selwtfC(c.text().c_str()); }},
      {"selsavC", [](Call& c) {
         // The zeros cover words the entry may not write, as all 78 are printed below. The printed
         // array has the length state_of accepts, so a script can give it back to selrstC
         // unchanged.
         int s[78] = {};
         sel::selsavC(s);
         c.out_array(std::vector<int>(s, s + 78));
       }},
      {"selrstC", [](Call& c) { int s[78] = {}; state_of(c, s); sel::selrstC(s); }},
      {"selwrtC", [](Call&) { sel::selwrtC(); }},
      {"selubmC", [](Call& c) {
         const ClassRef k(c);
         // The map is a number the script already holds, for example from BITCRE with its bits set
         // by BITSET. It is not closed here, so the script remains responsible for it.
         const int map = c.integer(), nsel = c.integer();
         sel::selubmC(k.name.c_str(), k.cls, k.sub.c_str(), map, nsel, c.integer());
       }},
      {"selboxC", [](Call& c) {
         const ClassRef k(c);
         const int mode = c.integer();
         double b[4];
         box_of(c, b);
         int n = 0, t = 0;
         const int st = sel::selboxC(k.name.c_str(), k.cls, k.sub.c_str(), mode, b, &n, &t);
         c.out(n);
         c.out(t);
         c.out(st);
       }},
      {"selnxtC", [](Call& c) { int f = 0; sel::selnxtC(&f); c.out(f); }},
      {"selmemC", [](Call& c) {
         const ClassRef k(c);
         int n = 0, t = 0;
         sel::selmemC(k.name.c_str(), k.cls, k.sub.c_str(), &n, &t);
         c.out(n);
         c.out(t);
       }},
      {"qselctC", [](Call& c) { c.out(sel::qselctC(c.integer())); }},
      {"selclrC", [](Call&) { sel::selclrC(); }},
      {"selgagC", [](Call& c) { sel::selgagC(c.integer()); }},
      {"rbmlm0C", [](Call& c) {
         const std::string cov = c.text();
         const int cls = c.integer();
         // The class is read beforehand because two reads in one argument list have no fixed
         // order. The text may be a temporary: it lives until the whole expression ends, so the
         // pointer from c_str() is valid throughout the call.
         c.out(sel::rbmlm0C(cov.c_str(), cls, c.text().c_str()));
       }},
      {"selcl1C", [](Call& c) {
         const std::string cov = c.text();
         const int cls = c.integer();
         c.out(sel::selcl1C(cov.c_str(), cls, c.text().c_str()));
       }},
      {"selkeyC", [](Call& c) {
         const std::string cov = c.text();
         const int cls = c.integer();
         // Item comes straight after the subclass, ahead of mode and table number, and the key's
         // own item and set follow those. This is also the order of the entry's arguments.
         const std::string sub = c.text(), item = c.text();
         const int mode = c.integer(), table_no = c.integer();
         const std::string key_item = c.text();
         const int key_set = c.integer();
         int n = 0, t = 0;
         const int st =
             sel::selkeyC(cov.c_str(), cls, sub.c_str(), item.c_str(), mode, table_no, key_item.c_str(), key_set, &n, &t);
         c.out(n);
         c.out(t);
         c.out(st);
       }},
      {"selwtsC", [](Call& c) { sel::selwtsC(c.text().c_str()); }},
      {"seloprC", [](Call& c) { c.out(sel::seloprC(c.integer())); }},
      {"selrdf2C", [](Call& c) {
         const int ch = c.integer(), mode = c.integer();
         c.out(sel::selrdf2C(ch, mode, c.integer()));
       }},
      {"selwt3C", [](Call& c) {
         const int ch = c.integer(), scope = c.integer();
         // The class stands after channel and scope in this entry, so k cannot be moved to the top
         // as in the entries around it without changing what scripts must write.
         const ClassRef k(c);
         c.out(sel::selwt3C(ch, scope, k.name.c_str(), k.cls, k.sub.c_str(), c.integer()));
       }},
      {"selwt4C", [](Call& c) {
         const int ch = c.integer();
         // rec is both input and output, hence neither const nor zeroed: the script's number goes
         // in through the pointer, and whatever the entry leaves there is printed. If it goes in
         // as 4 and is not changed, 4 comes out.
         int rec = c.integer();
         const ClassRef k(c);
         sel::selwt4C(ch, &rec, k.name.c_str(), k.cls, k.sub.c_str(), c.integer());
         c.out(rec);
       }},
      {"selcpyC", [](Call& c) {
         const ClassRef k(c);
         const int from = c.integer();
         sel::selcpyC(k.name.c_str(), k.cls, k.sub.c_str(), from, c.integer());
       }},
      {"seljoinC", [](Call& c) {
         const ClassRef k(c);
         const int op = c.integer(), a = c.integer(), b = c.integer();
         c.out(sel::seljoinC(k.name.c_str(), k.cls, k.sub.c_str(), op, a, b, c.integer()));
       }},
      {"selclcC", [](Call& c) { sel::selclcC(c.text().c_str()); }},
      {"selclsC", [](Call& c) { sel::selclsC(c.integer()); }},
      {"selmsgC", [](Call& c) {
         const ClassRef k(c);
         const int nsel = c.integer(), ntot = c.integer();
         // The buffer is cleared because out_text receives it as a plain C string and needs a
         // terminator. That holds as long as the entry leaves at least one of the 256 characters
         // at zero.
         char line[256] = {};
         sel::selmsgC(k.name.c_str(), k.cls, k.sub.c_str(), nsel, ntot, line);
         c.out_text(line);
       }},
      {"selrdfmrgC", [](Call& c) {
         const std::string f = c.text();
         const int mode = c.integer(), from = c.integer();
         sel::selrdfmrgC(f.c_str(), mode, from, c.integer());
       }},
      {"selrdfmrg2C", [](Call& c) {
         // Four numbers are read here and the fifth in the call. The mode comes before first and
         // from, so a script written for selrdfmrgC has to gain a number between mode and from as
         // well as give a channel for the file name.
         const int ch = c.integer(), mode = c.integer(), first = c.integer(), from = c.integer();
         c.out(sel::selrdfmrg2C(ch, mode, first, from, c.integer()));
       }},
      {"selrptC", [](Call& c) {
         const ClassRef k(c);
         const int nsel = c.integer();
         sel::selrptC(k.name.c_str(), k.cls, k.sub.c_str(), nsel, c.integer());
       }},
      // selected sets by reference
      {"SELRD2", [](Call& c) {
         const ClassRef k(c);
         int st = 0;
         // The by-reference form of selrd2C: the inputs are the same, but the status arrives
         // through st and not as a result, so it needs a variable of its own.
         sel::SELRD2(k.name, k.cls, k.sub, c.integer(), st);
         c.out(st);
       }},
      {"SELRD", [](Call& c) {
         const std::string cov = c.text();
         const int cls = c.integer();
         int st = 0;
         sel::SELRD(cov, cls, c.integer(), st);
         c.out(st);
       }},
      {"SELWRT", [](Call&) { sel::SELWRT(); }},
      {"SELBIT", [](Call& c) { int m = 0; sel::SELBIT(m); c.out(m); }},
      {"SELCLC", [](Call& c) { sel::SELCLC(c.text()); }},
      {"SELCLS", [](Call& c) { sel::SELCLS(c.integer()); }},
      {"SELSAV", [](Call& c) {
         int s[78] = {};
         sel::SELSAV(s);
         c.out_array(std::vector<int>(s, s + 78));
       }},
      {"SELRST", [](Call& c) { int s[78] = {}; state_of(c, s); sel::SELRST(s); }},
      {"SELUBM", [](Call& c) {
         const ClassRef k(c);
         const int map = c.integer(), nsel = c.integer();
         sel::SELUBM(k.name, k.cls, k.sub, map, nsel, c.integer());
       }},
      {"SELUBW", [](Call& c) {
         const std::string cov = c.text();
         const int cls = c.integer();
         // The file name sits between the subclass and the map, which is what sets the script line
         // of SELUBW apart from that of SELUBM.
         const std::string sub = c.text(), file = c.text();
         const int map = c.integer(), nsel = c.integer();
         sel::SELUBW(cov, cls, sub, file, map, nsel, c.integer());
       }},
      {"RBMLM0", [](Call& c) {
         const std::string cov = c.text();
         const int cls = c.integer();
         // Both outputs go to the script, the map as a bare number. The entry does not close it,
         // so it stays usable in later steps of the same script.
         int map = 0, st = 0;
         sel::RBMLM0(cov, cls, c.text(), map, st);
         c.out(map);
         c.out(st);
       }},
      {"SELOPR", [](Call& c) { sel::SELOPR(c.integer()); }},
      {"SELSEG", [](Call& c) {
         // Each end point is read as a group of two, then the box as a group of four. Giving 0 0,
         // 10 5 and a box makes p1 {0, 0} and p2 {10, 5}.
         const std::vector<double> p = c.numbers(2), q = c.numbers(2);
         double b[4];
         box_of(c, b);
         const double p1[2] = {p[0], p[1]}, p2[2] = {q[0], q[1]};
         int hit = 0;
         vok::SELSEG(p1, p2, b, hit);
         c.out(hit);
       }},
      // selection files
      {"SELWT3", [](Call& c) {
         const int ch = c.integer(), scope = c.integer();
         const ClassRef k(c);
         int n = 0;
         sel::SELWT3(ch, scope, k.name, k.cls, k.sub, c.integer(), n);
         c.out(n);
       }},
      {"SELWT4", [](Call& c) {
         const int ch = c.integer();
         // Kept modifiable for the same reason as in selwt4C; here the routine changes it through
         // a reference.
         int rec = c.integer();
         const ClassRef k(c);
         sel::SELWT4(ch, rec, k.name, k.cls, k.sub, c.integer());
         c.out(rec);
       }},
      {"SELRDF2", [](Call& c) {
         const int ch = c.integer(), mode = c.integer();
         int n = 0;
         sel::SELRDF2(ch, mode, c.integer(), n);
         c.out(n);
       }},
      {"SELRDFMRG2", [](Call& c) {
         const int ch = c.integer(), mode = c.integer(), first = c.integer(), from = c.integer();
         int n = 0;
         sel::SELRDFMRG2(ch, mode, first, from, c.integer(), n);
         c.out(n);
       }},
      {"SELLST2", [](Call& c) {
         const int ch = c.integer(), first = c.integer();
         int listed = 0;
         sel::SELLST2(ch, first, c.integer(), listed);
         c.out(listed);
       }},
      {"GBYWRT", [](Call& c) { sel::GBYWRT(c.integer()); }},
      {"GBYRD", [](Call& c) { sel::GBYRD(c.integer()); }},
  });
  // clang-format on
}

// The second half of the table. Several entries here work on what others hand out: bit maps from
// BITCRE, the directory from BINHDR, channels from VCREAT, VOPEN and MEROPN. All of these pass
// through the script as plain numbers or arrays.
void routines_from_selkey(gkscript::Table& into) {
  // clang-format off
  into.insert({
      // key-file selection and set operations
      {"SELKEY", [](Call& c) {
         const std::string cov = c.text();
         const int cls = c.integer();
         const std::string sub = c.text(), item = c.text();
         const int mode = c.integer(), table_no = c.integer();
         const std::string key_item = c.text();
         const int key_set = c.integer();
         int n = 0, t = 0, st = 0;
         sel::SELKEY(cov, cls, sub, item, mode, table_no, key_item, key_set, n, t, st);
         c.out(n);
         c.out(t);
         c.out(st);
       }},
      {"SELIID", [](Call& c) {
         const int table_no = c.integer(), records = c.integer();
         const std::vector<std::int32_t> d = c.ints(4);
         // The first four words are copied into a fixed array, the form the routine takes, so a
         // longer list has its tail ignored.
         const int def[4] = {d[0], d[1], d[2], d[3]};
         const int ntot = c.integer(), mode = c.integer(), map = c.integer();
         int st = 0;
         sel::SELIID(table_no, records, def, ntot, mode, map, c.integer(), st);
         c.out(st);
       }},
      {"SELKYL", [](Call& c) {
         const ClassRef k(c);
         const int mode = c.integer();
         const std::string key_name = c.text();
         const int key_cls = c.integer();
         // The key class is spelled out as three separate reads, and both item names follow it:
         // first the item of the class being selected, then the one of the key class.
         const std::string key_sub = c.text(), item = c.text(), key_item = c.text();
         int n = 0, t = 0, st = 0;
         sel::SELKYL(k.name, k.cls, k.sub, mode, key_name, key_cls, key_sub, item, key_item, n, t, st);
         c.out(n);
         c.out(t);
         c.out(st);
       }},
      {"SELSET", [](Call& c) {
         const ClassRef k(c);
         const int f = c.integer();
         sel::SELSET(k.name, k.cls, k.sub, f, c.integer());
       }},
      {"SELSTW", [](Call& c) {
         const ClassRef k(c);
         const int f = c.integer();
         sel::SELSTW(k.name, k.cls, k.sub, f, c.integer());
       }},
      {"SELSHW", [](Call& c) {
         const std::string cov = c.text(), sub = c.text();
         int n = 0, t = 0;
         sel::SELSHW(cov, sub, c.integer(), n, t);
         c.out(n);
         c.out(t);
       }},
      {"SELCPY", [](Call& c) {
         const ClassRef k(c);
         const int from = c.integer();
         sel::SELCPY(k.name, k.cls, k.sub, from, c.integer());
       }},
      // sorted-id lists
      {"APSINI", [](Call&) { sel::APSINI(); }},
      {"APSEND", [](Call&) { sel::APSEND(); }},
      {"APSSEK", [](Call& c) {
         const std::string cov = c.text();
         const int cls = c.integer();
         int count = 0, found = 0, st = 0;
         sel::APSSEK(cov, cls, c.text(), count, found, st);
         c.out(count);
         c.out(found);
         c.out(st);
       }},
      {"APSGET", [](Call& c) { int f = 0, end = 0; sel::APSGET(f, end); c.out(f); c.out(end); }},
      {"APSNXT", [](Call& c) {
         const int low = c.integer(), high = c.integer();
         int f = 0;
         // The output f stands before the last input in the routine's argument list. The script is
         // not affected: it gives low, high and the third number in a row, and f is printed
         // afterwards.
         sel::APSNXT(low, high, f, c.integer());
         c.out(f);
       }},
      {"APSCLR", [](Call& c) {
         const std::string cov = c.text();
         const int cls = c.integer();
         int st = 0;
         sel::APSCLR(cov, cls, c.text(), st);
         c.out(st);
       }},
      {"APSOLD", [](Call& c) {
         const std::string table_name = c.text(), dir = c.text(), user = c.text();
         int stale = 0, st = 0;
         sel::APSOLD(table_name, dir, user, c.integer(), stale, st);
         c.out(stale);
         c.out(st);
       }},
      // hidden features
      {"HIDINI", [](Call&) { sel::HIDINI(); }},
      {"HIDCHK", [](Call& c) { c.out(sel::HIDCHK(c.integer()) ? 1 : 0); }},
      {"HIDINF", [](Call& c) { c.out(sel::HIDINF(c.integer())); }},
      // spatial bins
      {"BINSL22", [](Call& c) { bin_select(c, sel::BINSL22); }},
      {"BINSL2", [](Call& c) { bin_select(c, sel::BINSL2); }},
      {"BINOPN", [](Call& c) { int nodes = 0, st = 0; sel::BINOPN(c.text(), nodes, st); c.out(nodes); c.out(st); }},
      {"BINHDR", [](Call& c) {
         // The routine sizes this vector, and its full length is printed. The array can be handed
         // to BINSEA as its directory. The status follows the array even when the directory comes
         // back empty.
         std::vector<int> dir;
         int st = 0;
         sel::BINHDR(dir, c.integer(), st);
         c.out_array(dir);
         c.out(st);
       }},
      {"BINSEA", [](Call& c) {
         const std::vector<double> d = c.array();
         std::vector<int> dir;
         // The script's numbers arrive as doubles and the cast drops any fraction, so 7.9 becomes
         // 7.
         for (double v : d) dir.push_back(static_cast<int>(v));
         const int nodes = c.integer();
         // A negative count is refused before the cast, which would turn -1 into a huge size. The
         // product is formed in size_t, so doubling a large count cannot overflow an int. For 3
         // nodes at least 6 numbers are needed: 5 throw, 8 pass and the surplus stays in dir.
         if (nodes < 0 || dir.size() < 2 * static_cast<std::size_t>(nodes))
           throw std::runtime_error("a directory of two numbers a node was expected");
         double b[4];
         box_of(c, b);
         // Here the map is an input, unlike in BINSL2 and BINSL22: the script must have one ready,
         // and reads and closes it itself afterwards.
         const int map = c.integer();
         int count = 0, total = 0, st = 0;
         sel::BINSEA(dir, nodes, b, map, count, total, st);
         c.out(count);
         c.out(total);
         c.out(st);
       }},
      {"BINCLO", [](Call&) { sel::BINCLO(); }},
      // AKA channels
      {"AKAMGR", [](Call& c) { const int ch = c.integer(); sel::AKAMGR(ch, c.integer()); }},
      {"AKAGET", [](Call& c) {
         const int ch = c.integer();
         int v = 0;
         sel::AKAGET(ch, c.integer(), v);
         c.out(v);
       }},
      // base services: bit maps, record files and tables to hand on
      {"BITCRE", [](Call& c) { int m = 0; vm::BITCRE(m); c.out(m); }},
      {"BITCLS", [](Call& c) { vm::BITCLS(c.integer()); }},
      {"BITSET", [](Call& c) {
         // The map comes last in the script, after n and v, as in BITGET, where it follows n.
         const int n = c.integer(), v = c.integer();
         vm::BITSET(n, v, c.integer());
       }},
      {"BITGET", [](Call& c) { const int n = c.integer(); c.out(vm::BITGET(n, c.integer())); }},
      {"VCREAT", [](Call& c) {
         const std::string name = c.text();
         int ch = 0, st = 0;
         // A script chooses the name and one number; the other creation settings are fixed here.
         // The channel is printed before the status, so a script should look at the second output
         // before using the first.
         vm::VCREAT(name, c.integer(), 2, 1, 2, 0, ch, st);
         c.out(ch);
         c.out(st);
       }},
      {"VOPEN", [](Call& c) {
         const std::string name = c.text();
         int ch = 0, type = 0, info[4] = {}, st = 0;
         // info has to be supplied for the call but is not printed, so a script gets channel, type
         // and status.
         vm::VOPEN(name, c.integer(), 2, ch, type, info, st);
         c.out(ch);
         c.out(type);
         c.out(st);
       }},
      {"VCLOSE", [](Call& c) { int st = 0; vm::VCLOSE(c.integer(), st); c.out(st); }},
      {"MEROPN", [](Call& c) {
         const std::string table_name = c.text(), dir = c.text(), user = c.text();
         int ch = 0, nrec = 0, len = 0;
         // len is received because the routine returns it, yet a script sees just the channel and
         // the record count. The channel is what MERCLS takes to close the table again.
         vm::MEROPN(table_name, dir, user, c.integer(), ch, nrec, len);
         c.out(ch);
         c.out(nrec);
       }},
      {"MERCLS", [](Call& c) { vm::MERCLS(c.integer()); }},
  });
  // clang-format on
}

const gkscript::Table& selection_value_routines() {
  // The lambda runs once, on the first call, since a local static is initialised a single time.
  // Filling a local table first lets the finished one be const, so no entry can be added after it
  // has been handed out.
  static const gkscript::Table table = [] {
    gkscript::Table all;
    routines_from_selbitc(all);
    routines_from_selkey(all);
    return all;
  }();
  return table;
}
