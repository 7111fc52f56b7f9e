// Stroke-font files and the character pager. A font file is a direct file of
// records of 20 reals on a kernel file unit; its words are numbered from 1
// across the records and each holds a whole number. Its directory names the
// first word of each font, a font's table the first word of each character.
#include <algorithm>
#include <array>
#include <cstdint>
#include <string>

#include "kernel_internal.hpp"
#include "vplib/kernel.hpp"

namespace vp {

namespace {

constexpr int kEnd = -9999;
constexpr int kRecord = 20;

// Reads the words of a file on a kernel unit through one record.
class FileWords {
 public:
  explicit FileWords(int unit) : unit_(unit) {}
  // The integer of word W; false when its record cannot be read (the unit's
  // error is left pending).
  bool get(long long w, int& value) {
    if (w < 1) return false;
    const long long r = (w - 1) / kRecord + 1;
    if (r > 2147483647LL) return false;
    if (r != record_ && !load(static_cast<int>(r))) return false;
    value = saved_int(buf_[static_cast<std::size_t>((w - 1) % kRecord)]);
    return true;
  }

 private:
  bool load(int r) {
    const int aside = IERRNM(1);
    UIORDR(unit_, r, buf_);
    if (iglsta.error_number != 0) {
      record_ = 0;
      return false;
    }
    iglsta.error_number = aside;
    record_ = r;
    return true;
  }
  int unit_;
  int record_ = 0;
  std::array<float, kRecord> buf_{};
};

// Writes words of a file on a kernel unit through one record buffer: a
// record already in use is read before it is changed, a new one starts as
// zeros.
class FileWriter {
 public:
  FileWriter(int unit, int in_use) : unit_(unit), in_use_(in_use) {}
  bool put(long long w, long long value) {
    if (w < 1) return false;
    const long long r = (w - 1) / kRecord + 1;
    if (r > 2147483647LL) return false;
    if (r != record_) {
      if (!flush()) return false;
      record_ = static_cast<int>(r);
      if (record_ <= in_use_) {
        UIORDR(unit_, record_, buf_);
        if (iglsta.error_number != 0) return false;
      } else {
        buf_.fill(0.0f);
      }
    }
    buf_[static_cast<std::size_t>((w - 1) % kRecord)] = static_cast<float>(value);
    return true;
  }
  bool flush() {
    if (record_ == 0) return true;
    UIOWRR(unit_, record_, buf_);
    if (iglsta.error_number != 0) return false;
    in_use_ = std::max(in_use_, record_);
    return true;
  }

