#include "dfad_to_cover.hpp"

#include <array>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "description.hpp"
#include "vmfeat/mero_file.hpp"
#include "process/run_summary.hpp"
#include "vmbase/dirservices.hpp"
#include "vmbase/msg.hpp"
#include "vmbase/path.hpp"
#include "vmfeat/mero.hpp"
#include "vmfeat/relate_lists.hpp"
#include "voklib/workspaces.hpp"

namespace quandril {
namespace {

constexpr double kUnitsPerDegree = 36000.0;
constexpr int kPathBuf = 129;

// ---- names and messages ----------------------------------------------------

void inform1(std::string_view tmpl, std::string_view value) {
  vm::MESCHR(value);
  vm::INFORM(tmpl);
}

[[noreturn]] void fatal1(std::string_view tmpl, std::string_view value) {
  vm::MESCHR(value);
  vm::FATAL(tmpl);
}

std::string mero_dir_of(const std::string& cov) {
  char dir[kPathBuf], user[16], stem[40];
  if (vm::merarcC(cov.c_str(), dir, user, stem) != 0) return {};
  return dir;
}

std::string table_stem(const std::string& cov) {
  char dir[kPathBuf], user[16], stem[40];
  if (vm::merarcC(cov.c_str(), dir, user, stem) != 0) return {};
  return stem;
}

// ---- tables ----------------------------------------------------------------

mero_item_def item(const char* name, int width, int type, int output_width) {
  return mero_item_def{name, 0, width, type, -1, output_width};
}

std::unique_ptr<mero_file> create_code_table(const std::string& cov, const char* suffix,
                                             std::span<const mero_item_def> items) {
  return create_mero_file(mero_dir_of(cov), table_stem(cov) + "." + suffix, static_cast<int>(items.size()), items);
}

std::unique_ptr<mero_file> create_xcode_table(const std::string& cov) {
  const std::array items{item("FACODE", 4, 5, 5),  item("HEIGHT", 4, 5, 5),      item("FICODE", 4, 5, 5),
                         item("SMCCODE", 4, 5, 5), item("ORIENTATION", 2, 5, 3), item("LENGTH", 2, 5, 3),
                         item("WIDTH", 2, 5, 3)};
  return create_code_table(cov, "XCODE", items);
}

std::unique_ptr<mero_file> create_acode_table(const std::string& cov) {
  const std::array items{item("FACODE", 4, 5, 5),  item("HEIGHT", 4, 5, 5), item("FICODE", 4, 5, 5),
                         item("SMCCODE", 4, 5, 5), item("DIRECT", 1, 3, 1), item("WIDTH", 2, 5, 3)};
  return create_code_table(cov, "ACODE", items);
}

std::unique_ptr<mero_file> create_pcode_table(const std::string& cov) {
  const std::array items{item("FACODE", 4, 5, 5),      item("HEIGHT", 4, 5, 5),      item("FICODE", 4, 5, 5),
                         item("SMCCODE", 4, 5, 5),     item("NSTRUCT_PSK", 2, 5, 5), item("PCT_TREE_COV", 2, 5, 5),
                         item("PCT_ROOF_COV", 2, 5, 5)};
  return create_code_table(cov, "PCODE", items);
}

std::unique_ptr<mero_file> create_nat_table(const std::string& cov) {
  const std::string stem = table_stem(cov);
  const std::string num = stem + "#", id = stem + "-ID";
  const std::array items{item("ARC#", 4, 5, 5), item(num.c_str(), 4, 5, 5), item(id.c_str(), 4, 5, 5),
                         item("MAGNITUDE", 4, 5, 8), item("LONGITUDE", 4, 5, 8)};
  auto t = create_code_table(cov, "NAT", items);
  // The table's data lies in the coverage, as its other attribute tables'.
  char path[kPathBuf];
  if (t && t->channel > 0 && (vm::anameC(cov.c_str(), path, 20) != 0 || vm::merxtnC(t->channel, path) != 0))
    t->usable = 0;
  return t;
}

// The standard attribute table of a feature class, reopened for writing.
std::unique_ptr<mero_file> create_attribute_table(const std::string& cov, int cls, const char* suffix) {
  const int ch = vm::mercatC(cov.c_str(), cls, " ", 0);
  if (ch > 0) vm::merclsC(ch);
  return open_mero_file(mero_dir_of(cov), table_stem(cov) + "." + suffix, 2);
}

void put_at(mero_file& t, int record) {
  if (t.channel <= 0 || vm::merputC(t.channel, record, t.record.data()) != 0) t.usable = 0;
}

void append(mero_file& t) {
  t.record_count += 1;
  put_at(t, t.record_count);
}

void code_fields(const dfad_feature_record& f, mero_file& t) {
  encode_mero_item("FACODE", f.fac_number, "", t);
  encode_mero_item("HEIGHT", f.height, "", t);
  encode_mero_item("FICODE", f.fic, "", t);
  encode_mero_item("SMCCODE", f.smc, "", t);
}

void write_xcode_record(const dfad_feature_record& f, mero_file& t) {
  code_fields(f, t);
  encode_mero_item("ORIENTATION", f.first_descriptor, "", t);
  encode_mero_item("LENGTH", f.second_descriptor, "", t);
  encode_mero_item("WIDTH", f.third_descriptor, "", t);
  append(t);
}

void write_acode_record(const dfad_feature_record& f, mero_file& t) {
  code_fields(f, t);
  encode_mero_item("DIRECT", f.first_descriptor, "", t);
  encode_mero_item("WIDTH", f.second_descriptor, "", t);
  append(t);
}

void write_pcode_record(const dfad_feature_record& f, mero_file& t) {
  code_fields(f, t);
  encode_mero_item("NSTRUCT_PSK", f.first_descriptor, "", t);
  encode_mero_item("PCT_TREE_COV", f.second_descriptor, "", t);
  encode_mero_item("PCT_ROOF_COV", f.third_descriptor, "", t);
  append(t);
}

void write_pat_record(mero_file& t, const std::string& cover, int record, int id) {
  encode_mero_item("AREA", 0, "", t);
  encode_mero_item("PERIMETER", 0, "", t);
  encode_mero_item(cover + "#", record, "", t);
  encode_mero_item(cover + "-ID", id, "", t);
  put_at(t, record);
}

void write_nat_record(arc_target& target, int node, int arc, int magnitude, int longitude) {
  mero_file& t = *target.nat;
  encode_mero_item("ARC#", arc, "", t);
  encode_mero_item(target.cover + "#", node, "", t);
  encode_mero_item(target.cover + "-ID", node, "", t);
  encode_mero_item("MAGNITUDE", magnitude, "", t);
  encode_mero_item("LONGITUDE", longitude, "", t);
  put_at(t, node);
}

// ---- arcs --------------------------------------------------------------------

void write_arc(const arc_builder& b, arc_target& target) {
  if (b.n <= 0) return;
  auto rec = std::make_unique<arc_builder>(b);
  if (rec->n == 1) {
    // A single vertex is stored twice.
    rec->xy[2] = rec->xy[0];
    rec->xy[3] = rec->xy[1];
    rec->n = 2;
  }
  int number = 0;
  if (vm::arcwtC(target.arc_unit, &number, rec.get()) != 0) return;
  target.arcs = number;
  double length = 0;
  for (int i = 1; i < rec->n; ++i) {
    const double dx = rec->xy[2 * i] - rec->xy[2 * i - 2], dy = rec->xy[2 * i + 1] - rec->xy[2 * i - 1];
    length += std::sqrt(dx * dx + dy * dy);
  }
  mero_file& t = *target.aat;
  encode_mero_item("FNODE#", b.fnode, "", t);
  encode_mero_item("TNODE#", b.tnode, "", t);
  encode_mero_item("LPOLY#", 0, "", t);
  encode_mero_item("RPOLY#", 0, "", t);
  encode_mero_item("LENGTH", length, "", t);
  encode_mero_item(target.cover + "#", number, "", t);
  encode_mero_item(target.cover + "-ID", b.id, "", t);
  put_at(t, number);
}

void add_vertex(arc_builder& b, double x, double y) {
  b.xy[2 * b.n] = x;
  b.xy[2 * b.n + 1] = y;
  ++b.n;
}

// Keeps the last vertex as the first of the next arc.
void restart_at_last(arc_builder& b) {
  b.xy[0] = b.xy[2 * b.n - 2];
  b.xy[1] = b.xy[2 * b.n - 1];
  b.n = 1;
}

double vertex_x(const feature_point& p, const manuscript_origin& o) { return o.lon0 + p.longitude / kUnitsPerDegree; }
double vertex_y(const feature_point& p, const manuscript_origin& o) {
  return o.lat0 + std::abs(p.latitude) / kUnitsPerDegree;
}

// A full arc that more vertices follow: written, and the next one starts at
// its last vertex, which becomes a node between the two.
void split_full_arc(arc_builder& b, arc_target& t, int& n) {
  write_arc(b, t);
  restart_at_last(b);
  b.fnode = b.tnode;
  b.tnode = b.fnode + 1;
  ++n;
  write_nat_record(t, b.fnode, n + 1, 0, 0);
}

}  // namespace

void line_feature_to_arcs(std::span<const feature_point> points, const manuscript_origin& origin, arc_builder& b,
                          arc_target& t) {
  int n = vm::arcrecC(t.arc_unit);
  if (n < 0) n = 0;
  b.n = 0;
  write_nat_record(t, b.fnode, n + 1, 0, 0);
  for (std::size_t i = 0; i < points.size(); ++i) {
    const feature_point& p = points[i];
    const bool more = i + 1 < points.size();
    add_vertex(b, vertex_x(p, origin), vertex_y(p, origin));
    if (p.latitude < 0) {
      // A flagged point ends this arc; the next point starts one that does
      // not touch it.
      write_nat_record(t, b.tnode, n + 1, p.latitude, p.longitude);
      write_arc(b, t);
      b.n = 0;
      b.fnode = b.tnode + 1;
      b.tnode = b.fnode + 1;
      if (more) {
        ++n;
        write_nat_record(t, b.fnode, n + 1, -p.latitude, p.longitude);
      }
    } else if (b.n == vm::kArcMaxVertices && more) {
      // Only when points follow: a line whose last point fills the arc ends
      // with that arc.
      split_full_arc(b, t, n);
    }
  }
  if (b.n > 0) {
    write_arc(b, t);
    write_nat_record(t, b.tnode, n + 1, 0, 0);
    b.fnode = b.tnode + 1;
    b.tnode = b.fnode + 1;
  }
  b.n = 0;
}

void area_feature_to_arcs(std::span<const feature_point> points, int fac_number, const manuscript_origin& origin,
                          arc_builder& b, arc_target& t) {
  int n = vm::arcrecC(t.arc_unit);
  if (n < 0) n = 0;
  const int start = b.fnode;
  b.n = 0;
  write_nat_record(t, start, n + 1, 0, 0);
  for (std::size_t i = 0; i < points.size(); ++i) {
    const feature_point& p = points[i];
    const bool more = i + 1 < points.size();
    add_vertex(b, vertex_x(p, origin), vertex_y(p, origin));
    if (p.latitude < 0) {
      // The outline goes on through the flagged point, which becomes a node.
      write_nat_record(t, b.tnode, n + 1, p.latitude, p.longitude);
      write_arc(b, t);
      restart_at_last(b);
      b.fnode = b.tnode;
      b.tnode = b.fnode + 1;
      ++n;
    } else if (b.n == vm::kArcMaxVertices && more) {
      split_full_arc(b, t, n);
    }
  }
  if (b.n > 0) {
    if (fac_number == 1) {
      // The boundary feature comes without its closing vertex.
      if (b.n == vm::kArcMaxVertices) split_full_arc(b, t, n);
      add_vertex(b, vertex_x(points.front(), origin), vertex_y(points.front(), origin));
    }
    b.tnode = start;
    write_arc(b, t);
    b.fnode = b.fnode + 1;
    b.tnode = b.fnode + 1;
  }
  b.n = 0;
}

void write_prj_file(const std::string& cov) {
  char path[kPathBuf];
  std::FILE* f = vm::anameC(cov.c_str(), path, 28) == 0 ? std::fopen(path, "w") : nullptr;
  bool ok = f != nullptr;
  if (f) {
    ok = std::fputs("PROJECTION GEOGRAPHIC\nSPHEROID WGS84\nUNITS DD\nPARAMETERS\n", f) >= 0;
    ok = std::fclose(f) == 0 && ok;
  }
  // A coverage left without its projection file is said, not passed over.
  if (!ok) inform1("Error creating projection file for %1%", cov);
}

std::string format_dsi_latitude(std::string_view t) {
  const auto c = [&](std::size_t i) { return i < t.size() ? t[i] : ' '; };
  char buf[32];
  std::snprintf(buf, sizeof buf, "%s %s %s %c", substring(t, 0, 1).c_str(), substring(t, 2, 3).c_str(),
                substring(t, 4, 7).c_str(), c(8));
  return buf;
}

std::string format_dsi_longitude(std::string_view t) {
  const auto c = [&](std::size_t i) { return i < t.size() ? t[i] : ' '; };
  char buf[32];
  std::snprintf(buf, sizeof buf, "%s %s %s %c", substring(t, 0, 2).c_str(), substring(t, 3, 4).c_str(),
                substring(t, 5, 8).c_str(), c(9));
  return buf;
}

namespace {

void print_manuscript_summary(const dsh_record& dsh, const dsi_record& dsi) {
  switch (dsh.level) {
    case 0: vm::INFORM("DFAD Level 1 Manuscript"); break;
    case 2: vm::INFORM("DFAD Level 3-C Manuscript"); break;
    case 5: vm::INFORM("DFAD Level 1-C Manuscript"); break;
    case 7: vm::INFORM("DFAD Level 2 Manuscript"); break;
    default: vm::INFORM("Unknown DFAD level for manuscript"); break;
  }
  const int wac = dsh.wac_number, c200 = dsh.series200_cell, c50 = dsh.series50_cell;
  vm::MESINT(wac);
  vm::MESINT(c200);
  vm::MESINT(c50);
  vm::INFORM("WAG (WAC) number: %1%  Series 200 cell: %2%  Series 50 cell: %3%");
  vm::MESCHR(std::string(dsi.DATASETREF));
  vm::MESCHR(std::string(dsi.EDITION));
  vm::INFORM("Data Set reference number: %1%   Edition: %2%");
  inform1("Compilation date: %1%", dsi.COMPDATE);
  vm::MESCHR(format_dsi_latitude(dsi.sw_lat));
  vm::MESCHR(format_dsi_longitude(dsi.sw_lon));
  vm::INFORM("Geographic extent: (%1%, %2%) SW");
  vm::MESCHR(format_dsi_latitude(dsi.ne_lat));
  vm::MESCHR(format_dsi_longitude(dsi.ne_lon));
  vm::INFORM("                   (%1%, %2%) NE");
  std::string_view word = "Unknown";
  switch (dsi.SECURITY) {
    case 'C': word = "CONFIDENTIAL"; break;
    case 'R': word = "RESTRICTED"; break;
    case 'S': word = "SECRET"; break;
    case 'T': word = "TOP SECRET"; break;
    case 'U': word = "UNCLASSIFIED"; break;
    default: break;
  }
  vm::MESCHR(word);
  vm::MESCHR(std::string(dsi.SECDESC));
  vm::INFORM("Security Classification: %1%   %2%\n");
}

void save_code_relates(const std::string& ws, const std::string& lname, const std::string& pname, int n) {
  const auto table_path = [&](const std::string& name, const char* suffix) {
    char joined[kPathBuf], full[kPathBuf];
    if (vm::ejoinC(ws.c_str(), (name + suffix).c_str(), joined) != 0 || vm::anameC(joined, full, -17) != 0)
      return std::string();
    return std::string(full);
  };
  const auto save = [&](const std::string& name) {
    const std::string file = table_path(name, ".RELATE");
    if (file.empty() || vm::relsavC(file.c_str()) != 0) inform1("Error saving relates to %1%", name + ".RELATE");
  };
  const std::string lid = lname + "-ID", pid = pname + "-ID";
  vm::reliniC();
  vm::reladdC(("ACODE" + std::to_string(n)).c_str(), table_path(lname, ".ACODE").c_str(), "MERO", lid.c_str(), "FACODE",
              "ORDERED", "RW");
  vm::reladdC(("XCODE" + std::to_string(n)).c_str(), table_path(lname, ".XCODE").c_str(), "MERO", lid.c_str(), "FACODE",
              "ORDERED", "RW");
  save(lname);
  vm::reliniC();
  vm::reladdC(("PCODE" + std::to_string(n)).c_str(), table_path(pname, ".PCODE").c_str(), "MERO", pid.c_str(), "FACODE",
              "ORDERED", "RW");
  save(pname);
  vm::reliniC();
}

void write_manuscript_tics(const std::string& cov, const dsh_record& dsh, const manuscript_origin& o) {
  const int ch = vm::ticopnC(cov.c_str(), 2, 1);
  if (ch <= 0) fatal1("Unable to open TIC file in coverage < %1% >", cov);
  const double top = o.lat0 + dsh.lat_extent / kUnitsPerDegree, right = o.lon0 + dsh.lon_extent / kUnitsPerDegree;
  const vm::TicRecord tics[] = {{o.lon0, o.lat0, 1}, {o.lon0, top, 2}, {right, top, 3}, {right, o.lat0, 4}};
  for (const vm::TicRecord& t : tics) {
    int n = 0;
    vm::ticwtC(ch, &n, &t);
  }
  vm::ticclsC(ch);
}

void write_boundary(const std::string& cov) {
  const int ch = vm::mercatC(cov.c_str(), 12, "", 0);
  if (ch <= 0) inform1("Error createing coverage %1% bnd mero file", cov);
  else vm::merclsC(ch);
  double box[4];
  vm::boxarcC(cov.c_str(), box);
  vm::boxsetC(cov.c_str(), box);
}

// One coverage of a manuscript while its features are converted.
struct Side {
  std::string path;   // the coverage
  std::string cover;  // its table prefix (DS01L)
  std::unique_ptr<mero_file> aat, nat, code;
  std::unique_ptr<arc_builder> builder = std::make_unique<arc_builder>();
  arc_target target;
};

void open_side(Side& s, const std::string& ws, const char* name) {
  char path[kPathBuf];
  if (vm::ejoinC(ws.c_str(), name, path) != 0) fatal1("Error creating coverage: < %1% >", name);
  s.path = path;
  s.cover = name;
  if (vm::ccreatC(path) != 0) fatal1("Error creating coverage: < %1% >", path);
}

void convert_points(const dfad_feature_record& f, const manuscript_origin& o, int lab_unit, mero_file& pat,
                    const std::string& cover) {
  for (const feature_point& p : f.points) {
    vm::LabRecord rec{};
    rec.id = f.fac_number;
    rec.poly = 0;
    const double x = o.lon0 + p.longitude / kUnitsPerDegree, y = o.lat0 + p.latitude / kUnitsPerDegree;
    const double d[6] = {x, y, x, y, x, y};
    std::memcpy(rec.d, d, sizeof d);
    int number = 0;
    if (vm::labwtC(lab_unit, &number, &rec) != 0) continue;
    // One attribute record per label, at the label's number: the label of
    // that number is this feature's.
    write_pat_record(pat, cover, number, f.fac_number);
  }
}

// The workspace a conversion makes: removed again with all it holds unless
// the conversion ends well, also when a fatal report ends the run.
class new_workspace {
 public:
  // `keep_folder`: the folder was there (empty) before; only what the
  // conversion put into it goes.
  new_workspace(std::string path, bool keep_folder)
      : path_(std::move(path)), keep_folder_(keep_folder), at_exit_([this] { remove(); }) {}
  ~new_workspace() { remove(); }
  new_workspace(const new_workspace&) = delete;
  new_workspace& operator=(const new_workspace&) = delete;
  void keep() {
    path_.clear();
    at_exit_.release();
  }

