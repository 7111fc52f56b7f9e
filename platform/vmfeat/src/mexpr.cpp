// Expression compiler and evaluator for table selections.
#include "vmfeat/mexpr.hpp"

#include <cstdio>
#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstring>
#include <map>
#include <memory>
#include <vector>

#include "mero_internal.hpp"
#include "vmbase/bitmap.hpp"
#include "vmbase/msg.hpp"
#include "vmbase/text.hpp"

namespace vm::feat {
namespace {

enum class Op {
  Num,
  Str,
  Item,
  RecNo,
  Hidden,
  Neg,
  Add,
  Sub,
  Mul,
  Div,
  Not,
  And,
  Or,
  Eq,
  Ne,
  Gt,
  Ge,
  Lt,
  Le,
  Cn,
  Nc,
  Lk,
  Wd,
  In
};

struct Node {
  Op op = Op::Num;
  double num = 0;
  std::string str;
  ItemDef item;
  int height = 1;
  std::vector<std::unique_ptr<Node>> kids;
};

struct Compiled {
  int ch = -1;
  int type = 1;
  std::unique_ptr<Node> root;
};

std::map<int, std::unique_ptr<Compiled>>& handles() {
  static std::map<int, std::unique_ptr<Compiled>> h;
  return h;
}

enum class Tok { End, Num, Str, Ident, Sym };

struct Token {
  Tok kind = Tok::End;
  std::string text;
  double num = 0;
};

bool ident_start(char c) { return std::isalpha(static_cast<unsigned char>(c)) || c == '$' || c == '_'; }
bool ident_char(char c) {
  return std::isalnum(static_cast<unsigned char>(c)) || c == '_' || c == '#' || c == '$' || c == '.' || c == '-';
}

const char* const kKeywords[] = {"OR", "AND", "NOT", "EQ", "NE", "GT", "GE", "LT", "LE", "CN", "NC", "LK", "WD", "IN"};

bool is_keyword(const std::string& u) {
  for (const char* k : kKeywords)
    if (u == k) return true;
  return false;
}

class Parser {
 public:
  Parser(std::string_view src, const std::vector<ItemDef>* items) : s_(src), items_(items) { next(); }

  std::unique_ptr<Node> parse() {
    auto n = parse_or();
    if (tok_.kind != Tok::End) fail("unexpected '" + tok_.text + "'");
    return n;
  }
  bool failed() const { return !error_.empty(); }
  const std::string& error() const { return error_; }

 private:
  void fail(const std::string& why) {
    if (error_.empty()) error_ = why;
    tok_.kind = Tok::End;
  }

  const ItemDef* item(const std::string& name) const {
    if (!items_) return nullptr;
    const std::string u = upper(name);
    for (const ItemDef& d : *items_)
      if (upper(d.name) == u) return &d;
    return nullptr;
  }

  void next() {
    while (pos_ < s_.size() && std::isspace(static_cast<unsigned char>(s_[pos_]))) ++pos_;
    tok_ = Token{};
    if (pos_ >= s_.size()) return;
    const char c = s_[pos_];
    if (c == '\'' || c == '"') {
      const std::size_t end = s_.find(c, pos_ + 1);
      if (end == std::string_view::npos) return fail("unterminated text");
      tok_.kind = Tok::Str;
      tok_.text = std::string(s_.substr(pos_ + 1, end - pos_ - 1));
      pos_ = end + 1;
      return;
    }
    if (std::isdigit(static_cast<unsigned char>(c)) ||
        (c == '.' && pos_ + 1 < s_.size() && std::isdigit(static_cast<unsigned char>(s_[pos_ + 1])))) {
      const std::string rest(s_.substr(pos_));
      char* end = nullptr;
      tok_.num = std::strtod(rest.c_str(), &end);
      const std::size_t len = static_cast<std::size_t>(end - rest.c_str());
      tok_.kind = Tok::Num;
      tok_.text = rest.substr(0, len);
      pos_ += len;
      return;
    }
    if (ident_start(c)) {
      std::size_t e = pos_;
      while (e < s_.size() && ident_char(s_[e])) ++e;
      std::string word(s_.substr(pos_, e - pos_));
      // A '-' belongs to the name only when the longer name is an item.
      if (word.find('-') != std::string::npos && !item(word)) {
        std::size_t cut = word.find('-');
        for (std::size_t k = word.rfind('-'); k != std::string::npos && k > 0; k = word.rfind('-', k - 1)) {
          if (item(word.substr(0, k))) {
            cut = k;
            break;
          }
          if (k == 0) break;
        }
        word.resize(cut);
      }
      tok_.kind = Tok::Ident;
      tok_.text = word;
      pos_ += word.size();
      return;
    }
    static const char* const syms[] = {"<>", ">=", "<=", "^=", "+", "-", "*", "/",
                                       "(",  ")",  "{",  "}",  ",", "=", ">", "<"};
    for (const char* sym : syms) {
      const std::size_t n = std::strlen(sym);
      if (s_.substr(pos_, n) == sym) {
        tok_.kind = Tok::Sym;
        tok_.text = sym;
        pos_ += n;
        return;
      }
    }
    fail(std::string("unexpected character '") + c + "'");
  }

