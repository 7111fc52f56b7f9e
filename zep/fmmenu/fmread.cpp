// Form menu files into the current form record. Lines that do not begin with
// "%" are rows of the dialog as it looks (literal text and "%name" field
// references where they stand); lines that begin with "%" are statements:
// %FORMOPT, %FORMINIT and the field definitions. The first error ends the
// reading with its numbered message.
#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "vmbase/baseops.hpp"
#include "vmbase/cliaids.hpp"
#include "vmbase/cmdusage.hpp"
#include "vmbase/msg.hpp"
#include "vmbase/statusline.hpp"
#include "vmbase/text.hpp"
#include "vmbase/zepaids.hpp"
#include "zep/forms.hpp"
#include "zep/sources.hpp"
#include "zep/strpool.hpp"

namespace zep {

using namespace fmw;

namespace {

constexpr int kLine = 1024, kMaxTokens = 100;

// The keyword lists, each entry blank-padded to the list's width.
struct Keywords {
  std::string list;
  int width;
  int count;
  Keywords(std::initializer_list<const char*> words, int w) : width(w), count(static_cast<int>(words.size())) {
    for (const char* k : words) list += vm::padded(k, static_cast<std::size_t>(w));
  }
  Keywords(const std::vector<const char*>& words, int w) : width(w), count(static_cast<int>(words.size())) {
    for (const char* k : words) list += vm::padded(k, static_cast<std::size_t>(w));
  }
  // The entry number of WORD, 0 when it names none (or several).
  int find(std::string_view word) const { return std::max(0, vm::FNDLST(word, list, width, count)); }
  std::string name(int code) const {
    return std::string(vm::CFStr(std::string_view(list).substr(static_cast<std::size_t>((code - 1) * width),
                                                               static_cast<std::size_t>(width)))
                           .trimmed());
  }
};

const Keywords& field_types() {
  static const Keywords k({"DISPLAY", "INPUT", "BUTTON", "SETBUTTON", "SLIDER", "CHOICE", "CHECKBOX"}, 10);
  return k;
}
const Keywords& formopt_options() {
  static const Keywords k({"STARTFIELD", "NEXTFIELD", "MESSAGEVARIABLE", "SETVARIABLES", "MENU"}, 16);
  return k;
}
const Keywords& nextfield_values() {
  static const Keywords k({"SAME", "ADVANCE"}, 8);
  return k;
}
const Keywords& setvariables_values() {
  static const Keywords k({"RETURN", "IMMEDIATE"}, 10);
  return k;
}
const Keywords& display_kinds() {
  static const Keywords k({"VALUE", "ICON", "SYMBOL"}, 8);
  return k;
}
const Keywords& display_after_symbol() {
  static const Keywords k({"ROWS"}, 4);
  return k;
}
const Keywords& scalar_types() {
  static const Keywords k({"INTEGER", "REAL", "DATE", "CHARACTER", "LOGICAL", "XY"}, 10);
  return k;
}
const Keywords& list_types() {
  static const Keywords k({"CHOICE", "ITEM", "UNIQUE", "COVERAGE", "TIN", "FILE", "LIBRARY", "SYMBOL", "GRID", "STACK",
                           "IMAGE", "DATABASE", "DEFLAYERS", "DATALAYER", "LAYERCOLS"},
                          9);
  return k;
}
const Keywords& yes_no() {
  static const Keywords k({"NO", "YES"}, 4);
  return k;
}
const Keywords& slider_types() {
  static const Keywords k({"INTEGER", "REAL"}, 8);
  return k;
}

// The reader's working state.
struct Reader {
  std::string line = std::string(kLine, ' ');
  int starts[kMaxTokens] = {}, ends[kMaxTokens] = {};
  int count = 0;
  int line_number = 1;
  int entry = 0;  // the entry being defined
  int token = 0;  // the token being parsed (from 1)
  int error = 0;
  int lo_token = 0, hi_token = 0, step_token = 0;
  bool pairs = true;                  // CHOICE: label and value pairs, else labels alone
  std::string start_name, next_name;  // 32 characters, blank-padded
  std::string reference;
  std::string error_token;  // the text of a token a message names
};

// The state of the last reading; the layout's messages use its line number.
Reader& state() {
  static Reader r;
  return r;
}

std::string_view tok(const Reader& r, int k) {
  return std::string_view(r.line).substr(static_cast<std::size_t>(r.starts[k - 1] - 1),
                                         static_cast<std::size_t>(r.ends[k - 1] - r.starts[k - 1] + 1));
}

// The line from the start of token K to the end of the last token.
std::string rest_from(const Reader& r, int k) {
  if (k > r.count) return {};
  return r.line.substr(static_cast<std::size_t>(r.starts[k - 1] - 1),
                       static_cast<std::size_t>(r.ends[r.count - 1] - r.starts[k - 1] + 1));
}

std::string unquoted(std::string_view t) {
  std::string out(t.size() + 1, ' ');
  int n = 0;
  vm::CHRUNQ(t, vm::FStr(out, static_cast<int>(out.size())), n);
  out.resize(static_cast<std::size_t>(std::max(n, 0)));
  return out;
}

std::string name32(std::string_view t) { return vm::padded(vm::base::upper(t), kName); }

bool read_int(std::string_view t, int& v) {
  int st = 0;
  vm::DECINT(t, v, st);
  return st == 0;
}

bool read_real(std::string_view t, double& v) {
  int st = 0;
  vm::DECSTR(t, v, st);
  return st == 0;
}

// Replaces the handle in WORD by a new one holding TEXT.
void set_string(int& word, std::string_view text) {
  if (word > 0) strrel(word);
  word = fm_new_string(text);
}

int fail(Reader& r, int code, int token = 0) {
  r.error = code;
  if (token > 0) r.error_token = std::string(tok(r, token));
  return code;
}

// ---- text entries and layout rows -----------------------------------------

// Text entries of RUN at column OFFSET; the first uses entry FMNFLD, which
// the caller counted.
void FMRBCK(Reader& r, std::string_view run, int offset) {
  if (run.empty()) vm::FATAL("Zero length string (FMRBCK)");
  const std::size_t first = run.find_first_not_of(' ');
  if (first == std::string_view::npos) vm::FATAL("Blank string (FMRBCK)");
  const std::size_t last = run.find_last_not_of(' ');
  bool caller_slot = true;
  std::size_t pos = first;
  bool later = false;
  while (pos <= last) {
    std::size_t hat = run.find('^', pos);
    if (hat == std::string_view::npos || hat > last) hat = last + 1;
    std::string piece(run.substr(pos, hat - pos));
    const int column = offset + static_cast<int>(pos) - (later ? 1 : 0);
    piece = vm::i18nsubC("zep", piece.c_str());
    if (!piece.empty()) {
      if (caller_slot) {
        caller_slot = false;
      } else if (++fm(kNfld) > kMaxFields) {
        fm(kNfld) = kMaxFields;
        r.error = 9015;
        return;
      }
      const int e = fm(kNfld);
      fm(kRow, e) = fm(kNrow);
      fm(kCol, e) = column;
      fm(kType, e) = kTextEntry;
      fm(kWidth, e) = std::min(static_cast<int>(piece.size()), 128);
      fm(kOpt, e) = 0;
      fm_text(kNames, e).blank();
      set_string(fm(kVal, e), piece);
      fm(kInv, e) = fm(kArg, e) = fm(kLsa, e) = fm(kLss, e) = 0;
    }
    if (hat > last) break;
    pos = hat + 1;
    while (pos <= last && run[pos] == ' ') ++pos;
    later = true;
  }
  // No piece made an entry: the number counted goes back.
  if (caller_slot) --fm(kNfld);
}

// Counts one entry more; false (error 9015) past the limit.
bool count_entry(Reader& r) {
  if (fm(kNfld) >= kMaxFields) {
    r.error = 9015;
    return false;
  }
  ++fm(kNfld);
  return true;
}

void FMRLIN(Reader& r) {
  // Tokens split at every "%" that is not their first character.
  std::vector<std::pair<int, int>> toks;
  for (int k = 0; k < r.count; ++k) {
    int b = r.starts[k];
    const int e = r.ends[k];
    for (int c = b + 1; c <= e; ++c) {
      if (r.line[static_cast<std::size_t>(c - 1)] != '%') continue;
      toks.emplace_back(b, c - 1);
      b = c;
    }
    toks.emplace_back(b, e);
    if (static_cast<int>(toks.size()) > kMaxTokens) {
      r.error = 9042;
      return;
    }
  }
  int run_first = 0, run_last = 0;
  auto flush = [&]() -> bool {
    if (run_first == 0) return true;
    const std::string run =
        r.line.substr(static_cast<std::size_t>(run_first - 1), static_cast<std::size_t>(run_last - run_first + 1));
    const int first = run_first;
    run_first = run_last = 0;
    if (run.find_first_not_of(' ') == std::string::npos) return true;
    if (!count_entry(r)) return false;
    FMRBCK(r, run, first);
    return r.error == 0;
  };
  for (auto [b, e] : toks) {
    if (r.line[static_cast<std::size_t>(b - 1)] != '%') {
      if (run_first == 0) run_first = b;
      run_last = e;
      continue;
    }
    if (!flush()) return;
    if (e == b) {
      r.error = 9014;
      return;
    }
    const std::string name =
        name32(std::string_view(r.line).substr(static_cast<std::size_t>(b), static_cast<std::size_t>(e - b)));
    for (int i = 1; i <= fm(kNfld); ++i) {
      if (fm_text(kNames, i).view() == name) {
        r.reference = name;
        r.error = 9023;
        return;
      }
    }
    if (!count_entry(r)) return;
    const int n = fm(kNfld);
    fm_text(kNames, n).assign(name);
    fm(kRow, n) = fm(kNrow);
    fm(kCol, n) = b;
    fm(kType, n) = kReferenced;
    std::memset(r.line.data() + b - 1, ' ', static_cast<std::size_t>(e - b + 1));
  }
  flush();
}

// ---- %FORMOPT and %FORMINIT ------------------------------------------------------

void form_menu(Reader& r, std::string_view value) {
  fm(kNhdr) = fm(kNmch) = 0;
  fm(kHasm) = 1;
  std::string full(512, ' ');
  SRCFND(vm::FStr(full, 512), value.substr(0, std::min<std::size_t>(value.size(), 512)), 2);
  const std::string file(vm::CFStr(full).trimmed());
  int unit = 0, st = 0;
  if (file.empty()) return void(r.error = 9051);
  MNOPEN(file, unit, st);
  if (st != 0) return void(r.error = 9051);
  MNVLID(unit, file, 8, st);
  if (st != 0) return void(r.error = 9052);  // the check closed the file
  int counter = 1, error = 0, end = 0, result = 0;
  pd_parse_menu(unit, counter, 0, error, end, result);
  MNCLOS(unit);
  switch (result) {
    case -1: r.error = 9057; break;
    case -2: r.error = 9053; break;
    case -4: r.error = 9054; break;
    case -6: r.error = 9055; break;
    case -9: r.error = 9056; break;
    default: break;  // a limit was reported by the adders; the bar keeps what it has
  }
}

void FMROPT(Reader& r) {
  if (r.count < 2) return void(r.error = 9006);
  for (int k = 2; k <= r.count; k += 2) {
    r.token = k;
    if (k + 1 > r.count) return void(r.error = 9006);
    const std::string_view value = tok(r, k + 1);
    switch (formopt_options().find(tok(r, k))) {
      case 1:
        if (value[0] != '%') return void(fail(r, 9020, k + 1));
        r.start_name = name32(value.substr(1));
        fm(kStrt) = kNamed;
        break;
      case 2:
        switch (nextfield_values().find(value)) {
          case 1: fm(kNxtm) = kSame; break;
          case 2: fm(kNxtm) = kAdvance; break;
          default:
            if (value[0] != '%') return void(fail(r, 9019, k + 1));
            r.next_name = name32(value.substr(1));
            fm(kNxtm) = kNamed;
        }
        break;
      case 3: fm_text(kMsgVar, 1).assign(vm::base::upper(value)); break;
      case 4: {
        const int v = setvariables_values().find(value);
        if (v == 0) return void(r.error = 9045);
        fm(kImmd) = v == 2 ? 1 : 0;
        break;
      }
      case 5:
        form_menu(r, value);
        if (r.error != 0) return;
        break;
      default: return void(fail(r, 9018, k));
    }
  }
}

void FMRINI(Reader& r) {
  const std::string text = rest_from(r, 2);
  set_string(fm(kInit), text);
}

// ---- field definitions ---------------------------------------------------------

// Shared option values: a text that goes to a handle and a bit.
bool text_option(Reader& r, int& k, int word, int bit) {
  const int e = r.entry;
  if (k + 1 > r.count) {
    r.error = 9006;
    return false;
  }
  ++k;
  set_string(fm(word, e), unquoted(tok(r, k)));
  if (bit > 0) set_fm_flag(e, bit, 1);
  return true;
}

bool next_option(Reader& r, int& k) {
  if (k + 1 > r.count) return fail(r, 9006), false;
  const std::string_view v = tok(r, ++k);
  if (v[0] != '%') return fail(r, 9028), false;
  fm_text(kNexts, r.entry).assign(vm::base::upper(v.substr(1)));
  return true;
}

bool rows_option(Reader& r, int& k) {
  if (k + 1 > r.count) return fail(r, 9006), false;
  int rows = 0;
  if (!read_int(tok(r, ++k), rows) || rows < 1) return fail(r, 9026, k), false;
  fm(kNrw, r.entry) = rows;
  return true;
}

bool icon_option(Reader& r, int& k) {
  if (k + 1 > r.count) return fail(r, 9006), false;
  const std::string_view v = tok(r, ++k);
  char full[128];
  int length = 0;
  FLDICN(vm::FStr(full), length, v, 5);
  if (vm::CFStr(full).trimmed().empty()) return fail(r, 9039, k), false;
  set_string(fm(kIco, r.entry), vm::CFStr(full).trimmed());
  set_fm_flag(r.entry, kIcon, 1);
  return true;
}

bool yes_no_option(Reader& r, int& k, int bit, int code) {
  if (k + 1 > r.count) return fail(r, 9006), false;
  const int v = yes_no().find(tok(r, ++k));
  if (v == 0) return fail(r, code), false;
  set_fm_flag(r.entry, bit, v == 2 ? 1 : 0);
  return true;
}

bool width_of(Reader& r, int k) {
  int w = 0;
  if (!read_int(tok(r, k), w)) return fail(r, 9005), false;
  fm(kWidth, r.entry) = w;
  return true;
}

// ---- the options of a field definition ---------------------------------------

// One option word of a field type and what it does: `read` takes the
// option's values after token K (moving K past them) and gives false with
// the error set; none ends the options (the word begins what follows them).
// WORD, BIT and CODE are the entry word, flag bit and error code it uses.
struct NamedOption {
  const char* name;
  bool (*read)(Reader& r, int& k, const NamedOption& o);
  int word = 0, bit = 0, code = 0;
};

bool flag_option(Reader& r, int&, const NamedOption& o) {
  set_fm_flag(r.entry, o.bit, 1);
  return true;
}
bool text_value(Reader& r, int& k, const NamedOption& o) { return text_option(r, k, o.word, o.bit); }
bool next_value(Reader& r, int& k, const NamedOption&) { return next_option(r, k); }
bool icon_value(Reader& r, int& k, const NamedOption&) { return icon_option(r, k); }
bool rows_value(Reader& r, int& k, const NamedOption&) { return rows_option(r, k); }
bool yes_no_value(Reader& r, int& k, const NamedOption& o) { return yes_no_option(r, k, o.bit, o.code); }

bool size_value(Reader& r, int& k, const NamedOption&) {
  if (k + 1 > r.count) return r.error = 9006, false;
  int size = 0;
  if (!read_int(tok(r, ++k), size)) return r.error = 9010, false;
  fm(kSize, r.entry) = size;
  return true;
}
// RANGE: the two tokens after it, read once the data type is known.
bool range_tokens(Reader& r, int& k, const NamedOption&) {
  if (k + 2 > r.count) return r.error = 9006, false;
  r.lo_token = k + 1;
  r.hi_token = k + 2;
  k += 2;
  set_fm_flag(r.entry, kRange, 1);
  return true;
}
// STEP: its token, read once the data type is known.
bool step_token(Reader& r, int& k, const NamedOption&) {
  if (k + 1 > r.count) return r.error = 9006, false;
  r.step_token = ++k;
  return true;
}
bool single_choices(Reader& r, int&, const NamedOption&) {
  r.pairs = false;
  return true;
}
bool paired_choices(Reader& r, int&, const NamedOption&) {
  r.pairs = true;
  return true;
}
// A word of the list that this field type refuses: the error CODE.
bool refused_option(Reader& r, int& k, const NamedOption& o) { return fail(r, o.code, k), false; }
// A check box's INITIAL: .TRUE. or .FALSE.
bool checkbox_initial(Reader& r, int& k, const NamedOption&) {
  if (k == r.count) return r.error = 9006, false;
  const std::string v = vm::base::upper(unquoted(tok(r, ++k)));
  if (v != ".TRUE." && v != ".FALSE.") return fail(r, 9048, k), false;
  set_fm_flag(r.entry, kInitial, 1);
  set_string(fm(kInv, r.entry), v);
  return true;
}

// The option words of one field type, matched with the keyword width;
// a word that names none ends the options, or is the error `unknown`.
struct OptionList {
  std::vector<NamedOption> options;
  Keywords words;
  int unknown = 0;
  OptionList(std::vector<NamedOption> list, int width, int unknown_error = 0)
      : options(std::move(list)), words(names(options), width), unknown(unknown_error) {}

