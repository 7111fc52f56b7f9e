#include "plexmor/convctrl.hpp"

#include <cstdio>
#include <algorithm>
#include <string>

#include "vmbase/text.hpp"

namespace plx {
namespace {

using vm::base::iequal;

// Types whose blocks are told apart by their subclass.
bool has_subclasses(int type) { return type == 6 || type == 7 || type == 8 || type == 11; }

bool export_block_matches(const ccf_feature_class& b, int type, std::string_view subclass) {
  if (b.type != type) return false;
  if (!has_subclasses(type)) return true;
  if (!subclass.empty()) return b.subclass && !b.subclass->empty() && iequal(*b.subclass, subclass);
  // The annotation without a subclass name; a section, route or region
  // always has one.
  return type == 6 && (!b.subclass || b.subclass->empty());
}

// "%*s%c" with the text " ": `width` blanks and the validity mark.
std::string mark_prefix(int width, bool valid) {
  std::string p(static_cast<std::size_t>(width > 1 ? width : 1), ' ');
  p += valid ? ' ' : '*';
  return p;
}

const char* statement_word(int code) {
  switch (code) {
    case kItemBecomes: return "ItemBecomes";
    case kAddColumn: return "AddColumn";
    case kColumnBecomes: return "ColumnBecomes";
    case kAddItem: return "AddItem";
    case kSet: return "Set";
    case kIgnore: return "Ignore";
    case kCreate: return "Create";
    case kSetVdt: return "SetVDT";
    case kJoin: return "Join";
    case kSchema: return "Schema";
    case kGroupBy: return "GroupBy";
    case kSetNarrative: return "SetNarrative";
    // SETBYTEORDER, TIN, CREATE NARRATIVE, SET DESCRIPTION, SET COVDESC,
    // SET NULL and TIDX_TYPE have no word of their own: the dump shows them
    // behind their keyword as invalid statements, valid as they are.
    default: return nullptr;
  }
}

void section_dump(const char* title, const std::vector<ccf_statement>& statements,
                  const std::vector<ccf_feature_class>& blocks, std::string& out) {
  out += title;
  out += "\n    Global Block:    " + std::to_string(statements.size()) + " statements ";
  for (const ccf_statement& s : statements) stmt_dump(s, 6, out);
  for (const ccf_feature_class& b : blocks) feacls_dump(b, out);
}

}  // namespace

std::vector<const ccf_feature_class*> get_feacls(int direction, int type, std::string_view subclass, const ConvCtrl* cc,
                                                 int& count) {
  std::vector<const ccf_feature_class*> found;
  count = 0;
  if (!cc || type == -99 || (direction != 0 && direction != 1)) return found;
  if (direction == 1) {
    for (const ccf_feature_class& b : cc->import_classes)
      if (b.type == type) found.push_back(&b);
  } else {
    for (const ccf_feature_class& b : cc->export_classes)
      if (export_block_matches(b, type, subclass)) found.push_back(&b);
  }
  count = static_cast<int>(found.size());
  return found;
}

bool export_class_asked_for(const ConvCtrl* cc, int type, std::string_view subclass) {
  int count = 0;
  const auto blocks = get_feacls(0, type, subclass, cc, count);
  if (count == 0) return true;
  return std::any_of(blocks.begin(), blocks.end(), [](const ccf_feature_class* b) { return b->valid && !b->ignore; });
}

int want_cat(const ConvCtrl* cc) {
  if (!cc || !cc->has_export) return 1;
  for (const ccf_statement& s : cc->export_statements)
    if (s.code == kNoCat) return 0;
  return 1;
}

int feacls_ignored(int direction, int type, std::string_view subclass, const ConvCtrl* cc) {
  int count = 0;
  const auto blocks = get_feacls(direction, type, subclass, cc, count);
  return count > 0 ? blocks.front()->ignore : 0;
}

int vpf_type_to_primclass(int vpf_type) {
  switch (vpf_type) {
    case kLineType: return kPrimEdg;
    case kAreaType: return kPrimFac;
    case kTextType: return kPrimTxt;
    case kEpointType: return kPrimEnd;
    case kCpointType: return kPrimCnd;
    case kComplexType: return 0;
    case -99: return -99;
    default: return -1;
  }
}

int vpf_feature_type_code(std::string_view text, int& code, std::string& subclass) {
  const std::size_t dot = text.find('.');
  const std::string word = vm::base::upper(text.substr(0, dot));
  subclass = dot == std::string_view::npos ? std::string() : std::string(text.substr(dot + 1));
  struct Name {
    const char* word;
    int code;
  };
  static constexpr Name kNames[] = {{"EPOINT", kEpointType},  {"POINT", kEpointType}, {"CPOINT", kCpointType},
                                    {"NODE", kCpointType},    {"LINE", kLineType},    {"ARC", kLineType},
                                    {"AREA", kAreaType},      {"POLY", kAreaType},    {"POLYGON", kAreaType},
                                    {"TEXT", kTextType},      {"ANNO", kTextType},    {"ANNOTATION", kTextType},
                                    {"COMPLEX", kComplexType}};
  code = -2;
  for (const Name& n : kNames)
    if (word == n.word) code = n.code;
  return 0;
}

void free_statement(ccf_statement& statement) { statement = ccf_statement{}; }

void free_feacls(ccf_feature_class& block) { block = ccf_feature_class{}; }

int free_convctrl(ConvCtrlPtr& cc) {
  cc.reset();
  return 0;
}

void stmt_dump(const ccf_statement& s, int indent, std::string& out) {
  const std::string prefix = mark_prefix(indent, s.valid != 0);
  if (s.code == kNoCat) {
    out += "\n" + prefix + "NoCAT ";
    return;
  }
  if (const char* word = statement_word(s.code)) {
    out += "\n" + prefix + word + " ";
    for (const std::string& a : s.args) out += a + " ";
    return;
  }
  if (!s.text.empty()) out += "\n" + prefix + s.text + "  ** invalid statement ** ";
  else out += "\n" + prefix + "stmt_dump: ** invalid statement **";
}

void join_dump(const ccf_join_block& j, std::string& out) {
  out += "\n" + mark_prefix(6, j.valid != 0) + "Join Block " + j.join_table + " " + j.mero_table.value_or("");
  for (const ccf_statement& s : j.statements) stmt_dump(s, 9, out);
}

void feacls_dump(const ccf_feature_class& b, std::string& out) {
  const std::string prefix = mark_prefix(3, b.valid != 0);
  if (b.ignore) {
    out += "\n" + prefix + "FeatureClass " + b.name + " IGNORE ";
  } else {
    out += "\n" + prefix + "FeatureClass " + b.name + " " + b.table.value_or("") + " ";
    if (b.description) out += "<" + *b.description + "> ";
    if (b.one) out += "ONE ";
    else if (b.source_table) out += *b.source_table + " ";
  }
  out += " [ Type " + std::to_string(b.type) + " ";
  out += b.subclass ? " SubCls=" + *b.subclass + " ]" : "]";
  for (const ccf_statement& s : b.statements) stmt_dump(s, 6, out);
  for (const ccf_join_block& j : b.joins) join_dump(j, out);
}

std::string convctrl_dump_text(const ConvCtrl* cc) {
  std::string out;
  if (!cc) return out;
  out += "\n ---------------- Dump ConvCtrl Structure -----------------------";
  out += "\n CCF file name: <" + cc->file_name + "> ";
  out += "\n CCF path name: <" + cc->directory + "> ";
  if (cc->has_export) section_dump("\n Export: ", cc->export_statements, cc->export_classes, out);
  if (cc->has_import) section_dump("\n Import: ", cc->import_statements, cc->import_classes, out);
  out += "\n End";
  out += "\n ----------------------------------------------------------------\n";
  return out;
}

int dump_convctrl(const ConvCtrl* cc, std::FILE* out) {
  if (!cc) return 0;
  const std::string text = convctrl_dump_text(cc);
  std::fwrite(text.data(), 1, text.size(), out ? out : stdout);
  std::fflush(out ? out : stdout);
  return 0;
}

}  // namespace plx
