// The conversion control record: the in-memory form of a conversion control
// file (CCF), with its statements, FEATURECLASS, JOIN and PRIMITIVECLASS
// blocks, the lookup of feature-class blocks, the NOCAT query, the freeing
// and the dump.
//
// Counts are the sizes of the arrays; a text that the file format allows to
// be absent is an empty std::optional. No CCF at all is a null record, which
// every user accepts and then applies its defaults.
#pragma once

#include <cstdint>
#include <cstdio>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace plx {

// Statement codes: the keyword codes of the CCF vocabulary, and the four
// two-word SET statements.
enum CcfCode : std::int32_t {
  kInvalidStatement = -1,
  kItemBecomes = 2,
  kAddColumn = 3,
  kColumnBecomes = 102,
  kAddItem = 103,
  kSet = 202,
  kIgnore = 203,
  kCreate = 204,
  kNoCat = 206,
  kSetVdt = 208,
  kJoin = 209,
  kSchema = 210,
  kGroupBy = 211,
  kSetByteOrder = 212,
  kTin = 217,
  kCreateNarrative = 2300,
  kSetNarrative = 2301,
  kSetDescription = 2302,
  kSetCovDesc = 2303,
  kSetNull = 2304,
  kTidxType = 2416,
};

// Import feature types (the VPF feature type codes).
enum VpfFeatureType : std::int32_t {
  kLineType = 2201,
  kAreaType = 2202,
  kTextType = 2203,
  kEpointType = 2204,
  kCpointType = 2205,
  kComplexType = 2208,
};

// Export FEATURECLASS type of a COMPLEX block.
inline constexpr std::int32_t kComplexClass = 99;

// Primitive class codes of PRIMITIVECLASS blocks.
enum PrimitiveClass : std::int32_t {
  kPrimEnd = 1,
  kPrimEdg = 2,
  kPrimFac = 3,
  kPrimCnd = 4,
  kPrimTxt = 6,
  kPrimRng = 7,
  kPrimFbr = 8,
  kPrimEbr = 9,
  kPrimFca = 2410,
  kPrimEndFit = 2411,
  kPrimCndFit = 2412,
  kPrimEdgFit = 2413,
  kPrimFacFit = 2414,
  kPrimTxtFit = 2415,
};

struct ccf_statement {
  std::string text;  // the keyword as written
  std::int32_t code = kInvalidStatement;
  std::int16_t valid = 0;
  std::vector<std::string> args;  // "#" for an argument given as "#" or not filled
  std::int32_t line = 0;          // the line of the control file it was read from

  std::int16_t arg_count() const { return static_cast<std::int16_t>(args.size()); }
};

struct ccf_join_block {
  std::string join_table;                 // as written
  std::optional<std::string> mero_table;  // upper case
  std::vector<ccf_statement> statements;  // ITEMBECOMES, ADDCOLUMN and IGNORE
  std::int16_t valid = 0;

  std::int32_t statement_count() const { return static_cast<std::int32_t>(statements.size()); }
};

struct ccf_feature_class {
  std::int32_t type = 0;
  std::string name;
  std::optional<std::string> subclass;
  std::optional<std::string> table;
  std::optional<std::string> description;
  std::optional<std::string> source_table;
  std::int16_t valid = 0;
  std::int16_t ignore = 0;
  std::int16_t one = 0;
  std::vector<ccf_statement> statements;
  std::vector<ccf_join_block> joins;

  std::int32_t statement_count() const { return static_cast<std::int32_t>(statements.size()); }
  std::int32_t join_count() const { return static_cast<std::int32_t>(joins.size()); }
};

struct ccf_primitive_class {
  std::int32_t type = 0;
  std::string name;
  std::int16_t valid = 0;
  std::vector<ccf_statement> statements;  // ITEMBECOMES and IGNORE

  std::int32_t statement_count() const { return static_cast<std::int32_t>(statements.size()); }
};

struct ConvCtrl {
  std::string file_name;  // without its directory
  std::string directory;
  std::int16_t has_export = 0;
  std::vector<ccf_statement> export_statements;
  std::vector<ccf_feature_class> export_classes;
  std::vector<ccf_primitive_class> primitive_classes;
  std::int16_t has_import = 0;
  std::vector<ccf_statement> import_statements;
  std::vector<ccf_feature_class> import_classes;

  std::int32_t export_count() const { return static_cast<std::int32_t>(export_statements.size()); }
  std::int16_t export_class_count() const { return static_cast<std::int16_t>(export_classes.size()); }
  std::int16_t primitive_class_count() const { return static_cast<std::int16_t>(primitive_classes.size()); }
  std::int32_t import_count() const { return static_cast<std::int32_t>(import_statements.size()); }
  std::int16_t import_class_count() const { return static_cast<std::int16_t>(import_classes.size()); }
};

using ConvCtrlPtr = std::unique_ptr<ConvCtrl>;

// The blocks of one direction (1 import, 0 export) and type, in file order.
// Export types 6, 7, 8 and 11 are narrowed by the subclass (see the .cpp).
// Any other direction, a null record or the type -99 give none; `count`
// receives the number found.
std::vector<const ccf_feature_class*> get_feacls(int direction, int type, std::string_view subclass, const ConvCtrl* cc,
                                                 int& count);
// 1 when the coverage attribute table is to be written: 0 only when the
// export global statements hold a NOCAT statement, valid or not.
int want_cat(const ConvCtrl* cc);
// True when the export blocks of a class and subclass ask for it: there are
// none, or one of them is valid and not IGNORE.
bool export_class_asked_for(const ConvCtrl* cc, int type, std::string_view subclass);
// The ignore flag of the first block get_feacls finds; 0 when none.
int feacls_ignored(int direction, int type, std::string_view subclass, const ConvCtrl* cc);
// VPF feature type code to primitive class: 2201 2, 2202 3, 2203 6, 2204 1,
// 2205 4, 2208 0, -99 -99, anything else -1.
int vpf_type_to_primclass(int vpf_type);
// "TYPE.subclass" to a VPF feature type code (-2 for an unknown type word)
// and the subclass (empty without a "."); returns 0.
int vpf_feature_type_code(std::string_view text, int& code, std::string& subclass);

// Frees the record and everything it owns (a null record is accepted); 0.
int free_convctrl(ConvCtrlPtr& cc);
// Empties one block or one statement.
void free_feacls(ccf_feature_class& block);
void free_statement(ccf_statement& statement);

// The dump, for testing a CCF by eye. dump_convctrl writes it to `out`
// (standard output by default), nothing for a null record; returns 0. The
// other three append their part to a text.
int dump_convctrl(const ConvCtrl* cc, std::FILE* out = stdout);
std::string convctrl_dump_text(const ConvCtrl* cc);
void feacls_dump(const ccf_feature_class& block, std::string& out);
void join_dump(const ccf_join_block& join, std::string& out);
void stmt_dump(const ccf_statement& statement, int indent, std::string& out);

}  // namespace plx
