// Picture directories: which directories hold picture elements, and their
// elements handed out in number order.
#include "vplib/picdir.hpp"

#include <algorithm>
#include <cstdio>
#include <vector>

#include "vmbase/dirservices.hpp"
#include "vmbase/path.hpp"
#include "vmbase/text.hpp"
#include "vmbase/tsort.hpp"

namespace vp {

PicCmn piccmn;

namespace {

struct Element {
  std::int32_t number;
  std::string entry;  // the name as the directory holds it
};

// The list PICENT hands out, built from one opening of a directory.
struct ElementList {
  long long opening = 0;
  std::vector<Element> elements;
  std::vector<int> order;  // positions into elements, from 1
  std::size_t next = 0;
  bool built = false;
};
ElementList g_list;

std::string expand(std::string_view name) {
  std::string full(vm::kPathWidth, ' ');
  const std::string given(name);
  const int code = 0;
  if (vm::ANAME(vm::CFStr(given.data(), static_cast<int>(given.size())), vm::FStr(full, vm::kPathWidth), code) != 0)
    return {};
  full.erase(full.find_last_not_of(' ') + 1);
  return full;
}

}  // namespace

PictureEntry picture_entry(std::string_view entry, int& number) {
  number = 0;
  // The name part (without extension, at most 32 characters) and the first
  // four characters of the extension with its dot, both in capitals.
  const std::size_t dot = entry.rfind('.');
  std::string stem(dot == std::string_view::npos || dot == 0 ? entry : entry.substr(0, dot));
  std::string ext = dot == std::string_view::npos || dot == 0 ? std::string() : std::string(entry.substr(dot, 4));
  stem = vm::base::upper(stem);
  ext = vm::base::upper(ext);
  if (stem.size() > 32) return kForeign;
  const std::string trimmed = vm::base::trim_end(stem);
  if (trimmed.empty() || trimmed == "ENV" || trimmed == "LAYOUT") return kNeutral;
  if (stem.size() != 5 || stem[0] != 'E' || (ext != ".PLT" && ext != ".GRA")) return kForeign;
  // Four characters read as an integer: blanks are zeros, a sign may lead.
  std::string digits = stem.substr(1);
  std::replace(digits.begin(), digits.end(), ' ', '0');
  std::size_t i = digits[0] == '-' || digits[0] == '+' ? 1 : 0;
  if (i == digits.size()) return kNeutral;
  for (std::size_t k = i; k < digits.size(); ++k)
    if (digits[k] < '0' || digits[k] > '9') return kNeutral;
  const int v = std::stoi(digits.substr(i));
  number = digits[0] == '-' ? -v : v;
  return kElement;
}

void PIESTA(int& open, int& flagged) {
  const std::string& d = piccmn.picture_directory;
  open = d.find_first_not_of(' ') != std::string::npos ? 1 : 0;
  flagged = 0;
}

void PICEXI(std::string_view name, int& status) {
  status = 1;
  const std::string full = expand(name);
  if (full.empty()) return;
  int ch = 0, st = 0;
  vm::DOPEN(vm::CFStr(std::string_view(full)), ch, st);
  if (st != 0) return;
  std::string entry;
  int kind = 0, number = 0;
  while (true) {
    vm::DENTRY(ch, vm::FStr(entry, vm::kPathWidth), kind, st);
    if (st != 0) break;
    const PictureEntry e = picture_entry(vm::base::trim_end(entry), number);
    if (e == kForeign) status = 1;
    else if (e == kElement) status = 0;
  }
  vm::DCLOSE(ch);
}

void PICENT(int channel, std::string& element, int& kind, int& status) {
  element.clear();
  const long long opening = vm::DSERIAL(channel);
  if (!g_list.built || g_list.opening != opening) {
    g_list = ElementList{};
    g_list.opening = opening;
    g_list.built = true;
    std::string entry;
    int st = 0, number = 0;
    while (true) {
      vm::DENTRY(channel, vm::FStr(entry, vm::kPathWidth), kind, st);
      if (st != 0) break;
      const std::string name = vm::base::trim_end(entry);
      if (picture_entry(name, number) == kElement) g_list.elements.push_back({number, name});
    }
    g_list.order.resize(g_list.elements.size());
    vm::TSORT(static_cast<int>(g_list.elements.size()), g_list.order, [](int a, int b) {
      return vm::DATCMP(2, &g_list.elements[static_cast<std::size_t>(a - 1)].number,
                        &g_list.elements[static_cast<std::size_t>(b - 1)].number);
    });
  }
  if (g_list.elements.empty()) {
    g_list = ElementList{};
    status = -2;
    return;
  }
  if (g_list.next >= g_list.elements.size()) {
    g_list = ElementList{};
    status = -1;
    return;
  }
  const Element& e = g_list.elements[static_cast<std::size_t>(g_list.order[g_list.next++] - 1)];
  element = expand(vm::base::trim_end(piccmn.picture_directory));
  if (!element.empty() && element.back() != '/') element += '/';
  element += e.entry;
  status = 0;
}

void PICNAM(std::string_view name) {
  piccmn.picture_directory.assign(name.substr(0, std::min<std::size_t>(name.size(), 128)));
  piccmn.picture_directory.resize(128, ' ');
}

void PIENAM(int kind, int number, std::string& name, int& status) {
  status = -1;
  name.assign(vm::kPathWidth, ' ');
  // "(I4.4)": a number that needs more than four places gives no digits.
  if (number < 0 || number > 9999) return;
  char digits[5];
  std::snprintf(digits, sizeof digits, "%04d", number);
  const std::string full = expand(vm::base::trim_end(piccmn.picture_directory));
  if (full.empty()) return;
  vm::PENAME(kind, vm::CFStr(std::string_view(full)), vm::CFStr(digits, 4), vm::FStr(name, vm::kPathWidth), status);
}

void PICGNM(std::string& name, int length) {
  const std::size_t n = static_cast<std::size_t>(std::max(length, 0));
  name = piccmn.picture_directory.substr(0, std::min(n, piccmn.picture_directory.size()));
  name.resize(n, ' ');
}

}  // namespace vp
