#include "vmbase/path.hpp"

#include "vmbase/safe_path.hpp"
#include "vmbase/scratch.hpp"

#include "vmbase/components.hpp"

#include <dirent.h>
#include <sys/stat.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "vmbase/msg.hpp"
#include "vmbase/text.hpp"

namespace vm {
namespace base {
namespace {

struct Place {
  int code;
  const char* dir;
};

// The installation's places by code; any other negative code is lib/.
constexpr std::array<Place, 11> kPlaces{{
    {-2, "lib/usage"},
    {-6, "vokstorm"},
    {-8, "mero"},
    {-18, "lib"},
    {-19, "vokstorm"},
    {-23, "lib/procset"},
    {-25, "lib/fonts"},
    {-26, "bin"},
    {-34, "lib/codeset"},
    {-35, "lib/graphic"},
    {-36, "lib/prj"},
}};

std::string current_dir() {
  std::vector<char> buf(4096);
  if (!::getcwd(buf.data(), buf.size())) return "/";
  return buf.data();
}

bool exists_exact(const std::string& p) {
  struct stat st {};
  return ::lstat(p.c_str(), &st) == 0;
}

std::vector<std::string>& dir_stack() {
  static std::vector<std::string> s;
  return s;
}

}  // namespace

std::string vok_home() {
  const char* h = std::getenv("VOKHOME");
  // The installation beside the program does not move while it runs: it is
  // looked for once (every open of a file of the home asks for it).
  static const std::string found = installation_home(program_dir());
  std::string r = (h && *h) ? h : found;
  while (r.size() > 1 && r.back() == '/') r.pop_back();
  return r;
}

// Where the installation lies seen from a program's folder: an installed
// program in bin/ or lib/vok/ has it in share/vok/ of the same prefix, a
// program of the build tree (bin/, tests/, bench/) in the tree's share/. The
// first of these that holds the font index is the home; none is compiled in,
// so an installation can be moved to any prefix.
std::string installation_home(std::string_view program_folder) {
  const std::string dir(program_folder);
  for (const char* rel : {"/../share/vok", "/../../share/vok", "/../share"}) {
    const std::string home = absolute(dir + rel);
    if (exists_exact(home + "/lib/fontindex")) return home;
  }
  return absolute(dir + "/../share/vok");
}

std::string program_dir() {
  // The running program's file is read once; where it cannot be read, the
  // current directory stands in at each call.
  static const std::string dir = [] {
    std::vector<char> buf(4096);
    const ssize_t n = ::readlink("/proc/self/exe", buf.data(), buf.size() - 1);
    if (n <= 0) return std::string();
    std::string p(buf.data(), static_cast<std::size_t>(n));
    const auto slash = p.rfind('/');
    return slash == std::string::npos || slash == 0 ? std::string("/") : p.substr(0, slash);
  }();
  return dir.empty() ? current_dir() : dir;
}

std::string absolute(std::string_view path) {
  std::string full = !path.empty() && path[0] == '/' ? std::string(path) : current_dir() + "/" + std::string(path);
  std::vector<std::string> parts;
  std::size_t i = 0;
  while (i <= full.size()) {
    std::size_t j = full.find('/', i);
    if (j == std::string::npos) j = full.size();
    const std::string c = full.substr(i, j - i);
    if (c == "..") {
      if (!parts.empty()) parts.pop_back();
    } else if (!c.empty() && c != ".") {
      parts.push_back(c);
    }
    i = j + 1;
  }
  std::string r;
  for (const auto& p : parts) r += "/" + p;
  return r.empty() ? "/" : r;
}

std::string resolve(std::string_view path) {
  std::string given(path);
  if (given.empty() || exists_exact(given)) return given;
  const bool abs = given[0] == '/';
  std::string done = abs ? "" : ".";
  std::size_t i = abs ? 1 : 0;
  while (i <= given.size()) {
    std::size_t j = given.find('/', i);
    if (j == std::string::npos) j = given.size();
    const std::string comp = given.substr(i, j - i);
    i = j + 1;
    if (comp.empty()) continue;
    const std::string parent = done.empty() ? "/" : done;
    std::string next = (done.empty() ? "" : done) + "/" + comp;
    // What is left when a component cannot be found: the rest as given.
    const auto rest = [&] {
      std::string r = (done.empty() ? "" : done) + "/" + comp;
      if (j < given.size()) r += given.substr(j);
      if (!abs && r.rfind("./", 0) == 0) r.erase(0, 2);
      return r;
    };
    if (!exists_exact(next)) {
      if (comp == "." || comp == "..") return rest();
      DIR* d = ::opendir(parent.c_str());
      if (!d) return rest();
      const std::string want = lower(comp);
      std::string found;
      int matches = 0;
      while (dirent* e = ::readdir(d)) {
        if (lower(e->d_name) == want) {
          ++matches;
          found = e->d_name;
        }
      }
      ::closedir(d);
      if (matches != 1) return rest();
      next = (done.empty() ? "" : done) + "/" + found;
    }
    done = next;
  }
  if (!abs && done.rfind("./", 0) == 0) done.erase(0, 2);
  return done;
}

std::string aname(std::string_view name_in, int code) {
  std::string_view name = name_in;
  while (!name.empty() && (name.back() == ' ' || name.back() == '\0')) name.remove_suffix(1);
  while (!name.empty() && name.front() == ' ') name.remove_prefix(1);
  std::string r;
  if (code == 0 || code == -17) {
    if (name.empty()) return current_dir();
    r = absolute(name);
  } else if (code == -5) {
    r = lower(absolute(name));
  } else if (code == -27) {
    // The folder of the running program: the build's programs lie beside it.
    r = program_dir();
    if (!name.empty()) r = absolute(r + "/" + std::string(name));
  } else if (code < 0) {
    std::string place = "lib";
    for (const auto& p : kPlaces)
      if (p.code == code) place = p.dir;
    r = vok_home() + "/" + place;
    if (!name.empty()) r = absolute(r + "/" + std::string(name));
  } else {
    // The component files of datasets.
    r = component_file(name, "", code);
    if (r.empty()) {
      not_implemented("ANAME code " + std::to_string(code));
      return {};
    }
  }
  return r;
}

namespace {

// Whether what `st` describes (at `path`) only this user or root can
// change: theirs, and not writable by its group or others.
bool changed_only_by_user_or_root(const struct stat& st, const std::string& path, std::string& reason) {
  if (st.st_uid != ::geteuid() && st.st_uid != 0) {
    reason = path + " belongs to another user";
    return false;
  }
  if (st.st_mode & (S_IWGRP | S_IWOTH)) {
    reason = "others may write " + path;
    return false;
  }
  return true;
}

// A folder that only this user or root can change.
bool folder_safe(const std::string& dir, std::string& reason) {
  struct stat st {};
  if (::stat(dir.c_str(), &st) != 0 || !S_ISDIR(st.st_mode)) {
    reason = dir + " is not a folder";
    return false;
  }
  return changed_only_by_user_or_root(st, dir, reason);
}

// A program file that only this user or root can change (the file a link
// names). One that is not there, or is no file, is left to the start to
// fail.
bool program_file_safe(const std::string& path, std::string& reason) {
  struct stat st {};
  if (::stat(path.c_str(), &st) != 0 || !S_ISREG(st.st_mode)) return true;
  return changed_only_by_user_or_root(st, path, reason);
}

}  // namespace

namespace {

// The folder of the program file `full` (an absolute path), and the ones
// above it up to the home when it lies in the home: only this user or
// root may change them.
bool program_folders_safe(const std::string& full, const std::string& home, std::string& reason) {
  const auto slash = full.rfind('/');
  std::string dir = slash == 0 || slash == std::string::npos ? std::string("/") : full.substr(0, slash);
  if (!folder_safe(dir, reason)) return false;
  const bool in_home = dir == home || (dir.size() > home.size() && dir.compare(0, home.size(), home) == 0 &&
                                       (home == "/" || dir[home.size()] == '/'));
  if (!in_home) return true;
  while (dir != home) {
    const auto up = dir.rfind('/');
    dir = up == 0 ? std::string("/") : dir.substr(0, up);
    if (!folder_safe(dir, reason)) return false;
  }
  return true;
}

}  // namespace

bool program_safe(std::string_view program, std::string& reason) {
  const std::string full = absolute(program);
  const std::string home = absolute(vok_home());
  if (!program_folders_safe(full, home, reason) || !program_file_safe(full, reason)) return false;
  // A link: another user's is not followed, and the folders of the file it
  // names are checked as the link's own are.
  if (const std::optional<std::string> link = safe::refused_link(full)) {
    reason = *link + " is a link of another user";
    return false;
  }
  std::error_code ec;
  const std::filesystem::path named = std::filesystem::canonical(full, ec);
  if (!ec && named == full) return true;
  if (ec) return true;  // left to the start to fail
  return program_folders_safe(named.string(), home, reason);
}

bool program_may_run(std::string_view program) {
  std::string reason;
  if (program_safe(program, reason)) return true;
  MESCHR(CFStr(program));
  MESCHR(CFStr(reason));
  NONFTL(CFStr("Program %1% is not run: %2%."));
  return false;
}

bool is_file(std::string_view path) {
  struct stat st {};
  return ::stat(resolve(path).c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

bool is_dir(std::string_view path) {
  struct stat st {};
  return ::stat(resolve(path).c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

std::string unwritable_reason(std::string_view path) {
  std::string p(path);
  while (p.size() > 1 && p.back() == '/') p.pop_back();
  const std::size_t slash = p.rfind('/');
  const std::string folder = slash == std::string::npos ? "." : slash == 0 ? "/" : p.substr(0, slash);
  struct stat st {};
  if (::stat(folder.c_str(), &st) != 0) return folder + ": " + std::strerror(errno);
  if (!S_ISDIR(st.st_mode)) return folder + ": " + std::strerror(ENOTDIR);
  if (::euidaccess(folder.c_str(), W_OK | X_OK) != 0) return folder + ": " + std::strerror(errno);
  return {};
}

bool exists(std::string_view path, PathKind kind) {
  struct stat st {};
  if (path.empty() || ::stat(std::string(path).c_str(), &st) != 0) return false;
  switch (kind) {
    case PathKind::regular: return S_ISREG(st.st_mode);
    case PathKind::not_directory: return !S_ISDIR(st.st_mode);
    case PathKind::any: break;
  }
  return true;
}

bool readable(std::string_view path) {
  std::FILE* f = std::fopen(std::string(path).c_str(), "rb");
  if (!f) return false;
  std::fclose(f);
  return true;
}

}  // namespace base

void GETEXE(FStr dir) {
  const std::string home = base::vok_home();
  dir.blank();
  if (home.size() <= static_cast<std::size_t>(std::max(dir.n, 0))) dir.assign(home);
}

int ANAME(CFStr name, FStr full, const int& code) {
  const std::string r = base::aname(name.view(), code);
  if (r.empty() || r.size() > static_cast<std::size_t>(full.n)) {
    full.blank();
    return -1;
  }
  full.assign(r);
  return 0;
}

void PENAME(int kind, CFStr dir, CFStr digits, FStr name, int& status) {
  status = -1;
  name.blank();
  const std::string_view d = digits.trimmed();
  if ((kind != 1 && kind != 2) || d.size() != 4) return;
  std::string full(dir.trimmed());
  if (!full.empty() && full.back() != '/') full += '/';
  full += 'E';
  full += d;
  full += kind == 1 ? ".PLT" : ".GRA";
  if (full.size() > static_cast<std::size_t>(name.n)) return;
  name.assign(full);
  status = 0;
}

void EDIR(CFStr path, FStr dir) {
  const std::string p(path.trimmed());
  const auto slash = p.rfind('/');
  if (slash == std::string::npos) dir.blank();
  else dir.assign(slash == 0 ? std::string("/") : p.substr(0, slash));
}

void EFILE(CFStr path, FStr file) {
  const std::string p(path.trimmed());
  const auto slash = p.rfind('/');
  file.assign(slash == std::string::npos ? p : p.substr(slash + 1));
}

void AEXIST(CFStr name, int& status) {
  struct stat st {};
  const std::string p = base::resolve(name.trimmed());
  status = !p.empty() && ::stat(p.c_str(), &st) == 0 ? 0 : kNotFound;
}

void MEXIST(CFStr name, int& status) { status = base::is_file(name.trimmed()) ? 0 : kNotFound; }

void DEXIST(CFStr name, int& status) { status = base::is_dir(name.trimmed()) ? 0 : kNotFound; }

void ADELET(CFStr name, int& status) {
  const std::string p = base::resolve(name.trimmed());
  struct stat st {};
  if (p.empty() || ::lstat(p.c_str(), &st) != 0 || S_ISDIR(st.st_mode)) {
    status = -1;
    return;
  }
  status = ::unlink(p.c_str()) == 0 ? 0 : -1;
  if (status == 0) base::keep_after_end(p);
}

void DPUSH(CFStr dir, int& status) {
  auto& s = base::dir_stack();
  status = -1;
  if (s.size() >= 32) return;
  const std::string here = base::current_dir();
  const std::string p = base::resolve(dir.trimmed());
  if (p.empty() || ::chdir(p.c_str()) != 0) return;
  s.push_back(here);
  status = 0;
}

void DPOP(int& status) {
  auto& s = base::dir_stack();
  status = -1;
  if (s.empty()) return;
  const std::string back = s.back();
  s.pop_back();
  status = ::chdir(back.c_str()) == 0 ? 0 : -1;
}

}  // namespace vm
