// Entity nodes of a coverage export and the faces that contain them.
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "export_common.hpp"
#include "primitive_tables.hpp"
#include "vmbase/msg.hpp"
#include "vmbase/path.hpp"
#include "vmfeat/coverage.hpp"
#include "vpf/vpf_face.hpp"
#include "vpf/vpf_types.hpp"

namespace plx {
namespace {

// The bounding boxes of the faces in a grid of cells over their extent:
// each cell lists, lowest first, the faces whose box reaches into it, so
// that a point is tried against the faces near it rather than all of them.
class FaceBoxes {
 public:
  // v has the same order as the bounds columns from get_column_positions, so get_fbr_coords can
  // fill it directly.
  struct Box {
    std::int32_t face;
    double v[4];  // xmin, ymin, xmax, ymax
  };
  // The extent must be complete before the second loop, because cell() scales by lo_ and hi_.
  explicit FaceBoxes(std::vector<Box> boxes) : boxes_(std::move(boxes)) {
    for (std::size_t i = 0; i < boxes_.size(); ++i)
      for (int k = 0; k < 2; ++k) {
        lo_[k] = i ? std::min(lo_[k], boxes_[i].v[k]) : boxes_[i].v[k];
        hi_[k] = i ? std::max(hi_[k], boxes_[i].v[k + 2]) : boxes_[i].v[k + 2];
      }
    // Aims at one cell for every two boxes: 200 boxes give a side of 10, thus 100 cells. No boxes
    // still give one empty cell, so a lookup has a list to read.
    side_ = static_cast<int>(std::clamp(std::ceil(std::sqrt(static_cast<double>(boxes_.size()) / 2.0)), 1.0, 512.0));
    cells_.resize(static_cast<std::size_t>(side_) * static_cast<std::size_t>(side_));
    for (std::size_t i = 0; i < boxes_.size(); ++i) {
      const Box& b = boxes_[i];
      // A box goes into every cell it reaches, in the order the boxes were given. The caller has
      // to pass them by rising face number for the lowest face to come first.
      for (int cy = cell(b.v[1], 1); cy <= cell(b.v[3], 1); ++cy)
        for (int cx = cell(b.v[0], 0); cx <= cell(b.v[2], 0); ++cx)
          cells_[static_cast<std::size_t>(cy) * static_cast<std::size_t>(side_) + static_cast<std::size_t>(cx)]
              .push_back(static_cast<std::int32_t>(i));
    }
  }
  // The boxes that hold (x, y), borders included, lowest face first.
  template <class Try>
  std::int32_t first_holding(double x, double y, Try&& holds) const {
    // One cell is enough: cell() never falls as a coordinate rises, so a box with xmin <= x <=
    // xmax was also put into the column of x, and the same goes for y.
    const auto& in = cells_[static_cast<std::size_t>(cell(y, 1)) * static_cast<std::size_t>(side_) +
                            static_cast<std::size_t>(cell(x, 0))];
    for (const std::int32_t i : in) {
      const Box& b = boxes_[static_cast<std::size_t>(i)];
      // The cheap box test comes first, so holds runs only for faces whose box has the point.
      if (x >= b.v[0] && x <= b.v[2] && y >= b.v[1] && y <= b.v[3] && holds(b.face)) return b.face;
    }
    return 0;
  }

