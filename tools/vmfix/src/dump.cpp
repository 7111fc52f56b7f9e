// Prints datasets back as descriptions, and checks them.
#include <algorithm>
#include <cstdint>
#include <cstring>
#include <fstream>
#include <memory>
#include <set>
#include <sstream>
#include <strings.h>
#include <vector>

#include "fixcommon.hpp"
#include "vmbase/msg.hpp"
#include "vmbase/vfile.hpp"
#include "vmfeat/coverage.hpp"
#include "vmfeat/mero.hpp"
#include "vmfix/vmfix.hpp"
#include "vmgridio/cell_layer.hpp"
#include "vmgridio/grid_describe.hpp"
#include "vmgridio/nodata.hpp"
#include "vmbase/text.hpp"

namespace fs = std::filesystem;

namespace vmfix {
namespace {

// The workspaces named by a path, with base set to the folder their printed names are relative to.
// A path that is itself a workspace gives a list of one and its parent as base; otherwise its
// direct subfolders are tested, one level deep, and the path itself is the base.
std::vector<fs::path> workspaces(const fs::path& path, fs::path& base) {
  std::vector<fs::path> out;
  if (vm::feat::is_workspace(path)) {
    base = path.parent_path();
    out.push_back(path);
    return out;
  }
  base = path;
  // With an error code, a folder that cannot be opened gives an end iterator instead of an
  // exception, so the list comes back empty.
  std::error_code ec;
  for (const auto& de : fs::directory_iterator(path, ec))
    if (de.is_directory(ec) && vm::feat::is_workspace(de.path())) out.push_back(de.path());
  // Directory iteration has no defined order; sorting makes two dumps of the same data comparable
  // line by line.
  std::sort(out.begin(), out.end());
  return out;
}

// A subfolder counts as a coverage when coverage_precision gives a value above zero for it. The
// result is sorted, like the list of workspaces.
std::vector<fs::path> coverages(const fs::path& ws) {
  std::vector<fs::path> out;
  std::error_code ec;
  for (const auto& de : fs::directory_iterator(ws, ec))
    if (de.is_directory(ec) && vm::feat::coverage_precision(de.path()) > 0) out.push_back(de.path());
  std::sort(out.begin(), out.end());
  return out;
}

// The grids and stacks of a workspace, as vmfix writes them.
void dump_rasters(std::ostream& os, const fs::path& ws, const std::string& rel) {
  // Names are gathered and sorted before anything is printed, so grids come out first and stacks
  // after them, whatever order the directory gives.
  std::vector<fs::path> grids, stacks;
  std::error_code ec;
  for (const auto& de : fs::directory_iterator(ws, ec)) {
    if (!de.is_directory(ec)) continue;
    // The file found inside decides the kind. The test for hdr.adf comes first, so a folder
    // holding both files is listed as a grid.
    if (fs::is_regular_file(de.path() / "hdr.adf", ec)) grids.push_back(de.path());
    else if (fs::is_regular_file(de.path() / "stk.adf", ec)) stacks.push_back(de.path());
  }
  std::sort(grids.begin(), grids.end());
  std::sort(stacks.begin(), stacks.end());
  for (const fs::path& g : grids) {
    const std::string name = (fs::path(rel) / g.filename()).string();
    // A negative handle means the layer did not open. The grid is then noted on a # line and the
    // dump goes on with the next one.
    const int h = vm::CellLayerOpen(g.string(), false);
    if (h < 0) {
      os << "# grid " << name << " cannot be read\n";
      continue;
    }
    double cx = 0, cy = 0, box[4];
    vm::CellLyrCellSize(h, cx, cy);
    vm::CellLyrBox(h, box);
    // This one test chooses the buffer type handed to GetWindowCell for the whole grid, int32 or
    // float, so both branches below must stay tied to it.
    const bool integer = vm::CellLyrEvalType(h) == vm::kCellInt;
    os << "grid " << name << " cell=" << format_number(cx) << ',' << format_number(cy)
       << " origin=" << format_number(box[0]) << ',' << format_number(box[1]) << " type=" << (integer ? "int" : "float")
       << '\n';
    for (int r = 0; r < vm::PrivateWindowRows(h); ++r) {
      os << "  row";
      for (int c = 0; c < vm::PrivateWindowCols(h); ++c) {
        if (integer) {
          std::int32_t w = 0;
          vm::GetWindowCell(h, c, r, &w);
          // The missing value is compared before formatting and printed as *, so the marker number
          // itself does not appear as if it were data.
          os << ' ' << (w == vm::kMissingInt ? std::string("*") : std::to_string(w));
        } else {
          float f = 0;
          vm::GetWindowCell(h, c, r, &f);
          os << ' ' << (f == vm::kMissingFloat ? std::string("*") : format_number(f, true));
        }
      }
      os << '\n';
    }
    vm::CellLayerClose(h);
  }
  for (const fs::path& st : stacks) {
    std::vector<std::string> layers;
    const std::string name = (fs::path(rel) / st.filename()).string();
    if (!vm::StackLayers(st.string(), layers)) {
      os << "# stack " << name << " cannot be read\n";
      continue;
    }
    os << "stack " << name << " :";
    // Only the last component of a layer's path is kept and put under the workspace name: with rel
    // "ws", a layer "/data/ws/elev" prints as ws/elev, wherever the workspace lies on disk.
    for (const std::string& l : layers) os << ' ' << (fs::path(rel) / fs::path(l).filename()).string();
    os << '\n';
  }
}

std::string upper(std::string s) { return vm::base::upper(s); }
std::string lower(std::string s) { return vm::base::lower(s); }

// One item of a raw record as text. decode_value is given both a number and a string to fill, and
// the item type decides which of them is printed.
std::string value_text(const vm::feat::ItemDef& d, const char* rec, int L) {
  double v = 0;
  std::string t;
  vm::feat::decode_value(rec, L, d.position, d.width, d.type, d.dec, v, t);
  switch (d.type) {
    case vm::feat::kChar: return quote(t);
    // A float item of width 4 is formatted as single precision, one of another width as double.
    case vm::feat::kFloat: return format_number(v, d.width == 4);
    case vm::feat::kNum: return format_number(v);
    default: return format_number(v);
  }
}

// Prints the item definitions, the records and the deleted record numbers of an open table. The
// caller opens the channel beforehand and closes it afterwards; indent sets the depth, as the same
// lines serve coverage tables and workspace tables.
void dump_table(std::ostream& os, int ch, const std::string& indent) {
  const auto& items = vm::feat::table_items(ch);
  // Indexed by item type: 1 to 6 give D, C, I, N, B and F, and a type outside that range falls
  // back to index 0, the question mark.
  const char* letters = "?DCINBF";
  for (const auto& d : items) {
    os << indent << "item " << d.name << ' ' << letters[d.type >= 1 && d.type <= 6 ? d.type : 0] << ' ' << d.width
       << ' ' << d.outwidth << ' ' << d.dec;
    // A redefined item is marked by its position, and its value is left out of the rec lines
    // below.
    if (d.redefined) os << " at=" << d.position;
    os << '\n';
  }
  const int L = vm::feat::table_reclen(ch);
  const int n = vm::feat::table_count(ch);
  // At least one byte is allocated, so that a record length of zero still gives a usable pointer.
  std::vector<char> rec(static_cast<std::size_t>(std::max(L, 1)));
  // Record numbers start at 1. The first record that cannot be read ends the listing without a
  // message; check() is where such a record is named.
  for (int r = 1; r <= n; ++r) {
    if (vm::feat::table_get_raw(ch, r, rec.data()) != 0) break;
    os << indent << "rec";
    for (const auto& d : items)
      if (!d.redefined) os << ' ' << d.name << '=' << value_text(d, rec.data(), L);
    os << '\n';
  }
  for (int r : vm::feat::table_deleted(ch)) os << indent << "deleted " << r << '\n';
}

std::string coords(const double* xy, int n, bool single) {
  std::string s;
  for (int i = 0; i < n; ++i) {
    s += (i ? ", " : " ") + format_number(xy[2 * i], single) + " " + format_number(xy[2 * i + 1], single);
  }
  return s;
}

// Comma-separated without spaces, so the list stays one word of the line: 3, 0, 2 gives "3,0,2",
// and n of zero gives an empty string.
std::string list16(const std::int16_t* v, int n) {
  std::string s;
  for (int i = 0; i < n; ++i) s += (i ? "," : "") + std::to_string(v[i]);
  return s;
}

// How a table of a coverage (by the suffix after "COVER.") is described in
// the coverage: its attribute table words, "-" for the tables that the tic
// and bnd lines describe, and "" for any other table, which is printed as a
// table of the workspace.
std::string attribute_words(const std::string& suffix) {
  // The exact names must be tested before the prefixes: PAT is the coverage's own attribute table,
  // while PATZONE reaches the last prefix test and gives "regionpat zone".
  if (suffix == "PAT") return "pat";
  if (suffix == "AAT") return "aat";
  if (suffix == "NAT") return "nat";
  if (suffix == "TIC" || suffix == "BND") return "-";
  if (suffix.rfind("TAT", 0) == 0) return "tat " + lower(suffix.substr(3));
  if (suffix.rfind("SEC", 0) == 0) return "sec " + lower(suffix.substr(3));
  if (suffix.rfind("RAT", 0) == 0) return "rat " + lower(suffix.substr(3));
  if (suffix.rfind("PAT", 0) == 0) return "regionpat " + lower(suffix.substr(3));
  return {};
}

// The words of a table of the coverage that its attribute table words do
// not name: "other SUFFIX" when it is the coverage's own (an external table
// whose data lies in the coverage directory), else empty (a table of the
// workspace, such as a code or description table).
std::string own_table_words(const fs::path& ws, const fs::path& cov, const vm::feat::DirEntry& e,
                            const std::string& suffix) {
  // An empty result here makes the callers treat the table as one of the workspace.
  if (!e.external || suffix.empty()) return {};
  int ch = 0, nrec = 0, L = 0;
  // The table is opened just to learn where its data file lies, and closed again before the
  // folders are compared.
  if (vm::feat::table_open(ws.string(), "VOK", e.name, 1, ch, nrec, L) != 0) return {};
  const fs::path data = vm::feat::table_data_path(ch);
  vm::feat::table_close(ch);
  std::error_code ec;
  // equivalent() asks whether both paths lead to the same folder on disk, so differences in
  // spelling do not matter. If it fails it returns false, and the table counts as the workspace's.
  return fs::equivalent(data.parent_path(), cov, ec) ? "other " + suffix : std::string();
}

// Writes one coverage in a fixed order: tics, box, tolerances, projection, features, then tables.
// A section whose file does not open is left out without a message, and each handle is closed in
// the block that opened it.
void dump_coverage(std::ostream& os, const fs::path& cov, const std::string& rel) {
  const int prec = vm::feat::coverage_precision(cov);
  // Passed on to format_number for coordinates, so that single precision coordinates are formatted
  // as such. Values printed without it, such as tolerances, take the default format.
  const bool single = prec == 1;
  const std::string c = cov.string();
  os << "coverage " << rel << " precision=" << (single ? "single" : "double") << '\n';
  if (const int t = vm::ticopnC(c.c_str(), 1, 1); t > 0) {
    vm::TicRecord r{};
    for (int i = 1; i <= vm::TICREC(t); ++i)
      if (vm::ticrdrC(t, i, &r) == 0)
        os << "  tic " << r.id << ' ' << format_number(r.x, single) << ' ' << format_number(r.y, single) << '\n';
    vm::TICCLS(t);
  }
  double box[4];
  if (vm::boxgetC(c.c_str(), box) == 0)
    os << "  bnd " << format_number(box[0], single) << ' ' << format_number(box[1], single) << ' '
       << format_number(box[2], single) << ' ' << format_number(box[3], single) << '\n';
  std::error_code ec;
  if (fs::exists(cov / "tol.adf", ec)) {
    int codes[10], status[10];
    double vals[10];
    // Asks for tolerance codes 1 to 10 in a single call, so entry i of status and vals belongs to
    // code i + 1.
    for (int i = 0; i < 10; ++i) codes[i] = i + 1;
    if (vm::tolgetC(c.c_str(), 10, codes, status, vals) == 0)
      for (int i = 0; i < 10; ++i) os << "  tol " << i + 1 << ' ' << status[i] << ' ' << format_number(vals[i]) << '\n';
  }
  if (std::ifstream prj(cov / "prj.adf"); prj) {
    // The projection file is not rebuilt from a description: it is shown as a
    // comment (its projection, units and spheroid).
    // Keywords are matched without regard to case and shown in one order, so
    // that files written by different programs compare alike.
    static constexpr const char* kShown[] = {"Projection", "Units", "Spheroid"};
    std::string line, values[3];
    while (std::getline(prj, line)) {
      std::istringstream words(line);
      std::string key, value;
      words >> key >> value;
      // The first value found for a keyword is kept and later lines with the same keyword are
      // ignored. A keyword without a value leaves its slot empty and so open for a later line.
      for (int k = 0; k < 3; ++k)
        if (values[k].empty() && strcasecmp(key.c_str(), kShown[k]) == 0) values[k] = value;
    }
    std::string shown;
    for (int k = 0; k < 3; ++k)
      if (!values[k].empty()) shown += std::string(" ") + kShown[k] + " " + values[k];
    os << "  # projection:" << shown << '\n';
  }
  // Shared by the arc, label, polygon, centroid and annotation readers below, which need somewhere
  // to put it; nothing printed is taken from it.
  int n = 0;
  if (const int u = vm::arcopnC(c.c_str(), 1, 1); u > 0) {
    // One record is reused for the whole loop, so its line has to be written before the next read
    // overwrites it.
    auto r = std::make_unique<vm::ArcRecord>();
    while (vm::arcrdC(u, &n, r.get()) == 0)
      os << "  arc " << r->id << " from=" << r->fnode << " to=" << r->tnode << " left=" << r->lpoly
         << " right=" << r->rpoly << " :" << coords(r->xy, r->n, single) << '\n';
    vm::arcclsC(u);
  }
  if (const int u = vm::labopnC(c.c_str(), 1, 1); u > 0) {
    vm::LabRecord r{};
    while (vm::labrdC(u, &n, &r) == 0) {
      os << "  label " << r.id << " poly=" << r.poly << " : " << format_number(r.d[0], single) << ' '
         << format_number(r.d[1], single);
      // The first two numbers, printed above, follow the coverage precision; the other four use
      // the default format.
      for (int i = 2; i < 6; ++i) os << ' ' << format_number(r.d[i]);
      os << '\n';
    }
    vm::labclsC(u);
  }
  if (const int u = vm::palopnC(c.c_str(), 1, 1); u > 0) {
    auto r = std::make_unique<vm::PalRecord>();
    while (vm::palrdC(u, &n, r.get()) == 0) {
      os << "  pal box=" << format_number(r->box[0]) << ',' << format_number(r->box[1]) << ','
         << format_number(r->box[2]) << ',' << format_number(r->box[3]) << " :";
      // Copied before the loop, because palrdmC reads further blocks into the same record.
      const int total = r->n;
      // A polygon's list can be longer than one record holds and is fetched in blocks counted from
      // 1. If a block were 100 entries, a total of 250 would be taken at first = 1, 101 and 201,
      // with k = 100, 100 and 50.
      for (int first = 1; first <= total; first += vm::kPalBlock) {
        // The first block already came with palrdC, so palrdmC is called from the second on. A
        // block that fails ends the list there.
        if (first > 1 && vm::palrdmC(u, first, r.get()) != 0) break;
        const int k = std::min(vm::kPalBlock, total - first + 1);
        for (int i = 0; i < k; ++i)
          os << (first + i > 1 ? ", " : " ") << r->e[3 * i] << ' ' << r->e[3 * i + 1] << ' ' << r->e[3 * i + 2];
      }
      os << '\n';
    }
    vm::palclsC(u);
  }
  if (const int u = vm::cntopnC(c.c_str(), 1, 1); u > 0) {
    vm::CntRecord r{};
    while (vm::cntrdC(u, &n, &r) == 0) {
      os << "  cnt " << format_number(r.x, single) << ' ' << format_number(r.y, single) << " :";
      for (int i = 0; i < r.n; ++i) os << ' ' << r.labels[i];
      os << '\n';
    }
    vm::cntclsC(u);
  }
  // The empty name stands for annotation without a subclass, which is tried for every coverage and
  // printed as "-". Region lists start with no such entry.
  std::vector<std::string> annsubs{""}, rxpsubs;
  // Class 6 lists the annotation subclasses and class 11 those for the rxp lines. Names are
  // lowered before they are used to open the files.
  for (int cls : {6, 11}) {
    const int h = vm::copenC(c.c_str(), cls);
    char sub[33];
    int attr = 0;
    while (h > 0 && vm::centryC(h, sub, &attr) != 0) (cls == 6 ? annsubs : rxpsubs).push_back(lower(sub));
    if (h > 0) vm::ccloseC(h);
  }
  for (const std::string& sub : annsubs) {
    const int u = vm::annopnC(c.c_str(), sub.c_str(), 1, 1);
    if (u <= 0) continue;
    auto r = std::make_unique<vm::AnnoRecord>();
    while (vm::annrdC(u, &n, r.get()) == 0) {
      // Trailing zeros are dropped from the list, but at least one number stays: 2, 3, 0, 0 prints
      // as ppw=2,3 and a list of zeros as ppw=0.
      int ppw = vm::kAnnoMaxSkips;
      while (ppw > 1 && r->ppw[ppw - 1] == 0) --ppw;
      os << "  anno " << (sub.empty() ? "-" : sub) << " id=" << r->id << " level=" << r->level
         << " symbol=" << r->symbol << " gap=" << format_number(r->gap, true) << " height=" << format_number(r->height)
         << " offx=" << format_number(r->offx) << " offy=" << format_number(r->offy) << " word=" << r->word
         << " ppw=" << list16(r->ppw, ppw);
      if (r->nskip > 0) os << " skip=" << list16(r->skip, r->nskip);
      if (r->narrow > 0) {
        os << " arrows=";
        // There are two numbers per arrow entry, written as one flat list: narrow = 2 gives four
        // numbers.
        for (int i = 0; i < 2 * r->narrow; ++i) os << (i ? "," : "") << format_number(r->arrows[i], single);
      }
      // The length comes from nchar, so the text need not end in a null byte.
      os << ' ' << quote(std::string_view(r->text, static_cast<std::size_t>(r->nchar))) << " :"
         << coords(r->pts, r->npts, single) << '\n';
    }
    vm::annclsC(u);
  }
  for (const std::string& sub : rxpsubs) {
    const int u = vm::rxpopnC(c.c_str(), sub.c_str(), 1, 1);
    // The loop tests the handle itself, so a subclass that does not open prints nothing.
    int region = 0, poly = 0;
    while (u > 0 && vm::rxprdC(u, &region, &poly) == 0) os << "  rxp " << sub << ' ' << region << ' ' << poly << '\n';
    if (u > 0) vm::rxpclsC(u);
  }
  // Attribute tables, by name.
  const fs::path ws = vm::feat::coverage_workspace(cov);
  // The dot belongs to the stem: without it, the tables of a coverage ROADS2 would also match
  // ROADS.
  const std::string stem = upper(cov.filename().string()) + ".";
  auto tables = vm::feat::coverage_tables(vm::feat::mero_dir_of(ws), "VOK", cov);
  std::sort(tables.begin(), tables.end(), [](const auto& a, const auto& b) { return a.name < b.name; });
  for (const auto& e : tables) {
    std::string words;
    if (e.name.rfind(stem, 0) == 0) {
      const std::string suffix = e.name.substr(stem.size());
      words = attribute_words(suffix);
      // Tried second because it has to open the table, while attribute_words decides from the
      // suffix alone.
      if (words.empty()) words = own_table_words(ws, cov, e, suffix);
    } else {
      // A table of the coverage's own named otherwise (an import's join
      // table, named after its feature class).
      words = "own " + e.name;
    }
    // Tables marked "-" are already covered by the tic and bnd lines. Those with no words are left
    // for dump(), which prints them at workspace level.
    if (words.empty() || words == "-") continue;
    int ch = 0, nrec = 0, L = 0;
    if (vm::feat::table_open(ws.string(), "VOK", e.name, 1, ch, nrec, L) != 0) continue;
    os << "  table " << words << '\n';
    dump_table(os, ch, "    ");
    vm::feat::table_close(ch);
  }
}

}  // namespace

// Describes the workspaces found at or directly under a path and returns the text. Coverages come
// first, since what they claim decides which tables are left for the end of the workspace; a path
// without workspaces gives an empty string.
std::string dump(const fs::path& path_in) {
  std::ostringstream os;
  fs::path base;
  // A workspace named without its folder is described relative to the
  // folder it lies in.
  std::error_code ec;
  const fs::path abs = fs::absolute(path_in, ec);
  const fs::path path = ec ? path_in : abs.lexically_normal();
  // A trailing slash survives normalising and leaves an empty last component. For "/data/ws/" the
  // parent is "/data/ws", which is the workspace itself; without this step the base would equal
  // the workspace and its printed name would be ".".
  for (const fs::path& ws : workspaces(path.has_filename() ? path : path.parent_path(), base)) {
    const std::string rel = fs::relative(ws, base).string();
    os << "workspace " << rel << '\n';
    // Each coverage's table prefix with its path, kept for sorting out the tables after all
    // coverages are printed.
    std::vector<std::pair<std::string, fs::path>> stems;
    std::set<std::string> owned;  // own tables of a coverage named otherwise
    for (const fs::path& cov : coverages(ws)) {
      dump_coverage(os, cov, (fs::path(rel) / cov.filename()).string());
      const std::string stem = upper(cov.filename().string()) + ".";
      stems.emplace_back(stem, cov);
      // Tables that belong to the coverage but do not carry its stem were printed by dump_coverage
      // as "own", and are remembered here so that they are not printed again.
      for (const auto& e : vm::feat::coverage_tables(vm::feat::mero_dir_of(ws), "VOK", cov))
        if (e.name.rfind(stem, 0) != 0) owned.insert(e.name);
    }
    dump_rasters(os, ws, rel);
    auto tables = vm::feat::list_tables(vm::feat::mero_dir_of(ws), "VOK");
    std::sort(tables.begin(), tables.end(), [](const auto& a, const auto& b) { return a.name < b.name; });
    for (const auto& e : tables) {
      // A coverage's tables other than its attribute tables and its own
      // tables (code tables, description tables) are tables of the
      // workspace.
      bool of_cov = owned.count(e.name) > 0;
      // These are the same two tests as in dump_coverage and must stay in step with them, or a
      // table would be printed twice or not at all. The "-" of tic and bnd tables is not empty, so
      // those count as the coverage's too.
      for (const auto& [s, cov] : stems) {
        // Once one coverage has claimed the table, the remaining stems are passed over.
        if (of_cov || e.name.rfind(s, 0) != 0) continue;
        const std::string suffix = e.name.substr(s.size());
        of_cov = !attribute_words(suffix).empty() || !own_table_words(ws, cov, e, suffix).empty();
      }
      if (of_cov) continue;
      int ch = 0, nrec = 0, L = 0;
      if (vm::feat::table_open(ws.string(), "VOK", e.name, 1, ch, nrec, L) != 0) continue;
      os << "table " << rel << '!' << e.name << '\n';
      dump_table(os, ch, "  ");
      vm::feat::table_close(ch);
    }
  }
  return os.str();
}

namespace {

// A record file of the coverage (a feature file) ends with its committed
// index: bytes after it are damage that no reader would see.
void trailing_bytes(const fs::path& file, std::ostream& os) {
  std::error_code ec;
  if (!fs::is_regular_file(file, ec)) return;
  char magic[4] = {};
  // The caller hands over every entry of the coverage folder, so files that are too short or do
  // not begin with VREC are quietly passed by.
  if (!(std::ifstream(file, std::ios::binary).read(magic, 4)) || std::memcmp(magic, "VREC", 4) != 0) return;
  vm::base::RecordFile rf;
  if (!rf.open(file, 1)) return;  // a file that does not open is reported by its reader below
  // The committed size is the expected end of the file: 120 committed bytes in a file of 128 are
  // reported as 8 bytes after the last record.
  const std::int64_t end = rf.committed_size();
  rf.close();
  const std::uintmax_t size = fs::file_size(file, ec);
  // The error code is tested first, because file_size returns the largest possible value when it
  // fails, which would look like a huge surplus.
  if (!ec && size > static_cast<std::uintmax_t>(end))
    os << file.string() << ": " << size - static_cast<std::uintmax_t>(end) << " bytes after the last record\n";
}

}  // namespace

// Reads through the tables and features of the workspaces and writes one line or more per finding.
// It returns true when nothing was written; report is replaced, not appended to.
bool check(const fs::path& path, std::string& report) {
  std::ostringstream os;
  // The layer's own messages about damaged files join the report.
  const int sink = vm::base::add_sink([&os](const vm::base::Message& m) { os << m.text << '\n'; });
  // Messages reach the report through the sink, so printing them is switched off until the end of
  // the function.
  vm::base::set_stdout_enabled(false);
  fs::path base;
  std::error_code ec;
  const auto wss = workspaces(path, base);
  if (wss.empty()) os << path.string() << ": no workspace\n";
  for (const fs::path& ws : wss) {
    const fs::path md = vm::feat::mero_dir_of(ws);
    std::vector<vm::feat::DirEntry> entries;
    int tail = 0;
    if (!vm::feat::read_directory(md / "vok.dir", entries, &tail)) {
      os << (md / "vok.dir").string() << ": cannot be read\n";
      // Without the directory no table can be judged, so the rest of this workspace, its coverages
      // included, is skipped.
      continue;
    }
    if (tail) os << (md / "vok.dir").string() << ": partial record at the end\n";
    // File numbers of the entries in use, for the orphan test below. A number is noted before its
    // table is examined, so a damaged table's files are not reported as orphans as well.
    std::vector<int> used;
    for (const auto& e : entries) {
      if (e.free) continue;
      used.push_back(e.number);
      // A data file shorter or longer than the records its entry counts.
      if (const std::string fault = vm::feat::data_file_fault(md, "VOK", e); !fault.empty()) {
        os << fault << '\n';
        // One finding is enough for this table; it is not opened after its data file is known to
        // disagree with its entry.
        continue;
      }
      int ch = 0, n = 0, L = 0;
      const int st = vm::feat::table_open(ws.string(), "VOK", e.name, 1, ch, n, L);
      if (st != 0) {
        os << e.name << ": cannot be opened (" << st << ")\n";
        continue;
      }
      std::vector<char> rec(static_cast<std::size_t>(std::max(L, 1)));
      // Stops at the first unreadable record, which gives one line per table instead of one for
      // every record after it.
      for (int r = 1; r <= n; ++r)
        if (vm::feat::table_get_raw(ch, r, rec.data()) != 0) {
          os << e.name << ": record " << r << " unreadable\n";
          break;
        }
      for (int d : vm::feat::table_deleted(ch))
        if (d > n) os << e.name << ": deleted record " << d << " past the end\n";
      vm::feat::table_close(ch);
    }
    for (const auto& de : fs::directory_iterator(md, ec)) {
      const std::string f = de.path().filename().string();
      if (f.find(".tmp.") != std::string::npos || (f.size() > 4 && f.compare(f.size() - 4, 4, ".new") == 0)) {
        os << de.path().string() << ": left-over temporary file\n";
        continue;
      }
      // The four characters after "vok" are read as the file number: "vok0012.dat" gives 12, which
      // must be among the used entries. The directory file vok.dir is too short to pass the test.
      if (f.size() >= 8 && f.rfind("vok", 0) == 0 && std::isdigit(static_cast<unsigned char>(f[3]))) {
        const int num = std::atoi(f.substr(3, 4).c_str());
        if (std::find(used.begin(), used.end(), num) == used.end()) os << de.path().string() << ": orphan file\n";
      }
    }
    for (const fs::path& cov : coverages(ws)) {
      const std::string c = cov.string();
      int n = 0;
      // The box file holds the coverage's box once it holds features: an
      // empty one beside arcs or labels (a build that failed half-way)
      // leaves readers no extent. A coverage just made has none yet.
      const auto holds = [&](const char* file) {
        // A missing or empty file, or one whose size cannot be read, counts as holding nothing.
        return fs::exists(cov / file, ec) && fs::file_size(cov / file, ec) > 0 && !ec;
      };
      if (fs::exists(cov / "bnd.adf", ec) && fs::file_size(cov / "bnd.adf", ec) == 0 &&
          (holds("arc.adf") || holds("lab.adf")))
        os << (cov / "bnd.adf").string() << ": empty box file\n";
      if (fs::exists(cov / "arc.adf", ec)) {
        const int u = vm::arcopnC(c.c_str(), 1, 1);
        auto r = std::make_unique<vm::ArcRecord>();
        // Readers return 0 while records keep coming. A negative result is reported as damage, and
        // a positive one ends the loop quietly. Starting at -2 when the open fails makes a file
        // that exists but does not open count as damaged. The blocks for the other feature files
        // work the same way.
        int st = u > 0 ? 0 : -2;
        while (st == 0) st = vm::arcrdC(u, &n, r.get());
        if (st < 0) os << (cov / "arc.adf").string() << ": damaged\n";
        if (u > 0) vm::arcclsC(u);
      }
      if (fs::exists(cov / "lab.adf", ec)) {
        const int u = vm::labopnC(c.c_str(), 1, 1);
        vm::LabRecord r{};
        int st = u > 0 ? 0 : -2;
        while (st == 0) st = vm::labrdC(u, &n, &r);
        if (st < 0) os << (cov / "lab.adf").string() << ": damaged\n";
        if (u > 0) vm::labclsC(u);
      }
      if (fs::exists(cov / "pal.adf", ec)) {
        const int u = vm::palopnC(c.c_str(), 1, 1);
        auto r = std::make_unique<vm::PalRecord>();
        int st = u > 0 ? 0 : -2;
        while (st == 0) st = vm::palrdC(u, &n, r.get());
        if (st < 0) os << (cov / "pal.adf").string() << ": damaged\n";
        if (u > 0) vm::palclsC(u);
      }
      if (fs::exists(cov / "cnt.adf", ec)) {
        const int u = vm::cntopnC(c.c_str(), 1, 1);
        vm::CntRecord r{};
        int st = u > 0 ? 0 : -2;
        while (st == 0) st = vm::cntrdC(u, &n, &r);
        if (st < 0) os << (cov / "cnt.adf").string() << ": damaged\n";
        if (u > 0) vm::cntclsC(u);
      }
      for (const auto& de : fs::directory_iterator(cov, ec)) {
        const std::string f = de.path().filename().string();
        trailing_bytes(de.path(), os);
        if (f.size() > 4 && f.compare(f.size() - 4, 4, ".txt") == 0) {
          // The subclass is the file name without its extension: "roads.txt" is opened as subclass
          // "roads".
          const std::string sub = f == "txt.adf" ? "" : f.substr(0, f.size() - 4);
          const int u = vm::annopnC(c.c_str(), sub.c_str(), 1, 1);
          auto r = std::make_unique<vm::AnnoRecord>();
          int st = u > 0 ? 0 : -2;
          while (st == 0) st = vm::annrdC(u, &n, r.get());
          if (st < 0) os << de.path().string() << ": damaged\n";
          if (u > 0) vm::annclsC(u);
        }
        if (f.find(".tmp.") != std::string::npos) os << de.path().string() << ": left-over temporary file\n";
      }
      // Annotation without a subclass lies in txt.adf, which does not end in .txt and so is read
      // here, outside the loop over the folder.
      if (fs::exists(cov / "txt.adf", ec)) {
        const int u = vm::annopnC(c.c_str(), "", 1, 1);
        auto r = std::make_unique<vm::AnnoRecord>();
        int st = u > 0 ? 0 : -2;
        while (st == 0) st = vm::annrdC(u, &n, r.get());
        if (st < 0) os << (cov / "txt.adf").string() << ": damaged\n";
        if (u > 0) vm::annclsC(u);
      }
    }
  }
  vm::base::set_stdout_enabled(true);
  // The sink holds a reference to the local stream os, so it must be removed before the function
  // returns.
  vm::base::remove_sink(sink);
  report = os.str();
  return report.empty();
}

}  // namespace vmfix
