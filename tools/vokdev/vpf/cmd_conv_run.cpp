// "vokdev conv run SCRIPT": steps of the converters by their names, one a
// line, their inputs in order as in "gk run" (numbers, "texts", [arrays],
// @handles); outputs and results are printed after the name. The
// conversion control record and its queries and dumps, the face and ring
// tables of an export with the steps of the ring cleaning, the value
// description tables with their code table, and the VPF rows that become
// MERO records. A few lines make what those take: ConvCtrl reads a control
// file, vpf_open_table and open_mero open tables, init_convmap and
// convmap_set make a conversion map, ring_cleaning_open the tables of one
// ring cleaning.
#include <cstdio>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "ccf_reader_start.hpp"
#include "conv_run_handles.hpp"
#include "convmap.hpp"
#include "feature_export.hpp"
#include "gk_script.hpp"
#include "mero_handle.hpp"
#include "plexmor/ccf_reader.hpp"
#include "plexmor/convctrl.hpp"
#include "primitive_defs.hpp"
#include "primitive_tables.hpp"
#include "row_to_record.hpp"
#include "tin_script_bind.hpp"
#include "vdt_hash.hpp"
#include "vmbase/msg.hpp"
#include "vmfeat/mero.hpp"
#include "vokdev.hpp"
#include "voklib/parsers.hpp"
#include "voklib/vocab.hpp"
#include "vpf/vpf_table.hpp"
#include "zep/lifecycle.hpp"
#include "zep/reader.hpp"
#include "zep/records.hpp"
#include "zep/registration.hpp"

