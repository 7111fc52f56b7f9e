/*
 * Prints listings of datasets, feature classes, tables and add-on contents to the terminal, chosen
 * by a kind number from 1 to 10. DIRFEA settles the directory and the name pattern, then hands
 * over to one lister per group of kinds. Apart from the table listing, which DIRMAT does, the
 * listers write through one Report, whose write turns false once the reader stops, and they give
 * up at that point. Dataset names come from fetch in batches, and only the first batch is sorted.
 * A reader's stop is not an error: status stays 0.
 */
#include "general/workspace_listing.hpp"

#include <algorithm>
#include <cstdio>
#include <numeric>
#include <string>
#include <vector>

#include "vmbase/cliaids.hpp"
#include "vmbase/dirservices.hpp"
#include "vmbase/msg.hpp"
#include "vmbase/path.hpp"
#include "vmfeat/coverage.hpp"
#include "vmfeat/mero.hpp"
#include "vmfeat/table_listing.hpp"
#include "vmgridio/grid_lists.hpp"
#include "voklib/lintrp.hpp"
#include "voklib/workspaces.hpp"

namespace vok {
namespace {

// Width of one entry in the name buffers passed to the workspace listers; fetch strides by it, so
// buffer size and offsets must both use it.
constexpr int kNameWidth = 128;
constexpr int kLineWidth = 80;
// Counted from 1. The first three columns hold 18 characters each (3 to 20, 21 to 38, 39 to 56)
// and the last 24 (57 to 80).
constexpr int kColumns[4] = {3, 21, 39, 57};

// The report output of one listing: begun on the first line, ended once;
// a stop asked by the reader ends every later write.
struct Report {
  bool begun = false;
  bool stopped = false;
  bool write(const std::string& line) {
    if (stopped) return false;
    if (!begun) {
      vm::P23INI();
      begun = true;
    }
    int stop = 0;
    vm::P23WRT(vm::CFStr(line), static_cast<int>(line.size()), stop);
    // The call that receives the stop already returns false, although its own line was handed
    // over.
    if (stop != 0) stopped = true;
    return !stopped;
  }
  ~Report() {
    // Skipped when nothing was written, so a listing refused before its first line neither begins
    // nor ends the output.
    if (begun) vm::P23END();
  }
};

// A listed name as the reader sees it: control characters are shown as
// "\xHH", so that no name can move the cursor or change the terminal.
std::string shown(std::string_view name) {
  std::string out;
  for (const char ch : name) {
    // Without the cast, a platform with signed char would see bytes from 0x80 up as negative, and
    // so below 0x20, and escape them too.
    const auto u = static_cast<unsigned char>(ch);
    if (u < 0x20 || u == 0x7F) {
      // Four characters and the terminating null: byte 0x1B becomes \x1B.
      char buf[5];
      std::snprintf(buf, sizeof buf, "\\x%02X", u);
      out += buf;
    } else {
      out += ch;
    }
  }
  return out;
}

// The order of the names by their 128-character texts.
void CHRSRT(const std::vector<std::string>& names, std::vector<int>& index) {
  // The names stay where they are and only their indices are sorted: ROADS, LAKES gives 1, 0.
  // Equal names keep their order.
  index.resize(names.size());
  std::iota(index.begin(), index.end(), 0);
  std::stable_sort(index.begin(), index.end(), [&](int a, int b) {
    return names[static_cast<std::size_t>(a)] < names[static_cast<std::size_t>(b)];
  });
}

struct Family {
  const char* title;
  const char* warning;
};
const Family& family_of(int kind) {
  static const Family f[] = {
      {" Available Coverages", "WARNING - Too many coverages to sort."},
      {" Available TINs", "WARNING - Too many TINs to sort."},
      {" Available GRIDs", "WARNING - Too many grids to sort."},
      {" Available STACKs", "WARNING - Too many stacks to sort."},
      {" Available IMAGEs", "WARNING - Too many images to sort."},
  };
  switch (kind) {
    case 1: return f[0];
    case 2: return f[1];
    case 3: return f[2];
    case 6: return f[3];
    // DIRFEA sends only kinds 1, 2, 3, 6 and 7 here, so this is kind 7.
    default: return f[4];
  }
}

// One batch of names of a dataset lister.
void fetch(int kind, const std::string& dir, int& position, std::vector<std::string>& names, int& status) {
  // Entries lie end to end, entry i at i * kNameWidth, with no terminator to rely on; each is read
  // by its full width.
  std::vector<char> buf(static_cast<std::size_t>(kListingBatch) * kNameWidth, ' ');
  int count = 0;
  const vm::CFStr d{std::string_view(dir)};
  switch (kind) {
    case 1: WRKCOV(d, kListingBatch, position, buf.data(), kNameWidth, count, status); break;
    case 2: WRKTIN(d, kListingBatch, position, buf.data(), kNameWidth, count, status); break;
    case 3: vm::WRKGRD(d, kListingBatch, position, buf.data(), kNameWidth, count, status); break;
    case 6: WRKSTK(d, kListingBatch, position, buf.data(), kNameWidth, count, status); break;
    default: {
      // WRKIMG also fills in a type per image; the listing does not show it.
      std::vector<char> types(static_cast<std::size_t>(kListingBatch) * kNameWidth, ' ');
      WRKIMG(d, kListingBatch, position, buf.data(), kNameWidth, types.data(), kNameWidth, count, status);
    }
  }
  names.clear();
  // Keeps the loop below inside the buffer whatever count the lister returned.
  count = std::clamp(count, 0, kListingBatch);
  for (int i = 0; i < count; ++i) {
    names.push_back(
        vm::CFStr(std::string_view(buf.data() + static_cast<std::size_t>(i) * kNameWidth, kNameWidth)).str());
  }
}

// Kinds 1, 2, 3, 6 and 7.
void list_datasets(int kind, const std::string& dir, const std::string& pattern, int& status, Report& out) {
  status = 0;
  int flag = 0;
  const bool workspace = kind == 1 || kind == 3 || kind == 6;
  int exists = 0;
  if (workspace) {
    exists = vm::WRKEXI(vm::CFStr(dir), flag);
  } else {
    int st = 0;
    vm::DEXIST(vm::CFStr(dir), st);
    // DEXIST reports 0 for a directory that is there, the reverse of WRKEXI's result.
    exists = st == 0 ? 1 : 0;
  }
  if (exists == 0) {
    status = -1;
    vm::MESCHR(vm::CFStr(dir));
    vm::nonftlC(kind == 1 || kind == 3 ? "Workspace %1% does not exist" : "Directory %1% does not exist");
    return;
  }
  const Family& fam = family_of(kind);
  if (!out.write(" Workspace:        " + dir) || !out.write(" ") || !out.write(fam.title) ||
      !out.write(" -------------------"))
    return;
  // Lives outside the loop because it carries the place reached from one fetch to the next.
  int position = 1;
  bool first = true, warned = false;
  std::vector<std::string> names;
  int count = 0;
  do {
    // Kept apart from status, so a batch that fails or is empty still leaves the caller with 0.
    int st = 0;
    fetch(kind, dir, position, names, st);
    count = static_cast<int>(names.size());
    // Every batch that fails or brings no names says so, the empty one
    // after a full batch too.
    if (st != 0 || count == 0) {
      out.write("   ** NONE **");
      vm::MESBEL();
      return;
    }
    std::vector<int> order;
    if (first) {
      CHRSRT(names, order);
    } else {
      // Later batches keep the order they were fetched in, since earlier names are already
      // printed; the warning about this appears once.
      order.resize(names.size());
      std::iota(order.begin(), order.end(), 0);
      if (!warned && (!out.write(" ") || !out.write(fam.warning) || !out.write(" "))) return;
      warned = true;
    }
    std::string line(kLineWidth, ' ');
    int column = 0;
    auto flush = [&]() {
      const bool ok = out.write(line);
      line.assign(kLineWidth, ' ');
      column = 0;
      return ok;
    };
    for (const int i : order) {
      char leaf[32];
      vm::EFILE(vm::CFStr(names[static_cast<std::size_t>(i)]), vm::FStr(leaf, 32));
      const std::string name = vm::FStr(leaf, 32).str();
      // CHRMWD gives 0 for a match. Filtering comes after the count test, so a batch in which
      // nothing matches prints no rows and no NONE line.
      if (pattern != "*" && vm::CHRMWD(vm::CFStr(name), vm::CFStr(pattern)) != 0) continue;
      // Each name in its column, cut by the next one (the last at column 80).
      const std::size_t start = static_cast<std::size_t>(kColumns[column] - 1);
      const std::size_t end = static_cast<std::size_t>(column < 3 ? kColumns[column + 1] - 1 : kLineWidth);
      // Escaped before it is cut, so the cut counts the characters that really appear.
      const std::string text = shown(name).substr(0, end - start);
      line.replace(start, text.size(), text);
      // The fourth name fills the row; flush writes it, blanks the line and returns to the first
      // column.
      if (++column == 4 && !flush()) return;
    }
    // Writes a last row of one to three names, so the next batch starts on a fresh line.
    if (column > 0 && !flush()) return;
    // A full batch may have more behind it; a shorter one is the last.
    first = false;
  } while (count == kListingBatch);
}

// Kind 5: the feature classes of a coverage and whether they have an
// attribute table.
void list_classes(const std::string& cov, const std::string& pattern, int& status, Report& out) {
  // Indexed by class number less one: class 11 is REGION. Class 10 has no name here.
  static const char* const kClass[11] = {"POINT",   "ARC",   "POLYGON", "NODE", "TIC",   "ANNOTATION",
                                         "SECTION", "ROUTE", "LINK",    "",     "REGION"};
  status = 0;
  int flag = 0;
  if (vm::CEXIST(vm::CFStr(cov), flag) != 1) {
    status = -1;
    vm::MESCHR(vm::CFStr(cov));
    vm::nonftlC("Coverage %1% does not exist");
    return;
  }
  int ch = 0, st = 0;
  vm::COPEN(vm::CFStr(cov), 0, ch, st);
  if (st != 0) {
    status = st;
    vm::MESCHR(vm::CFStr(cov));
    vm::nonftlC("Cannot open %1% for scanning");
    return;
  }
  // A stop in the heading or in the loop falls through to CCLOSE rather than returning, so the
  // coverage is closed either way.
  if (out.write(" Coverage:        " + cov) &&
      out.write("Class         Subclass                            Attributes") &&
      out.write("----------    --------------------------------    ----------")) {
    for (;;) {
      int cls = 0, attr = 0;
      char sub[32];
      vm::CENTRY(ch, cls, vm::FStr(sub, 32), attr);
      if (cls < 1 || cls > 11) break;
      std::string name = kClass[cls - 1];
      if (vm::CHRMWD(vm::CFStr(name), vm::CFStr(pattern)) != 0) continue;
      // Padded to 10 and 32 characters, with four blanks between, to stand under the headings; an
      // escaped subclass longer than 32 is cut.
      name.resize(10, ' ');
      std::string subclass = shown(vm::FStr(sub, 32).str());
      subclass.resize(32, ' ');
      if (!out.write(name + "    " + subclass + "    " + (attr == 1 ? "Yes" : "No"))) break;
    }
  }
  vm::CCLOSE(ch);
  DRFEA2(vm::CFStr(cov));
}

// Kinds 8, 9 and 10: the add-on's databases, libraries and layers.
void list_vokstorm(int kind, std::string_view name, int& status, Report& out) {
  // Kinds 8, 9 and 10 become modes 1, 2 and 3.
  const int mode = kind - 7;
  std::string list(1024, ' ');
  int st = 0;
  const std::string arg = kind == 8 ? std::string(" ") : std::string(name);
  VSSHOW(mode, vm::CFStr(arg), vm::FStr(list, 1024), st);
  if (st != 0) {
    status = st;
    return;
  }
  status = 0;
  const std::string head = kind == 8   ? std::string(" VokStorm databases:")
                           : kind == 9 ? " VokStorm libraries for " + std::string(name)
                                       : " VokStorm layers for " + std::string(name);
  if (!out.write(head) || !out.write(std::string(31, '-'))) return;
  // DINTOK takes no list argument: it reads the string set here, so nothing else may call DINSTR
  // until the loop ends.
  DINSTR(vm::CFStr(list));
  for (;;) {
    int tkind = 0, length = 0, iv = 0;
    double rv = 0;
    std::string token(128, ' ');
    DINTOK(tkind, vm::FStr(token, 128), length, iv, rv);
    if (tkind == 9999) break;
    // The token buffer is blank-filled to 128; this cuts it to the length reported, held within
    // the buffer.
    token.resize(static_cast<std::size_t>(std::clamp(length, 0, 128)));
    if (!out.write(shown(token))) break;
  }
}

}  // namespace

void WRKSTK(vm::CFStr workspace, const int& maximum, int& position, char* names, const int& width, int& count,
            int& status) {
  vm::WorkspaceDirectories(workspace, maximum, position, names, width, count, status, vm::STKEXI);
}

void DRFEA2(vm::CFStr) {}

void DIRFEA(vm::CFStr name, const int& kind, int& status) {
  // An unknown kind returns with status untouched.
  if (kind < 1 || kind > 10) return;
  const std::string full = vm::base::aname(name.trimmed(), -17);
  std::string dir = full, pattern = "*";
  // Only a star at the very end makes a pattern: a last part of ro* lists names beginning with ro,
  // while r*s is taken as part of the directory name.
  if (!full.empty() && full.back() == '*') {
    char d[kNameWidth + 1], f[33];
    vm::EDIR(vm::CFStr(full), vm::FStr(d, kNameWidth));
    vm::EFILE(vm::CFStr(full), vm::FStr(f, 32));
    dir = vm::FStr(d, kNameWidth).str();
    pattern = vm::FStr(f, 32).str();
  }
  // Its destructor ends the output on every return below.
  Report out;
  switch (kind) {
    case 1:
    case 2:
    case 3:
    case 6:
    case 7: list_datasets(kind, dir, pattern, status, out); return;
    case 4: {
      int exists = 0;
      vm::DEXIST(name, exists);
      std::string path(name.trimmed());
      // Zero means the name is an existing directory, so a star is joined to it to ask for all its
      // tables; otherwise the name is used as given.
      if (exists == 0) {
        char joined[kNameWidth];
        int st = 0;
        vm::EJOIN(name, vm::CFStr("*"), vm::FStr(joined, kNameWidth), st);
        path = vm::FStr(joined, kNameWidth).str();
      }
      char d[kNameWidth], user[8], table[32];
      int st = 0;
      vm::MERPTH(vm::CFStr(path), vm::FStr(d, kNameWidth), vm::FStr(user, 8), vm::FStr(table, 32), st);
      if (st != 0) {
        status = st;
        return;
      }
      vm::DIRMAT(vm::CFStr(vm::FStr(d, kNameWidth).str()), vm::CFStr(vm::FStr(user, 8).str()),
                 vm::CFStr(vm::FStr(table, 32).str()), st);
      status = st;
      return;
    }
    case 5: list_classes(dir, pattern, status, out); return;
    // Kinds 8 to 10 take the name as the caller gave it, not the expanded path.
    default: list_vokstorm(kind, name.trimmed(), status, out); return;
  }
}

}  // namespace vok
