// VPF primitives of a coverage (or tile) directory into the feature files of
// a new coverage: arcs from edges, one polygon per face with its rings, label
// points, and annotation from texts.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "plexmor/edge_arc_map.hpp"
#include "plexmor/pal_record.hpp"
#include "vpf/vpf_prim.hpp"
#include "vpf/vpf_table.hpp"

namespace vm {
struct ArcRecord;
}

namespace plx {

// Arcs cut from one edge hold at most this many vertices.
inline constexpr int kImportArcVertices = 500;

// Kind 1 arcs, 2 polygons and their labels, 3 annotation, 4 labels from
// entity nodes; any other kind does nothing. 0 or -1. The tile id is not used.
int import_primitives(const char* primitive_dir, const char* coverage, int tile_id, int kind, edge_arc_map& map);

// Arcs from the edge table; fills `map`. 0, -1 (a table or the arc file
// cannot be opened), -2 (no edge table).
int import_edg(const char* primitive_dir, const char* coverage, edge_arc_map& map);

// The tables and columns that the polygon import reads.
struct import_pal_tables {
  vpf::table_handle fac, rng, edg, fbr;
  int ring_ptr = -1, face_id = -1, start_edge = -1;
  int xmin = -1, ymin = -1, xmax = -1, ymax = -1;
  int pal = 0;  // channel of the new PAL file
  ~import_pal_tables();
};

// Polygons from the face, ring, edge and face bounding tables, polygon i
// from face i. 0 or -1.
int import_fac(const char* primitive_dir, const char* coverage, const edge_arc_map& map);
int setup_import_pal(const char* primitive_dir, const char* coverage, import_pal_tables& t);
// The edges that the rings of the polygons go over, as get_edge_rec reads
// them (the links only: their points are not read), each row read once per
// import: an edge whose row the index places where the edge import read it
// takes the links that import kept in the map; any other is read when first
// asked and kept. Kept only for an edge table held in memory (with a
// coordinate column), else every edge asked for is read again.
class ring_edges {
 public:
  ring_edges(const vpf::vpf_table_rec& edg, const edge_arc_map& map);
  // Edge n of the table (id, nodes, faces and edges); an empty record when
  // its row cannot be read (reported).
  vpf::edge_rec get(int32_t n);
  const vpf::vpf_table_rec& table() const { return reader_.table(); }

 private:
  vpf::edge_reader reader_;
  const edge_arc_map& map_;
  bool keep_ = false;
  std::vector<edge_read> kept_;  // pos >= 0 once read
};

// The steps of the rings of one face already walked (ring_step_key): an
// open-addressing set whose room is kept from one face to the next.
class ring_steps {
 public:
  void insert(int64_t key);
  bool contains(int64_t key) const;
  void clear();

 private:
  static constexpr int64_t kFree = INT64_MIN;  // no key is this far below zero
  std::size_t slot_of(int64_t key) const;
  std::vector<int64_t> slots_;
  std::vector<std::size_t> used_;  // the slots taken, to clear them
};

// Walks one ring from `start_edge` (whose record is `edge`, the walk
// entering it at `node`) and appends its arcs. 0, or -1 when the ring is
// damaged (reported). Each edge walked is added to `walked` (when given) as
// its ring_step_key.
int add_ring_to_pal(int32_t start_edge, ring_edges& edges, const edge_arc_map& map, vpf::edge_rec& edge, int32_t face,
                    int32_t& node, pal_rec& pal, ring_steps* walked = nullptr);
// An edge and the side of it that a walk around `face` follows: the face's
// side, or, for an edge with the face on both sides, the node it is at.
inline int64_t ring_step_key(const vpf::edge_rec& edge, int32_t face, int32_t node) {
  const bool right = edge.right == face, left = edge.left == face;
  const bool first_side = right && left ? node == edge.start : right;
  return int64_t{edge.id} * 2 + (first_side ? 0 : 1);
}
// The next edge of a ring over the winged-edge links, moving `node` along;
// 0 when there is none.
int32_t next_ring_edge(const vpf::edge_rec& edge, int32_t& node, int32_t face);
void add_island_separator(pal_rec& pal);
void read_face_box(const import_pal_tables& t, int32_t face, pal_rec& pal);
// The same, the row read into `buf`.
void read_face_box(const import_pal_tables& t, int32_t face, pal_rec& pal, vpf::vpf_row& buf);
int write_empty_pal(int channel);

// Labels from the extra label table, when there is one. 0 or -1.
int import_x_lab(const char* primitive_dir, const char* coverage);
// Labels computed inside the polygons of the PAL file. 0 or -1.
int create_lab(const char* coverage);

struct scan_result {
  double x = 0, y = 0, width = 0;
  bool found = false;
};
// The widest span of the polygon along the horizontal line through y, as
// seen from its leftmost crossing.
scan_result label_scan_line(double y, const pal_rec& pal, int arc_channel, vm::ArcRecord& arc);
// True when y passes within 5% of the segment's height of either end.
bool scan_near_vertex(double y, double y1, double y2);
int write_empty_lab(int channel);

// Labels from entity nodes. 0, -1, or -2 when there is no entity node table.
int import_end(const char* primitive_dir, const char* coverage);

}  // namespace plx
