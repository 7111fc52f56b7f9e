#include "plexmor/drivers.hpp"

#include "created_coverages.hpp"
#include "driver_support.hpp"
#include "export_guard.hpp"
#include "export_source_check.hpp"
#include "held_back_cat.hpp"

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "plexmor/ccf_reader.hpp"
#include "convmap.hpp"
#include "coverage_import.hpp"
#include "coverage_references.hpp"
#include "extra_items.hpp"
#include "feature_export.hpp"
#include "header_tables.hpp"
#include "input_damage.hpp"
#include "field_items.hpp"
#include "mero_export.hpp"
#include "mero_handle.hpp"
#include "row_to_record.hpp"
#include "run_summary.hpp"
#include "spatial_index.hpp"
#include "vmbase/import_batch.hpp"
#include "primitives_export.hpp"
#include "tin_coupling.hpp"
#include "topology_services.hpp"
#include "vpf_tree.hpp"
#include "projectsys/prjcall.hpp"
#include "vmbase/cforms.hpp"
#include "vmbase/dirservices.hpp"
#include "vmbase/end_request.hpp"
#include "vmbase/path.hpp"
#include "vmbase/private_file.hpp"
#include "vmbase/safe_path.hpp"
#include "vmbase/msg.hpp"
#include "vmbase/text.hpp"
#include "vmbase/vfile.hpp"
#include "vmfeat/coverage.hpp"
#include "vmfeat/mero.hpp"
#include "voklib/vocab.hpp"
#include "vpf/vpf_grt.hpp"
#include "vpf/vpf_names.hpp"
#include "vpf/vpf_prim.hpp"
#include "vpf/vpf_prop.hpp"
#include "vpf/vpf_table.hpp"

