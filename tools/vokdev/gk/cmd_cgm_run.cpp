// "vokdev cgm run SCRIPT": the metafile interpreter's routines by their
// names, one call a line as "gk run" takes them. cgm_open FILE makes the
// run's interpreter and opens FILE on it (its encoding detected, records of
// 80; messages and the element trace on the standard output); the
// element readers, the text routines and the messages then work on it, and
// cgm_close ends it. An ordered list is a handle (@N) of integer items.
#include <algorithm>
#include <array>
#include <cstdint>
#include <cstdio>
#include <deque>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "gk_script.hpp"
#include "vplib/cgm.hpp"

namespace vokdev {

namespace {

using gkscript::Call;
namespace cgm = vp::cgm;

// The run's interpreter and its open file.
struct Interpreter {
  cgm::CgmContext* ctx = nullptr;
  std::FILE* file = nullptr;
  ~Interpreter() { close(); }
  void close() {
    if (ctx) {
      int argc = 0, status = 0;
      std::array<cgm::CgmCell, 1> cells{};
      cgm::cgx_control(ctx, 6, argc, cells, status);
      ctx = nullptr;
    }
    if (file) std::fclose(file);
    file = nullptr;
  }
};
Interpreter& interpreter() {
  static Interpreter it;
  return it;
}
cgm::CgmContext& ctx() {
  if (!interpreter().ctx) throw std::runtime_error("no metafile is open (cgm_open FILE)");
  return *interpreter().ctx;
}
int cgm_open(const std::string& path) {
  Interpreter& it = interpreter();
  it.close();
  it.file = std::fopen(path.c_str(), "rb");
  if (!it.file) return -7;
  int argc = 2, status = 0;
  std::array<cgm::CgmCell, 3> cells{};
  cells[0] = cgm::CgmCell::of_addr(stdout);
  it.ctx = cgm::cgx_control(nullptr, 0, argc, cells, status);
  if (!it.ctx) return status ? status : -21;
  it.ctx->trace_stream = stdout;
  int encoding = 1;
  status = cgm::cgx_detect_stream(*it.ctx, it.file, encoding);
  if (status) return status;
  argc = 3;
  cells[0] = cgm::CgmCell::of_addr(it.file);
  cells[1] = cgm::CgmCell::of_int(encoding);
  cells[2] = cgm::CgmCell::of_int(80);
  cgm::cgx_control(it.ctx, 1, argc, cells, status);
  return status;
}

// COUNT: room for the values an element reader gives.
int count_of(Call& c) {
  const int n = c.integer();
  if (n < 0 || n > 65536) throw std::runtime_error("a count from 0 to 65536 was expected");
  return n;
}
// TYPE COUNT: a parameter reader's values.
template <int (*F)(cgm::CgmContext&, int, int, float*)>
void parameters(Call& c) {
  const int type = c.integer(), n = count_of(c);
  // A point list and the like give two or more values a parameter.
  std::vector<float> v(4 * static_cast<std::size_t>(n) + 8);
  c.out(F(ctx(), type, n, v.data()));
  v.resize(static_cast<std::size_t>(n));
  c.out_array(v);
}
// LIMIT: a string reader's status, length and text.
template <void (*F)(cgm::CgmContext&, int, int&, std::int32_t*, int&)>
void string_of(Call& c) {
  const int limit = count_of(c);
  std::vector<std::int32_t> cells(static_cast<std::size_t>(limit) + 1);
  int length = 0, st = 0;
  F(ctx(), limit, length, cells.data(), st);
  c.out(st);
  c.out(length);
  std::string t;
  for (int i = 0; i < std::min(length, limit); ++i) t += static_cast<char>(cells[static_cast<std::size_t>(i)]);
  c.out_text(t);
}
template <void (*F)(cgm::CgmContext&, int&)>
void status_of(Call& c) {
  int st = 0;
  F(ctx(), st);
  c.out(st);
}
template <void (*F)(cgm::CgmContext&)>
void plain(Call& c) {
  F(ctx());
  c.out(0);
}
template <void (*F)(cgm::CgmContext&, cgm::TextAttributes&, int&)>
void text_record(Call& c) {
  int st = 0;
  F(ctx(), ctx().text_rec, st);
  c.out(st);
}
template <void (*F)(cgm::CgmContext&, std::int32_t*, int, bool, int&)>
void text_cells(Call& c) {
  const std::string t = c.text();
  const bool final_piece = c.integer() != 0;
  std::vector<std::int32_t> cells(t.begin(), t.end());
  int st = 0;
  F(ctx(), cells.data(), static_cast<int>(cells.size()), final_piece, st);
  c.out(st);
}

// COUNT: a clear-text reader's status and values.
template <int (*F)(cgm::CgmContext&, int, float*)>
void counted(Call& c) {
  const int n = count_of(c);
  std::vector<float> v(static_cast<std::size_t>(n) + 1);
  c.out(F(ctx(), n, v.data()));
  v.resize(static_cast<std::size_t>(n));
  c.out_array(v);
}
// A character-encoding basic-format reader's status and values.
void out_doubles(Call& c, int got, std::vector<double> v, int n) {
  c.out(got);
  v.resize(static_cast<std::size_t>(n));
  c.out_array(v);
}

// The ordered lists' items: integers kept for the run.
std::deque<int>& items() {
  static std::deque<int> kept;
  return kept;
}
void* item(int v) { return &items().emplace_back(v); }
int value(const void* p) { return *static_cast<const int*>(p); }
bool before(const void* a, const void* b) { return value(a) < value(b); }
std::vector<int> listed(cgm::OrderedList* l) {
  std::vector<int> out;
  for (cgm::ListNode* n = l->head.next; n && n != &l->tail; n = n->next) out.push_back(value(n->data));
  return out;
}
cgm::OrderedList* list_of(Call& c) {
  cgm::OrderedList* l = c.handle<cgm::OrderedList>();
  if (!l) throw std::runtime_error("a list (@N) was expected");
  return l;
}
// The node of a list at a place: 0 the head sentinel, count + 1 the tail's.
cgm::ListNode* node_at(cgm::OrderedList* l, int at) {
  cgm::ListNode* n = &l->head;
  for (int i = 0; i < at && n != &l->tail; ++i) n = n->next;
  return n;
}
void out_list(Call& c, cgm::OrderedList* l) {
  c.out(static_cast<double>(l->count));
  c.out_array(listed(l));
}
std::vector<int>& printed_items() {
  static std::vector<int> seen;
  return seen;
}
void print_item(void* p) { printed_items().push_back(value(p)); }

// The polygon pieces fill_polygon_set hands out.
void collect_piece(void* user, int points, const double* xy, int& status) {
  auto* out = static_cast<std::vector<int>*>(user);
  out->push_back(points);
  static_cast<void>(xy);
  status = 0;
}

// The record buffer and the three encodings' decoders.
const gkscript::Table& cgm_decoder_routines() {
  // clang-format off
  static const gkscript::Table table{
      // ---- records and bits ----
      {"refill_record", [](Call& c) { c.out(cgm::refill_record(ctx())); }},
      // get_bits [WORDS] OFFSET WIDTH
      {"get_bits", [](Call& c) {
         std::vector<std::uint32_t> words;
         for (double v : c.array()) words.push_back(static_cast<std::uint32_t>(static_cast<std::int64_t>(v)));
         const double offset = c.num();
         const int width = c.integer();
         if (offset < 0 || width < 0 || width > 32 || offset + width > 32.0 * static_cast<double>(words.size()))
           throw std::runtime_error("bits outside the words");
         c.out(cgm::get_bits(words, static_cast<std::int64_t>(offset), width));
       }},
      {"chars_to_cells", [](Call& c) {
         const std::string t = c.text();
         std::vector<std::int32_t> cells(t.size());
         cgm::chars_to_cells(t.data(), static_cast<int>(t.size()), cells.data());
         c.out_array(cells);
       }},
      // get_bit_fields [WORDS] OFFSET WIDTH GAP COUNT: [fields]
      {"get_bit_fields", [](Call& c) {
         std::vector<std::uint32_t> words;
         for (double v : c.array()) words.push_back(static_cast<std::uint32_t>(static_cast<std::int64_t>(v)));
         const double offset = c.num();
         const int width = c.integer(), gap = c.integer(), n = count_of(c);
         const double end = offset + static_cast<double>(n) * (width + gap);
         if (offset < 0 || width < 1 || width > 32 || gap < 0 || end > 32.0 * static_cast<double>(words.size()) + gap)
           throw std::runtime_error("bits outside the words");
         std::vector<std::uint32_t> dest(static_cast<std::size_t>(n));
         cgm::get_bit_fields(words, dest, static_cast<std::int64_t>(offset), width, gap, n);
         c.out_array(dest);
       }},
      // copy_string_piece "TEXT" FIRST COUNT SIZE: the piece
      {"copy_string_piece", [](Call& c) {
         const std::string t = c.text();
         const int first = c.integer(), count = c.integer(), size = count_of(c);
         if (first < 1 || count < 0 || first - 1 + count > static_cast<int>(t.size()))
           throw std::runtime_error("a piece outside the text");
         const std::vector<std::int32_t> cells(t.begin(), t.end());
         std::vector<char> dest(static_cast<std::size_t>(size) + 1);
         cgm::copy_string_piece(dest.data(), static_cast<std::size_t>(size), first, count, cells.data());
         c.out_text(dest.data());
       }},
      // read_record_chars "FILE" SIZE: count "text"
      {"read_record_chars", [](Call& c) {
         const std::string path = c.text();
         const int size = count_of(c);
         std::unique_ptr<std::FILE, int (*)(std::FILE*)> f(std::fopen(path.c_str(), "rb"), &std::fclose);
         if (!f) throw std::runtime_error("cannot open " + path);
         std::vector<char> text(static_cast<std::size_t>(size) + 1);
         int count = 0;
         cgm::read_record_chars(text.data(), size, f.get(), count);
         c.out(count);
         c.out_text(std::string(text.data(), static_cast<std::size_t>(std::max(count, 0))));
       }},
      // ---- the binary encoding ----
      {"binary_reset", plain<cgm::binary_reset>},
      {"binary_read_header", status_of<cgm::binary_read_header>},
      {"binary_read_parameters", parameters<cgm::binary_read_parameters>},
      {"binary_read_floats", parameters<cgm::binary_read_floats>},
      // binary_read_fields WIDTH COUNT: result [values]
      {"binary_read_fields", [](Call& c) {
         const int width = c.integer(), n = count_of(c);
         std::vector<std::uint32_t> v(static_cast<std::size_t>(n) + 1);
         c.out(cgm::binary_read_fields(ctx(), width, n, v.data()));
         v.resize(static_cast<std::size_t>(n));
         c.out_array(v);
       }},
      {"binary_read_string", string_of<cgm::binary_read_string>},
      {"binary_skip_element", status_of<cgm::binary_skip_element>},
      {"read_parameters", parameters<cgm::read_parameters>},
      {"read_string", string_of<cgm::read_string>},
      {"skip_string", status_of<cgm::skip_string>},
      // ---- the character encoding ----
      {"char_reset", plain<cgm::char_reset>},
      {"char_read_opcode", status_of<cgm::char_read_opcode>},
      {"char_read_parameters", parameters<cgm::char_read_parameters>},
      {"char_read_string", string_of<cgm::char_read_string>},
      {"char_skip_element", status_of<cgm::char_skip_element>},
      // char_read_integers COUNT: result [values]
      {"char_read_integers", [](Call& c) {
         const int n = count_of(c);
         std::vector<double> v(static_cast<std::size_t>(n) + 1);
         const int got = cgm::char_read_integers(ctx(), n, v.data());
         out_doubles(c, got, std::move(v), n);
       }},
      // char_read_reals COUNT EXPONENT_FLAG DEFAULT_EXPONENT: result [values]
      {"char_read_reals", [](Call& c) {
         const int n = count_of(c), flag = c.integer(), exponent = c.integer();
         std::vector<double> v(static_cast<std::size_t>(n) + 1);
         const int got = cgm::char_read_reals(ctx(), n, flag, exponent, v.data());
         out_doubles(c, got, std::move(v), n);
       }},
      // char_read_bits BITS: bits taken, value
      {"char_read_bits", [](Call& c) {
         const int bits = c.integer();
         if (bits < 0 || bits > 32) throw std::runtime_error("0 to 32 bits were expected");
         std::uint32_t v = 0;
         c.out(cgm::char_read_bits(ctx(), bits, v));
         c.out(v);
       }},
      {"char_align_byte", plain<cgm::char_align_byte>},
      // ---- the clear-text encoding ----
      {"text_reset", plain<cgm::text_reset>},
      {"text_read_element_name", status_of<cgm::text_read_element_name>},
      {"text_read_parameters", parameters<cgm::text_read_parameters>},
      {"text_read_string", string_of<cgm::text_read_string>},
      {"text_skip_element", status_of<cgm::text_skip_element>},
      {"text_skip_separators", [](Call& c) { c.out(cgm::text_skip_separators(ctx())); }},
      // text_read_token: status length "token"
      {"text_read_token", [](Call& c) {
         std::array<std::int32_t, 80> cells{};
         int length = 0;
         c.out(cgm::text_read_token(ctx(), cells.data(), length));
         c.out(length);
         c.out_text(std::string(cells.begin(), cells.begin() + std::clamp(length, 0, 80)));
       }},
      // text_classify "C": delimiter (1) or not, the element end
      {"text_classify", [](Call& c) {
         const std::string t = c.text();
         if (t.size() != 1) throw std::runtime_error("one character was expected");
         c.out(cgm::text_classify(ctx(), static_cast<unsigned char>(t[0])) ? 1 : 0);
         c.out(ctx().element_end ? 1 : 0);
       }},
      {"text_read_integers", counted<cgm::text_read_integers>},
      {"text_read_reals", counted<cgm::text_read_reals>},
      {"text_read_enumerations", counted<cgm::text_read_enumerations>},
      {"text_read_points", counted<cgm::text_read_points>},
      {"text_read_colour_list", counted<cgm::text_read_colour_list>},
      {"text_upper", [](Call& c) {
         const std::string t = c.text();
         std::vector<std::int32_t> cells(t.begin(), t.end());
         cgm::text_upper(cells.data(), static_cast<int>(cells.size()));
         c.out_text(std::string(cells.begin(), cells.end()));
       }},
  };
  // clang-format on
  return table;
}

const gkscript::Table& cgm_routines() {
  // clang-format off
  static const gkscript::Table table{
      {"cgm_open", [](Call& c) { c.out(cgm_open(c.text())); }},
      {"cgm_close", [](Call& c) { interpreter().close(); c.out(0); }},
      // cgx_control COMMAND [INTEGER CELLS]: status [cells after]: the
      // commands that take integer cells (3 draw, 4 close, 5 list) on the
      // open metafile's context; create, open, output and destroy are
      // cgm_open's and cgm_close's.
      {"cgx_control", [](Call& c) {
         const int command = c.integer();
         const std::vector<std::int32_t> in = c.ints();
         if (command < 3 || command > 5) throw std::runtime_error("COMMAND is 3, 4 or 5");
         std::vector<cgm::CgmCell> cells(std::max<std::size_t>(in.size(), 3 + 1025));
         for (std::size_t i = 0; i < in.size(); ++i) cells[i] = cgm::CgmCell::of_int(in[i]);
         int argc = static_cast<int>(in.size()), status = 0;
         cgm::cgx_control(&ctx(), command, argc, cells, status);
         c.out(status);
         std::vector<std::int64_t> out;
         for (std::size_t i = 0; i < std::max<std::size_t>(in.size(), 3); ++i)
           out.push_back(cells[i].kind == cgm::CgmCell::Int ? cells[i].i : 0);
         c.out_array(out);
       }},
      // ---- messages and the trace ----
      // cgmtrn CODE: the message (its line end dropped)
      {"cgmtrn", [](Call& c) {
         const char* m = cgm::cgmtrn(ctx(), c.integer());
         std::string t = m ? m : "";
         while (!t.empty() && (t.back() == '\n' || t.back() == '\r')) t.pop_back();
         c.out_text(t);
       }},
      {"cgx_msg", [](Call& c) {
         const int number = c.integer(), info = c.integer();
         cgm::cgx_msg(ctx(), number, info);
         c.out(0);
       }},
      {"cgxtrn", [](Call& c) {
         int st = 0;
         cgm::cgxtrn(ctx(), c.integer(), st);
         c.out(st);
       }},
      // ---- fonts and text ----
      {"choose_font_kind", text_record<cgm::choose_font_kind>},
      {"host_font_record", text_record<cgm::host_font_record>},
      {"update_glyph_inputs", text_record<cgm::update_glyph_inputs>},
      {"select_stroke_font", status_of<cgm::select_stroke_font>},
      {"glyph_transform", status_of<cgm::glyph_transform>},
      {"open_font_file", [](Call& c) { c.out_text(cgm::open_font_file(ctx(), c.text())); }},
      // load_font_file SLOT "PATH": status
      {"load_font_file", [](Call& c) {
         const int slot = c.integer();
         if (slot < 0 || slot >= static_cast<int>(ctx().font_slots.size()))
           throw std::runtime_error("a font slot from 0 to 3 was expected");
         int st = 0;
         cgm::load_font_file(ctx().font_slots[static_cast<std::size_t>(slot)], c.text(), st);
         c.out(st);
       }},
      // text_state "G": [the 23 text attributes];  "S" saves them, "R"
      // restores them
      {"text_state", [](Call& c) {
         const std::string op = c.text();
         std::array<double, 23> v{};
         int count = 0;
         cgm::text_state(ctx(), op, v.data(), &count);
         c.out(count);
         c.out_array(std::vector<double>(v.begin(), v.begin() + std::clamp(count, 0, 23)));
       }},
      {"draw_text", text_cells<cgm::draw_text>},
      {"fit_restricted_text", text_cells<cgm::fit_restricted_text>},
      // text_out "TEXT" X Y FINAL
      {"text_out", [](Call& c) {
         const std::string t = c.text();
         const double start[2] = {c.num(), c.num()};
         const bool final_piece = c.integer() != 0;
         int st = 0;
         cgm::text_out(ctx(), t.c_str(), start, final_piece, st);
         c.out(st);
       }},

      // ---- the graphical primitives, through the host's slots ----
      {"cgx_primitive", [](Call& c) { c.out(cgm::cgx_primitive(ctx())); }},
      {"cgx_deliver_line", [](Call& c) { c.out(cgm::cgx_deliver_line(ctx())); }},
      {"cgx_deliver_marker", [](Call& c) { c.out(cgm::cgx_deliver_marker(ctx())); }},
      {"cgx_deliver_fill", [](Call& c) { c.out(cgm::cgx_deliver_fill(ctx())); }},
      {"cgx_deliver_edge", [](Call& c) { c.out(cgm::cgx_deliver_edge(ctx())); }},
      {"cgx_deliver_text", [](Call& c) { c.out(cgm::cgx_deliver_text(ctx())); }},
      {"cgx_edge_into_line", [](Call& c) { c.out(cgm::cgx_edge_into_line(ctx())); }},
      // cgx_outline_record GROUP (0 fill, 1 marker, 2 text, 3 edge)
      {"cgx_outline_record", [](Call& c) {
         const int group = c.integer();
         if (group < 0 || group > 3) throw std::runtime_error("a group from 0 to 3 was expected");
         c.out(cgm::cgx_outline_record(ctx(), group));
       }},
      // cgx_solid_fill INDEX R G B
      {"cgx_solid_fill", [](Call& c) {
         const int index = c.integer();
         cgm::Rgb rgb;
         rgb.r = c.num();
         rgb.g = c.num();
         rgb.b = c.num();
         c.out(cgm::cgx_solid_fill(ctx(), index, rgb));
       }},
      // cgx_polyline [X Y ...], cgx_draw_with_edge [X Y ...]
      {"cgx_polyline", [](Call& c) {
         const std::vector<double> xy = c.array();
         if (xy.size() % 2 != 0) throw std::runtime_error("an x without its y");
         c.out(cgm::cgx_polyline(ctx(), xy.data(), static_cast<int>(xy.size() / 2)));
       }},
      {"cgx_draw_with_edge", [](Call& c) {
         const std::vector<double> xy = c.array();
         if (xy.size() % 2 != 0) throw std::runtime_error("an x without its y");
         c.out(cgm::cgx_draw_with_edge(ctx(), xy.data(), static_cast<int>(xy.size() / 2)));
       }},
      {"cgx_interior_drawable", [](Call& c) { c.out(cgm::cgx_interior_drawable(ctx()) ? 1 : 0); }},

      // ---- without an interpreter ----
      // cgxs3b3 [3 x 3 MATRIX] [RHS]: [the solution]
      // nearly_equal A B: 1 when the two reals are equal within the
      // interpreter's tolerance, else 0.
      {"nearly_equal", [](Call& c) {
         const double a = c.num(), b = c.num();
         c.out(cgm::nearly_equal(a, b) ? 1 : 0);
       }},
      {"cgxs3b3", [](Call& c) {
         std::vector<float> m = c.reals(), rhs = c.reals();
         if (m.size() != 9 || rhs.size() != 3) throw std::runtime_error("nine matrix values and three were expected");
         cgm::cgxs3b3(m.data(), rhs.data(), 1);
         c.out_array(rhs);
       }},
      // fill_polygon_set [X Y ...] [FLAGS]: result [points of each piece]
      {"fill_polygon_set", [](Call& c) {
         const std::vector<double> xy = c.array();
         const std::vector<std::int32_t> f = c.ints();
         if (xy.size() % 2 != 0) throw std::runtime_error("an x without its y");
         const int n = static_cast<int>(xy.size() / 2);
         if (!f.empty() && f.size() != xy.size() / 2) throw std::runtime_error("a flag a vertex, or none");
         const std::vector<int> flags(f.begin(), f.end());
         std::vector<int> pieces;
         c.out(cgm::fill_polygon_set(&pieces, n, xy.data(), flags.empty() ? nullptr : flags.data(), 4 * n + 64,
                                     &collect_piece));
         c.out_array(pieces);
       }},
      // cgmimp_draw "FILE" SCALE XOFF YOFF MEASURE-ONLY: result [x1 y1 x2 y2]
      {"cgmimp_draw", [](Call& c) {
         const std::string path = c.text();
         const double scale = c.num(), xoff = c.num(), yoff = c.num();
         const bool measure = c.integer() != 0;
         std::array<double, 4> e{};
         c.out(cgm::cgmimp_draw(path.c_str(), scale, xoff, yoff, e[0], e[1], e[2], e[3], measure));
         c.out_array(e);
       }},
      // dbg_malloc SIZE: 1 when the block was had (it is given back)
      {"dbg_malloc", [](Call& c) {
         const int n = count_of(c);
         void* p = cgm::dbg_malloc("vokdev", 0, static_cast<std::size_t>(n));
         c.out(p ? 1 : 0);
         if (p) cgm::dbg_free("vokdev", 0, p);
       }},
      // ---- ordered lists ----
      {"list_pools_create", [](Call& c) { c.out(cgm::list_pools_create()); }},
      {"list_pools_destroy", [](Call& c) { cgm::list_pools_destroy(); c.out(0); }},
      {"list_new", [](Call& c) { c.out_handle(cgm::list_new()); }},
      {"list_delete", [](Call& c) {
         cgm::OrderedList* l = c.release<cgm::OrderedList>();
         if (l) cgm::list_delete(l);
         c.out(0);
       }},
      {"list_clear", [](Call& c) {
         cgm::OrderedList* l = list_of(c);
         cgm::list_clear(l);
         out_list(c, l);
       }},
      // list_insert_after @L PLACE ITEM (PLACE 0 the head, count + 1 the
      // tail), list_insert_before the same: count [items]
      {"list_insert_after", [](Call& c) {
         cgm::OrderedList* l = list_of(c);
         cgm::ListNode* at = node_at(l, c.integer());
         if (!cgm::list_insert_after(l, at, item(c.integer()))) throw std::runtime_error("no room for the node");
         out_list(c, l);
       }},
      {"list_insert_before", [](Call& c) {
         cgm::OrderedList* l = list_of(c);
         cgm::ListNode* at = node_at(l, c.integer());
         if (!cgm::list_insert_before(l, at, item(c.integer()))) throw std::runtime_error("no room for the node");
         out_list(c, l);
       }},
      // list_insert_ordered @L ITEM: count [items]
      {"list_insert_ordered", [](Call& c) {
         cgm::OrderedList* l = list_of(c);
         if (!cgm::list_insert_ordered(l, nullptr, item(c.integer()), &before))
           throw std::runtime_error("no room for the node");
         out_list(c, l);
       }},
      // list_remove @L PLACE (from 1)
      {"list_remove", [](Call& c) {
         cgm::OrderedList* l = list_of(c);
         const int at = c.integer();
         if (at < 1 || at > static_cast<int>(l->count)) throw std::runtime_error("no item at that place");
         cgm::list_remove(l, node_at(l, at));
         out_list(c, l);
       }},
      {"list_sort", [](Call& c) {
         cgm::OrderedList* l = list_of(c);
         cgm::list_sort(l, &before);
         out_list(c, l);
       }},
      // list_for_each @L: [the items, as the function was called with them]
      {"list_for_each", [](Call& c) {
         cgm::OrderedList* l = list_of(c);
         printed_items().clear();
         cgm::list_for_each(l, &print_item);
         c.out_array(printed_items());
       }},
  };
  // clang-format on
  return table;
}

}  // namespace

int cgm_run(const std::vector<std::string>& args) {
  if (args.size() != 2) {
    std::fputs("usage: vokdev cgm run SCRIPT\n", stderr);
    return 2;
  }
  const int rc = gkscript::run_file(args[1], "cgm", {&cgm_routines(), &cgm_decoder_routines()});
  interpreter().close();
  return rc;
}

}  // namespace vokdev
