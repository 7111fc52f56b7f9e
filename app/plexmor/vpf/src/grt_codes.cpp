// Reference codes of the geographic reference table.
#include <string>

#include "vpf/vpf_grt.hpp"
#include "vpf/vpf_text.hpp"
#include "vpf/vpf_util.hpp"
#include "vpf_internal.hpp"

namespace vpf {

using detail::iequal;

const std::array<grt_code_entry, 26> grt_units_codes{{
    {-1, "CM", "Centimeters"},
    {4, "DEG", "Degrees of Arc"},
    {-1, "DM", "Decimeters"},
    {-1, "FF", "Fathoms and Feet"},
    {-1, "FM", "Fathoms"},
    {1, "FT", "Feet"},
    {-1, "IN", "Inches"},
    {-1, "KM", "Kilometers"},
    {2, "M", "Meters"},
    {5, "MA", "Minutes of Arc"},
    {-1, "MI", "Statute Miles"},
    {-1, "ML", "Mils"},
    {-1, "MM", "Millimeters"},
    {-1, "NM", "Nautical Miles"},
    {-1, "SEC", "Seconds of Arc"},
    {-1, "UM", "Micrometers"},
    {-1, "YD", "Yards"},
    {2, "001", "Meters"},
    {3, "003", "Seconds"},
    {1, "014", "Feet"},
    {4, "019", "Decimal Degrees"},
    {-1, "021", "Inches"},
    {-1, "022", "Kilometers"},
    {-1, "999", "Other"},
    {-1, "000", "Unknown"},
    {-1, "", ""},
}};

const std::array<grt_code_entry, 21> grt_ellipsoid_codes{{
    {9, "AAY", "Airy"},
    {14, "AUN", "Australian National"},
    {2, "BES", "Bessel"},
    {-1, "CLE", "Clarke 1858"},
    {0, "CLK", "Clarke 1866"},
    {1, "CLJ", "Clarke 1880"},
    {6, "EVE", "Everest"},
    {23, "FIS", "Fischer"},
    {8, "GRS", "Geodetic Reference System 1980"},
    {3, "INT", "International"},
    {15, "KRA", "Krasovsky"},
    {11, "AAM", "Modified Airy"},
    {10, "EVM", "Modified Everest"},
    {12, "WAL", "Walbeck"},
    {-1, "WGA", "World Geodetic System 1960"},
    {7, "WGB", "World Geodetic System 1966"},
    {5, "WGC", "World Geodetic System 1972"},
    {27, "WGE", "World Geodetic System 1984"},
    {-1, "999", "Other"},
    {-1, "000", "Unknown"},
    {-1, "", ""},
}};

const std::array<grt_code_entry, 51> grt_datum_codes{{
    {-1, "ADI", "Adindan"},
    {-1, "ARF", "Arc 1950"},
    {-1, "AUA", "Australian Geodetic"},
    {-1, "BAT", "Djakarta"},
    {-1, "BUR", "Bukit Rimpah"},
    {-1, "CAI", "Campo Inchauspe"},
    {-1, "CAZ", "Camp Area Astro"},
    {-1, "CHU", "Chua Astro"},
    {-1, "COA", "Corrego Alegre"},
    {-1, "ENB", "European 79"},
    {-1, "EUR", "European 50"},
    {-1, "ENC", "European 87"},
    {-1, "GDA", "German"},
    {-1, "GEO", "Geodetic 1949"},
    {-1, "GHA", "Ghana"},
    {-1, "GSE", "G. Segara"},
    {-1, "GSF", "G. Serindung"},
    {-1, "GUA", "Guam 1963"},
    {-1, "HEN", "Herat North"},
    {-1, "HER", "Hermannskogel"},
    {-1, "HJO", "Hjorsey"},
    {-1, "HTN", "Hu-tzu-shan"},
    {-1, "IDA", "Italian"},
    {-1, "IND", "Indian"},
    {-1, "IRE", "Ireland 1965"},
    {-1, "KEA", "Kertau"},
    {-1, "LIB", "Liberia"},
    {-1, "LOC", "Local Astro"},
    {-1, "LUZ", "Luzon"},
    {-1, "MER", "Merchich"},
    {-1, "MOL", "Montjong Lowe"},
    {1, "NAS", "North American 1927"},
    {2, "NAX", "North American 1983"},
    {-1, "NIG", "Nigeria"},
    {-1, "OGB", "Ordnance Survey of Great Britain"},
    {-1, "OHA", "Old Hawaiin"},
    {-1, "PRP", "Provisional South American 1956"},
    {-1, "QUO", "Qornoq"},
    {-1, "SIB", "Sierra Leone 1960"},
    {-1, "TAN", "Tananarive Obsv. 1925"},
    {-1, "TIL", "Timbalai"},
    {-1, "TOK", "Tokyo"},
    {-1, "VOI", "Voirol"},
    {-1, "WGA", "World Geodetic System 1960"},
    {-1, "WGB", "World Geodetic System 1966"},
    {-1, "WGC", "World Geodetic System 1972"},
    {-1, "WGE", "World Geodetic System 1984"},
    {-1, "YAC", "Yacare"},
    {-1, "999", "Other"},
    {0, "000", "Unknown"},
    {-2, "", ""},
}};

const std::array<grt_code_entry, 19> grt_projection_codes{{
    {3, "AC", "Albers Equal Area"},
    {11, "AK", "Azimuthal Equal Area"},
    {12, "AL", "Azimuthal Equal Distance"},
    {0, "  ", "Decimal Degrees"},
    {13, "GN", "Gnomonic"},
    {4, "LE", "Lambert Conformal Conic"},
    {21, "LJ", "Lambert Equal Area"},
    {5, "MC", "Mercator"},
    {20, "OC", "Oblique Mercator"},
    {14, "OD", "Orthographic"},
    {6, "PG", "Polar Stereographic"},
    {9, "TC", "Transverse Mercator"},
    {-1, "99", "Other"},
    {-1, "00", "Unknown"},
    {-1, "RB", "Hotine Oblique Mercator"},
    {-1, "PH", "Polyconic"},
    {-1, "tb", "Oblique Stereographic"},
    {-1, "RC", "Relative Coordinates"},
    {-1, "", ""},
}};

const std::array<grt_code_entry, 26> grt_vertical_datum_codes{{
    {-1, "001", "Geodetic"},
    {-1, "002", "High water"},
    {-1, "003", "Higher high water"},
    {-1, "004", "Indian spring low water"},
    {-1, "005", "Low water"},
    {-1, "006", "Lower low water"},
    {-1, "007", "Mean high water"},
    {-1, "008", "Mean high water neaps"},
    {-1, "009", "Mean high water springs"},
    {-1, "010", "Mean higher high water"},
    {-1, "011", "Mean low water"},
    {-1, "012", "Mean low water neaps"},
    {-1, "013", "Mean low water springs"},
    {-1, "014", "Mean lower low water"},
    {-1, "015", "Mean sea level"},
    {-1, "016", "Mean tide level"},
    {-1, "017", "Neap tide"},
    {-1, "018", "Spring tide"},
    {-1, "019", "Mean lower low water springs"},
    {-1, "020", "Lowest astronomical tide"},
    {-1, "021", "Chart datum"},
    {-1, "022", "Highest astronomical tide"},
    {-1, "023", "Geoid"},
    {-1, "999", "Other"},
    {-1, "000", "Unknown"},
    {-1, "", ""},
}};

namespace {

template <std::size_t N>
const grt_code_entry* by_code(const std::array<grt_code_entry, N>& table, std::string_view code, bool any_case) {
  for (const grt_code_entry& e : table) {
    if (!*e.code) break;
    if (any_case ? iequal(e.code, code) : code == e.code) return &e;
  }
  return nullptr;
}

template <std::size_t N>
const grt_code_entry* by_name(const std::array<grt_code_entry, N>& table, std::string_view name, bool any_case) {
  for (const grt_code_entry& e : table) {
    if (!*e.code) break;
    if (any_case ? iequal(e.name, name) : name == e.name) return &e;
  }
  return nullptr;
}

template <std::size_t N>
const grt_code_entry* by_sys(const std::array<grt_code_entry, N>& table, int32_t sys) {
  for (const grt_code_entry& e : table) {
    if (!*e.code) break;
    if (e.sys_code == sys) return &e;
  }
  return nullptr;
}

int give(const grt_code_entry& e, std::string& code, std::string& name) {
  code = e.code;
  name = e.name;
  return e.sys_code;
}

int give(const char* c, const char* n, int result, std::string& code, std::string& name) {
  code = c;
  name = n;
  return result;
}

}  // namespace

int lookup_grt_units(std::string_view text, std::string& code, std::string& name) {
  if (text.empty()) return give("000", "Unknown", -1, code, name);
  const grt_code_entry* e = by_code(grt_units_codes, text, false);
  if (!e) e = by_name(grt_units_codes, text, false);
  return e ? give(*e, code, name) : give("000", "Unknown", -1, code, name);
}

int lookup_grt_ellipsoid(std::string_view text, std::string& code, std::string& name) {
  text = text.substr(0, 15);
  if (text == "WGS 84" || text == "WGS84") text = "WGE";
  const grt_code_entry* e = by_code(grt_ellipsoid_codes, text, false);
  if (!e) e = by_name(grt_ellipsoid_codes, text, true);
  return e ? give(*e, code, name) : give("000", "Unknown", -1, code, name);
}

int lookup_grt_datum(std::string_view text, std::string& code, std::string& name) {
  const grt_code_entry* e = by_code(grt_datum_codes, text, false);
  if (!e) e = by_name(grt_datum_codes, text, false);
  return e ? give(*e, code, name) : give("000", "Unknown", 0, code, name);
}

int lookup_grt_projection(std::string_view text, std::string& code, std::string& name) {
  const grt_code_entry* e =
      text.size() == 2 ? by_code(grt_projection_codes, text, false) : by_name(grt_projection_codes, text, true);
  return e ? give(*e, code, name) : give("00", "Unknown", -1, code, name);
}

int prj_iunit(int iunit, std::string& code, std::string& name) {
  if (iunit < 0 || iunit > 7) {
    vpf_error_printf(" prj_iunit: Unknown units <iunit=%d> ", iunit);
    return give("000", "Unknown", -1, code, name);
  }
  if (const grt_code_entry* e = by_sys(grt_units_codes, iunit)) {
    give(*e, code, name);
    return 0;
  }
  vpf_error_printf(" get_units: Units not support <iunit=%d> ", iunit);
  return give("999", "Other", 0, code, name);
}

int prj_isph(int isph, std::string& code, std::string& name) {
  const int m = isph < 0 ? -isph : isph;
  if (m < 0 || m > 27) {
    vpf_error_printf(" prj_isph: Unknown sphere <isph=%d> ", m);
    return give("000", "Unknown", -1, code, name);
  }
  if (const grt_code_entry* e = by_sys(grt_ellipsoid_codes, m)) {
    give(*e, code, name);
    return 0;
  }
  vpf_error_printf(" get_ellipsoid: Sphere not support <isph=%d> ", m);
  return give("999", "Other", 0, code, name);
}

int prj_idat(int idat, std::string& code, std::string& name) {
  if (idat < 0 || idat > 2) {
    vpf_error_printf(" prj_idat: Unknown Geodetic Datum <idat=%d> ", idat);
    return give("000", "Unknown", -1, code, name);
  }
  if (const grt_code_entry* e = by_sys(grt_datum_codes, idat)) {
    give(*e, code, name);
    return 0;
  }
  vpf_error_printf(" get_GeoDatum: not support <idat=%d> ", idat);
  return give("999", "Other", 0, code, name);
}

int prj_isys(int isys, int iunit, std::string& code, std::string& name) {
  if (isys < 0 || isys > 49) {
    vpf_error_printf(" prj_isys: Unknown projection <isys=%d> ", isys);
    return give("00", "Unknown", -1, code, name);
  }
  for (const grt_code_entry& e : grt_projection_codes) {
    if (!*e.code) break;
    if (e.sys_code == isys && (iunit != 4 || isys == 0)) {
      give(e, code, name);
      return 0;
    }
  }
  return give("00", "Unknown", 0, code, name);
}

int apply_set_grt(const vpf_table_rec& table, vpf_row* row, std::string_view column, std::string_view value, int field,
                  int existed) {
  const std::string col(column), val(value);
  if (existed) {
    vpf_error_printf("GRT table exists: discard SET GRT %s \"%s\" ", col.c_str(), val.c_str());
    return 0;
  }
  if (iequal(column, "UNITS")) {
    std::string code, name;
    lookup_grt_units(value, code, name);
    if (!iequal(name, "Unknown")) init_vpf_field(table, row, field, code);
    else vpf_error_printf("SET GRT UNITS <%s> unknown", val.c_str());
    return 0;
  }
  const grt_code_entry* e = nullptr;
  bool coded = true;
  if (iequal(column, "VERT_DATUM_CODE")) e = by_code(grt_vertical_datum_codes, value, true);
  else if (iequal(column, "GEO_DATUM_CODE")) e = by_code(grt_datum_codes, value, true);
  else if (iequal(column, "PROJECTION_CODE")) e = by_code(grt_projection_codes, value, true);
  else coded = false;
  if (coded) {
    if (!e || value.empty()) vpf_error_printf("SET GRT %s <%s> unknown", col.c_str(), val.c_str());
    else init_vpf_field(table, row, field, value);
    return 0;
  }
  if (!value.empty()) init_vpf_field(table, row, field, value);
  return 0;
}

}  // namespace vpf
