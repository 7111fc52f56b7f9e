// A TIN from the three-dimensional coordinates of imported VPF edge and
// entity node tables, built through a temporary point coverage whose point
// attribute table carries the z.
#include <unistd.h>

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <memory>
#include <string>
#include <system_error>
#include <utility>

#include "general/tin_build_driver.hpp"
#include "general/tin_load.hpp"
#include "import_tables.hpp"
#include "tin_coupling.hpp"
#include "vmbase/import_batch.hpp"
#include "vmbase/cforms.hpp"
#include "vmbase/msg.hpp"
#include "vmbase/path.hpp"
#include "vmfeat/coverage.hpp"
#include "vmfeat/mero.hpp"
#include "voklib/tin.hpp"
#include "voklib/tin_handles.hpp"
#include "voklib/tin_sessions.hpp"
#include "voklib/workspaces.hpp"
#include "vpf/vpf_names.hpp"
#include "vpf/vpf_table.hpp"
#include "vmbase/text.hpp"

namespace plx {

namespace {

constexpr const char* kTinCoverage = "vpftin";
constexpr const char* kZItem = "ZVAL";

std::string upper(std::string_view s) { return vm::base::upper(s); }

// The temporary workspace of one TIN import: made private and unpredictable
// (mkdtemp) in the TIN's own workspace `place`, which the import checked as
// one no one else may change, and deleted when the import ends, also when
// a fatal report from the TIN builder ends the run.
class temporary_workspace {
 public:
  explicit temporary_workspace(const std::string& place) {
    std::string pattern = (std::filesystem::path(place.empty() ? "." : place) / "vokXXXXXX").string();
    if (::mkdtemp(pattern.data()) == nullptr) return;
    path_ = pattern;
    previous_ = vm::base::set_exit_hook([this](int code) {
      remove();
      if (previous_) previous_(code);
    });
    hooked_ = true;
    if (vok::wrkcreC(path_.c_str()) != 0) remove();
  }
  ~temporary_workspace() {
    remove();
    if (hooked_) vm::base::set_exit_hook(std::move(previous_));
  }
  temporary_workspace(const temporary_workspace&) = delete;
  temporary_workspace& operator=(const temporary_workspace&) = delete;

  bool ok() const { return !path_.empty(); }
  const std::string& path() const { return path_; }

  void remove() {
    if (path_.empty()) return;
    // Scratch inside the import's workspace: the batch keeps nothing of it.
    vm::base::batch::forget(path_);
    wrkdelC(path_.c_str());
    std::error_code ec;
    std::filesystem::remove_all(path_, ec);
    path_.clear();
  }

