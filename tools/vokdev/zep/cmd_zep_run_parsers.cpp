// "vokdev zep run --routines SCRIPT": the command line's parsers (peeks,
// value parsers, the rest of a line, prompted value lists) and its point
// services by their names. The parsers read their lines through the macro
// language's line reader (ZEPLIN queues one), as the macro language's
// value prompts do; the point services are what the line reader serves the
// point directives' faults with.
#include <algorithm>
#include <bit>
#include <cstdint>
#include <stdexcept>
#include <string>
#include <vector>

#include "voklib/parsers.hpp"
#include "zep_run.hpp"

namespace vokdev::zep_script {
namespace {

constexpr int kLongestText = 1024;
constexpr int kMostValues = 1000;

// A width of a text output: 1 to 1,024 characters.
int width_of(Call& c) {
  const int w = c.integer();
  if (w < 1 || w > kLongestText) throw std::runtime_error("a width of 1 to 1024 characters was expected");
  return w;
}

// COUNT [KINDS]: the kinds of a prompted list, one for each value.
std::vector<int> kinds_of(Call& c, int count) {
  std::vector<int> kinds;
  for (double d : c.array()) kinds.push_back(static_cast<int>(d));
  if (static_cast<int>(kinds.size()) < count)
    throw std::runtime_error("an array of " + std::to_string(count) + " kinds was expected");
  return kinds;
}

// The values of a prompted list: integers as they are, reals from their bits.
std::vector<double> values_of(const std::vector<std::int32_t>& words, const std::vector<int>& kinds) {
  std::vector<double> out;
  for (std::size_t i = 0; i < words.size(); ++i)
    out.push_back(kinds[i] == 1 || kinds[i] == 3 ? words[i] : std::bit_cast<float>(words[i]));
  return out;
}

// COUNT "PROMPTS" PROMPT_LEN: the list's count, checked.
int count_of(Call& c) {
  const int n = c.integer();
  if (n < 0 || n > kMostValues) throw std::runtime_error("a count of 0 to 1000 values was expected");
  return n;
}

void add_peeks(Table& t) {
  for (auto [n, f] : std::initializer_list<std::pair<const char*, void (*)(const int&, int&, int&)>>{
           {"PRSPEK", vok::PRSPEK}, {"PRSLOK", vok::PRSLOK}, {"PRSINT", vok::PRSINT}, {"PRSTOK", vok::PRSTOK}})
    t[n] = [f](Call& c) {
      const int mode = c.integer();
      int v = 0, st = 0;
      f(mode, v, st);
      c.out(v);
      c.out(st);
    };
  // PRSLKT MODE: KIND "TEXT" LENGTH STATUS
  t["PRSLKT"] = [](Call& c) {
    const int mode = c.integer();
    std::string text = field(kLongestText);
    int kind = 0, length = 0, st = 0;
    vok::PRSLKT(mode, kind, vm::FStr(text.data(), kLongestText), length, st);
    c.out(kind);
    out_text_length_status(c, trimmed(text), length, st);
  };
  t["PRSSKP"] = plain(vok::PRSSKP);
  t["PRSBAK"] = plain(vok::PRSBAK);
}

void add_values(Table& t) {
  t["PRSRL"] = [](Call& c) {
    const int mode = c.integer();
    float v = 0;
    int st = 0;
    vok::PRSRL(mode, v, st);
    c.out(v);
    c.out(st);
  };
  t["PRSDBL"] = [](Call& c) {
    const int mode = c.integer();
    double v = 0;
    int st = 0;
    vok::PRSDBL(mode, v, st);
    c.out(v);
    c.out(st);
  };
  // PRSSTR|PRSRST MODE WIDTH: "TEXT" LENGTH STATUS
  for (auto [n, f] :
       std::initializer_list<std::pair<const char*, void (*)(const int&, vm::FStr, const int&, int&, int&)>>{
           {"PRSSTR", vok::PRSSTR}, {"PRSRST", vok::PRSRST}})
    t[n] = [f](Call& c) {
      const int mode = c.integer(), width = width_of(c);
      std::string text = field(width);
      int length = 0, st = 0;
      f(mode, vm::FStr(text.data(), width), width, length, st);
      out_text_length_status(c, trimmed(text), length, st);
    };
  t["PRSEOL"] = status_only(vok::PRSEOL);
  // PRSSET COUNT "PROMPTS" PROMPT_LEN [KINDS]: [VALUES] STATUS
  t["PRSSET"] = [](Call& c) {
    const int n = count_of(c);
    const std::string prompts = c.text();
    const int prompt_len = std::max(c.integer(), 0);
    const std::vector<int> kinds = kinds_of(c, n);
    std::vector<std::int32_t> values(static_cast<std::size_t>(n), 0);
    int st = 0;
    vok::PRSSET(n, vm::CFStr(prompts), prompt_len, std::span<const int>(kinds).first(static_cast<std::size_t>(n)),
                values, st);
    c.out_array(values_of(values, kinds));
    c.out(st);
  };
  // PRSSET2 COUNT "PROMPTS" PROMPT_LEN [KINDS] STRING_LEN: [VALUES] "TEXT"... STATUS
  t["PRSSET2"] = [](Call& c) {
    const int n = count_of(c);
    const std::string prompts = c.text();
    const int prompt_len = std::max(c.integer(), 0);
    const std::vector<int> kinds = kinds_of(c, n);
    const int string_len = width_of(c);
    std::vector<std::int32_t> values(static_cast<std::size_t>(n), 0);
    std::string strings = field(std::max(n, 1) * string_len);
    int st = 0;
    vok::PRSSET2(n, vm::CFStr(prompts), prompt_len, std::span<const int>(kinds).first(static_cast<std::size_t>(n)),
                 values, vm::FStr(strings.data(), static_cast<int>(strings.size())), string_len, st);
    c.out_array(values_of(values, kinds));
    for (int i = 0; i < n; ++i)
      if (kinds[static_cast<std::size_t>(i)] == 3)
        c.out_text(trimmed(strings.substr(static_cast<std::size_t>(i) * static_cast<std::size_t>(string_len),
                                          static_cast<std::size_t>(string_len))));
    c.out(st);
  };
}

void add_points(Table& t) {
  // PRSLXY: X Y STATUS (9999: no last point)
  t["PRSLXY"] = [](Call& c) {
    double x = 0, y = 0;
    int st = 0;
    vok::PRSLXY(x, y, st);
    c.out(x);
    c.out(y);
    c.out(st);
  };
  t["PRSCLR"] = plain(vok::PRSCLR);
  // PRSPSH X Y KEY: STATUS
  t["PRSPSH"] = [](Call& c) {
    const double x = c.num(), y = c.num();
    const int key = c.integer();
    int st = 0;
    vok::PRSPSH(x, y, key, st);
    c.out(st);
  };
  // PRSLOC SPACE DEVICE X Y KEY: X Y KEY STATUS
  t["PRSLOC"] = [](Call& c) {
    const int space = c.integer(), device = c.integer();
    double x = c.num(), y = c.num();
    int key = c.integer(), st = 0;
    vok::PRSLOC(space, device, x, y, key, st);
    c.out(x);
    c.out(y);
    c.out(key);
    c.out(st);
  };
  t["VALGIN"] = [](Call& c) { c.out(vok::VALGIN(c.integer())); };
  // PRSNUL A B C: STATUS
  t["PRSNUL"] = [](Call& c) {
    const int a = c.integer(), b = c.integer(), d = c.integer();
    int st = -1;
    vok::PRSNUL(a, b, d, st);
    c.out(st);
  };
  t["GINNUL"] = [](Call& c) { c.out(vok::GINNUL(c.integer())); };
  t["GINECH"] = [](Call& c) { c.out(vok::GINECH(c.integer())); };
}

// The parsers' value-passing forms, each answering the shared status word:
// a value or a kind before it; prsstrC and prsrstC MODE SIZE: "TEXT" LENGTH
// STATUS (SIZE counts the terminating NUL); peektokC MODE: KIND "TEXT"
// LENGTH STATUS; prssetC COUNT "PROMPT" [KINDS]: [VALUES] STATUS.
void add_value_forms(Table& t) {
  t["prsdblC"] = [](Call& c) {
    const int mode = c.integer();
    double v = 0;
    const int st = vok::prsdblC(mode, &v);
    c.out(v);
    c.out(st);
  };
  t["prsintC"] = [](Call& c) {
    const int mode = c.integer();
    int v = 0;
    const int st = vok::prsintC(mode, &v);
    c.out(v);
    c.out(st);
  };
  t["prsrlC"] = [](Call& c) {
    const int mode = c.integer();
    float v = 0;
    const int st = vok::prsrlC(mode, &v);
    c.out(v);
    c.out(st);
  };
  for (auto [n, f] : std::initializer_list<std::pair<const char*, int (*)(int, int*)>>{{"prstokC", vok::prstokC},
                                                                                       {"peekkindC", vok::peekkindC}})
    t[n] = [f](Call& c) {
      const int mode = c.integer();
      int v = 0;
      const int st = f(mode, &v);
      c.out(v);
      c.out(st);
    };
  for (auto [n, f] : std::initializer_list<std::pair<const char*, int (*)(int, char*, int, int*)>>{
           {"prsstrC", vok::prsstrC}, {"prsrstC", vok::prsrstC}})
    t[n] = [f](Call& c) {
      const int mode = c.integer(), size = width_of(c);
      std::vector<char> text(static_cast<std::size_t>(size) + 1, '\0');
      int length = 0;
      const int st = f(mode, text.data(), size, &length);
      c.out_text(text.data());
      c.out(length);
      c.out(st);
    };
  t["peektokC"] = [](Call& c) {
    const int mode = c.integer();
    char text[81] = {};
    int kind = 0, length = 0;
    const int st = vok::peektokC(mode, &kind, text, &length);
    c.out(kind);
    c.out_text(text);
    c.out(length);
    c.out(st);
  };
  t["prseolC"] = [](Call& c) { c.out(vok::prseolC()); };
  t["prsskpC"] = [](Call&) { vok::prsskpC(); };
  t["prssetC"] = [](Call& c) {
    const int n = count_of(c);
    const std::string prompt = c.text();
    const std::vector<int> kinds = kinds_of(c, n);
    std::vector<std::int32_t> values(static_cast<std::size_t>(n), 0);
    const int st = vok::prssetC(n, prompt.c_str(), kinds.data(), values.data());
    c.out_array(values_of(values, kinds));
    c.out(st);
  };
  // prspshC X Y KEY: STATUS
  t["prspshC"] = [](Call& c) {
    const int x = c.integer(), y = c.integer(), key = c.integer();
    c.out(vok::prspshC(x, y, key));
  };
}

}  // namespace

void add_parser_routines(Table& t) {
  add_peeks(t);
  add_values(t);
  add_points(t);
  add_value_forms(t);
}

}  // namespace vokdev::zep_script
