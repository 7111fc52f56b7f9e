#include "vmfeat/feature_counts.hpp"

#include <algorithm>
#include <filesystem>
#include <memory>
#include <system_error>

#include "vmfeat/coverage.hpp"

namespace vm {
namespace {

namespace fs = std::filesystem;

// Reads every arc once; false when the arc file cannot be opened.
bool count_arcs(CFStr cov, int& arcs, int& segments, int* max_node) {
  arcs = segments = 0;
  if (max_node) *max_node = 0;
  int unit = 0, st = 0;
  ARCOPN(unit, cov, 1, 1, st);
  if (st != 0 || unit < 1) return false;
  auto rec = std::make_unique<ArcRecord>();
  for (;;) {
    int n = 0;
    ARCRD(unit, n, *rec, st);
    if (st != 0) break;
    ++arcs;
    if (rec->n > 1) segments += rec->n - 1;
    if (max_node) *max_node = std::max({*max_node, rec->fnode, rec->tnode});
  }
  ARCCLS(unit);
  return true;
}

}  // namespace

void CNTARC(CFStr cov, int& arcs, int& segments, int& max_node, int& st) {
  st = count_arcs(cov, arcs, segments, &max_node) ? 0 : -1;
}

void QKCNTA(CFStr cov, int& arcs, int& segments, int& st) { st = count_arcs(cov, arcs, segments, nullptr) ? 0 : -1; }

void CNTLAB(CFStr cov, int& labels, int& st) {
  labels = 0;
  int unit = 0;
  LABOPN(unit, cov, 1, 1, st);
  if (st != 0 || unit < 1) {
    st = -1;
    return;
  }
  LABREC(unit, labels);
  LABCLS(unit);
  st = 0;
}

int RXPPRL(CFStr cov, CFStr sub) {
  const fs::path c(std::string(cov.trimmed()));
  const std::string s(sub.trimmed());
  std::error_code ec;
  if (s.empty() || !fs::exists(feat::feature_file(c, feat::kRegionClass, s), ec)) return 0;
  return fs::exists(feat::feature_file(c, feat::kPolyClass, s), ec) ? 2 : 1;
}

void LNKOPN(int& unit, CFStr, const int&, int& st) {
  unit = 0;
  st = -1;
}
void LNKREC(const int&, int& count) { count = 0; }
void LNKCLS(const int&) {}

void MSKRD(CFStr, const int&, int& st) { st = -1; }
void MSKSIZ(double& area) { area = 0; }

}  // namespace vm
