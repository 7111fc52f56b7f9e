// Coverages, their attribute tables, boxes and tolerances.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstring>
#include <map>
#include <memory>

#include "mero_internal.hpp"
#include "vmbase/atomic.hpp"
#include "vmbase/bebytes.hpp"
#include "vmbase/ifile.hpp"
#include "vmbase/import_batch.hpp"
#include "vmbase/msg.hpp"
#include "vmbase/private_file.hpp"
#include "vmbase/safe_path.hpp"
#include "vmbase/vfile.hpp"
#include "vmfeat/coverage.hpp"
#include "vmfeat/geometry.hpp"

namespace fs = std::filesystem;

namespace vm {
namespace feat {
namespace {

int g_default_precision = 2;

bool plain_name(std::string_view s) {
  if (s.empty() || s.size() > kTableWidth || s == "." || s == "..") return false;
  for (char c : s)
    if (c == '/' || c == '\\' || c == '!' || c == ' ' || static_cast<unsigned char>(c) < 32) return false;
  return true;
}

ItemDef item(const std::string& name, int type, int width, int outwidth, int dec) {
  ItemDef d;
  d.name = name;
  d.type = type;
  d.width = width;
  d.outwidth = outwidth;
  d.dec = dec;
  return d;
}

}  // namespace

void set_default_precision(int precision) { g_default_precision = precision == 1 ? 1 : 2; }

namespace {
// The marker an import batch writes first into each coverage it makes and
// removes once the batch has named everything.
constexpr const char* kUnfinished = ".unfinished";
// The marker of a table import, in the workspace's table folder (a name of
// its own: the table folder is no coverage, and is never removed as one).
constexpr const char* kTablesUnfinished = ".tables-unfinished";
constexpr const char* kTableFolder = "mero";

enum class Marker { none, live, stale, not_own };

// What the marker open in `file` says (the open's errno when it is not
// open): a marker is acted on only when it is certainly this user's own
// (safe::own_private: this user's regular file of one name that no one
// else may read or write, never reached through a link); `why` says what
// it is otherwise.
Marker marker_in(const base::safe::Fd& file, std::string* why) {
  if (!file) {
    if (errno == ENOENT || errno == ENOTDIR) return Marker::none;
    if (why) *why = errno == ELOOP ? "a link" : std::strerror(errno);
    return Marker::not_own;
  }
  if (!base::safe::own_private(file.get(), false, why)) return Marker::not_own;
  // One short line: what follows is not read.
  char text[128];
  ssize_t n = 0;
  while ((n = ::read(file.get(), text, sizeof text)) < 0 && errno == EINTR) {
  }
  if (n < 0) n = 0;
  return base::batch::marker_state_of(std::string_view(text, static_cast<std::size_t>(n))) ==
                 base::batch::MarkerState::stale
             ? Marker::stale
             : Marker::live;
}

// Not blocking on a pipe put in a marker's place.
constexpr int kMarkerOpen = O_RDONLY | O_NONBLOCK;

// Whether `cov` was being made by a run of this user that no longer runs
// (its marker this user's own, looked at without opening it: a pipe put
// in its place is not waited on; one of the open batch is not read).
bool unfinished(const fs::path& cov) {
  const fs::path marker = cov / kUnfinished;
  const base::safe::Fd file(::open(marker.c_str(), O_PATH | O_NOFOLLOW | O_CLOEXEC));
  return file && base::safe::own_private(file.get(), false) && base::batch::marker_stale(marker);
}

void warn_left_alone(const fs::path& what, const std::string& why) {
  MESCHR(CFStr(what.string()));
  MESCHR(CFStr(why));
  WARN(" <%1%> is not this user's own record of an unfinished import (%2%): it is left alone.");
}

// Removes the killed import's coverage `name` of the workspace held open
// as `ws_fd` (at `ws`): its tables (those whose data lies in that very
// directory), then its files, its marker last, none reached through a
// link.
void remove_killed(int ws_fd, const fs::path& ws, const std::string& name) {
  erase_tables_kept_in(ws / name);
  const base::safe::Fd cov = base::safe::open_dir_at(ws_fd, name);
  if (!cov) return;
  std::vector<std::string> names;
  if (!base::safe::list_at(cov.get(), names)) return;
  // The names starting with a point (the marker) go last.
  std::stable_partition(names.begin(), names.end(), [](const std::string& n) { return n.front() != '.'; });
  for (const std::string& n : names)
    if (!base::safe::remove_tree_at(cov.get(), n)) return;
  base::safe::remove_at(ws_fd, name);
}
}  // namespace

void remove_killed_imports(const fs::path& ws) {
  // The workspace and its coverages reached without another user's link;
  // a coverage is one folder of this user's own, matched by its exact
  // name, whose marker is this user's own too.
  const base::safe::Walk at = base::safe::open_dir(ws.string());
  if (!at) return;
  const int fd = at.fd.get();
  std::vector<std::string> names;
  if (!base::safe::list_at(fd, names)) return;
  std::sort(names.begin(), names.end());
  std::vector<std::string> killed;
  for (const std::string& name : names) {
    struct stat st {};
    if (name == kTableFolder || !base::safe::stat_at(fd, name, st) || !S_ISDIR(st.st_mode)) continue;
    const base::safe::Fd cov = base::safe::open_dir_at(fd, name);
    if (!cov) continue;
    std::string why;
    const Marker m = marker_in(base::safe::open_at(cov.get(), kUnfinished, kMarkerOpen), &why);
    if (m == Marker::none || m == Marker::live) continue;
    if (m == Marker::stale) base::safe::own_place(cov.get(), &why);
    if (!why.empty()) {
      warn_left_alone(ws / name / kUnfinished, why);
      continue;
    }
    killed.push_back(name);
  }
  // A table import killed part way leaves its marker in the table folder.
  bool tables_killed = false;
  if (const base::safe::Fd md = base::safe::open_dir_at(fd, kTableFolder)) {
    std::string why;
    const Marker m = marker_in(base::safe::open_at(md.get(), kTablesUnfinished, kMarkerOpen), &why);
    struct stat st {};
    if (m == Marker::stale && (!base::safe::stat_at(fd, kTableFolder, st) || st.st_uid != ::geteuid()))
      why = "in a folder of another user";
    if (m != Marker::none && m != Marker::live && !why.empty())
      warn_left_alone(ws / kTableFolder / kTablesUnfinished, why);
    else if (m == Marker::stale) tables_killed = true;
  }
  if (killed.empty() && !tables_killed) return;
  for (const std::string& name : killed) remove_killed(fd, ws, name);
  // The marker goes once the files it marks are gone.
  remove_orphan_tables(ws);
  if (tables_killed)
    if (const base::safe::Fd md = base::safe::open_dir_at(fd, kTableFolder))
      base::safe::remove_at(md.get(), kTablesUnfinished);
}

void clear_killed_imports(const fs::path& ws) {
  // Deleted only where the run may write: a workspace it only reads (one
  // of another user's, or one others may change) is left as it is.
  if (!is_workspace(ws) || base::safe::check_run_place({ws.string(), {}, true})) return;
  remove_killed_imports(ws);
  // Whole-file rewrites of the table folder that killed runs left part made
  // (each names its process, which no longer runs).
  base::remove_stale_temporaries(mero_dir_of(ws));
}

void discard_unnamed_tables(const fs::path& ws) {
  if (base::batch::open() || !is_workspace(ws)) return;
  remove_orphan_tables(ws);
  // This run's marker (it names this process, which still runs).
  const base::safe::Walk at = base::safe::open_dir(ws.string());
  if (!at) return;
  if (const base::safe::Fd md = base::safe::open_dir_at(at.fd.get(), kTableFolder)) {
    std::string why;
    if (marker_in(base::safe::open_at(md.get(), kTablesUnfinished, kMarkerOpen), &why) == Marker::live)
      base::safe::remove_at(md.get(), kTablesUnfinished);
  }
}

bool mark_tables_unfinished(const fs::path& ws) {
  if (!base::batch::open()) return true;
  const fs::path marker = ws / kTableFolder / kTablesUnfinished;
  errno = 0;
  if (!base::batch::write_marker(marker)) {
    const int why = errno != 0 ? errno : ENOSPC;
    std::error_code ec;
    fs::remove(marker, ec);
    errno = why;
    return false;
  }
  base::batch::note_marker(marker);
  return true;
}

int coverage_precision(const fs::path& cov) {
  std::error_code ec;
  // A file found in `cov` makes it a directory: that is looked at only
  // when neither is there.
  if (cov.empty()) return -1;
  const int prec = fs::is_regular_file(cov / "dbltic.adf", ec) ? 2 : fs::is_regular_file(cov / "tic.adf", ec) ? 1 : -1;
  // A coverage whose import was killed is no coverage: it is made again.
  if (prec > 0 && unfinished(cov)) return -1;
  return prec;
}

fs::path coverage_workspace(const fs::path& cov) {
  fs::path ws = cov.parent_path();
  return ws.empty() ? fs::path(".") : ws;
}

std::string attribute_table_name(const fs::path& cov, int kind, std::string_view sub) {
  const std::string stem = upper(cov.filename().string());
  const std::string s = upper(sub);
  std::string n;
  switch (kind) {
    case 1:
    case 3: n = stem + ".PAT"; break;
    case 2: n = stem + ".AAT"; break;
    case 4: n = stem + ".NAT"; break;
    case 5: n = stem + ".TIC"; break;
    case 6: n = stem + ".TAT" + s; break;
    case 7: n = stem + ".SEC" + s; break;
    case 8: n = stem + ".RAT" + s; break;
    case 11: n = stem + ".PAT" + s; break;
    case 12: n = stem + ".BND"; break;
    case 103: n = stem + ".VAT"; break;
    default: return {};
  }
  if ((kind >= 6 && kind <= 11) && !plain_name(sub)) return {};
  if (stem.empty() || n.size() > static_cast<std::size_t>(kTableWidth)) return {};
  return n;
}

fs::path attribute_data_file(const fs::path& cov, int kind, std::string_view sub) {
  const std::string s = lower(sub);
  switch (kind) {
    case 1:
    case 3: return cov / "pat.adf";
    case 2: return cov / "aat.adf";
    case 4: return cov / "nat.adf";
    case 5: return cov / (coverage_precision(cov) == 2 ? "dbltic.adf" : "tic.adf");
    case 6: return cov / (s + ".tat");
    case 7: return cov / (s + ".sec");
    case 8: return cov / (s + ".rat");
    case 11: return cov / (s + ".pat");
    case 12: return cov / "bnd.adf";
    case 103: return cov / "vat.adf";
    default: return {};
  }
}

fs::path feature_file(const fs::path& cov, int cls, std::string_view sub) {
  const std::string s = lower(sub);
  switch (cls) {
    case kArcClass: return cov / "arc.adf";
    case kPointClass: return cov / "lab.adf";
    case kPolyClass: return s.empty() ? cov / "pal.adf" : cov / (s + ".pal");
    case 9: return cov / "cnt.adf";
    case kAnnoClass: return s.empty() ? cov / "txt.adf" : cov / (s + ".txt");
    case kRegionClass: return cov / (s + ".rxp");
    case 10: return cov / "tol.adf";
    default: return {};
  }
}

// Standard items of an attribute table kind; empty when a name would not fit.
std::vector<ItemDef> standard_items(const fs::path& cov, int kind, std::string_view sub, int prec) {
  const int fw = prec == 2 ? 8 : 4;
  const std::string c = upper(kind >= 6 && kind <= 11 ? sub : cov.filename().string());
  if (c.size() + 3 > static_cast<std::size_t>(kItemWidth)) return {};
  const ItemDef num = item(c + "#", kBin, 4, 12, -1), id = item(c + "-ID", kBin, 4, 12, -1);
  const ItemDef area = item("AREA", kFloat, fw, 3 * fw, 3);
  const ItemDef perim = item("PERIMETER", kFloat, fw, 3 * fw, 3);
  switch (kind) {
    case 1:
    case 3:
    case 11: return {area, perim, num, id};
    case 2:
      return {item("FNODE#", kBin, 4, 12, -1),
              item("TNODE#", kBin, 4, 12, -1),
              item("LPOLY#", kBin, 4, 12, -1),
              item("RPOLY#", kBin, 4, 12, -1),
              item("LENGTH", kFloat, fw, prec == 2 ? 18 : 12, prec == 2 ? 5 : 3),
              num,
              id};
    case 4: return {item("ARC#", kBin, 4, 12, -1), num, id};
    case 5:
      return {item("IDTIC", kBin, 4, 12, -1), item("XTIC", kFloat, fw, 3 * fw, 3), item("YTIC", kFloat, fw, 3 * fw, 3)};
    case 6:
    case 8: return {num, id};
    case 7:
      return {item("ROUTELINK#", kBin, 4, 12, -1),
              item("ARCLINK#", kBin, 4, 12, -1),
              item("F-MEAS", kFloat, 8, 24, 3),
              item("T-MEAS", kFloat, 8, 24, 3),
              item("F-POS", kFloat, 4, 12, 3),
              item("T-POS", kFloat, 4, 12, 3),
              num,
              id};
    case 12:
      return {item("XMIN", kFloat, fw, 3 * fw, 3), item("YMIN", kFloat, fw, 3 * fw, 3),
              item("XMAX", kFloat, fw, 3 * fw, 3), item("YMAX", kFloat, fw, 3 * fw, 3)};
    case 103: return {item("VALUE", kBin, 4, 10, -1), item("COUNT", kBin, 4, 10, -1)};
    default: return {};
  }
}

std::vector<ItemDef> positioned(std::vector<ItemDef> items) {
  int pos = 1;
  for (ItemDef& d : items) {
    d.position = pos;
    pos += d.width;
  }
  return items;
}

}  // namespace feat

using namespace vm::feat;

namespace {
std::string cs(const char* s) { return s ? std::string(s) : std::string(); }
fs::path covpath(CFStr c) { return fs::path(feat::trim(c.view())); }
}  // namespace

int CEXIST(CFStr path, int& flag) {
  flag = coverage_precision(covpath(path)) > 0 ? 1 : 0;
  return flag;
}
int cexistC(const char* path) { return coverage_precision(fs::path(cs(path))) > 0 ? 1 : 0; }

void CCREAT(CFStr cov_in, const int& precision, int& st) {
  const fs::path cov = covpath(cov_in);
  const int prec = precision == 1 || precision == 2 ? precision : 2;
  st = -1;
  std::error_code ec;
  const std::string leaf = cov.filename().string();
  if (cov.string().size() > static_cast<std::size_t>(kPathWidth) || !plain_name(leaf)) return;
  const fs::path ws = coverage_workspace(cov);
  if (!fs::is_directory(ws, ec)) return;
  // An import batch holds the workspace: what a killed run left in it (the
  // coverages it was making, the tables its directory never named) goes
  // first, and the coverage is made again.
  if (base::batch::open()) remove_killed_imports(ws);
  // The empty directory a killed run had just made is taken; anything else
  // stays.
  if (fs::exists(cov, ec) &&
      (!fs::is_directory(fs::symlink_status(cov, ec)) || !fs::is_empty(cov, ec) || !fs::remove(cov, ec)))
    return;
  if (!is_workspace(ws)) {
    if (!create_mero_dir(ws)) return;
  } else if (base::batch::open()) {
    // An import checked its workspace before any work, but not a table
    // folder that was not there yet: in a sticky workspace another user
    // may have made it since.
    if (const auto r = base::safe::own_entry_refused((ws / "mero").string())) {
      base::safe::report_refusal(*r);
      return;
    }
  }
  const std::vector<ItemDef> tic = positioned(standard_items(cov, 5, "", prec));
  const std::vector<ItemDef> bnd = positioned(standard_items(cov, 12, "", prec));
  if (tic.empty() || attribute_table_name(cov, 12, "").empty()) return;
  // A file of the coverage that cannot be written is reported with the
  // system's reason.
  const auto unwritten = [&](const fs::path& file, int why) {
    report_file("coverage", std::string("cannot write: ") + std::strerror(why != 0 ? why : ENOSPC), file);
  };
  // Never writable by every user (a run under "umask 000" included).
  if (::mkdir(cov.c_str(), base::safe::new_folder_mode()) != 0) {
    if (errno != EEXIST) unwritten(cov, errno);
    return;
  }
  base::batch::adopt(cov);
  // Inside an import batch the coverage is named only at the batch's end:
  // until then its marker says it is unfinished, should the run be killed.
  if (base::batch::open()) {
    errno = 0;
    if (!base::batch::write_marker(cov / kUnfinished)) {
      unwritten(cov / kUnfinished, errno);
      fs::remove_all(cov, ec);
      return;
    }
    base::batch::note_marker(cov / kUnfinished);
  }
  const fs::path ticf = cov / (prec == 2 ? "dbltic.adf" : "tic.adf");
  const auto committed = [&](const fs::path& file) {
    errno = 0;
    if (base::commit_file(file, "")) return true;
    unwritten(file, errno);
    return false;
  };
  if (!committed(cov / "log") || !committed(cov / "bnd.adf") ||
      register_external(ws, attribute_table_name(cov, 5, ""), tic, ticf, true) != 0 ||
      register_external(ws, attribute_table_name(cov, 12, ""), bnd, cov / "bnd.adf", true) != 0 || !committed(ticf)) {
    int dst = 0;
    CDELET(cov_in, dst);
    return;
  }
  st = 0;
}
void CCREAT(CFStr cov, int& st) { CCREAT(cov, g_default_precision, st); }
int ccreatC(const char* cov, int precision) {
  int st = 0;
  CCREAT(CFStr(cs(cov)), precision == 0 ? g_default_precision : precision, st);
  return st;
}

void CDELET(CFStr cov_in, int& st) {
  const fs::path cov = covpath(cov_in);
  st = -1;
  std::error_code ec;
  if (!fs::is_directory(cov, ec)) return;
  int k = 0;
  KLMERO(cov_in, 0, k);
  st = base::remove_tree_markers_last(cov, ec) ? 0 : -1;
}
int cdeletC(const char* cov) {
  int st = 0;
  CDELET(CFStr(cs(cov)), st);
  return st;
}

namespace feat {

std::vector<std::string> drop_tables_of_gone_coverage(const fs::path& cov) {
  std::error_code ec;
  if (cov.empty() || fs::symlink_status(cov, ec).type() != fs::file_type::not_found) return {};
  bool has_vok_dir = false;
  const fs::path md = resolve_mero_dir(coverage_workspace(cov).string(), has_vok_dir);
  if (!has_vok_dir) return {};
  // The directory as the stored paths of its tables name it, links and
  // all resolved on both sides.
  fs::path gone = fs::weakly_canonical(fs::absolute(cov, ec), ec);
  if (ec) return {};
  if (!gone.has_filename()) gone = gone.parent_path();
  std::vector<std::string> names;
  for (const DirEntry& e : list_tables(md, "VOK")) {
    if (!e.external) continue;
    const fs::path data = external_target(md, table_file(md, "VOK", e.number, "dat"));
    if (data.empty()) continue;
    const fs::path at = fs::weakly_canonical(fs::absolute(data, ec), ec);
    if (!ec && at.parent_path() == gone) names.push_back(e.name);
  }
  for (const std::string& name : names) detail::erase_in(md, has_vok_dir, "VOK", name, false);
  return names;
}

}  // namespace feat
int CTYPE(CFStr cov) { return coverage_precision(covpath(cov)); }
int ctypeC(const char* cov) { return coverage_precision(fs::path(cs(cov))); }
void CMODEC(CFStr) {}

namespace {
struct SubList {
  std::vector<std::pair<int, std::string>> subs;
  std::size_t next = 0;
  fs::path cov;
};
std::map<int, std::unique_ptr<SubList>>& sublists() {
  static std::map<int, std::unique_ptr<SubList>> m;
  return m;
}
const char* sub_ext(int cls) {
  switch (cls) {
    case 6: return ".txt";
    case 7: return ".sec";
    case 8: return ".rat";
    case 11: return ".rxp";
    default: return nullptr;
  }
}
}  // namespace

void COPEN(CFStr cov_in, const int& cls, int& ch, int& st) {
  const fs::path cov = covpath(cov_in);
  ch = 0;
  st = -1;
  if (coverage_precision(cov) < 0) return;
  auto l = std::make_unique<SubList>();
  l->cov = cov;
  std::error_code ec;
  std::vector<int> classes;
  if (cls == 0) classes = {6, 7, 8, 11};
  else if (sub_ext(cls)) classes = {cls};
  else return;
  for (int c : classes) {
    std::vector<std::string> names;
    for (const auto& de : fs::directory_iterator(cov, ec)) {
      const std::string f = de.path().filename().string();
      const std::string ext = sub_ext(c);
      if (f.size() > ext.size() && f.compare(f.size() - ext.size(), ext.size(), ext) == 0 && f != "txt.adf")
        names.push_back(f.substr(0, f.size() - ext.size()));
    }
    std::sort(names.begin(), names.end());
    for (auto& n : names) l->subs.emplace_back(c, upper(n));
  }
  int h = 1;
  while (sublists().count(h)) ++h;
  sublists().emplace(h, std::move(l));
  ch = h;
  st = 0;
}
int copenC(const char* cov, int cls) {
  int ch = 0, st = 0;
  COPEN(CFStr(cs(cov)), cls, ch, st);
  return st == 0 ? ch : -1;
}
void CENTRY(const int& ch, int& cls, FStr sub, int& attr) {
  cls = 0;
  attr = 0;
  sub.blank();
  auto it = sublists().find(ch);
  if (it == sublists().end() || it->second->next >= it->second->subs.size()) return;
  const auto& [c, name] = it->second->subs[it->second->next++];
  cls = c;
  sub.assign(name);
  attr = MEREAT(CFStr(it->second->cov.string()), c == 11 ? 11 : (c == 6 ? 6 : c), CFStr(name)) > 0 ? 1 : 0;
}
int centryC(int ch, char* sub33, int* attr) {
  char s[32];
  int c = 0, a = 0;
  CENTRY(ch, c, FStr(s), a);
  if (sub33) {
    const std::string t = FStr(s).str();
    std::memcpy(sub33, t.c_str(), t.size() + 1);
  }
  if (attr) *attr = a;
  return c;
}
void CCLOSE(const int& ch) { sublists().erase(ch); }
void ccloseC(int ch) { sublists().erase(ch); }

int REGEXI(CFStr cov_in, CFStr sub) {
  const fs::path cov = covpath(cov_in);
  const std::string s = feat::trim(sub.view());
  std::error_code ec;
  if (s != "*") return fs::exists(feature_file(cov, kRegionClass, s), ec) ? 1 : 0;
  for (const auto& de : fs::directory_iterator(cov, ec))
    if (de.path().extension() == ".rxp") return 1;
  return 0;
}

int CFCEXI(CFStr cov_in, const int& cls, CFStr sub_in) {
  const fs::path cov = covpath(cov_in);
  const std::string sub = feat::trim(sub_in.view());
  if (coverage_precision(cov) < 0) return -1;
  std::error_code ec;
  fs::path f;
  int kind = cls;
  switch (cls) {
    case kPointClass: f = feature_file(cov, kPointClass, ""); break;
    case kArcClass: f = feature_file(cov, kArcClass, ""); break;
    case kPolyClass: f = feature_file(cov, kPolyClass, ""); break;
    case kNodeClass: f = feature_file(cov, kArcClass, ""); break;
    case kTicClass: f = attribute_data_file(cov, 5, ""); break;
    case kAnnoClass:
      if (!sub.empty() && !plain_name(sub)) return 0;
      f = feature_file(cov, kAnnoClass, sub);
      break;
    case kSectionClass:
    case kRouteClass:
      if (!plain_name(sub)) return 0;
      f = attribute_data_file(cov, cls, sub);
      break;
    case kRegionClass:
      if (!plain_name(sub)) return 0;
      f = feature_file(cov, kRegionClass, sub);
      break;
    case kBndClass: f = cov / "bnd.adf"; break;
    default: return 0;
  }
  if (!fs::exists(f, ec)) return 0;
  if (cls == kAnnoClass && !sub.empty()) kind = 6;
  if (cls == kAnnoClass && sub.empty()) return 1;
  return MEREAT(cov_in, kind, CFStr(sub)) > 0 ? 2 : 1;
}
int cfcexiC(const char* cov, int cls, const char* sub) { return CFCEXI(CFStr(cs(cov)), cls, CFStr(cs(sub))); }

int cfcnrecC(const char* cov_c, int cls, const char* sub_c) {
  const std::string cov = cs(cov_c), sub = cs(sub_c);
  int u = 0, st = 0, n = 0;
  switch (cls) {
    case kPointClass:
      LABOPN(u, CFStr(cov), 1, 1, st);
      if (st == 0) {
        LABREC(u, n);
        LABCLS(u);
      }
      break;
    case kArcClass:
    case kNodeClass:
      ARCOPN(u, CFStr(cov), 1, 1, st);
      if (st == 0) {
        ARCREC(u, n);
        ARCCLS(u);
      }
      break;
    case kPolyClass:
      PALOPN(u, CFStr(cov), 1, 1, st);
      if (st == 0) {
        PALREC(u, n);
        PALCLS(u);
      }
      break;
    case kAnnoClass:
      ANNOPN(u, CFStr(cov), CFStr(sub), 1, 1, st);
      if (st == 0) {
        ANNREC(u, n);
        ANNCLS(u);
      }
      break;
    case kRegionClass:
      RXPOPN(u, CFStr(cov), CFStr(sub), 1, 1, st);
      if (st == 0) {
        n = rxprecC(u);
        RXPCLS(u);
      }
      break;
    case kTicClass: {
      const int c = ticopnC(cov_c, 1, 1);
      if (c > 0) {
        n = TICREC(c);
        TICCLS(c);
      }
      break;
    }
    default: {
      int ch = 0, L = 0;
      MEROAT(CFStr(cov), cls, CFStr(sub), 1, ch, n, L);
      if (ch > 0) MERCLS(ch);
      else n = 0;
    }
  }
  return n;
}

// ---------------------------------------------------------------- boxes

namespace {
int bnd_io(const fs::path& cov, double* box, bool write) {
  const int prec = coverage_precision(cov);
  if (prec < 0) return -1;
  const int w = prec == 2 ? 8 : 4;
  base::IndexedFile f;
  if (!f.open(cov / "bnd.adf", 4 * w, write ? 2 : 1)) {
    report_file("BOXGET", "Cannot open the boundary file", cov / "bnd.adf");
    return -1;
  }
  unsigned char rec[32];
  if (write) {
    for (int i = 0; i < 4; ++i) {
      if (w == 8) base::put_bef64(rec + 8 * i, box[i]);
      else base::put_bef32(rec + 4 * i, static_cast<float>(box[i]));
    }
    if (f.write(1, {reinterpret_cast<char*>(rec), static_cast<std::size_t>(4 * w)}) == 0) return 0;
    // The box did not reach the file: reported with the system's reason.
    report_file("feature file", f.error().empty() ? std::string("cannot write") : f.error(), cov / "bnd.adf");
    return -1;
  }
  if (f.read(1, {reinterpret_cast<char*>(rec), static_cast<std::size_t>(4 * w)}) != 0) return -1;
  for (int i = 0; i < 4; ++i) box[i] = w == 8 ? base::get_bef64(rec + 8 * i) : base::get_bef32(rec + 4 * i);
  return 0;
}
}  // namespace

void BNDGET(CFStr cov, double (&box)[4], int& st) { st = bnd_io(covpath(cov), box, false); }
void BOXGET(CFStr cov, double (&box)[4], int& st) { st = bnd_io(covpath(cov), box, false); }
int boxgetC(const char* cov, double* box) { return bnd_io(fs::path(cs(cov)), box, false); }
int bndgetC(const char* cov, double* box) { return bnd_io(fs::path(cs(cov)), box, false); }
void BOXSET(CFStr cov, const double (&box)[4], int& st) {
  double b[4] = {box[0], box[1], box[2], box[3]};
  st = bnd_io(covpath(cov), b, true);
}
int boxsetC(const char* cov, const double* box) {
  double b[4] = {box[0], box[1], box[2], box[3]};
  return bnd_io(fs::path(cs(cov)), b, true);
}

void BOXCOV(CFStr cov, double (&box)[4], int& st) {
  BOXEMP(box);
  st = coverage_precision(covpath(cov)) > 0 ? 0 : -1;
  if (st != 0) return;
  int u = 0, s = 0, n = 0;
  ARCOPN(u, cov, 1, 1, s);
  if (s == 0) {
    auto rec = std::make_unique<ArcRecord>();
    for (ARCRD(u, n, *rec, s); s == 0; ARCRD(u, n, *rec, s))
      for (int i = 0; i < rec->n; ++i) feat::box_add(box, rec->xy[2 * i], rec->xy[2 * i + 1]);
    ARCCLS(u);
  }
  LABOPN(u, cov, 1, 1, s);
  if (s == 0) {
    LabRecord r{};
    for (LABRD(u, n, r, s); s == 0; LABRD(u, n, r, s)) feat::box_add(box, r.d[0], r.d[1]);
    LABCLS(u);
  }
  std::vector<std::string> subs{""};
  int h = 0, cls = 0, attr = 0;
  COPEN(cov, 6, h, s);
  char sub[32];
  for (CENTRY(h, cls, FStr(sub), attr); s == 0 && cls != 0; CENTRY(h, cls, FStr(sub), attr))
    subs.push_back(FStr(sub).str());
  if (h > 0) CCLOSE(h);
  for (const std::string& sb : subs) {
    ANNOPN(u, cov, CFStr(lower(sb)), 1, 1, s);
    if (s != 0) continue;
    auto r = std::make_unique<AnnoRecord>();
    for (ANNRD(u, n, *r, s); s == 0; ANNRD(u, n, *r, s))
      for (int i = 0; i < r->npts; ++i) feat::box_add(box, r->pts[2 * i], r->pts[2 * i + 1]);
    ANNCLS(u);
  }
}
void BOXARC(CFStr cov, double (&box)[4], int& st) {
  BOXEMP(box);
  st = coverage_precision(covpath(cov)) > 0 ? 0 : -1;
  if (st != 0) return;
  int u = 0, s = 0, n = 0;
  ARCOPN(u, cov, 1, 1, s);
  if (s != 0) return;
  auto rec = std::make_unique<ArcRecord>();
  for (ARCRD(u, n, *rec, s); s == 0; ARCRD(u, n, *rec, s))
    for (int i = 0; i < rec->n; ++i) feat::box_add(box, rec->xy[2 * i], rec->xy[2 * i + 1]);
  ARCCLS(u);
}

int boxarcC(const char* cov, double* box) {
  double b[4];
  int st = 0;
  BOXARC(CFStr(cs(cov)), b, st);
  std::memcpy(box, b, sizeof b);
  return st;
}

int boxcovC(const char* cov, double* box) {
  double b[4];
  int st = 0;
  BOXCOV(CFStr(cs(cov)), b, st);
  std::memcpy(box, b, sizeof b);
  return st;
}

// ---------------------------------------------------------------- tolerances

namespace {
// Flushes the file `p` to disk.
bool flushed(const fs::path& p) {
  const int fd = ::open(p.c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW);
  if (fd < 0) return false;
  const bool ok = ::fsync(fd) == 0;
  return ::close(fd) == 0 && ok;
}

// tol.adf: one record of ten (code, status, value) entries.
int tol_load(const fs::path& cov, int (&status)[10], double (&values)[10]) {
  for (int i = 0; i < 10; ++i) {
    status[i] = 0;
    values[i] = 0;
  }
  std::error_code ec;
  const fs::path f = feature_file(cov, 10, "");
  if (!fs::exists(f, ec)) return 0;
  base::RecordFile rf;
  std::vector<char> p;
  if (!rf.open(f, 1) || rf.type() != 107 || rf.read(1, p) != 0 || p.size() != 160) {
    report_file("TOLGET", "Damaged tolerance file", f);
    return -2;
  }
  const auto* u = reinterpret_cast<const unsigned char*>(p.data());
  for (int i = 0; i < 10; ++i) {
    status[i] = base::get_be32(u + 16 * i + 4);
    values[i] = base::get_bef64(u + 16 * i + 8);
  }
  return 0;
}
}  // namespace

void TOLGET(CFStr cov_in, const int& n, const int* codes, int* status, double* values, int& st) {
  const fs::path cov = covpath(cov_in);
  int s[10];
  double v[10];
  st = coverage_precision(cov) > 0 ? tol_load(cov, s, v) : -1;
  if (st != 0) return;
  for (int i = 0; i < n && i < 10; ++i) {
    const int c = codes ? codes[i] : i + 1;
    if (c < 1 || c > 10) {
      st = -1;
      return;
    }
    if (status) status[i] = s[c - 1];
    if (values) values[i] = v[c - 1];
  }
}
void TOLSET(CFStr cov_in, const int& n, const int* codes, const int* status, const double* values, int& st) {
  const fs::path cov = covpath(cov_in);
  int s[10];
  double v[10];
  st = coverage_precision(cov) > 0 ? tol_load(cov, s, v) : -1;
  if (st != 0) return;
  for (int i = 0; i < n && i < 10; ++i) {
    const int c = codes ? codes[i] : i + 1;
    if (c < 1 || c > 10) {
      st = -1;
      return;
    }
    s[c - 1] = status ? status[i] : 0;
    v[c - 1] = values ? values[i] : 0;
  }
  std::string p(160, '\0');
  auto* u = reinterpret_cast<unsigned char*>(p.data());
  for (int i = 0; i < 10; ++i) {
    base::put_be32(u + 16 * i, i + 1);
    base::put_be32(u + 16 * i + 4, s[i]);
    base::put_bef64(u + 16 * i + 8, v[i]);
  }
  // Rebuilt whole under a temporary name, so a crash keeps the old file.
  // Inside an import batch the new file is left to the batch's flush: as
  // the file of a coverage the batch made it is flushed at the batch's end
  // under its own name; over a file of before the batch it is flushed
  // before it replaces it.
  const fs::path f = feature_file(cov, 10, "");
  base::PrivateFile tmp(f);
  const bool batch_target = base::batch::owns(f);
  {
    base::RecordFile rf;
    if (!tmp.ok() || !rf.create(tmp.path(), 107, {coverage_precision(cov), 0, 0, 0}) || rf.append(p) != 1 ||
        !rf.close()) {
      // The old file stays; the new one goes with the reason it failed,
      // named by the file it was to become.
      const std::string why = !tmp.ok()            ? std::string("cannot create: ") + std::strerror(tmp.error())
                              : rf.error().empty() ? std::string("cannot write")
                                                   : rf.error();
      report_file("feature file", why, f);
      rf.close();
      st = -1;
      return;
    }
  }
  if (!batch_target && base::batch::owns(tmp.path()) && !flushed(tmp.path())) {
    st = -1;
    return;
  }
  const fs::path made = tmp.path();
  if (!tmp.place(false)) {
    st = -1;
    return;
  }
  if (batch_target) base::batch::moved(made, f);
  else base::sync_directory(cov);
  st = 0;
}
int tolgetC(const char* cov, int n, const int* codes, int* status, double* values) {
  int st = 0;
  TOLGET(CFStr(cs(cov)), n, codes, status, values, st);
  return st;
}
int tolsetC(const char* cov, int n, const int* codes, const int* status, const double* values) {
  int st = 0;
  TOLSET(CFStr(cs(cov)), n, codes, status, values, st);
  return st;
}
void TOLCPY(CFStr from, CFStr to, int& st) {
  int s[10];
  double v[10];
  int codes[10] = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10};
  TOLGET(from, 10, codes, s, v, st);
  if (st == 0) TOLSET(to, 10, codes, s, v, st);
}

