// The device option table: keyword lines of an option file kept in memory
// and asked by keyword and kind of value.
#include <algorithm>
#include <cctype>
#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <iostream>
#include <string>
#include <vector>

#include "vmbase/text.hpp"
#include "vplib/hardcopy/devopt.hpp"
#include "vplib/symbols/colour.hpp"

namespace vp {
namespace {

// Keeps one process-wide table of keywords, each with its occurrences in input order and their
// typed values. opt_read_stream drops blank and comment lines, sends "$" lines to the environment
// and passes the rest to opt_add_line, which splits, classifies and stores them against a fixed
// budget. The queries look a keyword up with find and convert between kinds where they can.
// Reading a file adds to the table, whereas reading standard input clears it first. Pen queries
// share a cursor for walking the PEN lines.
constexpr int kMaxKeywords = 128;
constexpr int kKeywordWidth = 15;
constexpr int kPoolBytes = 100000;
// Charged against kPoolBytes for each keyword line and again for each value; the pool is only a
// count, not a block of memory.
constexpr int kPieceBytes = 12;
constexpr int kEnvSlots = 16;
constexpr int kEnvWidth = 128;
constexpr int kLineWidth = 255;

struct Value {
  int kind = 0;  // 0 text, 1 integer, 2 real
  std::string text;
  int ivalue = 0;
  float rvalue = 0;
};

struct Occurrence {
  std::vector<Value> values;
};

struct Keyword {
  std::string name;
  std::vector<Occurrence> occurrences;
};

struct Table {
  std::vector<Keyword> keywords;
  int pool = 0;
  int pen_cursor = -1;  // index of the PEN occurrence last returned
  // One count per reader, 0 for standard input and 1 for a file. opt_clear leaves them alone;
  // opt_read_stream resets its own at the start.
  std::array<int, 2> env_used{};
};

Table& table() {
  static Table t;
  return t;
}

int rounded(int n) { return (n + 3) / 4 * 4; }

bool take(int bytes) {
  Table& t = table();
  const int need = rounded(bytes);
  if (t.pool + need > kPoolBytes) return false;
  t.pool += need;
  return true;
}

// Compares exactly, so the name must already have the form key_of gives. The pointer goes into the
// vector and may become invalid when a keyword is added.
Keyword* find(std::string_view upper_name) {
  for (auto& k : table().keywords)
    if (k.name == upper_name) return &k;
  return nullptr;
}

// The keyword as the table keeps it: upper case, at most 15 characters.
std::string key_of(std::string_view word) {
  std::string k = vm::base::upper(word);
  if (k.size() > kKeywordWidth) k.resize(kKeywordWidth);
  return k;
}

// Sorts a word by its characters. Digits with a point make a real, digits and minus signs an
// integer if the word starts like one, and the rest is text. So 1. and .5 are reals, 12-3 is the
// integer 12, and -2.5, +5 and 1e5 are texts.
Value classify(const std::string& w) {
  Value v;
  bool only_real = !w.empty(), only_int = !w.empty();
  bool digit = false, point = false;
  for (char ch : w) {
    const bool d = std::isdigit(static_cast<unsigned char>(ch)) != 0;
    digit |= d;
    point |= ch == '.';
    if (!d && ch != '.') only_real = false;
    if (!d && ch != '-') only_int = false;
  }
  if (only_real && digit && point) {
    v.kind = 2;
    // Reading stops at a second point, as a scanned %f does.
    v.rvalue = std::strtof(w.c_str(), nullptr);
    return v;
  }
  if (only_int) {
    // "%d" from the start: an optional sign and at least one digit.
    std::size_t i = 0;
    bool neg = false;
    if (i < w.size() && w[i] == '-') {
      neg = true;
      ++i;
    }
    if (i < w.size() && std::isdigit(static_cast<unsigned char>(w[i]))) {
      long long n = 0;
      for (; i < w.size() && std::isdigit(static_cast<unsigned char>(w[i])); ++i) {
        n = n * 10 + (w[i] - '0');
        // Holding n at 2^32 keeps a long run of digits from overflowing, yet stays beyond the int
        // range, so the clamp below still gives INT_MAX or INT_MIN.
        if (n > 1LL << 32) n = 1LL << 32;
      }
      if (neg) n = -n;
      v.kind = 1;
      v.ivalue = static_cast<int>(std::clamp<long long>(n, INT_MIN, INT_MAX));
      return v;
    }
  }
  v.kind = 0;
  v.text = w;
  return v;
}

std::string format_text(const Value& v) {
  if (v.kind == 0) return v.text;
  char buf[64];
  if (v.kind == 1) std::snprintf(buf, sizeof buf, "%d", v.ivalue);
  else std::snprintf(buf, sizeof buf, "%f", static_cast<double>(v.rvalue));
  return buf;
}

int truncated(float r) {
  // Only a NaN differs from itself. The limits are tested before the cast because converting a
  // float outside the int range is undefined; as a float, 2147483647 becomes 2147483648.
  if (!(r == r)) return 0;
  if (r >= 2147483647.0f) return INT_MAX;
  if (r <= -2147483648.0f) return INT_MIN;
  return static_cast<int>(r);
}

// Only blanks part words, and a run of them counts as one; a tab stays inside its word.
std::vector<std::string> words_of(std::string_view line) {
  std::vector<std::string> out;
  std::size_t i = 0;
  while (i < line.size()) {
    while (i < line.size() && line[i] == ' ') ++i;
    const std::size_t s = i;
    while (i < line.size() && line[i] != ' ') ++i;
    if (i > s) out.emplace_back(line.substr(s, i - s));
  }
  return out;
}

// A "$" line: NAME=VALUE set into the environment. Only a plain variable
// name is taken, so an option file cannot smuggle anything else into the
// process; lines beyond the reader's 16 slots are ignored.
void set_environment(std::string_view rest, int reader) {
  Table& t = table();
  int& used = t.env_used[static_cast<std::size_t>(reader)];
  if (used >= kEnvSlots) return;
  const std::string text = vm::base::trim_end(rest);
  if (text.size() >= kEnvWidth) return;
  const auto eq = text.find('=');
  if (eq == std::string::npos || eq == 0) return;
  const std::string name = text.substr(0, eq);
  if (!(std::isalpha(static_cast<unsigned char>(name[0])) || name[0] == '_')) return;
  for (char ch : name)
    if (!(std::isalnum(static_cast<unsigned char>(ch)) || ch == '_')) return;
  ++used;
  ::setenv(name.c_str(), text.c_str() + eq + 1, 1);
}

}  // namespace

void opt_clear() {
  Table& t = table();
  t.keywords.clear();
  t.pool = 0;
  t.pen_cursor = -1;
}

int opt_pool_used() { return table().pool; }

int opt_add_line(const char* line) {
  const auto words = words_of(line ? std::string_view(line) : std::string_view());
  if (words.empty()) return 0;
  if (!take(kPieceBytes)) return 2;
  const std::string key = key_of(words[0]);
  Keyword* k = find(key);
  Table& t = table();
  if (!k) {
    if (static_cast<int>(t.keywords.size()) >= kMaxKeywords) return 1;
    t.keywords.push_back(Keyword{key, {}});
    // push_back may move the keywords, so the pointer is taken afterwards.
    k = &t.keywords.back();
  }
  // The occurrence is added before its values, so a bare keyword counts, and a line that runs out
  // of budget keeps the values stored so far.
  k->occurrences.emplace_back();
  Occurrence& occ = k->occurrences.back();
  for (std::size_t i = 1; i < words.size(); ++i) {
    if (!take(kPieceBytes)) return 2;
    Value v = classify(words[i]);
    // Only texts pay for their characters: abcdefghij costs 12 for the value and 11, rounded up to
    // 12, for the text.
    if (v.kind == 0 && !take(static_cast<int>(v.text.size()) + 1)) return 2;
    occ.values.push_back(std::move(v));
  }
  return 0;
}

// Stops at the first line that opt_add_line refuses and returns its status, leaving what was
// stored. fgets takes at most 255 characters here, so the rest of a longer line is handled as a
// line of its own.
int opt_read_stream(std::FILE* f, int reader) {
  table().env_used[static_cast<std::size_t>(reader != 0)] = 0;
  char buf[kLineWidth + 2];
  while (std::fgets(buf, sizeof buf - 1, f)) {
    std::size_t n = std::strlen(buf);
    if (n && buf[n - 1] == '\n') buf[--n] = '\0';
    if (n && buf[n - 1] == '\r') buf[--n] = '\0';
    if (n >= 2 && buf[0] == '/' && buf[1] == '*') continue;
    // An empty line also passes this test, so below it n is at least 1 and n - 1 cannot wrap.
    if (std::all_of(buf, buf + n, [](char c) { return c == ' '; })) continue;
    if (buf[0] == '$') {
      set_environment(std::string_view(buf + 1, n - 1), reader != 0);
      continue;
    }
    const int status = opt_add_line(buf);
    if (status != 0) return status;
  }
  return 0;
}

int opt_read_stdin() {
  opt_clear();
  return opt_read_stream(stdin, 0);
}

// Adds to the table; call opt_clear first for a fresh one. Status 1 means either that the file did
// not open or that the keyword table is full.
int opt_read_file(const char* path) {
  std::FILE* f = path ? std::fopen(path, "r") : nullptr;
  if (!f) return 1;
  const int status = opt_read_stream(f, 1);
  std::fclose(f);
  return status;
}

// A negative occurrence, value or kind is a question, overwritten with the number of lines, the
// number of values on that line, or the value's own kind. Statuses are 1 for no keyword, 2 for no
// such occurrence, 3 for no such value, and 4 or 5 for a text asked for as an integer or a real.
int opt_get(const char* keyword, int& occurrence, int& value, int& kind, std::string& text, int& ivalue,
            float& rvalue) {
  Keyword* k = find(key_of(keyword ? keyword : ""));
  if (!k) {
    if (occurrence < 0) occurrence = 0;
    if (value < 0) value = 0;
    return 1;
  }
  if (occurrence < 0) {
    occurrence = static_cast<int>(k->occurrences.size());
    return 0;
  }
  if (occurrence >= static_cast<int>(k->occurrences.size())) {
    if (value < 0) value = 0;
    return 2;
  }
  const Occurrence& occ = k->occurrences[static_cast<std::size_t>(occurrence)];
  if (value < 0) {
    value = static_cast<int>(occ.values.size());
    return 0;
  }
  if (value >= static_cast<int>(occ.values.size())) return 3;
  const Value& v = occ.values[static_cast<std::size_t>(value)];
  if (kind < 0) {
    kind = v.kind;
    if (v.kind == 0) text = v.text;
    else if (v.kind == 1) ivalue = v.ivalue;
    else rvalue = v.rvalue;
    return 0;
  }
  if (kind > 2) kind = 0;
  if (kind == 0) {
    text = format_text(v);
  } else if (kind == 1) {
    if (v.kind == 0) return 4;
    ivalue = v.kind == 1 ? v.ivalue : truncated(v.rvalue);
  } else {
    if (v.kind == 0) return 5;
    rvalue = v.kind == 2 ? v.rvalue : static_cast<float>(v.ivalue);
  }
  return 0;
}

int opt_get_text(const char* keyword, std::string& text) {
  Keyword* k = find(key_of(keyword ? keyword : ""));
  if (!k) return 1;
  for (const auto& occ : k->occurrences)
    if (!occ.values.empty()) {
      text = format_text(occ.values.front());
      return 0;
    }
  return 2;
}

// Looks at the first occurrence only, unlike the text and real forms: with INPUT followed by INPUT
// 5 this gives 1, while opt_get_text gives 5.
int opt_get_int(const char* keyword, int& ivalue) {
  Keyword* k = find(key_of(keyword ? keyword : ""));
  if (!k || k->occurrences.empty()) return 1;
  const Occurrence& occ = k->occurrences.front();
  if (occ.values.empty()) {
    ivalue = 1;  // a keyword alone is a switch that is on
    return 0;
  }
  const Value& v = occ.values.front();
  if (v.kind == 0) return 2;
  ivalue = v.kind == 1 ? v.ivalue : truncated(v.rvalue);
  return 0;
}

int opt_get_real(const char* keyword, float& rvalue) {
  Keyword* k = find(key_of(keyword ? keyword : ""));
  if (!k) return 1;
  for (const auto& occ : k->occurrences)
    if (!occ.values.empty()) {
      const Value& v = occ.values.front();
      if (v.kind == 0) return 3;
      rvalue = v.kind == 2 ? v.rvalue : static_cast<float>(v.ivalue);
      return 0;
    }
  return 2;
}

namespace {

bool as_int(const Value& v, int& out) {
  if (v.kind == 0) return false;
  out = v.kind == 1 ? v.ivalue : truncated(v.rvalue);
  return true;
}

bool as_real(const Value& v, float& out) {
  if (v.kind == 0) return false;
  out = v.kind == 2 ? v.rvalue : static_cast<float>(v.ivalue);
  return true;
}

}  // namespace

// Selects a PEN line by its number; -3 returns the count, -1 takes the first line and other
// negatives the one after the cursor. pen then becomes the line's number, so a walk must set it
// negative before each call. The remaining outputs are written only when the whole line is
// accepted, but pen may already have changed with status 3 or higher.
int opt_get_pen(int& pen, int& c, int& m, int& y, int& k, float& tint, std::string& name) {
  Table& t = table();
  Keyword* kw = find("PEN");
  const int lines = kw ? static_cast<int>(kw->occurrences.size()) : 0;
  if (pen == -3) {
    pen = lines;
    return 0;
  }
  int index = -1;
  if (pen == -1) {
    index = 0;
  } else if (pen < 0) {
    index = t.pen_cursor + 1;
  } else {
    for (int i = 0; i < lines; ++i) {
      const auto& vals = kw->occurrences[static_cast<std::size_t>(i)].values;
      int n = 0;
      if (vals.empty() || !as_int(vals[0], n)) return 1;
      if (n == pen) {
        index = i;
        break;
      }
    }
    if (index < 0) return 1;
  }
  if (index < 0 || index >= lines) return 1;
  // Moved before the line is checked, so a walk can step past a malformed line. After the last
  // line it stays there, and further steps keep giving 1.
  t.pen_cursor = index;
  const auto& vals = kw->occurrences[static_cast<std::size_t>(index)].values;
  int number = 0;
  if (vals.empty() || !as_int(vals[0], number)) return 2;
  pen = number;
  if (vals.size() < 2) return 3;
  const std::string model = vm::base::upper(format_text(vals[1]));
  auto ival = [&](std::size_t i, int& out) { return i < vals.size() && as_int(vals[i], out); };
  auto rval = [&](std::size_t i, float& out) { return i < vals.size() && as_real(vals[i], out); };
  int cc = 0, mm = 0, yy = 0, kk = 0;
  // Index of the tint word, with the name one after it. CMYK has components at 2 to 5, so its tint
  // is at 6; the other models have three and use 5.
  std::size_t tail = 0;
  if (model == "CMYK") {
    if (!ival(2, cc)) return 4;
    if (!ival(3, mm)) return 5;
    if (!ival(4, yy)) return 6;
    if (!ival(5, kk)) return 7;
    tail = 6;
  } else if (model == "CMY" || model == "RGB") {
    if (!ival(2, cc)) return 4;
    if (!ival(3, mm)) return 5;
    if (!ival(4, yy)) return 6;
    if (model == "RGB") {
      // A component outside 0-255 is refused as a bad one: it would give a
      // per cent outside 0-100.
      if (cc < 0 || cc > 255) return 4;
      if (mm < 0 || mm > 255) return 5;
      if (yy < 0 || yy > 255) return 6;
      // 128 gives 127 * 100 / 255, which is 49 in whole numbers; the ends 0 and 255 give 100 and
      // 0.
      const auto cmy = [](int v) { return (255 - v) * 100 / 255; };
      cc = cmy(cc);
      mm = cmy(mm);
      yy = cmy(yy);
    }
    tail = 5;
  } else if (model == "HLS") {
    float h = 0, l = 0, s = 0;
    if (!rval(2, h)) return 4;
    if (!rval(3, l)) return 5;
    if (!rval(4, s)) return 6;
    float fc = 0, fm = 0, fy = 0;
    HSVCMY(h, l / 100.0f, s / 100.0f, fc, fm, fy);
    cc = truncated(fc * 100.0f);
    mm = truncated(fm * 100.0f);
    yy = truncated(fy * 100.0f);
    tail = 5;
  } else {
    return 4;
  }
  c = cc;
  m = mm;
  y = yy;
  k = kk;
  // A missing or non-numeric tint is -1. A name needs some word in the tint's place, since it is
  // read only from tail + 1.
  float tv = -1.0f;
  if (!rval(tail, tv)) tv = -1.0f;
  tint = tv;
  name = tail + 1 < vals.size() ? format_text(vals[tail + 1]) : std::string();
  return 0;
}

void opt_get_pass(int& pass, std::string& spot, std::array<float, 8>& angles, std::array<std::string, 8>& includes) {
  pass = 0;
  if (Keyword* k = find("PASS"); k && !k->occurrences.empty() && !k->occurrences[0].values.empty()) {
    const auto& vals = k->occurrences[0].values;
    const std::string first = format_text(vals[0]);
    switch (first.empty() ? ' ' : std::toupper(static_cast<unsigned char>(first[0]))) {
      case 'A': pass = -1; break;
      case 'C': pass = 1; break;
      case 'M': pass = 2; break;
      case 'Y': pass = 3; break;
      case 'B': pass = 4; break;
      case 'S': pass = 5; break;
      default: pass = 0; break;
    }
    if (pass == 5) {
      // spot is touched for a spot pass only. Words are joined with one blank, whatever the
      // spacing in the file.
      spot.clear();
      for (std::size_t i = 1; i < vals.size(); ++i) {
        if (i > 1) spot += ' ';
        spot += format_text(vals[i]);
      }
    }
  }
  angles.fill(-1.0f);
  if (Keyword* k = find("ANGLES"); k && !k->occurrences.empty()) {
    const auto& vals = k->occurrences[0].values;
    for (std::size_t i = 0; i < vals.size() && i < 8; ++i) {
      float r = -1.0f;
      // A word that is no number keeps -1 in its own place, so later angles do not shift: 15 75 x
      // 45 puts 45 at index 3.
      if (as_real(vals[i], r)) angles[i] = r;
    }
  }
  for (auto& s : includes) s.clear();
  if (Keyword* k = find("INCLUDE")) {
    for (const auto& occ : k->occurrences) {
      if (occ.values.size() < 2 || occ.values[0].kind != 1) continue;
      const int n = occ.values[0].ivalue;
      // Numbers 1 to 8 map to indexes 0 to 7; a later line with the same number replaces the
      // earlier one.
      if (n >= 1 && n <= 8) includes[static_cast<std::size_t>(n - 1)] = format_text(occ.values[1]);
    }
  }
}

// The first line with this number decides, even when its word is unknown; later lines for the font
// are not tried.
int opt_get_font_kind(int font) {
  Keyword* k = find("FONT");
  if (!k) return -1;
  for (const auto& occ : k->occurrences) {
    int n = 0;
    if (occ.values.empty() || !as_int(occ.values[0], n) || n != font) continue;
    if (occ.values.size() < 2) return -1;
    const std::string w = vm::base::upper(format_text(occ.values[1]));
    if (w == "CONTOUR") return 0;
    if (w == "BITMAP") return 1;
    if (w == "DOWNLOAD") return 2;
    if (w == "RESIDENT") return 3;
    return -1;
  }
  return -1;
}

// Returns 2 when there is no line, no leading number or a value outside the range of long; a typed
// 2 looks the same.
int opt_ask_int() {
  std::string line;
  if (!std::getline(std::cin, line)) return 2;
  char* end = nullptr;
  errno = 0;
  const long v = std::strtol(line.c_str(), &end, 10);
  if (end == line.c_str() || errno == ERANGE) return 2;
  return static_cast<int>(std::clamp<long>(v, INT_MIN, INT_MAX));
}

// ---- by-reference forms ----

void OPTSTD(int& status) { status = opt_read_stdin(); }
void OPTFIL(vm::CFStr path, int& status) { status = opt_read_file(path.str().c_str()); }
void OPTCLR() { opt_clear(); }

void OPTLIN(vm::CFStr line, int& status) {
  std::string s = line.str();
  if (s.size() > 127) s.resize(127);
  status = opt_add_line(s.c_str());
}

namespace {
std::string short_key(vm::CFStr keyword) {
  std::string s = keyword.str();
  if (s.size() > 23) s.resize(23);
  return s;
}
}  // namespace

void OPTGET(vm::CFStr keyword, int& occurrence, int& value, int& kind, vm::FStr text, int& ivalue, float& rvalue,
            int& status) {
  // Noted before the call, which overwrites negative indices with counts. Without it, a count
  // asked for with kind 0 would overwrite the caller's text.
  const bool indices = occurrence >= 0 && value >= 0;
  std::string t;
  status = opt_get(short_key(keyword).c_str(), occurrence, value, kind, t, ivalue, rvalue);
  if (status == 0 && indices && kind == 0) text.assign(t.substr(0, 127));
}

void OPTCHR(vm::CFStr keyword, vm::FStr text, int& status) {
  std::string t;
  status = opt_get_text(short_key(keyword).c_str(), t);
  if (status == 0) text.assign(t.substr(0, 127));
}

void OPTINT(vm::CFStr keyword, int& ivalue, int& status) { status = opt_get_int(short_key(keyword).c_str(), ivalue); }
void OPTREL(vm::CFStr keyword, float& rvalue, int& status) {
  status = opt_get_real(short_key(keyword).c_str(), rvalue);
}

void OPTPEN(int& pen, int& c, int& m, int& y, int& k, float& tint, vm::FStr name, int& status) {
  std::string n;
  status = opt_get_pen(pen, c, m, y, k, tint, n);
  if (status == 0) name.assign(n.substr(0, 23));
}

void OPTPAS(int& pass, vm::FStr spot, std::span<float, 8> angles, std::span<vm::FStr, 8> includes) {
  std::string s;
  std::array<float, 8> a{};
  std::array<std::string, 8> inc;
  opt_get_pass(pass, s, a, inc);
  spot.assign(s.substr(0, 79));
  std::copy(a.begin(), a.end(), angles.begin());
  for (std::size_t i = 0; i < 8; ++i) includes[i].assign(inc[i].substr(0, 127));
}

void OPTFNT(int font, int& kind) { kind = opt_get_font_kind(font); }
void OPTASK(int& ivalue) { ivalue = opt_ask_int(); }

}  // namespace vp