  bool word(const char* kw) const { return tok_.kind == Tok::Ident && upper(tok_.text) == kw; }
  bool sym(const char* s) const { return tok_.kind == Tok::Sym && tok_.text == s; }

  // Also bounds the height of the tree, which evaluation walks recursively.
  std::unique_ptr<Node> make(Op op, std::unique_ptr<Node> a, std::unique_ptr<Node> b = nullptr) {
    auto n = std::make_unique<Node>();
    n->op = op;
    int h = 0;
    if (a) {
      h = std::max(h, a->height);
      n->kids.push_back(std::move(a));
    }
    if (b) {
      h = std::max(h, b->height);
      n->kids.push_back(std::move(b));
    }
    n->height = h + 1;
    if (n->height > kMaxDepth) fail("expression nested too deeply");
    return n;
  }

  std::unique_ptr<Node> parse_or() {
    auto l = parse_and();
    while (!failed() && word("OR")) {
      next();
      l = make(Op::Or, std::move(l), parse_and());
    }
    return l;
  }
  std::unique_ptr<Node> parse_and() {
    auto l = parse_not();
    while (!failed() && word("AND")) {
      next();
      l = make(Op::And, std::move(l), parse_not());
    }
    return l;
  }
  std::unique_ptr<Node> parse_not() {
    if (word("NOT")) {
      next();
      if (++depth_ > kMaxDepth) {
        fail("expression nested too deeply");
        return std::make_unique<Node>();
      }
      auto n = make(Op::Not, parse_not());
      --depth_;
      return n;
    }
    return parse_rel();
  }
  std::unique_ptr<Node> parse_rel() {
    auto l = parse_add();
    if (failed()) return l;
    static const std::pair<const char*, Op> rels[] = {{"EQ", Op::Eq}, {"NE", Op::Ne}, {"GT", Op::Gt}, {"GE", Op::Ge},
                                                      {"LT", Op::Lt}, {"LE", Op::Le}, {"CN", Op::Cn}, {"NC", Op::Nc},
                                                      {"LK", Op::Lk}, {"WD", Op::Wd}};
    static const std::pair<const char*, Op> syms[] = {{"=", Op::Eq},  {"<>", Op::Ne}, {"^=", Op::Ne}, {">", Op::Gt},
                                                      {">=", Op::Ge}, {"<", Op::Lt},  {"<=", Op::Le}};
    for (const auto& [k, op] : rels)
      if (word(k)) {
        next();
        return make(op, std::move(l), parse_add());
      }
    for (const auto& [k, op] : syms)
      if (sym(k)) {
        next();
        return make(op, std::move(l), parse_add());
      }
    if (word("IN")) {
      next();
      if (!sym("{")) {
        fail("IN needs a list in braces");
        return l;
      }
      next();
      auto n = make(Op::In, std::move(l));
      while (!failed()) {
        n->kids.push_back(parse_add());
        n->height = std::max(n->height, n->kids.back()->height + 1);
        if (sym(",")) {
          next();
          continue;
        }
        if (sym("}")) {
          next();
          break;
        }
        fail("IN list not closed");
      }
      return n;
    }
    return l;
  }
  std::unique_ptr<Node> parse_add() {
    auto l = parse_mul();
    while (!failed() && (sym("+") || sym("-"))) {
      const Op op = sym("+") ? Op::Add : Op::Sub;
      next();
      l = make(op, std::move(l), parse_mul());
    }
    return l;
  }
  std::unique_ptr<Node> parse_mul() {
    auto l = parse_unary();
    while (!failed() && (sym("*") || sym("/"))) {
      const Op op = sym("*") ? Op::Mul : Op::Div;
      next();
      l = make(op, std::move(l), parse_unary());
    }
    return l;
  }
  std::unique_ptr<Node> parse_unary() {
    // Nesting is bounded so that a crafted expression cannot exhaust the stack.
    if (++depth_ > kMaxDepth) {
      fail("expression nested too deeply");
      return std::make_unique<Node>();
    }
    auto n = parse_unary_inner();
    --depth_;
    return n;
  }
  std::unique_ptr<Node> parse_unary_inner() {
    if (sym("-")) {
      next();
      return make(Op::Neg, parse_unary());
    }
    if (sym("+")) {
      next();
      return parse_unary();
    }
    return parse_primary();
  }
  std::unique_ptr<Node> parse_primary() {
    auto n = std::make_unique<Node>();
    if (tok_.kind == Tok::Num) {
      n->op = Op::Num;
      n->num = tok_.num;
      next();
      return n;
    }
    if (tok_.kind == Tok::Str) {
      n->op = Op::Str;
      n->str = tok_.text;
      next();
      return n;
    }
    if (sym("(")) {
      next();
      auto e = parse_or();
      if (!sym(")")) {
        fail("missing ')'");
        return e;
      }
      next();
      return e;
    }
    if (tok_.kind == Tok::Ident) {
      const std::string u = upper(tok_.text);
      if (u == "$RECNO") n->op = Op::RecNo;
      else if (u == "$HIDDEN") n->op = Op::Hidden;
      else if (const ItemDef* d = item(tok_.text)) {
        n->op = Op::Item;
        n->item = *d;
      } else if (is_keyword(u)) {
        fail("missing operand before " + u);
        return n;
      } else {
        fail("unknown item " + tok_.text);
        return n;
      }
      next();
      return n;
    }
    fail(tok_.kind == Tok::End ? "expression ends too soon" : "unexpected '" + tok_.text + "'");
    return n;
  }

