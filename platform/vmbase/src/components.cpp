#include "vmbase/components.hpp"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cctype>
#include <cerrno>
#include <filesystem>
#include <string>

#include "vmbase/atomic.hpp"
#include "vmbase/import_batch.hpp"
#include "vmbase/path.hpp"
#include "vmbase/private_file.hpp"
#include "vmbase/text.hpp"

namespace vm {
namespace {

struct Component {
  int code;
  const char* file;
};

// Files of the coverage itself.
constexpr std::array kCoverageFiles{
    Component{1, "arc.adf"},
    Component{2, "lab.adf"},
    Component{3, "pal.adf"},
    Component{7, "cnt.adf"},
    Component{8, "txt.adf"},
    Component{9, "tol.adf"},
    Component{10, "prj.adf"},
    Component{18, "pat.adf"},
    Component{19, "aat.adf"},
    Component{20, "nat.adf"},
    Component{22, "bnd.adf"},
    Component{28, "prj.adf"},
    Component{29, "pax.adf"},
    Component{31, "log"},
    Component{43, "add.adf"},
    Component{46, "lbn.adf"},
    Component{47, "abn.adf"},
    Component{48, "pbn.adf"},
    // Topology building: work files a polygon build leaves out of date, the
    // node marker of line builds, the polygon record file, the build mark,
    // and the polygon library's scratch tables (unsorted, sorted, sums).
    Component{4, "polwork.adf"},
    Component{5, "arcwork.adf"},
    Component{6, "labwork.adf"},
    Component{11, "arcnode.adf"},
    Component{12, "prf.adf"},
    Component{21, "build.adf"},
    Component{58, "pitxrf.adf"},
    Component{59, "pitlab.adf"},
    Component{60, "pitarc.adf"},
    Component{61, "pitacc.adf"},
    Component{62, "pitxrf2.adf"},
    Component{63, "pitlab2.adf"},
    Component{64, "pitarc2.adf"},
};

// Files of a subclass: the subclass name with these extensions.
constexpr std::array kSubclassFiles{
    Component{49, ".tbn"}, Component{90, ".pal"},     Component{91, ".rxp"}, Component{92, ".txt"},
    Component{93, ".rbn"}, Component{94, ".tat"},     Component{97, ".pat"}, Component{98, ".sec"},
    Component{99, ".rat"}, Component{100090, ".pah"},
};

std::string trim(std::string_view s) { return base::trim_field(s); }

bool plain(const std::string& s) { return !s.empty() && s != "." && s != ".." && s.find('/') == std::string::npos; }

std::string copy_out(char* out, const std::string& s) {
  if (out) {
    const std::size_t k = std::min<std::size_t>(s.size(), kPathWidth);
    std::copy_n(s.data(), k, out);
    out[k] = '\0';
  }
  return s;
}

}  // namespace

namespace base {

std::string component_file(std::string_view coverage, std::string_view subclass, int code) {
  const std::string cov = aname(coverage, 0);
  if (cov.empty()) return {};
  for (const Component& c : kCoverageFiles) {
    if (c.code == code) return cov + "/" + c.file;
  }
  if (code == 23) return is_file(cov + "/dbltic.adf") ? cov + "/dbltic.adf" : cov + "/tic.adf";
  const std::string sub = lower(trim(subclass));
  for (const Component& c : kSubclassFiles)
    if (c.code == code) return plain(sub) ? cov + "/" + sub + c.file : std::string();
  return {};
}

}  // namespace base

void FNAME(CFStr coverage, CFStr subclass, FStr full, const int& code, int& status) {
  const bool subclass_code =
      std::any_of(kSubclassFiles.begin(), kSubclassFiles.end(), [&](const Component& c) { return c.code == code; });
  const std::string r = subclass_code ? base::component_file(coverage.view(), subclass.view(), code) : std::string();
  if (r.empty() || static_cast<int>(r.size()) > std::min(full.n, kPathWidth)) {
    full.blank();
    status = -1;
    return;
  }
  full.assign(r);
  status = 0;
}

int fnameC(const char* coverage, const char* subclass, char* full, int code) {
  if (!coverage || !subclass) return -1;
  char buf[kPathWidth];
  int st = 0;
  FNAME(CFStr(std::string_view(coverage)), CFStr(std::string_view(subclass)), FStr(buf), code, st);
  copy_out(full, st == 0 ? FStr(buf).str() : std::string());
  return st;
}

void EEXTND(CFStr name, CFStr extension, FStr out, int& status) {
  std::string ext = trim(extension.view());
  if (!ext.empty() && ext.front() == '.') ext.erase(0, 1);
  const std::string r = trim(name.view()) + (ext.empty() ? "" : "." + ext);
  status = r.size() <= static_cast<std::size_t>(out.n) ? 0 : -1;
  if (status == 0) out.assign(r);
  else out.blank();
}

int eextndC(const char* name, const char* extension, char* out) {
  if (!name || !extension) return -1;
  char buf[kPathWidth];
  int st = 0;
  EEXTND(CFStr(std::string_view(name)), CFStr(std::string_view(extension)), FStr(buf), st);
  copy_out(out, st == 0 ? FStr(buf).str() : std::string());
  return st;
}

namespace {

// The copy of the file open as `in` onto `dst`, when an open import batch
// made `dst` (or it is new there): written in place (see AtomicFile); a
// copy that fails leaves no `dst`. False (nothing done) when `dst` takes
// the temporary file, as a copy onto its own source does.
bool copy_in_place(int in, const std::string& dst, int& status) {
  if (dst.empty() || !base::batch::open()) return false;
  struct stat from {
  }, to{};
  if (::fstat(in, &from) != 0 ||
      (::stat(dst.c_str(), &to) == 0 && from.st_dev == to.st_dev && from.st_ino == to.st_ino))
    return false;
  base::AtomicFile out(dst, base::BatchWrite::in_place_only);
  if (!out.in_place()) return false;
  bool ok = out.ok();
  char buf[1 << 16];
  while (ok) {
    const ssize_t n = ::read(in, buf, sizeof buf);
    if (n == 0) break;
    if (n < 0) {
      if (errno == EINTR) continue;
      status = -1;
      ok = false;
      break;
    }
    ok = out.write(buf, static_cast<std::size_t>(n));
  }
  ::close(in);
  if (ok && out.commit()) status = 0;
  return true;
}

}  // namespace

void VCOPY(CFStr from, CFStr to, int& status) {
  const std::string src = base::resolve(trim(from.view()));
  const std::string dst = trim(to.view());
  status = -1;
  if (src.empty() || !base::is_file(src)) return;
  const int in = ::open(src.c_str(), O_RDONLY | O_CLOEXEC);
  if (in < 0) return;
  status = -2;
  if (copy_in_place(in, dst, status)) return;
  if (dst.empty()) {
    ::close(in);
    return;
  }
  const bool in_batch = base::batch::adopt_if_new(dst);
  base::PrivateFile out(dst);
  if (!out.ok()) {
    ::close(in);
    errno = out.error();
    return;
  }
  int why = 0;  // the system's reason of a failed read
  char buf[1 << 16];
  for (;;) {
    const ssize_t n = ::read(in, buf, sizeof buf);
    if (n == 0) break;
    if (n < 0) {
      why = errno;
      status = -1;
      break;
    }
    if (!out.write(std::string_view(buf, static_cast<std::size_t>(n)))) break;
  }
  ::close(in);
  if (why != 0 || !out.place(!in_batch)) {
    errno = why != 0 ? why : out.error();
    return;
  }
  status = 0;
}

}  // namespace vm
