// The stroke-font store and the font commands: the resident font, fonts and
// characters defined and deleted, kernel fonts mapped to device fonts, and
// the store's compaction when room is asked for.
#include <algorithm>
#include <array>
#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "kernel_internal.hpp"
#include "vmbase/msg.hpp"
#include "vplib/kernel.hpp"

namespace vp {

namespace {

constexpr int kEnd = -9999;
constexpr int kCapacity = 6000;
constexpr int kHighest = 41;

void build(StrokeStore& st) {
  st.capacity = kCapacity;
  st.highest = kHighest;
  st.words.assign(static_cast<std::size_t>(kCapacity) + 1, 0);
  const int directory_end = kHighest + 4;  // 45
  st.set(1, directory_end);
  st.set(directory_end, kEnd);
  // Font 0's header at 46: codes 0 to 127, its table at 55 to 182.
  const int d = directory_end + 1;
  const int n = 127 - 0 + 11;
  st.set(3, d);
  const int head[] = {d + n - 1, 0, 0, 0, 6, 0, 11, 0, 127};
  for (int i = 0; i < 9; ++i) st.set(d + i, head[i]);
  st.set(d + n - 1, kEnd);
  int r = d + n;  // 184
  const auto offsets = resident_offsets();
  const auto glyph_words = resident_words();
  for (int code = 0; code < 128; ++code) {
    if ((code >= 16 && code <= 31) || code == 127) continue;
    const int first = offsets[static_cast<std::size_t>(code)], last = offsets[static_cast<std::size_t>(code) + 1];
    const int k = last - first;
    st.set(d + 9 + code, r);
    st.set(r, r + k + 1);
    for (int i = 0; i < k; ++i) st.set(r + 1 + i, glyph_words[static_cast<std::size_t>(first - 1 + i)]);
    st.set(r + k + 1, kEnd);
    r += k + 2;
  }
  // The paged-character list: one free entry and its end marker.
  st.set(2, r);
  st.set(r, r + 5);
  for (int i = 1; i <= 4; ++i) st.set(r + i, -1);
  st.set(r + 5, kEnd);
  st.next_free = r + 6;
}

// A header's extent is sound: its end marker lies where word D says, inside
// the store, and the code range gives at least the ten fixed words.
bool header_sound(const StrokeStore& st, int d) {
  if (d <= 0 || d >= st.capacity) return false;
  const int end = st.get(d);
  return end > d + 9 && end <= st.capacity && st.get(end) == kEnd &&
         static_cast<long long>(st.get(d + 8)) - st.get(d + 7) == end - d - 10;
}

// Slides the block that slot P names down to the next free word. False
// (kernel error 313/21) when the block's last word is not its guard.
bool move_block(StrokeStore& st, int p) {
  const int b = st.get(p);
  const int e = st.get(b);
  if (b < 1 || e < b || e > st.capacity || st.get(e) != kEnd) {
    kernel_error(313, 21);
    return false;
  }
  if (st.next_free < b) {
    const int to = st.next_free;
    st.set(to, e - b + to);
    st.set(p, to);
    for (int i = 1; i <= e - b; ++i) st.set(to + i, st.get(b + i));
    st.next_free = to + (e - b) + 1;
  } else {
    st.next_free = e + 1;
  }
  return true;
}

// The checks shared by the character commands; 0 or the error number.
int font_checks(const StrokeStore& st, int font, bool directory_first, int e_range, int e_undefined, int e_directory,
                int e_number, int e_end) {
  if (font < 0 || font > st.highest) return e_range;
  const int d = st.get(3 + font);
  if (d == 0) return e_undefined;
  if (directory_first && st.get(st.get(1)) != kEnd) return e_directory;
  if (st.get(d + 1) != font) return e_number;
  if (st.get(st.get(d)) != kEnd || !header_sound(st, d)) return e_end;
  return 0;
}

void free_entries(StrokeStore& st, int font, int code, bool all) {
  const int p = st.get(2);
  const int end = st.get(p);
  for (int e = p + 1; e < end - 1; e += 4) {
    if (st.get(e + 2) == font && (all || st.get(e + 3) == code)) {
      st.set(e + 2, -1);
      if (!all) return;
    }
  }
}

}  // namespace

void kernel_warning(int f, int e) {
  IGLERR(f, e);
  iglsta.error_origin = 0;
}

StrokeStore& stroke_store() {
  static StrokeStore st = [] {
    StrokeStore s;
    build(s);
    return s;
  }();
  return st;
}

void INIFNT() {
  journal(177, {}, {});
  JournalScope scope(177);
  build(stroke_store());
  font_slots_init();
}

// Compacts the store: every live block, in the order of its place, slides
// down behind the directory; blocks no slot names are overwritten.
void GARBC() {
  StrokeStore& st = stroke_store();
  const int directory_end = st.get(1);
  st.next_free = directory_end + 1;
  constexpr std::size_t kList = 49;
  for (;;) {
    // The lowest block the directory names above the free word.
    int low = st.capacity, candidate = 0;
    for (int w = 2; w < directory_end; ++w) {
      const int v = st.get(w);
      if (v >= st.next_free && v < low) {
        low = v;
        candidate = w;
      }
    }
    // The character blocks below it, in the order of their place.
    for (;;) {
      std::vector<int> list;
      for (int f = 3; f < directory_end; ++f) {
        const int d = st.get(f);
        if (d <= 0) continue;
        const int first = st.get(d + 7), last = st.get(d + 8);
        if (last < first || d + 9 + (last - first) > st.capacity) continue;
        for (int t = d + 9; t <= d + 9 + (last - first); ++t) {
          const int v = st.get(t);
          if (v < st.next_free || v > low) continue;
          auto at = list.end();
          while (at != list.begin() && st.get(*(at - 1)) > v) --at;
          list.insert(at, t);
          if (list.size() > kList) list.pop_back();
        }
      }
      for (const int t : list)
        if (!move_block(st, t)) return;
      if (list.size() < kList) break;
    }
    if (candidate == 0) return;
    if (!move_block(st, candidate)) return;
  }
}

void TXTCOR(int words, int& ok) {
  StrokeStore& st = stroke_store();
  auto free_words = [&] { return static_cast<long long>(st.capacity) - st.next_free + 1; };
  ok = 1;
  if (free_words() >= words) return;
  GARBC();
  if (free_words() >= words) return;
  // Evict the characters used longest ago until the room is made.
  const long long need = words - free_words() + 5;
  long long freed = 0;
  const int p = st.get(2);
  const int end = st.get(p);
  while (freed < need) {
    int best = 0, best_age = -99;
    for (int e = p + 1; e + 3 < end; e += 4)
      if (st.get(e + 2) > 0 && st.get(e) > best_age) {
        best_age = st.get(e);
        best = e;
      }
    if (best == 0) break;
    const int font = st.get(best + 2), code = st.get(best + 3);
    const int d = st.header(font);
    if (d > 0 && code >= st.get(d + 7) && code <= st.get(d + 8)) {
      const int slot = d + 9 + (code - st.get(d + 7));
      const int b = st.get(slot);
      if (b > 0 && st.get(b) >= b) freed += st.get(b) - b + 1;
      st.set(slot, st.get(best + 1));
    }
    st.set(best + 2, -1);
  }
  if (freed >= need) {
    GARBC();
  } else {
    ok = 0;
  }
}

int stroke_font_highest() { return stroke_store().highest; }
bool stroke_font_defined(int font) { return stroke_store().header(font) != 0; }

namespace {

// The file that holds stroke font N alone (as its font 0): N + 1000 written
// as "(I6)" with "FNT" in place of the first three characters.
std::string own_font_file(int font) {
  char name[16];
  std::snprintf(name, sizeof name, "%6d", font + 1000);
  return "FNT" + std::string(name + 3);
}

}  // namespace

FontSlots& font_slots() {
  static FontSlots slots;
  return slots;
}

void font_slots_init() { font_slots() = FontSlots{}; }

int stroke_font_load(int font, std::string& tried) {
  if (font < 1 || font > 40) return 1;
  IERRNM(1);
  tried = own_font_file(font);
  RDFONT(tried, 600, 0, font, 1);
  int e = IERRNM(1);
  if (e != 0) {
    tried = "IGLFNT";
    RDFONT(tried, 6000, font, font, 1);
    e = IERRNM(1);
  }
  return e;
}

void FNTGET(int& font, int msg) {
  if (font == 0) return;
  if (font < 1 || font > 41) {
    int result = 1;
    OFEXIS(font, result);
    if (result == 0) return;
  }
  if (font < 1 || font > 40) {
    // A font of the font index by its number: the engine is told its file
    // and the number stays (only with the engine there to draw it).
    if (kof::installed()) {
      char name[128];
      int status = 1;
      const vm::FStr file(name);
      FIXNAM(font, file, status);
      if (status == 0) {
        kof::OFLDFN(font, file.trimmed(), status);
        return;
      }
    }
    if (msg != 0) {
      vm::MESINT(font);
      vm::MESRTN(vm::CFStr("FNTGET"));
      vm::NONFTL("Illegal font number %1%");
    }
    font = 0;
    return;
  }
  int& state = font_slots().state[static_cast<std::size_t>(font - 1)];
  if (state == 1) return;
  if (state == -1) {
    font = 0;
    return;
  }
  std::string tried;
  const int e = stroke_font_load(font, tried);
  state = 1;
  // 1641: the store already held the font.
  if (e == 0 || e == 1641) return;
  font_slots().error = e;
  if (msg != 0) {
    vm::MESINT(font);
    vm::MESCHR(vm::CFStr(tried));
    vm::NONFTL("Cannot read font %1% from %2%.  Using font 0 instead.");
  }
  state = -1;
  font = 0;
}

void ADDFNT(int font, int unit, int xmin, int xmax, int ymin, int ymax, int first, int last) {
  const std::int32_t iv[8] = {font, unit, xmin, xmax, ymin, ymax, first, last};
  journal(19, iv, {});
  JournalScope scope(19);
  StrokeStore& st = stroke_store();
  if (font < 0 || font > st.highest) return kernel_error(19, 1);
  if (st.get(3 + font) != 0) return kernel_error(19, 11);
  // A last code below the first would leave the header without its table.
  if (last < first) return kernel_error(19, 2);
  const long long n = static_cast<long long>(last) - first + 11;
  if (n > st.capacity) return kernel_error(19, 21);
  int ok = 0;
  TXTCOR(static_cast<int>(n), ok);
  if (ok == 0) return kernel_error(19, 21);
  const int d = st.next_free;
  const int nn = static_cast<int>(n);
  st.set(3 + font, d);
  st.set(d, d + nn - 1);
  for (int i = 0; i < 8; ++i) st.set(d + 1 + i, iv[i]);
  for (int i = d + 9; i <= d + nn - 2; ++i) st.set(i, 0);
  st.set(d + nn - 1, kEnd);
  st.next_free = d + nn;
}

namespace {

void add_character(int f, int font, int code, int k, std::span<const std::int32_t> words) {
  StrokeStore& st = stroke_store();
  if (const int e = font_checks(st, font, false, 1, 21, 0, 22, 23); e != 0) return kernel_error(f, e);
  const int d = st.get(3 + font);
  if (code < st.get(d + 7) || code > st.get(d + 8)) return kernel_error(f, 2);
  if (st.get(d + 9 + (code - st.get(d + 7))) != 0) return kernel_error(f, 24);
  if (k < 0 || static_cast<std::size_t>(k) > words.size() || k > st.capacity) return kernel_error(f, 25);
  int ok = 0;
  TXTCOR(k + 2, ok);
  if (ok == 0) return kernel_error(f, 25);
  const int dd = st.get(3 + font);
  const int r = st.next_free;
  st.set(dd + 9 + (code - st.get(dd + 7)), r);
  st.set(r, r + k + 1);
  for (int i = 0; i < k; ++i) st.set(r + 1 + i, words[static_cast<std::size_t>(i)]);
  st.set(r + k + 1, kEnd);
  st.next_free = r + k + 2;
}

void character_record(int opcode, int font, int code, int k, std::span<const std::int32_t> words) {
  const std::size_t n = std::min(static_cast<std::size_t>(std::max(k, 0)), words.size());
  const float rv[3] = {static_cast<float>(code), static_cast<float>(font), static_cast<float>(k)};
  journal(opcode, words.first(n), rv);
}

int code_of(std::string_view character) {
  return character.empty() ? 32 : static_cast<unsigned char>(character.front());
}

}  // namespace

void AADDCH(int font, int code, int k, std::span<const std::int32_t> words) {
  character_record(551, font, code, k, words);
  JournalScope scope(551);
  add_character(551, font, code, k, words);
}

void ADDCHR(int font, std::string_view character, int k, std::span<const std::int32_t> words) {
  const int code = code_of(character);
  character_record(26, font, code, k, words);
  JournalScope scope(26);
  AADDCH(font, code, k, words);
  ERRCNV(551, 26);
}

void ADELCH(int font, int code) {
  const std::int32_t iv[2] = {code, font};
  journal(557, iv, {});
  JournalScope scope(557);
  StrokeStore& st = stroke_store();
  if (const int e = font_checks(st, font, true, 1, 11, 21, 22, 23); e != 0) return kernel_error(557, e);
  const int d = st.get(3 + font);
  if (code < st.get(d + 7) || code > st.get(d + 8)) return kernel_error(557, 2);
  const int t = d + 9 + (code - st.get(d + 7));
  if (st.get(t) == 0) return kernel_error(557, 12);
  st.set(t, 0);
  free_entries(st, font, code, false);
}

void DELCHR(int font, std::string_view character) {
  const int code = code_of(character);
  const int aside = IERRNM(1);
  const std::int32_t iv[2] = {code, font};
  journal(29, iv, {});
  JournalScope scope(29);
  ADELCH(font, code);
  ERRCNV(557, 29);
  if (iglsta.error_number == 0) iglsta.error_number = aside;
}

void DELFNT(int font) {
  const std::int32_t iv[1] = {font};
  journal(28, iv, {});
  JournalScope scope(28);
  StrokeStore& st = stroke_store();
  if (font < 0 || font > st.highest) return kernel_error(28, 1);
  const int d = st.get(3 + font);
  if (d == 0) return kernel_error(28, 11);
  if (st.get(st.get(1)) != kEnd) return kernel_error(28, 21);
  const int unit = st.get(d + 2);
  if (unit != 0) {
    bool shared = false;
    for (int f = 0; f <= st.highest && !shared; ++f) {
      const int od = st.get(3 + f);
      shared = f != font && od != 0 && st.get(od + 2) == unit;
    }
    if (!shared && unit >= 1 && unit <= 16) UIOCLS(unit, 0);
  }
  st.set(3 + font, 0);
  free_entries(st, font, 0, true);
}

void DEVFNT(int font, int device_font) {
  const std::int32_t iv[2] = {font, device_font};
  journal(39, iv, {});
  JournalScope scope(39);
  IglSta& s = iglsta;
  if (device_font < 0 || device_font > s.highest_device_font) return kernel_error(39, 2);
  // The map has an entry for each kernel font 0..40; others have none.
  if (font >= 0 && font < static_cast<int>(s.device_font_map.size()))
    s.device_font_map[static_cast<std::size_t>(font)] = device_font;
}

int stroke_store_word(int index) { return stroke_store().get(index); }
int stroke_store_next_free() { return stroke_store().next_free; }

}  // namespace vp
