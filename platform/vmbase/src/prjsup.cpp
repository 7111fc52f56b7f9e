#include "vmbase/prjsup.hpp"

#include "vmbase/calltable.hpp"
#include "vmbase/envsect.hpp"
#include "vmbase/private_file.hpp"

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <system_error>

namespace vm {
namespace {

constexpr int kPathLen = 128;

}  // namespace

namespace base {

std::string projection_path(std::string_view name, int kind) {
  while (!name.empty() && (name.back() == ' ' || name.back() == '\0')) name.remove_suffix(1);
  if (name.empty()) return {};
  std::string p(name);
  switch (kind) {
    case 5: break;
    case 0:
    case 1:
    case 2:
    case 3:
    case 4:
    case 7:
      while (p.size() > 1 && p.back() == '/') p.pop_back();
      p += "/prj.adf";
      break;
    case 6: p += ".prj"; break;
    default: return {};
  }
  if (p.size() > static_cast<std::size_t>(kPathLen)) return {};
  return p;
}

}  // namespace base

void PRJPTH(CFStr name, const int& kind, FStr path, int& status) {
  const std::string p = base::projection_path(name.view(), kind);
  if (p.empty() || !path.assign(p)) {
    path.blank();
    status = -1;
    return;
  }
  status = 0;
}

void PRJCPY(CFStr from, const int& from_kind, CFStr to, const int& to_kind, int& status) {
  status = -1;
  const std::string src = base::projection_path(from.view(), from_kind);
  const std::string dst = base::projection_path(to.view(), to_kind);
  if (src.empty() || dst.empty()) return;
  std::ifstream in(src, std::ios::binary);
  if (!in) return;
  base::PrivateFile out(dst);
  char block[1 << 14];
  while (out.ok() && (in.read(block, sizeof block) || in.gcount() > 0))
    out.write(std::string_view(block, static_cast<std::size_t>(in.gcount())));
  if (in.bad() || !out.place(false)) return;
  status = 0;
}

// The settings live in the environment's projection section, so they travel
// to a child and back.
int PRJ_GET_CMPLVL() { return base::projection_env().cmplvl; }
void PRJ_SET_CMPLVL(const int& level) { base::projection_env().cmplvl = level; }

void PRJ_GET_CMP1(FStr name, int& kind, int& code) {
  const base::ProjectionEnv& s = base::projection_env();
  name.assign(s.cmp1_name);
  kind = s.cmp1_kind;
  code = s.cmp1_code;
}

void PRJ_SET_CMP1(CFStr name, const int& kind, const int& code) {
  base::ProjectionEnv& s = base::projection_env();
  s.cmp1_name = std::string(name.view().substr(0, std::min(name.n, kPathLen)));
  while (!s.cmp1_name.empty() && s.cmp1_name.back() == ' ') s.cmp1_name.pop_back();
  s.cmp1_kind = kind;
  s.cmp1_code = code;
}

int PRJ_GET_CMD1() { return base::projection_env().cmd1; }
void PRJ_SET_CMD1(const int& side) { base::projection_env().cmd1 = side; }

void CALLUNIRD(CFStr name, const int& kind, int& iunit, double& runit, int& izunit, double& rzunit, FStr czunit,
               int& status) {
  if (DatasetUnitsFn* f = CALL_GetCall<DatasetUnitsFn>(PROJECT_Call(), kDatasetUnitsSlot)) {
    f(name, kind, iunit, runit, izunit, rzunit, czunit, status);
    return;
  }
  iunit = izunit = 2;
  runit = rzunit = 1.0;
  czunit.blank();
  status = 0;
}

void CALLUNIPRJ(CFStr name, const int& kind, float& factor, int& status) {
  if (DatasetZFactorFn* f = CALL_GetCall<DatasetZFactorFn>(PROJECT_Call(), kDatasetZFactorSlot)) {
    f(name, kind, factor, status);
    return;
  }
  if (factor == 0.0f) factor = 1.0f;
  status = 0;
}

}  // namespace vm
