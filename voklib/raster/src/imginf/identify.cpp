// Identification of an image by its name: grids first, then the raster
// products, then the extension checked against the content, then the name
// with the known extensions appended.
#include <sys/stat.h>
#include <unistd.h>

#include <array>
#include <cstring>
#include <string_view>

#include "vmbase/path.hpp"
#include "voklib/grid_layout.hpp"
#include "vmbase/byteorder.hpp"
#include "vmbase/cforms.hpp"
#include "vmbase/dirservices.hpp"
#include "vmbase/text.hpp"
#include "voklib/imginf.hpp"
#include "voklib/raster_products.hpp"

namespace vok {
namespace {

constexpr std::array<const char*, 16> kTypeNames = {"SAME",    "RLC",  "SUNRASTER", "ERDAS", "GRASS", "SVF",
                                                    "LATTICE", "TIFF", "BIL",       "BIP",   "GRID",  "BSQ",
                                                    "IMAGINE", "ADRG", "BMP",       "JFIF"};
constexpr std::array<const char*, 14> kKnownExtensions = {".RLC", ".GIS", ".LAN", ".SVF", ".LAT", ".TIF", ".BIL",
                                                          ".BIP", ".BSQ", ".IMG", ".CPH", ".OVR", ".BMP", ".JPG"};

std::string full_path(const std::string& name) {
  char out[512];
  if (name.size() > 400 || vm::anameC(name.c_str(), out, -17) != 0) return name;
  return out;
}

// Reads `n` bytes from the start of the file; false on a failed seek or a
// short read.
bool read_start(std::FILE* f, void* buf, std::size_t n) {
  if (!f || std::fseek(f, 0, SEEK_SET) != 0) return false;
  return std::fread(buf, 1, n, f) == n;
}

// The base with each suffix appended in turn; the first that exists.
int first_existing(const char* base, std::initializer_list<const char*> suffixes, std::string& found) {
  if (!base) return 0;
  for (const char* s : suffixes) {
    std::string c = std::string(base) + s;
    if (vm::base::exists(c, vm::base::PathKind::not_directory)) {
      found = c;
      return 1;
    }
  }
  return 0;
}

// Names that exist are looked for as anything but a directory (a directory
// neither opens for reading as a file nor holds an image of these types).
bool erdas_file(const std::string& path) {
  if (!vm::base::exists(path, vm::base::PathKind::not_directory)) return false;
  std::FILE* f = std::fopen(path.c_str(), "rb");
  if (!f) return false;
  const bool yes = erdas_magic(f) != 0;
  std::fclose(f);
  return yes;
}

struct Attempt {
  int type = -1;
  std::string found;
};

bool ext_is(const std::string& ext, const char* lower_form) {
  return ext == lower_form || ext == vm::base::upper(lower_form);
}

Attempt single_attempt(const std::string& name) {
  Attempt a;
  const std::string given = vm::sub_env(name);
  const std::string path = vm::part2full(given);
  if (path.empty()) return a;
  if (editgrid_stub_test(path.c_str()) != 0 || absent::gen_stack_exists(path) || absent::cell_layer_exists(path)) {
    a.type = 10;
    a.found = path;
    return a;
  }
  if (const int key = rpf_identify_any(path.c_str(), a.found); key != 0) {
    a.type = key;
    return a;
  }
  a.found.clear();
  std::FILE* f = (::access(path.c_str(), F_OK) == 0 && vm::base::exists(path, vm::base::PathKind::not_directory))
                     ? std::fopen(path.c_str(), "rb")
                     : nullptr;
  if (f) {
    const std::size_t dot = path.rfind('.');
    const std::string ext = dot == std::string::npos ? std::string() : path.substr(dot);
    int t = -1;
    if (ext_is(ext, ".tif")) t = 7;
    else if (ext_is(ext, ".bmp") && bmp_magic(f)) t = 14;
    else if (ext_is(ext, ".jpg") && jfif_magic(f)) t = 15;
    else if (ext_is(ext, ".rlc")) t = 1;
    else if ((ext_is(ext, ".gis") || ext_is(ext, ".lan")) && erdas_magic(f)) t = 3;
    else if (ext_is(ext, ".svf")) t = 5;
    else if (ext_is(ext, ".lat")) t = 6;
    else if (ext_is(ext, ".bil")) t = 8;
    else if (ext_is(ext, ".bip")) t = 9;
    else if (ext_is(ext, ".bsq")) t = 11;
    if (t < 0 && ext_is(ext, ".img")) {
      if (imagine_by_file(f)) t = 12;
      else if (path.size() > 6) {
        const std::string stem = path.substr(0, path.size() - 6);
        if (vm::base::exists(stem + "01.gen", vm::base::PathKind::not_directory) ||
            vm::base::exists(stem + "01.GEN", vm::base::PathKind::not_directory))
          t = 13;
      }
    }
    if (t < 0 && (ext_is(ext, ".cph") || ext_is(ext, ".ovr"))) t = 13;
    if (t < 0) {
      if (sun_raster_magic(f)) t = 2;
      else if (bmp_magic(f)) t = 14;
      else if (tiff_magic(f)) t = 7;
      else if (jfif_magic(f)) t = 15;
      else if (erdas_magic(f)) t = 3;
      else if (imagine_by_file(f)) t = 12;
      else if (adrg_legend_name(path.c_str())) t = 13;
    }
    std::fclose(f);
    if (t >= 0) {
      a.type = t;
      a.found = path;
      return a;
    }
  }
  using NameTest = int (*)(const char*, std::string&);
  static constexpr std::array<std::pair<NameTest, int>, 13> kTests = {{{bmp_by_name, 14},
                                                                       {tiff_by_name, 7},
                                                                       {jfif_by_name, 15},
                                                                       {rlc_by_name, 1},
                                                                       {erdas_by_name, 3},
                                                                       {grass_by_name, 4},
                                                                       {svf_by_name, 5},
                                                                       {lattice_by_name, 6},
                                                                       {bil_by_name, 8},
                                                                       {bip_by_name, 9},
                                                                       {bsq_by_name, 11},
                                                                       {imagine_by_name, 12},
                                                                       {adrg_by_name, 13}}};
  for (const auto& [test, type] : kTests) {
    std::string found;
    // A GRASS location is a name under the database directory: expanded
    // to a full path it would lead outside it.
    if (test(test == grass_by_name ? given.c_str() : path.c_str(), found)) {
      a.type = type;
      a.found = found;
      return a;
    }
  }
  return a;
}

}  // namespace

int sun_raster_magic(std::FILE* f) {
  int w = 0;
  if (!read_start(f, &w, 4)) return 0;
  vm::SWI4BN(&w, 1);
  return static_cast<std::uint32_t>(w) == 0x59A66A95u ? 1 : 0;
}

int erdas_magic(std::FILE* f) {
  char b[7];
  if (!read_start(f, b, 7)) return 0;
  return std::memcmp(b, "HEADER", 6) == 0 || std::memcmp(b, "HEAD74", 6) == 0 ? 1 : 0;
}

int tiff_magic(std::FILE* f) {
  std::uint16_t w[2];
  if (!read_start(f, w, 4)) return 0;
  return (w[0] == 0x4949 || w[0] == 0x4D4D) && (w[1] == 42 || w[1] == 0x2A00) ? 1 : 0;
}

int bmp_magic(std::FILE* f) {
  char b[8];
  if (!f || std::fseek(f, 0, SEEK_SET) != 0) return 0;
  if (std::fread(b, 1, 8, f) < 2) return 0;
  return b[0] == 'B' && b[1] == 'M' ? 1 : 0;
}

int jfif_magic(std::FILE* f) {
  unsigned char b[16];
  if (!read_start(f, b, 16)) return 0;
  return b[0] == 0xFF && b[1] == 0xD8 && b[2] == 0xFF ? 1 : 0;
}

int rlc_by_name(const char* b, std::string& found) { return first_existing(b, {".rlc", ".RLC"}, found); }
int svf_by_name(const char* b, std::string& found) { return first_existing(b, {".svf", ".SVF"}, found); }
int lattice_by_name(const char* b, std::string& found) { return first_existing(b, {".lat", ".LAT"}, found); }
int tiff_by_name(const char* b, std::string& found) { return first_existing(b, {".tif", ".TIF"}, found); }
int bmp_by_name(const char* b, std::string& found) { return first_existing(b, {".bmp", ".BMP"}, found); }
int jfif_by_name(const char* b, std::string& found) { return first_existing(b, {".jpg", ".JPG"}, found); }
int bil_by_name(const char* b, std::string& found) { return first_existing(b, {".bil", ".BIL"}, found); }
int bip_by_name(const char* b, std::string& found) { return first_existing(b, {".bip", ".BIP"}, found); }
int bsq_by_name(const char* b, std::string& found) { return first_existing(b, {".bsq", ".BSQ"}, found); }

int erdas_by_name(const char* b, std::string& found) {
  if (!b) return 0;
  for (const char* s : {".gis", ".GIS", ".lan", ".LAN"}) {
    const std::string c = std::string(b) + s;
    if (erdas_file(c)) {
      found = c;
      return 1;
    }
  }
  return 0;
}

int grass_name_split(const char* name, std::string& location, std::string& mapset, std::string& map) {
  if (!name) return -1;
  const std::string_view n(name);
  const std::size_t last = n.rfind(':');
  if (last == std::string_view::npos || last == 0) return -1;
  const std::size_t second = n.rfind(':', last - 1);
  if (second == std::string_view::npos) return -1;
  location = std::string(n.substr(0, second));
  mapset = std::string(n.substr(second + 1, last - second - 1));
  map = std::string(n.substr(last + 1));
  return 1;
}

int grass_by_name(const char* b, std::string& found) {
  std::string location, mapset, map;
  if (grass_name_split(b, location, mapset, map) != 1) return 0;
  char dir[512], p1[512], p2[512], p3[512], cell[512];
  if (location.size() > 200 || mapset.size() > 120 || map.size() > 120) return 0;
  if (const char* db = vm::QORA_getenv("GISDBASE")) {
    if (std::strlen(db) > 200 || vm::ejoinC(db, location.c_str(), dir) != 0) return 0;
  } else if (vm::anameC(location.c_str(), dir, 0) != 0) {
    return 0;
  }
  if (vm::ejoinC(dir, mapset.c_str(), p1) != 0 || vm::ejoinC(p1, "cell", p2) != 0 ||
      vm::ejoinC(p2, map.c_str(), p3) != 0)
    return 0;
  std::strcpy(cell, p3);
  if (!vm::base::exists(cell, vm::base::PathKind::not_directory)) return 0;
  found = cell;
  return 1;
}

int adrg_by_name(const char* b, std::string& found) {
  if (!b) return 0;
  const std::string base(b);
  const auto gen_beside = [&]() {
    if (base.size() < 2) return false;
    const std::string stem = base.substr(0, base.size() - 2);
    for (const char* s : {"01.GEN", "01.gen"})
      if (vm::base::exists(stem + s, vm::base::PathKind::not_directory)) {
        found = stem + s;
        return true;
      }
    return false;
  };
  if (vm::base::exists(base + ".img", vm::base::PathKind::not_directory)) {
    if (base.size() < 2) return 0;
    if (gen_beside()) return 1;
  }
  if (vm::base::exists(base, vm::base::PathKind::not_directory)) {
    if (base.size() < 2) return 0;
    if (gen_beside()) return 1;
  }
  if (first_existing(b, {".cph", ".CPH", ".ovr", ".OVR"}, found)) return 1;
  const std::string full = full_path(base);
  if (full.size() > 11) {
    const std::string two = full.substr(full.size() - 11, 2);
    for (const char* l : {".L", ".l"}) {
      const std::string c = full + l + two;
      if (vm::base::exists(c, vm::base::PathKind::not_directory)) {
        found = c;
        return 1;
      }
    }
  }
  return 0;
}

int adrg_legend_name(const char* path) {
  if (!path) return 0;
  const std::string full = full_path(path);
  if (full.size() <= 15) return 0;
  const std::string two = full.substr(full.size() - 15, 2);
  const std::string tail = full.substr(full.size() - 4);
  return tail == ".L" + two || tail == ".l" + two ? 1 : 0;
}

int img_identify(const char* name, std::string& found, int& type) {
  found.clear();
  type = -1;
  if (!name) return -1;
  const std::string given(name);
  Attempt a = single_attempt(given);
  if (a.type < 0) {
    std::string low = given;
    vm::chrflwC(low.data());
    if (low != given) a = single_attempt(low);
  }
  if (a.type < 0) {
    std::string up = given;
    vm::chrcasC(up.data());
    if (up != given) a = single_attempt(up);
  }
  if (a.type < 0) a = single_attempt(full_path(given));
  if (a.type < 0) return -1;
  type = a.type;
  found = a.type == 10 ? a.found : full_path(a.found);
  return 1;
}

void IMAGE_IDENTIFY_F(vm::CFStr name, const int& length, vm::FStr found, int& type, int& status) {
  found.assign("");
  if (length >= 128) {
    status = -1;
    return;
  }
  const int n = std::max(0, std::min(length, name.n));
  std::string f;
  status = img_identify(std::string(name.p, static_cast<std::size_t>(n)).c_str(), f, type) == 1 ? 0 : -1;
  vm::cee2f77(f, found);
}

int img_type_extension(int type, std::string& name) {
  static constexpr std::array<const char*, 16> kExt = {"",     ".rlc", "", ".gis", "",     ".svf", ".lat", ".tif",
                                                       ".bil", ".bip", "", ".bsq", ".img", ".img", ".bmp", ".jpg"};
  if (type >= 1 && type <= 15) {
    name += kExt[static_cast<std::size_t>(type)];
  } else if (type >= 1000) {
    if (const RasterProductHandlers* h = rpf_handler_by_key(type)) name += vm::base::lower(h->extension);
  }
  return 0;
}

int img_type_code(const char* text, int& type) {
  const std::string t = vm::base::upper(text ? text : "");
  for (std::size_t i = 0; i < kTypeNames.size(); ++i)
    if (std::string_view(kTypeNames[i]).starts_with(t)) return type = static_cast<int>(i);
  for (int i = 0; const RasterProductHandlers* h = rpf_handler_by_index(i); ++i)
    if (std::string_view(h->name).starts_with(t)) return type = h->key;
  return type = -1;
}

int img_extension_position(const char* name) {
  if (!name) return 0;
  const std::string_view n(name);
  const std::size_t dot = n.rfind('.');
  return static_cast<int>(dot == std::string_view::npos ? n.size() : dot);
}

int img_known_extension(const char* name) {
  if (!name) return -1;
  const std::string_view n(name);
  const std::size_t dot = n.rfind('.');
  const int pos = img_extension_position(name);
  const std::string ext = vm::base::upper(dot == std::string_view::npos ? std::string_view() : n.substr(dot));
  for (const char* k : kKnownExtensions)
    if (ext == k) return pos;
  for (int i = 0; const RasterProductHandlers* h = rpf_handler_by_index(i); ++i)
    if (ext == vm::base::upper(h->extension)) return pos;
  return -1;
}

}  // namespace vok
