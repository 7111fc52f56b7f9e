// The handler sets of plain NITF 2.0 images (key 1002), CADRG frames (1001)
// and CIB frames (1000) behind the raster product table: identification by
// the image identifier, opening with a band selection and the summary,
// rows, closing. One product is open at a time.
#pragma once

#include <string>

#include "voklib/raster_products.hpp"

namespace vok {

// DDDMMSS (with its sign) to decimal degrees.
double dddmmss_to_degrees(long value);

int nitf_identify(const char* path, std::string& found);
int nitf_open_product(const char* path, int band, int red, int green, int blue, RasterProductSummary& summary);
int nitf_close_product();
// `buffer` holds the planes of a row: rpf_product_planes() x columns samples
// of the summary's bits.
int nitf_read_product_row(int row, unsigned char* buffer);

int cadrg_identify(const char* path, std::string& found);
int cib_identify(const char* path, std::string& found);
int cadrg_open_product(const char* path, int band, int red, int green, int blue, RasterProductSummary& summary);
int cib_open_product(const char* path, int band, int red, int green, int blue, RasterProductSummary& summary);
int rpf_close_product();
int cadrg_read_product_row(int row, unsigned char* buffer);
int cib_read_product_row(int row, unsigned char* buffer);

// The planes a row of the open product holds (1 or 3), 0 when none is open.
int rpf_product_planes();

}  // namespace vok
