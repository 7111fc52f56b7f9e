// The database, library and coverage header tables of a coverage export.
#include "header_tables.hpp"

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <cstdio>
#include <ctime>

#include "export_common.hpp"
#include "general/prjbind.hpp"
#include "vpf_tree.hpp"
#include "projectsys/prjcall.hpp"
#include "projectsys/prjcmn.hpp"
#include "vmbase/msg.hpp"
#include "vmbase/msg_alias.hpp"
#include "vmbase/cforms.hpp"
#include "vmbase/dirservices.hpp"
#include "vmbase/path.hpp"
#include "vmfeat/coverage.hpp"
#include "vpf/vpf_grt.hpp"
#include "vpf/vpf_names.hpp"
#include "vpf/vpf_text.hpp"

namespace plx {
namespace {

using vpf::vpf_table_rec;

// Opens an existing header table for update or creates it with the header
// string of `key`; `existed` tells which.
vpf_table_rec open_header_table(const std::string& path, std::string_view name, std::string_view description,
                                const char* key, const ConvCtrl* cc, bool& existed, int& status, int level = 0,
                                std::string_view closing = {}) {
  existed = vpf::vpfexist(path);
  status = 0;
  if (existed) return vpf::vpf_open_table(path, vpf::DISK, "r+b", "");
  std::string defs = header_def_str(key, status);
  if (status != 0) return {};
  defs += closing;
  return vpf::vpf_open_table(path, vpf::DISK, "w+b", xp::header_start(name, description, cc, level) + defs);
}

void fill_defaults(vpf_table_rec& t, vpf::vpf_row* row, std::initializer_list<const char*> defaults) {
  int i = 0;
  for (const char* d : defaults) {
    if (i >= t.nfields) break;
    vpf::null_table_element(i, row, t);
    vpf::init_vpf_field(t, row, i, d);
    ++i;
  }
  for (; i < t.nfields; ++i) vpf::null_table_element(i, row, t);
}

void set_col(vpf_table_rec& t, vpf::vpf_row* row, std::string_view column, std::string_view text) {
  const int c = vpf::find_column(column, t);
  if (c >= 0) vpf::init_vpf_field(t, row, c, std::string(text));
}

std::string column_text(const vpf_table_rec& t, const vpf::vpf_row* row, std::string_view column,
                        bool* found = nullptr) {
  const int c = vpf::find_column(column, t);
  if (found) *found = c >= 0;
  if (c < 0) return {};
  const vpf::row_field& f = (*row)[static_cast<std::size_t>(c)];
  std::string s(f.value.begin(), f.value.end());
  while (!s.empty() && s.back() == '\0') s.pop_back();
  return xp::rtrim(s);
}

std::string now_date() {
  const std::time_t t = std::time(nullptr);
  std::tm tm{};
  localtime_r(&t, &tm);
  char buf[64];
  std::snprintf(buf, sizeof buf, "%04d%02d%02d%02d%02d%02d.00000", tm.tm_year + 1900, tm.tm_mon + 1, tm.tm_mday,
                tm.tm_hour, tm.tm_min, tm.tm_sec);
  return buf;
}

std::string last_part(const std::string& path) { return xp::cover_name(path); }

// 0 when the table's rows were written (`written`) and its close put them
// on disk, else -1 (the close reports a write that did not reach the file).
int closed(vpf::table_handle& t, bool written) {
  const bool on_disk = t.close();
  return written && on_disk ? 0 : -1;
}

constexpr const char* kTolNames[] = {"FUZZY", "GENERALIZE", "NODEMATCH", "DANGE", "TICMATCH",
                                     "EDIT",  "NODESNAP",   "WEED",      "GRAIN", "SNAP"};

}  // namespace

int export_dht(std::string_view, std::string_view database_path, const ConvCtrl* cc) {
  const std::string db(database_path), path = xp::joined(db, "dht");
  bool existed = false;
  int status = 0;
  vpf::table_handle t = open_header_table(path, "dht", "Database Header Table", "VPF_DHT", cc, existed, status);
  if (status != 0) return -1;
  if (!t.fp) {
    xp::inform("  export_dht():Error creating %1%.", path);
    return -1;
  }
  if (existed) {
    vpf::row_type row = vpf::fetch_row(1, t);
    bool ok = true;
    if (row) {
      apply_header_sets("DHT", t, row.get(), cc, true, 0);
      ok = vpf::write_row(1, row.get(), t) >= 0;
    }
    return closed(t, ok);
  }
  vpf::row_type row = vpf::row_malloc_init(t);
  fill_defaults(t, row.get(),
                {"1",
                 "          ",
                 " ",
                 " ",
                 "None Specified",
                 "VPFEXPORT",
                 "  ",
                 "1",
                 "1",
                 "1",
                 "U",
                 "NO",
                 " ",
                 "UNRESTRICTED",
                 "DIGEST",
                 "19910601000000.00000",
                 "1",
                 "1",
                 "1.0.0",
                 " "});
  // The database as its user names it, also while the export writes it
  // in a place of its own.
  const std::string named = vm::base::aliased(db);
  set_col(t, row.get(), "database_name", last_part(named));
  set_col(t, row.get(), "database_desc", named);
  set_col(t, row.get(), "edition_date", now_date());
  apply_header_sets("DHT", t, row.get(), cc, false, 0);
  return closed(t, vpf::write_next_row(row.get(), t) >= 0);
}

namespace {

// The nearest single-precision value past `v` in the direction of `toward`.
double beyond(double v, float toward) {
  float f = static_cast<float>(v);
  if (toward < 0 ? f >= v : f <= v) f = std::nextafter(f, toward);
  return f;
}

}  // namespace

int export_lat(std::string_view coverage, std::string_view database_path, std::string_view library_name,
               const ConvCtrl* cc, const double* also) {
  const std::string cov(coverage);
  double box[4] = {};
  if (vm::bndgetC(cov.c_str(), box) != 0) {
    xp::inform("Error reading BND for %1%.", cov);
    return -1;
  }
  if (also)
    for (int i = 0; i < 4; ++i) box[i] = i < 2 ? std::min(box[i], also[i]) : std::max(box[i], also[i]);
  prj::prjsetC(1);
  prj::prjsetC(2);
  const prj::ProjectionRead read = prj::prjget(cov, 1);
  if (read.status < 0) {
    xp::inform("Error getting projection information for %1%.", cov);
    return -1;
  }
  const prj::ProjectionDefinition& in = read.def;
  double out[4] = {box[0], box[1], box[2], box[3]};
  if (in.Sys != 45) {
    prj::ProjectionDefinition geo;
    geo.flip = in.flip;
    geo.Sys = 0;
    geo.Iunit = 4;
    geo.Sphere = 27;
    geo.Quadrant = 1;
    int s1 = 0, s2 = 0;
    prj::PRJINI(in, 1, s1);
    prj::PRJINI(geo, 2, s2);
    if (s1 != 0 || s2 != 0) {
      vm::informC("Error initializing projection parameters...");
      return -1;
    }
    gen::prjuseC(1);
    if (gen::prjboxC(box, out) != 0) {
      xp::inform("Error projecting BND for %1%.", cov);
      return -1;
    }
  }
  // A reader takes the library's extent as open: a primitive on its edge
  // (a node on the border of a tile) is outside. Each side goes beyond what
  // it covers, by one step of the single precision it is stored in.
  for (int i = 0; i < 4; ++i) out[i] = beyond(out[i], i < 2 ? -FLT_MAX : FLT_MAX);
  const std::string path = xp::joined(std::string(database_path), "lat");
  bool existed = false;
  int status = 0;
  vpf::table_handle t = open_header_table(path, "lat", "Library Attribute Table", "VPF_LAT", cc, existed, status);
  if (status != 0 || !t.fp) return -1;
  const char* names[] = {"XMIN", "YMIN", "XMAX", "YMAX"};
  int cols[4];
  bool missing = false;
  for (int i = 0; i < 4; ++i) {
    cols[i] = vpf::find_column(names[i], t);
    if (cols[i] < 0) {
      xp::inform("INVALID LAT: No %1% column.", names[i]);
      missing = true;
    }
  }
  if (missing) return -1;
  int found = 0;
  bool written = true;
  if (existed) {
    for (int r = 1; r <= t.nrows && !found; ++r) {
      vpf::row_type row = vpf::read_row_at(r, t);
      if (!row || t.nfields < 2) continue;
      const vpf::row_field& f = (*row)[1];
      std::string name(f.value.begin(), f.value.end());
      while (!name.empty() && name.back() == '\0') name.pop_back();
      if (!xp::iequal(xp::rtrim(name), library_name)) continue;
      found = r;
      bool changed = false;
      for (int i = 0; i < 4; ++i) {
        const double old = vpf::table_element_as_double(cols[i], row.get(), t, 0);
        const bool wider = i < 2 ? out[i] < old : out[i] > old;
        if (wider) {
          xp::put_real(t, row.get(), cols[i], out[i]);
          changed = true;
        }
      }
      if (changed) written = vpf::write_row(r, row.get(), t) >= 0;
    }
  }
  if (!found) {
    vpf::row_type row = vpf::row_malloc_init(t);
    xp::null_row(t, row.get());
    xp::put_int(t, row.get(), 0, existed ? t.nrows + 1 : 1);
    if (t.nfields > 1) xp::put_text(t, row.get(), 1, library_name);
    for (int i = 0; i < 4; ++i) xp::put_real(t, row.get(), cols[i], out[i]);
    written = vpf::write_next_row(row.get(), t) >= 0;
  }
  return closed(t, written);
}

int export_grt(std::string_view, std::string_view library_path, int units, int spheroid, int projection, int datum,
               std::span<const double, 15> parameters, double x_shift, double y_shift, const ConvCtrl* cc) {
  std::string ucode, uname, scode, sname, dcode, dname, pcode, pname;
  vpf::prj_iunit(units, ucode, uname);
  vpf::prj_isph(spheroid, scode, sname);
  vpf::prj_idat(datum, dcode, dname);
  vpf::prj_isys(projection, units, pcode, pname);
  const std::string path = xp::joined(std::string(library_path), "grt");
  bool existed = false;
  int status = 0;
  vpf::table_handle t = open_header_table(path, "grt", "Geographic Reference Table", "VPF_GRT", cc, existed, status);
  if (status != 0 || !t.fp) return -1;
  vpf::row_type row;
  if (existed) {
    row = vpf::fetch_row(1, t);
    if (!row) return -1;
    struct Check {
      const char* column;
      std::string mine, my_name;
      int (*lookup)(std::string_view, std::string&, std::string&);
      const char* what;
    };
    bool has_pc = false, has_pn = false, has_dc = false;
    const std::string stored_pc = column_text(t, row.get(), "projection_code", &has_pc);
    const std::string stored_pn = column_text(t, row.get(), "projection_name", &has_pn);
    column_text(t, row.get(), "geo_datum_code", &has_dc);
    if (!has_pc && !has_pn) {
      vm::informC(" GRT missing PROJECTION_NAME field. ");
      return -1;
    }
    std::vector<Check> checks = {{"units", ucode, uname, vpf::lookup_grt_units, "UNITS"},
                                 {"ellipsoid_name", scode, sname, vpf::lookup_grt_ellipsoid, "ELLIPSOID"}};
    if (has_dc) checks.push_back({"geo_datum_code", dcode, dname, vpf::lookup_grt_datum, "GEODETIC DATUM"});
    checks.push_back(has_pc
                         ? Check{"projection_code", xp::rtrim(pcode), pname, vpf::lookup_grt_projection, "PROJECTION"}
                         : Check{"projection_name", xp::rtrim(pname), pname, vpf::lookup_grt_projection, "PROJECTION"});
    for (const Check& c : checks) {
      const std::string stored = column_text(t, row.get(), c.column);
      if (xp::iequal(stored, xp::rtrim(c.mine))) continue;
      std::string code, name;
      c.lookup(stored, code, name);
      vm::informC("  WARNING:");
      const std::string a = std::string("    Vok coverage ") + c.what + " type: %1%";
      const std::string b = std::string("    VPF GRT ") + c.what + " type: %1%";
      xp::inform(a.c_str(), c.my_name);
      xp::inform(b.c_str(), name.empty() ? stored : name);
    }
  } else {
    row = vpf::row_malloc_init(t);
    fill_defaults(t, row.get(), {"1", "GEO", " ", " ", " ", "UNKNOWN", "000", "UNKNOWN", "000", "UNKNOWN", "000", " ",
                                 " ", "0",   "0", "0", "0", "0",       "0",   "0",       "0",   "0",       "0",   "0",
                                 "0", "0",   "0", "0", "0", "0",       "0",   "0",       "0",   "0"});
    set_col(t, row.get(), "units", ucode);
    set_col(t, row.get(), "ellipsoid_name", scode);
    set_col(t, row.get(), "ellipsoid_detail", sname);
    set_col(t, row.get(), "geo_datum_code", dcode);
    set_col(t, row.get(), "geo_datum_name", dname);
    set_col(t, row.get(), "projection_code", pcode);
    set_col(t, row.get(), "projection_name", pname);
    const int z = vpf::find_column("false_origin_Z", t);
    if (z >= 0) vpf::null_table_element(z, row.get(), t);
  }
  const char* pnames[] = {"parameter1", "parameter2", "parameter3", "parameter4"};
  for (int i = 0; i < 4; ++i)
    xp::put_real(t, row.get(), vpf::find_column(pnames[i], t),
                 units == 4 ? static_cast<double>(FLT_MAX)
                            : static_cast<double>(static_cast<float>(parameters[static_cast<std::size_t>(i)])));
  xp::put_real(t, row.get(), vpf::find_column("false_origin_X", t), x_shift == 0 ? FLT_MAX : x_shift);
  xp::put_real(t, row.get(), vpf::find_column("false_origin_Y", t), y_shift == 0 ? FLT_MAX : y_shift);
  apply_header_sets("GRT", t, row.get(), cc, existed, 0);
  return closed(t, (existed ? vpf::write_row(1, row.get(), t) : vpf::write_next_row(row.get(), t)) >= 0);
}

int export_lht(std::string_view, std::string_view library_path, std::string_view library_name, int level,
               const ConvCtrl* cc) {
  const std::string lib(library_path), path = xp::joined(lib, "lht");
  const std::string code = std::to_string(level + 5);
  bool existed = false;
  int status = 0;
  vpf::table_handle t = open_header_table(path, "lht", "Library Header Table", "VPF_LHT", cc, existed, status);
  if (status != 0 || !t.fp) return -1;
  vpf::row_type row;
  if (existed) {
    row = vpf::fetch_row(1, t);
    if (!row) return -1;
    const std::string stored = column_text(t, row.get(), "data_struct_code");
    if (stored.empty() || stored[0] < code[0]) set_col(t, row.get(), "data_struct_code", code);
  } else {
    row = vpf::row_malloc_init(t);
    fill_defaults(t, row.get(),
                  {"1", "VPFEXPORT", " ", " ", " ", " ", "UNKNOWN", "UNKNOWN", "UNKNOWN", "UNKNOWN",
                   "00000000000000.00000", "U", "NO", "00000000000000.00000", "UNRESTRICTED"});
    set_col(t, row.get(), "library_name", library_name);
    set_col(t, row.get(), "description", vm::base::aliased(lib));
    set_col(t, row.get(), "data_struct_code", code);
  }
  apply_header_sets("LHT", t, row.get(), cc, existed, 0);
  return closed(t, (existed ? vpf::write_row(1, row.get(), t) : vpf::write_next_row(row.get(), t)) >= 0);
}

int export_cat(std::string_view coverage, std::string_view library_path, std::string_view coverage_name, int level,
               const ConvCtrl* cc, int quality) {
  if (cc)
    for (const ccf_statement& s : cc->export_statements)
      if (s.code == kNoCat && s.valid) return 0;
  const std::string cov(coverage);
  int codes[10], stat[10];
  double values[10];
  for (int i = 0; i < 10; ++i) {
    codes[i] = i + 1;
    stat[i] = -1;
    values[i] = -1.0;
  }
  const bool tol_ok = vm::tolgetC(cov.c_str(), 10, codes, stat, values) == 0;
  if (!tol_ok) vm::informC(" Error reading tolerance file TOL.");
  const bool tolerances = tol_ok && quality;
  std::string desc(coverage_name);
  if (cc)
    for (const ccf_statement& s : cc->export_statements)
      if (s.code == kSetCovDesc && s.valid && !s.args.empty()) desc = s.args[0];
  const std::string path = xp::joined(std::string(library_path), "cat");
  const bool existed = vpf::vpfexist(path);
  vpf::table_handle t;
  if (existed) {
    t = vpf::vpf_open_table(path, vpf::DISK, "r+b", "");
  } else {
    int status = 0;
    std::string defs = header_def_str("VPF_CAT", status);
    if (status != 0) return -1;
    if (tolerances) {
      std::string tol = header_def_str("VPF_CAT_TOL2", status);
      if (status != 0) return -1;
      if (!tol.empty() && tol.back() == ';') tol.pop_back();
      defs += tol;
    }
    defs += ";";
    t = vpf::vpf_open_table(path, vpf::DISK, "w+b", xp::header_start("cat", "Coverage Attribute Table", cc) + defs);
  }
  if (!t.fp) return -1;
  auto fill = [&](vpf::vpf_row* row, std::int32_t id) {
    xp::null_row(t, row);
    xp::put_int(t, row, 0, id);
    set_col(t, row, "coverage_name", coverage_name);
    xp::put_int(t, row, vpf::find_column("level", t), level);
    xp::put_text(t, row, vpf::find_column("description", t), desc);
    if (tolerances)
      for (int i = 0; i < 10; ++i) {
        if (codes[i] < 1 || codes[i] > 10) continue;
        const std::string name = xp::lower(kTolNames[codes[i] - 1]);
        const int vc = vpf::find_column(name, t), sc = vpf::find_column(name + "_stus", t);
        if (vc < 0 || sc < 0) continue;
        xp::put_int(t, row, sc, stat[i]);
        xp::put_real(t, row, vc, values[i]);
      }
  };
  int found = 0;
  bool written = true;
  if (existed)
    for (int r = 1; r <= t.nrows && !found; ++r) {
      vpf::row_type row = vpf::read_row_at(r, t);
      if (!row || t.nfields < 2) continue;
      const vpf::row_field& f = (*row)[1];
      std::string name(f.value.begin(), f.value.end());
      while (!name.empty() && name.back() == '\0') name.pop_back();
      if (!xp::iequal(xp::rtrim(name), coverage_name)) continue;
      found = r;
      const int lc = vpf::find_column("level", t);
      if (lc >= 0 && vpf::table_element_as_int(lc, row.get(), t, 0) < level) {
        xp::put_int(t, row.get(), lc, level);
        apply_header_sets("CAT", t, row.get(), cc, true, 0);
        written = vpf::write_row(r, row.get(), t) >= 0;
      }
    }
  if (!found) {
    vpf::row_type row = vpf::row_malloc_init(t);
    fill(row.get(), existed ? t.nrows + 1 : 1);
    // The coverage's own new row takes its SET CAT statements as the first
    // row of a new table does: what is kept from being changed is a row
    // that another export wrote, not this one (a catalogue that lists
    // other coverages would otherwise drop the level this export states).
    apply_header_sets("CAT", t, row.get(), cc, false, 0);
    written = vpf::write_next_row(row.get(), t) >= 0;
  }
  return closed(t, written);
}

int export_dqt(std::string_view, int vpf_level, std::string_view coverage_path, std::string_view tile_path, int units,
               int, const ConvCtrl* cc) {
  if (vpf_level < 0) {
    char buf[80];
    std::snprintf(buf, sizeof buf, " Can not output DQT, invalid VPF level %d ", vpf_level);
    xp::inform("%1%", buf);
    return -1;
  }
  const std::string cov(coverage_path);
  std::string dir, name;
  // An untiled export writes its coverage quality at the coverage level, so
  // that SET DQT statements of that level find it.
  int level = vpf_level;
  if (level == 3 && tile_path.empty()) level = 2;
  if (level == 1) {
    char out[130] = {};
    vm::edirC(cov.c_str(), out);
    dir = out;
    name = xp::cover_name(dir);
  } else if (level == 3) {
    dir = xp::joined(cov, std::string(tile_path));
    name = tile_path;
  } else {
    dir = cov;
    name = xp::cover_name(cov);
  }
  char full[130] = {};
  const std::string path = vm::anameC(xp::joined(dir, "dqt").c_str(), full, 0) == 0 ? full : xp::joined(dir, "dqt");
  const bool existed = vpf::vpfexist(path);
  vpf::table_handle t;
  if (existed) {
    t = vpf::vpf_open_table(path, vpf::DISK, "r+b", "");
  } else {
    int status = 0;
    const std::string defs = header_def_str("VPF_DQT", status);
    if (status != 0) return -1;
    t = vpf::vpf_open_table(path, vpf::DISK, "w+b", xp::header_start("dqt", "Data Quality Table", cc, level) + defs);
    if (!t.fp) {
      xp::inform("  Error creating <%1%>.", path);
      return -1;
    }
  }
  if (!t.fp) return -1;
  std::string ucode, uname;
  vpf::prj_iunit(units, ucode, uname);
  vpf::row_type row = vpf::row_malloc_init(t);
  fill_defaults(t, row.get(),
                {"1",
                 " ",
                 " ",
                 "UNKNOWN",
                 "UNKNOWN",
                 "UNKNOWN",
                 "UNKNOWN",
                 "00000000000000.00000",
                 "00000000000000.00000",
                 "VPF",
                 "00000000000000.00000",
                 "00000000000000.00000",
                 "00000000000000.00000",
                 "UNKNOWN",
                 "UNKNOWN",
                 "UNKNOWN",
                 "N/A",
                 "UNKNOWN",
                 " ",
                 "UNKNOWN",
                 " ",
                 "UNKNOWN",
                 "N/A",
                 "UNKNOWN",
                 "N/A",
                 "Comments . . . "});
  if (existed && t.nrows > 0) {
    vpf::row_type first = vpf::fetch_row(1, t);
    if (first) row = std::move(first);
  }
  // Each export adds a row of its own: a new id after the last row.
  xp::put_int(t, row.get(), 0, existed ? t.nrows + 1 : 1);
  static constexpr const char* kLevelNames[] = {"Database", "Library", "Coverage", "Tile"};
  set_col(t, row.get(), "vpf_level", kLevelNames[std::min(level, 3)]);
  set_col(t, row.get(), "vpf_level_name", name);
  if (!existed) {
    set_col(t, row.get(), "abs_vert_units", uname);
    set_col(t, row.get(), "abs_horiz_units", uname);
  }
  apply_header_sets("DQT", t, row.get(), cc, existed, level);
  return closed(t, vpf::write_next_row(row.get(), t) >= 0);
}

}  // namespace plx
