#include "vmbase/i18n.hpp"

#include <algorithm>

namespace vm {
namespace {

struct State {
  bool vok = true, zep = true;
  std::string domain;
  std::vector<std::pair<std::string, std::string>> bound;  // oldest first
};

State& st() {
  static State s;
  return s;
}

}  // namespace

void I18NVOK(const int& off) { st().vok = off == 0; }
void I18NZEP(const int& off) { st().zep = off == 0; }

void I18NSET(const int& code, CFStr name) {
  if (code == 2) st().domain = std::string(name.trimmed());
}

void I18NDOM(const int& code, FStr name) { name.assign(code == 2 ? st().domain : std::string()); }

void I18NSUB(CFStr, CFStr text, FStr translation) {
  translation.assign(text.view().substr(0, static_cast<std::size_t>(std::max(translation.n, 0))));
}

void I18NBIND(const int& code, CFStr name, CFStr path) {
  if (code != 2) return;
  auto& b = st().bound;
  const std::string n(name.trimmed());
  b.erase(std::remove_if(b.begin(), b.end(), [&](const auto& e) { return e.first == n; }), b.end());
  b.emplace_back(n, std::string(path.trimmed()));
}

void I18NDROP(const int& code, CFStr name) {
  if (code != 2) return;
  auto& b = st().bound;
  const std::string n(name.trimmed());
  b.erase(std::remove_if(b.begin(), b.end(), [&](const auto& e) { return e.first == n; }), b.end());
}

namespace base {

bool i18n_vok_on() { return st().vok; }
bool i18n_zep_on() { return st().zep; }
std::string i18n_domain() { return st().domain; }
std::vector<std::pair<std::string, std::string>> i18n_bound() { return {st().bound.rbegin(), st().bound.rend()}; }

}  // namespace base
}  // namespace vm
