/*
 * Tests the text of a value against a header table's column and answers with a description of what
 * was expected, or with an empty string when there is no objection. The column definitions are
 * parsed from the same strings that define the header tables, then the column's own domain is
 * tested, and last its type and width. A domain message therefore comes before the more general
 * type message. Tables and columns not found in the definitions pass without objection.
 */
#include "set_domains.hpp"

#include <cerrno>
#include <cmath>
#include <cstdlib>
#include <string_view>
#include <vector>

#include "vmbase/text.hpp"
#include "vpf/vpf_grt.hpp"
#include "vpf_tree.hpp"

namespace plx {

namespace {

struct column_def {
  std::string name;  // lower case
  char type = 0;
  int width = -1;  // -1 for a variable count
};

// The columns of the header definition `key`, as the export writes them.
std::vector<column_def> columns_of(const char* key) {
  // Definitions are separated by colons, each a name, an equals sign, a type letter and a count.
  // From "abc=T,12,x" come the name abc, the type T and the width 12; "abc=T,*" gives the width
  // -1. Pieces without a name sign or a type are passed over.
  int status = 0;
  const std::string defs = header_def_str(key, status);
  std::vector<column_def> out;
  if (status != 0) return out;
  std::size_t at = 0;
  while (at < defs.size()) {
    // After the last colon find gives npos, which min turns into the string's end, so the last
    // definition needs no closing colon.
    const std::size_t end = std::min(defs.find(':', at), defs.size());
    const std::string_view def = std::string_view(defs).substr(at, end - at);
    at = end + 1;
    const std::size_t eq = def.find('=');
    if (eq == std::string_view::npos || eq + 1 >= def.size()) continue;
    column_def c;
    c.name = vm::base::lower(vm::base::trim(def.substr(0, eq), " "));
    std::string_view rest = def.substr(eq + 1);
    while (!rest.empty() && rest.front() == ' ') rest.remove_prefix(1);
    if (rest.empty()) continue;
    c.type = rest.front();
    const std::size_t comma = rest.find(',');
    if (comma != std::string_view::npos) {
      // Without a second comma the length computed here is huge, and substr cuts it at the end of
      // the text.
      const std::string count(rest.substr(comma + 1, rest.find(',', comma + 1) - comma - 1));
      c.width = count == "*" ? -1 : std::atoi(count.c_str());
    }
    out.push_back(std::move(c));
  }
  return out;
}

// The pointer leads into defs, so it holds only while that vector lives unchanged. Names are
// compared exactly, hence the caller lowers the column name first.
const column_def* find(const std::vector<column_def>& defs, std::string_view column) {
  for (const column_def& c : defs)
    if (c.name == column) return &c;
  return nullptr;
}

bool whole_integer(const std::string& v, long& out) {
  if (v.empty()) return false;
  // strtol sets errno on overflow but does not clear it on success, so an old error would
  // otherwise reject a good number.
  errno = 0;
  char* end = nullptr;
  out = std::strtol(v.c_str(), &end, 10);
  // The number must reach the end of the text: "7" passes, "7x" and "7 " do not.
  return errno == 0 && end && *end == '\0';
}

bool real_number(const std::string& v, double& out) {
  if (v.empty()) return false;
  errno = 0;
  char* end = nullptr;
  out = std::strtod(v.c_str(), &end);
  // strtod also reads "inf" and "nan", which isfinite turns away.
  return errno == 0 && end && *end == '\0' && std::isfinite(out);
}

bool digits(std::string_view s) { return !s.empty() && s.find_first_not_of("0123456789") == std::string_view::npos; }

// A VPF date: YYYYMMDDHHMMSS, then a sign or a point and five digits, in
// at most 20 characters (a shorter date has at least its year, month and
// day).
bool vpf_date(std::string_view v) {
  if (v.size() > 20 || v.size() < 8) return false;
  const std::string_view time = v.substr(0, std::min<std::size_t>(v.size(), 14));
  if (!digits(time)) return false;
  if (v.size() <= 14) return true;
  const char mark = v[14];
  // The mark may stand alone or be followed by digits: "20240131120000.12345" has 14 digits, the
  // mark and five digits, which makes the full 20.
  return (mark == '.' || mark == '+' || mark == '-') && (v.size() == 15 || digits(v.substr(15)));
}

template <std::size_t N>
bool known_code(const std::array<vpf::grt_code_entry, N>& table, std::string_view value) {
  for (const vpf::grt_code_entry& e : table) {
    // An entry with an empty code ends the table before the array does.
    if (!*e.code) break;
    if (vm::base::upper(e.code) == vm::base::upper(value)) return true;
  }
  return false;
}

// Domains of single columns, by table and column.
std::string column_domain(std::string_view table, std::string_view column, const std::string& value) {
  // An empty answer means either that the value fits or that the column has no domain here; the
  // caller then goes on to the type test.
  const std::string upper = vm::base::upper(value);
  long n = 0;
  double x = 0;
  if (table == "CAT" && column == "level")
    return whole_integer(value, n) && n >= 0 && n <= 3 ? "" : "an integer from 0 to 3";
  if (table == "CAT" && column.ends_with("_stus"))
    return whole_integer(value, n) && (n == 1 || n == 2) ? "" : "1 (verified) or 2 (unverified)";
  if ((table == "DHT" || table == "LHT") && column == "security_class")
    return upper.size() == 1 && std::string_view("TSCRU").find(upper[0]) != std::string_view::npos
               ? ""
               : "one of T, S, C, R, U";
  if ((table == "DHT" || table == "LHT") && column == "downgrading")
    return upper == "YES" || upper == "NO" ? "" : "YES or NO";
  if (table == "LAT" && (column == "xmin" || column == "xmax"))
    return real_number(value, x) && x >= -180 && x <= 180 ? "" : "a longitude from -180 to 180";
  if (table == "LAT" && (column == "ymin" || column == "ymax"))
    return real_number(value, x) && x >= -90 && x <= 90 ? "" : "a latitude from -90 to 90";
  if (table == "GRT" && column == "units") {
    std::string code, name;
    vpf::lookup_grt_units(value, code, name);
    return name != "Unknown" ? "" : "a VPF units code or name";
  }
  if (table == "GRT" && column == "vert_datum_code")
    return known_code(vpf::grt_vertical_datum_codes, value) ? "" : "a VPF vertical datum code";
  if (table == "GRT" && column == "geo_datum_code")
    return known_code(vpf::grt_datum_codes, value) ? "" : "a VPF geodetic datum code";
  if (table == "GRT" && column == "projection_code")
    return known_code(vpf::grt_projection_codes, value) ? "" : "a VPF projection code";
  return {};
}

}  // namespace

std::string set_value_domain_fault(std::string_view table_name, std::string_view column_name,
                                   std::string_view value_text) {
  const std::string table = vm::base::upper(table_name), column = vm::base::lower(vm::base::trim(column_name, " "));
  const std::string value(value_text);
  std::vector<column_def> defs;
  if (table == "DHT") defs = columns_of("VPF_DHT");
  else if (table == "LAT") defs = columns_of("VPF_LAT");
  else if (table == "LHT") defs = columns_of("VPF_LHT");
  else if (table == "GRT") defs = columns_of("VPF_GRT");
  else if (table == "DQT") defs = columns_of("VPF_DQT");
  else if (table == "CAT") {
    // The columns of CAT come from two definitions, joined before the lookup; a name in both is
    // found in the first.
    defs = columns_of("VPF_CAT");
    for (column_def& c : columns_of("VPF_CAT_TOL2")) defs.push_back(std::move(c));
  } else {
    return {};
  }
  const column_def* c = find(defs, column);
  if (!c || column == "id") return {};
  if (std::string d = column_domain(table, column, value); !d.empty()) return d;
  long n = 0;
  double x = 0;
  switch (c->type) {
    // The lowest number of the type is left out here and for the short integer, where -32767 is
    // the least accepted.
    case 'I': return whole_integer(value, n) && n >= INT32_MIN + 1 && n <= INT32_MAX ? "" : "an integer";
    case 'S': return whole_integer(value, n) && n >= -32767 && n <= 32767 ? "" : "a short integer";
    case 'F':
    case 'R': return real_number(value, x) ? "" : "a real number";
    case 'D': return vpf_date(value) ? "" : "a date YYYYMMDDHHMMSS.SSSSS";
    case 'T':
      // A width of -1 (variable count) or 0 sets no limit.
      if (c->width > 0 && static_cast<int>(value.size()) > c->width)
        return "a text of at most " + std::to_string(c->width) + " characters";
      return {};
    default: return {};
  }
}

}  // namespace plx
