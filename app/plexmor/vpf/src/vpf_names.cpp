// VPF names and existence tests.
#include <sys/stat.h>

#include <algorithm>
#include <cctype>
#include <cstring>

#include "vmbase/path.hpp"
#include "vpf/vpf_names.hpp"
#include "vpf/vpf_prim.hpp"
#include "vpf/vpf_util.hpp"
#include "vpf_internal.hpp"

namespace vpf {

namespace {

// Judges directory, file and column names against the character sets below, derives index file
// names and column names from item names, and tests which tables exist. vpfillegal_name is the
// shared judge: build_tindex_name and item_to_col first try a name as given, replace characters
// only when it is refused, then ask again. The existence tests for edge and face tables all go
// through vpfexist_in to vpfexist.
constexpr std::string_view kFirst = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789";
constexpr std::string_view kName = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789_";
constexpr std::string_view kExtension = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz";
constexpr std::string_view kColumn = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789_$#-./";

bool all_in(std::string_view s, std::string_view set) { return s.find_first_not_of(set) == std::string_view::npos; }

// A plain name: no separator, not "." or "..".
bool plain_name(std::string_view name) {
  // Looser than detail::plain_name: a backslash and control characters other than NUL pass here.
  return !name.empty() && name.find('/') == std::string_view::npos && name.find('\0') == std::string_view::npos &&
         name != "." && name != "..";
}

// The extension of a name replaced by (or, without one, given) `ext`.
std::string with_extension(std::string_view name, std::string_view ext) {
  // Cuts at the first dot, so "a.b.c" with "ti" becomes "a.ti"; without a dot, substr gets npos
  // and keeps the whole name.
  std::string r(name.substr(0, name.find('.')));
  r += '.';
  r += ext;
  return r;
}

// An item name as the base library's item-name test sees it: 1 to 16
// printable characters without blanks.
bool item_name_ok(std::string_view name) {
  if (name.empty() || name.size() > 16) return false;
  for (char c : name)
    if (!std::isgraph(static_cast<unsigned char>(c))) return false;
  return true;
}

}  // namespace

bool vpfexist(std::string_view path) {
  if (path.empty()) return false;
  const std::string p(path);
  // A table also counts as present when its file name carries a trailing dot, so "edg" is found as
  // "edg." too.
  return vm::base::exists(p) || vm::base::exists(p + ".");
}

bool vpfexist_in(std::string_view directory, std::string_view table) {
  if (!plain_name(table)) return false;
  return vpfexist(detail::join(directory, table));
}

bool has_tileref(std::string_view library) {
  struct stat st {};
  const std::string tileref = detail::join(library, "tileref");
  // `st` holds a mode only after stat succeeds, so that test must come first.
  if (::stat(tileref.c_str(), &st) != 0 || !S_ISDIR(st.st_mode)) return false;
  return !primitive_feature_table(tileref, FACE).empty();
}

bool has_edge_tables(std::string_view coverage) { return vpfexist_in(coverage, "edg") && vpfexist_in(coverage, "ebr"); }

bool has_face_tables(std::string_view coverage) {
  return vpfexist_in(coverage, "fac") && vpfexist_in(coverage, "rng") && vpfexist_in(coverage, "fbr");
}

int vpfillegal_name(std::string_view name, int kind) {
  // A digit may lead a name but an underscore may not; the empty test guards name[0].
  if (name.empty() || kFirst.find(name[0]) == std::string_view::npos) return -1;
  switch (kind) {
    case VPF_DIRECTORY_NAME:
      if (name.size() > 8) return -1;
      return all_in(name, kName) ? 0 : -1;
    case VPF_FILE_NAME: {
      // The order of the length tests picks the code: "abcdefghij.lti" has 14 characters and gives
      // -3, "abcdefghi.l" fits in 12 but has a base of 9 and gives -2.
      if (name.size() > 12) return -3;
      const std::size_t dot = name.find('.');
      const std::string_view base = name.substr(0, dot);
      if (base.size() > 8) return -2;
      if (dot == std::string_view::npos) return all_in(name, kName) ? 0 : -1;
      if (!all_in(base, kName)) return -1;
      // A second dot lands in the extension and fails its letters-only set, so "a.b.c" gives -1,
      // while an empty extension as in "a." passes.
      const std::string_view ext = name.substr(dot + 1);
      if (ext.size() > 3) return -1;
      if (ext.find_first_of("Xx") != std::string_view::npos) return -1;
      return all_in(ext, kExtension) ? 0 : -1;
    }
    case VPF_COLUMN_NAME:
      if (name.size() > 16) return -1;
      return all_in(name, kColumn) ? 0 : -1;
    default: vpf_error_print("vpfillegal_name.c: Check invalid type."); return 0;
  }
}

int build_tindex_name(int kind, std::string_view item, std::string& dest) {
  std::string base(item.substr(0, 8));
  for (char& c : base) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  // For kind 1, "ROAD#TYPE" is cut and lowered to "road#typ", refused for its '#', and ends as
  // "road_typ.lti", just within the 12 characters allowed.
  if (vpfillegal_name(base, VPF_FILE_NAME) != 0)
    for (char& c : base)
      if (kName.find(c) == std::string_view::npos) c = '_';
  std::string_view ext;
  switch (kind) {
    case 1: ext = "lti"; break;
    case 2: ext = "ati"; break;
    case 3: ext = "tti"; break;
    case 4:
    case 5: ext = "pti"; break;
    default: ext = "ti"; break;
  }
  dest = with_extension(base, ext);
  // A name still illegal is only reported: `dest` keeps it and the result stays 0.
  if (vpfillegal_name(dest, VPF_FILE_NAME) != 0)
    vpf_error_printf("build_tindex_name: Illegal thematic index name <%s>", dest.c_str());
  return 0;
}

int item_to_col(std::string_view item, std::string& dest) {
  // `item` must not view `dest`, whose text is dropped here before `item` is read.
  dest.clear();
  if (item.empty()) return -1;
  if (vpfillegal_name(item, VPF_COLUMN_NAME) == 0) {
    dest.assign(item);
    return 0;
  }
  if (item.find_first_of("&+*") != std::string_view::npos) {
    std::string r(item);
    // One character replaces one, so the length is unchanged: "A&B+C" becomes "A$B-C".
    for (char& c : r) {
      if (c == '&') c = '$';
      else if (c == '+') c = '-';
      else if (c == '*') c = '.';
    }
    if (vpfillegal_name(r, VPF_COLUMN_NAME) == 0) {
      dest = std::move(r);
      return 0;
    }
    vpf_error_printf("item_to_col: Invalid VPF column name <%s> length %d chars", r.c_str(),
                     static_cast<int>(item.size()));
    return -1;
  }
  // This only decides whether a message is printed; a printable item such as "A%B" gives -1
  // silently.
  if (!item_name_ok(item))
    vpf_error_printf("item_to_col: Invalid ITEM name <%.*s> length %d chars", static_cast<int>(item.size()),
                     item.data(), static_cast<int>(item.size()));
  return -1;
}

}  // namespace vpf