 private:
  std::string path_;
  vm::base::ExitHook previous_;
  bool hooked_ = false;
};

// A missing z: the largest finite value of the coordinate type (our own
// export writes it), a value that is not a number (VPF's null float), the
// TIN library's own missing value (-3.4028235e38), or a z whose integer part
// is -9999, which the TIN builder takes for a point without value.
bool has_z(double z) {
  if (!std::isfinite(z) || std::abs(z) >= 3.4028234663852886e38) return false;
  return std::trunc(z) != -9999.0;
}

}  // namespace

int wrkdelC(const char* workspace) {
  int st = 0;
  vok::WRKDEL(vm::CFStr(std::string_view(workspace ? workspace : "")), st);
  return st;
}

std::vector<vm::feat::mero_item_def> mero_file_items(int channel, int& item_count) {
  return vm::feat::read_mero_item_defs(channel, item_count);
}

int mero_file_put(std::string_view item, double value, std::string_view text, mero_file& handle) {
  return vm::feat::encode_mero_item(item, value, text, handle);
}

int mero_file_get(std::string_view item, double& value, std::string& text, mero_file& handle) {
  return vm::feat::decode_mero_item(item, value, text, handle);
}

int mero_file_free(std::unique_ptr<mero_file> handle) { return vm::feat::free_mero_file(std::move(handle)); }

void iniwrk_c() { vok::INIWRK(); }
void tinclr_c() { vok::TINCLR(); }
void open_scratch_tin_c(int& handle, int density, int& status) { vok::OpenScratchTin(handle, density, status); }
void tinrng_c() { vok::TINRNG(); }

void lodxyz_c(std::string_view coverage, int feature_kind, std::string_view z_item, std::string& sftype, double weed,
              double densify, const double (&clip)[4], int clip_flag, std::string_view selection, int break_unit,
              std::string_view break_file, double (&break_box)[4], float (&break_z)[2], int& break_count,
              int& barrier) {
  vok::LODXYZ(vm::CFStr(coverage), feature_kind, vm::CFStr(z_item), vm::FStr(sftype, static_cast<int>(sftype.size())),
              weed, densify, clip, clip_flag, vm::CFStr(selection), break_unit, vm::CFStr(break_file), break_box,
              break_z, break_count, barrier);
}

void tbiact_c() { vok::TBIACT(); }

void bldtin_c(std::string_view tin, double tolerance, float z_factor, int frame, int unused1, int unused2, int typed,
              int order) {
  vok::BLDTIN(vm::CFStr(tin), tolerance, z_factor, frame, unused1, unused2, typed, order);
}

void tinhul_c(int& unused) { vok::TINHUL(unused); }
void write_tin_c(std::string_view tin, int& status) { vok::WriteTin(vm::CFStr(tin), status); }
void endwrk_c() { vok::ENDWRK(); }
void tinclo_c() { vok::TINCLO(); }

bool tin_exists(std::string_view tin) {
  bool exists = false;
  vok::TINEXI(vm::CFStr(tin), exists);
  return exists;
}

std::unique_ptr<mero_file> create_tin_pat(std::string_view workspace, std::string_view coverage_name) {
  const std::string cov = import_tables::join(workspace, coverage_name);
  char dir[130] = {}, user[10] = {}, stem[34] = {};
  if (vm::merarcC(cov.c_str(), dir, user, stem) != 0) return nullptr;
  const int ch = vm::mercatC(cov.c_str(), 1, " ", 0);
  if (ch < 1) return nullptr;
  vm::merclsC(ch);
  std::unique_ptr<mero_file> h = vm::feat::open_mero_file(dir, upper(std::string(coverage_name)) + ".PAT", 2);
  if (h && h->usable == 1) vm::feat::mero_file_add_item(kZItem, 8, 6, 3, 12, *h);
  return h;
}

bool add_tin_point(double x, double y, double z, mero_file& pat, int label_channel, std::string_view coverage_name) {
  const int n = pat.record_count + 1;
  const std::string name = upper(std::string(coverage_name));
  mero_file_put("AREA", 0, "", pat);
  mero_file_put("PERIMETER", 0, "", pat);
  mero_file_put(kZItem, z, "", pat);
  mero_file_put(name + "#", n, "", pat);
  mero_file_put(name + "-ID", n, "", pat);
  if (vm::merputC(pat.channel, n, pat.record.data()) != 0) return false;
  vm::LabRecord lab{};
  lab.id = n;
  lab.poly = 0;
  for (int k = 0; k < 6; k += 2) {
    lab.d[k] = x;
    lab.d[k + 1] = y;
  }
  if (vm::labwtrC(label_channel, n, &lab) != 0) return false;
  pat.record_count = n;
  return true;
}

namespace {

// Every coordinate of a three-dimensional column that has a z becomes a
// point; the number of points added.
int load_points(const std::string& path, const char* column, mero_file& pat, int label_channel,
                std::string_view coverage_name) {
  vpf::table_handle t = vpf::vpf_open_table(path, vpf::DISK, "rb", "");
  if (t.status != 1) return 0;
  const int col = vpf::find_column(column, t);
  if (col < 0) return 0;
  const char type = t.header[static_cast<std::size_t>(col)].type;
  if (type != 'Z' && type != 'Y') return 0;
  const std::size_t step = type == 'Z' ? 3 * sizeof(float) : 3 * sizeof(double);
  int added = 0;
  for (std::int32_t j = 1; j <= t.nrows; ++j) {
    vpf::row_type row = vpf::fetch_row(j, t);
    if (!row || col >= static_cast<int>(row->size())) continue;
    const vpf::row_field& f = (*row)[static_cast<std::size_t>(col)];
    const std::size_t n = std::min<std::size_t>(static_cast<std::size_t>(std::max(f.count, 0)), f.value.size() / step);
    for (std::size_t k = 0; k < n; ++k) {
      const unsigned char* at = f.value.data() + k * step;
      double c[3];
      if (type == 'Z') {
        float v[3];
        std::memcpy(v, at, sizeof v);
        c[0] = v[0], c[1] = v[1], c[2] = v[2];
      } else {
        std::memcpy(c, at, sizeof c);
      }
      // A coordinate without z is no elevation of the surface: left out.
      if (!has_z(c[2])) continue;
      // A point that could not be written would leave the TIN without it.
      if (!add_tin_point(c[0], c[1], c[2], pat, label_channel, coverage_name)) return -1;
      ++added;
    }
  }
  return added;
}

void report_tin_error(std::string_view tin, const std::string& reason) {
  vm::meschrC(std::string(tin).c_str());
  vm::meschrC(reason.c_str());
  vm::nonftlC(" Error building TIN <%1%>: %2%.");
}

void report_tin_failure(std::string_view tin, const char* step) {
  report_tin_error(tin, std::string(step) + " failed");
}

}  // namespace

int load_edge_points(const std::string& table, mero_file& pat, int label_channel, std::string_view coverage_name) {
  return load_points(table, "COORDINATES", pat, label_channel, coverage_name);
}

int load_node_points(const std::string& table, mero_file& pat, int label_channel, std::string_view coverage_name) {
  return load_points(table, "COORDINATE", pat, label_channel, coverage_name);
}

// The TIN builder's road, step by step; each step that can fail is checked
// and a failure reported (0 built, -1 not).
int generate_tin(std::string_view coverage, std::string_view tin, std::string_view z_item) {
  iniwrk_c();
  tinclr_c();
  int handle = 0, st = 0;
  open_scratch_tin_c(handle, 1, st);
  if (st != 0) {
    report_tin_failure(tin, "OpenScratchTin");
    endwrk_c();
    return -1;
  }
  tinrng_c();
  std::string sftype(128, ' ');
  const double clip[4] = {0, 0, 0, 0};
  double break_box[4];
  float break_z[2];
  int breaks = 0, barrier = 0;
  lodxyz_c(coverage, 3, z_item, sftype, 0.0, 0.0, clip, 0, " ", 0, " ", break_box, break_z, breaks, barrier);
  int result = 0;
  if (vok::TinItemInt(3) < 1) {
    report_tin_failure(tin, "LODXYZ");
    result = -1;
  } else {
    tbiact_c();
    bldtin_c(tin, 0.0, 1.0f, 1, 1, 1, 0, 0);
    if (vok::TinItemInt(4) < 1) {
      report_tin_failure(tin, "BLDTIN");
      result = -1;
    } else {
      int unused = 0;
      tinhul_c(unused);
      vm::informC(" Writing TIN data structures...");
      write_tin_c(tin, st);
      if (st != 0 || !tin_exists(tin)) {
        report_tin_failure(tin, "WriteTin");
        result = -1;
      }
    }
  }
  endwrk_c();
  tinclo_c();
  return result;
}

int import_tin(std::string_view primitive_directory, std::string_view tin_in, int verbose) {
  // The control file reader keeps the TIN name in upper case: an existing
  // TIN is found without regard to case.
  const std::string tin = vm::base::resolve(tin_in), dir(primitive_directory);
  std::error_code there;
  const bool named = std::filesystem::symlink_status(tin, there).type() != std::filesystem::file_type::not_found;
  if (tin_exists(tin)) {
    vm::meschrC(tin.c_str());
    vm::informC(" Error creating TIN <%1%>, already exists.");
    return -1;
  }
  const std::string edg = import_tables::join(dir, "edg"), end = import_tables::join(dir, "end");
  const bool have_edges = vpf::vpfexist(edg), have_nodes = vpf::vpfexist(end);
  if (!have_edges && !have_nodes) return 0;
  temporary_workspace ws(std::filesystem::path(tin).parent_path().string());
  if (!ws.ok()) {
    vm::meschrC(tin.c_str());
    vm::nonftlC(" Error building TIN <%1%>: no temporary workspace.");
    return -1;
  }
  const std::string cov = import_tables::join(ws.path(), kTinCoverage);
  if (vm::ccreatC(cov.c_str()) != 0) {
    report_tin_failure(tin, "ccreatC");
    return -1;
  }
  std::unique_ptr<mero_file> pat = create_tin_pat(ws.path(), kTinCoverage);
  if (!pat || pat->usable != 1) {
    mero_file_free(std::move(pat));
    report_tin_failure(tin, "create_tin_pat");
    return -1;
  }
  const int labels = vm::labcreC(cov.c_str(), 1, 1);
  if (labels < 1) {
    mero_file_free(std::move(pat));
    report_tin_failure(tin, "labcreC");
    return -1;
  }
  int points = 0, result = 0;
  bool loaded = true;
  const auto add = [&](int n) {
    if (n < 0) loaded = false;
    else points += n;
  };
  if (have_edges) add(load_edge_points(edg, *pat, labels, kTinCoverage));
  if (have_nodes && loaded) add(load_node_points(end, *pat, labels, kTinCoverage));
  // The points reach the attribute table's file and the label file as
  // they close: a failure there (reported with its file and cause) or of
  // a point's write leaves no TIN.
  const bool pat_closed = mero_file_free(std::move(pat)) == 0;
  const bool labels_closed = vm::labclsC(labels) == 0;
  if (!loaded || !pat_closed || !labels_closed) {
    report_tin_failure(tin, !labels_closed ? "labclsC" : !pat_closed ? "merclsC" : "add_tin_point");
    vm::cdeletC(cov.c_str());
    return -1;
  }
  if (points > 0) {
    double box[4] = {0, 0, 0, 0};
    if (vm::boxcovC(cov.c_str(), box) == 0) vm::boxsetC(cov.c_str(), box);
    // The builder ends the run when every point lies at one place.
    if (box[0] == box[2] && box[1] == box[3]) {
      report_tin_error(tin, "every point lies at one place");
      vm::cdeletC(cov.c_str());
      return -1;
    }
    if (verbose) {
      vm::meschrC(tin.c_str());
      vm::informC(" Generating TIN %1%...");
    }
    result = generate_tin(cov, tin, kZItem);
    // A TIN the builder could not write whole (its disk full) is not left
    // part made: nothing was at its name before.
    std::error_code ec;
    if (result < 0 && !named && !tin_exists(tin)) std::filesystem::remove_all(tin, ec);
  }
  vm::cdeletC(cov.c_str());
  return result;
}

}  // namespace plx
