// Feature classes of a coverage, read from its feature class schema, and the
// kinds of table that file names denote.
#include <sys/stat.h>

#include <algorithm>
#include <array>
#include <cstring>
#include <ctime>
#include <memory>
#include <unordered_map>

#include "vpf/vpf_prop.hpp"
#include "vpf/vpf_table.hpp"
#include "vpf/vpf_util.hpp"
#include "vpf_internal.hpp"

namespace vpf {

using namespace detail;

// ------------------------------------------------------------ table kinds

namespace {

std::string prepared(std::string_view name) {
  std::string s(name);
  rtrim_white(s);
  return upper(s);
}

// The file name without directory and extension.
std::string base_name(std::string_view name) {
  std::string s = prepared(name);
  s = file_part(s);
  return s.substr(0, s.find('.'));
}

// The text from the last ".", or the whole name.
std::string suffix(std::string_view name) {
  std::string s = prepared(name);
  const std::size_t dot = s.find_last_of('.');
  return dot == std::string::npos ? s : s.substr(dot);
}

}  // namespace

int primitive_table_kind(std::string_view name) {
  const std::string b = base_name(name);
  static const char* kinds[] = {"EDG", "FAC", "TXT", "END", "CND"};
  for (int i = 0; i < 5; ++i)
    if (b == kinds[i]) return i + 1;
  return 0;
}

int is_primitive_table(std::string_view name) { return primitive_table_kind(name) ? 1 : 0; }

int feature_table_type(std::string_view name) {
  const std::string s = suffix(name);
  if (s == ".LFT") return 1;
  if (s == ".AFT") return 2;
  if (s == ".TFT") return 3;
  if (s == ".PFT") return 4;
  if (s == ".CFT") return 6;
  return 0;
}

int is_simple_feature_table(std::string_view name) {
  const int t = feature_table_type(name);
  return t >= 1 && t <= 4 ? 1 : 0;
}

int is_cft_table(std::string_view name) { return feature_table_type(name) == 6 ? 1 : 0; }

int is_feature_table(std::string_view name) { return feature_table_type(name) ? 1 : 0; }

int is_join_table(std::string_view name) {
  const std::string s = suffix(name);
  return s == ".CJT" || s == ".PJT" || s == ".LJT" || s == ".AJT" || s == ".TJT" ? 1 : 0;
}

int feature_class_prims::flag(int kind) const {
  switch (kind) {
    case EDGE: return edge;
    case FACE: return face;
    case TEXT: return text;
    case ENTITY_NODE: return entity_node;
    case CONNECTED_NODE: return connected_node;
    default: return 0;
  }
}

// ------------------------------------------------------------ FCS readers

namespace {

const char* cs(const std::string& s) { return s.c_str(); }

// The columns of a feature class schema the routines here read (the keys
// under either of their names).
enum fcs_column { FCS_CLASS, FCS_TABLE1, FCS_TABLE2, FCS_KEY1, FCS_KEY2, FCS_COLUMNS };

// A coverage's FCS as read for these routines: whether it is there and
// opened, which of the columns it has, and their text in each row read (the
// rows are read when it has FEATURE_CLASS).
struct fcs_table {
  bool exists = false, opened = false;
  bool complete = false;  // every row read
  std::array<bool, FCS_COLUMNS> has{};
  std::vector<std::array<std::string, FCS_COLUMNS>> rows;
};

fcs_table read_fcs(const std::string& path) {
  fcs_table f;
  bool absent = false;
  table_reader r(open_read_present(path, absent));
  f.exists = !absent;
  f.opened = r.ok();
  if (!f.opened) return f;
  const auto either = [&r](const char* a, const char* b) {
    const int c = find_column(a, r.t);
    return c >= 0 ? c : find_column(b, r.t);
  };
  const std::array<int, FCS_COLUMNS> col = {find_column("FEATURE_CLASS", r.t), find_column("TABLE1", r.t),
                                            find_column("TABLE2", r.t), either("TABLE1_KEY", "FOREIGN_KEY"),
                                            either("TABLE2_KEY", "PRIMARY_KEY")};
  for (int c = 0; c < FCS_COLUMNS; ++c) f.has[c] = col[c] >= 0;
  if (!f.has[FCS_CLASS]) return f;
  f.complete = true;
  f.rows.reserve(static_cast<std::size_t>(std::max<int32_t>(r.t.nrows, 0)));
  for (int32_t i = 1; i <= r.t.nrows; ++i) {
    row_type row = read_row_at(i, r.t);
    if (!row) {
      f.complete = false;
      break;
    }
    std::array<std::string, FCS_COLUMNS>& x = f.rows.emplace_back();
    for (int c = 0; c < FCS_COLUMNS; ++c)
      if (col[c] >= 0) x[c] = text_value(r.t, row.get(), col[c]);
  }
  return f;
}

// Which file a table name opens (the name, or the name with a dot), told by
// what makes it another file: device, inode, size and times.
struct file_identity {
  dev_t dev = 0;
  ino_t ino = 0;
  off_t size = 0;
  struct timespec mtime {
  }, ctime{};
  bool operator==(const file_identity& o) const {
    return dev == o.dev && ino == o.ino && size == o.size && mtime.tv_sec == o.mtime.tv_sec &&
           mtime.tv_nsec == o.mtime.tv_nsec && ctime.tv_sec == o.ctime.tv_sec && ctime.tv_nsec == o.ctime.tv_nsec;
  }
};

bool identity_of(const std::string& path, file_identity& id) {
  struct stat st {};
  if (::stat(path.c_str(), &st) != 0 && ::stat((path + ".").c_str(), &st) != 0) return false;
  if (!S_ISREG(st.st_mode)) return false;
  id = file_identity{st.st_dev, st.st_ino, st.st_size, st.st_mtim, st.st_ctim};
  return true;
}

// Whether the file was last changed long enough before `now` that a change
// after it gets other times: file systems stamp changes with a clock of a
// few milliseconds' grain, so a file rewritten at once in place, to the
// same size, could keep the times it had.
bool settled(const file_identity& id, std::time_t now) {
  constexpr std::time_t kGrain = 2;  // seconds, well above any stamp's grain
  return std::max(id.mtime.tv_sec, id.ctime.tv_sec) + kGrain < now;
}

// The FCS at `path`. An import asks the same FCS about each of its classes
// in turn; a reading that opened it, read every row and told nothing is
// kept with the identity of the file it read (taken before and after the
// reading, and the same), and given again while the name opens that same
// file unchanged. A file changed in the last seconds is read at each call,
// as is one whose reading failed, which each call reports.
std::shared_ptr<const fcs_table> fcs_of(const std::string& path) {
  struct kept {
    file_identity id;
    std::shared_ptr<const fcs_table> fcs;
  };
  thread_local std::unordered_map<std::string, kept> memo;
  file_identity id;
  const bool known = identity_of(path, id);
  const auto it = memo.find(path);
  if (known && it != memo.end() && it->second.id == id) return it->second.fcs;
  if (it != memo.end()) memo.erase(it);
  const int64_t told = vpf_error_count();
  const std::time_t now = std::time(nullptr);
  auto f = std::make_shared<const fcs_table>(read_fcs(path));
  file_identity after;
  if (known && settled(id, now) && f->opened && f->complete && vpf_error_count() == told && identity_of(path, after) &&
      after == id)
    memo.emplace(path, kept{id, f});
  return f;
}

}  // namespace

std::vector<std::string> coverage_feature_class_names(std::string_view library_path, std::string_view coverage,
                                                      int32_t& count) {
  count = 0;
  const char* me = "vpfprop::coverage_feature_class_names:";
  const std::string cov = join(library_path, coverage);
  const std::string path = join(cov, "fcs");
  const std::shared_ptr<const fcs_table> f = fcs_of(path);
  if (!f->exists) {
    vpf_error_print(me);
    vpf_error_printf("Invalid VPF coverage (%s) - missing FCS", cs(cov));
    return {};
  }
  if (!f->opened) {
    vpf_error_printf("%s Error opening %s", me, cs(path));
    return {};
  }
  if (!f->has[FCS_CLASS]) {
    vpf_error_print(me);
    vpf_error_printf("Invalid FCS (%s) - missing FEATURE_CLASS field", cs(path));
    return {};
  }
  // An FCS without rows names no class.
  std::vector<std::string> names;
  for (const auto& row : f->rows) {
    const std::string& v = row[FCS_CLASS];
    bool seen = false;
    for (auto it = names.rbegin(); it != names.rend() && !seen; ++it) seen = iequal(*it, v);
    if (!seen) names.push_back(v);
  }
  count = static_cast<int32_t>(names.size());
  return names;
}

std::vector<std::string> library_feature_class_names(std::string_view library_path, int32_t& count) {
  count = 0;
  if (!file_exists(library_path)) {
    vpf_error_printf("library_feature_class_names: %s not found", std::string(library_path).c_str());
    return {};
  }
  int32_t ncov = 0;
  const std::vector<std::string> covs = library_coverage_names(library_path, ncov);
  if (ncov == 0) {
    vpf_error_printf("library_feature_class_names: No coverages in library %s", std::string(library_path).c_str());
    return {};
  }
  std::vector<std::string> out;
  for (const std::string& c : covs) {
    int32_t n = 0;
    for (const std::string& fc : coverage_feature_class_names(library_path, c, n)) {
      std::string cov = c, cls = fc;
      rtrim_white(cov);
      rtrim_white(cls);
      out.push_back(cov + '\\' + cls);
    }
  }
  count = static_cast<int32_t>(out.size());
  return out;
}

namespace {

std::string class_table(std::string_view library_path, std::string_view coverage, int kind,
                        std::string_view feature_class) {
  const char* me = "vpfprop::feature_class_table:";
  const std::string cov = join(library_path, coverage);
  const std::string path = join(cov, "fcs");
  const std::shared_ptr<const fcs_table> f = fcs_of(path);
  if (!f->exists) {
    vpf_error_print(me);
    vpf_error_printf("Invalid VPF coverage (%s) - missing FCS", cs(cov));
    return {};
  }
  if (!f->opened) {
    vpf_error_printf("%s Error opening %s", me, cs(path));
    return {};
  }
  const char* missing = !f->has[FCS_CLASS]              ? "FEATURE_CLASS"
                        : !f->has[FCS_TABLE1]           ? "TABLE1"
                        : (kind && !f->has[FCS_TABLE2]) ? "TABLE2"
                                                        : nullptr;
  if (missing) {
    vpf_error_print(me);
    vpf_error_printf("Invalid FCS (%s) - missing %s field", cs(path), missing);
    return {};
  }
  bool matched = false;
  std::string result;
  for (const auto& row : f->rows) {
    if (!iequal(row[FCS_CLASS], feature_class)) continue;
    const std::string& table1 = row[FCS_TABLE1];
    // By kind, a row of the class counts only when it joins a feature
    // table to a primitive table of that kind.
    if (kind && (!is_feature_table(table1) || primitive_table_kind(row[FCS_TABLE2]) != kind)) continue;
    matched = true;
    if (!is_feature_table(table1)) continue;
    // Table names from the schema are opened inside the coverage only.
    if (!check_plain_name(table1, path)) continue;
    if (result.empty()) result = join(cov, lower(table1));
    else if (is_cft_table(table1)) result = join(cov, lower(table1));
  }
  if (!matched) {
    vpf_error_print(me);
    vpf_error_printf("Feature class (%s) not found in FCS (%s)", std::string(feature_class).c_str(), cs(path));
    return {};
  }
  if (result.empty()) {
    vpf_error_print(me);
    vpf_error_printf("(%s) - No feature table found for feature class %s", cs(path),
                     std::string(feature_class).c_str());
  }
  return result;
}

}  // namespace

std::string feature_class_table(std::string_view library_path, std::string_view coverage,
                                std::string_view feature_class) {
  return class_table(library_path, coverage, 0, feature_class);
}

std::string feature_class_table_by_type(std::string_view library_path, std::string_view coverage, int kind,
                                        std::string_view feature_class) {
  if (kind > 2200) kind -= 2200;
  if (kind < 1 || kind > 5) return {};
  return class_table(library_path, coverage, kind, feature_class);
}

namespace {

// What feature_class_primitive_type reads of a coverage's FCS, read once
// for the classes asked about in turn: how far the reading got and, for
// each row, the class and the primitive kinds of its two tables.
struct fcs_prims {
  std::string cov, path;
  bool exists = false, opened = false;
  const char* missing = nullptr;  // a column the FCS lacks
  bool complete = false;          // every row read
  struct row {
    std::string feature_class;
    int kinds[2] = {0, 0};
  };
  std::vector<row> rows;
};

fcs_prims read_fcs_prims(std::string_view library_path, std::string_view coverage) {
  fcs_prims f;
  f.cov = join(library_path, coverage);
  f.path = join(f.cov, "fcs");
  const std::shared_ptr<const fcs_table> t = fcs_of(f.path);
  f.exists = t->exists;
  if (!f.exists) return f;
  f.opened = t->opened;
  if (!f.opened) return f;
  f.missing = !t->has[FCS_CLASS]    ? "FEATURE_CLASS"
              : !t->has[FCS_TABLE1] ? "TABLE1"
              : !t->has[FCS_TABLE2] ? "TABLE2"
                                    : nullptr;
  if (f.missing) return f;
  f.complete = t->complete;
  f.rows.reserve(t->rows.size());
  for (const auto& row : t->rows) {
    fcs_prims::row& x = f.rows.emplace_back();
    x.feature_class = row[FCS_CLASS];
    x.kinds[0] = primitive_table_kind(row[FCS_TABLE1]);
    x.kinds[1] = primitive_table_kind(row[FCS_TABLE2]);
  }
  return f;
}

// feature_class_primitive_type of one class from what read_fcs_prims read,
// with the messages a reading of the FCS for that class gives.
feature_class_prims prims_of(const fcs_prims& f, std::string_view feature_class, const char* me) {
  feature_class_prims p;
  if (!f.exists) {
    vpf_error_print(me);
    vpf_error_printf("Invalid VPF coverage (%s) - missing FCS", cs(f.cov));
    return p;
  }
  if (!f.opened) {
    vpf_error_print(me);
    vpf_error_printf("Error opening %s", cs(f.path));
    return p;
  }
  if (f.missing) {
    vpf_error_print(me);
    vpf_error_printf("Invalid FCS (%s) - missing %s field", cs(f.path), f.missing);
    return p;
  }
  bool matched = false, found = false;
  int* flags[6] = {nullptr, &p.edge, &p.face, &p.text, &p.entity_node, &p.connected_node};
  for (const fcs_prims::row& x : f.rows) {
    if (!iequal(x.feature_class, feature_class)) continue;
    matched = true;
    for (const int k : x.kinds) {
      if (k) {
        *flags[k] = 1;
        found = true;
      }
    }
  }
  if (!matched) {
    vpf_error_print(me);
    vpf_error_printf("Feature class (%s) not found in FCS (%s)", std::string(feature_class).c_str(), cs(f.path));
  }
  if (!found) {
    vpf_error_print(me);
    vpf_error_printf("(%s) - No primitive table found for feature class %s", cs(f.path),
                     std::string(feature_class).c_str());
  }
  return p;
}

const char* const kPrimitiveTypeRoutine = "vpfprop::feature_class_primitive_type:";

}  // namespace

feature_class_prims feature_class_primitive_type(std::string_view library_path, std::string_view coverage,
                                                 std::string_view feature_class) {
  const char* me = kPrimitiveTypeRoutine;
  return prims_of(read_fcs_prims(library_path, coverage), feature_class, me);
}

std::vector<std::string> feature_classes_of_type(std::string_view library_path, std::string_view coverage, int kind,
                                                 int32_t& count) {
  count = 0;
  if (kind < 1 || kind > 5) return {};
  int32_t n = 0;
  std::vector<std::string> out;
  const std::vector<std::string> names = coverage_feature_class_names(library_path, coverage, n);
  if (names.empty()) return out;
  // The FCS read once for all its classes. One that could not be opened or
  // whose rows could not all be read is read again for each class after the
  // first, as a reading for each class reports what fails.
  const char* me = kPrimitiveTypeRoutine;
  const fcs_prims f = read_fcs_prims(library_path, coverage);
  const bool quiet = !f.exists || (f.opened && (f.missing || f.complete));
  bool first = true;
  for (const std::string& fc : names) {
    const bool again = !first && !quiet;
    const feature_class_prims p =
        again ? feature_class_primitive_type(library_path, coverage, fc) : prims_of(f, fc, me);
    first = false;
    if (p.flag(kind)) out.push_back(fc);
  }
  count = static_cast<int32_t>(out.size());
  return out;
}

std::string feature_class_description(std::string_view library_path, std::string_view coverage,
                                      std::string_view feature_class) {
  const char* me = "vpfprop::feature_class_description:";
  const std::string cov = join(library_path, coverage);
  const std::string fca = join(cov, "fca");
  if (!file_exists(fca)) {
    const std::string table = feature_class_table(library_path, coverage, feature_class);
    if (table.empty() || !file_exists(table)) {
      vpf_error_print(me);
      vpf_error_printf("%s not found", cs(table));
      return {};
    }
    table_reader r(table);
    if (!r.ok()) {
      vpf_error_print(me);
      vpf_error_printf("Error opening %s", cs(table));
      return {};
    }
    return r.t.description;
  }
  table_reader r(fca);
  if (!r.ok()) {
    vpf_error_printf("%s Error opening %s", me, cs(fca));
    return {};
  }
  const int fc = find_column("FCLASS", r.t);
  if (fc < 0) {
    vpf_error_print(me);
    vpf_error_printf("Invalid FCA (%s) - missing FCLASS field", cs(fca));
    return {};
  }
  int desc = find_column("DESCRIPTION", r.t);
  if (desc < 0) desc = find_column("DESCR", r.t);
  if (desc < 0) {
    vpf_error_print(me);
    vpf_error_printf("Invalid FCA (%s) - missing DESCRIPTION field", cs(fca));
    return {};
  }
  for (int32_t i = 1; i <= r.t.nrows; ++i) {
    row_type row = read_row_at(i, r.t);
    if (!row) break;
    if (iequal(text_value(r.t, row.get(), fc), feature_class)) return text_value(r.t, row.get(), desc);
  }
  vpf_error_print(me);
  vpf_error_printf("Feature class (%s) not found in FCA (%s)", std::string(feature_class).c_str(), cs(fca));
  return {};
}

std::string feature_class_table_description(std::string_view table_path) {
  const std::string path(table_path);
  if (!file_exists(path)) {
    vpf_error_printf(" feature_class_table_description: %s not found", cs(path));
    return {};
  }
  table_reader r(path);
  if (!r.ok()) {
    vpf_error_printf("feature_class_table_description: Error opening %s", cs(path));
    return {};
  }
  return r.t.description;
}

int get_relationship_type(std::string_view library_path, std::string_view coverage, std::string_view feature_class) {
  const std::string path = join(join(library_path, coverage), "fcs");
  const std::shared_ptr<const fcs_table> f = fcs_of(path);
  if (!f->exists) {
    vpf_error_printf("get_relationship_type:: File %s does not exist.", cs(path));
    return 0;
  }
  if (!f->opened) {
    vpf_error_printf(" get_relationship_type:: Error opening %s.", cs(path));
    return 0;
  }
  const char* missing = !f->has[FCS_CLASS]    ? "FEATURE_CLASS"
                        : !f->has[FCS_TABLE1] ? "TABLE1"
                        : !f->has[FCS_TABLE2] ? "TABLE2"
                                              : nullptr;
  if (missing) {
    vpf_error_printf("get_relationship_type:: %s column does not exist in %s.", missing, cs(path));
    return 0;
  }
  if (!f->has[FCS_KEY1]) {
    vpf_error_printf(" get_relationship_type:: TABLE1_KEY (or FOREIGN_KEY) column does not exist in %s.", cs(path));
    return 0;
  }
  if (!f->has[FCS_KEY2]) {
    vpf_error_printf(" get_relationship_type:: TABLE2_KEY (or PRIMARY_KEY) column does not exist in %s.", cs(path));
    return 0;
  }
  bool feature_to_prim = false, prim_to_feature = false;
  for (const auto& row : f->rows) {
    if (!iequal(trim_white(row[FCS_CLASS]), feature_class)) continue;
    const std::string a = trim_white(row[FCS_TABLE1]), b = trim_white(row[FCS_TABLE2]);
    const std::string ka = trim_white(row[FCS_KEY1]), kb = trim_white(row[FCS_KEY2]);
    if (is_join_table(a) || is_join_table(b)) return 4;
    const bool fa = is_feature_table(a), fb = is_feature_table(b), pa = is_primitive_table(a),
               pb = is_primitive_table(b);
    if ((fa && pb && iequal(kb, "ID")) || (!fa && fb && pa && iequal(ka, "ID"))) feature_to_prim = true;
    if ((pa && fb && iequal(kb, "ID")) || (!pa && pb && fa && iequal(ka, "ID"))) prim_to_feature = true;
  }
  if (feature_to_prim && prim_to_feature) return 1;
  if (feature_to_prim) return 3;
  if (prim_to_feature) return 2;
  return 0;
}

}  // namespace vpf
