// GRASS 4 raster maps: the coordinate texts of cell headers (plain reals and
// degree notation such as 45:30N or 120:15:30.5W), the location directory and
// the paths of a map's support files, cell headers, reclass tables, value
// ranges and the allocation routines of the GRASS code.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <list>
#include <map>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace vok {

// ---- Coordinate text ----

int grass_scan_northing(std::string_view text, double& value, int proj);
int grass_scan_easting(std::string_view text, double& value, int proj);
int grass_scan_resolution(std::string_view text, double& value, int proj);
// One real number and nothing else.
int grass_scan_real(std::string_view text, double& value);
int grass_scan_lat(std::string_view text, double& value);
int grass_scan_lon(std::string_view text, double& value);
int grass_scan_llres(std::string_view text, double& value);
// Degree notation with the hemisphere letters `letters` (the first negates);
// a maximum of 0 or less means none.
int grass_scan_dms(std::string_view text, std::string_view letters, double& value, int maximum);
int grass_check_minutes(std::string_view text);
int grass_check_seconds(std::string_view text);

void grass_format_lat(double value, std::string& text);
void grass_format_lon(double value, std::string& text);
void grass_format_res(double value, std::string& text);
const char* grass_lat_format_text();
const char* grass_lon_format_text();
const char* grass_res_format_text();
void grass_lat_parts(double value, int& degrees, int& minutes, double& seconds, char& hemisphere);
void grass_lon_parts(double value, int& degrees, int& minutes, double& seconds, char& hemisphere);
void grass_dms_parts(double value, int& degrees, int& minutes, double& seconds);
// A hemisphere of '\0' writes none.
void grass_format_dms(std::string& text, int degrees, int minutes, double seconds, char hemisphere);
void grass_format_real(double value, std::string& text);
// Leading and trailing blanks and tabs removed.
void grass_strip(std::string& text);
void grass_trim_decimal(std::string& text);

// ---- Map support ----

struct GrassCellHead {
  std::int32_t format = 0;
  std::int32_t compressed = 0;
  std::int32_t rows = 0, cols = 0;
  std::int32_t proj = 0, zone = 0;
  double ew_res = 0, ns_res = 0;
  double north = 0, south = 0, east = 0, west = 0;
};

struct GrassReclass {
  std::string name, mapset;
  int type = 0;
  std::int32_t num = 0;
  std::int32_t min = 0, max = 0;
  std::vector<std::int32_t> table;
};

struct GrassRange {
  std::int32_t nmin = 0, nmax = 0, pmin = 0, pmax = 0;
};

// Location directory of at most 255 characters, for the whole run.
void grass_set_gisdbase(std::string_view path);
const std::string& grass_gisdbase();
// location/mapset/element/name; -1 when the path would not fit.
int grass_file_path(std::string_view element, std::string_view name, std::string_view mapset, std::string& path);
int grass_split_path(std::string_view cell_path, std::string& location, std::string& name, std::string& mapset);

int grass_check_name(std::string_view cell_path, GrassCellHead& cellhd);
int grass_get_cellhd(std::string_view name, std::string_view mapset, GrassCellHead& cellhd);
// One reading of a cell header: 1 read; 0 a reclass (FOLLOW set), NAME and
// MAPSET now naming the map it reclassifies; -1 failed, WHY the reason
// ("missing", "invalid", "invalid reclass", or "illegal reclass" for a
// reclass when FOLLOW is not set).
int grass_cellhd_from_file(std::string& name, std::string& mapset, GrassCellHead& cellhd, bool follow,
                           std::string& why);
// Splits a cell-header line into its stripped label and value: 0 a comment
// or empty line, 1 split, -1 it does not split.
int grass_scan_line(const std::string& line, std::string& label, std::string& value);
// No value for success, else the error text with its line number.
std::optional<std::string> grass_parse_cellhd(std::FILE* stream, GrassCellHead& cellhd);
std::optional<std::string> grass_adjust_cellhd(GrassCellHead& cellhd, bool rows_given, bool cols_given);
// `window` holds west, south, east, north.
int grass_write_cellhd(std::string_view name, std::string_view mapset, int proj, int zone, const double (&window)[4],
                       double ew_res, double ns_res, int format, int compressed);
void grass_copy_cellhd(GrassCellHead& to, const GrassCellHead& from, std::size_t length = sizeof(GrassCellHead));

