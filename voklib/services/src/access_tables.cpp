#include "access_tables.hpp"

#include <algorithm>
#include <cctype>

#include "vmbase/dirservices.hpp"
#include "vmfeat/mero.hpp"
#include "vmbase/text.hpp"

namespace vok::access {

std::string upper(std::string_view s) { return vm::base::upper(s); }

Table::Table(const std::string& dir, std::string_view name, int mode) {
  if (dir.empty()) return;
  vm::MEROPN(vm::CFStr(std::string(name)), vm::CFStr(dir), vm::CFStr("VOK"), mode, ch_, nrec_, reclen_);
  if (ch_ < 1) {
    ch_ = 0;
    nrec_ = 0;
    return;
  }
  row_.assign(static_cast<std::size_t>(std::max(reclen_, 1)), ' ');
}

Table::~Table() {
  if (ch_ > 0) vm::MERCLS(ch_);
}

bool Table::read(int r) {
  if (ch_ < 1) return false;
  int st = 0;
  vm::MERGET(ch_, r, row_.data(), st);
  return st == 0;
}

std::string Table::get(std::string_view item) const {
  int def[4] = {0, 0, 0, 0}, ans = 0;
  vm::MEREXI(ch_, vm::CFStr(item), def, ans);
  if (ans == 0) return {};
  char text[320];
  double v = 0;
  int st = 0;
  vm::MERDEC(row_.data(), reclen_, def[0], def[1], def[2], def[3], v, text, st);
  if (st != 0) return {};
  return std::string(vm::CFStr(text).trimmed());
}

bool Table::write(int r, const std::vector<std::pair<std::string, std::string>>& items) {
  if (ch_ < 1) return false;
  std::vector<char> row(row_.size(), ' ');
  if (r <= nrec_) {
    int st = 0;
    vm::MERGET(ch_, r, row.data(), st);
    if (st != 0) return false;
  } else {
    vm::MERIBF(ch_, row.data(), reclen_);
  }
  for (const auto& [name, value] : items) {
    int def[4] = {0, 0, 0, 0}, ans = 0, st = 0;
    vm::MEREXI(ch_, vm::CFStr(name), def, ans);
    if (ans == 0) return false;
    vm::MERENC(def[0], def[1], def[2], def[3], 0.0, vm::CFStr(value), reclen_, row.data(), st);
    if (st != 0) return false;
  }
  int st = 0;
  vm::MERPUT(ch_, r, row.data(), st);
  if (st != 0) return false;
  nrec_ = std::max(nrec_, r);
  return true;
}

bool Table::erase(int r) {
  int st = 0;
  vm::MERDEL(ch_, r, st);
  return st == 0;
}

void Table::rollback() {
  int st = 0;
  vm::MERRBK(ch_, st);
}

std::string access_dir(std::string_view location) {
  char dir[128];
  int st = 0;
  vm::MLNAME(vm::CFStr(location), vm::CFStr("access"), 0, dir, st);
  return st == 0 ? std::string(vm::CFStr(dir).trimmed()) : std::string();
}

std::string catalog_dir() {
  char dir[128];
  int st = 0;
  vm::MLNAME(vm::CFStr(""), vm::CFStr(""), 101, dir, st);
  return st == 0 ? std::string(vm::CFStr(dir).trimmed()) : std::string();
}

}  // namespace vok::access
