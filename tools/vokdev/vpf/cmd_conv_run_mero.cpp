// "vokdev conv run SCRIPT", continued: the MERO table handle's item list and
// listing, and the extra table of item definitions x_itmdef, by their
// names. A handle is @M (from open_mero, define_mero_table or
// read_x_itmdef); item definitions are named by their index K in the
// handle's list, from 0; five values are [POSITION WIDTH TYPE DECIMALS
// OUTPUT].
#include <cstdio>
#include <stdexcept>
#include <string>
#include <vector>

#include "conv_run_handles.hpp"
#include "extra_items.hpp"
#include "gk_script.hpp"
#include "mero_handle.hpp"
#include "primitive_tables.hpp"
#include "plexmor/convctrl.hpp"
#include "vpf/vpf_table.hpp"
#include "vpf/vpf_util.hpp"

namespace vokdev::conv_script {

namespace {

using gkscript::Call;

plx::mero_item_list& list_of(plx::mero_table_rec& m) {
  if (!m.items) m.items = std::make_unique<plx::mero_item_list>();
  return *m.items;
}

plx::mero_item_def& def_of(plx::mero_table_rec& m, int k) {
  plx::mero_item_list& l = list_of(m);
  if (k < 0 || static_cast<std::size_t>(k) >= l.defs.size())
    throw std::runtime_error("K is 0 to " + std::to_string(l.defs.size()) + " - 1");
  return l.defs[static_cast<std::size_t>(k)];
}

void five(Call& c, std::int32_t (&v)[5]) {
  const std::vector<std::int32_t> in = c.ints(5);
  if (in.size() != 5) throw std::runtime_error("five values were expected");
  for (int i = 0; i < 5; ++i) v[i] = in[static_cast<std::size_t>(i)];
}

// The item definitions of a list, a line each.
void put_defs(const plx::mero_item_list& l) {
  std::string out;
  for (const plx::mero_item_def& d : l.defs) out += plx::format_mero_item(d) + "\n";
  std::fflush(stdout);
  std::fputs(out.c_str(), stdout);
  std::fflush(stdout);
}

}  // namespace

const gkscript::Table& mero_routines() {
  static const gkscript::Table table_of = [] {
    gkscript::Table names;
    // clang-format off
    names.insert({
        // read_mero_items @M: the definitions a line each, then ITEMS TOTAL
        // (the list of the table on the handle's channel, which the handle
        // then holds; 0 0 without one).
        {"read_mero_items", [](Call& c) {
           plx::mero_table_rec& m = mero(c);
           std::unique_ptr<plx::mero_item_list> l = plx::read_mero_items(m.channel);
           if (l) put_defs(*l);
           c.out(l ? l->item_count : 0);
           c.out(l ? l->total_count : 0);
           if (l) m.items = std::move(l);
         }},
        // set_mero_item @M K "NAME" POSITION WIDTH TYPE DECIMALS OUTPUT: RESULT;
        // set_mero_item_values @M K "NAME" [FIVE]: RESULT.
        {"set_mero_item", [](Call& c) {
           plx::mero_table_rec& m = mero(c);
           plx::mero_item_def& d = def_of(m, c.integer());
           const std::string name = c.text();
           const int pos = c.integer(), width = c.integer(), type = c.integer(), dec = c.integer(),
                     out = c.integer();
           c.out(plx::set_mero_item(d, name, pos, width, type, dec, out));
         }},
        {"set_mero_item_values", [](Call& c) {
           plx::mero_table_rec& m = mero(c);
           plx::mero_item_def& d = def_of(m, c.integer());
           const std::string name = c.text();
           std::int32_t v[5];
           five(c, v);
           c.out(plx::set_mero_item_values(d, name, v));
         }},
        // append_mero_item @M "NAME" [FIVE]: RESULT ITEMS TOTAL.
        {"append_mero_item", [](Call& c) {
           plx::mero_table_rec& m = mero(c);
           const std::string name = c.text();
           std::int32_t v[5];
           five(c, v);
           plx::mero_item_list& l = list_of(m);
           c.out(plx::append_mero_item(l, name, v));
           c.out(l.item_count);
           c.out(l.total_count);
         }},
        // format_mero_item @M K: "LINE"; dump_mero_handle @M: the listing,
        // then RESULT.
        {"format_mero_item", [](Call& c) {
           plx::mero_table_rec& m = mero(c);
           c.out_text(plx::format_mero_item(def_of(m, c.integer())));
         }},
        {"dump_mero_handle", [](Call& c) {
           plx::mero_table_rec& m = mero(c);
           std::fflush(stdout);
           const int r = plx::dump_mero_handle(stdout, m);
           std::fflush(stdout);
           c.out(r);
         }},
        // ralloc_list @M COUNT: 1 when resized; store_mero_item @M USED TOTAL
        // "NAME" [FIVE]: DEFINITIONS (the size of the array after it).
        {"ralloc_list", [](Call& c) {
           plx::mero_table_rec& m = mero(c);
           const int n = c.integer();
           if (n < 0 || n > 32767) throw std::runtime_error("COUNT is 0 to 32767");
           c.out(plx::ralloc_list(list_of(m).defs, static_cast<std::size_t>(n)) ? 1 : 0);
         }},
        {"store_mero_item", [](Call& c) {
           plx::mero_table_rec& m = mero(c);
           const int used = c.integer(), total = c.integer();
           if (used < 0 || total < used || total > 32766) throw std::runtime_error("0 <= USED <= TOTAL < 32767");
           const std::string name = c.text();
           std::int32_t v[5];
           five(c, v);
           c.out(static_cast<double>(plx::store_mero_item(used, total, list_of(m).defs, name, v).size()));
         }},
        // free_mero_items @M: the handle's list released; free_mero_handle @M:
        // RESULT (the channel stays open).
        {"free_mero_items", [](Call& c) { plx::free_mero_items(mero(c).items); }},
        {"free_mero_handle", [](Call& c) { c.out(plx::free_mero_handle(&mero(c))); }},

        // The extra table of item definitions.
        // write_x_itmdef @M "VPFDIRECTORY" @CC|0: RESULT.
        {"write_x_itmdef", [](Call& c) {
           plx::mero_table_rec& m = mero(c);
           const std::string dir = c.text();
           const plx::ConvCtrl* cc = c.handle<plx::ConvCtrl>();
           std::fflush(stdout);
           c.out(plx::write_x_itmdef(m, dir, cc));
         }},
        // export_xitmdef "COVERAGE" "VPFDIRECTORY": RESULT.
        {"export_xitmdef", [](Call& c) {
           const std::string cov = c.text(), dir = c.text();
           std::fflush(stdout);
           c.out(plx::export_xitmdef(cov, dir));
         }},
        // deltblrec @T [ROWS] "NEWPATH" "HEADER": RESULT (the rows, from 1,
        // left out of the copy; "" for the table's own header).
        {"deltblrec", [](Call& c) {
           const vpf::table_handle& t = table(c);
           const std::vector<std::int32_t> rows = c.ints();
           const std::string path = c.text();
           std::string header = c.text();
           if (header.empty()) header = plx::table_header_string(t);
           vpf::vpf_bitset drop = vpf::set_init(t.nrows);
           for (const std::int32_t r : rows)
             if (r >= 1 && r <= t.nrows) vpf::set_insert(r, drop);
           std::fflush(stdout);
           const int result = plx::deltblrec(t, drop, path, header);
           vpf::set_destroy(drop);
           c.out(result);
         }},
        // dump_extra_items @X: the listing; format_extra_item @X K: "TEXT" of
        // the extra definitions' record K (from 0).
        {"dump_extra_items", [](Call& c) {
           const plx::mero_table_rec& x = mero(c);
           std::fflush(stdout);
           plx::dump_extra_items(stdout, x);
           std::fflush(stdout);
         }},
        {"format_extra_item", [](Call& c) {
           const plx::mero_table_rec& x = mero(c);
           const int k = c.integer();
           if (!x.items || k < 0 || static_cast<std::size_t>(k) >= x.items->records.size())
             throw std::runtime_error("K is a record of the extra item definitions, from 0");
           c.out_text(plx::format_extra_item(x.items->records[static_cast<std::size_t>(k)]));
         }},
    });
    // clang-format on
    return names;
  }();
  return table_of;
}

}  // namespace vokdev::conv_script
