// The VPF directory tree of an export and the header definitions of its
// tables.
#include "vpf_tree.hpp"

#include <strings.h>
#include <sys/stat.h>

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <cstring>
#include <new>
#include <optional>

#include "vmbase/cforms.hpp"
#include "vmbase/dirservices.hpp"
#include "vmbase/msg.hpp"
#include "vmbase/safe_path.hpp"
#include "vpf/vpf_grt.hpp"
#include "vpf/vpf_names.hpp"
#include "vpf/vpf_text.hpp"
#include "text_match.hpp"

namespace plx {

namespace {

using text::iequal;

// The header table definitions, in column order, exactly as the tables are
// written.
// VPF_DHT
constexpr const char* kVpfDht[] = {
    "id=I,1,P,Row id,-,-,-,:",
    "vpf_version=T,10,N,VPF version number,-,-,-,:",
    "database_name=T,8,N,Directory name of the database,-,-,-,:",
    "database_desc=T,100,N,Text description of the database,-,-,-,:",
    "media_standard=T,20,N,Media standard used for the database,-,-,-,:",
    "originator=T,50,N,Text for title and address of originator,-,-,-,:",
    "addressee=T,100,N,Text for title and address of addressee,-,-,-,:",
    "media_volumes=T,1,N,Number of media volumes comprising the database,-,-,-,:",
    "seq_numbers=T,1,N,Sequential number(s) for each media volume in this database,-,-,-,:",
    "num_data_sets=T,1,N,Number of libraries within database,-,-,-,:",
    "security_class=T,1,N,Security classification of database,-,-,-,:",
    "downgrading=T,3,N,Originator's permission for downgrading required,-,-,-,:",
    "downgrade_date=D,1,N,Date of downgrading,-,-,-,:",
    "releasability=T,20,N,Releasability restrictions,-,-,-,:",
    "other_std_name=T,50,N,Note of other standards compatible with this database,-,-,-,:",
    "other_std_date=D,1,N,Publication date of other standard,-,-,-,:",
    "other_std_ver=T,10,N,Other standard amendment number,-,-,-,:",
    "transmittal_id=T,1,N,Unique id for this database,-,-,-,:",
    "edition_number=T,10,N,Edition number for this database,-,-,-,:",
    "edition_date=D,1,N,Create date of this database,-,-,-,:;",
};
// VPF_LAT
constexpr const char* kVpfLat[] = {
    "id=I,1,U,Row id,-,-,-,:",
    "library_name=T,8,P,Library name,-,-,-,:",
    "xmin=F,1,N,Westernmost Longitude,-,-,-,:",
    "ymin=F,1,N,Southernmost Latitude,-,-,-,:",
    "xmax=F,1,N,Easternmost Longitude,-,-,-,:",
    "ymax=F,1,N,Northernmost Latitude,-,-,-,:;",
};
// VPF_GRT
constexpr const char* kVpfGrt[] = {
    "id=I,1,P,Row id,-,-,-,:",
    "data_type=T,3,N,Type of data in the library,-,-,-,:",
    "units=T,3,N,Units of measure code for library,-,-,-,:",
    "ellipsoid_name=T,15,N,Name of ellipsoid of the library,-,-,-,:",
    "ellipsoid_detail=T,50,N,Details about library ellipsoid,-,-,-,:",
    "vert_datum_name=T,15,N,Name of vertical reference,-,-,-,:",
    "vert_datum_code=T,3,N,Code of vertical datum reference,-,-,-,:",
    "sound_datum_name=T,15,N,Name of sounding datum,-,-,-,:",
    "sound_datum_code=T,3,N,Code of sounding datum reference,-,-,-,:",
    "geo_datum_name=T,15,N,Name of geodetic datum,-,-,-,:",
    "geo_datum_code=T,3,N,Code of geodetic datum,-,-,-,:",
    "projection_name=T,20,N,Name of the projection,-,-,-,:",
    "projection_code=T,2,N,Code of the projection,-,-,-,:",
    "parameter1=F,1,N,Projection parameter 1,-,-,-,:",
    "parameter2=F,1,N,Projection parameter 2,-,-,-,:",
    "parameter3=F,1,N,Projection parameter 3,-,-,-,:",
    "parameter4=F,1,N,Projection parameter 4,-,-,-,:",
    "false_origin_X=F,1,N,False Easting origin of projection,-,-,-,:",
    "false_origin_Y=F,1,N,False Northing origin of projection,-,-,-,:",
    "false_origin_Z=F,1,N,False origin for Z Values,-,-,-,:",
    "reg_pt=T,10,N,Registration point id,-,-,-,:",
    "reg_long=T,15,N,Longitude of registration point,-,-,-,:",
    "reg_lat=T,15,N,Latitude of registration point,-,-,-,:",
    "reg_z=T,5,N,Elevation of registration point,-,-,-,:",
    "reg_table_x=T,15,N,X table coordinate of control pts,-,-,-,:",
    "reg_table_y=T,15,N,Y table coordinate of control pts,-,-,-,:",
    "reg_table_z=T,15,N,Z table coordinate of control pts,-,-,-,:",
    "diag_pt=T,10,N,Diagnostic point id,-,-,-,:",
    "diag_long=T,15,N,Longitude of diagnostic point,-,-,-,:",
    "diag_lat=T,15,N,Latitude of diagnostic point,-,-,-,:",
    "diag_z=T,5,N,Elevation of diagnostic point,-,-,-,:",
    "diag_table_x=T,15,N,X table coordinate of diagnostic pts,-,-,-,:",
    "diag_table_y=T,15,N,Y table coordinate of diagnostic pts,-,-,-,:",
    "diag_table_z=T,15,N,Z table coordinate of diagnostic pts,-,-,-,:;",
};
// VPF_LHT
constexpr const char* kVpfLht[] = {
    "id=I,1,P,Row id,-,-,-,:",
    "product_type=T,12,N,Series designator of product type,-,-,-,:",
    "library_name=T,12,N,Name of library,-,-,-,:",
    "description=T,100,N,Text description of library,-,-,-,:",
    "data_struct_code=T,1,N,Highest level code for the library,-,-,-,:",
    "scale=I,1,N,Source scale of the library,-,-,-,:",
    "source_series=T,15,N,Series designator,-,-,-,:",
    "source_id=T,30,N,Source id,-,-,-,:",
    "source_edition=T,20,N,Source edition number,-,-,-,:",
    "source_name=T,100,N,Full name of source document,-,-,-,:",
    "source_date=D,1,N,Significant date,-,-,-,:",
    "security_class=T,1,N,Security classification of the source,-,-,-,:",
    "downgrading=T,3,N,Originator's permission for downgrading required,-,-,-,:",
    "downgrading_date=D,1,N,Date of downgrading,-,-,-,:",
    "releasability=T,20,N,Releasability restrictions,-,-,-,:;",
};
// VPF_CAT
constexpr const char* kVpfCat[] = {
    "id=I,1,U,Row id,-,-,-,:",
    "coverage_name=T,8,P,Coverage name,-,-,-,:",
    "description=T,*,N,Description string,-,-,-,:",
    "level=I,1,N,Topologic level,-,-,-,:",
};
// VPF_CAT_TOL2
constexpr const char* kVpfCatTol2[] = {
    "fuzzy=R,1,N,Fuzzy tolerance,-,-,-,:",
    "fuzzy_stus=S,1,N,Fuzzy status 1 Verified 2 Unverified,-,-,-,:",
    "generalize=R,1,N,Generalize,-,-,-,:",
    "generalize_stus=S,1,N,Generalize status,-,-,-,:",
    "nodematch=R,1,N,Node match,-,-,-,:",
    "nodematch_stus=S,1,N,Node match status,-,-,-,:",
    "dange=R,1,N,Dange,-,-,-,:",
    "dange_stus=S,1,N,Dange status,-,-,-,:",
    "ticmatch=R,1,N,Tic match,-,-,-,:",
    "ticmatch_stus=S,1,N,Tic match status,-,-,-,:",
    "edit=R,1,N,Edit,-,-,-,:",
    "edit_stus=S,1,N,Edit status,-,-,-,:",
    "nodesnap=R,1,N,Node snap,-,-,-,:",
    "nodesnap_stus=S,1,N,Node snap status,-,-,-,:",
    "weed=R,1,N,Weed,-,-,-,:",
    "weed_stus=S,1,N,Weed status,-,-,-,:",
    "grain=R,1,N,Grain,-,-,-,:",
    "grain_stus=S,1,N,Grain status,-,-,-,:",
    "snap=R,1,N,Snap,-,-,-,:",
    "snap_stus=S,1,N,Snap status,-,-,-,:",
};
// VPF_CAT_TOL1
constexpr const char* kVpfCatTol1[] = {
    "fuzzy=F,1,N,Fuzzy tolerance,-,-,-,:",
    "fuzzy_stus=S,1,N,Fuzzy status 1 Verified 2 Unverified,-,-,-,:",
    "generalize=F,1,N,Generalize,-,-,-,:",
    "generalize_stus=S,1,N,Generalize status,-,-,-,:",
    "nodematch=F,1,N,Node match,-,-,-,:",
    "nodematch_stus= S,1,N,Node match status,-,-,-,:",
    "dange=F,1,N,Dange,-,-,-,:",
    "dange_stus=S,1,N,Dange status,-,-,-,:",
    "ticmatch=F,1,N,Tic match,-,-,-,:",
    "ticmatch_stus=S,1,N,Tic match status,-,-,-,:",
    "edit=F,1,N,Edit,-,-,-,:",
    "edit_stus=S,1,N,Edit status,-,-,-,:",
    "nodesnap=F,1,N,Node snap,-,-,-,:",
    "nodesnap_stus=S,1,N,Node snap status,-,-,-,:",
    "weed=F,1,N,Weed,-,-,-,:",
    "weed_stus=S,1,N,Weed status,-,-,-,:",
    "grain=F,1,N,Grain,-,-,-,:",
    "grain_stus=S,1,N,Grain status,-,-,-,:",
    "snap=F,1,N,Snap,-,-,-,:",
    "snap_stus=S,1,N,Snap status,-,-,-,:",
};
// VPF_DQT
constexpr const char* kVpfDqt[] = {
    "id=I,1,P,Row id,-,-,-,:",
    "vpf_level=T,8,N,VPF level,-,-,-,:",
    "vpf_level_name=T,8,N,Directory name,-,-,-,:",
    "feature_complete=T,*,N,Feature completeness percent,-,-,-,:",
    "attrib_complete=T,*,N,Attribute pompleteness percent,-,-,-,:",
    "logical_consist=T,*,N,Logical consistency,-,-,-,:",
    "edition_num=T,8,N,Edition number,-,-,-,:",
    "creation_date=D,1,N,Date of creation,-,-,-,:",
    "revision_date=D,1,N,Date of revision,-,-,-,:",
    "spec_name=T,*,N,Name of product specification,-,-,-,:",
    "spec_date=D,1,N,Date of product specification,-,-,-,:",
    "earliest_source=D,1,N,Date of earliest source,-,-,-,:",
    "latest_source=D,1,N,Date of latest source,-,-,-,:",
    "quant_att_acc=T,*,N,Standard deviation of quantitative attributes,-,-,-,:",
    "qual_att_acc=T,*,N,Percent reliability of qualitative attributes,-,-,-,:",
    "collection_spec=T,*,N,Name of collection specification,-,-,-,:",
    "source_file_name=T,12,N,Name of included source file,-,-,-,:",
    "abs_horiz_acc=T,*,N,Absolute horizontal accuracy of VPF level,-,-,-,:",
    "abs_horiz_units=T,20,N,Unit of measure for absolute horizontal accuracy,-,-,-,:",
    "abs_vert_acc=T,*,N,Absolute vertical accuracy of VPF level,-,-,-,:",
    "abs_vert_units=T,20,N,Unit of measure for absolute vertical accuracy,-,-,-,:",
    "rel_horiz_acc=T,*,N,Point to point horizontal accuracy of VPF Level,-,-,-,:",
    "rel_horiz_units=T,20,N,Unit of measure for point to point horizontal accuracy,-,-,-,:",
    "rel_vert_acc=T,*,N,Point to point vertical accuracy of VPF level,-,-,-,:",
    "rel_vert_units=T,20,N,Unit of measure for point to point vertical accuracy,-,-,-,:",
    "comments=T,*,N,Miscellaneous comments,-,-,-,:;",
};
// FCS
constexpr const char* kFcs[] = {
    "id=I,1,P,Row id,-,-,-,:",
    "feature_class=T,8,N,Name of the feature class,-,-,-,:",
    "table1=T,12,N,The first table in a relationship,-,-,-,:",
    "table1_key=T,*,N,Join column in the first table,-,-,-,:",
    "table2=T,12,N,The second table in a relationship,-,-,-,:",
    "table2_key=T,*,N,Join column in the second table,-,-,-,:;",
};
// VPF_NARTBL
constexpr const char* kVpfNartbl[] = {
    "id=I,1,P,Row id,-,-,-,:",
    "text=T,80,N,Text information,-,-,-,:;",
};
// MBR_SINGLE
constexpr const char* kMbrSingle[] = {
    "id=I,1,P,Row id,-,-,-,:",
    "xmin=F,1,N,Minimum X coordinate,-,-,-,:",
    "ymin=F,1,N,Minimum Y coordinate,-,-,-,:",
    "xmax=F,1,N,Maximum X coordinate,-,-,-,:",
    "ymax=F,1,N,Maximum Y coordinate,-,-,-,:;",
};
// MBR_DOUBLE
constexpr const char* kMbrDouble[] = {
    "id=I,1,P,Row id,-,-,-,:",
    "xmin=R,1,N,Minimum X coordinate,-,-,-,:",
    "ymin=R,1,N,Minimum Y coordinate,-,-,-,:",
    "xmax=R,1,N,Maximum X coordinate,-,-,-,:",
    "ymax=R,1,N,Maximum Y coordinate,-,-,-,:;",
};

struct HeaderKey {
  const char* key;
  const char* const* pieces;
  std::size_t count;
};

template <std::size_t N>
constexpr HeaderKey entry(const char* key, const char* const (&pieces)[N]) {
  return {key, pieces, N};
}

constexpr HeaderKey kHeaderKeys[] = {
    entry("VPF_DHT", kVpfDht),          entry("VPF_LAT", kVpfLat),       entry("VPF_GRT", kVpfGrt),
    entry("VPF_LHT", kVpfLht),          entry("VPF_CAT", kVpfCat),       entry("VPF_CAT_TOL2", kVpfCatTol2),
    entry("VPF_CAT_TOL1", kVpfCatTol1), entry("VPF_DQT", kVpfDqt),       entry("FCS", kFcs),
    entry("VPF_NARTBL", kVpfNartbl),    entry("MBR_SINGLE", kMbrSingle), entry("MBR_DOUBLE", kMbrDouble),
};

std::string edir(const std::string& path) {
  char out[130] = {};
  vm::edirC(path.c_str(), out);
  return out;
}

std::string efile(const std::string& path) {
  char out[130] = {};
  vm::efileC(path.c_str(), out);
  return out;
}

void report(const char* tmpl, std::string_view value) {
  const std::string v(value);
  vm::meschrC(v.c_str());
  vm::informC(tmpl);
}

void report2(const char* tmpl, std::string_view a, std::string_view b) {
  const std::string x(a), y(b);
  vm::meschrC(x.c_str());
  vm::meschrC(y.c_str());
  vm::informC(tmpl);
}

// A SET value converted into its column; an empty value changes nothing.
int store_value(const vpf::vpf_table_rec& table, vpf::vpf_row* row, int index, std::string_view value) {
  if (value.empty()) return 0;
  return vpf::init_vpf_field(table, row, index, value) < 0 ? -1 : 0;
}

int set_guarded(const vpf::vpf_table_rec& table, vpf::vpf_row* row, std::string_view column, std::string_view value,
                int index, bool existed, std::initializer_list<std::string_view> guarded, const char* discard) {
  if (existed)
    for (std::string_view g : guarded)
      if (iequal(column, g)) {
        report2(discard, column, value);
        return 0;
      }
  return store_value(table, row, index, value);
}

}  // namespace

vpf_path_split split_vpf_path(std::string_view vpf_path, std::string_view tile) {
  vpf_path_split s;
  if (vpf_path.empty()) {
    s.failed = -1;
    return s;
  }
  int tiles = 0;
  if (!tile.empty() && tile != "#") {
    std::string t(tile);
    while (!t.empty() && tiles < 1000) {
      s.entries.push_back(efile(t));
      ++tiles;
      const std::string d = edir(t);
      if (d == t) break;
      t = d;
    }
  }
  std::string p(vpf_path);
  // At most one entry per character of the path: every step removes one.
  for (std::size_t guard = 0; guard <= vpf_path.size(); ++guard) {
    std::string d = edir(p);
    if (d == "/tmp_mnt") d = "/";
    if (d.empty() || d == p) {
      s.entries.push_back(p);
      break;
    }
    s.entries.push_back(efile(p));
    p = d;
  }
  s.count = static_cast<int>(s.entries.size());
  s.database_index = tiles + 2;
  if (s.count - tiles < 3) s.failed = -1;
  return s;
}

int create_vpf_dirs(const std::vector<std::string>& entries, int count, int database_index) {
  count = std::min<int>(count, static_cast<int>(entries.size()));
  std::string path;
  for (int i = count - 1; i >= 0; --i) {
    const std::string& e = entries[static_cast<std::size_t>(i)];
    if (i == count - 1) {
      path = e;
    } else {
      char out[130] = {};
      if (vm::esubC(path.c_str(), e.c_str(), out) != 0) {
        report(" Can not create directory <%1%> ", path + "/" + e);
        return -2;
      }
      path = out;
    }
    if (vm::dexistC(path.c_str())) continue;
    if (i <= database_index && vpf::vpfillegal_name(e, vpf::VPF_DIRECTORY_NAME) != 0) {
      report(" Illegal VPF directory name: <%1%>", e);
      return -1;
    }
    // Below the database, which no one else may write: made by its path,
    // never writable by others.
    if (::mkdir(path.c_str(), vm::base::safe::new_folder_mode()) != 0) {
      report(" Can not create directory <%1%> ", path);
      return -2;
    }
    if (i > database_index) report(" Create directory   : %1% ", path);
    else if (i == database_index) report(" Create VPF Database: %1% ", path);
    else if (i == database_index - 1) report(" Create VPF Library : %1% ", path);
    else if (i == database_index - 2) report(" Create VPF Coverage: %1% ", path);
    else report(" Create VPF Tile    : %1% ", path);
  }
  return 0;
}

int create_vpf_database(const std::string& path, const std::string& name, vm::base::safe::Fd& held) {
  if (vpf::vpfillegal_name(name, vpf::VPF_DIRECTORY_NAME) != 0) {
    report(" Illegal VPF directory name: <%1%>", name);
    return -1;
  }
  std::optional<vm::base::safe::Refusal> refused;
  std::vector<std::string> made;
  held = vm::base::safe::make_folders(path, true, refused, made);
  for (const std::string& m : made) report(m == path ? " Create VPF Database: %1% " : " Create directory   : %1% ", m);
  if (refused) {
    vm::base::safe::report_refusal(*refused);
    return -3;
  }
  if (!held) {
    report(" Can not create directory <%1%> ", path);
    return -2;
  }
  return 0;
}

int set_lht_column(const vpf::vpf_table_rec& table, vpf::vpf_row* row, std::string_view column, std::string_view value,
                   int index, bool existed) {
  return set_guarded(table, row, column, value, index, existed, {"library_name", "data_struct_code"},
                     "LHT table exists: discard SET LHT %1% %2% ");
}

int set_cat_column(const vpf::vpf_table_rec& table, vpf::vpf_row* row, std::string_view column, std::string_view value,
                   int index, bool existed) {
  return set_guarded(table, row, column, value, index, existed, {"coverage_name", "level"},
                     "CAT table exist: discard SET CAT %1% %2% ");
}

int set_dqt_column(const vpf::vpf_table_rec& table, vpf::vpf_row* row, std::string_view column, std::string_view value,
                   int index, bool existed) {
  return set_guarded(table, row, column, value, index, existed, {"abs_vert_units", "abs_horiz_units"},
                     "DQT table exist: discard SET DQT %1% %2%");
}

int apply_header_sets(std::string_view table_name, const vpf::vpf_table_rec& table, vpf::vpf_row* row,
                      const ConvCtrl* ccf, bool existed, int level) {
  if (!ccf) return 0;
  static constexpr std::string_view kTables[] = {"DHT", "LAT", "LHT", "CAT", "GRT", "DQT"};
  if (std::none_of(std::begin(kTables), std::end(kTables), [&](std::string_view t) { return iequal(t, table_name); })) {
    report("  Can not use SET command on table <%1%>", table_name);
    return -1;
  }
  const bool dqt = iequal(table_name, "DQT");
  for (const ccf_statement& s : ccf->export_statements) {
    if (s.code != kSet || !s.valid || s.args.size() < 3 || !iequal(s.args[0], table_name)) continue;
    if (dqt && (s.args.size() < 4 || std::atoi(s.args[3].c_str()) != level)) continue;
    std::string column = s.args[1].substr(0, 16);
    const auto white = [](char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r'; };
    while (!column.empty() && white(column.back())) column.pop_back();
    while (!column.empty() && white(column.front())) column.erase(column.begin());
    for (char& c : column) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    const std::string value = s.args[2].substr(0, 1023);
    const int index = vpf::find_column(column, table);
    if (index < 0) {
      report2("  SET: Can't find column <%1%> in <%2%>", column, table_name);
      continue;
    }
    if (iequal(column, "ID")) {
      report2("  SET %1% ID to %2% not allowed.", table_name, value);
      continue;
    }
    if (iequal(table_name, "DHT") || iequal(table_name, "LAT")) store_value(table, row, index, value);
    else if (iequal(table_name, "GRT")) vpf::apply_set_grt(table, row, column, value, index, existed);
    else if (iequal(table_name, "LHT")) set_lht_column(table, row, column, value, index, existed);
    else if (iequal(table_name, "CAT")) set_cat_column(table, row, column, value, index, existed);
    else set_dqt_column(table, row, column, value, index, existed);
  }
  return 0;
}

std::string header_def_str(std::string_view key, int& status) {
  status = 0;
  for (const HeaderKey& k : kHeaderKeys) {
    if (key != k.key) continue;
    std::string out;
    for (std::size_t i = 0; i < k.count; ++i) out += k.pieces[i];
    return out;
  }
  report("  Can not find VPF table definition string <%1%>.", key);
  status = -1;
  return {};
}

std::string build_def_str(const std::vector<std::string_view>& pieces, int& status) {
  status = 0;
  std::string out;
  std::size_t n = 0;
  for (std::string_view p : pieces) {
    if (p.empty()) break;
    n += p.size();
  }
  try {
    out.reserve(n + 9);
    for (std::string_view p : pieces) {
      if (p.empty()) break;
      out += p;
    }
  } catch (const std::bad_alloc&) {
    vm::informC("  build_def_str: error in malloc ");
    status = -1;
    return {};
  }
  return out;
}

}  // namespace plx
