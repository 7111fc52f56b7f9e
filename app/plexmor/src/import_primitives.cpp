// Arcs, polygons and labels of a new coverage from the VPF primitive tables
// of a coverage or tile directory.
#include "plexmor/import_primitives.hpp"

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <cstring>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "import_tables.hpp"
#include "import_text.hpp"
#include "input_damage.hpp"
#include "vmbase/msg.hpp"
#include "vmfeat/coverage.hpp"
#include "vpf/vpf_geom.hpp"
#include "vpf/vpf_names.hpp"

namespace plx {

namespace {

using vpf::edge_rec;
using vpf::vpf_table_rec;

using import_tables::is_open;
using import_tables::join;
using import_tables::short_name;

vpf::table_handle open_table(const char* dir, const char* name) { return import_tables::open_read(join(dir, name)); }

// The argument is queued first and then taken up by the template as %1%; where a message has two
// arguments, they are queued in the order of their numbers.
void report1(const char* tmpl, const std::string& a) {
  vm::meschrC(a.c_str());
  vm::informC(tmpl);
}

void report_int(const char* tmpl, int a) {
  vm::mesintC(a);
  vm::informC(tmpl);
}

void report_invalid(int32_t face) { report_int("POLYGON #%1% is invalid.", face); }

// ------------------------------------------------------------ arcs

struct arc_writer {
  int channel;
  // Arc numbers run 1, 2, 3 in the order of writing. A write that fails does not use up its
  // number.
  int32_t next_id = 1;
  // One record serves all arcs in turn, so cut_edge can carry the polygon numbers from one piece
  // of an edge to the next without setting them again.
  std::unique_ptr<vm::ArcRecord> rec = std::make_unique<vm::ArcRecord>();

