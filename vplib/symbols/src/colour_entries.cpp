// The colour routines for callers that pass values: each narrows its doubles
// to reals and calls the routine that takes references.
#include <cstdint>

#include "vplib/kernel.hpp"
#include "vplib/symbols/colour.hpp"

namespace vp {

namespace {
float narrow(double v) { return static_cast<float>(v); }
}  // namespace

void hlsrgbC(double h, double l, double s, float* r, float* g, float* b) {
  HLSRGB(narrow(h), narrow(l), narrow(s), *r, *g, *b);
}
void rgbhlsC(double r, double g, double b, float* h, float* l, float* s) {
  RGBHLS(narrow(r), narrow(g), narrow(b), *h, *l, *s);
}
void hsvrgbC(double h, double s, double v, float* r, float* g, float* b) {
  HSVRGB(narrow(h), narrow(s), narrow(v), *r, *g, *b);
}
void hsvcmyC(double h, double s, double v, float* c, float* m, float* y) {
  HSVCMY(narrow(h), narrow(s), narrow(v), *c, *m, *y);
}
void rgbhsvC(double r, double g, double b, float* h, float* s, float* v) {
  RGBHSV(narrow(r), narrow(g), narrow(b), *h, *s, *v);
}
void rgbclrC(double r, double g, double b, float tint, Colour* word, int* err) {
  RGBCLR(narrow(r), narrow(g), narrow(b), tint, *word, *err);
}
void cmyclrC(double c, double m, double y, float tint, Colour* word, int* err) {
  std::int32_t status = 0;
  CMYCLR(narrow(c), narrow(m), narrow(y), tint, *word, status);
  *err = status;
}
void clrcmyC(const Colour* word, float* c, float* m, float* y, float* tint, int* err) {
  std::int32_t status = 0;
  CLRCMY(*word, *c, *m, *y, *tint, status);
  *err = status;
}
void clrcmykC(const Colour* word, float* c, float* m, float* y, float* k, float* tint, int* err) {
  CLRCMYK(*word, *c, *m, *y, *k, *tint, *err);
}
void clrrgbC(const Colour* word, float* r, float* g, float* b, float* tint, int* err) {
  std::int32_t status = 0;
  CLRRGB(*word, *r, *g, *b, *tint, status);
  *err = status;
}
void hdwclrC(int index, Colour* word, int* err) { HDWCLR(index, *word, *err); }

}  // namespace vp
