#include "dfad_to_cover.hpp"

#include <array>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "description.hpp"
#include "quandril.hpp"
#include "vmfeat/mero_file.hpp"
#include "process/run_summary.hpp"
#include "vmbase/dirservices.hpp"
#include "vmbase/end_request.hpp"
#include "vmbase/msg.hpp"
#include "vmbase/safe_path.hpp"
#include "vmbase/staged_output.hpp"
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

// A step that failed: its report, then false (or -1) for the caller to
// pass on.
bool nonftl1(std::string_view tmpl, std::string_view value) {
  vm::MESCHR(value);
  vm::NONFTL(tmpl);
  return false;
}
int failed1(std::string_view tmpl, std::string_view value) {
  nonftl1(tmpl, value);
  return -1;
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

}  // namespace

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

namespace {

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

}  // namespace

std::unique_ptr<mero_file> create_aat_table(const std::string& cov) { return create_attribute_table(cov, 2, "AAT"); }
std::unique_ptr<mero_file> create_pat_table(const std::string& cov) { return create_attribute_table(cov, 1, "PAT"); }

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
  if (!t.usable) target.failed = true;
}

// ---- arcs --------------------------------------------------------------------

void write_aat_record(const arc_builder& b, int number, double length, arc_target& target) {
  mero_file& t = *target.aat;
  encode_mero_item("FNODE#", b.fnode, "", t);
  encode_mero_item("TNODE#", b.tnode, "", t);
  encode_mero_item("LPOLY#", 0, "", t);
  encode_mero_item("RPOLY#", 0, "", t);
  encode_mero_item("LENGTH", length, "", t);
  encode_mero_item(target.cover + "#", number, "", t);
  encode_mero_item(target.cover + "-ID", b.id, "", t);
  put_at(t, number);
  if (!t.usable) target.failed = true;
}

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
  if (vm::arcwtC(target.arc_unit, &number, rec.get()) != 0) {
    target.failed = true;
    return;
  }
  target.arcs = number;
  double length = 0;
  for (int i = 1; i < rec->n; ++i) {
    const double dx = rec->xy[2 * i] - rec->xy[2 * i - 2], dy = rec->xy[2 * i + 1] - rec->xy[2 * i - 1];
    length += std::sqrt(dx * dx + dy * dy);
  }
  write_aat_record(b, number, length, target);
}

