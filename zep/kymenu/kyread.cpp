// Key menu files into the key record, and the key menu at the terminal.
#include <algorithm>
#include <cctype>
#include <cstring>
#include <string>

#include "vmbase/baseinit.hpp"
#include "vmbase/cmdusage.hpp"
#include "vmbase/msg.hpp"
#include "vmbase/text.hpp"
#include "zep/menus.hpp"
#include "zep/strpool.hpp"

namespace zep {

namespace {

constexpr int kLine = 256;

void line_message(vm::CFStr tmpl, int line) {
  vm::MESINT(line);
  vm::NONFTL(tmpl);
}

int& action_of(int code) { return kystore.rec[kyw::kAction + code]; }

// The table slot of a key character: codes above 128 fold down by 128; 0
// for a character the table has no slot for (code 128).
int slot_of(char ch) {
  int code = static_cast<unsigned char>(ch);
  if (code > 128) code -= 128;
  return code >= 1 && code <= 127 ? code : 0;
}

char last_key = ' ';

}  // namespace

int& key_menu_help() {
  static int help = 1;
  return help;
}

void SM2MKY(const int& code, char& key) {
  if (code == 1) last_key = key;
  else if (code == 0) key = last_key;
  else {
    vm::MESRTN("SM2MKY");
    vm::FATAL("Invalid CODE");
  }
}

void KYREAD(const int& unit_code, int& status) {
  for (int c = 1; c <= 127; ++c) action_of(c) = 0;
  int counter = 1, error = 0, end = 0;
  char buf[kLine];
  auto done = [&](int st) {
    MNCLOS(unit_code);
    status = st;
  };
  MNREAD(unit_code, counter, error, end, vm::FStr(buf));
  if (error != 0) return line_message("Error reading menu file at line %1%", counter), done(-2);
  if (end != 0) return vm::NONFTL("End of file while reading second line"), done(-3);
  int starts[2], ends[2], count = 0, st = 0;
  vm::CHRTKN(vm::CFStr(buf), 1, starts, ends, count, st);
  int n = 0;
  if (st == 0 && count == 1) vm::DECINT(vm::CFStr(buf + starts[0] - 1, ends[0] - starts[0] + 1), n, st);
  if (st != 0 || count != 1) return line_message("Error reading menu file at line %1%", counter), done(-2);
  char* help = kystore.help;
  int& length = kystore.rec[kyw::kHelpLength];
  length = 0;
  if (n != 0) {
    std::memset(help, ' ', kyw::kHelpChars);
    int p = 1;
    for (int i = 0; i < n; ++i) {
      char line[kLine];
      MNREAD(unit_code, counter, error, end, vm::FStr(line));
      if (error != 0) return line_message("Error reading menu file at line %1%", counter), done(-2);
      if (end != 0) return vm::NONFTL("Fewer lines of help than the declared number"), done(-3);
      // A line starting past the help text's end is read and not kept.
      if (p <= kyw::kHelpChars) {
        const int room = kyw::kHelpChars - p + 1;
        std::memcpy(help + p - 1, line, static_cast<std::size_t>(std::min(room, kLine)));
      }
      p = vm::LENCHR(vm::CFStr(help, kyw::kHelpChars)) + 3;
      // The separator is written only where it fits.
      if (p - 1 <= kyw::kHelpChars) std::memcpy(help + p - 3, "/&", 2);
    }
    length = std::min(p - 3, kyw::kHelpChars);
  }
  for (;;) {
    MNREAD(unit_code, counter, error, end, vm::FStr(buf));
    if (end != 0) break;
    if (error != 0) return line_message("Error reading menu file at line %1%", counter), done(-2);
    const std::string_view v = vm::CFStr(buf).trimmed();
    const std::size_t k = v.find_first_not_of(" \t");
    if (k == std::string_view::npos) continue;
    const std::size_t ke = v.find_first_of(" \t", k);
    if ((ke == std::string_view::npos ? v.size() : ke) - k > 1)
      return line_message("First token on line contains too many characters on line %1%", counter), done(-3);
    const std::string_view rest = ke == std::string_view::npos ? std::string_view{} : v.substr(ke);
    int rs[1], re[1], rc = 0;
    vm::CHRTKN_NOCOMMA(rest, 1, rs, re, rc, st);
    if (rc == 0) return line_message("No key return value on line %1%", counter), done(-3);
    const int code = slot_of(v[k]);
    if (code == 0) continue;
    const std::string_view a =
        rest.substr(static_cast<std::size_t>(rs[0] - 1), static_cast<std::size_t>(re[0] - rs[0] + 1));
    int& h = action_of(code);
    if (h > 0) strrel(h);
    h = strmak(a, static_cast<int>(a.size()));
  }
  MNCLOS(unit_code);
  for (int c = 'A'; c <= 'Z'; ++c) {
    int& up = action_of(c);
    int& lo = action_of(std::tolower(c));
    if (up != 0 && lo == 0) lo = up;
    else if (lo != 0 && up == 0) up = lo;
  }
  status = 0;
}

void KY2INI(int& status) { status = 0; }

void KY2HLP() {
  const int length = kystore.rec[kyw::kHelpLength];
  if (length != 0) {
    const std::string_view h(kystore.help, static_cast<std::size_t>(std::clamp(length, 0, kyw::kHelpChars)));
    // "/&" separates the lines.
    std::string t;
    for (std::size_t i = 0; i < h.size(); ++i) {
      if (h[i] == '/' && i + 1 < h.size() && h[i + 1] == '&') {
        t += '\n';
        ++i;
      } else {
        t += h[i];
      }
    }
    vm::MESCHR(t);
    vm::INFORM("%1%");
    return;
  }
  for (int c = 1; c <= 127; ++c) {
    const int h = action_of(c);
    if (h == 0) continue;
    if (c >= 'a' && c <= 'z') {
      const int u = action_of(std::toupper(c));
      if (u == h) continue;
      if (u != 0) {
        std::string a(static_cast<std::size_t>(strqln(u)) + 1, ' '), b(static_cast<std::size_t>(strqln(h)) + 1, ' ');
        int la = 0, lb = 0;
        strget(u, vm::FStr(a, static_cast<int>(a.size())), la);
        strget(h, vm::FStr(b, static_cast<int>(b.size())), lb);
        if (a.substr(0, static_cast<std::size_t>(la)) == b.substr(0, static_cast<std::size_t>(lb))) continue;
      }
    }
    std::string a(static_cast<std::size_t>(strqln(h)) + 1, ' ');
    int la = 0;
    strget(h, vm::FStr(a, static_cast<int>(a.size())), la);
    vm::MESCHR(std::string(1, static_cast<char>(c)));
    vm::MESCHR(a.substr(0, static_cast<std::size_t>(la)));
    vm::INFORM("%1% - %2%");
  }
}

void KY2GET(vm::FStr action, int& length, const int& help) {
  action.blank();
  length = 0;
  if (help != 0) KY2HLP();
  for (;;) {
    char ch = ' ';
    int st = 0;
    vm::TT1IN(ch, st);
    // At the end of the input no key will come: the menu gives nothing.
    if (st != 0) return;
    SM2MKY(1, ch);
    const int code = slot_of(ch);
    const int h = code != 0 ? action_of(code) : 0;
    if (h != 0) {
      vm::TTWLIN(" ");
      std::string a(static_cast<std::size_t>(strqln(h)) + 1, ' ');
      int la = 0;
      strget(h, vm::FStr(a, static_cast<int>(a.size())), la);
      action.assign(a.substr(0, static_cast<std::size_t>(la)));
      length = std::min(la, action.n);
      return;
    }
    if (ch == '?') {
      vm::TTWLIN(" ");
      KY2HLP();
    } else if (ch != '\n' && ch != '\r') {
      vm::MESBEL();
    }
  }
}

}  // namespace zep