  static constexpr int kMaxDepth = 1000;
  int depth_ = 0;
  std::string_view s_;
  std::size_t pos_ = 0;
  const std::vector<ItemDef>* items_;
  Token tok_;
  std::string error_;
};

bool logical(const Node& n) {
  switch (n.op) {
    case Op::Not:
    case Op::And:
    case Op::Or:
    case Op::Eq:
    case Op::Ne:
    case Op::Gt:
    case Op::Ge:
    case Op::Lt:
    case Op::Le:
    case Op::Cn:
    case Op::Nc:
    case Op::Lk:
    case Op::Wd:
    case Op::In: return true;
    default: return false;
  }
}

bool textual(const Node& n) { return n.op == Op::Str || (n.op == Op::Item && n.item.type == kChar); }

std::string rtrim(std::string s) { return base::trim_end(s); }

bool has_word(const std::string& s, const std::string& w) {
  std::size_t i = 0;
  while (i < s.size()) {
    while (i < s.size() && s[i] == ' ') ++i;
    std::size_t j = s.find(' ', i);
    if (j == std::string::npos) j = s.size();
    if (j > i && s.compare(i, j - i, w) == 0 && j - i == w.size()) return true;
    i = j;
  }
  return false;
}

struct Ctx {
  int rec = 0;
  const char* buf = nullptr;
  int reclen = 0;
};

ExprValue eval(const Node& n, const Ctx& c);

double as_num(const ExprValue& v) {
  if (!v.text) return v.num;
  const std::string t = trim(v.str);
  return t.empty() ? 0 : std::strtod(t.c_str(), nullptr);
}

std::string as_text(const ExprValue& v) {
  if (v.text) return rtrim(v.str);
  char b[64];
  if (v.num == std::floor(v.num) && std::fabs(v.num) < 1e15)
    std::snprintf(b, sizeof b, "%lld", static_cast<long long>(v.num));
  else std::snprintf(b, sizeof b, "%.15g", v.num);
  return b;
}

int compare(const ExprValue& a, const ExprValue& b) {
  if (a.text && b.text) {
    const int r = rtrim(a.str).compare(rtrim(b.str));
    return r < 0 ? -1 : (r > 0 ? 1 : 0);
  }
  const double x = as_num(a), y = as_num(b);
  return x < y ? -1 : (x > y ? 1 : 0);
}

ExprValue num(double v) {
  ExprValue r;
  r.num = v;
  return r;
}

ExprValue eval(const Node& n, const Ctx& c) {
  switch (n.op) {
    case Op::Num: return num(n.num);
    case Op::Str: {
      ExprValue r;
      r.text = true;
      r.str = n.str;
      return r;
    }
    case Op::RecNo: return num(c.rec);
    case Op::Hidden: return num(kHiddenIdentifier);
    case Op::Item: {
      ExprValue r;
      if (!c.buf) return r;
      std::string t;
      decode_value(c.buf, c.reclen, n.item.position, n.item.width, n.item.type, n.item.dec, r.num, t);
      if (n.item.type == kChar) {
        r.text = true;
        r.str = t;
      }
      return r;
    }
    case Op::Neg: return num(-as_num(eval(*n.kids[0], c)));
    case Op::Add: return num(as_num(eval(*n.kids[0], c)) + as_num(eval(*n.kids[1], c)));
    case Op::Sub: return num(as_num(eval(*n.kids[0], c)) - as_num(eval(*n.kids[1], c)));
    case Op::Mul: return num(as_num(eval(*n.kids[0], c)) * as_num(eval(*n.kids[1], c)));
    case Op::Div: {
      const double d = as_num(eval(*n.kids[1], c));
      return num(d == 0 ? 0 : as_num(eval(*n.kids[0], c)) / d);
    }
    case Op::Not: return num(as_num(eval(*n.kids[0], c)) == 0 ? 1 : 0);
    case Op::And: return num(as_num(eval(*n.kids[0], c)) != 0 && as_num(eval(*n.kids[1], c)) != 0 ? 1 : 0);
    case Op::Or: return num(as_num(eval(*n.kids[0], c)) != 0 || as_num(eval(*n.kids[1], c)) != 0 ? 1 : 0);
    case Op::Eq: return num(compare(eval(*n.kids[0], c), eval(*n.kids[1], c)) == 0);
    case Op::Ne: return num(compare(eval(*n.kids[0], c), eval(*n.kids[1], c)) != 0);
    case Op::Gt: return num(compare(eval(*n.kids[0], c), eval(*n.kids[1], c)) > 0);
    case Op::Ge: return num(compare(eval(*n.kids[0], c), eval(*n.kids[1], c)) >= 0);
    case Op::Lt: return num(compare(eval(*n.kids[0], c), eval(*n.kids[1], c)) < 0);
    case Op::Le: return num(compare(eval(*n.kids[0], c), eval(*n.kids[1], c)) <= 0);
    case Op::Cn:
    case Op::Nc: {
      const bool in = as_text(eval(*n.kids[0], c)).find(as_text(eval(*n.kids[1], c))) != std::string::npos;
      return num((n.op == Op::Cn) == in);
    }
    case Op::Lk: {
      const std::string s = as_text(eval(*n.kids[0], c)), p = as_text(eval(*n.kids[1], c));
      // Both texts as far as a NUL, as they have always been compared.
      return num(base::wild_match(s.c_str(), p.c_str(), base::LetterCase::exact));
    }
    case Op::Wd: return num(has_word(as_text(eval(*n.kids[0], c)), as_text(eval(*n.kids[1], c))));
    case Op::In: {
      const ExprValue v = eval(*n.kids[0], c);
      for (std::size_t i = 1; i < n.kids.size(); ++i)
        if (compare(v, eval(*n.kids[i], c)) == 0) return num(1);
      return num(0);
    }
  }
  return num(0);
}

}  // namespace

int compile_expression(int ch, std::string_view expr, int& type, std::string* error) {
  type = 0;
  const std::vector<ItemDef>* items = nullptr;
  if (ch > 0) {
    if (!table_of(ch)) {
      if (error) *error = "no table open on the channel";
      return -1;
    }
    items = &table_items(ch);
  }
  Parser p(expr, items);
  auto root = p.parse();
  if (p.failed() || !root) {
    if (error) *error = p.error();
    return -2;
  }
  auto c = std::make_unique<Compiled>();
  c->ch = ch;
  c->type = logical(*root) ? 2 : (textual(*root) ? 3 : 1);
  c->root = std::move(root);
  type = c->type;
  int h = 1;
  while (handles().count(h)) ++h;
  handles().emplace(h, std::move(c));
  return h;
}

int evaluate_expression_on(int h, int rec, const char* buf, ExprValue& out) {
  auto it = handles().find(h);
  if (it == handles().end()) return -2;
  Ctx c;
  c.rec = rec;
  c.buf = buf;
  c.reclen = it->second->ch > 0 ? table_reclen(it->second->ch) : 0;
  out = eval(*it->second->root, c);
  return 0;
}

int evaluate_expression(int h, int rec, ExprValue& out) {
  auto it = handles().find(h);
  if (it == handles().end()) return -2;
  const int ch = it->second->ch;
  if (rec <= 0 || ch <= 0) return evaluate_expression_on(h, rec, nullptr, out);
  std::vector<char> buf(static_cast<std::size_t>(std::max(table_reclen(ch), 1)));
  if (table_get(ch, rec, buf.data()) != 0) return -1;
  return evaluate_expression_on(h, rec, buf.data(), out);
}

void release_expression(int h) { handles().erase(h); }

}  // namespace vm::feat

