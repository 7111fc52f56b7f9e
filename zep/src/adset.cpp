// &SET name [= | :=] [value]: assigns a variable; a value with an inner
// blank that reads as a numeric or logical expression is stored evaluated.
#include "handler_words.hpp"
#include "vmbase/text.hpp"
#include "vmfeat/mexpr.hpp"
#include "zep/symbols.hpp"

namespace zep {

bool words::evaluate(std::string& value) {
  // The feature library's own report of a text that is no expression is not
  // this directive's.
  const bool info = vm::base::info_enabled(), all = vm::base::all_enabled();
  int condition = 0;
  vm::MESSEV(condition);
  vm::MESOFF(1);
  int type = 0, h = 0;
  vm::MERTRN(-1, value, type, h);
  if (!all) vm::MESOFF(1);
  else if (!info) vm::MESON(), vm::MESOFF(0);
  else vm::MESON();
  vm::MESSET(condition);
  if (h <= 0) return true;
  if (type == 3) {
    vm::MERCLE(h);
    return true;
  }
  double v = 0;
  int st = 0;
  vm::MEREVL(h, 0, v, st);
  vm::MERCLE(h);
  if (st != 0) {
    words::fail("Unable to evaluate expression");
    return false;
  }
  if (type == 2) {
    value = v == 1 ? ".TRUE." : ".FALSE.";
    return true;
  }
  char text[32];
  vm::CHRDBL(v, text);
  if (text[0] == '*') {
    words::fail("Error converting floating point value");
    return false;
  }
  value = std::string(vm::CFStr(text).trimmed());
  return true;
}

void ADSET(int& status) {
  status = 0;
  const words::Word name = words::next();
  if (name.none() || name.kind != 2) {
    words::release_line();
    ZEPECX();
    status = words::usage(25);
    return;
  }
  if (words::is_quoted(name.text)) {
    const std::string shown = words::shown(name.text);
    words::release_line();
    status = words::fail("Invalid variable name:  %1%", shown);
    return;
  }
  std::string var = name.text;
  if (var.size() > 128) var.resize(128);
  const int after_name = zepcmn.m.w.scnpos;
  const words::Word sign = words::next();
  if (sign.none() || (sign.text != "=" && sign.text != ":=")) zepcmn.m.w.scnpos = static_cast<word>(after_name);
  const std::string line = text::current_line();
  const std::size_t from = std::min(static_cast<std::size_t>(std::max<int>(zepcmn.m.w.scnpos - 1, 0)), line.size());
  std::string value = line.substr(from);
  if (text::restore(value, 1) != 0) {
    status = -1;
    return;
  }
  text::set_current_line(line.substr(0, from) + value);
  value = words::trimmed(value);
  if (value.empty()) {
    value = " ";
  } else if (value.find(' ') != std::string::npos && !words::evaluate(value)) {
    status = -1;
    return;
  }
  SYMSET(var, value, static_cast<int>(value.size()));
  ZEPECX();
}

}  // namespace zep
