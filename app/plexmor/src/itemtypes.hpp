// Item types of MERO tables: codes and letters, the default output widths
// and decimals, and the widths each type allows. Codes: 1 date "D",
// 2 character "C", 3 integer "I", 4 numeric "N", 5 binary "B", 6 floating "F".
#pragma once

namespace plx {

enum ItemType : int { kDateItem = 1, kCharItem = 2, kIntItem = 3, kNumItem = 4, kBinItem = 5, kFloatItem = 6 };

// The letter of a code; the NUL character (after a report) for another code.
char itemtype_c(int code);
// The code of an upper-case letter; -1 (after a report) for another letter.
int itemtype_i(char letter);
// The default output width and decimals of an item of a type and width;
// returns 0.
int itemdef_default(int type, int width, int& out_width, int& decimals);
// 1 when the width is allowed for the type, else 0.
int item_width_ok(int type, int width);

}  // namespace plx
