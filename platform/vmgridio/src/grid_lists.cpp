#include "vmgridio/grid_lists.hpp"

#include <sys/stat.h>

#include <cstring>
#include <string>

#include "store.hpp"
#include "vmbase/dirservices.hpp"
#include "vmbase/path.hpp"
#include "vmfeat/mero.hpp"

namespace vm {
namespace {

bool regular_file(const std::string& path) {
  struct stat st {};
  return ::stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

}  // namespace

// Entries of type 2 (directories) that pass `test`, from `position` on.
void WorkspaceDirectories(CFStr workspace, const int& maximum, int& position, char* names, const int& width, int& count,
                          int& status, int (*test)(CFStr)) {
  count = 0;
  int flag = 0;
  if (WRKEXI(workspace, flag) == 0) {
    status = -1;
    return;
  }
  const std::string dir = base::aname(workspace.trimmed(), 0);
  int channel = 0, st = 0;
  DOPEN(CFStr(dir), channel, st);
  if (st != 0) {
    status = st;
    return;
  }
  int ordinal = 0;
  char entry[128];
  while (count < maximum) {
    int kind = 0;
    DENTRY(channel, FStr(entry, sizeof entry), kind, st);
    if (st != 0) break;
    ++ordinal;
    if (ordinal < position) continue;
    ++position;
    if (kind != kEntryDir) continue;
    const std::string name = FStr(entry, sizeof entry).str();
    if (test(CFStr(dir + "/" + name)) == 0) continue;
    if (width > 0) {
      FStr out(names + static_cast<std::size_t>(count) * static_cast<std::size_t>(width), width);
      out.assign(name);
    }
    ++count;
  }
  DCLOSE(channel);
  status = st == -1 ? 0 : st;
}

int GRDEXI(CFStr name) {
  const std::string dir(name.trimmed());
  if (dir.empty()) return 0;
  grid::Header h;
  std::string reason;
  if (grid::read_header(dir, h, reason) && h.kind == "grid") return 1;
  return regular_file(dir + "/hdr.adf") ? 1 : 0;
}

int STKEXI(CFStr name) {
  const std::string dir(name.trimmed());
  if (dir.empty()) return 0;
  return regular_file(dir + "/stk.adf") ? 1 : 0;
}

void WRKGRD(CFStr workspace, const int& maximum, int& position, char* names, const int& width, int& count,
            int& status) {
  WorkspaceDirectories(workspace, maximum, position, names, width, count, status, GRDEXI);
}

}  // namespace vm
