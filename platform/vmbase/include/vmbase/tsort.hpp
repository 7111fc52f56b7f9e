// Sorting by positions: TSORT orders positions 1..N with a comparison of two
// positions; DATCMP compares two values of a data type.
#pragma once

#include <functional>
#include <span>

namespace vm {

// ORDER (room for N) receives the positions 1..N, ordered so that
// COMPARE(order[k], order[k+1]) <= 0; equal items keep their order.
void TSORT(int n, std::span<int> order, const std::function<int(int, int)>& compare);

// -1, 0 or 1 as A is below, equal to or above B. TYPE 2: 32-bit integers;
// 3: 4-byte reals. Other types compare equal.
int DATCMP(int type, const void* a, const void* b);

}  // namespace vm
