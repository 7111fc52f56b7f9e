// Fixed binary headers (Sun raster, RLC, ERDAS 7), the grid library's SVF
// and lattice headers, and the keyword header, colour map and statistics
// files beside band-interleaved images, with the ERDAS trailer and
// statistics files.
#include <sys/stat.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <memory>

#include "vmbase/byteorder.hpp"
#include "vmbase/cforms.hpp"
#include "vmbase/path.hpp"
#include "vmgridio/image_headers.hpp"
#include "voklib/imginf.hpp"

namespace vok {
namespace {

struct FileClose {
  void operator()(std::FILE* f) const { std::fclose(f); }
};
using File = std::unique_ptr<std::FILE, FileClose>;

File open_file(const std::string& name, const char* mode) {
  struct stat st {};
  if (name.empty()) return nullptr;
  if (mode[0] == 'r' && (::stat(name.c_str(), &st) != 0 || S_ISDIR(st.st_mode))) return nullptr;
  return File(std::fopen(name.c_str(), mode));
}

// The image name less its last 4 characters.
std::string stem4(const char* image) {
  const std::string n(image ? image : "");
  return n.size() >= 4 ? n.substr(0, n.size() - 4) : std::string();
}

int find_side(const char* image, const char* lower_ext, const char* upper_ext, std::string& name) {
  const std::string s = stem4(image);
  if (!image || std::strlen(image) < 4) return -1;
  for (const char* e : {lower_ext, upper_ext})
    if (vm::base::exists(s + e, vm::base::PathKind::not_directory)) {
      name = s + e;
      return 1;
    }
  return -1;
}

// Line-by-line reading with a fixed limit; the rest of a longer line is
// read as further lines, as the fixed buffers of the writers' readers do.
bool next_line(std::FILE* f, char* buf, int size) { return std::fgets(buf, size, f) != nullptr; }

template <typename T>
T get(const unsigned char* b, std::size_t off) {
  T v;
  std::memcpy(&v, b + off, sizeof v);
  return v;
}
template <typename T>
void put(unsigned char* b, std::size_t off, T v) {
  std::memcpy(b + off, &v, sizeof v);
}

// The fields of an ERDAS header converted with `i2`, `i4` and `r4`.
template <typename I2, typename I4, typename R4>
void erdas_convert(unsigned char* b, bool reals_rc, I2 i2, I4 i4, R4 r4) {
  for (std::size_t off : {6u, 8u, 88u, 90u, 106u}) {
    auto v = get<std::int16_t>(b, off);
    i2(&v, 1);
    put(b, off, v);
  }
  for (std::size_t off : {16u, 20u}) {
    if (reals_rc) {
      auto v = get<float>(b, off);
      r4(&v, 1);
      put(b, off, v);
    } else {
      auto v = get<int>(b, off);
      i4(&v, 1);
      put(b, off, v);
    }
  }
  for (std::size_t off : {24u, 28u}) {
    auto v = get<int>(b, off);
    i4(&v, 1);
    put(b, off, v);
  }
  for (std::size_t off : {108u, 112u, 116u, 120u, 124u}) {
    auto v = get<float>(b, off);
    r4(&v, 1);
    put(b, off, v);
  }
}

bool is_comment(const char* word) { return word[0] == '!' || word[0] == '#'; }

bool scan_real(const char* word, float& out) {
  char* end = nullptr;
  errno = 0;
  const double d = std::strtod(word, &end);
  if (end == word) return false;
  out = static_cast<float>(d);
  return true;
}

}  // namespace

// ---- Fixed binary headers ----

int sun_header_read(const char* name, SunHeader& h) {
  File f = open_file(name ? name : "", "rb");
  if (!f) return -1;
  int w[8];
  if (std::fread(w, 4, 8, f.get()) != 8) return -1;
  vm::SWI4BN(w, 8);
  h = SunHeader{w[0], w[1], w[2], w[3], w[4], w[5], w[6], w[7]};
  return 1;
}

int rlc_header_read(const char* name, RlcHeader& h) {
  File f = open_file(name ? name : "", "rb");
  if (!f) return -1;
  std::int16_t v[2];
  if (std::fread(v, 2, 2, f.get()) != 2) return -1;
  vm::SWI2BN(v, 2);
  h.rows = v[0];
  h.columns = v[1];
  return 1;
}

std::string ErdasHeader::magic() const { return std::string(reinterpret_cast<const char*>(bytes), 6); }
int ErdasHeader::pack_type() const { return get<std::int16_t>(bytes, 6); }
int ErdasHeader::bands() const { return get<std::int16_t>(bytes, 8); }
double ErdasHeader::columns() const {
  return magic() == "HEADER" ? double(get<float>(bytes, 16)) : double(get<std::int32_t>(bytes, 16));
}
double ErdasHeader::rows() const {
  return magic() == "HEADER" ? double(get<float>(bytes, 20)) : double(get<std::int32_t>(bytes, 20));
}
std::int32_t ErdasHeader::x_start() const { return get<std::int32_t>(bytes, 24); }
std::int32_t ErdasHeader::y_start() const { return get<std::int32_t>(bytes, 28); }
int ErdasHeader::map_type() const { return get<std::int16_t>(bytes, 88); }
int ErdasHeader::classes() const { return get<std::int16_t>(bytes, 90); }
int ErdasHeader::area_unit() const { return get<std::int16_t>(bytes, 106); }
float ErdasHeader::area_per_pixel() const { return get<float>(bytes, 108); }
float ErdasHeader::ul_x() const { return get<float>(bytes, 112); }
float ErdasHeader::ul_y() const { return get<float>(bytes, 116); }
float ErdasHeader::x_cell() const { return get<float>(bytes, 120); }
float ErdasHeader::y_cell() const { return get<float>(bytes, 124); }

int erdas_header_to_machine(ErdasHeader& h) {
  const std::string m = h.magic();
  if (m == "HEAD74") {
    erdas_convert(h.bytes, false, vm::SWI2LN, vm::SWI4LN, vm::SWR4LN);
    return 0x4949;
  }
  if (m == "HEADER") {
    erdas_convert(h.bytes, true, vm::SWI2BN, vm::SWI4BN, vm::SWR4BN);
    return 0x4D4D;
  }
  return -1;
}

int erdas_header_to_file(ErdasHeader& h) {
  erdas_convert(h.bytes, h.magic() == "HEADER", vm::SWI2NL, vm::SWI4NL, vm::SWR4NL);
  return 0;
}

int erdas_header_read(const char* name, ErdasHeader& h) {
  File f = open_file(name ? name : "", "rb");
  if (!f) return -1;
  if (std::fread(h.bytes, 1, 128, f.get()) != 128) return -1;
  return erdas_header_to_machine(h) < 0 ? -1 : 1;
}

int svf_header_read(const char* name, std::int16_t (&values)[2]) {
  const int g = vm::gopenC(name);
  if (g < 0) return -1;
  const int n = vm::greadC(g, values, sizeof values);
  vm::gcloseC(g);
  if (n != static_cast<int>(sizeof values)) return -1;
  vm::SWI2BN(values, 2);
  return 1;
}

int lattice_header_read(const char* name, double (&values)[8]) {
  int ch = 0;
  if (vm::latopnC(name, &ch) != 0) return -1;
  vm::lathdrC(ch, values);
  vm::latclsC(ch);
  return 1;
}

// ---- Keyword header, colour map and statistics files ----

void stdhdr_defaults(StandardHeader& r) {
  r = StandardHeader{};
  for (int i = 0; i < kStxBands; ++i) {
    r.deviation[i] = -1.0f;
    r.upper[i] = -1.0f;
  }
}

int stdhdr_find(const char* image, std::string& name) { return find_side(image, ".hdr", ".HDR", name); }
int stdclr_find(const char* image, std::string& name) { return find_side(image, ".clr", ".CLR", name); }
int stdstx_find(const char* image, std::string& name) { return find_side(image, ".stx", ".STX", name); }
std::string stdhdr_name(const char* image) { return stem4(image) + ".hdr"; }
std::string stdclr_name(const char* image) { return stem4(image) + ".clr"; }
std::string stdstx_name(const char* image) { return stem4(image) + ".stx"; }

int stdhdr_read(const char* image, StandardHeader& r) {
  stdhdr_defaults(r);
  std::string name;
  if (stdhdr_find(image, name) != 1) return -1;
  File f = open_file(name, "r");
  if (!f) return -1;
  char line[513];
  bool have_x = false, have_y = false;
  while (next_line(f.get(), line, sizeof line)) {
    char key[513], value[513];
    if (std::sscanf(line, "%512s %512s", key, value) < 2) continue;
    vm::chrfcsC(key);
    const std::string k(key), v(value);
    const auto int_of = [&](int& out) { return std::sscanf(value, "%d", &out) == 1; };
    const auto real_of = [&](double& out) { return std::sscanf(value, "%lf", &out) == 1; };
    if (k == "BYTEORDER") {
      if (v == "I" || v == "i") r.byte_order = 0x4949;
      else if (v == "M" || v == "m") r.byte_order = 0x4D4D;
      else return -1;
    } else if (k == "LAYOUT") {
      if (v == "bil" || v == "BIL") r.layout = 8;
      else if (v == "bip" || v == "BIP") r.layout = 9;
      else if (v == "bsq" || v == "BSQ") r.layout = 11;
      else return -1;
    } else if (k == "NROWS") {
      if (!int_of(r.rows)) return -1;
    } else if (k == "NCOLS") {
      if (!int_of(r.columns)) return -1;
    } else if (k == "NBANDS") {
      if (!int_of(r.bands)) return -1;
    } else if (k == "NBITS") {
      if (!int_of(r.bits)) return -1;
    } else if (k == "SKIPBYTES") {
      if (!int_of(r.skip_bytes)) return -1;
    } else if (k == "BANDROWBYTES") {
      if (!int_of(r.band_row_bytes)) return -1;
    } else if (k == "TOTALROWBYTES") {
      if (!int_of(r.total_row_bytes)) return -1;
    } else if (k == "BANDGAPBYTES") {
      if (!int_of(r.band_gap_bytes)) return -1;
    } else if (k == "ULXMAP") {
      if (!real_of(r.ul_x)) return -1;
      have_x = true;
    } else if (k == "ULYMAP") {
      if (!real_of(r.ul_y)) return -1;
      have_y = true;
    } else if (k == "XDIM") {
      if (!real_of(r.x_dim)) return -1;
    } else if (k == "YDIM") {
      if (!real_of(r.y_dim)) return -1;
    }
  }
  r.georeferenced = have_x && have_y ? 1 : 0;
  return 1;
}

int stdhdr_write(const char* image, const StandardHeader& r) {
  File f = open_file(stdhdr_name(image), "wb");
  if (!f) return -1;
  std::FILE* o = f.get();
  if (r.byte_order == 0x4949) std::fprintf(o, "BYTEORDER      I\n");
  else if (r.byte_order == 0x4D4D) std::fprintf(o, "BYTEORDER      M\n");
  else return -1;
  if (r.layout == 8) std::fprintf(o, "LAYOUT       BIL\n");
  else if (r.layout == 9) std::fprintf(o, "LAYOUT       BIP\n");
  else if (r.layout == 11) std::fprintf(o, "LAYOUT       BSQ\n");
  else return -1;
  std::fprintf(o, "NROWS         %d\nNCOLS         %d\nNBANDS        %d\nNBITS         %d\n", r.rows, r.columns,
               r.bands, r.bits);
  // Coordinates with the digits a double carries: six decimals of "%f"
  // would cut a degree-based cell size.
  if (r.georeferenced)
    std::fprintf(o, "ULXMAP       %.15g\nULYMAP       %.15g\nXDIM         %.15g\nYDIM         %.15g\n", r.ul_x, r.ul_y,
                 r.x_dim, r.y_dim);
  std::fprintf(o, "BANDROWBYTES         %d\nTOTALROWBYTES        %d\nBANDGAPBYTES         %d\n", r.band_row_bytes,
               r.total_row_bytes, r.band_gap_bytes);
  return std::ferror(o) ? -1 : 1;
}

int stdclr_read(const char* file, ColourTable& table, int& smallest, int& largest, int index_offset) {
  File f = open_file(file ? file : "", "r");
  if (!f || index_offset < 0) return -1;
  struct Entry {
    int value, r, g, b;
  };
  std::vector<Entry> entries;
  int lo = 0x40000000, hi = -1;
  char line[257];
  while (next_line(f.get(), line, sizeof line)) {
    char word[257];
    if (std::sscanf(line, "%256s", word) < 1 || is_comment(word)) continue;
    Entry e{};
    if (std::sscanf(line, "%d %d %d %d", &e.value, &e.r, &e.g, &e.b) != 4 || e.value < 0) continue;
    if (entries.size() == entries.capacity()) entries.reserve(entries.size() + 256);
    entries.push_back(e);
    lo = std::min(lo, e.value);
    hi = std::max(hi, e.value);
  }
  if (entries.empty()) return -1;
  const long long n = static_cast<long long>(index_offset) + hi - lo + 1;
  // A value range no colour map of an image needs (and no memory holds).
  if (n > (1LL << 26)) return -1;
  try {
    for (auto* t : {&table.red, &table.green, &table.blue}) {
      t->assign(static_cast<std::size_t>(n), 30);
      (*t)[0] = 0;
    }
  } catch (const std::bad_alloc&) {
    return -1;
  }
  for (int i = 1; i < index_offset && i < n; ++i) table.red[i] = table.green[i] = table.blue[i] = 0;
  for (const Entry& e : entries) {
    const auto at = static_cast<std::size_t>(e.value - lo + index_offset);
    table.red[at] = static_cast<unsigned char>(e.r);
    table.green[at] = static_cast<unsigned char>(e.g);
    table.blue[at] = static_cast<unsigned char>(e.b);
  }
  smallest = lo;
  largest = hi;
  return static_cast<int>(n);
}

int stdclr_read_name(const char* image, ColourTable& table, int& smallest, int& largest) {
  std::string name;
  if (stdclr_find(image, name) != 1) return -1;
  return stdclr_read(name.c_str(), table, smallest, largest, 0);
}

int stdclr_write(const char* file, const ColourTable& t, int smallest, int largest) {
  File f = open_file(file ? file : "", "wb");
  if (!f) return -1;
  std::fprintf(f.get(), "# value red green blue\n\n");
  for (int v = smallest; v <= largest; ++v) {
    const auto at = static_cast<std::size_t>(v - smallest);
    if (at >= t.red.size() || at >= t.green.size() || at >= t.blue.size()) break;
    std::fprintf(f.get(), "%d %d %d %d\n", v, t.red[at], t.green[at], t.blue[at]);
  }
  return 1;
}

int stdclr_write_name(const char* image, const ColourTable& table, int smallest, int largest) {
  return stdclr_write(stdclr_name(image).c_str(), table, smallest, largest);
}

int stdstx_read_file(const char* file, BandStatistics& s) {
  File f = open_file(file ? file : "", "r");
  if (!f) return -1;
  char line[257];
  while (next_line(f.get(), line, sizeof line)) {
    char first[257];
    if (std::sscanf(line, "%256s", first) < 1 || is_comment(first)) continue;
    int band = 0;
    char w[6][257];
    const int n =
        std::sscanf(line, "%d %256s %256s %256s %256s %256s %256s", &band, w[0], w[1], w[2], w[3], w[4], w[5]);
    if (n < 3 || band < 1 || band > 10) continue;
    float mn = 0, mx = 0;
    if (!scan_real(w[0], mn) || !scan_real(w[1], mx)) continue;
    s.present[band] = 1;
    s.minimum[band] = mn;
    s.maximum[band] = mx;
    if (n >= 5) {
      float v = -1.0f;
      if (is_comment(w[2])) s.mean[band] = -1.0f;
      else if (scan_real(w[2], v)) s.mean[band] = v;
      else continue;
      if (is_comment(w[3])) s.deviation[band] = -1.0f;
      else if (scan_real(w[3], v)) s.deviation[band] = v;
      else continue;
    }
    if (n == 7) {
      float v = 0;
      if (!is_comment(w[4])) {
        if (!scan_real(w[4], v)) continue;
        s.lower[band] = v;
      }
      if (!is_comment(w[5])) {
        if (!scan_real(w[5], v)) continue;
        s.upper[band] = v;
      }
    }
  }
  return 1;
}

int stdstx_read(const char* image, BandStatistics& s) {
  std::string name;
  if (stdstx_find(image, name) != 1) return -1;
  return stdstx_read_file(name.c_str(), s);
}

int stdstx_write(const char* file, const BandStatistics& s) {
  File f = open_file(file ? file : "", "wb");
  if (!f) return -1;
  for (int b = 0; b < kStxBands; ++b) {
    if (!s.present[b]) continue;
    const bool sd = s.deviation[b] > 0;
    const bool limits = s.lower[b] < s.upper[b];
    if (sd && !limits)
      std::fprintf(f.get(), "%d %.0f %.0f %.1f %.1f\n", b, s.minimum[b], s.maximum[b], s.mean[b], s.deviation[b]);
    else if (!sd && !limits) std::fprintf(f.get(), "%d %.0f %.0f # # \n", b, s.minimum[b], s.maximum[b]);
    else if (sd)
      std::fprintf(f.get(), "%d %.0f %.0f %.1f %.1f %.1f %.1f\n", b, s.minimum[b], s.maximum[b], s.mean[b],
                   s.deviation[b], s.lower[b], s.upper[b]);
    else std::fprintf(f.get(), "%d %.0f %.0f # # %.1f %.1f\n", b, s.minimum[b], s.maximum[b], s.lower[b], s.upper[b]);
  }
  return 1;
}

int stdstx_write_name(const char* image, const BandStatistics& s) {
  return stdstx_write(stdstx_name(image).c_str(), s);
}

// ---- ERDAS trailer and statistics ----

int erdas_trailer_colours(const char* image) {
  std::string name;
  if (find_side(image, ".trl", ".TRL", name) != 1) return 0;
  File f = open_file(name, "rb");
  if (!f) return 0;
  char magic[7];
  if (std::fread(magic, 1, 7, f.get()) != 7) return 0;
  if (std::memcmp(magic, "TRAILER", 7) != 0 && std::memcmp(magic, "TRAIL74", 7) != 0) return 0;
  ImgMemory tables[3] = {img_calloc(256, 1), img_calloc(256, 1), img_calloc(256, 1)};
  for (const auto& t : tables)
    if (!t) return -1;
  if (std::fseek(f.get(), 128, SEEK_SET) != 0) return 0;
  for (const auto& t : tables)
    if (std::fread(t.get(), 1, 256, f.get()) == 0) return 0;
  return 1;
}

int erdas_sta_to_machine(unsigned char (&rec)[1152]) {
  const bool big = std::memcmp(rec, "TRAILER", 7) == 0;
  const bool little = std::memcmp(rec, "TRAIL74", 7) == 0;
  if (!big && !little) return -1;
  for (std::size_t off : {12u, 16u, 20u, 24u}) {
    auto v = get<float>(rec, off);
    (big ? vm::SWR4BN : vm::SWR4LN)(&v, 1);
    put(rec, off, v);
  }
  for (std::size_t off = 128; off < 1152; off += 4) {
    auto v = get<int>(rec, off);
    (big ? vm::SWI4BN : vm::SWI4LN)(&v, 1);
    put(rec, off, v);
  }
  return 0;
}

int erdas_sta_read(const char* image, double (&st)[4]) {
  const std::string n(image ? image : "");
  if (n.size() < 4) return 0;
  const std::string ext = n.substr(n.size() - 4);
  if (ext != ".lan" && ext != ".LAN") return 0;
  const std::string stem = n.substr(0, n.size() - 4);
  File f = open_file(stem + ".sta", "rb");
  if (!f) f = open_file(stem + ".STA", "rb");
  if (!f) return 0;
  int found = 0;
  unsigned char rec[1152];
  while (std::fread(rec, 1, sizeof rec, f.get()) == sizeof rec) {
    erdas_sta_to_machine(rec);
    if (rec[7] != 1) continue;
    st[0] = rec[9];
    st[1] = rec[8];
    st[2] = get<float>(rec, 12);
    st[3] = get<float>(rec, 24);
    found = 1;
  }
  return found;
}

}  // namespace vok
