// &COMMANDS [pattern]: the directive and function names that match a
// pattern, in columns through the paged report output.
#include <vector>

#include "handler_words.hpp"
#include "vmbase/cliaids.hpp"
#include "zep/nametab.hpp"

namespace zep {
namespace {

constexpr int kColumn = 20;  // the width of a name's column
constexpr int kPerLine = 4;

// Writes TITLE and the NAMES in columns; false when the reader asked to stop.
bool list(const char* title, const std::vector<std::string>& names) {
  int stop = 0;
  vm::P23WRT(std::string_view(title), static_cast<int>(std::strlen(title)), stop);
  std::string line;
  for (std::size_t i = 0; i < names.size() && stop == 0; ++i) {
    std::string cell = names[i];
    cell.resize(std::max<std::size_t>(cell.size() + 1, kColumn), ' ');
    line += cell;
    if ((i + 1) % kPerLine == 0 || i + 1 == names.size()) {
      vm::P23WRT(line, static_cast<int>(line.size()), stop);
      line.clear();
    }
  }
  return stop == 0;
}

}  // namespace

void ADCOMM(int& status) {
  status = 0;
  const words::Word k = words::next(128);
  words::release_line();
  std::string pattern = k.none() ? std::string() : words::shown(k.text);
  const bool directives = pattern.empty() || pattern[0] == '&';
  const bool functions = pattern.empty() || pattern[0] != '&';
  if (pattern.empty()) pattern = "*";
  else if (pattern.find_first_of("*?") == std::string::npos) pattern += '*';
  auto matches = [&](std::string_view name) { return vm::CHRMWD(name, pattern) == 0; };
  vm::P23INI();
  bool go_on = true;
  if (directives) {
    std::vector<std::string> names;
    for (int i = 0; i < zepdir.count; ++i) {
      const std::string n(vm::CFStr(zepdir.display[i], kDirWidth).trimmed());
      if (!n.empty() && matches(n)) names.push_back(n);
    }
    go_on = list("Directives:", names);
  }
  if (functions && go_on) {
    std::vector<std::string> names;
    for (int i = 0; i < kFunEntries; ++i) {
      const std::string n(vm::CFStr(zepfun.names[i], kFunWidth).trimmed());
      if (!n.empty() && matches(n)) names.push_back(n);
    }
    list("Functions:", names);
  }
  vm::P23END();
}

}  // namespace zep