 private:
  // Everything of it lies inside its directory: the coverages, the tables
  // and their data.
  void remove() {
    if (path_.empty()) return;
    std::error_code ec;
    if (keep_folder_) {
      std::vector<std::filesystem::path> made;
      for (const auto& e : std::filesystem::directory_iterator(path_, ec)) made.push_back(e.path());
      for (const auto& p : made) std::filesystem::remove_all(p, ec);
    } else {
      std::filesystem::remove_all(path_, ec);
    }
    path_.clear();
  }
  std::string path_;
  bool keep_folder_ = false;
  vm::base::ExitHookScope at_exit_;
};

// The end-of-file record is always written in the paired form: after the
// words read of it, the 4 zero bytes that end its last pair, and nothing
// more. 4 when so; fewer when the file is cut, 5 for other data.
int bytes_after_eof_record(dfad_stream& s) {
  unsigned char rest[5] = {};
  const std::size_t n = std::fread(rest, 1, sizeof rest, s.file.get());
  if (n < 4) return static_cast<int>(n);
  return n == 4 && rest[0] == 0 && rest[1] == 0 && rest[2] == 0 && rest[3] == 0 ? 4 : 5;
}

}  // namespace

int dfad_to_cover(vm::CFStr dfad_name, vm::CFStr workspace_name) {
  const std::string dfad = vm::sub_env(vm::f772cee(dfad_name));
  const std::string ws_name = vm::sub_env(vm::f772cee(workspace_name));

  auto stream = dfad_stream_open(dfad.c_str(), "rb");
  if (!stream->file) fatal1("Error opening DFAD file: < %1% >", dfad);
  dfad_stream& s = *stream;

  char full[kPathBuf];
  if (vm::anameC(ws_name.c_str(), full, 0) != 0) {
    dfad_stream_close(std::move(stream));
    fatal1("Error creating workspace: < %1% >", ws_name);
  }
  const std::string ws = full;
  if (vok::wrkexiC(ws.c_str())) {
    dfad_stream_close(std::move(stream));
    vm::MESCHR(ws_name);
    vm::NONFTL("Workspace already exists: < %1% >");
    return -1;
  }
  // A folder that is there and holds what is no workspace is the user's:
  // the coverages are not put beside its files. An empty one is used, and
  // emptied again should the conversion fail.
  std::error_code ec;
  const auto there = std::filesystem::symlink_status(ws, ec).type();
  const bool empty_dir = there == std::filesystem::file_type::directory && std::filesystem::is_empty(ws, ec) && !ec;
  if (there != std::filesystem::file_type::not_found && !empty_dir) {
    dfad_stream_close(std::move(stream));
    vm::MESCHR(ws_name);
    vm::NONFTL("Exists and is not a workspace: < %1% >");
    return -1;
  }
  // Tested again as it is made: a workspace put there since is not taken.
  if (vok::wrkcreC(ws.c_str()) != 0) {
    // The system's reason first: the fatal report ends the run.
    if (const std::string why = vm::base::unwritable_reason(ws); !why.empty()) {
      vm::MESCHR(why);
      vm::INFORM("%1%");
    }
    fatal1("Error creating workspace: < %1% >", ws_name);
  }
  new_workspace made(ws, empty_dir);

  std::vector<vok::written_count> counts;
  const auto done = [&] {
    dfad_stream_close(std::move(stream));
    inform1("Done converting %1%.", dfad);
    made.keep();
    vok::report_counts(counts, "features", "data sets");
    return 0;
  };

  for (int n = 1;; ++n) {
    // An end met by a read that failed (the file cut in the end words or the
    // checksum of a manuscript's last block) is no end of the file: the
    // header read below reports it as the corrupt file it is.
    if (dfad_stream_eof(s) && s.status == kStatusOk) return done();
    const dsh_record dsh = read_dsh(s);
    if (s.status != kStatusOk) {
      dfad_stream_close(std::move(stream));
      vm::INFORM("Error reading DFAD header, possibly a corrupt file.");
      return -1;
    }
    if (dsh.level == kEndOfFileLevel) {
      vm::INFORM("End of DFAD file.");
      // After the end-of-file record only the rest of its zero word may
      // follow; more is data of no manuscript, which would go unconverted.
      if (const int rest = bytes_after_eof_record(s); rest != 4) {
        dfad_stream_close(std::move(stream));
        vm::MESCHR(dfad);
        if (rest < 4) vm::NONFTL("The DFAD file ends inside its end-of-file record: < %1% >");
        else vm::NONFTL("Unexpected data after the end-of-file record of the DFAD file: < %1% >");
        return -1;
      }
      return done();
    }
    const dsi_record dsi = read_dsi(s);
    vm::MESINT(n);
    vm::INFORM("\nData Set #%1%...");
    print_manuscript_summary(dsh, dsi);
    acc_record acc = read_acc(s);
    if (s.bad_numbers > 0) {
      dfad_stream_close(std::move(stream));
      vm::MESINT(n);
      vm::NONFTL("Invalid number in the ACC record of data set %1%, possibly a corrupt file.");
      return -1;
    }

    char lname[16], pname[16];
    std::snprintf(lname, sizeof lname, "DS%02dL", n);
    std::snprintf(pname, sizeof pname, "DS%02dP", n);
    Side l, p;
    open_side(l, ws, lname);
    open_side(p, ws, pname);

    for (const Side* side : {&l, &p}) {
      manuscript_description d{dsh, dsi, acc, mero_dir_of(side->path), table_stem(side->path) + ".DES"};
      write_des_table(d);
    }
    acc.subregions.clear();

    auto xcode = create_xcode_table(l.path);
    l.code = create_acode_table(l.path);
    p.code = create_pcode_table(p.path);

    for (Side* side : {&l, &p}) {
      side->target.arc_unit = vm::arccreC(side->path.c_str(), 1, 1);
      if (side->target.arc_unit <= 0) fatal1("Unable to create ARC file in coverage < %1% >", side->path);
    }
    l.aat = create_attribute_table(l.path, 2, "AAT");
    p.aat = create_attribute_table(p.path, 2, "AAT");
    const int lab_unit = vm::labcreC(l.path.c_str(), 1, 1);
    if (lab_unit <= 0) fatal1("Unable to create LAB file in coverage < %1% >", l.path);
    auto pat = create_attribute_table(l.path, 1, "PAT");
    write_prj_file(l.path);
    write_prj_file(p.path);
    l.nat = create_nat_table(l.path);
    p.nat = create_nat_table(p.path);
    if (!xcode || !l.code || !p.code || !l.aat || !p.aat || !pat || !l.nat || !p.nat)
      fatal1("Error creating coverage: < %1% >", l.path);

    for (Side* side : {&l, &p}) {
      *side->builder = arc_builder{};
      side->builder->fnode = 1;
      side->builder->tnode = 2;
      side->target.aat = side->aat.get();
      side->target.nat = side->nat.get();
      side->target.cover = side->cover;
    }
    s.word_counter = 0;
    s.block_sum = 0;

    const manuscript_origin origin{dsh.origin_lon / kUnitsPerDegree, dsh.origin_lat / kUnitsPerDegree};
    long long features = 0;
    for (;;) {
      int words = 0;
      dfad_feature_record f = read_dfad_feature(s, &words);
      if (s.status == kStatusChecksum) {
        // A block whose checksum disagrees: the feature it ends in is left
        // out, and the conversion goes on after its words.
        vm::MESINT(f.fac_number);
        vm::MESINT(n);
        vm::INFORM("Checksum error in feature %1% of data set %2%: feature left out");
        skip_dfad_feature_rest(s, f, words);
        if (s.status != kStatusOk || dfad_stream_eof(s)) vm::FATAL("End of file error");
        continue;
      }
      // A feature that could not be read whole is not converted.
      if (s.status != kStatusOk) vm::FATAL("End of file error");
      if (f.type == kEndOfManuscript) break;
      if (f.type == kLineFeature) {
        l.builder->id = f.fac_number;
        line_feature_to_arcs(f.points, origin, *l.builder, l.target);
        write_acode_record(f, *l.code);
      } else if (f.type == kAreaFeature) {
        p.builder->id = f.fac_number;
        area_feature_to_arcs(f.points, f.fac_number, origin, *p.builder, p.target);
        write_pcode_record(f, *p.code);
      } else {
        convert_points(f, origin, lab_unit, *pat, l.cover);
        write_xcode_record(f, *xcode);
      }
      ++features;
      if (dfad_stream_eof(s)) vm::FATAL("End of file error");
    }
    skip_to_block_end(s);

    vm::arcclsC(l.target.arc_unit);
    vm::arcclsC(p.target.arc_unit);
    vm::labclsC(lab_unit);
    free_mero_file(std::move(l.aat));
    free_mero_file(std::move(p.aat));
    free_mero_file(std::move(pat));
    free_mero_file(std::move(xcode));
    free_mero_file(std::move(l.code));
    free_mero_file(std::move(p.code));
    free_mero_file(std::move(l.nat));
    free_mero_file(std::move(p.nat));

    write_boundary(l.path);
    write_boundary(p.path);
    save_code_relates(ws, lname, pname, n);
    write_manuscript_tics(l.path, dsh, origin);
    write_manuscript_tics(p.path, dsh, origin);
    counts.push_back({"Data set " + std::to_string(n), features});
  }
}

}  // namespace quandril
