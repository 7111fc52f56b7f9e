#include "vmfeat/table_listing.hpp"

#include <filesystem>
#include <string>
#include <system_error>

#include "vmbase/cliaids.hpp"
#include "vmfeat/mero.hpp"

namespace vm {

void DIRMAT(CFStr dir, CFStr user, CFStr pattern, int& status) {
  const std::filesystem::path merodir = feat::resolve_mero_dir(std::string(dir.trimmed()));
  std::error_code ec;
  if (!std::filesystem::is_regular_file(merodir / "vok.dir", ec)) {
    status = -1;
    return;
  }
  status = 0;
  std::string u(user.trimmed());
  if (u.empty()) u = "VOK";
  P23INI();
  int stop = 0;
  const std::string head = " Tables in " + std::string(dir.trimmed()) + ":";
  P23WRT(CFStr(head), static_cast<int>(head.size()), stop);
  for (const feat::DirEntry& e : feat::list_tables(merodir, u)) {
    if (stop != 0) break;
    if (e.free || CHRMWD(CFStr(e.name), pattern) != 0) continue;
    const std::string line = "   " + e.name;
    P23WRT(CFStr(line), static_cast<int>(line.size()), stop);
  }
  P23END();
}

}  // namespace vm