namespace vm {

void MERTRN(const int& ch, CFStr expr, int& type, int& h) {
  std::string why;
  h = feat::compile_expression(ch, expr.view(), type, &why);
  if (h == -2) {
    MESCHR(CFStr(why));
    MESRTN("MERTRN");
    NONFTL("Error in expression: %1%");
  }
}
int mertrnC(int ch, const char* expr, int* type) {
  int t = 0, h = 0;
  MERTRN(ch, CFStr(std::string_view(expr ? expr : "")), t, h);
  if (type) *type = t;
  return h;
}
void MEREVL(const int& h, const int& rec, double& value, int& st) {
  feat::ExprValue v;
  st = feat::evaluate_expression(h, rec, v);
  value = st == 0 ? (v.text ? std::strtod(v.str.c_str(), nullptr) : v.num) : 0;
}
double merevlC(int h, int rec) {
  double v = 0;
  int st = 0;
  MEREVL(h, rec, v, st);
  return v;
}
void MERCLE(const int& h) { feat::release_expression(h); }
void merclec(int h) { feat::release_expression(h); }

namespace feat {
namespace {

std::string number_text(double v) {
  char b[32];
  std::snprintf(b, sizeof b, "%.15g", v);
  return b;
}

// A constant operand: a number (also negated) or a text.
bool constant_of(const Node& n, double& value, std::string& text) {
  if (n.op == Op::Num) {
    value = n.num;
    text = number_text(value);
    return true;
  }
  if (n.op == Op::Str) {
    value = std::strtod(n.str.c_str(), nullptr);
    text = n.str;
    return true;
  }
  if (n.op == Op::Neg && n.kids.size() == 1 && n.kids[0]->op == Op::Num) {
    value = -n.kids[0]->num;
    text = number_text(value);
    return true;
  }
  return false;
}

// Index operator codes: 1 equal, 2 not equal, 3 at least, 4 at most, 5
// less, 6 greater; the mirror image when the constant comes first.
int index_operator(Op op, bool mirrored) {
  switch (op) {
    case Op::Eq: return 1;
    case Op::Ne: return 2;
    case Op::Ge: return mirrored ? 4 : 3;
    case Op::Le: return mirrored ? 3 : 4;
    case Op::Lt: return mirrored ? 6 : 5;
    case Op::Gt: return mirrored ? 5 : 6;
    default: return 0;
  }
}

}  // namespace

int extract_lookup(int h, std::string& item, double& value, std::string& text, int& op) {
  auto it = handles().find(h);
  if (it == handles().end()) return -2;
  const Node& root = *it->second->root;
  if (root.kids.size() != 2) return -1;
  const Node& a = *root.kids[0];
  const Node& b = *root.kids[1];
  const bool mirrored = a.op != Op::Item;
  const Node& field = mirrored ? b : a;
  const Node& constant = mirrored ? a : b;
  op = index_operator(root.op, mirrored);
  if (op == 0 || field.op != Op::Item || !constant_of(constant, value, text)) return -1;
  item = field.item.name;
  return 0;
}

}  // namespace feat

void MERXEX(const int& h, FStr item, double& value, FStr text320, int& op, int& st) {
  std::string name, text;
  value = 0;
  op = 0;
  st = feat::extract_lookup(h, name, value, text, op);
  item.assign(st == 0 ? name : std::string());
  text320.assign(st == 0 ? text : std::string());
}

namespace {

// The walk shared by both forms of MERRES: `get` and `put` read and write
// the bit of record r.
template <class Get, class Put>
void apply_logical(const int& ch, CFStr expr, const int& op, const int& nrec, Get get, Put put, int& nsel, int& st) {
  nsel = 0;
  int type = 0;
  std::string why;
  const int h = feat::compile_expression(ch, expr.view(), type, &why);
  if (h <= 0) {
    st = h == -2 ? -2 : -1;
    if (h == -2) {
      MESCHR(CFStr(why));
      MESRTN("MERRES");
      NONFTL("Error in expression: %1%");
    }
    return;
  }
  if (type != 2) {
    feat::release_expression(h);
    MESRTN("MERRES");
    NONFTL("The expression is not a logical one");
    st = -2;
    return;
  }
  const int L = std::max(feat::table_reclen(ch), 1);
  const int n = std::min(nrec, feat::table_count(ch));
  std::vector<char> buf(static_cast<std::size_t>(L));
  st = 0;
  for (int r = 1; r <= nrec; ++r) {
    const bool sel = get(r);
    if (r > n || (op != 3 && !sel) || (op == 3 && sel)) {
      nsel += sel ? 1 : 0;
      continue;
    }
    const int g = feat::table_get(ch, r, buf.data());
    bool match = false;
    if (g == 0) {
      feat::ExprValue v;
      feat::evaluate_expression_on(h, r, buf.data(), v);
      match = v.num != 0;
    } else if (g != -2) {
      st = -1;
      break;
    }
    const bool now = op == 4 ? !match : match;
    if (now != sel) put(r, now);
    nsel += now ? 1 : 0;
  }
  feat::release_expression(h);
}

}  // namespace

void MERRES(const int& ch, CFStr expr, const int& op, const int& nrec, unsigned char* bitmap, int& nsel, int& st) {
  nsel = 0;
  if (op < 2 || op > 4 || !bitmap || nrec < 0) {
    st = -1;
    return;
  }
  apply_logical(
      ch, expr, op, nrec, [&](int r) { return (bitmap[(r - 1) / 8] >> ((r - 1) % 8) & 1) != 0; },
      [&](int r, bool on) {
        unsigned char& byte = bitmap[(r - 1) / 8];
        const auto bit = static_cast<unsigned char>(1u << ((r - 1) % 8));
        byte = static_cast<unsigned char>(on ? (byte | bit) : (byte & ~bit));
      },
      nsel, st);
}

void MERRES(const int& ch, CFStr expr, const int& op, const int& nrec, const int& bitmap, int& nsel, int& st) {
  nsel = 0;
  if (op < 2 || op > 4 || bitmap <= 0 || nrec < 0) {
    st = -1;
    return;
  }
  apply_logical(
      ch, expr, op, nrec, [&](int r) { return BITGET(r, bitmap) != 0; },
      [&](int r, bool on) { BITSET(r, on ? 1 : 0, bitmap); }, nsel, st);
}
int merresmC(int ch, const char* expr, int op, int nrec, int bitmap, int* nsel) {
  int n = 0, st = 0;
  MERRES(ch, CFStr(std::string_view(expr ? expr : "")), op, nrec, bitmap, n, st);
  if (nsel) *nsel = n;
  return st;
}
int merresC(int ch, const char* expr, int op, int nrec, unsigned char* bitmap, int* nsel) {
  int n = 0, st = 0;
  MERRES(ch, CFStr(std::string_view(expr ? expr : "")), op, nrec, bitmap, n, st);
  if (nsel) *nsel = n;
  return st;
}

int MERPIE(CFStr name) {
  const std::string u = feat::upper(name.trimmed());
  return u == "$RECNO" || u == "$HIDDEN" ? 1 : 0;
}
double MERPIV(CFStr name, const int& rec) {
  const std::string u = feat::upper(name.trimmed());
  if (u == "$RECNO") return rec;
  return u == "$HIDDEN" ? kHiddenIdentifier : 0;
}

}  // namespace vm
