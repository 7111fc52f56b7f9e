// Reference codes of the geographic reference table: the VPF codes and
// names of units, ellipsoids, datums, vertical datums and projections, their
// equivalents among the system's numeric codes, and SET GRT values.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>

#include "vpf/vpf_table.hpp"

namespace vpf {

struct grt_code_entry {
  int32_t sys_code;  // the system's code; -1 where it has none
  const char* code;
  const char* name;
};

// Each table ends with an entry whose code is empty.
extern const std::array<grt_code_entry, 26> grt_units_codes;
extern const std::array<grt_code_entry, 21> grt_ellipsoid_codes;
extern const std::array<grt_code_entry, 51> grt_datum_codes;
extern const std::array<grt_code_entry, 19> grt_projection_codes;
extern const std::array<grt_code_entry, 26> grt_vertical_datum_codes;

// VPF value to system code; each copies the entry's code and name.
int lookup_grt_units(std::string_view text, std::string& code, std::string& name);
int lookup_grt_ellipsoid(std::string_view text, std::string& code, std::string& name);
int lookup_grt_datum(std::string_view text, std::string& code, std::string& name);
int lookup_grt_projection(std::string_view text, std::string& code, std::string& name);

// System code to VPF value: 0, or -1 for a code out of range.
int prj_iunit(int iunit, std::string& code, std::string& name);
int prj_isph(int isph, std::string& code, std::string& name);
int prj_idat(int idat, std::string& code, std::string& name);
int prj_isys(int isys, int iunit, std::string& code, std::string& name);

// Stores a SET GRT value into the GRT row being built; always 0.
int apply_set_grt(const vpf_table_rec& table, vpf_row* row, std::string_view column, std::string_view value, int field,
                  int existed);

}  // namespace vpf
