#include <array>
#include <cmath>
#include <cstdlib>
#include <string>

#include "gctp/projection.hpp"
#include "prjio.hpp"
#include "projectsys/prjcall.hpp"
#include "projectsys/prjcmn.hpp"
#include "projectsys/prjdef.hpp"
#include "vmbase/calltable.hpp"
#include "vmbase/cliaids.hpp"
#include "vmbase/zepentry.hpp"
#include "vmbase/msg.hpp"
#include "vmbase/prjsup.hpp"
#include "voklib/lintrp.hpp"
#include "voklib/parsers.hpp"

namespace prj {
namespace {

using vok::tok::kEndOfLine;
using vok::tok::kReal;

// Angles in radians for these codes, packed degrees-minutes-seconds for the
// others.
bool radian_code(int sys) { return sys > 20 || sys == 10; }

std::string line_of(std::string s, std::size_t width) { return vm::padded(s, width); }

// One run of a parameter routine: the asking and listing behind the code's
// prompt set.
struct Prm final : gctp::Prompts {
  int unit;

  Prm(int& sys_, std::span<double, 15> p_, int zone_, int mode_, int unit_)
      : gctp::Prompts(sys_, p_, zone_, mode_), unit(unit_) {}

  using gctp::Prompts::PRMDBL;

  bool mode_ok() {
    if (mode == 1 || mode == 2 || (mode == 3 && unit > 0 && detail::unit_open(unit))) return true;
    fail();
    return false;
  }

  // Writes a listed line (mode 2) or a file line (mode 3).
  void emit(const std::string& listed, const std::string& written, std::size_t width) {
    if (mode == 2) {
      const std::string l = line_of(listed, width);
      int stop = 0;
      vm::P23WRT(l, static_cast<int>(width), stop);
    } else {
      detail::write_unit(unit, line_of(written, width));
    }
  }

  // An angle prompt.
  void PRMDMS(const char* label, int k) override {
    if (failed() || !mode_ok()) return;
    detail::set_prompt(label);
    const std::string lab(label);
    char text[32];
    DMSTXT(sys, slot(k), text);
    const std::string dms(vm::CFStr(text).trimmed());
    if (mode == 1) {
      detail::set_prompt(detail::right(lab.substr(0, 80), 49) + " [ " + detail::left(dms, 13) + " ] ");
      read_angle(k);
      if (!failed() && radian_code(sys)) DMSRAD(slot(k));
    } else {
      emit(detail::right(lab.substr(0, 80), 54) + " " + detail::left(dms, 13), dms + " /* " + lab.substr(0, 40), 80);
    }
  }

  void read_angle(int k) {
    int kind = 0, st = 0;
    vok::PRSPEK(0, kind, st);
    if (st != 0) {
      fail();
      return;
    }
    if (kind == kEndOfLine) {
      vok::PRSSKP();
      if (radian_code(sys)) RADDMS(slot(k));
      return;
    }
    if (kind == kReal) {
      double d = 0.0;
      vok::PRSDBL(1, d, st);
      if (st != 0) {
        fail();
        return;
      }
      double v = d / 57.29577951308;
      RADDMS(v);
      slot(k) = v;
      return;
    }
    char buf[vok::kLineLen];
    int len = 0;
    vok::PRSSTR(1, buf, vok::kLineLen, len, st);
    const std::string t(buf, static_cast<std::size_t>(std::max(0, std::min(len, vok::kLineLen))));
    char* end = nullptr;
    const long deg = st == 0 && !t.empty() ? std::strtol(t.c_str(), &end, 10) : 0;
    if (st != 0 || t.empty() || !end || *end != '\0' || deg > 1000000 || deg < -1000000) {
      vm::NONFTL("Error parsing degrees");
      fail();
      return;
    }
    const bool negative = t[0] == '-' || deg < 0;
    int minutes = 0;
    vok::PRSINT(1, minutes, st);
    if (st != 0 || minutes < 0 || minutes > 60) {
      vm::NONFTL("Error parsing minutes of degree");
      fail();
      return;
    }
    float seconds = 0.0f;
    vok::PRSRL(1, seconds, st);
    if (st != 0 || seconds < 0.0f || seconds > 60.0f) {
      vm::NONFTL("Error parsing seconds of degree");
      fail();
      return;
    }
    const double v = static_cast<double>(std::labs(deg)) * 10000.0 + minutes * 100.0 + static_cast<double>(seconds);
    slot(k) = negative ? -v : v;
  }

