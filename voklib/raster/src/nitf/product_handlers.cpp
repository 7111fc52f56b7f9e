// The NITF, CADRG and CIB handler sets: products told apart by the image
// identifier of their first image, their summary from the image's corner
// coordinates or the RPF coverage section, and their rows through the NITF
// image readers or the RPF frame decoder.
//
// JPEG images of many blocks are expanded once into a private temporary
// folder of the run, one file per image (full path, size, time and band
// selection), removed when the program ends.
#include <stdlib.h>
#include <sys/stat.h>

#include <cmath>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <map>
#include <memory>

#include "vmbase/dirservices.hpp"
#include "voklib/nitf.hpp"
#include "voklib/nitf_products.hpp"
#include "voklib/rpf.hpp"

namespace vok {
namespace {

struct Product {
  NitfFile file;
  NitfImageSubheader subheader;
  RpfFrame frame;
  BandSelection selection;
  int count = 1;
  int planes = 0;  // of a row handed out
  int columns = 0;
  std::FILE* expanded = nullptr;
  int expanded_planes = 0;
  bool open = false;
};
Product g_product;

// The run's folder of expanded images; removed with everything in it at exit.
struct ExpandedFiles {
  std::filesystem::path folder;
  std::map<std::string, std::string> by_key;
  ~ExpandedFiles() {
    std::error_code ec;
    if (!folder.empty()) std::filesystem::remove_all(folder, ec);
  }
  // The file of `key`, made the first time; `made` says whether it is new.
  std::string file_for(const std::string& key, bool& made) {
    made = false;
    if (auto it = by_key.find(key); it != by_key.end()) return it->second;
    if (folder.empty()) {
      // Under the directory the environment variable TMP names.
      const char* tmp = std::getenv("TMP");
      std::string t = (std::filesystem::path(tmp && *tmp ? tmp : "/tmp") / "vok-expanded-XXXXXX").string();
      if (!::mkdtemp(t.data())) return {};
      folder = t;
    }
    const std::string name = (folder / ("image" + std::to_string(by_key.size()))).string();
    by_key[key] = name;
    made = true;
    return name;
  }
  void forget(const std::string& key) {
    if (auto it = by_key.find(key); it != by_key.end()) {
      std::error_code ec;
      std::filesystem::remove(it->second, ec);
      by_key.erase(it);
    }
  }
};
ExpandedFiles& expanded_files() {
  static ExpandedFiles e;
  return e;
}

bool starts(const std::string& s, const char* prefix) { return s.rfind(prefix, 0) == 0; }

bool jpeg_image(const NitfImageSubheader& s) { return starts(s.ic, "C3") || starts(s.ic, "M3"); }
bool jpeg_blocks(const NitfImageSubheader& s) { return jpeg_image(s) && (s.nbpr > 1 || s.nbpc > 1); }

void release() {
  Product& p = g_product;
  if (p.expanded) std::fclose(p.expanded);
  p.expanded = nullptr;
  nitf_free_image_subheader(p.subheader);
  rpf_free(p.frame);
  nitf_close_file(&p.file);
  p.open = false;
  p.planes = 0;
}

// The product's identifier: 1 when `path` is a NITF 2.0 file whose first
// image's IID passes `test`.
template <typename Test>
int identify_by_iid(const std::string& path, Test test) {
  NitfFile f;
  if (nitf_open(path.c_str(), "rb", &f) != 0) return 0;
  NitfImageSubheader s;
  int answer = 0;
  if (nitf_read_image_subheader(0, &f, s) == 0 && f.fhdr == "NITF02.00") answer = test(s.iid) ? 1 : 0;
  nitf_free_image_subheader(s);
  nitf_close_file(&f);
  return answer;
}

bool is_cib(const std::string& iid) { return starts(iid, "CIB"); }
bool is_cadrg(const std::string& iid) { return starts(iid, "CADRG"); }

bool readable(const std::string& path) {
  struct stat st {};
  if (::stat(path.c_str(), &st) != 0 || !S_ISREG(st.st_mode)) return false;
  std::FILE* f = std::fopen(path.c_str(), "rb");
  if (!f) return false;
  std::fclose(f);
  return true;
}

// Corners of IGEOLO: the first (north-west) and third (south-east).
void nitf_georeference(const NitfImageSubheader& s, RasterProductSummary& sum) {
  sum.origin_x = sum.origin_y = 0;
  sum.cell_width = sum.cell_height = 1.0;
  if (s.icords != 'G' && s.icords != 'C') return;
  int lat1 = 0, lon1 = 0, lat3 = 0, lon3 = 0;
  char h1 = 0, g1 = 0, h3 = 0, g3 = 0;
  const std::string geo = s.igeolo + std::string(60 - std::min<std::size_t>(60, s.igeolo.size()), ' ');
  if (std::sscanf(geo.c_str(), "%6d%c%7d%c%*6d%*c%*7d%*c%6d%c%7d%c%*6d%*c%*7d%*c", &lat1, &h1, &lon1, &g1, &lat3, &h3,
                  &lon3, &g3) != 8 ||
      s.ncols <= 0 || s.nrows <= 0)
    return;
  double y1 = dddmmss_to_degrees(h1 == 'S' ? -lat1 : lat1), x1 = dddmmss_to_degrees(g1 == 'W' ? -lon1 : lon1);
  double y3 = dddmmss_to_degrees(h3 == 'S' ? -lat3 : lat3), x3 = dddmmss_to_degrees(g3 == 'W' ? -lon3 : lon3);
  if (y3 > 80 || y1 < -80) {
    const double k = 111217.77777777778, r = 0.017453292519943;
    const bool north = y3 > 80;
    const double a = north ? 90 - y3 : y3 + 90, b = north ? 90 - y1 : y1 + 90, sign = north ? -1 : 1;
    const double p1 = k * a * std::sin(r * x1), p2 = sign * k * a * std::cos(r * x1);
    const double p3 = k * b * std::sin(r * x3), p4 = sign * k * b * std::cos(r * x3);
    sum.origin_x = p4;
    sum.origin_y = p1;
    sum.cell_width = (p2 - p4) / s.ncols;
    sum.cell_height = (p1 - p3) / s.nrows;
    return;
  }
  sum.origin_x = x1;
  sum.origin_y = y1;
  sum.cell_width = (x3 - x1) / s.ncols;
  sum.cell_height = (y1 - y3) / s.nrows;
}

bool lut_expanded(const NitfImageSubheader& s) {
  return s.nbands == 1 && s.bands[0].nluts == 3 && starts(s.irep, "RGB/LUT");
}

// The expanded file of the open JPEG image of many blocks.
bool open_expanded(const char* path) {
  Product& p = g_product;
  struct stat st {};
  if (::stat(path, &st) != 0) return false;
  char full[4096];
  const std::string name = vm::anameC(path, full, -17) == 0 ? std::string(full) : std::string(path);
  p.expanded_planes = p.subheader.nbands >= 3 ? 3 : 1;
  const std::string key = name + "|" + std::to_string(st.st_size) + "|" + std::to_string(st.st_mtime) + "|" +
                          std::to_string(p.selection.band[0]) + std::to_string(p.selection.band[1]) +
                          std::to_string(p.selection.band[2]) + "|" + std::to_string(p.expanded_planes);
  bool made = false;
  const std::string file = expanded_files().file_for(key, made);
  if (file.empty()) return false;
  if (made) {
    BandSelection all = p.selection;
    if (nitf_jpeg_expand_to_file(&p.file, p.subheader, all, p.expanded_planes, p.columns, file.c_str()) != 0) {
      expanded_files().forget(key);
      return false;
    }
  }
  p.expanded = std::fopen(file.c_str(), "rb");
  return p.expanded != nullptr;
}

int open_rpf(const char* path, int kind, int band, int red, int green, int blue, RasterProductSummary& sum) {
  release();
  Product& p = g_product;
  rpf_set_product_kind(kind);
  if (nitf_open(path, "rb", &p.file) != 0) return -1;
  rpf_summary_reset(sum);
  if (nitf_read_image_subheader(0, &p.file, p.subheader) != 0 || rpf_read_sections(&p.file, p.frame) != 0) {
    release();
    return -1;
  }
  const NitfImageSubheader& s = p.subheader;
  if (kind == 2) {
    if (band > 0) {
      p.count = 1;
      p.selection = BandSelection{{band - 1, 0, 0}};
    } else if (red && green && blue) {
      p.count = 3;
      p.selection = BandSelection{{red - 1, green - 1, blue - 1}};
    } else {
      p.count = 3;
      p.selection = BandSelection{};
    }
    sum.type = 1001;
    sum.bands = s.nbands == 1 && starts(s.irep, "RGB/LUT") ? 3 : s.nbands;
  } else {
    p.count = 1;
    p.selection = BandSelection{{0, 0, 0}};
    sum.type = 1000;
    sum.bands = 1;
  }
  p.planes = p.count;
  sum.bits = 8;
  sum.rows = s.nrows;
  sum.columns = s.ncols;
  const RpfFrame& r = p.frame;
  sum.origin_x = r.coverage[1];
  sum.origin_y = r.coverage[0];
  if (r.coverage[10] == 0 || r.coverage[11] == 0) {
    sum.cell_width = sum.cell_height = 1.0;
  } else {
    sum.cell_width = r.coverage[11];
    sum.cell_height = r.coverage[10];
  }
  p.columns = s.ncols;
  p.open = true;
  return 0;
}

}  // namespace

double dddmmss_to_degrees(long v) {
  const long d = v / 10000, m = (v - 10000 * d) / 100, s = v - 10000 * d - 100 * m;
  return double(d) + double(m) / 60.0 + double(s) / 3600.0;
}

int nitf_identify(const char* path, std::string& found) {
  if (!path) return 0;
  found = path;
  if (!readable(found)) {
    found = std::string(path) + ".ntf";
    if (!readable(found)) found = std::string(path) + ".NTF";
    if (!readable(found)) return 0;
  }
  return identify_by_iid(found, [](const std::string& iid) { return !is_cib(iid) && !is_cadrg(iid); });
}

int cadrg_identify(const char* path, std::string& found) {
  if (!path) return 0;
  rpf_set_product_kind(2);
  found = path;
  return identify_by_iid(found, is_cadrg);
}

int cib_identify(const char* path, std::string& found) {
  if (!path) return 0;
  rpf_set_product_kind(1);
  found = path;
  return identify_by_iid(found, is_cib);
}

int nitf_open_product(const char* path, int band, int red, int green, int blue, RasterProductSummary& sum) {
  release();
  Product& p = g_product;
  if (!path || nitf_open(path, "rb", &p.file) != 0) return -1;
  rpf_summary_reset(sum);
  if (nitf_read_image_subheader(0, &p.file, p.subheader) != 0) {
    release();
    return -1;
  }
  const NitfImageSubheader& s = p.subheader;
  if (band >= 1) {
    p.count = 1;
    p.selection = BandSelection{{band - 1, 0, 0}};
  } else if (red && green && blue) {
    p.count = 3;
    p.selection = BandSelection{{red - 1, green - 1, blue - 1}};
  } else if (s.nbands == 1) {
    p.count = 1;
    p.selection = BandSelection{{0, 0, 0}};
  } else if (s.nbands == 3) {
    p.count = 3;
    p.selection = BandSelection{};
  }
  const bool lut = lut_expanded(s);
  sum.bands = lut ? 3 : s.nbands;
  p.planes = lut ? 3 : p.count;
  nitf_georeference(s, sum);
  sum.type = 1002;
  sum.bits = s.nbpp <= 8 ? 8 : s.nbpp <= 16 ? 16 : 0;
  sum.rows = s.nrows;
  sum.columns = s.ncols;
  p.columns = s.ncols;
  if (jpeg_image(s)) {
    if (s.nbpp != 8 || nitf_jpeg_begin(&p.file, s, 0) != 0) {
      release();
      return -1;
    }
    if (jpeg_blocks(s) && !open_expanded(path)) {
      nitf_jpeg_end(s);
      release();
      return -1;
    }
  }
  p.open = true;
  return 0;
}

int nitf_read_product_row(int row, unsigned char* buffer) {
  Product& p = g_product;
  if (!p.open || !buffer || p.columns <= 0) return -1;
  const NitfImageSubheader& s = p.subheader;
  const std::size_t size = s.nbpp > 8 ? 2 : 1;
  const std::size_t bytes = std::size_t(p.planes) * std::size_t(p.columns) * size;
  std::span<unsigned char> out(buffer, bytes);
  if (jpeg_blocks(s)) {
    // The expanded file holds the planes it was written with.
    std::vector<unsigned char> all(std::size_t(p.expanded_planes) * std::size_t(p.columns));
    if (nitf_read_expanded_row(&p.file, s, p.expanded, row, p.columns, p.expanded_planes, all) != 0) return -1;
    for (int k = 0; k < p.count; ++k) {
      const int plane = p.expanded_planes == 1 ? 0 : p.selection.band[k];
      if (plane < 0 || plane >= p.expanded_planes) return -1;
      std::memcpy(buffer + std::size_t(k) * std::size_t(p.columns),
                  all.data() + std::size_t(plane) * std::size_t(p.columns), std::size_t(p.columns));
    }
  } else if (nitf_read_image_row(&p.file, s, p.selection, p.count, row, out) != 0) {
    return -1;
  }
  if (s.abpp > 8 && size == 2) {
    const int shift = std::min(s.abpp - 8, 15);
    for (std::size_t i = 0; i < std::size_t(p.planes) * std::size_t(p.columns); ++i) {
      std::uint16_t v;
      std::memcpy(&v, buffer + 2 * i, 2);
      v = static_cast<std::uint16_t>(v >> shift);
      std::memcpy(buffer + 2 * i, &v, 2);
    }
  }
  return 0;
}

int nitf_close_product() {
  Product& p = g_product;
  if (!p.open) return -1;
  int status = 0;
  if (p.expanded && std::fclose(p.expanded) != 0) status = -1;
  p.expanded = nullptr;
  if (p.subheader.nbpp == 8) nitf_jpeg_end(p.subheader);
  nitf_free_image_subheader(p.subheader);
  if (nitf_close_file(&p.file) != 0) status = -1;
  p.open = false;
  p.planes = 0;
  return status;
}

int cadrg_open_product(const char* path, int band, int red, int green, int blue, RasterProductSummary& sum) {
  return path ? open_rpf(path, 2, band, red, green, blue, sum) : -1;
}

int cib_open_product(const char* path, int band, int red, int green, int blue, RasterProductSummary& sum) {
  return path ? open_rpf(path, 1, band, red, green, blue, sum) : -1;
}

int cadrg_read_product_row(int row, unsigned char* buffer) {
  Product& p = g_product;
  if (!p.open || !buffer) return -1;
  const int sel[3] = {p.selection.band[0], p.selection.band[1], p.selection.band[2]};
  return cadrg_read_frame_row(p.file.file, p.frame, row, p.count, sel,
                              std::span<unsigned char>(buffer, std::size_t(p.count) * kRpfFrameSide));
}

int cib_read_product_row(int row, unsigned char* buffer) {
  Product& p = g_product;
  if (!p.open || !buffer) return -1;
  return cib_read_frame_row(p.file.file, p.frame, row, std::span<unsigned char>(buffer, kRpfFrameSide));
}

int rpf_close_product() {
  Product& p = g_product;
  if (!p.open) return -1;
  nitf_free_image_subheader(p.subheader);
  rpf_free(p.frame);
  const int status = nitf_close_file(&p.file);
  p.open = false;
  p.planes = 0;
  return status;
}

int rpf_product_planes() { return g_product.open ? g_product.planes : 0; }

}  // namespace vok
