// The face, ring and face bounding tables of a coverage export, and the
// ring check that drops the rings whose walk over the edge links does not
// close.
#include <cfloat>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "export_common.hpp"
#include "mero_handle.hpp"
#include "plexmor/pal_record.hpp"
#include "primitive_defs.hpp"
#include "primitive_tables.hpp"
#include "vmbase/dirservices.hpp"
#include "vmbase/msg.hpp"
#include "vmbase/msg_alias.hpp"
#include "vmbase/text.hpp"
#include "vmfeat/coverage.hpp"
#include "vmfeat/mero.hpp"
#include "vpf/vpf_names.hpp"
#include "vpf/vpf_prim.hpp"

namespace plx {
namespace {

namespace fs = std::filesystem;

// The item's start, width, type and decimals; start 0 when it is missing.
struct item_pos {
  int def[5] = {0, 0, 0, 0, 0};
  bool found = false;
};
item_pos find_item(int ch, const std::string& name) {
  item_pos p;
  p.found = vm::merexiC(ch, name.c_str(), p.def) > 0;
  return p;
}
double item_value(const item_pos& p, const std::vector<char>& rec, int reclen) {
  if (!p.found) return 0;
  double v = 0;
  char txt[330];
  vm::merdecC(rec.data(), reclen, p.def[0], p.def[1], p.def[2], p.def[3], &v, txt);
  return v;
}

std::int32_t as_id(const vpf::vpf_table_rec& t, const vpf::vpf_row* row, int col) {
  if (col < 0) return 0;
  const std::int32_t v = vpf::table_element_as_int(col, row, t, 0);
  return v == INT32_MIN ? 0 : v;
}

// The links of edge n as the ring walk takes them: the edge table's own
// reader, the vertices left on the file. False for an edge the table does
// not hold.
class edge_links {
 public:
  explicit edge_links(const vpf::vpf_table_rec& table) : t(table), reader_(table) {}
  bool read(std::int32_t n, walk_edge& e) {
    if (n < 1 || n > t.nrows) return false;
    vpf::edge_rec r;
    if (!reader_.links(n, r)) return false;
    e = {r.id, r.start, r.end, r.right, r.left, r.rightfwd, r.leftfwd};
    return true;
  }
  const vpf::vpf_table_rec& t;

