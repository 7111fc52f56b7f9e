// "vokdev conv run SCRIPT", continued: the conversion control file reader's
// section, block and statement readers by their names. They read the lines
// of a file opened with ccf_input, one line after another, as the reader of
// a whole file does:
//   ccf_input "FILE": STATUS          opens FILE (0, or -1 when it cannot be read)
//   ccf_input_end                      closes it
//   ccf_record: @CC                    a new, empty control record
// A statement parser (prs_itembecomes ... prs_groupby) takes the next line,
// consumes its keyword (two words for SET NARRATIVE, SET DESCRIPTION, SET
// COVDESC, SET NULL and CREATE NARRATIVE) and parses the rest of the line:
// RESULT VALID CODE "ARGUMENT"... A block header (prs_featureclass,
// prs_primitiveclass, prs_import_featureclass) does the same with a new
// block and prints the block. The readers rd_export, rd_import (after the
// section word of the next line) and rd_export_global, rd_export_feacls,
// rd_export_primcls, prs_join read into a record or block and hand back the
// kind of the token that ended them, which the next reader takes up.
#include <algorithm>
#include <cstdio>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "ccf_reader_start.hpp"
#include "gk_script.hpp"
#include "plexmor/ccf_reader.hpp"
#include "plexmor/convctrl.hpp"
#include "voklib/parsers.hpp"
#include "zep/bindings.hpp"

