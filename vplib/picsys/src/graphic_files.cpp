// Graphic files placed into a page: plot files, capture files, picture
// directories of both, CGM metafiles and EPS files. Their kind, their
// extent, and their drawing at a scale and an offset.
#include <algorithm>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "mapcomp/mapcomp.hpp"
#include "vmbase/cforms.hpp"
#include "vmbase/dirservices.hpp"
#include "vmbase/fileinfo.hpp"
#include "vmbase/interrupt.hpp"
#include "vmbase/msg.hpp"
#include "vmbase/path.hpp"
#include "vmbase/plotfile.hpp"
#include "vmbase/text.hpp"
#include "voklib/capture_files.hpp"
#include "voklib/page_state.hpp"
#include "vplib/cgm.hpp"
#include "vplib/picdir.hpp"
#include "vplib/picsys.hpp"
#include "vplib/workstations.hpp"

namespace vp {

namespace {

constexpr float kEmptyMin = 9.9e9f;
constexpr float kEmptyMax = -9.9e9f;
constexpr const char* kCannotOpenDir = "Cannot open directory %1%.";
constexpr const char* kCannotMeasure = "Cannot open directory/plotfile/CGM/eps %1%";

std::string trimmed(std::string_view s) { return vm::base::trim_end(std::string(s)); }

void nonfatal(const char* tmpl, const std::string& value) {
  vm::meschrC(value.c_str());
  vm::nonftlC(tmpl);
}

std::string full_path(std::string_view name) {
  const std::string path = vm::base::aname(trimmed(name), 0);
  return path.empty() ? trimmed(name) : path;
}

int capture_status(const std::string& name) {
  int st = 0;
  vok::CPEXIS(vm::CFStr(std::string_view(name)), st);
  return st;
}

int plot_status(const std::string& name) {
  int st = 0;
  vm::PTEXIS(name, st);
  return st;
}

int picture_status(const std::string& name) {
  int st = 0;
  PICEXI(name, st);
  return st;
}

// The extension of a path in capitals, at most four characters with its dot.
std::string extension(const std::string& path) {
  char ext[vm::kPathWidth];
  vm::EEXTSN(vm::CFStr(std::string_view(path)), ext);
  return vm::base::upper(std::string(vm::CFStr(ext).trimmed().substr(0, 4)));
}

// Searches DATA[0, STRETCH) for a bounding-box comment whose 14 characters
// lie within DATA; the count of numbers read after it, 0 when none gave any.
int search_box(const char* data, std::size_t size, std::size_t stretch, int (&box)[4]) {
  static constexpr char kKey[] = "%%BoundingBox:";
  constexpr std::size_t kKeyLength = sizeof kKey - 1;
  for (std::size_t i = 0; i < stretch; ++i) {
    if (data[i] != '%' || i + kKeyLength > size || std::memcmp(data + i, kKey, kKeyLength) != 0) continue;
    const int count = std::sscanf(data + i + kKeyLength, "%d %d %d %d", &box[0], &box[1], &box[2], &box[3]);
    if (count != 0) return count;
  }
  return 0;
}

}  // namespace

void fexist(std::string_view name, int& status) { status = vm::aexistC(trimmed(name).c_str()) != 0 ? 0 : -1; }

void epsbox(std::string_view name, int (&box)[4], int& status) {
  constexpr std::size_t kBuffer = 8192, kHalf = 4096;
  const std::string path = vm::sub_env(trimmed(name));
  std::FILE* f = std::fopen(path.c_str(), "r");
  if (f == nullptr) {
    status = 1;
    return;
  }
  std::vector<char> buf(kBuffer + 1);
  std::size_t size = std::fread(buf.data(), 1, kBuffer, f);
  status = 0;
  while (true) {
    buf[size] = '\0';
    const std::size_t stretch = size < kBuffer ? size : kHalf;
    const int count = search_box(buf.data(), size, stretch, box);
    if (count != 0) {
      status = count;
      break;
    }
    if (size < kBuffer) break;
    std::memmove(buf.data(), buf.data() + kHalf, kHalf);
    size = kHalf + std::fread(buf.data() + kHalf, 1, kHalf, f);
  }
  std::fclose(f);
}

void PICPLT(std::string_view name, float& xmin, float& ymin, float& xmax, float& ymax, int& status) {
  double e[4] = {0, 0, 0, 0};
  const std::string file = trimmed(name);
  if (cgm::cgmimp_draw(file.c_str(), 1.0, 0.0, 0.0, e[0], e[1], e[2], e[3], true) != 0) {
    status = 1;
    return;
  }
  if (e[0] == 0.0 && e[1] == 0.0 && e[2] == 0.0 && e[3] == 0.0) {
    e[2] = vok::VALPGE(2);
    e[3] = vok::VALPGE(3);
  }
  xmin = static_cast<float>(e[0]);
  ymin = static_cast<float>(e[1]);
  xmax = static_cast<float>(e[2]);
  ymax = static_cast<float>(e[3]);
  status = 0;
}

void cgmplt(std::string_view name, float scale, float xoff, float yoff, float, int& status) {
  double e[4] = {0, 0, 0, 0};
  const std::string file = trimmed(name);
  (void)cgm::cgmimp_draw(file.c_str(), scale, xoff, yoff, e[0], e[1], e[2], e[3], false);
  status = 0;
}

void GRAEXI(std::string_view name, int& kind) {
  kind = 0;
  const std::string file = trimmed(name);
  int st = 0;
  if (picture_status(file) == 0) kind = 3;
  else if (plot_status(file) == 0) kind = 1;
  else if (capture_status(file) == 0) kind = 2;
  else if (fexist(file, st), st == 0) kind = 4;
}

void GRAEXT(std::string_view name, float& xmin, float& ymin, float& xmax, float& ymax, std::array<float, 2>& scale,
            int& status) {
  xmin = ymin = kEmptyMin;
  xmax = ymax = kEmptyMax;
  scale = {1.0f, 1.0f};
  const std::string path = full_path(name);
  float scales[2] = {1.0f, 1.0f};
  if (picture_status(path) == 0) {
    std::string saved;
    PICGNM(saved, 128);
    PICNAM(path);
    int channel = 0;
    vm::DOPEN(vm::CFStr(std::string_view(path)), channel, status);
    if (status != 0) {
      nonfatal(kCannotOpenDir, path);
      PICNAM(saved);
      return;
    }
    std::string element;
    int kind = 0, st = 0;
    while (true) {
      PICENT(channel, element, kind, st);
      if (st != 0) break;
      const std::string ext = extension(element);
      float b[4] = {0, 0, 0, 0};
      int es = 0;
      if (ext == ".PLT") vm::PTBNDR(element, b[0], b[1], b[2], b[3], es);
      else if (ext == ".GRA") vok::CPBNDR(vm::CFStr(std::string_view(element)), b[0], b[1], b[2], b[3], scales, es);
      else if (ext == ".CGM") PICPLT(element, b[0], b[1], b[2], b[3], es);
      else continue;
      if (es != 0) {
        nonfatal(kCannotMeasure, trimmed(name));
        vm::DCLOSE(channel);
        PICNAM(saved);
        status = es;
        return;
      }
      xmin = std::min(xmin, b[0]);
      ymin = std::min(ymin, b[1]);
      xmax = std::max(xmax, b[2]);
      ymax = std::max(ymax, b[3]);
      if (ext == ".GRA") scale = {scales[0], scales[1]};
    }
    PICNAM(saved);
    vm::DCLOSE(channel);
    status = 0;
    return;
  }
  int st = 0;
  if (capture_status(path) == 0) {
    vok::CPBNDR(vm::CFStr(std::string_view(path)), xmin, ymin, xmax, ymax, scales, st);
    scale = {scales[0], scales[1]};
    status = 0;
    return;
  }
  if (plot_status(path) == 0) {
    vm::PTBNDR(path, xmin, ymin, xmax, ymax, st);
    status = 0;
    return;
  }
  fexist(path, st);
  if (st == 0) {
    int box[4] = {0, 0, 0, 0};
    epsbox(path, box, st);
    if (st == 4) {
      xmin = static_cast<float>(box[0]);
      ymin = static_cast<float>(box[1]);
      xmax = static_cast<float>(box[2]);
      ymax = static_cast<float>(box[3]);
      scale = {0.0f, 72.0f};
      status = 0;
      return;
    }
    PICPLT(path, xmin, ymin, xmax, ymax, status);
    if (status != 0) nonfatal(kCannotMeasure, trimmed(name));
    return;
  }
  nonfatal(kCannotMeasure, trimmed(name));
  status = -1;
}

void GRAPLT(std::string_view name, float scale, float xoff, float yoff, int& status) {
  enum Kind { kDirectory, kCapture, kPlot, kMetafile };
  const std::string file = trimmed(name);
  const std::string path = full_path(name);
  Kind kind = kMetafile;
  if (picture_status(path) == 0) kind = kDirectory;
  else if (capture_status(file) == 0) kind = kCapture;
  else if (plot_status(file) == 0) kind = kPlot;
  int channel = 0;
  if (kind == kDirectory) {
    vm::DOPEN(vm::CFStr(std::string_view(path)), channel, status);
    if (status != 0) {
      nonfatal(kCannotOpenDir, path);
      return;
    }
  }
  int st = 0;
  vm::BRKSET();
  while (!vm::QBREAK()) {
    if (kind == kPlot) FDWPLT(file, scale, xoff, yoff, 1.0f, st);
    else if (kind == kCapture) REPLAY(file, scale, xoff, yoff, 0);
    else if (kind == kMetafile) cgmplt(file, scale, xoff, yoff, 1.0f, st);
    if (kind != kDirectory) break;
    std::string element;
    int entry = 0;
    PICENT(channel, element, entry, st);
    if (st != 0) break;
    char part[vm::kPathWidth];
    vm::EFILE(vm::CFStr(std::string_view(element)), part);
    std::string joined;
    vm::EJOIN(vm::CFStr(std::string_view(path)), vm::CFStr(part), vm::FStr(joined, vm::kPathWidth), st);
    if (st != 0) continue;
    joined = trimmed(joined);
    const std::string ext = extension(joined);
    if (ext == ".PLT") FDWPLT(joined, scale, xoff, yoff, 1.0f, st);
    else if (ext == ".GRA") REPLAY(joined, scale, xoff, yoff, 0);
    else if (ext == ".CGM") cgmplt(joined, scale, xoff, yoff, 1.0f, st);
  }
  vm::BRKCLR();
  if (kind == kDirectory) vm::DCLOSE(channel);
  status = 0;
}

}  // namespace vp