 private:
  int unit_;
  int in_use_;
  int record_ = 0;
  std::array<float, kRecord> buf_{};
};

// The six name codes, a..z in capitals, blank-filled.
std::array<std::int32_t, 6> name_codes(std::string_view name) {
  std::array<std::int32_t, 6> k{32, 32, 32, 32, 32, 32};
  for (std::size_t i = 0; i < 6 && i < name.size(); ++i) {
    int c = static_cast<unsigned char>(name[i]);
    if (c >= 'a' && c <= 'z') c -= 32;
    k[i] = c;
  }
  return k;
}

std::string name_text(const std::array<std::int32_t, 6>& k) {
  std::string t;
  for (int c : k) t += static_cast<char>(c);
  while (!t.empty() && t.back() == ' ') t.pop_back();
  return t;
}

struct UnitChoice {
  int unit = 0;
  bool open = false;
};

// A unit in use under NAME, else the first free one (unit 0: none).
UnitChoice choose_unit(const std::array<std::int32_t, 6>& key, bool reuse) {
  UnitChoice free_unit;
  for (int u = 1; u <= 16; ++u) {
    std::array<std::int32_t, 12> v{};
    HFENQ(u, v);
    const bool in_use = v[0] != 0;
    if (in_use && reuse && std::equal(key.begin(), key.end(), v.begin() + 2)) return {u, true};
    if (!in_use && free_unit.unit == 0) free_unit.unit = u;
  }
  return free_unit;
}

int unit_records(int unit) {
  std::array<std::int32_t, 12> v{};
  HFENQ(unit, v);
  return v[10];
}

}  // namespace

// ---- the pager ----

void TXTPAG(int code, int font, int& ptr) {
  constexpr int f = 318;
  ptr = 0;
  StrokeStore& st = stroke_store();
  int d = 0, e = 0, v = 0;
  auto look_up = [&] {
    d = st.header(font);
    if (d <= 0) return kernel_error(f, 2), false;
    if (code < st.get(d + 7) || code > st.get(d + 8)) return kernel_error(f, 1), false;
    e = d + 9 + (code - st.get(d + 7));
    v = st.get(e);
    return true;
  };
  if (!look_up()) return;
  if (v == 0) return kernel_warning(f, 11);
  if (v < 0) {
    const long long first = -static_cast<long long>(v);
    const int unit = st.get(d + 2);
    if (unit < 1 || unit > 16) return kernel_error(f, 22);
    FileWords file(unit);
    int last = 0;
    // The record's end word must lie after its start and inside the file,
    // and the record must fit the store.
    int end_marker = 0;
    if (!file.get(first, last) || last <= first || static_cast<long long>(last) - first + 1 > st.capacity ||
        !file.get(last, end_marker)) {
      iglsta.error_number = 0;
      return kernel_error(f, 21);
    }
    const int nw = static_cast<int>(last - first + 1);
    int ok = 0;
    TXTCOR(nw, ok);
    if (!look_up()) return;
    if (ok == 0) return kernel_error(f, 23);
    const int q = st.next_free;
    st.set(q, q + nw - 1);
    for (long long w = first + 1; w <= last; ++w) {
      int value = 0;
      if (!file.get(w, value)) {
        iglsta.error_number = 0;
        return kernel_error(f, 21);
      }
      st.set(q + (w - first), value);
    }
    st.next_free = q + nw;
    st.set(e, q);
    v = q;
    // Note it in the paged-character list.
    int p = st.get(2);
    bool noted = false;
    for (int en = p + 1; en + 3 < st.get(p) && !noted; en += 4) {
      if (st.get(en + 2) < 0) {
        st.set(en, 0);
        st.set(en + 1, -first);
        st.set(en + 2, font);
        st.set(en + 3, code);
        noted = true;
      }
    }
    if (!noted) {
      const int n = (st.get(p) - p - 1) / 4;
      const int grown = std::max(static_cast<int>(1.25 * n), n + 10);
      TXTCOR(4 * grown + 2, ok);
      if (!look_up()) return;
      if (ok == 0) return kernel_error(f, 24);
      p = st.get(2);
      const int b = st.next_free;
      st.set(2, b);
      st.set(b, b + 4 * grown + 1);
      st.set(b + 4 * grown + 1, kEnd);
      st.next_free += 4 * grown + 2;
      for (int i = 0; i < 4 * n; ++i) st.set(b + 1 + i, st.get(p + 1 + i));
      for (int i = 4 * n; i < 4 * grown; ++i) st.set(b + 1 + i, -1);
      st.set(b + 1 + 4 * n, 0);
      st.set(b + 2 + 4 * n, -first);
      st.set(b + 3 + 4 * n, font);
      st.set(b + 4 + 4 * n, code);
      v = st.get(e);
    }
  }
  // Ages.
  const int p = st.get(2);
  for (int en = p + 1; en + 3 < st.get(p); en += 4) {
    if (st.get(en + 2) == font && st.get(en + 3) == code) st.set(en, 0);
    else st.set(en, static_cast<long long>(st.get(en)) + 1);
  }
  if (st.get(st.get(v)) != kEnd || st.get(v) <= v) return kernel_error(f, 21);
  ptr = v;
}

// ---- reading a font file ----

void RDFONT(std::string_view name, int nrec, int file_font, int store_font, int flag) {
  constexpr int f = 16;
  const auto key = name_codes(name);
  std::array<std::int32_t, 10> iv{};
  std::copy(key.begin(), key.end(), iv.begin());
  iv[6] = nrec;
  iv[7] = file_font;
  iv[8] = store_font;
  iv[9] = flag != 0 ? 1 : 0;
  journal(16, iv, {});
  JournalScope scope(16);
  StrokeStore& st = stroke_store();
  if (st.header(store_font) != 0) return kernel_error(f, 41);
  // The error pending before the reading comes back when the reading
  // leaves none of its own.
  struct KeepPending {
    int number, origin;
    ~KeepPending() {
      if (iglsta.error_number != 0) return;
      iglsta.error_number = number;
      iglsta.error_origin = origin;
    }
  } pending{iglsta.error_number, iglsta.error_origin};
  IERRNM(1);
  const UnitChoice u = choose_unit(key, true);
  if (u.unit == 0) return kernel_error(f, 21);
  if (!u.open) {
    iglsta.error_number = 0;
    UIOOPN(u.unit, name_text(key), 6, nrec, kRecord);
    if (iglsta.error_number != 0) return;
  }
  // A unit opened here is closed again when no font comes of it, so that
  // fonts looked for in vain do not use up the units.
  struct CloseOnFailure {
    int unit;
    bool opened;
    ~CloseOnFailure() {
      if (!opened || iglsta.error_number == 0) return;
      const int e = IERRNM(1), origin = iglsta.error_origin;
      UIOCLS(unit, 0);
      iglsta.error_number = e;
      iglsta.error_origin = origin;
    }
  } guard{u.unit, !u.open};
  FileWords file(u.unit);
  int directory_end = 0;
  if (!file.get(1, directory_end)) return;
  int marker = 0;
  if (!file.get(directory_end, marker)) return;
  if (marker != kEnd) return kernel_error(f, 22);
  if (file_font < 0 || file_font > static_cast<long long>(directory_end) - 4) return kernel_error(f, 3);
  int start = 0;
  if (!file.get(3 + static_cast<long long>(file_font), start)) return;
  if (start <= 0) return kernel_error(f, 13);
  std::array<int, 9> head{};
  for (int i = 0; i < 9; ++i)
    if (!file.get(static_cast<long long>(start) + i, head[static_cast<std::size_t>(i)])) return;
  if (!file.get(head[0], marker)) return;
  if (marker != kEnd) return kernel_error(f, 22);
  if (head[1] != file_font) return kernel_error(f, 23);
  const int a = head[7], b = head[8];
  // The table must lie where the header's end word says.
  if (b < a || static_cast<long long>(head[0]) != static_cast<long long>(start) + b - a + 10)
    return kernel_error(f, 23);
  ADDFNT(store_font, u.unit, head[3], head[4], head[5], head[6], a, b);
  if (iglsta.error_number != 0) return ERRCNV(19, f);
  const int d = st.header(store_font);
  for (long long c = a; c <= b; ++c) {
    int w = 0;
    if (!file.get(static_cast<long long>(start) + 9 + (c - a), w)) {
      st.set(3 + store_font, 0);
      return;
    }
    st.set(d + 9 + (c - a), w > 0 ? -w : 0);
  }
  if (flag != 0) return;
  // Every character is read now and kept for the run: its block goes to the
  // top of the store, [end position, stroke words, -9999].
  for (long long c = a; c <= b; ++c) {
    const int at = st.get(st.header(store_font) + 9 + (c - a));
    if (at >= 0) continue;
    const long long first = -static_cast<long long>(at);
    int last = 0;
    if (!file.get(first, last)) return;
    if (last <= first || !file.get(last, marker) || marker != kEnd) {
      iglsta.error_number = 0;
      return kernel_error(f, 22);
    }
    const long long length = static_cast<long long>(last) - first + 1;
    int ok = 0;
    if (length <= st.capacity) TXTCOR(static_cast<int>(length), ok);
    if (ok == 0) return kernel_error(f, 24);
    const int q = st.next_free;
    st.set(q, q + length - 1);
    for (long long w = first + 1; w < last; ++w) {
      int value = 0;
      if (!file.get(w, value)) return;
      st.set(q + (w - first), value);
    }
    st.set(q + length - 1, kEnd);
    st.next_free = static_cast<int>(q + length);
    // The compaction may have moved the font's block.
    st.set(st.header(store_font) + 9 + (c - a), q);
  }
  // Read whole: the font needs its file no more; the unit is closed unless
  // another font still reads from it.
  const int d2 = st.header(store_font);
  st.set(d2 + 2, 0);
  for (long long c = a; c <= b; ++c)
    if (st.get(d2 + 9 + (c - a)) < 0) st.set(d2 + 9 + (c - a), 0);
  bool shared = false;
  for (int other = 0; other <= st.highest && !shared; ++other) {
    const int od = st.header(other);
    shared = other != store_font && od > 0 && st.get(od + 2) == u.unit;
  }
  if (!shared) {
    const int e = iglsta.error_number, origin = iglsta.error_origin;
    UIOCLS(u.unit, 0);
    iglsta.error_number = e;
    iglsta.error_origin = origin;
  }
}

// ---- writing font files ----

void INIFIL(std::string_view name, int nrec, int highest) {
  constexpr int f = 176;
  const auto key = name_codes(name);
  std::array<std::int32_t, 8> iv{};
  std::copy(key.begin(), key.end(), iv.begin());
  iv[6] = nrec;
  iv[7] = highest;
  journal(176, iv, {});
  JournalScope scope(176);
  // A directory needs room for font 0 at least.
  if (highest < 0 || highest > 2147483600) return kernel_error(f, 1);
  const UnitChoice u = choose_unit(key, false);
  if (u.unit == 0) return kernel_error(f, 21);
  iglsta.error_number = 0;
  UIOOPN(u.unit, name_text(key), 5, nrec, kRecord);
  if (iglsta.error_number != 0) return;
  FileWriter out(u.unit, 0);
  const long long e = static_cast<long long>(highest) + 4;
  if (!out.put(1, e) || !out.put(2, e)) return;
  for (long long w = 3; w < e; ++w)
    if (!out.put(w, 0)) return;
  if (!out.put(e, kEnd)) return;
  out.flush();
}

void WTFONT(std::string_view name, int nrec, int store_font, int file_font) {
  constexpr int f = 30;
  const auto key = name_codes(name);
  std::array<std::int32_t, 9> iv{};
  std::copy(key.begin(), key.end(), iv.begin());
  iv[6] = nrec;
  iv[7] = store_font;
  iv[8] = file_font;
  journal(30, iv, {});
  JournalScope scope(30);
  StrokeStore& st = stroke_store();
  if (store_font < 0 || store_font > st.highest) return kernel_error(f, 3);
  if (st.get(st.get(1)) != kEnd) return kernel_error(f, 31);
  int d = st.get(3 + store_font);
  if (d == 0) return kernel_error(f, 21);
  if (st.get(d + 1) != store_font) return kernel_error(f, 22);
  if (st.get(st.get(d)) != kEnd) return kernel_error(f, 32);
  int kept = IERRNM(1);
  const UnitChoice u = choose_unit(key, true);
  if (u.unit == 0) return kernel_error(f, 23);
  if (!u.open) {
    UIOOPN(u.unit, name_text(key), 5, nrec, kRecord);
    if (iglsta.error_number != 0) return;
  }
  std::array<float, kRecord> rec{};
  UIORDR(u.unit, 1, rec);
  if (iglsta.error_number != 0) return;
  const long long used = saved_int(rec[1]);
  if (file_font < 0 || saved_int(rec[0]) < static_cast<long long>(file_font) + 4) return kernel_error(f, 4);
  if (used < 1) return kernel_error(f, 4);
  const int in_use = static_cast<int>(std::min<long long>((used - 1) / kRecord + 1, unit_records(u.unit)));
  FileWriter out(u.unit, in_use);
  const int a = st.get(d + 7), b = st.get(d + 8);
  const long long start = used + 1;
  const long long n = static_cast<long long>(b) - a + 11;
  if (!out.put(3 + static_cast<long long>(file_font), start)) return;
  const long long head[9] = {start + n - 1, file_font, 0, st.get(d + 3), st.get(d + 4), st.get(d + 5),
                             st.get(d + 6), a,         b};
  for (int i = 0; i < 9; ++i)
    if (!out.put(start + i, head[i])) return;
  for (long long w = start + 9; w < start + n - 1; ++w)
    if (!out.put(w, 0)) return;
  if (!out.put(start + n - 1, kEnd)) return;
  long long at = start + n - 1;
  for (long long c = a; c <= b; ++c) {
    int ptr = 0;
    TXTPAG(static_cast<int>(c), store_font, ptr);
    if (iglsta.error_number == 31811) {
      kept = IERRNM(1);
      continue;
    }
    if (ptr == 0) return;
    const int end = st.get(ptr);
    if (st.get(end) != kEnd) return kernel_error(f, 33);
    const int k = end - ptr - 1;
    ++at;
    if (!out.put(start + 9 + (c - a), at) || !out.put(at, at + k + 1)) return;
    for (int i = 1; i <= k; ++i)
      if (!out.put(at + i, st.get(ptr + i))) return;
    if (!out.put(at + k + 1, kEnd)) return;
    at += k + 1;
  }
  if (!out.flush()) return;
  UIORDR(u.unit, 1, rec);
  if (iglsta.error_number != 0) return;
  rec[1] = static_cast<float>(at);
  UIOWRR(u.unit, 1, rec);
  if (iglsta.error_number != 0) return;
  iglsta.error_number = kept;
}

}  // namespace vp
