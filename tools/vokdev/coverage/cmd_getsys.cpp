// Attribute item channels:
//   vokdev getsys str TABLE ITEMS RECORD [--type N] [--class SUB] [--lookup TABLE ITEM]
//       the text of ITEMS (an item, stacked items joined by \ or |, or a
//       number) for record RECORD of TABLE, then its length
//   vokdev getsys val TABLE VALUE RECORD [...]
//       the numeric value of the item VALUE (or the constant)
// TABLE is a MERO table (type 0) or, with --type, a coverage and the
// attribute table of that feature class. A failure prints its status.
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "vmbase/ftext.hpp"
#include "vokdev.hpp"
#include "voklib/item_channels.hpp"

namespace {

int usage() {
  std::fprintf(stderr,
               "usage: vokdev getsys str|val TABLE ITEM RECORD [--type N] [--class SUB] [--lookup TABLE ITEM]\n");
  return 2;
}

int getsys(const std::vector<std::string>& in) {
  std::vector<std::string> a;
  int type = 0;
  std::string sub = " ", lookup = " ", result = " ";
  for (std::size_t i = 0; i < in.size(); ++i) {
    if (in[i] == "--type" && i + 1 < in.size()) {
      type = std::atoi(in[++i].c_str());
    } else if (in[i] == "--class" && i + 1 < in.size()) {
      sub = in[++i];
    } else if (in[i] == "--lookup" && i + 2 < in.size()) {
      lookup = in[i + 1];
      result = in[i + 2];
      i += 2;
    } else {
      a.push_back(in[i]);
    }
  }
  if (a.size() != 4 || (a[0] != "str" && a[0] != "val")) return usage();
  vok::GETINT();
  int channel = 0, status = 0;
  vok::GETOPE(channel, a[1], type, sub, a[2], lookup, result, status);
  if (status != 0) {
    std::printf("status %d\n", status);
    return 1;
  }
  const int record = std::atoi(a[3].c_str());
  if (a[0] == "str") {
    char text[vok::kItemTextWidth * vok::kStackedItems];
    int length = 0;
    vok::GETSTR(channel, record, text, length, status);
    if (status == 0) std::printf("%s %d\n", std::string(vm::CFStr(text).trimmed()).c_str(), length);
  } else {
    double value = 0.0;
    vok::GETVAL(channel, record, value, status);
    if (status == 0) std::printf("%.15g\n", value);
  }
  vok::GETCLS(channel);
  if (status != 0) std::printf("status %d\n", status);
  return status == 0 ? 0 : 1;
}

}  // namespace

VOKDEV_COMMAND("getsys", getsys, "str|val TABLE ITEM RECORD [--type N] [--class SUB] [--lookup TABLE ITEM]");
