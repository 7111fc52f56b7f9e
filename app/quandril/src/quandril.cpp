#include "quandril.hpp"

#include <optional>

#include "projectsys/prjcall.hpp"
#include "vmbase/msg.hpp"
#include "vmbase/safe_path.hpp"

namespace quandril {

bool reached_safely(const std::string& path, std::string_view shown) {
  const std::optional<std::string> link = vm::base::safe::refused_link(path);
  if (!link) return true;
  vm::MESCHR(shown);
  vm::MESCHR(*link);
  vm::NONFTL("Cannot use %1%: %2% is a link of another user in a folder that others may write.");
  return false;
}

void PRJREG(int& status) {
  prj::parser_build() = prj::ParserBuild{0.0, true};
  prj::PRJREG(status);
}

}  // namespace quandril
