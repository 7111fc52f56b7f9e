// The rasterizer front (front.hpp): pools, rings, the character cache, the
// open-font list and font files, the font directory and fallback fonts, the
// selection and the opening of fonts.
#include "vplib/rasterizer/front.hpp"

#include <type_traits>
#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <new>

#include "vmbase/datenum.hpp"
#include "vplib/rasterizer/engine.hpp"

namespace vp::fr {

const FontKindOps* fr_kind_ops[3] = {nullptr, nullptr, nullptr};

namespace {

constexpr std::int32_t kCacheBudget = 70000;
constexpr std::int32_t kBufferBudget = 120000;
constexpr std::int32_t kBufferBudgetMultiByte = 300000;
constexpr std::uint32_t kRingHeadBytes = 8;  // what a ring head is charged
constexpr std::uint32_t kCharBufferBytes = 16384;
constexpr std::uint32_t kSymsetBufferBytes = 512;

constexpr std::int32_t kFallbackTypefaces[15] = {6305, 6309, 6307, 6311, 6306, 6310, 6308, 6312,
                                                 5720, 5721, 5723, 5724, 5717, 5718, 5719};

struct Selection {
  std::uint16_t flags = 0;  // request flags & 0x3c00
  const void* source = nullptr;
  std::int16_t symset = 0;
  std::int32_t typeface = 0;
  const std::uint8_t* entry = nullptr;
  bool by_name = false;
  char name[kFontNameBytes] = {};
  int search = 1;
  std::int16_t fallback[5] = {-1, -1, -1, -1, -1};
  std::uint16_t fallback_disabled = 0;
  const std::uint8_t* last_fallback = nullptr;
};

struct SymsetKind {
  const char* file;
  std::string path;
  std::uint8_t* directory = nullptr;  // absent: no set is found
  std::uint8_t buffer[kSymsetBufferBytes] = {};
  int first = 0, last = 0;
};

struct Front {
  std::int32_t budget[2] = {0, 0};
  std::uint16_t flags = 0x16;
  FrontConfig config;
  // Character cache.
  Ring* fonts = nullptr;
  Ring* chars = nullptr;
  CacheFont* current = nullptr;
  FontRequest request_copy{};
  bool have_copy = false;
  CharImage* oversized = nullptr;
  // Open fonts.
  Ring* open_fonts = nullptr;
  std::int16_t open_files = 0;
  std::int32_t global_hint_typeface = 0;
  OpenFont* current_font = nullptr;
  void* char_buffer = nullptr;
  // Directory.
  std::span<const std::uint8_t> preloaded;
  const std::uint8_t* dir = nullptr;
  bool dir_owned = false;  // read from a file into a pool block (not the preloaded one)
  std::uint32_t dir_bytes = 0;
  int entries = 0;
  std::uint16_t fallback_index[15] = {};
  std::uint16_t pattern = 0;
  int count_5500 = 0;
  Selection sel;
  SymsetKind symsets[2] = {{"uif.ss", {}, nullptr, {}, 0, 0}, {"utt.ss", {}, nullptr, {}, 0, 0}};
  int symset_loaded = 0;
  struct Saved {
    bool valid = false;
    const std::uint8_t* dir = nullptr;
    bool dir_owned = false;
    std::uint32_t dir_bytes = 0;
    int entries = 0;
    std::uint16_t fallback_index[15] = {};
    std::uint16_t pattern = 0;
    int count_5500 = 0;
    Selection sel;
  } saved;
};
Front fr;

// A block: an 8-byte header whose first word is its charge, then the
// cleared bytes handed out.
void* pool_alloc(int pool, std::uint32_t charge_bytes, std::size_t actual) {
  const std::uint32_t charge = fr_pool_charge(charge_bytes);
  if (pool < 0 || pool > 1 || fr.budget[pool] < static_cast<std::int64_t>(charge)) return nullptr;
  auto* raw = static_cast<std::uint8_t*>(std::calloc(1, 8 + std::max<std::size_t>(actual, charge_bytes)));
  if (!raw) return nullptr;
  std::memcpy(raw, &charge, sizeof charge);
  fr.budget[pool] -= static_cast<std::int32_t>(charge);
  return raw + 8;
}

template <class T>
T* pool_new(int pool, std::uint32_t charge_bytes) {
  void* p = pool_alloc(pool, charge_bytes, sizeof(T));
  static_assert(std::is_trivially_destructible_v<T>, "a record in a memory block is never destroyed");
  return p ? new (p) T{} : nullptr;
}

std::uint16_t u16(const std::uint8_t* p) { return static_cast<std::uint16_t>(p[0] | p[1] << 8); }
std::uint32_t u32(const std::uint8_t* p) {
  return static_cast<std::uint32_t>(p[0] | p[1] << 8 | p[2] << 16) | static_cast<std::uint32_t>(p[3]) << 24;
}

bool by_name(const FontRequest& r) { return (r.flags & 0x400) == 0 && r.typeface == 0; }

std::string_view request_name(const FontRequest& r) {
  const auto* s = static_cast<const char*>(r.source);
  if (!s) return {};
  return std::string_view(s, strnlen(s, kFontNameBytes - 1));
}

std::string_view stored(const char* name) { return std::string_view(name, strnlen(name, kFontNameBytes - 1)); }

void store_name(char* to, std::string_view name) {
  std::memset(to, 0, kFontNameBytes);
  if (!name.empty()) std::memcpy(to, name.data(), std::min<std::size_t>(name.size(), kFontNameBytes - 1));
}

CacheFont* font_of(Ring* r) { return reinterpret_cast<CacheFont*>(r); }
CharImage* image_of(Ring* r) { return reinterpret_cast<CharImage*>(r); }
OpenFont* open_of(Ring* r) { return reinterpret_cast<OpenFont*>(r); }

int kind_slot(int kind) { return kind == 0 ? 0 : kind == 0x1000 ? 1 : kind == 0x2000 ? 2 : -1; }

}  // namespace

// ---- pools ---------------------------------------------------------------

void fr_pool_init() {
  fr.budget[0] = kCacheBudget;
  // A multi-byte code set needs room for more characters' data.
  fr.budget[1] = vm::ceucchk() > 0 ? kBufferBudgetMultiByte : kBufferBudget;
}

void* fr_pool_alloc(int pool, std::uint32_t bytes) { return pool_alloc(pool, bytes, bytes); }

void fr_pool_free(int pool, void* block) {
  if (!block || (!fr.preloaded.empty() && block == fr.preloaded.data())) return;
  auto* raw = static_cast<std::uint8_t*>(block) - 8;
  std::uint32_t charge = 0;
  std::memcpy(&charge, raw, sizeof charge);
  if (pool >= 0 && pool <= 1) fr.budget[pool] += static_cast<std::int32_t>(charge);
  std::free(raw);
}

std::int32_t fr_pool_left(int pool) { return pool >= 0 && pool <= 1 ? fr.budget[pool] : 0; }

// ---- rings ---------------------------------------------------------------

void fr_list_init(Ring* e) { e->next = e->prev = e; }
int fr_list_is_empty(const Ring* head) { return head->next == head ? 1 : 0; }
void fr_list_unlink(Ring* e) {
  e->prev->next = e->next;
  e->next->prev = e->prev;
  fr_list_init(e);
}
void fr_list_insert(Ring* head, Ring* e) {
  e->next = head->next;
  e->prev = head;
  head->next->prev = e;
  head->next = e;
}

// ---- requests and configuration -------------------------------------------

bool same_request(const FontRequest& a, const FontRequest& b) {
  return a.typeface == b.typeface && a.vsize == b.vsize && a.hsize == b.hsize && a.slant_num == b.slant_num &&
         a.slant_den == b.slant_den && a.rot_cos == b.rot_cos && a.rot_sin == b.rot_sin && a.xres == b.xres &&
         a.yres == b.yres && a.xweight == b.xweight && a.yweight == b.yweight && a.xthick == b.xthick &&
         a.ythick == b.ythick && a.symset == b.symset && a.flags == b.flags && a.source == b.source;
}

void fr_request_copy(FontRequest& to, const FontRequest& from) {
  to = FontRequest{};
  to = from;
}

void fr_configure(const FrontConfig& c) {
  fr.config.bitmap_unit_bytes = std::clamp(c.bitmap_unit_bytes, 1, 4);
  fr.config.file_limit = c.file_limit;
  // The directory of the directory files is taken only while the one held
  // is shorter than 2 characters.
  if (fr.config.directory_dir.size() < 2) fr.config.directory_dir = c.directory_dir.substr(0, 63);
  fr.config.font_dir = c.font_dir.substr(0, 63);
  fr.config.size_threshold = c.size_threshold;
}

const FrontConfig& fr_config() { return fr.config; }

// ---- character cache -------------------------------------------------------

int fr_cache_init() {
  if (!(fr.flags & 0x4)) return kCacheNotInit;
  Ring* a = pool_new<Ring>(kCachePool, kRingHeadBytes);
  if (!a) return kCacheNotInit;
  Ring* b = pool_new<Ring>(kCachePool, kRingHeadBytes);
  if (!b) {
    fr_pool_free(kCachePool, a);
    return kCacheNotInit;
  }
  fr_list_init(a);
  fr_list_init(b);
  fr.fonts = a;
  fr.chars = b;
  fr.current = nullptr;
  fr.have_copy = false;
  fr.request_copy = FontRequest{};
  fr.oversized = nullptr;
  fr.flags &= static_cast<std::uint16_t>(~0x4);
  return 0;
}

void fr_cache_exit() {
  if (fr.flags & 0x4) return;
  // The characters go with their fonts (none is left naming a released
  // font), then the fonts from the tail.
  while (!fr_list_is_empty(fr.chars)) fr_cache_evict_char(image_of(fr.chars->prev));
  while (!fr_list_is_empty(fr.fonts)) fr_cache_delete_font(font_of(fr.fonts->prev));
  fr_pool_free(kCachePool, fr.fonts);
  fr_pool_free(kCachePool, fr.chars);
  fr.fonts = fr.chars = nullptr;
  fr.current = nullptr;
  fr.flags |= 0x4;
}

int fr_cache_select_font(const FontRequest& r) {
  if (fr.flags & 0x4) return kNoCacheFont;
  const bool named = by_name(r);
  const auto matches = [&](const CacheFont* f) {
    return same_request(f->request, r) && (!named || stored(f->name) == request_name(r));
  };
  if (fr.current && matches(fr.current)) return 0;
  if (fr.current && fr.current->chars == 0) fr_cache_delete_font(fr.current);
  fr.current = nullptr;
  fr.have_copy = false;
  CacheFont* found = nullptr;
  for (Ring* e = fr.fonts->next; e != fr.fonts; e = e->next)
    if (matches(font_of(e))) {
      found = font_of(e);
      break;
    }
  if (found) {
    fr_list_unlink(&found->link);
    fr_list_insert(fr.fonts, &found->link);
  } else {
    void* p = fr_cache_alloc(kCacheFontBytes);
    if (!p) return kNoCacheFont;
    static_assert(std::is_trivially_destructible_v<CacheFont>, "a record in a memory block is never destroyed");
    found = new (p) CacheFont{};
    fr_list_insert(fr.fonts, &found->link);
    fr_request_copy(found->request, r);
    if (named) store_name(found->name, request_name(r));
    found->chars = 0;
  }
  // Age the characters: each keeps one move to the front until the next
  // selection.
  for (Ring* e = fr.chars->next; e != fr.chars; e = e->next) {
    if (image_of(e)->older) break;
    image_of(e)->older = 1;
  }
  fr.current = found;
  fr_request_copy(fr.request_copy, r);
  fr.have_copy = true;
  return 0;
}

int fr_cache_drop_font(const FontRequest& r) {
  if (int st = fr_cache_select_font(r)) return st;
  CacheFont* f = fr.current;
  // Its characters go with it, so that none names a released font.
  for (Ring* e = fr.chars->next; e != fr.chars;) {
    Ring* next = e->next;
    if (image_of(e)->owner == f) {
      if (fr.oversized == image_of(e)) fr.oversized = nullptr;
      fr_list_unlink(e);
      fr_pool_free(kCachePool, e);
    }
    e = next;
  }
  fr_cache_delete_font(f);
  return 0;
}

void fr_cache_delete_font(CacheFont* f) {
  if (!f) return;
  if (f == fr.current) {
    fr.current = nullptr;
    fr.have_copy = false;
  }
  fr_list_unlink(&f->link);
  fr_pool_free(kCachePool, f);
}

void fr_cache_add_char(CharImage* image, std::uint16_t code) {
  if (static_cast<std::uint32_t>(image->bpr) * image->rows > fr.config.size_threshold) fr.oversized = image;
  image->older = 0;
  fr_list_insert(fr.chars, &image->link);
  image->code = code;
  image->owner = fr.current;
  if (fr.current) ++fr.current->chars;
}

void* fr_cache_alloc(std::uint32_t bytes) {
  if (fr.oversized) fr_cache_evict_char(fr.oversized);
  for (;;) {
    if (void* p = fr_pool_alloc(kCachePool, bytes)) return p;
    if (!fr.chars || fr_list_is_empty(fr.chars)) return nullptr;
    fr_cache_evict_char(image_of(fr.chars->prev));
  }
}

void fr_cache_evict_char(CharImage* image) {
  if (fr.oversized == image) fr.oversized = nullptr;
  if (CacheFont* owner = image->owner) {
    if (owner->chars > 0) --owner->chars;
    if (owner->chars == 0 && owner != fr.current) fr_cache_delete_font(owner);
  }
  fr_list_unlink(&image->link);
  fr_pool_free(kCachePool, image);
}

void fr_cache_free(void* block) { fr_pool_free(kCachePool, block); }

CharImage* fr_cache_find(std::uint16_t code) {
  if (!fr.chars) return nullptr;
  for (Ring* e = fr.chars->next; e != fr.chars; e = e->next) {
    CharImage* c = image_of(e);
    if (c->code == code && c->owner == fr.current) {
      if (c->older) {
        c->older = 0;
        fr_list_unlink(e);
        fr_list_insert(fr.chars, e);
      }
      return c;
    }
  }
  return nullptr;
}

CacheFont* fr_cache_current() { return fr.current; }

// ---- open fonts and files -----------------------------------------------

int fr_fontlist_init() {
  fr.open_files = 0;
  fr.global_hint_typeface = 0;
  fr.open_fonts = pool_new<Ring>(kBufferPool, kRingHeadBytes);
  if (!fr.open_fonts) return kNoListHead;
  fr_list_init(fr.open_fonts);
  return 0;
}

void fr_fontlist_exit() {
  if (!fr.open_fonts) return;
  while (!fr_list_is_empty(fr.open_fonts)) fr_font_close(open_of(fr.open_fonts->prev));
  fr_pool_free(kBufferPool, fr.open_fonts);
  fr.open_fonts = nullptr;
}

void fr_font_close(OpenFont* f) {
  if (!f) return;
  if (f->ops && f->ops->close) f->ops->close(*f);
  fr_file_close(*f);
  if (fr.current_font == f) fr.current_font = nullptr;
  fr_list_unlink(&f->link);
  fr_pool_free(kBufferPool, f);
}

void* fr_buffer_alloc(std::uint32_t bytes) {
  for (;;) {
    if (void* p = fr_pool_alloc(kBufferPool, bytes)) return p;
    if (!fr.open_fonts || fr_list_is_empty(fr.open_fonts)) return nullptr;
    OpenFont* tail = open_of(fr.open_fonts->prev);
    if (tail->locked) return nullptr;
    fr_font_close(tail);
  }
}

void fr_buffer_free(void* block) { fr_pool_free(kBufferPool, block); }

std::string fr_join_path(std::string_view dir, std::string_view name) {
  if (name.find('/') != std::string_view::npos || dir.empty()) return std::string(name);
  std::string out(dir);
  if (out.back() != '/') out += '/';
  out += name;
  return out;
}

int fr_file_open(const std::uint8_t* entry, OpenFont& font) {
  if (font.fd != -1) return 0;
  while (fr.open_files >= static_cast<int>(fr.config.file_limit)) {
    OpenFont* victim = nullptr;
    if (fr.open_fonts)
      for (Ring* e = fr.open_fonts->prev; e != fr.open_fonts; e = e->prev)
        if (open_of(e)->fd != -1) {
          victim = open_of(e);
          break;
        }
    if (!victim) return kFileLimit;
    fr_file_close(*victim);
  }
  const std::string path = fr_join_path(fr.config.font_dir, fr_directory_name(entry));
  const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return kFontFileOpen;
  font.fd = fd;
  ++fr.open_files;
  return 0;
}

void fr_file_close(OpenFont& font) {
  if (font.fd == -1) return;
  ::close(font.fd);
  font.fd = -1;
  --fr.open_files;
}

int fr_open_files() { return fr.open_files; }

// ---- the font directory ------------------------------------------------------

// Gives back a directory the front read (not a preloaded one).
static void release_directory() {
  if (fr.dir && fr.dir_owned) fr_buffer_free(const_cast<std::uint8_t*>(fr.dir));
  fr.dir = nullptr;
  fr.dir_owned = false;
  fr.dir_bytes = 0;
  fr.entries = 0;
}

DirEntry fr_entry(const std::uint8_t* e) {
  if (!e) return {};
  return DirEntry{static_cast<std::int32_t>(u32(e)), u32(e + 4), u32(e + 8), u16(e + 12), u16(e + 14)};
}

void fr_set_preloaded_directory(std::span<const std::uint8_t> d) {
  // A directory taken from the old preloaded one goes with it.
  if (fr.dir && !fr.dir_owned) release_directory();
  fr.preloaded = d;
}

int fr_directory_load(std::string_view file_name) {
  fr.sel = Selection{};
  release_directory();
  if (!fr.preloaded.empty()) {
    if (fr.preloaded.size() < 4) return kDirCannotRead;
    fr.dir = fr.preloaded.data();
    fr.dir_bytes = static_cast<std::uint32_t>(std::min<std::size_t>(fr.preloaded.size(), UINT32_MAX));
  } else {
    const std::string path = fr_join_path(fr.config.directory_dir, file_name);
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) return kDirCannotOpen;
    const off_t length = ::lseek(fd, 0, SEEK_END);
    // The length is a 16-bit count: larger directories are not supported.
    if (length < 4 || length >= 65536) {
      ::close(fd);
      return kDirCannotRead;
    }
    void* block = fs_load_block(fd, static_cast<std::uint16_t>(length), 0);
    ::close(fd);
    if (!block) return kDirCannotRead;
    fr.dir = static_cast<const std::uint8_t*>(block);
    fr.dir_owned = true;
    fr.dir_bytes = static_cast<std::uint32_t>(length);
  }
  // The entries must lie within the file.
  const int n = u16(fr.dir);
  if (4 + 16 * static_cast<std::uint32_t>(n) > fr.dir_bytes) {
    release_directory();
    return kDirCannotRead;
  }
  fr.entries = n;
  return 0;
}

