#include "vmbase/baseops.hpp"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <string>

#include "vmbase/i18n.hpp"
#include "vmbase/msg.hpp"

namespace vm {

const char* QORA_getenv(const char* name) { return name ? std::getenv(name) : nullptr; }

int meswhoC(char* name, int size) {
  if (!name || size <= 0) return 0;
  const std::string who = meswho();
  const std::size_t n = std::min<std::size_t>(who.size(), static_cast<std::size_t>(size - 1));
  std::memcpy(name, who.data(), n);
  name[n] = '\0';
  return static_cast<int>(n);
}

const char* i18nsubC(const char*, const char* text) { return text; }

const char* i18ndomC(int code) {
  // The C form hands out the text of the latest call.
  static std::string name;
  name = code == 2 ? base::i18n_domain() : std::string();
  return name.c_str();
}

int bAm_I_ZUB() { return 0; }

}  // namespace vm