  // A number prompt with 5 decimals; PRMSCL a scale with 8.
  void PRMDBL(const char* label, int k, int decimals) override {
    if (failed() || !mode_ok()) return;
    const std::string lab(label);
    detail::set_prompt(lab);
    const std::string value = detail::fixed(slot(k), decimals);
    if (mode == 1) {
      detail::set_prompt(detail::right(lab.substr(0, 72), 49) + " [ " + detail::left(value, 13) + " ] ");
      int kind = 0, st = 0;
      vok::PRSPEK(0, kind, st);
      if (st != 0) {
        fail();
        return;
      }
      if (kind == kEndOfLine) {
        vok::PRSSKP();
      } else {
        double v = 0.0;
        vok::PRSDBL(1, v, st);
        if (st != 0) {
          fail();
          return;
        }
        slot(k) = v;
      }
      detail::set_prompt(lab);
    } else {
      emit(detail::right(lab.substr(0, 72), 54) + " " + detail::left(value, 13), value + " /* " + lab.substr(0, 50),
           72);
    }
  }
  // An option line in modes 2 and 3.
  void PRMOPT(const char* label, const std::string& text) {
    if (failed() || mode == 1 || !mode_ok()) return;
    const std::string lab(label);
    emit(detail::right(lab, 54) + " " + detail::left(text, 13),
         detail::left(text, 13) + " /* " + detail::right(lab, 54), 79);
  }

  // A choice read as an integer from a new line (mode 1), or derived from the
  // slots (value given, -1 when no choice fits) and listed.
  bool choice_int(const char* label, int derived, int& value) override {
    if (failed() || !mode_ok()) return false;
    if (mode == 1) {
      detail::set_prompt(label);
      int st = 0;
      vok::PRSINT(0, value, st);
      if (st != 0) {
        fail();
        return false;
      }
      return true;
    }
    if (derived < 0) return false;
    value = derived;
    PRMOPT(label, std::to_string(derived));
    return !failed();
  }

  // A choice read as a word (its code).
  bool choice_word(const char* label, const char* derived_text, int derived, int& code) override {
    if (failed() || !mode_ok()) return false;
    if (mode == 1) {
      detail::set_prompt(label);
      int st = 0;
      vok::PRSTOK(0, code, st);
      if (st != 0) {
        fail();
        return false;
      }
      return true;
    }
    if (derived < 0) return false;
    code = derived;
    PRMOPT(label, derived_text);
    return !failed();
  }

