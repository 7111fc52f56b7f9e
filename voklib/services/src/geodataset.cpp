#include "geodataset.hpp"

#include <cstdio>

#include "absent_services.hpp"
#include "vmbase/dirservices.hpp"
#include "vmbase/msg.hpp"
#include "vmbase/path.hpp"
#include "vmbase/text_units.hpp"
#include "vmbase/units.hpp"
#include "vmfeat/coverage.hpp"
#include "vmfeat/mero.hpp"
#include "vmfeat/workspace_services.hpp"

namespace vok {
namespace {

// The first failure decides a walk's status, so that an early failure is
// not hidden by later successes.
void keep_first(int& status, int st) {
  if (status == 0) status = st;
}

void flush(std::vector<std::string>& list, bool coverages, int& status) {
  for (const auto& name : list)
    keep_first(status, coverages ? geoex2C(name.c_str(), "externalall") : geoextC(name.c_str()));
  list.clear();
}

}  // namespace

std::string geolog_line(int date, int time, std::string_view text) {
  while (!text.empty() && text.back() == ' ') text.remove_suffix(1);
  const auto field = [](int v, int w) {
    std::string s = std::to_string(v);
    return static_cast<int>(s.size()) > w ? std::string(static_cast<std::size_t>(w), '*')
                                          : std::string(static_cast<std::size_t>(w) - s.size(), ' ') + s;
  };
  return field(date, 8) + field(time, 4) + field(0, 4) + field(0, 6) + field(0, 6) + std::string(text);
}

void GEOLOG(vm::CFStr path, vm::CFStr log_text, int& status) {
  status = 0;
  int date = 0, time = 0;
  vm::GETIME(date, time);
  // The dataset's log file, its component file of code 31.
  const std::string log = vm::base::aname(path.view(), 0) + "/log";
  int unit = -1, st = 0;
  vm::AAPPEN(unit, log, st);
  if (st != 0) vm::ACREAT(unit, log, st);
  if (st != 0) return;
  if (!vm::base::unit_write_line(unit, geolog_line(date, time, log_text.trimmed()))) status = -1;
  vm::ACLOSE(unit);
}

void GEOEX2(vm::CFStr dataset, vm::CFStr log_text, int& status) {
  const std::string full = vm::base::aname(dataset.view(), 0);
  int flag = 0;
  const bool coverage = !full.empty() && vm::CEXIST(vm::CFStr(full), flag) == 1;
  if (!coverage && (full.empty() || (!absent::cell_layer_exists(full) && !absent::stack_exists(full)))) {
    vm::MESCHR(dataset);
    vm::WARN("Geo_dataset %1% does not exist");
    status = -1;
    return;
  }
  if (coverage) {
    char dir[128], user[8], stem[32], table[32];
    int st = 0;
    vm::MERARC(vm::CFStr(full), dir, user, stem, st);
    if (st == 0) vm::MERNAM(stem, 5, table, st);
    if (st == 0 && vm::MEREXF(table, dir, user) == 0) {
      vm::INFORM("No TIC or BND MERO templates found. Generating them.");
      char blank[16];
      vm::FStr(blank).blank();
      vm::BLDEXS(vm::CFStr(full), vm::CFStr(full), 4, stem, table, blank, st);
      if (st != 0) vm::WARN("Cannot generate TIC and BND MERO templates.");
    }
  }
  int st = 0;
  vm::EXMERO(vm::CFStr(full), st);
  if (st != 0) {
    status = -10;
    return;
  }
  GEOLOG(vm::CFStr(full), log_text, st);
  vm::MESCHR(dataset);
  vm::INFORM("Externalled geo_dataset %1%");
  status = 0;
}

void GEOEXT(vm::CFStr dataset, int& status) {
  const std::string text = vm::padded("external " + std::string(dataset.trimmed()), 128);
  GEOEX2(dataset, vm::CFStr(text), status);
}

int geoextC(const char* dataset) {
  if (!dataset) return -1;
  int st = 0;
  GEOEXT(vm::CFStr(std::string_view(dataset)), st);
  return st;
}

int geoex2C(const char* dataset, const char* log_text) {
  if (!dataset || !log_text) return -1;
  int st = 0;
  GEOEX2(vm::CFStr(std::string_view(dataset)), vm::CFStr(std::string_view(log_text)), st);
  return st;
}

void workspace_external_scan(const char* directory, ScanBuffer& buffer, int& status) {
  if (!directory) return;
  char full[129];
  if (vm::anameC(directory, full, 0) != 0) return;
  int ch = 0;
  if (vm::dopenC(full, &ch) != 0) return;
  char name[129];
  int kind = 0;
  const std::string base = full;
  while (vm::dentryC(ch, name, &kind) == 0) {
    if (kind != vm::kEntryDir) continue;
    const std::string path = base == "/" ? "/" + std::string(name) : base + "/" + name;
    if (vm::cexistC(path.c_str()) == 1) {
      buffer.coverages.push_back(path);
      if (static_cast<int>(buffer.coverages.size()) >= ScanBuffer::kEntries) flush(buffer.coverages, true, status);
    } else if (absent::cell_layer_exists(path) || absent::stack_exists(path)) {
      buffer.grids.push_back(path);
      if (static_cast<int>(buffer.grids.size()) >= ScanBuffer::kEntries) flush(buffer.grids, false, status);
    } else {
      workspace_external_scan(path.c_str(), buffer, status);
    }
  }
  vm::dcloseC(ch);
}

void WORKSPACE_EXTERNAL_F(vm::CFStr workspace, int& status) {
  static ScanBuffer buffer;
  status = 0;
  buffer.coverages.clear();
  buffer.grids.clear();
  workspace_external_scan(vm::f772cee(workspace).c_str(), buffer, status);
  flush(buffer.coverages, true, status);
  flush(buffer.grids, false, status);
}

}  // namespace vok
