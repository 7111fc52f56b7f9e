// The primitive table writers of a coverage export: edges with their
// winged-edge links, faces and rings, entity and connected nodes, text, and
// the containing faces of entity nodes.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "plexmor/convctrl.hpp"
#include "plexmor/natlist.hpp"
#include "vpf/vpf_table.hpp"

namespace plx {

// The arc that follows `arc` counterclockwise about `node`; (x, y) is the
// vertex of `arc` next to the node. 0, or -1 when an arc cannot be read.
int winged_edge(int channel, int arc, int node, double x, double y, std::int32_t& neighbour);
int export_edge(std::string_view coverage, std::string_view vpf_path, std::string_view tile, int level,
                const std::string& defstr, const std::int32_t* node_map, int map_size, const ConvCtrl* cc);

// fac, rng and fbr: 0, -1, or -2 for an empty polygon attribute table.
int export_face(std::string_view coverage, std::string_view vpf_path, std::string_view tile, int level,
                const std::string& defstr, const ConvCtrl* cc);
// Drops the rings that do not close; the number of ring faults, -1 when the
// cleaned tables or their indexes could not be written (reported). `dropped`,
// when given, receives the number of rings dropped.
int clean_rings(std::string_view directory, const ConvCtrl* cc = nullptr, int* dropped = nullptr);
// One step of a ring walk: the next edge (-1 none) and the node it enters.
struct walk_edge {
  std::int32_t id, start_node, end_node, right_face, left_face, right_edge, left_edge;
};
std::int32_t ring_walk_step(const walk_edge& edge, std::int32_t face, std::int32_t& node);
// A dangle: the same face on both sides.
bool is_dangle_edge(const walk_edge& edge);
// A directory name without the blanks after it.
std::string trim_trailing_blanks(std::string_view name);
// The header text of an open table; empty when it has none.
std::string table_header_string(const vpf::vpf_table_rec& table);

// The steps of clean_rings one by one, over the tables of a coverage or tile
// directory: fac, rng and edg open read-only and the cleaned copies
// "rng.clean" and "fac.clean" made beside them, which stay when it ends.
class ring_cleaning_steps {
 public:
  explicit ring_cleaning_steps(std::string_view directory);
  ~ring_cleaning_steps();
  ring_cleaning_steps(const ring_cleaning_steps&) = delete;
  ring_cleaning_steps& operator=(const ring_cleaning_steps&) = delete;
  // False when a table could not be opened or made.
  bool ready() const;
  // The faults of face f's rings, which go to the cleaned copies as they
  // are found good; -1 when the face row cannot be read.
  int clean_face_rings(std::int32_t face);
  // The faults of one ring of face f starting at edge s, walked over the
  // edges of the face's good rings found so far.
  int check_ring(std::int32_t face, std::int32_t start_edge);
  // Ring row `ring` of rng appended to the cleaned copy as ring `id`; face
  // row `face` of fac appended with its first ring (0: null).
  void write_clean_ring(std::int32_t id, std::int32_t ring);
  void write_clean_face(std::int32_t face, std::int32_t first_ring);
  // Closes the tables: false when a cleaned copy did not reach the disk.
  bool close();

 private:
  struct state;
  std::unique_ptr<state> s_;
};

int export_entity_node(std::string_view coverage, std::string_view vpf_path, std::string_view tile, int level,
                       const std::string& defstr, const ConvCtrl* cc);
// 0 done, 1 nothing to do, -1 failure.
int expendfac(std::string_view vpf_path, std::string_view tile);
// The steps of expendfac. The tables of a coverage (or tile) directory:
// end for update, fac, edg (only when there), rng and fbr; 0, 1 when there
// is no end or no fac, -1 after the report of a table missing.
struct face_tables {
  vpf::table_handle end, fac, edg, rng, fbr;
};
int open_vpf_tables(std::string_view vpf_path, std::string_view tile, face_tables& tables);
// The columns containing_face, xmin, ymin, xmax, ymax and coordinate: 0, or
// -1 after the report of each one missing.
int get_column_positions(const vpf::vpf_table_rec& end, const vpf::vpf_table_rec& fbr, int (&columns)[6]);
// False when the rows written to end could not be put down.
bool close_vpf_tables(face_tables& tables);
// A node's coordinate, a face's bounds: 0, or -1 after the report of a
// column type that holds none.
int get_end_coords(const vpf::vpf_table_rec& end, const vpf::vpf_row* row, int column, double& x, double& y);
int get_fbr_coords(const vpf::vpf_table_rec& fbr, const vpf::vpf_row* row, const int (&columns)[4],
                   double (&bounds)[4]);

int export_cnode(std::string_view coverage, std::string_view vpf_path, std::string_view tile, int level,
                 const std::string& defstr, const ConvCtrl* cc);
int export_cnode_arcs(std::string_view coverage, std::string_view vpf_path, std::string_view tile, int level,
                      const std::string& defstr, const ConvCtrl* cc, const std::int32_t* node_map, int map_size);
// The row setters of the text table: a text (null when empty; a fixed
// width blank-padded or cut), coordinates by the column's coordinate type
// (points as x, y pairs) and the height by its number type (F, I, S, R;
// nothing for another type).
void put_text_column(vpf::vpf_table_rec& t, vpf::vpf_row* row, int col, std::string_view text);
void put_coordinates(vpf::vpf_table_rec& t, vpf::vpf_row* row, int col, const double* xy, int n);
void put_height(vpf::vpf_table_rec& t, vpf::vpf_row* row, int col, double height);
// Rows written, or -1.
int export_text(std::string_view coverage, std::string_view subclass, std::string_view vpf_path, std::string_view tile,
                const std::string& defstr, const ConvCtrl* cc);
int export_xlab(std::string_view coverage, std::string_view vpf_path, std::string_view tile);
int primitive_table_exists(std::string_view vpf_path, std::string_view tile, std::string_view table);

}  // namespace plx