  // The central meridian from a slot: in mode 1 only (the slot's value in
  // radians), or in every mode as the slot holds it.
  void meridian_mode1(int k, bool in_radians) override {
    if (failed() || mode != 1) return;
    double v = slot(k);
    if (!in_radians) DMSRAD(v);
    PRJPCM(v);
  }
  void meridian(int k) override {
    if (!failed()) PRJPCM(slot(k));
  }
  void central_meridian(double radians) override { PRJPCM(radians); }
  int command_side() const override { return vm::PRJ_GET_CMD1(); }
};

}  // namespace

void DMSRAD(double& value) {
  const double p = value;
  const double b = std::trunc(p / 10000.0);
  const double r = p - b * 10000.0;
  const double c = std::trunc(r / 100.0);
  const double s = r - c * 100.0;
  value = (b + (s / 3600.0 + c / 60.0)) * 0.017453292519943;
}

void RADDMS(double& value) {
  const double g = value * 57.29577951308;
  double b = std::trunc(g);
  const double a = g * 3600.0 - b * 3600.0;
  double c = std::trunc(a / 60.0);
  double d = a - c * 60.0;
  if (d < 60.0 && d > 59.999999) {
    c += 1.0;
    d = 0.0;
    if (c == 60.0) {
      c = 0.0;
      b += 1.0;
    }
  }
  value = c * 100.0 + b * 10000.0 + d;
}

void DMSTXT(const int& sys, const double& value, vm::FStr text) {
  const bool negative = value < 0.0;
  double v = std::fabs(value);
  if (radian_code(sys)) RADDMS(v);
  const double degrees = std::trunc(v / 10000.0);
  const double r = v - degrees * 10000.0;
  const double minutes = std::trunc(r / 100.0);
  const double seconds = std::fabs(r - minutes * 100.0);
  std::string t = negative ? "-" : " ";
  t += std::to_string(static_cast<long long>(degrees)) + " " +
       detail::left(std::to_string(static_cast<long long>(minutes)), 2) + " " +
       detail::left(detail::fixed(seconds, 3), 6);
  text.assign(t);
}

namespace {

// The label of a prompt on its own: the macro language's current prompt.
std::string current_prompt() {
  if (!vm::BASE_Call().filled(vm::kZepchsSlot)) return detail::prompt();
  char text[80];
  vm::ZEPCHS(5003, text);
  return std::string(vm::CFStr(text).trimmed());
}

// One prompt of a parameter routine on a slot of its own.
template <class F>
void one_prompt(const int& sys, double& slot, const int& mode, const int& unit, int& status, F prompt) {
  int code = sys;
  std::array<double, 15> p{};
  p[0] = slot;
  Prm r{code, p, 0, mode, unit};
  const std::string label = current_prompt();
  prompt(r, label.c_str());
  slot = p[0];
  status = r.status;
}

}  // namespace

// The first-read mode is always 0: the first word comes from a new line.
void PRMDMS(const int&, const int& sys, double& slot, const int& mode, const int& unit, int& status) {
  one_prompt(sys, slot, mode, unit, status, [](Prm& r, const char* label) { r.PRMDMS(label, 1); });
}

void PRMDBL(const int&, double& slot, const int& mode, const int& unit, int& status) {
  one_prompt(0, slot, mode, unit, status, [](Prm& r, const char* label) { r.PRMDBL(label, 1); });
}

void PRMSCL(const int&, double& slot, const int& mode, const int& unit, int& status) {
  one_prompt(0, slot, mode, unit, status, [](Prm& r, const char* label) { r.PRMSCL(label, 1); });
}

void PRMOPT(vm::CFStr text, const int& mode, const int& unit, int& status) {
  double unused = 0.0;
  const std::string option(text.trimmed());
  one_prompt(0, unused, mode, unit, status, [&](Prm& r, const char* label) {
    if (!r.mode_ok()) return;
    r.PRMOPT(label, option);
  });
}

void PRJPRM(int& sys, std::span<double, 15> pparm, const int& zone, const int& mode, const int& unit, int& status) {
  Prm r{sys, pparm, zone, mode, unit};
  if (mode < 1 || mode > 3 || (mode == 3 && (unit <= 0 || !detail::unit_open(unit)))) {
    status = -1;
    return;
  }
  // The code's record holds its prompts; the stereographic pair may change
  // the code, but the words after the values go by the code asked for.
  const gctp::ProjectionInfo* info = gctp::projection(sys);
  if (!info || !info->prompts) {
    status = -1;
    return;
  }
  info->prompts(r);
  status = r.status;
  if ((mode == 1 || parser_build().drop_rest_in_every_mode) && !info->keeps_rest) {
    // Words after the last value of the last line (such as a label) go.
    for (int guard = 0; guard < vok::kLineLen; ++guard) {
      int kind = 0, st = 0;
      vok::PRSPEK(1, kind, st);
      if (st != 0 || kind == kEndOfLine) break;
      vok::PRSSKP();
    }
  }
}

}  // namespace prj
