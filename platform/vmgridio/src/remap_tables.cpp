// Remap channels read from MERO tables: a table of values and symbols, or
// the chain from a grid's value attribute table through a remap table.
#include "vmgridio/remap_tables.hpp"

#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <optional>
#include <vector>

#include "vmbase/text.hpp"
#include "vmfeat/mero.hpp"
#include "vmgridio/grid_describe.hpp"
#include "vmgridio/remap.hpp"

namespace vm {
namespace {

// An open table, closed when it goes.
struct OpenTable {
  int ch = 0, nrec = 0, reclen = 0;
  explicit OpenTable(std::string_view name) {
    char dir[130] = {}, user[10] = {}, table[34] = {};
    const std::string n(name);
    if (merpthC(n.c_str(), dir, user, table) != 0) return;
    meropnC(table, dir, user, 1, &ch, &nrec, &reclen);
    if (ch < 1) ch = 0;
  }
  ~OpenTable() {
    if (ch > 0) merclsC(ch);
  }
  OpenTable(const OpenTable&) = delete;
  OpenTable& operator=(const OpenTable&) = delete;
  bool ok() const { return ch > 0 && reclen > 0; }
};

struct Item {
  int def[5] = {};
  bool found = false;
};

Item item_of(const OpenTable& t, std::string_view name) {
  Item it;
  const std::string n = vm::base::trim_field(name);
  if (n.empty()) return it;
  it.found = merex2C(t.ch, n.c_str(), it.def) > 0 && it.def[0] > 0 && it.def[1] > 0;
  return it;
}

// Visits the records of a table that can be read.
template <typename F>
void each_record(const OpenTable& t, F f) {
  std::vector<char> buf(static_cast<std::size_t>(t.reclen) + 1);
  for (int n = 1; n <= t.nrec; ++n) {
    const int st = mergetC(t.ch, n, buf.data());
    if (st == -1) break;
    if (st != 0) continue;
    f(buf.data());
  }
}

struct Field {
  double value = 0;
  std::string text;
};

std::optional<Field> field(const OpenTable& t, const Item& it, const char* rec) {
  Field f;
  char text[321] = {};
  if (merdecC(rec, t.reclen, it.def[0], it.def[1], it.def[2], it.def[3], &f.value, text) != 0) return std::nullopt;
  f.text = vm::base::trim_field(text);
  return f;
}

// The number a field holds: its value, or for a character item its text.
std::optional<double> number(const Item& it, const Field& f) {
  if (it.def[2] != feat::kChar) return std::isfinite(f.value) ? std::optional<double>(f.value) : std::nullopt;
  if (f.text.empty()) return std::nullopt;
  char* end = nullptr;
  const double v = std::strtod(f.text.c_str(), &end);
  if (end == f.text.c_str() || *end != '\0' || !std::isfinite(v)) return std::nullopt;
  return v;
}

std::optional<std::int32_t> symbol(const Item& it, const Field& f) {
  const std::optional<double> v = number(it, f);
  if (!v || std::fabs(*v) > 2147483646.0) return std::nullopt;
  return static_cast<std::int32_t>(std::trunc(*v));
}

}  // namespace

int ParseEvalueExp(std::string_view name, std::string& grid, std::string& item) {
  grid.clear();
  item.clear();
  if (name.empty()) return -1;
  grid = std::string(name);
  namespace fs = std::filesystem;
  std::error_code ec;
  if (StackExists(grid) || fs::is_directory(grid, ec)) return 0;
  const std::size_t slash = name.find_last_of('/');
  const std::size_t dot = name.find('.', slash == std::string_view::npos ? 0 : slash + 1);
  if (dot == std::string_view::npos || dot == 0 || dot + 1 >= name.size()) return 0;
  const std::string base(name.substr(0, dot));
  if (!StackExists(base) && !fs::is_directory(base, ec)) return 0;
  grid = base;
  item = std::string(name.substr(dot + 1));
  return 1;
}

std::string GridVatName(std::string_view grid) {
  char dir[130] = {}, user[10] = {}, stem[34] = {}, table[34] = {};
  const std::string g(grid);
  if (merarcC(g.c_str(), dir, user, stem) != 0) return {};
  if (mernamC(stem, 17, table) != 0) return {};
  return std::string(dir) + "/" + table;
}

int RMPTableinInit(std::string_view table, std::string_view key_item, std::string_view value_item) {
  const OpenTable t(table);
  if (!t.ok()) return -1;
  const Item key = item_of(t, key_item), value = item_of(t, value_item);
  if (!key.found || !value.found) return -1;
  std::vector<double> keys;
  std::vector<std::int32_t> values;
  each_record(t, [&](const char* rec) {
    const std::optional<Field> k = field(t, key, rec), v = field(t, value, rec);
    if (!k || !v) return;
    const std::optional<double> kn = number(key, *k);
    const std::optional<std::int32_t> s = symbol(value, *v);
    if (!kn || !s) return;
    keys.push_back(*kn);
    values.push_back(*s);
  });
  return RMPValueTableInit(keys, values);
}

int RMPChainInit(std::string_view vat, std::string_view vat_key, std::string_view vat_item, std::string_view table,
                 std::string_view table_key, std::string_view value_item, float) {
  // The remap table first: attribute -> symbol.
  std::map<std::string, std::int32_t> symbols;
  {
    const OpenTable t(table);
    if (!t.ok()) return -1;
    const Item key = item_of(t, table_key), value = item_of(t, value_item);
    if (!key.found || !value.found) return -1;
    each_record(t, [&](const char* rec) {
      const std::optional<Field> k = field(t, key, rec), v = field(t, value, rec);
      if (!k || !v) return;
      const std::optional<std::int32_t> s = symbol(value, *v);
      if (s) symbols.emplace(k->text, *s);
    });
  }
  const OpenTable a(vat);
  if (!a.ok()) return -1;
  const std::string attr_name = vm::base::trim_field(vat_item.substr(0, vat_item.find('/')));
  const Item key = item_of(a, vat_key), attr = item_of(a, attr_name);
  if (!key.found || !attr.found) return -1;
  std::vector<double> keys;
  std::vector<std::int32_t> values;
  each_record(a, [&](const char* rec) {
    const std::optional<Field> k = field(a, key, rec), v = field(a, attr, rec);
    if (!k || !v) return;
    const std::optional<double> kn = number(key, *k);
    if (!kn) return;
    const auto s = symbols.find(v->text);
    if (s == symbols.end()) return;  // no symbol: the value stays without one
    keys.push_back(*kn);
    values.push_back(s->second);
  });
  return RMPValueTableInit(keys, values);
}

}  // namespace vm