int fr_directory_entries() { return fr.dir ? fr.entries : 0; }

const std::uint8_t* fr_directory_entry(int i) {
  if (!fr.dir || i < 0 || i >= fr.entries) return nullptr;
  return fr.dir + 4 + 16 * i;
}

std::string_view fr_directory_name(const std::uint8_t* entry) {
  if (!entry || !fr.dir) return {};
  const std::uint32_t area = 4 + 16 * static_cast<std::uint32_t>(fr.entries);
  const std::uint64_t at = std::uint64_t{area} + fr_entry(entry).name_offset;
  if (at >= fr.dir_bytes) return {};
  const auto* s = reinterpret_cast<const char*>(fr.dir + at);
  const std::size_t room = fr.dir_bytes - at;
  const std::size_t n = strnlen(s, room);
  if (n == room) return {};  // no terminating NUL inside the directory
  return std::string_view(s, n);
}

int fr_directory_init_from(std::string_view file_name) {
  const int st = fr_directory_load(file_name);
  if (st != 0 && st != kDirCannotOpen) return st;
  if (st == 0) fr.flags &= static_cast<std::uint16_t>(~0x10);
  if (st == kDirCannotOpen) fr.entries = 0;
  fr.count_5500 = 0;
  fr.pattern = 0;
  std::uint16_t mask = 0;
  int found = 0;
  bool nonresident_seen = false, last_found_resident = false;
  for (int i = 0; i < fr_directory_entries(); ++i) {
    const DirEntry e = fr_entry(fr_directory_entry(i));
    if (e.typeface == 5500 || e.typeface == 5501) {
      ++fr.count_5500;
      continue;
    }
    const bool resident = (e.flags & 0x3000) == 0;
    int k = 0;
    for (; k < 15; ++k) {
      if (kFallbackTypefaces[k] == e.typeface) break;
      if (!resident) nonresident_seen = true;
    }
    if (k < 15) {
      fr.fallback_index[k] = static_cast<std::uint16_t>(i);
      mask = static_cast<std::uint16_t>(mask | 1u << k);
      ++found;
      last_found_resident = resident;
    }
  }
  if (nonresident_seen && found > 0 && last_found_resident) return kFallbackCount;
  // No fallback typefaces at all: the fonts have no fallback.
  if (found == 0) return 0;
  const std::uint16_t want = found == 3 ? 0x4300 : found == 5 ? 0x4f00 : found == 7 ? 0x7f00 : found == 15 ? 0x7fff : 0;
  if (want == 0) return kFallbackCount;
  if (mask != want) return kFallbackMask;
  fr.pattern = mask;
  return 0;
}