namespace vokdev::conv_script {

// The export's column definitions, region joins, narratives, TIN coupling
// and item types (cmd_conv_run_export.cpp).
const gkscript::Table& export_routines();
void clear_export_handles();
// The items of an import (cmd_conv_run_items.cpp).
const gkscript::Table& item_routines();
void clear_item_handles();
// The MERO table handle and the extra table of item definitions
// (cmd_conv_run_mero.cpp).
const gkscript::Table& mero_routines();
// Feature tables to attribute tables (cmd_conv_run_features.cpp).
const gkscript::Table& feature_routines();
const gkscript::Table& complex_routines();
// The MERO table export, the schema table and the import drivers
// (cmd_conv_run_drivers.cpp).
const gkscript::Table& driver_routines();
void clear_driver_handles();
// The primitives and annotation of an import (cmd_conv_run_primitives.cpp).
const gkscript::Table& primitive_import_routines();
// Label points, records to rows, entity nodes (cmd_conv_run_geometry.cpp).
const gkscript::Table& geometry_routines();
void clear_geometry_handles();
void clear_feature_handles();
// The base library operations (cmd_conv_run_base.cpp).
const gkscript::Table& base_routines();
// The import's conversion statements and set-up files
// (cmd_conv_run_import.cpp).
const gkscript::Table& import_routines();
// The control file reader's steps (cmd_conv_run_ccf.cpp).
const gkscript::Table& ccf_routines();
void clear_ccf_handles();

namespace {

using gkscript::Call;
using tinscript::bound;

// What the script's lines made; kept until the run ends.
struct Made {
  std::vector<plx::ConvCtrlPtr> records;
  std::vector<std::unique_ptr<vpf::table_handle>> tables;
  std::vector<std::unique_ptr<plx::mero_table_rec>> meros;
  std::vector<std::unique_ptr<plx::convmap>> maps;
  std::vector<std::unique_ptr<plx::vdt_hash_table>> hashes;
  std::vector<std::unique_ptr<plx::ring_cleaning_steps>> cleanings;
};
Made& made() {
  static Made m;
  return m;
}

void put_text(const std::string& t) {
  std::fflush(stdout);
  std::fwrite(t.data(), 1, t.size(), stdout);
  std::fflush(stdout);
}

// Blocks of one direction: 1 import, 0 export.
std::vector<plx::ccf_feature_class>& blocks(plx::ConvCtrl& cc, int direction) {
  if (direction != 0 && direction != 1) throw std::runtime_error("DIRECTION is 0 export or 1 import");
  return direction == 1 ? cc.import_classes : cc.export_classes;
}
template <class T>
T& nth(std::vector<T>& v, int k, const char* what) {
  if (k < 1 || static_cast<std::size_t>(k) > v.size())
    throw std::runtime_error(std::string(what) + " is 1 to " + std::to_string(v.size()));
  return v[static_cast<std::size_t>(k - 1)];
}
plx::ConvCtrl& record(Call& c) { return c.held<plx::ConvCtrl>("a control record"); }
plx::convmap& map(Call& c) { return c.held<plx::convmap>("a conversion map"); }
plx::vdt_hash_table& hash(Call& c) { return c.held<plx::vdt_hash_table>("a code table"); }
plx::ring_cleaning_steps& cleaning(Call& c) { return c.held<plx::ring_cleaning_steps>("a ring cleaning"); }
plx::walk_edge edge_of(Call& c) {
  const std::vector<std::int32_t> v = c.ints();
  if (v.size() != 7) throw std::runtime_error("an edge is [id start end right_face left_face right_edge left_edge]");
  return {v[0], v[1], v[2], v[3], v[4], v[5], v[6]};
}
// A record buffer shown as text: other bytes than printable ones as ".".
std::string shown_record(const std::vector<char>& buf, int length) {
  std::string s(buf.begin(), buf.begin() + std::min<std::ptrdiff_t>(length, static_cast<std::ptrdiff_t>(buf.size())));
  for (char& ch : s)
    if (static_cast<unsigned char>(ch) < 32 || static_cast<unsigned char>(ch) > 126) ch = '.';
  return s;
}

const gkscript::Table& routines() {
  static const gkscript::Table table_of = [] {
    gkscript::Table names;
    // clang-format off
    names.insert({
        // The conversion control record.
        // ConvCtrl "FILE": @CC STATUS (the record of a control file).
        {"ConvCtrl", [](Call& c) {
           const std::string file = c.text();
           vokdev::start_ccf_reader();
           int status = 0;
           plx::ConvCtrlPtr cc = plx::ccf::ConvCtrl(file, status);
           plx::ConvCtrl* p = cc.get();
           if (cc) made().records.push_back(std::move(cc));
           c.out_handle(p);
           c.out(status);
         }},
        // get_feacls DIRECTION TYPE "SUBCLASS" @CC: COUNT "NAME"...
        {"get_feacls", [](Call& c) {
           const int direction = c.integer(), type = c.integer();
           const std::string sub = c.text();
           plx::ConvCtrl* cc = c.handle<plx::ConvCtrl>();
           int count = 0;
           const auto found = plx::get_feacls(direction, type, sub, cc, count);
           c.out(count);
           for (const plx::ccf_feature_class* b : found) c.out_text(b->name + (b->subclass ? "." + *b->subclass : ""));
         }},
        {"want_cat", [](Call& c) { c.out(plx::want_cat(c.handle<plx::ConvCtrl>())); }},
        {"feacls_ignored", [](Call& c) {
           const int direction = c.integer(), type = c.integer();
           const std::string sub = c.text();
           c.out(plx::feacls_ignored(direction, type, sub, c.handle<plx::ConvCtrl>()));
         }},
        {"vpf_type_to_primclass", bound(&plx::vpf_type_to_primclass)},
        // vpf_feature_type_code "TYPE.SUBCLASS": CODE "SUBCLASS" RESULT.
        {"vpf_feature_type_code", [](Call& c) {
           const std::string text = c.text();
           int code = 0;
           std::string sub;
           const int r = plx::vpf_feature_type_code(text, code, sub);
           c.out(code);
           c.out_text(sub);
           c.out(r);
         }},
        // dump_convctrl @CC: the dump, then RESULT.
        {"dump_convctrl", [](Call& c) {
           plx::ConvCtrl* cc = c.handle<plx::ConvCtrl>();
           std::fflush(stdout);
           c.out(plx::dump_convctrl(cc));
         }},
        // feacls_dump @CC DIRECTION K: block K's part of the dump.
        {"feacls_dump", [](Call& c) {
           plx::ConvCtrl& cc = record(c);
           const int direction = c.integer();
           std::string out;
           plx::feacls_dump(nth(blocks(cc, direction), c.integer(), "K"), out);
           put_text(out + "\n");
         }},
        // join_dump @CC K J: JOIN block J of export block K.
        {"join_dump", [](Call& c) {
           plx::ConvCtrl& cc = record(c);
           plx::ccf_feature_class& b = nth(cc.export_classes, c.integer(), "K");
           std::string out;
           plx::join_dump(nth(b.joins, c.integer(), "J"), out);
           put_text(out + "\n");
         }},
        // stmt_dump @CC K INDENT: export global statement K.
        {"stmt_dump", [](Call& c) {
           plx::ConvCtrl& cc = record(c);
           const plx::ccf_statement& s = nth(cc.export_statements, c.integer(), "K");
           std::string out;
           plx::stmt_dump(s, c.integer(), out);
           put_text(out + "\n");
         }},
        // free_statement @CC K; free_feacls @CC DIRECTION K; free_convctrl @CC: RESULT.
        {"free_statement", [](Call& c) {
           plx::ConvCtrl& cc = record(c);
           plx::free_statement(nth(cc.export_statements, c.integer(), "K"));
         }},
        {"free_feacls", [](Call& c) {
           plx::ConvCtrl& cc = record(c);
           const int direction = c.integer();
           plx::free_feacls(nth(blocks(cc, direction), c.integer(), "K"));
         }},
        {"free_convctrl", [](Call& c) {
           plx::ConvCtrl* cc = c.release<plx::ConvCtrl>();
           auto& all = made().records;
           plx::ConvCtrlPtr owned;
           for (auto& r : all)
             if (r.get() == cc) owned = std::move(r);
           std::erase(all, nullptr);
           c.out(plx::free_convctrl(owned));
         }},

        // Tables and conversion maps for the steps below.
        // vpf_open_table "PATH" "MODE" "DEFINITION": @T STATUS.
        {"vpf_open_table", [](Call& c) {
           const std::string path = c.text(), mode = c.text(), def = c.text();
           auto h = std::make_unique<vpf::table_handle>(vpf::vpf_open_table(path, vpf::DISK, mode, def));
           const int status = h->fp ? 0 : -1;
           vpf::table_handle* p = h->fp ? h.get() : nullptr;
           if (p) made().tables.push_back(std::move(h));
           c.out_handle(p);
           c.out(status);
         }},
        {"vpf_close_table", [](Call& c) {
           vpf::table_handle* t = c.release<vpf::table_handle>();
           if (!t) throw std::runtime_error("an open VPF table (@N) was expected");
           c.out(t->close() ? 0 : -1);
         }},
        // open_mero "PATH": @M STATUS.
        {"open_mero", [](Call& c) {
           const std::string path = c.text();
           auto m = std::make_unique<plx::mero_table_rec>();
           const int status = plx::open_mero(*m, path);
           plx::mero_table_rec* p = status == 0 ? m.get() : nullptr;
           if (p) made().meros.push_back(std::move(m));
           c.out_handle(p);
           c.out(status);
         }},
        {"merclsC", [](Call& c) { c.out(vm::merclsC(static_cast<int>(mero(c).channel))); }},
        // init_convmap @T: @MAP (one entry a column, none feeding an item yet).
        {"init_convmap", [](Call& c) {
           auto m = std::make_unique<plx::convmap>(plx::init_convmap(table(c)));
           plx::convmap* p = m.get();
           made().maps.push_back(std::move(m));
           c.out_handle(p);
         }},
        // convmap_set @MAP COLUMN ITEM COUNT [PARTS] SKIP: column COLUMN (from 0)
        // feeds COUNT items from ITEM (from 0); PARTS the triplet part flags,
        // [] for none.
        {"convmap_set", [](Call& c) {
           plx::convmap& m = map(c);
           const int col = c.integer();
           if (col < 0 || static_cast<std::size_t>(col) >= m.size())
             throw std::runtime_error("COLUMN is 0 to " + std::to_string(m.size()));
           plx::convmap_entry& e = m[static_cast<std::size_t>(col)];
           e.item_index = c.integer();
           e.item_count = static_cast<std::int16_t>(c.integer());
           const std::vector<std::int32_t> parts = c.ints();
           if (parts.empty()) e.triplet_parts.reset();
           else e.triplet_parts = std::array<unsigned char, 3>{static_cast<unsigned char>(parts.size() > 0 && parts[0]),
                                                              static_cast<unsigned char>(parts.size() > 1 && parts[1]),
                                                              static_cast<unsigned char>(parts.size() > 2 && parts[2])};
           e.skip = static_cast<std::int16_t>(c.integer());
         }},
        // dump_convmap @MAP COUNT: the first COUNT entries.
        {"dump_convmap", [](Call& c) {
           plx::convmap& m = map(c);
           const int count = c.integer();
           std::fflush(stdout);
           plx::dump_convmap(m, count);
         }},

        // Face and ring tables.
        // export_face "COVERAGE" "VPFPATH" "TILE" LEVEL "FACDEF" @CC|0: RESULT
        // ("" for FACDEF: the face table's own definition).
        {"export_face", [](Call& c) {
           const std::string cov = c.text(), path = c.text(), tile = c.text();
           const int level = c.integer();
           std::string def = c.text();
           const plx::ConvCtrl* cc = c.handle<plx::ConvCtrl>();
           if (def.empty()) def = plx::build_defstr(plx::kPrimFac, cc, 0, cov, level, tile);
           std::fflush(stdout);
           c.out(plx::export_face(cov, path, tile, level, def, cc));
         }},
        // clean_rings "DIRECTORY" @CC|0: FAULTS.
        {"clean_rings", [](Call& c) {
           const std::string dir = c.text();
           const plx::ConvCtrl* cc = c.handle<plx::ConvCtrl>();
           std::fflush(stdout);
           c.out(plx::clean_rings(dir, cc));
         }},
        // ring_walk_step [EDGE] FACE NODE: NODE NEXT.
        {"ring_walk_step", [](Call& c) {
           const plx::walk_edge e = edge_of(c);
           const int face = c.integer();
           std::int32_t node = c.integer();
           const std::int32_t next = plx::ring_walk_step(e, face, node);
           c.out(node);
           c.out(next);
         }},
        {"is_dangle_edge", [](Call& c) { c.out(plx::is_dangle_edge(edge_of(c)) ? 1 : 0); }},
        {"trim_trailing_blanks", [](Call& c) { c.out_text(plx::trim_trailing_blanks(c.text())); }},
        // table_header_string @T: "HEADER".
        {"table_header_string", [](Call& c) { c.out_text(plx::table_header_string(table(c))); }},
        // ring_cleaning_open "DIRECTORY": @R READY.
        {"ring_cleaning_open", [](Call& c) {
           auto r = std::make_unique<plx::ring_cleaning_steps>(c.text());
           const bool ready = r->ready();
           plx::ring_cleaning_steps* p = r.get();
           made().cleanings.push_back(std::move(r));
           c.out_handle(p);
           c.out(ready ? 1 : 0);
         }},
        {"clean_face_rings", [](Call& c) {
           plx::ring_cleaning_steps& r = cleaning(c);
           std::fflush(stdout);
           c.out(r.clean_face_rings(c.integer()));
         }},
        // check_ring @R FACE START_EDGE: FAULTS.
        {"check_ring", [](Call& c) {
           plx::ring_cleaning_steps& r = cleaning(c);
           const int face = c.integer(), start = c.integer();
           std::fflush(stdout);
           c.out(r.check_ring(face, start));
         }},
        {"write_clean_ring", [](Call& c) {
           plx::ring_cleaning_steps& r = cleaning(c);
           const int id = c.integer();
           r.write_clean_ring(id, c.integer());
         }},
        {"write_clean_face", [](Call& c) {
           plx::ring_cleaning_steps& r = cleaning(c);
           const int face = c.integer();
           r.write_clean_face(face, c.integer());
         }},
        {"ring_cleaning_close", [](Call& c) { c.out(cleaning(c).close() ? 0 : -1); }},

        // Value description tables.
        // setvdt "COVDIR" "TABLE" "COLUMN" "LOOKUPDIR" "LOOKUP" @CC|0: RESULT.
        {"setvdt", [](Call& c) {
           const std::string cov = c.text(), tab = c.text(), col = c.text(), ldir = c.text(), lname = c.text();
           const plx::ConvCtrl* cc = c.handle<plx::ConvCtrl>();
           std::fflush(stdout);
           c.out(plx::setvdt(cov, tab, col, ldir, lname, cc));
         }},
        // hash_table_init BUCKETS KIND: @H.
        {"hash_table_init", [](Call& c) {
           const int n = c.integer(), kind = c.integer();
           if (n < 1 || n > 100000) throw std::runtime_error("BUCKETS is 1 to 100000");
           auto h = std::make_unique<plx::vdt_hash_table>(plx::hash_table_init(n, kind));
           plx::vdt_hash_table* p = h.get();
           made().hashes.push_back(std::move(h));
           c.out_handle(p);
         }},
        // hash_table_enter @H IKEY "SKEY" "DESCRIPTION".
        {"hash_table_enter", [](Call& c) {
           plx::vdt_hash_table& h = hash(c);
           const int ikey = c.integer();
           const std::string skey = c.text(), d = c.text();
           plx::hash_table_enter(h, ikey, skey, d);
         }},
        // hash_table_lookup @H IKEY "SKEY": "DESCRIPTION" FOUND.
        {"hash_table_lookup", [](Call& c) {
           plx::vdt_hash_table& h = hash(c);
           const int ikey = c.integer();
           const std::string skey = c.text();
           const std::string* d = plx::hash_table_lookup(h, ikey, skey);
           c.out_text(d ? *d : std::string());
           c.out(d ? 1 : 0);
         }},
        {"hash_table_free", [](Call& c) { plx::hash_table_free(hash(c)); }},

        // VPF rows to MERO records.
        // vpf_date_parts "DATE": NUMBER "TIME" RESULT.
        {"vpf_date_parts", [](Call& c) {
           const std::string d = c.text();
           double number = 0;
           std::string time;
           const int r = plx::vpf_date_parts(d, number, time);
           c.out(number);
           c.out_text(time);
           c.out(r);
         }},
        // vpf_column_to_items @T ROW @M @MAP COLUMN: "RECORD" RESULT (the
        // record as the buffer preparation and the column's items left it).
        {"vpf_column_to_items", [](Call& c) {
           vpf::table_handle& t = table(c);
           const int r = c.integer();
           plx::mero_table_rec& m = mero(c);
           plx::convmap& cm = map(c);
           const int col = c.integer();
           if (col < 0 || static_cast<std::size_t>(col) >= cm.size())
             throw std::runtime_error("COLUMN is 0 to " + std::to_string(cm.size()));
           if (r < 1 || r > t.nrows) throw std::runtime_error("ROW is 1 to " + std::to_string(t.nrows));
           vpf::row_type row = vpf::fetch_row(r, t);
           if (!row) throw std::runtime_error("the row cannot be read");
           const int ch = static_cast<int>(m.channel);
           const int len = std::max(vm::MERINF(ch, 2), 1);
           std::vector<char> buf(static_cast<std::size_t>(len) + 5);
           vm::meribfC(ch, buf.data(), len);
           const int result = plx::vpf_column_to_items(t, *row, m, cm[static_cast<std::size_t>(col)], buf.data(), len);
           c.out_text(shown_record(buf, len));
           c.out(result);
         }},
        // vpf_2_mero_121 @T @M @MAP: RESULT (records reach the file at merclsC).
        {"vpf_2_mero_121", [](Call& c) {
           vpf::table_handle* t = c.handle<vpf::table_handle>();
           plx::mero_table_rec* m = c.handle<plx::mero_table_rec>();
           plx::convmap* cm = c.handle<plx::convmap>();
           std::fflush(stdout);
           c.out(plx::vpf_2_mero_121(t, m, cm));
         }},
    });
    // clang-format on
    return names;
  }();
  return table_of;
}

int conv(const std::vector<std::string>& args) {
  if (args.size() != 2 || args[0] != "run") {
    std::fprintf(stderr, "usage: vokdev conv run SCRIPT\n");
    return 2;
  }
  const int rc =
      gkscript::run_file(args[1], "conv run",
                         {&routines(), &export_routines(), &item_routines(), &ccf_routines(), &import_routines(),
                          &base_routines(), &feature_routines(), &mero_routines(), &complex_routines(),
                          &driver_routines(), &geometry_routines(), &primitive_import_routines()});
  std::fflush(stdout);
  clear_export_handles();
  clear_item_handles();
  clear_ccf_handles();
  clear_feature_handles();
  clear_driver_handles();
  clear_geometry_handles();
  made().cleanings.clear();
  made().tables.clear();
  return rc;
}

}  // namespace
}  // namespace vokdev::conv_script

VOKDEV_COMMAND("conv", vokdev::conv_script::conv, "run SCRIPT: steps of the converters by their names");
