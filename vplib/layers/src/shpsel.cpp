#include "shpsel.hpp"

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <string>

#include "vmbase/msg.hpp"
#include "vmbase/text.hpp"
#include "shpsrc.hpp"

namespace vp {

namespace {

constexpr int kStrings = 100, kNumbers = 1000, kItems = 99, kLists = 100, kListElements = 20, kTextWidth = 320;

// The shared tables of compiled expressions: constants, items and lists,
// shared between expressions by use counts.
struct TranslationData {
  struct Str {
    std::string text;
    int use = 0;
  };
  struct Num {
    double value = 0;
    int use = 0;
  };
  struct Item {
    int name = 0;  // string slot holding the name
    int type = 0;
    int use = 0;
  };
  struct List {
    bool used = false;
    // (value or low end, high end or -1); an entry with first 0 ends it.
    std::array<std::pair<int, int>, kListElements + 1> el{};
    bool text = false;
  };
  std::array<Str, kStrings + 1> strings;
  std::array<Num, kNumbers + 1> numbers;
  std::array<Item, kItems + 1> items;
  std::array<List, kLists + 1> lists;
  int length = 0, position = 0, count = 0;
  bool parsing = false, messages = false;
};

// Made on first use: a program that never compiles an expression does not
// build the tables.
TranslationData& shptrndat() {
  static TranslationData d;
  return d;
}

void say(const char* text) {
  if (shptrndat().messages) vm::nonftlC(text);
}

// Quote tracking: inside a '...' or "..." stretch.
struct Quotes {
  char q = 0;
  bool feed(char c) {
    if (q) {
      if (c == q) q = 0;
      return true;
    }
    if (c == '\'' || c == '"') {
      q = c;
      return true;
    }
    return false;
  }
};

}  // namespace

int SHPGTK(std::string_view text, int& position, std::string& token) {
  const int length = static_cast<int>(text.size());
  while (position < length && text[position] == ' ') ++position;
  if (position >= length) return 0;
  const int start = position;
  const bool braces = text[start] == '{';
  bool open = braces;
  Quotes quotes;
  int i = start;
  for (; i < length; ++i) {
    const char c = text[i];
    const bool quoted = quotes.feed(c);
    if (!quoted && c == ' ' && !open) break;
    if (open && !quoted && c == '}') open = false;
  }
  position = i;
  if (quotes.q || open) {
    say("** Unmatched quote in token **");
    return -1;
  }
  token = std::string(text.substr(start, i - start));
  if (token.size() > kTextWidth) {
    say("** Token too long **");
    return -1;
  }
  return 1;
}

namespace {

int store_string(const std::string& s) {
  auto& t = shptrndat();
  for (int i = 1; i <= kStrings; ++i) {
    if (t.strings[i].use == 0) {
      t.strings[i].text = s.substr(0, kTextWidth);
      t.strings[i].use = 1;
      return i;
    }
    if (t.strings[i].use != -1 && t.strings[i].text == s) {
      ++t.strings[i].use;
      return i;
    }
  }
  say("** TOO MANY STRING CONSTANTS **");
  return -1;
}

std::string unquote(const std::string& s) {
  if (s.size() >= 2 && (s[0] == '\'' || s[0] == '"') && s.back() == s[0]) return s.substr(1, s.size() - 2);
  if (!s.empty() && (s[0] == '\'' || s[0] == '"')) return s.substr(1);
  return s;
}

}  // namespace

int SHPSTR(const std::string& text) { return store_string(text); }
int SHPQST(const std::string& text) { return store_string(unquote(text)); }

namespace {

// A decimal number, or a date (YYYY-MM-DD or MM/DD/YYYY) as YYYYMMDD.
bool decode_number(const std::string& s, double& v) {
  if (s.empty()) return false;
  char* end = nullptr;
  v = std::strtod(s.c_str(), &end);
  if (end && *end == '\0' && std::isfinite(v)) return true;
  int y = 0, m = 0, d = 0;
  char tail = 0;
  if (std::sscanf(s.c_str(), "%4d-%2d-%2d%c", &y, &m, &d, &tail) == 3 ||
      std::sscanf(s.c_str(), "%2d/%2d/%4d%c", &m, &d, &y, &tail) == 3) {
    if (m >= 1 && m <= 12 && d >= 1 && d <= 31) {
      v = y * 10000.0 + m * 100 + d;
      return true;
    }
  }
  return false;
}

}  // namespace

int SHPNUM(const std::string& s) {
  double v = 0;
  if (!decode_number(s, v)) {
    if (!shptrndat().parsing) {
      vm::meschrC(s.c_str());
      say("** %1% is a bad date or numerical constant **");
    }
    return -1;
  }
  auto& t = shptrndat();
  for (int i = 1; i <= kNumbers; ++i) {
    if (t.numbers[i].use == 0 || t.numbers[i].value == v) {
      t.numbers[i].value = v;
      ++t.numbers[i].use;
      return i;
    }
  }
  say("** TOO MANY NUMERICAL CONSTANTS **");
  return -1;
}

int SHPLST(const std::string& tok, int& number) {
  auto& t = shptrndat();
  int n = 1;
  while (n <= kLists && t.lists[n].used) ++n;
  if (n > kLists) {
    say("** TOO MANY LISTS **");
    return -1;
  }
  auto& L = t.lists[n];
  L.el.fill({0, 0});
  L.text = tok.size() > 1 && (tok[1] == '\'' || tok[1] == '"');
  std::size_t i = 1;
  int count = 0;
  while (true) {
    while (i < tok.size() && (tok[i] == ' ' || tok[i] == ',')) ++i;
    if (i >= tok.size()) {
      say("** Unclosed List **");
      return -2;
    }
    if (tok[i] == '}') break;
    Quotes q;
    const std::size_t start = i;
    for (; i < tok.size(); ++i) {
      const char c = tok[i];
      if (q.feed(c)) continue;
      if (c == ' ' || c == ',' || c == '}') break;
    }
    std::string e = tok.substr(start, i - start).substr(0, 80);
    std::string lo = e, hi;
    {
      Quotes qq;
      for (std::size_t k = 0; k + 1 < e.size(); ++k) {
        if (qq.feed(e[k])) continue;
        if (e[k] == '-' && e[k + 1] == '>') {
          lo = e.substr(0, k);
          hi = e.substr(k + 2);
          break;
        }
      }
    }
    if (count == kListElements) {
      say("** More than 20 Elements in a List **");
      return -3;
    }
    const int a = L.text ? SHPQST(lo) : SHPNUM(lo);
    const int b = hi.empty() ? -1 : (L.text ? SHPQST(hi) : SHPNUM(hi));
    if (a < 0 || (!hi.empty() && b < 0)) return -4;
    L.el[count++] = {a, b};
  }
  L.el[count] = {0, 0};
  L.used = true;
  number = L.text ? -n : n;
  return 0;
}

namespace {

int word_in(const char* const* table, int n, const std::string& s) {
  for (int i = 0; i < n; ++i)
    if (s == table[i]) return i + 1;
  return 0;
}

}  // namespace

int SHPITS(int channel, const std::string& tok, Element& e) {
  auto& t = shptrndat();
  const std::string up = vm::base::upper(tok.substr(0, 128));
  const int type = shpsrc_item_exists(channel, up);
  if (type > 0) {
    int slot = 1;
    while (slot <= kItems && t.items[slot].use != 0) ++slot;
    if (slot > kItems) {
      say("** TOO MANY ITEMS **");
      return -1;
    }
    const int name = SHPSTR(up);
    if (name < 0) return -1;
    t.items[slot] = {name, type, 1};
    return e = {6, slot}, 0;
  }
  vm::meschrC(tok.c_str());
  say("** ITEM \"%1%\" NOT FOUND **");
  const int slot = SHPSTR(tok);
  if (slot < 0) return -1;
  return e = {5, slot}, 0;
}

int SHPELM(int channel, const std::string& tok, Element& e) {
  auto& t = shptrndat();
  if (t.count > kMaxElements - 1) {
    say("** Too many elements in expression **");
    return -1;
  }
  static const char* const arith[] = {"+", "-", "/", "*", "**", "LN", "WD"};
  static const char* const rel_words[] = {"EQ", "NE", "GE", "LE", "GT", "LT", "CN", "NC", "IN", "LK"};
  static const char* const rel_syms[] = {"=", "<>", ">=", "<=", ">", "<", "^="};
  static const int rel_sym_values[] = {1, 2, 3, 4, 5, 6, 2};
  static const char* const log_words[] = {"AND", "OR", "XOR", "NOT"};
  static const char* const log_syms[] = {"&", "|", "||", "^"};
  const std::string up = vm::base::upper(tok.substr(0, 128));
  if (int v = word_in(arith, 7, up)) return e = {1, v}, 0;
  if (int v = word_in(rel_words, 10, up)) return e = {2, v}, 0;
  if (int v = word_in(rel_syms, 7, tok)) return e = {2, rel_sym_values[v - 1]}, 0;
  if (int v = word_in(log_words, 4, up)) return e = {3, v}, 0;
  if (int v = word_in(log_syms, 4, up)) return e = {3, v}, 0;
  if (tok == "(") return e = {-1, 0}, 0;
  if (tok == ")") return e = {-2, 0}, 0;
  if (up == ".FALSE.") return e = {8, 0}, 0;
  if (up == ".TRUE.") return e = {8, 1}, 0;
  bool as_name = false;
  if (std::strchr("0123456789-.+", tok[0])) {
    if (tok.find(',') == std::string::npos && tok != ".") {
      const int slot = SHPNUM(tok);
      if (slot > 0) return e = {4, slot}, 0;
    }
    as_name = true;
  }
  if (!as_name && (tok[0] == '\'' || tok[0] == '"')) {
    const int slot = SHPQST(tok);
    if (slot < 0) return -1;
    return e = {5, slot}, 0;
  }
  if (!as_name && tok[0] == '{') {
    int number = 0;
    if (SHPLST(tok, number) != 0) return -1;
    return e = {7, number}, 0;
  }
  return SHPITS(channel, tok, e);
}

namespace {

bool unary(const Element& e) {
  return (e.kind == 1 && (e.value == 6 || e.value == 7)) || (e.kind == 3 && e.value == 4);
}
int precedence(const Element& e) {
  if (e.kind == 3) return e.value == 4 ? 3 : e.value == 1 ? 2 : 1;
  if (e.kind == 2) return 4;
  if (e.kind == 1) return e.value <= 2 ? 5 : e.value <= 4 ? 6 : e.value == 5 ? 7 : 8;
  return 0;
}

int operand_type(const Element& e);

}  // namespace

int SHPPFX(ElementList& el) {
  std::vector<Element> out, stack;
  bool operand = true;  // an operand (or a prefix operator, "(") is expected
  int k = 0;
  auto bad = [] {
    say("** SYNTAX ERROR **");
    return -1;
  };
  for (; k < kMaxElements && el[k].kind != 0; ++k) {
    const Element e = el[k];
    if (e.kind >= 4) {
      if (!operand) return bad();
      out.push_back(e);
      operand = false;
    } else if (e.kind == -1) {
      if (!operand) return bad();
      stack.push_back(e);
    } else if (e.kind == -2) {
      if (operand) return bad();
      while (!stack.empty() && stack.back().kind != -1) out.push_back(stack.back()), stack.pop_back();
      if (stack.empty()) return bad();
      stack.pop_back();
    } else if (unary(e)) {
      if (!operand) return bad();
      stack.push_back(e);
    } else {
      if (operand) return bad();
      const int p = precedence(e);
      const bool right = e.kind == 1 && e.value == 5;
      while (!stack.empty() && stack.back().kind > 0 &&
             (precedence(stack.back()) > p || (precedence(stack.back()) == p && !right)))
        out.push_back(stack.back()), stack.pop_back();
      stack.push_back(e);
      operand = true;
    }
  }
  if (k == 0) {
    el[0] = {0, 0};
    return 0;
  }
  if (operand) return bad();
  while (!stack.empty()) {
    if (stack.back().kind == -1) return bad();
    out.push_back(stack.back());
    stack.pop_back();
  }
  for (std::size_t i = 0; i < out.size(); ++i) el[i] = out[i];
  el[out.size()] = {0, 0};
  return 0;
}

namespace {

int operand_type(const Element& e) {
  switch (e.kind) {
    case 4: return 1;
    case 5: return 3;
    case 6: return shptrndat().items[e.value].type == 5 ? 3 : 1;
    case 7: return e.value < 0 ? 5 : 4;
    case 8: return 2;
    case 9: return e.value;
    default: return -1;
  }
}

}  // namespace

int SHPTYP(const ElementList& el) {
  std::vector<Element> st;
  int last = 0, n = 0;
  auto wrong = [] {
    say("** ERROR - Wrong Item Type. Cannot perform operation. **");
    return -1;
  };
  for (; n < kMaxElements && el[n].kind != 0; ++n) {
    const Element e = el[n];
    if (e.kind >= 4) {
      st.push_back(e);
      continue;
    }
    const bool one = unary(e);
    if (st.size() < (one ? 1u : 2u)) return wrong();
    const int R = operand_type(st.back());
    st.pop_back();
    int L = 0;
    if (!one) {
      L = operand_type(st.back());
      st.pop_back();
    }
    if (R < 0 || L < 0) return wrong();
    int result = 0;
    if (e.kind == 2) {
      const int v = e.value;
      bool ok = false;
      if (v == 1 || v == 2) ok = L == R;
      else if (v >= 3 && v <= 6) ok = L == R && L != 2;
      else if (v == 7 || v == 8 || v == 10) ok = L == 3 && R == 3;
      else if (v == 9) {
        if ((R == 4 && L == 1) || (R == 5 && L == 3)) ok = true;
        else if ((R == 1 && L == 4) || (R == 3 && L == 5)) {
          say("** Bad IN Syntax **");
          return -2;
        } else if (R == 1 || R == 4 || R == 3 || R == 5) ok = false;
        else ok = true;
      }
      if (!ok) return wrong();
      result = 2;
    } else if (e.kind == 3) {
      if (e.value == 4 ? R != 2 : (L != 2 || R != 2)) return wrong();
      result = 2;
    } else {
      if (e.value <= 5 ? (L != 1 || R != 1) : e.value == 6 ? R != 1 : R != 3) return wrong();
      result = 1;
    }
    st.push_back({9, result});
    last = result;
  }
  if (n == 1) return operand_type(el[0]);
  return last;
}

namespace {

struct Value {
  bool text = false;
  double num = 0;
  std::string str;
  int list = 0;
};

// An item of the current record: 0, or -1 (a read that fails otherwise
// ends the run).
int item_value(int channel, int slot, Value& out) {
  const auto& it = shptrndat().items[slot];
  int type = 0, count = 0, status = 0;
  char text[kTextWidth];
  const std::string& name = shptrndat().strings[it.name].text;
  SHPGET(channel, vm::CFStr(name.data(), static_cast<int>(name.size())), type, out.num, vm::FStr(text), count, status);
  // -2 and -3 fail the evaluation; any other failure ends the run.
  if (status == -2 || status == -3) return -1;
  if (status != 0) {
    vm::mesrtnC("MEREVL");
    vm::fatalC("Illegal item type.");
  }
  if (type == 5) {
    out.text = true;
    out.str.assign(text, static_cast<std::size_t>(std::min(count, kTextWidth)));
  }
  return 0;
}

std::string trimmed(const std::string& s) { return std::string(vm::base::trim_end(s)); }

int words(const std::string& s) {
  int n = 0;
  bool in = false;
  for (char c : s) {
    if (c != ' ' && !in) ++n;
    in = c != ' ';
  }
  return n;
}

}  // namespace

int SHPINL(int number, double value, std::string_view text) {
  if (number == 0 || std::abs(number) > kLists) return 0;
  const auto& L = shptrndat().lists[std::abs(number)];
  for (int i = 0; i < kListElements && L.el[i].first != 0; ++i) {
    const auto [a, b] = L.el[i];
    if (number < 0) {
      const std::string x = trimmed(std::string(text)), lo = trimmed(shptrndat().strings[a].text);
      if (b < 0 ? x == lo : (lo <= x && x <= trimmed(shptrndat().strings[b].text))) return 1;
    } else {
      const double lo = shptrndat().numbers[a].value;
      if (b < 0 ? value == lo : (lo <= value && value <= shptrndat().numbers[b].value)) return 1;
    }
  }
  return 0;
}

int SHPARI(int op, double a, double b, double& result) {
  result = 0;
  switch (op) {
    case 1: result = a + b; break;
    case 2: result = b - a; break;
    case 3:
      if (a == 0) {
        say("** ATTEMPTED DIVIDE BY ZERO **");
        return -1;
      }
      result = b / a;
      break;
    case 4: result = a * b; break;
    case 5:
      if (b < 0 && a != std::floor(a)) {
        say("** ATTEMPTED EXPONENTIATION OF A NEGATIVE NUMBER TO A FRACTIONAL POWER **");
        return -1;
      }
      result = std::pow(b, a);
      break;
    case 6:
      if (a <= 0) {
        say("** ATTEMPTED LOG OF A NON-POSITIVE NUMBER **");
        return -1;
      }
      result = std::log(a);
      break;
    default: break;
  }
  return 0;
}

namespace {

int operand_value(int channel, const Element& e, Value& v) {
  v = Value{};
  switch (e.kind) {
    case 4: v.num = shptrndat().numbers[e.value].value; return 0;
    case 5:
      v.text = true;
      v.str = shptrndat().strings[e.value].text;
      return 0;
    case 6: return item_value(channel, e.value, v);
    case 7:
      v.list = e.value;
      v.text = e.value < 0;
      return 0;
    case 8: v.num = e.value; return 0;
    default: return -1;
  }
}

}  // namespace

int SHPONE(int channel, const Element& e, double& value) {
  value = 0;
  auto& t = shptrndat();
  switch (e.kind) {
    case 4: value = t.numbers[e.value].value; return 0;
    case 5: value = e.value; return 0;
    case 6: {
      Value v;
      if (item_value(channel, e.value, v) != 0) return -1;
      if (!v.text) {
        value = v.num;
        return 0;
      }
      // A text item's value goes to the first free string slot, whose
      // number is the value.
      for (int i = 1; i <= kStrings; ++i)
        if (t.strings[i].use == 0) {
          t.strings[i].text = v.str.substr(0, kTextWidth);
          value = i;
          return 0;
        }
      say("** TOO MANY STRING CONSTANTS **");
      return -1;
    }
    case 8: value = e.value; return 0;
    default: return -1;
  }
}

void SHPTIN() {
  auto& t = shptrndat();
  for (auto& s : t.strings) s = {};
  for (auto& n : t.numbers) n = {};
  for (auto& i : t.items) i = {};
  for (auto& l : t.lists) l.used = false;
  t.messages = true;
}

void SHPCMP(const int& channel, vm::CFStr expression, ElementList& el, int& type, int& status) {
  auto& t = shptrndat();
  const std::string text(expression.view().substr(0, static_cast<std::size_t>(std::max(0, expression.n))));
  const std::string body = std::string(vm::base::trim_end(text));
  t.length = static_cast<int>(body.size());
  t.position = 0;
  t.count = 0;
  for (auto& e : el) e = {0, 0};
  t.parsing = true;
  type = 0;
  status = 0;
  if (body.size() >= 2 && body[0] == '^' && body[1] != ' ') {
    status = -999;
    t.parsing = false;
    return;
  }
  std::string tok;
  bool ok = true;
  while (ok) {
    const int r = SHPGTK(body, t.position, tok);
    if (r < 0) {
      say("** Unable to evaluate expression **");
      ok = false;
      break;
    }
    if (r == 0) {
      el[t.count] = {0, 0};
      if (SHPPFX(el) != 0) {
        ok = false;
        break;
      }
      const int ty = SHPTYP(el);
      if (ty < 0) {
        ok = false;
        break;
      }
      if (ty >= 1 && ty <= 3) {
        type = ty;
        break;
      }
      say("** NOT AN EXPRESSION **");
      ok = false;
      break;
    }
    Element e;
    if (SHPELM(channel, tok, e) != 0) {
      ok = false;
      break;
    }
    el[t.count++] = e;
  }
  t.parsing = false;
  if (!ok) {
    SHPFRE(el);
    for (auto& e : el) e = {0, 0};
    status = -1;
  }
}

void SHPFRE(const ElementList& el) {
  auto& t = shptrndat();
  auto drop = [](int& use) {
    if (use > 0) --use;
  };
  for (int i = 0; i < kMaxElements && el[i].kind != 0; ++i) {
    const Element& e = el[i];
    if (e.kind == 4 && e.value >= 1 && e.value <= kNumbers) drop(t.numbers[e.value].use);
    if (e.kind == 5 && e.value >= 1 && e.value <= kStrings) drop(t.strings[e.value].use);
    if (e.kind == 6 && e.value >= 1 && e.value <= kItems) {
      drop(t.items[e.value].use);
      if (t.items[e.value].name > 0) drop(t.strings[t.items[e.value].name].use);
    }
    if (e.kind == 7) {
      auto& L = t.lists[std::abs(e.value)];
      for (int k = 0; k < kListElements && L.el[k].first != 0; ++k) {
        auto& lo = L.text ? t.strings[L.el[k].first].use : t.numbers[L.el[k].first].use;
        drop(lo);
        if (L.el[k].second > 0) drop(L.text ? t.strings[L.el[k].second].use : t.numbers[L.el[k].second].use);
      }
      L.used = false;
    }
  }
}

void SHPEVL(const int& channel, const ElementList& el, double& value, int& status) {
  std::vector<Value> st;
  value = 0;
  status = 0;
  // A single operand is valued on its own.
  if (el[0].kind >= 4 && el[1].kind == 0) {
    status = SHPONE(channel, el[0], value);
    return;
  }
  int n = 0;
  for (; n < kMaxElements && el[n].kind != 0; ++n) {
    const Element e = el[n];
    if (e.kind >= 4) {
      Value v;
      if (operand_value(channel, e, v) != 0) {
        status = -1;
        return;
      }
      st.push_back(std::move(v));
      continue;
    }
    const bool one = unary(e);
    if (st.size() < (one ? 1u : 2u)) {
      status = -1;
      return;
    }
    Value a = std::move(st.back());  // taken first: the right-hand operand
    st.pop_back();
    Value b;
    if (!one) {
      b = std::move(st.back());
      st.pop_back();
    }
    Value r;
    if (a.text) {
      const std::string x = trimmed(b.str), y = trimmed(a.str);
      if (e.kind == 2) {
        switch (e.value) {
          case 1: r.num = x == y; break;
          case 2: r.num = x != y; break;
          case 3: r.num = x >= y; break;
          case 4: r.num = x <= y; break;
          case 5: r.num = x > y; break;
          case 6: r.num = x < y; break;
          case 7: r.num = x.find(y) != std::string::npos; break;
          case 8: r.num = x.find(y) == std::string::npos; break;
          case 9: r.num = SHPINL(a.list, b.num, b.str); break;
          case 10: r.num = vm::base::wild_match(x.c_str(), y.c_str(), vm::base::LetterCase::exact); break;
        }
      } else if (e.kind == 1 && e.value == 7) {
        r.num = words(a.str);
      }
    } else if (e.kind == 2) {
      switch (e.value) {
        case 1: r.num = b.num == a.num; break;
        case 2: r.num = b.num != a.num; break;
        case 3: r.num = b.num >= a.num; break;
        case 4: r.num = b.num <= a.num; break;
        case 5: r.num = b.num > a.num; break;
        case 6: r.num = b.num < a.num; break;
        case 9: r.num = SHPINL(a.list, b.num, b.str); break;
        default: r.num = 0; break;
      }
    } else if (e.kind == 3) {
      const bool x = b.num != 0, y = a.num != 0;
      r.num = e.value == 1 ? (x && y) : e.value == 2 ? (x || y) : e.value == 3 ? (x != y) : !y;
    } else if (SHPARI(e.value, a.num, b.num, r.num) != 0) {
      status = -1;
      return;
    }
    st.push_back(std::move(r));
  }
  if (st.size() != 1) {
    status = n == 0 ? 0 : -1;
    return;
  }
  value = st.back().num;
}

void MERSEL(const int& channel, const int& caller, const ElementList& el, int& result) {
  double v = 0;
  int st = 0;
  SHPEVL(channel, el, v, st);
  result = 0;
  if (st != 0) return;
  const int k = static_cast<int>(static_cast<float>(v));
  if (k != 0 && k != 1) {
    vm::mesrtnC("MERSEL");
    vm::fatalC("EXPRESSION NOT OF TYPE LOGICAL");
  }
  result = k;
  if (k == 1 && caller >= 0) SHPREL(channel, caller, result);
}

void SHPSEL(vm::CFStr file, const int& caller, vm::CFStr expression, FeatureBits& bits, int& status) {
  int ch = 0;
  SHPOPN(file, ch, status);
  if (status != 0) {
    vm::meschrC(file.str().c_str());
    vm::informC("Cannot open shape file %1%");
    return;
  }
  ElementList el{};
  int type = 0, st = 0;
  SHPCMP(ch, expression, el, type, st);
  if (st != 0) {
    status = -1;
  } else if (type != 2) {
    SHPFRE(el);
    status = -2;
  } else {
    int rec = 0, r = 0;
    SHPFST(ch, rec, r);
    while (r == 0) {
      int hit = 0;
      MERSEL(ch, caller, el, hit);
      if (hit == 1) bits.set(rec);
      SHPNXT(ch, rec, r);
    }
    SHPFRE(el);
    status = 0;
  }
  int cs = 0;
  SHPCLS(ch, cs);
}

// ---- fixed-width entries ----

void SHPINI() { shpsrc_init(); }
void SHPEND() { shpsrc_term(); }

void SHPEXI(vm::CFStr file, int& status) { status = shpsrc_exists(file.str().substr(0, 128)); }

void SHPIDF(vm::CFStr file, const int& capacity, int& count, int* types, int* widths, vm::FStr* names, int& status) {
  std::vector<ItemDef> items;
  status = shpsrc_items(file.str().substr(0, 128), items);
  count = 0;
  if (status != 0) return;
  count = std::min<int>(capacity, static_cast<int>(items.size()));
  for (int i = 0; i < count; ++i) {
    types[i] = items[i].type;
    widths[i] = items[i].width;
    names[i].assign(items[i].name);
  }
}

void SHPOPN(vm::CFStr file, int& channel, int& status) {
  status = shpsrc_open_name(file.str().substr(0, 128), channel);
}
void SHPCLS(const int& channel, int& status) { status = shpsrc_close(channel); }
void SHPITX(const int& channel, vm::CFStr item, int& status) {
  status = shpsrc_item_exists(channel, item.str().substr(0, 128));
}
void SHPFST(const int& channel, int& record, int& status) { status = shpsrc_first(channel, record); }
void SHPNXT(const int& channel, int& record, int& status) { status = shpsrc_next(channel, record); }

void SHPGET(const int& channel, vm::CFStr item, int& type, double& number, vm::FStr text, int& count, int& status) {
  ItemValue v;
  status = shpsrc_get_item(channel, item.str().substr(0, 128), v);
  type = v.type;
  number = v.number;
  count = 0;
  if (status != 0) return;
  if (v.type == 5 && v.text) {
    text.assign(std::string_view(v.text, static_cast<std::size_t>(v.length)));
    count = std::min(v.length, text.n);
  }
  if (v.type == 7) number = 0;
}

void SHPREL(const int& a, const int& b, int& result) { result = shpsrc_relate_test(a, b); }

void SHPDSC(vm::CFStr file, vm::FStr text, int& status) {
  std::string d;
  status = shpsrc_describe(file.str().substr(0, 128), d);
  if (status == 0) text.assign(d);
}

}  // namespace vp
