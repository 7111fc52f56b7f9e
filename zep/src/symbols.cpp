#include "zep/symbols.hpp"

#include <algorithm>
#include <array>
#include <cstdio>
#include <cstring>
#include <list>
#include <memory>
#include <new>
#include <vector>

#include "vmbase/cforms.hpp"
#include "vmbase/msg.hpp"
#include "vmbase/zepaids.hpp"
#include "zep/records.hpp"
#include "zep/services.hpp"
#include "zep/strpool.hpp"
#include "zep/zepmsg.hpp"

namespace zep {
namespace {

struct Entry {
  std::string name;
  int handle = 0;
};

int chain_of(std::string_view name) {
  unsigned sum = 0;
  for (unsigned char c : name) sum += c;
  return static_cast<int>(sum % kChains);
}

// A symbol table of 151 chains; a new entry goes to the front of its chain.
class HashTable {
 public:
  Entry* find(std::string_view name) {
    for (Entry& e : chains_[static_cast<std::size_t>(chain_of(name))])
      if (e.name == name) return &e;
    return nullptr;
  }
  // -1 when the name exists; else the chain number of the new entry.
  int add(std::string_view name) {
    if (find(name)) return -1;
    const int c = chain_of(name);
    try {
      chains_[static_cast<std::size_t>(c)].push_front(Entry{std::string(name), 0});
    } catch (const std::bad_alloc&) {
      vm::fatalC("No memory for adding to hash table");
    }
    return c;
  }
  void remove(std::string_view name) {
    auto& chain = chains_[static_cast<std::size_t>(chain_of(name))];
    if (chain.empty()) {
      vm::INFORM("Nothing found to delete at this entry");
      return;
    }
    for (auto it = chain.begin(); it != chain.end(); ++it) {
      if (it->name == name) {
        chain.erase(it);
        return;
      }
    }
    vm::INFORM("No match found to delete a symbol");
  }
  void clear() {
    for (auto& chain : chains_) {
      for (Entry& e : chain) strrel(e.handle);
      chain.clear();
    }
  }
  int count() const {
    int n = 0;
    for (const auto& chain : chains_) n += static_cast<int>(chain.size());
    return n;
  }
  // Chain order: chain 0 to 150, each front to back.
  std::vector<const Entry*> all() const {
    std::vector<const Entry*> r;
    try {
      for (const auto& chain : chains_)
        for (const Entry& e : chain) r.push_back(&e);
    } catch (const std::bad_alloc&) {
      vm::fatalC("No memory available for wildcard table creation");
    }
    return r;
  }
  // The wildcard match list: each match goes to the front of the result, so
  // it comes out in the reverse of chain order.
  std::vector<const Entry*> match(std::string_view pattern) const {
    std::vector<const Entry*> r = all();
    const std::string pat(pattern);
    std::vector<const Entry*> out;
    try {
      for (auto it = r.rbegin(); it != r.rend(); ++it)
        if (vm::chrmwdC((*it)->name.c_str(), pat.c_str()) == 0) out.push_back(*it);
    } catch (const std::bad_alloc&) {
      vm::fatalC("No memory available for wildcard table creation");
    }
    return out;
  }
  bool print() const {
    bool any = false;
    for (int c = 0; c < kChains; ++c) {
      const auto& chain = chains_[static_cast<std::size_t>(c)];
      for (auto it = chain.begin(); it != chain.end(); ++it) {
        any = true;
        auto next = std::next(it);
        std::printf("i,s,next are: %d %s  %d\n", c, it->name.c_str(), next == chain.end() ? 0 : 1);
      }
    }
    return any;
  }
  // Drops every entry without touching the string pool (the pool is gone
  // or new).
  void forget() {
    for (auto& chain : chains_) chain.clear();
  }