  // Besides writing the record, this notes its number and end nodes under the edge's entry. The
  // pieces of a cut edge are appended in the direction of the edge, and add_ring_to_pal relies on
  // that order when it walks an edge backwards.
  bool write(edge_arc_map& map, std::size_t entry) {
    rec->id = next_id;
    int word = 0;
    if (vm::arcwtC(channel, &word, rec.get()) != 0) return false;
    map.entries[entry].push_back(edge_arc{next_id, rec->fnode, rec->tnode});
    ++next_id;
    return true;
  }
};

// Coordinates that are not held in memory come one after another from the reader, so k has to run
// 0, 1, 2 and so on without gaps or repeats.
vpf::coord_xy point_of(edge_rec& e, int32_t k) {
  if (!e.coord.empty()) return e.coord[static_cast<std::size_t>(k)];
  return k == 0 ? vpf::edge_coord_first(e) : vpf::edge_coord_next(e);
}

// One edge into one or more arcs of at most kImportArcVertices vertices.
bool cut_edge(edge_rec& e, std::size_t entry, int32_t& node_counter, arc_writer& w, edge_arc_map& map) {
  vm::ArcRecord& a = *w.rec;
  a.fnode = e.start;
  a.tnode = e.end;
  a.lpoly = e.left;
  a.rpoly = e.right;
  a.n = 0;
  // A negative count is taken as zero. The edge then still gets one arc without vertices, so its
  // map entry is not empty and a ring can pass over it.
  const int32_t npts = std::max(e.npts, 0);
  for (int32_t k = 0; k < npts; ++k) {
    const vpf::coord_xy c = point_of(e, k);
    // The test comes before the vertex is stored, so an edge is cut only when a further vertex
    // exists. An edge of exactly kImportArcVertices stays whole; one vertex more gives a full arc
    // and a second arc of two vertices, the shared one and the new one.
    if (a.n == kImportArcVertices) {
      // The edge goes on: end this arc at a new node and start the next one
      // there, on the last vertex written.
      if (node_counter != 0) ++node_counter;
      // The counter holds the last node number in use: after 40 connected nodes the first cut
      // makes node 41. A counter of 0 is not advanced, so the pieces then meet at node 0.
      a.tnode = node_counter;
      if (!w.write(map, entry)) return false;
      const double lx = a.xy[2 * (kImportArcVertices - 1)], ly = a.xy[2 * (kImportArcVertices - 1) + 1];
      a.fnode = node_counter;
      // The piece just written ended at the cut node, so the end node of the whole edge is put
      // back. If the edge is cut again, it is replaced once more before that write.
      a.tnode = e.end;
      a.xy[0] = lx;
      a.xy[1] = ly;
      a.n = 1;
    }
    a.xy[2 * a.n] = c.x;
    a.xy[2 * a.n + 1] = c.y;
    ++a.n;
  }
  return w.write(map, entry);
}

// ------------------------------------------------------------ polygons

int32_t int_column(const vpf_table_rec& t, const vpf::vpf_row* row, int field) {
  // A missing column or an unread row gives 0. Rows and faces are numbered from 1, so the callers'
  // range checks refuse that value like any other bad number.
  if (field < 0 || !row) return 0;
  const int32_t v = vpf::table_element_as_int(field, row, t, 0);
  // INT32_MIN, the null of a VPF integer column, also becomes 0, which leaves the callers one
  // value for "nothing there".
  return v == INT32_MIN ? 0 : v;
}

// The element is stored in the column's own type, so an 'F' column needs a float to receive it and
// is widened afterwards. The field must be a valid index: setup_import_pal has checked that it
// exists and is of type 'F' or 'R'. No value gives 0.0.
double double_column(const vpf_table_rec& t, const vpf::vpf_row* row, int field) {
  const char type = t.header[static_cast<std::size_t>(field)].type;
  int32_t count = 0;
  if (type == 'F') {
    float v = 0;
    vpf::get_table_element(field, row, t, &v, count);
    return count < 1 ? 0.0 : static_cast<double>(v);
  }
  double v = 0;
  vpf::get_table_element(field, row, t, &v, count);
  return count < 1 ? 0.0 : v;
}

// The edge a ring starts on, checked against the edge table, and the node at
// which the walk enters it. False (reported) when the ring cannot start.
bool start_ring(const import_pal_tables& t, ring_edges& edges, int32_t start, int32_t face, edge_rec& edge,
                int32_t& node) {
  // This check comes before the read, so that a null start edge, which arrives as 0, is reported
  // and not looked up.
  if (start < 1 || start > t.edg.nrows) {
    vm::mesintC(start);
    vm::meschrC(t.rng.name.c_str());
    vm::informC("VPF TOPOLOGY ERROR: START_EDGE #%1% in %2% does not exist in EDG table.");
    report_invalid(face);
    return false;
  }
  edge = edges.get(start);
  // The id is set to the row number because next_ring_edge compares it with the forward links,
  // which are row numbers, to recognise a dangling end.
  edge.id = start;
  // The right side is tested first. An edge with the face on both sides therefore starts with its
  // end node, and that node later decides which of its two sides is walked.
  if (edge.right == face) {
    node = edge.end;
  } else if (edge.left == face) {
    node = edge.start;
  } else {
    vm::mesintC(start);
    vm::mesintC(face);
    vm::informC("VPF TOPOLOGY ERROR: Edge #%1% does not border Face #%2%.");
    report_invalid(face);
    return false;
  }
  return true;
}

// One fetch serves both the owner and the start edge. An unreadable row gives owner 0, which
// matches no face and so ends the ring loop of face_polygon.
int32_t ring_start_edge(const import_pal_tables& t, int32_t ring, int32_t* face_of_ring, vpf::vpf_row& buf) {
  const vpf::vpf_row* row = vpf::fetch_row_into(ring, t.rng, buf) ? &buf : nullptr;
  if (face_of_ring) *face_of_ring = int_column(t.rng, row, t.face_id);
  return int_column(t.rng, row, t.start_edge);
}

// One face into one PAL record; false when the face is invalid.
bool face_polygon(const import_pal_tables& t, ring_edges& edges, const edge_arc_map& map, int32_t i, pal_rec& pal,
                  vpf::vpf_row& buf, ring_steps& walked) {
  // Face 1 is the universe: its ring is taken to be row 1 without looking at RING_PTR. Other faces
  // name their first ring in their own row.
  int32_t ring = 1;
  if (i != 1) ring = int_column(t.fac, vpf::fetch_row_into(i, t.fac, buf) ? &buf : nullptr, t.ring_ptr);
  if (ring < 1 || ring > t.rng.nrows) {
    vm::mesintC(ring);
    vm::meschrC(t.rng.name.c_str());
    vm::informC("VPF TOPOLOGY ERROR: RING_PTR #%1% in %2% does not exist in RNG table.");
    report_invalid(i);
    return false;
  }
  edge_rec edge;
  int32_t node = 0;
  // Steps are remembered for one face only. Those of the face before must go, or its rings could
  // hide rings of this one.
  walked.clear();
  // The first ring of face 1 is not walked at all. Its record holds only the rings that follow, so
  // its list begins with a separator.
  if (i != 1) {
    const int32_t start = ring_start_edge(t, ring, nullptr, buf);
    if (!start_ring(t, edges, start, i, edge, node)) return false;
    if (add_ring_to_pal(start, edges, map, edge, i, node, pal, &walked) != 0) return false;
  }
  // The inner rings of a face stand directly after its first ring, up to the first row with
  // another owner. With RING_PTR 5 and rows 6 and 7 owned by the face, ring 5 is the outer
  // boundary and 6 and 7 are islands. A row of the same face further down is not found.
  for (int32_t r = ring + 1; r <= t.rng.nrows; ++r) {
    int32_t owner = 0;
    const int32_t start = ring_start_edge(t, r, &owner, buf);
    if (owner != i) break;
    // The length before the separator is kept so that a ring which turns out to be walked already
    // can be taken back without a trace.
    const std::size_t separator = pal.arcs.size();
    add_island_separator(pal);
    if (!start_ring(t, edges, start, i, edge, node)) return false;
    // A ring of a face that starts on a boundary already walked (an island
    // touching another ring of the face at a node is walked with it) would
    // list that boundary twice. The universe keeps every ring after its
    // first.
    if (i != 1 && walked.contains(ring_step_key(edge, i, node))) {
      // Only the separator has to go: start_ring has set the edge and node but added no arcs.
      pal.arcs.resize(separator);
      continue;
    }
    if (add_ring_to_pal(start, edges, map, edge, i, node, pal, &walked) != 0) return false;
  }
  return true;
}

// ------------------------------------------------------------ labels

bool read_arc(int channel, int32_t n, vm::ArcRecord& arc) {
  // The vertex count is checked together with the read, because callers use it to index and copy
  // the record's fixed coordinate array.
  if (vm::arcrdrC(channel, n, &arc) == 0 && arc.n >= 0 && arc.n <= vm::kArcMaxVertices) return true;
  vm::mesintC(n);
  vm::informC(" Error reading arc number %1% from arc file.");
  vm::nonftlC(" Could result in incorrect label point placement.");
  return false;
}

// The label point goes into the first two values of the record and the four extra ones behind it,
// in d[2] to d[5].
int write_label(int channel, int32_t id, int32_t poly, double x, double y, const double (&more)[4]) {
  vm::LabRecord lab{};
  lab.id = id;
  lab.poly = poly;
  lab.d[0] = x;
  lab.d[1] = y;
  for (int k = 0; k < 4; ++k) lab.d[2 + k] = more[k];
  int word = 0;
  return vm::labwtC(channel, &word, &lab);
}

}  // namespace

// A positive channel means the polygon file is still open, as after an early return of import_fac.
// On the normal way import_fac sets it to 0 before closing, so the file is not closed twice.
import_pal_tables::~import_pal_tables() {
  fac.close();
  rng.close();
  edg.close();
  fbr.close();
  if (pal > 0) vm::palclsC(pal);
}

// ------------------------------------------------------------ driver

int import_primitives(const char* primitive_dir, const char* coverage, int /*tile_id*/, int kind, edge_arc_map& map) {
  const std::string name = short_name(coverage);
  // Kind 1 has to run before kind 2, since the arcs step fills the map from which polygons are
  // built. Failures, including the -2 of a missing table, all become -1 here; an unknown kind does
  // nothing and succeeds.
  switch (kind) {
    case 1:
      report1(" Creating arc file for %1%...", name);
      return import_edg(primitive_dir, coverage, map) == 0 ? 0 : -1;
    case 2:
      report1(" Creating pal file for %1%...", name);
      if (import_fac(primitive_dir, coverage, map) != 0) return -1;
      if (import_x_lab(primitive_dir, coverage) != 0) return -1;
      // Labels are computed only when the coverage has no label file after the x_lab import. The
      // polygons must be written by then, as create_lab reads them back.
      if (vm::labexiC(coverage)) return 0;
      report1(" Creating lab file for %1%...", name);
      return create_lab(coverage) == 0 ? 0 : -1;
    case 3: report1(" Creating txt file for %1%...", name); return import_txt(primitive_dir, coverage) == 0 ? 0 : -1;
    case 4: report1(" Creating lab file for %1%...", name); return import_end(primitive_dir, coverage) == 0 ? 0 : -1;
    default: return 0;
  }
}

// ------------------------------------------------------------ arcs

int import_edg(const char* primitive_dir, const char* coverage, edge_arc_map& map) {
  int32_t node_counter = 0;
  if (vpf::vpfexist_in(primitive_dir, "cnd")) {
    vpf::table_handle cnd = open_table(primitive_dir, "cnd");
    if (!is_open(cnd)) return -1;
    // Nodes made by cutting edges are numbered on from the rows of the connected node table.
    // Without that table the counter stays 0 and cuts get no node number of their own.
    node_counter = cnd.nrows;
  }
  if (!vpf::vpfexist_in(primitive_dir, "edg")) {
    report1(" VPF coverage <%1%> missing EDG file.", primitive_dir);
    return -2;
  }
  vpf::table_handle edg = open_table(primitive_dir, "edg");
  if (!is_open(edg)) return -1;
  const int channel = vm::arccreC(coverage, 1, 1);
  if (channel <= 0) return -1;
  // The map is reset only once the tables and the arc file are open. After an earlier return it
  // still holds what the caller passed in.
  map.entries.clear();
  map.reads.clear();
  map.edge_count = 0;
  map.last_node = node_counter;
  // An edge table without rows is no error: the coverage gets an arc file without arcs.
  if (edg.nrows < 1) return vm::arcclsC(channel) == 0 ? 0 : -1;
  map.edge_count = edg.nrows;
  map.entries.assign(static_cast<std::size_t>(edg.nrows), {});
  arc_writer writer{channel};
  vpf::edge_reader reader(edg);
  // The polygon import walks the rings over the links read here.
  const bool keep = !edg.image.empty() && reader.columns().has_coordinates();
  // Links are kept only for a table with an image whose rows hold the coordinates too. Otherwise
  // reads stays empty and ring_edges takes the links from the table.
  if (keep) map.reads.assign(static_cast<std::size_t>(edg.nrows), {});
  int result = 0;
  // Entry n-1 belongs to the edge of row n: edges are addressed by row.
  for (int32_t r = 1; r <= edg.nrows; ++r) {
    // The file position before and after the read frames the row. The polygon import uses the pair
    // to check that the same bytes still belong to that row.
    const int64_t pos = keep ? std::ftell(edg.fp.get()) : -1;
    edge_rec e = reader.next(nullptr);
    // A row that was not read, or whose position is unknown, keeps its untouched entry and is
    // looked up again when a ring needs it.
    if (reader.read() && pos >= 0)
      map.reads[static_cast<std::size_t>(r - 1)] =
          edge_read{e.id, e.start, e.end, e.right, e.left, e.rightfwd, e.leftfwd, pos, std::ftell(edg.fp.get())};
    if (!cut_edge(e, static_cast<std::size_t>(r - 1), node_counter, writer, map)) {
      result = -1;
      break;
    }
  }
  // The caller learns the highest node number in use, cuts included, even when the loop stopped
  // early.
  map.last_node = node_counter;
  // The channel is closed after a failed write as well, and a failing close turns a good result
  // into -1.
  if (vm::arcclsC(channel) != 0) result = -1;
  return result;
}

// ------------------------------------------------------------ polygons

int setup_import_pal(const char* primitive_dir, const char* coverage, import_pal_tables& t) {
  t.pal = vm::palcreC(coverage, 1, 1);
  if (t.pal <= 0) {
    t.pal = 0;
    report1(" setup_import_pal::Error creating PAL file for <%1%>.", coverage);
    return -1;
  }
  t.fac = open_table(primitive_dir, "fac");
  // Each table is opened only if the one before it opened, so the single test of fbr below stands
  // for all four. The tables opened so far are closed by the destructor of t.
  if (is_open(t.fac)) t.rng = open_table(primitive_dir, "rng");
  if (is_open(t.rng)) t.edg = open_table(primitive_dir, "edg");
  if (is_open(t.edg)) t.fbr = open_table(primitive_dir, "fbr");
  if (!is_open(t.fbr)) return -1;
  t.ring_ptr = vpf::find_column("RING_PTR", t.fac);
  t.face_id = vpf::find_column("FACE_ID", t.rng);
  t.start_edge = vpf::find_column("START_EDGE", t.rng);
  t.xmin = vpf::find_column("XMIN", t.fbr);
  t.ymin = vpf::find_column("YMIN", t.fbr);
  t.xmax = vpf::find_column("XMAX", t.fbr);
  t.ymax = vpf::find_column("YMAX", t.fbr);
  // The checks are held in a list so that all missing columns are reported in one run, not just
  // the first.
  struct column_check {
    int field;
    const char* message;
    const vpf_table_rec* table;
  };
  const column_check checks[] = {
      {t.ring_ptr, " setup_import_pal::Column RING_PTR does not exist in <%1%>.", &t.fac},
      {t.face_id, " setup_import_pal::Column FACE_ID does not exist in <%1%>.", &t.rng},
      {t.start_edge, " setup_import_pal::Column START_EDGE does not exist in <%1%>.", &t.rng},
      {t.xmin, " setup_import_pal::Column XMIN does not exist in <%1%>.", &t.fbr},
      {t.ymin, " setup_import_pal::Column YMIN does not exist in <%1%>.", &t.fbr},
      {t.xmax, " setup_import_pal::Column XMAX does not exist in <%1%>.", &t.fbr},
      {t.ymax, " setup_import_pal::Column YMAX does not exist in <%1%>.", &t.fbr},
  };
  bool missing = false;
  for (const column_check& c : checks) {
    if (c.field >= 0) continue;
    report1(c.message, join(c.table->path.c_str(), c.table->name.c_str()));
    missing = true;
  }
  if (missing) return -1;
  const std::pair<int, const char*> boxes[] = {
      {t.xmin, " setup_import_pal::Column XMIN is invalid type <%1%> in <%2%>."},
      {t.ymin, " setup_import_pal::Column YMIN is invalid type <%1%> in <%2%>."},
      {t.xmax, " setup_import_pal::Column XMAX is invalid type <%1%> in <%2%>."},
      {t.ymax, " setup_import_pal::Column YMAX is invalid type <%1%> in <%2%>."},
  };
  // Here the fields are known to be valid indexes, because a missing column has returned above.
  // Only 'F' and 'R' pass, as double_column reads nothing else; the first wrong type ends the
  // setup.
  for (const auto& [field, message] : boxes) {
    const char type = t.fbr.header[static_cast<std::size_t>(field)].type;
    if (type == 'F' || type == 'R') continue;
    vm::meschrC(std::string(1, type).c_str());
    vm::meschrC(join(t.fbr.path.c_str(), t.fbr.name.c_str()).c_str());
    vm::informC(message);
    return -1;
  }
  return 0;
}

int import_fac(const char* primitive_dir, const char* coverage, const edge_arc_map& map) {
  // The tables and the polygon channel belong to t, so each early return below closes them.
  import_pal_tables t;
  if (setup_import_pal(primitive_dir, coverage, t) != 0) return -1;
  pal_rec pal;
  // One reader serves all faces: an edge between two faces is needed by both, and its links are
  // kept from the first use.
  ring_edges edges(t.edg, map);
  vpf::vpf_row buf;  // face and ring rows, one after another
  ring_steps walked;
  for (int32_t i = 1; i <= t.fac.nrows; ++i) {
    pal_rec_init(pal);
    // Record 1 is the universe and takes its box from the coverage boundary, so BND has to be in
    // place before the polygons are imported.
    if (i == 1) {
      if (vm::bndgetC(coverage, pal.box) != 0) {
        report1("Error reading BND for %1%.", coverage);
        return -1;
      }
    } else {
      read_face_box(t, i, pal, buf);
    }
    const bool valid = face_polygon(t, edges, map, i, pal, buf, walked);
    // An invalid face (reported) is left empty: damage, which fails the
    // import at its end.
    if (!valid) passed_over_damaged();
    int word = 0;
    // A record is written for each face, valid or not, so record i stays face i; create_lab and
    // the labels count on that. The arcs gathered for an invalid face before its error are dropped
    // with it.
    const int st = valid && pal.count() > 0 ? pal_write(t.pal, word, pal) : write_empty_pal(t.pal);
    if (st != 0) return -1;
  }
  // The polygons reach the file when it is closed.
  return vm::palclsC(std::exchange(t.pal, 0)) == 0 ? 0 : -1;
}

// For callers without a row buffer of their own; import_fac passes one in to use it again for each
// face.
void read_face_box(const import_pal_tables& t, int32_t face, pal_rec& pal) {
  vpf::vpf_row buf;
  read_face_box(t, face, pal, buf);
}

void read_face_box(const import_pal_tables& t, int32_t face, pal_rec& pal, vpf::vpf_row& buf) {
  if (face < 1 || face > t.fbr.nrows) {
    // The face has no bounding rectangle: the box stays the fresh one.
    vm::mesintC(face);
    vm::meschrC(t.fbr.name.c_str());
    vm::informC("VPF TOPOLOGY ERROR: Face #%1% has no row in %2%.");
    return;
  }
  // A row that cannot be fetched also leaves the fresh box in place.
  if (!vpf::fetch_row_into(face, t.fbr, buf)) return;
  // The order is xmin, ymin, xmax, ymax. The label search takes its y range from places 1 and 3
  // and its x range from 0 and 2.
  pal.box[0] = double_column(t.fbr, &buf, t.xmin);
  pal.box[1] = double_column(t.fbr, &buf, t.ymin);
  pal.box[2] = double_column(t.fbr, &buf, t.xmax);
  pal.box[3] = double_column(t.fbr, &buf, t.ymax);
}

ring_edges::ring_edges(const vpf_table_rec& edg, const edge_arc_map& map) : reader_(edg), map_(map) {
  // Keeping links takes a table on disk with an image and coordinates in its rows. If one of these
  // is lacking, get passes straight through to the reader and no slots are made.
  keep_ = !edg.image.empty() && edg.storage == vpf::DISK && edg.nrows > 0 && reader_.columns().has_coordinates();
  if (keep_) kept_.assign(static_cast<std::size_t>(edg.nrows), {});
}

// Links come from the first of three places that has them: the slot kept here, the arc import's
// read, or the table itself. An edge answered from a slot carries its id, nodes, faces and links
// but no coordinates, which is all the ring walk needs.
edge_rec ring_edges::get(int32_t n) {
  const vpf_table_rec& edg = reader_.table();
  if (!keep_ || n < 1 || n > edg.nrows) return reader_.get(n, nullptr);
  const auto at = static_cast<std::size_t>(n - 1);
  // A position of 0 or more marks a filled slot.
  const edge_read* known = kept_[at].pos >= 0 ? &kept_[at] : nullptr;
  if (!known && at < map_.reads.size()) {
    const edge_read& r = map_.reads[at];
    // A read of the arc import counts only if row n still lies at the same place in the table. It
    // is then copied to the slot, so the check is made once per edge.
    if (r.pos >= 0 && vpf::row_at_is(n, edg, r.pos, r.end_pos)) known = &(kept_[at] = r);
  }
  edge_rec e;
  e.byte_order = edg.byte_order;
  if (!known) {
    // Read now; a row that cannot be read is read (and reported) again
    // each time, as before.
    if (!reader_.links(n, e)) return e;
    // The zero positions only mark the slot as filled; a kept slot is not checked against the file
    // again.
    kept_[at] = edge_read{e.id, e.start, e.end, e.right, e.left, e.rightfwd, e.leftfwd, 0, 0};
    return e;
  }
  e.id = known->id;
  e.start = known->start;
  e.end = known->end;
  e.right = known->right;
  e.left = known->left;
  e.rightfwd = known->rightfwd;
  e.leftfwd = known->leftfwd;
  return e;
}

// Returns the slot that holds the key or, failing that, the free one where it belongs, stepping on
// by one at each collision. The table must not be empty and must have a free slot, or the search
// would not end; insert and contains see to that.
std::size_t ring_steps::slot_of(int64_t key) const {
  // Fibonacci hashing of the key over the table's power-of-two room.
  const std::size_t mask = slots_.size() - 1;
  std::size_t at = static_cast<std::size_t>((static_cast<uint64_t>(key) * 0x9E3779B97F4A7C15ull) >> 20) & mask;
  while (slots_[at] != kFree && slots_[at] != key) at = (at + 1) & mask;
  return at;
}

// The table starts with 64 slots and doubles when a key would fill more than half: the 33rd key
// takes it to 128. Sizes stay powers of two, as the mask in slot_of requires. All keys are placed
// anew, since their slots depend on the size. kFree marks an empty slot and cannot serve as a key.
void ring_steps::insert(int64_t key) {
  if (2 * (used_.size() + 1) > slots_.size()) {
    // At most half full: grow, and put back the keys held.
    std::vector<int64_t> keys;
    keys.reserve(used_.size());
    for (std::size_t u : used_) keys.push_back(slots_[u]);
    slots_.assign(std::max<std::size_t>(64, 2 * slots_.size()), kFree);
    used_.clear();
    for (int64_t k : keys) {
      const std::size_t at = slot_of(k);
      slots_[at] = k;
      used_.push_back(at);
    }
  }
  const std::size_t at = slot_of(key);
  // A key already present is not listed again, so used_ names each filled slot once.
  if (slots_[at] == key) return;
  slots_[at] = key;
  used_.push_back(at);
}

// A table that has never grown has no slots to search, so it is tested before slot_of is called.
bool ring_steps::contains(int64_t key) const { return !slots_.empty() && slots_[slot_of(key)] == key; }

// Only the slots in use are freed. The cost follows the length of the last walk, not the size of
// the table, and the room stays for the next face.
void ring_steps::clear() {
  for (std::size_t u : used_) slots_[u] = kFree;
  used_.clear();
}

// Arc number 0 cannot be a real arc, as these count from 1; scan_line skips such entries.
void add_island_separator(pal_rec& pal) { pal.arcs.push_back(pal_entry{0, 0, 0}); }

// The box is set to zeros because a fresh record may hold something else there.
int write_empty_pal(int channel) {
  pal_rec empty;
  pal_rec_init(empty);
  for (double& b : empty.box) b = 0.0;
  int word = 0;
  return pal_write(channel, word, empty);
}

// Follows the forward links from start_edge, adding the arcs of each edge, until the walk is back
// at the start or meets a link of 0. The caller must have loaded edge and node with start_ring;
// both are moved along with the walk. On an error the arcs added so far remain in pal, and the
// caller has to discard them.
int add_ring_to_pal(int32_t start_edge, ring_edges& edges, const edge_arc_map& map, edge_rec& edge, int32_t face,
                    int32_t& node, pal_rec& pal, ring_steps* walked) {
  const vpf_table_rec& edg = edges.table();
  // A ring passes each edge at most twice (once on each side); a walk that
  // goes on longer follows damaged links and never comes back.
  const int64_t limit = 2 * static_cast<int64_t>(std::max(edg.nrows, 0)) + 1;
  int32_t current = start_edge;
  // In a table of 3 edges the walk may take 7 steps, one more than two passes over each edge.
  for (int64_t step = 0; step < limit; ++step) {
    const std::vector<edge_arc>* arcs = map.arcs_of(current);
    if (!arcs) {
      vm::mesintC(current);
      vm::meschrC(edg.name.c_str());
      vm::informC("VPF TOPOLOGY ERROR: Edge #%1% in %2% has no arcs.");
      report_invalid(face);
      return -1;
    }
    const bool right = edge.right == face, left = edge.left == face;
    // The step is noted with the node as it is on entry, before next_ring_edge moves it.
    // face_polygon builds its key from the same state after start_ring, so the two can match.
    if (walked) walked->insert(ring_step_key(edge, face, node));
    if (!right && !left) {
      vm::mesintC(current);
      vm::mesintC(face);
      vm::informC(" add_ring_to_pal::Error Edge #%1% does not border Face #%2%.");
      vm::informC("                  Face not exported.");
      return -1;
    }
    // With the face on both sides the neighbour is the face itself, and the node on entry tells
    // which end of each arc is recorded.
    if (right && left) {
      for (const edge_arc& a : *arcs)
        pal.arcs.push_back(pal_entry{a.cover_id, node == edge.start ? a.from_node : a.to_node, face});
    } else if (right) {
      // With the face on its right the edge is followed in its own direction: arc numbers are
      // positive, and the neighbour is the face on the left.
      for (const edge_arc& a : *arcs) pal.arcs.push_back(pal_entry{a.cover_id, a.from_node, edge.left});
    } else {
      // Against the edge's direction the pieces of a cut edge come last to
      // first, so that the boundary stays connected.
      for (auto a = arcs->rbegin(); a != arcs->rend(); ++a)
        pal.arcs.push_back(pal_entry{-a->cover_id, a->to_node, edge.right});
    }
    // This has to come after the arcs are added, since it changes the node they depend on.
    const int32_t next = next_ring_edge(edge, node, face);
    if (next == start_edge || next == 0) return 0;
    if (next < 1 || next > edg.nrows) {
      vm::mesintC(next);
      vm::meschrC(edg.name.c_str());
      vm::informC("VPF TOPOLOGY ERROR: Edge #%1% in %2% does not exist in EDG table.");
      report_invalid(face);
      return -1;
    }
    edge = edges.get(next);
    // As in start_ring, the id must be the row number for the dangling test to work.
    edge.id = next;
    current = next;
  }
  vm::mesintC(face);
  vm::mesintC(start_edge);
  vm::informC("VPF TOPOLOGY ERROR: Ring of Face #%1% from Edge #%2% does not close.");
  report_invalid(face);
  return -1;
}

// Chooses the forward link that keeps the face on the same side and moves node to the end where
// the walk leaves the edge. If only one side borders the face, that side decides and the node on
// entry does not matter. It returns 0, which ends the ring, when neither side borders the face or
// the node is not an end of the edge.
int32_t next_ring_edge(const edge_rec& edge, int32_t& node, int32_t face) {
  const bool right = edge.right == face, left = edge.left == face;
  if (right && !left) {
    node = edge.end;
    return edge.rightfwd;
  }
  if (left && !right) {
    node = edge.start;
    return edge.leftfwd;
  }
  if (!right) return 0;
  // With the face on both sides the edge is passed twice, and only the node on entry tells the two
  // passes apart.
  const bool at_start = node == edge.start, at_end = node == edge.end;
  if (!at_start && !at_end) return 0;
  // A dangling end turns the walk back along the edge.
  if ((at_start && edge.rightfwd == edge.id) || (at_end && edge.leftfwd == edge.id)) {
    // Say edge 7 is entered at its start and its right link is 7 again: its end leads nowhere. The
    // walk goes out and back in one step, so the node stays the start and the left link is taken.
    if (at_start) {
      node = edge.start;
      return edge.leftfwd;
    }
    node = edge.end;
    return edge.rightfwd;
  }
  // From the start node the walk follows the right link at the far end; from the end node it
  // follows the left link at the start.
  if (at_start) {
    node = edge.end;
    return edge.rightfwd;
  }
  node = edge.start;
  return edge.leftfwd;
}

// ------------------------------------------------------------ labels

int import_x_lab(const char* primitive_dir, const char* coverage) {
  // A coverage without this table is no error: create_lab then works out the labels from the
  // polygons.
  if (!vpf::vpfexist_in(primitive_dir, "x_lab")) return 0;
  vpf::table_handle t = open_table(primitive_dir, "x_lab");
  if (!is_open(t)) {
    report1(" Error opening <%1%>...", join(primitive_dir, "x_lab"));
    return -1;
  }
  // MATRIX may be missing, and the four extra label values are then zero. COORDINATE is required.
  const int matrix = vpf::find_column("MATRIX", t);
  if (vpf::find_column("COORDINATE", t) < 0) {
    report1(" import_x_lab: Column COORDINATE does not exist in <%1%>.", join(primitive_dir, "x_lab"));
    return -1;
  }
  const int channel = vm::labcreC(coverage, 1, 1);
  if (channel <= 0) return -1;
  int result = 0;
  for (int32_t r = 1; r <= t.nrows; ++r) {
    vpf::row_type row = vpf::read_next_row(t);
    const vpf::node_rec n = vpf::get_node_rec(t, r, nullptr);
    double more[4] = {0, 0, 0, 0};
    if (matrix >= 0 && row && t.header[static_cast<std::size_t>(matrix)].type == 'R') {
      int32_t count = 0;
      double one = 0;
      const std::vector<unsigned char> many = vpf::get_table_element(matrix, row.get(), t, &one, count);
      // No more than four doubles are taken, and no more than the bytes returned can fill,
      // whatever the column's count says.
      const std::size_t have = std::min<std::size_t>(many.size() / sizeof(double), 4);
      for (std::size_t k = 0; k < have && static_cast<int32_t>(k) < count; ++k)
        std::memcpy(&more[k], many.data() + k * sizeof(double), sizeof(double));
      // A single value comes back in the variable passed in, not as bytes, and becomes the first
      // of the four.
      if (many.empty() && count == 1) more[0] = one;
    }
    if (write_label(channel, n.id, n.face, n.x, n.y, more) != 0) {
      result = -1;
      break;
    }
  }
  if (vm::labclsC(channel) != 0) result = -1;
  return result;
}

// True when y lies on the segment's height within a twentieth of either end. For a segment from 0
// to 10, y = 0.3 and y = 9.8 are near and y = 5 is not. A level segment gives false, which also
// avoids dividing by zero; scan_line handles one lying on the line itself.
bool scan_near_vertex(double y, double y1, double y2) {
  if (y < std::min(y1, y2) || y > std::max(y1, y2)) return false;
  const double h = std::fabs(y1 - y2);
  if (h == 0.0) return false;
  return std::fabs(y1 - y) / h < 0.05 || std::fabs(y2 - y) / h < 0.05;
}

namespace {

// The scan of one line, the arcs of the polygon given by `arc_of(entry)`
// (the vertex count and coordinates of the entry's arc, or false when it
// cannot be read), asked for in the order the line meets them.
template <class ArcOf>
scan_result scan_line(double y, const pal_rec& pal, ArcOf&& arc_of) {
  scan_result out;
  out.y = y;
  // The two leftmost crossings found so far, with DBL_MAX for none.
  double x1 = DBL_MAX, x2 = DBL_MAX;
  bool rises = false;
  for (std::size_t i = 0; i < pal.arcs.size(); ++i) {
    const pal_entry& e = pal.arcs[i];
    if (e.arc == 0) continue;
    int n = 0;
    const double* xy = nullptr;
    if (!arc_of(i, n, xy)) continue;
    for (int k = 1; k < n; ++k) {
      // The segment in the direction the polygon runs along it.
      int a = k - 1, b = k;
      // A negative arc is run from its last vertex to its first: with 4 vertices, k = 1 gives the
      // segment from 3 to 2 and k = 3 the one from 1 to 0.
      if (e.arc < 0) {
        a = n - k;
        b = n - k - 1;
      }
      const double ax = xy[2 * a], ay = xy[2 * a + 1], bx = xy[2 * b], by = xy[2 * b + 1];
      // A segment lying on the line, or a crossing close to a vertex, gives up the whole line,
      // because its crossings could not be told apart reliably.
      if (ay == y && by == y) return out;
      if (scan_near_vertex(y, ay, by)) return out;
      double xi = 0, yi = 0;
      // The probe reaches one unit beyond the segment on both sides, so that it has some length
      // even where the segment is upright.
      if (!vpf::segment_intersect(std::min(ax, bx) - 1.0, y, std::max(ax, bx) + 1.0, y, ax, ay, bx, by, xi, yi))
        continue;
      // A crossing at the same x counts once, so it cannot make a gap of no width.
      if (xi == x1 || xi == x2) continue;
      // Crossings arrive in any order. For 5, 2 and 3 the pair goes from 5 alone to 2 and 5, then
      // to 2 and 3; the direction is kept for the leftmost only.
      if (xi < x1) {
        x2 = x1;
        x1 = xi;
        rises = by > ay;
      } else if (xi < x2) {
        x2 = xi;
      }
    }
  }
  // A boundary is run with its face on the right, so the gap right of the leftmost crossing lies
  // inside only if the boundary rises there.
  if (x1 == DBL_MAX || x2 == DBL_MAX || x1 == x2 || !rises) return out;
  out.x = (x1 + x2) / 2.0;
  out.width = x2 - x1;
  out.found = true;
  return out;
}

// The arcs of one polygon for its scan lines: each read once, when a line
// first needs it, and kept for the polygon's other lines. An arc that cannot
// be read is read (and reported) again by each line, as before.
class polygon_arcs {
 public:
  polygon_arcs(int channel, vm::ArcRecord& arc) : channel_(channel), arc_(arc) {}
  // Has to be called before the scan lines of each polygon, and pal must stay unchanged while they
  // run. Old coordinate lists may linger in xy_, but the cleared flags keep them from being used.
  void start(const pal_rec& pal) {
    have_.assign(pal.arcs.size(), 0);
    if (xy_.size() < pal.arcs.size()) xy_.resize(pal.arcs.size());
    pal_ = &pal;
  }
  bool operator()(std::size_t i, int& n, const double*& xy) {
    if (!have_[i]) {
      const pal_entry& e = pal_->arcs[i];
      if (!read_arc(channel_, e.arc < 0 ? -e.arc : e.arc, arc_)) return false;
      // The coordinates are copied because the next arc is read into the same record.
      xy_[i].assign(arc_.xy, arc_.xy + 2 * std::max(arc_.n, 0));
      have_[i] = 1;
    }
    n = static_cast<int>(xy_[i].size() / 2);
    xy = xy_[i].data();
    return true;
  }

