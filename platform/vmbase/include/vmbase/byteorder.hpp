// Byte order, in place over n values: SW<type><size><from><to>, with I an
// integer, R a single and D a double real; B big-endian (most significant
// byte first), L little-endian, N the machine's order. SWI2AA and SWI4AA
// always swap.
#pragma once

#include <cstdint>

namespace vm {

void SWI2BN(std::int16_t* v, const int& n);
void SWI2NB(std::int16_t* v, const int& n);
void SWI2LN(std::int16_t* v, const int& n);
void SWI2NL(std::int16_t* v, const int& n);
void SWI4BN(int* v, const int& n);
void SWI4NB(int* v, const int& n);
void SWI4LN(int* v, const int& n);
void SWI4NL(int* v, const int& n);
void SWR4BN(float* v, const int& n);
void SWR4NB(float* v, const int& n);
void SWR4LN(float* v, const int& n);
void SWR4NL(float* v, const int& n);
void SWD8BN(double* v, const int& n);
void SWD8NB(double* v, const int& n);
void SWD8LN(double* v, const int& n);
void SWD8NL(double* v, const int& n);
void SWI2AA(std::int16_t* v, const int& n);
void SWI4AA(int* v, const int& n);
// Swaps the two 16-bit halves of each of n 32-bit words.
void SWPWRD(int* v, const int& n);

// Between the byte order of the record files (big-endian) and the machine's:
// TN from the file to the machine, FN from the machine to the file.
void SWI4TN(int* v, const int& n);
void SWI4FN(int* v, const int& n);
void SWR4TN(float* v, const int& n);
void SWD8TN(double* v, const int& n);
// Between the byte order of the system's portable files (big-endian on every
// machine) and the machine's: GN from the file, NG to it.
void SWR4GN(float* v, const int& n);
void SWR4NG(float* v, const int& n);

}  // namespace vm