namespace {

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

bool write_prj_file(const std::string& cov) {
  char path[kPathBuf];
  std::FILE* f = vm::anameC(cov.c_str(), path, 28) == 0 ? std::fopen(path, "w") : nullptr;
  bool ok = f != nullptr;
  int why = f ? 0 : errno;
  if (f) {
    ok = std::fputs("PROJECTION GEOGRAPHIC\nSPHEROID WGS84\nUNITS DD\nPARAMETERS\n", f) >= 0;
    if (!ok) why = errno;
    // What stdio held back is written at the close.
    if (std::fclose(f) != 0 && ok) {
      ok = false;
      why = errno;
    }
  }
  // A coverage left without its projection file is said, not passed over.
  if (!ok) {
    vm::MESCHR(cov);
    vm::MESCHR(std::string_view(why != 0 ? std::strerror(why) : "cannot write"));
    vm::NONFTL("Error creating projection file for %1%: %2%");
  }
  return ok;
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

// The relates are written into `ws` and name the tables where the workspace
// is to be, `place` (the same but while the workspace is made elsewhere).
bool save_code_relates(const std::string& ws, const std::string& place, const std::string& lname,
                       const std::string& pname, int n) {
  const auto path_in = [&](const std::string& dir, const std::string& name, const char* suffix) {
    char joined[kPathBuf], full[kPathBuf];
    if (vm::ejoinC(dir.c_str(), (name + suffix).c_str(), joined) != 0 || vm::anameC(joined, full, -17) != 0)
      return std::string();
    return std::string(full);
  };
  const auto table_path = [&](const std::string& name, const char* suffix) { return path_in(place, name, suffix); };
  bool ok = true;
  const auto save = [&](const std::string& name) {
    const std::string file = path_in(ws, name, ".RELATE");
    if (file.empty() || vm::relsavC(file.c_str()) != 0) {
      vm::MESCHR(name + ".RELATE");
      vm::NONFTL("Error saving relates to %1%");
      ok = false;
    }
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
  return ok;
}

void free_acc_subregions(acc_record& acc) {
  acc.subregions.clear();
  acc.subregions.shrink_to_fit();
}

bool write_manuscript_tics(const std::string& cov, const dsh_record& dsh, const manuscript_origin& o) {
  const int ch = vm::ticopnC(cov.c_str(), 2, 1);
  if (ch <= 0) fatal1("Unable to open TIC file in coverage < %1% >", cov);
  const double top = o.lat0 + dsh.lat_extent / kUnitsPerDegree, right = o.lon0 + dsh.lon_extent / kUnitsPerDegree;
  const vm::TicRecord tics[] = {{o.lon0, o.lat0, 1}, {o.lon0, top, 2}, {right, top, 3}, {right, o.lat0, 4}};
  bool ok = true;
  for (const vm::TicRecord& t : tics) {
    int n = 0;
    ok = ok && vm::ticwtC(ch, &n, &t) == 0;
  }
  vm::ticclsC(ch);
  return ok || nonftl1("Unable to write TIC file in coverage < %1% >", cov);
}

namespace {

// The boundary of the coverage's arcs. A coverage whose boundary table or
// box could not be written is not whole: false after the report.
bool write_boundary(const std::string& cov) {
  const int ch = vm::mercatC(cov.c_str(), 12, "", 0);
  if (ch <= 0) {
    inform1("Error createing coverage %1% bnd mero file", cov);
    return false;
  }
  double box[4];
  if (vm::merclsC(ch) != 0 || vm::boxarcC(cov.c_str(), box) != 0 || vm::boxsetC(cov.c_str(), box) != 0)
    return nonftl1("Unable to write the boundary of coverage < %1% >", cov);
  return true;
}

// One coverage of a manuscript while its features are converted.
struct Side {
  std::string path;   // the coverage
  std::string cover;  // its table prefix (DS01L)
  std::unique_ptr<mero_file> aat, nat, code;
  std::unique_ptr<arc_builder> builder = std::make_unique<arc_builder>();
  arc_target target;
};

bool open_side(Side& s, const std::string& ws, const char* name) {
  char path[kPathBuf];
  if (vm::ejoinC(ws.c_str(), name, path) != 0) fatal1("Error creating coverage: < %1% >", name);
  s.path = path;
  s.cover = name;
  if (vm::ccreatC(path) != 0) fatal1("Error creating coverage: < %1% >", path);
  return true;
}

// False when a label or its attribute record could not be written.
bool convert_points(const dfad_feature_record& f, const manuscript_origin& o, int lab_unit, mero_file& pat,
                    const std::string& cover) {
  for (const feature_point& p : f.points) {
    vm::LabRecord rec{};
    rec.id = f.fac_number;
    rec.poly = 0;
    const double x = o.lon0 + p.longitude / kUnitsPerDegree, y = o.lat0 + p.latitude / kUnitsPerDegree;
    const double d[6] = {x, y, x, y, x, y};
    std::memcpy(rec.d, d, sizeof d);
    int number = 0;
    if (vm::labwtC(lab_unit, &number, &rec) != 0) return false;
    // One attribute record per label, at the label's number: the label of
    // that number is this feature's.
    write_pat_record(pat, cover, number, f.fac_number);
    if (!pat.usable) return false;
  }
  return true;
}

// The end-of-file record is always written in the paired form: after the
// words read of it, the 4 zero bytes that end its last pair, and nothing
// more. 4 when so; fewer when the file is cut, 5 for other data.
int bytes_after_eof_record(dfad_stream& s) {
  unsigned char rest[5] = {};
  const std::size_t n = std::fread(rest, 1, sizeof rest, s.file.get());
  if (n < 4) return static_cast<int>(n);
  return n == 4 && rest[0] == 0 && rest[1] == 0 && rest[2] == 0 && rest[3] == 0 ? 4 : 5;
}

// Says that the run was asked to end (SIGTERM, SIGINT): true then.
bool interrupted() {
  if (!vm::base::end_requested()) return false;
  vm::INFORM("Conversion interrupted: what it made is taken back.");
  return true;
}

// The rest of a manuscript's last block after its end word, and the
// block's checksum, which must agree with the block's sum as every other
// block's does (its words after the end word count in the sum). false on a
// checksum that disagrees; a read that fails is left in the stream's status
// for the caller, as at any other end of the file.
bool last_block_agrees(dfad_stream& s) {
  while (s.word_counter < kBlockWords) {
    const word36 w = read_word(s);
    if (s.status != kStatusOk) return true;
    s.block_sum = ones_add36(s.block_sum, w);
  }
  const word36 checksum = read_checksum_word(s);
  const bool agrees = s.status != kStatusOk || words_equal(checksum, s.block_sum) != 0;
  s.block_sum = 0;
  s.word_counter = 0;
  if (!agrees) s.status = kStatusChecksum;
  return agrees;
}

// One manuscript, from its DSH on, into the coverages DS<nn>L and DS<nn>P
// of `ws` (which is to be at `place`). 1 converted, 0 the end of the file
// (its end-of-file record), -1 after the report of why not.
int convert_manuscript(dfad_stream& s, int n, const std::string& ws, const std::string& place, const std::string& dfad,
                       long long& features) {
  const dsh_record dsh = read_dsh(s);
  if (s.status != kStatusOk) {
    vm::INFORM("Error reading DFAD header, possibly a corrupt file.");
    return -1;
  }
  if (dsh.level == kEndOfFileLevel) {
    vm::INFORM("End of DFAD file.");
    // After the end-of-file record only the rest of its zero word may
    // follow; more is data of no manuscript, which would go unconverted.
    if (const int rest = bytes_after_eof_record(s); rest != 4) {
      vm::MESCHR(dfad);
      if (rest < 4) vm::NONFTL("The DFAD file ends inside its end-of-file record: < %1% >");
      else vm::NONFTL("Unexpected data after the end-of-file record of the DFAD file: < %1% >");
      return -1;
    }
    return 0;
  }
  const dsi_record dsi = read_dsi(s);
  vm::MESINT(n);
  vm::INFORM("\nData Set #%1%...");
  print_manuscript_summary(dsh, dsi);
  acc_record acc = read_acc(s);
  if (s.bad_numbers > 0) {
    vm::MESINT(n);
    vm::NONFTL("Invalid number in the ACC record of data set %1%, possibly a corrupt file.");
    return -1;
  }

  char lname[16], pname[16];
  std::snprintf(lname, sizeof lname, "DS%02dL", n);
  std::snprintf(pname, sizeof pname, "DS%02dP", n);
  Side l, p;
  if (!open_side(l, ws, lname) || !open_side(p, ws, pname)) return -1;

  for (const Side* side : {&l, &p}) {
    manuscript_description d{dsh, dsi, acc, mero_dir_of(side->path), table_stem(side->path) + ".DES"};
    if (write_des_table(d) != 1) return failed1("Error writing the description table of coverage < %1% >", side->path);
  }
  free_acc_subregions(acc);

  auto xcode = create_xcode_table(l.path);
  l.code = create_acode_table(l.path);
  p.code = create_pcode_table(p.path);

  for (Side* side : {&l, &p}) {
    side->target.arc_unit = vm::arccreC(side->path.c_str(), 1, 1);
    if (side->target.arc_unit <= 0) fatal1("Unable to create ARC file in coverage < %1% >", side->path);
  }
  // The files of a coverage are closed whichever way its conversion ends.
  struct Units {
    int l_arc, p_arc, lab = 0;
    ~Units() {
      if (l_arc > 0) vm::arcclsC(l_arc);
      if (p_arc > 0) vm::arcclsC(p_arc);
      if (lab > 0) vm::labclsC(lab);
    }
  } units{l.target.arc_unit, p.target.arc_unit};
  l.aat = create_aat_table(l.path);
  p.aat = create_aat_table(p.path);
  units.lab = vm::labcreC(l.path.c_str(), 1, 1);
  if (units.lab <= 0) fatal1("Unable to create LAB file in coverage < %1% >", l.path);
  const int lab_unit = units.lab;
  auto pat = create_pat_table(l.path);
  if (!write_prj_file(l.path) || !write_prj_file(p.path)) return -1;
  l.nat = create_nat_table(l.path);
  p.nat = create_nat_table(p.path);
  for (const auto* t : {&xcode, &l.code, &p.code, &l.aat, &p.aat, &pat, &l.nat, &p.nat})
    if (!*t || !(*t)->usable) fatal1("Error creating coverage: < %1% >", l.path);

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
  for (;;) {
    if (interrupted()) return -1;
    int words = 0;
    dfad_feature_record f = read_dfad_feature(s, &words);
    if (s.status == kStatusChecksum) {
      // A block whose checksum disagrees: the feature it ends in would be
      // left out, and the workspace would not hold the file.
      vm::MESINT(f.fac_number);
      vm::MESINT(n);
      vm::INFORM("Checksum error in feature %1% of data set %2%: feature left out");
      vm::MESCHR(dfad);
      vm::NONFTL("The DFAD file is damaged, nothing is converted: < %1% >");
      return -1;
    }
    // A feature that could not be read whole is not converted.
    if (s.status != kStatusOk) vm::FATAL("End of file error");
    if (f.type == kEndOfManuscript) break;
    bool written = true;
    if (f.type == kLineFeature) {
      l.builder->id = f.fac_number;
      line_feature_to_arcs(f.points, origin, *l.builder, l.target);
      write_acode_record(f, *l.code);
      written = !l.target.failed && l.code->usable;
    } else if (f.type == kAreaFeature) {
      p.builder->id = f.fac_number;
      area_feature_to_arcs(f.points, f.fac_number, origin, *p.builder, p.target);
      write_pcode_record(f, *p.code);
      written = !p.target.failed && p.code->usable;
    } else {
      written = convert_points(f, origin, lab_unit, *pat, l.cover);
      write_xcode_record(f, *xcode);
      written = written && xcode->usable;
    }
    if (!written) {
      vm::MESINT(f.fac_number);
      vm::MESINT(n);
      vm::NONFTL("Feature %1% of data set %2% could not be written.");
      return -1;
    }
    ++features;
    if (dfad_stream_eof(s)) vm::FATAL("End of file error");
  }
  if (!last_block_agrees(s)) {
    vm::MESINT(n);
    vm::INFORM("Checksum error in the last block of data set %1%");
    vm::MESCHR(dfad);
    vm::NONFTL("The DFAD file is damaged, nothing is converted: < %1% >");
    return -1;
  }

  // Closed in turn: what a close could not put down is a table lost.
  bool closed = vm::arcclsC(std::exchange(units.l_arc, 0)) == 0;
  closed = vm::arcclsC(std::exchange(units.p_arc, 0)) == 0 && closed;
  closed = vm::labclsC(std::exchange(units.lab, 0)) == 0 && closed;
  for (auto* t : {&l.aat, &p.aat, &pat, &xcode, &l.code, &p.code, &l.nat, &p.nat})
    closed = free_mero_file(std::move(*t)) == 0 && closed;
  if (!closed) return failed1("Error writing coverage: < %1% >", l.path);

  if (!write_boundary(l.path) || !write_boundary(p.path) || !save_code_relates(ws, place, lname, pname, n) ||
      !write_manuscript_tics(l.path, dsh, origin) || !write_manuscript_tics(p.path, dsh, origin))
    return -1;
  return 1;
}

}  // namespace

int dfad_to_cover(vm::CFStr dfad_name, vm::CFStr workspace_name) {
  const std::string dfad = vm::sub_env(vm::f772cee(dfad_name));
  const std::string ws_name = vm::sub_env(vm::f772cee(workspace_name));

  // The file is a regular file, not reached through another user's link;
  // read through what the check opened (a FIFO put there since would hold
  // the run).
  if (!vm::base::safe::reached_safely({dfad}, vm::base::safe::Use::read)) return -1;
  auto stream = dfad_stream_open_fd(vm::base::safe::open_input(dfad).fd.release(), "rb");
  if (!stream->file) fatal1("Error opening DFAD file: < %1% >", dfad);
  dfad_stream& s = *stream;

  char full[kPathBuf];
  if (vm::anameC(ws_name.c_str(), full, 0) != 0) fatal1("Error creating workspace: < %1% >", ws_name);
  const std::string ws = full;
  // Every folder from "/" down to the new workspace (the workspace's own
  // place too, when a folder is there) no one else may change: checked
  // once, before anything is made. The stage is made in its folder, so no
  // one else can rename or replace it (or anything in it) while the run
  // fills it by its path.
  if (!vm::base::safe::run_place_safe({ws, {}, true})) return -1;
  if (vok::wrkexiC(ws.c_str())) {
    vm::MESCHR(ws_name);
    vm::NONFTL("Workspace already exists: < %1% >");
    return -1;
  }
  // A folder that is there and holds what is no workspace is the user's:
  // the coverages are not put beside its files. An empty one is replaced by
  // the workspace, which takes its permissions.
  std::error_code ec;
  const auto there = std::filesystem::symlink_status(ws, ec).type();
  const bool empty_dir = there == std::filesystem::file_type::directory && std::filesystem::is_empty(ws, ec) && !ec;
  if (there != std::filesystem::file_type::not_found && !empty_dir) {
    vm::MESCHR(ws_name);
    vm::NONFTL("Exists and is not a workspace: < %1% >");
    return -1;
  }
  // Made in a folder of its own beside its place, put there once whole.
  vm::base::StagedOutput made(ws, vm::base::StagedKind::folder, "q");
  if (!made.ready()) {
    vm::MESCHR(ws_name);
    vm::MESCHR(made.why());
    vm::FATAL("Error creating workspace: < %1% >: %2%");
  }
  const std::string stage = made.path().string();
  if (vok::wrkcreC(stage.c_str()) != 0) fatal1("Error creating workspace: < %1% >", ws_name);

  std::vector<vok::written_count> counts;
  for (int n = 1;; ++n) {
    if (interrupted()) return -1;
    // An end met by a read that failed (the file cut in the end words or the
    // checksum of a manuscript's last block) is no end of the file: the
    // header read below reports it as the corrupt file it is.
    if (dfad_stream_eof(s) && s.status == kStatusOk) break;
    long long features = 0;
    const int st = convert_manuscript(s, n, stage, ws, dfad, features);
    if (st < 0) return -1;
    if (st == 0) break;
    counts.push_back({"Data set " + std::to_string(n), features});
  }
  dfad_stream_close(std::move(stream));
  if (interrupted()) return -1;
  if (!made.put_in_place(empty_dir)) {
    vm::MESCHR(ws_name);
    vm::MESCHR(made.why());
    vm::NONFTL("Cannot put the workspace in place: < %1% >: %2%");
    return -1;
  }
  inform1("Done converting %1%.", dfad);
  vok::report_counts(counts, "features", "data sets");
  return 0;
}

}  // namespace quandril
