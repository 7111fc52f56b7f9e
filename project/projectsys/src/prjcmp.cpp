#include <cstdio>
#include <string>

#include "prjio.hpp"
#include "projectsys/prjcall.hpp"
#include "projectsys/prjcmn.hpp"
#include "projectsys/prjdef.hpp"
#include "vmbase/msg.hpp"
#include "vmbase/path.hpp"
#include "vmbase/prjsup.hpp"
#include "voklib/lintrp.hpp"
#include "voklib/vocab.hpp"
#include "vmbase/text.hpp"

namespace prj {
namespace {

constexpr int kNameLen = 128;

// Dataset kinds as messages name them, in a field of 10.
std::string kind_name(int kind) {
  static constexpr const char* kNames[] = {"COVERAGE", "TIN", "GRID", "LATTICE", "FILE", "IMAGE", "STACK"};
  return vm::padded(kind >= 1 && kind <= 7 ? kNames[kind - 1] : "", 10);
}

std::string trimmed(std::string_view s) { return vm::base::trim_end(s, vm::base::kFieldPad); }

bool same_units(int a, double ra, int b, double rb) { return a == b && (a != 7 || ra == rb); }

bool definitions_agree(const ProjectionDefinition& a, const ProjectionDefinition& b) {
  if (a.Sys != b.Sys || a.Xshift != b.Xshift || a.Yshift != b.Yshift || a.Zone != b.Zone || a.Idat != b.Idat)
    return false;
  if (!same_units(a.Iunit, a.Runit, b.Iunit, b.Runit)) return false;
  if (a.Izunit != b.Izunit) return false;
  if (a.Izunit == 7 && a.Rzunit != b.Rzunit) return false;
  if (a.Izunit == 9 && trimmed(a.Czunit) != trimmed(b.Czunit)) return false;
  return a.Pparm == b.Pparm;
}

}  // namespace

void PRJCMP(vm::CFStr name1, const int& kind1, vm::CFStr name2, const int& kind2, int& status) {
  status = 0;
  if ((kind1 == kind2 && name1.trimmed() == name2.trimmed()) || name2.trimmed().empty()) return;
  const int level = vm::PRJ_GET_CMPLVL();
  if (level == 1) return;
  ProjectionDefinition d1, d2;
  int st1 = 0, st2 = 0;
  bool mismatch = false;
  CALLPRJGET(name1, kind1, d1, st1);
  if (st1 == 0 && d1.Sys == kUnknownSys) {
    if (level == 2) return;
    if (level == 3) mismatch = true;
  }
  if (!mismatch) {
    CALLPRJGET(name2, kind2, d2, st2);
    if (st2 == 0 && d2.Sys == kUnknownSys) {
      if (level == 2) return;
      if (level == 3) mismatch = true;
    }
  }
  if (!mismatch && st1 == 0 && st2 == 0 && definitions_agree(d1, d2)) return;
  status = -1;
  vm::MESCHR(kind_name(kind1), 10);
  vm::MESCHR(name1);
  vm::MESCHR(kind_name(kind2), 10);
  vm::MESCHR(name2);
  vm::MESRTN("PRJCMP");
  vm::NONFTL("Projections for %1% %2% and %3% %4% do NOT match.");
}

void PRJCM1(vm::CFStr name, const int& kind, int& status) {
  status = 0;
  std::string remembered(kNameLen, ' ');
  int rkind = 0, rcode = 0;
  vm::PRJ_GET_CMP1(vm::FStr(remembered, kNameLen), rkind, rcode);
  remembered = trimmed(remembered);
  if (remembered.empty()) {
    remembered = trimmed(name.view());
    rkind = kind;
    rcode = kUnknownSys;
  }
  PRJCMP(remembered, rkind, name, kind, status);
  if (rcode != kUnknownSys) return;
  ProjectionDefinition d;
  int st = 0;
  CALLPRJGET(name, kind, d, st);
  if (st == 0 && d.Sys != kUnknownSys) {
    remembered = trimmed(name.view());
    rkind = kind;
    rcode = d.Sys;
  }
  vm::PRJ_SET_CMP1(remembered, rkind, rcode);
}

void PRJCP1(vm::CFStr name, const int& kind, int& status) {
  status = -1;
  std::string remembered(kNameLen, ' ');
  int rkind = 0, rcode = 0;
  vm::PRJ_GET_CMP1(vm::FStr(remembered, kNameLen), rkind, rcode);
  remembered = trimmed(remembered);
  if (remembered.empty()) return;
  const std::string from = vm::base::projection_path(remembered, rkind);
  const std::string to = vm::base::projection_path(name.view(), kind);
  if (from.empty() || to.empty()) return;
  if (from == to) {
    status = 0;
    return;
  }
  vm::PRJCPY(remembered, rkind, name, kind, status);
}

void PRJIN1() {
  std::string remembered(kNameLen, ' ');
  int rkind = 0, rcode = 0;
  vm::PRJ_GET_CMP1(vm::FStr(remembered, kNameLen), rkind, rcode);
  vm::PRJ_SET_CMP1(" ", rkind, rcode);
}

void PRJEXI(vm::CFStr name, const int& kind, int& status) {
  const std::string path = vm::base::projection_path(name.view(), kind);
  vm::AEXIST(path, status);
}

void PRJCHECK(vm::CFStr name, const int& kind, int& status) {
  SavedSide saved{};
  PRJSAV(1, saved);
  vm::PRJ_SET_CMD1(1);
  ProjectionDefinition d;
  int st = 0;
  CALLPRJGET(name, kind, d, st);
  PRJRST(1, saved);
  status = st != 0 ? st : (d.Sys == kUnknownSys ? -2 : 0);
}

void PRJUNT(vm::CFStr name, const int& kind, int& iunit, double& runit, int& izunit, double& rzunit, vm::FStr czunit,
            int& status) {
  ProjectionDefinition d;
  int st = 0;
  CALLPRJGET(name, kind, d, st);
  if (st != 0) {
    status = -1;
    return;
  }
  iunit = d.Iunit;
  runit = d.Runit;
  izunit = d.Izunit;
  rzunit = d.Rzunit;
  czunit.assign(d.Czunit);
  status = 0;
}

void PRJSHOW(vm::FStr answer, vm::CFStr keyword, int& status) {
  status = 0;
  const Prjcmn& c = prjcmn;
  const auto s = static_cast<std::size_t>(c.Flip == 2 ? 2 : 1);
  const int old_voc = vok::CURVOC();
  vok::LNTVOC(2);
  vok::DINSTR(keyword);
  int kind = 0, ival = 0, len = 0;
  double rval = 0.0;
  char text[vok::kLineLen];
  vok::DINTOK(kind, text, len, ival, rval);
  vok::LNTVOC(old_voc);

  std::string out;
  bool have = true;
  const auto kwd = [&](int code, int k) {
    char buf[32];
    int st = 0;
    PRJKWD(code, buf, k, st);
    if (st != 0) {
      have = false;
      return;
    }
    out = trimmed(std::string_view(buf, sizeof buf));
  };
  switch (kind) {
    case 715: kwd(c.Sys[s], 1); break;
    case 200:
      if (c.Iunit[s] == 7) out = detail::fixed(c.Runit[s], 5);
      else kwd(c.Iunit[s], 2);
      break;
    case 3006:
      if (c.Izunit[s] >= 0 && c.Izunit[s] <= 2) kwd(c.Izunit[s], 5);
      else if (c.Izunit[s] == 7) out = detail::fixed(c.Rzunit[s], 5);
      else if (c.Izunit[s] == 9) out = c.Czunit[s];
      else out = " ";
      break;
    case 3014: kwd(c.Sphere[s], 3); break;
    case 3007: out = c.Sys[s] == 1 || c.Sys[s] == 2 ? std::to_string(c.Zone[s]) : "0"; break;
    case 3012: out = c.Sys[s] == 2 ? std::to_string(c.Zone[s] > 9999 ? c.Zone[s] - 10000 : c.Zone[s]) : "0"; break;
    case 3003: out = detail::fixed(c.Xshift[s], 5); break;
    case 3004: out = detail::fixed(c.Yshift[s], 5); break;
    case 3008: {
      const int d = c.Idat[s];
      out = d == 1 ? "NAD27" : d == 2 ? "NAD83" : d == 3 ? "HPGN" : d == 0 ? "UNKNOWN" : " ";
      break;
    }
    case 3005: kwd(c.Quadrant[s], 4); break;
    case 3013: out = c.Format[s]; break;
    case 3015: out = c.Ideni[s] == 1 ? detail::fixed(c.Densif[s], 5) : "NO"; break;
    case 3016: out = c.Igener[s] == 1 ? detail::fixed(c.Gener[s], 5) : "NO"; break;
    case 2065: {
      // The flip option is held in the side's axis transformation: x and y
      // are exchanged when x' takes y alone.
      const auto& a = c.Affine[s];
      out = a[0] == 0.0 && a[1] != 0.0 ? "YES" : "NO";
      break;
    }
    default:
      status = 1;
      answer.blank();
      return;
  }
  if (!have) {
    status = 1;
    return;
  }
  answer.assign(out);
}

void PRJDMP() {
  const Prjcmn& c = prjcmn;
  std::string outp;
  const auto num = [](double v) {
    char b[40];
    std::snprintf(b, sizeof b, "%.15g", v);
    return std::string(b);
  };
  const auto pair_i = [&](const char* label, const PerSide<int>& v) {
    outp += std::string(" ") + label + std::to_string(v[1]) + " " + std::to_string(v[2]) + "\n";
  };
  const auto pair_d = [&](const char* label, const PerSide<double>& v) {
    outp += std::string(" ") + label + num(v[1]) + " " + num(v[2]) + "\n";
  };
  outp += " ------------------------\n";
  outp += " Flip   " + std::to_string(c.Flip) + "\n";
  outp += " Dirty  " + std::to_string(c.Dirty[1]) + " " + std::to_string(c.Dirty[2]) + "\n";
  outp += " Namfil " + c.Namfil[1] + " " + c.Namfil[2] + "\n";
  pair_i("Sys    ", c.Sys);
  pair_i("Sphere ", c.Sphere);
  pair_i("Zone   ", c.Zone);
  pair_i("Iunit  ", c.Iunit);
  pair_d("Runit  ", c.Runit);
  pair_i("Izunit ", c.Izunit);
  pair_d("Rzunit ", c.Rzunit);
  outp += " Czunit " + c.Czunit[1] + " " + c.Czunit[2] + "\n";
  pair_i("Ideni  ", c.Ideni);
  pair_d("Densif ", c.Densif);
  pair_i("Igener ", c.Igener);
  pair_d("Gener  ", c.Gener);
  pair_i("Idat  ", c.Idat);
  for (std::size_t k = 0; k < 15; ++k)
    outp += " Pparm " + std::to_string(k + 1) + " " + num(c.Pparm[1][k]) + " " + num(c.Pparm[2][k]) + "\n";
  outp += " ------------------------\n";
  std::fputs(outp.c_str(), stdout);
  std::fflush(stdout);
}

}  // namespace prj