 private:
  // The cell of a coordinate along axis k: rising with it, whatever it is
  // (an infinite or undefined one lands in a border cell).
  int cell(double v, int k) const {
    // With an extent of 0 to 100 and a side of 10, 37 falls in cell 3, while 100 gives t = 10 and
    // is held to cell 9. An extent of no width divides 0 by 0; the negated test catches that NaN
    // before the cast to int, which is undefined for it.
    const double t = (v - lo_[k]) / (hi_[k] - lo_[k]) * side_;
    if (!(t >= 0)) return 0;
    if (t >= side_) return side_ - 1;
    return static_cast<int>(t);
  }
  std::vector<Box> boxes_;
  double lo_[2] = {0, 0}, hi_[2] = {0, 0};
  int side_ = 1;
  std::vector<std::vector<std::int32_t>> cells_;
};

}  // namespace

// Writes one row for each label read, with n as its ID. ID and COORDINATE are used without a test,
// so defstr has to define both; MATRIX and COVER-ID may be absent. If no label channel opens, the
// result is what open_labels left in opened.
int export_entity_node(std::string_view coverage, std::string_view vpf_path, std::string_view tile, int,
                       const std::string& defstr, const ConvCtrl* cc) {
  const std::string cov(coverage);
  int opened = 0;
  const int ch = xp::open_labels(cov, opened);
  if (ch <= 0) return opened;
  vm::LabRecord lab{};
  const std::string path = xp::joined(xp::prim_dir(vpf_path, tile), "end");
  vpf::table_handle t = vpf::vpf_open_table(path, vpf::DISK, "w+b", defstr);
  if (!t.fp) {
    vm::labclsC(ch);
    return -1;
  }
  const int c_id = vpf::find_column("ID", t), c_xy = vpf::find_column("COORDINATE", t),
            c_cid = vpf::find_column("COVER-ID", t), c_mx = vpf::find_column("MATRIX", t);
  vm::informC(" Creating Entity Node Table... ");
  vpf::row_type row = vpf::row_malloc_init(t);
  int n = 0, status = 0;
  while (vm::labrdC(ch, &n, &lab) == 0) {
    xp::null_row(t, row.get());
    xp::put_int(t, row.get(), c_id, n);
    xp::put_coords(t, row.get(), c_xy, lab.d, 1);
    // The four values after the label's first point go in only if the column still has the
    // catalogue's type and count; otherwise it keeps the null from null_row.
    if (c_mx >= 0 && t.header[static_cast<std::size_t>(c_mx)].type == 'R' &&
        t.header[static_cast<std::size_t>(c_mx)].count == 4)
      vpf::put_table_element(c_mx, row.get(), t, lab.d + 2, 4);
    if (c_cid >= 0) xp::put_int(t, row.get(), c_cid, lab.id);
    // A failed row does not end the loop, but its -1 stays and keeps the index from being built.
    if (vpf::write_next_row(row.get(), t) < 0) status = -1;
  }
  vm::labclsC(ch);
  if (!t.close()) status = -1;
  if (status == 0 && !xp::index_table(path, cc)) status = -1;
  return status;
}

// Gives 1 if the end or fac table is not there, before anything is opened; -1 after a failure,
// with the tables closed again; 0 when they are ready. Only end is opened for update, since
// expendfac writes its rows back in place.
int open_vpf_tables(std::string_view vpf_path, std::string_view tile, face_tables& t) {
  const std::string dir = xp::prim_dir(vpf_path, tile);
  const std::string end_path = xp::joined(dir, "end"), fac_path = xp::joined(dir, "fac"),
                    edg_path = xp::joined(dir, "edg"), rng_path = xp::joined(dir, "rng"),
                    fbr_path = xp::joined(dir, "fbr");
  if (!vm::base::readable(end_path)) return 1;
  if (!vm::base::readable(fac_path)) return 1;
  t.end = vpf::vpf_open_table(end_path, vpf::DISK, "r+b", "");
  t.fac = vpf::vpf_open_table(fac_path, vpf::DISK, "rb", "");
  if (!t.end.fp || !t.fac.fp) return close_vpf_tables(t), -1;
  // Without edges only the universe face may be there: no node lies in
  // another.
  if (vm::base::readable(edg_path)) {
    t.edg = vpf::vpf_open_table(edg_path, vpf::DISK, "rb", "");
  } else if (t.fac.nrows != 1) {
    xp::inform("expendfac:open_vpf_tables: <%1%> not found", edg_path);
    return close_vpf_tables(t), -1;
  }
  for (auto [path, table] : {std::pair{&rng_path, &t.rng}, std::pair{&fbr_path, &t.fbr}}) {
    if (!vm::base::readable(*path)) {
      xp::inform("expendfac:open_vpf_tables: <%1%> not found", *path);
      return close_vpf_tables(t), -1;
    }
    *table = vpf::vpf_open_table(*path, vpf::DISK, "rb", "");
  }
  return 0;
}

// cols holds CONTAINING_FACE at 0, the four bounds at 1 to 4 and COORDINATE at 5. All missing
// columns are reported before -1 is returned.
int get_column_positions(const vpf::vpf_table_rec& end, const vpf::vpf_table_rec& fbr, int (&cols)[6]) {
  static const char* const kBounds[] = {"XMIN", "YMIN", "XMAX", "YMAX"};
  bool missing = false;
  cols[0] = vpf::find_column("CONTAINING_FACE", end);
  if (cols[0] < 0) {
    vm::informC("expendfac:get_column_positions: CONTAINING_FACE not found");
    vm::informC("in end table");
    missing = true;
  }
  for (int i = 0; i < 4; ++i) {
    cols[i + 1] = vpf::find_column(kBounds[i], fbr);
    if (cols[i + 1] < 0) {
      xp::inform("expendfac:get_column_positions: %1% not found in fbr table", kBounds[i]);
      missing = true;
    }
  }
  cols[5] = vpf::find_column("COORDINATE", end);
  if (cols[5] < 0) {
    vm::informC("expendfac:get_column_positions: COORDINATE not found in end table");
    missing = true;
  }
  return missing ? -1 : 0;
}

// The result speaks for the end table alone, as the others are only read.
bool close_vpf_tables(face_tables& t) {
  const bool written = t.end.fp ? t.end.close() : true;
  t.fac.close();
  if (t.edg.fp) t.edg.close();
  t.rng.close();
  t.fbr.close();
  return written;
}

// Takes the first point of the value. The size is tested before the reads, so a value too short
// for two numbers is reported and refused.
int get_end_coords(const vpf::vpf_table_rec& end, const vpf::vpf_row* row, int col, double& x, double& y) {
  const vpf::vpf_column_type* type = vpf::vpf_type_of(end.header[static_cast<std::size_t>(col)].type);
  const auto& v = (*row)[static_cast<std::size_t>(col)].value;
  if (!type || !type->is_coordinate() || v.size() < 2 * type->part_width()) {
    vm::informC("expendfac:get_end_coords: illegal coordinate type");
    return -1;
  }
  x = type->number(v.data(), 0);
  y = type->number(v.data(), 1);
  return 0;
}

// F and R are the two types build_defstr gives the bounds; either comes out as a double.
int get_fbr_coords(const vpf::vpf_table_rec& fbr, const vpf::vpf_row* row, const int (&cols)[4], double (&bounds)[4]) {
  for (int k = 0; k < 4; ++k) {
    const char type = fbr.header[static_cast<std::size_t>(cols[k])].type;
    if (type != 'F' && type != 'R') {
      vm::informC("expendfac:get_fbr_coords: illegal coordinate type");
      return -1;
    }
    bounds[k] = vpf::table_element_as_double(cols[k], row, fbr, 0);
  }
  return 0;
}

int expendfac(std::string_view vpf_path, std::string_view tile) {
  face_tables t;
  if (const int opened = open_vpf_tables(vpf_path, tile, t); opened != 0) return opened;
  int cols[6];
  if (get_column_positions(t.end, t.fbr, cols) != 0) return close_vpf_tables(t), -1;
  const int c_face = cols[0], c_xy = cols[5];
  const int bounds[4] = {cols[1], cols[2], cols[3], cols[4]};
  // The boxes of faces 2 on, up to a row that cannot be read, made when
  // the first node is placed.
  std::unique_ptr<FaceBoxes> boxes;
  for (std::int32_t i = 1; i <= t.end.nrows; ++i) {
    vpf::row_type row = vpf::read_row_at(i, t.end);
    if (!row) break;
    double x = 0, y = 0;
    if (get_end_coords(t.end, row.get(), c_xy, x, y) != 0) return close_vpf_tables(t), -1;
    if (!boxes) {
      std::vector<FaceBoxes::Box> list;
      // The row number in fbr serves as the face number. Row 1, the universe face, is left out
      // because it is the answer when no other face holds the point.
      for (std::int32_t j = 2; j <= t.fbr.nrows; ++j) {
        vpf::row_type br = vpf::read_row_at(j, t.fbr);
        if (!br) break;
        FaceBoxes::Box box{j, {}};
        if (get_fbr_coords(t.fbr, br.get(), bounds, box.v) != 0) return close_vpf_tables(t), -1;
        list.push_back(box);
      }
      boxes = std::make_unique<FaceBoxes>(std::move(list));
    }
    std::int32_t found = 1;
    if (t.edg.fp) {
      // A node in the boxes of faces 3 and 7 is tried against 3 first and gets 7 only if 3 does
      // not contain it. Without an edge table this test is skipped and the node stays in face 1.
      const std::int32_t face = boxes->first_holding(
          x, y, [&](std::int32_t j) { return vpf::face_contains_point(x, y, j, t.fac, t.rng, t.edg, nullptr); });
      if (face > 0) found = face;
    }
    xp::put_int(t.end, row.get(), c_face, found);
    if (vpf::write_row(i, row.get(), t.end) < 0) return close_vpf_tables(t), -1;
  }
  return close_vpf_tables(t) ? 0 : -1;
}

}  // namespace plx
