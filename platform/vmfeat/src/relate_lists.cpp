#include "vmfeat/relate_lists.hpp"

#include <array>
#include <cerrno>
#include <cstring>
#include <fstream>
#include <string>
#include <string_view>

#include "vmbase/atomic.hpp"
#include "vmbase/msg.hpp"

namespace vm {
namespace {

constexpr std::string_view kHeader = "RELATES 1";
// Widths of the fields, in the order of RelateEntry.
constexpr std::array<std::size_t, 7> kWidths{32, 128, 32, 16, 32, 16, 2};
// More relates than this in one file is damage, not a list.
constexpr std::size_t kMaxRelates = 4096;

std::vector<RelateEntry>& list() {
  static std::vector<RelateEntry> relates;
  return relates;
}

std::array<std::string*, 7> fields(RelateEntry& e) {
  return {&e.name, &e.table, &e.database, &e.item, &e.column, &e.type, &e.access};
}

bool valid(RelateEntry& e) {
  const auto f = fields(e);
  for (std::size_t i = 0; i < f.size(); ++i) {
    const std::string& v = *f[i];
    if (v.empty() || v.size() > kWidths[i] || v.find_first_of("\r\n") != std::string::npos) return false;
  }
  return true;
}

bool known(const std::vector<RelateEntry>& l, const std::string& name) {
  for (const RelateEntry& e : l)
    if (e.name == name) return true;
  return false;
}

}  // namespace

const std::vector<RelateEntry>& relate_list() { return list(); }

void reliniC() { list().clear(); }

int reladdC(const char* name, const char* table, const char* database, const char* item, const char* column,
            const char* type, const char* access) {
  const char* in[] = {name, table, database, item, column, type, access};
  for (const char* p : in)
    if (p == nullptr) return -1;
  RelateEntry e{name, table, database, item, column, type, access};
  if (!valid(e) || known(list(), e.name) || list().size() >= kMaxRelates) return -1;
  list().push_back(std::move(e));
  return 0;
}

int relsavC(const char* path) {
  if (path == nullptr || *path == '\0') return -1;
  std::string text(kHeader);
  text += '\n';
  for (RelateEntry e : list())
    for (const std::string* f : fields(e)) text += *f + '\n';
  errno = 0;
  if (base::commit_file(path, text)) return 0;
  // Reported with the system's reason.
  const int why = errno;
  MESCHR(CFStr(std::string("cannot write: ") + std::strerror(why != 0 ? why : ENOSPC)));
  MESCHR(CFStr(std::string(path)));
  MESRTN("relate list");
  NONFTL("%1%: %2%");
  return -1;
}

int relrstC(const char* path) {
  if (path == nullptr) return -1;
  std::ifstream in(path);
  std::string line;
  if (!in || !std::getline(in, line) || line != kHeader) return -1;
  std::vector<RelateEntry> read;
  for (;;) {
    RelateEntry e;
    const auto f = fields(e);
    if (!std::getline(in, *f[0])) break;
    for (std::size_t i = 1; i < f.size(); ++i)
      if (!std::getline(in, *f[i])) return -1;
    if (!valid(e) || known(read, e.name) || read.size() >= kMaxRelates) return -1;
    read.push_back(std::move(e));
  }
  list() = std::move(read);
  return 0;
}

}  // namespace vm
