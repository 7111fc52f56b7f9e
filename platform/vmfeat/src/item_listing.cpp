#include "vmfeat/item_listing.hpp"

#include <algorithm>
#include <sstream>
#include <string>
#include <vector>

#include "vmbase/cliaids.hpp"
#include "vmbase/msg.hpp"
#include "vmbase/zepaids.hpp"
#include "vmfeat/mero.hpp"

namespace vm {

namespace {

constexpr int kNumberWidth = 8;

struct Listed {
  std::string name;
  int def[5] = {0, 0, 0, 0, 0};  // start, width, type, decimals, output width
  int width() const { return std::max({def[4], def[1], static_cast<int>(name.size())}); }
};

// The items listed, false (reported) when one is missing.
bool listed_items(int ch, CFStr items, int count, std::vector<Listed>& out) {
  out.clear();
  std::vector<std::string> names;
  if (count > 0) {
    std::istringstream in{std::string(items.view())};
    for (std::string n; static_cast<int>(names.size()) < count && in >> n;) names.push_back(n);
  } else {
    const int n = MERINF(ch, 4);
    for (int i = 1; i <= n; ++i) {
      char rec[144];
      int st = 0;
      IRDITM(ch, i, rec, st);
      if (st != 0) return false;
      names.push_back(CFStr(rec, 16).str());
    }
  }
  for (const std::string& n : names) {
    Listed l;
    l.name = n;
    int ans = 0;
    MEREX2(ch, CFStr(n), l.def, ans);
    if (ans == 0) {
      MESCHR(CFStr(n));
      NONFTL("Item %1% not found");
      return false;
    }
    out.push_back(l);
  }
  return true;
}

std::string padded_to(std::string s, int width) {
  if (static_cast<int>(s.size()) < width) s.append(static_cast<std::size_t>(width) - s.size(), ' ');
  return s;
}

}  // namespace

void MERHDR(const int& ch, CFStr items, const int& count, const int& /*choice*/, int& status) {
  status = -1;
  std::vector<Listed> l;
  if (ch < 1 || MERINF(ch, 2) <= 0 || !listed_items(ch, items, count, l)) return;
  std::string line = padded_to("$RECNO", kNumberWidth);
  for (const Listed& i : l) line += " " + padded_to(i.name, i.width());
  while (!line.empty() && line.back() == ' ') line.pop_back();
  int stop = 0;
  P23WRT(CFStr(line), static_cast<int>(line.size()), stop);
  status = 0;
}

void MERDSP(const int& ch, const int& rec, CFStr items, const int& count, const int& /*choice*/, int& stop,
            int& status) {
  stop = 0;
  status = -1;
  std::vector<Listed> l;
  const int reclen = ch >= 1 ? MERINF(ch, 2) : 0;
  if (reclen <= 0 || !listed_items(ch, items, count, l)) return;
  std::vector<char> buf(static_cast<std::size_t>(reclen) + 1, ' ');
  int st = 0;
  MERGET(ch, rec, buf.data(), st);
  if (st != 0) {
    status = -2;
    return;
  }
  std::string line = std::to_string(rec);
  line = padded_to(
      std::string(static_cast<std::size_t>(std::max(0, kNumberWidth - static_cast<int>(line.size()))), ' ') + line,
      kNumberWidth);
  for (const Listed& i : l) {
    double value = 0;
    std::string text(320, ' ');
    MERDEC(buf.data(), reclen, i.def[0], i.def[1], i.def[2], i.def[3], value, FStr(text, 320), st);
    std::string shown;
    if (st != 0) {
      shown = "*";
    } else if (i.def[2] == feat::kChar) {
      shown = CFStr(text).str();
    } else {
      std::string num(64, ' ');
      int length = 0;
      CHRNUM(value, std::clamp(i.def[3], 0, 30), FStr(num, 64), length);
      shown = num.substr(0, static_cast<std::size_t>(std::max(length, 0)));
    }
    line += " " + padded_to(shown, i.width());
  }
  while (!line.empty() && line.back() == ' ') line.pop_back();
  P23WRT(CFStr(line), static_cast<int>(line.size()), stop);
  status = 0;
}

}  // namespace vm