// ---------------------------------------------------------------- attribute tables

void MERCOV(CFStr cover, const int& kind, CFStr sub, FStr table, int& st) {
  const std::string n = attribute_table_name(covpath(cover), kind, feat::trim(sub.view()));
  st = !n.empty() && static_cast<int>(n.size()) <= table.n ? 0 : -1;
  if (st == 0) table.assign(n);
  else table.blank();
}
int mercovC(const char* cover, int kind, const char* sub, char* table) {
  const std::string n = attribute_table_name(fs::path(cs(cover)), kind, cs(sub));
  if (n.empty()) return -1;
  if (table) std::memcpy(table, n.c_str(), n.size() + 1);
  return 0;
}

void MERCAT(CFStr cov_in, const int& kind, CFStr sub_in, const int& model, int& ch, int& st) {
  const fs::path cov = covpath(cov_in);
  const std::string sub = feat::trim(sub_in.view());
  ch = 0;
  st = -1;
  const int prec = coverage_precision(cov);
  const std::string name = attribute_table_name(cov, kind, sub);
  if (prec < 0 || name.empty()) return;
  const fs::path ws = coverage_workspace(cov);
  // The MERO directory is located once for the open and the making.
  bool has_vok_dir = false;
  const fs::path md = feat::resolve_mero_dir(ws.string(), has_vok_dir);
  int n = 0, L = 0;
  if (feat::detail::open_in(md, has_vok_dir, "VOK", name, 2, ch, n, L) == 0) {
    st = 0;
    return;
  }
  std::vector<ItemDef> items;
  if (model > 0) {
    if (!table_of(model)) return;
    items = table_items(model);
  } else {
    items = positioned(standard_items(cov, kind, sub, prec));
    if (items.empty()) return;
  }
  st = feat::detail::create_in(md, has_vok_dir, "VOK", name, items, true, attribute_data_file(cov, kind, sub), ch);
  if (st != 0) ch = 0;
}
int mercatC(const char* cov, int kind, const char* sub, int model) {
  int ch = 0, st = 0;
  MERCAT(CFStr(cs(cov)), kind, CFStr(cs(sub)), model, ch, st);
  return st == 0 ? ch : -1;
}

