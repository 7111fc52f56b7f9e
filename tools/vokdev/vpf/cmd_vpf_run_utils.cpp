// "vokdev vpf run": the library's lists, bit sets, allocations, texts,
// geometry and listing, names and existence tests and the reference codes
// of the geographic reference table.
#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "vpf_script.hpp"

namespace vokdev::vpf_script {
namespace {

using namespace vpf;

// Bytes from an array of byte values (0 to 255).
std::vector<unsigned char> bytes_arg(Call& c) {
  std::vector<unsigned char> out;
  for (double v : c.array()) {
    if (v < 0 || v > 255 || v != std::trunc(v)) throw std::runtime_error("byte values 0 to 255 were expected");
    out.push_back(static_cast<unsigned char>(v));
  }
  return out;
}

// A position kept for a list, checked to be still one of the list's nodes.
position_type position_of(int id, vpf_list** list = nullptr) {
  KeptPosition& p = state().positions.get(id);
  if (!state().lists.has(p.list)) throw std::runtime_error("the position's list was destroyed");
  vpf_list* head = state().lists.get(p.list).get();
  if (!head) throw std::runtime_error("the position's list was destroyed");
  for (vpf_list* n = head; n; n = n->next.get())
    if (n == p.node) {
      if (list) *list = head;
      return n;
    }
  throw std::runtime_error("the position is no longer in its list");
}
position_type position_arg(Call& c, vpf_list** list = nullptr) { return position_of(c.integer(), list); }
int keep_position(int list, position_type node) { return node ? state().positions.add(KeptPosition{list, node}) : 0; }
int list_id(Call& c) {
  const int id = c.integer();
  if (!state().lists.get(id)) throw std::runtime_error("the list was destroyed");
  return id;
}

vpf_bitset& set_arg(Call& c) { return state().sets.get(c); }
int32_t bit_arg(Call& c) { return c.integer(); }

// Sizes of the allocation routines: kept to 16 MB, as a script has no use
// for more and a larger request would end the run.
std::size_t size_arg(Call& c) {
  const double v = c.num();
  if (v < 0 || v > 16.0 * 1024 * 1024) throw std::runtime_error("a size of 0 to 16777216 was expected");
  return static_cast<std::size_t>(v);
}

double box_at(const std::vector<double>& b, int k) { return b[static_cast<std::size_t>(k)]; }

void out_code(Call& c, int rc, const std::string& code, const std::string& name) {
  c.out(rc);
  c.out_text(code);
  c.out_text(name);
}

void routines_from_ll_init(Table& into) {
  // clang-format off
  into.insert({
      // lists: elements are byte arrays
      {"ll_init", [](Call& c) { c.out(state().lists.add(ll_init())); }},
      {"ll_isempty", [](Call& c) { c.out(ll_isempty(state().lists.get(list_id(c)).get())); }},
      {"ll_start", [](Call& c) {
         const int l = list_id(c);
         c.out(keep_position(l, ll_start(state().lists.get(l).get())));
       }},
      {"ll_tail", [](Call& c) {
         const int l = list_id(c);
         c.out(keep_position(l, ll_tail(state().lists.get(l).get())));
       }},
      {"ll_succ", [](Call& c) {
         const int id = c.integer();
         const position_type p = position_of(id);
         c.out(keep_position(state().positions.get(id).list, ll_succ(p)));
       }},
      {"ll_prev", [](Call& c) {
         const int id = c.integer();
         const position_type p = position_of(id);
         const int l = list_id(c);
         if (l != state().positions.get(id).list) throw std::runtime_error("the position is not of that list");
         c.out(keep_position(l, ll_prev(p, state().lists.get(l).get())));
       }},
      {"ll_at_end", [](Call& c) { c.out(ll_at_end(position_arg(c))); }},
      {"ll_fetch", [](Call& c) {
         const position_type p = position_arg(c);
         if (ll_at_end(p)) throw std::runtime_error("no element follows the position");
         std::vector<unsigned char> buf(p->next->element_size + 1, 0);
         ll_fetch(p, buf.data());
         buf.pop_back();
         c.out_array(buf);
       }},
      // bytes, their size and a position
      {"ll_insert", [](Call& c) {
         const std::vector<unsigned char> b = bytes_arg(c);
         const std::size_t size = size_arg(c);
         if (size > b.size()) throw std::runtime_error("the size exceeds the bytes given");
         ll_insert(b.data(), size, position_arg(c));
       }},
      {"ll_overwrite", [](Call& c) {
         const std::vector<unsigned char> b = bytes_arg(c);
         const position_type p = position_arg(c);
         if (ll_at_end(p)) throw std::runtime_error("no element follows the position");
         if (b.size() < p->next->element_size) throw std::runtime_error("fewer bytes than the element holds");
         ll_overwrite(b.data(), p);
       }},
      {"ll_remove", [](Call& c) { ll_remove(position_arg(c)); }},
      {"ll_destroy", [](Call& c) { ll_destroy(state().lists.get(list_id(c))); }},
      // the key (as many bytes as the elements hold) and a list
      {"ll_find", [](Call& c) {
         const std::vector<unsigned char> key = bytes_arg(c);
         const int l = list_id(c);
         vpf_list* list = state().lists.get(l).get();
         for (vpf_list* n = list->next.get(); n; n = n->next.get())
           if (n->element_size > key.size()) throw std::runtime_error("the key is shorter than an element");
         c.out(keep_position(l, ll_find(key.data(), list)));
       }},

      // bit sets: the set's handle, and its members where a set is made
      {"set_init", [](Call& c) {
         const int32_t n = c.integer();
         if (n < 0 || n > (1 << 27)) throw std::runtime_error("a size of 0 to 134217728 was expected");
         out_set(c, set_init(n));
       }},
      {"set_clear", [](Call& c) { set_clear(set_arg(c)); }},
      {"set_fill", [](Call& c) { set_fill(set_arg(c)); }},
      {"set_insert", [](Call& c) {
         const int32_t b = bit_arg(c);
         set_insert(b, set_arg(c));
       }},
      {"set_remove", [](Call& c) {
         const int32_t b = bit_arg(c);
         set_remove(b, set_arg(c));
       }},
      {"set_contains", [](Call& c) {
         const int32_t b = bit_arg(c);
         c.out(set_contains(set_arg(c), b));
       }},
      {"set_byte_at", [](Call& c) {
         const int32_t b = c.integer();
         c.out(set_byte_at(set_arg(c), b));
       }},
      {"set_is_empty", [](Call& c) { c.out(set_is_empty(set_arg(c))); }},
      {"set_has_any", [](Call& c) { c.out(set_has_any(set_arg(c))); }},
      {"set_first", [](Call& c) { c.out(set_first(set_arg(c))); }},
      {"set_last", [](Call& c) { c.out(set_last(set_arg(c))); }},
      {"set_cardinality", [](Call& c) { c.out(set_cardinality(set_arg(c))); }},
      {"set_same", [](Call& c) {
         const vpf_bitset& a = set_arg(c);
         c.out(set_same(a, set_arg(c)));
       }},
      {"set_assign", [](Call& c) {
         vpf_bitset& d = set_arg(c);
         const vpf_bitset s = set_arg(c);
         set_assign(d, s);
       }},
      {"set_or", [](Call& c) {
         const vpf_bitset a = set_arg(c);
         out_set(c, set_or(a, set_arg(c)));
       }},
      {"set_and", [](Call& c) {
         const vpf_bitset a = set_arg(c);
         out_set(c, set_and(a, set_arg(c)));
       }},
      {"set_minus", [](Call& c) {
         const vpf_bitset a = set_arg(c);
         out_set(c, set_minus(a, set_arg(c)));
       }},
      {"set_destroy", [](Call& c) { set_destroy(set_arg(c)); }},
      // the members of a set
      {"set_members", [](Call& c) {
         c.out_text(members_text(set_arg(c)));
       }},

      // allocations: the block's size, and what it holds
      {"vpf_memalloc", [](Call& c) {
         const std::size_t n = size_arg(c);
         c.out(vpf_memalloc(n) ? static_cast<double>(n) : 0);
       }},
      {"tidx_malloc", [](Call& c) {
         const std::size_t n = size_arg(c);
         c.out(tidx_malloc(n) ? static_cast<double>(n) : 0);
       }},
      {"memcalloc", [](Call& c) {
         const std::size_t n = size_arg(c), w = size_arg(c);
         if (n * w > 16u * 1024 * 1024) throw std::runtime_error("a block of at most 16777216 bytes was expected");
         memblock b = memcalloc(n, w);
         std::size_t nonzero = 0;
         for (std::size_t i = 0; b && i < n * w; ++i) nonzero += b[i] != 0;
         c.out(static_cast<double>(n * w));
         c.out(static_cast<double>(nonzero));
       }},
      {"memrealloc", [](Call& c) {
         const std::size_t from = size_arg(c), to = size_arg(c);
         memblock b = vpf_memalloc(std::max<std::size_t>(from, 1));
         memrealloc(b, std::max<std::size_t>(to, 1));
         c.out(b ? static_cast<double>(to) : 0);
       }},
      {"alloc_int", [](Call& c) { c.out(*alloc_int(c.integer())); }},
      {"alloc_short", [](Call& c) { c.out(*alloc_short(static_cast<int16_t>(std::clamp(c.integer(), -32768, 32767)))); }},
      {"alloc_float", [](Call& c) { c.out(*alloc_float(static_cast<float>(c.num()))); }},
      {"alloc_double", [](Call& c) { c.out(*alloc_double(c.num())); }},
      {"padded_strdup", [](Call& c) {
         const std::string t = c.text();
         c.out_text(padded_strdup(t, size_arg(c)));
       }},

      // texts
      {"rtrim_blanks", [](Call& c) {
         std::string t = c.text();
         rtrim_blanks(t);
         c.out_text(t);
       }},
      {"ltrim_white", [](Call& c) {
         std::string t = c.text();
         c.out_text(ltrim_white(t));
       }},
      {"rtrim_white", [](Call& c) {
         std::string t = c.text();
         c.out_text(rtrim_white(t));
       }},
      // a text and a character (a text of one)
      {"char_index", [](Call& c) {
         const std::string t = c.text(), ch = c.text();
         if (ch.size() != 1) throw std::runtime_error("one character was expected");
         c.out(char_index(t, ch[0]));
       }},
      {"vpf_error_print", [](Call& c) { vpf_error_print(c.text()); }},
      {"vpf_error_count", [](Call& c) { c.out(static_cast<double>(vpf_error_count())); }},

      // geometry
      {"great_circle_distance", [](Call& c) {
         const std::vector<double> v = c.numbers(4);
         c.out(great_circle_distance(v[0], v[1], v[2], v[3], c.integer()));
       }},
      {"boxes_overlap", [](Call& c) {
         const std::vector<double> a = c.numbers(4), b = c.numbers(4);
         c.out(boxes_overlap(a[0], a[1], a[2], a[3], b[0], b[1], b[2], b[3]));
       }},
      {"box_within_box", [](Call& c) {
         const std::vector<double> a = c.numbers(4), b = c.numbers(4);
         c.out(box_within_box(a[0], a[1], a[2], a[3], b[0], b[1], b[2], b[3]));
       }},
      {"point_in_box", [](Call& c) {
         const double x = c.num(), y = c.num();
         const std::vector<double> b = c.numbers(4);
         c.out(point_in_box(x, y, box_at(b, 0), box_at(b, 1), box_at(b, 2), box_at(b, 3)));
       }},
      // two segments; whether they cross and where
      {"segment_intersect", [](Call& c) {
         const std::vector<double> v = c.numbers(8);
         double x = 0, y = 0;
         c.out(segment_intersect(v[0], v[1], v[2], v[3], v[4], v[5], v[6], v[7], x, y));
         c.out(x);
         c.out(y);
       }},
      {"segments_meet", [](Call& c) {
         const std::vector<double> v = c.numbers(8);
         double x = 0, y = 0;
         c.out(segments_meet(v[0], v[1], v[2], v[3], v[4], v[5], v[6], v[7], x, y));
         c.out(x);
         c.out(y);
       }},
      // a segment and a point
      {"perpendicular_foot", [](Call& c) {
         const std::vector<double> v = c.numbers(6);
         double x = 0, y = 0;
         c.out(perpendicular_foot(v[0], v[1], v[2], v[3], v[4], v[5], x, y));
         c.out(x);
         c.out(y);
       }},
      {"degrees_to_dms", [](Call& c) {
         int d = 0, m = 0;
         float s = 0;
         degrees_to_dms(c.num(), d, m, s);
         c.out(d);
         c.out(m);
         c.out(s);
       }},
      {"dms_to_degrees", [](Call& c) {
         const int d = c.integer(), m = c.integer();
         c.out(dms_to_degrees(d, m, c.real()));
       }},
      {"table_description_report", [](Call& c) {
         const std::string path = c.text();
         c.out(table_description_report(path, table_arg(c)));
       }},
  });
  // clang-format on
}

void routines_from_table_description_print(Table& into) {
  // clang-format off
  into.insert({
      // a file (from fopen), the table's path and the table
      {"table_description_print", [](Call& c) {
         std::FILE* f = file_arg(c);
         const std::string path = c.text();
         c.out(table_description_print(f, path, table_arg(c)));
       }},

      // names and existence tests
      {"vpfexist", [](Call& c) { c.out(vpfexist(c.text())); }},
      {"vpfexist_in", [](Call& c) {
         const std::string d = c.text();
         c.out(vpfexist_in(d, c.text()));
       }},
      {"has_tileref", [](Call& c) { c.out(has_tileref(c.text())); }},
      {"has_edge_tables", [](Call& c) { c.out(has_edge_tables(c.text())); }},
      {"has_face_tables", [](Call& c) { c.out(has_face_tables(c.text())); }},
      {"vpfillegal_name", [](Call& c) {
         const std::string n = c.text();
         c.out(vpfillegal_name(n, c.integer()));
       }},
      {"build_tindex_name", [](Call& c) {
         const int kind = c.integer();
         std::string dest;
         c.out(build_tindex_name(kind, c.text(), dest));
         c.out_text(dest);
       }},
      {"item_to_col", [](Call& c) {
         std::string dest;
         c.out(item_to_col(c.text(), dest));
         c.out_text(dest);
       }},

      // reference codes: the result, the code and the name
      {"lookup_grt_units", [](Call& c) {
         std::string code, name;
         const int rc = lookup_grt_units(c.text(), code, name);
         out_code(c, rc, code, name);
       }},
      {"lookup_grt_ellipsoid", [](Call& c) {
         std::string code, name;
         const int rc = lookup_grt_ellipsoid(c.text(), code, name);
         out_code(c, rc, code, name);
       }},
      {"lookup_grt_datum", [](Call& c) {
         std::string code, name;
         const int rc = lookup_grt_datum(c.text(), code, name);
         out_code(c, rc, code, name);
       }},
      {"lookup_grt_projection", [](Call& c) {
         std::string code, name;
         const int rc = lookup_grt_projection(c.text(), code, name);
         out_code(c, rc, code, name);
       }},
      {"prj_iunit", [](Call& c) {
         std::string code, name;
         const int rc = prj_iunit(c.integer(), code, name);
         out_code(c, rc, code, name);
       }},
      {"prj_isph", [](Call& c) {
         std::string code, name;
         const int rc = prj_isph(c.integer(), code, name);
         out_code(c, rc, code, name);
       }},
      {"prj_idat", [](Call& c) {
         std::string code, name;
         const int rc = prj_idat(c.integer(), code, name);
         out_code(c, rc, code, name);
       }},
      {"prj_isys", [](Call& c) {
         std::string code, name;
         const int isys = c.integer();
         const int rc = prj_isys(isys, c.integer(), code, name);
         out_code(c, rc, code, name);
       }},
      // the GRT, its row, the column name, the value, the column number and
      // whether the GRT existed
      {"apply_set_grt", [](Call& c) {
         const vpf_table_rec& t = table_arg(c);
         vpf_row& row = row_arg(c, t);
         const std::string column = c.text(), value = c.text();
         const int f = field_arg(c, t);
         c.out(apply_set_grt(t, &row, column, value, f, c.integer()));
       }},
  });
  // clang-format on
}

const Table& make() {
  static const Table table = [] {
    Table all;
    routines_from_ll_init(all);
    routines_from_table_description_print(all);
    return all;
  }();
  return table;
}

}  // namespace

const Table& utility_routines() { return make(); }

}  // namespace vokdev::vpf_script
