#include "vmfeat/history.hpp"

#include <system_error>
#include <vector>

#include "mero_internal.hpp"
#include "vmbase/vfile.hpp"
#include "vmfeat/coverage.hpp"
#include "vmfeat/mero.hpp"

namespace vm {
namespace fs = std::filesystem;

namespace feat {

fs::path history_file(const fs::path& cov, int cls, std::string_view sub) {
  fs::path f;
  switch (cls) {
    case kPointClass:
    case kArcClass:
    case 9: f = feature_file(cov, cls, ""); break;
    case kPolyClass: f = feature_file(cov, kPolyClass, sub); break;
    case kAnnoClass: f = feature_file(cov, kAnnoClass, sub); break;
    case kRegionClass: f = feature_file(cov, kRegionClass, sub); break;
    default: return {};
  }
  if (f.empty()) return {};
  return f.parent_path() / ("h" + f.filename().string());
}

std::string history_table_name(std::string_view table) {
  std::string n = upper(trim(table)) + "__HIST";
  return n.size() > static_cast<std::size_t>(kTableWidth) ? std::string() : n;
}

bool is_history_table(std::string_view table) {
  constexpr std::string_view kSuffix = "__HIST";
  return table.size() > kSuffix.size() && upper(table.substr(table.size() - kSuffix.size())) == kSuffix;
}

}  // namespace feat

namespace {

// Feature file types and the historical files' own, one apart from them.
int hist_type(int cls) {
  switch (cls) {
    case 1: return 1102;
    case 2: return 1101;
    case 3: return 1103;
    case 6: return 1105;
    case 9: return 1104;
    case 11: return 1106;
    default: return 0;
  }
}

fs::path hist_path(const char* cov, int cls, const char* sub) {
  const fs::path c(cov ? cov : "");
  if (feat::coverage_precision(c) < 0) return {};
  const std::string s = sub ? feat::trim(sub) : std::string();
  if (s.find('/') != std::string::npos || s == "." || s == "..") return {};
  return feat::history_file(c, cls, s);
}

}  // namespace

int hfcreC(const char* cov, int cls, const char* sub) {
  const fs::path p = hist_path(cov, cls, sub);
  if (p.empty()) return -1;
  base::RecordFile f;
  const int prec = feat::coverage_precision(fs::path(cov));
  if (!f.create(p, hist_type(cls), {prec, 0, 0, 0})) return -1;
  return f.close() ? 0 : -1;
}

int hfexiC(const char* cov, int cls, const char* sub) {
  const fs::path p = hist_path(cov, cls, sub);
  std::error_code ec;
  return !p.empty() && fs::is_regular_file(fs::symlink_status(p, ec)) ? 1 : 0;
}

int hfdelC(const char* cov, int cls, const char* sub) {
  const fs::path p = hist_path(cov, cls, sub);
  std::error_code ec;
  return !p.empty() && fs::remove(p, ec) && !ec ? 0 : -1;
}

int hfcpy1C(const char* cov, int cls, const char* sub, void (*edit)(std::string& payload, int precision)) {
  const fs::path hp = hist_path(cov, cls, sub);
  if (hp.empty()) return -5;
  const fs::path fp = feat::feature_file(fs::path(cov), cls, sub ? feat::trim(sub) : std::string());
  base::RecordFile src, dst;
  if (!src.open(fp, 1)) return -4;
  std::vector<char> rec;
  if (src.read(1, rec) != 0) return -4;
  const int prec = src.info()[0];
  src.close();
  std::string payload(rec.begin(), rec.end());
  if (edit) edit(payload, prec);
  if (!dst.open(hp, 2)) return -5;
  const bool ok = dst.write(1, {payload.data(), payload.size()});
  return dst.close() && ok ? 0 : -5;
}

namespace {

feat::Table* open_table(int ch) { return feat::table_of(ch); }

}  // namespace

int merhaeC(int ch) {
  const feat::Table* t = open_table(ch);
  if (!t) return 0;
  const std::string h = feat::history_table_name(t->name);
  if (h.empty()) return 0;
  for (const feat::DirEntry& e : feat::list_tables(t->merodir, t->user, h))
    if (e.name == h) return 1;
  return 0;
}

int merhfeC(int ch) { return merhaeC(ch); }

int merhfaC(int ch) {
  const feat::Table* t = open_table(ch);
  if (!t) return -1;
  const std::string h = feat::history_table_name(t->name);
  if (h.empty()) return -1;
  int hch = 0;
  if (feat::table_create(t->workspace.string(), t->user, h, t->items, hch) != 0) return -1;
  feat::table_close(hch);
  return 0;
}

int merhfdC(int ch) {
  const feat::Table* t = open_table(ch);
  if (!t) return -1;
  const std::string h = feat::history_table_name(t->name);
  if (h.empty()) return -1;
  return feat::table_erase(t->workspace.string(), t->user, h, false) == 0 ? 0 : -1;
}

int merhopC(int ch, int mode, int* hch, int* nrec, int* reclen) {
  const feat::Table* t = open_table(ch);
  *hch = 0;
  if (!t) return -1;
  const std::string h = feat::history_table_name(t->name);
  if (h.empty()) return -1;
  return feat::table_open(t->workspace.string(), t->user, h, mode, *hch, *nrec, *reclen) == 0 && *hch > 0 ? 0 : -1;
}

int additC(int ch, const char* name, int width, int outwidth, int type, int dec) {
  return meradiC(ch, 0, name, "", "", type, width, outwidth, dec, 0, 0, 0, 0, 0, 0, 0);
}

int dropitC(int ch, const char* name) { return DROPIT(ch, CFStr(std::string_view(name ? name : ""))); }

}  // namespace vm