 private:
  std::array<std::list<Entry>, kChains> chains_;
};

struct Context {
  std::unique_ptr<HashTable> table;
  int uses = 0;
  int id = 0;
};

struct Symbols {
  HashTable global;
  std::list<Context> contexts;  // newest first
  int current = 0;              // id of the current context, 0 none
  int next_id = 1;
  ProgvarHooks hooks;
};

Symbols& sym() {
  static Symbols s;
  return s;
}

Context* current_context() {
  for (Context& c : sym().contexts)
    if (c.id == sym().current) return &c;
  return nullptr;
}

std::string trim(vm::CFStr t) { return std::string(t.trimmed()); }

// A name trimmed and folded to upper case by the base library.
std::string folded(vm::CFStr t) {
  std::string s = trim(t);
  vm::chrfcsC(s.data());
  return s;
}

bool is_program(std::string_view n) { return !n.empty() && n[0] == ':'; }
bool is_global(std::string_view n) { return !n.empty() && n[0] == '.'; }

HashTable* table_for(std::string_view name) {
  if (is_global(name)) return &sym().global;
  if (!current_context()) SYMLOC(0);
  return current_context()->table.get();
}

std::string value_of(int handle) {
  const int n = strqln(handle);
  std::string v(static_cast<std::size_t>(n), ' ');
  int got = 0;
  if (n > 0) strget(handle, vm::FStr(v.data(), n), got);
  v.resize(static_cast<std::size_t>(got));
  return v;
}

std::string program_name() { return vm::meswho(); }

bool name_too_long(const std::string& name) {
  if (static_cast<int>(name.size()) <= kNameMax) return false;
  vm::MESCHR(name.substr(0, 32));
  vm::MESINT(kNameMax);
  ZEPMSG(kError, "Variable name %1%... is longer than %2% characters");
  return true;
}

// One listing line of a variable: the name in 32 characters and its value,
// or the value on a line of its own when it has 44 characters or more.
void list_entry(const std::string& name, const std::string& value) {
  if (value.size() >= 44) {
    vm::MESCHR(name);
    vm::INFORM("  %1%");
    vm::MESCHR(value, value.empty() ? -1 : static_cast<int>(value.size()));
    vm::INFORM("    %1%");
    return;
  }
  vm::MESCHR(vm::padded(name, std::max<std::size_t>(32, name.size())),
             static_cast<int>(std::max<std::size_t>(32, name.size())));
  vm::MESCHR(value, value.empty() ? -1 : static_cast<int>(value.size()));
  vm::INFORM("  %1%  %2%");
}

void list_table(const HashTable& t, const char* head, const char* none) {
  vm::INFORM(std::string_view(head));
  const auto entries = t.all();
  if (entries.empty()) {
    vm::INFORM(std::string_view(none));
    return;
  }
  for (const Entry* e : entries) list_entry(e->name, value_of(e->handle));
}

void show_line(const char* scope, const std::string& name, const std::string& value) {
  vm::MESCHR(vm::padded(scope, 8), 8);
  vm::MESCHR(vm::padded(name, std::max<std::size_t>(32, name.size())),
             static_cast<int>(std::max<std::size_t>(32, name.size())));
  vm::MESCHR(value, value.empty() ? -1 : static_cast<int>(value.size()));
  vm::INFORM("%1%  %2%  %3%");
}

void show_match(const char* tmpl, const std::string& name, const std::string& value) {
  vm::MESCHR(vm::padded(name, std::max<std::size_t>(32, name.size())),
             static_cast<int>(std::max<std::size_t>(32, name.size())));
  vm::MESCHR(value, value.empty() ? -1 : static_cast<int>(value.size()));
  vm::INFORM(std::string_view(tmpl));
}

}  // namespace

void set_progvar_hooks(const ProgvarHooks& hooks) { sym().hooks = hooks; }
const ProgvarHooks& progvar_hooks() { return sym().hooks; }

void SYMINI() {
  Symbols& s = sym();
  s.next_id = 1;
  s.global.forget();
  s.contexts.clear();
  s.current = 0;
}

int SYMSET(vm::CFStr name_in, vm::CFStr value, const int& length_in) {
  const std::string name = folded(name_in);
  if (name_too_long(name)) return -1;
  const int length = std::clamp(length_in, 0, value.n);
  std::string_view val(value.p, static_cast<std::size_t>(length));
  while (!val.empty() && val.back() == ' ') val.remove_suffix(1);
  if (static_cast<int>(val.size()) > kValueMax) {
    vm::MESCHR(name);
    vm::MESINT(kValueMax);
    ZEPMSG(kError, "Value of variable %1% is longer than %2% characters");
    return -1;
  }
  if (debug.gen) {
    vm::MESCHR(name);
    vm::MESCHR(val, val.empty() ? -1 : static_cast<int>(val.size()));
    ZEPMSG(kTrace, "Setting variable %1% to %2%");
  }
  if (is_program(name)) {
    const ProgvarHooks& h = sym().hooks;
    if (name == ":PROGRAM") {
      vm::MESCHR(name);
      ZEPMSG(kWarning, "Program variable %1% is read-only");
      return -1;
    }
    if (!h.find || !h.find(name)) {
      vm::MESCHR(name);
      ZEPMSG(kWarning, "Program variable %1% does not exist");
      return -1;
    }
    if (h.set) h.set(name, val);
    return 0;
  }
  HashTable* t = table_for(name);
  Entry* e = t->find(name);
  if (!e) {
    t->add(name);
    e = t->find(name);
    strnew(e->handle);
  }
  strput(e->handle, val, static_cast<int>(val.size()));
  return 0;
}

void SYMGET(vm::CFStr name_in, int& handle) {
  handle = 0;
  const std::string name = trim(name_in);
  if (is_program(name) || static_cast<int>(name.size()) > kNameMax) return;
  if (!is_global(name) && !current_context()) return;
  if (const Entry* e = table_for(name)->find(name)) handle = e->handle;
}

void SYMVAL(vm::CFStr name_in, vm::FStr value, int& length, int& found) {
  value.blank();
  length = 0;
  found = 0;
  const std::string name = folded(name_in);
  if (static_cast<int>(name.size()) > kNameMax) return;
  std::string v;
  if (name == ":PROGRAM") {
    v = program_name();
    found = 1;
  } else if (is_program(name)) {
    const ProgvarHooks& h = sym().hooks;
    if (h.value && h.value(name, v)) found = 1;
  } else if (is_global(name) || current_context()) {
    if (const Entry* e = table_for(name)->find(name)) {
      v = value_of(e->handle);
      found = 1;
    }
  }
  if (!found) {
    int vlen = 0, flag = 0;
    ZEPGCM(name, value, value.n, vlen, flag);
    found = flag & 1;
    length = found ? std::clamp(vlen, 0, value.n) : 0;
    if (!found) value.blank();
    return;
  }
  value.assign(v);
  length = std::min(static_cast<int>(v.size()), value.n);
}

void SYMDEL(vm::CFStr name_in, int& status) {
  status = 0;
  const std::string name = folded(name_in);
  if (is_program(name)) {
    ZEPMSG(kWarning, "Cannot delete program symbols");
    status = -1;
    return;
  }
  if (name_too_long(name)) {
    status = -1;
    return;
  }
  if (!is_global(name) && !current_context()) return;
  HashTable* t = table_for(name);
  if (vm::chrvwdC(name.c_str())) {
    std::vector<std::string> names;
    for (const Entry* e : t->match(name)) names.push_back(e->name);
    for (const std::string& n : names) {
      strrel(t->find(n)->handle);
      t->remove(n);
    }
    return;
  }
  if (Entry* e = t->find(name)) {
    strrel(e->handle);
    t->remove(name);
  }
}

void SYMLST(const int& type) {
  switch (type) {
    case 1:
      if (const Context* c = current_context()) list_table(*c->table, "Local:", "   No local variables defined");
      else list_table(HashTable(), "Local:", "   No local variables defined");
      return;
    case 2: list_table(sym().global, "Global:", "   No global variables defined"); return;
    case 3:
      vm::INFORM("Program:");
      list_entry(":PROGRAM", program_name());
      if (sym().hooks.list) sym().hooks.list("*");
      return;
    default: ZEPMSG(kFatal, "invalid symbol type (SYMLST)");
  }
}

void SYMSHW(vm::CFStr pattern_in) {
  const std::string pattern = folded(pattern_in);
  if (pattern == "*") {
    SYMLST(1);
    SYMLST(2);
    SYMLST(3);
    return;
  }
  if (pattern == ".*") {
    SYMLST(2);
    return;
  }
  if (pattern == ":*") {
    SYMLST(3);
    return;
  }
  if (static_cast<int>(pattern.size()) > kNameMax) {
    name_too_long(pattern);
    return;
  }
  const bool wild = vm::chrvwdC(pattern.c_str()) != 0;
  if (!wild) {
    char buf[kValueMax];
    int len = 0, found = 0;
    SYMVAL(pattern, buf, len, found);
    const char* scope = is_program(pattern) ? "Program:" : is_global(pattern) ? "Global:" : "Local:";
    show_line(scope, pattern, found ? std::string(buf, static_cast<std::size_t>(len)) : "undefined variable");
    return;
  }
  if (is_program(pattern)) {
    if (vm::chrmwdC(":PROGRAM", pattern.c_str()) == 0) show_match("Program:  %1%  %2%", ":PROGRAM", program_name());
    if (sym().hooks.list) sym().hooks.list(pattern);
    return;
  }
  const bool global = is_global(pattern);
  const char* tmpl = global ? "Global:   %1%  %2%" : "Local:    %1%  %2%";
  std::vector<const Entry*> matches;
  HashTable empty;
  const HashTable* t = global ? &sym().global : (current_context() ? current_context()->table.get() : &empty);
  matches = t->match(pattern);
  if (matches.empty()) {
    show_match(tmpl, pattern, "undefined variable");
    return;
  }
  for (const Entry* e : matches) show_match(tmpl, e->name, value_of(e->handle));
}

namespace {
constexpr std::size_t kLineSlack = 16384;
}  // namespace

void SYMSAV(const int& scope, vm::CFStr pattern_in, vm::CFStr tmpl_in, vm::CFStr file_in) {
  const std::string pattern = folded(pattern_in);
  const std::string tmpl = trim(tmpl_in);
  const std::string file = trim(file_in);
  HashTable empty;
  const HashTable* local = current_context() ? current_context()->table.get() : &empty;
  std::vector<const Entry*> entries;
  if (pattern.empty()) {
    if (scope == 1) {
      entries = local->all();
    } else {
      entries = sym().global.all();
      if (scope >= 3)
        for (const Entry* e : local->all()) entries.push_back(e);
    }
  } else {
    entries = (is_global(pattern) ? &sym().global : local)->match(pattern);
  }
  std::unique_ptr<std::FILE, int (*)(std::FILE*)> out(nullptr, &std::fclose);
  if (!file.empty()) {
    out.reset(std::fopen(file.c_str(), "a+"));
    if (!out) {
      vm::MESCHR(file);
      ZEPMSG(kWarning, "Cannot open file %1%");
      return;
    }
  }
  for (const Entry* e : entries) {
    std::string v = value_of(e->handle);
    if (v.empty()) v.assign(1, ' ');
    vm::MESCHR(e->name);
    vm::MESCHR(v, static_cast<int>(v.size()));
    // Room for the template, the two values and widths far beyond any
    // template of 130 characters.
    std::vector<char> buf(tmpl.size() + e->name.size() + v.size() + kLineSlack);
    const int n = vm::messubC(tmpl.c_str(), buf.data(), static_cast<int>(buf.size()));
    const std::string line(buf.data(), std::min(static_cast<std::size_t>(n), buf.size() - 1));
    if (out) {
      std::fputs(line.c_str(), out.get());
      std::fputc('\n', out.get());
    } else {
      vm::MESCHR(line, static_cast<int>(line.size()));
      vm::INFORM("%1%");
    }
  }
}

void SYMDMP() {
  std::printf("\nDumping global symbols\n");
  if (!sym().global.print()) std::printf("   No global variables defined\n");
  std::printf("Dumping local symbols\n");
  for (const Context& c : sym().contexts) {
    std::printf("contents of a hash table\n");
    if (!c.table->print()) std::printf("   No local variables defined\n");
  }
  std::fflush(stdout);
}

void SYMLOC(const int& code) {
  Symbols& s = sym();
  if (code > 0) {
    for (const Context& c : s.contexts)
      if (c.id == code) s.current = code;
    return;
  }
  switch (code) {
    case 0: {
      Context c;
      try {
        c.table = std::make_unique<HashTable>();
      } catch (const std::bad_alloc&) {
        vm::fatalC("No memory for hash table creation");
      }
      c.uses = 1;
      c.id = s.next_id++;
      s.current = c.id;
      try {
        s.contexts.push_front(std::move(c));
      } catch (const std::bad_alloc&) {
        vm::fatalC("No memory left for malloc of hash table list");
      }
      return;
    }
    case -1:
      if (Context* c = current_context()) c->uses += 1;
      return;
    case -2: {
      Context* c = current_context();
      if (!c) return;
      c->uses -= 1;
      if (c->uses <= 0 && c == &s.contexts.front()) {
        c->table->clear();
        s.contexts.pop_front();
        s.current = s.contexts.empty() ? 0 : s.contexts.front().id;
      }
      return;
    }
    case -4: s.global.clear(); return;
    default: return;
  }
}

void SYMCTX(int& id) { id = sym().current; }

void SYMNLC(int& count) {
  const Context* c = current_context();
  count = c ? c->table->count() : 0;
}

void SYMNGL(int& count) { count = sym().global.count(); }

void SYMFRE() {
  Symbols& s = sym();
  s.global.clear();
  for (Context& c : s.contexts) c.table->clear();
  s.contexts.clear();
  s.current = 0;
}

void RSVTOK(vm::FStr token, int& length, int& handle) {
  strnew(handle);
  // A token names a handle in five digits; a handle past that would be lost
  // in the line, so the quoted string is refused instead.
  if (handle > 99999) {
    strrel(handle);
    handle = 0;
    length = 0;
    token.blank();
    ZEPMSG(kError, "Too many reserved strings: no token for the quoted string");
    return;
  }
  strmrk(handle);
  char buf[16];
  std::snprintf(buf, sizeof buf, "$$$%05d", handle);
  token.assign(buf);
  length = 8;
}

void RSVHDL(vm::CFStr token, const int& length, int& handle) {
  handle = 0;
  if (length != 8 || token.n < 8) return;
  if (std::memcmp(token.p, "$$$", 3) != 0) return;
  int h = 0;
  for (int i = 3; i < 8; ++i) {
    const char c = token.p[i];
    if (c < '0' || c > '9') return;
    h = h * 10 + (c - '0');
  }
  handle = h;
}

int symsetC(const char* name, const char* value, int length) {
  return SYMSET(std::string_view(name ? name : ""), vm::CFStr(value ? value : "", value ? length : 0), length);
}
void symdelC(const char* name, int& status) { SYMDEL(std::string_view(name ? name : ""), status); }
void symgetC(const char* name, int& handle) { SYMGET(std::string_view(name ? name : ""), handle); }
void symvalC(const char* name, char* value, int& length, int& found) {
  char buf[kValueMax];
  SYMVAL(std::string_view(name ? name : ""), buf, length, found);
  if (!value) return;
  std::memcpy(value, buf, static_cast<std::size_t>(length));
  value[length] = '\0';
}
void symsavC(int scope, const char* pattern, const char* tmpl, const char* file) {
  SYMSAV(scope, std::string_view(pattern ? pattern : ""), std::string_view(tmpl ? tmpl : ""),
         std::string_view(file ? file : ""));
}
void symshwC(const char* pattern) { SYMSHW(std::string_view(pattern ? pattern : "")); }
void rsvtokC(char* token, int& length, int& handle) {
  char buf[8];
  RSVTOK(buf, length, handle);
  if (!token) return;
  std::memcpy(token, buf, static_cast<std::size_t>(length));
  token[length] = '\0';
}
void rsvhdlC(const char* token, int length, int& handle) {
  const int n = token ? static_cast<int>(std::strlen(token)) : 0;
  RSVHDL(vm::CFStr(token ? token : "", n), length, handle);
}

}  // namespace zep

