#include "voklib/binsys.hpp"

#include <cctype>
#include <string>

#include "vmbase/components.hpp"
#include "vmbase/dirservices.hpp"
#include "vmbase/msg.hpp"
#include "vmbase/path.hpp"
#include "vmbase/vfile.hpp"
#include "vmfeat/coverage.hpp"
#include "vmfeat/mero.hpp"
#include "vmfeat/table_options.hpp"
#include "vmbase/text.hpp"

namespace vok {
namespace {

constexpr int kPathWidth = vm::kPathWidth;

// Component codes of the index files by kind.
constexpr int kPointIndex = 46, kArcIndex = 47, kPolygonIndex = 48, kAnnotationIndex = 49, kRegionIndex = 93;
constexpr int kAddressData = 43;

// The subclass lists of annotation and regions.
constexpr int kAnnotationClass = 6, kRegionClass = 11;

// Table codes of the turntable and the address table.
constexpr int kTurntable = 10, kAddressTable = 11;

void report(std::string_view text, vm::CFStr value) {
  vm::MESCHR(value);
  vm::NONFTL(vm::CFStr(text));
}

// The index file of a kind, or empty.
std::string index_file(vm::CFStr coverage, vm::CFStr subclass, int kind) {
  char full[kPathWidth];
  int st = -1;
  switch (kind) {
    case 1: st = vm::ANAME(coverage, full, kPointIndex); break;
    case 2: st = vm::ANAME(coverage, full, kArcIndex); break;
    case 3: st = vm::ANAME(coverage, full, kPolygonIndex); break;
    case 4: vm::FNAME(coverage, subclass, full, kAnnotationIndex, st); break;
    case 5: vm::FNAME(coverage, subclass, full, kRegionIndex, st); break;
    default: break;
  }
  return st == 0 ? vm::FStr(full).str() : std::string();
}

// Deletes the index of one kind when it exists. Status as BINDEL.
int delete_index(vm::CFStr coverage, vm::CFStr subclass, int kind) {
  int exists = 0, st = 0;
  BINEX2(coverage, subclass, kind, exists, st);
  if (st != 0) {
    report("Unable to read %1%'s BND.", coverage);
    return -1;
  }
  if (exists != 1) return 0;
  int del = 0;
  vm::VDELET(vm::CFStr(index_file(coverage, subclass, kind)), del);
  if (del == 0) return 0;
  switch (kind) {
    case 1: report("Unable to delete point index for %1%.", coverage); break;
    case 2: report("Unable to delete arc index for %1%.", coverage); break;
    case 3: report("Unable to delete polygon index for %1%.", coverage); break;
    default:
      vm::MESCHR(subclass);
      vm::MESCHR(coverage);
      vm::NONFTL(std::string_view(kind == 4 ? "Unable to delete annotation.%1% index for %2%."
                                            : "Unable to delete region.%1% index for %2%."));
      break;
  }
  return -2;
}

// Deletes the indexes of every subclass of a list. Status as BINDEL.
int delete_subclass_indexes(vm::CFStr coverage, int list_class, int kind) {
  int ch = 0, st = 0;
  vm::COPEN(coverage, list_class, ch, st);
  if (st != 0 || ch <= 0) {
    report("Unable to open %1%.", coverage);
    return -3;
  }
  for (;;) {
    int cls = 0, attr = 0;
    char sub[32];
    vm::CENTRY(ch, cls, sub, attr);
    if (cls == 0) break;
    if (const int d = delete_index(coverage, sub, kind); d != 0) {
      vm::CCLOSE(ch);
      return d;
    }
  }
  vm::CCLOSE(ch);
  return 0;
}

std::string upper(std::string_view s) { return vm::base::upper(s); }

struct HistoryName {
  std::string prefix;
  std::string kind;  // as written in the name
};

HistoryName split_history_name(const std::string& name, bool form83) {
  if (form83) {
    const auto dot = name.rfind('.');
    if (dot == std::string::npos) return {name, ""};
    const std::string ext = name.substr(dot + 1);
    if (upper(ext) == "ADF") return {"", name.substr(0, dot)};
    return {name.substr(0, dot), ext};
  }
  if (name.size() < 4) return {"", name};
  return {name.substr(0, name.size() - 3), name.substr(name.size() - 3)};
}

// The target's name of a history file, or empty when the entry is none.
std::string history_target(const std::string& entry, bool source83, bool target83) {
  const HistoryName h = split_history_name(entry, source83);
  const std::string kind = upper(h.kind);
  const bool own = kind == "ARH" || kind == "LAH" || kind == "CNH" || (kind == "PAH" && h.prefix.empty());
  const bool subclass = kind == "TXH" || kind == "RXH" || (kind == "PAH" && !h.prefix.empty());
  if (own) {
    if (!target83) return h.kind;
    char out[kPathWidth];
    int st = 0;
    vm::EEXTND(vm::CFStr(h.kind), "ADF", out, st);
    return st == 0 ? vm::FStr(out).str() : std::string();
  }
  if (!subclass) return {};
  if (source83 == target83) return entry;
  if (target83) return h.prefix.empty() ? h.kind + ".ADF" : h.prefix + "." + h.kind;
  return h.prefix + h.kind;
}

// The names of a coverage's turntable or address table.
struct CoverageTable {
  char dir[kPathWidth];
  char user[8];
  char stem[32];
  char table[32];
  bool named = false;
};

bool name_table(vm::CFStr coverage, int code, CoverageTable& t) {
  int st = 0;
  vm::MERARC(coverage, t.dir, t.user, t.stem, st);
  if (st == 0) vm::MERNAM(t.stem, code, t.table, st);
  return t.named = st == 0;
}

void copy_table(vm::CFStr source, vm::CFStr target, int code, int& status) {
  CoverageTable from, to;
  int src = 0, nrec = 0, reclen = 0;
  if (name_table(source, code, from)) vm::MEROPN(from.table, from.dir, from.user, 1, src, nrec, reclen);
  if (src <= 0) {
    status = -1;
    return;
  }
  int dst = 0;
  if (!name_table(target, code, to) || vm::MERDEF(to.table, to.dir, to.user, src, dst) != 0 || dst <= 0) {
    vm::MERCLS(src);
    status = -2;
    return;
  }
  int st = 0;
  if (code == kAddressTable) {
    char data[kPathWidth];
    st = vm::ANAME(target, data, kAddressData);
    if (st == 0) vm::MERXTN(dst, data, st);
    if (st != 0) {
      vm::MERCLS(src);
      vm::MERCLS(dst);
      status = st;
      return;
    }
  }
  int copied = 0;
  vm::MERCPY(src, dst, copied);
  if (code == kAddressTable && copied == 0) vm::CNITEM(dst, from.stem, to.stem, st);
  vm::MERCLS(dst);
  if (copied != 0) {
    // Records were lost: the copy is no copy.
    vm::MERCLS(src);
    status = -3;
    return;
  }
  vm::MEROPN(to.table, to.dir, to.user, 1, dst, nrec, reclen);
  vm::MERXCP(src, dst, status);
  vm::MERCLS(src);
  if (dst > 0) vm::MERCLS(dst);
}

}  // namespace

void BINEX2(vm::CFStr coverage, vm::CFStr subclass, const int& kind, int& exists, int& status) {
  exists = 0;
  double box[4] = {};
  int st = 0;
  vm::BOXGET(coverage, box, st);
  if (st != 0) {
    report("Coverage %1% does not exist.", coverage);
    status = -1;
    return;
  }
  if (kind < 1 || kind > kIndexKinds) {
    status = -2;
    return;
  }
  status = 0;
  const std::string file = index_file(coverage, subclass, kind);
  if (file.empty()) return;
  int ch = 0, type = 0, info[4] = {}, open = 0;
  vm::VOPEN(vm::CFStr(file), 1, 0, ch, type, info, open);
  if (open != 0 || ch <= 0) return;
  exists = 1;
  vm::VCLOSE(ch, open);
}

void BINEXI(vm::CFStr coverage, const int& kind, int& exists, int& status) {
  BINEX2(coverage, " ", kind, exists, status);
}

void BINDEL(vm::CFStr coverage, const int& kind, int& status) {
  status = 0;
  for (int k = 1; k <= 3; ++k) {
    if (kind != 0 && kind != k) continue;
    if ((status = delete_index(coverage, " ", k)) != 0) return;
  }
  if (kind == 0 || kind == 4) {
    if ((status = delete_subclass_indexes(coverage, kAnnotationClass, 4)) != 0) return;
  }
  if (kind == 0 || kind == 5) status = delete_subclass_indexes(coverage, kRegionClass, 5);
}

void copy_history(vm::CFStr source, vm::CFStr target, bool source83, bool target83, int& status) {
  int ch = 0, st = 0;
  vm::DOPEN(source, ch, st);
  if (st != 0 || ch <= 0) {
    vm::MESCHR(source);
    vm::MESRTN("VSCOPY_HIST");
    vm::NONFTL("Error accessing coverage %1%.");
    status = -1;
    return;
  }
  status = 0;
  for (;;) {
    char entry[kPathWidth];
    int kind = 0;
    vm::DENTRY(ch, entry, kind, st);
    if (st != 0) break;
    if (kind != vm::kEntryFile) continue;
    const std::string name = vm::FStr(entry).str();
    const std::string to = history_target(name, source83, target83);
    if (to.empty()) continue;
    char from_path[kPathWidth], to_path[kPathWidth];
    int j1 = 0, j2 = 0, copy = -1;
    vm::EJOIN(source, vm::CFStr(name), from_path, j1);
    vm::EJOIN(target, vm::CFStr(to), to_path, j2);
    if (j1 == 0 && j2 == 0) vm::VCOPY(from_path, to_path, copy);
    if (copy < 0) {
      vm::DCLOSE(ch);
      vm::MESCHR(j2 == 0 ? vm::CFStr(to_path) : vm::CFStr(to));
      vm::MESRTN("VSCOPY_HIST");
      vm::NONFTL("Error creating history file %1%.");
      status = -2;
      return;
    }
  }
  vm::DCLOSE(ch);
}

void VSCOPY_HIST(vm::CFStr source, vm::CFStr target, int& status) {
  // The workspace of a coverage directory is the directory it lies in.
  char source_ws[kPathWidth], target_ws[kPathWidth];
  vm::EDIR(source, source_ws);
  vm::EDIR(target, target_ws);
  copy_history(source, target, vm::IS83WORKSPACE(source_ws) != 0, vm::IS83WORKSPACE(target_ws) != 0, status);
}

void CPYTRN(vm::CFStr source, vm::CFStr target, int& status) { copy_table(source, target, kTurntable, status); }

void CPYADD(vm::CFStr source, vm::CFStr target, int& status) { copy_table(source, target, kAddressTable, status); }

int binex2C(const char* coverage, const char* subclass, int kind, int* status) {
  int exists = 0;
  int st = 0;
  BINEX2(std::string_view(coverage ? coverage : ""), std::string_view(subclass ? subclass : ""), kind, exists, st);
  if (status) *status = st;
  return exists;
}

int bindelC(const char* coverage, int kind) {
  int st = 0;
  BINDEL(std::string_view(coverage ? coverage : ""), kind, st);
  return st;
}

}  // namespace vok
