// Hidden features: features of a map library's tiles that exist only
// because the data was cut into tiles carry a reserved identifier (the value
// of the feature library's pseudo item "$HIDDEN"). While a tile scan runs
// hidden items are on and such features are drawn with the hidden symbol or
// left out.
#pragma once

namespace sel {

void HIDINI();
void HIDON();
void HIDOFF();
void HIDSET(const int& symbol);
bool HIDCHK(const int& id);
// 1 the switch, 2 the hidden symbol, 3 the hidden identifier.
int HIDINF(const int& kinfo);
void hidonC();
void hidoffC();

}  // namespace sel