#include "sfile_words.hpp"

namespace zep {
namespace {

void send_table(const HashTable& t) {
  const std::vector<const Entry*> all = t.all();
  words::put(static_cast<int>(all.size()));
  for (const Entry* e : all) {
    words::put(e->handle);
    words::put_text(e->name);
  }
}

[[noreturn]] void symbols_short() { vm::FATAL("Cannot read from symbol environment file"); }

void receive_table(HashTable& t) {
  int count = 0;
  if (!words::get(count) || count < 0 || count > (1 << 24)) symbols_short();
  for (int i = 0; i < count; ++i) {
    int handle = 0;
    std::string name;
    if (!words::get(handle) || !words::get_text(name, 1 << 16)) symbols_short();
    t.add(name);
    if (Entry* e = t.find(name)) e->handle = handle;
  }
}

}  // namespace

void SYMSND(const int&) {
  Symbols& s = sym();
  words::put(s.next_id);
  words::put(s.current);
  send_table(s.global);
  words::put(static_cast<int>(s.contexts.size()));
  for (const Context& c : s.contexts) {
    words::put(c.uses);
    words::put(c.id);
    send_table(*c.table);
  }
}

void SYMRCV() {
  Symbols& s = sym();
  // The strings of the tables come with the pool that follows.
  s.global.forget();
  s.contexts.clear();
  int received_current = 0;
  if (!words::get(s.next_id) || !words::get(received_current)) symbols_short();
  s.current = 0;
  receive_table(s.global);
  int n = 0;
  if (!words::get(n) || n < 0 || n > (1 << 20)) symbols_short();
  for (int i = 0; i < n; ++i) {
    Context c;
    if (!words::get(c.uses) || !words::get(c.id)) symbols_short();
    c.table = std::make_unique<HashTable>();
    receive_table(*c.table);
    s.contexts.push_back(std::move(c));
  }
  // The local table of the received context becomes current.
  if (received_current > 0) SYMLOC(received_current);
}

}  // namespace zep
