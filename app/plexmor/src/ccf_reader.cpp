#include "plexmor/ccf_reader.hpp"

#include <algorithm>
#include <cstdio>
#include <string>
#include <utility>
#include <vector>

#include "itemtypes.hpp"
#include "set_domains.hpp"
#include "vmbase/cforms.hpp"
#include "vmbase/msg.hpp"
#include "vmbase/safe_path.hpp"
#include "vmbase/text.hpp"
#include "voklib/parsers.hpp"
#include "vpf/vpf_names.hpp"
#include "zep/bindings.hpp"
#include "zep/reader.hpp"
#include "zep/records.hpp"

namespace plx {

std::int32_t& ccf_byte_order() {
  static std::int32_t order = 0;
  return order;
}

std::int32_t& ccf_line_number() {
  static std::int32_t line = 0;
  return line;
}

std::int32_t& ccf_fault_count() {
  static std::int32_t faults = 0;
  return faults;
}

std::vector<std::int32_t>& ccf_fault_lines() {
  static std::vector<std::int32_t> lines;
  return lines;
}

namespace {

// Token kinds of the interpreter and keyword codes of the CCF vocabulary.
enum Kind : int {
  kEmptyField = -1,
  kAmbiguousWord = -2,
  kNoKeyword = 0,
  kExport = 1,
  kStop = 4,
  kImport = 101,
  kFeatureClass = 201,
  kNarrative = 213,
  kDescription = 214,
  kCovDesc = 215,
  kPrimitiveClass = 216,
  kNull = 2112,
  kOne = 2113,
  kEndWord = 2401,
  kQuoted = 1000,
  kIntegerToken = 1001,
  kRealToken = 1002,
  kHash = 1003,
  kEndOfLine = 9999,
  kEndOfInput = 10001,
};

constexpr int kPeekSize = 81;     // 80 characters and the NUL
constexpr int kValueSize = 1024;  // SET columns and values

struct Token {
  int kind = kEndOfLine;
  std::string text;
  bool end() const { return kind == kEndOfLine || kind == kEndOfInput; }
};

// Reports of what the file says wrongly are counted with their lines, so
// that a driver can refuse a file that did not read cleanly before it
// starts any work, and say where.
void count_fault() {
  ++ccf_fault_count();
  const std::int32_t line = ccf_line_number();
  std::vector<std::int32_t>& lines = ccf_fault_lines();
  // Kept in order, each line once: the checks of the whole file come after
  // those of single lines.
  const auto at = std::lower_bound(lines.begin(), lines.end(), line);
  if (line > 0 && (at == lines.end() || *at != line)) lines.insert(at, line);
}
void fault_inform(const char* tmpl) {
  count_fault();
  vm::informC(tmpl);
}
void fault_warn(const char* tmpl) {
  count_fault();
  vm::warnC(tmpl);
}
void fault_nonftl(const char* tmpl) {
  count_fault();
  vm::nonftlC(tmpl);
}

// The message condition that the reports of the reading raised. The macro
// language's reader stops a file when a line is fetched under an error
// condition, but a faulty statement must never stop the reading: the
// condition is kept aside while a line is fetched and given back when the
// reading ends.
int g_worst_condition = 0;

void park_condition() {
  int c = 0;
  vm::MESSEV(c);
  g_worst_condition = std::max(g_worst_condition, c);
  vm::MESSET(0);
}

void restore_condition() {
  int c = 0;
  vm::MESSEV(c);
  vm::MESSET(std::max(g_worst_condition, c));
  g_worst_condition = 0;
}

void fault_line(const char* fmt);

Token peek(int mode) {
  if (mode == 0) park_condition();
  const int cut_before = zep::cut_lines();
  Token t;
  char text[kPeekSize];
  int length = 0;
  vok::peektokC(mode, &t.kind, text, &length);
  t.text.assign(text, static_cast<std::size_t>(length));
  // The reader keeps the first 1,024 characters of a line: the words past
  // them never reach the statement.
  if (zep::cut_lines() != cut_before)
    fault_line(" Line %d is longer than 1,024 characters: its end is cut off, and the statement with it.");
  return t;
}

// The next line's first token; counted as a line of the file.
Token next_line() {
  ++ccf_line_number();
  return peek(0);
}

Token peek1() { return peek(1); }

bool blank_line(const Token& t) { return t.kind == kEndOfLine || (t.kind == kNoKeyword && t.text.empty()); }

// Consumes the peeked token as a keyword; its code (0 for a number or an
// ambiguous word, after the interpreter's report).
int take_keyword() {
  // A number or an ambiguous abbreviation is refused by the interpreter,
  // with its own report.
  int kind = 0, code = 0;
  vok::peekkindC(1, &kind);
  vok::prstokC(1, &code);
  if (kind == kAmbiguousWord || kind == kIntegerToken || kind == kRealToken) count_fault();
  return code;
}

// Consumes the next token as a string of at most size - 1 characters.
std::string take_string(int size = kPeekSize) {
  std::vector<char> buf(static_cast<std::size_t>(size));
  int length = 0;
  if (vok::prsstrC(1, buf.data(), size, &length) != 0) return {};
  return std::string(buf.data());
}

// Consumes the next token as an integer; true when it was one.
bool take_integer(const Token& t) {
  int v = 0;
  const int st = vok::prsintC(1, &v);
  return st == 0 && t.kind == kIntegerToken;
}

std::string up(std::string_view s) { return vm::base::upper(s); }
std::string low(std::string_view s) { return vm::base::lower(s); }

std::string format_line(const char* fmt) {
  char buf[512];
  std::snprintf(buf, sizeof buf, fmt, static_cast<int>(ccf_line_number()));
  return buf;
}
std::string format_two(const char* fmt, const std::string& a, const std::string& b) {
  std::string out;
  std::size_t i = 0;
  int which = 0;
  for (std::size_t p; (p = std::string_view(fmt).find("%s", i)) != std::string_view::npos; i = p + 2) {
    out.append(fmt + i, p - i);
    out += which++ == 0 ? a : b;
  }
  out += fmt + i;
  return out;
}

// A text formatted before the report goes out as the value of a fixed
// template, so that its data is never read as placeholders.
// A report is a fault of the file unless `fault` says otherwise.
enum class Sev { Inform, Warn, Nonftl };
void say(Sev sev, const std::string& text, bool fault = true) {
  if (fault) count_fault();
  vm::meschrC(text.c_str());
  switch (sev) {
    case Sev::Inform: vm::informC("%1%"); break;
    case Sev::Warn: vm::warnC("%1%"); break;
    case Sev::Nonftl: vm::nonftlC("%1%"); break;
  }
}
void say_line(Sev sev, const char* fmt) { say(sev, format_line(fmt)); }
void fault_line(const char* fmt) { say_line(Sev::Inform, fmt); }

// " %1%, line %2%: argument expected. " for a statement's name.
int argument_expected(ccf_statement& s, const char* name) {
  vm::meschrC(name);
  vm::mesintC(ccf_line_number());
  fault_inform(" %1%, line %2%: argument expected. ");
  s.valid = 0;
  return -1;
}
// A template with the line number as %1%.
int line_report(ccf_statement& s, const char* tmpl) {
  vm::mesintC(ccf_line_number());
  fault_inform(tmpl);
  s.valid = 0;
  return -1;
}
// More tokens than the statement takes.
int too_many(Sev sev, const std::string& text) {
  say(sev, text);
  return -3;
}
bool more_tokens() { return !peek1().end(); }

void push(ccf_statement& s, std::string v) { s.args.push_back(std::move(v)); }

bool is_column_type(std::string_view letter) {
  return letter.size() == 1 && std::string_view("DCIBFKRSTXYZ").find(letter[0]) != std::string_view::npos;
}
bool is_item_type(std::string_view letter) {
  return letter.size() == 1 && std::string_view("DCINBF").find(letter[0]) != std::string_view::npos;
}

// The VPF level words and their stored texts.
const char* level_digit(std::string_view word) {
  const std::string w = up(word);
  if (w == "DATABASE") return "0";
  if (w == "LIBRARY") return "1";
  if (w == "COVERAGE") return "2";
  if (w == "TILE") return "3";
  return nullptr;
}

// The optional VPF level of SET NARRATIVE and SET DESCRIPTION.
void narrative_level(ccf_statement& s, const char* upper_name, const char* name) {
  const bool dqt = up(s.args[0]) == "DQT";
  const Token t = peek1();
  if (t.end()) {
    if (dqt) {
      say(Sev::Warn, std::string("Error: {vpf_level} required for ") + upper_name + " DQT command.");
      s.valid = 0;
    }
    return;
  }
  take_keyword();
  if (!dqt) {
    say_line(Sev::Warn, " SET, line %d: {vpf_level} argument only valid for DQT table.");
  } else if (const char* d = level_digit(t.text)) {
    push(s, d);
  } else {
    vm::meschrC(t.text.c_str());
    fault_warn((std::string(upper_name) + ": invalid level <%1%>").c_str());
    s.valid = 0;
  }
  (void)name;
}

// Two required keyword tokens, each lower case or as written.
bool two_keywords(ccf_statement& s, const char* name, bool lower_second) {
  for (int i = 0; i < 2; ++i) {
    const Token t = peek1();
    if (t.end()) return argument_expected(s, name), false;
    take_keyword();
    push(s, i == 0 || lower_second ? low(t.text) : t.text);
  }
  return true;
}

// SET NARRATIVE and SET DESCRIPTION: table and file keywords, the optional level,
// nothing more.
int set_text_table(ccf_statement& s, int code, const char* name, const char* upper_name, bool lower_second) {
  s.code = code;
  if (!two_keywords(s, name, lower_second)) return -1;
  // The name is of a file beside the header table: one with a directory in
  // it would lead a reader elsewhere.
  if (const std::string& file = s.args[1];
      file == "." || file == ".." || file.find_first_of("/\\") != std::string::npos) {
    vm::meschrC(file.c_str());
    fault_warn((format_line((std::string(" ") + name + ", line %d: ").c_str()) + "Invalid table name <%1%>.").c_str());
    s.valid = 0;
  }
  narrative_level(s, upper_name, name);
  if (more_tokens()) {
    const std::string fmt = std::string(" ") + name + ", line %d: Too many arguments.";
    return too_many(Sev::Warn, format_line(fmt.c_str()));
  }
  return 0;
}

void skip_reports(const ccf_feature_class& b) {
  if (b.ignore || !b.valid)
    say(Sev::Inform, "    " + std::string(b.ignore ? "Ignore" : "Invalid") + " feature class " + b.name + ".",
        !b.valid);
}

// A statement of a block or section by its keyword; false for a keyword
// that the caller does not parse.
using Parser = int (*)(ccf_statement&);
Parser parser_of(int code) {
  switch (code) {
    case kItemBecomes: return prs_itembecomes;
    case kAddColumn: return prs_addcolumn;
    case kColumnBecomes: return prs_columnbecomes;
    case kAddItem: return prs_additem;
    case kSet: return prs_set;
    case kIgnore: return prs_ignore;
    case kCreate: return prs_create;
    case kNoCat: return prs_nocat;
    case kSetVdt: return prs_setvdt;
    case kSetByteOrder: return prs_setbyteorder;
    case kTin: return prs_tin;
    case kTidxType: return prs_tidx_type;
    case kSchema: return prs_schema;
    case kGroupBy: return prs_groupby;
    default: return nullptr;
  }
}

bool accepted(int code, std::initializer_list<int> codes) {
  for (int c : codes)
    if (c == code) return true;
  return false;
}

// A new statement for the keyword just consumed, parsed when the caller
// accepts it; the parser's result, or 1 when it was refused as invalid.
int make_statement(std::vector<ccf_statement>& list, const Token& word, int code, std::initializer_list<int> accepts) {
  ccf_statement s;
  s.text = word.text;
  s.line = ccf_line_number();
  if (!accepted(code, accepts) || !parser_of(code)) {
    list.push_back(std::move(s));
    return 1;
  }
  s.code = code;
  s.valid = 1;
  const int r = parser_of(code)(s);
  list.push_back(std::move(s));
  return r;
}

void block_statement_refused(const Token& word) {
  vm::mesrtnC("rd_export");
  vm::mesintC(ccf_line_number());
  vm::meschrC(word.text.c_str());
  fault_nonftl(" line %1%: Invalid statement in export section <%2%>");
}

}  // namespace

void add_arg(ccf_statement& s, int size, const char* text) {
  std::string v = text ? std::string(text) : std::string();
  if (size > 0 && v.size() > static_cast<std::size_t>(size - 1)) v.resize(static_cast<std::size_t>(size - 1));
  s.args.push_back(std::move(v));
}

void append_arg(ccf_statement& s, int count, int size, const char* text) {
  if (count < 1) return;
  s.args.resize(static_cast<std::size_t>(count - 1));
  add_arg(s, size, text);
}

// ---------------------------------------------------------------- statements

int prs_itembecomes(ccf_statement& s) {
  for (int i = 0; i < 2; ++i) {
    if (peek1().end()) return line_report(s, "  ItemBecomes, line %1%: argument expected. ");
    push(s, up(take_string()));
  }
  Token t = peek1();
  if (t.end()) return 0;
  // Column type.
  const int code = take_keyword();
  if (t.kind == kHash) {
    push(s, "#");
  } else if (code >= 2001 && code <= 2013 && code != 2004 && is_column_type(up(t.text))) {
    push(s, up(t.text));
  } else {
    push(s, "#");
    vm::mesintC(ccf_line_number());
    fault_inform("  ItemBecomes, line %1%: Invalid VPF column type.");
  }
  // Count.
  if ((t = peek1()).end()) return 0;
  if (t.kind == kHash || t.text == "*") {
    take_string();
    push(s, t.text);
  } else if (take_integer(t)) {
    push(s, t.text);
  } else {
    push(s, "#");
    vm::mesintC(ccf_line_number());
    fault_inform(" ItemBecomes, line %1%: Invalid argument {count}. ");
  }
  // Key type.
  if ((t = peek1()).end()) return 0;
  take_keyword();
  const std::string key = up(t.text);
  if (t.kind == kHash) {
    push(s, "#");
  } else if (key == "P" || key == "U" || key == "N") {
    push(s, key);
  } else {
    push(s, "#");
    vm::mesintC(ccf_line_number());
    fault_inform("  ItemBecomes, line %1%: Invalid argument {KeyType}.");
  }
  // Description.
  if ((t = peek1()).end()) return 0;
  take_keyword();
  if (t.kind == kIntegerToken || t.kind == kRealToken) {
    vm::mesintC(ccf_line_number());
    fault_inform("  ItemBecomes, line %1%: Invalid argument {description}.");
  }
  push(s, t.text);
  // Value description table, thematic index, narrative table.
  for (int i = 0; i < 3; ++i) {
    if (peek1().end()) return 0;
    push(s, low(take_string()));
  }
  if (more_tokens()) return too_many(Sev::Warn, format_line(" ItemBecomes, line %d: Too many arguments."));
  return 0;
}

int prs_addcolumn(ccf_statement& s) {
  const std::string prefix = format_line(" AddColumn, line %d:");
  auto refuse = [&](const char* what, const std::string& token, bool invalidates) {
    say(Sev::Inform, format_two("%s Invalid argument %s", prefix, what) + " <" + token + ">");
    if (invalidates) s.valid = 0;
  };
  // Column.
  Token t = peek1();
  if (t.end()) return argument_expected(s, "AddColumn");
  int code = take_keyword();
  if (code == 0 && t.kind != kNoKeyword) refuse("column name", t.text, true);
  push(s, up(t.text));
  // Type.
  if ((t = peek1()).end()) return argument_expected(s, "AddColumn");
  take_keyword();
  const std::string type = up(t.text.substr(0, 1));
  if (!is_column_type(type)) refuse("column type", t.text, true);
  push(s, type);
  // Count.
  if ((t = peek1()).end()) return argument_expected(s, "AddColumn");
  if (t.kind == kHash || t.text == "*") {
    take_string();
  } else if (!take_integer(t)) {
    refuse("count", t.text, true);
  }
  push(s, t.text);
  // Key type.
  if ((t = peek1()).end()) return 0;
  take_keyword();
  const std::string key = up(t.text);
  if (t.kind == kHash) {
    push(s, "#");
  } else if (key == "P" || key == "U" || key == "N" || key == "F") {
    push(s, key);
  } else {
    refuse("key type", t.text, false);
    push(s, "#");
  }
  // Description.
  if ((t = peek1()).end()) return 0;
  push(s, take_string());
  for (int i = 0; i < 3; ++i) {
    if (peek1().end()) return 0;
    push(s, low(take_string()));
  }
  if (more_tokens()) return too_many(Sev::Warn, prefix + " Too many arguments, discard extra.");
  return 0;
}

int prs_columnbecomes(ccf_statement& s) {
  const std::string prefix = format_line(" ColumnBecomes, line %d:");
  for (int i = 0; i < 2; ++i) {
    const Token t = peek1();
    if (t.end()) return argument_expected(s, "ColumnBecomes");
    push(s, up(take_string()));
  }
  if (!vm::qnamokC(s.args[1].c_str(), 6)) {
    say(Sev::Inform, prefix + " Invalid argument item name <" + s.args[1] + ">");
    s.valid = 0;
  }
  // Item type.
  Token t = peek1();
  if (t.end()) return 0;
  take_keyword();
  const std::string type = up(t.text);
  push(s, t.kind != kHash && is_item_type(type) ? type : "#");
  // Width, output width, decimals.
  static const char* const kWhat[] = {"item width", "item out width", "item num_decimal"};
  for (const char* what : kWhat) {
    if ((t = peek1()).end()) return 0;
    if (t.kind == kHash) {
      take_string();
      push(s, "#");
    } else if (take_integer(t)) {
      push(s, t.text);
    } else {
      say(Sev::Inform, prefix + " Invalid argument " + what + " <" + t.text + ">");
      push(s, "#");
    }
  }
  if (more_tokens()) return too_many(Sev::Inform, prefix + " Too many arguments, discard extra.");
  return 0;
}

int prs_additem(ccf_statement& s) {
  const std::string prefix = format_line(" AddItem, line %d:");
  auto refuse = [&](const char* what, const std::string& token) {
    say(Sev::Inform, prefix + " Invalid argument " + what + " <" + token + ">");
  };
  Token t = peek1();
  if (t.end()) return argument_expected(s, "AddItem");
  int code = take_keyword();
  const std::string item = up(t.text);
  if ((code == 0 && t.kind != kNoKeyword) || !vm::qnamokC(item.c_str(), 6)) {
    refuse("item name", t.text);
    s.valid = 0;
  }
  push(s, item);
  if ((t = peek1()).end()) return argument_expected(s, "AddItem");
  take_keyword();
  const std::string type = up(t.text.substr(0, 1));
  if (t.kind == kHash || !is_item_type(type)) {
    refuse("item type", t.text);
    s.valid = 0;
  }
  push(s, type);
  if ((t = peek1()).end()) return argument_expected(s, "AddItem");
  const bool integer = take_integer(t);
  const int type_code = is_item_type(type) ? itemtype_i(type[0]) : -1;
  if (!integer || type_code < 0 || !item_width_ok(type_code, std::atoi(t.text.c_str()))) {
    refuse("width", t.text);
    s.valid = 0;
  }
  push(s, t.text);
  static const char* const kWhat[] = {"out_width", "num_decimal"};
  for (const char* what : kWhat) {
    if ((t = peek1()).end()) return 0;
    if (take_integer(t)) {
      push(s, t.text);
    } else {
      refuse(what, t.text);
      push(s, "#");
    }
  }
  if (more_tokens()) return too_many(Sev::Warn, prefix + " Too many arguments, discard extra.");
  return 0;
}

int prs_set(ccf_statement& s) {
  Token t = peek1();
  if (t.end()) return argument_expected(s, "Set");
  switch (t.kind) {
    case kNarrative: take_keyword(); return prs_set_narrative(s);
    case kDescription: take_keyword(); return prs_set_description(s);
    case kCovDesc: take_keyword(); return prs_set_covdesc(s);
    case kNull: take_keyword(); return prs_set_null(s);
    default: break;
  }
  push(s, up(take_string()));
  for (int i = 0; i < 2; ++i) {
    if (peek1().end()) return line_report(s, "  Set, line %1%: argument expected. ");
    push(s, take_string(kValueSize));
  }
  // A value that the column cannot hold would be written all the same,
  // cut, or dropped when the table is written.
  if (const std::string domain = set_value_domain_fault(s.args[0], s.args[1], s.args[2]); !domain.empty()) {
    say(Sev::Inform, format_line("  Set, line %d: <") + s.args[2] + "> is no value of " + s.args[0] + " " +
                         up(s.args[1]) + ", which takes " + domain + ".");
    s.valid = 0;
  }
  const bool dqt = s.args[0] == "DQT";
  if ((t = peek1()).end()) {
    if (dqt) {
      say(Sev::Warn, "Error: {vpf_level} required for SET DQT command.");
      s.valid = 0;
    }
    return 0;
  }
  take_keyword();
  if (!dqt) {
    say_line(Sev::Warn, " SET, line %d: {vpf_level} argument only valid for DQT table.");
  } else if (const char* d = level_digit(t.text)) {
    push(s, d);
  } else {
    push(s, low(t.text));
  }
  if (more_tokens()) return too_many(Sev::Warn, format_line(" Set, line %d: Too many arguments."));
  return 0;
}

// A global SET sets a column of one of the header tables; one of another
// table would be dropped without a word.
void global_set_table(std::vector<ccf_statement>& list) {
  if (list.empty()) return;
  ccf_statement& s = list.back();
  if (s.code != kSet || !s.valid || s.args.empty()) return;
  static constexpr std::string_view kTables[] = {"DHT", "LAT", "LHT", "CAT", "GRT", "DQT"};
  if (std::find(std::begin(kTables), std::end(kTables), s.args[0]) != std::end(kTables)) return;
  char buf[64];
  std::snprintf(buf, sizeof buf, "  Set, line %d: ", static_cast<int>(s.line));
  say(Sev::Warn, buf + ("Can not use SET command on table <" + s.args[0] + ">"));
  s.valid = 0;
}

int prs_set_narrative(ccf_statement& s) {
  return set_text_table(s, kSetNarrative, "SetNarrative", "SET NARRATIVE", true);
}

int prs_set_description(ccf_statement& s) {
  return set_text_table(s, kSetDescription, "SetDescription", "SET DESCRIPTION", false);
}

int prs_set_covdesc(ccf_statement& s) {
  s.code = kSetCovDesc;
  const Token t = peek1();
  if (t.end()) return argument_expected(s, "SetCoverDesc");
  take_keyword();
  push(s, t.text);
  if (more_tokens()) return too_many(Sev::Warn, format_line(" SetCoverDesc, line %d: Too many arguments."));
  return 0;
}

int prs_set_null(ccf_statement& s) {
  s.code = kSetNull;
  if (!two_keywords(s, "Set NULL", true)) return -1;
  const Token t = peek1();
  if (t.end()) return argument_expected(s, "Set NULL");
  char buf[64];
  if (t.kind == kIntegerToken) {
    int v = 0;
    vok::prsintC(1, &v);
    std::snprintf(buf, sizeof buf, "%d", v);
    push(s, buf);
  } else if (t.kind == kRealToken) {
    double v = 0;
    vok::prsdblC(1, &v);
    std::snprintf(buf, sizeof buf, "%f", v);
    push(s, buf);
  } else {
    take_keyword();
    push(s, t.text);
  }
  if (more_tokens()) return too_many(Sev::Warn, format_line(" Set NULL, line %d: Too many arguments."));
  return 0;
}

int prs_ignore(ccf_statement& s) {
  if (peek1().end()) return line_report(s, "  Ignore, line %1%: argument expected.");
  while (!peek1().end()) {
    if (s.args.size() == 9) return too_many(Sev::Warn, format_line(" Ignore, line %d: Too many arguments, Max. 9."));
    push(s, up(take_string()));
  }
  return 0;
}

int prs_create(ccf_statement& s) {
  const Token t = peek1();
  if (t.end()) {
    s.code = kInvalidStatement;
    return line_report(s, "  prs_create, line %1%: argument expected.");
  }
  if (t.kind != kNarrative) {
    take_keyword();
    vm::meschrC(t.text.c_str());
    fault_warn("Illegal CREATE argument <%1%>");
    s.code = kInvalidStatement;
    s.valid = 0;
    return -1;
  }
  take_keyword();
  return prs_create_narrative(s);
}

int prs_create_narrative(ccf_statement& s) {
  s.code = kCreateNarrative;
  Token t = peek1();
  if (t.end()) return argument_expected(s, "SetNarrative");
  take_keyword();
  if (!level_digit(t.text)) {
    vm::meschrC(t.text.c_str());
    fault_inform(" Invalid VPF level specified: %1%");
    s.valid = 0;
  }
  push(s, up(t.text));
  if (!two_keywords(s, "SetNarrative", false)) return -1;
  // Width.
  t = peek1();
  if (t.end() || t.kind == kHash) {
    if (!t.end()) take_string();
    push(s, "80");
  } else if (t.text == "*") {
    take_string();
    push(s, "*");
  } else {
    take_integer(t);
    push(s, t.text);
  }
  // Description.
  if ((t = peek1()).end()) {
    push(s, "-");
    return 0;
  }
  take_keyword();
  push(s, t.text);
  if (more_tokens()) return too_many(Sev::Warn, format_line(" SetNarrative, line %d: Too many arguments."));
  return 0;
}

int prs_nocat(ccf_statement& s) {
  (void)s;
  if (more_tokens()) return too_many(Sev::Warn, format_line(" NoCAT, line %d: Too many arguments."));
  return 0;
}

int prs_setvdt(ccf_statement& s) {
  for (int i = 0; i < 3; ++i) {
    const Token t = peek1();
    if (t.end()) return argument_expected(s, "SetVDT");
    take_keyword();
    push(s, i < 2 ? low(t.text) : up(t.text));
  }
  if (more_tokens()) return too_many(Sev::Warn, format_line(" SetVDT, line %d: Too many arguments."));
  return 0;
}

int prs_setbyteorder(ccf_statement& s) {
  if (ccf_byte_order() != 0) {
    say(Sev::Inform, "Error: multiple SETBYTEORDER commands found");
    s.valid = 0;
  }
  const Token t = peek1();
  if (t.end()) return argument_expected(s, "SETBYTEORDER");
  take_keyword();
  const std::string word = up(t.text);
  push(s, word);
  if (s.valid) {
    if (word == "MOST") {
      ccf_byte_order() = 1;
    } else if (word == "LEAST") {
      ccf_byte_order() = 2;
    } else {
      vm::meschrC(t.text.c_str());
      fault_inform("Invalid byte order specified: <%1%>");
      s.valid = 0;
    }
  }
  if (more_tokens()) return too_many(Sev::Warn, format_line(" SETBYTEORDER, line %d: Too many arguments."));
  return 0;
}

// A word one letter away from IGNORE (one changed, left out or put in):
// taken as a TIN name it would build the TIN that IGNORE was written to keep
// out.
bool one_off_ignore(std::string_view w) {
  constexpr std::string_view kWord = "IGNORE";
  if (w == kWord) return false;
  if (w.size() == kWord.size()) {
    int differ = 0;
    for (std::size_t i = 0; i < w.size(); ++i) differ += w[i] != kWord[i];
    return differ == 1;
  }
  const std::string_view longer = w.size() > kWord.size() ? w : kWord, shorter = w.size() > kWord.size() ? kWord : w;
  if (longer.size() != shorter.size() + 1) return false;
  for (std::size_t i = 0; i < longer.size(); ++i)
    if (std::string(longer.substr(0, i)) + std::string(longer.substr(i + 1)) == shorter) return true;
  return false;
}

int prs_tin(ccf_statement& s) {
  const Token t = peek1();
  if (t.end()) return argument_expected(s, "TIN");
  take_keyword();
  push(s, up(t.text));
  // A TIN name that only abbreviates IGNORE is neither: taken as a name it
  // would build the TIN that IGNORE keeps out.
  if ((t.kind == kIgnore && s.args[0] != "IGNORE") || (t.kind != kIgnore && one_off_ignore(s.args[0]))) {
    say(Sev::Inform, format_line(" TIN, line %d: Invalid argument <") + t.text + ">, expected a TIN name or IGNORE.");
    s.valid = 0;
  }
  if (more_tokens()) return too_many(Sev::Warn, format_line(" TIN, line %d: Too many arguments."));
  return 0;
}

int prs_tidx_type(ccf_statement& s) {
  for (int i = 0; i < 2; ++i) {
    const Token t = peek1();
    if (t.end()) return argument_expected(s, "TIdx_Type");
    take_keyword();
    push(s, i == 0 ? low(t.text) : up(t.text));
  }
  if (s.args[1] != "LONG" && s.args[1] != "SHORT") {
    vm::meschrC(s.args[1].c_str());
    fault_inform("Invalid thematic index type specified: <%1%>, expect LONG or SHORT");
    s.valid = 0;
  }
  if (more_tokens()) return too_many(Sev::Warn, format_line(" TIdx_Type, line %d: Too many arguments."));
  return 0;
}

int prs_schema(ccf_statement& s) {
  for (int i = 0; i < 4; ++i) {
    const Token t = peek1();
    if (t.end()) return argument_expected(s, "Schema");
    take_keyword();
    push(s, low(t.text));
  }
  if (more_tokens()) return too_many(Sev::Warn, format_line(" Schema, line %d: Too many arguments."));
  return 0;
}

int prs_groupby(ccf_statement& s) {
  if (peek1().end()) return line_report(s, "  prs_groupby, line %1%: argument expected.");
  push(s, up(take_string()));
  if (more_tokens()) return too_many(Sev::Warn, format_line(" Groupby, line %d: Too many arguments, Max. 9."));
  return 0;
}

void groupby_itembecomes(ccf_statement& s, std::string_view item) {
  s.text = "ITEMBECOMES";
  s.code = kItemBecomes;
  s.valid = 1;
  s.args = {std::string(item), "ID", "I", "1", "P", "Row ID", "-", "-", "-"};
}

// ------------------------------------------------------------ block headers

// The name of the feature table the export writes for a FEATURECLASS
// statement's table of class type `type`: the extension of the class put on
// unless the name ends in it (a section class's table is a feature table or
// a join table).
std::string exported_table_name(const std::string& table, int type) {
  std::string_view suffix;
  switch (type) {
    case 1:
    case 4: suffix = ".pft"; break;
    case 2:
    case 7:
    case 8: suffix = ".lft"; break;
    case 3:
    case 11: suffix = ".aft"; break;
    case 6: suffix = ".tft"; break;
    case kComplexClass: suffix = ".cft"; break;
    default: return table;
  }
  const std::string end = table.size() >= 4 ? low(table.substr(table.size() - 4)) : std::string();
  if (end == suffix || (type == 7 && end == ".ljt")) return table;
  return table + std::string(suffix);
}

int prs_featureclass(ccf_feature_class& b) {
  b.valid = 0;
  Token t = peek1();
  if (t.end()) {
    vm::mesintC(ccf_line_number());
    fault_inform("  rd_export, line %1%: Argument expected feature class type.");
    return -1;
  }
  b.name = take_string();
  int type = -1;
  char sub[129] = "";
  vm::fc2codC(b.name.c_str(), &type, sub);
  if (type < 0 && up(b.name) == "COMPLEX") type = kComplexClass;
  b.type = type;
  b.valid = (type >= 0 && type <= 8) || type == 11 || type == kComplexClass;
  if ((type == 6 || type == 7 || type == 8 || type == 11) && sub[0]) b.subclass = std::string(sub);
  if ((t = peek1()).end()) return 0;
  if (t.kind == kIgnore) {
    take_keyword();
    b.ignore = 1;
    return 0;
  }
  b.table = low(take_string());
  if (vpf::vpfillegal_name(*b.table, vpf::VPF_FILE_NAME) != 0) {
    vm::meschrC(b.table->c_str());
    fault_inform("Invalid VPF table name specified for FEATURECLASS statement <%1%>.");
    b.valid = 0;
  } else if (const std::string exported = exported_table_name(*b.table, type);
             *b.table != "#" && vpf::vpfillegal_name(exported, vpf::VPF_FILE_NAME) != 0) {
    // The table the export would write, with the extension of its class,
    // is no VPF table name: the class would be left out.
    say(Sev::Inform,
        format_line(" Featureclass, line %d: Illegal VPF table name <") + exported + ">, feature class not exported.");
    b.valid = 0;
  }
  if ((t = peek1()).end()) return 0;
  b.description = take_string();
  if ((t = peek1()).end()) return 0;
  if (t.kind == kOne) {
    take_keyword();
    b.one = 1;
  } else {
    b.source_table = low(take_string());
  }
  if (more_tokens()) say_line(Sev::Warn, " Featureclass, line %d: Too many argument.");
  return 0;
}

int prs_primitiveclass(ccf_primitive_class& b) {
  b.valid = 0;
  const Token t = peek1();
  if (t.end()) {
    vm::mesintC(ccf_line_number());
    fault_warn("Argument expected for PRIMITIVECLASS.  Line %1%");
    return -1;
  }
  const int code = take_keyword();
  b.name = t.text;
  if (code >= 2401 && code <= 2409 && code != 2405) {
    b.type = code - 2400;
  } else if (code >= 2410 && code <= 2415) {
    b.type = code;
  } else {
    vm::meschrC(t.text.c_str());
    fault_warn("Illegal primitiveclass argument 1 %1%");
    return -1;
  }
  b.valid = 1;
  if (more_tokens()) say_line(Sev::Warn, " Featureclass, line %d: Too many argument.");
  return 0;
}

int prs_import_featureclass(ccf_feature_class& b) {
  b.valid = 0;
  b.type = 0;
  const Token t = peek1();
  const int code = t.end() ? 0 : take_keyword();
  if (t.end()) {
    vm::mesintC(ccf_line_number());
    fault_inform(" rd_import, line %1%: Argument expected feature class type.");
  }
  b.name = up(t.text);
  if (!accepted(code, {kLineType, kAreaType, kTextType, kEpointType, kCpointType, kComplexType})) {
    vm::mesintC(ccf_line_number());
    vm::meschrC(t.text.c_str());
    fault_inform(" Line(%1%) Invalid VPF feature class (%2%).");
    fault_inform(" Must be EPOINT, CPOINT, LINE, AREA, TEXT, or COMPLEX.");
    return -1;
  }
  b.type = code;
  b.valid = 1;
  const Token second = peek1();
  if (second.end()) return 0;
  if (take_keyword() == kIgnore) {
    b.ignore = 1;
  } else {
    vm::mesintC(ccf_line_number());
    vm::meschrC(second.text.c_str());
    fault_inform(" Featureclass, line %1%: Invalid argument <%2%>, expected IGNORE.");
  }
  if (more_tokens()) {
    vm::mesintC(ccf_line_number());
    fault_warn(" Featureclass, line %1%: Too many argument.");
  }
  return 0;
}

// ------------------------------------------------------------------ blocks

int prs_join(ccf_join_block& j, int& code, std::string& text, int& length) {
  Token t = peek1();
  if (t.end()) {
    j.valid = 0;
    vm::meschrC("Join");
    vm::mesintC(ccf_line_number());
    fault_inform(" %1%, line %2%: argument expected. ");
    t = next_line();
  } else {
    take_keyword();
    j.join_table = t.text;
    j.valid = 1;
    // A join table that is no VPF table name would be left out of the
    // export, and its class with it.
    if (vpf::vpfillegal_name(low(j.join_table), vpf::VPF_FILE_NAME) != 0) {
      say(Sev::Inform,
          format_line(" Join, line %d: Illegal VPF table name <") + low(j.join_table) + ">, join table not exported.");
      j.valid = 0;
    }
    if (!(t = peek1()).end()) {
      take_keyword();
      j.mero_table = up(t.text);
      if (more_tokens()) say_line(Sev::Warn, " Join, line %d: Too many arguments.");
    }
    for (t = next_line();; t = next_line()) {
      if (blank_line(t)) continue;
      if (!accepted(t.kind, {kItemBecomes, kAddColumn, kIgnore})) break;
      const int k = take_keyword();
      make_statement(j.statements, t, k, {kItemBecomes, kAddColumn, kIgnore});
    }
  }
  code = t.kind;
  text = t.text;
  length = static_cast<int>(t.text.size());
  return 0;
}

namespace {

void export_refused(const Token& t) {
  char buf[256];
  std::snprintf(buf, sizeof buf, "rd_export, line %d: Invalid statement in export section <",
                static_cast<int>(ccf_line_number()));
  say(Sev::Inform, buf + t.text + ">");
}

}  // namespace

int rd_export_global(ConvCtrl& cc, int& done, int& code) {
  for (Token t = next_line();; t = next_line()) {
    if (t.kind == kImport || t.kind == kEndWord || t.kind == kEndOfInput) {
      done = 1;
      code = t.kind;
      return 0;
    }
    if (t.kind == kFeatureClass || t.kind == kPrimitiveClass) {
      done = 0;
      code = t.kind;
      return 0;
    }
    const int k = t.kind == kEndOfLine ? kEndOfLine : take_keyword();
    // An empty field, or a word that is no keyword, begins no statement:
    // the line is passed over (a number has had the interpreter's report).
    if (k == kEmptyField || k == kNoKeyword) continue;
    if (make_statement(
            cc.export_statements, t, k,
            {kItemBecomes, kAddColumn, kSet, kIgnore, kCreate, kNoCat, kSetVdt, kSetByteOrder, kTin, kTidxType}) == 1)
      export_refused(t);
    else global_set_table(cc.export_statements);
  }
}

namespace {

// The lines of a FEATURECLASS block (with its JOIN blocks when `joins` is
// given) or of a PRIMITIVECLASS block.
int block_lines(std::vector<ccf_statement>& statements, std::vector<ccf_join_block>* joins,
                std::initializer_list<int> accepts, int& done, int& code) {
  Token t = next_line();
  for (;;) {
    if (t.kind == kImport || t.kind == kEndWord || t.kind == kEndOfInput) {
      done = 1;
      code = t.kind;
      return 0;
    }
    if (t.kind == kFeatureClass || t.kind == kPrimitiveClass) {
      done = 0;
      code = t.kind;
      return 0;
    }
    if (t.kind == kEndOfLine) {
      t = next_line();
      continue;
    }
    const int k = take_keyword();
    // A word that is no keyword begins no statement: the line is passed
    // over.
    if (k == kNoKeyword) {
      t = next_line();
      continue;
    }
    if (k == kJoin && joins) {
      // The join block reads its own lines and hands back the one after it,
      // which is judged by the rules of this block.
      ccf_join_block j;
      int c = 0, len = 0;
      std::string text;
      prs_join(j, c, text, len);
      joins->push_back(std::move(j));
      t.kind = c;
      t.text = text;
      continue;
    }
    const int r = make_statement(statements, t, k, accepts);
    if (r == 1) {
      block_statement_refused(t);
    } else if (k == kGroupBy && r == 0) {
      ccf_statement implied;
      groupby_itembecomes(implied, statements.back().args[0]);
      statements.push_back(std::move(implied));
    }
    t = next_line();
  }
}

}  // namespace

int rd_export_feacls(ConvCtrl& cc, int& done, int& code) {
  take_keyword();  // FEATURECLASS
  cc.export_classes.emplace_back();
  ccf_feature_class& b = cc.export_classes.back();
  prs_featureclass(b);
  skip_reports(b);
  return block_lines(b.statements, &b.joins, {kItemBecomes, kAddColumn, kSet, kIgnore, kSchema, kGroupBy}, done, code);
}

int rd_export_primcls(ConvCtrl& cc, int& done, int& code) {
  take_keyword();  // PRIMITIVECLASS
  cc.primitive_classes.emplace_back();
  ccf_primitive_class& b = cc.primitive_classes.back();
  prs_primitiveclass(b);
  if (!b.valid) say(Sev::Inform, "    Invalid primitive class " + b.name + ".");
  return block_lines(b.statements, nullptr, {kItemBecomes, kIgnore}, done, code);
}

namespace {

// The class words of the simple classes, by class code, and the feature
// tables the export writes for them unless a block of their own names
// another.
constexpr const char* kSimpleClassWord[] = {"", "POINT", "ARC", "POLY", "NODE", "", "ANNO"};
constexpr const char* kDefaultTable[] = {"", "epoint.pft", "line.lft", "area.aft", "cpoint.pft", "", "text.tft"};

bool simple_block(const ccf_feature_class& b) { return (b.type >= 1 && b.type <= 4) || (b.type == 6 && !b.subclass); }
bool named_table(const ccf_feature_class& b) { return b.table && !b.table->empty() && *b.table != "#"; }

// The feature table block `b` has the export write, or "" when that is
// not known from the file (a section class without a table, whose
// extension depends on the coverage's routes).
std::string block_table(const ccf_feature_class& b) {
  if (named_table(b)) return low(exported_table_name(*b.table, b.type));
  if (simple_block(b)) return b.source_table ? "" : kDefaultTable[b.type];
  if (b.subclass && (b.type == 6 || b.type == 8 || b.type == 11)) return low(exported_table_name(*b.subclass, b.type));
  return "";
}

// Two classes written into one feature table would mix their features in
// it (the second one's rows appended to the first one's): such a block is
// refused, with its line. A simple class that no block of its own renames
// or ignores keeps its default table.
void refuse_shared_tables(ConvCtrl& cc, const std::vector<std::int32_t>& lines) {
  struct claim {
    std::string table, owner;
    std::int32_t line;  // 0 for a default table
  };
  std::vector<claim> claims;
  bool own_block[7] = {};
  std::vector<bool> counted(cc.export_classes.size(), false);
  for (std::size_t i = 0; i < cc.export_classes.size(); ++i) {
    const ccf_feature_class& b = cc.export_classes[i];
    // The export takes the first block of a simple class without a
    // source table as the class's own, and the first block of a subclass.
    if (simple_block(b) && !b.source_table) {
      if (own_block[b.type]) continue;
      own_block[b.type] = true;
    } else if (b.subclass) {
      bool first = true;
      for (std::size_t k = 0; k < i && first; ++k) {
        const ccf_feature_class& e = cc.export_classes[k];
        first = !(e.type == b.type && e.subclass && up(*e.subclass) == up(*b.subclass));
      }
      if (!first) continue;
    }
    counted[i] = b.valid && !b.ignore;
  }
  for (int type : {1, 2, 3, 4, 6})
    if (!own_block[type]) claims.push_back({kDefaultTable[type], kSimpleClassWord[type], 0});
  for (std::size_t i = 0; i < cc.export_classes.size(); ++i) {
    ccf_feature_class& b = cc.export_classes[i];
    const std::string table = counted[i] ? block_table(b) : "";
    if (table.empty()) continue;
    const std::int32_t line = i < lines.size() ? lines[i] : 0;
    const auto held = std::find_if(claims.begin(), claims.end(), [&](const claim& c) { return c.table == table; });
    if (held == claims.end()) {
      claims.push_back({table, b.name, line});
      continue;
    }
    const std::int32_t was = std::exchange(ccf_line_number(), line);
    std::string text = format_line(" Featureclass, line %d: Feature table <") + table + "> is already that of ";
    text += held->line > 0 ? "feature class " + held->owner + " (line " + std::to_string(held->line) + ")"
                           : "the coverage's " + held->owner + " features";
    say(Sev::Inform, text + ": feature class " + b.name + " refused.");
    ccf_line_number() = was;
    b.valid = 0;
  }
}

}  // namespace

int rd_export(ConvCtrl& cc, int& code) {
  cc.export_statements.clear();
  cc.export_classes.clear();
  cc.primitive_classes.clear();
  int done = 0;
  std::vector<std::int32_t> class_lines;  // the line of each FEATURECLASS block
  rd_export_global(cc, done, code);
  while (!done) {
    if (code == kFeatureClass) {
      class_lines.push_back(ccf_line_number());
      rd_export_feacls(cc, done, code);
    } else if (code == kPrimitiveClass) {
      rd_export_primcls(cc, done, code);
    } else {
      fault_inform("Internal error in rd_export()");
      return -1;
    }
  }
  refuse_shared_tables(cc, class_lines);
  return 0;
}

namespace {

void import_refused(const Token& t) {
  vm::mesintC(ccf_line_number());
  vm::meschrC(t.text.c_str());
  fault_inform("  rd_import, line %1%: Invalid statement in import section <%2%>");
}

void import_ignored_word(const Token& t) { say(Sev::Inform, "    Ignore <" + t.text + "> in IMPORT.", false); }

bool ends_import(int kind) { return kind == kExport || kind == kEndWord || kind == kEndOfInput; }

}  // namespace

int rd_import(ConvCtrl& cc, int& code) {
  cc.import_statements.clear();
  cc.import_classes.clear();
  Token t = next_line();
  // Global statements.
  for (;; t = next_line()) {
    if (t.kind == kImport) {
      import_ignored_word(t);
      continue;
    }
    if (blank_line(t)) continue;
    if (ends_import(t.kind)) {
      code = t.kind;
      return 0;
    }
    if (t.kind == kFeatureClass) break;
    const int k = take_keyword();
    if (make_statement(cc.import_statements, t, k, {kColumnBecomes, kAddItem, kSet, kIgnore, kTin}) == 1)
      import_refused(t);
    else global_set_table(cc.import_statements);
  }
  // FEATURECLASS blocks.
  for (;;) {
    take_keyword();
    cc.import_classes.emplace_back();
    ccf_feature_class& b = cc.import_classes.back();
    prs_import_featureclass(b);
    if (b.ignore || !b.valid)
      say(Sev::Inform, "    Feature class " + b.name + " " + (b.ignore ? "Ignore" : "Invalid") + " ", !b.valid);
    for (t = next_line();; t = next_line()) {
      if (t.kind == kImport) {
        import_ignored_word(t);
        continue;
      }
      if (blank_line(t)) continue;
      if (ends_import(t.kind)) {
        code = t.kind;
        return 0;
      }
      if (t.kind == kFeatureClass) break;
      import_refused(t);
    }
  }
}

namespace ccf {

ConvCtrlPtr ConvCtrl(std::string_view path, int& status) {
  status = 0;
  ccf_fault_count() = 0;
  ccf_fault_lines().clear();
  if (path.empty()) return nullptr;
  const std::string file(path);
  zep::zeplinC("END");
  zep::zeplinC("STOP");
  if (zep::zepfilC(file.c_str(), " ") != 0) {
    status = -1;
    vm::meschrC(file.c_str());
    vm::errorC(" Unable to read from %1%.");
  }
  // A NUL byte makes no text: the reader would take the line apart there.
  vm::base::safe::Walk opened = vm::base::safe::open_input(file);
  if (FILE* in = opened ? ::fdopen(opened.fd.get(), "rb") : nullptr) {
    opened.fd.release();
    bool nul = false;
    for (int c; !nul && (c = std::fgetc(in)) != EOF;) nul = c == 0;
    std::fclose(in);
    if (nul) {
      vm::meschrC(file.c_str());
      fault_inform(" %1% holds a NUL byte: it is no text file.");
    }
  }
  // The macro reader's own errors while it reads the file (a variable it
  // cannot expand, a quote left open) stop the file part way: the lines
  // after the stop are never seen, so such a file is refused.
  zep::source.err_kind = 0;
  g_worst_condition = 0;
  auto cc = std::make_unique<plx::ConvCtrl>();
  char part[129];
  cc->file_name = vm::efileC(file.c_str(), part) == 0 ? part : file;
  cc->directory = vm::edirC(file.c_str(), part) == 0 ? part : "";
  ccf_line_number() = 0;
  vm::informC(" Reading Conversion Control File...");
  Token t = next_line();
  while (blank_line(t)) t = next_line();
  if (t.kind != kExport && t.kind != kImport) {
    fault_inform(" Expected a EXPORT or IMPORT, got something else.");
    status = -2;
    zep::zependC();
    restore_condition();
    return nullptr;
  }
  int kind = t.kind;
  for (;;) {
    if (kind == kEndOfInput || kind == kStop) break;
    take_string();
    if (kind == kExport) {
      vm::informC("   Reading Export Section...");
      cc->has_export = 1;
      if (rd_export(*cc, kind) != 0) {
        status = -3;
        zep::zependC();
        restore_condition();
        return nullptr;
      }
    } else if (kind == kImport) {
      vm::informC("   Reading Import Section...");
      cc->has_import = 1;
      if (rd_import(*cc, kind) != 0) {
        status = -4;
        zep::zependC();
        restore_condition();
        return nullptr;
      }
    } else if (kind == kEndWord) {
      t = peek(0);  // the line after an END is not counted
      while (blank_line(t)) t = next_line();
      kind = t.kind;
      if (kind != kExport && kind != kImport && kind != kEndWord && kind != kStop && kind != kEndOfInput) {
        fault_inform(" Expected a EXPORT or IMPORT, got something else.");
        status = -2;
        zep::zependC();
        restore_condition();
        return nullptr;
      }
    }
  }
  zep::zependC();
  restore_condition();
  if (zep::source.err_kind >= 2) {
    vm::meschrC(file.c_str());
    fault_inform(" Reading of %1% stopped before its end.");
  }
  return cc;
}

}  // namespace ccf
}  // namespace plx
