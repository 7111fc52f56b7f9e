// Boundary, tics, projection, tolerances and log of an imported coverage.
#include "plexmor/import_setup.hpp"

#include "import_tables.hpp"

#include <array>
#include <cstring>
#include <cstdio>
#include <string>
#include <string_view>

#include "projectsys/prjcall.hpp"
#include "vmbase/dirservices.hpp"
#include "vmbase/msg.hpp"
#include "vmbase/text.hpp"
#include "vmfeat/coverage.hpp"
#include "vmfeat/mero.hpp"
#include "vpf/vpf_grt.hpp"
#include "vpf/vpf_names.hpp"
#include "vpf/vpf_prim.hpp"
#include "vpf/vpf_prop.hpp"
#include "vpf/vpf_table.hpp"

namespace plx {

namespace {

using vpf::vpf_table_rec;

using import_tables::join;
using import_tables::open_read;

// The directory part and the last component of a path.
std::string parent_of(std::string_view path) {
  // Slashes at the end are ignored: "/a/b/" gives "/a", "/a" gives "/", and a bare "b" gives ".".
  std::string p(path);
  while (p.size() > 1 && p.back() == '/') p.pop_back();
  const std::size_t slash = p.find_last_of('/');
  if (slash == std::string::npos) return ".";
  return slash == 0 ? "/" : p.substr(0, slash);
}

// Matches parent_of: "/a/b/" gives "b", and a bare name is returned as it is. The root has no last
// component and gives an empty text.
std::string last_of(std::string_view path) {
  std::string p(path);
  while (p.size() > 1 && p.back() == '/') p.pop_back();
  const std::size_t slash = p.find_last_of('/');
  return slash == std::string::npos ? p : p.substr(slash + 1);
}

// A text column of a row, without trailing blanks, tabs and newlines.
std::string text_of(const vpf_table_rec& t, const vpf::vpf_row* row, int field) {
  // A missing column or an unread row gives an empty text, so callers may pass a row that failed
  // to read.
  if (field < 0 || !row) return {};
  const vpf::vpf_column_def& col = t.header[static_cast<std::size_t>(field)];
  int32_t count = 0;
  std::string s;
  if (col.type == 'D') {
    vpf::date_type d{};
    vpf::get_table_element(field, row, t, d.data(), count);
    // A date may fill its buffer without a closing NUL, so the length is limited to the buffer.
    if (count >= 1) s.assign(d.data(), strnlen(d.data(), d.size()));
  } else if (col.type == 'T') {
    char one = 0;
    std::vector<unsigned char> many = vpf::get_table_element(field, row, t, &one, count);
    // A one-character column delivers its value in the variable passed in, a longer one as bytes.
    if (count >= 1) s = col.count == 1 ? std::string(1, one) : std::string(many.begin(), many.end());
  } else {
    // Other types are read as integers and written out in digits, which lets a numeric code go
    // through the same text lookups.
    const int32_t v = vpf::table_element_as_int(field, row, t, 0);
    s = std::to_string(v);
  }
  // The text ends at the first NUL. This comes before the trimming, or blanks in front of the NUL
  // would stay.
  if (const std::size_t nul = s.find('\0'); nul != std::string::npos) s.resize(nul);
  return vm::base::trim_end(s, vm::base::kWhite);
}

using vm::base::iequal;

double real_of(const vpf_table_rec& t, const vpf::vpf_row* row, int field) {
  return vpf::table_element_as_double(field, row, t, 0);
}

void inform_text(const char* tmpl, const std::string& value) {
  vm::meschrC(value.c_str());
  vm::informC(tmpl);
}

// The order matters: import_tol gives FUZZY code 1 and so on to SNAP with code 10. Each name with
// "_STUS" added is also the name of its status column.
constexpr std::array<const char*, 10> kToleranceColumns = {"FUZZY", "GENERALIZE", "NODEMATCH", "DANGE", "TICMATCH",
                                                           "EDIT",  "NODESNAP",   "WEED",      "GRAIN", "SNAP"};

}  // namespace

int import_bnd(const char* library_path, const char* tile, const char* coverage) {
  // The boundary table is created and closed first, as boxsetC below works on the coverage by
  // name.
  const int ch = vm::mercatC(coverage, 12, "", 0);
  if (ch < 0) {
    vm::informC(" Error create coverage attribute file BND.");
    return -3;
  }
  // What the new table holds reaches its files as it closes (a failure
  // reported with its file and cause).
  if (vm::merclsC(ch) != 0) return -3;
  const std::string lib(library_path ? library_path : "");
  double box[4] = {0, 0, 0, 0};
  // Without a tile the boundary is the extent of the whole library, looked up by the library's
  // name within its parent directory.
  if (!tile || !*tile) {
    const vpf::extent_type e = vpf::library_extent(parent_of(lib), last_of(lib));
    for (int k = 0; k < 4; ++k) box[k] = e[static_cast<std::size_t>(k)];
  } else {
    int32_t tile_number = 0;
    vpf::extent_type extent{};
    vpf::tileref_id(lib, tile, tile_number, extent);
    // A tile that is not found is only reported; the import goes on with the number it was given.
    if (tile_number <= 0) inform_text(" imp_bnd: tile <%1%> not in TILEREF coverage. ", tile);
    const std::string tileref = join(lib, "tileref");
    // The tile's box comes from these two: one that cannot be read leaves
    // the coverage without its boundary.
    vpf::table_handle aft, fbr;
    for (auto [table, name] : {std::pair{&aft, "tileref.aft"}, std::pair{&fbr, "fbr"}}) {
      *table = open_read(join(tileref, name));
      if (table->status != 1) {
        vm::meschrC(join(tileref, name).c_str());
        vm::informC(" import_bnd: Cannot read VPF table <%1%>.");
        return -1;
      }
    }
    // FAC_ID is optional. Without it, or without a readable row, the tile number itself serves as
    // the face number.
    const int fac_id = vpf::find_column("FAC_ID", aft);
    const char* names[4] = {"XMIN", "YMIN", "XMAX", "YMAX"};
    const char* missing[4] = {" tile_extent::Invalid fbr, no XMIN column", " tile_extent::Invalid fbr, no YMIN column",
                              " tile_extent::Invalid fbr, no XMAX column", " tile_extent::Invalid fbr, no YMAX column"};
    int cols[4];
    bool bad = false;
    // All four columns are tried before giving up, so one run names each that is missing.
    for (int k = 0; k < 4; ++k) {
      cols[k] = vpf::find_column(names[k], fbr);
      if (cols[k] < 0) {
        vm::informC(missing[k]);
        bad = true;
      }
    }
    if (bad) return -1;
    // The table library takes row numbers outside the table as row 1.
    vpf::row_type row = vpf::read_row_at(tile_number, aft);
    int32_t face = tile_number;
    if (fac_id >= 0 && row) face = vpf::table_element_as_int(fac_id, row.get(), aft, 0);
    vpf::row_type frow = vpf::read_row_at(face, fbr);
    // The face row supplies xmin, ymin, xmax, ymax in that order; if it cannot be read, the box
    // stays at zeros.
    if (frow)
      for (int k = 0; k < 4; ++k) box[k] = real_of(fbr, frow.get(), cols[k]);
  }
  if (vm::boxsetC(coverage, box) != 0) {
    vm::informC(" import_bnd: Error in boxset.");
    return -1;
  }
  return 0;
}

// Needs the boundary that import_bnd has set, as the tics are the corners of that box. If the tic
// file cannot be opened or written, the whole coverage is deleted; if the box cannot be read, it
// is left standing.
int import_tic(const char* coverage) {
  double box[4] = {0, 0, 0, 0};
  if (vm::boxgetC(coverage, box) != 0) {
    vm::informC(" import_tic: Error in boxget.");
    return -1;
  }
  const int ch = vm::ticopnC(coverage, 2, 1);
  if (ch < 0) {
    vm::cdeletC(coverage);
    vm::informC(" Error open TIC file.");
    return -1;
  }
  // Tics 1 to 4 go round the box from the lower left corner by the lower right and the upper right
  // to the upper left.
  const vm::TicRecord tics[4] = {{box[0], box[1], 1}, {box[2], box[1], 2}, {box[2], box[3], 3}, {box[0], box[3], 4}};
  for (const vm::TicRecord& t : tics) {
    int word = 0;
    if (vm::ticwtC(ch, &word, &t) != 0) {
      // The channel is closed before the coverage that holds its file is deleted.
      vm::ticclsC(ch);
      vm::cdeletC(coverage);
      vm::informC(" Error writing TIC file.");
      return -2;
    }
  }
  vm::ticclsC(ch);
  return 0;
}

// Gives 1 when all four header values match, 0 when a column, the row or a value does not, and -1
// when the table cannot be read. Callers testing for nonzero take 1 and -1 alike.
int is_dcw_edition(const char* database_dir) {
  vpf::table_handle t = open_read(join(database_dir ? database_dir : "", "dht"));
  if (t.status != 1) return -1;
  if (t.nrows > 1) vm::informC(" ** More than one record in DHT table. **");
  vpf::row_type row = vpf::read_row_at(1, t);
  if (!row) return 0;
  struct check {
    const char* column;
    const char* value;
    bool prefix;
  };
  const check checks[] = {{"DATABASE_NAME", "DCW", false},
                          {"MEDIA_STANDARD", "ISO 9660", false},
                          {"OTHER_STD_NAME", "DIGEST", false},
                          {"EDITION_DATE", "19920300", true}};
  for (const check& c : checks) {
    const int f = vpf::find_column(c.column, t);
    if (f < 0) return 0;
    const std::string v = text_of(t, row.get(), f);
    // The date is compared over its first 8 characters only, so a longer value with the same start
    // passes.
    if (c.prefix ? v.compare(0, 8, c.value) != 0 : !iequal(v, c.value)) return 0;
  }
  return 1;
}

int import_grt(const char* library_path, const char* coverage) {
  // These hold when the table lacks a column: units stay 2 (meters) and the spheroid and datum
  // stay 0. The projection is always set below.
  int projection = 45, units = 2, spheroid = 0, datum = 0;
  const std::string lib(library_path ? library_path : "");
  vpf::table_handle t = open_read(join(lib, "grt"));
  if (t.status != 1) return -1;
  {
    if (t.nrows > 1) vm::informC(" **More than one record in GRT table. **");
    vpf::row_type row = vpf::read_row_at(1, t);
    std::string code, name;
    // The code column is preferred, and the name column is used only when there is none.
    int f = vpf::find_column("ELLIPSOID", t);
    if (f < 0) f = vpf::find_column("ELLIPSOID_NAME", t);
    if (f >= 0) {
      const std::string v = text_of(t, row.get(), f);
      spheroid = vpf::lookup_grt_ellipsoid(v, code, name);
      if (spheroid < 0 || spheroid > 27) {
        inform_text(" VPF ellipsoid %1% not supported, ", v);
        vm::informC("   set default CLARKE 1866.");
        spheroid = 0;
      }
    }
    if (const int d = vpf::find_column("GEO_DATUM_CODE", t); d >= 0) {
      datum = vpf::lookup_grt_datum(text_of(t, row.get(), d), code, name);
      // Unlike an unknown ellipsoid or projection, an unknown datum falls back to 0 without a
      // message.
      if (datum < 0 || datum > 2) datum = 0;
    }
    // The projection has to be settled before the units, whose rules depend on whether it is 0,
    // geographic.
    const int pc = vpf::find_column("PROJECTION_CODE", t);
    if (pc < 0) {
      vm::informC(" WARNING: No projection code for specified coverage.");
      vm::informC("          Setting vok projection to GEOGRAPHIC.");
      projection = 0;
    } else {
      const std::string v = text_of(t, row.get(), pc);
      projection = vpf::lookup_grt_projection(v, code, name);
      if (projection < 0 || projection > 49) {
        const int pn = vpf::find_column("PROJECTION_NAME", t);
        // The message shows the projection's name if the table has one, and otherwise the code
        // that was looked up.
        inform_text(" VPF projection %1% not supported, ", pn >= 0 ? text_of(t, row.get(), pn) : v);
        vm::informC("   set default UNKNOWN");
        projection = 45;
      }
    }
    if (const int u = vpf::find_column("UNITS", t); u >= 0) {
      const std::string v = text_of(t, row.get(), u);
      units = vpf::lookup_grt_units(v, code, name);
      // This branch and the next both end in decimal degrees; the difference is that no warning is
      // given here. The edition is looked up only for a geographic projection with unit 1, which
      // spares reading the header table in other cases.
      if (projection == 0 && units == 1 && is_dcw_edition(parent_of(lib).c_str()) != 0) {
        units = 4;
      } else if (projection == 0 && (units == 1 || units == 2 || units == 7)) {
        vm::mesintC(units);
        vm::informC(" WARNING: Incompatible units <%1%> for GEOGRAPHIC projection.");
        vm::informC("          Setting units to DECIMAL DEGREES.");
        units = 4;
      } else if (units < 0 || units > 7) {
        // Coordinates of a geographic system are angles; a projected one is
        // taken to be in meters.
        inform_text(" VPF unit code %1%, set default to Meters.", v);
        // Unit 9, say, becomes 4 for a geographic projection and 2 for any other.
        units = projection == 0 ? 4 : 2;
      }
    }
  }
  const double parms[15] = {};
  // These texts are handed over as blanks of full width, 40 and 80 characters, not as empty
  // strings.
  const std::string zunits(40, ' '), format(80, ' ');
  if (prj::prjcreC(coverage, 1, 2, 0.0, 0.0, 1, projection, 0, units, 0.0, 0, 0.0, zunits.c_str(), spheroid, parms,
                   format.c_str(), 0, 0.0, 0, 0.0, datum) != 0) {
    vm::informC(" Error creating projection file.");
    return -2;
  }
  return 0;
}

int import_tol(const char* library_path, const char* vpf_coverage_name, const char* coverage) {
  int codes[10], status[10];
  double values[10];
  for (int k = 0; k < 10; ++k) {
    codes[k] = k + 1;
    // A tolerance that the table does not supply is written with status 2 and value 0.0.
    status[k] = 2;
    values[k] = 0.0;
  }
  const std::string lib(library_path ? library_path : "");
  if (!vpf::vpfexist_in(lib, "cat")) return -2;
  vpf::table_handle t = open_read(join(lib, "cat"));
  if (t.status != 1) return -1;
  {
    const int name = vpf::find_column("COVERAGE_NAME", t);
    int value_cols[10], status_cols[10];
    for (int k = 0; k < 10; ++k) {
      value_cols[k] = vpf::find_column(kToleranceColumns[static_cast<std::size_t>(k)], t);
      status_cols[k] = vpf::find_column(std::string(kToleranceColumns[static_cast<std::size_t>(k)]) + "_STUS", t);
    }
    // Without a COVERAGE_NAME column no row is looked at and the defaults are written. If several
    // rows match, later ones overwrite earlier ones.
    for (int32_t r = 1; name >= 0 && r <= t.nrows; ++r) {
      vpf::row_type row = vpf::read_row_at(r, t);
      if (!row || !iequal(text_of(t, row.get(), name), vpf_coverage_name ? vpf_coverage_name : "")) continue;
      for (int k = 0; k < 10; ++k) {
        if (value_cols[k] < 0) continue;
        values[k] = vpf::table_element_as_double(value_cols[k], row.get(), t, 0);
        // A value without a status column counts as status 0; where the column exists, its content
        // replaces that.
        status[k] = 0;
        if (status_cols[k] >= 0) status[k] = vpf::table_element_as_int(status_cols[k], row.get(), t, 0);
      }
    }
  }
  if (vm::tolsetC(coverage, 10, codes, status, values) != 0) {
    vm::informC(" Error setting tolerance file TOL.");
    return -3;
  }
  return 0;
}

int implog(const char* primitive_dir, const char* coverage) {
  const std::string dir(primitive_dir ? primitive_dir : "");
  // A table that is there and cannot be read (damaged) would leave the
  // coverage without its log.
  const auto unreadable = [](const std::string& path) {
    vm::meschrC(path.c_str());
    vm::informC(" Cannot read VPF table <%1%>, which the coverage refers to.");
    return -1;
  };
  if (!vpf::vpfexist_in(dir, "dqt")) return -2;
  vpf::table_handle dqt = open_read(join(dir, "dqt"));
  if (dqt.status != 1) return unreadable(join(dir, "dqt"));
  // The header of the dqt table names the table that holds the text. Blanks at its end are dropped
  // first, so that "-" followed by blanks is also seen as no name.
  std::string narrative = dqt.narrative;
  while (!narrative.empty() && narrative.back() == ' ') narrative.pop_back();
  if (narrative == "-") narrative.clear();
  dqt.close();
  if (narrative.empty()) return -3;
  // The name comes from a file: it must be a plain table name of this
  // directory.
  if (!vpf::vpfexist_in(dir, narrative)) return -2;
  vpf::table_handle t = open_read(join(dir, narrative));
  if (t.status != 1) return unreadable(join(dir, narrative));
  const int text = vpf::find_column("TEXT", t);
  if (text < 0) {
    vm::informC(" implog: Missing TEXT column.");
    return -8;
  }
  char path[130] = {};
  // If no path can be made, fopen is not tried, and both failures end in the same message.
  std::FILE* log = vm::anameC(coverage, path, 31) == 0 ? std::fopen(path, "w") : nullptr;
  if (!log) {
    vm::informC(" Error open Log file.");
    return -9;
  }
  for (int32_t r = 1; r <= t.nrows; ++r) {
    vpf::row_type row = vpf::read_row_at(r, t);
    std::string line = text_of(t, row.get(), text);
    // A '~' at the end joins a row to the next: "north of ~" and "the bay" become one line. The
    // joined row is then skipped. Only one row is added this way, and a '~' in the last row stays
    // as it is.
    if (!line.empty() && line.back() == '~' && r < t.nrows) {
      line.pop_back();
      vpf::row_type next = vpf::read_row_at(r + 1, t);
      line += text_of(t, next.get(), text);
      ++r;
    }
    std::fprintf(log, "%s\n", line.c_str());
  }
  // The error flag must be read while the stream is open. Closing is checked as well, since the
  // last buffered text is written only then.
  const bool written = std::ferror(log) == 0;
  if (std::fclose(log) != 0 || !written) {
    vm::meschrC(path);
    vm::informC(" Error writing Log file %1%.");
    return -9;
  }
  return 0;
}

}  // namespace plx