int fr_directory_init() { return fr_directory_init_from("if.fnt"); }

std::uint16_t fr_fallback_pattern() { return fr.pattern; }

const std::uint8_t* fr_fallback_entry(int i) {
  if (i < 0 || i >= 5 || fr.sel.fallback[i] < 0) return nullptr;
  return fr_directory_entry(fr.sel.fallback[i]);
}

void fr_fallback_setup(int s) {
  if (!fr.dir) return;
  for (auto& f : fr.sel.fallback) f = -1;
  if (fr.pattern == 0) return;  // no fallback typefaces in the directory
  int n = 0;
  const auto append = [&](int position) {
    // A position the pattern does not hold falls back to the group's first.
    if (!(fr.pattern & (1u << position))) {
      const int first = position < 8 ? 0 : position < 12 ? 8 : position < 14 ? 12 : 14;
      position = first;
    }
    if (n < 5) fr.sel.fallback[n++] = static_cast<std::int16_t>(fr.fallback_index[position]);
  };
  if (fr.pattern == 0x4300) s &= 2;
  if (fr.pattern == 0x7fff) {
    append(s & 7);
    fr.sel.search += 1;
  }
  append(8 + (s & 3));
  if (fr.pattern == 0x7fff || fr.pattern == 0x7f00) {
    append(12 + (s & 1));
    fr.sel.search += 1;
  }
  append(14);
  fr.sel.search += 2;
}

