#include "cover_to_dfad.hpp"

#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <memory>

#include "description.hpp"
#include "feature_geometry.hpp"
#include "feature_tables.hpp"
#include "quandril.hpp"
#include "vmbase/dirservices.hpp"
#include "vmbase/end_request.hpp"
#include "vmbase/msg.hpp"
#include "vmbase/safe_path.hpp"
#include "vmbase/staged_output.hpp"
#include "process/run_summary.hpp"
#include "vmfeat/coverage.hpp"
#include "vmfeat/geometry.hpp"
#include "vmfeat/mero.hpp"
#include "voklib/workspaces.hpp"

namespace fs = std::filesystem;

namespace quandril {
namespace {

constexpr int kPathBuf = 129;
constexpr std::int64_t kHalfTurnUnits = 6480000;   // 180 degrees
constexpr std::int64_t kFullTurnUnits = 12960000;  // 360 degrees
constexpr std::int64_t kMarginUnits = 600;         // one arc minute

void inform1(std::string_view tmpl, std::string_view value) {
  vm::MESCHR(value);
  vm::INFORM(tmpl);
}
void nonftl1(std::string_view tmpl, std::string_view value) {
  vm::MESCHR(value);
  vm::NONFTL(tmpl);
}

// The file-name part of a coverage name. Names are case-blind here, and the
// system shows and forms them in lower case.
std::string file_part(const std::string& name) {
  std::string s = fs::path(name).filename().string();
  for (char& c : s) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return s;
}

char last_upper(const std::string& name) {
  return name.empty() ? '\0' : static_cast<char>(std::toupper(static_cast<unsigned char>(name.back())));
}

bool empty_box(const double* b) {
  return b[0] >= vm::feat::kEmptyBox || b[1] >= vm::feat::kEmptyBox || b[2] <= -vm::feat::kEmptyBox ||
         b[3] <= -vm::feat::kEmptyBox;
}

void report_not_converted(const coverage_pair& p) {
  if (p.has_l && p.has_p) {
    vm::MESCHR(file_part(p.l_name));
    vm::MESCHR(file_part(p.p_name));
    vm::INFORM("Coverages %1% and %2% not converted");
  } else {
    inform1("Coverage %1% not converted", file_part(p.has_l ? p.l_name : p.p_name));
  }
}

// The description table "<part>.des" of a coverage, when its directory has it.
bool description_of(const std::string& cover, std::string& dir, std::string& table) {
  char d[kPathBuf], user[16], stem[40];
  if (vm::merarcC(cover.c_str(), d, user, stem) != 0) return false;
  dir = d;
  table = file_part(cover) + ".des";
  return vm::merexfC(table.c_str(), dir.c_str(), user) > 0;
}

// A write of the DFAD file that failed, with the system's reason.
void report_write_failure(const std::string& file, int error) {
  vm::MESCHR(file);
  vm::MESCHR(std::string_view(std::strerror(error != 0 ? error : EIO)));
  vm::NONFTL("Error writing file: %1%: %2%");
}

// Says that the run was asked to end (SIGTERM, SIGINT): true then.
bool interrupted() {
  if (!vm::base::end_requested()) return false;
  vm::INFORM("Conversion interrupted: what it made is taken back.");
  return true;
}

// One manuscript being written, and the run's stream. What is open is closed
// when it goes, also on an abort.
class Manuscript {
 public:
  Manuscript(dfad_stream& s, const std::string& file) : s_(s), file_(file) {}
  ~Manuscript() {
    if (l_open_) close_l_tables(l_);
    if (p_open_) close_p_tables(p_);
  }

  // false: the pair was not converted; `aborted_` tells whether the run ends.
  bool convert(const coverage_pair& pair);
  bool aborted() const { return aborted_; }
  // Features written, the background area included.
  int features() const { return count_; }

