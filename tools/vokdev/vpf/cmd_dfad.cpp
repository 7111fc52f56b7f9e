// vokdev dfad dump FILE   prints the records of a DFAD file, one field a line
// vokdev dfad check FILE  verifies checksums and record structure; exit 0 for
//                         a sound file, 1 otherwise
// vokdev dfad run SCRIPT  the record routines by their names (cmd_dfad_run.cpp)
#include <cstdarg>
#include <cstdio>
#include <string>
#include <string_view>
#include <vector>

#include "quandril/dfad_records.hpp"
#include "vokdev.hpp"

namespace vokdev::dfad_script {
int run(const std::string& script);
}

namespace {

using namespace quandril;

struct Walk {
  bool print = false;                 // dump: print the records
  std::vector<std::string> problems;  // what is wrong, in file order
  int manuscripts = 0;
};

[[gnu::format(printf, 1, 2)]] void out(const char* fmt, ...) {
  std::va_list args;
  va_start(args, fmt);
  std::vprintf(fmt, args);
  va_end(args);
}

[[gnu::format(printf, 2, 3)]] void problem(Walk& w, const char* fmt, ...) {
  char buf[512];
  std::va_list args;
  va_start(args, fmt);
  std::vsnprintf(buf, sizeof buf, fmt, args);
  va_end(args);
  w.problems.emplace_back(buf);
}

// A text as stored, with bytes that would not print shown as \xNN.
std::string shown(std::string_view text) {
  std::string s;
  for (unsigned char c : text) {
    if (c >= 0x20 && c < 0x7F) {
      s += static_cast<char>(c);
    } else {
      char hex[8];
      std::snprintf(hex, sizeof hex, "\\x%02X", c);
      s += hex;
    }
  }
  return s;
}

const char* level_name(int level) {
  switch (level) {
    case 0: return "DFAD Level 1 Manuscript";
    case 2: return "DFAD Level 3-C Manuscript";
    case 5: return "DFAD Level 1-C Manuscript";
    case 7: return "DFAD Level 2 Manuscript";
    default: return "Unknown DFAD level for manuscript";
  }
}

const char* type_name(int type) {
  switch (type) {
    case kPointFeature: return "point";
    case kLineFeature: return "line";
    case kAreaFeature: return "area";
    default: return "end of manuscript";
  }
}

void print_dsh(const dsh_record& d) {
  out("DSH\n");
  out("level: %d (%s)\n", d.level, level_name(d.level));
  out("WAC number: %d\n", d.wac_number);
  out("Series 200 cell: %d\n", d.series200_cell);
  out("Series 50 cell: %d\n", d.series50_cell);
  out("origin latitude: %d\n", d.origin_lat);
  out("origin longitude: %d\n", d.origin_lon);
  out("latitude extent: %u\n", d.lat_extent);
  out("longitude extent: %u\n", d.lon_extent);
}

void print_dsi(const dsi_record& d) {
  out("DSI\n");
  const auto layout = dsi_layout();
  for (std::size_t i = 0; i < layout.size(); ++i) {
    out("%s: %s\n", layout[i].name, shown(dsi_field_text(d, i)).c_str());
  }
}

std::string vertex_text(const acc_vertex& v) {
  char buf[64];
  std::snprintf(buf, sizeof buf, "%02d%02d%04.1f%s %03d%02d%04.1f%s", v.lat_degrees, v.lat_minutes,
                static_cast<double>(v.lat_seconds), shown(std::string_view(&v.lat_hemisphere, 1)).c_str(),
                v.lon_degrees, v.lon_minutes, static_cast<double>(v.lon_seconds),
                shown(std::string_view(&v.lon_hemisphere, 1)).c_str());
  return buf;
}

void print_acc(const acc_record& a) {
  out("ACC\n");
  out("ABSHACC: %d\n", a.ABSHACC);
  out("RELHACC: %d\n", a.RELHACC);
  out("VHEIGHTACC: %d\n", a.VHEIGHTACC);
  out("number of accuracy subregions: %d\n", a.subregion_count);
  for (std::size_t k = 0; k < a.subregions.size(); ++k) {
    const acc_subregion& r = a.subregions[k];
    out("subregion %zu ABSHACC: %d\n", k + 1, r.ABSHACC);
    out("subregion %zu RELHACC: %d\n", k + 1, r.RELHACC);
    out("subregion %zu number of outline vertices: %d\n", k + 1, r.vertex_count);
    for (std::size_t j = 0; j < r.vertices.size(); ++j) {
      out("subregion %zu vertex %zu: %s\n", k + 1, j + 1, vertex_text(r.vertices[j]).c_str());
    }
  }
}

void print_feature(int n, const dfad_feature_record& f) {
  static constexpr const char* kDescriptors[3][3] = {
      {"orientation", "length", "width"},
      {"directivity", "width", nullptr},
      {"number of structures per square kilometre", "percentage of tree cover", "percentage of roof cover"}};
  out("feature %d\n", n);
  out("FAC number: %d\n", f.fac_number);
  out("feature type: %d (%s)\n", f.type, type_name(f.type));
  out("height: %d\n", f.height);
  out("FIC: %d\n", f.fic);
  out("SMC: %d\n", f.smc);
  const auto* names = kDescriptors[f.type < 3 ? f.type : 0];
  const int values[3] = {f.first_descriptor, f.second_descriptor, f.third_descriptor};
  for (int i = 0; i < 3; ++i) {
    if (names[i] != nullptr) out("%s: %d\n", names[i], values[i]);
  }
  out("number of points: %d\n", f.point_count);
  for (std::size_t i = 0; i < f.points.size(); ++i) {
    out("point %zu: latitude offset %d, longitude offset %d\n", i + 1, f.points[i].latitude, f.points[i].longitude);
  }
}

// True when no byte is left to read.
bool at_end(dfad_stream& s) {
  const int c = std::fgetc(s.file.get());
  if (c == EOF) return true;
  std::ungetc(c, s.file.get());
  return false;
}

// After the end-of-file DSH the rest of its zero word follows, and nothing more.
void check_tail(dfad_stream& s, Walk& w) {
  unsigned char rest[5] = {};
  const std::size_t n = std::fread(rest, 1, sizeof rest, s.file.get());
  const bool zero_word = n == 4 && rest[0] == 0 && rest[1] == 0 && rest[2] == 0 && rest[3] == 0;
  if (n < 4) problem(w, "the file ends inside the end-of-file record");
  else if (!zero_word) problem(w, "unexpected data after the end-of-file record");
}

// Reads the rest of the last block of a manuscript and verifies its fill and
// its checksum. False when the file ends first.
bool check_last_block(dfad_stream& s, Walk& w, int m) {
  bool fill_ok = true;
  while (s.word_counter < kBlockWords) {
    const word36 word = read_word(s);
    if (s.status != kStatusOk) {
      problem(w, "manuscript %d: the file ends inside the last block of the feature area", m);
      return false;
    }
    s.block_sum = ones_add36(s.block_sum, word);
    if (word != kEndOfManuscriptWord && word != 0) fill_ok = false;
  }
  if (!fill_ok) problem(w, "manuscript %d: the last block holds words other than end-of-manuscript and zero words", m);
  const word36 checksum = read_checksum_word(s);
  if (s.status != kStatusOk) {
    problem(w, "manuscript %d: the file ends inside the checksum word of the last block", m);
    return false;
  }
  if (!words_equal(checksum, s.block_sum)) problem(w, "manuscript %d: the checksum of the last block disagrees", m);
  s.block_sum = 0;
  s.word_counter = 0;
  return true;
}

// Goes through the records in file order. Stops at the end-of-file DSH or at
// the first fault after which the records cannot be found any more.
void walk(dfad_stream& s, Walk& w) {
  for (int m = 1;; ++m) {
    if (at_end(s)) {
      problem(w, "the file ends without an end-of-file record");
      return;
    }
    int notes = s.notes;
    const dsh_record dsh = read_dsh(s);
    if (s.status == kStatusReadFailed) {
      problem(w, "manuscript %d: the file ends inside the DSH record", m);
      return;
    }
    if (s.status == kStatusChecksum) {
      problem(w, "manuscript %d: the DSH checksum disagrees", m);
      return;
    }
    if (dsh.level == kEndOfFileLevel) {
      if (w.print) out("end-of-file DSH\n");
      check_tail(s, w);
      return;
    }
    if (s.notes != notes) problem(w, "manuscript %d: the DSH origin is out of range", m);
    w.manuscripts = m;
    if (w.print) {
      out("manuscript %d\n", m);
      print_dsh(dsh);
    }

    notes = s.notes;
    const dsi_record dsi = read_dsi(s);
    if (s.status == kStatusReadFailed) {
      problem(w, "manuscript %d: the file ends inside the DSI record", m);
      return;
    }
    if (s.notes != notes) {
      problem(w, "manuscript %d: no DSI record where one must begin", m);
      return;
    }
    if (w.print) print_dsi(dsi);

    notes = s.notes;
    const long acc_at = std::ftell(s.file.get());
    const acc_record acc = read_acc(s);
    if (s.status == kStatusReadFailed) {
      problem(w, "manuscript %d: the file ends inside the ACC record", m);
      return;
    }
    if (std::ftell(s.file.get()) != acc_at + kAccBytes) {
      problem(w, "manuscript %d: no ACC record where one must begin", m);
      return;
    }
    if (s.notes != notes) problem(w, "manuscript %d: the ACC record's counts are out of range", m);
    if (w.print) print_acc(acc);

    s.word_counter = 0;
    s.block_sum = 0;
    for (int n = 1;; ++n) {
      const dfad_feature_record f = read_dfad_feature(s);
      if (s.status == kStatusReadFailed) {
        problem(w, "manuscript %d, feature %d: the file ends inside the feature area", m, n);
        return;
      }
      if (s.status == kStatusChecksum) {
        problem(w, "manuscript %d, feature %d (FAC# %d): a checksum word of the feature area disagrees", m, n,
                f.fac_number);
        return;
      }
      if (f.type == kEndOfManuscript) break;
      if (w.print) print_feature(n, f);
    }
    if (!check_last_block(s, w, m)) return;
    if (w.print) out("end of manuscript\n");
  }
}

int usage() {
  std::fprintf(stderr, "usage: vokdev dfad dump FILE\n       vokdev dfad check FILE\n       vokdev dfad run SCRIPT\n");
  return 2;
}

int run_dfad(const std::vector<std::string>& args) {
  if (args.size() == 2 && args[0] == "run") return vokdev::dfad_script::run(args[1]);
  if (args.size() != 2 || (args[0] != "dump" && args[0] != "check")) return usage();
  const std::string path(args[1]);
  const bool dump = args[0] == "dump";
  auto s = dfad_stream_open(path.c_str(), "rb");
  if (!s->file) {
    std::fprintf(dump ? stderr : stdout, "%s: cannot open the file\n", path.c_str());
    return 1;
  }
  Walk w;
  w.print = dump;
  walk(*s, w);
  if (dump && w.problems.empty() && w.manuscripts > 0) out("file form: %s\n", s->paired ? "paired" : "lone");
  dfad_stream_close(std::move(s));
  std::fflush(stdout);
  for (const std::string& p : w.problems) std::fprintf(dump ? stderr : stdout, "%s: %s\n", path.c_str(), p.c_str());
  if (!dump && w.problems.empty()) {
    out("%s: sound, %d manuscript%s\n", path.c_str(), w.manuscripts, w.manuscripts == 1 ? "" : "s");
  }
  return w.problems.empty() ? 0 : 1;
}

}  // namespace

VOKDEV_COMMAND("dfad", run_dfad);