const std::int16_t* fr_fallback_list() { return fr.sel.fallback; }
int fr_fonts_to_search() { return fr.sel.search; }

// ---- selection and opening -------------------------------------------------

int fr_font_changed(const FontRequest& r) {
  const bool named = (r.flags & 0xc00) == 0 && r.typeface == 0;
  if (named) {
    if (fr.sel.by_name && stored(fr.sel.name) == request_name(r) && fr.sel.symset == r.symset) return 0;
    store_name(fr.sel.name, request_name(r));
  } else if ((r.flags & 0x3c00) == fr.sel.flags && r.symset == fr.sel.symset && r.typeface == fr.sel.typeface &&
             r.source == fr.sel.source) {
    return 0;
  }
  if ((r.flags & 0x400) == 0 && (r.flags & 0x3000) == 0) {
    const std::uint8_t* hit = nullptr;
    for (int i = 0; i < fr_directory_entries(); ++i)
      if (fr_entry(fr_directory_entry(i)).typeface == r.typeface) {
        hit = fr_directory_entry(i);
        break;
      }
    if (!hit) {
      fr.sel.typeface = 0;
      return kTypefaceAbsent;
    }
    fr.sel.entry = hit;
  }
  fr.sel.flags = static_cast<std::uint16_t>(r.flags & 0x3c00);
  fr.sel.typeface = r.typeface;
  fr.sel.source = r.source;
  fr.sel.symset = r.symset;
  fr.sel.by_name = named;
  fr.sel.search = 1;
  return 0;
}