void MEROAT(CFStr cov_in, const int& kind, CFStr sub, const int& mode, int& ch, int& nrec, int& reclen) {
  const fs::path cov = covpath(cov_in);
  const std::string name = attribute_table_name(cov, kind, feat::trim(sub.view()));
  ch = -1;
  nrec = reclen = 0;
  if (name.empty()) return;
  table_open(coverage_workspace(cov).string(), "VOK", name, mode, ch, nrec, reclen);
}
int meroatC(const char* cov, int kind, const char* sub, int mode, int* ch, int* nrec, int* reclen) {
  int c = 0, n = 0, l = 0;
  MEROAT(CFStr(cs(cov)), kind, CFStr(cs(sub)), mode, c, n, l);
  if (ch) *ch = c;
  if (nrec) *nrec = n;
  if (reclen) *reclen = l;
  return c;
}
int MEREAT(CFStr cov_in, const int& kind, CFStr sub) {
  const fs::path cov = covpath(cov_in);
  const std::string name = attribute_table_name(cov, kind, feat::trim(sub.view()));
  if (name.empty()) return 0;
  return MEREXF(CFStr(name), CFStr(coverage_workspace(cov).string()), CFStr("VOK")) > 0 ? 1 : 0;
}
int mereatC(const char* cov, int kind, const char* sub) { return MEREAT(CFStr(cs(cov)), kind, CFStr(cs(sub))); }

}  // namespace vm
