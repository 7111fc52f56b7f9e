// The rasterizer front: its two budgeted memory pools, the character cache,
// the open-font list and font files, the font directory with the fallback
// fonts, and the current font selection. One module, one instance of state
// (`fr_front`), one thread; every operation answers a 16-bit status in the
// low half of its result (0 success) or a null block, never a message.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>

namespace vp::fr {

// Statuses of the front.
enum : int {
  kDirCannotOpen = 3,
  kDirCannotRead = 4,
  kFallbackMask = 5,
  kFallbackCount = 8,
  kCacheNotInit = 32,
  kFrontOpen = 33,
  kUnknownKind = 52,
  kNoCacheFont = 53,
  kFallbackDisabled = 64,
  kTypefaceAbsent = 65,
  kFontFileOpen = 66,
  kNoListHead = 92,
  kNoCharBuffer = 602,
  kFileLimit = 803,
  kNoFontMemory = 804,
};

// Pools: 0 the cache pool, 1 the buffer pool. A block of n bytes is charged
// n plus an 8-byte header, rounded up to a multiple of 8.
inline constexpr int kCachePool = 0, kBufferPool = 1;
void fr_pool_init();
void* fr_pool_alloc(int pool, std::uint32_t bytes);
void fr_pool_free(int pool, void* block);
std::int32_t fr_pool_left(int pool);  // the pool's remaining budget
// The charge of a request for n bytes.
constexpr std::uint32_t fr_pool_charge(std::uint32_t n) { return (n + 15) & ~7u; }

// Circular doubly linked rings with a head element of their own; insertion
// is behind the head, the tail is the least recently used.
struct Ring {
  Ring* next = nullptr;
  Ring* prev = nullptr;
};
void fr_list_init(Ring* e);
int fr_list_is_empty(const Ring* head);
void fr_list_unlink(Ring* e);
void fr_list_insert(Ring* head, Ring* e);

// The font request (the rasterizer's 52-byte record).
struct FontRequest {
  std::int32_t typeface = 0;
  std::int16_t vsize = 0, hsize = 0;
  std::int32_t slant_num = 0, slant_den = 0x10000;
  std::int32_t rot_cos = 0x10000, rot_sin = 0;
  std::uint32_t xres = 0, yres = 0;
  std::int32_t xweight = 0x10000, yweight = 0x10000;
  std::int16_t xthick = 0, ythick = 0;
  std::int16_t symset = 0;
  std::uint16_t flags = 0;
  const void* source = nullptr;  // font name (by name) or font data (flag 0x400)
};
bool same_request(const FontRequest& a, const FontRequest& b);
void fr_request_copy(FontRequest& to, const FontRequest& from);

// The name of a font asked for by name: the path of its file, as the font
// index gives it, up to the system's path width of 128 characters and its
// NUL (font files below /usr/share/fonts run past 63 characters).
inline constexpr std::size_t kFontNameBytes = 129;

struct CacheFont {
  Ring link;
  std::uint16_t chars = 0;
  FontRequest request;
  char name[kFontNameBytes] = {};
};
inline constexpr std::uint32_t kCacheFontBytes = 1152;
static_assert(sizeof(CacheFont) <= kCacheFontBytes, "a cache font record fits its block");

// The head of a cached character image (a bitmap or outline record).
struct CharImage {
  Ring link;
  std::uint16_t older = 0;
  CacheFont* owner = nullptr;
  std::uint16_t code = 0;
  std::uint16_t bpr = 0, rows = 0;
};

struct OpenFont;
struct CharRequest;
// The seven operations of a font kind. A kind that delivers outlines
// (Type 1, TrueType) builds the current character in `build_char`: it fills
// the request's contour count, its line, curve and third counts, its
// extrema count (the winding mode's runs), its frame (xmin, xmax, ymin,
// ymax in sub-pixel units of the front's precision, 4 bits for Type 1 and
// 6 for TrueType) and its advance (8782 units per em before the front's
// 12500 / 12447 correction). `emit_outline` then replays that outline,
// every point moved by (x, y), through the engine's outline sink
// (fs_state.sink), from begin character to end character: the front
// installs the outline-record sink for outline modes and the scan
// converter's sink for bitmaps, so one replay serves both.
struct FontKindOps {
  int (*open)(const void* source, OpenFont& font) = nullptr;
  int (*close)(OpenFont& font) = nullptr;
  int (*set_transform)(OpenFont& font, std::int32_t a, std::int32_t b, std::int32_t c, std::int32_t d) = nullptr;
  int (*select_char)(OpenFont& font, std::uint32_t code) = nullptr;
  int (*build_char)(OpenFont& font, CharRequest& request) = nullptr;
  int (*emit_outline)(OpenFont& font, std::int32_t x, std::int32_t y) = nullptr;
  int (*advance)(OpenFont& font) = nullptr;
};
// The operation tables by kind (0 resident, 0x1000 Type 1, 0x2000
// TrueType); a kind whose table is absent cannot be opened (52).
extern const FontKindOps* fr_kind_ops[3];

struct OpenFont {
  Ring link;
  OpenFont* self = nullptr;
  std::uint16_t locked = 0;
  const FontKindOps* ops = nullptr;
  int fd = -1;
  std::int32_t typeface = 0;
  std::int16_t symset = 0;
  bool fallback = false;  // fallback fonts enabled (the request's symbol set >= 0)
  std::uint16_t request_flags = 0;
  bool second_source = false;  // request flag 0x800
  bool in_memory = false;      // request flag 0x400
  int kind = 0;
  const void* source = nullptr;
  bool by_name = false;
  char name[kFontNameBytes] = {};
  int cmap_platform = 0, cmap_encoding = 0;
  std::uint16_t entry_flags = 0;
  const std::uint8_t* entry = nullptr;  // its directory entry
  // Design parameters: resident fonts take them from their header segment.
  double divisor = 8, xdesign = 72, ydesign = 72;
  std::int16_t vref = 0;                 // vertical reference offset (resident)
  double font_matrix[4] = {1, 0, 0, 1};  // a Type 1 font's own matrix
  std::int32_t xweight = 0x10000;        // handed to a TrueType font
  void* kind_data = nullptr;             // the kind's own records
};
inline constexpr std::uint32_t kOpenFontBytes = 712;
static_assert(sizeof(OpenFont) <= kOpenFontBytes, "an open font record fits its block");

// The front's configuration.
struct FrontConfig {
  int bitmap_unit_bytes = 1;
  std::uint16_t file_limit = 8;
  std::string directory_dir;  // the font directory and symbol-set files
  std::string font_dir;       // the font files
  std::uint16_t size_threshold = 4096;
};
void fr_configure(const FrontConfig& config);
const FrontConfig& fr_config();

// Character cache.
int fr_cache_init();
void fr_cache_exit();
int fr_cache_select_font(const FontRequest& request);
int fr_cache_drop_font(const FontRequest& request);
void fr_cache_delete_font(CacheFont* font);
void fr_cache_add_char(CharImage* image, std::uint16_t code);
void* fr_cache_alloc(std::uint32_t bytes);
void fr_cache_evict_char(CharImage* image);
void fr_cache_free(void* block);
// The cached image of a code for the current cache font, or null.
CharImage* fr_cache_find(std::uint16_t code);
CacheFont* fr_cache_current();

// Open fonts and font files.
int fr_fontlist_init();
void fr_fontlist_exit();
void fr_font_close(OpenFont* font);
void* fr_buffer_alloc(std::uint32_t bytes);
void fr_buffer_free(void* block);
int fr_file_open(const std::uint8_t* entry, OpenFont& font);
void fr_file_close(OpenFont& font);
std::string fr_join_path(std::string_view dir, std::string_view name);
int fr_open_files();

// The font directory: entries of 16 bytes after a 4-byte head, then the
// name area.
struct DirEntry {
  std::int32_t typeface = 0;
  std::uint32_t name_offset = 0;
  std::uint32_t header_offset = 0;
  std::uint16_t header_size = 0;
  std::uint16_t flags = 0;
};
DirEntry fr_entry(const std::uint8_t* entry);
// A preloaded directory (the font index's typeface table), or empty.
void fr_set_preloaded_directory(std::span<const std::uint8_t> directory);
int fr_directory_load(std::string_view file_name);
int fr_directory_init();
int fr_directory_init_from(std::string_view file_name);
int fr_directory_entries();
const std::uint8_t* fr_directory_entry(int index);
const std::uint8_t* fr_fallback_entry(int i);
// The entry's file name, or "" when its offset lies past the name area.
std::string_view fr_directory_name(const std::uint8_t* entry);
std::uint16_t fr_fallback_pattern();
void fr_fallback_setup(int style);
// The fallback list (five directory indexes, -1 unused) and the number of
// fonts to search.
const std::int16_t* fr_fallback_list();
int fr_fonts_to_search();

int fr_font_changed(const FontRequest& request);
int fr_load_font(int index, bool close_only, OpenFont*& result);
std::uint32_t fr_map_code(std::uint32_t code, int symset);
void fr_symset_init();
int fr_symset_select(int symset, int flags);
// The first and last code of the symbol set loaded for the kind of FLAGS
// (TrueType for 0x2000, else resident); 0 and 0 when none is loaded.
void fr_symset_range(int flags, int& first, int& last);

int fr_front_open();
void fr_front_close();
// The character data buffer (16384 bytes while the front is open).
std::uint8_t* fr_char_buffer();
// The configured bitmap unit in bytes.
int fr_bitmap_unit_bytes();
// The number of entries of the substitute typefaces 5500 and 5501.
int fr_substitute_count();
// Keeps the font directory and the selection aside (one level) and leaves
// the front without a directory; the restore releases the directory loaded
// meanwhile and brings the kept one back.
void fr_directory_push();
void fr_directory_pop();
std::uint16_t fr_module_flags();
OpenFont* fr_current_font();

}  // namespace vp::fr