int fr_load_font(int index, bool close_only, OpenFont*& result) {
  result = nullptr;
  OpenFont want{};
  const std::uint8_t* entry = nullptr;
  if (index == 0) {
    want.typeface = fr.sel.typeface;
    want.symset = fr.sel.symset;
    want.request_flags = fr.sel.flags;
    want.by_name = fr.sel.by_name;
    want.source = fr.sel.by_name ? static_cast<const void*>(fr.sel.name) : fr.sel.source;
    if (want.by_name) store_name(want.name, stored(fr.sel.name));
    want.kind = fr.sel.flags & 0x3000;
    if (want.kind == 0) entry = fr.sel.entry;
    want.fallback = want.symset >= 0;
    if (want.kind == 0x2000 && want.fallback) want.cmap_platform = 3, want.cmap_encoding = 1;
  } else {
    if (fr.sel.fallback_disabled) return kFallbackDisabled;
    entry = fr_fallback_entry(index - 1);
    if (!entry) return kFallbackDisabled;
    want.typeface = fr_entry(entry).typeface;
    want.fallback = true;
  }
  OpenFont* match = nullptr;
  for (Ring* e = fr.open_fonts ? fr.open_fonts->next : nullptr; e && e != fr.open_fonts; e = e->next) {
    OpenFont* f = open_of(e);
    if (f->kind != want.kind) continue;
    if (want.kind == 0x2000 && (f->cmap_platform != want.cmap_platform || f->cmap_encoding != want.cmap_encoding))
      continue;
    const bool same = want.by_name ? (f->by_name && stored(f->name) == stored(want.name))
                                   : (!f->by_name && f->typeface == want.typeface && f->symset == want.symset &&
                                      f->source == want.source && f->request_flags == want.request_flags);
    if (same) {
      match = f;
      // A font found by its name takes the symbol set of the request.
      if (want.by_name) match->symset = want.symset;
      break;
    }
  }
  if (fr.open_fonts && !fr_list_is_empty(fr.open_fonts)) {
    OpenFont* front = open_of(fr.open_fonts->next);
    if (front != match) front->locked = 0;
  }
  if (close_only) {
    if (match) fr_font_close(match);
    return 0;
  }
  if (!match) {
    if (!fr.open_fonts) return kNoFontMemory;
    const int slot = kind_slot(want.kind);
    const FontKindOps* ops = slot >= 0 ? fr_kind_ops[slot] : nullptr;
    void* p = fr_buffer_alloc(kOpenFontBytes);
    if (!p) return kNoFontMemory;
    static_assert(std::is_trivially_destructible_v<OpenFont>, "a record in a memory block is never destroyed");
    match = new (p) OpenFont{want};
    fr_list_init(&match->link);
    match->self = match;
    match->fd = -1;
    match->entry = entry;
    match->in_memory = (want.request_flags & 0x400) != 0;
    match->second_source = (want.request_flags & 0x800) != 0;
    if (want.by_name) {
      match->source = match->name;
      match->symset = fr.sel.symset;
    }
    if (!ops || !ops->open) {
      fr_buffer_free(match);
      return kUnknownKind;
    }
    match->ops = ops;
    if (int st = ops->open(match->source, *match)) {
      fr_buffer_free(match);
      return st & 0xffff;
    }
    fr_list_insert(fr.open_fonts, &match->link);
  } else if (fr.open_fonts->next != &match->link) {
    match->locked = 1;
    fr_list_unlink(&match->link);
    fr_list_insert(fr.open_fonts, &match->link);
  }
  if (fr.sel.search < 2 && match->fallback) {
    if (match->kind == 0) {
      fr.sel.fallback_disabled = 0;
      fr_fallback_setup(match->entry ? fr_entry(match->entry).flags : 0);
    } else {
      fr.sel.fallback_disabled = 0x3000;
    }
  }
  match->locked = 1;
  fr.current_font = match;
  result = match;
  return 0;
}

