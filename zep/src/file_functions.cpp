// The file and path functions: ENTRYNAME, PATHNAME, JOINFILE, DIR, COPY,
// RENAME, SCRATCHNAME and TASK.
#include <unistd.h>

#include <cstdio>
#include <fstream>
#include <initializer_list>
#include <string>
#include <string_view>

#include "vmbase/components.hpp"
#include "vmbase/dirservices.hpp"
#include "vmbase/fileinfo.hpp"
#include "vmbase/msg.hpp"
#include "vmbase/path.hpp"
#include "vmbase/process.hpp"
#include "vmbase/scratch.hpp"
#include "vmbase/text.hpp"
#include "vmbase/zepaids.hpp"
#include "vmfeat/mero.hpp"
#include "voklib/workspaces.hpp"
#include "zep/workers.hpp"
#include "zep/zepmsg.hpp"
#include "choosers_internal.hpp"

namespace zep {
namespace {

int put(std::string_view text, vm::FStr result, int& length) {
  if (static_cast<int>(text.size()) > result.n) return -1;
  result.assign(text);
  length = static_cast<int>(text.size());
  return 0;
}

// An empty value is one blank of length 1.
int put_or_blank(std::string_view text, vm::FStr result, int& length) {
  return put(text.empty() ? std::string_view(" ") : text, result, length);
}

void cut(std::string_view text, vm::FStr result, int& length) {
  if (text.empty()) text = " ";
  if (static_cast<int>(text.size()) > result.n) text = text.substr(0, static_cast<std::size_t>(result.n));
  result.assign(text);
  length = static_cast<int>(text.size());
}

// A path part as the base library gives it, in a field wide enough for any
// argument, so that nothing is cut unseen.
std::string field_text(void (*fn)(vm::CFStr, vm::FStr), vm::CFStr in) {
  char out[1025];
  fn(in, vm::FStr(out));
  return vm::CFStr(out).str();
}

struct MeroName {
  std::string dir, user, table;
  bool ok = false;
};

MeroName mero_name(vm::CFStr name) {
  char dir[vm::kPathWidth], user[8], table[32];
  int st = 0;
  vm::MERPTH(name, dir, user, table, st);
  MeroName m;
  m.ok = st == 0;
  if (m.ok) {
    m.dir = vm::CFStr(dir).str();
    m.user = vm::CFStr(user).str();
    m.table = vm::CFStr(table).str();
  }
  return m;
}

// The full designation of a table, its directory made a full path.
std::string mero_full(const MeroName& m) {
  char full[vm::kPathWidth + 48];
  int st = 0;
  const std::string dir = vm::base::aname(m.dir, 0);
  vm::MERFUL(dir, m.user, m.table, full, st);
  return st == 0 ? vm::CFStr(full).str() : std::string();
}

bool file_exists(std::string_view path) {
  int st = 0;
  vm::AEXIST(path, st);
  return st == 0;
}

bool dir_exists(std::string_view path) {
  int st = 0;
  vm::DEXIST(path, st);
  return st == 0;
}

constexpr std::initializer_list<const char*> kCopyWords = {"-FILE", "-DIRECTORY", "-WORKSPACE", "-DRIVES", "-MERO"};

int copy_option(const int& count, vm::CFStr opt) { return count >= 3 ? match_word(opt, kCopyWords, 10) : 1; }

// The first line of FILE, or false when it cannot be read or is empty.
bool first_line(const std::string& file, std::string& line) {
  std::ifstream in(file, std::ios::binary);
  if (!in || !std::getline(in, line)) return false;
  if (!line.empty() && line.back() == '\r') line.pop_back();
  return true;
}

}  // namespace

void FUNENT(vm::CFStr name, const int& count, vm::CFStr opt1, vm::CFStr opt2, vm::FStr result, int& length,
            int& status) {
  length = 0;
  static constexpr std::initializer_list<const char*> kWords = {"-EXT", "-NOEXT", "-EXTONLY", "-FILE", "-MERO"};
  int first = 1, second = 4;
  if (count >= 2) {
    first = match_word(opt1, kWords, 8);
    if (first < 1) {
      status = 2;
      return;
    }
  }
  if (count >= 3) {
    second = match_word(opt2, kWords, 8);
    if (second < 1) {
      status = 3;
      return;
    }
  } else if (first >= 4) {
    second = first;
    first = 1;
  }
  if (!(first <= 3 && second >= 4)) std::swap(first, second);
  if (!(first <= 3 && second >= 4)) {
    status = 3;
    return;
  }
  std::string path(name.trimmed());
  if (second == 5) path = mero_name(name).table;
  std::string value;
  if (first == 1) value = field_text(vm::EFILE, path);
  else if (first == 2) value = field_text(vm::ENAME, path);
  else value = field_text(vm::EEXTSN, path);  // the extension with its point
  status = put_or_blank(value, result, length);
}

void FUNPTH(vm::CFStr name, const int& count, vm::CFStr opt, vm::FStr result, int& length, int& status) {
  length = 0;
  const int k = count >= 2 ? match_word(opt, {"-FILE", "-MERO"}, 5) : 1;
  if (k < 1) {
    status = 2;
    return;
  }
  std::string full;
  if (k == 1) {
    full = vm::base::aname(name.trimmed(), -17);
  } else {
    const MeroName m = mero_name(name);
    if (m.ok) full = mero_full(m);
  }
  if (full.empty()) {
    status = -1;
    return;
  }
  status = put(vm::base::lower(full), result, length);
}

void FUNJOIN(vm::CFStr first, vm::CFStr second, const int& count, vm::CFStr opt, vm::FStr result, int& length,
             int& status) {
  length = 0;
  const int k = count >= 3 ? match_word(opt, {"-FILE", "-EXT", "-SUB"}, 5) : 1;
  if (k < 1) {
    status = 3;
    return;
  }
  char out[vm::kPathWidth];
  int st = 0;
  if (k == 1) vm::EJOIN(first, second, out, st);
  else if (k == 2) vm::EEXTND(first, second, out, st);
  else vm::ESUB(first, second, out, st);
  if (st != 0) vm::FStr(out).blank();
  cut(vm::CFStr(out).trimmed(), result, length);
  status = 0;
}

void FUNDIR(vm::CFStr name, vm::FStr result, int& length, int& status) {
  length = 0;
  std::string dir = field_text(vm::EDIR, name);
  if (dir.empty()) {
    char cwd[vm::kPathWidth];
    vm::DGET(cwd);
    dir = vm::CFStr(cwd).str();
  }
  status = put(dir, result, length);
}

void FUNCOP(vm::CFStr from, vm::CFStr to, const int& count, vm::CFStr opt, vm::FStr result, int& length, int& status) {
  length = 0;
  const int k = copy_option(count, opt);
  if (k < 1) {
    status = 3;
    return;
  }
  const std::string_view target = to.trimmed();
  const char* answer = "0";
  int st = 0, flag = 0;
  switch (k) {
    case 1:
      if (file_exists(target)) answer = "102";
      else if (vm::VCOPY(from, to, st), st != 0) answer = "101";
      break;
    case 2:
      if (dir_exists(target)) answer = "102";
      else if (vm::DDCOPY(from, to, st), st != 0) answer = "101";
      break;
    case 3:
      if (vm::WRKEXI(to, flag) != 0) answer = "102";
      else if (vok::WRKCPY(from, to, st), st != 0) answer = "101";
      break;
    case 4: break;
    default: {
      const MeroName a = mero_name(from), b = mero_name(to);
      if (!a.ok || !b.ok) {
        answer = "101";
        break;
      }
      vm::CPYMER(a.table, a.dir, b.table, b.dir, b.user, st);
      answer = st == -2 ? "102" : st != 0 ? "101" : "0";
    }
  }
  status = put(answer, result, length);
}

void FUNREN(vm::CFStr from, vm::CFStr to, const int& count, vm::CFStr opt, vm::FStr result, int& length, int& status) {
  length = 0;
  const int k = copy_option(count, opt);
  if (k < 1) {
    status = 3;
    return;
  }
  int st = 0;
  switch (k) {
    case 1:
      // A file is renamed only onto a name that is free.
      st = file_exists(from.trimmed()) && !dir_exists(from.trimmed()) ? 0 : -1;
      if (st == 0) vm::DRENAM(from, to, st);
      break;
    case 2:
      st = dir_exists(from.trimmed()) ? 0 : -1;
      if (st == 0) vm::DRENAM(from, to, st);
      break;
    case 3: vok::WRKREN(from, to, st); break;
    case 4: break;
    default: {
      const MeroName a = mero_name(from), b = mero_name(to);
      if (!a.ok || !b.ok) {
        st = -1;
        break;
      }
      vm::MERRNF(a.table, b.table, b.dir, b.user, st);
    }
  }
  status = put(st == 0 ? "0" : "101", result, length);
}

void FUNSCR(std::span<const std::string> args, vm::FStr result, int& length, int& status) {
  length = 0;
  static constexpr std::initializer_list<const char*> kWords = {"-FILE",   "-DIRECTORY", "-MERO",
                                                                "-SUFFIX", "-PREFIX",    "-FULL"};
  int kind = 1;
  bool full = false;
  std::string prefix = "xx", suffix;
  for (std::size_t i = 0; i < args.size(); ++i) {
    const int k = match_word(vm::base::upper(args[i]), kWords, 10);
    if (k < 1) {
      status = static_cast<int>(i) + 1;
      return;
    }
    if (k == 6) {
      full = true;
    } else if (k == 4 || k == 5) {
      if (i + 1 >= args.size()) {
        status = -2;
        return;
      }
      const std::string& v = args[++i];
      if (k == 5) prefix = v.substr(0, 128);
      else suffix = v.substr(0, 16);
    } else {
      kind = k;
    }
  }
  MeroName mero;
  if (kind == 3) {
    mero = mero_name(prefix);
    prefix = mero.table;
  }
  for (int n = 0; n <= 99999; ++n) {
    char number[8];
    std::snprintf(number, sizeof number, "%05d", n);
    const std::string candidate = prefix + number + suffix;
    std::string value;
    if (kind == 3) {
      if (!mero.ok) break;
      if (vm::MEREXF(candidate, mero.dir, mero.user) > 0) continue;
      MeroName m = mero;
      m.table = vm::base::upper(candidate);
      value = full ? vm::base::lower(mero_full(m)) : m.table;
    } else {
      const std::string path = vm::base::aname(candidate, kind == 1 ? -17 : 0);
      if (path.empty() || path.size() > static_cast<std::size_t>(vm::kPathWidth)) break;
      if (file_exists(path) || dir_exists(path)) continue;
      value = vm::base::lower(full ? path : field_text(vm::EFILE, path));
    }
    cut(value, result, length);
    status = 0;
    return;
  }
  // Every five-digit number is taken (or the names cannot be made).
  vm::MESCHR(prefix);
  vm::MESCHR(suffix);
  ZEPMSG(kError, "No free scratch name of the form %1%nnnnn%2%");
  status = 98;
}

void FUNTSK(vm::CFStr program, vm::CFStr text, vm::FStr result, int& length, int& status) {
  length = 0;
  std::string prog = vm::base::aname(program.trimmed(), -17);
  if (prog.empty() || !file_exists(prog)) prog = prog.empty() ? prog : prog + ".exe";
  if (prog.empty() || !file_exists(prog)) {
    status = 2;
    return;
  }
  std::string_view args = text.trimmed();
  while (!args.empty() && args.front() == ' ') args.remove_prefix(1);
  const std::size_t blank = args.find(' ');
  const bool file_form = blank != std::string_view::npos && vm::base::lower(args.substr(0, blank)) == "file";
  std::string_view input = file_form ? args.substr(blank + 1) : args;
  while (file_form && !input.empty() && input.front() == ' ') input.remove_prefix(1);
  // The scratch files are made exclusively, under names no one can guess,
  // in this user's private run directory.
  const std::string in = vm::base::scratch_file();
  if (in.empty()) {
    status = 1;
    return;
  }
  {
    std::ofstream f(in, std::ios::binary | std::ios::trunc);
    f << input << '\n';
  }
  std::string out = in;
  bool ran = true;
  if (file_form) {
    // The program is started from its path with the scratch file's name as
    // its argument: no command interpreter ever sees either name.
    const int rc = vm::base::run_program({prog, in}, 1, "", "");
    ran = rc != -1 && rc != -2;
  } else {
    out = vm::base::scratch_file();
    int st = 0;
    if (out.empty()) ran = false;
    else vm::TSKEXE(prog, in, out, st);
    if (st == -1 || st == -2) ran = false;
  }
  std::string line;
  const bool answered = ran && first_line(out, line);
  ::unlink(in.c_str());
  if (!file_form && !out.empty()) ::unlink(out.c_str());
  if (!answered) {
    status = 1;
    return;
  }
  while (!line.empty() && line.back() == ' ') line.pop_back();
  if (static_cast<int>(line.size()) > result.n) line.resize(static_cast<std::size_t>(result.n));
  result.assign(line);
  length = static_cast<int>(line.size());
  status = 0;
}

}  // namespace zep
