#include "zep/strpool.hpp"

#include <sys/stat.h>
#include <unistd.h>

#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <new>
#include <string>
#include <vector>

#include "vmbase/hashtab.hpp"
#include "vmbase/msg.hpp"
#include "vmbase/scratch.hpp"
#include "vmbase/zepaids.hpp"
#include "zep/records.hpp"
#include "zep/symbols.hpp"
#include "zep/zepmsg.hpp"

namespace zep {
namespace {

constexpr int kInUse = -2;
constexpr int kEnd = -1;

struct Entry {
  std::unique_ptr<char[]> text;
  int length = 0;
  int link = kEnd;
  bool reserved = false;  // holds a quoted string behind a reserved token
};

struct Pool {
  std::vector<Entry> entries;
  int free = kEnd;
  std::string dump_file;
  std::string last_dump;  // the name of the last dump file, for the tests
};

Pool& pool() {
  static Pool p;
  return p;
}

// Bytes one allocation of the pool may take; tests lower it to stand for
// exhausted memory.
std::size_t& byte_limit() {
  static std::size_t limit = static_cast<std::size_t>(-1);
  return limit;
}

Entry* in_use(int handle) {
  Pool& p = pool();
  if (handle < 1 || handle >= static_cast<int>(p.entries.size())) return nullptr;
  Entry& e = p.entries[static_cast<std::size_t>(handle)];
  return e.link == kInUse ? &e : nullptr;
}

// A buffer of length + 1 bytes; running out of memory ends the program with
// the caller's message.
std::unique_ptr<char[]> buffer(std::size_t length, const char* nomem) {
  if (length >= byte_limit()) vm::fatalC(nomem);
  try {
    return std::make_unique<char[]>(length + 1);
  } catch (const std::bad_alloc&) {
    vm::fatalC(nomem);
  }
}

void set_text(Entry& e, const char* text, int length, const char* nomem) {
  const std::size_t n = length > 0 ? static_cast<std::size_t>(length) : 0;
  auto b = buffer(n, nomem);
  if (n) std::memcpy(b.get(), text, n);
  b[n] = '\0';
  e.text = std::move(b);
  e.length = static_cast<int>(n);
}

void remove_dump() {
  Pool& p = pool();
  if (!p.dump_file.empty()) {
    ::unlink(p.dump_file.c_str());
    vm::base::keep_after_end(p.dump_file);
  }
  p.dump_file.clear();
}

// Grows the pool to 1.6 times its size through the string dump file: the
// pool is dumped, the file's first word is overwritten with the new size and
// the pool is loaded back, so that handles keep their numbers and texts and
// the free list runs upward from the lowest free entry. Which strings stand
// behind reserved tokens is not in the file and is carried across.
void grow() {
  Pool& p = pool();
  const long old_size = static_cast<long>(p.entries.size());
  const long new_size = static_cast<long>(static_cast<double>(old_size) * 1.6);
  if (new_size <= old_size || new_size > INT_MAX / 2 ||
      static_cast<std::size_t>(new_size) > byte_limit() / sizeof(Entry))
    vm::fatalC("Not enough memory for string pool");
  std::vector<int> reserved;
  for (std::size_t h = 1; h < p.entries.size(); ++h)
    if (p.entries[h].link == kInUse && p.entries[h].reserved) reserved.push_back(static_cast<int>(h));
  strdmp();
  {
    std::unique_ptr<std::FILE, int (*)(std::FILE*)> f(std::fopen(p.dump_file.c_str(), "r+b"), &std::fclose);
    const int size = static_cast<int>(new_size);
    if (!f || std::fwrite(&size, 4, 1, f.get()) != 1 || std::fflush(f.get()) != 0) {
      f.reset();
      remove_dump();
      vm::fatalC("Could not write string dump file");
    }
  }
  strlod();
  for (int h : reserved) p.entries[static_cast<std::size_t>(h)].reserved = true;
}

}  // namespace

void strini() {
  strfre();
  Pool& p = pool();
  try {
    p.entries.resize(kPoolInitial);
  } catch (const std::bad_alloc&) {
    vm::fatalC("Not enough memory for string pool");
  }
  for (int i = 0; i < kPoolInitial; ++i)
    p.entries[static_cast<std::size_t>(i)].link = i + 1 < kPoolInitial ? i + 1 : kEnd;
  p.entries[0].link = kEnd;
  p.free = 1;
}

void strnew(int& handle) {
  Pool& p = pool();
  if (p.entries.size() < 2) strini();
  if (p.free == kEnd) grow();
  handle = p.free;
  Entry& e = p.entries[static_cast<std::size_t>(handle)];
  p.free = e.link;
  e.link = kInUse;
  e.reserved = false;
  set_text(e, "", 0, "Not enough memory to create string");
}

void strput(const int& handle, vm::CFStr text, const int& length) {
  Entry* e = in_use(handle);
  if (!e) return;
  set_text(*e, text.p, std::min(length, text.n), "Not enough memory to create string");
}

int strmak(vm::CFStr text, const int& length) {
  int h = 0;
  strnew(h);
  strput(h, text, length);
  return h;
}

void strget(const int& handle, vm::FStr buffer, int& length) {
  buffer.blank();
  length = 0;
  const Entry* e = in_use(handle);
  if (!e || buffer.n <= 0) return;
  length = std::min(e->length, buffer.n);
  if (length > 0) std::memcpy(buffer.p, e->text.get(), static_cast<std::size_t>(length));
}

int strqln(const int& handle) {
  const Entry* e = in_use(handle);
  return e ? e->length : 0;
}

void strcph(const int& from, const int& to) {
  if (from == to) return;
  const Entry* f = in_use(from);
  Entry* t = in_use(to);
  if (!f || !t) return;
  set_text(*t, f->text.get(), f->length, "Not enough memory to create string");
}

void strapp(const int& from, const int& to) {
  const Entry* f = in_use(from);
  Entry* t = in_use(to);
  if (!f || !t) return;
  const std::size_t n = static_cast<std::size_t>(t->length) + static_cast<std::size_t>(f->length);
  if (n > static_cast<std::size_t>(INT_MAX)) vm::fatalC("No memory for string concatenation operation");
  auto b = buffer(n, "No memory for string concatenation operation");
  std::memcpy(b.get(), t->text.get(), static_cast<std::size_t>(t->length));
  std::memcpy(b.get() + t->length, f->text.get(), static_cast<std::size_t>(f->length));
  b[n] = '\0';
  t->text = std::move(b);
  t->length = static_cast<int>(n);
}

void strblk(const int& handle) {
  if (Entry* e = in_use(handle)) set_text(*e, " ", 1, "Not enough memory to create string");
}

bool strqbl(const int& handle) {
  if (handle == 0) return true;
  const Entry* e = in_use(handle);
  if (!e || e->length == 0) {
    vm::INFORM("Empty string passed to strqbl()");
    return false;
  }
  return e->text[0] == ' ';
}

void strrel(const int& handle) {
  Entry* e = in_use(handle);
  if (!e) {
    vm::INFORM("Attempt to release an unallocated string handle.");
    return;
  }
  e->text.reset();
  e->length = 0;
  e->reserved = false;
  e->link = pool().free;
  pool().free = handle;
}

void strfre() {
  Pool& p = pool();
  std::vector<Entry>().swap(p.entries);
  p.free = kEnd;
}

void strdmp() {
  Pool& p = pool();
  remove_dump();
  // The scratch name is used as the base library gives it, in its private run
  // directory (the file made exclusively, readable by this user only); it is
  // not lower-cased: on a file system that tells cases apart that would name
  // another file.
  char name[4096];
  int st = 0;
  vm::scrnamC(name, static_cast<int>(sizeof name), st);
  if (st != 0) vm::fatalC("Cannot open string dump file");
  p.dump_file = name;
  p.last_dump = name;
  // The texts (variable values among them) go with the run, however it ends.
  vm::base::remove_at_end(p.dump_file);
  std::unique_ptr<std::FILE, int (*)(std::FILE*)> f(std::fopen(p.dump_file.c_str(), "wb"), &std::fclose);
  if (!f) {
    remove_dump();
    vm::fatalC("Cannot open string dump file");
  }
  auto fail = [&]() {
    f.reset();
    remove_dump();
    vm::fatalC("Could not write string dump file");
  };
  auto put_word = [&](int v) {
    if (std::fwrite(&v, 4, 1, f.get()) != 1) fail();
  };
  put_word(static_cast<int>(p.entries.size()));
  for (std::size_t h = 1; h < p.entries.size(); ++h) {
    const Entry& e = p.entries[h];
    if (e.link != kInUse) continue;
    put_word(static_cast<int>(h));
    put_word(e.length);
    if (e.length > 0 &&
        std::fwrite(e.text.get(), 1, static_cast<std::size_t>(e.length), f.get()) != static_cast<std::size_t>(e.length))
      fail();
  }
  if (std::fflush(f.get()) != 0) fail();
}

void strlod() {
  Pool& p = pool();
  if (p.dump_file.empty()) vm::fatalC("Cannot open string dump file");
  std::unique_ptr<std::FILE, int (*)(std::FILE*)> f(std::fopen(p.dump_file.c_str(), "rb"), &std::fclose);
  if (!f) vm::fatalC("Cannot open string dump file");
  // A damaged file is removed before the program ends: the texts in it must
  // not stay behind.
  auto fail = [&](const char* text) {
    f.reset();
    remove_dump();
    vm::fatalC(text);
  };
  struct stat sb {};
  const long file_size = ::fstat(::fileno(f.get()), &sb) == 0 ? static_cast<long>(sb.st_size) : 0;
  strfre();
  int size = 0;
  if (std::fread(&size, 4, 1, f.get()) != 1 || size < 2 || size > INT_MAX / 2)
    fail("Cannot read from string dump file");
  try {
    p.entries.resize(static_cast<std::size_t>(size));
  } catch (const std::bad_alloc&) {
    fail("No memory to load string pool file");
  }
  for (auto& e : p.entries) e.link = 0;
  long left = file_size - 4;
  for (;;) {
    int rec[2];
    const std::size_t got = std::fread(rec, 4, 2, f.get());
    if (got == 0 && std::feof(f.get())) break;
    left -= 8;
    // Every number read is checked against the pool and the file before use.
    if (got != 2 || rec[0] < 1 || rec[0] >= size || rec[1] < 0 || rec[1] > left ||
        p.entries[static_cast<std::size_t>(rec[0])].link == kInUse)
      fail("Cannot read from string dump file");
    Entry& e = p.entries[static_cast<std::size_t>(rec[0])];
    std::unique_ptr<char[]> b;
    try {
      b = std::make_unique<char[]>(static_cast<std::size_t>(rec[1]) + 1);
    } catch (const std::bad_alloc&) {
      fail("No memory to load string pool file");
    }
    if (rec[1] > 0 &&
        std::fread(b.get(), 1, static_cast<std::size_t>(rec[1]), f.get()) != static_cast<std::size_t>(rec[1]))
      fail("Cannot read from string dump file");
    b[static_cast<std::size_t>(rec[1])] = '\0';
    left -= rec[1];
    e.text = std::move(b);
    e.length = rec[1];
    e.link = kInUse;
  }
  p.free = kEnd;
  for (int i = size - 1; i >= 1; --i) {
    Entry& e = p.entries[static_cast<std::size_t>(i)];
    if (e.link == kInUse) continue;
    e.link = p.free;
    p.free = i;
  }
  p.entries[0].link = kEnd;
  f.reset();
  remove_dump();
}

void strlst() {
  Pool& p = pool();
  if (p.entries.empty()) {
    vm::INFORM("The string pool is not initialized.");
    return;
  }
  bool any = false;
  for (std::size_t h = 1; h < p.entries.size(); ++h) {
    const Entry& e = p.entries[h];
    if (e.link != kInUse) continue;
    any = true;
    vm::MESINT(static_cast<int>(h));
    vm::MESCHR(std::string_view(e.text.get(), static_cast<std::size_t>(e.length)), e.length > 0 ? e.length : -1);
    ZEPMSG(kTrace, "Entry %1% has string %2%");
  }
  if (!any) ZEPMSG(kTrace, "There are no strings allocated");
}

void strputC(int handle, const char* text, int length) {
  strput(handle, vm::CFStr(text ? text : "", text ? length : 0), length);
}

void strgetC(int handle, char* buf, int& length, int buffer_length) {
  length = 0;
  if (!buf || buffer_length <= 0) return;
  const Entry* e = in_use(handle);
  const int n = e ? std::min(e->length, buffer_length - 1) : 0;
  if (n > 0) std::memcpy(buf, e->text.get(), static_cast<std::size_t>(n));
  buf[n] = '\0';
  length = n;
}

int strmakC(const char* text, int length) { return strmak(vm::CFStr(text ? text : "", text ? length : 0), length); }

int strpool_size() { return static_cast<int>(pool().entries.size()); }

int strpool_in_use() {
  int n = 0;
  for (const auto& e : pool().entries) n += e.link == kInUse;
  return n;
}

const char* strpool_dump_path() { return pool().dump_file.c_str(); }

namespace testing {
void strpool_byte_limit(std::size_t bytes) { byte_limit() = bytes; }
const std::string& strpool_last_dump() { return pool().last_dump; }
}  // namespace testing

void ZEPCRV(vm::FStr line, int& length, const int& tolerate, int& status) {
  status = 0;
  for (;;) {
    if (length <= 0) return;
    int first = 0, last = 0, st = 0;
    vm::LOCQOT(line, std::min(length, line.n), 1, first, last, st);
    if (st == 1) return;
    if (st != 0) {
      if (tolerate) return;
      ZEPMSG(kError, "Unclosed quoted string");
      status = -1;
      return;
    }
    char token[8];
    int toklen = 0, handle = 0;
    RSVTOK(token, toklen, handle);
    if (handle == 0) {
      status = -1;
      return;
    }
    strput(handle, vm::CFStr(line.p + first - 1, last - first + 1), last - first + 1);
    if (debug.str) {
      vm::MESCHR(vm::CFStr(token, 8), 8);
      vm::MESCHR(vm::CFStr(line.p + first - 1, last - first + 1), last - first + 1);
      ZEPMSG(kTrace, "Reserved symbol created: %1%, \"%2%\"");
    }
    vm::RPLSTR(line, length, first, last, vm::CFStr(token, 8), st);
    if (st != 0) {
      strrel(handle);
      ZEPMSG(kError, "Error storing quoted string");
      status = -1;
      return;
    }
  }
}

}  // namespace zep