namespace vokdev::conv_script {

namespace {

using gkscript::Call;

struct Reading {
  bool open = false;
  // The kind of the token a reader left peeked for the next one; 0 when
  // the next reader starts on a new line.
  int pending = 0;
  std::vector<std::unique_ptr<plx::ConvCtrl>> records;
  std::vector<std::unique_ptr<plx::ccf_join_block>> joins;
};
Reading& reading() {
  static Reading r;
  return r;
}

void must_be_open() {
  if (!reading().open) throw std::runtime_error("no control file is open (ccf_input \"FILE\")");
}

// The first token of the next line (or the one a reader left peeked): its
// kind and text.
int first_token(std::string& text) {
  must_be_open();
  int kind = 0, length = 0;
  char buf[96] = {};
  if (reading().pending != 0) {
    vok::peektokC(1, &kind, buf, &length);
  } else {
    ++plx::ccf_line_number();
    vok::peektokC(0, &kind, buf, &length);
  }
  reading().pending = 0;
  text.assign(buf, static_cast<std::size_t>(std::max(length, 0)));
  return kind;
}

// Consumes `words` words of the next line; the first is the statement's text.
std::string keyword(int words) {
  std::string text;
  first_token(text);
  std::string first;
  for (int k = 0; k < words; ++k) {
    char buf[96] = {};
    int length = 0;
    vok::prsstrC(1, buf, static_cast<int>(sizeof buf), &length);
    if (k == 0) first = buf;
  }
  return first;
}

void show_statement(Call& c, int result, const plx::ccf_statement& s) {
  c.out(result);
  c.out(s.valid);
  c.out(s.code);
  for (const std::string& a : s.args) c.out_text(a);
}

using Parser = int (*)(plx::ccf_statement&);

// A statement of the code, valid until its parser refuses it, as the block
// readers make it.
gkscript::Routine statement(Parser parse, int code, int words) {
  return [parse, code, words](Call& c) {
    plx::ccf_statement s;
    s.text = keyword(words);
    s.line = plx::ccf_line_number();
    s.code = code;
    s.valid = 1;
    std::fflush(stdout);
    const int r = parse(s);
    std::fflush(stdout);
    show_statement(c, r, s);
  };
}

plx::ConvCtrl& record_of(Call& c) { return c.held<plx::ConvCtrl>("a control record"); }

}  // namespace

void clear_ccf_handles() {
  Reading& r = reading();
  if (r.open) zep::zependC();
  r.open = false;
  r.pending = 0;
  r.records.clear();
  r.joins.clear();
}

const gkscript::Table& ccf_routines() {
  static const gkscript::Table table_of = [] {
    gkscript::Table names;
    // clang-format off
    names.insert({
        {"ccf_input", [](Call& c) {
           const std::string file = c.text();
           vokdev::start_ccf_reader();
           Reading& r = reading();
           if (r.open) zep::zependC();
           r.open = false;
           r.pending = 0;
           zep::zeplinC("END");
           zep::zeplinC("STOP");
           plx::ccf_line_number() = 0;
           plx::ccf_fault_count() = 0;
           plx::ccf_fault_lines().clear();
           std::fflush(stdout);
           const int st = zep::zepfilC(file.c_str(), " ") == 0 ? 0 : -1;
           r.open = st == 0;
           c.out(st);
         }},
        {"ccf_input_end", [](Call&) {
           if (reading().open) zep::zependC();
           reading().open = false;
           reading().pending = 0;
         }},
        {"ccf_record", [](Call& c) {
           auto cc = std::make_unique<plx::ConvCtrl>();
           plx::ConvCtrl* p = cc.get();
           reading().records.push_back(std::move(cc));
           c.out_handle(p);
         }},

        // Sections: after the section word of the next line. RESULT CODE.
        {"rd_export", [](Call& c) {
           plx::ConvCtrl& cc = record_of(c);
           keyword(1);
           cc.has_export = 1;
           int code = 0;
           std::fflush(stdout);
           const int r = plx::rd_export(cc, code);
           reading().pending = code;
           c.out(r);
           c.out(code);
         }},
        {"rd_import", [](Call& c) {
           plx::ConvCtrl& cc = record_of(c);
           keyword(1);
           cc.has_import = 1;
           int code = 0;
           std::fflush(stdout);
           const int r = plx::rd_import(cc, code);
           reading().pending = code;
           c.out(r);
           c.out(code);
         }},
        // Blocks: RESULT DONE CODE.
        {"rd_export_global", [](Call& c) {
           plx::ConvCtrl& cc = record_of(c);
           must_be_open();
           int done = 0, code = 0;
           std::fflush(stdout);
           const int r = plx::rd_export_global(cc, done, code);
           reading().pending = code;
           c.out(r);
           c.out(done);
           c.out(code);
         }},
        {"rd_export_feacls", [](Call& c) {
           plx::ConvCtrl& cc = record_of(c);
           std::string text;
           first_token(text);
           int done = 0, code = 0;
           std::fflush(stdout);
           const int r = plx::rd_export_feacls(cc, done, code);
           reading().pending = code;
           c.out(r);
           c.out(done);
           c.out(code);
         }},
        {"rd_export_primcls", [](Call& c) {
           plx::ConvCtrl& cc = record_of(c);
           std::string text;
           first_token(text);
           int done = 0, code = 0;
           std::fflush(stdout);
           const int r = plx::rd_export_primcls(cc, done, code);
           reading().pending = code;
           c.out(r);
           c.out(done);
           c.out(code);
         }},
        // prs_join: after the JOIN word of the next line. RESULT VALID
        // "JOINTABLE" "MEROTABLE" STATEMENTS CODE "TEXT" LENGTH.
        {"prs_join", [](Call& c) {
           keyword(1);
           plx::ccf_join_block j;
           int code = 0, length = 0;
           std::string text;
           std::fflush(stdout);
           const int r = plx::prs_join(j, code, text, length);
           reading().pending = code;
           c.out(r);
           c.out(j.valid);
           c.out_text(j.join_table);
           c.out_text(j.mero_table.value_or(""));
           c.out(j.statement_count());
           c.out(code);
           c.out_text(text);
           c.out(length);
         }},

        // Block headers: RESULT VALID, then the block.
        {"prs_featureclass", [](Call& c) {
           keyword(1);
           plx::ccf_feature_class b;
           std::fflush(stdout);
           const int r = plx::prs_featureclass(b);
           c.out(r);
           c.out(b.valid);
           c.out(b.type);
           c.out(b.ignore);
           c.out(b.one);
           c.out_text(b.name);
           c.out_text(b.subclass.value_or(""));
           c.out_text(b.table.value_or(""));
           c.out_text(b.description.value_or(""));
           c.out_text(b.source_table.value_or(""));
         }},
        {"prs_import_featureclass", [](Call& c) {
           keyword(1);
           plx::ccf_feature_class b;
           std::fflush(stdout);
           const int r = plx::prs_import_featureclass(b);
           c.out(r);
           c.out(b.valid);
           c.out(b.type);
           c.out(b.ignore);
           c.out_text(b.name);
         }},
        {"prs_primitiveclass", [](Call& c) {
           keyword(1);
           plx::ccf_primitive_class b;
           std::fflush(stdout);
           const int r = plx::prs_primitiveclass(b);
           c.out(r);
           c.out(b.valid);
           c.out(b.type);
           c.out_text(b.name);
         }},

        // Statements: RESULT VALID CODE "ARGUMENT"...
        {"prs_itembecomes", statement(&plx::prs_itembecomes, 2, 1)},
        {"prs_addcolumn", statement(&plx::prs_addcolumn, 3, 1)},
        {"prs_columnbecomes", statement(&plx::prs_columnbecomes, 102, 1)},
        {"prs_additem", statement(&plx::prs_additem, 103, 1)},
        {"prs_set", statement(&plx::prs_set, 202, 1)},
        {"prs_set_narrative", statement(&plx::prs_set_narrative, 2301, 2)},
        {"prs_set_description", statement(&plx::prs_set_description, 2302, 2)},
        {"prs_set_covdesc", statement(&plx::prs_set_covdesc, 2303, 2)},
        {"prs_set_null", statement(&plx::prs_set_null, 2304, 2)},
        {"prs_ignore", statement(&plx::prs_ignore, 203, 1)},
        {"prs_create", statement(&plx::prs_create, 204, 1)},
        {"prs_create_narrative", statement(&plx::prs_create_narrative, 2300, 2)},
        {"prs_nocat", statement(&plx::prs_nocat, 206, 1)},
        {"prs_setvdt", statement(&plx::prs_setvdt, 208, 1)},
        {"prs_setbyteorder", statement(&plx::prs_setbyteorder, 212, 1)},
        {"prs_tin", statement(&plx::prs_tin, 217, 1)},
        {"prs_tidx_type", statement(&plx::prs_tidx_type, 2416, 1)},
        {"prs_schema", statement(&plx::prs_schema, 210, 1)},
        {"prs_groupby", statement(&plx::prs_groupby, 211, 1)},
        // groupby_itembecomes "ITEM": VALID "ARGUMENT"... (the statement made).
        {"groupby_itembecomes", [](Call& c) {
           plx::ccf_statement s;
           plx::groupby_itembecomes(s, c.text());
           c.out(s.valid);
           for (const std::string& a : s.args) c.out_text(a);
         }},
        // add_arg SIZE "TEXT"|0 and append_arg COUNT SIZE "TEXT"|0 on a new
        // statement without arguments: COUNT "ARGUMENT"... after the call.
        {"add_arg", [](Call& c) {
           plx::ccf_statement s;
           const int size = c.integer();
           const bool given = c.next_is_text();
           const std::string text = given ? c.text() : (c.integer(), std::string());
           plx::add_arg(s, size, given ? text.c_str() : nullptr);
           c.out(s.arg_count());
           for (const std::string& a : s.args) c.out_text(a);
         }},
        {"append_arg", [](Call& c) {
           plx::ccf_statement s;
           const int count = c.integer(), size = c.integer();
           const bool given = c.next_is_text();
           const std::string text = given ? c.text() : (c.integer(), std::string());
           plx::append_arg(s, count, size, given ? text.c_str() : nullptr);
           c.out(s.arg_count());
           for (const std::string& a : s.args) c.out_text(a);
         }},
    });
    // clang-format on
    return names;
  }();
  return table_of;
}

}  // namespace vokdev::conv_script