 private:
  bool write_ok() {
    if (s_.status == kStatusOk) return true;
    report_write_failure(file_, s_.error);
    aborted_ = true;
    return false;
  }
  bool write_feature(const dfad_feature_record& f, const std::string& part);
  void header_values(const std::array<double, 4>& box);
  void corner_texts(const std::array<double, 4>& box);
  void write_header();
  // Whether the header records' writers take the values: they are tried on
  // a stream of their own first, so that a pair they refuse leaves nothing
  // of itself in the file.
  bool header_fits() const;

  dfad_stream& s_;
  const std::string& file_;
  bool aborted_ = false;
  l_tables l_;
  p_tables p_;
  bool l_open_ = false, p_open_ = false;
  dsh_record dsh_;
  dsi_record dsi_;
  acc_record acc_;
  word36 block_sum_ = 0;
  int last_fac_ = 0;
  bool reported_ = false;
  int count_ = 0;
};

void Manuscript::header_values(const std::array<double, 4>& box) {
  const auto held = [](std::int64_t v) {
    return static_cast<std::int32_t>(std::clamp<std::int64_t>(v, INT32_MIN, INT32_MAX));
  };
  dsh_.origin_lat = held(to_dfad_units(box[1], kMarginUnits));
  dsh_.origin_lon = held(to_dfad_units(box[0], kMarginUnits));
  std::int64_t lat = to_dfad_units(box[3] - box[1], 0);
  if (box[3] < box[1]) lat += kHalfTurnUnits;
  std::int64_t lon = to_dfad_units(box[2] - box[0], 0);
  if (box[2] < box[0]) lon += kFullTurnUnits;
  // A negative or oversized extent is refused by the header's writer.
  dsh_.lat_extent = static_cast<std::uint32_t>(std::clamp<std::int64_t>(lat, 0, UINT32_MAX));
  dsh_.lon_extent = static_cast<std::uint32_t>(std::clamp<std::int64_t>(lon, 0, UINT32_MAX));
  if (lat < 0) dsh_.lat_extent = UINT32_MAX;
  if (lon < 0) dsh_.lon_extent = UINT32_MAX;
}

// The DSH, DSI and ACC, up to the first record that fails (the stream's
// status tells).
void put_header(const dsh_record& dsh, const dsi_record& dsi, const acc_record& acc, dfad_stream& s) {
  write_dsh(dsh, s);
  if (s.status != kStatusOk) return;
  write_dsi(dsi, s);
  if (s.status != kStatusOk) return;
  write_acc(acc.ABSHACC, acc.RELHACC, acc.VHEIGHTACC, acc.subregion_count, acc.subregions, s);
}

void Manuscript::corner_texts(const std::array<double, 4>& box) {
  constexpr double kMinute = 1.0 / 60.0;
  dms_value la, lo;
  std::string lat_text, lon_text;
  const auto put = [&](char* lat_field, std::size_t lat_size, char* lon_field, std::size_t lon_size, double y,
                       double x) {
    to_dms_pair(x, y, la, lo);
    format_dms_pair(la, lo, lat_text, lon_text);
    std::snprintf(lat_field, lat_size, "%s", lat_text.c_str());
    std::snprintf(lon_field, lon_size, "%s", lon_text.c_str());
  };
  put(dsi_.origin_lat, sizeof dsi_.origin_lat, dsi_.origin_lon, sizeof dsi_.origin_lon, box[1] - kMinute,
      box[0] - kMinute);
  put(dsi_.sw_lat, sizeof dsi_.sw_lat, dsi_.sw_lon, sizeof dsi_.sw_lon, box[1], box[0]);
  put(dsi_.ne_lat, sizeof dsi_.ne_lat, dsi_.ne_lon, sizeof dsi_.ne_lon, box[3], box[2]);
}

bool Manuscript::header_fits() const {
  auto probe = dfad_stream_open("/dev/null", "wb");
  if (!probe->file) return true;
  probe->paired = 1;
  put_header(dsh_, dsi_, acc_, *probe);
  const bool fits = probe->status != kStatusRefused;
  dfad_stream_close(std::move(probe));
  return fits;
}

void Manuscript::write_header() {
  put_header(dsh_, dsi_, acc_, s_);
  if (!write_ok()) return;
  s_.word_counter = 0;
}

// Writes a feature that its reader made ready. false when the run aborts.
bool Manuscript::write_feature(const dfad_feature_record& f, const std::string& part) {
  if (++count_ > kMaxManuscriptFeatures) {
    vm::NONFTL("Error: More than 16,383 features in manuscript.");
    aborted_ = true;
    return false;
  }
  if (write_dfad_feature(f, s_, block_sum_) == 0 && s_.status == kStatusRefused) {
    // Values that do not fit their fields: nothing of the feature was written.
    s_.status = kStatusOk;
    --count_;
    vm::MESINT(f.fac_number);
    vm::INFORM("Invalid DFAD feature (FACODE = %1%): values do not fit the DFAD fields; feature left out.");
    return true;
  }
  if (!write_ok()) return false;
  if (f.fac_number == last_fac_ && !reported_) {
    inform1("Warning: DFAD file contains non-unique FAC Number for %1%", part);
    reported_ = true;
  }
  last_fac_ = f.fac_number;
  return true;
}

bool Manuscript::convert(const coverage_pair& pair) {
  const std::string l_part = pair.has_l ? file_part(pair.l_name) : std::string();
  const std::string p_part = pair.has_p ? file_part(pair.p_name) : std::string();
  if (pair.has_l && pair.has_p) {
    vm::MESCHR(l_part);
    vm::MESCHR(p_part);
    vm::INFORM("Converting Coverages %1% and %2%");
  } else {
    inform1("Converting Coverage %1%", pair.has_l ? l_part : p_part);
  }
  std::array<double, 4> box{};
  const bool box_ok = read_pair_box(pair, box) == 0;
  const bool described = read_pair_description(pair, dsh_, dsi_, acc_) == 1;
  if (!box_ok || !described) {
    report_not_converted(pair);
    return false;
  }
  if (pair.has_l) l_open_ = open_l_tables(pair.l_name, l_part, l_) == 1;
  if (pair.has_p && (!pair.has_l || l_open_)) {
    p_open_ = open_p_tables(pair.p_name, p_part, p_) == 1;
    if (!p_open_ && l_open_) {
      close_l_tables(l_);
      l_open_ = false;
    }
  }
  if ((pair.has_l && !l_open_) || (pair.has_p && !p_open_)) {
    report_not_converted(pair);
    return false;
  }

  // First records of the three lists.
  dfad_feature_record point, line, area;
  point.fac_number = line.fac_number = area.fac_number = kNoMoreFeatures;
  int point_record = 1, line_record = 1, area_record = 1;
  if (pair.has_l) {
    if (!read_point_header(l_.xcode, point_record, point, l_part, true, l_.point_items) ||
        !read_line_header(l_.acode, line_record, line, l_part, true, l_.line_items)) {
      aborted_ = true;
      return false;
    }
  }
  if (pair.has_p && !read_area_header(p_.pcode, area_record, area, p_part, true, p_.area_items)) {
    aborted_ = true;
    return false;
  }
  bool nodes_read = true, read_ok = true;
  const auto break_nodes = [&](bool present, const std::string& cover, const std::string& part, int which) {
    std::vector<break_node> nodes;
    if (present) nodes = read_break_nodes(cover, part, which, read_ok);
    nodes_read = nodes_read && read_ok;
    return nodes;
  };
  const std::vector<break_node> l_exits = break_nodes(pair.has_l, pair.l_name, l_part, 0);
  const std::vector<break_node> l_entries = break_nodes(pair.has_l, pair.l_name, l_part, 1);
  const std::vector<break_node> p_exits = break_nodes(pair.has_p, pair.p_name, p_part, 0);
  // Break nodes that cannot be read would change the features' points.
  if (!nodes_read) {
    aborted_ = true;
    return false;
  }

  header_values(box);
  corner_texts(box);
  if (!header_fits()) {
    report_not_converted(pair);
    return false;
  }
  write_header();
  if (aborted_) return false;

  // Feature 1: the manuscript's background area over the box's corners.
  dfad_feature_record first;
  if (area.fac_number == 1) {
    first = area;
    if (!read_area_header(p_.pcode, ++area_record, area, p_part, false, p_.area_items)) {
      aborted_ = true;
      return false;
    }
  } else {
    first = dfad_feature_record{};
    first.fac_number = 1;
    first.type = kAreaFeature;
    first.fic = 902;
    first.smc = 10;
  }
  first.type = kAreaFeature;
  const auto corner = [&](double x, double y) {
    const auto held = [](std::int64_t v) {
      return static_cast<std::int32_t>(std::clamp<std::int64_t>(v, INT32_MIN, INT32_MAX));
    };
    return feature_point{held(to_dfad_units(x, dsh_.origin_lon)), held(to_dfad_units(y, dsh_.origin_lat))};
  };
  first.points = {corner(box[0], box[1]), corner(box[2], box[1]), corner(box[2], box[3]), corner(box[0], box[3])};
  first.point_count = 4;
  if (!write_feature(first, pair.has_p ? p_part : l_part)) return false;
  last_fac_ = 1;
  count_ = 1;

  for (int kind; (kind = next_feature_kind(point.fac_number, line.fac_number, area.fac_number)) != 0;) {
    if (interrupted()) {
      aborted_ = true;
      return false;
    }
    dfad_feature_record& f = kind == 1 ? point : kind == 2 ? line : area;
    int result = 0;
    if (kind == 1) result = read_lab_data(l_, f, dsh_.origin_lat, dsh_.origin_lon);
    else if (kind == 2)
      result =
          read_arc_data(l_.arc_unit, f, l_part, dsh_.origin_lat, dsh_.origin_lon, l_exits, l_entries, 1, l_.arc_ids);
    else result = read_arc_data(p_.arc_unit, f, p_part, dsh_.origin_lat, dsh_.origin_lon, p_exits, {}, 2, p_.arc_ids);
    if (result < 0) {
      aborted_ = true;
      return false;
    }
    if (result == 1 && !write_feature(f, kind == 3 ? p_part : l_part)) return false;
    f.points.clear();
    f.points.shrink_to_fit();
    f.point_count = 0;
    bool read = false;
    if (kind == 1) read = read_point_header(l_.xcode, ++point_record, point, l_part, false, l_.point_items);
    else if (kind == 2) read = read_line_header(l_.acode, ++line_record, line, l_part, false, l_.line_items);
    else read = read_area_header(p_.pcode, ++area_record, area, p_part, false, p_.area_items);
    if (!read) {
      aborted_ = true;
      return false;
    }
  }
  end_manuscript(s_, block_sum_);
  if (!write_ok()) return false;
  return true;
}

// A folder of the workspace named as a coverage of a pair (its name ends
// with L or P) that holds feature files but is no coverage (its tic file is
// gone) would be left out of the DFAD file without a word: each is named,
// and the run converts nothing.
bool every_folder_with_features_listed(const std::string& workspace, const std::vector<coverage_pair>& pairs) {
  std::vector<std::string> listed;
  for (const coverage_pair& p : pairs) {
    if (p.has_l) listed.push_back(file_part(p.l_name));
    if (p.has_p) listed.push_back(file_part(p.p_name));
  }
  std::sort(listed.begin(), listed.end());
  std::vector<std::string> missed;
  std::error_code ec;
  for (const fs::directory_entry& e : fs::directory_iterator(workspace, ec)) {
    const std::string name = file_part(e.path().string());
    const char last = last_upper(name);
    if ((last != 'L' && last != 'P') || !e.is_directory(ec) || std::binary_search(listed.begin(), listed.end(), name))
      continue;
    bool features = false;
    for (const char* f : {"arc.adf", "lab.adf", "pal.adf"}) features = features || fs::exists(e.path() / f, ec);
    if (features) missed.push_back(name);
  }
  std::sort(missed.begin(), missed.end());
  for (const std::string& name : missed)
    inform1("Coverage %1% holds features but has no TIC file: it cannot be converted.", name);
  if (!missed.empty()) nonftl1("The workspace is damaged, nothing is converted: %1%", workspace);
  return missed.empty();
}

}  // namespace

std::vector<coverage_pair> pair_coverage_names(std::vector<std::string> names) {
  std::sort(names.begin(), names.end());
  std::vector<coverage_pair> pairs;
  const auto base_of = [](const std::string& n) {
    const std::string f = fs::path(n).filename().string();
    return f.empty() ? f : f.substr(0, f.size() - 1);
  };
  for (std::size_t i = 0; i < names.size();) {
    const std::string& name = names[i];
    const char last = last_upper(name);
    if (last == 'P') {
      pairs.push_back(coverage_pair{false, true, {}, name});
      ++i;
    } else if (last == 'L') {
      coverage_pair pair{true, false, name, {}};
      const std::string base = base_of(name);
      std::size_t j = i + 1;
      for (; j < names.size(); ++j) {
        if (base_of(names[j]) != base) break;
        if (last_upper(names[j]) == 'P') {
          pair.has_p = true;
          pair.p_name = names[j];
          ++j;
          break;
        }
        // The same base with another ending is skipped.
      }
      pairs.push_back(std::move(pair));
      i = j;
    } else {
      ++i;
    }
  }
  return pairs;
}

int list_coverage_pairs(const std::string& workspace, std::vector<coverage_pair>& pairs) {
  pairs.clear();
  std::vector<std::array<char, kPathBuf>> buffers(kMaxCoverages);
  std::vector<char*> names(kMaxCoverages);
  for (std::size_t i = 0; i < names.size(); ++i) names[i] = buffers[i].data();
  int counter = 1, found = 0;
  if (vok::wrkcovC(workspace.c_str(), kMaxCoverages, &counter, names.data(), &found) != 0) {
    nonftl1("Error getting coverages in workspace: %1%", workspace);
    return -1;
  }
  if (found <= 0) {
    nonftl1("Error, no coverages in workspace: %1%", workspace);
    return 0;
  }
  if (found >= kMaxCoverages) {
    // The listing goes on where it stopped: is there more?
    std::array<char, kPathBuf> more{};
    char* one[1] = {more.data()};
    int again = 0;
    if (vok::wrkcovC(workspace.c_str(), 1, &counter, one, &again) == 0 && again > 0)
      inform1("More than 500 coverages in workspace %1%: the rest are left out.", workspace);
  }
  std::vector<std::string> listed;
  listed.reserve(static_cast<std::size_t>(found));
  for (int i = 0; i < found; ++i) {
    char joined[kPathBuf];
    if (vm::ejoinC(workspace.c_str(), names[static_cast<std::size_t>(i)], joined) != 0) continue;
    listed.emplace_back(joined);
  }
  pairs = pair_coverage_names(std::move(listed));
  return static_cast<int>(pairs.size());
}

int read_pair_box(const coverage_pair& pair, std::array<double, 4>& box) {
  box = {vm::feat::kEmptyBox, vm::feat::kEmptyBox, -vm::feat::kEmptyBox, -vm::feat::kEmptyBox};
  int failed = 0;
  bool any = false;
  for (const auto& [present, name] : {std::pair{pair.has_l, pair.l_name}, std::pair{pair.has_p, pair.p_name}}) {
    if (!present) continue;
    double b[4];
    if (vm::boxgetC(name.c_str(), b) != 0 || !std::isfinite(b[0]) || !std::isfinite(b[1]) || !std::isfinite(b[2]) ||
        !std::isfinite(b[3])) {
      nonftl1("Error reading BND file for %1%", name);
      failed = 1;
      continue;
    }
    // The boundary of a coverage without arcs is empty: it adds nothing.
    if (empty_box(b)) continue;
    any = true;
    box[0] = std::min(box[0], b[0]);
    box[1] = std::min(box[1], b[1]);
    box[2] = std::max(box[2], b[2]);
    box[3] = std::max(box[3], b[3]);
  }
  if (!failed && !any) {
    // Nothing to give the manuscript an extent.
    nonftl1("Error reading BND file for %1%", pair.has_l ? pair.l_name : pair.p_name);
    failed = 1;
  }
  return failed;
}

int read_pair_description(const coverage_pair& pair, dsh_record& dsh, dsi_record& dsi, acc_record& acc) {
  std::string dir, table;
  bool found = pair.has_l && description_of(pair.l_name, dir, table);
  if (!found && pair.has_p) found = description_of(pair.p_name, dir, table);
  if (!found) {
    vm::NONFTL("Error: No description file(s).");
    return 0;
  }
  if (read_des_table(dsh, dsi, acc, dir, table) != 1) {
    nonftl1("Error reading description file: %1%", table);
    return 0;
  }
  // The ACC record has 14 vertex slots a subregion; a description may hold
  // a 15th, which is left out.
  for (std::size_t k = 0; k < acc.subregions.size(); ++k) {
    acc_subregion& r = acc.subregions[k];
    if (r.vertices.size() <= static_cast<std::size_t>(kMaxOutlineVertices)) continue;
    r.vertices.resize(static_cast<std::size_t>(kMaxOutlineVertices));
    r.vertex_count = static_cast<std::int16_t>(kMaxOutlineVertices);
    vm::MESINT(static_cast<int>(k + 1));
    vm::MESCHR(table);
    vm::INFORM("Subregion %1% of %2% has more than 14 vertices: the first 14 are written.");
  }
  return 1;
}

int next_feature_kind(std::int16_t a, std::int16_t b, std::int16_t c) {
  if (a == kNoMoreFeatures && b == kNoMoreFeatures && c == kNoMoreFeatures) return 0;
  if (a < b) return a < c ? 1 : 3;
  return b < c ? 2 : 3;
}

dms_value to_dms(double x) {
  dms_value v;
  const double d = std::trunc(x);
  const double m = (x - d) * 60.0;
  int degrees = static_cast<int>(std::clamp(d, -32767.0, 32767.0));
  int minutes = static_cast<int>(std::fabs(std::trunc(m)));
  // Seconds rounded to the tenths they are printed with before the carry, so
  // that 59.95 seconds and more become the next minute.
  double seconds = std::round(std::fabs((m - std::trunc(m)) * 60.0) * 10.0) / 10.0;
  if (seconds >= 60.0) {
    seconds -= 60.0;
    ++minutes;
  }
  if (minutes >= 60) {
    minutes = 0;
    degrees += x < 0 ? -1 : 1;
  }
  v.degrees = static_cast<std::int16_t>(degrees);
  v.minutes = static_cast<std::int16_t>(minutes);
  v.seconds = static_cast<float>(seconds);
  return v;
}

void to_dms_pair(double longitude, double latitude, dms_value& lat, dms_value& lon) {
  lat = to_dms(latitude);
  lat.hemisphere = latitude >= 0 ? 'N' : 'S';
  if (latitude < 0) lat.degrees = static_cast<std::int16_t>(-lat.degrees);
  lon = to_dms(longitude);
  lon.hemisphere = longitude >= 0 ? 'E' : 'W';
  if (longitude < 0) lon.degrees = static_cast<std::int16_t>(-lon.degrees);
}

void format_dms_pair(const dms_value& lat, const dms_value& lon, std::string& lat_text, std::string& lon_text) {
  char buf[64];
  std::snprintf(buf, sizeof buf, "%02d%02d%04.1f%c", lat.degrees, lat.minutes, static_cast<double>(lat.seconds),
                lat.hemisphere);
  lat_text = buf;
  std::snprintf(buf, sizeof buf, "%03d%02d%04.1f%c", lon.degrees, lon.minutes, static_cast<double>(lon.seconds),
                lon.hemisphere);
  lon_text = buf;
}

int cover_to_dfad(vm::CFStr workspace_name, vm::CFStr dfad_name) {
  const std::string ws = vm::sub_env(vm::f772cee(workspace_name));
  const std::string dfad = vm::sub_env(vm::f772cee(dfad_name));
  // The workspace and its table folder are what no other user put in the
  // way (no link of hers on the way or in them, no FIFO among their files).
  if (!vm::base::safe::reached_safely({ws, (fs::path(ws) / "mero").string()}, vm::base::safe::Use::read)) return -1;
  if (!vok::wrkexiC(ws.c_str())) {
    nonftl1("Workspace does not exist: %1%", ws);
    return -1;
  }
  // What killed imports of this user left in the workspace goes first.
  vm::feat::clear_killed_imports(ws);
  std::vector<coverage_pair> pairs;
  if (list_coverage_pairs(ws, pairs) < 1) {
    vm::INFORM("No coverages in workspace to convert.");
    vm::INFORM("Coverage names must end with L or P to be converted.");
    return -1;
  }
  if (!every_folder_with_features_listed(ws, pairs)) return -1;
  // So are the coverages it reads.
  {
    std::vector<std::string> read;
    for (const coverage_pair& p : pairs) {
      if (p.has_l) read.push_back(p.l_name);
      if (p.has_p) read.push_back(p.p_name);
    }
    if (!vm::base::safe::reached_safely(read, vm::base::safe::Use::read)) return -1;
  }
  char full[kPathBuf];
  std::error_code ec;
  if (vm::anameC(dfad.c_str(), full, -17) != 0) {
    nonftl1("Error creating file: %1%", dfad);
    return -1;
  }
  // The file's folder (and every one above it) no one else may change:
  // checked once, before anything is made.
  if (!vm::base::safe::run_place_safe({full, {}, false})) return -1;
  if (fs::exists(fs::symlink_status(full, ec))) {
    nonftl1("Filename already exists: %1%", dfad);
    return -1;
  }
  // Written under a name of its own beside its place, and put there whole:
  // a run that does not convert every pair leaves nothing, also when a
  // fatal report or a request to end stops it.
  vm::base::StagedOutput made(full, vm::base::StagedKind::file, "q");
  // Written through the descriptor that made the stage, never by its name.
  auto stream = made.ready() ? dfad_stream_open_fd(::dup(made.fd()), "wb") : nullptr;
  if (!stream || !stream->file) {
    const std::string why = made.ready() ? std::strerror(errno) : made.why();
    stream.reset();
    vm::MESCHR(dfad);
    vm::MESCHR(why);
    vm::NONFTL("Error creating file: %1%: %2%");
    return -1;
  }
  stream->paired = 1;
  std::vector<vok::written_count> counts;
  bool all = true;
  for (const coverage_pair& pair : pairs) {
    if (interrupted()) return -1;
    Manuscript m(*stream, dfad);
    const bool converted = m.convert(pair);
    if (m.aborted()) return -1;
    if (converted) counts.push_back({"Data set " + std::to_string(counts.size() + 1), m.features()});
    else all = false;
  }
  if (!all) return -1;
  end_dfad_file(*stream);
  int error = stream->status == kStatusOk ? 0 : stream->error;
  if (dfad_stream_close(std::move(stream)) != 0 && error == 0) error = errno != 0 ? errno : EIO;
  if (error != 0) {
    report_write_failure(dfad, error);
    return -1;
  }
  if (interrupted()) return -1;
  if (!made.put_in_place()) {
    if (fs::exists(fs::symlink_status(full, ec))) {
      nonftl1("Filename already exists: %1%", dfad);
    } else {
      vm::MESCHR(dfad);
      vm::MESCHR(made.why());
      vm::NONFTL("Error writing file: %1%: %2%");
    }
    return -1;
  }
  inform1("Done creating %1%.", dfad);
  vok::report_counts(counts, "features", "data sets");
  return 0;
}

}  // namespace quandril
