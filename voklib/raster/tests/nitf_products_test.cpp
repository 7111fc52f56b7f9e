// The NITF, CADRG and CIB handler sets: identification by the image
// identifier, band selections, the georeference of corner coordinates, and
// rows through the table.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "nitf_fixture.hpp"
#include "testkit/files.hpp"
#include "testkit/temp_dir.hpp"
#include "voklib/nitf_products.hpp"

namespace {

using namespace vok;
using namespace nitf_fixture;

TEST(NitfProducts, PackedDegrees) {
  struct Case {
    long packed;
    double degrees;
  } cases[] = {{453000, 45.5}, {-751500, -75.25}, {0, 0}, {1795959, 179 + 59 / 60.0 + 59 / 3600.0}, {-30, -0.5 / 60}};
  for (const Case& c : cases) EXPECT_NEAR(dddmmss_to_degrees(c.packed), c.degrees, 1e-12) << c.packed;
}

class Products : public ::testing::Test {
 protected:
  testkit::TempDir dir{"nitfprod-"};
  std::string write(const SubheaderParts& p, const std::string& name = "p.ntf") {
    const std::string sub = image_subheader(p);
    std::string data(std::size_t(p.rows * p.columns * std::stoi(p.nbands)), '\0');
    for (std::size_t i = 0; i < data.size(); ++i) data[i] = static_cast<char>(i % 251);
    HeaderParts h;
    h.images = {{long(sub.size()), long(data.size())}};
    testkit::spit(dir / name, file_header(h) + sub + data);
    return dir / name;
  }
};

TEST_F(Products, IdentifiersTellTheSetsApart) {
  struct Case {
    const char* iid;
    int nitf, cadrg, cib;
  } cases[] = {{"CADRG", 0, 1, 0}, {"CIB", 0, 0, 1}, {"CIBXX", 0, 0, 1}, {"Missing", 1, 0, 0}, {"CAD", 1, 0, 0}};
  for (const Case& c : cases) {
    SubheaderParts p;
    p.iid = c.iid;
    const std::string file = write(p);
    std::string found;
    EXPECT_EQ(nitf_identify(file.c_str(), found), c.nitf) << c.iid;
    EXPECT_EQ(cadrg_identify(file.c_str(), found), c.cadrg) << c.iid;
    EXPECT_EQ(cib_identify(file.c_str(), found), c.cib) << c.iid;
    EXPECT_EQ(found, file);
  }
  std::string found;
  EXPECT_EQ(nitf_identify((dir / "none").c_str(), found), 0);
  testkit::spit(dir / "text.ntf", "not a NITF file at all");
  EXPECT_EQ(nitf_identify((dir / "text.ntf").c_str(), found), 0);
}

TEST_F(Products, CornerCoordinatesAndBandSelections) {
  struct Case {
    char icords;
    const char* igeolo;
    int rows, columns;
    double x, y, dx, dy;
  } cases[] = {
      {'G', "453000N0751500W000000N0000000E443000N0741500W000000N0000000E", 1000, 1000, -75.25, 45.5, 0.001, 0.001},
      {'U', "453000N0751500W000000N0000000E443000N0741500W000000N0000000E", 1000, 1000, 0, 0, 1, 1},
      {'N', "", 10, 20, 0, 0, 1, 1},
      {'G', "100000S0200000E000000N0000000E200000S0300000E000000N0000000E", 10, 20, 20, -10, 0.5, 1},
  };
  for (const Case& c : cases) {
    SubheaderParts p;
    p.icords = c.icords;
    p.igeolo = c.igeolo;
    p.rows = c.rows;
    p.columns = c.columns;
    const std::string file = write(p);
    RasterProductSummary s;
    ASSERT_EQ(nitf_open_product(file.c_str(), 0, 0, 0, 0, s), 0) << c.igeolo;
    EXPECT_EQ(s.type, 1002);
    EXPECT_EQ(s.bits, 8);
    EXPECT_EQ(s.rows, c.rows);
    EXPECT_EQ(s.columns, c.columns);
    EXPECT_NEAR(s.origin_x, c.x, 1e-12) << c.igeolo;
    EXPECT_NEAR(s.origin_y, c.y, 1e-12) << c.igeolo;
    EXPECT_NEAR(s.cell_width, c.dx, 1e-12) << c.igeolo;
    EXPECT_NEAR(s.cell_height, c.dy, 1e-12) << c.igeolo;
    EXPECT_EQ(rpf_product_planes(), 1);
    EXPECT_EQ(nitf_close_product(), 0);
  }
  EXPECT_EQ(rpf_product_planes(), 0);
  EXPECT_EQ(nitf_close_product(), -1);  // nothing open

  // Selections: the default of three bands, one band, three chosen.
  SubheaderParts p;
  p.nbands = "3";
  const std::string file = write(p);
  struct Pick {
    int band, red, green, blue;
    std::vector<int> planes;
  } picks[] = {{0, 0, 0, 0, {0, 1, 2}}, {2, 0, 0, 0, {1}}, {0, 3, 1, 2, {2, 0, 1}}, {0, 3, 0, 2, {0, 1, 2}}};
  for (const Pick& k : picks) {
    RasterProductSummary s;
    ASSERT_EQ(nitf_open_product(file.c_str(), k.band, k.red, k.green, k.blue, s), 0);
    EXPECT_EQ(s.bands, 3);
    ASSERT_EQ(rpf_product_planes(), int(k.planes.size()));
    std::vector<unsigned char> row(3 * 16);
    ASSERT_EQ(nitf_read_product_row(1, row.data()), 0);
    for (std::size_t q = 0; q < k.planes.size(); ++q)
      for (int col = 0; col < 16; ++col)
        EXPECT_EQ(row[q * 16 + std::size_t(col)], ((k.planes[q] * 8 + 1) * 16 + col) % 251) << q << " " << col;
    EXPECT_EQ(nitf_read_product_row(8, row.data()), -1);
    EXPECT_EQ(nitf_close_product(), 0);
  }
  RasterProductSummary s;
  EXPECT_EQ(nitf_open_product((dir / "none.ntf").c_str(), 0, 0, 0, 0, s), -1);
  EXPECT_EQ(nitf_read_product_row(0, nullptr), -1);
  // A CADRG or CIB open of a file without RPF sections fails and leaves nothing open.
  EXPECT_EQ(cadrg_open_product(file.c_str(), 0, 0, 0, 0, s), -1);
  EXPECT_EQ(cib_open_product(file.c_str(), 0, 0, 0, 0, s), -1);
  EXPECT_EQ(rpf_product_planes(), 0);
  EXPECT_EQ(rpf_close_product(), -1);
}

}  // namespace
