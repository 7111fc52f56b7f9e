// World files beside images, and the transform table that pins a transform
// to an image name for the run.
#include <sys/stat.h>

#include <array>
#include <cstdio>
#include <cstring>
#include <memory>

#include "vmbase/dirservices.hpp"
#include "voklib/imginf.hpp"

namespace vok {
namespace {

struct FileClose {
  void operator()(std::FILE* f) const { std::fclose(f); }
};
using File = std::unique_ptr<std::FILE, FileClose>;

File open_read(const std::string& name) {
  struct stat st {};
  if (::stat(name.c_str(), &st) != 0 || S_ISDIR(st.st_mode)) return nullptr;
  return File(std::fopen(name.c_str(), "r"));
}

// 1 when the file holds six numbers, -1 otherwise.
int scan_six(std::FILE* f, double (&t)[6]) {
  double v[6];
  if (std::fscanf(f, "%lf %lf %lf %lf %lf %lf", &v[0], &v[1], &v[2], &v[3], &v[4], &v[5]) != 6) return -1;
  std::memcpy(t, v, sizeof v);
  return 1;
}

std::string short_form(const char* image) {
  std::string n = std::string(image ? image : "") + "w";
  world_name_short(n);
  return n;
}

struct Slot {
  std::string name;
  double t[6] = {};
  bool in_use = false;
};
constexpr int kSlots = 30;
std::vector<Slot>& table() {
  static std::vector<Slot> t;
  return t;
}
std::string key(vm::CFStr name) { return std::string(name.trimmed()).substr(0, 128); }

}  // namespace

void world_name_short(std::string& n) {
  const std::size_t k = n.size();
  if (k < 5 || n[k - 5] != '.' || (n[k - 1] != 'w' && n[k - 1] != 'W')) return;
  // ".tifw" -> ".tfw": the first and third character of the extension.
  const char a = n[k - 4], c = n[k - 2];
  n.resize(k - 4);
  n += a;
  n += c;
  n += 'w';
}

int world_read(const char* image, double (&t)[6], std::string* found) {
  if (!image) return -1;
  const std::string n(image);
  for (const std::string& c : {short_form(image), n + "w", n + "W", n + ".world", n + ".WORLD"})
    if (File f = open_read(c)) {
      if (found) *found = c;
      return scan_six(f.get(), t);
    }
  return -1;
}

int world_read_named(const char* image, std::string& found) {
  const std::string n(image ? image : "");
  for (const std::string& c : {n + "w", n + "W", n + ".world", n + ".WORLD"})
    if (File f = open_read(c)) {
      double t[6];
      if (scan_six(f.get(), t) == 1) {
        found = c;
        return 1;
      }
      break;
    }
  found = n + "w";
  return -1;
}

int world_read_ext(const char* image, std::string& found) {
  found = short_form(image);
  if (File f = open_read(found)) {
    double t[6];
    if (scan_six(f.get(), t) == 1) return 1;
  }
  return -1;
}

int world_write(const char* image, const double (&t)[6]) {
  if (!image) return -1;
  std::string name = std::string(image) + "w";
  if (vm::is83workspaceC(name.c_str())) world_name_short(name);
  File f(std::fopen(name.c_str(), "w"));
  if (!f) return -1;
  for (double v : t)
    if (std::fprintf(f.get(), "%35.14f \n", v) < 0) return -1;
  if (std::fflush(f.get()) != 0) return -1;
  return 1;
}

int world_write_typed(int /*type*/, const char* image, const double (&t)[6]) { return world_write(image, t); }

void WORLD_WRITE_F(const int& type, vm::CFStr name, const double (&t)[6], int& status) {
  const std::string n(name.trimmed());
  if (n.size() > 128) {
    status = -1;
    return;
  }
  status = world_write_typed(type, n.c_str(), t) == 1 ? 0 : -1;
}

void IMGEPG(vm::CFStr name, double (&t)[6], int& found) {
  const std::string k = key(name);
  found = 0;
  for (const Slot& s : table())
    if (s.in_use && s.name == k) {
      std::memcpy(t, s.t, sizeof t);
      found = 1;
      return;
    }
}

void IMGEPS(vm::CFStr name, const double (&t)[6], int& full) {
  const std::string k = key(name);
  full = 0;
  for (Slot& s : table())
    if (s.name == k) {
      std::memcpy(s.t, t, sizeof s.t);
      s.in_use = true;
      return;
    }
  if (static_cast<int>(table().size()) >= kSlots) {
    full = 1;
    return;
  }
  Slot s;
  s.name = k;
  std::memcpy(s.t, t, sizeof s.t);
  s.in_use = true;
  table().push_back(s);
}

void IMGEPC(vm::CFStr name) {
  const std::string k = key(name);
  for (Slot& s : table())
    if (s.name == k) {
      s.in_use = false;
      return;
    }
}

void IMGEPD(vm::CFStr name) {
  const std::string k = key(name);
  auto& tb = table();
  for (auto it = tb.begin(); it != tb.end(); ++it)
    if (it->name == k) {
      tb.erase(it);
      return;
    }
}

int imgep_count() { return static_cast<int>(table().size()); }

}  // namespace vok
