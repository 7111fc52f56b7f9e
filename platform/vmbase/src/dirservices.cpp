#include "vmbase/dirservices.hpp"

#include "vmbase/atomic.hpp"

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <filesystem>
#include <map>
#include <system_error>
#include <vector>

#include "vmbase/cliaids.hpp"
#include "vmbase/import_batch.hpp"
#include "vmbase/path.hpp"
#include "vmbase/safe_path.hpp"
#include "vmbase/text.hpp"

namespace fs = std::filesystem;

namespace vm {
namespace {

struct Entry {
  std::string name;
  int kind;
};

struct Listing {
  std::vector<Entry> entries;
  std::size_t next = 0;
  long long serial = 0;  // which opening this is
};
long long g_openings = 0;

std::map<int, Listing>& listings() {
  static std::map<int, Listing> m;
  return m;
}

std::string trim(std::string_view s) { return base::trim_field(s); }

// The path of a caller's name as it exists on disk.
std::string on_disk(CFStr name) { return base::resolve(base::aname(name.view(), 0)); }

int kind_of(const fs::path& p) {
  std::error_code ec;
  const fs::file_status st = fs::symlink_status(p, ec);
  if (ec) return 3;
  if (fs::is_regular_file(st)) return kEntryFile;
  if (fs::is_directory(st)) return kEntryDir;
  return 3;
}

// Copies a tree without following links; false on the first failure.
bool copy_tree(const fs::path& from, const fs::path& to) {
  std::error_code ec;
  const fs::file_status st = fs::symlink_status(from, ec);
  if (ec) return false;
  if (fs::is_symlink(st)) {
    fs::copy_symlink(from, to, ec);
    return !ec;
  }
  if (fs::is_directory(st)) {
    if (::mkdir(to.c_str(), base::safe::new_folder_mode()) != 0) return false;
    for (fs::directory_iterator it(from, ec), end; !ec && it != end; it.increment(ec))
      if (!copy_tree(it->path(), to / it->path().filename())) return false;
    return !ec;
  }
  if (fs::is_regular_file(st)) {
    fs::copy_file(from, to, fs::copy_options::none, ec);
    return !ec;
  }
  return true;  // sockets, fifos and devices are not part of a dataset
}

bool store(std::string_view s, FStr out) {
  if (static_cast<int>(s.size()) > out.n) {
    out.blank();
    return false;
  }
  out.assign(s);
  return true;
}

int store_c(const std::string& s, char* out) {
  if (!out) return -1;
  if (s.size() > static_cast<std::size_t>(kPathWidth)) {
    out[0] = '\0';
    return -1;
  }
  std::memcpy(out, s.c_str(), s.size() + 1);
  return 0;
}

std::string join(std::string d, const std::string& n) {
  if (d.empty()) return n;
  if (n.empty()) return d;
  if (d.back() != '/') d += '/';
  return d + n;
}

std::string name_of(std::string_view path) {
  std::string p = trim(path);
  while (p.size() > 1 && p.back() == '/') p.pop_back();
  const auto slash = p.rfind('/');
  std::string f = slash == std::string::npos ? p : p.substr(slash + 1);
  const auto dot = f.rfind('.');
  if (dot != std::string::npos && dot > 0) f.erase(dot);
  return f;
}

}  // namespace

void DGET(FStr name) { name.assign(base::aname("", 0)); }

void DSET(CFStr name, int& status) {
  const std::string p = on_disk(name);
  status = !p.empty() && ::chdir(p.c_str()) == 0 ? 0 : -1;
}

void DCREAT(CFStr name, int& status) {
  const std::string p = base::aname(name.view(), 0);
  status = !p.empty() && ::mkdir(p.c_str(), base::safe::new_folder_mode()) == 0 ? 0 : -1;
}

void DDCOPY(CFStr from, CFStr to, int& status) {
  const std::string f = on_disk(from), t = base::aname(to.view(), 0);
  std::error_code ec;
  status = -1;
  if (f.empty() || t.empty() || !fs::is_directory(fs::symlink_status(f, ec)) || fs::exists(fs::symlink_status(t, ec)))
    return;
  if (base::path_under(f, t)) return;  // a copy into itself would never end
  if (copy_tree(f, t)) {
    status = 0;
    return;
  }
  fs::remove_all(t, ec);
}

void DRENAM(CFStr from, CFStr to, int& status) {
  const std::string f = on_disk(from), t = base::aname(to.view(), 0);
  std::error_code ec;
  status = -1;
  if (f.empty() || t.empty() || fs::exists(fs::symlink_status(t, ec))) return;
  fs::rename(f, t, ec);
  status = ec ? -1 : 0;
  // What an import batch made there is flushed under the new name.
  if (status == 0) base::batch::moved(f, t);
}

void DDELET(CFStr name, int& status) {
  const std::string p = on_disk(name);
  std::error_code ec;
  status = -1;
  if (p.empty() || p == "/" || !fs::is_directory(fs::symlink_status(p, ec))) return;
  status = base::remove_tree_markers_last(p, ec) ? 0 : -1;
}

void DOPEN(CFStr dir, int& channel, int& status) {
  channel = 0;
  status = -1;
  const std::string p = on_disk(dir);
  std::error_code ec;
  if (p.empty() || !fs::is_directory(p, ec)) return;
  Listing l;
  for (fs::directory_iterator it(p, ec), end; !ec && it != end; it.increment(ec))
    l.entries.push_back({it->path().filename().string(), kind_of(it->path())});
  if (ec) return;
  std::sort(l.entries.begin(), l.entries.end(), [](const Entry& a, const Entry& b) { return a.name < b.name; });
  auto& m = listings();
  int ch = 1;
  while (m.count(ch)) ++ch;
  l.serial = ++g_openings;
  m.emplace(ch, std::move(l));
  channel = ch;
  status = 0;
}

void DENTRY(const int& channel, FStr name, int& kind, int& status) {
  auto& m = listings();
  const auto it = m.find(channel);
  kind = 0;
  name.blank();
  if (it == m.end()) {
    status = -2;
    return;
  }
  Listing& l = it->second;
  // A name too long for the caller's field is passed over, never cut.
  while (l.next < l.entries.size() && static_cast<int>(l.entries[l.next].name.size()) > name.n) ++l.next;
  if (l.next >= l.entries.size()) {
    status = -1;
    return;
  }
  const Entry& e = l.entries[l.next++];
  name.assign(e.name);
  kind = e.kind;
  status = 0;
}

void DENTSC(const int& channel, FStr name, int& kind, int& status) { DENTRY(channel, name, kind, status); }

void DCLOSE(const int& channel) { listings().erase(channel); }

long long DSERIAL(const int& channel) {
  const auto it = listings().find(channel);
  return it == listings().end() ? 0 : it->second.serial;
}

void ESUB(CFStr dir, CFStr name, FStr path, int& status) {
  status = store(join(trim(dir.view()), trim(name.view())), path) ? 0 : -1;
}

void EJOIN(CFStr dir, CFStr name, FStr path, int& status) { ESUB(dir, name, path, status); }

void ENAME(CFStr path, FStr name) { name.assign(name_of(path.view())); }

int EUIACC(CFStr path, const int& mode) {
  const std::string p = base::resolve(trim(path.view()));
  if (p.empty()) return -1;
  int how = F_OK;
  if (mode & 2) how |= W_OK;
  if (mode & 4) how |= R_OK;
  if (mode & 1) how |= X_OK;
  return ::euidaccess(p.c_str(), how) == 0 ? 0 : -1;
}

void IEXIST(CFStr name, int& status) { status = base::is_file(trim(name.view())) ? 0 : kNotFound; }

void GETIME(int& date, int& time) {
  const std::time_t now = std::time(nullptr);
  std::tm tm{};
  ::localtime_r(&now, &tm);
  date = (tm.tm_year + 1900) * 10000 + (tm.tm_mon + 1) * 100 + tm.tm_mday;
  time = tm.tm_hour * 100 + tm.tm_min;
}

void UNIX2WIN(CFStr from, FStr to) { to.assign(from.trimmed()); }

void HSTNAM_F(CFStr name, const int& /*mode*/, FStr out) { out.assign(name.trimmed()); }

void MLNAME(CFStr location, CFStr name, const int& code, FStr path, int& status) {
  const std::string loc = trim(location.view()), n = trim(name.view());
  std::string r;
  switch (code) {
    case 0: r = join(loc, n); break;
    case 1: r = loc; break;
    case 2: r = join(loc, "index"); break;
    case 101: r = base::vok_home() + "/maplibs"; break;
    default:
      path.blank();
      status = -1;
      return;
  }
  status = store(r, path) ? 0 : -1;
}

int YES83ISON() { return 0; }
int IS83WORKSPACE(CFStr /*name*/) { return 0; }
void RESET83() {}
void RESETMERO83() {}

void MOVEI(const void* from, void* to, const int& n) {
  if (n > 0) std::memmove(to, from, static_cast<std::size_t>(n) * 4);
}

int anameC(const char* name, char* full, int code) {
  if (!name) return -1;
  const std::string r = base::aname(name, code);
  if (r.empty()) {
    if (full) full[0] = '\0';
    return -1;
  }
  return store_c(r, full);
}

int esubC(const char* dir, const char* name, char* path) {
  if (!dir || !name) return -1;
  return store_c(join(trim(dir), trim(name)), path);
}

int ejoinC(const char* dir, const char* name, char* path) { return esubC(dir, name, path); }

int enameC(const char* path, char* name) {
  if (!path) return -1;
  return store_c(name_of(path), name);
}

int dopenC(const char* dir, int* channel) {
  if (!dir || !channel) return -1;
  int st = 0;
  DOPEN(CFStr(std::string_view(dir)), *channel, st);
  return st;
}

int dentryC(int channel, char* name, int* kind) {
  char buf[kPathWidth];
  int k = 0, st = 0;
  DENTRY(channel, FStr(buf), k, st);
  if (kind) *kind = k;
  if (st != 0) {
    if (name) name[0] = '\0';
    return st;
  }
  return store_c(FStr(buf).str(), name);
}

void dcloseC(int channel) { DCLOSE(channel); }

int mlnameC(const char* location, const char* name, int code, char* path) {
  if (!location || !name) return -1;
  char buf[kPathWidth];
  int st = 0;
  MLNAME(CFStr(std::string_view(location)), CFStr(std::string_view(name)), code, FStr(buf), st);
  if (st != 0) {
    if (path) path[0] = '\0';
    return st;
  }
  return store_c(FStr(buf).str(), path);
}

std::string f772cee(CFStr text) { return std::string(text.trimmed()); }

void cee2f77(std::string_view text, FStr field) { field.assign(text); }

std::string sub_env(std::string_view text) {
  const auto name_char = [](char c, bool first) {
    return c == '_' || std::isalpha(static_cast<unsigned char>(c)) ||
           (!first && std::isdigit(static_cast<unsigned char>(c)));
  };
  std::string out;
  std::size_t i = 0;
  while (i < text.size()) {
    if (text[i] != '$') {
      out += text[i++];
      continue;
    }
    const bool braced = i + 1 < text.size() && text[i + 1] == '{';
    std::size_t b = i + (braced ? 2 : 1), e = b;
    while (e < text.size() && name_char(text[e], e == b)) ++e;
    const bool closed = !braced || (e < text.size() && text[e] == '}');
    const std::size_t end = braced ? e + 1 : e;
    const char* value = (e > b && closed) ? std::getenv(std::string(text.substr(b, e - b)).c_str()) : nullptr;
    if (value) {
      out += value;
      i = end;
    } else {
      out += text[i++];
    }
  }
  return out;
}

namespace base {

bool path_under(std::string_view base_in, std::string_view path_in) {
  std::string b = absolute(base_in), p = absolute(path_in);
  std::error_code ec;
  const fs::path rb = fs::weakly_canonical(b, ec);
  if (!ec) b = rb.string();
  const fs::path rp = fs::weakly_canonical(p, ec);
  if (!ec) p = rp.string();
  while (b.size() > 1 && b.back() == '/') b.pop_back();
  if (b == "/") return p.size() > 1;
  return p.size() > b.size() && p.compare(0, b.size(), b) == 0 && p[b.size()] == '/';
}

}  // namespace base
}  // namespace vm

namespace vm {

std::string part2full(std::string_view name) { return base::aname(name, 0); }

int is83workspaceC(const char* name) { return IS83WORKSPACE(CFStr(std::string_view(name ? name : ""))) ? 1 : 0; }

}  // namespace vm
