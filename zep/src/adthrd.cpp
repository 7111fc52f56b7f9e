// &THREAD &CREATE | &DELETE | &FOCUS | &SYNCHRONIZE: creates, deletes,
// focuses and synchronises the threads of the macro language.
#include "handler_words.hpp"
#include "vmbase/text.hpp"
#include "functions.hpp"
#include "threads.hpp"

namespace zep {
namespace {

constexpr int kUsage = 1;  // a subcommand that ends in the usage

// The thread name of the next word: quoted strings put back, unquoted, at
// most 32 characters, lower case. False after "Invalid thread name".
bool thread_name(std::string& name, bool& given) {
  const words::Word w = words::next();
  given = !w.none();
  if (!given) {
    ZEPMSG(kError, "Invalid thread name");
    return false;
  }
  std::string t = words::shown(w.text);
  if (t.size() >= 2 && t.front() == '\'' && t.back() == '\'') t = zep_unquote(t);
  if (t.empty() || t.size() > 32) {
    ZEPMSG(kError, "Invalid thread name");
    return false;
  }
  name = vm::base::lower(t);
  return true;
}

int self_all_others(const std::string& name) { return words::keyword(name, {"&SELF", "&ALL", "&OTHERS"}, 12); }

int create(int& status) {
  const int mark = zepcmn.m.w.scnpos;
  const words::Word first = words::next();
  if (first.none()) return kUsage;
  static constexpr std::initializer_list<const char*> kKinds = {"&RUN", "&MENU", "&TTY", "&MODAL"};
  auto kind_of = [&](const std::string& w) {
    const int k = words::keyword(w, kKinds, 6);
    return k < 0 ? 2 : k;
  };
  std::string name;
  int kind = first.text[0] == '&' ? kind_of(first.text) : 0;
  if (kind == 0) {
    // A name: it goes out of the line before the rest is handed on.
    zepcmn.m.w.scnpos = static_cast<word>(mark);
    bool given = false;
    if (!thread_name(name, given)) return kUsage;
    std::string line = text::current_line();
    for (int p = mark - 1; p < zepcmn.m.w.scnpos - 1 && p < static_cast<int>(line.size()); ++p)
      line[static_cast<std::size_t>(p)] = ' ';
    text::set_current_line(line);
    const words::Word k = words::next();
    if (k.none()) return kUsage;
    kind = kind_of(k.text);
    if (kind == 0) return kUsage;
  }
  bool modal = false;
  if (kind == 4) {
    modal = true;
    const words::Word k = words::next();
    if (k.none()) return kUsage;
    kind = kind_of(k.text);
    if (kind < 1 || kind > 3) return kUsage;
  }
  const int old = thread.current;
  if (modal) THRPSH();
  THRCRE(name, status);
  if (debug.thr) {
    vm::MESINT(old);
    vm::MESINT(thread.current);
    vm::MESINT(thread.current);
    ZEPMSG(kTrace, "adthrd - old %1%, new %2%, current %3%");
  }
  if (status != 0) {
    if (modal) THRPOP();
    if (status == -1) {
      vm::MESCHR(name);
      ZEPMSG(kError, "Thread %1% already exists");
    } else if (status == -2) {
      vm::MESINT(THRMAX());
      ZEPMSG(kError, "Limit of %1% threads reached");
    } else {
      ZEPMSG(kError, "Error creating thread");
    }
    return 0;
  }
  const int created = thread.current;
  int st = 0;
  if (kind == 1) ADRUN(st);
  else if (kind == 2) ADMENU(st);
  else ADTTY(st);
  if (st != 0) {
    if (modal) THRPOP();
    ZEPMSG(kError, "Unable to create new thread");
    if (kind == 2) {
      int dst = 0;
      THRDEL(vm::CFStr(thread.name[created - 1], 32), dst);
    } else {
      THRABO();
    }
    status = -1;
    return 0;
  }
  if (modal) THRMDL(1, created);
  status = 0;
  return 0;
}

int remove(int& status) {
  std::string name;
  bool given = false;
  const words::Word w = words::next();
  if (w.none() || !words::next().none()) return kUsage;
  name = words::shown(w.text);
  const int code = name[0] == '&' ? self_all_others(name) : 0;
  if (code > 0) {
    THRREM(code);
  } else {
    (void)given;
    const std::string n = vm::base::lower(zep_unquote(name));
    int st = 0;
    THRDEL(n, st);
    if (st != 0) {
      vm::MESCHR(n);
      ZEPMSG(kWarning, "Unable to delete thread %1%");
    }
  }
  if (thread.current == 0 || !thread.used[thread.current - 1]) THRFND();
  status = 0;
  return 0;
}

int focus(int& status) {
  const words::Word k = words::next();
  const int on = k.none() ? 0 : words::keyword(k.text, {"&ON", "&OFF"}, 4);
  if (on < 1) return kUsage;
  const words::Word w = words::next();
  if (w.none()) return kUsage;
  const std::string name = words::shown(w.text);
  int code = name[0] == '&' ? self_all_others(name) : 0;
  if (code < 0) return kUsage;
  std::string n;
  if (code == 0) {
    n = vm::base::lower(zep_unquote(name));
    int slot = 0;
    THRLOK(n, slot);
    if (slot == 0) {
      vm::MESCHR(n);
      ZEPMSG(kError, "Thread %1% does not exist");
      status = -1;
      return 0;
    }
  }
  int value = on == 1 ? 1 : 0;
  if (code == 1 && value == 1) {
    code = 3;
    value = 0;
  }
  THRFOK(code, n, value);
  status = 0;
  return 0;
}

int synchronize(int& status) {
  const words::Word w = words::next();
  if (w.none() || !words::next().none()) return kUsage;
  const std::string name = words::shown(w.text);
  const int k = name[0] == '&' ? self_all_others(name) : 0;
  THRSYN(vm::base::lower(zep_unquote(name)), k < 0 ? 0 : k);
  if (thread.current == 0 || !thread.used[thread.current - 1]) THRFND();
  status = 0;
  return 0;
}

}  // namespace

void ADTHRD(int& status) {
  status = 0;
  const words::Word k = words::next();
  const int sub = k.none() ? 0 : words::keyword(k.text, {"&CREATE", "&DELETE", "&FOCUS", "&SYNCHRONIZE"}, 12);
  int r = kUsage;
  if (sub == 1) r = create(status);
  else if (sub == 2) r = remove(status);
  else if (sub == 3) r = focus(status);
  else if (sub == 4) r = synchronize(status);
  if (r == kUsage) {
    words::release_line();
    status = words::usage(61);
  }
}

}  // namespace zep