int grass_read_cellhd(std::string_view name, std::string_view mapset, GrassReclass& reclass);
void grass_free_reclass(GrassReclass& reclass);
int grass_read_range(std::string_view name, std::string_view mapset, GrassRange& range);

// Reclass tables above this many entries are refused as damaged.
inline constexpr std::size_t kGrassMaxReclass = std::size_t{1} << 24;

void* G_malloc(std::size_t size);
void* G_calloc(std::size_t count, std::size_t size);
void* G_realloc(void* block, std::size_t size);

// ---- Colour tables ----

struct GrassColorRule {
  std::int32_t low = 0;
  unsigned char low_red = 0, low_green = 0, low_blue = 0;
  std::int32_t high = 0;
  unsigned char high_red = 0, high_green = 0, high_blue = 0;
};

struct GrassColorSet {
  // Newest first; `by_low` indexes the rules by their low category.
  std::list<GrassColorRule> rules;
  std::multimap<std::int32_t, std::list<GrassColorRule>::iterator> by_low;
  // Lookup table: entry i is category min + i.
  std::vector<unsigned char> red, green, blue, set;
  std::size_t nalloc = 0;
  bool active = false;
  unsigned char null_red = 0, null_green = 0, null_blue = 0;
  bool null_set = false;
  std::int32_t min = 0, max = -1;
};

struct GrassColors {
  int version = 0;  // 0 rule format, -1 list format
  std::int32_t shift = 0;
  bool invert = false;
  GrassColorSet fixed, modular;
  std::int32_t cmin = 0, cmax = -1;
  bool organizing = false;
};

// Lookup tables above this many entries are refused as damaged.
inline constexpr std::size_t kGrassMaxLookup = std::size_t{1} << 24;

int grass_read_colr(std::string_view name, std::string_view mapset, GrassColors& colors);
void grass_colr_build(std::span<const std::int32_t> values, std::span<unsigned char> red,
                      std::span<unsigned char> green, std::span<unsigned char> blue, std::span<unsigned char> set,
                      GrassColors& colors);
void grass_colr_free(GrassColors& colors);
// Colours of categories min..max at positions 1..max-min+1 of the arrays.
int grass_colr_write(std::string_view name, std::string_view mapset, std::span<const unsigned char> red,
                     std::span<const unsigned char> green, std::span<const unsigned char> blue, std::int32_t min,
                     std::int32_t max);
// The steps, open for tests and the image code.
void grass_colr_init(GrassColors& colors);
int grass_colr_read_file(std::string_view element, std::string_view name, std::string_view mapset, GrassColors& colors);
void grass_colr_add_rule(std::int32_t cat1, int r1, int g1, int b1, std::int32_t cat2, int r2, int g2, int b2,
                         GrassColorSet& set, int version, std::int32_t& cmin, std::int32_t& cmax);
void grass_colr_insert(GrassColorSet& set, std::int32_t category, int red, int green, int blue);
void grass_colr_interpolate(const GrassColorRule& rule, std::int32_t category, int& red, int& green, int& blue);
void grass_colr_organize(GrassColors& colors);
// The lookup of VALUES through one rule set, the fixed or the modular one
// (MODULAR: the modular pass); RULES_ONLY: through the set's rules alone,
// without shift, inversion or the modular reduction. A value whose set
// flag is already 1 is left as it is.
void grass_colr_lookup_pass(std::span<const std::int32_t> values, std::span<unsigned char> red,
                            std::span<unsigned char> green, std::span<unsigned char> blue, std::span<unsigned char> set,
                            const GrassColors& colors, const GrassColorSet& rules, bool modular, bool rules_only);
void grass_colr_free_rules(GrassColorSet& set);
void grass_colr_free_lookup(GrassColorSet& set);
// The rule format and the list format of a colour file open at its start.
int grass_colr_read_new(std::FILE* file, GrassColors& colors);
int grass_colr_read_old(std::FILE* file, GrassColors& colors);
void grass_colr_write_new(std::FILE* file, const GrassColors& colors);
void grass_colr_write_rules(std::FILE* file, const GrassColorSet& set);
void grass_colr_write_old(std::FILE* file, GrassColors& colors);
void grass_colr_write_old_lookup(std::FILE* file, const GrassColors& colors);

}  // namespace vok
