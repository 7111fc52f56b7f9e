// Coverages to a DFAD file: the coverage pairs of a workspace (an L coverage
// with point and line features, a P coverage of the same base name with area
// features) become one new DFAD file, one manuscript per pair. A manuscript's
// identification comes from the pair's description table, its extent from
// the pair's boundaries; features are written in ascending FAC order, the
// manuscript's background area first.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "quandril/dfad_records.hpp"
#include "vmbase/ftext.hpp"

namespace quandril {

inline constexpr int kMaxCoverages = 500;
inline constexpr int kMaxManuscriptFeatures = 16383;

// Both names blank-padded texts; environment references are expanded.
// 0 when every pair was converted (the counts are reported), -1 after the
// messages that say why not; a file is then not left.
int cover_to_dfad(vm::CFStr workspace, vm::CFStr dfad_file);

struct coverage_pair {
  bool has_l = false;
  bool has_p = false;
  std::string l_name;  // the coverages as the workspace listing gives them,
  std::string p_name;  // joined to the workspace
};

// Number of pairs; 0 when the workspace holds no coverage, -1 when it
// could not be listed.
int list_coverage_pairs(const std::string& workspace, std::vector<coverage_pair>& pairs);
// Pairs from coverage names (any order): the pairing rule on its own.
std::vector<coverage_pair> pair_coverage_names(std::vector<std::string> names);

// xmin, ymin, xmax, ymax in degrees: 0, or 1 when a boundary was unreadable.
int read_pair_box(const coverage_pair& pair, std::array<double, 4>& box);
// 1 when a description table was read, else 0.
int read_pair_description(const coverage_pair& pair, dsh_record& dsh, dsi_record& dsi, acc_record& acc);

// 0 none left, 1 point, 2 line, 3 area; at equal FAC numbers an area goes
// before a line and a line before a point.
int next_feature_kind(std::int16_t point_fac, std::int16_t line_fac, std::int16_t area_fac);

struct dms_value {
  std::int16_t degrees = 0;
  std::int16_t minutes = 0;
  float seconds = 0;
  char hemisphere = 'N';
};
// Degrees, minutes and seconds rounded to tenths (a carry goes into the
// minutes and degrees); the hemisphere is left to to_dms_pair.
dms_value to_dms(double degrees);
void to_dms_pair(double longitude, double latitude, dms_value& lat, dms_value& lon);
// "DDMMSS.SH" and "DDDMMSS.SH".
void format_dms_pair(const dms_value& lat, const dms_value& lon, std::string& lat_text, std::string& lon_text);

}  // namespace quandril
