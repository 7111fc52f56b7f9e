// Column definition strings, the rename list and the statement lookups of
// the export side.
#include "column_defs.hpp"

#include <strings.h>

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <cstring>

#include "itemtypes.hpp"
#include "vmbase/msg.hpp"
#include "vmbase/text.hpp"
#include "vmfeat/mero.hpp"
#include "vpf/vpf_names.hpp"
#include "text_match.hpp"

namespace plx {

namespace {

using text::iequal;
using vm::base::lower;

// CCF keyword codes of the feature class words that a feature table type
// goes with.
enum : int {
  kwPoint = 2103,
  kwPolygon = 2104,
  kwAnnotation = 2105,
  kwLine = 2201,
  kwArea = 2202,
  kwText = 2203,
  kwEpoint = 2204,
  kwCpoint = 2205,
  kwEdge = 2206,
  kwFace = 2207,
};

bool given(const ccf_statement& s, std::size_t k) { return s.args.size() > k && s.args[k] != "#"; }

// The statement list that applies to an item.
const std::vector<ccf_statement>* applicable(const ccf_feature_class* fc, const ConvCtrl* ccf,
                                             const ccf_join_block* join) {
  if (!ccf) return nullptr;
  if (!fc) return &ccf->export_statements;
  if (join) return &join->statements;
  return &fc->statements;
}

// Reports a template whose only placeholder is the value.
void report(void (*severity)(const char*), const char* tmpl, std::string_view value) {
  const std::string v(value);
  vm::meschrC(v.c_str());
  severity(tmpl);
}

// Fills the "%s" placeholders of a template in order, with texts that are
// never read as formats.
std::string fill(std::string_view tmpl, std::initializer_list<std::string_view> values) {
  std::string out;
  auto v = values.begin();
  for (std::size_t i = 0; i < tmpl.size(); ++i) {
    if (tmpl[i] == '%' && i + 1 < tmpl.size() && tmpl[i + 1] == 's') {
      if (v != values.end()) out += *v++;
      ++i;
    } else {
      out += tmpl[i];
    }
  }
  return out;
}

// The feature kind for thematic index names of a feature-class block.
int feature_kind(const ccf_feature_class* fc) {
  if (!fc) return 0;
  switch (fc->type) {
    case 1: return 4;
    case 2:
    case 7:
    case 8: return 1;
    case 3:
    case 11: return 2;
    case 4: return 5;
    case 6: return 3;
    default: return 0;
  }
}

// A VDT, thematic index or narrative name of an ITEMBECOMES argument.
std::string table_arg(const ccf_statement& s, std::size_t k, const char* warning) {
  const std::string& a = s.args[k];
  if (a.size() > 12) {
    report(vm::warnC, warning, a);
    return "-";
  }
  if (a == "#") return "-";
  return lower(a);
}

char item_letter(int type) { return type >= 1 && type <= 6 ? "DCINBF"[type - 1] : '\0'; }

// The template of an applying ITEMBECOMES statement of three or more
// arguments; empty when the item type is not supported.
std::string itembecomes_column_format(char letter, int width, const ccf_statement& s) {
  const char def = default_vpf_type(letter, width);
  if (def == 0) return {};
  char type = def;
  const std::string& t = s.args[2];
  if (t.size() == 1 && t != "#") {
    const char c = t[0];
    const bool ok = letter == 'D' ? std::strchr("FRITD", c) != nullptr : std::strchr("FRSIT", c) != nullptr;
    if (c != '\0' && ok) {
      type = c;
    } else {
      char text[80];
      std::snprintf(text, sizeof text, " Item type <%c> cannot become VPF field type <%c> ", letter, c);
      vm::warnC(text);
    }
  } else if (t.size() > 1) {
    report(vm::warnC, " Invalid field type <%1%>.", t);
  }
  std::string count;
  if (s.args.size() < 4 || s.args[3].empty() || s.args[3][0] == '#') {
    count = type == 'T' ? default_text_width(letter, width) : "1";
  } else {
    const std::string& a = s.args[3];
    char* end = nullptr;
    const long n = std::strtol(a.c_str(), &end, 10);
    if (end == a.c_str() || n <= 0) {
      count = "*";
    } else if (type == 'T') {
      count = std::to_string(n);
    } else {
      count = "1";
      if (n != 1) {
        char text[120];
        std::snprintf(text, sizeof text, " Item type <%c> field count must be 1 <%%1%%>.", letter);
        report(vm::warnC, text, a);
      }
    }
  }
  char key = 'N';
  if (s.args.size() >= 5) {
    const std::string& k = s.args[4];
    if (k.size() == 1) {
      if (k != "#") {
        const char c = static_cast<char>(std::toupper(static_cast<unsigned char>(k[0])));
        if (c == 'P' || c == 'U' || c == 'N' || c == 'F') {
          key = c;
        } else {
          char text[64];
          std::snprintf(text, sizeof text, " Invalid field key type <%c>.", k[0]);
          vm::warnC(text);
        }
      }
    } else {
      report(vm::warnC, " Invalid field key type <%1%>.", k);
    }
  }
  return std::string("%s=") + type + "," + count + "," + key + ",%s,%s,%s,%s,:";
}

// The ADDCOLUMN columns of the applicable list.
std::string added_column_defs(const mero_table_rec& table, const ConvCtrl& ccf, const ccf_feature_class* fc,
                              const ccf_join_block* join, const rename_list& renames) {
  const std::vector<ccf_statement>* list = applicable(fc, &ccf, join);
  std::string out;
  std::vector<std::string> seen;
  for (const ccf_statement& s : *list) {
    if (s.code != kAddColumn || !s.valid || s.args.size() < 3) continue;
    const std::string& name = s.args[0];
    const bool repeated = std::any_of(seen.begin(), seen.end(), [&](const std::string& n) { return iequal(n, name); });
    seen.push_back(name);
    if (iequal(name, "ID")) {
      vm::informC(" Can't add column <ID>.");
      continue;
    }
    if (repeated) {
      vm::meschrC(name.c_str());
      vm::meschrC(ccf.file_name.c_str());
      if (!fc) vm::informC("Can't add column <%1%>, multiple occurrence in <%2%>.");
      else if (join) vm::informC("Can't add column <%1%>, multiple occurrence in <%2%>");
      else vm::informC(" Can't add column <%1%>, multiple occurrence in <%2%>");
      continue;
    }
    bool ok = true;
    if (table.items) {
      for (int i = 0; i < table.items->total_count && static_cast<std::size_t>(i) < table.items->defs.size(); ++i)
        if (iequal(table.items->defs[static_cast<std::size_t>(i)].name, name)) {
          report(vm::informC, " Can't add column <%1%>, exists in MERO table.", name);
          ok = false;
          break;
        }
    }
    for (const rename_entry& r : renames)
      if (iequal(r.column, name)) {
        report(vm::informC, " Can't add column <%1%>, exists in VPF table.", name);
        ok = false;
        break;
      }
    if (!ok) continue;
    const std::string col = lower(name);
    const auto arg_or = [&](std::size_t k, std::string_view def) {
      return given(s, k) ? std::string_view(s.args[k]) : def;
    };
    out += fill("%s=%s,%s,%s,%s,%s,%s,%s,:", {col, s.args[1], s.args[2], arg_or(3, "N"), arg_or(4, col), arg_or(5, "-"),
                                              arg_or(6, "-"), arg_or(7, "-")});
  }
  return out;
}

const std::string* set_lookup(int code, std::string_view table, const ConvCtrl* ccf, int level) {
  if (!ccf) return nullptr;
  for (const ccf_statement& s : ccf->export_statements) {
    if (s.code != code || !s.valid || s.args.size() < 2 || !iequal(s.args[0], table)) continue;
    if (iequal(table, "DQT") && (s.args.size() != 3 || std::atoi(s.args[2].c_str()) != level)) continue;
    return &s.args[1];
  }
  return nullptr;
}

}  // namespace

const ccf_statement* find_itembecomes(const ccf_feature_class* fc, const ConvCtrl* ccf, std::string_view item,
                                      const ccf_join_block* join) {
  const std::vector<ccf_statement>* list = applicable(fc, ccf, join);
  if (!list) return nullptr;
  for (const ccf_statement& s : *list)
    if (s.code == kItemBecomes && s.valid && !s.args.empty() && iequal(s.args[0], item)) return &s;
  return nullptr;
}

bool is_ignored_item(const ccf_feature_class* fc, const ConvCtrl* ccf, std::string_view item,
                     const ccf_join_block* join) {
  const std::vector<ccf_statement>* list = applicable(fc, ccf, join);
  if (!list) return false;
  for (const ccf_statement& s : *list) {
    if (s.code != kIgnore || !s.valid) continue;
    for (const std::string& a : s.args)
      if (iequal(a, item)) return true;
  }
  return false;
}

const std::string* get_setdescription(std::string_view table, const ConvCtrl* ccf, int level) {
  return set_lookup(kSetDescription, table, ccf, level);
}

const std::string* get_setnarrative(std::string_view table, const ConvCtrl* ccf, int level) {
  return set_lookup(kSetNarrative, table, ccf, level);
}

vpf::ConvCtrl index_control(const ConvCtrl* ccf) {
  vpf::ConvCtrl c;
  if (!ccf) return c;
  c.export_flag = ccf->has_export;
  for (const ccf_statement& s : ccf->export_statements)
    if (s.code == kTidxType) c.export_statements.push_back({s.code, s.valid, s.args});
  return c;
}

void apply_set_null(vpf::vpf_table_rec& table, const ConvCtrl* ccf) {
  if (!ccf) return;
  for (const ccf_statement& s : ccf->export_statements) {
    if (s.code != kSetNull || !s.valid || s.args.size() < 3 || !iequal(s.args[0], table.name)) continue;
    const std::string& v = s.args[2];
    for (vpf::vpf_column_def& c : table.header) {
      if (!iequal(c.name, s.args[1])) continue;
      switch (c.type) {
        case 'D': {
          std::memset(c.null_value.data(), ' ', 20);
          std::memcpy(c.null_value.data(), v.data(), std::min<std::size_t>(v.size(), 20));
          break;
        }
        case 'F': {
          const float f = std::strtof(v.c_str(), nullptr);
          std::memcpy(c.null_value.data(), &f, 4);
          break;
        }
        case 'R': {
          const double d = std::strtod(v.c_str(), nullptr);
          std::memcpy(c.null_value.data(), &d, 8);
          break;
        }
        case 'I': {
          const auto i = static_cast<int32_t>(std::strtol(v.c_str(), nullptr, 10));
          std::memcpy(c.null_value.data(), &i, 4);
          break;
        }
        case 'S': {
          const auto i = static_cast<int16_t>(std::strtol(v.c_str(), nullptr, 10));
          std::memcpy(c.null_value.data(), &i, 2);
          break;
        }
        case 'T': c.null_text = v; break;
        default: break;
      }
    }
  }
}

rename_list alloc_rename_list(const ccf_feature_class* fc, const ConvCtrl* ccf, int& count,
                              const ccf_join_block* join) {
  int n = 0;
  if (const std::vector<ccf_statement>* list = applicable(fc, ccf, join))
    for (const ccf_statement& s : *list)
      if (s.code == kItemBecomes && s.valid) ++n;
  count = n + 5;
  rename_list r;
  r.reserve(static_cast<std::size_t>(count));
  return r;
}

void map_renamed_columns(vpf::vpf_table_rec& table, const rename_list& list, int count) {
  const int n = std::min<int>(count, static_cast<int>(list.size()));
  for (int i = 0; i < n; ++i) {
    const rename_entry& e = list[static_cast<std::size_t>(i)];
    const int col = vpf::find_column(e.column, table);
    if (col >= 0) table.header[static_cast<std::size_t>(col)].source_item = e.item;
  }
}

void free_rename_list(rename_list& list, int) { rename_list().swap(list); }

rename_list& add_rename_entry(rename_list& list, int& count, const ccf_statement& s) {
  if (s.code != kItemBecomes || s.args.size() < 2) return list;
  list.push_back({s.args[1].substr(0, 16), s.args[0].substr(0, 16)});
  ++count;
  return list;
}

char default_vpf_type(char letter, int width) {
  switch (letter) {
    case 'B': return width == 2 ? 'S' : 'I';
    case 'I': return 'I';
    case 'C': return 'T';
    case 'D': return 'D';
    case 'F': return width == 4 ? 'F' : 'R';
    case 'N': return 'F';
    default: {
      char text[48];
      std::snprintf(text, sizeof text, " Item type not supported <%c>", letter);
      vm::warnC(text);
      return 0;
    }
  }
}

std::string default_text_width(char letter, int width) {
  switch (letter) {
    case 'B': return width == 2 ? "5" : "8";
    case 'C': return width <= 32 ? std::to_string(width) : "*";
    case 'I':
    case 'N': return std::to_string(width);
    case 'F': return width == 4 ? "12" : "16";
    case 'D': return "10";
    default: return "1";
  }
}

std::string item_column_format(const mero_item_def& item, bool indexed, const ccf_statement* itembecomes) {
  if (itembecomes && itembecomes->args.size() >= 3) {
    std::string t = itembecomes_column_format(item_letter(item.type), item.width, *itembecomes);
    if (!t.empty()) return t;
  }
  switch (item.type) {
    case kDateItem: return "%s=D,1,N,%s,%s,%s,%s,:";
    case kCharItem:
      if (item.output_width <= 32 || indexed) return "%s=T," + std::to_string(item.output_width) + ",N,%s,%s,%s,%s,:";
      return "%s=T,*,N,%s,%s,%s,%s,:";
    case kIntItem: return "%s=I,1,N,%s,%s,%s,%s,:";
    case kNumItem: return "%s=F,1,N,%s,%s,%s,%s,:";
    case kBinItem: return item.width == 2 ? "%s=S,1,N,%s,%s,%s,%s,:" : "%s=I,1,N,%s,%s,%s,%s,:";
    case kFloatItem: return item.width == 4 ? "%s=F,1,N,%s,%s,%s,%s,:" : "%s=R,1,N,%s,%s,%s,%s,:";
    default: return "%s=X,1,N,%s,%s,%s,%s,:";
  }
}

std::string mero_to_vpf_def_str(const mero_table_rec& table, const std::vector<std::string>* skip, const ConvCtrl* ccf,
                                const ccf_feature_class* fc, rename_list& renames, int& rename_count, int& status,
                                const ccf_join_block* join) {
  status = 0;
  std::string out;
  const int kind = feature_kind(fc);
  if (table.items) {
    const mero_item_list& l = *table.items;
    const int n = std::min<int>(l.item_count, static_cast<int>(l.defs.size()));
    for (int i = 0; i < n; ++i) {
      const mero_item_def& item = l.defs[static_cast<std::size_t>(i)];
      const ccf_statement* ib = nullptr;
      if (ccf) {
        if (is_ignored_item(fc, ccf, item.name, join)) continue;
        ib = find_itembecomes(fc, ccf, item.name, join);
        if (ib && ib->args.size() < 2) ib = nullptr;
      }
      if (skip && !ib &&
          std::any_of(skip->begin(), skip->end(), [&](const std::string& s) { return iequal(s, item.name); }))
        continue;
      char idx[vm::feat::kPathWidth + 2] = {};
      const bool indexed =
          table.channel != 0 && vm::merxnmC(static_cast<int>(table.channel), i + 1, idx) == 0 && vm::merxxfC(idx) == 1;
      const std::string tmpl = item_column_format(item, indexed, ib);
      std::string name = lower(item.name);
      std::string desc = name;
      std::string vdt = "-", tidx = "-", narr = "-";
      bool tidx_given = false;
      if (ib) {
        if (!iequal(ib->args[1], ib->args[0])) {
          std::string col = lower(ib->args[1]);
          if (col.size() > 16) {
            report(vm::warnC, " ITEMBECOMES column name <%1%> cut to 16 characters.", col);
            col.resize(16);
          }
          renames.push_back({col, ib->args[0]});
          ++rename_count;
          name = col;
        }
        if (given(*ib, 5)) desc = ib->args[5];
        if (ib->args.size() > 6) vdt = table_arg(*ib, 6, " Invalid VDT tablename specified <%1%>");
        if (ib->args.size() > 7) {
          tidx = table_arg(*ib, 7, " Invalid Thematic Index filename specified <%1%>");
          tidx_given = true;
        }
        if (ib->args.size() > 8) narr = table_arg(*ib, 8, " Invalid Narrative tablename specified <%1%>");
      }
      if (!tidx_given && indexed) vpf::build_tindex_name(kind, name, tidx);
      out += fill(tmpl, {name, desc, vdt, tidx, narr});
    }
  }
  if (ccf) out += added_column_defs(table, *ccf, fc, join, renames);
  out += ";";
  return out;
}

int feature_table_name(int keyword, std::string_view table_type, std::string_view name, std::string_view default_name,
                       std::string& file_name) {
  if (table_type.size() != 3) {
    report(vm::informC, "  Invalid table type <%1%>. Must be 3 chars. ", table_type);
    return -2;
  }
  const std::string type = lower(table_type);
  std::string base;
  bool named = false;
  if (!name.empty() && name != "#") {
    const bool legal = vpf::vpfillegal_name(name, vpf::VPF_FILE_NAME) == 0;
    if (!legal) report(vm::informC, " Invalid VPF table name <%1%>.", name);
    const std::string n = lower(name);
    const std::size_t dot = n.find('.');
    base = n.substr(0, dot);
    const std::string ext = dot == std::string::npos ? "" : n.substr(dot + 1);
    // A base that is no plain name never becomes part of a path.
    const bool plain = !base.empty() && std::all_of(base.begin(), base.end(), [](char c) {
      return std::isalnum(static_cast<unsigned char>(c)) || c == '_';
    });
    if (!legal && base.size() > 8) {
      vm::informC("  VPF table name longer than 8 chars.");
    } else if (plain) {
      named = true;
      if (ext != type) vm::informC("  Invalid VPF table type.");
    }
  }
  if (type != "aft" && type != "lft" && type != "pft" && type != "tft") {
    report(vm::informC, "  VPF feature table name, invalid table type <%1%>.", type);
    return -2;
  }
  if (!named) {
    if (!default_name.empty()) base = std::string(default_name);
    else base = type == "aft" ? "area" : type == "lft" ? "line" : type == "pft" ? "point" : "text";
  }
  bool consistent = false;
  if (type == "aft") consistent = keyword == kwPolygon || keyword == kwArea || keyword == kwFace;
  if (type == "lft") consistent = keyword == kwLine || keyword == kwEdge;
  if (type == "pft") consistent = keyword == kwPoint || keyword == kwEpoint || keyword == kwCpoint;
  if (type == "tft") consistent = keyword == kwText || keyword == kwAnnotation;
  if (!consistent) vm::informC("  Warning:Inconsistent feature class type and feature table type.");
  if (!named && (keyword == kwCpoint || keyword == kwEpoint))
    file_name = std::string(1, keyword == kwCpoint ? 'c' : 'e') + base + "." + type;
  else file_name = base + "." + type;
  return 0;
}

}  // namespace plx
