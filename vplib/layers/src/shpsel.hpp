// Selection expressions over the attribute table of a shape file, in the
// keyword syntax of the tabular database:
//   items, numbers, 'texts' and "texts", .TRUE. and .FALSE., lists {1, 3->5}
//   arithmetic + - * / ** LN WD, relations EQ NE GE LE GT LT CN NC IN LK
//   (= <> >= <= > < ^=), logic AND OR XOR NOT (& | || ^), parentheses.
// Tokens are separated by blanks. The fixed-width entries SHPINI to SHPDSC
// reach the shape-file source.
#pragma once

#include <array>
#include <vector>

#include "vmbase/ftext.hpp"
#include "vplib/layers/records.hpp"

namespace vp {

struct Element {
  int kind = 0;
  int value = 0;
};
inline constexpr int kMaxElements = 80;
using ElementList = std::array<Element, kMaxElements>;

// Sets the bit of every record of the file that satisfies the expression
// and stands in the caller channel's search and filter. Status 0, -1 does
// not compile, -2 not logical, else the open's status.
void SHPSEL(vm::CFStr file, const int& caller, vm::CFStr expression, FeatureBits& bits, int& status);
void SHPTIN();
void SHPCMP(const int& channel, vm::CFStr expression, ElementList& elements, int& type, int& status);
void MERSEL(const int& channel, const int& caller, const ElementList& elements, int& result);
void SHPEVL(const int& channel, const ElementList& elements, double& value, int& status);
void SHPFRE(const ElementList& elements);

// Fixed-width entries onto the shape-file source.
void SHPINI();
void SHPEND();
void SHPEXI(vm::CFStr file, int& status);
void SHPIDF(vm::CFStr file, const int& capacity, int& count, int* types, int* widths, vm::FStr* names, int& status);
void SHPOPN(vm::CFStr file, int& channel, int& status);
void SHPCLS(const int& channel, int& status);
void SHPITX(const int& channel, vm::CFStr item, int& status);
void SHPFST(const int& channel, int& record, int& status);
void SHPNXT(const int& channel, int& record, int& status);
void SHPGET(const int& channel, vm::CFStr item, int& type, double& number, vm::FStr text, int& count, int& status);
void SHPREL(const int& a, const int& b, int& result);
void SHPDSC(vm::CFStr file, vm::FStr text, int& status);

}  // namespace vp
