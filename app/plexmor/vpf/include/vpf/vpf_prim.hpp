// VPF paths, tiles and primitive records: a user's VPF path split into its
// coverage and tile, tiles found in the tile reference coverage, and edges,
// nodes, texts, faces and rings read into records with their coordinates as
// pairs of doubles.
#pragma once

#include <cstdint>
#include <cstdio>
#include <string>
#include <string_view>
#include <vector>

#include "vpf/vpf_prop.hpp"
#include "vpf/vpf_table.hpp"

namespace vpf {

struct coord_xy {
  double x, y;
};

// The coordinate of a column of a type without coordinates.
inline constexpr double kFallbackCoordinate = 1.7014117331926443e+38;

// Changes one coordinate in place; may be null.
using vpf_projection_type = void (*)(double* x, double* y);

struct edge_rec {
  int32_t id = 0, start = 0, end = 0, right = 0, left = 0, rightfwd = 0, leftfwd = 0;
  char dir = ' ';
  int32_t npts = 0;
  std::vector<coord_xy> coord;  // empty when the points are read from the file
  std::FILE* fp = nullptr;      // the edge table's file while the points are on it
  int64_t startpos = 0;
  int32_t current_coordinate = -1;
  char coord_type = 0;
  unsigned char byte_order = LEAST_SIGNIFICANT;  // of the table, for reads from the file
};

struct node_rec {
  int32_t id = 0, face = 0, first_edge = 0;
  double x = 0, y = 0;
};

struct text_rec {
  int32_t id = 0;
  std::string string;
  int32_t npts = 0;
  std::vector<coord_xy> coord;
};

struct face_rec {
  int32_t id = 0, ring = 0;
};

struct ring_rec {
  int32_t id = 0, face = 0, edge = 0;
};

// ------------------------------------------------------------ paths

int parse_vpf_path(std::string_view path, std::string& coverage, std::string& tile);
bool is_vpf_database(std::string_view directory);

// ------------------------------------------------------------ tiles

int tileref_id(std::string_view library_path, std::string_view tile_name, int32_t& tile, extent_type& extent);
std::string primitive_feature_table(std::string_view coverage_path, int kind);
std::vector<std::string> coverage_subclass_names(std::string_view coverage_path, int kind, int32_t& count);
std::string tile_name_key(std::string_view tile_name);

// ------------------------------------------------------------ primitives

// The columns of an edge table that its records read, looked up once; -1
// for a column the table lacks.
struct edge_columns {
  int id = -1, start = -1, end = -1, right_face = -1, left_face = -1, right_edge = -1, left_edge = -1;
  int coordinates = -1;
  char coordinate_type = 0;  // of the COORDINATES column, 0 without one
  explicit edge_columns(const vpf_table_rec& table);
  // A COORDINATES column of a coordinate type: reading an edge reports
  // nothing when its row is read.
  bool has_coordinates() const;
};

// `row_pos` is the file offset of the row, when known (-1 otherwise: the
// row whose number is the edge's id).
edge_rec edge_rec_from_row(const vpf_row* row, const vpf_table_rec& table, vpf_projection_type transform,
                           int64_t row_pos = -1);
edge_rec edge_rec_from_row(const vpf_row* row, const vpf_table_rec& table, const edge_columns& columns,
                           vpf_projection_type transform, int64_t row_pos = -1);
// The id, nodes, faces and edges of an edge record from a row, its points
// left alone; false (nothing set) without a row.
bool edge_links_from_row(const vpf_row* row, const vpf_table_rec& table, const edge_columns& columns, edge_rec& edge);

// Edges of one open edge table read as get_edge_rec and next_edge_rec read
// them, its columns looked up once and each row read into the same buffers.
class edge_reader {
 public:
  explicit edge_reader(const vpf_table_rec& table);
  edge_rec get(int32_t n, vpf_projection_type transform);
  edge_rec next(vpf_projection_type transform);
  // Only the links of edge n (as edge_links_from_row); false when its row
  // cannot be read (reported as get reports it).
  bool links(int32_t n, edge_rec& edge);
  const edge_columns& columns() const { return columns_; }
  const vpf_table_rec& table() const { return table_; }
  // Whether the last get, next or links read its row.
  bool read() const { return read_; }

 private:
  const vpf_table_rec& table_;
  edge_columns columns_;
  vpf_row row_;
  bool read_ = false;
};

edge_rec get_edge_rec(const vpf_table_rec& table, int32_t n, vpf_projection_type transform);
edge_rec next_edge_rec(const vpf_table_rec& table, vpf_projection_type transform);
coord_xy edge_coord_first(edge_rec& edge);
coord_xy edge_coord_next(edge_rec& edge);
coord_xy edge_coord_at(int32_t n, edge_rec& edge);

node_rec get_node_rec(const vpf_table_rec& table, int32_t n, vpf_projection_type transform);
node_rec next_node_rec(const vpf_table_rec& table, vpf_projection_type transform);
text_rec get_text_rec(const vpf_table_rec& table, int32_t n, vpf_projection_type transform);
text_rec next_text_rec(const vpf_table_rec& table, vpf_projection_type transform);
face_rec get_face_rec(const vpf_table_rec& table, int32_t n);
face_rec next_face_rec(const vpf_table_rec& table);
ring_rec get_ring_rec(const vpf_table_rec& table, int32_t n);
ring_rec next_ring_rec(const vpf_table_rec& table);

}  // namespace vpf
