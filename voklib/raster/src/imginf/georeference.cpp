// The georeference entries by image type and name: extent, size, rotation,
// bands, cell size and transform, and the writing of a world file. A name
// held by the transform table takes its transform from there.
#include <algorithm>
#include <cmath>
#include <string>

#include "voklib/imginf.hpp"

namespace vok {

void IMGSIZ(const int& type, vm::CFStr name, int& rows, int& columns, int& status) {
  IMAGE_SIZE_F(type, name, vm::LENCHR(name), rows, columns, status);
}

void IMGNBN(const int& type, vm::CFStr name, int& bands, int& status) {
  IMAGE_BANDS_F(type, name, vm::LENCHR(name), bands, status);
}

void IMGWLC(const int& type, vm::CFStr name, double (&transform)[6], int& status) {
  double t[6];
  IMAGE_TRANSFORM_F(type, name, vm::LENCHR(name), t, status);
  if (status == 0) std::copy(t, t + 6, transform);
}

void IMGWLD(const int& type, vm::CFStr name, double (&transform)[6], int& status) {
  int found = 0;
  IMGEPG(name, transform, found);
  if (found) {
    status = 0;
    return;
  }
  IMGWLC(type, name, transform, status);
}

void IMGBOX(const int& type, vm::CFStr name, double (&box)[4], int& status) {
  status = -1;
  if (type < 0) return;
  int rows = 0, columns = 0, st = 0;
  IMGSIZ(type, name, rows, columns, st);
  if (st != 0) return;
  double t[6];
  IMGWLD(type, name, t, st);
  if (st != 0) return;
  img_extent_of_transform(rows, columns, t, box);
  status = 0;
}

void IMGISR(const double (&t)[6], int& rotated) { rotated = std::fabs(t[2]) > 0.001 || std::fabs(t[1]) > 0.001; }

void IMGCEL(const int& type, vm::CFStr name, double& x_size, double& y_size, int& status) {
  status = -1;
  if (type < 0) return;
  double t[6];
  IMGWLD(type, name, t, status);
  if (status != 0) return;
  x_size = std::fabs(t[0]);
  y_size = std::fabs(t[3]);
}

void IMGWWR(const int& type, vm::CFStr name, const double (&transform)[6], int& status) {
  WORLD_WRITE_F(type, name, transform, status);
}

int imgboxC(int type, const char* name, double (&box)[4]) {
  int st = 0;
  IMGBOX(type, vm::CFStr(std::string(name ? name : "")), box, st);
  return st == 0 ? 1 : -1;
}

int imgcelC(int type, const char* name, double& x_size, double& y_size) {
  int st = 0;
  IMGCEL(type, vm::CFStr(std::string(name ? name : "")), x_size, y_size, st);
  return st == 0 ? 1 : -1;
}

int imgnbnC(int type, const char* name, int& bands) {
  int st = 0;
  IMGNBN(type, vm::CFStr(std::string(name ? name : "")), bands, st);
  return st;
}

int imgwldC(int type, const char* name, double (&transform)[6]) {
  int st = 0;
  IMGWLD(type, vm::CFStr(std::string(name ? name : "")), transform, st);
  return st;
}

int imgisrC(const double (&transform)[6]) {
  int rotated = 0;
  IMGISR(transform, rotated);
  return rotated;
}

}  // namespace vok
