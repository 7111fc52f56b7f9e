// vokdev vpf: prints VPF tables and writes a small sample VPF database.
//
//   vokdev vpf dump [--header] TABLE...
//   vokdev vpf sample [--msb] DIR
//   vokdev vpf props DBPATH
//   vokdev vpf path PATH
//   vokdev vpf edges COVERAGE [TILE]
//   vokdev vpf inface COVERAGE FACE X Y
//   vokdev vpf index TABLE COLUMN [INDEX]
//   vokdev vpf search INDEX VALUE
//   vokdev vpf relate COVERAGE FEATURECLASS ROW
//   vokdev vpf sindex search FILE XMIN YMIN XMAX YMAX
//                       "primitives: N", then the ids whose boxes meet the box
//   vokdev vpf run SCRIPT   the table library's routines by their names
//                       (cmd_vpf_run.cpp)
#include <sys/stat.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cstdlib>
#include <cfloat>
#include <climits>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "plexmor/spatial_index_search.hpp"
#include "vokdev.hpp"
#include "vpf/vpf.hpp"
#include "vmbase/text.hpp"

namespace vokdev::vpf_script {
int run(const std::string& path);
}

namespace {

using namespace vpf;

// Nine significant digits are enough to tell any two 32-bit floats apart, so a coordinate stored
// as a float can be read back to the same value. The price is visible rounding: 10.1 held as a
// float prints as 10.1000004. The longest result of this format fits well inside the 40 bytes.
std::string fmt_float(double v) {
  char b[40];
  std::snprintf(b, sizeof b, "%.9g", v);
  return b;
}

std::string trim(std::string s) { return vm::base::trim_end(s, vm::base::kFieldPad); }

// One column's value as text: elements separated by ",", the parts of a
// coordinate or triplet inside parentheses.
std::string value_text(const vpf_table_rec& t, const vpf_row& row, int field) {
  const vpf_column_def& col = t.header[static_cast<std::size_t>(field)];
  // A column with a count of 1 is delivered in this buffer; any other count comes back as the
  // returned vector. The choice of p below depends on that split.
  unsigned char one[32] = {};
  int32_t count = 0;
  std::vector<unsigned char> many = get_table_element(field, &row, t, one, count);
  // An element count below 1 and the type X both print as an empty cell, so a null value still
  // keeps its place between the separators of a dump line.
  if (count < 1 || col.type == 'X') return "";
  const unsigned char* p = col.count == 1 ? one : many.data();
  // An empty vector may give a null data pointer, so both are checked before anything is read
  // through p.
  if (!p || (col.count != 1 && many.empty())) return "";
  // Text is one string of count characters, not count separate elements, so it leaves before the
  // comma loop. A one-character column is returned as it stands, even when it is a blank; longer
  // text loses its trailing padding.
  if (col.type == 'T')
    return col.count == 1 ? std::string(1, static_cast<char>(one[0]))
                          : trim(std::string(reinterpret_cast<const char*>(p), static_cast<std::size_t>(count)));
  // A type letter with no entry in the type table gives an empty cell instead of a guess at the
  // element width.
  const vpf_column_type* type = vpf_type_of(col.type);
  if (!type) return "";
  std::string out;
  for (int32_t k = 0; k < count; ++k) {
    if (k) out += ',';
    // Decoded elements lie back to back, memory_width bytes apart, so element k starts at k times
    // that width. The blank is what separates the parts within an element, giving "(x y),(x y)"
    // for two coordinates.
    const std::string e = type->to_text(p + static_cast<std::size_t>(type->memory_width) * k, ' ');
    // Dates are tested first so that they are trimmed and never take parentheses, whatever their
    // number of parts.
    if (type->part == vpf_part::date) out += trim(e);
    else if (type->parts > 1) out += "(" + e + ")";
    else out += e;
  }
  return out;
}

void print_header(const vpf_table_rec& t) {
  std::printf("table: %s\n", t.name.c_str());
  // The header as the file holds it (byte-order letter, description,
  // narrative and column definitions).
  if (t.fp) std::printf("header string: %s\n", get_defstr(t.fp.get()).c_str());
  std::printf("description: %s\n", t.description.c_str());
  std::printf("narrative: %s\n", t.narrative.empty() ? "-" : t.narrative.c_str());
  // Anything other than MOST_SIGNIFICANT shows as L; M and L are the same letters that Writer puts
  // at the front of a header.
  std::printf("byte order: %c\n", t.byte_order == MOST_SIGNIFICANT ? 'M' : 'L');
  std::printf("record length: %d\n", t.reclen);
  std::printf("rows: %d\n", t.nrows);
  std::printf("columns: %d\n", t.nfields);
  for (const vpf_column_def& c : t.header) {
    // A negative count marks a variable-length column and prints as "*". An absent key type prints
    // as a blank to keep the columns aligned, and the vdt, index and narrative names print as "-"
    // when empty.
    std::printf("  %-16s %c %5s %c  %s | vdt=%s index=%s narrative=%s\n", c.name.c_str(), c.type,
                c.count < 0 ? "*" : std::to_string(c.count).c_str(), c.keytype ? c.keytype : ' ', c.description.c_str(),
                c.vdt.empty() || c.vdt == "-" ? "-" : c.vdt.c_str(), c.tdx.empty() ? "-" : c.tdx.c_str(),
                c.narrative.empty() ? "-" : c.narrative.c_str());
  }
}

// Returns 0 when the header and all requested rows were printed, otherwise 1. Lines are printed as
// rows are read, so output before a failing row stays on stdout.
int dump_one(const std::string& path, bool header_only) {
  vpf_table_rec t = vpf_open_table(path, DISK, "rb", "");
  if (!t.fp) return 1;
  print_header(t);
  int status = 0;
  if (!header_only) {
    // Table rows are numbered from 1 and nrows is itself a valid row, hence the inclusive bound.
    for (int32_t r = 1; r <= t.nrows; ++r) {
      row_type row = read_row_at(r, t);
      if (!row) {
        std::fprintf(stderr, "vokdev vpf dump: row %d of %s cannot be read\n", r, path.c_str());
        status = 1;
        // The first unreadable row ends this table. Leaving by break, not return, still reaches
        // the close below.
        break;
      }
      // The number in front is the row's position in the table, independent of any id column. A
      // row of three columns prints as "7: a | b | c".
      std::string line = std::to_string(r) + ":";
      for (int f = 0; f < t.nfields; ++f) line += (f ? " | " : " ") + value_text(t, *row, f);
      std::printf("%s\n", line.c_str());
    }
  }
  vpf_close_table(t);
  return status;
}

int dump(const std::vector<std::string>& args) {
  bool header_only = false;
  std::vector<std::string> paths;
  // All arguments are sorted out before any table is opened, so --header applies to every table
  // wherever it stands on the command line.
  for (const std::string& a : args) {
    if (a == "--header") header_only = true;
    else paths.push_back(a);
  }
  if (paths.empty()) {
    std::fprintf(stderr, "usage: vokdev vpf dump [--header] TABLE...\n");
    return 2;
  }
  // One bad table does not stop the others; the status only remembers that at least one failed.
  int status = 0;
  for (const std::string& p : paths)
    if (dump_one(p, header_only) != 0) status = 1;
  return status;
}

// ------------------------------------------------------------ sample

struct Writer {
  // Byte-order letter, L or M. It becomes the first character of each header text, so the table
  // starts with, for example, "L;Database Header Table;".
  char order;
  // Starts true and is only ever cleared. The caller can therefore write all its tables and test
  // the flag once at the end.
  bool ok = true;