 private:
  int channel_;
  vm::ArcRecord& arc_;
  const pal_rec* pal_ = nullptr;
  std::vector<char> have_;
  std::vector<std::vector<double>> xy_;  // room kept from one polygon to the next
};

}  // namespace

// Scans a single line without keeping arcs. The coordinates point into the caller's record, which
// the next read overwrites; scan_line is done with one arc before it asks for another.
scan_result label_scan_line(double y, const pal_rec& pal, int arc_channel, vm::ArcRecord& arc) {
  return scan_line(y, pal, [&](std::size_t i, int& n, const double*& xy) {
    const pal_entry& e = pal.arcs[i];
    if (!read_arc(arc_channel, e.arc < 0 ? -e.arc : e.arc, arc)) return false;
    n = arc.n;
    xy = arc.xy;
    return true;
  });
}

// Fills the place of a polygon without arcs, with number 0 and the point at the origin.
int write_empty_lab(int channel) {
  const double zero[4] = {0, 0, 0, 0};
  return write_label(channel, 0, 0, 0.0, 0.0, zero);
}

int create_lab(const char* coverage) {
  const std::string name = short_name(coverage);
  const int arcs = vm::arcopnC(coverage, 1, 1);
  const int pals = vm::palopnC(coverage, 1, 1);
  if (arcs <= 0) report1("  create_lab()::Error opening arc file for %1%.", name);
  if (pals <= 0) report1("  create_lab()::Error opening pal file for %1%.", name);
  // If only one of the two files opened, it is closed here before giving up.
  if (arcs <= 0 || pals <= 0) {
    if (arcs > 0) vm::arcclsC(arcs);
    if (pals > 0) vm::palclsC(pals);
    return -1;
  }
  const int npal = vm::palrecC(pals);
  // Without polygon records the call succeeds, and no label file is made.
  if (npal < 1) {
    report1("  No records in pal file. Labels not created for %1%.", name);
    vm::arcclsC(arcs);
    vm::palclsC(pals);
    return 0;
  }
  const int labs = vm::labcreC(coverage, 1, 1);
  if (labs <= 0) {
    report1("  create_lab()::Error creating lab file for %1%.", name);
    vm::arcclsC(arcs);
    vm::palclsC(pals);
    return -1;
  }
  auto arc = std::make_unique<vm::ArcRecord>();
  polygon_arcs arcs_of(arcs, *arc);
  pal_rec pal;
  int result = 0;
  const double more[4] = {1.0, 0.0, 0.0, 0.0};
  // Record 1 is the universe and gets no label.
  for (int r = 2; r <= npal && result == 0; ++r) {
    if (pal_read(pals, r, pal) != 0) {
      result = -1;
      break;
    }
    if (pal.arcs.empty()) {
      if (write_empty_lab(labs) != 0) result = -1;
      continue;
    }
    const double hi = std::max(pal.box[3], pal.box[1]), lo = std::min(pal.box[3], pal.box[1]);
    const double step = (hi - lo) / 52.0, mid = (hi + lo) / 2.0;
    scan_result held;
    arcs_of.start(pal);
    for (int k = 0; k < 50; ++k) {
      // The first 25 lines go up from the middle, the other 25 down from it. For a box from 0 to
      // 52 the step is 1: y runs 26 to 50, then 26 to 2, so the lines stay clear of the box edges.
      const double y = k <= 24 ? mid + k * step : mid - (k - 25) * step;
      const scan_result c = scan_line(y, pal, arcs_of);
      // The first line accepted ends the search, so one close to the middle is preferred to a
      // wider gap farther out.
      if (c.found && c.width > 1.1 * held.width) {
        held = c;
        break;
      }
    }
    if (!held.found) {
      report_int(" Label #%1% may be misplaced.", r);
      held.x = pal.box[0] + std::fabs(pal.box[2] - pal.box[0]) / 2.0;
      // The search found no line: the middle of the box in y as well.
      held.y = (pal.box[1] + pal.box[3]) / 2.0;
    }
    // The label bears the record number both as its own and as its polygon's.
    if (write_label(labs, r, r, held.x, held.y, more) != 0) result = -1;
  }
  vm::arcclsC(arcs);
  vm::palclsC(pals);
  if (vm::labclsC(labs) != 0) result = -1;
  return result;
}

int import_end(const char* primitive_dir, const char* coverage) {
  // Unlike x_lab, a missing table is a failure here, since nothing else would supply the labels.
  if (!vpf::vpfexist_in(primitive_dir, "end")) return -2;
  vpf::table_handle t = open_table(primitive_dir, "end");
  if (!is_open(t)) {
    report1(" Error opening <%1%>.", join(primitive_dir, "end"));
    return -1;
  }
  const int channel = vm::labcreC(coverage, 1, 1);
  if (channel <= 0) return -1;
  int result = 0;
  for (int32_t r = 1; r <= t.nrows; ++r) {
    const vpf::node_rec n = vpf::next_node_rec(t, nullptr);
    // The four extra values repeat the point twice. The polygon number written with it is 0, as
    // these nodes are not tied to a face here.
    const double more[4] = {n.x, n.y, n.x, n.y};
    if (write_label(channel, n.id, 0, n.x, n.y, more) != 0) {
      result = -1;
      break;
    }
  }
  if (vm::labclsC(channel) != 0) result = -1;
  return result;
}

}  // namespace plx