std::uint32_t fr_map_code(std::uint32_t code, int) { return code; }

void fr_symset_init() {
  fr.symset_loaded = 0;
  for (SymsetKind& k : fr.symsets) {
    k.path = fr_join_path(fr.config.directory_dir, k.file);
    k.first = k.last = 0;
  }
}

void fr_symset_range(int flags, int& first, int& last) {
  const SymsetKind& k = fr.symsets[(flags & 0x3000) == 0x2000 ? 1 : 0];
  first = k.first;
  last = k.last;
}

int fr_symset_select(int set, int flags) {
  if (set == fr.symset_loaded) return 1;
  fr.symset_loaded = 0;
  const int wanted = (flags & 0x3000) == 0x2000 ? 1 : 0;
  for (int kind = 0; kind < 2; ++kind) {
    SymsetKind& k = fr.symsets[kind];
    k.first = k.last = 0;
    // The symbol-set directories are not read, so no set is found in them.
    const bool found = false;
    if (!found) {
      if (kind == wanted) return 0;
      continue;
    }
  }
  return 1;
}

// ---- the front's start and end ---------------------------------------------

int fr_front_open() {
  if (!(fr.flags & 0x2)) return kFrontOpen;
  if (int st = fr_fontlist_init()) return st;
  fr.char_buffer = fr_buffer_alloc(kCharBufferBytes);
  if (!fr.char_buffer) {
    fr_fontlist_exit();
    return kNoCharBuffer;
  }
  if (int st = fr_directory_init()) {
    release_directory();
    fr.flags |= 0x10;
    fr_buffer_free(fr.char_buffer);
    fr.char_buffer = nullptr;
    fr_fontlist_exit();
    return st;
  }
  fr_symset_init();
  fr.flags &= static_cast<std::uint16_t>(~0x2);
  return 0;
}