  // Creates a table from a header text and rows of texts, one text per
  // column in the forms of the text conversion.
  void table(const std::string& path, const std::string& header, const std::vector<std::vector<std::string>>& rows) {
    vpf_table_rec t = vpf_open_table(path, DISK, "wb", std::string(1, order) + header);
    if (!t.fp) {
      ok = false;
      return;
    }
    for (const auto& texts : rows) {
      row_type row = row_malloc_init(t);
      // Both limits matter: surplus texts are ignored, and columns without a text keep what
      // row_malloc_init gave them. Texts match columns by position, so the order in a row must
      // follow the order in the header.
      for (int f = 0; f < t.nfields && static_cast<std::size_t>(f) < texts.size(); ++f)
        if (init_vpf_field(t, row.get(), f, texts[static_cast<std::size_t>(f)]) < 0) ok = false;
      // The row is written even when one of its fields was refused; ok already records that
      // failure, and row numbers stay in step with the source list.
      if (write_next_row(row.get(), t) < 0) ok = false;
    }
    vpf_close_table(t);
  }
};

// Library directories are looked up in lower case, while the names stored in tables may be in
// either case. The cast to unsigned char is needed because tolower is undefined for negative char
// values.
std::string lower_name(std::string s) {
  for (char& c : s) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return s;
}

// A name that already exists counts as success, so the sample can be written again into the same
// directory. Only the last path component is created; its parent must exist.
bool make_dir(const std::string& path) { return ::mkdir(path.c_str(), 0777) == 0 || errno == EEXIST; }

int sample(const std::vector<std::string>& args) {
  char order = 'L';
  std::string dir;
  // The option may stand before or after the directory. If several directories are given, the last
  // one is used.
  for (const std::string& a : args) {
    if (a == "--msb") order = 'M';
    else dir = a;
  }
  if (dir.empty()) {
    std::fprintf(stderr, "usage: vokdev vpf sample [--msb] DIR\n");
    return 2;
  }
  while (dir.size() > 1 && dir.back() == '/') dir.pop_back();
  const std::string lib = dir + "/samplib";
  const std::string cov = lib + "/trans";
  // The order is essential: each directory is the parent of the next, and || stops at the first
  // one that cannot be made.
  if (!make_dir(dir) || !make_dir(lib) || !make_dir(cov)) {
    std::fprintf(stderr, "vokdev vpf sample: cannot create %s\n", cov.c_str());
    return 1;
  }
  Writer w{order};
  // Without a slash find_last_of gives npos, and npos + 1 wraps to 0, so the whole string is
  // taken. The cut to 8 matches the T,8 width of database_name: "/tmp/mysampledb" becomes
  // "mysample". Trailing slashes had to be removed earlier, or this name would be empty.
  std::string dbname = dir.substr(dir.find_last_of('/') + 1).substr(0, 8);
  // The header text is the description, the narrative, then the column definitions, each ended by
  // a colon. A definition reads name=type,count,key,description followed by the value table, index
  // and narrative names, with "-" for none. Adding or moving a column means changing the row texts
  // below it to match.
  w.table(dir + "/dht",
          ";Database Header Table;-;id=I,1,P,Row Identifier,-,-,-,:vpf_version=T,10,N,VPF version number,-,-,-,:"
          "database_name=T,8,N,Directory name of this database,-,-,-,:database_desc=T,100,N,Description of this "
          "database,-,-,-,:media_standard=T,20,N,Media Standard,-,-,-,:originator=T,50,N,Producer of this "
          "database,-,-,-,:addressee=T,100,N,Address of the producer,-,-,-,:media_volumes=T,1,N,Number of Volumes "
          "in this database,-,-,-,:seq_numbers=T,1,N,The Sequential Number(s) in this database,-,-,-,:"
          "num_data_sets=T,1,N,Number of Data Sets,-,-,-,:security_class=T,1,N,Security Classification,-,-,-,:"
          "downgrading=T,3,N,Downgrading,-,-,-,:downgrade_date=D,1,N,Date,-,-,-,:releasability=T,20,N,"
          "Releasability restrictions of data,-,-,-,:edition_number=T,10,N,Edition Number of this database,-,-,-,:"
          "edition_date=D,1,N,Date of edition,-,-,-,:;",
          {{"1", "1.0", dbname, "Sample VPF database", "N/A", "Sample producer", "N/A", "1", "1", "1", "U", "N/A",
            "20260101", "N/A", "1", "20260101"}});
  // The library name must match the directory made above, since props builds the library path from
  // it. The extent 10 to 11 by 50 to 51 encloses all the edge coordinates written further down.
  w.table(dir + "/lat",
          ";Library Attribute Table;-;id=I,1,P,Row Identifier,-,-,-,:library_name=T,8,N,Library name,-,-,-,:"
          "xmin=F,1,N,Westernmost longitude,-,-,-,:ymin=F,1,N,Southernmost latitude,-,-,-,:"
          "xmax=F,1,N,Easternmost longitude,-,-,-,:ymax=F,1,N,Northernmost latitude,-,-,-,:;",
          {{"1", "samplib", "10", "50", "11", "51"}});
  w.table(lib + "/lht",
          ";Library Header Table;-;id=I,1,P,Row Identifier,-,-,-,:product_type=T,12,N,Product Type,-,-,-,:"
          "library_name=T,8,N,Name,-,-,-,:description=T,100,N,Description of the library,-,-,-,:"
          "data_struct_code=T,1,N,Data Structure Code,-,-,-,:scale=I,1,N,Scale of the library,-,-,-,:"
          "source_series=T,15,N,Series,-,-,-,:source_id=T,30,N,Identifier of the source reference,-,-,-,:"
          "source_edition=T,20,N,Edition number of the source,-,-,-,:source_name=T,100,N,Name of library "
          "source,-,-,-,:source_date=D,1,N,Source Date,-,-,-,:security_class=T,1,N,Security Classification,-,-,-,:"
          "downgrading=T,3,N,Downgrading,-,-,-,:downgrading_date=D,1,N,Date,-,-,-,:releasability=T,20,N,"
          "Releasability,-,-,-,:;",
          {{"1", "VPF", "samplib", "Sample library", "0", "50000", "N/A", "N/A", "N/A", "N/A", "20260101", "U", "N/A",
            "20260101", "N/A"}});
  // The coverage name is also the directory name under the library, so "trans" here and in the
  // path of cov must change together.
  w.table(lib + "/cat",
          ";Coverage Attribute Table;-;id=I,1,P,Row Identifier,-,-,-,:coverage_name=T,8,N,Coverage name,-,-,-,:"
          "description=T,50,N,Coverage description,-,-,-,:level=I,1,N,Topology level,-,-,-,:;",
          {{"1", "trans", "Transportation", "0"}});
  w.table(lib + "/grt",
          ";Geographic Reference Table;-;id=I,1,P,Row Identifier,-,-,-,:data_type=T,3,N,Data Type,-,-,-,:"
          "units=T,3,N,Units of Measure Code for Library,-,-,-,:ellipsoid_name=T,15,N,Ellipsoid,-,-,-,:"
          "ellipsoid_detail=T,50,N,Ellipsoid Details,-,-,-,:vert_datum_name=T,15,N,Datum Vertical "
          "Reference,-,-,-,:vert_datum_code=T,3,N,Vertical Datum Code,-,-,-,:sound_datum_name=T,15,N,Sounding "
          "Datum,-,-,-,:sound_datum_code=T,3,N,Sounding Datum Code,-,-,-,:geo_datum_name=T,15,N,Datum Geodetic "
          "Name,-,-,-,:geo_datum_code=T,3,N,Datum Geodetic Code,-,-,-,:projection_name=T,20,N,Projection "
          "Name,-,-,-,:;",
          {{"1", "GEO", "014", "WGS 84", "A=6378137 B=6356752 Meters", "Mean Sea Level", "015", "N/A", "N/A", "WGS 84",
            "WGE", "Decimal Degrees"}});
  // This row is the join that relate can follow: edg_id in roadl.lft holds the id of a row in edg.
  // Renaming either table or either column requires the same change here.
  w.table(cov + "/fcs",
          ";Feature Class Schema Table;-;id=I,1,P,Row Identifier,-,-,-,:feature_class=T,8,N,Name of Feature "
          "Class,-,-,-,:table1=T,12,N,First Table,-,-,-,:table1_key=T,16,N,Column Name in First Table,-,-,-,:"
          "table2=T,12,N,Second Table,-,-,-,:table2_key=T,16,N,Column Name in Second Table,-,-,-,:;",
          {{"1", "roadl", "roadl.lft", "edg_id", "edg", "id"}});
  // The "*" count in descr makes it a variable-length column, so its text is not bound to a fixed
  // width.
  w.table(cov + "/fca",
          ";Feature Class Attribute Table;-;id=I,1,P,Row Identifier,-,-,-,:fclass=T,8,N,Feature Class "
          "Name,-,-,-,:type=T,1,N,Feature Type,-,-,-,:descr=T,*,N,Description,-,-,-,:;",
          {{"1", "roadl", "L", "Road Line"}});
  // In coordinate texts "^" separates x from y and "|" separates points. Edge 1 runs from node 1
  // to node 2 and edge 2 from node 2 to node 3, so the last point of the first and the first point
  // of the second are both 10.9, 50.2.
  w.table(
      cov + "/edg",
      ";Edge Primitive Table;-;id=I,1,P,Row Identifier,-,-,-,:start_node=I,1,N,Start Node,-,-,-,:"
      "end_node=I,1,N,End Node,-,-,-,:right_edge=K,1,N,Right Edge from End Node,-,-,-,:"
      "left_edge=K,1,N,Left Edge from Start Node,-,-,-,:coordinates=C,*,N,Coordinates of Edge,-,-,-,:;",
      {{"1", "1", "2", "2", "1", "10.1^50.1|10.5^50.5|10.9^50.2"}, {"2", "2", "3", "1", "2", "10.9^50.2|10.95^50.9"}});
  // Each box is derived from the coordinates of the edge with the same id and must be recomputed
  // if they change. For edge 1 the top, 50.5, comes from its middle point; the other three sides
  // come from its end points.
  w.table(cov + "/ebr",
          ";Edge Bounding Rectangle Table;-;id=I,1,P,Row Identifier,-,-,-,:xmin=F,1,N,Minimum X,-,-,-,:"
          "ymin=F,1,N,Minimum Y,-,-,-,:xmax=F,1,N,Maximum X,-,-,-,:ymax=F,1,N,Maximum Y,-,-,-,:;",
          {{"1", "10.1", "50.1", "10.9", "50.5"}, {"2", "10.9", "50.2", "10.95", "50.9"}});
  // Each feature refers to one edge by edg_id: row 1 to edge 1 and row 2 to edge 2. These values
  // must be ids that exist in edg.
  w.table(cov + "/roadl.lft",
          ";Road Line Feature Table;-;id=I,1,P,Row Identifier,-,-,-,:f_code=T,5,N,Feature Code,-,-,-,:"
          "nam=T,*,N,Name,-,-,-,:edg_id=I,1,N,Edge Primitive ID,-,-,-,:;",
          {{"1", "AP030", "MAIN ROAD", "1"}, {"2", "AP030", "SIDE ROAD", "2"}});
  // Failures from all the tables above are gathered here. Tables already written are left in
  // place.
  if (!w.ok) {
    std::fprintf(stderr, "vokdev vpf sample: writing the database failed\n");
    return 1;
  }
  std::printf("%s\n", lib.c_str());
  return 0;
}

// ------------------------------------------------------------ properties

std::string strip(std::string s) {
  while (s.size() > 1 && s.back() == '/') s.pop_back();
  return s;
}

std::string prims_text(const feature_class_prims& p) {
  std::string s;
  // Indexed by primitive number, which starts at 1; the empty first entry only fills slot 0.
  // relate keeps a parallel array in the same order. With flags 1 and 3 set the result is
  // "edge,text", and with none set it is "-".
  const char* names[] = {"", "edge", "face", "text", "entity_node", "connected_node"};
  for (int k = 1; k <= 5; ++k)
    if (p.flag(k)) s += (s.empty() ? "" : ",") + std::string(names[k]);
  return s.empty() ? "-" : s;
}

int props(const std::vector<std::string>& args) {
  if (args.size() != 1) {
    std::fprintf(stderr, "usage: vokdev vpf props DBPATH\n");
    return 2;
  }
  const std::string db = strip(args[0]);
  int32_t nlib = 0;
  const std::vector<std::string> libs = database_library_names(db, nlib);
  if (nlib == 0) {
    std::fprintf(stderr, "vokdev vpf props: no libraries in %s\n", db.c_str());
    return 1;
  }
  std::printf("database: %s\n", db.c_str());
  int status = 0;
  for (const std::string& lib : libs) {
    const extent_type e = library_extent(db, lib);
    std::printf("library %s extent %s %s %s %s\n", lib.c_str(), fmt_float(e[0]).c_str(), fmt_float(e[1]).c_str(),
                fmt_float(e[2]).c_str(), fmt_float(e[3]).c_str());
    // The library name comes from a table, but its directory is sought in lower case, so a stored
    // "SAMPLIB" leads to db/samplib.
    const std::string lpath = db + "/" + lower_name(lib);
    struct stat st {};
    // A library that is listed but has no directory is noted and skipped without changing the exit
    // status.
    if (::stat(lpath.c_str(), &st) != 0) {
      std::printf("  (not present)\n");
      continue;
    }
    int32_t ncov = 0;
    for (const std::string& cov : library_coverage_names(lpath, ncov)) {
      std::printf("  coverage %s level %d\n", cov.c_str(), coverage_topology_level(lpath, cov));
      int32_t nfc = 0;
      const std::vector<std::string> classes = coverage_feature_class_names(lpath, cov, nfc);
      // A coverage is whole with its feature classes and their tables (one
      // written part way, as by a run that was killed, lacks them).
      if (classes.empty()) {
        std::fprintf(stderr, "vokdev vpf props: coverage %s of library %s has no feature classes\n", cov.c_str(),
                     lib.c_str());
        // The status is set but the walk goes on, so a single run lists every incomplete coverage
        // and feature class.
        status = 1;
      }
      for (const std::string& fc : classes) {
        std::printf("    feature class %s primitives %s relationship %d\n", fc.c_str(),
                    prims_text(feature_class_primitive_type(lpath, cov, fc)).c_str(),
                    get_relationship_type(lpath, cov, fc));
        const std::string table = feature_class_table(lpath, cov, fc);
        struct stat ts {};
        // The empty name is tested first: it means no table was found for the class, and there is
        // then nothing to stat.
        if (table.empty() || ::stat(table.c_str(), &ts) != 0) {
          // The last two arguments print nothing when the table name is empty, and a blank
          // followed by the expected path when the name is known but the file is absent.
          std::fprintf(stderr, "vokdev vpf props: feature class %s of coverage %s has no feature table%s%s\n",
                       fc.c_str(), cov.c_str(), table.empty() ? "" : " ", table.c_str());
          status = 1;
        }
      }
    }
  }
  return status;
}

int path_cmd(const std::vector<std::string>& args) {
  if (args.size() != 1) {
    std::fprintf(stderr, "usage: vokdev vpf path PATH\n");
    return 2;
  }
  std::string cov, tile;
  const int rc = parse_vpf_path(args[0], cov, tile);
  if (rc != 0) return 1;
  std::printf("coverage=%s tile=%s\n", cov.c_str(), tile.c_str());
  return 0;
}

// Tables of a tiled coverage lie in a subdirectory per tile. "lib/trans/" with tile "a" gives
// "lib/trans/a"; without a tile it gives "lib/trans".
std::string table_dir(const std::string& coverage, const std::string& tile) {
  return tile.empty() ? strip(coverage) : strip(coverage) + "/" + tile;
}

int edges(const std::vector<std::string>& args) {
  if (args.empty() || args.size() > 2) {
    std::fprintf(stderr, "usage: vokdev vpf edges COVERAGE [TILE]\n");
    return 2;
  }
  const std::string dir = table_dir(args[0], args.size() > 1 ? args[1] : "");
  vpf_table_rec t = vpf_open_table(dir + "/edg", DISK, "rb", "");
  if (t.status != 1) return 1;
  std::printf("edges: %d\n", t.nrows);
  for (int32_t r = 1; r <= t.nrows; ++r) {
    // A row the table does not hold (one cut short) ends the listing with
    // the report, not with placeholders for every row after it.
    const int64_t before = vpf_error_count();
    // The record returned is not tested for failure itself; a rise in the library's error count
    // across this call is what marks the row as unreadable.
    edge_rec e = get_edge_rec(t, r, nullptr);
    if (vpf_error_count() != before) {
      std::fprintf(stderr, "vokdev vpf edges: row %d of %s/edg cannot be read\n", r, dir.c_str());
      vpf_close_table(t);
      return 1;
    }
    std::string line = std::to_string(e.id) + ": nodes " + std::to_string(e.start) + " " + std::to_string(e.end) +
                       " faces " + std::to_string(e.right) + " " + std::to_string(e.left) + " edges " +
                       std::to_string(e.rightfwd) + " " + std::to_string(e.leftfwd) + " points";
    for (int32_t i = 0; i < e.npts; ++i) {
      // The coordinates are read as a sequence: the first call starts it and each later one steps
      // on from the call before. They cannot be fetched out of order or skipped.
      const coord_xy c = i == 0 ? edge_coord_first(e) : edge_coord_next(e);
      line += " (" + fmt_float(c.x) + " " + fmt_float(c.y) + ")";
    }
    std::printf("%s\n", line.c_str());
  }
  vpf_close_table(t);
  return 0;
}

int inface(const std::vector<std::string>& args) {
  if (args.size() != 4) {
    std::fprintf(stderr, "usage: vokdev vpf inface COVERAGE FACE X Y\n");
    return 2;
  }
  char* end = nullptr;
  const long face = std::strtol(args[1].c_str(), &end, 10);
  const double x = std::strtod(args[2].c_str(), nullptr), y = std::strtod(args[3].c_str(), nullptr);
  // The range test comes before the narrowing to int32_t, because long may be wider. "12x" fails
  // on the leftover character, and an empty argument parses as 0 and fails the lower bound.
  if (*end || face < 1 || face > INT32_MAX) {
    std::fprintf(stderr, "vokdev vpf inface: bad face id %s\n", args[1].c_str());
    return 2;
  }
  // The answer is the printed number, not the exit status, which is 0 for a point inside or
  // outside. Damage met while reading is turned into a failure by reading().
  std::printf("%d\n", face_table_contains_point(x, y, static_cast<int32_t>(face), strip(args[0]) + "/fac", nullptr));
  return 0;
}

int index_cmd(const std::vector<std::string>& args) {
  if (args.size() < 2 || args.size() > 3) {
    std::fprintf(stderr, "usage: vokdev vpf index TABLE COLUMN [INDEX]\n");
    return 2;
  }
  const std::string table = args[0];
  std::string index;
  // An INDEX given by the caller is used as a path exactly as written. Otherwise the name comes
  // from the column's own definition, or is built when the definition names none.
  if (args.size() == 3) {
    index = args[2];
  } else {
    vpf_table_rec t = vpf_open_table(table, DISK, "rb", "");
    if (t.status != 1) return 1;
    const int f = find_column(args[1], t);
    if (f >= 0 && !t.header[static_cast<std::size_t>(f)].tdx.empty()) index = t.header[static_cast<std::size_t>(f)].tdx;
    // The table was opened only to look up the name. It is closed again because
    // create_thematic_index below works from the path, not from this handle.
    vpf_close_table(t);
    if (index.empty()) {
      // A table type of 0 is replaced by 2 before the name is built.
      const int kind = feature_table_type(table);
      build_tindex_name(kind ? kind : 2, args[1], index);
    }
    // A name from the header or from build_tindex_name is placed beside the table: for
    // "lib/trans/roadl.lft" the index goes into "lib/trans/". A table path without a slash leaves
    // it in the current directory.
    const std::size_t slash = table.find_last_of('/');
    if (slash != std::string::npos) index = table.substr(0, slash + 1) + index;
  }
  std::string column = args[1], letters;
  const int32_t n = create_thematic_index('I', table, index, column, letters, TIDX_SHORT);
  // Zero indexed values is a proper result only for a table without rows. The table is opened
  // again to tell that case from a failure, which returns 1.
  if (n == 0) {
    vpf_table_rec t = vpf_open_table(table, DISK, "rb", "");
    const int32_t rows = t.nrows;
    vpf_close_table(t);
    if (rows != 0) return 1;
  }
  std::printf("%s: %d values\n", index.c_str(), n);
  return 0;
}

int search_cmd(const std::vector<std::string>& args) {
  if (args.size() != 2) {
    std::fprintf(stderr, "usage: vokdev vpf search INDEX VALUE\n");
    return 2;
  }
  // The index is opened first just to learn its key type, then closed, since both search routines
  // below take the path.
  thematic_index_handle h = open_thematic_index(args[0], true);
  if (!h.fp) return 1;
  const char type = h.h.index_type == 'G' ? 'G' : h.h.column_type;
  close_thematic_index(h);
  const std::string& v = args[1];
  // The value is converted to every numeric form up front because key holds only an address: the
  // variable it points at must still be alive during the search.
  const int32_t i = static_cast<int32_t>(std::strtol(v.c_str(), nullptr, 10));
  const int16_t s = static_cast<int16_t>(i);
  const float f = std::strtof(v.c_str(), nullptr);
  const double d = std::strtod(v.c_str(), nullptr);
  // Text is the default key. For numeric columns the pointer must lead to a variable of exactly
  // the column's width, so the type letter selects among the four; "30" on an S column is searched
  // as a 16-bit 30.
  const void* key = v.c_str();
  if (type == 'I') key = &i;
  if (type == 'S') key = &s;
  if (type == 'F') key = &f;
  if (type == 'R') key = &d;
  // A gazetteer index is searched by the string itself and does not use key at all.
  vpf_bitset rows = type == 'G' ? read_gazetteer_index(args[0], v) : search_thematic_index(args[0], key);
  std::string line;
  int32_t count = 0;
  // Row numbers start at 1. The 64-bit counter can step past even the largest 32-bit size, so the
  // loop ends without overflow.
  for (int64_t r = 1; r <= rows.size; ++r)
    if (set_contains(rows, static_cast<int32_t>(r))) {
      line += " " + std::to_string(r);
      ++count;
    }
  // Each number was added with a blank before it, and + 1 skips the first one. Rows 2 and 5 give
  // "rows: 2" and then "2 5"; no match gives "rows: 0" and an empty line.
  std::printf("rows: %d\n%s\n", count, line.empty() ? "" : line.c_str() + 1);
  return 0;
}

int relate(const std::vector<std::string>& args) {
  if (args.size() != 3) {
    std::fprintf(stderr, "usage: vokdev vpf relate COVERAGE FEATURECLASS ROW\n");
    return 2;
  }
  const std::string cov = strip(args[0]);
  // Splits the coverage path into library and coverage name: "db/samplib/trans" becomes
  // "db/samplib" and "trans". A bare "trans" is taken to lie in the current directory.
  const std::size_t slash = cov.find_last_of('/');
  const std::string lib = slash == std::string::npos ? "." : cov.substr(0, slash);
  const std::string name = slash == std::string::npos ? cov : cov.substr(slash + 1);
  const std::string fc = args[1];
  const int32_t row_number = static_cast<int32_t>(std::strtol(args[2].c_str(), nullptr, 10));
  const std::string table = feature_class_table(lib, name, fc);
  if (table.empty()) return 1;
  // The relate chain is selected by the table's bare file name, so the directory part is dropped;
  // a path without a slash is kept whole.
  const std::string tname = table.substr(table.find_last_of('/') + 1);
  const feature_class_prims p = feature_class_primitive_type(lib, name, fc);
  // Primitive table names in the order of the flag numbers, with slot 0 unused, as in prims_text.
  const char* prim[] = {"", "edg", "fac", "txt", "end", "cnd"};
  int status = 0;
  for (int k = 1; k <= 5; ++k) {
    if (!p.flag(k)) continue;
    // Each pass starts from a fresh copy of the coverage path, so nothing done to c for one
    // primitive class carries over to the next.
    std::string c = cov;
    fc_relate_chain chain = select_feature_class_relate(c, fc, tname, prim[k], 0);
    // A relation needs at least a feature table and a primitive table. The length is tested first,
    // so table[0] is not touched in a chain that is too short.
    if (chain.nchain < 2 || chain.table[0].status != 1) {
      std::fprintf(stderr, "vokdev vpf relate: no chain from %s to %s\n", tname.c_str(), prim[k]);
      close_feature_class_relate(chain);
      status = 1;
      continue;
    }
    row_type row = read_row_at(row_number, chain.table[0]);
    // The same feature row is the start for every primitive class, so a missing row ends the
    // command, whereas a missing chain only skips one class.
    if (!row) {
      close_feature_class_relate(chain);
      return 1;
    }
    // The feature's own tile, in a tiled library.
    const int tile_col = find_column("TILE_ID", chain.table[0]);
    // Tile 0 stands for no tile: it is used when there is no TILE_ID column, and a null or
    // negative value is raised to it.
    const int32_t tile = tile_col >= 0 ? std::max(table_element_as_int(tile_col, row.get(), chain.table[0], 0), 0) : 0;
    std::vector<int32_t> ids;
    // With the last table of the chain open, all related rows can be collected. Otherwise at most
    // one id is taken, and 0 or a negative result means no relation. In the sample database row 1
    // of roadl leads to "edg: 1".
    if (chain.table.back().status == 1) {
      ids = relate_row_list(row.get(), chain, tile);
    } else {
      const int32_t id = relate_one_row(row.get(), chain, tile);
      if (id > 0) ids.push_back(id);
    }
    std::string line = std::string(prim[k]) + ":";
    for (const int32_t id : ids) line += " " + std::to_string(id);
    std::printf("%s\n", line.c_str());
    close_feature_class_relate(chain);
  }
  return status;
}

int sindex_cmd(const std::vector<std::string>& args) {
  float box[4];
  // Six arguments are the word search, the file and four numbers. The loop stops at the first
  // number that fails, and box is used only when all four were stored.
  bool ok = args.size() == 6 && args[0] == "search";
  for (std::size_t i = 0; ok && i < 4; ++i) {
    const char* text = args[i + 2].c_str();
    char* end = nullptr;
    // strtof sets errno on a range error but does not clear it, so an old value would reject good
    // input.
    errno = 0;
    box[i] = std::strtof(text, &end);
    // Three tests are needed: something was parsed, nothing is left over, and the value fits a
    // float. An empty string, "10.5x" and "1e99" are each refused.
    ok = end != text && *end == '\0' && errno == 0;
  }
  if (!ok) {
    std::fprintf(stderr, "usage: vokdev vpf sindex search FILE XMIN YMIN XMAX YMAX\n");
    return 2;
  }
  const vpf_bitset ids = plx::spatial_index_search(args[1], box[0], box[1], box[2], box[3]);
  // A negative size signals that the search failed. An empty result is different: it prints
  // "primitives: 0" and exits with 0.
  if (ids.size < 0) return 1;
  std::string line;
  int32_t count = 0;
  for (int32_t id = 1; id <= ids.size; ++id)
    if (set_contains(ids, id)) {
      line += " " + std::to_string(id);
      ++count;
    }
  std::printf("primitives: %d\n%s\n", count, line.empty() ? "" : line.c_str() + 1);
  return 0;
}

// Runs a reading subcommand; when the library reported damage while it ran,
// what was printed came from damaged tables and the exit status says so.
int reading(const char* name, int (*fn)(const std::vector<std::string>&), const std::vector<std::string>& rest) {
  // The counter is a running total, so only its change across the call belongs to this subcommand.
  const int64_t before = vpf_error_count();
  const int rc = fn(rest);
  // A status the subcommand chose itself is kept, so a usage error stays 2 and is not reported as
  // damage.
  if (rc != 0 || vpf_error_count() == before) return rc;
  std::fprintf(stderr, "vokdev vpf %s: damaged tables were reported\n", name);
  return 1;
}

int run_vpf(const std::vector<std::string>& args) {
  const std::string sub = args.empty() ? "" : args[0];
  // Without arguments the range from begin() + 1 would start past the end, hence the separate
  // empty case.
  const std::vector<std::string> rest =
      args.empty() ? std::vector<std::string>{} : std::vector<std::string>(args.begin() + 1, args.end());
  // Subcommands wrapped in reading() also fail when damage was reported during the run; the others
  // return their own status unchanged.
  if (sub == "dump") return reading("dump", dump, rest);
  if (sub == "sample") return sample(rest);
  if (sub == "props") return reading("props", props, rest);
  if (sub == "path") return path_cmd(rest);
  if (sub == "edges") return reading("edges", edges, rest);
  if (sub == "inface") return reading("inface", inface, rest);
  if (sub == "index") return index_cmd(rest);
  if (sub == "search") return reading("search", search_cmd, rest);
  if (sub == "relate") return reading("relate", relate, rest);
  if (sub == "sindex") return sindex_cmd(rest);
  // run with no script or with more than one falls through to the usage text and status 2, like an
  // unknown subcommand.
  if (sub == "run" && rest.size() == 1) return vokdev::vpf_script::run(rest[0]);
  std::fprintf(stderr,
               "usage: vokdev vpf dump [--header] TABLE...\n       vokdev vpf sample [--msb] DIR\n"
               "       vokdev vpf props DBPATH\n       vokdev vpf path PATH\n"
               "       vokdev vpf edges COVERAGE [TILE]\n       vokdev vpf inface COVERAGE FACE X Y\n"
               "       vokdev vpf index TABLE COLUMN [INDEX]\n       vokdev vpf search INDEX VALUE\n"
               "       vokdev vpf relate COVERAGE FEATURECLASS ROW\n"
               "       vokdev vpf sindex search FILE XMIN YMIN XMAX YMAX\n"
               "       vokdev vpf run SCRIPT\n");
  return 2;
}

}  // namespace

VOKDEV_COMMAND("vpf", run_vpf);