namespace plx {
namespace {

using drv::inform_text;
using drv::joined;
using drv::key_element;
using drv::text_element;

constexpr int kPath = 129;

std::string upper(std::string_view s) { return vm::base::upper(s); }

namespace fs = std::filesystem;

// A path's directory ("" for a bare name, "/" for a name at the root) and
// its file name ("" after a final "/"); blanks after the path do not count.
std::string dir_of(std::string_view p) {
  return fs::path(vm::base::trim_end(p, vm::base::kFieldPad)).parent_path().string();
}
std::string file_of(std::string_view p) {
  return fs::path(vm::base::trim_end(p, vm::base::kFieldPad)).filename().string();
}
// The full name of a path as the system names it, or the path itself when
// it has none.
std::string full_name(std::string_view p) {
  std::string full = vm::base::aname(p, 0);
  return full.empty() ? std::string(p) : full;
}

// The database an export cannot prepare for its work, with the system's
// reason where one is known.
void cannot_prepare(const std::string& database, int why) {
  vm::meschrC(database.c_str());
  if (why == 0) {
    vm::informC(" Cannot prepare the VPF database <%1%> for the export.");
    return;
  }
  vm::meschrC(std::strerror(why));
  vm::informC(" Cannot prepare the VPF database <%1%> for the export: %2%.");
}

// Reports a text formatted before the report as the value of a fixed
// template, so that names never act as placeholders (inform_text too).
void nonftl_text(const std::string& t) {
  vm::meschrC(t.c_str());
  vm::nonftlC("%1%");
}

// The inputs of a run, and its CCF when one is named, are what no other
// user put in the way (safe::input_refused): checked before any work.
// False after the report.
bool inputs_reached(std::vector<std::string> paths, const char* ccf) {
  if (ccf != nullptr && *ccf != '\0') paths.emplace_back(ccf);
  return vm::base::safe::reached_safely(paths, vm::base::safe::Use::read);
}

// Reads the CCF of a driver; false after the driver's report. A file that
// did not read cleanly (a statement or a value refused, a word that is no
// statement) is refused as a whole, before any work starts: the run would
// otherwise do something else than the file asks.
bool read_ccf(const char* ccf, ConvCtrlPtr& cc) {
  // A file no other user put in the way: a regular file, reached through
  // no link of another user's.
  if (ccf != nullptr && *ccf != '\0' && !vm::base::safe::reached_safely({ccf}, vm::base::safe::Use::read)) return false;
  int status = 0;
  cc = ccf::ConvCtrl(ccf ? ccf : "", status);
  if (status == 0 && ccf_fault_count() > 0) {
    cc.reset();
    status = -5;
    if (!ccf_fault_lines().empty()) {
      std::string lines;
      for (const std::int32_t l : ccf_fault_lines()) lines += (lines.empty() ? "" : ", ") + std::to_string(l);
      vm::meschrC(ccf);
      vm::meschrC(lines.c_str());
      vm::informC(" Conversion control file < %1% > refused for its line(s) %2%: nothing is converted.");
    }
  }
  if (status == 0) return true;
  vm::meschrC(ccf);
  vm::nonftlC(" Error reading conversion control file: < %1% >");
  return false;
}

// The projection keyword vocabulary, switched in for the life of the object.
struct ProjectionVocabulary {
  ProjectionVocabulary() { vok::lntvocC(-2); }
  ~ProjectionVocabulary() { vok::lntvocC(-1); }
  ProjectionVocabulary(const ProjectionVocabulary&) = delete;
  ProjectionVocabulary& operator=(const ProjectionVocabulary&) = delete;
};

// Import feature types with the flags each clears.
void want(int type, import_flags& f) {
  switch (type) {
    case kLineType: f.skip_edges = f.skip_connected_nodes = f.skip_line_features = 0; break;
    case kAreaType: f.skip_faces = f.skip_edges = f.skip_connected_nodes = f.skip_area_features = 0; break;
    case kTextType: f.skip_text = f.skip_text_features = 0; break;
    case kEpointType: f.skip_entity_nodes = 0; break;
    case kCpointType: f.skip_connected_nodes = 0; break;
    default: break;
  }
}

// The subclass names of a class of a coverage.
std::vector<std::string> subclasses(const char* coverage, int code) {
  std::vector<std::string> names;
  const int ch = vm::copenC(coverage, code);
  if (ch <= 0) return names;
  char sub[64];
  int attr = 0;
  while (vm::centryC(ch, sub, &attr) == code) names.emplace_back(sub);
  vm::ccloseC(ch);
  return names;
}

// Lines (or polygons) left out of an export: every valid block of the class
// says IGNORE and no subclass of the given codes is asked for.
bool class_out(const char* coverage, const ConvCtrl* cc, int code, std::initializer_list<int> sub_codes) {
  int count = 0;
  bool out = false;
  for (const ccf_feature_class* b : get_feacls(0, code, "", cc, count)) {
    if (!b->valid) continue;
    if (!b->ignore) return false;
    out = true;
    for (int sc : sub_codes)
      for (const std::string& s : subclasses(coverage, sc))
        if (export_class_asked_for(cc, sc, s)) return false;
  }
  return out;
}

}  // namespace

int& vimero_dump() {
  static int on = 0;
  return on;
}
int& vxmero_dump() {
  static int on = 0;
  return on;
}

// ------------------------------------------------------------------ bridges

namespace {
std::string c_text(vm::CFStr field) {
  std::vector<char> out(static_cast<std::size_t>(std::max(field.n, 0)) + 1);
  vm::f772c(field.p, field.n, out.data(), static_cast<int>(out.size()));
  return out.data();
}
}  // namespace

void VICOVE(vm::CFStr vpf_path, vm::CFStr coverage, vm::CFStr ccf, const int& unused, int& status) {
  status = vicoveC(c_text(vpf_path).c_str(), c_text(coverage).c_str(), c_text(ccf).c_str(), unused);
}
void VIMERO(vm::CFStr vpf_table, vm::CFStr mero_table, vm::CFStr ccf, const int& extra_option, int& status) {
  vimero_dump() = status;
  status = vimero(c_text(vpf_table).c_str(), c_text(mero_table).c_str(), c_text(ccf).c_str(), extra_option);
}
void VXCOVE(vm::CFStr coverage, vm::CFStr vpf_path, vm::CFStr tile_name, vm::CFStr ccf, const int& quality,
            const int& fca, int& status) {
  status = vxcoveC(c_text(coverage).c_str(), c_text(vpf_path).c_str(), c_text(tile_name).c_str(), c_text(ccf).c_str(),
                   quality, fca);
}
void VXMERO(vm::CFStr mero_table, vm::CFStr vpf_table, vm::CFStr ccf, const int& extra_option, int& status) {
  vxmero_dump() = status;
  status = vxmero(c_text(mero_table).c_str(), c_text(vpf_table).c_str(), c_text(ccf).c_str(), extra_option);
}

// ----------------------------------------------------------- coverage import

int import_selection(std::string_view vpf_coverage_path, std::string_view tile_path, const ConvCtrl* cc,
                     import_flags& f) {
  f = import_flags{};
  const std::string dir = tile_path.empty() ? std::string(vpf_coverage_path)
                                            : joined(std::string(vpf_coverage_path), std::string(tile_path));
  const bool txt = vpf::vpfexist_in(dir, "txt"), end = vpf::vpfexist_in(dir, "end"), cnd = vpf::vpfexist_in(dir, "cnd"),
             edg = vpf::vpfexist_in(dir, "edg"), fac = vpf::vpfexist_in(dir, "fac");
  for (int type : {kLineType, kAreaType, kTextType, kEpointType, kCpointType}) {
    int count = 0;
    const auto blocks = get_feacls(1, type, "", cc, count);
    if (count == 0 || (blocks.front()->valid && !blocks.front()->ignore)) want(type, f);
  }
  if (!txt) f.skip_text = f.skip_text_features = 1;
  if (!end) f.skip_entity_nodes = 1;
  if (!cnd) f.skip_connected_nodes = 1;
  if (!edg) f.skip_edges = f.skip_line_features = 1;
  if (!fac) f.skip_faces = f.skip_area_features = 1;
  if (!f.skip_faces) return 3;
  if (!f.skip_edges && !f.skip_connected_nodes) return fac ? 2 : 1;
  return 0;
}

int buildC(const char* coverage, const char* feature_class) {
  int status = 0;
  BUILD(std::string_view(coverage ? coverage : ""), std::string_view(feature_class ? feature_class : ""), status);
  return status;
}

namespace {

// The import's steps, for the coverage by its full name.
int vicove_steps(const char* vpf_path_in, const std::string& coverage, const char* ccf, created_coverages& created);

}  // namespace

int vicoveC(const char* vpf_path_in, const char* coverage_in, const char* ccf, int) {
  // The coverages and tables the import makes are flushed to disk once, at
  // its end, and only then named by the workspace's directory.
  const std::string coverage = full_name(coverage_in ? coverage_in : "");
  const std::string workspace = dir_of(coverage).empty() ? std::string(".") : dir_of(coverage);
  // Where the import writes (the workspace and everything in it) no one
  // else may change: checked once, before any work.
  if (!vm::base::safe::run_place_safe({workspace, {}, true})) return -1;
  // What it reads: the VPF coverage (and tile), the CCF.
  if (!inputs_reached({vpf_path_in ? vpf_path_in : ""}, ccf)) return -1;
  vm::base::ImportBatch batch(workspace);
  // The import asked to end (SIGTERM, SIGINT: noted from the program's
  // start, and while the batch waits for another run's lock) stops between
  // its steps and takes back what it made, as a failed import does; the
  // programs it waits for are passed the request and end with it. Once its
  // batch has named everything it made, the import is whole and ends as
  // such.
  vm::base::EndRequestScope asked_to_end;
  // What killed runs of this user left in the workspace goes first.
  if (!vm::base::end_requested()) vm::feat::clear_killed_imports(workspace);
  created_coverages created;
  damage_watch damage;
  int status = vm::base::end_requested() ? -1 : vicove_steps(vpf_path_in, coverage, ccf, created);
  if (vm::base::end_requested()) {
    vm::informC(" Import interrupted: what it made is taken back.");
    status = -1;
  } else if (damage.count() > 0) {
    // Features or primitives left out because the VPF coverage is damaged
    // (each named above) fail the import: a coverage without them would be
    // taken for the whole one.
    nonftl_text(" The VPF coverage <" + std::string(vpf_path_in ? vpf_path_in : "") + "> is damaged: " +
                std::to_string(damage.count()) + " of its features and primitives cannot be imported.");
    status = -1;
  }
  if (status < 0) {
    created.remove();
    // The directory slots the failed import took are given back.
    vm::feat::restore_freed_slots(workspace);
  }
  if (!batch.commit()) {
    if (status >= 0) {
      nonftl_text(" Error writing the workspace of <" + coverage + ">.");
      created.remove();
    }
    // The table files that the workspace's directory does not name go.
    vm::feat::discard_unnamed_tables(workspace);
    status = -1;
  }
  // Only now do the new lookup tables replace the workspace's tables of
  // their names.
  if (status >= 0 && !created.lookups().put_in_place()) {
    created.remove();
    status = -1;
  }
  if (status >= 0) report_counts(coverage_feature_counts(created.coverages()), "features", "feature classes", " ");
  return status;
}

namespace {

namespace {

// A table that is there and cannot be opened (cut in a row, an index that
// does not match) is damaged: the import would go on without what it holds.
bool opens(const std::string& path) {
  vpf::table_handle t = vpf::vpf_open_table(path, vpf::DISK, "rb", "");
  if (!t.fp) return false;
  return true;
}

void unreadable(const std::string& path) {
  vm::meschrC(full_name(path).c_str());
  vm::informC(" Cannot read VPF table <%1%>, which the coverage refers to.");
}

// Whether feature table `table` (in `cov_path`) has rows on tile `tile`
// (any row of an untiled table).
bool has_rows_on_tile(const std::string& table, std::int32_t tile) {
  vpf::table_handle t = vpf::vpf_open_table(table, vpf::DISK, "rb", "");
  if (!t.fp) return true;
  bool found = false;
  const int col = vpf::find_column("TILE_ID", t);
  if (col < 0 || tile < 1) {
    found = t.nrows > 0;
  } else {
    for (std::int32_t r = 1; r <= t.nrows && !found; ++r)
      if (vpf::row_type row = vpf::read_row_at(r, t)) found = key_element(col, row.get(), t) == tile;
  }
  return found;
}

// The library's header tables and every table that the coverage's feature
// class schema names, read before anything is made. A primitive table that
// a tile lacks is missing only where a feature of the tile refers to it.
int check_import_tables(const std::string& lib_path, const std::string& cov_path, const std::string& prim_dir,
                        std::int32_t tile) {
  for (const char* h : {"lht", "cat", "grt"}) {
    const std::string path = joined(lib_path, h);
    if (vpf::vpfexist(path) && !opens(path)) return unreadable(path), -1;
  }
  const std::string fcs_path = joined(cov_path, "fcs");
  if (!vpf::vpfexist(fcs_path)) return 0;
  vpf::table_handle fcs = vpf::vpf_open_table(fcs_path, vpf::DISK, "rb", "");
  if (!fcs.fp) return unreadable(fcs_path), -1;
  const int c1 = vpf::find_column("TABLE1", fcs), c2 = vpf::find_column("TABLE2", fcs);
  std::vector<std::pair<std::string, std::string>> pairs;
  for (std::int32_t r = 1; c1 >= 0 && c2 >= 0 && r <= fcs.nrows; ++r)
    if (vpf::row_type row = vpf::read_row_at(r, fcs))
      pairs.emplace_back(vm::base::lower(vm::base::trim(text_element(c1, row.get(), fcs), " \t\r\n")),
                         vm::base::lower(vm::base::trim(text_element(c2, row.get(), fcs), " \t\r\n")));
  fcs.close();
  std::vector<std::string> checked;
  for (const auto& [a, b] : pairs)
    for (const std::string* name : {&a, &b}) {
      if (name->empty() || std::find(checked.begin(), checked.end(), *name) != checked.end()) continue;
      checked.push_back(*name);
      const bool primitive = vpf::is_primitive_table(*name) != 0;
      const std::string path = joined(primitive ? prim_dir : cov_path, *name);
      if (vpf::vpfexist(path)) {
        if (!opens(path)) return unreadable(path), -1;
        continue;
      }
      if (!primitive) return unreadable(path), -1;
      const std::string& other = name == &a ? b : a;
      if (!other.empty() && vpf::is_primitive_table(other) == 0 && has_rows_on_tile(joined(cov_path, other), tile))
        return unreadable(path), -1;
    }
  return 0;
}

// The tables the workspace still names of coverage `cov`, a directory that
// is gone (removed without CDELET), are dropped, and said so: the import
// would otherwise stop at their names.
void drop_gone_tables(const std::string& cov) {
  std::string names;
  for (const std::string& n : vm::feat::drop_tables_of_gone_coverage(cov)) names += " " + n;
  if (!names.empty())
    inform_text(" Dropped from the workspace the tables of <" + cov + ">, a coverage that is gone:" + names + ".");
}

}  // namespace

// The TIN an import makes of `coverage`: the control file's TIN statement
// names it (empty for IGNORE), else it is the coverage's name and "_TIN".
std::string tin_target(const ConvCtrl* cc, const std::string& coverage) {
  std::string tin;
  if (cc)
    for (const ccf_statement& s : cc->import_statements) {
      if (s.code != kTin || !s.valid || s.args.empty()) continue;
      if (upper(s.args[0]) == "IGNORE") return {};
      tin = joined(tin, s.args[0]);
    }
  return tin.empty() ? coverage + "_TIN" : tin;
}

int vicove_steps(const char* vpf_path_in, const std::string& coverage, const char* ccf, created_coverages& created) {
  // Between its steps the import asks whether it was asked to end; the
  // caller then reports it and takes back what was made.
  const auto stopped = [] { return vm::base::end_requested(); };
  ConvCtrlPtr cc;
  // 1. The conversion control file.
  if (!read_ccf(ccf, cc)) return -1;
  // Its TIN (none for IGNORE) is made in its workspace, which is checked
  // as the coverage's is, before anything is made.
  const std::string tin = tin_target(cc.get(), coverage);
  if (!tin.empty()) {
    const std::string tin_path = vm::base::resolve(tin);
    const std::string tin_ws = dir_of(tin_path).empty() ? std::string(".") : dir_of(tin_path);
    if (tin_ws != dir_of(coverage) && !vm::base::safe::run_place_safe({tin_ws, {}, true})) return -1;
  }
  // 2. The VPF path: coverage path and tile path.
  std::string cov_path, tile_path;
  if (vpf::parse_vpf_path(vpf_path_in, cov_path, tile_path) != 0) return -1;
  const std::string prim_dir = tile_path.empty() ? cov_path : joined(cov_path, tile_path);
  const std::string lib_path = dir_of(cov_path), cov_name = file_of(cov_path);
  // The database's, library's and coverage's tables are read too.
  if (!inputs_reached({dir_of(lib_path), lib_path, cov_path, prim_dir}, nullptr)) return -1;
  // A library that a killed export was writing in place is not whole until
  // the next export puts it back.
  if (const std::string record = killed_export_record(lib_path); !record.empty()) {
    vm::meschrC(full_name(lib_path).c_str());
    vm::meschrC(record.c_str());
    vm::nonftlC(" VPF library <%1%> (see <%2%>): an export into this library did not finish: run it again.");
    return -1;
  }
  // 3. The tile. A tile path that tileref.aft does not list gives id 0,
  // which would take another tile's extent: it is refused like a failure.
  std::int32_t tile = 0;
  if (!tile_path.empty()) {
    vpf::extent_type extent{};
    if (vpf::tileref_id(lib_path, tile_path, tile, extent) < 0 || tile < 1) {
      vm::informC(" Error retrieving tile id.");
      return -1;
    }
  }
  // 4. The topology level.
  const int level = vpf::coverage_topology_level(lib_path, cov_name);
  char buf[96];
  if (level < 0 || level > 3) {
    std::snprintf(buf, sizeof buf, " Invalid VPF topology level %d \n", level);
    inform_text(buf);
    return -1;
  }
  std::snprintf(buf, sizeof buf, " VPF topology level %d  ", level);
  inform_text(buf);
  if (check_import_tables(lib_path, cov_path, prim_dir, tile) != 0 ||
      check_coverage_references(vpf_path_in ? vpf_path_in : "", cov_path, prim_dir, tile) != 0 || stopped())
    return -1;
  // 5. What to import.
  import_flags f;
  const int type = import_selection(cov_path, tile_path, cc.get(), f);
  const bool point_coverage = !f.skip_faces && !f.skip_entity_nodes;
  // 6. Feature classes.
  std::int32_t nclasses = 0;
  const std::vector<std::string> class_names = vpf::coverage_feature_class_names(lib_path, cov_name, nclasses);
  if (nclasses < 1) {
    vm::meschrC(cov_path.c_str());
    vm::informC(" VPF Coverage %1% has no feature classes to import.");
    return -1;
  }
  // 7. The new coverage and its boundary.
  if (vm::cexistC(coverage.c_str())) {
    nonftl_text(" Coverage " + coverage + " already exist.");
    return -1;
  }
  drop_gone_tables(coverage);
  created.watch_tables(dir_of(coverage), cov_path, class_names);
  vm::meschrC(type == 3 ? "POLYGON" : type == 0 ? "POINT" : "LINE");
  vm::meschrC(coverage.c_str());
  vm::informC(" Creating %1% coverage <%2%>...");
  if (vm::ccreatC(coverage.c_str()) < 0) {
    if (const std::string why = vm::base::unwritable_reason(vm::base::absolute(coverage)); !why.empty())
      inform_text(" " + why);
    nonftl_text(" Error Creating Vok Coverage <" + coverage + ">.");
    return -2;
  }
  created.add(coverage);
  // Each step below reports its own failure; the import stops at it.
  if (import_bnd(lib_path.c_str(), tile_path.c_str(), coverage.c_str()) != 0 || stopped()) return -1;
  // 8. The point coverage of the entity nodes.
  const std::string points = coverage + "pnt";
  if (point_coverage) {
    if (vm::cexistC(points.c_str())) {
      nonftl_text(" Coverage " + points + " already exist.");
      return -1;
    }
    drop_gone_tables(points);
    inform_text(" Creating POINT coverage <" + points + ">...");
    if (vm::ccreatC(points.c_str()) != 0) {
      nonftl_text(" Error Creating POINT Coverage " + points + ".");
      return -2;
    }
    created.add(points);
    if (import_bnd(lib_path.c_str(), tile_path.c_str(), points.c_str()) != 0 || stopped()) return -1;
  }
  // 9. Primitives and feature tables, kind by kind.
  edge_arc_map map;
  const std::int32_t prim_skip[] = {f.skip_edges, f.skip_faces, f.skip_text, f.skip_entity_nodes,
                                    f.skip_connected_nodes};
  const std::int32_t feat_skip[] = {f.skip_line_features, f.skip_area_features, f.skip_text_features,
                                    f.skip_entity_nodes, f.skip_connected_nodes};
  auto many_to_many = [&](int kind, const std::string& target, const std::vector<std::string>& classes) {
    for (const std::string& fc : classes) {
      const int rel = vpf::get_relationship_type(lib_path, cov_name, fc);
      const std::string table = vpf::feature_class_table(lib_path, cov_name, fc);
      if (rel == 0 || table.empty() || vpf::is_cft_table(table)) continue;
      if (import_many2many_ftrtbl(cov_path, tile_path, file_of(table), target, fc, rel, kind, 0, 0, map, tile, cc.get(),
                                  &created.lookups()) < 0 ||
          stopped())
        return false;
    }
    return true;
  };
  for (int kind = 1; kind <= 5; ++kind) {
    const bool skip_prim = prim_skip[kind - 1] != 0, skip_feat = feat_skip[kind - 1] != 0;
    const std::string target = kind == 4 && point_coverage ? points : coverage;
    if (!skip_prim && import_primitives(prim_dir.c_str(), target.c_str(), tile, kind, map) < 0) return -1;
    if (stopped()) return -1;
    std::int32_t count = 0;
    const std::vector<std::string> classes = vpf::feature_classes_of_type(lib_path, cov_name, kind, count);
    if (count < 1 || classes.empty()) continue;
    if (!skip_feat && classes.size() == 1 && vpf::get_relationship_type(lib_path, cov_name, classes[0]) == 1) {
      const std::string table = file_of(vpf::feature_class_table(lib_path, cov_name, classes[0]));
      if (import_one2one_ftrtbl(cov_path, tile_path, table.c_str(), target, classes[0].c_str(), kind, 0, 0, map, tile,
                                cc.get(), &created.lookups()) < 0 ||
          stopped())
        return -1;
      continue;
    }
    if (kind != 3 && !skip_prim &&
        import_one2one_ftrtbl(cov_path, tile_path, nullptr, target, nullptr, kind, 0, 0, map, tile, cc.get(),
                              &created.lookups()) < 0)
      return -1;
    if (stopped()) return -1;
    if (kind != 2 && !skip_feat && !many_to_many(kind, target, classes)) return -1;
  }
  // 10. Set-up files. A library without the tables they come from gives
  // none; one that cannot be written, or a data quality table there that
  // cannot be read, fails the import.
  for (const std::string* c : {&coverage, &points}) {
    if (c == &points && !point_coverage) break;
    if (import_tic(c->c_str()) != 0) return -1;
    if (import_grt(lib_path.c_str(), c->c_str()) == -2) return -1;
    if (import_tol(lib_path.c_str(), cov_name.c_str(), c->c_str()) == -3) return -1;
    if (const int logged = implog(prim_dir.c_str(), c->c_str()); logged == -1 || logged == -9) return -1;
  }
  if (stopped()) return -1;
  // 11. Topology.
  auto build = [&](const char* fc) {
    if (stopped()) return false;
    // A build whose programs were asked to end with the import fails as
    // the import does.
    const bool built = buildC(coverage.c_str(), fc) >= 0;
    if (stopped()) return false;
    if (built) return true;
    vm::meschrC(coverage.c_str());
    vm::nonftlC("ERROR building coverage <%1%>.");
    return false;
  };
  // A coverage of points or text alone has no arcs to build lines from:
  // its labels get their point attribute table instead.
  if (!build(type == 3 ? "POLY" : type == 0 ? "POINT" : "LINE")) return -1;
  // 12. Area feature tables of the many-to-many kind.
  {
    std::int32_t count = 0;
    const auto areas = vpf::feature_classes_of_type(lib_path, cov_name, 2, count);
    const bool one_to_one = areas.size() == 1 && vpf::get_relationship_type(lib_path, cov_name, areas[0]) == 1;
    if (!one_to_one && !f.skip_area_features && !areas.empty()) {
      if (!many_to_many(2, coverage, areas)) return -1;
      if (!build("POLY")) return -1;
    }
  }
  // 13. Complex features.
  if (stopped() || import_cft(lib_path, tile_path, cov_path, coverage, tile, cc.get(), f.skip_text, f.skip_entity_nodes,
                              f.skip_connected_nodes, f.skip_edges, f.skip_faces) < 0)
    return -1;
  // 14. Spatial bin indexes of the VPF spatial indexes present.
  struct Index {
    const char* file;
    const char* what;
    int kind;
  };
  for (const Index& ix :
       {Index{"nsi", "point", 1}, Index{"esi", "arc", 2}, Index{"fsi", "polygon", 3}, Index{"tsi", "text", 4}}) {
    if (ix.kind == 3 && type != 3) continue;
    if (!vpf::vpfexist(joined(prim_dir, ix.file))) continue;
    const std::string& target = ix.kind == 1 && point_coverage ? points : coverage;
    if (stopped()) return -1;
    inform_text(std::string(" Creating ") + ix.what + " spatial index for " + target + "...");
    if (bincov_made(target.c_str(), ix.kind) != 0) return -1;
  }
  // 15. TIN.
  if (stopped() || (!tin.empty() && import_tin(prim_dir, tin, 1) < 0)) return -1;
  return 0;
}

}  // namespace

// --------------------------------------------------------------- MERO import

int index_mero_items(std::string_view mero_path, int count, const std::vector<std::int16_t>& items) {
  if (count <= 0) return 0;
  mero_table_rec h;
  if (open_mero(h, mero_path) != 0) {
    vm::mesrtnC("vimero");
    vm::meschrC(std::string(mero_path).c_str());
    vm::fatalC(" Can't open input MERO file: < %1% >");
  }
  const int ch = static_cast<int>(h.channel);
  std::vector<char> rec(std::max<std::size_t>(h.record.size(), 1));
  if (vm::mergetC(ch, 1, rec.data()) == 0) {
    for (int i = 0; i < count && i < static_cast<int>(items.size()); ++i) {
      // Item numbers count from 1.
      const int k = items[static_cast<std::size_t>(i)] - 1;
      if (!h.items || k < 0 || k >= static_cast<int>(h.items->defs.size())) continue;
      const mero_item_def& d = h.items->defs[static_cast<std::size_t>(k)];
      int def[4] = {d.start_position, d.width, d.type, d.decimals};
      if (vm::inxitmC(d.name.c_str(), ch, def) != 0) {
        vm::meschrC(d.name.c_str());
        vm::informC(" Cannot create index file for item %1%");
      }
    }
  }
  vm::merclsC(ch);
  free_mero_handle(&h);
  return 0;
}

int vimero(const char* vpf_table, const char* mero_path, const char* ccf, int extra_option) {
  // 1. The new MERO table. A name that gives no table (empty, or a part
  // too long) is refused before anything is made.
  char dir[kPath] = {}, user[9] = {}, name[33] = {};
  if (vm::merpthC(mero_path, dir, user, name) != 0) {
    vm::meschrC(mero_path);
    vm::informC("MERO file <%1%> already exists or Directory not found");
    return -1;
  }
  mero_table_rec handle;
  const std::string workspace = *dir ? std::string(dir) : std::string(".");
  if (!vm::base::safe::run_place_safe({workspace, {}, true})) return -1;
  if (!inputs_reached({vpf_table ? vpf_table : ""}, ccf)) return -1;
  // The workspace's table directory is held until the end, as in a
  // coverage import, so that a failed import gives back the slot it took.
  vm::base::ImportBatch batch(workspace);
  // The import asked to end (SIGTERM, SIGINT: noted from the program's
  // start, and while the batch waits for another run's lock) stops between
  // its steps and takes back what it made, as a failed import does; once
  // its batch has named the table it is whole and ends as such.
  vm::base::EndRequestScope asked_to_end;
  bool said = false;
  const auto interrupted = [&said] {
    if (!vm::base::end_requested()) return false;
    if (!said) vm::informC(" Import interrupted: what it made is taken back.");
    said = true;
    return true;
  };
  if (interrupted()) return -1;
  // What killed runs of this user left in the workspace goes first; this
  // run's marker says, until the batch has named its table, that it is
  // unfinished (a workspace without tables yet gets it with its first).
  vm::feat::clear_killed_imports(workspace);
  const auto marked = [&] {
    if (vm::feat::mark_tables_unfinished(workspace)) return true;
    const int why = errno;
    nonftl_text(" Cannot import into <" + std::string(mero_path) + ">: cannot write: " + std::strerror(why) + ": " +
                joined(workspace, "mero/.tables-unfinished"));
    return false;
  };
  std::error_code no_tables;
  const bool had_tables = fs::is_directory(joined(workspace, "mero"), no_tables);
  if (had_tables && !marked()) return -1;
  ConvCtrlPtr cc;
  // 2. The conversion control file.
  if (!read_ccf(ccf, cc) || interrupted()) return -1;
  // 3. The VPF table.
  vpf::table_handle table = vpf::vpf_open_table(vpf_table, vpf::DISK, "rb", "");
  if (!table.fp) {
    vm::meschrC(vpf_table);
    vm::informC("Unable to open %1%.");
    return -2;
  }
  // The conversion map: a table of more columns than a table holds items
  // is refused here, in init_convmap's one message, before anything is made.
  convmap map = init_convmap(table);
  if (map.empty() && table.nfields > 0) return -1;
  if (interrupted() || define_mero_table(mero_path, handle) != 0) return -1;
  // A fatal report from here on takes the new table with it, and the
  // lookup tables made for it.
  const std::string made_dir = dir, made_user = user, made_name = name;
  lookup_tables lookups;
  vm::base::ExitHookScope made([&] {
    lookups.discard();
    vm::merersC(made_name.c_str(), made_dir.c_str(), made_user.c_str());
  });
  // 4. Item definitions from the extra table.
  std::unique_ptr<mero_table_rec> extra;
  int option = extra_option;
  if (option) {
    extra = std::make_unique<mero_table_rec>();
    if (read_x_itmdef(vpf_table, name, *extra, option) != 0) {
      free_mero_handle(extra.get());
      extra.reset();
    } else if (option) {
      extra->external = 0;
    }
  }
  // The new table goes with the lookup tables made for it, and the
  // directory slot it took is given back.
  const auto take_back = [&] {
    made.release();
    lookups.discard();
    vm::merersC(made_name.c_str(), made_dir.c_str(), made_user.c_str());
    vm::feat::restore_freed_slots(made_dir.empty() ? std::string(".") : made_dir);
    free_convctrl(cc);
  };
  if (!had_tables && !marked()) {
    vm::merclsC(static_cast<int>(handle.channel));
    take_back();
    return -1;
  }
  // 5. The item counts: columns of more items than a table holds are
  // refused here, in one message, before any item is made.
  int ordinary = 0, redefined = 0;
  if (interrupted() || count_mero_items(table, extra.get(), cc.get(), map, ordinary, redefined) != 0) {
    table.close();
    vm::merclsC(static_cast<int>(handle.channel));
    take_back();
    return -1;
  }
  // 6. The item list.
  handle.items = std::make_unique<mero_item_list>();
  handle.items->item_count = ordinary;
  handle.items->total_count = ordinary + redefined;
  handle.items->defs.assign(static_cast<std::size_t>(std::max(ordinary + redefined, 0)), mero_item_def{});
  for (mero_item_def& d : handle.items->defs) d.extra_index = -1;
  // 7. Item definitions from the fields, created in the table.
  std::vector<std::int32_t> widths(static_cast<std::size_t>(std::max(table.nfields, 0)), 0);
  max_text_widths(table, widths);
  int index_count = 0;
  std::vector<std::int16_t> index_items;
  field_to_item_struct(table, nullptr, handle, extra.get(), cc.get(), map, widths, index_count, index_items);
  add_mero_items(handle, extra.get());
  // 8. Each column's map entry names the item it feeds.
  for (convmap_entry& e : map)
    if (e.item_index >= 0 && e.item_index < static_cast<int>(handle.items->defs.size()))
      e.item_name = handle.items->defs[static_cast<std::size_t>(e.item_index)].name;
  // 9. The records.
  const bool rows = !interrupted() && vpf_2_mero_121(&table, &handle, &map) == 0 && !interrupted();
  // The value descriptions of the table's columns become lookup tables
  // beside it, as a feature table's do, so that a table that goes through
  // MERO does not lose them: each named after the table and the column's
  // item (a COLUMNBECOMES statement names them apart for tables of one name).
  const bool described =
      rows && imp_vdt(0, table, dir_of(vpf_table), joined(dir, name), "", 0, cc.get(), &lookups) == 0;
  table.close();
  // The records reach the table's file as it closes. A row that could not
  // be read or written, or a lookup table that could not be made, fails
  // the import (each reported), and the new table goes with the lookup
  // tables made before the failure.
  if (vm::merclsC(static_cast<int>(handle.channel)) != 0 || !rows || !described || interrupted()) {
    take_back();
    return -1;
  }
  // 10. The dump, then the record goes.
  if (vimero_dump()) dump_convctrl(cc.get());
  free_convctrl(cc);
  // 11. Indexes.
  index_mero_items(mero_path, index_count, index_items);
  if (interrupted()) {
    take_back();
    return -1;
  }
  made.release();
  // What a batch that cannot name what it made (its report names the file
  // and why) made goes: the workspace stays as its directory says.
  if (!batch.commit()) {
    nonftl_text(" Error writing the workspace of <" + std::string(mero_path) + ">.");
    lookups.discard();
    vm::feat::discard_unnamed_tables(workspace);
    return -1;
  }
  // Only now do the new lookup tables replace the workspace's tables of
  // their names.
  if (!lookups.put_in_place()) {
    lookups.discard();
    vm::merersC(made_name.c_str(), made_dir.c_str(), made_user.c_str());
    return -1;
  }
  int ch = 0, nrec = 0, reclen = 0;
  if (vm::meropnC(name, dir, user, 1, &ch, &nrec, &reclen) > 0 && ch > 0) vm::merclsC(ch);
  report_counts({{name, nrec}}, "records", "tables", " ");
  return 0;
}

// ------------------------------------------------------------- export checks

std::string setvdt_column(const ConvCtrl* cc, std::string_view table, std::string_view item) {
  if (cc)
    for (const ccf_feature_class& b : cc->export_classes) {
      if (!b.table || upper(*b.table) != upper(table)) continue;
      for (const ccf_statement& s : b.statements)
        if (s.code == kItemBecomes && s.valid && s.args.size() >= 2 && upper(s.args[0]) == upper(item))
          return s.args[1];
    }
  return std::string(item);
}

int export_topology_level(const char* coverage, const ConvCtrl* cc) {
  const bool lines_out = class_out(coverage, cc, 2, {8, 7});
  const bool polygons_out = class_out(coverage, cc, 3, {11});
  if (lines_out && polygons_out) return 0;
  if (vm::palexiC(coverage)) return polygons_out ? 2 : 3;
  if (!vm::arcexiC(coverage) || lines_out) return 0;
  if (vm::mereatC(coverage, 4, " ") > 0) return 1;
  const int ch = vm::arcopnC(coverage, 1, 1);
  if (ch < 1) return 0;
  vm::ArcRecord arc{};
  int n = 0;
  const bool first = vm::arcrdC(ch, &n, &arc) == 0;
  vm::arcclsC(ch);
  return first && arc.fnode != 0 ? 1 : 0;
}

// -------------------------------------------------------------- the exports

int vxcove_narrative(const ccf_statement& s, std::string_view database_path, std::string_view library_path,
                     std::string_view coverage_path, std::string_view primitive_directory, const ConvCtrl* cc) {
  if (s.code != kCreateNarrative || !s.valid || s.args.size() < 5) return -1;
  const std::string table = vm::base::lower(s.args[1]), text = vm::base::lower(s.args[2]);
  const std::string level = upper(s.args[0]);
  const std::string_view dir = level == "DATABASE"   ? database_path
                               : level == "LIBRARY"  ? library_path
                               : level == "COVERAGE" ? coverage_path
                               : level == "TILE"     ? primitive_directory
                                                     : std::string_view();
  if (dir.empty()) {
    vm::meschrC(s.args[0].c_str());
    vm::informC("vxcove:vxcoveC: Illegal SETNARRATIVE argument 1: %1%");
    return -1;
  }
  // The table is a file of the chosen directory: a name that is not a legal
  // VPF table name (a path, say) would place it elsewhere.
  if (vpf::vpfillegal_name(table, vpf::VPF_FILE_NAME) != 0) {
    vm::meschrC(s.args[1].c_str());
    vm::informC("vxcove:vxcoveC: Illegal SETNARRATIVE argument 2: %1%");
    return -1;
  }
  int width = -1;
  if (s.args[3] != "*") {
    char* end = nullptr;
    const long w = std::strtol(s.args[3].c_str(), &end, 10);
    if (s.args[3].empty() || *end || w < -100000 || w > 100000) {
      vm::meschrC(s.args[3].c_str());
      vm::informC("vxcove:vxcoveC: Illegal SETNARRATIVE argument 4: %1%");
      return -1;
    }
    width = static_cast<int>(w);
  }
  vm::meschrC(table.c_str());
  vm::informC(" Creating Narrative table %1%...");
  return create_narrative(full_name(joined(dir, table)), text, width, s.args[4], cc, table) < 0 ? -1 : 0;
}

namespace {

bool holds_any(const std::string& dir, std::initializer_list<std::string_view> tables) {
  for (std::string_view t : tables)
    if (vpf::vpfexist_in(dir, t)) return true;
  return false;
}

// The export writes only where its path names a VPF database, library and
// coverage: a name that is empty or steps up, a database folder that is a
// library or coverage, or a coverage folder that already holds files of no
// coverage would place its tables beside or above what the user has.
int check_export_target(const std::vector<std::string>& names, const std::string& db_path, const std::string& lib_path,
                        const std::string& cov_path, const char* vpf_path, const std::string& tile_in) {
  for (const std::string& n : names)
    if (n.empty() || n == "." || n == ".." || n.find('/') != std::string::npos || n.find('\\') != std::string::npos) {
      vm::mesrtnC("vxcoveC");
      nonftl_text(" Invalid VPF path name: " + std::string(vpf_path) + (tile_in.empty() ? "" : "/" + tile_in + " "));
      return -1;
    }
  std::error_code ec;
  if (std::filesystem::is_directory(db_path, ec) &&
      (holds_any(db_path, {"lht", "cat", "fcs"}) || holds_any(lib_path, {"dht", "lat", "fcs"}))) {
    vm::meschrC(vpf_path);
    vm::meschrC(db_path.c_str());
    vm::informC(" Cannot export to %1%: <%2%> is inside a VPF library, not a VPF database.");
    return -1;
  }
  if (std::filesystem::is_directory(cov_path, ec) && !std::filesystem::is_empty(cov_path, ec) &&
      !holds_any(cov_path, {"fcs"})) {
    vm::meschrC(cov_path.c_str());
    vm::informC(" Cannot export to <%1%>: the directory exists and is not a VPF coverage.");
    return -1;
  }
  return 0;
}

}  // namespace

int vxcoveC(const char* coverage, const char* vpf_path, const char* tile_name, const char* ccf, int quality, int fca) {
  std::string cov = coverage ? coverage : "";
  // What it reads (the coverage, the CCF) no other user put in the way.
  if (!inputs_reached({cov}, ccf)) return -1;
  // A coverage named through a link is the coverage the link names, with
  // its workspace and its tables, which are named after it: not one looked
  // for beside the link.
  if (const std::string named = vm::base::trim_field(cov); !named.empty()) {
    std::error_code ec;
    const fs::path last = fs::path(named).lexically_normal();
    if (fs::is_symlink(last.has_filename() ? last : last.parent_path(), ec)) {
      const fs::path target = fs::canonical(last, ec);
      if (!ec) cov = target.string();
    }
  }
  // The workspace's tables, which hold the coverage's attributes.
  if (!inputs_reached({joined(vm::feat::coverage_workspace(full_name(cov)).string(), "mero")}, nullptr)) return -1;
  const std::string tile_in = tile_name ? tile_name : "";
  // Feature files, records and rows of the coverage found damaged while
  // the export reads it (each named where it is found).
  damage_watch damage;
  // What killed imports of this user left in the workspace read goes first.
  vm::feat::clear_killed_imports(vm::feat::coverage_workspace(full_name(cov)));
  // A coverage that is not there would only show as one without a
  // projection.
  if (!vm::cexistC(cov.c_str())) {
    vm::meschrC(cov.c_str());
    vm::informC(" Cannot export coverage %1%.");
    vm::informC("  Coverage does not exist.");
    return -1;
  }
  if (check_export_source(cov) != 0) return -1;
  // 1. A coverage with a mask file is not clean.
  if (vm::mexistC(joined(cov, "msk").c_str())) {
    vm::meschrC(cov.c_str());
    vm::informC(" MSK file exists. Cannot export coverage %1%. ");
    vm::informC("     Coverage must be CLEAN.");
    return -1;
  }
  // 2. The projection file.
  if (prj::prjexiC(cov.c_str(), 1) != 0) {
    vm::meschrC(cov.c_str());
    vm::informC(" Cannot export coverage %1%.");
    vm::informC("  Coverage is missing projection information.");
    return -1;
  }
  // 3. The VPF path's components. A tile is named as the library's
  // tileref.aft spells it, whatever the case and separator it was given
  // in: its directories are made with that spelling, so that every export
  // of the tile writes into the same directories.
  vpf_path_split split = split_vpf_path(vpf_path ? vpf_path : "", tile_in);
  if (split.failed == 0 && split.database_index >= 2 && !tile_in.empty() && tile_in != "#") {
    const std::vector<std::string>& e = split.entries;
    const int db = split.database_index, count = split.count;
    std::string lib;
    for (int i = count - 1; i >= db - 1; --i)
      lib = lib.empty() ? e[static_cast<std::size_t>(i)] : joined(lib, e[static_cast<std::size_t>(i)]);
    const std::string spelled = tileref_tile_name(lib, tile_in);
    if (!spelled.empty() && spelled != tile_in) split = split_vpf_path(vpf_path ? vpf_path : "", spelled);
  }
  const int n = split.count, d = split.database_index, failed = split.failed;
  std::vector<std::string>& parts = split.entries;
  if (failed != 0) {
    vm::informC(" Insufficient VPF pathname, need at least <vpf_db>/<lib>/<cover>:");
    vm::mesrtnC("vxcoveC");
    vm::meschrC(vpf_path);
    vm::nonftlC("    < %1% >");
    return -1;
  }
  // 4. Names from the components (entry 0 is the last tile component).
  auto join_range = [&](int hi, int lo) {
    std::string p;
    for (int i = hi; i >= lo; --i)
      p = p.empty() ? parts[static_cast<std::size_t>(i)] : joined(p, parts[static_cast<std::size_t>(i)]);
    return p;
  };
  const std::string root = join_range(n - 1, d + 1);
  std::string db_path = joined(root, parts[static_cast<std::size_t>(d)]);
  const std::string lib_name = parts[static_cast<std::size_t>(d - 1)];
  const std::string cov_name = parts[static_cast<std::size_t>(d - 2)];
  const std::string tile_path = d >= 3 ? join_range(d - 3, 0) : "";
  std::string lib_path = joined(db_path, lib_name), cov_path = joined(lib_path, cov_name);
  std::string prim_dir = tile_path.empty() ? cov_path : joined(cov_path, tile_path);
  // Where the export writes (the database, library, coverage and tile
  // folders) no one else may change: checked once, before any work.
  if (!vm::base::safe::run_place_safe({db_path, {}, true})) return -1;
  // One export at a time into the database; the checks of what is there
  // come after the wait.
  std::optional<export_lock> lock;
  lock.emplace(db_path);
  if (lock->held()) {
    undo_killed_exports_near(db_path);
    // A killed export's database undone was the folder locked: the lock
    // is taken again on what is there now.
    if (!lock->still_at_path()) {
      lock.reset();
      lock.emplace(db_path);
    }
  }
  if (!lock->held()) {
    vm::meschrC(db_path.c_str());
    vm::informC(" Cannot lock the VPF database <%1%> for the export.");
    return -1;
  }
  // What a killed export left of its stage is finished or taken away.
  if (std::error_code ec; std::filesystem::is_directory(db_path, ec)) finish_killed_stages(db_path);
  {
    std::vector<std::string> names(parts.begin(), parts.begin() + d + 1);
    if (check_export_target(names, db_path, lib_path, cov_path, vpf_path, tile_in) != 0) return -1;
  }
  // The database's and library's tables that the export adds its rows to:
  // one that cannot be read would be left behind unreadable.
  for (const std::string& table : {joined(db_path, "dht"), joined(db_path, "lat"), joined(lib_path, "lht"),
                                   joined(lib_path, "cat"), joined(lib_path, "grt")})
    if (vpf::vpfexist(table) && !opens(table)) {
      vm::meschrC(full_name(table).c_str());
      vm::informC(" Cannot export into the VPF table <%1%>: it cannot be read.");
      return -1;
    }
  const std::map<std::string, long long> rows_before = feature_table_rows(cov_path);
  const std::string user_cov_path = cov_path;
  // A failed export leaves its target as it was. It writes into a stage
  // inside the database, which it puts in place whole at its end (a new
  // database is made first, and goes again unless the export ends well);
  // where no stage can be made, it writes in place, and what it changes is
  // copied aside first and put back unless the export ends well.
  std::optional<export_guard> made, in_place;
  // The database the export makes is held while it works.
  vm::base::safe::Fd database_held;
  // The database is opened as what is at its name, never through a link of
  // another user: a database that is there is held as what it was checked
  // to be (another user's folder or link put at its name since is
  // refused); one that is not is made, exclusively. Where another user
  // puts an entry at the name and takes it away again while the export
  // looks (a folder others may write), the look is made again: her entry
  // met is refused as hers.
  for (int look = 0;; ++look) {
    const auto hers_at_name = [&] {
      struct stat st {};
      if (::lstat(db_path.c_str(), &st) != 0) return false;
      const auto no = vm::base::safe::entry_refused(st, db_path);
      if (no) vm::base::safe::report_refusal(*no);
      return no.has_value();
    };
    vm::base::safe::Walk at = vm::base::safe::open_dir(db_path);
    struct stat st {};
    if (!at.link.empty()) {
      vm::base::safe::report_refusal({at.link, "it is a link of another user"});
      return -1;
    }
    if (at && ::fstat(at.fd.get(), &st) == 0) {
      if (const auto no = vm::base::safe::entry_refused(st, db_path)) {
        vm::base::safe::report_refusal(*no);
        return -1;
      }
      database_held = std::move(at.fd);
      break;
    }
    if (at.error != ENOENT) {
      // Something there that is no folder (a user's file) is not the
      // export's to write into; another user's is refused as hers.
      if (hers_at_name()) return -1;
      cannot_prepare(db_path, at.error);
      return -1;
    }
    made.emplace(std::vector<std::string>{db_path});
    if (made->ready()) {
      if (const int made_st = create_vpf_database(db_path, parts[static_cast<std::size_t>(d)], database_held);
          made_st != 0) {
        if (made_st == -3) return -1;
        vm::mesrtnC("vxcoveC");
        nonftl_text(" Invalid VPF path name: " + std::string(vpf_path) + (tile_in.empty() ? "" : "/" + tile_in + " "));
        return -1;
      }
      break;
    }
    // Another user's entry put at the database's name meanwhile is what
    // stopped it: refused as hers; one that came and went is looked for
    // again.
    if (hers_at_name()) return -1;
    const int why = made->error();
    made.reset();
    if ((why == ENOENT || why == EEXIST) && look < 8) continue;
    cannot_prepare(db_path, why);
    return -1;
  }
  export_stage stage(db_path, lib_name, cov_name, tile_path);
  if (stage.refused()) return -1;
  if (stage.ready()) {
    // From here on the export writes into the stage only.
    db_path = stage.database();
    lib_path = joined(db_path, lib_name);
    cov_path = joined(lib_path, cov_name);
    prim_dir = tile_path.empty() ? cov_path : joined(cov_path, tile_path);
    parts.insert(parts.begin() + d, stage.name());
  } else if (!made) {
    in_place.emplace(std::vector<std::string>{db_path, lib_path, cov_path, prim_dir});
    if (!in_place->ready()) {
      cannot_prepare(db_path, in_place->error());
      return -1;
    }
  }
  // An end requested by a signal stops the export between its steps.
  const auto stopped = [] {
    if (!export_guard::interrupted()) return false;
    vm::informC(" Export interrupted: what it wrote is taken back.");
    return true;
  };
  // 5. The tile. One that tileref.aft does not list would write primitives
  // that no reader finds: the run ends in error.
  if (!tile_path.empty()) {
    int st = 0;
    {
      ProjectionVocabulary voc;
      st = check_tile(cov.c_str(), lib_path, cov_name, tile_path);
    }
    if (st == -2) {
      vm::meschrC(vm::base::absolute(joined(cov_path, tile_path)).c_str());
      vm::errorC("   Can not export vpf tiled coverage <%1%>");
    }
    if (st < 0) return -1;
  } else if (vpf::has_tileref(lib_path) && vm::base::lower(cov_name) != "tileref" &&
             vm::base::lower(cov_name) != "libref") {
    // A library with a tile reference keeps its coverages' primitives in
    // tile directories (MIL-STD-2407 tiling): readers look for them there
    // only, the tile and library reference coverages aside.
    vm::meschrC(lib_path.c_str());
    vm::meschrC(cov_name.c_str());
    vm::errorC(" Library <%1%> is tiled: export coverage <%2%> as a tile named in its tileref.aft.");
  }
  // 6. The directories.
  if (create_vpf_dirs(parts, static_cast<int>(parts.size()), d) != 0) {
    vm::mesrtnC("vxcoveC");
    nonftl_text(" Invalid VPF path name: " + std::string(vpf_path) + (tile_in.empty() ? "" : "/" + tile_in + " "));
    return -1;
  }
  if (stopped()) return -1;
  // 7. The conversion control file.
  ConvCtrlPtr cc;
  if (!read_ccf(ccf, cc)) return -1;
  // 8. The projection.
  prj::ProjectionRead projection;
  {
    ProjectionVocabulary voc;
    projection = prj::prjget(cov, 1);
    if (projection.status != 0) {
      vm::informC(" Error in reading projection definition.");
      return -1;
    }
  }
  const prj::ProjectionDefinition& pd = projection.def;
  const int sys = pd.Sys, units = pd.Iunit, sphere = pd.Sphere, datum = pd.Idat;
  const double xshift = pd.Xshift, yshift = pd.Yshift;
  const std::array<double, 15>& params = pd.Pparm;
  // 9. An existing grt must agree.
  if (check_grt(cov.c_str(), lib_path, sys, units) < 0) return -1;
  // 10. Database and library header tables. A header table that cannot be
  // written stops the export (its report names the file and why).
  {
    ProjectionVocabulary voc;
    if (export_lat(cov, db_path, lib_name, cc.get()) != 0) return -1;
  }
  if (export_dht(cov, db_path, cc.get()) != 0) return -1;
  // 11. The topology level.
  const int level = export_topology_level(cov.c_str(), cc.get());
  vm::mesintC(level);
  vm::informC(" VPF Topology Level %1% ");
  // 12. The other header tables.
  if (export_grt(cov, lib_path, units, sphere, sys, datum, std::span<const double, 15>(params), xshift, yshift,
                 cc.get()) != 0)
    return -1;
  held_back_cat cat;
  if (!stage.ready() && !cat.note(lib_path, cov_name)) return -1;
  if (export_lht(cov, lib_path, lib_name, level, cc.get()) != 0 ||
      export_cat(cov, lib_path, cov_name, level, cc.get(), quality) != 0)
    return -1;
  if (!stage.ready() && !cat.hold()) return -1;
  if (quality && (export_dqt(cov, 1, cov_path, tile_path, units, level, cc.get()) != 0 ||
                  export_dqt(cov, 3, cov_path, tile_path, units, level, cc.get()) != 0))
    return -1;
  if (stopped()) return -1;
  // 13. Node-arc tables and the node renumbering map.
  std::vector<std::int32_t> node_map;
  if (level > 0) {
    // Edges and nodes written from tables that failed to build would carry
    // no topology: the export ends here.
    if (build_node_arc_tables(cov.c_str(), " ") != 0) {
      vm::informC(" Cannot build extended node arc list. ");
      return -1;
    }
    std::int32_t nnodes = 0, ndahgh = 0, nxahgh = 0, ptnhgh = 0;
    natcntC(&nnodes, &ndahgh, &nxahgh, &ptnhgh);
    if (ndahgh != ptnhgh) vm::informC(" *** ( ndahgh != ptnhgh ) ***");
    if (nnodes < ndahgh) {
      node_map.assign(static_cast<std::size_t>(ndahgh) + 1, 0);
      std::int32_t next = 0;
      for (std::int32_t node = 1; node <= ndahgh; ++node) {
        std::int32_t entry = 0;
        ndagetC(node, &entry);
        if (entry != 0) node_map[static_cast<std::size_t>(node)] = ++next;
      }
    }
  }
  if (stopped()) return -1;
  // 14. Primitives.
  std::vector<text_subclass> text_subclasses;
  int text_count = 0, rings_dropped = 0;
  if (export_primitives(cov, cov_path, quality, tile_path, cc.get(), level,
                        node_map.empty() ? nullptr : node_map.data(), static_cast<int>(node_map.size()),
                        text_subclasses, text_count, &rings_dropped) == -1)
    return -1;
  // The library's extent covers what was written, also where the
  // primitives reach beyond the coverage's BND (a reader gives only the
  // features that meet the library's extent).
  if (std::array<double, 4> written{}; primitives_extent(prim_dir, written)) {
    ProjectionVocabulary voc;
    if (export_lat(cov, db_path, lib_name, cc.get(), written.data()) != 0) return -1;
  }
  if (stopped()) return -1;
  // 15. Feature classes.
  if (export_feature_classes(cov, cov_path, tile_path, cc.get(), text_subclasses, text_count, quality) != 0) return -1;
  if (stopped()) return -1;
  // 16. Elevations from a TIN.
  if (cc)
    for (const ccf_statement& s : cc->export_statements)
      if (s.code == kTin && s.valid && !s.args.empty() && upper(s.args[0]) != "IGNORE") {
        if (export_tin_z(prim_dir, joined(dir_of(cov), s.args[0]), 1) < 0) return -1;
        break;
      }
  // 17. Feature class attribute and index tables.
  // A coverage without a tile in a tiled library (the tile and library
  // references) has no tile to index (-4): it gets its fca and no feature
  // index tables. A table that could not be written ends the export; its
  // report names the file and why.
  if (fca) {
    const int listed = export_fca(cov_path, cc.get());
    if (listed < 0) {
      vm::meschrC(user_cov_path.c_str());
      vm::informC(" Cannot write the feature class attribute table of <%1%>.");
      return -1;
    }
    if (listed > 0) {
      const int fits = make_fits(cov_path, tile_path, cc.get(), level, cov);
      if (fits != 0 && !(fits == -4 && tile_path.empty())) {
        vm::meschrC(user_cov_path.c_str());
        vm::informC(" Cannot write the feature index tables of <%1%>.");
        return -1;
      }
    }
  }
  if (stopped()) return -1;
  // 18. Spatial indexes.
  if (create_spatial_indexes(cov, cov_path, tile_path) != 0) return -1;
  if (stopped()) return -1;
  // 19. The coverage's tabular database.
  char mdir[kPath], muser[9], mstem[33];
  vm::merarcC(cov.c_str(), mdir, muser, mstem);
  // 20. Value description tables and narratives: a table that a statement
  // asks for and that cannot be made fails the export (its report says
  // why).
  if (cc)
    for (const ccf_statement& s : cc->export_statements) {
      if (!s.valid) continue;
      if (s.code == kSetVdt && s.args.size() >= 3) {
        const std::string column = setvdt_column(cc.get(), s.args[0], s.args[1]);
        if (setvdt(cov_path, upper(s.args[0]) == "NULL" ? "N/A" : s.args[0], column, mdir, s.args[2], cc.get()) < 0)
          return -1;
      } else if (s.code == kCreateNarrative) {
        if (vxcove_narrative(s, db_path, lib_path, cov_path, prim_dir, cc.get()) < 0) return -1;
      }
    }
  // 21. The extra table of item definitions.
  if (quality && export_xitmdef(cov, cov_path) != 0) return -1;
  if (stopped()) return -1;
  // What the coverage holds and the export could not read or write (named
  // above) would be missing from the VPF coverage: nothing is put in place.
  if (damage.count() > 0) {
    nonftl_text(" The coverage <" + full_name(cov) + "> is damaged: " + std::to_string(damage.count()) +
                " of its features, primitives or rows cannot be exported.");
    return -1;
  }
  vm::informC("\n End vpfexport coverage.");
  free_convctrl(cc);
  if (stage.ready() && !stage.publish()) return -1;
  if (!cat.put_back()) return -1;
  if (made) made->commit();
  if (in_place) in_place->commit();
  report_counts(rows_written(rows_before, feature_table_rows(user_cov_path)), "features", "feature classes", " ");
  // Rings that do not close are dropped by the ring cleaning: said, never
  // silent.
  if (rings_dropped > 0) {
    vm::MESCHR(vok::counted(rings_dropped, "rings"));
    vm::INFORM(" Ring cleaning dropped %1%");
  }
  return 0;
}

int vxmero(const char* mero_path, const char* vpf_table, const char* ccf, int extra_option) {
  const std::string vpf_dir = dir_of(vpf_table ? vpf_table : "");
  // What killed imports of this user left in the workspace read goes first.
  if (char d[kPath] = {}, u[9] = {}, n[33] = {}; mero_path && vm::merpthC(mero_path, d, u, n) == 0) {
    // What it reads: the workspace's table folder (the table's files), the
    // CCF.
    const std::string workspace = *d ? std::string(d) : std::string(".");
    if (!inputs_reached({workspace, joined(workspace, "mero")}, ccf)) return -1;
    vm::feat::clear_killed_imports(workspace);
  }
  ConvCtrlPtr cc;
  if (!read_ccf(ccf, cc)) return -1;
  // The table, its index and its item definitions go into its folder: the
  // folder and everything in it no one else may change.
  if (vpf_table && !vm::base::safe::run_place_safe({vpf_dir.empty() ? std::string(".") : vpf_dir, {}, true})) return -1;
  const export_lock lock(vpf_dir.empty() ? std::string(".") : vpf_dir);
  if (!lock.held()) {
    vm::meschrC(vpf_dir.c_str());
    vm::informC(" Cannot lock the VPF database <%1%> for the export.");
    return -1;
  }
  // The table goes into a folder that is there and that the user may write
  // into: the coverage exports make the database, library and coverage
  // folders.
  // It is looked at as what is at its name now, never through a link of
  // another user: another user's folder put there since the check is
  // refused as hers (a folder of this user's or root's she cannot take
  // away again, in the sticky folder the check allows).
  {
    const std::string folder = vpf_dir.empty() ? std::string(".") : vpf_dir;
    struct stat st {};
    vm::base::safe::Walk at = vm::base::safe::open_dir(folder);
    if (!at.link.empty()) {
      vm::base::safe::report_refusal({at.link, "it is a link of another user"});
      return -1;
    }
    const bool found = at ? ::fstat(at.fd.get(), &st) == 0 : ::lstat(folder.c_str(), &st) == 0;
    if (found)
      if (const auto no = vm::base::safe::entry_refused(st, folder)) {
        vm::base::safe::report_refusal(*no);
        return -1;
      }
    if (!found || !S_ISDIR(st.st_mode) || ::euidaccess(folder.c_str(), W_OK | X_OK) != 0) {
      const int why = found && !S_ISDIR(st.st_mode) ? ENOTDIR : errno;
      vm::meschrC(full_name(folder).c_str());
      vm::meschrC(std::strerror(why));
      vm::informC(" Cannot export the table into the VPF directory <%1%>: %2%");
      return -1;
    }
  }
  // A table that is there is kept, as the coverage export keeps its
  // primitive tables.
  std::error_code there;
  if (vpf_table && (vm::base::readable(vpf_table) || std::filesystem::symlink_status(vpf_table, there).type() !=
                                                         std::filesystem::file_type::not_found)) {
    vm::meschrC(full_name(vpf_table ? vpf_table : "").c_str());
    vm::informC("VPF table <%1%> already exists");
    return -1;
  }
  // A failed export leaves the directory as it was.
  export_guard guard({vpf_dir.empty() ? std::string(".") : vpf_dir});
  if (!guard.ready()) {
    cannot_prepare(vpf_dir, guard.error());
    return -1;
  }
  char dir[kPath], user[9], name[33];
  vm::merpthC(mero_path, dir, user, name);
  mero_table_rec h;
  if (open_mero(h, mero_path) != 0) {
    vm::mesrtnC("vxmero");
    vm::meschrC(mero_path);
    vm::fatalC(" Can't open input MERO file: < %1% >");
  }
  const int ch = static_cast<int>(h.channel);
  std::vector<char> rec(std::max<std::size_t>(h.record.size(), 1));
  if (vm::mergetC(ch, 1, rec.data()) != 0) {
    vm::nonftlC(" vxmero: Empty MERO file, not exported");
    vm::merclsC(ch);
    return -2;
  }
  long long rows = 0;
  if (export_mero(h, mero_path, vpf_table ? vpf_table : "", cc.get(), &rows) != 0) {
    vm::mesrtnC("vxmero");
    vm::meschrC(name);
    vm::fatalC(" Failed to export MERO table <%1%> ");
  }
  if (extra_option && write_x_itmdef(h, vpf_dir, cc.get()) != 0)
    vm::fatalC(" Failed to output MERO item definition to extra table.");
  vm::merclsC(ch);
  if (vxmero_dump()) dump_convctrl(cc.get());
  guard.commit();
  // The rows counted as they were written.
  report_counts({{file_of(vpf_table ? vpf_table : ""), rows}}, "rows", "tables", " ");
  return 0;
}

}  // namespace plx
