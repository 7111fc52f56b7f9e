#include "itemtypes.hpp"

#include "vmbase/msg.hpp"

namespace plx {

char itemtype_c(int code) {
  static constexpr char kLetters[] = {'D', 'C', 'I', 'N', 'B', 'F'};
  if (code >= kDateItem && code <= kFloatItem) return kLetters[code - 1];
  vm::informC(" itemtype_c: Invalid item type.");
  return '\0';
}

int itemtype_i(char letter) {
  switch (letter) {
    case 'B': return kBinItem;
    case 'C': return kCharItem;
    case 'D': return kDateItem;
    case 'F': return kFloatItem;
    case 'I': return kIntItem;
    case 'N': return kNumItem;
    default: vm::informC(" itemtype_i: Invalid item type."); return -1;
  }
}

int itemdef_default(int type, int width, int& out_width, int& decimals) {
  decimals = -1;
  out_width = 16;
  switch (type) {
    case kDateItem: out_width = 10; break;
    case kCharItem:
    case kIntItem:
    case kNumItem: out_width = width; break;
    case kBinItem: out_width = 3 * width; break;
    case kFloatItem:
      out_width = 3 * width;
      decimals = 3;
      break;
    default: vm::informC(" itemdef_default: Invalid item type."); break;
  }
  return 0;
}

int item_width_ok(int type, int width) {
  switch (type) {
    case kDateItem: return width == 8;
    case kCharItem: return width >= 1 && width <= 320;
    case kIntItem:
    case kNumItem: return width >= 1 && width <= 16;
    case kBinItem: return width == 2 || width == 4;
    case kFloatItem: return width == 4 || width == 8;
    default: vm::informC(" item_width_ok: Invalid item type."); return 0;
  }
}

}  // namespace plx
