// "vokdev img product FILE [--band N | --rgb R G B] OUT": the file
// identified through the raster product table, opened, its summary printed
// ("type T bits B rows R cols C bands N origin X Y cell DX DY"), every row
// written to OUT (the row's planes one after the other, 1 or 2 bytes a
// sample, little-endian), and closed.
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "voklib/nitf_products.hpp"
#include "voklib/raster_products.hpp"

namespace vokdev_img {

namespace {

bool number(const std::string& s, int& v) {
  char* end = nullptr;
  const long n = std::strtol(s.c_str(), &end, 10);
  if (end == s.c_str() || *end || n < 1 || n > 9) return false;
  v = int(n);
  return true;
}

int usage() {
  std::fprintf(stderr, "usage: vokdev img product FILE [--band N | --rgb R G B] OUT\n");
  return 2;
}

}  // namespace

int img_product(const std::vector<std::string>& a) {
  int band = 0, red = 0, green = 0, blue = 0;
  std::string file, out;
  if (a.size() == 3) {
    file = a[1];
    out = a[2];
  } else if (a.size() == 5 && a[2] == "--band" && number(a[3], band)) {
    file = a[1];
    out = a[4];
  } else if (a.size() == 7 && a[2] == "--rgb" && number(a[3], red) && number(a[4], green) && number(a[5], blue)) {
    file = a[1];
    out = a[6];
  } else {
    return usage();
  }
  std::string found;
  const int key = vok::rpf_identify_any(file.c_str(), found);
  const vok::RasterProductHandlers* h = key ? vok::rpf_handler_by_key(key) : nullptr;
  if (!h) {
    std::fprintf(stderr, "vokdev img product: %s is no raster product\n", file.c_str());
    return 1;
  }
  vok::RasterProductSummary s;
  if (h->open(found.c_str(), band, red, green, blue, s) != 0) {
    std::fprintf(stderr, "vokdev img product: %s does not open as %s\n", found.c_str(), h->name);
    return 1;
  }
  std::printf("type %d bits %d rows %d cols %d bands %d origin %.15g %.15g cell %.15g %.15g\n", s.type, s.bits, s.rows,
              s.columns, s.bands, s.origin_x, s.origin_y, s.cell_width, s.cell_height);
  std::FILE* o = std::fopen(out.c_str(), "wb");
  int status = o ? 0 : 1;
  const std::size_t size = s.bits > 8 ? 2 : 1;
  const int planes = vok::rpf_product_planes();
  std::vector<unsigned char> row(std::size_t(planes > 0 ? planes : 1) * std::size_t(s.columns > 0 ? s.columns : 0) *
                                 size);
  for (int r = 0; status == 0 && r < s.rows; ++r) {
    if (h->read_row(r, row.data()) != 0) {
      std::fprintf(stderr, "vokdev img product: row %d of %s does not read\n", r, found.c_str());
      status = 1;
    } else if (std::fwrite(row.data(), 1, row.size(), o) != row.size()) {
      status = 1;
    }
  }
  if (o && std::fclose(o) != 0) status = 1;
  if (h->close() != 0) status = 1;
  return status;
}

}  // namespace vokdev_img
