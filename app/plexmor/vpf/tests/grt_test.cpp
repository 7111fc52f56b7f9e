// Reference codes of the geographic reference table.
#include <gtest/gtest.h>

#include "fixture.hpp"
#include "test_support.hpp"
#include "vpf/vpf.hpp"

namespace {

using namespace vpf;

TEST(VpfGrtCodes, VpfValuesToSystemCodes) {
  using Lookup = int (*)(std::string_view, std::string&, std::string&);
  struct Case {
    Lookup fn;
    const char* text;
    int sys;
    const char* code;
    const char* name;
  };
  const Case cases[] = {
      {lookup_grt_units, "Meters", 2, "M", "Meters"},
      {lookup_grt_units, "meters", -1, "000", "Unknown"},
      {lookup_grt_units, "019", 4, "019", "Decimal Degrees"},
      {lookup_grt_units, "SEC", -1, "SEC", "Seconds of Arc"},
      {lookup_grt_units, "003", 3, "003", "Seconds"},
      {lookup_grt_units, "", -1, "000", "Unknown"},
      {lookup_grt_ellipsoid, "WGS 84", 27, "WGE", "World Geodetic System 1984"},
      {lookup_grt_ellipsoid, "WGS84", 27, "WGE", "World Geodetic System 1984"},
      {lookup_grt_ellipsoid, "clarke 1866", 0, "CLK", "Clarke 1866"},
      {lookup_grt_ellipsoid, "wge", -1, "000", "Unknown"},
      {lookup_grt_datum, "XYZ", 0, "000", "Unknown"},
      {lookup_grt_datum, "North American 1983", 2, "NAX", "North American 1983"},
      {lookup_grt_datum, "NAS", 1, "NAS", "North American 1927"},
      {lookup_grt_datum, "OHA", -1, "OHA", "Old Hawaiin"},
      {lookup_grt_projection, "  ", 0, "  ", "Decimal Degrees"},
      {lookup_grt_projection, "mercator", 5, "MC", "Mercator"},
      {lookup_grt_projection, "TB", -1, "00", "Unknown"},
      {lookup_grt_projection, "tb", -1, "tb", "Oblique Stereographic"},
      {lookup_grt_projection, "TC", 9, "TC", "Transverse Mercator"},
  };
  for (const Case& c : cases) {
    std::string code, name;
    EXPECT_EQ(c.fn(c.text, code, name), c.sys) << c.text;
    EXPECT_EQ(code, c.code) << c.text;
    EXPECT_EQ(name, c.name) << c.text;
  }
}

TEST(VpfGrtCodes, SystemCodesToVpfValues) {
  struct Case {
    int which;  // 0 units, 1 sphere, 2 datum, 3 projection
    int value, units;
    int result;
    const char* code;
    const char* name;
    const char* message;
  };
  const Case cases[] = {
      {0, 1, 0, 0, "FT", "Feet", ""},
      {0, 0, 0, 0, "999", "Other", " get_units: Units not support <iunit=0> "},
      {0, 6, 0, 0, "999", "Other", " get_units: Units not support <iunit=6> "},
      {0, 8, 0, -1, "000", "Unknown", " prj_iunit: Unknown units <iunit=8> "},
      {1, -27, 0, 0, "WGE", "World Geodetic System 1984", ""},
      {1, 4, 0, 0, "999", "Other", " get_ellipsoid: Sphere not support <isph=4> "},
      {1, -30, 0, -1, "000", "Unknown", " prj_isph: Unknown sphere <isph=30> "},
      {2, 0, 0, 0, "000", "Unknown", ""},
      {2, 2, 0, 0, "NAX", "North American 1983", ""},
      {2, 3, 0, -1, "000", "Unknown", " prj_idat: Unknown Geodetic Datum <idat=3> "},
      {3, 1, 2, 0, "00", "Unknown", ""},
      {3, 5, 4, 0, "00", "Unknown", ""},
      {3, 5, 2, 0, "MC", "Mercator", ""},
      {3, 0, 4, 0, "  ", "Decimal Degrees", ""},
      {3, 50, 2, -1, "00", "Unknown", " prj_isys: Unknown projection <isys=50> "},
  };
  for (const Case& c : cases) {
    std::string code, name;
    int r = 0;
    const std::string err = vpftest::stderr_of([&] {
      switch (c.which) {
        case 0: r = prj_iunit(c.value, code, name); break;
        case 1: r = prj_isph(c.value, code, name); break;
        case 2: r = prj_idat(c.value, code, name); break;
        default: r = prj_isys(c.value, c.units, code, name); break;
      }
    });
    SCOPED_TRACE(std::to_string(c.which) + " " + std::to_string(c.value));
    EXPECT_EQ(r, c.result);
    EXPECT_EQ(code, c.code);
    EXPECT_EQ(name, c.name);
    EXPECT_EQ(err, *c.message ? std::string(c.message) + "\n" : "");
  }
}

TEST(VpfGrtCodes, SetValuesAreCheckedBeforeTheyAreStored) {
  vpftest::TempDir d;
  vpf_table_rec t = vpf_open_table(
      d / "grt", DISK, "wb",
      "L" + vpftest::header("GRT", {vpftest::col("units", "T,3"), vpftest::col("projection_code", "T,2"),
                                    vpftest::col("geo_datum_code", "T,3"), vpftest::col("ellipsoid_name", "T,15")}));
  struct Case {
    const char* column;
    const char* value;
    int existed;
    int field;
    const char* stored;  // nullptr: nothing stored
    const char* message;
  };
  const Case cases[] = {
      {"units", "Feet", 0, 1, "FT", ""},
      {"units", "000", 0, 1, nullptr, "SET GRT UNITS <000> unknown"},
      {"projection_code", "mc", 0, 2, "mc", ""},
      {"projection_code", "", 0, 2, nullptr, "SET GRT projection_code <> unknown"},
      {"geo_datum_code", "ZZZ", 0, 3, nullptr, "SET GRT geo_datum_code <ZZZ> unknown"},
      {"ellipsoid_name", "", 0, 4, nullptr, ""},
      {"ellipsoid_name", "WGS 84", 0, 4, "WGS 84", ""},
      {"units", "M", 1, 1, nullptr, "GRT table exists: discard SET GRT units \"M\" "},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.column) + "=" + c.value);
    row_type row = row_malloc_init(t);
    int r = 1;
    const std::string err =
        vpftest::stderr_of([&] { r = apply_set_grt(t, row.get(), c.column, c.value, c.field, c.existed); });
    EXPECT_EQ(r, 0);
    EXPECT_EQ(err, *c.message ? std::string(c.message) + "\n" : "");
    const row_field& slot = (*row)[static_cast<std::size_t>(c.field)];
    if (c.stored) {
      ASSERT_FALSE(slot.value.empty());
      std::string s(slot.value.begin(), slot.value.end());
      EXPECT_EQ(s.substr(0, std::string(c.stored).size()), c.stored);
    } else {
      row_type fresh = row_malloc_init(t);
      EXPECT_EQ(slot.value, (*fresh)[static_cast<std::size_t>(c.field)].value);
    }
  }
  vpf_close_table(t);
}

}  // namespace
