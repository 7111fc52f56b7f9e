// Pulldown and sidebar menu files into the pulldown record: the old line
// format (indentation tells headers from choices) and the block format of
// "&" keywords.
#include <algorithm>
#include <cctype>
#include <cstring>
#include <string>

#include "vmbase/cmdusage.hpp"
#include "vmbase/msg.hpp"
#include "vmbase/text.hpp"
#include "zep/forms.hpp"
#include "zep/menus.hpp"
#include "zep/strpool.hpp"

namespace zep {

namespace {

using namespace pdw;

constexpr int kLine = 512;

int handle_of(std::string_view text) {
  if (text.find_first_not_of(' ') == std::string_view::npos) return 0;
  return strmak(text, static_cast<int>(text.size()));
}

int capped(std::size_t n) { return static_cast<int>(std::min<std::size_t>(n, kMaxLabel)); }

void line_message(vm::CFStr tmpl, int line) {
  vm::MESINT(line);
  vm::NONFTL(tmpl);
}

// Adds a header or choice with its texts already as handles; status -3 after
// the limit's message.
void add_header(int text, int length, int action, int ref, int& status) {
  int* r = pdmenu.rec;
  if (r[kHeaders] >= kMaxHeaders) {
    vm::MESINT(kMaxHeaders);
    vm::NONFTL("Maximum limit of %1% menu bar headers reached");
    status = -3;
    return;
  }
  const int h = r[kHeaders]++;
  r[kHText + h] = text;
  r[kHAction + h] = action;
  r[kHRef + h] = ref;
  r[kHLength + h] = length;
  r[kHCount + h] = 0;
  r[kHFirst + h] = 0;
  r[kHWidest + h] = 0;
  status = 0;
}

void add_choice(int text, int length, int action, int ref, int& status) {
  int* r = pdmenu.rec;
  if (r[kChoices] >= kMaxChoices) {
    vm::MESINT(kMaxChoices);
    vm::NONFTL("Maximum limit of %1% sub-menu choices reached");
    status = -3;
    return;
  }
  const int c = r[kChoices]++;
  const int h = r[kHeaders] - 1;
  r[kCText + c] = text;
  r[kCLength + c] = length;
  r[kCAction + c] = action;
  r[kCRef + c] = ref;
  if (r[kHCount + h] == 0) r[kHFirst + h] = c + 1;
  ++r[kHCount + h];
  r[kHWidest + h] = std::max(r[kHWidest + h], length);
  status = 0;
}

void clear_record() {
  int* r = pdmenu.rec;
  pdmenu.s.current = 0;
  r[kHeaders] = 0;
  r[kChoices] = 0;
  for (int h = 0; h < kMaxHeaders; ++h) {
    r[kHText + h] = r[kHAction + h] = r[kHRef + h] = r[kHLength + h] = 0;
    r[kHCount + h] = r[kHFirst + h] = r[kHWidest + h] = 0;
    r[kHState + h] = 1;
  }
  for (int c = 0; c < kMaxChoices; ++c) {
    r[kCText + c] = r[kCLength + c] = r[kCAction + c] = r[kCRef + c] = 0;
    r[kCState + c] = 1;
  }
}

}  // namespace

bool pd_read_line(const int& unit_code, int& line_counter, int& error, int& end, std::string& line) {
  char buf[kLine];
  MNREAD(unit_code, line_counter, error, end, vm::FStr(buf));
  line.assign(vm::CFStr(buf).trimmed());
  return error == 0;
}

namespace {

// ---- the block format ------------------------------------------------------

struct Parse {
  int unit;
  int& counter;
  int& error;
  int& end;
  int selector;
  std::string line;
  int first = 0;  // first-choice flag of the adders
};

// Upper-cases each run of letters and punctuation after an "&" outside
// double quotes.
void upper_keywords(std::string& s) {
  bool quoted = false;
  for (std::size_t i = 0; i < s.size(); ++i) {
    if (s[i] == '"') {
      quoted = !quoted;
      continue;
    }
    if (quoted || s[i] != '&') continue;
    std::size_t j = i + 1;
    while (j < s.size()) {
      const auto c = static_cast<unsigned char>(s[j]);
      if (!std::isalpha(c) && !std::ispunct(c)) break;
      s[j] = static_cast<char>(std::toupper(c));
      ++j;
    }
    i = j - 1;
  }
}

bool next_line(Parse& p) { return pd_next_line(p.unit, p.counter, p.error, p.end, p.line); }

bool has(const std::string& s, std::string_view key) { return s.find(key) != std::string::npos; }

// The "&REF" name, upper case; false when "&REF" has no "%".
bool reference_of(const std::string& s, std::string& ref, std::size_t& percent) {
  ref.clear();
  percent = std::string::npos;
  const std::size_t r = s.find("&REF");
  if (r == std::string::npos) return true;
  percent = s.find('%', r + 4);
  if (percent == std::string::npos) return false;
  const std::size_t e = s.find(' ', percent + 1);
  ref = vm::base::upper(s.substr(percent + 1, e == std::string::npos ? std::string::npos : e - percent - 1));
  return true;
}

// The label between the first two double quotes; false when there are not two.
bool label_of(const std::string& s, std::string& label, std::size_t& close) {
  const std::size_t a = s.find('"');
  if (a == std::string::npos) return false;
  close = s.find('"', a + 1);
  if (close == std::string::npos) return false;
  label = s.substr(a + 1, close - a - 1);
  return true;
}

std::string action_of(const std::string& s, std::size_t close, std::size_t percent) {
  std::size_t from = close + 1;
  if (percent != std::string::npos && percent > close) {
    const std::size_t b = s.find_first_of(" \t", percent + 1);
    if (b == std::string::npos) return {};
    from = b + 1;
  }
  return from < s.size() ? s.substr(from) : std::string{};
}

void add_entry(Parse& p, bool header, const std::string& label, const std::string& ref, const std::string& action,
               int type, int& status) {
  if (p.selector == 0) {
    if (header) pd_add_form_header(label, ref, type, p.first, status);
    else pd_add_form_choice(label, ref, action, type, p.first, status);
    return;
  }
  if (header) pd_add_header(label, ref, type, p.first, status);
  else pd_add_choice(label, ref, action, type, p.first, status);
}

int parse_block(Parse& p, int depth);

int parse_menu(Parse& p) {
  if (!next_line(p)) return -1;
  if (!has(p.line, "&BEGIN_MENU")) return -2;
  for (;;) {
    if (!next_line(p)) return -1;
    int st = 0;
    if (has(p.line, "&END_MENU")) {
      add_entry(p, true, "", "", "", kEndMenu, st);
      return st;
    }
    if (!has(p.line, "&BEGIN_BLOCK")) return -4;
    std::string ref, label;
    std::size_t percent = 0, close = 0;
    if (!reference_of(p.line, ref, percent)) return -9;
    if (!label_of(p.line, label, close)) return -6;
    add_entry(p, true, label, ref, "", 1, st);
    if (st != 0) return st;
    const int r = parse_block(p, 1);
    if (r != 0) return r;
  }
}

int parse_block(Parse& p, int depth) {
  for (;;) {
    if (!next_line(p)) return -1;
    int st = 0;
    if (has(p.line, "&END_BLOCK")) {
      add_entry(p, false, "", "", "", kEndBlock, st);
      return st;
    }
    const bool item = has(p.line, "&MENUITEM");
    const bool separator = !item && has(p.line, "&SEPARATOR");
    const bool nested = !item && !separator && has(p.line, "&BEGIN_BLOCK");
    if (!item && !separator && !nested) return -4;
    std::string ref, label, action;
    std::size_t percent = 0, close = 0;
    if (!reference_of(p.line, ref, percent)) return -9;
    if (!separator) {
      if (!label_of(p.line, label, close)) return -6;
      if (item) action = action_of(p.line, close, percent);
    }
    add_entry(p, false, label, ref, action, item ? 1 : separator ? kSeparator : kSubMenu, st);
    if (st != 0) return st;
    if (nested) {
      const int r = parse_block(p, depth + 1);
      if (r != 0) return r;
    }
  }
}

}  // namespace

bool pd_next_line(const int& unit_code, int& line_counter, int& error, int& end, std::string& line) {
  for (;;) {
    if (!pd_read_line(unit_code, line_counter, error, end, line)) return false;
    if (end != 0) {
      line.clear();
      return true;
    }
    if (line.find_first_not_of(" \t\b\n") != std::string::npos) break;
  }
  upper_keywords(line);
  return true;
}

void pd_add_header(vm::CFStr label, vm::CFStr reference, const int& entry_type, int& first_choice, int& status) {
  PDHADD(label, reference, entry_type, first_choice, status);
}

void pd_add_choice(vm::CFStr label, vm::CFStr reference, vm::CFStr action, const int& entry_type, int& first_choice,
                   int& status) {
  PDCADD(label, reference, action, entry_type, first_choice, status);
}

void pd_add_form_header(vm::CFStr label, vm::CFStr reference, const int& entry_type, int& first_choice, int& status) {
  FMRHDR(label, reference, entry_type, first_choice, status);
}

void pd_add_form_choice(vm::CFStr label, vm::CFStr reference, vm::CFStr action, const int& entry_type,
                        int& first_choice, int& status) {
  FMRCHC(label, reference, action, entry_type, first_choice, status);
}

void PDHADD(vm::CFStr label, vm::CFStr reference, const int& entry_type, int& first_choice, int& status) {
  first_choice = 0;
  if (entry_type == kEndMenu) {
    add_header(kEndMenu, 0, 0, 0, status);
    return;
  }
  const std::string_view l = label.view();
  const int text = handle_of(l);
  const int ref = handle_of(reference.view());
  add_header(text, text != 0 ? capped(l.size()) : 0, text, ref, status);
  if (status != 0) {
    if (text > 0) {
      int h = text;
      strrel(h);
    }
    if (ref > 0) {
      int h = ref;
      strrel(h);
    }
  }
}

void PDCADD(vm::CFStr label, vm::CFStr reference, vm::CFStr action, const int& entry_type, int& first_choice,
            int& status) {
  if (pdmenu.rec[kHeaders] < 1) {
    status = -3;
    return;
  }
  const std::string_view l = label.view();
  const int text = handle_of(l);
  const int ref = handle_of(reference.view());
  int act = entry_type;
  if (entry_type == 1) {
    const std::string_view a = action.view();
    act = a.find_first_not_of(' ') == std::string_view::npos ? text : strmak(a, static_cast<int>(a.size()));
  }
  add_choice(text, text != 0 ? capped(l.size()) : 0, act, ref, status);
  if (status != 0) {
    for (int h : {text, ref, act != text ? act : 0})
      if (h > 0) strrel(h);
    return;
  }
  first_choice = 1;
}

void pd_parse_menu(const int& unit_code, int& line_counter, const int& selector, int& error, int& end, int& result) {
  Parse p{unit_code, line_counter, error, end, selector, {}, 0};
  result = parse_menu(p);
}

void PDREAD(const int& unit_code, const int& type, int& status) {
  clear_record();
  int counter = 1, error = 0, end = 0;
  status = 0;
  if (type == 8 || type == 9) {
    int result = 0;
    pd_parse_menu(unit_code, counter, 1, error, end, result);
    MNCLOS(unit_code);
    switch (result) {
      case 0: pdmenu.rec[kType] = type; return;
      case -1: line_message("Error reading menu file at line %1%", counter); break;
      case -2: vm::NONFTL("No &BEGIN_MENU statement."); break;
      case -4: vm::NONFTL("At least one &BEGIN_BLOCK statement required"); break;
      case -6: line_message("Error: No quoted string at line %1%", counter); break;
      case -9: line_message("Error: No reference found at line %1%", counter); break;
      default: status = -3; return;
    }
    status = -2;
    return;
  }
  char buf[kLine];
  for (;;) {
    MNREAD(unit_code, counter, error, end, vm::FStr(buf));
    if (end != 0) break;
    if (error != 0) {
      line_message("Error reading menu file at line %1%", counter);
      status = -2;
      break;
    }
    int starts[2], ends[2], count = 0, st = 0;
    vm::CHRTKN_NOCOMMA(vm::CFStr(buf), 2, starts, ends, count, st);
    if (st != 0 && count != 2) {
      line_message("Invalid menu line at line %1%", counter);
      status = -3;
      break;
    }
    if (count == 0) continue;
    std::string label(buf + starts[0] - 1, static_cast<std::size_t>(ends[0] - starts[0] + 1));
    if (label[0] == '\'') {
      std::string out(label.size(), ' ');
      int n = 0;
      vm::CHRUNQ(label, vm::FStr(out, static_cast<int>(out.size())), n);
      label = out.substr(0, static_cast<std::size_t>(std::max(n, 0)));
    }
    const bool header = starts[0] == 1;
    if (header && pdmenu.rec[kHeaders] >= kMaxHeaders) {
      vm::MESINT(kMaxHeaders);
      vm::NONFTL("Maximum limit of %1% menu bar headers reached");
      status = -3;
      break;
    }
    if (!header && pdmenu.rec[kHeaders] == 0) {
      vm::NONFTL("Incorrect menu file layout./&The first menu line is a submenu line");
      status = -3;
      break;
    }
    if (!header && pdmenu.rec[kChoices] >= kMaxChoices) {
      vm::MESINT(kMaxChoices);
      vm::NONFTL("Maximum limit of %1% sub-menu choices reached");
      status = -3;
      break;
    }
    const int text = handle_of(label);
    const int length = text != 0 ? capped(label.size()) : 0;
    int action = text;
    if (count == 2) {
      const std::string a(buf + starts[1] - 1, static_cast<std::size_t>(ends[1] - starts[1] + 1));
      action = strmak(a, static_cast<int>(a.size()));
    }
    if (header) add_header(text, length, action, 0, st);
    else add_choice(text, length, action, 0, st);
  }
  MNCLOS(unit_code);
  if (status != 0) return;
  if (pdmenu.rec[kHeaders] == 0) {
    vm::NONFTL("No valid menu bar headers in menu file");
    status = -3;
    return;
  }
  pdmenu.rec[kType] = type;
}

}  // namespace zep