 private:
  static std::vector<const char*> names(const std::vector<NamedOption>& list) {
    std::vector<const char*> n;
    for (const NamedOption& o : list) n.push_back(o.name);
    return n;
  }
};

// Reads the options from token K on; K ends at the first token that is no
// option (past the last token when all are). False after an error.
bool read_options(Reader& r, int& k, const OptionList& list) {
  for (; k <= r.count; ++k) {
    r.token = k;
    const int found = list.words.find(tok(r, k));
    if (found == 0) {
      if (list.unknown != 0) return fail(r, list.unknown, k), false;
      return true;
    }
    const NamedOption& o = list.options[static_cast<std::size_t>(found - 1)];
    if (!o.read) return true;
    if (!o.read(r, k, o)) return false;
  }
  return true;
}

const OptionList& input_options() {
  static const OptionList l({{"REQUIRED", flag_option, 0, kRequired},
                             {"INITIAL", text_value, kInv, kInitial},
                             {"QUERY", text_value, kQry, kQuery},
                             {"HELP", text_value, kHlp, kHelp},
                             {"RETURN", text_value, kRet, kReturn},
                             {"KEEP", flag_option, 0, kKeep},
                             {"NEXT", next_value},
                             {"SIZE", size_value},
                             {"*", flag_option, 0, kStar},
                             {"#", flag_option, 0, kHash},
                             {"RANGE", range_tokens},
                             {"TYPEIN", yes_no_value, 0, kTypeIn, 9024},
                             {"SCROLL", yes_no_value, 0, kScroll, 9025},
                             {"ERROR", text_value, kErr, 0},
                             {"NOECHO", flag_option, 0, kNoEcho},
                             {"ROWS", rows_value}},
                            8);
  return l;
}
const OptionList& button_options() {
  // INITIAL begins the label like any other word.
  static const OptionList l({{"KEEP", flag_option, 0, kKeep},
                             {"CANCEL", flag_option, 0, kCancel},
                             {"RETURN", flag_option, 0, kReturn},
                             {"HELP", text_value, kHlp, kHelp},
                             {"NEXT", next_value},
                             {"ICON", icon_value},
                             {"INITIAL", nullptr},
                             {"QUERY", text_value, kQry, kQuery},
                             {"ROWS", rows_value}},
                            8);
  return l;
}
const OptionList& setbutton_options() {
  static const OptionList l({{"HELP", text_value, kHlp, kHelp},
                             {"NEXT", next_value},
                             {"ICON", icon_value},
                             {"QUERY", text_value, kQry, kQuery},
                             {"ROWS", rows_value}},
                            6);
  return l;
}
const OptionList& slider_options() {
  static const OptionList l({{"HELP", text_value, kHlp, kHelp},
                             {"KEEP", flag_option, 0, kKeep},
                             {"NEXT", next_value},
                             {"QUERY", text_value, kQry, kQuery},
                             {"INITIAL", text_value, kInv, kInitial},
                             {"RETURN", text_value, kRet, kReturn},
                             {"STEP", step_token},
                             {"TYPEIN", yes_no_value, 0, kTypeIn, 9024}},
                            8);
  return l;
}
const OptionList& choice_options() {
  static const OptionList l({{"KEEP", flag_option, 0, kKeep},
                             {"RETURN", text_value, kRet, kReturn},
                             {"HELP", text_value, kHlp, kHelp},
                             {"NEXT", next_value},
                             {"INITIAL", text_value, kInv, kInitial},
                             {"QUERY", text_value, kQry, kQuery},
                             {"SINGLE", single_choices},
                             {"PAIRS", paired_choices}},
                            8);
  return l;
}
const OptionList& checkbox_options() {
  static const OptionList l({{"KEEP", flag_option, 0, kKeep},
                             {"RETURN", text_value, kRet, kReturn},
                             {"HELP", text_value, kHlp, kHelp},
                             {"NEXT", next_value},
                             {"INITIAL", checkbox_initial},
                             {"QUERY", text_value, kQry, kQuery},
                             {"CANCEL", refused_option, 0, 0, 9047}},
                            8, 9047);
  return l;
}

void FMRDSP(Reader& r) {
  const int e = r.entry;
  fm(kType, e) = kDisplay;
  set_string(fm(kVal, e), "");
  fm_text(kVars, e).assign(vm::base::upper(tok(r, 3)));
  if (!width_of(r, 4)) return;
  fm(kOpt, e) = 0;
  if (r.count <= 4) return;
  switch (display_kinds().find(tok(r, 5))) {
    case 1:
      if (r.count != 5) r.error = 9003;
      return;
    case 2:
      if (r.count != 5) return void(r.error = 9003);
      set_fm_flag(e, kIcon, 1);
      set_string(fm(kIco, e), "");
      return;
    case 3: {
      if (r.count == 5) return void(r.error = 9046);
      if (r.count != 6 && r.count != 8) return void(r.error = 9003);
      set_string(fm(kArg, e), tok(r, 6));
      set_fm_flag(e, kSymbol, 1);
      fm(kDtype, e) = 2;
      set_string(fm(kLsa, e), " ");
      fm(kLss, e) = 0;
      if (r.count == 8) {
        if (display_after_symbol().find(tok(r, 7)) != 1) return void(r.error = 9050);
        int rows = 0;
        if (!read_int(tok(r, 8), rows) || rows < 1) return void(fail(r, 9026, 8));
        fm(kNrw, e) = rows;
      }
      return;
    }
    default: r.error = 9043; return;
  }
}

// The low and high values of a range in the data type; 9030, 9031 or the
// code of CHARACTER ... (9029) when the type takes none.
bool range_values(Reader& r, int dtype, std::string_view type_name) {
  const int e = r.entry;
  double lo = 0, hi = 0;
  if (dtype == kInteger) {
    int a = 0, b = 0;
    if (!read_int(tok(r, r.lo_token), a)) return fail(r, 9030, r.lo_token), false;
    if (!read_int(tok(r, r.hi_token), b)) return fail(r, 9031, r.hi_token), false;
    lo = a, hi = b;
  } else if (dtype == kReal) {
    if (!read_real(tok(r, r.lo_token), lo)) return fail(r, 9030, r.lo_token), false;
    if (!read_real(tok(r, r.hi_token), hi)) return fail(r, 9031, r.hi_token), false;
  } else {
    r.error_token = std::string(type_name);
    r.error = 9029;
    return false;
  }
  if (hi < lo) std::swap(lo, hi);
  set_fm_real(kLo, e, lo);
  set_fm_real(kHi, e, hi);
  return true;
}

void FMRINP(Reader& r) {
  const int e = r.entry;
  fm(kType, e) = kInput;
  fm_text(kVars, e).assign(tok(r, 3));
  for (int k = 1; k < r.count; ++k) {
    const std::string_view t = tok(r, k);
    if (t == "-VAR" || t == "-var") fm_text(kListVars, e).assign(vm::base::upper(tok(r, k + 1)));
  }
  fm_text(kVars, e).assign(vm::base::upper(fm_text(kVars, e).trimmed()));
  set_string(fm(kVal, e), "");
  fm(kOpt, e) = 0;
  fm(kNrw, e) = 0;
  if (!width_of(r, 4)) return;
  int k = 5;
  if (!read_options(r, k, input_options())) return;
  if (k > r.count) return void(r.error = 9006);
  std::string_view type = tok(r, k);
  if (type[0] == '*') set_fm_flag(e, kStar, 1), type.remove_prefix(1);
  else if (type[0] == '#') set_fm_flag(e, kHash, 1), type.remove_prefix(1);
  if (type.empty()) return void(r.error = 9007);
  std::string type_name;
  if (const int s = scalar_types().find(type); s > 0) {
    fm(kDtype, e) = s;
    type_name = scalar_types().name(s);
    if (fm_flag(e, kScroll) == 1) return void(r.error = 9008);
    if (k < r.count) return void(r.error = 9004);
  } else if (const int l = list_types().find(type); l > 0) {
    fm(kDtype, e) = -l;
    type_name = list_types().name(l);
    if (k < r.count) set_string(fm(kArg, e), rest_from(r, k + 1));
  } else {
    return void(r.error = 9007);
  }
  if (fm_flag(e, kRange) == 1 && !range_values(r, fm(kDtype, e), type_name)) return;
  if (fm_flag(e, kScroll) == 1) {
    if (fm_string(fm(kArg, e)).find('%') != std::string::npos) set_fm_flag(e, fmw::kSubstitute, 1);
    set_string(fm(kLsa, e), " ");
    fm(kLss, e) = 0;
  }
  if (fm_flag(e, kTypeIn) == 0 && fm_flag(e, kScroll) == 0) set_fm_flag(e, kTypeIn, 1);
  if (fm_flag(e, kScroll) == 1) {
    if (fm(kNrw, e) == 0) fm(kNrw, e) = 5;
  } else {
    fm(kNrw, e) = 1;
  }
}

// The label of a button at token K: its text and width.
void button_label(Reader& r, int k) {
  const int e = r.entry;
  const std::string_view t = tok(r, k);
  int width = static_cast<int>(t.size());
  std::string label(t);
  if (t[0] == '\'') {
    label = unquoted(t);
    width = static_cast<int>(t.size()) - 2;
  }
  set_string(fm(kVal, e), label);
  fm(kWidth, e) = width;
}

void FMRBTN(Reader& r) {
  const int e = r.entry;
  if (r.count <= 3) return void(r.error = 9006);
  fm(kType, e) = kButton;
  fm(kOpt, e) = 0;
  int k = 3;
  if (!read_options(r, k, button_options())) return;
  if (k >= r.count) return void(r.error = 9006);
  button_label(r, k);
  set_string(fm(kInv, e), rest_from(r, k + 1));
}

void FMRSBT(Reader& r) {
  const int e = r.entry;
  if (r.count <= 3) return void(r.error = 9006);
  fm(kType, e) = kSetButton;
  fm(kOpt, e) = 0;
  int k = 3;
  if (!read_options(r, k, setbutton_options())) return;
  if (r.count - k + 1 < 3) return void(r.error = 9006);
  button_label(r, k);
  fm_text(kVars, e).assign(vm::base::upper(tok(r, k + 1)));
  set_string(fm(kInv, e), rest_from(r, k + 2));
}

void FMRSLD(Reader& r) {
  const int e = r.entry;
  fm(kType, e) = kSlider;
  fm_text(kVars, e).assign(vm::base::upper(tok(r, 3)));
  set_string(fm(kVal, e), "");
  fm(kOpt, e) = 0;
  set_fm_flag(e, kTypeIn, 1);
  if (!width_of(r, 4)) return;
  r.step_token = 0;
  int k = 5;
  if (!read_options(r, k, slider_options())) return;
  if (k > r.count) return void(r.error = 9006);
  const int type = slider_types().find(tok(r, k));
  if (type == 0) return void(r.error = 9007);
  fm(kDtype, e) = type;
  if (r.count - k > 2) return void(r.error = 9033);
  if (r.count - k < 2) return void(r.error = 9006);
  r.lo_token = k + 1;
  r.hi_token = k + 2;
  set_fm_flag(e, kRange, 1);
  if (!range_values(r, type, slider_types().name(type))) return;
  double step = 1.0;
  if (r.step_token > 0) {
    set_fm_flag(e, kStepGiven, 1);
    int s = 0;
    const bool ok = type == kInteger ? read_int(tok(r, r.step_token), s) : read_real(tok(r, r.step_token), step);
    if (!ok) return void(fail(r, 9032, r.step_token));
    if (type == kInteger) step = s;
  }
  set_fm_real(kStep, e, step);
  fm(kNch, e) = 0;
  if (type == kReal) {
    char text[32];
    vm::CHRDBL(step, vm::FStr(text));
    const std::string_view t = vm::CFStr(text).trimmed();
    const std::size_t dot = t.find('.');
    fm(kNch, e) = dot == std::string_view::npos ? 0 : static_cast<int>(t.size() - dot - 1);
  }
  if (fm_flag(e, kInitial) == 0) {
    int ndec = 0;
    if (type == kReal) vm::VALMES(1, ndec);
    char text[32];
    int length = 0;
    vm::CHRNUM(fm_real(kLo, e), ndec, vm::FStr(text), length);
    set_string(fm(kVal, e), std::string_view(text, static_cast<std::size_t>(std::clamp(length, 0, 32))));
  }
  const int need = static_cast<int>(tok(r, r.lo_token).size() + tok(r, r.hi_token).size()) + 9;
  if (fm(kWidth, e) < need) r.error = 9035;
}

void FMRCHO(Reader& r) {
  const int e = r.entry;
  fm(kType, e) = kChoice;
  fm_text(kVars, e).assign(vm::base::upper(tok(r, 3)));
  fm(kOpt, e) = 0;
  r.pairs = true;
  int k = 4;
  if (!read_options(r, k, choice_options())) return;
  const bool pairs = r.pairs;
  const int n = r.count - k + 1;
  if (pairs && n == 1) return void(r.error = 9006);
  if (pairs && n % 2 != 0) return void(r.error = 9036);
  const int choices = pairs ? n / 2 : n;
  fm(kWidth, e) = -1;
  set_string(fm(kVal, e), "");
  if (fm(kNcho) + choices >= kMaxChoices + 1) return void(r.error = 9037);
  const int first = fm(kNcho) + 1;
  fm(kCh1, e) = first;
  fm(kNch, e) = choices;
  // The table's slots are filled before they are counted in.
  for (int c = 0; c < choices; ++c) {
    const int slot = first + c;
    const std::string_view t = tok(r, pairs ? k + 2 * c : k + c);
    std::string label;
    int length = 0;
    if (t[0] == '\'') {
      label = unquoted(t);
      length = static_cast<int>(t.size()) - 2;
    } else {
      label = std::string(t);
      length = static_cast<int>(vm::CFStr(label).trimmed().size());
    }
    fm(kChoLen, slot) = length;
    fm(kChoTxt, slot) = fm_new_string(label);
    fm(kChoVal, slot) = fm_new_string(pairs ? unquoted(tok(r, k + 2 * c + 1)) : label);
    fm(kChoRsv, slot) = 0;
    fm(kNcho) = slot;
    fm(kWidth, e) += length + 1;
  }
}

void FMRCHK(Reader& r) {
  const int e = r.entry;
  fm(kType, e) = kCheckbox;
  fm(kWidth, e) = 3;
  set_string(fm(kVal, e), "");
  fm_text(kVars, e).assign(vm::base::upper(tok(r, 3)));
  fm(kOpt, e) = 0;
  int k = 4;
  read_options(r, k, checkbox_options());
}

void field_definition(Reader& r, const std::string& first) {
  const std::string name = vm::padded(std::string_view(first).substr(1), kName);
  r.entry = 0;
  for (int i = 1; i <= fm(kNfld); ++i) {
    if (fm_text(kNames, i).view() == name) {
      r.entry = i;
      break;
    }
  }
  if (r.entry == 0) {
    r.error_token = std::string(vm::CFStr(name).trimmed());
    r.error = 9001;
    return;
  }
  const int type = field_types().find(tok(r, 2));
  if (r.count < (type == 7 ? 3 : 4)) return void(r.error = 9006);
  const int now = fm(kType, r.entry);
  if (now != kUnused && now != kReferenced) return void(r.error = 9009);
  switch (type) {
    case 1: FMRDSP(r); break;
    case 2: FMRINP(r); break;
    case 3: FMRBTN(r); break;
    case 4: FMRSBT(r); break;
    case 5: FMRSLD(r); break;
    case 6: FMRCHO(r); break;
    case 7: FMRCHK(r); break;
    default: fail(r, 9011, 2); break;
  }
}

// ---- the end check ---------------------------------------------------------------

bool is_list_input(int i) { return fm(kType, i) == kInput && fm(kDtype, i) < 0; }

void FMRVAL(Reader& r) {
  const int n = fm(kNfld);
  for (int i = 1; i <= n; ++i) {
    const int type = fm(kType, i);
    const std::string name(fm_text(kNames, i).view());
    if (type != kTextEntry) fm(kHasf) = 1;
    if ((fm(kStrt) == kNamed || fm(kNxtm) == kNamed) && type != kDisplay && type != kTextEntry) {
      if (fm(kStrt) == kNamed && name == r.start_name) fm(kStrt) = i;
      if (fm(kNxtm) == kNamed && name == r.next_name) fm(kNxtm) = i;
    }
    r.entry = i;
    if (fm(kWidth, i) == kUnsetOptions) return void(r.error = 9013);
    const std::string next(fm_text(kNexts, i).view());
    if (!vm::CFStr(next).trimmed().empty()) {
      bool found = false;
      for (int j = 1; j <= n && !found; ++j) found = std::string_view(fm_text(kNames, j).view()) == next;
      if (!found) return void(r.error = 9027);
    }
    if (is_list_input(i)) fm(kSize, i) = std::min(fm(kSize, i), 121);
    const std::string var(fm_text(kVars, i).view());
    if ((type == kInput || type == kSlider) && fm_flag(i, kRange) == 1) {
      for (int j = 1; j <= n; ++j) {
        if (j == i || (fm(kType, j) != kInput && fm(kType, j) != kSlider) || fm_text(kVars, j).view() != var) continue;
        if (fm_flag(j, kRange) == 1) {
          if (fm_real(kLo, j) != fm_real(kLo, i) || fm_real(kHi, j) != fm_real(kHi, i)) return void(r.error = 9034);
        } else {
          set_fm_flag(j, kRange, 1);
          set_fm_real(kLo, j, fm_real(kLo, i));
          set_fm_real(kHi, j, fm_real(kHi, i));
        }
      }
    }
    if (type == kChoice) {
      for (int j = i + 1; j <= n; ++j)
        if (fm(kType, j) == kChoice && fm_text(kVars, j).view() == var) return void(r.error = 9040);
      const int c1 = fm(kCh1, i), nc = fm(kNch, i);
      for (int a = 0; a < nc; ++a)
        for (int b = a + 1; b < nc; ++b)
          if (fm_string(fm(kChoVal, c1 + a)) == fm_string(fm(kChoVal, c1 + b))) return void(r.error = 9041);
    }
    if (is_list_input(i)) {
      const std::string self = "%" + std::string(vm::CFStr(var).trimmed()) + "%";
      if (vm::base::upper(fm_string(fm(kArg, i))).find(self) != std::string::npos) return void(r.error = 9044);
    }
  }
  if (fm(kNxtm) == kNamed) return void(r.error = 9021);
  if (fm(kStrt) == kNamed) return void(r.error = 9022);
  if (fm(kNxtm) == kNone) fm(kNxtm) = kAdvance;
  fm(kScr2) = 0;
  if (fm(kStrt) == kNone) {
    int next = 0;
    FLDNXT(0, 1, next);
    fm(kStrt) = next;
  }
}

// Releases the handles of a form that was not finished.
void release_unfinished() {
  auto rel = [](int& h) {
    if (h > 0) strrel(h);
    h = 0;
  };
  rel(fm(kInit));
  for (int i = 1; i <= std::clamp(fm(kNfld), 0, kMaxFields); ++i)
    for (int h : {kVal, kInv, kArg, kHlp, kRet, kQry, kErr, kIco, kLsa}) rel(fm(h, i));
  for (int c = 1; c <= std::clamp(fm(kNcho), 0, kMaxChoices); ++c) rel(fm(kChoTxt, c)), rel(fm(kChoVal, c));
  for (int h = 1; h <= std::clamp(fm(kNhdr), 0, kMaxHeaders); ++h) {
    if (fm(kMbhAct, h) != fm(kMbhTxt, h)) rel(fm(kMbhAct, h));
    rel(fm(kMbhTxt, h)), rel(fm(kMbhNam, h));
  }
  for (int c = 1; c <= std::clamp(fm(kNmch), 0, kMaxBarChoices); ++c) {
    if (fm(kMbcAct, c) != fm(kMbcTxt, c)) rel(fm(kMbcAct, c));
    rel(fm(kMbcTxt, c)), rel(fm(kMbcNam, c));
  }
  fm(kNfld) = fm(kNcho) = fm(kNhdr) = fm(kNmch) = 0;
}

}  // namespace

void FMREAD(const int& unit_code, int& status) {
  Reader& r = state();
  r = Reader{};
  fm(kImmd) = 0;
  fmstore.s.current = 0;
  fm(kHasm) = 0;
  fm(kHasf) = 0;
  fm(kNhdr) = fm(kNmch) = 0;
  FLDCLR(1, 1, kMaxFields);
  r.start_name = r.next_name = std::string(kName, ' ');
  status = 0;
  for (;;) {
    int error = 0, end = 0;
    MNREAD(unit_code, r.line_number, error, end, vm::FStr(r.line.data(), kLine));
    if (end != 0) {
      if (fm(kNfld) == 0) {
        r.error = 9012;
      } else {
        fm(kNcol) = 0;
        FMRVAL(r);
      }
      if (r.error == 0) {
        MNCLOS(unit_code);
        fm(kNew) = 1;
        return;
      }
    } else if (error != 0) {
      r.error = 9057;
    } else {
      const int n = vm::LENCHR(vm::CFStr(r.line));
      ++fm(kNrow);
      if (n == 0) continue;
      const std::string_view used(r.line.data(), static_cast<std::size_t>(n));
      int st = 0;
      if (used.find('%') == std::string_view::npos) {
        if (count_entry(r)) FMRBCK(r, used, 1);
      } else if (used[0] == '%') {
        vm::CHRTKN_NOCOMMA(vm::CFStr(used), kMaxTokens, r.starts, r.ends, r.count, st);
        if (st == -1) {
          r.error = 9042;
        } else if (r.count == 1) {
          r.error = 9002;
        } else if (r.count > 1) {
          --fm(kNrow);
          const std::string first = vm::base::upper(tok(r, 1));
          if (first == "%FORMOPT") FMROPT(r);
          else if (first == "%FORMINIT") FMRINI(r);
          else field_definition(r, first.substr(0, kName + 1));
        }
      } else {
        vm::CHRTKN(vm::CFStr(used), kMaxTokens, r.starts, r.ends, r.count, st);
        if (st != 0) r.error = 9042;
        else if (r.count > 0) FMRLIN(r);
      }
    }
    if (r.error != 0) {
      FMRERR(r.error);
      MNCLOS(unit_code);
      release_unfinished();
      status = -1;
      return;
    }
  }
}

void FMRERR(const int& code) {
  static const char* const kMessages[58] = {
      "Error reading menu file (line %1%)",
      "Field %1% has been defined before being referenced (line %2%)",
      "Missing field type (line %1%)",
      "Extra characters on DISPLAY field (line %1%)",
      "Extra characters on INPUT field (line %1%)",
      "Invalid field width (line %1%)",
      "End of line encountered (line %1%)",
      "Invalid input field type (line %1%)",
      "SCROLL is not valid for this input field type (line %1%)",
      "Attempt to redefine a field (line %1%)",
      "Invalid size (line %1%)",
      "Invalid field type %1% (line %2%)",
      "Empty menu file",
      "Field %1% has not been defined",
      "Invalid field reference (line %1%)",
      "Limit of %1% fields exceeded (line %2%)",
      "Limit of %1% fields exceeded. Too many TYPEIN YES and SCROLL YES options",
      "Limit of %1% fields exceeded because SLIDERS take up 2 fields",
      "Invalid FORMOPT option %1% (line %2%)",
      "Invalid NEXTFIELD option %1% (line %2%)",
      "Invalid STARTFIELD field label %1% (line %2%)",
      "NEXTFIELD %%1% has not been defined",
      "STARTFIELD %%1% has not been defined",
      "Field %1% referenced a second time (line %2%)",
      "TYPEIN value must be YES or NO (line %1%)",
      "SCROLL value must be YES or NO (line %1%)",
      "Invalid number of ROWS: %1% (line %2%)",
      "NEXT field %1% referenced by field %2% does not exist",
      "Invalid NEXT field name (line %1%)",
      "%1% fields cannot have range values (line %2%)",
      "Invalid range value %1% (line %2%)",
      "Invalid range value %1% (line %2%)",
      "Invalid step value %1% (line %2%)",
      "Extra characters on SLIDER field (line %1%)",
      "Conflicting range checks exist for variable %1%",
      "Slider field %1% width is too small (line %2%)",
      "CHOICE field does not have final value (line %1%)",
      "Limit of %1% choices exceeded (line %2%)",
      "Slider field %1% width is too small",
      "ICON %1% cannot be found (line %2%)",
      "There is more than one CHOICE field that sets variable %1%",
      "Two or more choices in field %1% set the same value",
      "More than %1% tokens on line (line %2%)",
      "Optional display field argument should be VALUE, ICON, or SYMBOL (line %1%)",
      "Field %1% is based upon the variable (%2%) which it sets",
      "SETVARIABLES not followed by RETURN or IMMEDIATE (line %1%)",
      "Missing SYMBOL type (line %1%)",
      "Invalid CHECKBOX option %1% (line %2%)",
      "Invalid CHECKBOX initial value %1% (line %2%)",
      "Invalid keyword after ICON (line %1%)",
      "Invalid keyword after symbol type (line %1%)",
      "FORMOPT MENU: menu does not exist (line %1%)",
      "FORMOPT MENU: Invalid pulldown menu (line %1%)",
      "No &BEGIN_MENU statement",
      "At least one &BEGIN_BLOCK statement required",
      "No quoted string (line %1%)",
      "No reference found (line %1%)",
      "Error reading menu file (line %1%)",
  };
  const Reader& r = state();
  const int k = code - 9000;
  const int line = r.line_number;
  const int e = std::clamp(r.entry, 1, kMaxFields);
  auto name = [&](int area) { vm::MESCHR(fm_text(area, e).trimmed()); };
  auto token = [&]() { vm::MESCHR(r.error_token); };
  if (k < 0 || k > 57) {
    vm::MESINT(line);
    vm::NONFTL(std::string_view(kMessages[0]));
    return;
  }
  switch (code) {
    case 9012:
    case 9053:
    case 9054: break;
    case 9001:
    case 9011:
    case 9018:
    case 9019:
    case 9020:
    case 9026:
    case 9029:
    case 9030:
    case 9031:
    case 9032:
    case 9039:
    case 9047:
    case 9048:
      token();
      vm::MESINT(line);
      break;
    case 9013:
    case 9038:
    case 9041: name(kNames); break;
    case 9015:
    case 9037:
    case 9042:
      vm::MESINT(100);
      vm::MESINT(line);
      break;
    case 9016:
    case 9017: vm::MESINT(100); break;
    case 9021: vm::MESCHR(vm::CFStr(r.next_name).trimmed()); break;
    case 9022: vm::MESCHR(vm::CFStr(r.start_name).trimmed()); break;
    case 9023:
      vm::MESCHR(vm::CFStr(r.reference).trimmed());
      vm::MESINT(line);
      break;
    case 9027: name(kNexts), name(kNames); break;
    case 9034:
    case 9040: name(kVars); break;
    case 9035: name(kNames), vm::MESINT(line); break;
    case 9044: name(kNames), name(kVars); break;
    default: vm::MESINT(line); break;
  }
  vm::NONFTL(std::string_view(kMessages[k]));
}

void fm_error_entry(int entry) { state().entry = entry; }

void FLDICN(vm::FStr full, int& length, vm::CFStr file, const int& kind) {
  full.blank();
  std::string found(128, ' ');
  SRCFND(vm::FStr(found, 128), file.trimmed(), kind);
  full.assign(vm::CFStr(found).trimmed());
  length = vm::LENCHR(full);
}

namespace {
// A statement parser on the last reading, when it holds a statement (a
// keyword and at least one more token); otherwise nothing is parsed.
void on_statement(void (*parse)(Reader&)) {
  Reader& r = state();
  if (r.count >= 2) parse(r);
}
}  // namespace

void FMROPT() { on_statement(FMROPT); }
void FMRINI() { on_statement(FMRINI); }
void FMRDSP() { on_statement(FMRDSP); }
void FMRINP() { on_statement(FMRINP); }
void FMRBTN() { on_statement(FMRBTN); }
void FMRSBT() { on_statement(FMRSBT); }
void FMRSLD() { on_statement(FMRSLD); }
void FMRCHO() { on_statement(FMRCHO); }
void FMRCHK() { on_statement(FMRCHK); }
// The text entries of the line read last, from column 1.
void FMRBCK() {
  Reader& r = state();
  const int n = vm::LENCHR(vm::CFStr(r.line));
  FMRBCK(r, std::string_view(r.line.data(), static_cast<std::size_t>(std::max(n, 0))), 1);
}
void FMRLIN() { FMRLIN(state()); }
void FMRVAL() { FMRVAL(state()); }
int fm_reader_error() { return state().error; }

}  // namespace zep
