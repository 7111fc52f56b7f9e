// Command usage files and usage strings: the usage table, finding commands,
// parsing usage strings into argument descriptions, and printing usages.
#include <algorithm>
#include <cstring>
#include <numeric>
#include <string>
#include <vector>

#include "vmbase/cliaids.hpp"
#include "vmbase/cmdusage.hpp"
#include "vmbase/calltable.hpp"
#include "vmbase/memchan.hpp"
#include "vmbase/msg.hpp"
#include "vmbase/path.hpp"
#include "vmbase/text.hpp"
#include "vmbase/zepaids.hpp"
#include "vmbase/zepentry.hpp"
#include "vmfeat/geometry.hpp"
#include "usage_internal.hpp"

namespace vok {

UsgCommon usgcmn;
CliDescription clisys;

namespace {

constexpr int kUsageWords = (kUsageChars + 3) / 4;

std::string upper16(std::string_view s) { return vm::base::upper(s.substr(0, std::min<std::size_t>(16, s.size()))); }

std::string entry_name(int i) {
  return std::string(vm::CFStr(usgcmn.name[static_cast<std::size_t>(i)].data(), 16).trimmed());
}

std::string entry_usage(int i) {
  std::array<int, kUsageWords> words{};
  int st = 0;
  vm::MEMGET(usgcmn.channel, i + 1, words.data(), st);
  std::string text(static_cast<std::size_t>(usgcmn.length[static_cast<std::size_t>(i)]), ' ');
  vm::STRCH(words.data(), usgcmn.length[static_cast<std::size_t>(i)],
            vm::FStr(text.data(), static_cast<int>(text.size())));
  return text;
}

}  // namespace

// ---- reading the usage file -------------------------------------------------

void USGRD(vm::CFStr file, int& status) {
  int unit = 0, st = 0;
  vm::ZEPCOP(unit, file, st);
  if (st != 0) {
    status = -1;
    return;
  }
  USGFRE();
  vm::MEMCRE(kUsageWords, usgcmn.channel, st);
  if (st != 0) {
    usgcmn.channel = 0;
    vm::ZEPCCL(unit);
    status = -1;
    return;
  }
  char buf[1024];
  char next[1024];
  int n = 0;
  for (;;) {
    int len = 0;
    vm::ZEPCRD(unit, buf, len, st);
    if (st != 0) break;
    std::string line(buf, static_cast<std::size_t>(std::clamp(len, 0, 1024)));
    while (!line.empty() && line.back() == ' ') line.pop_back();
    if (line.empty() || line[0] == '#') continue;
    // A "~" at the end continues the line on the next one.
    while (!line.empty() && line.back() == '~') {
      line.back() = ' ';
      int nlen = 0;
      vm::ZEPCRD(unit, next, nlen, st);
      if (st != 0) break;
      line.append(next, static_cast<std::size_t>(std::clamp(nlen, 0, 1024)));
      if (line.size() > 1024) line.resize(1024);
      while (!line.empty() && line.back() == ' ') line.pop_back();
    }
    // Column 1 is a one-digit integer field (a blank reads as 0).
    if (!(line[0] == ' ' || (line[0] >= '0' && line[0] <= '9'))) {
      USGFRE();
      vm::ZEPCCL(unit);
      vm::FATAL("Cannot parse command name (USGRD)");
    }
    if (n >= kUsageEntries) {
      USGFRE();
      vm::ZEPCCL(unit);
      vm::MESINT(kUsageEntries);
      vm::MESCHR(file);
      vm::NONFTL("More than %1% usages in %2%; the file is not used.");
      status = -1;
      return;
    }
    std::string rest = line.substr(1);
    rest.erase(0, std::min(rest.size(), rest.find_first_not_of(' ')));
    std::string spread(2048, ' ');
    spread.replace(0, rest.size(), rest);
    int slen = static_cast<int>(rest.size()), sst = 0;
    vm::CHREXP(vm::FStr(spread.data(), static_cast<int>(spread.size())), slen, sst);
    spread.resize(static_cast<std::size_t>(slen));
    const std::size_t blank = spread.find(' ');
    const std::string name = spread.substr(0, blank);
    std::string usage = blank == std::string::npos ? std::string() : spread.substr(blank + 1);
    usage.erase(0, std::min(usage.size(), usage.find_first_not_of(' ')));
    if (usage.size() > static_cast<std::size_t>(kUsageChars)) {
      vm::MESCHR(name);
      vm::MESINT(kUsageChars);
      vm::WARN("The usage of %1% is longer than %2% characters and is cut.");
      usage.resize(static_cast<std::size_t>(kUsageChars));
    }
    vm::FStr(usgcmn.name[static_cast<std::size_t>(n)].data(), 16).assign(name);
    std::array<int, kUsageWords> words{};
    int nchar = 0;
    vm::CHRSTR(usage, words.data(), kUsageWords, nchar);
    usgcmn.length[static_cast<std::size_t>(n)] = static_cast<int>(usage.size());
    vm::MEMPUT(usgcmn.channel, n + 1, words.data());
    ++n;
  }
  usgcmn.count = n;
  vm::ZEPCCL(unit);
  status = 0;
}

void CLIINI(vm::CFStr file, int& status) {
  status = 0;
  usage_store_absent();
  if (file.trimmed().empty()) return;
  USGRD(file, status);
  if (status == 0) return;
  const std::string installed = vm::base::aname(file.trimmed(), -2);
  if (!installed.empty()) USGRD(installed, status);
}

void USGFRE() {
  if (usgcmn.channel != 0) vm::MEMDEL(usgcmn.channel);
  usgcmn.channel = 0;
  usgcmn.count = 0;
}

int VALUSG(const int& code) {
  switch (code) {
    case 1: return usgcmn.flag1 != 0 ? 1 : 0;
    case 2: return usgcmn.flag2 != 0 ? 1 : 0;
    case 3: return usgcmn.flag3 != 0 ? 1 : 0;
    default: vm::FATAL("Invalid ICODE (VALUSG)");
  }
}
void USGSAB(const int& value) { usgcmn.flag1 = value; }
void USGSF2(const int& value) { usgcmn.flag2 = value; }
void USGSGI(const int& value) { usgcmn.flag3 = value; }

// ---- finding commands --------------------------------------------------------

void USGLST(vm::CFStr pattern, const int& count, int& status) {
  const std::string pat =
      vm::base::upper(pattern.view().substr(0, static_cast<std::size_t>(std::clamp(count, 0, pattern.n))));
  std::vector<std::string> names;
  for (int i = 0; i < usgcmn.count; ++i) {
    const std::string name = entry_name(i);
    if (i > 0 && entry_name(i - 1) == name) continue;
    if (count > 0) {
      const std::string up = vm::base::upper(name);
      const bool lead = up.compare(0, pat.size(), pat) == 0 && up.size() >= pat.size();
      if (!lead && vm::CHRMWD(name, pattern.trimmed()) != 0) continue;
    }
    names.push_back(name);
  }
  status = 0;
  if (names.empty() && count > 0) {
    vm::MESCHR(pattern.view().substr(0, static_cast<std::size_t>(std::clamp(count, 0, pattern.n))));
    vm::INFORM("No commands are available which match with %1%.");
    return;
  }
  vm::P23INI();
  for (std::size_t i = 0; i < names.size(); i += 4) {
    std::string line;
    for (std::size_t k = i; k < std::min(names.size(), i + 4); ++k) line += vm::padded(names[k], 20);
    while (!line.empty() && line.back() == ' ') line.pop_back();
    int stop = 0;
    vm::P23WRT(line, static_cast<int>(line.size()), stop);
    if (stop != 0) {
      status = stop;
      break;
    }
  }
  vm::P23END();
}

void USGFND(vm::CFStr word, vm::FStr fullname, std::vector<std::string>& usages, int& count, int& status) {
  usages.clear();
  count = 0;
  const std::string w = upper16(word.trimmed());
  const std::string wt(vm::CFStr(w).trimmed());
  const std::size_t L = wt.size();
  if (L == 0) {
    status = -1;
    return;
  }
  int selected = -1;
  int first_partial = -1;
  bool one_command = true;
  std::string partial_name;
  int last_partial = -1;
  for (int i = 0; i < usgcmn.count; ++i) {
    const std::string name = entry_name(i);
    const std::string up = vm::base::upper(name);
    if (up.size() >= L && up.compare(0, L, wt) == 0) {
      if (up.size() == L) {
        selected = i;
        break;
      }
      if (first_partial < 0) {
        first_partial = i;
        partial_name = name;
      } else if (name != partial_name || last_partial != i - 1) {
        one_command = false;
      }
      last_partial = i;
    }
    char reduced[16];
    vm::CHRUPO(name, reduced);
    const std::string red(vm::CFStr(reduced).trimmed());
    if (!red.empty() && vm::base::upper(red) == wt) {
      selected = i;
      break;
    }
  }
  if (selected < 0) {
    if (first_partial < 0 || usgcmn.flag1 == 0) {
      status = -1;
      return;
    }
    if (one_command) {
      selected = first_partial;
    } else {
      char found[128];
      std::memset(found, ' ', sizeof found);
      if (vm::BASE_Call().filled(vm::kSrcfnsSlot)) vm::SRCFNS(wt, 3, found);
      if (!vm::CFStr(found).trimmed().empty()) {
        status = -1;
        return;
      }
      int stop = 0;
      vm::P23INI();
      vm::P23WRT("Command abbreviation not unique.  Possibilities:", 48, stop);
      vm::P23END();
      int st = 0;
      USGLST(wt, static_cast<int>(L), st);
      status = -10;
      return;
    }
  }
  const std::string name = entry_name(selected);
  fullname.assign(name);
  vm::CHRCAS(fullname);
  for (int i = selected; i < usgcmn.count && count < kUsageAlternatives && entry_name(i) == name; ++i) {
    usages.push_back(entry_usage(i));
    ++count;
  }
  status = 0;
}

// ---- parsing a usage string ---------------------------------------------------

namespace {

constexpr std::array<std::string_view, 15> kTypeNames = {"",        "INTEGER", "REAL",     "DOUBLE", "STRING",
                                                         "KEYWORD", "EOL",     "COVERAGE", "TIN",    "BOX",
                                                         "ANGLE",   "XY",      "VALUE",    "QUERY",  "POLYGON"};

struct Parse {
  std::vector<std::string> tok;
  std::size_t i = 0;
  bool at_end() const { return i >= tok.size(); }
  const std::string& cur() const { return tok[i]; }
};

// Reports a parse error, with the argument and the token at fault.
int fail(std::string_view text, int arg, std::string_view token, bool detail = true) {
  vm::NONFTL(text);
  if (detail) {
    vm::MESINT(arg);
    vm::MESCHR(token.substr(0, std::min<std::size_t>(20, token.size())));
    vm::NONFTL("argument: %1%   string: %2%");
  }
  return -1;
}

bool number(const std::string& t, double& v) {
  int st = 0;
  vm::DECSTR(t, v, st);
  return st == 0;
}

// The default of an optional argument between "(" and ")"; false when it
// does not fit the type.
bool parse_default(Parse& p, int type, ArgValue& v) {
  auto next = [&](std::string& out) {
    if (p.at_end() || p.cur() == ")") return false;
    out = p.cur();
    ++p.i;
    return true;
  };
  std::string t;
  switch (type) {
    case kArgInteger: {
      int st = 0, iv = 0;
      if (!next(t)) return false;
      vm::DECINT(t, iv, st);
      if (st != 0) return false;
      v.i = iv;
      return true;
    }
    case kArgReal:
    case kArgDouble:
    case kArgValue: {
      double d = 0;
      if (!next(t) || !number(t, d)) return false;
      v.d[0] = d;
      v.r = static_cast<float>(d);
      return true;
    }
    case kArgAngle: {
      double d = 0;
      int st = 0;
      if (!next(t)) return false;
      vm::CHRSAN(t, d, st);
      if (st != 0) return false;
      v.r = static_cast<float>(d);
      return true;
    }
    case kArgXY:
    case kArgBox: {
      const int k = type == kArgXY ? 2 : 4;
      for (int j = 0; j < k; ++j) {
        double d = 0;
        if (!next(t) || !number(t, d)) return false;
        v.d[static_cast<std::size_t>(j)] = d;
      }
      return true;
    }
    default: {
      if (!next(t)) return false;
      char out[kArgText];
      int len = 0;
      vm::CHRUNQ(t, out, len);
      v.set_text(std::string_view(out, static_cast<std::size_t>(len)));
      return true;
    }
  }
}

void zero_default(int type, ArgValue& v) {
  v = ArgValue{};
  v.type = type;
  if (type == kArgBox) {
    double box[4];
    vm::BOXEMP(box);
    std::copy(box, box + 4, v.d.begin());
  }
}

}  // namespace

std::string_view arg_type_name(int type) {
  return type >= 1 && type <= 14 ? kTypeNames[static_cast<std::size_t>(type)] : std::string_view();
}

void CLIPRS(vm::CFStr command, vm::CFStr usage, int& code, int& status) {
  CliDescription& d = clisys;
  d = CliDescription{};
  d.command = std::string(command.trimmed().substr(0, std::min<std::size_t>(16, command.trimmed().size())));
  code = 0;
  status = -1;
  std::vector<ArgValue> defaults(1);
  Parse p;
  {
    const std::string text(usage.trimmed());
    int starts[200], ends[200], n = 0, st = 0;
    vm::CHRTKN(text, 200, starts, ends, n, st);
    if (st != 0) {
      vm::MESINT(200);
      vm::NONFTL("More than %1% tokens in usage");
      return;
    }
    for (int k = 0; k < n; ++k)
      p.tok.push_back(
          text.substr(static_cast<std::size_t>(starts[k] - 1), static_cast<std::size_t>(ends[k] - starts[k] + 1)));
  }
  // The usage code in parentheses.
  if (!p.at_end() && p.cur() == "(") {
    ++p.i;
    int st = 1;
    if (!p.at_end()) vm::DECINT(p.cur(), d.code, st);
    if (st != 0) {
      fail("invalid argument default, or incompatible with argument type", 0, p.at_end() ? "" : p.cur());
      return;
    }
    ++p.i;
    if (p.at_end() || p.cur() != ")") {
      fail("expecting \")\" delimiter", 0, p.at_end() ? "" : p.cur());
      return;
    }
    ++p.i;
  }
  bool group_open = false, group_closed = false;
  int n = 0;
  while (!p.at_end()) {
    const std::string t = p.cur();
    if (t == "[") {
      if (group_open || group_closed) {
        fail("only one repeat sequence allowed", n, t, false);
        return;
      }
      group_open = true;
      d.repeat_start = n + 1;
      ++p.i;
      continue;
    }
    if (t == "]") {
      if (!group_open) {
        fail("no matching \"[\" delimiter", n, t, false);
        return;
      }
      if (p.i + 1 != p.tok.size()) {
        fail("expecting \"]\" as last delimiter", n, t, false);
        return;
      }
      group_open = false;
      group_closed = true;
      d.repeat_end = n;
      ++p.i;
      continue;
    }
    if (group_closed) {
      fail("expecting \"]\" as last delimiter", n, t, false);
      return;
    }
    const int arg = n + 1;
    if (t.size() > 1) {
      fail("expecting \">\" or \"}\" as first delimiter", arg, t);
      return;
    }
    if (t != "<" && t != "{") {
      fail("missing delimiter at beginning of argument", arg, t);
      return;
    }
    if (arg > kUsageArgs) {
      vm::MESINT(kUsageArgs);
      vm::NONFTL("More arguments in usage than array limit %1%>");
      return;
    }
    const int kind = t == "<" ? kArgRequired : kArgOptional;
    const std::string close = kind == kArgRequired ? ">" : "}";
    ++p.i;
    if (p.at_end()) {
      fail("unexpected end of line", arg, "");
      return;
    }
    int type = 0;
    {
      const std::string up = vm::base::upper(p.cur());
      for (int k = 1; k <= 14; ++k)
        if (kTypeNames[static_cast<std::size_t>(k)].substr(0, up.size()) == up) {
          type = k;
          break;
        }
      if (type == 0) {
        fail("invalid argument type", arg, p.cur());
        return;
      }
    }
    ++p.i;
    n = arg;
    d.kind[static_cast<std::size_t>(n)] = kind;
    d.type[static_cast<std::size_t>(n)] = type;
    d.source[static_cast<std::size_t>(n)] = n;
    ArgValue v;
    zero_default(type, v);
    if (type == kArgKeyword) {
      d.name[static_cast<std::size_t>(n)] = "** KEYWORD **";
      int choices = 0;
      for (;;) {
        if (p.at_end()) {
          fail("unexpected end of line", arg, "");
          return;
        }
        if (p.cur() == close) {
          if (choices == 0) {
            fail("no keywords in keyword list", arg, p.cur());
            return;
          }
          ++p.i;
          break;
        }
        const std::string kw = p.cur();
        ++p.i;
        if (p.at_end() || p.cur() != "(") {
          fail("expecting \"(\" delimiter", arg, p.at_end() ? "" : p.cur());
          return;
        }
        ++p.i;
        if (p.at_end()) {
          fail("unexpected end of line", arg, "");
          return;
        }
        if (p.cur().find('.') != std::string::npos) {
          fail("invalid non-integer keyword code number", arg, p.cur());
          return;
        }
        int kcode = 0, st = 0;
        vm::DECINT(p.cur(), kcode, st);
        if (st != 0) {
          fail("unable to decode keyword code number", arg, p.cur());
          return;
        }
        ++p.i;
        if (p.at_end() || p.cur() != ")") {
          fail("expecting \")\" delimiter", arg, p.at_end() ? "" : p.cur());
          return;
        }
        ++p.i;
        if (d.keywords >= kUsageKeywords) {
          vm::MESINT(kUsageKeywords);
          vm::NONFTL("More keywords in usage than array limit %1%");
          return;
        }
        ++d.keywords;
        d.keyword[static_cast<std::size_t>(d.keywords)] = kw.substr(0, std::min<std::size_t>(16, kw.size()));
        d.keyword_code[static_cast<std::size_t>(d.keywords)] = kcode;
        d.keyword_owner[static_cast<std::size_t>(d.keywords)] = n;
        if (choices == 0) v.i = kcode;
        ++choices;
        if (p.at_end()) {
          fail("unexpected end of line", arg, "");
          return;
        }
        if (p.cur() == "|") {
          ++p.i;
          continue;
        }
        if (p.cur() != close) {
          fail("expecting \"|\" as keyword separator", arg, p.cur());
          return;
        }
      }
    } else {
      if (p.at_end()) {
        fail("unexpected end of line", arg, "");
        return;
      }
      char nm[128];
      int len = 0;
      vm::CHRUNQ(p.cur(), nm, len);
      d.name[static_cast<std::size_t>(n)] = std::string(nm, static_cast<std::size_t>(len));
      ++p.i;
      if (p.at_end()) {
        fail("unexpected end of line", arg, "");
        return;
      }
      if (p.cur() != close) {
        if (kind == kArgOptional && p.cur() == "(") {
          if (type == kArgPolygon) {
            fail("polygons may not have default values", arg, p.cur(), false);
            return;
          }
          ++p.i;
          if (!parse_default(p, type, v)) {
            fail("invalid argument default, or incompatible with argument type", arg, p.at_end() ? "" : p.cur());
            return;
          }
          if (p.at_end() || p.cur() != ")") {
            fail("expecting \")\" delimiter", arg, p.at_end() ? "" : p.cur());
            return;
          }
          ++p.i;
          if (p.at_end() || p.cur() != close) {
            fail("expecting \">\" or \"}\" as last delimiter", arg, p.at_end() ? "" : p.cur());
            return;
          }
        } else if (kind == kArgOptional && p.cur().size() > 1) {
          fail("expecting \"(\" delimiter", arg, p.cur());
          return;
        } else {
          fail("expecting \">\" or \"}\" as last delimiter", arg, p.cur());
          return;
        }
      }
      ++p.i;
    }
    defaults.push_back(v);
  }
  if (group_open) {
    fail("expecting \"]\" delimiter", n, "", false);
    return;
  }
  d.written = n;
  d.count = n;
  for (int a = 1; a <= n; ++a) d.longest = std::max(d.longest, vm::LENCHR(d.name[static_cast<std::size_t>(a)]));
  // The repeat group is appended as often as whole copies fit.
  if (d.repeat_start > 0 && d.repeat_end >= d.repeat_start) {
    const int size = d.repeat_end - d.repeat_start + 1;
    while (d.count + size <= kUsageArgs) {
      for (int a = d.repeat_start; a <= d.repeat_end; ++a) {
        const int c = ++d.count;
        const auto ua = static_cast<std::size_t>(a);
        const auto uc = static_cast<std::size_t>(c);
        d.kind[uc] = d.kind[ua];
        d.type[uc] = d.type[ua];
        d.name[uc] = d.name[ua];
        d.source[uc] = a;
        defaults.push_back(defaults[ua]);
      }
    }
  } else {
    d.repeat_start = d.repeat_end = 0;
  }
  usage_store_defaults(defaults);
  code = d.code;
  status = 0;
}

// ---- printing usages ------------------------------------------------------------

namespace {

struct OstLine {
  char text[128];
  int length = 0;
};
OstLine ostsys;

}  // namespace

void OSTCLR() {
  std::memset(ostsys.text, ' ', sizeof ostsys.text);
  ostsys.length = 0;
}
void OSTSTR(vm::CFStr text) {
  const std::string_view t = text.trimmed();
  for (char c : t) {
    if (ostsys.length >= 128) break;
    ostsys.text[ostsys.length++] = c;
  }
  if (ostsys.length < 128) ostsys.text[ostsys.length++] = ' ';
}
void OSTINT(const int& value) {
  char t[10];
  int len = 0;
  vm::CHRNUM(static_cast<double>(value), 0, t, len);
  OSTSTR(vm::CFStr(t, len));
}
void OSTREL(const float& value) { OSTDBL(static_cast<double>(value)); }
void OSTDBL(const double& value) {
  char t[10];
  int len = 0;
  vm::CHRNUM(value, 3, t, len);
  OSTSTR(vm::CFStr(t, len));
}
void OSTBAK(const int& n) { ostsys.length = std::max(0, ostsys.length - std::max(0, n)); }
void OSTSKP(const int& n) {
  for (int k = 0; k < n && ostsys.length < 128; ++k) ostsys.text[ostsys.length++] = ' ';
}
void OSTTAB(const int& n) {
  while (ostsys.length < std::min(n, 128)) ostsys.text[ostsys.length++] = ' ';
}
void OSTCUT(const int& n) {
  if (n <= 0 || n > ostsys.length) return;
  for (int k = 0; k < n; ++k)
    if (ostsys.text[k] != ' ') return;
  std::memmove(ostsys.text, ostsys.text + n, static_cast<std::size_t>(ostsys.length - n));
  ostsys.length -= n;
  std::memset(ostsys.text + ostsys.length, ' ', static_cast<std::size_t>(128 - ostsys.length));
}
void OSTLEN(int& length) { length = ostsys.length; }
void OSTLIN() {
  int n = ostsys.length;
  while (n > 0 && ostsys.text[n - 1] == ' ') --n;
  vm::MESLIN(vm::CFStr(ostsys.text, 128), n);
}
void OSTMES() { vm::MESCHR(vm::CFStr(ostsys.text, ostsys.length)); }

namespace {

bool graphic_type(int type) {
  return type == kArgBox || type == kArgAngle || type == kArgXY || type == kArgValue || type == kArgPolygon;
}

// The printed pieces of the usage, each written as one unit.
std::vector<std::string> usage_pieces() {
  const CliDescription& d = clisys;
  const int last = d.repeat_start > 0 ? d.repeat_end : d.count;
  std::vector<std::string> pieces;
  for (int a = 1; a <= last; ++a) {
    const auto ua = static_cast<std::size_t>(a);
    std::string body;
    if (d.type[ua] == kArgKeyword) {
      int choices = 0;
      for (int k = 1; k <= d.keywords; ++k) {
        if (d.keyword_owner[static_cast<std::size_t>(k)] != a) continue;
        if (choices++ > 0) body += " | ";
        body += std::string(vm::CFStr(d.keyword[static_cast<std::size_t>(k)]).trimmed());
      }
      if (d.kind[ua] == kArgRequired && choices == 1) {
        pieces.push_back((a == d.repeat_start ? "[" : "") + body + (a == d.repeat_end ? "]" : ""));
        continue;
      }
    } else {
      body = d.name[ua];
      if (usgcmn.flag3 != 0 && graphic_type(d.type[ua])) body = "* | " + body;
    }
    const bool req = d.kind[ua] == kArgRequired;
    std::string piece = (req ? "<" : "{") + body + (req ? ">" : "}");
    if (a == d.repeat_start) piece = "[" + piece;
    if (a == d.repeat_end) piece += "]";
    pieces.push_back(piece);
  }
  return pieces;
}

// Writes the line and begins a continuation line indented by `indent`.
void continue_line(int indent) {
  OSTLIN();
  OSTCLR();
  OSTSKP(indent);
}

// A break point for a long piece within `room` characters: after the last
// "}" or ">", else after the last blank or underscore; npos when none.
std::size_t break_point(std::string_view s, std::size_t room) {
  const std::string_view head = s.substr(0, std::min(room, s.size()));
  std::size_t p = head.find_last_of("}>");
  if (p == std::string_view::npos) p = head.find_last_of(" _");
  return p == std::string_view::npos ? p : p + 1;
}

}  // namespace

void clipru_marked(std::string_view mark) {
  const CliDescription& d = clisys;
  const int indent = static_cast<int>(vm::CFStr(d.command).trimmed().size()) + 8;
  OSTCLR();
  if (!mark.empty()) {
    for (char c : mark) ostsys.text[ostsys.length++] = c;
  }
  OSTSTR("Usage:");
  OSTSTR(d.command);
  for (std::string piece : usage_pieces()) {
    if (ostsys.length + static_cast<int>(piece.size()) > 80 && ostsys.length > indent) continue_line(indent);
    // A piece longer than the rest of the line is broken where it can be.
    while (ostsys.length + static_cast<int>(piece.size()) > 79) {
      const std::size_t room = static_cast<std::size_t>(std::max(0, 79 - ostsys.length));
      const std::size_t bp = break_point(piece, room);
      if (bp == std::string::npos || bp == 0) break;
      const std::string head = piece.substr(0, bp);
      for (char c : head)
        if (ostsys.length < 128) ostsys.text[ostsys.length++] = c;
      continue_line(indent);
      piece.erase(0, bp);
      piece.erase(0, std::min(piece.size(), piece.find_first_not_of(' ')));
    }
    OSTSTR(piece);
  }
  OSTLIN();
}

void CLIPRU() { clipru_marked({}); }

void CLIUSG(vm::CFStr word) {
  char full[16];
  std::vector<std::string> usages;
  int count = 0, status = 0;
  USGFND(word, full, usages, count, status);
  if (status != 0) {
    if (status == -1) {
      vm::MESCHR(word);
      vm::NONFTL("%1% not found");
    }
    return;
  }
  print_usages(full, usages, false, -1);
}

void print_usages(vm::CFStr full, const std::vector<std::string>& usages, bool marks, int best) {
  std::vector<std::pair<int, int>> order;  // code, index
  for (std::size_t k = 0; k < usages.size(); ++k) {
    int code = 0, st = 0;
    CLIPRS(full, usages[k], code, st);
    if (st == 0) order.emplace_back(code, static_cast<int>(k));
  }
  std::stable_sort(order.begin(), order.end());
  for (const auto& [code, k] : order) {
    int c = 0, st = 0;
    CLIPRS(full, usages[static_cast<std::size_t>(k)], c, st);
    clipru_marked(marks ? (k == best ? ">" : " ") : "");
  }
}

}  // namespace vok
