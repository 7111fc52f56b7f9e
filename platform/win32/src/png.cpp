// Snapshots of bitmaps and of the screen, and PNG files of them.
#include <png.h>

#include <cstdio>
#include <memory>

#include "gdi_internal.hpp"
#include "win32/gdi.hpp"

namespace win32 {
using namespace detail;

bool SnapshotPixels(HGDIOBJ object, int& width, int& height, std::vector<std::uint32_t>& rgb) {
  const Surface* s = nullptr;
  if (Bitmap* b = handles().get<Bitmap>(object, Kind::Bitmap)) s = &b->surface;
  else if (Dc* dc = dc_of(static_cast<HDC>(object))) s = dc->target;
  if (!s) return false;
  width = s->width;
  height = s->height;
  rgb.resize(s->px.size());
  for (std::size_t i = 0; i < s->px.size(); ++i) {
    const COLORREF c = pixel_colour(*s, s->px[i]);
    rgb[i] = (static_cast<std::uint32_t>(GetRValue(c)) << 16) | (GetGValue(c) << 8) | GetBValue(c);
  }
  return true;
}

bool SavePng(HGDIOBJ object, const std::string& path, std::string& error) {
  int w = 0, h = 0;
  std::vector<std::uint32_t> rgb;
  if (!SnapshotPixels(object, w, h, rgb)) {
    error = "not a bitmap or device context";
    return false;
  }
  std::unique_ptr<std::FILE, int (*)(std::FILE*)> f(std::fopen(path.c_str(), "wb"), std::fclose);
  if (!f) {
    error = "cannot create " + path;
    return false;
  }
  png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
  png_infop info = png ? png_create_info_struct(png) : nullptr;
  if (!png || !info) {
    png_destroy_write_struct(&png, &info);
    error = "out of memory";
    return false;
  }
  std::vector<png_byte> row(static_cast<std::size_t>(w) * 3);
  if (setjmp(png_jmpbuf(png))) {
    png_destroy_write_struct(&png, &info);
    error = "cannot write " + path;
    return false;
  }
  png_init_io(png, f.get());
  png_set_IHDR(png, info, static_cast<png_uint_32>(w), static_cast<png_uint_32>(h), 8, PNG_COLOR_TYPE_RGB,
               PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
  png_write_info(png, info);
  for (int y = 0; y < h; ++y) {
    for (int x = 0; x < w; ++x) {
      const std::uint32_t p = rgb[static_cast<std::size_t>(y) * w + x];
      row[static_cast<std::size_t>(x) * 3] = static_cast<png_byte>(p >> 16);
      row[static_cast<std::size_t>(x) * 3 + 1] = static_cast<png_byte>(p >> 8);
      row[static_cast<std::size_t>(x) * 3 + 2] = static_cast<png_byte>(p);
    }
    png_write_row(png, row.data());
  }
  png_write_end(png, info);
  png_destroy_write_struct(&png, &info);
  if (std::fflush(f.get()) != 0) {
    error = "cannot write " + path;
    return false;
  }
  return true;
}

}  // namespace win32
