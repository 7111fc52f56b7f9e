// Value-argument entry points of the shade symbol table: each passes its
// arguments on by reference and turns a status into its result.
#include <cstring>

#include "vplib/shade.hpp"

namespace vp {

namespace {

Colour words_of(const void* p) {
  Colour c{};
  if (p) std::memcpy(c.data(), p, sizeof c);
  return c;
}

}  // namespace

int cshexiC(int symbol) {
  int flag = 0;
  CSHEXI(symbol, flag);
  return flag & 1;
}
void cshdelC(int symbol) { CSHDEL(symbol); }
void cshiniC() { CSHINI(); }
void cshnewC() { CSHNEW(); }
void cshlayC(int layer) { CSHLAY(layer); }
void cshsymC(int symbol) { CSHSYM(symbol); }
void cshrmpC(int first, int n, const std::int16_t* start, const std::int16_t* end) {
  CSHRMP(first, n, words_of(start), words_of(end));
}
int cshsetC(const char* name) {
  int status = 0;
  const std::string_view n = name ? name : "";
  CSHSET(vm::CFStr(n), status);
  return status;
}
void cshtruC(const std::int32_t* colour) {
  if (colour) CSHTRU(words_of(colour));
}
int cshputC(int symbol, int layer, const ShadeRecord* record) {
  if (!record) return -1;
  int status = 0;
  CSHPUT(symbol, layer, *record, status);
  return status;
}
int cshgetC(int symbol, int layer, ShadeRecord* record) {
  if (!record) return -1;
  int status = 0;
  CSHGET(symbol, layer, *record, status);
  return status;
}
float valcshC(int code) {
  float v = 0;
  VALCSS(code, v);
  return v;
}
void cshsavC(std::int32_t* array, int size, int* used) {
  int n = 0;
  CSHSAV(array, size, n);
  if (used) *used = n;
}
void cshrstC(const std::int32_t* array, int size) { CSHRST(array, size); }
void cpatchC(const double* c) {
  if (c) CPATCH(c[0], c[1], c[2], c[3]);
}
void cshgclC(std::int32_t* colour) {
  if (!colour) return;
  Colour c = words_of(colour);
  CSHGCL(c);
  std::memcpy(colour, c.data(), sizeof c);
}
void cpolyC(int n, const double* x, const double* y) { CPOLY(n, x, y); }
void cshtypC(int type) { CSHTYP(type); }
int cshcpyC(int from, int to) {
  int status = 0;
  CSHCPY(from, to, status);
  return status;
}

}  // namespace vp
