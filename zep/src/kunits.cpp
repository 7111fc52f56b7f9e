#include "zep/kunits.hpp"

#include <algorithm>
#include <array>
#include <bit>
#include <cctype>
#include <cstring>
#include <limits>
#include <string>

#include "vmbase/fileinfo.hpp"
#include "vmbase/msg.hpp"
#include "vmbase/path.hpp"
#include "zep/encoded.hpp"

namespace zep {
namespace {

// The readers' line length, and the loader's line sizes: a plain line of up
// to 1,024 characters comes back whole. A scrambled line grows to a whole
// number of groups of five, so an encoded file's 1,024-character line must
// still come back in one piece.
constexpr int kReaderLine = 1024;
constexpr int kLineSize = kReaderLine + 1;
constexpr int kEncodedLineSize = 1031;

// ---- bit maps of 4,096 bits; block numbers from 1 -------------------------

bool bit(const std::uint32_t* m, int b) { return (m[(b - 1) >> 5] >> ((b - 1) & 31)) & 1u; }
void set_bit(std::uint32_t* m, int b) { m[(b - 1) >> 5] |= 1u << ((b - 1) & 31); }
void clear_bit(std::uint32_t* m, int b) { m[(b - 1) >> 5] &= ~(1u << ((b - 1) & 31)); }

// The first block at or after `from` whose bit is `value`; 0 when none.
int find_bit(const std::uint32_t* m, int from, bool value) {
  if (from < 1) from = 1;
  for (int b = from; b <= kKBlocks;) {
    const int w = (b - 1) >> 5;
    std::uint32_t bits = value ? m[w] : ~m[w];
    bits &= ~0u << ((b - 1) & 31);
    if (bits) return (w << 5) + std::countr_zero(bits) + 1;
    b = ((w + 1) << 5) + 1;
  }
  return 0;
}
int next_set(const std::uint32_t* m, int after) { return find_bit(m, after + 1, true); }

[[noreturn]] void fatal(const char* text) { vm::FATAL(std::string_view(text)); }

// The unit's index from 0; fatal for a bad or (unless allowed) closed unit.
int check_unit(int unit, const char* invalid, const char* closed) {
  if (unit < 1 || unit > kKUnits) fatal(invalid);
  if (closed && kfile.next[unit - 1] == 0) fatal(closed);
  return unit - 1;
}

bool stamp_of(const std::string& path, KStamp& st) {
  vm::base::FileStamp f;
  if (!vm::base::file_stamp(path, f)) return false;
  st = KStamp{f.device, f.inode, f.size, f.seconds, f.nanoseconds};
  return true;
}

void bind(int u, int slot, int parent) {
  KSlot& k = kfile.slots[slot - 1];
  kfile.slot[u] = slot;
  kfile.next[u] = 1;
  kfile.start[u] = 0;
  kfile.end[u] = 0;
  k.age = 0;
  k.opens += 1;
  if (k.parent == 0) k.parent = parent > 0 ? kfile.slot[parent - 1] : 0;
}

// An idle, unpinned slot holding lines, the oldest first; 0 when none.
int oldest_idle(bool need_lines) {
  int best = 0;
  for (int s = 1; s <= kKUnits; ++s) {
    const KSlot& k = kfile.slots[s - 1];
    if (k.opens != 0 || k.parent != 0 || (need_lines && k.lines < 1)) continue;
    if (!best || k.age > kfile.slots[best - 1].age) best = s;
  }
  return best;
}

// The "&ROUTINE" label of a loaded line, indexed when there is room.
void index_routine(KSlot& k, const char* text, int len, int line) {
  if (len <= 10 || k.routines >= kKRoutines) return;
  int i = 0;
  while (i < len && text[i] == ' ') ++i;
  static constexpr char kKey[] = "&ROUTINE";
  if (i + 8 >= len) return;
  for (int j = 0; j < 8; ++j)
    if (std::toupper(static_cast<unsigned char>(text[i + j])) != kKey[j]) return;
  if (text[i + 8] != ' ') return;
  i += 8;
  while (i < len && text[i] == ' ') ++i;
  int e = i;
  while (e < len && text[e] != ' ') ++e;
  const int n = e - i;
  if (n < 1 || n > kKRoutineChars - 1) return;
  char* dst = k.routine[k.routines];
  std::memset(dst, ' ', kKRoutineChars);
  for (int j = 0; j < n; ++j) dst[j] = static_cast<char>(std::toupper(static_cast<unsigned char>(text[i + j])));
  k.routine_line[k.routines] = line;
  k.routines += 1;
}

// Cuts a comment that begins with "/*" unless a quote stands before it.
int strip_comment(const char* text, int len) {
  for (int i = 0; i + 1 < len; ++i) {
    if (text[i] == '\'') return len;
    if (text[i] == '/' && text[i + 1] == '*') {
      int n = i;
      while (n > 0 && text[n - 1] == ' ') --n;
      return n;
    }
  }
  return len;
}

// kfgets, telling also whether the line was longer than the buffer (the
// rest of it is dropped, never read as a line of its own).
void read_line_cut(KHandle& handle, vm::FStr buffer, int size, int& status, bool& cut) {
  const int room = std::min(size, buffer.n);
  buffer.blank();
  cut = false;
  if (!handle || room < 1) {
    status = -2;
    return;
  }
  int n = 0;
  int c = 0;
  bool any = false;
  while (n < room - 1 && (c = std::fgetc(handle.get())) != EOF) {
    any = true;
    if (c == '\n') break;
    buffer.p[n++] = static_cast<char>(c);
  }
  if (n == room - 1 && c != '\n' && c != EOF) {
    // The buffer is full: what follows up to the line end is dropped, and
    // the line was cut unless that is only blanks and the carriage return
    // of the end.
    for (c = std::fgetc(handle.get()); c != '\n' && c != EOF; c = std::fgetc(handle.get()))
      if (c != ' ' && c != '\t' && c != '\r') cut = true;
  }
  if (c == EOF && std::ferror(handle.get())) {
    status = -2;
    return;
  }
  if (!any) {
    status = -1;
    return;
  }
  if (n > 0 && buffer.p[n - 1] == '\r' && c == '\n') buffer.p[n - 1] = ' ';
  status = 0;
}

enum class Load { Done, NoFit, ReadError };

// Loads the rest of the open file into slot `slot`. `stored` gets the lines
// placed in the cache.
Load load(KHandle& fh, KSlot& k, int kind, bool empty, int& stored) {
  for (auto& w : k.start_map) w = 0;
  for (auto& w : k.end_map) w = 0;
  for (auto& w : k.cut_map) w = 0;
  k.routines = 0;
  stored = 0;
  if (empty) return Load::Done;
  // No free block at all: the file does not fit, before any line is read.
  int cur = find_bit(kfile.block_map, 1, false);
  if (cur == 0) return Load::NoFit;
  const int size = kind ? kEncodedLineSize : kLineSize;
  std::array<char, kEncodedLineSize + 1> buf{};
  for (;;) {
    int rs = 0;
    bool cut = false;
    vm::FStr line(buf.data(), size);
    read_line_cut(fh, line, size, rs, cut);
    if (rs == -1) return Load::Done;
    if (rs != 0) return Load::ReadError;
    int len = vm::LENCHR(vm::CFStr(buf.data(), size));
    if (kind) ENCDEC(kind, line, len);
    // A line longer than the reader's is cut to it before its comment is
    // looked for, as the reader would see it.
    if (len > kReaderLine) {
      cut = true;
      len = kReaderLine;
    }
    len = std::clamp(strip_comment(buf.data(), len), 0, kReaderLine);
    const int keep = std::max(len, 1);
    const int n = (keep + kKBlockChars - 1) / kKBlockChars;
    // The first run of n free blocks from the current block on.
    int b = cur;
    for (;;) {
      if (b < 1 || b > kKBlocks) return Load::NoFit;
      if (bit(kfile.block_map, b)) {
        b = find_bit(kfile.block_map, b, false);
        continue;
      }
      int used = find_bit(kfile.block_map, b, true);
      if (!used) used = kKBlocks + 1;
      if (used - b >= n) break;
      b = used;
    }
    for (int j = b; j < b + n; ++j) set_bit(kfile.block_map, j);
    set_bit(k.start_map, b);
    set_bit(k.end_map, b + n - 1);
    char* dst = kfile.text + static_cast<std::size_t>(b - 1) * kKBlockChars;
    std::memset(dst, ' ', static_cast<std::size_t>(n) * kKBlockChars);
    std::memcpy(dst, buf.data(), static_cast<std::size_t>(len));
    cur = b + n;
    stored += 1;
    if (cut) set_bit(k.cut_map, stored);
    index_routine(k, buf.data(), len, stored);
  }
}

}  // namespace

void kfopen(KHandle& handle, vm::CFStr name, int& status) {
  const std::string path = vm::base::resolve(name.trimmed());
  handle.reset(path.empty() ? nullptr : std::fopen(path.c_str(), "rb"));
  status = handle ? 0 : -1;
}

void kfclose(KHandle& handle) { handle.reset(); }

void kfgets(KHandle& handle, vm::FStr buffer, const int& size, int& status) {
  // A line longer than size-1 characters comes back in pieces, as fgets
  // hands it out; a line of exactly size-1 characters is one line.
  const int room = std::min(size, buffer.n);
  buffer.blank();
  if (!handle || room < 1) {
    status = -2;
    return;
  }
  std::FILE* f = handle.get();
  int n = 0;
  int c = 0;
  bool any = false;
  bool ended = false;
  while (n < room - 1 && (c = std::fgetc(f)) != EOF) {
    any = true;
    if (c == '\n') {
      ended = true;
      break;
    }
    buffer.p[n++] = static_cast<char>(c);
  }
  if (std::ferror(f)) {
    status = -2;
    return;
  }
  if (!any) {
    status = -1;
    return;
  }
  if (!ended && n == room - 1) {
    // The buffer is full: the line's own end, when it follows, belongs to it.
    const int next = std::fgetc(f);
    if (next == '\n') {
      ended = true;
    } else if (next == '\r') {
      const int after = std::fgetc(f);
      if (after == '\n') {
        ended = true;
      } else {
        std::fseek(f, after == EOF ? -1L : -2L, SEEK_CUR);
      }
    } else if (next != EOF) {
      std::ungetc(next, f);
    }
  }
  if (ended && n > 0 && buffer.p[n - 1] == '\r') buffer.p[n - 1] = ' ';
  status = 0;
}

void kflsdr_stamp(vm::CFStr name, KStamp& stamp, int& status) {
  stamp = KStamp{};
  status = stamp_of(vm::base::resolve(name.trimmed()), stamp) ? 0 : -1;
}

void KFLSDR(vm::CFStr name, int& stamp, int& status) {
  std::array<int, vm::kStatWords> info{};
  vm::STATF(name, info, status);
  stamp = info[vm::kStatModified - 1];
}

void KOPEN(int& unit, const int& parent, vm::CFStr name, int& encoding, int& status) {
  if (kfile.caching_off) {
    status = -2;
    return;
  }
  bool first_pass = true;
  for (;;) {
    if (parent < 0 || parent > kKUnits) fatal("Invalid PARLUN (KOPEN)");
    if (parent > 0 && kfile.next[parent - 1] == 0) fatal("Parent unit closed (KOPEN)");
    int u = -1;
    for (int i = 0; i < kKUnits && u < 0; ++i)
      if (kfile.next[i] == 0) u = i;
    if (u < 0) {
      status = -2;
      return;
    }
    const std::string full = vm::base::aname(name.trimmed(), -17);
    const std::string path = full.empty() ? std::string() : vm::base::resolve(full);
    if (path.empty() || path.size() > sizeof(KSlot::path)) {
      status = -2;
      return;
    }
    // The cache is keyed by the file's path exactly as it exists.
    int slot = 0;
    for (int s = 1; s <= kKUnits && !slot; ++s) {
      const KSlot& k = kfile.slots[s - 1];
      if (k.lines > 0 && vm::CFStr(k.path).trimmed() == path) slot = s;
    }
    KStamp st{};
    if (slot) {
      if (!stamp_of(path, st)) {
        status = -1;
        return;
      }
      KSlot& k = kfile.slots[slot - 1];
      if (st == k.stamp) {
        bind(u, slot, parent);
        unit = u + 1;
        encoding = k.encoding;
        status = 0;
        return;
      }
      if (k.opens == 0) {
        KREMOV(slot);
      } else {
        // Units still read the old copy: it stays for them, out of reach of
        // later opens, and goes when its last unit closes.
        vm::FStr(k.path).blank();
        slot = 0;
      }
    }
    int kind = 0, est = 0;
    ENCOPN(full, 1, 0, kind, est);
    if (est != 0) {
      status = -1;
      return;
    }
    KHandle fh;
    int ost = 0;
    kfopen(fh, path, ost);
    if (ost != 0) {
      status = -2;
      return;
    }
    bool empty = false;
    if (kind) {
      std::array<char, kEncodedLineSize> head{};
      int rs = 0;
      bool cut = false;
      // The header is one line: what follows a long one is dropped with it.
      read_line_cut(fh, vm::FStr(head.data(), kEncodedLineSize), kEncodedLineSize, rs, cut);
      if (rs == -2) {
        status = -3;
        return;
      }
      empty = rs == -1;
    }
    if (!slot) {
      if (!stamp_of(path, st)) {
        status = -2;
        return;
      }
      slot = oldest_idle(false);
      if (!slot) {
        status = -2;
        return;
      }
      if (kfile.slots[slot - 1].lines > 0) KREMOV(slot);
    }
    KSlot& k = kfile.slots[slot - 1];
    int stored = 0;
    const Load r = load(fh, k, kind, empty, stored);
    if (r == Load::Done) {
      kfclose(fh);
      k.lines = stored;
      vm::FStr(k.path).assign(path);
      k.stamp = st;
      k.encoding = kind;
      bind(u, slot, parent);
      unit = u + 1;
      encoding = kind;
      status = 0;
      return;
    }
    // Give back what was stored.
    k.lines = stored;
    KREMOV(slot);
    if (r == Load::ReadError) {
      status = -3;
      return;
    }
    int need = 0;
    if (first_pass) {
      std::array<char, kEncodedLineSize> rest{};
      for (;;) {
        int rs = 0;
        bool cut = false;
        // Counted as the loader stores them: a long line is one line.
        read_line_cut(fh, vm::FStr(rest.data(), kEncodedLineSize), kind ? kEncodedLineSize : kLineSize, rs, cut);
        if (rs == -1) break;
        if (rs != 0) {
          status = -3;
          return;
        }
        ++need;
      }
    }
    kfclose(fh);
    int freed = 0;
    bool any = false;
    do {
      const int s = oldest_idle(true);
      if (!s) break;
      freed += kfile.slots[s - 1].lines;
      KREMOV(s);
      any = true;
    } while (first_pass && freed < need);
    if (!any) {
      status = -2;
      return;
    }
    first_pass = false;
  }
}

void KREAD(const int& unit, vm::FStr line, int& length, int& status) {
  const int u = check_unit(unit, "Invalid LUN (KREAD)", "Unit closed (KREAD)");
  const int s = kfile.slot[u];
  KSlot& k = kfile.slots[s - 1];
  if (kfile.next[u] > k.lines) {
    status = 1;
    return;
  }
  for (KSlot& o : kfile.slots)
    if (o.age < std::numeric_limits<word>::max()) o.age += 1;
  k.age = 0;
  const int b = next_set(k.start_map, kfile.start[u]);
  const int e = next_set(k.end_map, kfile.end[u]);
  if (b < 1 || e < b) {
    status = 1;
    return;
  }
  kfile.start[u] = b;
  kfile.end[u] = e;
  const vm::CFStr text(kfile.text + static_cast<std::size_t>(b - 1) * kKBlockChars, (e - b + 1) * kKBlockChars);
  const int len = vm::LENCHR(text);
  const bool cut = bit(k.cut_map, kfile.next[u]);
  line.blank();
  if (len > line.n || cut) {
    // Longer than the caller's buffer, or than the reader's line when the
    // file was loaded.
    const int n = std::min(len, line.n);
    if (n > 0) std::memcpy(line.p, text.p, static_cast<std::size_t>(n));
    length = n;
    status = -1;
  } else {
    if (len > 0) std::memcpy(line.p, text.p, static_cast<std::size_t>(len));
    length = len;
    status = 0;
  }
  kfile.next[u] += 1;
}

void KSKIP(const int& unit, const int& count, int& status) {
  const int u = check_unit(unit, "Invalid LUN (KSKIP)", "Unit closed (KSKIP)");
  KSlot& k = kfile.slots[kfile.slot[u] - 1];
  k.age = 0;
  if (count < 0) {
    status = -1;
    return;
  }
  const long long next = static_cast<long long>(kfile.next[u]) + count;
  if (next > k.lines + 1LL) {
    kfile.next[u] = k.lines + 2;
    status = -1;
    return;
  }
  kfile.next[u] = static_cast<int>(next);
  status = 0;
  if (next == k.lines + 1LL) return;
  for (int i = 0; i < count; ++i) {
    kfile.start[u] = next_set(k.start_map, kfile.start[u]);
    kfile.end[u] = next_set(k.end_map, kfile.end[u]);
  }
}

void KLOC(const int& unit, vm::CFStr name, int& line) {
  const int u = check_unit(unit, "Invalid LUN (KLOC)", "Unit closed (KLOC)");
  const KSlot& k = kfile.slots[kfile.slot[u] - 1];
  line = -1;
  const std::string_view want = name.trimmed();
  if (want.size() > static_cast<std::size_t>(kKRoutineChars)) return;
  const std::string padded = vm::padded(want, kKRoutineChars);
  for (int i = 0; i < k.routines; ++i)
    if (std::memcmp(k.routine[i], padded.data(), kKRoutineChars) == 0) {
      line = k.routine_line[i];
      return;
    }
}

void KREWND(const int& unit) {
  const int u = check_unit(unit, "Invalid LUN (KREWND)", "Unit closed (KREWND)");
  kfile.next[u] = 1;
  kfile.start[u] = 0;
  kfile.end[u] = 0;
  kfile.slots[kfile.slot[u] - 1].age = 0;
}

void KCLOSE(const int& unit) {
  const int u = check_unit(unit, "Invalid LUN (KCLOSE)", nullptr);
  if (kfile.next[u] == 0) fatal("Unit already closed (KCLOSE)");
  const int s = kfile.slot[u];
  kfile.next[u] = 0;
  KSlot& k = kfile.slots[s - 1];
  k.opens = std::max(0, k.opens - 1);
  for (int o = 1; o <= kKUnits; ++o) {
    KSlot& c = kfile.slots[o - 1];
    if (c.parent == s && c.opens == 0) c.parent = 0;
  }
  // An old copy kept only for the units that were reading it.
  if (k.opens == 0 && k.lines > 0 && vm::LENCHR(vm::CFStr(k.path)) == 0) KREMOV(s);
}

void KREMOV(const int& slot) {
  if (slot < 1 || slot > kKUnits) return;
  KSlot& k = kfile.slots[slot - 1];
  int b = 0, e = 0;
  for (int i = 0; i < k.lines; ++i) {
    b = next_set(k.start_map, b);
    e = next_set(k.end_map, e);
    if (b < 1 || e < b) break;
    for (int j = b; j <= e; ++j) clear_bit(kfile.block_map, j);
  }
  vm::FStr(k.path).blank();
  k.lines = 0;
}

}  // namespace zep
