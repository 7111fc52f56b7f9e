// The feature class attribute table of a VPF coverage and its feature index
// tables: one fca row per feature class of the fcs, one index row per
// primitive row and related feature.
#include <algorithm>
#include <cctype>
#include <cstdio>
#include <limits>
#include <string>
#include <vector>

#include "export_common.hpp"
#include "column_defs.hpp"
#include "feature_export.hpp"
#include "primitive_defs.hpp"
#include "vmbase/msg.hpp"
#include "vmbase/path.hpp"
#include "vpf/vpf_names.hpp"
#include "vpf/vpf_prop.hpp"
#include "vpf/vpf_relate.hpp"
#include "vpf/vpf_tidx.hpp"

namespace plx {
namespace {

// The text of a column of a row, trailing white space and NULs removed.
std::string cell(const vpf::vpf_table_rec& t, const vpf::vpf_row* row, int col) {
  if (col < 0) return {};
  std::int32_t count = 0;
  char one[32] = {};  // a single element comes back here
  const std::vector<unsigned char> v = vpf::get_table_element(col, row, t, one, count);
  std::string s = v.empty() ? std::string(one, t.header[static_cast<std::size_t>(col)].type == 'T' ? 1 : 0)
                            : std::string(v.begin(), v.end());
  while (!s.empty() && s.back() == '\0') s.pop_back();
  return xp::rtrim(s);
}

std::string padded8(std::string s) {
  s.resize(8, ' ');
  return s;
}

// One column definition with the changes of the first matching ITEMBECOMES
// statement of the block: its second argument names the column.
struct column_text {
  std::string name, type, count, key, description, vdt = "-", tidx = "-", narrative = "-";
};

const ccf_primitive_class* first_block(const ConvCtrl* cc, int code) {
  if (!cc) return nullptr;
  for (const ccf_primitive_class& p : cc->primitive_classes)
    if (p.type == code && p.valid) return &p;
  return nullptr;
}

const ccf_statement* column_statement(const ccf_primitive_class* block, std::string_view column) {
  if (!block) return nullptr;
  for (const ccf_statement& s : block->statements)
    if (s.code == kItemBecomes && s.valid && s.args.size() >= 2 && xp::iequal(s.args[1], column)) return &s;
  return nullptr;
}

void take(const ccf_statement& s, std::size_t i, std::string& field) {
  if (s.args.size() > i && s.args[i] != "#") field = s.args[i];
}

std::string def_text(const column_text& c) {
  return c.name + "=" + c.type + "," + c.count + "," + c.key + "," + c.description + "," + c.vdt + "," + c.tidx + "," +
         c.narrative + ",:";
}

int read_int(const vpf::vpf_table_rec& t, const vpf::vpf_row* row, int col) {
  return col < 0 ? 0 : vpf::table_element_as_int(col, row, t, 0);
}

}  // namespace

// The type letter of a feature table: the character after the last ".".
std::string feature_type_letter(std::string_view table_path) {
  const std::string p = xp::upper(xp::rtrim(std::string(table_path)));
  const auto dot = p.rfind('.');
  if (dot == std::string::npos || dot + 1 >= p.size()) return {};
  return p.substr(dot + 1, 1);
}

void append_def_text(std::string& buffer, std::size_t& size, std::string_view text) {
  if (buffer.size() + text.size() + 1 > size) {
    size = buffer.size() + text.size() + 51;
    buffer.reserve(size);
  }
  buffer += text;
}

namespace {

std::string fca_column_def(const ccf_primitive_class* block, column_text c, bool count_changes) {
  if (const ccf_statement* s = column_statement(block, c.name)) {
    if (count_changes) take(*s, 3, c.count);
    take(*s, 5, c.description);
    take(*s, 6, c.vdt);
    take(*s, 7, c.tidx);
    take(*s, 8, c.narrative);
  }
  return def_text(c);
}

}  // namespace

std::string fca_id_column_def(const ccf_primitive_class* block) {
  return fca_column_def(block, {"id", "I", "1", "P", "Feature Class ID"}, false);
}
std::string fca_fclass_column_def(const ccf_primitive_class* block) {
  return fca_column_def(block, {"fclass", "T", "8", "U", "Feature class name"}, false);
}
std::string fca_type_column_def(const ccf_primitive_class* block) {
  return fca_column_def(block, {"type", "T", "1", "N", "Feature type"}, false);
}
std::string fca_descr_column_def(const ccf_primitive_class* block) {
  return fca_column_def(block, {"descr", "T", "*", "N", "Description"}, true);
}

std::string fca_definition(const ConvCtrl* cc) {
  const ccf_primitive_class* block = first_block(cc, kPrimFca);
  std::string out;
  std::size_t size = 0;
  append_def_text(out, size, xp::header_start("fca", "Feature Class Attribute Table", cc));
  append_def_text(out, size, fca_id_column_def(block));
  append_def_text(out, size, fca_fclass_column_def(block));
  append_def_text(out, size, fca_type_column_def(block));
  append_def_text(out, size, fca_descr_column_def(block));
  append_def_text(out, size, ";");
  return out;
}

int export_fca(std::string_view coverage_path, const ConvCtrl* cc) {
  const std::string cov(coverage_path);
  const std::string fca_path = xp::joined(cov, "fca"), fcs_path = xp::joined(cov, "fcs");
  if (!vpf::vpfexist(fcs_path)) return 0;
  std::vector<std::string> classes;  // each new name at the front
  {
    vpf::table_handle fcs = vpf::vpf_open_table(fcs_path, vpf::DISK, "rb", "");
    if (!fcs.fp) return -1;
    const int fc = vpf::find_column("FEATURE_CLASS", fcs);
    if (fc < 0) return 0;
    for (std::int32_t r = 1; r <= fcs.nrows; ++r) {
      vpf::row_type row = vpf::read_row_at(r, fcs);
      if (!row) continue;
      const std::string name = padded8(cell(fcs, row.get(), fc));
      if (std::find(classes.begin(), classes.end(), name) == classes.end()) classes.insert(classes.begin(), name);
    }
  }
  std::string trimmed = cov;
  while (trimmed.size() > 1 && trimmed.back() == '/') trimmed.pop_back();
  const auto slash = trimmed.rfind('/');
  const std::string library = slash == std::string::npos ? "." : trimmed.substr(0, slash);
  const std::string cover = slash == std::string::npos ? trimmed : trimmed.substr(slash + 1);

  vpf::table_handle fca;
  const bool existed = vpf::vpfexist(fca_path);
  if (existed) {
    fca = vpf::vpf_open_table(fca_path, vpf::DISK, "r+b", "");
    if (!fca.fp) {
      xp::inform(" Error opening %1%.", fca_path);
      return -1;
    }
  } else {
    if (classes.empty()) return 0;
    vm::informC(" Creating fca...");
    fca = vpf::vpf_open_table(fca_path, vpf::DISK, "w+b", fca_definition(cc));
    if (!fca.fp) {
      xp::inform(" Error creating %1%.", fca_path);
      return -1;
    }
  }
  const int cols[4] = {vpf::find_column("ID", fca), vpf::find_column("FCLASS", fca), vpf::find_column("TYPE", fca),
                       vpf::find_column("DESCR", fca)};
  if (std::any_of(std::begin(cols), std::end(cols), [](int c) { return c < 0; })) {
    if (existed) xp::inform(" Error updating %1%.", fca_path);
    const char* missing[4] = {" Invalid FCA: No ID column.", " Invalid FCA: No FCLASS column.",
                              " Invalid FCA: No TYPE column.", " Invalid FCA: No DESCR column."};
    for (int i = 0; i < 4; ++i)
      if (cols[i] < 0) vm::informC(missing[i]);
    return 0;
  }
  if (existed) {
    for (std::int32_t r = 1; r <= fca.nrows; ++r) {
      vpf::row_type row = vpf::read_row_at(r, fca);
      if (!row) continue;
      const std::string name = padded8(cell(fca, row.get(), cols[1]));
      classes.erase(std::remove(classes.begin(), classes.end(), name), classes.end());
    }
    if (classes.empty()) return 1;
    vm::informC(" Updating fca...");
  }
  const std::int32_t descr_width = fca.header[static_cast<std::size_t>(cols[3])].count;
  std::int32_t next = fca.nrows + 1;
  for (const std::string& padded : classes) {
    const std::string name = xp::rtrim(padded);
    std::string table = vpf::feature_class_table(library, cover, name);
    if (table.empty()) continue;
    if (table.find('/') == std::string::npos) table = xp::joined(cov, table);
    std::string description = xp::rtrim(vpf::feature_class_table_description(table));
    if (description.empty()) continue;
    if (descr_width > 0) description.resize(static_cast<std::size_t>(descr_width), ' ');
    const std::string type = feature_type_letter(table);
    const std::string letter = type.empty() ? std::string(1, ' ') : type;
    vpf::row_type row = vpf::row_malloc_init(fca);
    xp::null_row(fca, row.get());
    xp::put_int(fca, row.get(), cols[0], next);
    xp::put_text(fca, row.get(), cols[1], padded);
    xp::put_text(fca, row.get(), cols[2], letter);
    xp::put_text(fca, row.get(), cols[3], description);
    if (vpf::write_next_row(row.get(), fca) < 0) {
      fca.close();
      return -1;
    }
    ++next;
  }
  return fca.close() ? 1 : -1;
}

// ------------------------------------------------------ feature index tables

namespace {

constexpr const char* kFitNames[5] = {"cnd", "end", "edg", "fac", "txt"};
constexpr int kFitFlags[5] = {1, 2, 4, 8, 16};
constexpr int kFitBlocks[5] = {kPrimCndFit, kPrimEndFit, kPrimEdgFit, kPrimFacFit, kPrimTxtFit};
constexpr int kFitPrimitive[5] = {kPrimCnd, kPrimEnd, kPrimEdg, kPrimFac, kPrimTxt};

struct fca_entry {
  std::int32_t id = 0;
  std::string name;
  char type = ' ';
  std::string feature_table;
  int flags = 0;
};

// A column of a feature index table after the block's ITEMBECOMES statement.
// A thematic index name keeps at most 12 characters and must be a plain
// VPF file name: the index is written beside the table under that name.
std::string fit_column_def(const ccf_primitive_class* block, column_text c) {
  if (const ccf_statement* s = column_statement(block, c.name)) {
    take(*s, 5, c.description);
    take(*s, 6, c.vdt);
    std::string tidx = c.tidx;
    take(*s, 7, tidx);
    if (tidx.size() > 12) tidx.resize(12);
    if (tidx != c.tidx && tidx != "-" && vpf::vpfillegal_name(tidx, vpf::VPF_FILE_NAME) != 0)
      xp::inform(" Illegal thematic index name %1% for column %2%.", tidx, c.name);
    else c.tidx = tidx;
    take(*s, 8, c.narrative);
  }
  return def_text(c);
}

}  // namespace

std::string create_fit_definition(std::string_view fit_name, const ConvCtrl* cc, bool tiled) {
  int k = -1;
  for (int i = 0; i < 5; ++i)
    if (fit_name == std::string(kFitNames[i]) + ".fit") k = i;
  if (k < 0) {
    xp::inform("create_fit_definition():Invalid fit table name <%1%>.", fit_name);
    return {};
  }
  const std::string up = xp::upper(kFitNames[k]);
  std::string out = xp::header_start(fit_name, up + " Feature Index Table", cc);
  const ccf_primitive_class* block = first_block(cc, kFitBlocks[k]);
  const std::string pre = std::string(kFitNames[k]).substr(0, 2);
  out += fit_column_def(block, {"id", "I", "1", "P", "Relation primary key"});
  out += fit_column_def(
      block, {"prim_id", "I", "1", "N", "Primitive id (foreign key to primitive table)", "-", pre + "fitpid.fti"});
  if (tiled) out += fit_column_def(block, {"tile_id", "S", "1", "N", "Tile reference id", "-", pre + "fittid.fti"});
  out +=
      fit_column_def(block, {"fc_id", "I", "1", "N", "Feature class id (foreign key to FCA)", "-", pre + "fitfc.fti"});
  out += fit_column_def(
      block, {"feature_id", "I", "1", "N", "Feature id (foreign key to feature table)", "-", pre + "fitfid.fti"});
  return out + ";";
}

namespace {

bool library_valid(const std::string& lib) {
  return vpf::vpfexist(xp::joined(lib, "lht")) && vpf::vpfexist(xp::joined(lib, "grt")) &&
         vpf::vpfexist(xp::joined(lib, "cat"));
}

bool database_valid(const std::string& db) {
  bool ok = true;
  for (const char* t : {"lat", "dht"})
    if (!vpf::vpfexist(xp::joined(db, t))) {
      xp::inform(" Required file <%1%> not present in database.", xp::joined(db, t));
      ok = false;
    }
  if (!ok) return false;
  vpf::table_handle lat = vpf::vpf_open_table(xp::joined(db, "lat"), vpf::DISK, "rb", "");
  if (!lat.fp) {
    xp::inform(" init_database:: Error opening <%1%>.", xp::joined(db, "lat"));
    return false;
  }
  const int col = vpf::find_column("LIBRARY_NAME", lat);
  bool any = false;
  if (col < 0) xp::inform(" init_database::  'LIBRARY_NAME' field missing from <%1%/lat>.", db);
  for (std::int32_t r = 1; col >= 0 && r <= lat.nrows && !any; ++r) {
    vpf::row_type row = vpf::read_row_at(r, lat);
    if (row) any = library_valid(xp::joined(db, xp::lower(cell(lat, row.get(), col))));
  }
  if (!any) xp::inform("%1%: No valid libraries in database.", db);
  return any;
}

// The FIT of one primitive, opened for update or created; its columns id,
// fc_id, feature_id, prim_id, tile_id.
struct open_fit {
  vpf::table_handle t;
  int id = -1, fc = -1, fid = -1, pid = -1, tid = -1;
};

bool open_fit_table(open_fit& f, const std::string& cov, const char* prim, const ConvCtrl* cc, bool tiled) {
  const std::string name = std::string(prim) + ".fit";
  const std::string path = vm::base::absolute(xp::joined(cov, name));
  if (vpf::vpfexist(path)) {
    xp::inform(" Updating %1%...", name);
    f.t = vpf::vpf_open_table(path, vpf::DISK, "r+b", "");
  } else {
    const std::string def = create_fit_definition(name, cc, tiled);
    if (def.empty()) {
      vm::informC(" openFit::  Error creating FIT definition.");
      return false;
    }
    xp::inform(" Creating %1%...", name);
    f.t = vpf::vpf_open_table(path, vpf::DISK, "w+b", def);
  }
  if (!f.t.fp) xp::fatal(" openFit::  Error opening Fit.");
  f.id = vpf::find_column("ID", f.t);
  f.fc = vpf::find_column("FC_ID", f.t);
  f.fid = vpf::find_column("FEATURE_ID", f.t);
  f.pid = vpf::find_column("PRIM_ID", f.t);
  f.tid = tiled ? vpf::find_column("TILE_ID", f.t) : 0;
  const char* missing = f.tid < 0   ? "Invalid FIT table ??? missing TILE_ID"
                        : f.pid < 0 ? "Invalid FIT table ??? missing PRIM_ID"
                        : f.fid < 0 ? "Invalid FIT table ??? missing FEATURE_ID"
                        : f.fc < 0  ? "Invalid FIT table ??? missing FC_ID"
                        : f.id < 0  ? "Invalid FIT table ??? missing ID"
                                    : nullptr;
  if (!missing) return true;
  f.t.close();
  vm::informC(missing);
  return false;
}

int fca_enumerate(fca_entry& e, const vpf::vpf_table_rec& fcs, const std::string& cov, const std::string& tile_name,
                  std::int32_t tile_id, const ConvCtrl* cc, int level, std::string_view coverage) {
  const bool tiled = tile_id > 0;
  for (int k = 0; k < 5; ++k) {
    int needed = 0;
    if (kFitPrimitive[k] == kPrimTxt) {
      for (const std::string& s : annotation_subclasses(coverage))
        if ((needed = primitive_needed(kPrimTxt, cc, coverage, xp::rtrim(s), level)) != 0) break;
    } else {
      needed = primitive_needed(kFitPrimitive[k], cc, coverage, "", level);
    }
    if (!needed || !(e.flags & kFitFlags[k]) || e.feature_table.empty()) continue;
    open_fit f;
    if (!open_fit_table(f, cov, kFitNames[k], cc, tiled)) {
      xp::inform(" Cannot write the feature index table %1%.",
                 vm::base::absolute(xp::joined(cov, std::string(kFitNames[k]) + ".fit")));
      vm::informC("FCA_enumerate:: Error opening FIT");
      return -3;
    }
    const std::string prim_path =
        vm::base::absolute(xp::joined(tiled ? xp::joined(cov, tile_name) : cov, kFitNames[k]));
    const std::int32_t n = vpf::count_relate_matches(kFitNames[k], e.feature_table, e.name, fcs);
    int status = 0;
    for (std::int32_t j = n - 1; j >= 0 && status == 0; --j) {
      std::string c = cov;
      vpf::fc_relate_chain chain = vpf::select_feature_class_relate(c, e.name, kFitNames[k], e.feature_table, j);
      vpf::table_handle prim;
      if (vpf::vpfexist(prim_path)) prim = vpf::vpf_open_table(prim_path, vpf::DISK, "rb", "");
      if (prim.status != 1 || chain.table.empty()) {
        vpf::close_feature_class_relate(chain);
        continue;
      }
      chain.table[0] = std::move(prim);  // the table it replaces closes
      for (std::int32_t r = 1; r <= chain.table[0].nrows && status == 0; ++r) {
        vpf::row_type row = vpf::read_row_at(r, chain.table[0]);
        if (!row) continue;
        for (std::int32_t fid : vpf::relate_row_list(row.get(), chain, tile_id)) {
          // The null id, and the 0 of a primitive without feature (the
          // universe face), name no feature row.
          if (fid == std::numeric_limits<std::int32_t>::min() || fid < 1) continue;
          vpf::row_type out = vpf::row_malloc_init(f.t);
          xp::null_row(f.t, out.get());
          const std::int32_t id = f.t.nrows + 1;
          xp::put_int(f.t, out.get(), f.id, id);
          xp::put_int(f.t, out.get(), f.pid, r);
          if (tiled) xp::put_short(f.t, out.get(), f.tid, static_cast<std::int16_t>(tile_id));
          xp::put_int(f.t, out.get(), f.fc, e.id);
          xp::put_int(f.t, out.get(), f.fid, fid);
          vpf::write_next_row(out.get(), f.t);
          if (f.t.nrows < id) {
            status = -3;
            break;
          }
        }
      }
      vpf::close_feature_class_relate(chain);
    }
    const std::string fit_path = vm::base::absolute(xp::joined(cov, std::string(kFitNames[k]) + ".fit"));
    // A table whose rows did not reach the disk, or whose index could not
    // be written, fails as a row that could not be written does.
    if (!f.t.close() && status == 0) status = -3;
    if (status != 0) return status;
    if (!xp::index_table(fit_path, cc)) return -3;
  }
  return 0;
}

void fca_table_insert(std::vector<fca_entry>& list, std::string_view name, std::string_view table) {
  const std::string t = xp::lower(xp::rtrim(std::string(table)));
  for (fca_entry& e : list) {
    if (!xp::iequal(e.name, name)) continue;
    if (t.find('.') != std::string::npos) {
      if (e.feature_table.empty()) e.feature_table = t;
    } else if (t.size() == 3) {
      const bool complex = e.type == 'C';
      if (t == "end" && (complex || (e.type == 'P' && !(e.flags & 1)))) e.flags |= 2;
      if (t == "cnd" && (complex || (e.type == 'P' && !(e.flags & 2)))) e.flags |= 1;
      if (t == "edg" && (complex || e.type == 'L')) e.flags |= 4;
      if (t == "fac" && (complex || e.type == 'A')) e.flags |= 8;
      if (t == "txt" && (complex || e.type == 'T')) e.flags |= 16;
    }
    return;
  }
}

}  // namespace

int make_fits(std::string_view coverage_path, std::string_view tile_name, const ConvCtrl* cc, int level,
              std::string_view coverage) {
  std::string cov = vm::base::absolute(coverage_path);
  while (cov.size() > 1 && cov.back() == '/') cov.pop_back();
  const auto s1 = cov.rfind('/');
  const std::string lib = s1 == std::string::npos ? "." : cov.substr(0, s1);
  const auto s2 = lib.rfind('/');
  const std::string db = s2 == std::string::npos ? "." : lib.substr(0, s2);
  const std::string lib_name = s2 == std::string::npos ? lib : lib.substr(s2 + 1);
  if (!library_valid(lib)) {
    xp::inform(" get_lib_from_covpath::  init_library() failed for <%1%> <%2%>.", db, lib_name);
    return -6;
  }
  if (!database_valid(db)) {
    xp::inform(" get_db_from_covpath::  init_database() failed for <%1%>.", db);
    return -6;
  }
  std::int32_t tile_id = 0;
  std::string tile_dir;
  const std::string tileref = xp::joined(xp::joined(lib, "tileref"), "tileref.aft");
  if (vpf::vpfexist(tileref)) {
    vpf::table_handle tr = vpf::vpf_open_table(tileref, vpf::DISK, "rb", "");
    if (!tr.fp) xp::fatal(" get_tile::  Error opening <%1%>.", tileref);
    const int idc = vpf::find_column("ID", tr), nc = vpf::find_column("TILE_NAME", tr);
    if (idc < 0) xp::inform(" get_tile::  'ID' field missing from <%1%>.", tileref);
    if (nc < 0) xp::inform(" get_tile::  'TILE_NAME' field missing from <%1%>.", tileref);
    if (tr.nrows > 0) {
      for (std::int32_t r = tr.nrows; r >= 1 && idc >= 0 && nc >= 0 && !tile_name.empty(); --r) {
        vpf::row_type row = vpf::read_row_at(r, tr);
        if (!row) continue;
        std::string name = cell(tr, row.get(), nc);
        std::replace(name.begin(), name.end(), '\\', '/');
        if (xp::iequal(name, tile_name)) {
          tile_id = read_int(tr, row.get(), idc);
          tile_dir = name;
          break;
        }
      }
      if (tile_id == 0) return -4;
    }
  } else if (vpf::vpfexist(xp::joined(lib, "tileref"))) {
    xp::inform(" get_tilepath_from_libpath::  Error opening <%1%>.", tileref);
    return -5;
  }
  const std::string fca_path = xp::joined(cov, "fca");
  if (!vpf::vpfexist(fca_path)) {
    xp::inform(" get_fcapath_from_covpath:: Error opening <%1%>.", fca_path);
    return 0;
  }
  std::vector<fca_entry> entries;
  {
    vpf::table_handle fca = vpf::vpf_open_table(fca_path, vpf::DISK, "rb", "");
    if (!fca.fp) xp::fatal(" get_fca::  Error opening <%1%>.", fca_path);
    const int idc = vpf::find_column("ID", fca), nc = vpf::find_column("FCLASS", fca),
              tc = vpf::find_column("TYPE", fca);
    for (std::int32_t r = 1; idc >= 0 && nc >= 0 && tc >= 0 && r <= fca.nrows; ++r) {
      vpf::row_type row = vpf::read_row_at(r, fca);
      if (!row) continue;
      fca_entry e;
      e.id = read_int(fca, row.get(), idc);
      e.name = cell(fca, row.get(), nc);
      const std::string t = cell(fca, row.get(), tc);
      e.type = t.empty() ? ' ' : static_cast<char>(std::toupper(static_cast<unsigned char>(t[0])));
      entries.push_back(std::move(e));
    }
  }
  if (entries.empty()) return 0;
  const std::string fcs_path = xp::joined(cov, "fcs");
  if (!vpf::vpfexist(fcs_path)) return -6;
  vpf::table_handle fcs = vpf::vpf_open_table(fcs_path, vpf::DISK, "rb", "");
  if (!fcs.fp) xp::fatal(" get_fcs_from_covpath::  Error opening <%1%>.", fcs_path);
  const int fc = vpf::find_column("FEATURE_CLASS", fcs), t1 = vpf::find_column("TABLE1", fcs),
            t2 = vpf::find_column("TABLE2", fcs);
  if (fc < 0) xp::inform(" list_fcs_table::  'FEATURE_CLASS' field missing from <%1%/fcs>.", cov);
  if (t1 < 0) xp::inform(" list_fcs_table::  'TABLE1' field missing from <%1%/fcs>.", cov);
  if (t2 < 0) xp::inform(" list_fcs_table::  'TABLE2' field missing from <%1%/fcs>.", cov);
  for (std::int32_t r = 1; fc >= 0 && t1 >= 0 && t2 >= 0 && r <= fcs.nrows; ++r) {
    vpf::row_type row = vpf::read_row_at(r, fcs);
    if (!row) continue;
    const std::string name = cell(fcs, row.get(), fc);
    fca_table_insert(entries, name, cell(fcs, row.get(), t1));
    fca_table_insert(entries, name, cell(fcs, row.get(), t2));
  }
  int status = 0;
  for (fca_entry& e : entries)
    if ((status = fca_enumerate(e, fcs, cov, tile_dir, tile_id, cc, level, coverage)) != 0) break;
  return status;
}

}  // namespace plx
