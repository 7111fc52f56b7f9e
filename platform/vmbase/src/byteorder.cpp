#include "vmbase/byteorder.hpp"

#include <algorithm>
#include <bit>
#include <cstring>

namespace vm {
namespace {

template <class T>
void swap_all(T* v, int n) {
  for (int i = 0; i < n; ++i) {
    unsigned char b[sizeof(T)];
    std::memcpy(b, &v[i], sizeof(T));
    std::reverse(b, b + sizeof(T));
    std::memcpy(&v[i], b, sizeof(T));
  }
}

template <class T>
void to_or_from_big(T* v, int n) {
  if constexpr (std::endian::native == std::endian::little) swap_all(v, n);
}

template <class T>
void to_or_from_little(T* v, int n) {
  if constexpr (std::endian::native == std::endian::big) swap_all(v, n);
}

}  // namespace

void SWI2BN(std::int16_t* v, const int& n) { to_or_from_big(v, n); }
void SWI2NB(std::int16_t* v, const int& n) { to_or_from_big(v, n); }
void SWI2LN(std::int16_t* v, const int& n) { to_or_from_little(v, n); }
void SWI2NL(std::int16_t* v, const int& n) { to_or_from_little(v, n); }
void SWI4BN(int* v, const int& n) { to_or_from_big(v, n); }
void SWI4NB(int* v, const int& n) { to_or_from_big(v, n); }
void SWI4LN(int* v, const int& n) { to_or_from_little(v, n); }
void SWI4NL(int* v, const int& n) { to_or_from_little(v, n); }
void SWR4BN(float* v, const int& n) { to_or_from_big(v, n); }
void SWR4NB(float* v, const int& n) { to_or_from_big(v, n); }
void SWR4GN(float* v, const int& n) { to_or_from_big(v, n); }
void SWR4NG(float* v, const int& n) { to_or_from_big(v, n); }
void SWR4LN(float* v, const int& n) { to_or_from_little(v, n); }
void SWR4NL(float* v, const int& n) { to_or_from_little(v, n); }
void SWD8BN(double* v, const int& n) { to_or_from_big(v, n); }
void SWD8NB(double* v, const int& n) { to_or_from_big(v, n); }
void SWD8LN(double* v, const int& n) { to_or_from_little(v, n); }
void SWD8NL(double* v, const int& n) { to_or_from_little(v, n); }
void SWI2AA(std::int16_t* v, const int& n) { swap_all(v, n); }
void SWI4AA(int* v, const int& n) { swap_all(v, n); }
void SWI4TN(int* v, const int& n) { to_or_from_big(v, n); }
void SWI4FN(int* v, const int& n) { to_or_from_big(v, n); }
void SWR4TN(float* v, const int& n) { to_or_from_big(v, n); }
void SWD8TN(double* v, const int& n) { to_or_from_big(v, n); }

}  // namespace vm
