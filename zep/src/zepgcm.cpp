// The reserved variables: ZEPGCM answers DSC$, GRD$, IMG$, STK$, TIN$, LAT$,
// PNT$, ZEP$ and PRJ$ names from the report blocks, the last point and the
// running state; SMGMKY keeps the menu key.
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "vmbase/msg.hpp"
#include "vmbase/path.hpp"
#include "vmbase/text.hpp"
#include "zep/menus.hpp"
#include "zep/records.hpp"
#include "zep/reports.hpp"
#include "zep/services.hpp"
#include "zep/zepmsg.hpp"

namespace zep {
namespace {

enum class Type { Int, Logical, Single, Double, Text };

struct Value {
  Type type = Type::Text;
  long long i = 0;
  float f = 0;
  double d = 0;
  std::string t;
};

Value int_value(int v) { return Value{Type::Int, v, 0, 0, {}}; }
Value logical(int v) { return Value{Type::Logical, v, 0, 0, {}}; }
Value single(float v) { return Value{Type::Single, 0, v, 0, {}}; }
Value real(double v) { return Value{Type::Double, 0, 0, v, {}}; }
Value text(std::string v) { return Value{Type::Text, 0, 0, 0, std::move(v)}; }

std::string single_text(float v) {
  char field[32];
  vm::CHRREL(v, field);
  return vm::CFStr(field).str();
}

std::string as_text(const Value& v) {
  switch (v.type) {
    case Type::Int: return std::to_string(v.i);
    case Type::Logical: return v.i ? ".TRUE." : ".FALSE.";
    case Type::Single: return single_text(v.f);
    case Type::Double: return vm::base::number_text(v.d);
    case Type::Text: return v.t;
  }
  return {};
}

template <std::size_t N>
std::string field(const char (&f)[N]) {
  return vm::FStr(const_cast<char*>(f), static_cast<int>(N)).str();
}

// A name of a family table: the type letter and the getter's code.
struct Entry {
  const char* name;
  char kind;  // r real, i integer, l logical, s single, t text, x list, p precision
  int code;
};

const Entry* lookup(const Entry* table, std::size_t n, const std::string& name) {
  for (std::size_t i = 0; i < n; ++i)
    if (name == table[i].name) return &table[i];
  return nullptr;
}

constexpr Entry kDsc[] = {
    {"DSC$FUZZY", 'r', 1},
    {"DSC$DANGLE", 'r', 2},
    {"DSC$XMIN", 'r', 3},
    {"DSC$YMIN", 'r', 4},
    {"DSC$XMAX", 'r', 5},
    {"DSC$YMAX", 'r', 6},
    {"DSC$ARCS", 'i', 1},
    {"DSC$MAX_NODE", 'i', 2},
    {"DSC$SEGMENTS", 'i', 3},
    {"DSC$POLYGONS", 'i', 4},
    {"DSC$TICS", 'i', 5},
    {"DSC$POINTS", 'i', 6},
    {"DSC$ANNOS", 'i', 7},
    {"DSC$PAT_BYTES", 'i', 8},
    {"DSC$AAT_BYTES", 'i', 9},
    {"DSC$XAT_BYTES", 'i', 10},
    {"DSC$QEDIT", 'l', 11},
    {"DSC$LINKS", 'i', 12},
    {"DSC$QTOPOLOGY", 'l', 13},
    {"DSC$QFUZZY_VERIFIED", 'l', 14},
    {"DSC$QDANGLE_VERIFIED", 'l', 15},
    {"DSC$PRECISION", 'p', 16},
    {"DSC$ROUTESYSTEMS", 'i', 19},
    {"DSC$NAT_BYTES", 'i', 20},
    {"DSC$INDEX_POINTS", 'l', 21},
    {"DSC$INDEX_ARCS", 'l', 22},
    {"DSC$INDEX_POLYGONS", 'l', 23},
    {"DSC$INDEX_ANNOS", 'l', 24},
    {"DSC$ANNOTATIONSUBCLASSES", 'i', 25},
    {"DSC$REGIONSUBCLASSES", 'i', 26},
    {"DSC$TOPOLOGY_POLYGONS", 'i', 27},
    {"DSC$COVER", 't', 1},
    {"DSC$FULL_COVER", 't', 2},
    {"DSC$ROUTENAMES", 'x', 1},
    {"DSC$ROUTES", 'x', 2},
    {"DSC$SECTIONS", 'x', 3},
    {"DSC$ANNOTATIONNAMES", 'x', 4},
    {"DSC$ANNOTATIONS", 'x', 5},
    {"DSC$REGIONNAMES", 'x', 6},
    {"DSC$REGIONS", 'x', 7},
    {"DSC$REGION_PAT_BYTES", 'x', 8},
    {"DSC$TOPOLOGY_REGIONS", 'x', 9},
    {"DSC$INDEX_ANNOTATIONS", 'x', 10},
    {"DSC$INDEX_REGIONS", 'x', 11},
};
constexpr Entry kGrd[] = {
    {"GRD$DX", 'r', 1},        {"GRD$DY", 'r', 2},    {"GRD$XMIN", 'r', 3},      {"GRD$YMIN", 'r', 4},
    {"GRD$XMAX", 'r', 5},      {"GRD$YMAX", 'r', 6},  {"GRD$ZMIN", 'r', 7},      {"GRD$ZMAX", 'r', 8},
    {"GRD$MEAN", 'r', 9},      {"GRD$STDV", 'r', 10}, {"GRD$NCOLS", 'i', 1},     {"GRD$NROWS", 'i', 2},
    {"GRD$NCLASS", 'i', 3},    {"GRD$TYPE", 'i', 4},  {"GRD$VAT_BYTES", 'i', 5}, {"GRD$GRID", 't', 1},
    {"GRD$FULL_GRID", 't', 2},
};
constexpr Entry kImg[] = {
    {"IMG$ZMIN", 'r', 1},    {"IMG$ZMAX", 'r', 2},   {"IMG$MEAN", 'r', 3},       {"IMG$STDV", 'r', 4},
    {"IMG$XMIN", 'r', 5},    {"IMG$YMIN", 'r', 6},   {"IMG$XMAX", 'r', 7},       {"IMG$YMAX", 'r', 8},
    {"IMG$DX", 'r', 9},      {"IMG$DY", 'r', 10},    {"IMG$DEPTH", 'i', 1},      {"IMG$NCOLS", 'i', 2},
    {"IMG$NROWS", 'i', 3},   {"IMG$NBANDS", 'i', 4}, {"IMG$IMAGE", 't', 1},      {"IMG$FULL_IMAGE", 't', 2},
    {"IMG$FORMAT", 't', 3},  {"IMG$TYPE", 't', 4},   {"IMG$COMPRESSED", 't', 5}, {"IMG$COLORMAP", 't', 6},
    {"IMG$ROTATED", 't', 7},
};
constexpr Entry kStk[] = {
    {"STK$DX", 'r', 1},         {"STK$DY", 'r', 2},   {"STK$XMIN", 'r', 3},      {"STK$YMIN", 'r', 4},
    {"STK$XMAX", 'r', 5},       {"STK$YMAX", 'r', 6}, {"STK$NCOLS", 'i', 1},     {"STK$NROWS", 'i', 2},
    {"STK$NLAYERS", 'i', 3},    {"STK$TYPE", 'i', 4}, {"STK$STK_BYTES", 'i', 5}, {"STK$STACK", 't', 1},
    {"STK$FULL_STACK", 't', 2},
};
constexpr Entry kTin[] = {
    {"TIN$XMIN", 'r', 1}, {"TIN$YMIN", 'r', 2},   {"TIN$XMAX", 'r', 3},  {"TIN$YMAX", 'r', 4}, {"TIN$ZMIN", 's', 1},
    {"TIN$ZMAX", 's', 2}, {"TIN$NNODES", 'i', 1}, {"TIN$NTRIS", 'i', 2}, {"TIN$TIN", 't', 1},  {"TIN$FULL_TIN", 't', 2},
};
constexpr Entry kLat[] = {{"LAT$XMIN", 'r', 1}, {"LAT$YMIN", 'r', 2}, {"LAT$XMAX", 'r', 3}, {"LAT$YMAX", 'r', 4}};
constexpr Entry kPnt[] = {{"PNT$KEY", 'i', 1}, {"PNT$X", 'r', 1}, {"PNT$Y", 'r', 2}};
constexpr Entry kZep[] = {
    {"ZEP$SEV", 'i', 1},           {"ZEP$LINE", 'i', 2},       {"ZEP$THREAD", 't', 3},    {"ZEP$FULLFILE", 't', 4},
    {"ZEP$FILE", 't', 5},          {"ZEP$ERRORSEV", 'i', 6},   {"ZEP$ERRORLINE", 'i', 7}, {"ZEP$ERRORTHREAD", 't', 8},
    {"ZEP$ERRORFULLFILE", 't', 9}, {"ZEP$ERRORFILE", 't', 10}, {"ZEP$MESSAGE", 't', 11},  {"ZEP$MENUKEY", 't', 12},
};
constexpr Entry kPrj[] = {
    {"PRJ$NAME", 't', 1},       {"PRJ$DATUM", 't', 2},     {"PRJ$UNITS", 't', 3},   {"PRJ$DENSIFY", 't', 4},
    {"PRJ$FIPSZONE", 't', 5},   {"PRJ$FLIP", 't', 6},      {"PRJ$FORMAT", 't', 7},  {"PRJ$GENERALIZE", 't', 8},
    {"PRJ$QUADRANT", 't', 9},   {"PRJ$SPHEROID", 't', 10}, {"PRJ$XSHIFT", 't', 11}, {"PRJ$YSHIFT", 't', 12},
    {"PRJ$ZONE", 't', 13},      {"PRJ$ZUNITS", 't', 14},   {"PRJ$SP1", 't', 101},   {"PRJ$SP2", 't', 102},
    {"PRJ$CM", 't', 103},       {"PRJ$FE", 't', 104},      {"PRJ$FN", 't', 105},    {"PRJ$LATORIG", 't', 106},
    {"PRJ$LONGORIG", 't', 107}, {"PRJ$TRUELAT", 't', 108}, {"PRJ$SCALE", 't', 109}, {"PRJ$RADIUS", 't', 110},
    {"PRJ$HEIGHT", 't', 111},   {"PRJ$LONG1", 't', 112},   {"PRJ$LAT1", 't', 113},  {"PRJ$LONG2", 't', 114},
    {"PRJ$LAT2", 't', 115},     {"PRJ$AZIMUTH", 't', 116}, {"PRJ$LONG3", 't', 117}, {"PRJ$LAT3", 't', 118},
    {"PRJ$VEHICLE", 't', 119},  {"PRJ$PATH", 't', 120},    {"PRJ$TYPE", 't', 121},
};

std::string getter_text(void (*get)(vm::FStr, const int&), int code, int width) {
  std::string buf(static_cast<std::size_t>(width), ' ');
  get(vm::FStr(buf.data(), width), code);
  return vm::base::trim_end(buf);
}

std::string last_component(const std::string& path) {
  char f[128];
  vm::EFILE(vm::CFStr(path), vm::FStr(f, sizeof f));
  return vm::FStr(f, sizeof f).str();
}

Value zep_value(int code) {
  switch (code) {
    case 1: {
      int c = 0;
      vm::MESSEV(c);
      return int_value(c);
    }
    case 2: return int_value(source.fillin);
    case 3: return text(current_thread_name());
    case 4: return text(vm::FStr(source.filnam, std::clamp<int>(source.filnam_len, 0, 128)).str());
    case 5: return text(last_component(vm::FStr(source.filnam, std::clamp<int>(source.filnam_len, 0, 128)).str()));
    case 6: return int_value(source.err_kind);
    case 7: return int_value(source.err_line);
    case 8: return text(field(source.err_thread));
    case 9: return text(field(source.err_file));
    case 10: return text(last_component(field(source.err_file)));
    case 11: {
      char m[1024];
      int len = 0;
      vm::MESLST(vm::FStr(m, sizeof m), len);
      return text(std::string(m, static_cast<std::size_t>(std::clamp(len, 0, 1024))));
    }
    default: {
      char k[1] = {' '};
      SMGMKY(0, vm::FStr(k, 1));
      return text(std::string(1, k[0]));
    }
  }
}

// The value of a name and whether its family's values are set; false when
// the name is in no table.
bool fetch(const std::string& name, Value& v, bool& set, const char*& not_set) {
  not_set = "Variable not set by previous &DESCRIBE directive";
  const std::string prefix = name.substr(0, 4);
  const Entry* e = nullptr;
  auto in = [&](const auto& table) { return e = lookup(table, std::size(table), name); };
  if (prefix == "DSC$") {
    if (!in(kDsc)) return false;
    set = RPTDSC() != 0;
    switch (e->kind) {
      case 'r': v = real(RPTDBL(e->code)); break;
      case 'i': v = int_value(RPTINT(e->code)); break;
      case 'l': v = logical(RPTINT(e->code)); break;
      case 'p': v = text(RPTINT(e->code) == 1 ? "SINGLE" : "DOUBLE"); break;
      case 't': v = text(getter_text(RPTCHR, e->code, 128)); break;
      default: v = text(getter_text(RPTCH2, e->code, kListWidth)); break;
    }
  } else if (prefix == "GRD$") {
    if (!in(kGrd)) return false;
    set = RPGDSC() != 0;
    v = e->kind == 'r'   ? real(RPGDBL(e->code))
        : e->kind == 'i' ? int_value(RPGINT(e->code))
                         : text(getter_text(RPGCHR, e->code, 128));
  } else if (prefix == "IMG$") {
    if (!in(kImg)) return false;
    set = RPIDSC() != 0;
    v = e->kind == 'r'   ? real(RPIDBL(e->code))
        : e->kind == 'i' ? int_value(RPIINT(e->code))
                         : text(getter_text(RPICHR, e->code, 128));
  } else if (prefix == "STK$") {
    if (!in(kStk)) return false;
    set = RPKDSC() != 0;
    v = e->kind == 'r'   ? real(RPKDBL(e->code))
        : e->kind == 'i' ? int_value(RPKINT(e->code))
                         : text(getter_text(RPKCHR, e->code, 128));
  } else if (prefix == "TIN$") {
    if (!in(kTin)) return false;
    set = RTIDSC() != 0;
    switch (e->kind) {
      case 'r': v = real(RTIDBL(e->code)); break;
      case 's': v = single(RTIRL(e->code)); break;
      case 'i': v = int_value(RTIINT(e->code)); break;
      default: v = text(getter_text(RTICHR, e->code, 128)); break;
    }
  } else if (prefix == "LAT$") {
    if (!in(kLat)) return false;
    set = RPGDSC() != 0;
    // The x cell size serves both directions.
    const double half = RPGDBL(1) / 2;
    const int bound[4] = {3, 4, 5, 6};
    const double b = RPGDBL(bound[e->code - 1]);
    v = real(e->code <= 2 ? b + half : b - half);
  } else if (prefix == "PNT$") {
    if (!in(kPnt)) return false;
    not_set = "Variable not set by previous &GETPOINT directive";
    set = lastpt.status == 1;
    v = e->kind == 'i' ? int_value(lastpt.key) : real(e->code == 1 ? lastpt.x : lastpt.y);
  } else if (prefix == "ZEP$") {
    if (!in(kZep)) return false;
    set = true;
    v = zep_value(e->code);
  } else if (prefix == "PRJ$") {
    if (!in(kPrj)) return false;
    set = RPPDSC() != 0;
    v = text(getter_text(RPPCHR, e->code, kListWidth));
  } else {
    return false;
  }
  return true;
}

}  // namespace

void ZEPGCM(vm::CFStr name_in, vm::FStr value, const int& capacity, int& length, int& found) {
  found = 0;
  length = 0;
  const int cap = std::clamp(capacity, 0, value.n);
  vm::FStr out(value.p, cap);
  out.blank();
  const std::string name = vm::base::trim_end(name_in.view());
  Value v;
  bool set = false;
  const char* not_set = nullptr;
  if (name.size() < 4 || !fetch(name, v, set, not_set)) return;
  if (!set) {
    ZEPMSG(kError, std::string_view(not_set));
    return;
  }
  const std::string t = as_text(v);
  out.assign(t);
  length = v.type == Type::Logical
               ? std::min(static_cast<int>(t.size()), cap)
               : static_cast<int>(vm::base::trim_end(t.substr(0, static_cast<std::size_t>(cap))).size());
  found = 1;
}

void SMGMKY(const int& code, vm::FStr key) {
  const int c = smgsys.display_class;
  if (c != 1 && c != 2) {
    vm::MESRTN("SMGMKY");
    vm::MESINT(c);
    vm::FATAL("Invalid DCLASS %1%");
  }
  char k = key.n > 0 ? key.p[0] : ' ';
  SM2MKY(code, k);
  if (code == 0) {
    key.blank();
    if (key.n > 0) key.p[0] = k;
  }
}

}  // namespace zep
