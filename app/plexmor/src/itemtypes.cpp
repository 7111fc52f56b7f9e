#include "itemtypes.hpp"

#include "vmbase/msg.hpp"
#include "vmfeat/mero.hpp"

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
  if (type < kDateItem || type > kFloatItem) {
    vm::informC(" item_width_ok: Invalid item type.");
    return 0;
  }
  // The item types are the feature library's, code for code.
  return vm::feat::width_ok(type, width) ? 1 : 0;
}

}  // namespace plx
