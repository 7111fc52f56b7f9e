// Primitive records: edges, nodes, texts, faces and rings.
#include <algorithm>
#include <cfloat>
#include <cstring>

#include "vpf/vpf_prim.hpp"
#include "vpf/vpf_types.hpp"
#include "vpf/vpf_util.hpp"
#include "vpf_internal.hpp"

namespace vpf {

using namespace detail;

namespace {

// The column type of a coordinate type letter; nullptr for any other.
const vpf_column_type* coordinate_type_of(char type) {
  const vpf_column_type* t = vpf_type_of(type);
  return t && t->is_coordinate() ? t : nullptr;
}

int coord_size(char type) {
  const vpf_column_type* t = coordinate_type_of(type);
  return t ? t->memory_width : 0;
}

bool is_coordinate_type(char type) { return coordinate_type_of(type) != nullptr; }

// One point of an array of a coordinate type in memory.
coord_xy point_at(const unsigned char* p, char type, std::size_t k) {
  const vpf_column_type* t = coordinate_type_of(type);
  if (!t) return {kFallbackCoordinate, kFallbackCoordinate};
  const unsigned char* q = p + k * static_cast<std::size_t>(t->memory_width);
  if (t->part == vpf_part::float64) {
    double x, y;
    std::memcpy(&x, q, 8);
    std::memcpy(&y, q + 8, 8);
    return {x, y};
  }
  float x, y;
  std::memcpy(&x, q, 4);
  std::memcpy(&y, q + 4, 4);
  return {x, y};
}

// point_at with the VPF nulls of its numbers read as the largest float or
// double.
coord_xy mapped_point_at(const unsigned char* p, char type, std::size_t k) {
  coord_xy c = point_at(p, type, k);
  const vpf_column_type* t = coordinate_type_of(type);
  if (!t) return c;
  const unsigned char* q = p + k * static_cast<std::size_t>(t->memory_width);
  if (t->part == vpf_part::float64) {
    double x, y;
    std::memcpy(&x, q, 8);
    std::memcpy(&y, q + 8, 8);
    if (is_double_null(x)) c.x = DBL_MAX;
    if (is_double_null(y)) c.y = DBL_MAX;
  } else {
    float x, y;
    std::memcpy(&x, q, 4);
    std::memcpy(&y, q + 4, 4);
    if (is_float_null(x)) c.x = FLT_MAX;
    if (is_float_null(y)) c.y = FLT_MAX;
  }
  return c;
}

// The points of a coordinate column of a row.
std::vector<coord_xy> points_of(const vpf_table_rec& t, const vpf_row* row, int field, int32_t& count) {
  count = 0;
  std::vector<coord_xy> out;
  if (field < 0) return out;
  const vpf_column_def& col = t.header[static_cast<std::size_t>(field)];
  unsigned char one[32] = {};
  const unsigned char* p = one;
  std::size_t have = sizeof one;
  if (col.count == 1) {
    get_table_element(field, row, t, one, count);
  } else {
    // The points straight from the row, their nulls mapped as
    // get_table_element maps them in its copy.
    if (field >= t.nfields) {
      get_table_element(field, row, t, nullptr, count);  // reports the field
      return out;
    }
    if (!row || static_cast<std::size_t>(field) >= row->size()) return out;
    const row_field& slot = (*row)[static_cast<std::size_t>(field)];
    count = slot.count;
    p = slot.value.data();
    have = slot.value.size();
  }
  if (count < 1) {
    count = 0;
    return out;
  }
  const auto n =
      std::min<std::size_t>(static_cast<std::size_t>(count), have / static_cast<std::size_t>(coord_size(col.type)));
  out.reserve(n);
  for (std::size_t k = 0; k < n; ++k)
    out.push_back(col.count == 1 ? point_at(p, col.type, k) : mapped_point_at(p, col.type, k));
  count = static_cast<int32_t>(n);
  return out;
}

// An integer column, 0 when absent, of the null type or the first column.
int32_t int_or_zero(const vpf_table_rec& t, const vpf_row* row, int field) {
  if (field <= 0 || t.header[static_cast<std::size_t>(field)].type == 'X') return 0;
  const int32_t v = table_element_as_int(field, row, t, 0);
  return v == INT32_MIN ? 0 : v;
}

// A face or edge pointer: the row id of a triplet, an integer's value, or
// `other` for any other column.
int32_t pointer(const vpf_table_rec& t, const vpf_row* row, int field, int32_t other) {
  if (field < 0) return other;
  const char type = t.header[static_cast<std::size_t>(field)].type;
  if (type != 'K' && type != 'I') return other;
  const int32_t v = table_element_as_int(field, row, t, 0);
  return v == INT32_MIN ? 0 : v;
}

int32_t id_of(const vpf_table_rec& t, const vpf_row* row) {
  const int f = find_column("ID", t);
  if (f < 0) return 0;
  const int32_t v = table_element_as_int(f, row, t, 0);
  return v == INT32_MIN ? 0 : v;
}

void apply(vpf_projection_type transform, std::vector<coord_xy>& pts) {
  if (!transform) return;
  for (coord_xy& c : pts) transform(&c.x, &c.y);
}

// One point read from an edge table's file, in the table's byte order.
coord_xy read_point(edge_rec& e) {
  const vpf_column_type* t = coordinate_type_of(e.coord_type);
  unsigned char buf[24];
  if (!e.fp || !t || !t->read(e.fp, e.byte_order, 1, buf)) return {kFallbackCoordinate, kFallbackCoordinate};
  return point_at(buf, e.coord_type, 0);
}

coord_xy read_point_at(edge_rec& e, int32_t n) {
  if (!e.fp) return {kFallbackCoordinate, kFallbackCoordinate};
  if (std::fseek(e.fp, static_cast<long>(e.startpos + static_cast<int64_t>(n) * coord_size(e.coord_type)), SEEK_SET) !=
      0)
    return {kFallbackCoordinate, kFallbackCoordinate};
  return read_point(e);
}

}  // namespace

edge_columns::edge_columns(const vpf_table_rec& table)
    : id(find_column("ID", table)),
      start(find_column("START_NODE", table)),
      end(find_column("END_NODE", table)),
      right_face(find_column("RIGHT_FACE", table)),
      left_face(find_column("LEFT_FACE", table)),
      right_edge(find_column("RIGHT_EDGE", table)),
      left_edge(find_column("LEFT_EDGE", table)),
      coordinates(find_column("COORDINATES", table)) {
  coordinate_type = coordinates >= 0 ? table.header[static_cast<std::size_t>(coordinates)].type : 0;
}

bool edge_columns::has_coordinates() const { return coordinates >= 0 && is_coordinate_type(coordinate_type); }

bool edge_links_from_row(const vpf_row* row, const vpf_table_rec& table, const edge_columns& c, edge_rec& e) {
  if (!row) return false;
  const auto id = [&] {
    if (c.id < 0) return 0;
    const int32_t v = table_element_as_int(c.id, row, table, 0);
    return v == INT32_MIN ? 0 : v;
  };
  e.id = id();
  e.start = c.start < 0 ? 0 : std::max(table_element_as_int(c.start, row, table, 0), 0);
  e.end = c.end < 0 ? 0 : std::max(table_element_as_int(c.end, row, table, 0), 0);
  e.right = pointer(table, row, c.right_face, 1);
  e.left = pointer(table, row, c.left_face, 1);
  e.rightfwd = pointer(table, row, c.right_edge, 0);
  e.leftfwd = pointer(table, row, c.left_edge, 0);
  return true;
}

edge_rec edge_rec_from_row(const vpf_row* row, const vpf_table_rec& table, const edge_columns& c,
                           vpf_projection_type transform, int64_t row_pos) {
  edge_rec e;
  e.byte_order = table.byte_order;
  if (!edge_links_from_row(row, table, c, e)) return e;
  const int co = c.coordinates;
  e.coord_type = c.coordinate_type;
  if (c.has_coordinates()) {
    e.coord = points_of(table, row, co, e.npts);
  } else {
    vpf_error_printf("Invalid coordinate type: %c", e.coord_type ? e.coord_type : '?');
    e.npts = 0;
  }
  if (e.coord.empty() && co >= 0 && e.npts > 0) {
    // Points left on the file: the row actually read locates them.
    const int64_t pos = row_pos >= 0 ? row_pos : index_pos(e.id, table);
    e.fp = table.fp.get();
    e.startpos = pos + column_offset_in_row(co, row, table) + 4;
  }
  e.current_coordinate = -1;
  e.dir = ' ';
  apply(transform, e.coord);
  return e;
}

edge_rec edge_rec_from_row(const vpf_row* row, const vpf_table_rec& table, vpf_projection_type transform,
                           int64_t row_pos) {
  return edge_rec_from_row(row, table, edge_columns(table), transform, row_pos);
}

edge_reader::edge_reader(const vpf_table_rec& table) : table_(table), columns_(table) {}

edge_rec edge_reader::get(int32_t n, vpf_projection_type transform) {
  const bool read = read_ = fetch_row_into(n, table_, row_);
  const int64_t pos = table_.storage == DISK && read ? index_pos(n, table_) : -1;
  return edge_rec_from_row(read ? &row_ : nullptr, table_, columns_, transform, pos);
}

edge_rec edge_reader::next(vpf_projection_type transform) {
  const int64_t pos = table_.fp ? std::ftell(table_.fp.get()) : -1;
  const bool read = read_ = read_next_row_into(table_, row_);
  return edge_rec_from_row(read ? &row_ : nullptr, table_, columns_, transform, pos);
}

bool edge_reader::links(int32_t n, edge_rec& e) {
  read_ = fetch_row_into(n, table_, row_);
  if (!read_) return false;
  return edge_links_from_row(&row_, table_, columns_, e);
}

edge_rec get_edge_rec(const vpf_table_rec& table, int32_t n, vpf_projection_type transform) {
  return edge_reader(table).get(n, transform);
}

edge_rec next_edge_rec(const vpf_table_rec& table, vpf_projection_type transform) {
  return edge_reader(table).next(transform);
}

coord_xy edge_coord_first(edge_rec& edge) {
  edge.current_coordinate = 0;
  if (!edge.coord.empty()) return edge.coord.front();
  if (edge.npts < 1) return {kFallbackCoordinate, kFallbackCoordinate};
  return read_point_at(edge, 0);
}

coord_xy edge_coord_next(edge_rec& edge) {
  if (edge.current_coordinate < 0) return edge_coord_first(edge);
  ++edge.current_coordinate;
  const int32_t last = std::max(edge.npts - 1, 0);
  if (edge.current_coordinate > last) {
    edge.current_coordinate = last;
    if (edge.coord.empty()) return read_point_at(edge, last);
  }
  if (!edge.coord.empty()) return edge.coord[static_cast<std::size_t>(edge.current_coordinate)];
  return read_point(edge);
}

coord_xy edge_coord_at(int32_t n, edge_rec& edge) {
  if (n < 0) return edge_coord_first(edge);
  const int32_t last = std::max(edge.npts - 1, 0);
  if (n > last) n = last;
  edge.current_coordinate = n;
  if (!edge.coord.empty()) return edge.coord[static_cast<std::size_t>(n)];
  if (edge.npts < 1) return {kFallbackCoordinate, kFallbackCoordinate};
  return read_point_at(edge, n);
}

namespace {

node_rec node_from_row(const vpf_table_rec& t, const vpf_row* row, vpf_projection_type transform) {
  node_rec n;
  if (!row) return n;
  n.id = id_of(t, row);
  n.face = int_or_zero(t, row, find_column("CONTAINING_FACE", t));
  n.first_edge = int_or_zero(t, row, find_column("FIRST_EDGE", t));
  const int co = find_column("COORDINATE", t);
  int32_t count = 0;
  std::vector<coord_xy> pts;
  if (co >= 0 && is_coordinate_type(t.header[static_cast<std::size_t>(co)].type)) pts = points_of(t, row, co, count);
  const coord_xy c = pts.empty() ? coord_xy{kFallbackCoordinate, kFallbackCoordinate} : pts.front();
  n.x = c.x;
  n.y = c.y;
  if (transform) transform(&n.x, &n.y);
  return n;
}

text_rec text_from_row(const vpf_table_rec& t, const vpf_row* row, vpf_projection_type transform) {
  text_rec r;
  if (!row) return r;
  r.id = id_of(t, row);
  r.string = text_value(t, row, find_column("STRING", t));
  const int sl = find_column("SHAPE_LINE", t);
  if (sl >= 0 && is_coordinate_type(t.header[static_cast<std::size_t>(sl)].type)) {
    r.coord = points_of(t, row, sl, r.npts);
  } else {
    r.coord = {{kFallbackCoordinate, kFallbackCoordinate}};
    r.npts = 1;
  }
  apply(transform, r.coord);
  return r;
}

// An integer column of a face or ring table; 0 when absent.
int32_t field_int(const vpf_table_rec& t, const vpf_row* row, const char* name) {
  const int f = find_column(name, t);
  if (f < 0) {
    int32_t count = 0;
    get_table_element(f, row, t, nullptr, count);  // reports the missing column
    return 0;
  }
  const int32_t v = table_element_as_int(f, row, t, 0);
  return v == INT32_MIN ? 0 : v;
}

face_rec face_from_row(const vpf_table_rec& t, const vpf_row* row) {
  face_rec f;
  if (!row) return f;
  f.id = field_int(t, row, "ID");
  f.ring = field_int(t, row, "RING_PTR");
  return f;
}

ring_rec ring_from_row(const vpf_table_rec& t, const vpf_row* row) {
  ring_rec r;
  if (!row) return r;
  r.id = field_int(t, row, "ID");
  r.face = field_int(t, row, "FACE_ID");
  r.edge = field_int(t, row, "START_EDGE");
  return r;
}

}  // namespace

node_rec get_node_rec(const vpf_table_rec& table, int32_t n, vpf_projection_type transform) {
  row_type row = fetch_row(n, table);
  return node_from_row(table, row.get(), transform);
}

node_rec next_node_rec(const vpf_table_rec& table, vpf_projection_type transform) {
  row_type row = read_next_row(table);
  return node_from_row(table, row.get(), transform);
}

text_rec get_text_rec(const vpf_table_rec& table, int32_t n, vpf_projection_type transform) {
  row_type row = fetch_row(n, table);
  return text_from_row(table, row.get(), transform);
}

text_rec next_text_rec(const vpf_table_rec& table, vpf_projection_type transform) {
  row_type row = read_next_row(table);
  return text_from_row(table, row.get(), transform);
}

face_rec get_face_rec(const vpf_table_rec& table, int32_t n) {
  row_type row = fetch_row(n, table);
  return face_from_row(table, row.get());
}

face_rec next_face_rec(const vpf_table_rec& table) {
  row_type row = read_next_row(table);
  return face_from_row(table, row.get());
}

ring_rec get_ring_rec(const vpf_table_rec& table, int32_t n) {
  row_type row = fetch_row(n, table);
  return ring_from_row(table, row.get());
}

ring_rec next_ring_rec(const vpf_table_rec& table) {
  row_type row = read_next_row(table);
  return ring_from_row(table, row.get());
}

}  // namespace vpf