 private:
  vpf::edge_reader reader_;
};

// The edges of the current face's good rings, and of the walk under way:
// a walk keeps the edges it touched, so a bad ring is undone and a face is
// cleared in the time of its own edges.
struct edge_marks {
  std::vector<unsigned char> face, walk, twice;
  std::vector<std::int32_t> face_list, walk_list, twice_list;
  explicit edge_marks(std::int32_t edges)
      : face(static_cast<std::size_t>(edges) + 1), walk(face.size()), twice(face.size()) {}
  bool valid(std::int32_t e) const { return e >= 1 && static_cast<std::size_t>(e) < face.size(); }
  bool visited(std::int32_t e) const { return valid(e) && (face[e] || walk[e]); }
  void visit(std::int32_t e) {
    if (valid(e) && !walk[e]) {
      walk[e] = 1;
      walk_list.push_back(e);
    }
  }
  bool met_twice(std::int32_t e) const { return valid(e) && twice[e]; }
  void mark_twice(std::int32_t e) {
    if (valid(e) && !twice[e]) {
      twice[e] = 1;
      twice_list.push_back(e);
    }
  }
  void end_walk(bool keep) {
    for (std::int32_t e : walk_list) {
      walk[e] = 0;
      if (keep && !face[e]) {
        face[e] = 1;
        face_list.push_back(e);
      }
    }
    for (std::int32_t e : twice_list) twice[e] = 0;
    walk_list.clear();
    twice_list.clear();
  }
  void clear_face() {
    for (std::int32_t e : face_list) face[e] = 0;
    face_list.clear();
  }
};

// A line of the ring check on the standard output, the places in it named
// as the user knows them (not the folder the export works in).
void say_walk(const std::string& line) { std::fputs(vm::base::aliased(line).c_str(), stdout); }

}  // namespace

bool is_dangle_edge(const walk_edge& e) { return e.right_face == e.left_face; }

namespace {

int check_ring(edge_links& edges, const std::string& dir, std::int32_t f, std::int32_t s, edge_marks& marks) {
  int faults = 0;
  walk_edge e{};
  if (!edges.read(s, e)) {
    marks.end_walk(false);
    return 1;
  }
  bool stop = false;
  if (marks.visited(s)) {
    ++faults;
    stop = true;
  }
  marks.visit(s);
  std::int32_t node = e.start_node;
  std::int32_t next = ring_walk_step(e, f, node);
  if (!stop && next == s && !is_dangle_edge(e)) stop = true;
  // A closed ring touches each edge at most twice (a dangle once on each
  // side): a longer walk goes round a damaged loop.
  const long bound = 2L * edges.t.nrows + 2;
  long steps = 0;
  walk_edge cur = e;
  while (!stop) {
    if (++steps > bound) {
      ++faults;
      break;
    }
    if (next < 0) {
      say_walk("TOPOLOGY ERROR!  " + dir + "EDG\n");
      std::printf("Edge: %ld   face: %ld   left: %ld   right: %ld\n", static_cast<long>(cur.id), static_cast<long>(f),
                  static_cast<long>(cur.left_face), static_cast<long>(cur.right_face));
      ++faults;
      break;
    }
    if (next == 0) {
      say_walk(dir + "EDG  Next edge(" + std::to_string(cur.id) + ") = 0\n");
      ++faults;
      break;
    }
    walk_edge n{};
    if (!edges.read(next, n)) {
      ++faults;
      break;
    }
    if (next == s && (!is_dangle_edge(n) || marks.met_twice(next))) break;
    const bool dangle = is_dangle_edge(n);
    if (dangle && marks.visited(next) && marks.met_twice(next)) {
      ++faults;
      break;
    }
    if (!dangle && marks.visited(next) && faults == 0) ++faults;
    if (!dangle) marks.visit(next);
    else if (marks.visited(next)) marks.mark_twice(next);
    else marks.visit(next);
    cur = n;
    next = ring_walk_step(n, f, node);
  }
  std::fflush(stdout);
  marks.end_walk(faults == 0);
  return faults;
}

}  // namespace

std::string trim_trailing_blanks(std::string_view name) { return vm::base::trim_end(name, " "); }

std::string table_header_string(const vpf::vpf_table_rec& t) {
  if (!t.fp) return {};
  std::FILE* fp = t.fp.get();
  const long at = std::ftell(fp);
  std::rewind(fp);
  bool ok = false;
  std::string h = vpf::get_defstr(fp, &ok);
  std::fseek(fp, at, SEEK_SET);
  return ok ? h : std::string();
}

namespace {

void remove_table_files(const std::string& path) {
  std::error_code ec;
  fs::remove(path, ec);
  fs::remove(vpf::vpf_index_name(path), ec);
}

// Moves a rebuilt table (and its index) over the old one.
bool install(const std::string& from, const std::string& to) {
  std::error_code ec;
  const std::string fx = vpf::vpf_index_name(from), tx = vpf::vpf_index_name(to);
  if (fs::exists(fx, ec)) {
    fs::rename(fx, tx, ec);
    if (ec) return false;
  } else {
    fs::remove(tx, ec);
  }
  fs::rename(from, to, ec);
  return !ec;
}

}  // namespace

std::int32_t ring_walk_step(const walk_edge& e, std::int32_t f, std::int32_t& node) {
  if (e.right_face == f && e.left_face == f) {
    if (node == e.start_node) {
      node = e.end_node;
      return e.right_edge;
    }
    if (node == e.end_node) {
      node = e.start_node;
      return e.left_edge;
    }
    return -1;
  }
  if (e.right_face == f) {
    node = e.end_node;
    return e.right_edge;
  }
  if (e.left_face == f) {
    node = e.start_node;
    return e.left_edge;
  }
  return -1;
}

int export_face(std::string_view coverage, std::string_view vpf_path, std::string_view tile, int level,
                const std::string& defstr, const ConvCtrl* cc) {
  const std::string cov(coverage);
  if (!vm::palexiC(cov.c_str())) {
    vm::informC(" No Polygons file in this coverage.");
    return 0;
  }
  const int ch = vm::palopnC(cov.c_str(), 1, 1);
  if (ch <= 0) {
    xp::inform("  Unable to open PAL file in coverage %1%.", cov);
    return -1;
  }
  pal_rec pal;
  if (pal_read(ch, 1, pal) != 0) {
    xp::inform("  Empty polygon file in coverage < %1% >", cov);
    vm::palclsC(ch);
    return -1;
  }
  vm::palrewC(ch);
  const std::string pat_name = xp::attribute_table_path(cov, "pat");
  mero_table_rec pat;
  if (open_mero(pat, pat_name) != 0) {
    vm::palclsC(ch);
    xp::fatal(" export_face: Can't open input MERO file: < %1% >", pat_name);
  }
  const int mch = static_cast<int>(pat.channel);
  const int reclen = vm::MERINF(mch, 2);
  std::vector<char> rec(static_cast<std::size_t>(std::max(reclen, 0)) + 8);
  if (vm::mergetC(mch, 1, rec.data()) != 0) {
    xp::nonftl(" export_face: Empty MERO file <%1%>, not exported", pat_name);
    vm::merclsC(mch);
    vm::palclsC(ch);
    return -2;
  }
  const std::string name = xp::upper(xp::cover_name(cov));
  const item_pos inum = find_item(mch, name + "#"), iid = find_item(mch, name + "-ID"), iarea = find_item(mch, "AREA"),
                 iper = find_item(mch, "PERIMETER");
  const std::string dir = xp::prim_dir(vpf_path, tile);
  const std::string fac_path = xp::joined(dir, "fac"), rng_path = xp::joined(dir, "rng"),
                    fbr_path = xp::joined(dir, "fbr");
  vpf::table_handle fac = vpf::vpf_open_table(fac_path, vpf::DISK, "w+b", defstr);
  vpf::table_handle rng =
      vpf::vpf_open_table(rng_path, vpf::DISK, "w+b", build_defstr(kPrimRng, cc, 0, cov, level, tile));
  // The face bounds of the tile reference coverage are the tiles' extents,
  // which readers of a tiled library take in single precision (as in
  // MIL-STD-2407's tile reference coverage): they stay F in a double
  // precision coverage too.
  const bool tile_reference = tile.empty() && xp::iequal(xp::cover_name(vpf_path), "tileref");
  vpf::table_handle fbr =
      vpf::vpf_open_table(fbr_path, vpf::DISK, "w+b", build_defstr(kPrimFbr, cc, 0, cov, level, tile, tile_reference));
  // False when a table could not be written whole.
  auto close_all = [&] {
    vm::palclsC(ch);
    vm::merclsC(mch);
    const bool f = fac.close(), r = rng.close(), b = fbr.close();
    return f && r && b;
  };
  if (!fac.fp || !rng.fp || !fbr.fp) {
    close_all();
    return -1;
  }
  const int f_id = vpf::find_column("ID", fac), f_ring = vpf::find_column("RING_PTR", fac),
            f_cid = vpf::find_column("COVER-ID", fac), f_area = vpf::find_column("AREA", fac),
            f_per = vpf::find_column("PERIMETER", fac);
  const int r_id = vpf::find_column("ID", rng), r_face = vpf::find_column("FACE_ID", rng),
            r_edge = vpf::find_column("START_EDGE", rng);
  const int b_id = vpf::find_column("ID", fbr),
            b_cols[4] = {vpf::find_column("XMIN", fbr), vpf::find_column("YMIN", fbr), vpf::find_column("XMAX", fbr),
                         vpf::find_column("YMAX", fbr)};
  vm::informC(" Creating Face Table... ");
  vpf::row_type frow = vpf::row_malloc_init(fac), rrow = vpf::row_malloc_init(rng), brow = vpf::row_malloc_init(fbr);
  std::int32_t r = 1;
  bool written = true;
  auto ring_row = [&](std::int32_t id, std::int32_t face, std::int32_t edge) {
    xp::null_row(rng, rrow.get());
    xp::put_int(rng, rrow.get(), r_id, id);
    xp::put_int(rng, rrow.get(), r_face, face);
    if (edge > 0) xp::put_int(rng, rrow.get(), r_edge, edge);
    if (vpf::write_next_row(rrow.get(), rng) < 0) written = false;
  };
  for (std::int32_t p = 1; pal_read(ch, p, pal) == 0; ++p) {
    if (vm::mergetC(mch, p, rec.data()) != 0) {
      vm::informC("  export_face: PAT run out record before PAL file.");
      close_all();
      return -1;
    }
    if (static_cast<std::int32_t>(item_value(inum, rec, reclen)) != p) {
      vm::informC("  export_face: record mismatch between PAT and PAL file.");
      close_all();
      return -1;
    }
    xp::null_row(fbr, brow.get());
    xp::put_int(fbr, brow.get(), b_id, p);
    if (p > 1)
      for (int i = 0; i < 4; ++i) xp::put_real(fbr, brow.get(), b_cols[i], pal.box[i]);
    if (vpf::write_next_row(brow.get(), fbr) < 0) written = false;
    xp::null_row(fac, frow.get());
    xp::put_int(fac, frow.get(), f_id, p);
    xp::put_int(fac, frow.get(), f_ring, r);
    if (f_cid >= 0) xp::put_int(fac, frow.get(), f_cid, static_cast<std::int32_t>(item_value(iid, rec, reclen)));
    if (f_area >= 0) xp::put_real(fac, frow.get(), f_area, item_value(iarea, rec, reclen));
    if (f_per >= 0) xp::put_real(fac, frow.get(), f_per, item_value(iper, rec, reclen));
    bool wrote = false;
    if (p == 1) {
      ring_row(1, 1, 0);
      r = 2;
      wrote = true;
    }
    bool in_ring = false;
    for (const pal_entry& e : pal.arcs) {
      if (e.arc == 0) {
        in_ring = false;
        continue;
      }
      if (in_ring) continue;
      in_ring = true;
      ring_row(r++, p, std::abs(e.arc));
      wrote = true;
    }
    if (!wrote) {
      xp::inform_n("  export_face: weird face, no rings at record <%1%>", p);
      continue;
    }
    if (vpf::write_next_row(frow.get(), fac) < 0) written = false;
  }
  if (!close_all() || !written) return -1;
  if (!xp::index_table(fac_path, cc) || !xp::index_table(rng_path, cc) || !xp::index_table(fbr_path, cc)) return -1;
  return 0;
}

namespace {

// The tables and counters of one ring cleaning.
struct ring_cleaning {
  ring_cleaning(const vpf::vpf_table_rec& edg, const vpf::vpf_table_rec& fac_in, const vpf::vpf_table_rec& rng_in,
                vpf::vpf_table_rec& rng_out, vpf::vpf_table_rec& fac_out, std::string edge_dir)
      : edges(edg),
        marks(edg.nrows),
        fac(fac_in),
        rng(rng_in),
        nrng(rng_out),
        nfac(fac_out),
        edg_dir(std::move(edge_dir)),
        ring_ptr(vpf::find_column("RING_PTR", fac_in)),
        row(vpf::row_malloc_init(rng_out)) {}
  edge_links edges;
  edge_marks marks;
  const vpf::vpf_table_rec& fac;
  const vpf::vpf_table_rec& rng;
  vpf::vpf_table_rec& nrng;
  vpf::vpf_table_rec& nfac;
  const std::string edg_dir;
  const int ring_ptr;
  vpf::row_type row;    // of the cleaned ring table
  std::int32_t n = 0;   // rings kept so far
  int dropped = 0;      // rings dropped
  bool written = true;  // every row reached its table
};

// Appends ring `ring` to the cleaned ring table as ring `id`.
void write_clean_ring(ring_cleaning& rc, std::int32_t id, const vpf::ring_rec& ring) {
  const int nr_id = vpf::find_column("ID", rc.nrng), nr_face = vpf::find_column("FACE_ID", rc.nrng),
            nr_edge = vpf::find_column("START_EDGE", rc.nrng);
  xp::null_row(rc.nrng, rc.row.get());
  xp::put_int(rc.nrng, rc.row.get(), nr_id, id);
  xp::put_int(rc.nrng, rc.row.get(), nr_face, ring.face);
  if (ring.edge > 0) xp::put_int(rc.nrng, rc.row.get(), nr_edge, ring.edge);
  if (vpf::write_next_row(rc.row.get(), rc.nrng) < 0) rc.written = false;
}

// Appends a copy of face row `face` with its first kept ring (none: null).
void write_clean_face(ring_cleaning& rc, const vpf::vpf_row* face, std::int32_t first_ring) {
  vpf::row_type copy = vpf::row_cpy(face, rc.fac.nfields, rc.fac.header);
  if (first_ring) xp::put_int(rc.nfac, copy.get(), rc.ring_ptr, first_ring);
  else if (rc.ring_ptr >= 0) vpf::null_table_element(rc.ring_ptr, copy.get(), rc.nfac);
  if (vpf::write_next_row(copy.get(), rc.nfac) < 0) rc.written = false;
}

// The rings of face f, from its ring pointer on while they belong to it
// (rings are in file order: the rings of a face follow each other); the
// good ones go to the cleaned tables. Its faults, or -1 when the face row
// cannot be read.
int clean_face_rings(ring_cleaning& rc, std::int32_t f) {
  vpf::row_type frow = vpf::read_row_at(f, rc.fac);
  if (!frow) return -1;
  rc.marks.clear_face();
  const std::int32_t ptr = as_id(rc.fac, frow.get(), rc.ring_ptr);
  std::int32_t first_good = 0;
  int faults = 0;
  for (std::int32_t rr = ptr; rr >= 1 && rr <= rc.rng.nrows; ++rr) {
    const vpf::ring_rec ring = vpf::get_ring_rec(rc.rng, rr);
    if (rr != ptr && ring.face != f) break;
    // The universe face's first ring counts as good unchecked.
    const bool universe_first = f == 1 && rr == ptr;
    const int bad = universe_first ? 0 : check_ring(rc.edges, rc.edg_dir, f, ring.edge, rc.marks);
    faults += bad;
    if (bad == 0) {
      write_clean_ring(rc, ++rc.n, ring);
      if (!first_good) first_good = rc.n;
    } else {
      ++rc.dropped;
    }
  }
  // Ids of faces are their row numbers: a face keeps its row even when
  // its first ring is dropped.
  write_clean_face(rc, frow.get(), first_good);
  return faults;
}

}  // namespace

int clean_rings(std::string_view directory, const ConvCtrl* cc, int* dropped) {
  if (dropped) *dropped = 0;
  const std::string dir = trim_trailing_blanks(directory);
  xp::inform(" Cleaning ring table in %1%", dir);
  const bool has_fac = vpf::vpfexist_in(dir, "fac"), has_rng = vpf::vpfexist_in(dir, "rng"),
             has_edg = vpf::vpfexist_in(dir, "edg");
  if (!has_fac || !has_rng || !has_edg) {
    vm::informC(" No rings to clean.");
    if (!has_fac) vm::informC("  fac table does not exist.");
    if (!has_rng) vm::informC("  rng table does not exist.");
    if (!has_edg) vm::informC("  edg table does not exist.");
    return 0;
  }
  const std::string fac_path = xp::joined(dir, "fac"), rng_path = xp::joined(dir, "rng"),
                    edg_path = xp::joined(dir, "edg");
  vpf::table_handle fac = vpf::vpf_open_table(fac_path, vpf::DISK, "rb", "");
  vpf::table_handle rng = vpf::vpf_open_table(rng_path, vpf::DISK, "rb", "");
  vpf::table_handle edg = vpf::vpf_open_table(edg_path, vpf::DISK, "rb", "");
  if (!fac.fp || !rng.fp || !edg.fp) return -1;
  const std::string rng_tmp = xp::joined(dir, "rng.clean"), fac_tmp = xp::joined(dir, "fac.clean");
  vpf::table_handle nrng = vpf::vpf_open_table(rng_tmp, vpf::DISK, "wb", table_header_string(rng));
  vpf::table_handle nfac = vpf::vpf_open_table(fac_tmp, vpf::DISK, "wb", table_header_string(fac));
  if (!nrng.fp || !nfac.fp) {
    nrng.close();
    nfac.close();
    remove_table_files(rng_tmp);
    remove_table_files(fac_tmp);
    return -1;
  }
  ring_cleaning rc{edg, fac, rng, nrng, nfac, dir + "/"};
  int total = 0;
  for (std::int32_t f = 1; f <= fac.nrows; ++f) {
    const int faults = clean_face_rings(rc, f);
    if (faults < 0) break;
    total += faults;
  }
  if (dropped) *dropped = rc.dropped;
  bool written = rc.written;
  fac.close();
  rng.close();
  edg.close();
  written = nrng.close() && written;
  written = nfac.close() && written;
  if (total == 0 && dropped) *dropped = 0;
  // Cleaned tables that did not reach the disk whole must not replace the
  // old ones: the export fails (the close reported why).
  if (!written) {
    remove_table_files(rng_tmp);
    remove_table_files(fac_tmp);
    if (dropped) *dropped = 0;
    return -1;
  }
  if (total > 0) {
    if (!install(rng_tmp, rng_path) || !install(fac_tmp, fac_path)) {
      vm::informC(" Cleaned ring tables could not replace the old ones.");
      if (dropped) *dropped = 0;
      total = -1;
    } else if (!xp::index_table(rng_path, cc) || !xp::index_table(fac_path, cc)) {
      total = -1;
    }
  }
  remove_table_files(rng_tmp);
  remove_table_files(fac_tmp);
  return total;
}

struct ring_cleaning_steps::state {
  vpf::table_handle fac, rng, edg, nrng, nfac;
  std::unique_ptr<ring_cleaning> rc;
};

ring_cleaning_steps::ring_cleaning_steps(std::string_view directory) : s_(std::make_unique<state>()) {
  const std::string dir = trim_trailing_blanks(directory);
  if (!vpf::vpfexist_in(dir, "fac") || !vpf::vpfexist_in(dir, "rng") || !vpf::vpfexist_in(dir, "edg")) return;
  s_->fac = vpf::vpf_open_table(xp::joined(dir, "fac"), vpf::DISK, "rb", "");
  s_->rng = vpf::vpf_open_table(xp::joined(dir, "rng"), vpf::DISK, "rb", "");
  s_->edg = vpf::vpf_open_table(xp::joined(dir, "edg"), vpf::DISK, "rb", "");
  if (!s_->fac.fp || !s_->rng.fp || !s_->edg.fp) return;
  s_->nrng = vpf::vpf_open_table(xp::joined(dir, "rng.clean"), vpf::DISK, "wb", table_header_string(s_->rng));
  s_->nfac = vpf::vpf_open_table(xp::joined(dir, "fac.clean"), vpf::DISK, "wb", table_header_string(s_->fac));
  if (!s_->nrng.fp || !s_->nfac.fp) return;
  s_->rc = std::make_unique<ring_cleaning>(s_->edg, s_->fac, s_->rng, s_->nrng, s_->nfac, dir + "/");
}

ring_cleaning_steps::~ring_cleaning_steps() { close(); }

bool ring_cleaning_steps::ready() const { return s_ && s_->rc != nullptr; }

int ring_cleaning_steps::clean_face_rings(std::int32_t face) {
  if (!ready() || face < 1 || face > s_->fac.nrows) return -1;
  return plx::clean_face_rings(*s_->rc, face);
}

int ring_cleaning_steps::check_ring(std::int32_t face, std::int32_t start_edge) {
  if (!ready()) return -1;
  return plx::check_ring(s_->rc->edges, s_->rc->edg_dir, face, start_edge, s_->rc->marks);
}

void ring_cleaning_steps::write_clean_ring(std::int32_t id, std::int32_t ring) {
  if (!ready() || ring < 1 || ring > s_->rng.nrows) return;
  plx::write_clean_ring(*s_->rc, id, vpf::get_ring_rec(s_->rng, ring));
}

void ring_cleaning_steps::write_clean_face(std::int32_t face, std::int32_t first_ring) {
  if (!ready() || face < 1 || face > s_->fac.nrows) return;
  vpf::row_type row = vpf::read_row_at(face, s_->fac);
  if (row) plx::write_clean_face(*s_->rc, row.get(), first_ring);
}

bool ring_cleaning_steps::close() {
  if (!s_) return true;
  const bool written = !s_->rc || s_->rc->written;
  s_->rc.reset();
  s_->fac.close();
  s_->rng.close();
  s_->edg.close();
  const bool r = s_->nrng.close(), f = s_->nfac.close();
  return written && r && f;
}

}  // namespace plx