#include "sfile_words.hpp"

namespace zep {

void strsnd() {
  Pool& p = pool();
  int used = 0;
  for (std::size_t i = 1; i < p.entries.size(); ++i)
    if (p.entries[i].link == kInUse) ++used;
  words::put(static_cast<int>(p.entries.size()));
  words::put(used);
  for (std::size_t i = 1; i < p.entries.size(); ++i) {
    const Entry& e = p.entries[i];
    if (e.link != kInUse) continue;
    words::put(static_cast<int>(i));
    words::put_text(std::string_view(e.text ? e.text.get() : "", static_cast<std::size_t>(e.length)));
  }
}

void strrcv() {
  strfre();
  Pool& p = pool();
  int slots = 0, used = 0;
  // A count beyond what the pool may grow to is a damaged file.
  if (!words::get(slots) || slots < 1 || slots > (1 << 24)) vm::FATAL("Cannot read from string environment file");
  if (!words::get(used) || used < 0 || used >= slots) vm::FATAL("Cannot read from string environment file");
  try {
    p.entries.resize(static_cast<std::size_t>(slots));
  } catch (const std::bad_alloc&) {
    vm::FATAL("No memory to load string environment from file");
  }
  for (int i = 0; i < used; ++i) {
    int slot = 0;
    std::string t;
    if (!words::get(slot) || slot < 1 || slot >= slots || p.entries[static_cast<std::size_t>(slot)].link == kInUse ||
        !words::get_text(t, 1 << 20))
      vm::FATAL("Cannot read from string environment file");
    Entry& e = p.entries[static_cast<std::size_t>(slot)];
    e.text = std::make_unique<char[]>(t.size() + 1);
    std::memcpy(e.text.get(), t.data(), t.size());
    e.text[t.size()] = '\0';
    e.length = static_cast<int>(t.size());
    e.link = kInUse;
    // Which strings stood behind tokens does not travel: the received lines
    // keep their tokens valid.
    e.reserved = true;
  }
  int head = kEnd;
  for (int i = slots - 1; i >= 1; --i) {
    Entry& e = p.entries[static_cast<std::size_t>(i)];
    if (e.link == kInUse) continue;
    e.link = head;
    head = i;
  }
  p.entries[0].link = kEnd;
  p.free = head;
}

}  // namespace zep

namespace zep {

void strmrk(const int& handle) {
  if (Entry* e = in_use(handle)) e->reserved = true;
}

bool strqrs(const int& handle) {
  const Entry* e = in_use(handle);
  return e && e->reserved;
}

}  // namespace zep
