// The TIN object, its component files and its record operations.
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstring>

#include "vmbase/msg.hpp"
#include "vmbase/safe_path.hpp"
#include "tin_records.hpp"
#include "voklib/tin.hpp"

namespace vok {
namespace {

using records::bswap;
using records::double_from_be;
using records::double_to_be;
using records::float_from_be;
using records::float_to_be;
using records::get_fixed;
using records::put_fixed;
using records::read_xy_plain;
using records::read_z_raw;
using records::words_to_native;
using records::write_xy_plain;

inline std::int32_t int_from_be(const unsigned char* p) {
  std::uint32_t u;
  std::memcpy(&u, p, 4);
  return static_cast<std::int32_t>(bswap(u));
}
inline void int_to_be(std::int32_t v, unsigned char* p) {
  const std::uint32_t u = bswap(static_cast<std::uint32_t>(v));
  std::memcpy(p, &u, 4);
}

void report(const char* routine, const char* text) {
  vm::mesrtnC(routine);
  vm::nonftlC(text);
}
void report_path(const char* routine, const char* tmpl, const std::string& path) {
  vm::meschrC(path.c_str());
  vm::mesrtnC(routine);
  vm::nonftlC(tmpl);
}

bool path_exists(const std::string& p) {
  struct stat sb {};
  return ::stat(p.c_str(), &sb) == 0;
}
bool dir_exists(const std::string& p) {
  struct stat sb {};
  return ::stat(p.c_str(), &sb) == 0 && S_ISDIR(sb.st_mode);
}

// Component codes of the two layouts: header, mask, xy, z, triangles, edges, hull.
struct Codes {
  int header, mask, xy, z, tri, edge, hull;
};
constexpr Codes kOldCodes{88, 87, 81, 82, 83, 84, 85};
constexpr Codes kNewCodes{75, 74, 51, 52, 53, 54, 55};
const Codes& codes_for(int layout) { return layout == 60000 ? kOldCodes : kNewCodes; }

// Raw and scaled node z, and the transforming xy slots.
int read_xy_transformed(TIN_Object* tin, int n, double xy[2]) {
  double raw[2];
  const int r = read_xy_plain(tin, n, raw);
  double scratch[2];
  const double* t = tin->readTransform ? tin->readTransform(scratch, raw) : raw;
  xy[0] = t[0];
  xy[1] = t[1];
  return r;
}
int write_xy_transformed(TIN_Object* tin, int n, const double xy[2]) {
  double scratch[2];
  const double* t = tin->writeTransform ? tin->writeTransform(scratch, xy) : xy;
  return write_xy_plain(tin, n, t);
}
int write_z_raw(TIN_Object* tin, int n, const float* z) {
  unsigned char b[4];
  records::z_to_record(*z, b);
  return vm::MEM_Put(tin->zChannel.get(), n, b);
}
int read_z_scaled(TIN_Object* tin, int n, float* z) {
  const int r = read_z_raw(tin, n, z);
  if (*z != tin->noData) *z *= tin->zFactor;
  return r;
}
int write_z_scaled(TIN_Object* tin, int n, const float* z) {
  float v = *z;
  if (v != tin->noData) v /= tin->zFactor;
  return write_z_raw(tin, n, &v);
}

void install_z_slots(TIN_Object* tin) {
  if (tin->zFactor == 1.0f) {
    tin->readZ = read_z_raw;
    tin->writeZ = write_z_raw;
  } else {
    tin->readZ = read_z_scaled;
    tin->writeZ = write_z_scaled;
  }
}

float bits_to_float(std::intptr_t v) { return std::bit_cast<float>(static_cast<std::uint32_t>(v)); }

int highest_bit(std::uint32_t w) { return 32 - std::countl_zero(w); }

// Index of the last non-zero data word of the mask channel (from 4), 0 when none.
int last_mask_word(const vm::MemChannel* ch) {
  const int n = vm::MEM_ChannelRecords(ch);
  for (int g = n; g >= 4; --g) {
    std::uint32_t w = 0;
    vm::MEM_Get(ch, g, &w);
    if (w != 0) return g;
  }
  return 0;
}

// Trims the mask channel to g words and fills its three header words.
void finish_mask_words(vm::MemChannel* ch, int g) {
  vm::MEM_ReSizeChannel(ch, g);
  std::uint32_t last = 0;
  vm::MEM_Get(ch, g, &last);
  const std::int32_t w1 = g - 3, w2 = 0, w3 = (g - 4) * 32 + highest_bit(last);
  vm::MEM_Put(ch, 1, &w1);
  vm::MEM_Put(ch, 2, &w2);
  vm::MEM_Put(ch, 3, &w3);
}

// Writes the mask channel as a record file: record 1 = g, then the words.
int write_mask_file(vm::MemChannel* ch, const std::string& file, int g) {
  std::vector<std::int32_t> words(static_cast<std::size_t>(g) + 1);
  words[0] = g;
  for (int i = 1; i <= g; ++i) vm::MEM_Get(ch, i, &words[static_cast<std::size_t>(i)]);
  return vm::write_word_file(file, words) ? 0 : -1;
}

// The stored triangle and edge records (big-endian words, 12 bytes a
// record) into the working records; a file shorter than the other reads as
// zeros beyond its end.
void read_triangle_records(TIN_Object* tin) {
  const vm::MemChannel* tri = tin->triangleChannel.get();
  const vm::MemChannel* edge = tin->edgeChannel.get();
  const std::size_t nt = static_cast<std::size_t>(vm::MEM_ChannelRecords(tri));
  const std::size_t ne = static_cast<std::size_t>(vm::MEM_ChannelRecords(edge));
  tin->triangles.assign(std::max(nt, ne), TinTriangle{});
  for (std::size_t t = 0; t < nt; ++t) {
    for (int k = 0; k < 3; ++k) tin->triangles[t].nodes[k] = int_from_be(tri->data.data() + 12 * t + 4 * k);
  }
  for (std::size_t t = 0; t < ne; ++t) {
    for (int k = 0; k < 3; ++k) tin->triangles[t].edges[k] = int_from_be(edge->data.data() + 12 * t + 4 * k);
  }
}

// Empties a channel whose records live elsewhere while the TIN is in use.
void release_records(vm::MemChannel* ch) {
  if (ch != nullptr) std::vector<unsigned char>().swap(ch->data);
}

// Writes the first `count` working triangles in the stored form: the node
// words into the triangle channel, the adjacency words into the edge channel.
void fill_triangle_channels(TIN_Object* tin, int count) {
  vm::MemChannel* tri = tin->triangleChannel.get();
  vm::MemChannel* edge = tin->edgeChannel.get();
  const std::size_t n = static_cast<std::size_t>(count);
  for (vm::MemChannel* ch : {tri, edge}) {
    if (ch != nullptr) ch->data.assign(12 * n, 0);
  }
  const std::size_t held = std::min(n, tin->triangles.size());
  for (std::size_t t = 0; t < held; ++t) {
    const TinTriangle& r = tin->triangles[t];
    for (int k = 0; k < 3; ++k) {
      if (tri != nullptr) int_to_be(r.nodes[k], tri->data.data() + 12 * t + 4 * k);
      if (edge != nullptr) int_to_be(r.edges[k], edge->data.data() + 12 * t + 4 * k);
    }
  }
}

void close_channels(TIN_Object* tin, int mode) {
  vm::MEM_CloseChannel(tin->edgeChannel, mode);
  vm::MEM_CloseChannel(tin->triangleChannel, mode);
  vm::MEM_CloseChannel(tin->zChannel, mode);
  vm::MEM_CloseChannel(tin->xyChannel, mode);
  vm::MEM_CloseChannel(tin->headerChannel, mode);
  vm::MEM_CloseChannel(tin->hullChannel, mode);
  vm::MEM_CloseChannel(tin->selectionChannel, mode);
  vm::MEM_CloseChannel(tin->auxChannel, mode);
  vm::MEM_CloseChannel(tin->maskChannel, 2);
}

// A TIN read from disk must hold what its header counts, with node numbers
// and neighbour codes inside the TIN, before any walk trusts it.
bool consistent(TIN_Object* tin) {
  if (tin->nodeCount < 0 || tin->triangleCount < 0 || tin->hullCount < 0 || tin->outerHullCount < 0 ||
      tin->outerHullCount > tin->hullCount)
    return false;
  if (vm::MEM_ChannelRecords(tin->xyChannel.get()) < tin->nodeCount ||
      vm::MEM_ChannelRecords(tin->zChannel.get()) < tin->nodeCount ||
      vm::MEM_ChannelRecords(tin->triangleChannel.get()) < tin->triangleCount ||
      vm::MEM_ChannelRecords(tin->edgeChannel.get()) < tin->triangleCount ||
      vm::MEM_ChannelRecords(tin->hullChannel.get()) < tin->hullCount)
    return false;
  // Every measure of a TIN with nodes is a number: the z range, the box and
  // each node's z.
  if (tin->nodeCount > 0) {
    if (!std::isfinite(tin->zMin) || !std::isfinite(tin->zMax)) return false;
    for (const double b : tin->box)
      if (!std::isfinite(b)) return false;
    for (int n = 1; n <= tin->nodeCount; ++n) {
      float z = 0;
      if (TIN_GetNodeZ(tin, n, &z) != 0 || !std::isfinite(z)) return false;
    }
  }
  for (int t = 1; t <= tin->triangleCount; ++t) {
    std::int32_t nodes[3], entries[3];
    TIN_GetTriangle(tin, t, nodes);
    TIN_GetEdges(tin, t, entries);
    for (int k = 0; k < 3; ++k) {
      const std::int64_t n = std::abs(static_cast<std::int64_t>(nodes[k]));
      if (n < 1 || n > tin->nodeCount) return false;
      const TinSide s = TIN_DecodeCode(entries[k]);
      if (s.triangle < 0 || s.triangle > tin->triangleCount) return false;
    }
  }
  return true;
}

}  // namespace

std::int32_t TIN_FloatBits(float f) { return static_cast<std::int32_t>(std::bit_cast<std::uint32_t>(f)); }

std::string TIN_ComponentPath(std::string_view name, int code) {
  std::string dir(name);
  while (dir.size() > 1 && dir.back() == '/') dir.pop_back();
  const char* file = nullptr;
  switch (code) {
    case 0: return dir;
    case 51: file = "xy.tin"; break;
    case 52: file = "z.tin"; break;
    case 53: file = "triangles.tin"; break;
    case 54: file = "edges.tin"; break;
    case 55: file = "hull.tin"; break;
    case 74: file = "mask.tin"; break;
    case 75: file = "header.tin"; break;
    case 81: file = "xy.old"; break;
    case 82: file = "z.old"; break;
    case 83: file = "triangles.old"; break;
    case 84: file = "edges.old"; break;
    case 85: file = "hull.old"; break;
    case 87: file = "mask.old"; break;
    case 88: file = "header.old"; break;
    default: return std::string();
  }
  return dir + "/" + file;
}

std::int32_t TIN_VersionWord(int version) {
  if (version > 60199) return version;
  const int major = version / 10000;
  const int first = version / 100 % 100;
  const int second = version % 100;
  const float v = static_cast<float>(major) + static_cast<float>(first) * 0.1f + static_cast<float>(second) * 0.01f;
  return TIN_FloatBits(v);
}

int TIN_VersionFromWord(std::int32_t word) {
  if (word >= 60000 && word <= 70001) return word;
  const double v = static_cast<double>(std::bit_cast<float>(static_cast<std::uint32_t>(word)));
  if (!std::isfinite(v) || std::fabs(v) > 1e5) return 0;
  const double ip = std::trunc(v);
  const double frac = v - ip;
  const double v10 = v * 10.01;
  const double frac10 = v10 - std::trunc(v10);
  return static_cast<int>(10000 * ip + 100 * std::trunc(frac * 10.1) + std::trunc(frac10 * 10.01));
}

void TIN_InitObject(TIN_Object* tin) {
  tin->noData = kTinNoData;
  tin->zFactor = 1;
  tin->readZ = read_z_raw;
  tin->writeZ = write_z_raw;
  tin->cursorZ = TIN_CursorZ;
  tin->mode = 2;
  tin->density = 1;
  tin->version = 70001;
  tin->edgeTest = TIN_DelaunayTest;
  tin->readXY = read_xy_plain;
  tin->writeXY = write_xy_plain;
  tin->locate = TIN_LocateDefault;
}

void TIN_SetOptions(TIN_Object* tin, const TinOption* options, int count) {
  for (int i = 0; options != nullptr && i < count; ++i) {
    const std::intptr_t v = options[i].value;
    switch (options[i].code) {
      case 0:
        if (v == 0) tin->mode = 0;
        else if (v == 1) tin->mode = 2;
        else if (v == 2) tin->mode = 4;
        break;
      case 1:
        if (v == 0) tin->mode = 0;
        else if (v == 1) tin->mode = 4;
        else if (v == 2) tin->mode = 3;
        else if (v == 3) {
          tin->mode = 1;
          tin->extendFlag = true;
        }
        break;
      case 2: tin->extraReal = bits_to_float(v); break;
      case 3:
        tin->zFactor = bits_to_float(v);
        install_z_slots(tin);
        break;
      case 6: tin->density = static_cast<int>(v); break;
      case 9: tin->version = static_cast<int>(v); break;
      case 10: tin->storedTolerance = bits_to_float(v); break;
      case 11: tin->tolerance = bits_to_float(v); break;
      case 12: tin->swapOption = static_cast<int>(v); break;
      case 16:
        if (v != 0) std::memcpy(tin->box, reinterpret_cast<const void*>(v), sizeof tin->box);
        break;
      case 17:
        tin->writeTransform = reinterpret_cast<TinTransform>(v);
        tin->writeXY = write_xy_transformed;
        break;
      case 18:
        tin->readTransform = reinterpret_cast<TinTransform>(v);
        tin->readXY = read_xy_transformed;
        break;
      case 19: tin->maskHook = reinterpret_cast<TinMaskHook>(v); break;
      case 20: tin->zHook = reinterpret_cast<TinZHook>(v); break;
      default: break;
    }
  }
}

int TIN_CheckLayout(TIN_Object* tin) {
  int layout = -1;
  switch (tin->mode) {
    case 0: layout = 70001; break;
    case 1: {
      const TinOption o{1, 3};
      layout = TIN_SaveTin(nullptr, tin->path, &o, 1) < 0 ? -1 : 70001;
      break;
    }
    default:
      if (tin->mode == 4 && !dir_exists(tin->path)) {
        const TinOption o{1, 1};
        layout = TIN_SaveTin(nullptr, tin->path, &o, 1) < 0 ? -1 : 70001;
      } else if (dir_exists(tin->path) && path_exists(TIN_ComponentPath(tin->path, 75))) {
        layout = 60100;
      } else if (path_exists(TIN_ComponentPath(tin->path, 88))) {
        layout = 60000;
      } else {
        report_path("TIN_CheckLayout", "Tin %1% doesn't exist.", tin->path);
        layout = -1;
      }
  }
  tin->layout = layout;
  return layout;
}

TIN_Object* TIN_OpenTin(std::string_view name, const TinOption* options, int count) {
  auto tin = std::make_unique<TIN_Object>();
  TIN_InitObject(tin.get());
  TIN_SetOptions(tin.get(), options, count);
  tin->path = TIN_ComponentPath(name, 0);
  if (TIN_CheckLayout(tin.get()) < 1) {
    report_path("TIN_OpenTin", "Cannot open Tin %1%", tin->path);
    return nullptr;
  }
  const Codes& c = codes_for(tin->layout);
  auto fail = [&](const char* text) -> TIN_Object* {
    report("TIN_OpenTin", text);
    close_channels(tin.get(), 2);
    return nullptr;
  };
  const std::string headerPath = TIN_ComponentPath(tin->path, c.header);
  tin->headerChannel = vm::MEM_OpenChannel(headerPath, tin->mode, 96);
  // A TIN on disk has a whole header record: an empty header file, or one
  // cut inside its record, is a damaged TIN.
  const bool on_disk = tin->mode >= 2 && path_exists(headerPath);
  if (on_disk && (!tin->headerChannel || vm::MEM_ChannelRecords(tin->headerChannel.get()) < 1)) {
    close_channels(tin.get(), 2);
    report_path("TIN_OpenTin", "Cannot open Tin %1%", tin->path);
    return nullptr;
  }
  if (!tin->headerChannel) return fail("Can not initialize Tin Environment");
  unsigned char h[96];
  vm::MEM_Get(tin->headerChannel.get(), 1, h);
  tin->nodeCount = int_from_be(h + 0);
  tin->triangleCount = int_from_be(h + 4);
  tin->hullCount = int_from_be(h + 8);
  tin->reserved[0] = int_from_be(h + 12);
  tin->dataTriangleCount = int_from_be(h + 16);
  tin->dataNodeCount = int_from_be(h + 20);
  tin->outerHullCount = int_from_be(h + 24);
  tin->reserved[1] = int_from_be(h + 36);
  tin->reserved[2] = int_from_be(h + 92);
  if (tin->nodeCount != 0) {
    tin->zMin = float_from_be(h + 28);
    tin->zMax = float_from_be(h + 32);
    for (int i = 0; i < 4; ++i) tin->box[i] = double_from_be(h + 40 + 8 * i);
    tin->tolerance = tin->storedTolerance = static_cast<float>(double_from_be(h + 72));
    tin->extraReal = static_cast<float>(double_from_be(h + 80));
    tin->version = TIN_VersionFromWord(int_from_be(h + 88));
  }

  const std::string maskPath = TIN_ComponentPath(tin->path, c.mask);
  if (tin->mode == 0) {
    tin->maskChannel = vm::MEM_OpenChannel("", 0, 4);
  } else if (path_exists(maskPath)) {
    std::vector<std::int32_t> words;
    bool ok = vm::read_word_file(maskPath, words) && !words.empty() && words[0] >= 0 &&
              static_cast<std::size_t>(words[0]) + 1 == words.size();
    if (ok) {
      const bool writable = ::access(maskPath.c_str(), W_OK) == 0;
      tin->maskChannel = vm::MEM_OpenVrecord(maskPath, 2, writable ? 3 : 2, 4);
      ok = tin->maskChannel != nullptr;
    }
    if (!ok) return fail("Cannot open Tin MSK file");
  }

  tin->xyChannel = vm::MEM_OpenChannel(TIN_ComponentPath(tin->path, c.xy), tin->mode, 16);
  if (tin->xyChannel) tin->zChannel = vm::MEM_OpenChannel(TIN_ComponentPath(tin->path, c.z), tin->mode, 4);
  if (tin->zChannel) tin->triangleChannel = vm::MEM_OpenChannel(TIN_ComponentPath(tin->path, c.tri), tin->mode, 12);
  if (tin->triangleChannel) tin->edgeChannel = vm::MEM_OpenChannel(TIN_ComponentPath(tin->path, c.edge), tin->mode, 12);
  if (tin->edgeChannel) tin->hullChannel = vm::MEM_OpenChannel(TIN_ComponentPath(tin->path, c.hull), tin->mode, 4);
  if (!tin->hullChannel) return fail("Can not initialize Tin Environment");
  read_triangle_records(tin.get());
  if (!consistent(tin.get())) {
    close_channels(tin.get(), 2);
    report_path("TIN_OpenTin", "Cannot open Tin %1%", tin->path);
    return nullptr;
  }
  release_records(tin->triangleChannel.get());
  release_records(tin->edgeChannel.get());

  tin->defaultCursor = TIN_NewCursor(tin.get());
  tin->workCursor = TIN_NewCursor(tin.get());
  tin->locate = TIN_LocateDefault;
  if (tin->density >= 2) TIN_CreateBattery(tin.get());
  if (tin->version <= 60100) TIN_ClearNodeFlags(tin.get());
  if (tin->version <= 60000) TIN_ConvertMaskEdges(tin.get());
  return tin.release();
}

int TIN_ClearNodeFlags(TIN_Object* tin) {
  for (int t = 1; t <= tin->triangleCount; ++t) {
    std::int32_t n[3];
    TIN_GetTriangle(tin, t, n);
    if (n[0] < 0 || n[1] < 0 || n[2] < 0) {
      for (auto& v : n) v = v < 0 ? -v : v;
      TIN_PutTriangle(tin, t, n);
    }
  }
  return 0;
}

int TIN_ConvertMaskEdges(TIN_Object* tin) {
  for (int p = 1; p <= tin->triangleCount; ++p) {
    if (TIN_Unmasked(tin, p)) continue;
    std::int32_t pe[3];
    TIN_GetEdges(tin, p, pe);
    bool pChanged = false;
    for (int k = 1; k <= 3; ++k) {
      const std::int32_t x = pe[k - 1];
      if (x == 0 || x == kSoftBorder) continue;
      const TinSide s = TIN_DecodeCode(x);
      if (s.triangle == 0) continue;
      std::int32_t ce[3];
      TIN_GetEdges(tin, s.triangle, ce);
      const std::int32_t code = TIN_EdgeCode(p, k);
      std::int32_t value;
      if (TIN_Unmasked(tin, s.triangle)) {
        if (x < 0) {
          value = -code;
        } else {
          value = -code - kHardOffset;
          pe[k - 1] = -x - kHardOffset;
          pChanged = true;
        }
      } else {
        value = code;
        if (x < 0) {
          pe[k - 1] = -x;
          pChanged = true;
        }
      }
      if (ce[s.side - 1] != value) {
        ce[s.side - 1] = value;
        TIN_PutEdges(tin, s.triangle, ce);
      }
    }
    if (pChanged) TIN_PutEdges(tin, p, pe);
  }
  return 0;
}

int TIN_PutHeader(TIN_Object* tin) {
  unsigned char h[96] = {};
  int_to_be(tin->nodeCount, h + 0);
  int_to_be(tin->triangleCount, h + 4);
  int_to_be(tin->hullCount, h + 8);
  int_to_be(tin->reserved[0], h + 12);
  int_to_be(tin->dataTriangleCount, h + 16);
  int_to_be(tin->dataNodeCount, h + 20);
  int_to_be(tin->outerHullCount, h + 24);
  float_to_be(tin->zMin, h + 28);
  float_to_be(tin->zMax, h + 32);
  int_to_be(tin->reserved[1], h + 36);
  for (int i = 0; i < 4; ++i) double_to_be(tin->box[i], h + 40 + 8 * i);
  double_to_be(tin->storedTolerance, h + 72);
  double_to_be(tin->extraReal, h + 80);
  int_to_be(TIN_VersionWord(tin->version), h + 88);
  int_to_be(tin->reserved[2], h + 92);
  return vm::MEM_Put(tin->headerChannel.get(), 1, h);
}

int TIN_CreateMSK(std::string_view name, int layout) {
  const std::string file = TIN_ComponentPath(name, layout == 60000 ? 87 : 74);
  // The record file is written whole when the mask is saved; here it is only
  // made sure that it can be created.
  int result = 1;
  if (!path_exists(file)) {
    if (!vm::write_word_file(file, {0})) result = -1;
  } else if (::access(file.c_str(), W_OK) != 0) {
    result = -1;
  }
  if (result < 0) report("TIN_CreateMSK", "Cannot create Tin MSK file");
  return result;
}

int TIN_SaveTin(TIN_Object* tin, std::string_view name, const TinOption* options, int count) {
  int saveMode = 4;
  for (int i = 0; options != nullptr && i < count; ++i) {
    if (options[i].code != 1) continue;
    if (options[i].value == 3) saveMode = 1;
    else if (options[i].value == 1 || options[i].value == 2) saveMode = 4;
  }
  if (tin != nullptr) TIN_PutHeader(tin);
  const std::string dir = TIN_ComponentPath(name, 0);
  int result = 0;
  if (!dir_exists(dir)) {
    if (::mkdir(dir.c_str(), vm::base::safe::new_folder_mode()) != 0) {
      report_path("TIN_SaveTin", "Unable to create directory %1% ", dir);
      return -2;
    }
    result = 1;
  }
  if (tin == nullptr) return result;

  TIN_ResizeTriangles(tin, tin->triangleCount);
  fill_triangle_channels(tin, tin->triangleCount);
  result = vm::MEM_SaveChannel(tin->edgeChannel.get(), TIN_ComponentPath(dir, 54), saveMode);
  if (result >= 0) result = vm::MEM_SaveChannel(tin->triangleChannel.get(), TIN_ComponentPath(dir, 53), saveMode);
  release_records(tin->edgeChannel.get());
  release_records(tin->triangleChannel.get());
  if (result < 0) return result;

  const std::string zPath = TIN_ComponentPath(dir, 52);
  vm::MEM_ReSizeChannel(tin->zChannel.get(), tin->nodeCount);
  bool scaledCopy = false;
  if (tin->zFactor == 1.0f) {
    result = vm::MEM_SaveChannel(tin->zChannel.get(), zPath, saveMode);
  } else if (tin->mode == 0 || vm::MEM_ChannelPath(tin->zChannel.get()) != zPath) {
    auto copy = vm::MEM_OpenChannel("", 0, 4);
    for (int n = 1; n <= tin->nodeCount; ++n) {
      float z;
      read_z_scaled(tin, n, &z);
      unsigned char b[4];
      records::z_to_record(z, b);
      vm::MEM_Put(copy.get(), n, b);
    }
    vm::MEM_ReSizeChannel(copy.get(), tin->nodeCount);
    result = vm::MEM_SaveChannel(copy.get(), zPath, saveMode);
    vm::MEM_CloseChannel(copy, 3);
    scaledCopy = true;
  } else {
    for (int n = 1; n <= tin->nodeCount; ++n) {
      float z;
      read_z_scaled(tin, n, &z);
      write_z_raw(tin, n, &z);
    }
    const float f = tin->zFactor;
    float a = tin->zMin * f, b = tin->zMax * f;
    if (f < 0) std::swap(a, b);
    tin->zMin = a;
    tin->zMax = b;
    tin->zFactor = 1;
    install_z_slots(tin);
    TIN_PutHeader(tin);
    result = vm::MEM_SaveChannel(tin->zChannel.get(), zPath, saveMode);
  }
  if (result < 0) return result;

  vm::MEM_ReSizeChannel(tin->xyChannel.get(), tin->nodeCount);
  result = vm::MEM_SaveChannel(tin->xyChannel.get(), TIN_ComponentPath(dir, 51), saveMode);
  if (result < 0) return result;

  const std::string hPath = TIN_ComponentPath(dir, 75);
  if (scaledCopy) {
    const float f = tin->zFactor;
    const float zmin = tin->zMin, zmax = tin->zMax;
    float a = zmin * f, b = zmax * f;
    if (f < 0) std::swap(a, b);
    tin->zMin = a;
    tin->zMax = b;
    TIN_PutHeader(tin);
    result = vm::MEM_SaveChannel(tin->headerChannel.get(), hPath, saveMode);
    tin->zMin = zmin;
    tin->zMax = zmax;
    TIN_PutHeader(tin);
  } else {
    result = vm::MEM_SaveChannel(tin->headerChannel.get(), hPath, saveMode);
  }
  if (result < 0) return result;

  vm::MEM_ReSizeChannel(tin->hullChannel.get(), tin->hullCount);
  result = vm::MEM_SaveChannel(tin->hullChannel.get(), TIN_ComponentPath(dir, 55), saveMode);
  if (result < 0) return result;

  if (tin->maskChannel) {
    const int g = last_mask_word(tin->maskChannel.get());
    if (g > 0) {
      finish_mask_words(tin->maskChannel.get(), g);
      const int r = TIN_CreateMSK(dir, 70001);
      if (r < 1) return r;
      result = write_mask_file(tin->maskChannel.get(), TIN_ComponentPath(dir, 74), g);
    }
  }
  return result;
}

int TIN_CloseTin(TIN_Object* tin) {
  if (tin == nullptr) return 1;
  std::unique_ptr<TIN_Object> owner(tin);
  TIN_PutHeader(tin);
  if (tin->maskChannel) {
    vm::MemChannel* m = tin->maskChannel.get();
    const bool writable = tin->mode == 1 || tin->mode == 3 || tin->mode == 4;
    const bool ownFile = !m->recordFile.empty();
    if (writable) {
      const int g = last_mask_word(m);
      if (g > 0) {
        finish_mask_words(m, g);
        if (ownFile) {
          write_mask_file(m, m->recordFile, g);
        } else if (TIN_CreateMSK(tin->path, tin->layout) >= 1) {
          write_mask_file(m, TIN_ComponentPath(tin->path, tin->layout == 60000 ? 87 : 74), g);
        }
      } else if (ownFile) {
        ::unlink(m->recordFile.c_str());
      }
    }
  }
  close_channels(tin, 3);
  TIN_FreeBattery(tin->battery);
  TIN_FreeCursor(tin->defaultCursor);
  TIN_FreeCursor(tin->workCursor);
  return 1;
}

bool TIN_Exists(std::string_view name) {
  return path_exists(TIN_ComponentPath(name, 75)) || path_exists(TIN_ComponentPath(name, 88));
}

void TIFEXI(std::string_view name, const int& code, int& exists) {
  std::string_view n = name;
  while (!n.empty() && (n.back() == ' ' || n.back() == '\0')) n.remove_suffix(1);
  const std::string p = TIN_ComponentPath(n, code);
  exists = !p.empty() && path_exists(p) ? 1 : 0;
}

// ---------------------------------------------------------------- records

int TIN_GetNodeXY(TIN_Object* tin, int n, double xy[2]) { return tin->readXY(tin, n, xy); }
int TIN_PutNodeXY(TIN_Object* tin, int n, const double xy[2]) { return tin->writeXY(tin, n, xy); }
int TIN_GetNodeZ(TIN_Object* tin, int n, float* z) { return tin->readZ(tin, n, z); }
int TIN_PutNodeZ(TIN_Object* tin, int n, const float* z) { return tin->writeZ(tin, n, z); }
int TIN_UpdateNodeZ(TIN_Object* tin, int n, const float* z) {
  const int r = tin->writeZ(tin, n, z);
  if (tin->zHook) tin->zHook(tin, n);
  return r;
}

void records::grow_triangles(TIN_Object* tin, int t) {
  auto& v = tin->triangles;
  const std::size_t need = static_cast<std::size_t>(t);
  // Geometric growth, so that adding record by record stays linear.
  if (v.capacity() < need) {
    std::vector<TinTriangle> more;
    reserve_on_large_pages(more, std::max(need, v.capacity() + v.capacity() / 2 + 64));
    more.assign(v.begin(), v.end());
    v.swap(more);
  }
  v.resize(need);
}

int TIN_ResizeTriangles(TIN_Object* tin, int count) {
  if (tin == nullptr || count < 0) return -1;
  tin->triangles.resize(static_cast<std::size_t>(count));
  return 0;
}

int TIN_GetTriangle(TIN_Object* tin, int t, std::int32_t nodes[3]) { return records::get_triangle(tin, t, nodes); }
int TIN_PutTriangle(TIN_Object* tin, int t, const std::int32_t nodes[3]) {
  return records::put_triangle(tin, t, nodes);
}
int TIN_GetEdges(TIN_Object* tin, int t, std::int32_t entries[3]) { return records::get_edges(tin, t, entries); }
int TIN_PutEdges(TIN_Object* tin, int t, const std::int32_t entries[3]) { return records::put_edges(tin, t, entries); }
int TIN_GetHull(TIN_Object* tin, int i, std::int32_t* value) {
  const int r = vm::MEM_Get(tin->hullChannel.get(), i, value);
  words_to_native(value, 1);
  return r;
}
int TIN_PutHull(TIN_Object* tin, int i, const std::int32_t* value) {
  std::int32_t b = *value;
  words_to_native(&b, 1);
  return vm::MEM_Put(tin->hullChannel.get(), i, &b);
}
int TIN_PutAux(TIN_Object* tin, int i, const std::int32_t pair[2]) {
  if (!tin->auxChannel) tin->auxChannel = vm::MEM_OpenChannel("", 0, 8);
  std::int32_t b[2] = {pair[0], pair[1]};
  words_to_native(b, 2);
  return vm::MEM_Put(tin->auxChannel.get(), i, b);
}
int TIN_GetAux(TIN_Object* tin, int i, std::int32_t pair[2]) {
  if (!tin->auxChannel) {
    pair[0] = pair[1] = 0;
    return 0;
  }
  const int r = vm::MEM_Get(tin->auxChannel.get(), i, pair);
  words_to_native(pair, 2);
  return r;
}

// ---------------------------------------------------------------- mask

bool TIN_Unmasked(TIN_Object* tin, int t) { return records::unmasked(tin, t); }

int TIN_SetMask(TIN_Object* tin, int t, bool on) {
  if (t < 1) return -1;
  if (!tin->maskChannel) tin->maskChannel = vm::MEM_OpenChannel("msk", 0, 4);
  const int rec = (t - 1) / 32 + 4;
  std::uint32_t w = 0;
  vm::MEM_Get(tin->maskChannel.get(), rec, &w);
  const std::uint32_t m = 1u << ((t - 1) % 32);
  const std::uint32_t nw = on ? (w | m) : (w & ~m);
  const int r = vm::MEM_Put(tin->maskChannel.get(), rec, &nw);
  if (nw != w && tin->maskHook) tin->maskHook(tin, t);
  return r;
}

int TIN_SelectTriangle(TIN_Object* tin, int t) {
  if (!tin->selectionChannel) tin->selectionChannel = vm::MEM_OpenChannel("sel", 0, 4);
  return vm::MEM_SetBit(tin->selectionChannel.get(), t);
}
void TIN_SelectTriangleHook(TIN_Object* tin, int t) { TIN_SelectTriangle(tin, t); }
int TIN_UnselectTriangle(TIN_Object* tin, int t) {
  return tin->selectionChannel ? vm::MEM_ReSetBit(tin->selectionChannel.get(), t) : 0;
}
int TIN_Selected(TIN_Object* tin, int t) {
  return tin->selectionChannel ? vm::MEM_GetBit(tin->selectionChannel.get(), t) : 0;
}

float TIN_NoDataValue(TIN_Object* tin) { return tin->noData; }
bool TIN_IsNoData(TIN_Object* tin, float z) { return z == tin->noData; }

// ---------------------------------------------------------------- parameters

int TIN_GetParam(TIN_Object* tin, int code, void* out) {
  auto put_int = [&](int v) { std::memcpy(out, &v, sizeof v); };
  auto put_double = [&](double v) { std::memcpy(out, &v, sizeof v); };
  switch (code) {
    case 0: put_int(tin->nodeCount); break;
    case 1: put_int(tin->triangleCount); break;
    case 2: put_int(tin->hullCount); break;
    case 3: std::memcpy(out, tin->box, sizeof tin->box); break;
    case 4: put_double(tin->tolerance); break;
    case 5: put_double(tin->zFactor); break;
    case 6: put_double(tin->extraReal); break;
    case 7: {
      const float f = tin->zFactor;
      float r[2] = {tin->zMin, tin->zMax};
      if (f != 1.0f) {
        r[0] = f * tin->zMin;
        r[1] = f * tin->zMax;
        if (f < 0) std::swap(r[0], r[1]);
      }
      std::memcpy(out, r, sizeof r);
      break;
    }
    case 8: put_int(tin->version); break;
    case 9: put_int(tin->outerHullCount); break;
    case 10: put_int(tin->dataTriangleCount); break;
    case 11: put_int(tin->dataNodeCount); break;
    default: break;
  }
  return 1;
}

int TIN_SetParam(TIN_Object* tin, int code, const void* in) {
  auto get_int = [&]() {
    int v;
    std::memcpy(&v, in, sizeof v);
    return v;
  };
  auto get_double = [&]() {
    double v;
    std::memcpy(&v, in, sizeof v);
    return v;
  };
  switch (code) {
    case 0: tin->nodeCount = get_int(); break;
    case 1: tin->triangleCount = get_int(); break;
    case 2: tin->hullCount = get_int(); break;
    case 3: std::memcpy(tin->box, in, sizeof tin->box); break;
    case 4: tin->tolerance = static_cast<float>(get_double()); break;
    case 5: {
      float f;
      std::memcpy(&f, in, sizeof f);
      tin->zFactor = f;
      install_z_slots(tin);
      break;
    }
    case 6: tin->extraReal = static_cast<float>(get_double()); break;
    case 7: {
      float r[2];
      std::memcpy(r, in, sizeof r);
      const float f = tin->zFactor;
      if (f == 1.0f) {
        tin->zMin = r[0];
        tin->zMax = r[1];
      } else if (f < 0) {
        tin->zMin = r[1] / f;
        tin->zMax = r[0] / f;
      } else {
        tin->zMin = r[0] / f;
        tin->zMax = r[1] / f;
      }
      break;
    }
    case 8: tin->version = get_int(); break;
    case 9: tin->outerHullCount = get_int(); break;
    case 10: tin->dataTriangleCount = get_int(); break;
    case 11: tin->dataNodeCount = get_int(); break;
    default: break;
  }
  return 1;
}

}  // namespace vok