void fr_front_close() {
  if (fr.flags & 0x2) return;
  fr_buffer_free(fr.char_buffer);
  fr.char_buffer = nullptr;
  fr_fontlist_exit();
  release_directory();
  fr.flags |= 0x10;
  fr.flags |= 0x2;
}

std::uint8_t* fr_char_buffer() { return static_cast<std::uint8_t*>(fr.char_buffer); }
int fr_substitute_count() { return fr.count_5500; }
int fr_bitmap_unit_bytes() { return fr.config.bitmap_unit_bytes; }

void fr_directory_push() {
  auto& k = fr.saved;
  k.valid = true;
  k.dir = fr.dir;
  k.dir_owned = fr.dir_owned;
  k.dir_bytes = fr.dir_bytes;
  k.entries = fr.entries;
  std::copy(std::begin(fr.fallback_index), std::end(fr.fallback_index), k.fallback_index);
  k.pattern = fr.pattern;
  k.count_5500 = fr.count_5500;
  k.sel = fr.sel;
  fr.dir = nullptr;
  fr.dir_owned = false;
  fr.dir_bytes = 0;
  fr.entries = 0;
}

void fr_directory_pop() {
  auto& k = fr.saved;
  if (!k.valid) return;
  release_directory();
  fr.dir = k.dir;
  fr.dir_owned = k.dir_owned;
  fr.dir_bytes = k.dir_bytes;
  fr.entries = k.entries;
  std::copy(std::begin(k.fallback_index), std::end(k.fallback_index), fr.fallback_index);
  fr.pattern = k.pattern;
  fr.count_5500 = k.count_5500;
  fr.sel = k.sel;
  k = Front::Saved{};
}

std::uint16_t fr_module_flags() { return fr.flags; }
OpenFont* fr_current_font() { return fr.current_font; }

}  // namespace vp::fr
