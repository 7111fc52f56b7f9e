// ADRG support files. Records are walked by their 24-character leaders and
// fields are taken at fixed positions counted from the start of the field
// area (the landing point, the record's base address); a whole record is read
// before its fields are taken, so a record that ends early fails instead of
// reading into the next one.
#include "voklib/adrg.hpp"

#include <unistd.h>

#include <cctype>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "vmbase/msg.hpp"
#include "vmbase/text.hpp"

namespace vok {

namespace {

constexpr double kDegree = 0.017453292519943;
// Length of one degree on a full circle of 40038400 units (40038400 / 360); it must agree with the
// constant in extent.
constexpr double kPolarScale = 111217.77777777778;

// One zone serves the whole process. Reading an image's geometry can replace it, so
// adrg_zone_latitude answers for whichever zone was set last.
int& zone_value() {
  static int zone = 0;
  return zone;
}
// Holds the result of the latest adrg_file_kind call, and -1 before the first one.
int& kind_value() {
  static int kind = -1;
  return kind;
}

struct FileCloser {
  void operator()(std::FILE* f) const { std::fclose(f); }
};
using File = std::unique_ptr<std::FILE, FileCloser>;

// A record's bytes from its landing point to its end.
struct Record {
  std::vector<char> bytes;
  // Stays false when the leader is refused or the record ends early; fields are to be taken only
  // after checking it.
  bool ok = false;
  // A field that does not lie wholly inside the record gives an empty string. Testing `at` first
  // keeps the subtraction from wrapping below zero. The text also ends at its first NUL.
  std::string text(std::size_t at, std::size_t n) const {
    if (at > bytes.size() || n > bytes.size() - at) return {};
    std::string t(bytes.data() + at, n);
    return t.substr(0, t.find('\0'));
  }
  bool has(std::size_t at, std::size_t n) const { return at <= bytes.size() && n <= bytes.size() - at; }
  // A blank or unreadable field counts as 0, so a caller that must tell a missing field from a
  // zero asks has() first.
  int number(std::size_t at, std::size_t n) const {
    int v = 0;
    return std::sscanf(text(at, n).c_str(), "%d", &v) == 1 ? v : 0;
  }
  double real(std::size_t at, std::size_t n) const {
    double v = 0;
    return std::sscanf(text(at, n).c_str(), "%lf", &v) == 1 ? v : 0;
  }
  // Takes a packed field and gives decimal degrees: "+0123000.00" is 12 degrees 30 minutes and
  // becomes 12.5.
  double degrees(std::size_t at, std::size_t n) const {
    double v = 0;
    adrg_parse_degrees(text(at, n), v);
    return v;
  }
};

// After a full read the file stands at the start of the next record, which lets enter and skip
// follow each other in any order.
Record enter(std::FILE* f) {
  Record r;
  const int remaining = adrg_enter_record(f);
  if (remaining < 0) return r;
  r.bytes.resize(static_cast<std::size_t>(remaining));
  r.ok = std::fread(r.bytes.data(), 1, r.bytes.size(), f) == r.bytes.size();
  return r;
}

bool skip(std::FILE* f, int count) {
  for (int i = 0; i < count; ++i)
    if (adrg_skip_record(f) != 0) return false;
  return true;
}

using vm::base::iequal;

std::string last12(std::string_view name) {
  return std::string(name.size() >= 12 ? name.substr(name.size() - 12) : name);
}

// `stem` followed by the lower-case ending, or by the upper-case one when the
// former does not exist.
std::string either_case(const std::string& stem, const char* lower, const char* upper) {
  const std::string a = stem + lower;
  return img_file_exists(a) ? a : stem + upper;
}

// An empty path, as the name builders return for a name that is too short, is reported like a file
// that cannot be opened.
File open_side(const std::string& path, const char* message) {
  File f(path.empty() ? nullptr : std::fopen(path.c_str(), "rb"));
  if (!f) vm::informC(message);
  return f;
}

// Replaces the last six characters, so "ABCDEF01.IMG" leads to "ABCDEF01.gen".
std::string gen_name(std::string_view name) {
  if (name.size() < 6) return {};
  return either_case(std::string(name.substr(0, name.size() - 6)), "01.gen", "01.GEN");
}

// Replaces the whole 12-character file name, so the transmittal file is looked for in the same
// directory as the image.
std::string thf_name(std::string_view name) {
  if (name.size() < 12) return {};
  return either_case(std::string(name.substr(0, name.size() - 12)), "transh01.thf", "TRANSH01.THF");
}

// Takes the eight characters before the separator, the directory's name, as the file's stem:
// "SRC00001/LEGEND01.L01" leads to "SRC00001/SRC00001.sou".
std::string sou_name(std::string_view name) {
  if (name.size() < 21) return {};
  const std::string stem =
      std::string(name.substr(0, name.size() - 12)) + std::string(name.substr(name.size() - 21, 8));
  return either_case(stem, ".sou", ".SOU");
}

void extent(double arv, double brv, double lon, double lat, AdrgGeometry& g) {
  // A tile is 128 pixels on a side, and the extent runs from the first pixel to the last: 10
  // columns span 1279 steps.
  const double w = 128.0 * g.tile_columns - 1, h = 128.0 * g.tile_rows - 1;
  if (lat >= -80 && lat <= 80) {
    // Up to 80 degrees either way, coordinates are arc seconds, so latitude 12.5 gives y0 = 45000.
    // arv and brv are pixels around the full circle of 1296000 seconds, and y falls from the first
    // row to the last.
    g.x0 = 3600 * lon;
    g.y0 = 3600 * lat;
    g.x1 = g.x0 + w * 1296000 / arv;
    g.y1 = g.y0 - h * 1296000 / brv;
    return;
  }
  // Nearer the poles, coordinates are distances from the pole: latitude 85 at longitude 90 lies 5
  // degrees away, giving x0 of about 556089 and y0 of about 0. Both axes then use the pixel size
  // from brv.
  if (lat > 80) {
    g.x0 = kPolarScale * (90 - lat) * std::sin(kDegree * lon);
    g.y0 = -kPolarScale * (90 - lat) * std::cos(kDegree * lon);
  } else {
    g.x0 = kPolarScale * (lat + 90) * std::sin(kDegree * lon);
    g.y0 = kPolarScale * (lat + 90) * std::cos(kDegree * lon);
  }
  g.x1 = g.x0 + w * 40038400 / brv;
  g.y1 = g.y0 - h * 40038400 / brv;
}

// The image record of the general information file that names the image
// (or the last one), with its values; false when the file fails.
bool find_image(std::string_view name, Record& found, AdrgGeometry& g, double (&origin)[4]) {
  File f = open_side(gen_name(name), "Can not open .GEN file");
  if (!f) return false;
  if (!skip(f.get(), 1)) return false;
  const Record second = enter(f.get());
  if (!second.ok) return false;
  // The second record tells how many image records follow the third one, which is skipped.
  const int n = second.number(10, 2);
  if (!skip(f.get(), 1)) return false;
  const std::string want = last12(name);
  bool any = false;
  for (int i = 0; i < n; ++i) {
    Record r = enter(f.get());
    // Position 297 is the last field taken below. A record too short for it ends the search, but
    // values from an earlier record stand and the result is still true.
    if (!r.ok || !r.has(297, 1)) break;
    any = true;
    const std::string image = r.text(10, 8) + ".IMG";
    // The zone is set for each record passed, so like the geometry it belongs to the record where
    // the search stops.
    adrg_set_zone(r.number(128, 2));
    origin[0] = r.real(136, 8);
    origin[1] = r.real(144, 8);
    origin[2] = r.degrees(152, 11);
    origin[3] = r.degrees(163, 10);
    g.tile_rows = r.number(262, 3);
    g.tile_columns = r.number(265, 3);
    g.has_tim = r.text(297, 1) == "Y" ? 1 : 0;
    // `image` was copied out of r beforehand, so the comparison after the move does not depend on
    // r.
    found = std::move(r);
    if (iequal(image, want)) break;
  }
  return any;
}

// The overview is described by the third record alone, with its fields at other positions than in
// an image record; a name that differs is a failure here, not a fallback.
bool read_overview(std::string_view name, Record& r, AdrgGeometry& g, double (&origin)[4]) {
  File f = open_side(gen_name(name), "Can not open .GEN file");
  if (!f || !skip(f.get(), 2)) return false;
  r = enter(f.get());
  if (!r.ok || !r.has(117, 1)) return false;
  if (!iequal(r.text(10, 8) + ".OVR", last12(name))) {
    vm::informC("No match in image .OVR data file");
    return false;
  }
  origin[0] = r.real(20, 8);
  origin[1] = r.real(28, 8);
  origin[2] = r.degrees(36, 11);
  origin[3] = r.degrees(47, 10);
  g.tile_rows = r.number(82, 3);
  g.tile_columns = r.number(85, 3);
  g.has_tim = r.text(117, 1) == "Y" ? 1 : 0;
  return true;
}

// Works like find_image on the source file: the matching legend record wins, otherwise the last
// complete one.
bool find_legend(std::string_view name, Record& found, AdrgGeometry& g) {
  File f = open_side(sou_name(name), "Can not open .GEN file");
  if (!f || !skip(f.get(), 1)) return false;
  const Record second = enter(f.get());
  if (!second.ok) return false;
  const int n = second.number(10, 2);
  // The outline pairs end with the first pair again; they are not needed
  // beyond finding the end, which the record's length gives.
  const std::string want = last12(name);
  bool any = false;
  for (int i = 0; i < n; ++i) {
    Record r = enter(f.get());
    if (!r.ok || !r.has(63, 12)) break;
    any = true;
    g.tile_rows = r.number(40, 3);
    g.tile_columns = r.number(43, 3);
    // Compared before the move below, which takes the bytes away from r.
    const bool match = iequal(r.text(63, 12), want);
    found = std::move(r);
    if (match) {
      // Position 75 may lie beyond a short record; text() then gives an empty string and has_tim
      // becomes 0.
      g.has_tim = found.text(75, 1) == "Y" ? 1 : 0;
      break;
    }
  }
  return any;
}

// Marks legends and .CPH images, which get a size in tiles but no map position.
void not_placed(AdrgGeometry& g) { g.x0 = g.y0 = g.x1 = g.y1 = -999999.0; }

}  // namespace

// Works in place and ends in radians. Truncation towards zero keeps the sign on every part:
// -123000 splits into -12 degrees, -30 minutes and 0 seconds, which is -12.5 degrees or about
// -0.2182.
void DMSRAD(double& value) {
  // Packed DDDMMSS.ss: degrees, minutes and seconds by their decimal places.
  const double d = std::trunc(value / 10000);
  const double m = std::trunc((value - 10000 * d) / 100);
  const double s = value - 10000 * d - 100 * m;
  value = (d + m / 60 + s / 3600) * kDegree;
}

int adrg_zone() { return zone_value(); }
void adrg_set_zone(int zone) { zone_value() = zone; }
int adrg_current_kind() { return kind_value(); }

int img_file_exists(std::string_view path) { return ::access(std::string(path).c_str(), F_OK) == 0 ? 1 : 0; }

// Copies at most n characters, stopping at an earlier NUL. No terminator is written here; the
// extra byte has to come cleared from img_calloc.
ImgMemory text_copy_n(const char* text, std::size_t n) {
  ImgMemory m = img_calloc(n + 1, 1);
  if (m && text) std::memcpy(m.get(), text, strnlen(text, n));
  return m;
}

// Only endings wholly in upper or lower case match, so ".Img" is unknown, while any four-character
// ending starting with ".L" or ".l" is a legend. The kind is remembered even when it is -1.
int adrg_file_kind(std::string_view name) {
  const std::string end4 = name.size() >= 4 ? std::string(name.substr(name.size() - 4)) : std::string(name);
  int kind = -1;
  if (end4 == ".CPH" || end4 == ".cph") kind = 1;
  else if (end4 == ".IMG" || end4 == ".img") kind = 2;
  else if (end4 == ".OVR" || end4 == ".ovr") kind = 3;
  else if (end4.size() == 4 && (end4.compare(0, 2, ".L") == 0 || end4.compare(0, 2, ".l") == 0)) kind = 4;
  kind_value() = kind;
  if (kind < 0) {
    vm::meschrC(std::string(name).c_str());
    vm::informC("Unable to identify image file %1%");
  }
  return kind;
}

// Reads the 24-byte leader and leaves the file just after it. The length is in bytes 0 to 4 and
// the start of the field area in bytes 12 to 16; base is kept 3 below that start. Both must be all
// digits, whereas a size that is no digit becomes 0.
int adrg_read_leader(std::FILE* f, int& length, int& base, int& size_length, int& size_tag, int& size_position) {
  char l[24];
  if (std::fread(l, 1, 24, f) != 24) return -1;
  auto digits = [&l](int from, int n, int& out) {
    out = 0;
    for (int i = from; i < from + n; ++i) {
      if (!std::isdigit(static_cast<unsigned char>(l[i]))) return false;
      out = out * 10 + (l[i] - '0');
    }
    return true;
  };
  int b = 0;
  if (!digits(0, 5, length) || !digits(12, 5, b)) return -1;
  size_length = std::isdigit(static_cast<unsigned char>(l[20])) ? l[20] - '0' : 0;
  size_position = std::isdigit(static_cast<unsigned char>(l[21])) ? l[21] - '0' : 0;
  size_tag = std::isdigit(static_cast<unsigned char>(l[23])) ? l[23] - '0' : 0;
  base = b - 3;
  // Ensures that the field area starts after the leader and within the record, so the seeks and
  // sizes computed by the callers cannot be negative.
  if (length < 24 || base < 21 || base + 3 > length) return -1;
  return 0;
}

// The length includes the leader already read, hence the 24 subtracted.
int adrg_skip_record(std::FILE* f) {
  int length, base, sl, st, sp;
  if (adrg_read_leader(f, length, base, sl, st, sp) != 0) return -1;
  return std::fseek(f, length - 24, SEEK_CUR) == 0 ? 0 : -1;
}

// Goes to the landing point and returns the bytes left in the record. With length 150 and a field
// area at 45, base is 42, the seek is 21 bytes and 105 remain.
int adrg_enter_record(std::FILE* f) {
  int length, base, sl, st, sp;
  if (adrg_read_leader(f, length, base, sl, st, sp) != 0) return -1;
  // The leader has been read: the field area begins base + 3 - 24 bytes on.
  if (std::fseek(f, base - 21, SEEK_CUR) != 0) return -1;
  return length - base - 3;
}

// Text without a leading number gives 0 degrees; the return value is 0 in either case.
int adrg_parse_degrees(std::string_view text, double& value) {
  double v = 0;
  std::sscanf(std::string(text).c_str(), "%lf", &v);
  DMSRAD(v);
  value = v / kDegree;
  return 0;
}

int adrg_zone_latitude(double& latitude, int& not_polar) {
  static constexpr double kLatitudes[10] = {0,
                                            0.40051672069074346,
                                            0.7177984420407237,
                                            0.9126082178192564,
                                            1.0528487426587028,
                                            1.1535617150458284,
                                            1.2236322323530107,
                                            1.2938527423834447,
                                            1.3643734000014698,
                                            1.5707963267948701};
  const int z = zone_value();
  // Zones 10 to 18 mirror 1 to 9 in the south: zone 12 gives the negative of entry 3, about
  // -0.9126 radians. Zones 9 and 18 reach the poles, and a zone outside 0 to 18 gives 0.
  latitude = (z >= 0 && z <= 9) ? kLatitudes[z] : (z >= 10 && z <= 18) ? -kLatitudes[z - 9] : 0;
  not_polar = (z == 9 || z == 18) ? 0 : 1;
  return 0;
}

// Returns 1 or -1. The kind from the name's ending selects the support file, and g is reset first,
// so a failure may leave it partly filled.
int adrg_image_geometry(std::string_view name, AdrgGeometry& g) {
  g = AdrgGeometry{};
  Record r;
  double o[4] = {};
  switch (adrg_file_kind(name)) {
    case 2:
      if (!find_image(name, r, g, o)) return -1;
      extent(o[0], o[1], o[2], o[3], g);
      return 1;
    case 3:
      if (!read_overview(name, r, g, o)) return -1;
      // read_overview sets no zone, so the latitude picks the polar ones: 85 sets zone 9 and -85
      // sets zone 18.
      if (o[3] > 80) adrg_set_zone(9);
      if (o[3] < -80) adrg_set_zone(18);
      extent(o[0], o[1], o[2], o[3], g);
      return 1;
    case 1: {
      File f = open_side(thf_name(name), "Can not open .THF file");
      if (!f || !skip(f.get(), 3)) return -1;
      r = enter(f.get());
      // The tile columns follow the rows directly, so this test covers both fields.
      if (!r.ok || !r.has(729, 3)) return -1;
      g.tile_rows = r.number(726, 3);
      g.tile_columns = r.number(729, 3);
      g.has_tim = 0;
      not_placed(g);
      return 1;
    }
    case 4:
      if (!find_legend(name, r, g)) return -1;
      not_placed(g);
      return 1;
    default: return -1;
  }
}

// Fills entries from the same record that gives the geometry; only the starting position of the
// table differs by kind.
int adrg_read_tim(std::string_view name, std::span<std::int16_t> entries, int rows, int cols) {
  AdrgGeometry g;
  Record r;
  double o[4] = {};
  std::size_t at = 0;
  switch (adrg_file_kind(name)) {
    case 1: vm::informC("No TIM for .CPH file"); return -1;
    case 2:
      if (!find_image(name, r, g, o)) return -1;
      at = 345;
      break;
    case 3:
      if (!read_overview(name, r, g, o)) return -1;
      at = 165;
      break;
    case 4:
      if (!find_legend(name, r, g)) return -1;
      at = 123;
      break;
    default: return -1;
  }
  if (rows < 0 || cols < 0) return -1;
  const std::size_t n = static_cast<std::size_t>(rows) * static_cast<std::size_t>(cols);
  // The span is checked first, which bounds n before it is multiplied. Each entry takes five
  // characters: 4 rows by 5 columns need 100, at positions 345 to 444 for an image.
  if (n > entries.size() || !r.has(at, n * 5)) return -1;
  for (std::size_t i = 0; i < n; ++i) entries[i] = static_cast<std::int16_t>(r.number(at + 5 * i, 5));
  return 1;
}

}  // namespace vok
