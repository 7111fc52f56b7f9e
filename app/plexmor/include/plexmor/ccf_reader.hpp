// The conversion control file reader: a CCF read line by line through the
// macro language's file reader and the command-line token routines into a
// ConvCtrl, every statement checked and every refusal reported with its line
// number. A refused statement stays in the record with valid 0.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "plexmor/convctrl.hpp"

namespace plx {

// Byte order asked for by SETBYTEORDER: 0 none, 1 most significant byte
// first, 2 least. Set at most once; it holds for the whole run.
std::int32_t& ccf_byte_order();
// Lines fetched by the reader of the current file.
std::int32_t& ccf_line_number();
// Faults the reader reported in the current file: statements and values it
// refused, arguments missing or left over, words it does not know.
std::int32_t& ccf_fault_count();
// The lines of those faults, each once, in the order of the file (a fault
// of the file as a whole has no line).
std::vector<std::int32_t>& ccf_fault_lines();

namespace ccf {

// Reads the CCF at `path`. Status 0 (a null record for an empty path), -1
// the file cannot be read (reported at the severity ERROR), -2 the first
// keyword is not EXPORT or IMPORT, -3 the EXPORT section failed, -4 the
// IMPORT section failed; only status 0 with a path gives a record.
ConvCtrlPtr ConvCtrl(std::string_view path, int& status);

}  // namespace ccf

// Section readers: they leave the token that ended the section peeked and
// its kind in `code`.
int rd_export(ConvCtrl& cc, int& code);
int rd_import(ConvCtrl& cc, int& code);
// Block readers: `done` is 1 when the section ended, 0 when only the block
// did; `code` is the kind of the peeked token that ended it.
int rd_export_global(ConvCtrl& cc, int& done, int& code);
int rd_export_feacls(ConvCtrl& cc, int& done, int& code);
int rd_export_primcls(ConvCtrl& cc, int& done, int& code);
// A JOIN block: returns with the first line after it peeked, its kind and
// text in the outputs.
int prs_join(ccf_join_block& join, int& code, std::string& text, int& length);

// Statement parsers: each reads the rest of the statement's line. 0, -1 a
// required argument is missing, -3 too many arguments; the readers go by the
// statement's valid flag.
int prs_itembecomes(ccf_statement& s);
int prs_addcolumn(ccf_statement& s);
int prs_columnbecomes(ccf_statement& s);
int prs_additem(ccf_statement& s);
int prs_set(ccf_statement& s);
int prs_set_narrative(ccf_statement& s);
int prs_set_description(ccf_statement& s);
int prs_set_covdesc(ccf_statement& s);
int prs_set_null(ccf_statement& s);
int prs_ignore(ccf_statement& s);
int prs_create(ccf_statement& s);
int prs_create_narrative(ccf_statement& s);
int prs_nocat(ccf_statement& s);
int prs_setvdt(ccf_statement& s);
int prs_setbyteorder(ccf_statement& s);
int prs_tin(ccf_statement& s);
int prs_tidx_type(ccf_statement& s);
int prs_schema(ccf_statement& s);
int prs_groupby(ccf_statement& s);
void groupby_itembecomes(ccf_statement& s, std::string_view item);
// Block headers: 0, or -1.
int prs_featureclass(ccf_feature_class& block);
int prs_primitiveclass(ccf_primitive_class& block);
int prs_import_featureclass(ccf_feature_class& block);

// Argument slots: add_arg appends an argument of at most size - 1
// characters (empty without a text); append_arg first sets the count.
void add_arg(ccf_statement& s, int size, const char* text);
void append_arg(ccf_statement& s, int count, int size, const char* text);

}  // namespace plx
