// "vokdev font run": the rasterizer's entry (fri_*), its front's memory
// pools, character cache, font list, font directory, fallback fonts and
// symbol sets, and the character builder's measures (fr_*). Memory blocks
// and cached character images are handles (@N); a font request is TYPEFACE
// VSIZE HSIZE XRES YRES.
#include <array>
#include <cstdint>
#include <deque>
#include <stdexcept>
#include <string>
#include <vector>

#include "font_run.hpp"
#include "gk_script.hpp"
#include "vplib/rasterizer/build.hpp"
#include "vplib/rasterizer/front.hpp"

namespace vokdev {

namespace {

using gkscript::Call;
namespace fr = vp::fr;

// The script's ring elements and a ring walked from one of them (the
// numbers of its elements, at most 16 steps).
fr::Ring& ring_element(int i) {
  static std::array<fr::Ring, 16> elements{};
  if (i < 0 || i >= 16) throw std::runtime_error("a ring element from 0 to 15 was expected");
  fr::Ring& e = elements[static_cast<std::size_t>(i)];
  if (!e.next) fr::fr_list_init(&e);
  return e;
}
std::vector<int> ring_walk(int from) {
  std::vector<int> out;
  const fr::Ring* start = &ring_element(from);
  const fr::Ring* base = start - from;
  for (const fr::Ring* e = start->next; e != start && out.size() < 16; e = e->next)
    out.push_back(static_cast<int>(e - base));
  return out;
}

// A block of one of the front's stores, and what it came from.
struct Block {
  enum Kind { kPool, kCache, kBuffer } kind = kPool;
  int pool = 0;
  void* p = nullptr;
};
std::deque<Block>& blocks() {
  static std::deque<Block> kept;
  return kept;
}
void out_block(Call& c, Block b) {
  if (!b.p) return c.out(0);
  c.out_handle(&blocks().emplace_back(b));
}
// The block of the kind given, taken out of use.
void* release(Call& c, Block::Kind kind) {
  Block* b = c.release<Block>();
  if (!b) return nullptr;
  if (b->kind != kind) throw std::runtime_error("a block of another store");
  void* p = b->p;
  b->p = nullptr;
  return p;
}
void out_image(Call& c, const fr::CharImage* im) {
  c.out_handle(const_cast<fr::CharImage*>(im));
  c.out(im ? im->code : 0);
  c.out(im ? im->bpr : 0);
  c.out(im ? im->rows : 0);
}
fr::OpenFont& scratch_font() {
  static fr::OpenFont font;
  return font;
}

}  // namespace

const gkscript::Table& font_front_routines() {
  // clang-format off
  static const gkscript::Table table{
      // ---- the entry ----
      {"fri_init", [](Call& c) { c.out(fr::fri_init()); }},
      // fri_configure UNIT FILE-LIMIT "DIRECTORY-DIR" "FONT-DIR" THRESHOLD
      {"fri_configure", [](Call& c) {
         const int unit = c.integer(), limit = c.integer();
         const std::string dir = c.text(), fonts = c.text();
         const int threshold = c.integer();
         fr::RasterConfig k;
         k.bitmap_unit = static_cast<std::uint16_t>(unit);
         k.file_limit = static_cast<std::uint16_t>(limit);
         k.directory_dir = dir;
         k.font_dir = fonts;
         k.size_threshold = static_cast<std::uint16_t>(threshold);
         c.out(fr::fri_configure(k));
       }},
      {"fri_enter", [](Call& c) { c.out(fr::fri_enter()); }},
      {"fri_exit", [](Call& c) { c.out(fr::fri_exit()); }},
      {"fri_set_font", [](Call& c) { c.out(fr::fri_set_font(font_request(c))); }},
      {"fri_drop_font", [](Call& c) {
         fr::FontRequest r = font_request(c);
         c.out(fr::fri_drop_font(r));
       }},
      // fri_get_char CODE OVERRIDE: result @image code bytes-per-row rows
      {"fri_get_char", [](Call& c) {
         const auto code = static_cast<std::uint32_t>(c.integer());
         fr::CharImage* im = nullptr;
         c.out(fr::fri_get_char(code, im, static_cast<std::int16_t>(c.integer())));
         out_image(c, im);
       }},
      {"fri_make_char", [](Call& c) {
         const auto code = static_cast<std::uint32_t>(c.integer());
         fr::CharImage* im = nullptr;
         c.out(fr::fri_make_char(code, im, static_cast<std::int16_t>(c.integer())));
         out_image(c, im);
       }},
      // fri_pair_kerning SIDE [FIRST SECOND ...]: result [values]
      {"fri_pair_kerning", [](Call& c) {
         const int side = c.integer();
         const std::vector<std::int32_t> codes = c.ints();
         std::vector<fr::KernPair> pairs;
         for (std::size_t i = 0; i + 1 < codes.size(); i += 2)
           pairs.push_back({static_cast<std::uint16_t>(codes[i]), static_cast<std::uint16_t>(codes[i + 1]), 0});
         c.out(fr::fri_pair_kerning(side, static_cast<int>(pairs.size()), pairs.data()));
         std::vector<int> values;
         for (const fr::KernPair& p : pairs) values.push_back(p.value);
         c.out_array(values);
       }},
      // fri_char_widths FIRST COUNT: result [widths]
      {"fri_char_widths", [](Call& c) {
         const auto first = static_cast<std::uint32_t>(c.integer());
         const int count = c.integer();
         if (count < 0 || count > 65536) throw std::runtime_error("a count from 0 to 65536 was expected");
         // Two 16-bit values a code: a buffer of 4 bytes a code.
         std::vector<std::int16_t> w(2 * static_cast<std::size_t>(count));
         c.out(fr::fri_char_widths(first, count, 4 * count, w.data()));
         c.out_array(w);
       }},

      // ---- memory: pools, the cache's and the front's buffers ----
      {"fr_pool_init", [](Call& c) { fr::fr_pool_init(); c.out(fr::fr_pool_left(0)); }},
      // The ring primitives on 16 elements of the script's, 0 to 15:
      // fr_list_init E; fr_list_insert H E and fr_list_unlink E: [the ring
      // of H, or of E, walked from it]; fr_list_is_empty H: 1 or 0
      {"fr_list_init", [](Call& c) {
         fr::fr_list_init(&ring_element(c.integer()));
         c.out(0);
       }},
      {"fr_list_insert", [](Call& c) {
         const int h = c.integer();
         fr::fr_list_insert(&ring_element(h), &ring_element(c.integer()));
         c.out_array(ring_walk(h));
       }},
      {"fr_list_unlink", [](Call& c) {
         const int e = c.integer();
         fr::fr_list_unlink(&ring_element(e));
         c.out_array(ring_walk(e));
       }},
      {"fr_list_is_empty", [](Call& c) { c.out(fr::fr_list_is_empty(&ring_element(c.integer()))); }},
      // fr_pool_alloc POOL BYTES: @block (0 when the pool has no room)
      {"fr_pool_alloc", [](Call& c) {
         const int pool = c.integer();
         const int bytes = c.integer();
         if (bytes < 0) throw std::runtime_error("a byte count was expected");
         out_block(c, {Block::kPool, pool, fr::fr_pool_alloc(pool, static_cast<std::uint32_t>(bytes))});
         c.out(fr::fr_pool_left(pool));
       }},
      {"fr_pool_free", [](Call& c) {
         const int pool = c.integer();
         Block* b = c.release<Block>();
         if (!b || b->kind != Block::kPool || b->pool != pool) throw std::runtime_error("a block of that pool");
         fr::fr_pool_free(pool, b->p);
         b->p = nullptr;
         c.out(fr::fr_pool_left(pool));
       }},
      {"fr_cache_init", [](Call& c) { c.out(fr::fr_cache_init()); }},
      {"fr_cache_exit", [](Call& c) { fr::fr_cache_exit(); c.out(0); }},
      {"fr_cache_select_font", [](Call& c) { c.out(fr::fr_cache_select_font(font_request(c))); }},
      {"fr_cache_drop_font", [](Call& c) { c.out(fr::fr_cache_drop_font(font_request(c))); }},
      // fr_cache_delete_font: the current cached font
      {"fr_cache_delete_font", [](Call& c) {
         fr::CacheFont* f = fr::fr_cache_current();
         if (f) fr::fr_cache_delete_font(f);
         c.out(f ? 0 : 1);
       }},
      {"fr_cache_alloc", [](Call& c) {
         const int bytes = c.integer();
         if (bytes < 0) throw std::runtime_error("a byte count was expected");
         out_block(c, {Block::kCache, 0, fr::fr_cache_alloc(static_cast<std::uint32_t>(bytes))});
       }},
      {"fr_cache_free", [](Call& c) {
         fr::fr_cache_free(release(c, Block::kCache));
         c.out(0);
       }},
      // fr_cache_add_char @image CODE;  fr_cache_evict_char @image
      {"fr_cache_add_char", [](Call& c) {
         fr::CharImage* im = c.handle<fr::CharImage>();
         if (!im) throw std::runtime_error("an image (@N) was expected");
         fr::fr_cache_add_char(im, static_cast<std::uint16_t>(c.integer()));
         c.out(0);
       }},
      {"fr_cache_evict_char", [](Call& c) {
         fr::CharImage* im = c.release<fr::CharImage>();
         if (!im) throw std::runtime_error("an image (@N) was expected");
         fr::fr_cache_evict_char(im);
         c.out(0);
       }},
      {"fr_fontlist_init", [](Call& c) { c.out(fr::fr_fontlist_init()); }},
      {"fr_fontlist_exit", [](Call& c) { fr::fr_fontlist_exit(); c.out(0); }},
      {"fr_buffer_alloc", [](Call& c) {
         const int bytes = c.integer();
         if (bytes < 0) throw std::runtime_error("a byte count was expected");
         out_block(c, {Block::kBuffer, 0, fr::fr_buffer_alloc(static_cast<std::uint32_t>(bytes))});
       }},
      {"fr_buffer_free", [](Call& c) {
         fr::fr_buffer_free(release(c, Block::kBuffer));
         c.out(0);
       }},
      {"fr_join_path", [](Call& c) {
         const std::string dir = c.text();
         c.out_text(fr::fr_join_path(dir, c.text()));
       }},
      // fr_file_open INDEX: the directory entry's font file opened into the
      // run's font record;  fr_file_close, fr_font_close close it
      {"fr_file_open", [](Call& c) {
         const std::uint8_t* e = fr::fr_directory_entry(c.integer());
         if (!e) throw std::runtime_error("no directory entry of that index");
         c.out(fr::fr_file_open(e, scratch_font()));
         c.out(scratch_font().fd >= 0 ? 1 : 0);
       }},
      {"fr_file_close", [](Call& c) {
         fr::fr_file_close(scratch_font());
         c.out(scratch_font().fd >= 0 ? 1 : 0);
       }},
      // fr_font_close INDEX: the font the list holds for that entry
      {"fr_font_close", [](Call& c) {
         fr::OpenFont* f = nullptr;
         const int r = fr::fr_load_font(c.integer(), true, f);
         if (f) fr::fr_font_close(f);
         c.out(r);
       }},

      // ---- the front's start and end, the font directory, fallback fonts
      // and symbol sets ----
      {"fr_front_open", [](Call& c) { c.out(fr::fr_front_open()); }},
      {"fr_front_close", [](Call& c) { fr::fr_front_close(); c.out(0); }},
      {"fr_directory_init", [](Call& c) {
         c.out(fr::fr_directory_init());
         c.out(fr::fr_directory_entries());
       }},
      {"fr_directory_load", [](Call& c) {
         c.out(fr::fr_directory_load(c.text()));
         c.out(fr::fr_directory_entries());
       }},
      // fr_directory_entry I, fr_directory_name I: whether the directory has
      // entry I (from 0) and its name ("" none)
      {"fr_directory_entry", [](Call& c) { c.out(fr::fr_directory_entry(c.integer()) ? 1 : 0); }},
      {"fr_directory_name", [](Call& c) {
         const std::uint8_t* e = fr::fr_directory_entry(c.integer());
         c.out_text(e ? std::string(fr::fr_directory_name(e)) : std::string());
       }},
      // fr_fallback_setup STYLE: [the fallback list]
      {"fr_fallback_setup", [](Call& c) {
         fr::fr_fallback_setup(c.integer());
         std::vector<int> list;
         const std::int16_t* l = fr::fr_fallback_list();
         for (int i = 0; l && i < fr::fr_fonts_to_search(); ++i) list.push_back(l[i]);
         c.out(fr::fr_fallback_pattern());
         c.out_array(list);
       }},
      // fr_fallback_entry I: the entry's name ("" none)
      {"fr_fallback_entry", [](Call& c) {
         const std::uint8_t* e = fr::fr_fallback_entry(c.integer());
         c.out(e ? 1 : 0);
         c.out_text(e ? std::string(fr::fr_directory_name(e)) : std::string());
       }},
      {"fr_font_changed", [](Call& c) { c.out(fr::fr_font_changed(font_request(c))); }},
      // fr_load_font INDEX CLOSE-ONLY: result loaded
      {"fr_load_font", [](Call& c) {
         const int index = c.integer();
         const bool close_only = c.integer() != 0;
         fr::OpenFont* f = nullptr;
         c.out(fr::fr_load_font(index, close_only, f));
         c.out(f ? 1 : 0);
       }},
      {"fr_map_code", [](Call& c) {
         const auto code = static_cast<std::uint32_t>(c.integer());
         c.out(fr::fr_map_code(code, c.integer()));
       }},
      {"fr_symset_init", [](Call& c) { fr::fr_symset_init(); c.out(0); }},
      {"fr_symset_select", [](Call& c) {
         const int set = c.integer();
         c.out(fr::fr_symset_select(set, c.integer()));
       }},
      // fr_request_copy TYPEFACE VSIZE HSIZE XRES YRES: the copy's fields
      {"fr_request_copy", [](Call& c) {
         const fr::FontRequest from = font_request(c);
         fr::FontRequest to;
         fr::fr_request_copy(to, from);
         for (double v : {double(to.typeface), double(to.vsize), double(to.hsize), double(to.xres), double(to.yres)})
           c.out(v);
         c.out(fr::same_request(to, from) ? 1 : 0);
       }},

      // ---- the character builder's measures ----
      // fr_make_char REQUEST CODE: result @image code bytes-per-row rows
      {"fr_make_char", [](Call& c) {
         const fr::FontRequest r = font_request(c);
         fr::CharImage* im = nullptr;
         c.out(fr::fr_make_char(r, static_cast<std::uint32_t>(c.integer()), im));
         out_image(c, im);
       }},
      {"fr_empty_result", [](Call& c) {
         const fr::FontRequest r = font_request(c);
         // A request of the script asks for a bitmap (mode 0): the bitmap
         // record's head and measures.
         fr::BitmapRecord rec;
         rec.head.bpr = rec.head.rows = 1;
         fr::fr_empty_result(r, &rec.head);
         c.out(rec.head.bpr);
         c.out(rec.head.rows);
         c.out(rec.advance);
       }},
      {"fr_char_width", [](Call& c) { c.out(fr::fr_char_width(static_cast<std::uint32_t>(c.integer()))); }},
      // fr_char_fit SIDE CODE: result
      {"fr_char_fit", [](Call& c) {
         const int side = c.integer();
         std::array<std::uint8_t, 4> left{}, right{};
         c.out(fr::fr_char_fit(side, static_cast<std::uint32_t>(c.integer()), left.data(), right.data()));
         c.out_array(left);
         c.out_array(right);
       }},
      {"fr_pair_fit", [](Call& c) {
         const int side = c.integer();
         const auto a = static_cast<std::uint32_t>(c.integer()), b = static_cast<std::uint32_t>(c.integer());
         c.out(fr::fr_pair_fit(side, a, b));
       }},
  };
  // clang-format on
  return table;
}

}  // namespace vokdev
