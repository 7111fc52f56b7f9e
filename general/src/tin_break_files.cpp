#include "general/tin_break_files.hpp"

#include <algorithm>
#include <array>
#include <cctype>
#include <cmath>
#include <cstdio>
#include <cstdlib>

#include "vmbase/text_units.hpp"
#include "vmbase/cliaids.hpp"
#include "vmbase/msg.hpp"
#include "vmbase/path.hpp"
#include "vmbase/units.hpp"
#include "vmgridio/nodata.hpp"
#include "voklib/selection_sets.hpp"
#include "voklib/tin_progress.hpp"
#include "vmbase/text.hpp"

namespace vok {

namespace {

struct BreakChannel {
  int unit = 0;  // 0: free
  int kind = 0;
  int readMode = 0;
  int typeCode = 0;
  bool fixedType = false;
  int codeTable = 0;
  bool codeTableOpen = false;
  bool selection = false;
  int featureStart = 1;
};

struct BfSub {
  std::array<BreakChannel, kBreakChannels> ch{};
  float noData = vm::kMissingFloat;
  // The line reader's state between calls.
  int id = 0;
  int type = 0;
  double keptLast[2] = {0, 0};
  float keptLastZ = 0;
  double keptRead[2] = {0, 0};
  float keptReadZ = 0;
  bool noZ = false;
} bf;

BreakChannel& chan(int c, const char* routine) {
  if (c < 1 || c > kBreakChannels || bf.ch[static_cast<std::size_t>(c - 1)].unit == 0) {
    vm::mesrtnC(routine);
    vm::fatalC("Invalid break file channel");
  }
  return bf.ch[static_cast<std::size_t>(c - 1)];
}

int free_channel() {
  for (int i = 0; i < kBreakChannels; ++i) {
    if (bf.ch[static_cast<std::size_t>(i)].unit == 0) return i + 1;
  }
  return 0;
}

std::string upper(std::string s) { return vm::base::upper(s); }

bool read_record(int unit, std::string& rec) {
  if (!vm::base::unit_read_line(unit, rec)) return false;
  if (rec.size() > 80) rec.resize(80);
  rec = upper(rec);
  return true;
}

// Without blanks and tabs at the start, blanks, tabs and NULs at the end.
std::string_view trim(std::string_view s) {
  return vm::base::trim_start_view(vm::base::trim_end_view(s, std::string_view(" \t\0", 3)), " \t");
}

bool decode(std::string_view text, double& v) {
  int st = 0;
  const std::string t(trim(text));
  if (t.empty()) return false;
  vm::DECSTR(vm::CFStr(t), v, st);
  return st == 0;
}

constexpr const char* kNames[] = {"IGNORE",   "MASS",     "SOFTLINE",  "HARDLINE",  "SOFTREPLACE", "HARDREPLACE",
                                  "SOFTCLIP", "HARDCLIP", "SOFTERASE", "HARDERASE", "BARRIER"};

void write_line(int unit, const std::string& s) { vm::base::unit_write_line(unit, s); }

}  // namespace

// ---------------------------------------------------------------- formats

std::string FortranInt(long long value, int width) {
  std::string s = std::to_string(value);
  if (static_cast<int>(s.size()) > width) return std::string(static_cast<std::size_t>(width), '*');
  return std::string(static_cast<std::size_t>(width) - s.size(), ' ') + s;
}

std::string FortranReal(double value, int width, int digits, char letter) {
  std::string body;
  if (!std::isfinite(value)) {
    body = "NaN";
  } else {
    const bool negative = std::signbit(value) && value != 0;
    std::string mantissa(static_cast<std::size_t>(digits), '0');
    int exponent = 0;
    if (value != 0) {
      char buf[64];
      std::snprintf(buf, sizeof buf, "%.*e", digits - 1, std::fabs(value));
      // d.ddd...e[+-]xx: the digits, and the exponent of 0.ddd...
      std::string s(buf);
      const std::size_t e = s.find('e');
      mantissa = s.substr(0, 1) + s.substr(2, e - 2);
      exponent = std::atoi(s.c_str() + e + 1) + 1;
    }
    char ex[16];
    if (std::abs(exponent) <= 99) {
      std::snprintf(ex, sizeof ex, "%c%c%02d", letter, exponent < 0 ? '-' : '+', std::abs(exponent));
    } else {
      std::snprintf(ex, sizeof ex, "%c%03d", exponent < 0 ? '-' : '+', std::abs(exponent));
    }
    body = std::string(negative ? "-" : "") + "0." + mantissa + ex;
  }
  if (static_cast<int>(body.size()) > width) return std::string(static_cast<std::size_t>(width), '*');
  return std::string(static_cast<std::size_t>(width) - body.size(), ' ') + body;
}

// ---------------------------------------------------------------- types

int BFSFCD(vm::FStr sftype) {
  // The whole text is matched: only the blanks that pad it at the end go.
  const std::string t = upper(std::string(vm::base::trim_end_view(sftype.view(), std::string_view(" \t\0", 3))));
  if (t.empty() || t == "#") return 9998;
  for (int c = 0; c <= 10; ++c) {
    if (t == kNames[c]) return c;
  }
  for (int c = 1; c <= 10; ++c) {
    if (t == std::to_string(c)) {
      sftype.assign(kNames[c]);
      return c;
    }
  }
  return 9999;
}

std::string BFSFNM(const int& code) {
  const int a = std::abs(code);
  if (code == 0 || code == 1 || code == 10) return kNames[code];
  if (a >= 2 && a <= 9) return kNames[a];
  return "KERROR";
}

int BFLNTY(const int& code) {
  switch (code) {
    case 0: return 0;
    case 1: return 1;
    case 2:
    case 4:
    case 6:
    case 8: return 2;
    case 3:
    case 5:
    case 7:
    case 9: return 3;
    case 10: return 10;
    default: return 9999;
  }
}

void BreakCodeTable(std::string_view file, std::string& table, std::string& keyItem) {
  // The first "." of the file's own name, not of its folders.
  const std::size_t slash = file.find_last_of('/');
  const std::size_t base = slash == std::string_view::npos ? 0 : slash + 1;
  const std::size_t dot = file.find('.', base);
  const bool hasDot = dot != std::string_view::npos;
  if (hasDot) {
    table = std::string(file.substr(0, dot + 1)) + "code";
    keyItem = std::string(file.substr(base, dot - base)) + "-ID";
  } else {
    table = std::string(file) + ".code";
    keyItem = std::string(file.substr(base)) + "-ID";
  }
  if (keyItem.size() > 42) keyItem.resize(42);
}

// ---------------------------------------------------------------- opening

void BFINIT() {
  bf = BfSub{};
  vm::FLTNDT(bf.noData);
  vm::LATNDF();
}

void BFOPEN(int& channel, vm::CFStr name, const int& kind, vm::FStr sftype, vm::CFStr expr, int& status) {
  if (kind != 1 && kind != 2) vm::fatalC("Invalid generate file type argument (BFOPEN).");
  channel = free_channel();
  if (channel == 0) vm::fatalC("No more channels available (BFOPEN).");
  int unit = 0;
  vm::AOPEN(unit, name, status);
  if (status != 0) {
    channel = 0;
    return;
  }
  BreakChannel c;
  c.unit = unit;
  c.typeCode = BFSFCD(sftype);
  // A failure leaves the channel free and the file closed.
  auto fail = [&](int st) {
    if (c.selection) SELCLR();
    vm::ACLOSE(unit);
    channel = 0;
    status = st;
  };
  if (c.typeCode == 9999) {
    std::string table, key;
    BreakCodeTable(name.trimmed(), table, key);
    const std::string e(trim(expr.view()));
    if (!e.empty() && e != "#") {
      int type = 0, st = 0;
      EXPVAL(vm::CFStr(table), 2, kind, expr, type, st);
      if (st != 0) {
        vm::MESCHR(vm::CFStr(e));
        vm::nonftlC("Invalid expression %1% (BFOPEN).");
        return fail(-2);
      }
      if (type != 2) {
        vm::MESCHR(vm::CFStr(e));
        vm::nonftlC("Expression %1% is not logical (BFOPEN).");
        return fail(-3);
      }
      int nsel = 0, nrec = 0;
      SELSEL(vm::CFStr(table), 0, vm::CFStr(""), 2, expr, nsel, nrec, st);
      if (st != 0) {
        vm::MESCHR(vm::CFStr(e));
        vm::nonftlC("Can not apply selection logic [%1%] (BFOPEN).");
        return fail(-4);
      }
      c.selection = nsel != 0 && nrec != 0;
    }
    int st = 0;
    OPNTBL(c.codeTable, vm::CFStr(table), vm::CFStr(key), vm::CFStr(sftype), st);
    if (st != 0) {
      vm::MESCHR(vm::CFStr(table));
      vm::nonftlC("Unable to open table %1% (BFOPEN).");
      return fail(-5);
    }
    c.codeTableOpen = true;
  }
  c.fixedType = c.typeCode >= 0 && c.typeCode <= 10;
  c.kind = kind;
  c.readMode = 1;
  c.featureStart = 1;
  bf.ch[static_cast<std::size_t>(channel - 1)] = c;
  status = 0;
}

void BFCRE(int& channel, vm::CFStr name, int& status) {
  channel = free_channel();
  if (channel == 0) vm::fatalC("No more channels available (BFCRE).");
  int unit = 0;
  vm::ACREAT(unit, name, status);
  if (status != 0) {
    channel = 0;
    return;
  }
  BreakChannel c;
  c.unit = unit;
  c.readMode = 0;
  bf.ch[static_cast<std::size_t>(channel - 1)] = c;
}

void BFWTYP(const int& channel, const int& type) {
  if (type < 1 || type > 4) vm::fatalC("Invalid break file feature type (BFWTYP).");
  BreakChannel& c = chan(channel, "BFWTYP");
  if (c.readMode != 0) vm::fatalC("Break file is read only (BFWTYP).");
  c.kind = type == 1 ? 1 : 2;
}

void BFCLOS(const int& channel) {
  BreakChannel& c = chan(channel, "BFCLOS");
  if (c.readMode == 0) {
    write_line(c.unit, "END");
  } else {
    if (c.selection) SELCLR();
    if (c.codeTableOpen) CLSTBL(c.codeTable);
  }
  vm::ACLOSE(c.unit);
  c = BreakChannel{};
}

void BFDEL(vm::CFStr name, int& status) {
  int exists = 0;
  BFEXI(name, exists);
  if (exists == 1) {
    vm::ADELET(name, status);
    return;
  }
  vm::MESCHR(name);
  vm::warnC("Break file %1% does not exists (BFDEL).");
  status = -1;
}

void BFEXI(vm::CFStr name, int& exists) {
  int st = 0;
  vm::AEXIST(name, st);
  exists = st == 0 ? 1 : 0;
}

// ---------------------------------------------------------------- decoding

void BFDLIN(vm::CFStr record, double& x, double& y, float& z, int& status) {
  std::string r(record.trimmed());
  const std::string_view t = trim(r);
  if (t.empty()) {
    status = -2;
    return;
  }
  if (t.starts_with("END")) {
    status = -1;
    return;
  }
  std::replace(r.begin(), r.end(), ',', ' ');
  std::size_t pos = 0;
  auto field = [&](std::string& out) {
    pos = r.find_first_not_of(" \t", pos);
    if (pos == std::string::npos) return false;
    const std::size_t end = r.find_first_of(" \t", pos);
    out = r.substr(pos, std::min<std::size_t>(end == std::string::npos ? r.size() - pos : end - pos, 30));
    pos = end == std::string::npos ? r.size() : end;
    return true;
  };
  std::string f;
  double v[3] = {0, 0, 0};
  for (int i = 0; i < 2; ++i) {
    if (!field(f) || !decode(f, v[i])) {
      vm::nonftlC("Syntax error encountered in generate line file.");
      status = -4;
      return;
    }
  }
  x = v[0];
  y = v[1];
  z = bf.noData;
  if (field(f) && decode(f, v[2])) z = static_cast<float>(v[2]);
  status = 0;
}

void BFDPNT(vm::CFStr record, int& id, double& x, double& y, float& z, int& status) {
  const std::string r(record.trimmed());
  const std::string_view t = trim(r);
  if (t.empty()) {
    status = -2;
    return;
  }
  if (t.starts_with("END")) {
    status = -1;
    return;
  }
  const std::size_t first = r.find_first_not_of(" \t");
  const std::size_t sep = r.find_first_of(" \t,", first);
  const std::size_t lastNonBlank = r.find_last_not_of(" \t");
  if (sep == std::string::npos || sep >= lastNonBlank) {
    vm::nonftlC("Syntax error in Point generate file.");
    status = -4;
    return;
  }
  double v = 0;
  if (!decode(std::string_view(r).substr(first, sep - first), v) || std::fabs(v) > 2.0e9) {
    vm::nonftlC("Syntax error encountered in generate point file.");
    status = -4;
    return;
  }
  id = static_cast<int>(v);
  BFDLIN(vm::CFStr(std::string_view(r).substr(sep + 1)), x, y, z, status);
}

// ---------------------------------------------------------------- reading

void BFSFTY(const int& channel, int& code, int& selected, int& status) {
  BreakChannel& c = chan(channel, "BFSFTY");
  selected = 1;
  status = 0;
  if (c.fixedType) {
    code = c.typeCode;
  } else if (c.codeTableOpen) {
    double value = 0;
    char text[128];
    int record = 0, st = 0;
    const std::string key = std::to_string(code);
    SEATBL(c.codeTable, static_cast<double>(code), vm::CFStr(key), value, text, record, st);
    if (st != 0) {
      vm::MESINT(code);
      vm::nonftlC("Failed searching surface feature type forcode %1% (BFSFTY).");
      status = -1;
      return;
    }
    if (c.selection) selected = QSELCT(record);
    code = std::fabs(value) < 2.0e9 ? static_cast<int>(value) : -1;
  }
  if (code < 0 || code > 10) {
    vm::MESINT(code);
    vm::nonftlC("Invalid SFTYPE (%1%) encountered in generate file (BFSFTY).");
    status = -2;
  }
}

void BFRLIN(const int& channel, int& id, std::span<double> xy, std::span<float> z, int& npts, int& selected,
            int& status) {
  BreakChannel& c = chan(channel, "BFRLIN");
  if (c.kind != 1) vm::fatalC("Feature type is not line (BFRLIN).");
  if (c.readMode != 1) vm::fatalC("Attempt to read write only break file (BFRLIN).");
  npts = 0;
  status = 0;
  selected = 1;
  const std::size_t capacity = std::min<std::size_t>(xy.size() / 2, z.size());
  auto failed = [&](int st) {
    vm::MESON();
    status = st;
  };
  std::string rec;
  if (c.featureStart != 0) {
    if (!read_record(c.unit, rec)) {
      vm::MESON();
      vm::nonftlC("Error while reading generate file (BFRLIN).");
      return failed(-6);
    }
    if (trim(rec).starts_with("END")) {
      status = -1;
      return;
    }
    double v = 0;
    if (!decode(rec, v) || std::fabs(v) > 2.0e9) return failed(-2);
    id = static_cast<int>(v);
    int t = id % 100000;
    const int before = t;
    int st = 0;
    BFSFTY(channel, t, selected, st);
    if (st != 0) return failed(-3);
    if (t != before) id = id >= 100000 ? id - before + t : t;
    bf.id = id;
    bf.type = t;
    bf.noZ = false;
  } else {
    id = bf.id;
    xy[0] = bf.keptLast[0];
    xy[1] = bf.keptLast[1];
    z[0] = bf.keptLastZ;
    xy[2] = bf.keptRead[0];
    xy[3] = bf.keptRead[1];
    z[1] = bf.keptReadZ;
    npts = 2;
  }
  const int type = bf.type;
  const bool polygon = type >= 4 && type <= 9;
  for (;;) {
    if (!read_record(c.unit, rec)) {
      vm::MESON();
      vm::nonftlC("Error while reading generate file (BFRLIN).");
      return failed(-6);
    }
    if (trim(rec).starts_with("END")) {
      c.featureStart = 1;
      if (polygon && npts > 0) {
        const std::size_t l = static_cast<std::size_t>(npts - 1);
        if (xy[0] != xy[2 * l] || xy[1] != xy[2 * l + 1]) {
          vm::MESON();
          vm::MESINT(type);
          vm::nonftlC("Surface feature type %1% is not topologically closed (BFRLIN).");
          return failed(-5);
        }
        if (z[0] != z[l]) {
          vm::MESON();
          vm::MESINT(type);
          vm::nonftlC("Surface feature type %1%has different starting and ending Z (BFRLIN).");
          return failed(-13);
        }
      }
      if (bf.noZ) {
        if (type == 4 || type == 5) {
          vm::MESON();
          vm::MESINT(type);
          vm::nonftlC("Surface feature type %1% replace must have Z");
          bf.noZ = false;
          return failed(-7);
        }
        id = -id;
      }
      if (type == 4 || type == 5) {
        for (int i = 1; i < npts; ++i) z[static_cast<std::size_t>(i)] = z[0];
      }
      bf.noZ = false;
      return;
    }
    double x = 0, y = 0;
    float zv = 0;
    int st = 0;
    BFDLIN(vm::CFStr(rec), x, y, zv, st);
    if (st != 0) {
      vm::MESON();
      vm::nonftlC("Unable to decode generate file (BFRLIN).");
      return failed(-2);
    }
    if (zv == -9999.0f || type == 10) zv = bf.noData;
    if (static_cast<std::size_t>(npts) >= std::min<std::size_t>(capacity, kBreakPiece)) {
      if (polygon) {
        vm::MESON();
        vm::MESINT(type);
        vm::nonftlC("Surface feature type %1%must be in one arc (BFRLIN).");
        c.featureStart = 1;
        return failed(-12);
      }
      c.featureStart = 0;
      const std::size_t l = static_cast<std::size_t>(npts - 1);
      bf.keptLast[0] = xy[2 * l];
      bf.keptLast[1] = xy[2 * l + 1];
      bf.keptLastZ = z[l];
      bf.keptRead[0] = x;
      bf.keptRead[1] = y;
      bf.keptReadZ = zv;
      if (type != 10 && zv == bf.noData) bf.noZ = true;
      return;
    }
    const std::size_t k = static_cast<std::size_t>(npts);
    xy[2 * k] = x;
    xy[2 * k + 1] = y;
    z[k] = zv;
    ++npts;
    if (type != 10 && zv == bf.noData) bf.noZ = true;
  }
}

void BFRPNT(const int& channel, int& id, std::span<double> xy, float& z, int& selected, int& status) {
  BreakChannel& c = chan(channel, "BFRPNT");
  if (c.kind != 2) vm::fatalC("Feature type is not point (BFRPNT).");
  if (c.readMode != 1) vm::fatalC("Attempt to read write only break file (BFRPNT).");
  selected = 1;
  status = 0;
  std::string rec;
  if (!read_record(c.unit, rec)) {
    vm::nonftlC("Error while reading generate file (BFRPNT).");
    status = -6;
    return;
  }
  if (trim(rec).starts_with("END")) {
    status = -1;
    return;
  }
  double x = 0, y = 0;
  float zv = 0;
  int st = 0;
  BFDPNT(vm::CFStr(rec), id, x, y, zv, st);
  if (st != 0) {
    vm::nonftlC("Unable to decode generate file (BFRPNT).");
    status = -2;
    return;
  }
  BFSFTY(channel, id, selected, st);
  if (st != 0) status = -3;
  if (id != 0 && id != 1) {
    vm::MESINT(id);
    vm::nonftlC("Invalid surface feature type %1% encountered in point generate file (BFRPNT).");
    status = -4;
  }
  xy[0] = x;
  xy[1] = y;
  z = zv;
  if (std::trunc(zv) == -9999.0f || zv == bf.noData) {
    vm::nonftlC("Missing data value encountered in point generate file (BFRPNT).");
    status = -5;
  }
}

void BFREAD(const int& channel, int& id, std::span<double> xy, std::span<float> z, int& npts, int& status) {
  BreakChannel& c = chan(channel, "BFREAD");
  if (c.readMode != 1) vm::fatalC("Attempt to read write only break file (BFREAD).");
  for (;;) {
    int selected = 1;
    if (c.kind == 1) {
      BFRLIN(channel, id, xy, z, npts, selected, status);
      // The selection is settled first: a rejected one-vertex line is
      // passed over like any other rejected line. A failure counts as
      // selected.
      if (npts == 1 && (selected != 0 || status != 0)) {
        vm::MESDBL(xy[0], 4);
        vm::MESDBL(xy[1], 4);
        vm::MESDBL(static_cast<double>(z[0]), 3);
        vm::warnC("Break line with one point (BFREAD): %1%, %2%, %3%");
        xy[2] = xy[0];
        xy[3] = xy[1];
        z[1] = z[0];
        npts = 2;
        return;
      }
    } else if (c.kind == 2) {
      BFRPNT(channel, id, xy, z[0], selected, status);
      npts = 1;
    } else {
      vm::fatalC("Bad KINDBF value (BFREAD).");
    }
    if (status != 0 || selected != 0) return;
  }
}

// ---------------------------------------------------------------- writing

void BFWLIN(const int& channel, const int& id, std::span<const double> xy, std::span<float> z, const int& npts) {
  BreakChannel& c = chan(channel, "BFWLIN");
  if (c.readMode != 0) vm::fatalC("Attempt to write read only break file (BFWLIN).");
  if (c.kind != 1) vm::fatalC("Feature type is not line (BFWLIN).");
  write_line(c.unit, FortranInt(std::llabs(id), 7));
  for (int i = 0; i < npts; ++i) {
    float& zi = z[static_cast<std::size_t>(i)];
    if (zi == bf.noData) zi = -9999.0f;
    write_line(c.unit, FortranReal(xy[2 * static_cast<std::size_t>(i)], 25, 17, 'D') +
                           FortranReal(xy[2 * static_cast<std::size_t>(i) + 1], 25, 17, 'D') +
                           FortranReal(static_cast<double>(zi), 15, 7, 'E'));
  }
  write_line(c.unit, "END");
}

void BFWPNT(const int& channel, const int& id, std::span<const double> xy, float& z) {
  BreakChannel& c = chan(channel, "BFWPNT");
  if (c.readMode != 0) vm::fatalC("Attempt to write read only break file (BFWPNT).");
  if (c.kind != 2) vm::fatalC("Feature type is not point (BFWPNT).");
  if (z == bf.noData) z = -9999.0f;
  write_line(c.unit, FortranInt(id, 7) + FortranReal(xy[0], 25, 17, 'D') + FortranReal(xy[1], 25, 17, 'D') +
                         FortranReal(static_cast<double>(z), 15, 7, 'E'));
}

void BFWRIT(const int& channel, const int& id, std::span<const double> xy, std::span<float> z, const int& npts) {
  BreakChannel& c = chan(channel, "BFWRIT");
  if (c.readMode != 0) vm::fatalC("Attempt to write read only break file (BFWRIT).");
  if (c.kind == 1) {
    if (npts == 1) vm::fatalC("Break line with one point (BFWRIT).");
    BFWLIN(channel, id, xy, z, npts);
  } else if (c.kind == 2) {
    BFWPNT(channel, id, xy, z[0]);
  } else {
    vm::fatalC("Invalid feature type (BFWRIT).");
  }
}

void BFWSPL(const int& channel, const int& id, std::span<double> xy, std::span<float> z, const int& npts) {
  int run = 0;
  auto flush = [&] {
    if (run >= 2) BFWLIN(channel, id, xy, z, run);
    run = 0;
  };
  for (int i = 0; i < npts; ++i) {
    const std::size_t k = static_cast<std::size_t>(i);
    if (z[k] == bf.noData) {
      // The run is written from the start of the arrays: the vertices of a
      // run are moved to the front.
      flush();
      continue;
    }
    const std::size_t r = static_cast<std::size_t>(run);
    xy[2 * r] = xy[2 * k];
    xy[2 * r + 1] = xy[2 * k + 1];
    z[r] = z[k];
    ++run;
  }
  flush();
}

}  // namespace vok
