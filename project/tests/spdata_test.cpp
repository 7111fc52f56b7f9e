// The state-plane zone table and its lookup.
#include <array>

#include <gtest/gtest.h>

#include "gctp/spdata.hpp"
#include "vmbase/msg.hpp"

namespace {

using vm::base::testing::MessageCapture;

struct Lookup {
  int zone;
  int datum;
  int status;
  int zone_after;
  int kind;
  double v3, v8;  // central meridian (packed) and false easting of the row found
};

TEST(Spdata, FindsZonesByEitherNumbering) {
  const Lookup cases[] = {
      {10101, 0, 0, 101, 1, -855000.0, 152400.3048006096},  // FIPS 101, 1927
      {10101, 1, 0, 101, 1, -855000.0, 200000.0},           // the 1983 constants
      {10101, 2, 0, 101, 1, -855000.0, 200000.0},           // HPGN takes 1983's
      {3100, 0, 0, 3101, 1, -855000.0, 152400.3048006096},  // older numbering, a multiple of 100
      {3126, 0, 0, 3126, 1, -873000.0, 152400.3048006096},
      {12501, 1, -1, 2501, 0, 0, 0},  // 1983 holds 2500 in that row
      {12500, 1, 0, 2500, 2, -1093000.0, 600000.0},
      {12501, 0, 0, 2501, 2, -1093000.0, 609601.2192024384},
      {15400, 0, 0, 5400, 3, 1444455.50254, 50000.0},  // polyconic: V5 is the false easting
      {15010, 1, 0, 5010, 2, -1760000.0, 1000000.0},
      {15001, 1, 0, 5001, 4, -1334000.0, 5000000.0},
      {12102, 1, 0, 2102, 2, -842200.0, 6000000.0},  // 1983 kind differs in this row
      {12102, 0, 0, 2102, 1, -854500.0, 152400.3048006096},
      {19999, 0, -1, 9999, 0, 0, 0},
      {10101, 3, -1, 101, 0, 0, 0},  // bad datum, FIPS: no column compared
      {3101, 3, -2, 3101, 1, 0, 0},  // bad datum, older number
      {-1, 0, -1, -1, 0, 0, 0},      // the keyless rows are not found
  };
  for (const Lookup& c : cases) {
    MessageCapture cap;
    int zone = c.zone, kind = 0, status = 99;
    std::array<double, 9> v{};
    vm::SPDATA(zone, c.datum, kind, v, status);
    EXPECT_EQ(status, c.status) << c.zone << "/" << c.datum;
    EXPECT_EQ(zone, c.zone_after) << c.zone;
    if (c.status == 0) {
      EXPECT_EQ(kind, c.kind) << c.zone;
      EXPECT_DOUBLE_EQ(v[2], c.v3) << c.zone;
      const double fe = c.kind == 3 ? v[4] : v[7];
      EXPECT_DOUBLE_EQ(fe, c.v8) << c.zone;
      EXPECT_DOUBLE_EQ(v[0], c.datum == 0 ? 6378206.4 : 6378137.0);
      EXPECT_DOUBLE_EQ(v[1], c.datum == 0 ? 0.006768657997291094 : 0.0066943800229);
    } else if (c.status == -1) {
      EXPECT_EQ(cap.text(), "Zone " + std::to_string(c.zone_after) + " was not found.\n") << c.zone;
    } else {
      EXPECT_EQ(cap.text(), "Bad datum code.\n");
    }
  }
}

TEST(Spdata, TellingRowsHoldTheirConstants) {
  struct Row {
    int zone;
    int datum;
    std::array<double, 7> v;  // constants 3 to 9
  };
  const Row rows[] = {
      {10101, 0, {-855000, 0.99996, 0, 0, 303000, 152400.3048006096, 0}},
      {10101, 1, {-855000, 0.99996, 0, 0, 303000, 200000, 0}},
      {15010, 0, {-1760000, 1, 535000, 515000, 510000, 914401.8288036576, 0}},
      {15010, 1, {-1760000, 1, 535000, 515000, 510000, 1000000, 0}},
      {15001, 0, {-1334000, 0.9999, 0, -365211.6315, 570000, 5000000, -5000000}},
      {15001, 1, {-1334000, 0.9999, 0, -365211.6315, 570000, 5000000, -5000000}},
      {15400, 0, {1444455.50254, 132820.87887, 50000, 50000, 0, 0, 0}},
      {15400, 1, {1444455.50254, 132820.87887, 50000, 50000, 0, 0, 0}},
  };
  for (const Row& r : rows) {
    int zone = r.zone, kind = 0, status = 0;
    std::array<double, 9> v{};
    vm::SPDATA(zone, r.datum, kind, v, status);
    ASSERT_EQ(status, 0);
    for (int i = 0; i < 7; ++i)
      EXPECT_DOUBLE_EQ(v[static_cast<std::size_t>(i + 2)], r.v[static_cast<std::size_t>(i)])
          << r.zone << " value " << i + 3;
  }
}

}  // namespace
