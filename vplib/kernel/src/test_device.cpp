// A recording workstation at device switch 99: it draws nothing, takes its
// capabilities from a configuration and reports each request it receives
// as one line.
#include <algorithm>
#include <array>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

#include "vplib/kernel.hpp"

namespace vp {

namespace {

// Plays a plotting device for tests by turning each driver request into a line of text handed to a
// sink. The configure entry parses a key=value list into g_config, and the open entry installs the
// driver, selects it in iglsta and issues control request 17, the one on which control copies
// g_config into the kernel state. Configuration and sink therefore belong before opening: later
// settings wait for another request 17, and requests made without a sink go unreported. Apart from
// reporting, the driver keeps the current position and the text cell in iglsta up to date.
constexpr int kTestSwitch = 99;

struct Config {
  int polylines = 0, dashes = -1, fills = 0, tiles = 0, clips = 0, groups = 0, dots = 0, limit = 0;
  float res = 780.0f, width = 100.0f, height = 100.0f, cm = 1.0f;
  std::array<int, 4> quality{1, 2, 3, 4};
  // Character width and height, then the gaps across and up; TXGAP divides the gaps by the first
  // two.
  std::array<float, 4> cell{1.4102564f, 1.7948718f, 0.384615f, 1.025641f};
  std::vector<float> sizes;
  int rotates = 0, scales = 0, slants = 0, gaps = 0, fonts = 0;
  int number = kTestSwitch;  // the device number VALOF 1 reports
};
Config g_config;
// With no sink, emit drops the line; the data pointer is handed back untouched, so its owner must
// keep it valid while the sink is set.
void (*g_sink)(const std::string&, void*) = nullptr;
void* g_sink_data = nullptr;

std::string number(double v) {
  char buf[32];
  // Nine significant digits tell any two floats apart, and adding 0.0 turns a negative zero into
  // plain 0.
  std::snprintf(buf, sizeof buf, "%.9g", v + 0.0);  // no "-0"
  return buf;
}

// The count n is printed as the caller gave it, while the values follow the span's own length, so
// the two may differ. For example, kind G, code 1, n 2 and values 3 and 4.5 give "DEV G 1 2 3
// 4.5".
void emit(char kind, int code, int n, Words values) {
  if (g_sink == nullptr) return;
  std::string line = "DEV ";
  line += kind;
  line += ' ' + std::to_string(code) + ' ' + std::to_string(n);
  for (double v : values) line += ' ' + number(v);
  g_sink(line, g_sink_data);
}

void control(int icode, int n, Words array) {
  emit('C', icode, n, array);
  if (icode != 17) return;
  // Runs ahead of the assignments, so the configured values are the ones that remain.
  DUMTRM();
  IglSta& s = iglsta;
  const Config& c = g_config;
  s.device_polylines = c.polylines;
  s.hardware_dashes = c.dashes;
  s.device_fills = c.fills;
  s.device_panels = c.fills;
  s.device_tiles = c.tiles;
  s.device_clips = c.clips;
  s.device_groups = c.groups;
  s.device_dots = c.dots;
  s.polygon_limit = c.limit;
  s.device_resolution = c.res;
  s.device_width = c.width;
  s.device_height = c.height;
  s.device_extent = {c.width, c.height};
  s.device_cm = c.cm;
  s.text_quality_words = c.quality;
  s.character_metrics = c.cell;
  // The metrics stay as the reference cell, while device_cell follows the size requests handled in
  // output.
  s.device_cell = c.cell;
  s.hardware_size_count = static_cast<int>(std::min<std::size_t>(c.sizes.size(), 4));
  for (int k = 0; k < s.hardware_size_count; ++k)
    s.device_factors[static_cast<std::size_t>(k)] = c.sizes[static_cast<std::size_t>(k)];
  s.device_rotates_text = c.rotates;
  s.device_scales_text = c.scales;
  s.device_slants_text = c.slants;
  s.device_text_gaps = c.gaps;
  s.highest_device_font = c.fonts;
  s.transform_changed = 1;
}

// Only codes 1 and 2 move the stored position, and the test is on the span's length, not on n.
void graphics(int icode, int n, Words array) {
  emit('G', icode, n, array);
  if ((icode == 1 || icode == 2) && array.size() >= 2) {
    iglsta.positions[0] = static_cast<float>(array[0]);
    iglsta.positions[2] = static_cast<float>(array[1]);
  }
}

void output(int function, int count, std::span<const std::int32_t> ints, std::span<const float> reals) {
  std::vector<double> v(ints.begin(), ints.end());
  v.insert(v.end(), reals.begin(), reals.end());
  emit('O', function, count, v);
  // The cell the device's text is now set to.
  IglSta& s = iglsta;
  // Function 5 has two forms: reals give the cell outright, or count alone names a hardware size.
  // The explicit form is tried first, so a count of 2 without reals still selects size 2.
  if (function == 5 && count >= 2 && reals.size() >= 2) {
    s.device_cell[0] = reals[0];
    s.device_cell[1] = reals[1];
    if (count >= 3 && reals.size() >= 3) s.device_cell[2] = reals[2];
  } else if (function == 5 && count >= 1 && count <= std::min(s.hardware_size_count, 4)) {
    // Scaling starts from the reference metrics, so repeated requests do not compound: factor 2 on
    // the default cell gives a width of 2.8205128 each time.
    const float f = s.device_factors[static_cast<std::size_t>(count - 1)];
    s.device_cell = {f * s.character_metrics[0], f * s.character_metrics[1], f * s.character_metrics[2],
                     f * s.character_metrics[3]};
  }
}

void send() { emit('S', 0, 0, {}); }

const WorkstationDriver kDriver{control, graphics, output, send};

// The whole text must be one integer: empty text, "12x" and values beyond int all fail. A failed
// call may still have written out, which is why configure works on a local Config.
bool parse_int(std::string_view t, int& out) {
  auto [p, ec] = std::from_chars(t.data(), t.data() + t.size(), out);
  return ec == std::errc() && p == t.data() + t.size();
}

bool parse_real(std::string_view t, float& out);

// Reals separated by '/'; COUNT of them when COUNT > 0.
bool parse_reals(std::string_view t, std::vector<float>& out, std::size_t count) {
  out.clear();
  while (true) {
    const std::size_t slash = t.find('/');
    float v = 0.0f;
    // An empty piece is refused here, so "1//2" and "1/" both fail.
    if (!parse_real(t.substr(0, slash), v)) return false;
    out.push_back(v);
    if (slash == std::string_view::npos) break;
    t = t.substr(slash + 1);
  }
  // A count of 0 allows one to four numbers, the most that device_factors is filled with.
  return count == 0 ? out.size() <= 4 : out.size() == count;
}

bool parse_real(std::string_view t, float& out) {
  const std::string s(t);
  char* end = nullptr;
  const double v = std::strtod(s.c_str(), &end);
  // The end check refuses trailing characters, and the bound keeps the value within float range
  // before the cast.
  if (s.empty() || end != s.c_str() + s.size() || !std::isfinite(v) || std::fabs(v) > 1.0e30) return false;
  out = static_cast<float>(v);
  return true;
}

}  // namespace

// Returns an empty string on success, otherwise the first item refused: "tiles=1,dots=x" returns
// "dots=x" and leaves g_config as it was. Parsing starts from defaults, so a key left out returns
// to its default instead of keeping an earlier setting; a repeated key takes its last value.
std::string test_device_configure(std::string_view config) {
  Config c;
  while (!config.empty()) {
    const std::size_t comma = config.find(',');
    const std::string_view item = config.substr(0, comma);
    config = comma == std::string_view::npos ? std::string_view{} : config.substr(comma + 1);
    if (item.empty()) continue;
    const std::size_t eq = item.find('=');
    const std::string_view key = item.substr(0, eq);
    const std::string_view value = eq == std::string_view::npos ? std::string_view{} : item.substr(eq + 1);
    bool ok = eq != std::string_view::npos;
    if (!ok) return std::string(key);
    if (key == "polylines") ok = parse_int(value, c.polylines);
    else if (key == "dashes") ok = parse_int(value, c.dashes);
    else if (key == "fills") ok = parse_int(value, c.fills);
    else if (key == "tiles") ok = parse_int(value, c.tiles);
    else if (key == "clips") ok = parse_int(value, c.clips);
    else if (key == "groups") ok = parse_int(value, c.groups);
    else if (key == "dots") ok = parse_int(value, c.dots);
    else if (key == "limit") ok = parse_int(value, c.limit);
    else if (key == "quality") {
      std::vector<float> q;
      ok = parse_reals(value, q, 4);
      for (std::size_t i = 0; ok && i < 4; ++i) {
        c.quality[i] = static_cast<int>(q[i]);
        // Only whole numbers survive the round trip: 2.5 becomes 2 and is refused.
        ok = c.quality[i] == q[i];
      }
    } else if (key == "cell") {
      std::vector<float> v;
      // The length check comes first because a failed parse may leave fewer than two numbers.
      // Width and height must be positive since the text setters divide by them.
      ok = parse_reals(value, v, 4) && v[0] > 0.0f && v[1] > 0.0f;
      if (ok) std::copy(v.begin(), v.end(), c.cell.begin());
    } else if (key == "sizes") ok = parse_reals(value, c.sizes, 0);
    else if (key == "rotates") ok = parse_int(value, c.rotates);
    else if (key == "scales") ok = parse_int(value, c.scales);
    else if (key == "slants") ok = parse_int(value, c.slants);
    else if (key == "gaps") ok = parse_int(value, c.gaps);
    else if (key == "fonts") ok = parse_int(value, c.fonts);
    else if (key == "number") ok = parse_int(value, c.number) && c.number >= 0;
    else if (key == "res") ok = parse_real(value, c.res) && c.res > 0.0f;
    else if (key == "width") ok = parse_real(value, c.width) && c.width > 0.0f;
    else if (key == "height") ok = parse_real(value, c.height) && c.height > 0.0f;
    else if (key == "cm") ok = parse_real(value, c.cm) && c.cm > 0.0f;
    else ok = false;
    if (!ok) return std::string(item);
  }
  g_config = c;
  return {};
}

void test_device_sink(void (*sink)(const std::string&, void*), void* data) {
  g_sink = sink;
  g_sink_data = data;
}

void test_device_open() {
  set_workstation(kTestSwitch, &kDriver);
  iglsta.device_switch = kTestSwitch;
  // The reported number may differ from the switch, which remains 99 for finding the driver.
  iglsta.device_number = g_config.number;
  iglsta.device_qualifier = 0;
  DDCNTL(17, 0, {});
}

}  // namespace vp
