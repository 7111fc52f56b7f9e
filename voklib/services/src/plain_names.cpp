#include "plain_names.hpp"

#include <cctype>

#include "vmbase/dirservices.hpp"
#include "vmbase/msg.hpp"

namespace vok {

bool plain_name(std::string_view n) {
  if (n.empty() || n.size() > 32 || n.front() == '.' || n.find("..") != std::string_view::npos) return false;
  for (const char c : n) {
    const auto u = static_cast<unsigned char>(c);
    if (!std::isalnum(u) && c != '_' && c != '$' && c != '#' && c != '-' && c != '.') return false;
  }
  return true;
}

namespace {
void refuse(std::string_view name) {
  vm::MESCHR(name);
  vm::WARN("Name \"%1%\" refused: not a plain name.");
}
}  // namespace

bool check_plain(std::string_view name, bool report) {
  if (plain_name(name)) return true;
  if (report) refuse(name);
  return false;
}

std::string join_under(std::string_view base, std::initializer_list<std::string_view> parts, bool report) {
  std::string r(base);
  while (r.size() > 1 && r.back() == '/') r.pop_back();
  for (const std::string_view p : parts) {
    if (!plain_name(p)) {
      if (report) refuse(p);
      return {};
    }
    r += "/";
    r += p;
  }
  if (!vm::base::path_under(base, r)) {
    if (report) refuse(r);
    return {};
  }
  return r;
}

}  // namespace vok
