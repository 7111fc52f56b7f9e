/*
 * Converts a workspace in place between the pre-70 and the new file naming: mode 2 turns old names
 * into new ones, mode 1 does the reverse. CONVERTWORKSPACE first has check_workspace inspect the
 * directories without changing them, then convert_workspace_dirs renames coverage, tin, map and
 * world files, and after them the mero, access and monitor directories. Those come last because
 * their external tables store paths that are updated only when the renamed file is found. Nothing
 * is rolled back on failure. The work runs under a SIGINT handler that records the break and lets
 * the conversion finish.
 */
#include "voklib/workspace_conversion.hpp"

#include <algorithm>
#include <array>
#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <filesystem>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

#include "vmbase/msg.hpp"
#include "vmbase/rename.hpp"
#include "vmfeat/mero.hpp"
#include "absent_services.hpp"
#include "voklib/dataset_names.hpp"
#include "voklib/imginf.hpp"

namespace vok {
namespace fs = std::filesystem;

namespace {

// Set by the interrupt handler and never cleared: once the user broke in,
// every later conversion of the run answers -1 after it has run.
volatile std::sig_atomic_t break_flag = 0;
// Holds the callback that convert_workspace_dirs runs after each entry. The function-local static
// is built on first use, and an empty function means that no callback runs.
std::function<void()>& step_hook() {
  static std::function<void()> h;
  return h;
}

constexpr char kBreakText[] = "BREAK: Command will terminate upon complete conversion of current workspace.\n";

// Runs in signal context, so it keeps to async-signal-safe calls: sigaction, sigemptyset and
// write, with no stdio or message calls. It does not stop the conversion; the flag is read once
// convert_workspace_dirs has returned.
extern "C" void on_break(int) {
  struct sigaction ign {};
  // From the first break on, further SIGINTs are ignored, so a second Ctrl-C cannot kill the
  // process between two renames. CONVERTWORKSPACE puts the caller's handler back at the end.
  ign.sa_handler = SIG_IGN;
  sigemptyset(&ign.sa_mask);
  ::sigaction(SIGINT, &ign, nullptr);
  break_flag = 1;
  // The length leaves out the terminating NUL of the array.
  const ssize_t n = ::write(STDOUT_FILENO, kBreakText, sizeof kBreakText - 1);
  (void)n;
}

void inform(const char* tmpl) { vm::informC(tmpl); }
// Arguments are handed over before the template that uses them, in placeholder order: the first
// one passed fills %1%, the next %2%.
void inform1(const char* tmpl, const std::string& a) {
  vm::meschrC(a.c_str());
  vm::informC(tmpl);
}
void inform2(const char* tmpl, const std::string& a, const std::string& b) {
  vm::meschrC(a.c_str());
  vm::meschrC(b.c_str());
  vm::informC(tmpl);
}

// The kind of an entry, never following a symbolic link: a link is neither
// a directory nor a file to these walks.
bool is_directory_entry(const fs::path& p) {
  // With an error code, symlink_status does not throw; a path that is missing or cannot be
  // examined simply counts as not a directory.
  std::error_code ec;
  return fs::is_directory(fs::symlink_status(p, ec));
}
bool is_file_entry(const fs::path& p) {
  std::error_code ec;
  return fs::is_regular_file(fs::symlink_status(p, ec));
}
// The link itself is looked at, so a dangling symbolic link still counts as existing. A path whose
// status cannot be determined counts as absent.
bool entry_exists(const fs::path& p) {
  std::error_code ec;
  return fs::exists(fs::symlink_status(p, ec));
}
// euidaccess tests with the effective user and group ids, the ones the kernel applies to the
// renames and opens that follow.
bool writable(const fs::path& p) { return ::euidaccess(p.c_str(), W_OK) == 0; }

// Entry names of a directory, sorted; false when it cannot be listed.
bool list_dir(const fs::path& dir, std::vector<std::string>& names) {
  // The names are gathered before the caller starts renaming, so a walk works on a fixed list and
  // does not meet its own renamed files as new entries. Sorting makes the order of work and
  // messages independent of the file system.
  names.clear();
  std::error_code ec;
  fs::directory_iterator it(dir, ec), end;
  if (ec) return false;
  for (; it != end; it.increment(ec)) {
    if (ec) return false;
    names.push_back(it->path().filename().string());
  }
  std::sort(names.begin(), names.end());
  return true;
}

bool holds_any(const fs::path& dir, std::initializer_list<const char*> names) {
  for (const char* n : names)
    if (entry_exists(dir / n)) return true;
  return false;
}

// The conversion steps below all rename through this one function, so what happens when the target
// name is taken is decided here.
bool do_rename(const fs::path& from, const fs::path& to) { return vm::base::rename_no_replace(from, to); }

using Flags = WorkspaceFlags;

// The order must match the found array in convert_workspace_dirs, which pairs flags and names by
// index.
constexpr const char* kMeroDirs[] = {"mero", "access", "monitor"};

}  // namespace

// ------------------------------------------------------------ checking

bool check_files_writable(const fs::path& dir) {
  std::vector<std::string> names;
  if (!list_dir(dir, names)) return false;
  for (const std::string& n : names) {
    const fs::path p = dir / n;
    struct stat st {};
    if (::lstat(p.c_str(), &st) != 0) {
      inform1("ERROR: You lack read access to the file \"%1%\"", p.string());
      return false;
    }
    // Subdirectories and links are passed over, since only plain entries matter to the conversion.
    // An empty directory therefore passes.
    if (S_ISDIR(st.st_mode) || S_ISLNK(st.st_mode)) continue;
    if (!writable(p)) {
      inform1("ERROR: You lack write access to the file \"%1%\"", p.string());
      return false;
    }
  }
  return true;
}

namespace {

// Counts the used records of a directory file; -1 when it cannot be read.
int used_records(const fs::path& dirfile) {
  const int fd = ::open(dirfile.c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW);
  if (fd < 0) return -1;
  std::array<char, vm::feat::kDirRecord> rec{};
  int used = 0;
  // Reads whole records only; a shorter remainder at the end of the file ends the count and is not
  // counted itself.
  while (::read(fd, rec.data(), rec.size()) == static_cast<ssize_t>(rec.size()))
    if (!vm::feat::dir_record_free(rec.data())) ++used;
  ::close(fd);
  return used;
}

}  // namespace

// Returns false to stop the whole conversion, not just to skip this directory. found is set as
// soon as either directory file exists, and stays untouched when there is none, in which case
// there is nothing to convert and the answer is true.
bool check_mero_dir(int mode, const fs::path& dir, const std::string& workspace, bool& found) {
  const bool has_new = entry_exists(dir / "vok.dir"), has_old = entry_exists(dir / "vokdr9");
  if (!has_new && !has_old) return true;
  found = true;
  // A directory file of each format cannot be told apart as source and target, so this case goes
  // first. After it exactly one of the two exists, and the tests below rely on that.
  if (has_new && has_old) {
    inform1("ERROR: Workspace \"%1%\" has a mixture of pre-70 and new coverages", workspace);
    inform1("       You will have to remove the %1% coverages and re-run CONVERTWORKSPACE",
            mode == 2 ? "pre-70" : "new");
    return false;
  }
  if (mode == 2 && has_new) {
    inform1("INFO : Workspace \"%1%\" is already a new workspace", workspace);
    return false;
  }
  if (mode == 1 && has_old) {
    inform1("INFO : Workspace \"%1%\" is already a pre-70 workspace", workspace);
    return false;
  }
  if (writable(dir) && check_files_writable(dir)) {
    // Only the way back to pre-70 names has to count records, because there a table number shrinks
    // from four digits to three.
    if (mode == 2) return true;
    const int used = used_records(dir / "vok.dir");
    if (used < 0) {
      inform1("ERROR: Cannot open \"%1%\"", (dir / "vok.dir").string());
      return false;
    }
    // With at most 999 used records, the running index in convert_mero_dir, which starts at 0,
    // stays within three digits.
    if (used >= 1000) {
      inform1("ERROR: There are too many mero files in \"%1%\"", dir.string());
      return false;
    }
    return true;
  }
  inform1("ERROR: You lack write access to the MERO directory \"%1%\"", dir.string());
  return false;
}

// Fills flags for convert_workspace_dirs and tells whether the workspace qualifies. It renames
// nothing, so a refusal here leaves the workspace as it was.
bool check_workspace(int mode, const std::string& workspace, Flags& flags) {
  const fs::path ws(workspace);
  if (!writable(ws)) {
    inform1("ERROR: You lack write access to workspace \"%1%\"", workspace);
    return false;
  }
  if (::access(ws.c_str(), X_OK) != 0) {
    inform1("ERROR: Cannot change directory to: \"%1%\"", workspace);
    return false;
  }
  std::vector<std::string> names;
  if (!list_dir(ws, names)) return false;
  bool mero_file = false;
  for (const std::string& n : names) {
    const fs::path d = ws / n;
    if (!is_directory_entry(d)) continue;
    // Only a directory of a kind to convert is tested for write access.
    const auto dir_ok = [&] { return writable(d) && check_files_writable(d); };
    // The first matching kind decides, so a directory with both tic and tdenv is checked as a
    // coverage and does not set flags.tin. The names of both formats are accepted whatever the
    // mode.
    if (holds_any(d, {"tic", "tic.adf", "dbltic", "dbltic.adf", "stk", "stk.adf", "hdr", "hdr.adf"})) {
      if (!dir_ok()) {
        inform1("ERROR: You lack write access to the coverage directory \"%1%\"", d.string());
        return false;
      }
    } else if (holds_any(d, {"denv.", "tdenv", "tdenv.adf"})) {
      if (!dir_ok()) {
        inform1("ERROR: You lack write access to the tin directory \"%1%\"", d.string());
        return false;
      }
      flags.tin = true;
    } else if (holds_any(d, {"env."})) {
      // Such a directory gets a warning only: it sets no flag and does not stop the conversion of
      // the rest.
      inform1("WARN :\"%1%\" is a pre-6.0 tin. Use TIN60, then CONVERWORKSPACE to convert.", d.string());
    } else if (holds_any(d, {"env", "env.dat"})) {
      if (!dir_ok()) {
        inform1("ERROR: You lack write access to the map composition directory \"%1%\"", d.string());
        return false;
      }
      flags.map = true;
    } else if (n == "mero" || n == "access" || n == "monitor") {
      bool& found = n == "mero" ? flags.mero : n == "access" ? flags.access : flags.monitor;
      if (!check_mero_dir(mode, d, workspace, found)) return false;
      if (n == "mero" && found) mero_file = true;
    }
  }
  // Coverages alone do not qualify a workspace, nor do access or monitor directories. It takes a
  // map composition, a tin, or a mero directory that holds a directory file.
  return flags.map || flags.tin || mero_file;
}

namespace {

// ------------------------------------------------------------ file names

constexpr std::array<const char*, 30> kSuffixes = {
    "txt", "txh", "txi", "txx", "sec", "sex", "tmp", "tmx", "trf", "trx", "tbn", "tbx", "pal", "pah", "pai",
    "pax", "pat", "cnt", "cnx", "rbn", "rbx", "grp", "grx", "rat", "rax", "tat", "tax", "rxp", "rxh", "rxx"};

bool ends_with(std::string_view s, std::string_view e) {
  return s.size() >= e.size() && s.substr(s.size() - e.size()) == e;
}
bool known_suffix(std::string_view three) {
  return std::find(kSuffixes.begin(), kSuffixes.end(), three) != kSuffixes.end();
}
bool all_digits(std::string_view s) {
  return !s.empty() && std::all_of(s.begin(), s.end(), [](char c) { return c >= '0' && c <= '9'; });
}

}  // namespace

// Gives the new name for an old one, or nullopt when the file keeps its name. The tests run from
// special to general: known endings first, then tile names, then the names left alone, and
// whatever remains gets ".adf" appended.
std::optional<std::string> new_coverage_file_name(std::string_view name) {
  if (name.size() > 3 && (ends_with(name, ".zep") || ends_with(name, ".dbf"))) return std::nullopt;
  if (name.size() > 3 && known_suffix(name.substr(name.size() - 3)))
    return std::string(name.substr(0, name.size() - 3)) + "." + std::string(name.substr(name.size() - 3));
  // Tile names: the digit after q picks a letter from wxyz and the first two digit groups are
  // padded to three places. "q1x12y3" gives 'x', "012" and "003", so "x012003.adf"; "q1x12y3x"
  // gives "x012003x.adf".
  if (name.size() >= 3 && name[0] == 'q' && name[2] == 'x' && name[1] >= '0' && name[1] <= '3') {
    const std::string_view rest = name.substr(3);
    std::vector<std::string> groups;
    std::string cur;
    for (char c : rest) {
      if (c >= '0' && c <= '9') {
        cur += c;
      } else if (!cur.empty()) {
        groups.push_back(cur);
        cur.clear();
      }
    }
    if (!cur.empty()) groups.push_back(cur);
    // Without two groups, or with a group longer than three digits, the fixed-width name cannot be
    // formed and the file keeps its name. The length check also keeps the padding count 3 - size
    // from wrapping below zero.
    if (groups.size() < 2) return std::nullopt;
    for (int g = 0; g < 2; ++g)
      if (groups[static_cast<std::size_t>(g)].size() > 3) return std::nullopt;
    std::string out(1, static_cast<char>("wxyz"[name[1] - '0']));
    out += std::string(3 - groups[0].size(), '0') + groups[0] + std::string(3 - groups[1].size(), '0') + groups[1];
    if (ends_with(name, "x")) out += 'x';
    return out + ".adf";
  }
  // Most of these are tin files, which convert_tin_dir must still find under their old names: it
  // turns "nz." into "tnz.adf", where the general rule would give "nz..adf".
  static constexpr const char* kKeep[] = {"log",  "tenv", "tnxy",  "tnz",  "tnod", "tedg", "thul",
                                          "tnid", "tmsk", "tdenv", "env.", "nxy.", "nz.",  "nod.",
                                          "edg.", "hul.", "nid.",  "msk.", "denv."};
  for (const char* k : kKeep)
    if (name == k) return std::nullopt;
  return std::string(name) + ".adf";
}

// The reverse of new_coverage_file_name, again with nullopt for a file that keeps its name.
// "abc.pat" becomes "abcpat" by dropping the character before the ending, and a name without any
// recognised form is left alone.
std::optional<std::string> old_coverage_file_name(std::string_view name) {
  if (name.size() > 3 && (ends_with(name, ".zep") || ends_with(name, ".dbf"))) return std::nullopt;
  if (name.size() > 3 && known_suffix(name.substr(name.size() - 3))) {
    if (name.size() < 4) return std::nullopt;
    return std::string(name.substr(0, name.size() - 4)) + std::string(name.substr(name.size() - 3));
  }
  const auto letter = std::string_view("wxyz").find(name.empty() ? ' ' : name[0]);
  // Eleven characters is the shortest tile name: one letter, six digits and ".adf". For
  // "x012003.adf" the letter's index is 1 and atoi drops the leading zeros, which gives "q1x12y3".
  if (letter != std::string_view::npos && name.size() >= 11 && all_digits(name.substr(1, 6))) {
    const std::string_view tail = name.substr(7);
    if (tail == ".adf" || tail == "x.adf") {
      char buf[40];
      std::snprintf(buf, sizeof buf, "q%dx%dy%d%s", static_cast<int>(letter),
                    std::atoi(std::string(name.substr(1, 3)).c_str()),
                    std::atoi(std::string(name.substr(4, 3)).c_str()), tail == "x.adf" ? "x" : "");
      return std::string(buf);
    }
  }
  if (name.size() >= 4 && ends_with(name, ".adf")) {
    // A file called just ".adf" would be left with an empty name.
    if (name.size() == 4) return std::nullopt;
    return std::string(name.substr(0, name.size() - 4));
  }
  return std::nullopt;
}

// ------------------------------------------------------------ converting

bool convert_coverage_dir(int mode, const fs::path& dir) {
  // Every entry is collected, however many the directory holds.
  std::vector<std::string> names;
  if (!list_dir(dir, names)) return false;
  for (const std::string& n : names) {
    const fs::path p = dir / n;
    if (!is_file_entry(p)) continue;
    const auto other = mode == 2 ? new_coverage_file_name(n) : old_coverage_file_name(n);
    if (!other) continue;
    // A failed rename is reported and the loop goes on with the next file; the result stays true.
    if (!do_rename(p, dir / *other)) inform2("ERROR: rename %1% to %2% failed.", p.string(), (dir / *other).string());
  }
  return true;
}

// Returns 1 when done, 0 when the directory cannot be listed and -1 when a rename failed. The
// caller treats anything but 1 as a failed conversion. The listing only proves that the directory
// can be read; the work follows the tables.
int convert_tin_dir(int mode, const fs::path& dir) {
  std::vector<std::string> names;
  if (!list_dir(dir, names)) return 0;
  struct Pair {
    const char* from;
    const char* to;
  };
  // Several old spellings share one new name, so a round trip need not restore the first one:
  // "nz." becomes "tnz.adf", and kToOld turns that into "tnz".
  static constexpr Pair kToNew[] = {
      {"denv.", "tdenv.adf"}, {"tenv", "tdenv.adf"}, {"tdenv", "tdenv.adf"}, {"edg.", "tedg.adf"}, {"tedg", "tedg.adf"},
      {"hul.", "thul.adf"},   {"thul", "thul.adf"},  {"msk.", "tmsk.adf"},   {"tmsk", "tmsk.adf"}, {"mskx", "tmsx.adf"},
      {"tmsx", "tmsx.adf"},   {"nod.", "tnod.adf"},  {"tnod", "tnod.adf"},   {"nxy.", "tnxy.adf"}, {"tnxy", "tnxy.adf"},
      {"nz.", "tnz.adf"},     {"tnz", "tnz.adf"},    {"prj", "prj.adf"}};
  static constexpr Pair kToOld[] = {{"tdenv.adf", "tdenv"}, {"tedg.adf", "tedg"}, {"thul.adf", "thul"},
                                    {"tmsk.adf", "tmsk"},   {"tmsx.adf", "tmsx"}, {"tnod.adf", "tnod"},
                                    {"tnxy.adf", "tnxy"},   {"tnz.adf", "tnz"},   {"prj.adf", "prj"}};
  const auto run = [&](const auto& table) {
    for (const Pair& p : table) {
      if (!is_file_entry(dir / p.from)) continue;
      if (!do_rename(dir / p.from, dir / p.to)) {
        inform("ERROR: RENAME FAILED");
        return -1;
      }
    }
    return 1;
  };
  return mode == 2 ? run(kToNew) : run(kToOld);
}

// Returns 1 on success, 0 when it gave up before the first rename, and -1 when it failed later,
// with renames possibly already made. CONVERTWORKSPACE picks its closing message by this
// difference.
int convert_workspace_dirs(int mode, const std::string& workspace, const Flags& flags) {
  inform1("INFO : Beginning conversion of \"%1%\"", workspace);
  const fs::path ws(workspace);
  std::vector<std::string> names;
  if (::access(ws.c_str(), X_OK) != 0 || !list_dir(ws, names)) return 0;
  bool grid = false;
  for (const std::string& n : names) {
    const fs::path d = ws / n;
    if (is_directory_entry(d)) {
      // Unlike check_workspace, this looks only for names of the format converted from, so a
      // coverage that already has the target names is passed over.
      const bool cov = mode == 2 ? holds_any(d, {"tic", "dbltic", "stk", "hdr"})
                                 : holds_any(d, {"tic.adf", "dbltic.adf", "stk.adf", "hdr.adf"});
      if (cov) {
        // This has to be tested before convert_coverage_dir, which renames the very file it looks
        // for.
        if (entry_exists(d / (mode == 2 ? "hdr" : "hdr.adf"))) grid = true;
        if (!convert_coverage_dir(mode, d)) return -1;
      }
      // The disk is looked at again after the coverage step, so one directory may go through the
      // coverage, tin and map steps in turn.
      if (mode == 1 ? entry_exists(d / "tdenv.adf") : holds_any(d, {"tdenv", "denv."})) {
        const int r = convert_tin_dir(mode, d);
        if (r != 1) {
          vm::mesintC(r);
          inform("Bad tin Convert (%1%)");
          return -1;
        }
      }
      const char* from = mode == 1 ? "env.dat" : "env";
      const char* to = mode == 1 ? "env" : "env.dat";
      if (is_file_entry(d / from) && !do_rename(d / from, d / to)) inform("Bad Map Composition Convert");
    } else if (is_file_entry(d)) {
      std::string type;
      if (image_type_known(d.c_str(), type)) {
        // The world file under the naming rule converted from, as the image
        // library finds it, goes to the name the other rule gives.
        std::string named, ext;
        const bool has_named = vok::world_read_named(d.c_str(), named) == 1;
        const bool has_ext = vok::world_read_ext(d.c_str(), ext) == 1;
        const std::string& from = mode == 2 ? named : ext;
        const std::string& to = mode == 2 ? ext : named;
        if ((mode == 2 ? has_named : has_ext) && from != to && !do_rename(from, to))
          inform2("ERROR: rename %1% to %2% failed.", from, to);
      }
    }
    if (step_hook()) step_hook()();
  }
  // Must stay behind the loop above: fix_external accepts a new path only when the file already
  // exists under it, which needs the coverage directories to be finished.
  const bool found[] = {flags.mero, flags.access, flags.monitor};
  for (int i = 0; i < 3; ++i)
    if (found[i] && !convert_mero_dir(mode, workspace, kMeroDirs[i])) return -1;
  if (grid) absent::stawsconvC(workspace.c_str(), mode == 2 ? 1 : 0);
  inform1("INFO : Workspace \"%1%\" successfully converted...", workspace);
  return 1;
}

// ------------------------------------------------------------ MERO files

namespace {

// The two formats number item files differently: four decimal digits in pre-70 names, three
// hexadecimal ones in new names. Item 26 is "0026" in one and "01a" in the other. The widths are
// minimums, so larger numbers grow longer.
std::string d4(int k) {
  char b[16];
  std::snprintf(b, sizeof b, "%04d", k);
  return b;
}
std::string h3(int k) {
  char b[16];
  std::snprintf(b, sizeof b, "%03x", k);
  return b;
}

constexpr const char* kTableExts[] = {"dat", "nit", "his", "sav", "acc", "src", "obj",
                                      "scr", "idx", "set", "lim", "syr", "szc", "ndx"};

// Renames the first of `froms` that exists to `to`; false when a rename failed.
bool rename_first(const fs::path& dir, std::initializer_list<std::string> froms, const std::string& to) {
  for (const std::string& f : froms) {
    if (!entry_exists(dir / f)) continue;
    return do_rename(dir / f, dir / to);
  }
  return true;
}

}  // namespace

// Renames the files of one table. In mode 1 oldn has four digits and newn three, so "vok0012.dat"
// becomes "vok012dat"; in mode 2 both have three and the leading 0 is added here. Returns false at
// the first failed rename, leaving the earlier ones in place.
bool rename_mero_files(int mode, const std::string& oldn, const std::string& newn, const std::string& table, bool warn,
                       const std::string& dir_text) {
  const fs::path dir(dir_text);
  for (const char* ext : kTableExts) {
    const std::string from = mode == 1 ? "vok" + oldn + "." + ext : "vok" + oldn + ext;
    const std::string to = mode == 1 ? "vok" + newn + ext : "vok0" + newn + "." + ext;
    if (!entry_exists(dir / from)) {
      if (warn && (std::strcmp(ext, "dat") == 0 || std::strcmp(ext, "nit") == 0))
        inform2("WARN : \"%1%\" is missing \"%2%\".", table, from);
      continue;
    }
    if (!do_rename(dir / from, dir / to)) return false;
  }
  // The loop above has already moved this file, so it is sought under its new name. Without a
  // regular file there is no item count, and the item files are left alone.
  const std::string nit = mode == 1 ? "vok" + newn + "nit" : "vok0" + newn + ".nit";
  struct stat st {};
  if (::lstat((dir / nit).c_str(), &st) != 0 || !S_ISREG(st.st_mode)) return true;
  // One item takes 144 bytes: a file of 432 bytes gives items 1 to 3. In mode 1, with numbers 0012
  // and 012, item 3 moves from "vok0012r.003" to "vok0120003".
  const long long items = static_cast<long long>(st.st_size) / 144;
  if (items == 0) inform2("WARN : \"%1%\" has an empty \"%2%\" file.", table, nit);
  for (long long kk = 1; kk <= items; ++kk) {
    const int k = static_cast<int>(std::min<long long>(kk, 1 << 30));
    const std::string D = d4(k), H = h3(k);
    bool ok = true;
    if (mode == 1) {
      ok = rename_first(dir, {"vok" + oldn + "r." + H}, "vok" + newn + D) &&
           rename_first(dir, {"vok" + oldn + "h." + H}, "vok" + newn + D + "h") &&
           rename_first(dir, {"vok" + oldn + "c." + H}, "vok" + newn + D + "c") &&
           rename_first(dir, {"vok" + oldn + "i." + H}, "vok" + newn + D + "i");
    } else {
      const std::string base = "vok" + oldn + D;
      ok = rename_first(dir, {base}, "vok0" + newn + "r." + H) &&
           rename_first(dir, {base + ".his", base + "h"}, "vok0" + newn + "h." + H) &&
           rename_first(dir, {base + ".cti", base + "c"}, "vok0" + newn + "c." + H) &&
           rename_first(dir, {base + ".his.cti", base + "i"}, "vok0" + newn + "i." + H);
    }
    if (!ok) return false;
  }
  return true;
}

namespace {

// Reads up to `max` bytes from the start of an open file.
std::string read_some(int fd, std::size_t max) {
  std::string s(max, '\0');
  std::size_t got = 0;
  while (got < max) {
    // pread takes its own offset, so the file position stays at the start. An error ends the loop
    // like the end of the file does, and the caller gets the bytes read so far.
    const ssize_t n = ::pread(fd, s.data() + got, max - got, static_cast<off_t>(got));
    if (n <= 0) break;
    got += static_cast<std::size_t>(n);
  }
  s.resize(got);
  return s;
}

// Repeats until everything is written, since pwrite may take only part of the data. An error or a
// write of zero bytes gives false.
bool write_all(int fd, const char* p, std::size_t n, off_t at) {
  while (n > 0) {
    const ssize_t w = ::pwrite(fd, p, n, at);
    if (w <= 0) return false;
    p += w;
    n -= static_cast<std::size_t>(w);
    at += w;
  }
  return true;
}

// Points an external table's data file at its real file's new name.
// False only when the new path could not be written.
bool fix_external(int mode, const fs::path& merodir, const std::string& workspace, const std::string& table,
                  const std::string& datname) {
  const fs::path dat = merodir / datname;
  const int fd = ::open(dat.c_str(), O_RDWR | O_CLOEXEC | O_NOFOLLOW);
  if (fd < 0) return true;
  const std::string text = read_some(fd, 500);
  if (text.empty()) {
    inform2("WARN : %1% has an empty %2% file.", table, dat.string());
    ::close(fd);
    return true;
  }
  // The stored path may be padded, so trailing blanks, NULs and newlines are cut before the file
  // name is split off. In mode 2 "roads/abcpat" then becomes "roads/abc.pat", with the directory
  // part kept as it was.
  std::string path = text;
  while (!path.empty() && (path.back() == ' ' || path.back() == '\0' || path.back() == '\n')) path.pop_back();
  const auto slash = path.rfind('/');
  const std::string dirpart = slash == std::string::npos ? std::string() : path.substr(0, slash + 1);
  const std::string file = slash == std::string::npos ? path : path.substr(slash + 1);
  const auto other = mode == 2 ? new_coverage_file_name(file) : old_coverage_file_name(file);
  bool ok = true;
  if (other) {
    const std::string fresh = dirpart + *other;
    // A relative path (a data file inside the workspace) is the workspace's.
    const fs::path look = fs::path(fresh).is_relative() ? fs::path(workspace) / fresh : fs::path(fresh);
    // When no file exists under the new name, the stored path is left as it is and the result is
    // still true.
    if (entry_exists(look)) {
      // The new path is written whole, padded to the length read when it
      // is shorter; a longer one is never cut.
      std::string out = fresh;
      if (out.size() < text.size()) out.resize(text.size(), ' ');
      if (!write_all(fd, out.data(), out.size(), 0)) {
        inform("ERROR: write failed.");
        ok = false;
      }
    }
  }
  ::close(fd);
  return ok;
}

}  // namespace

// Copies the directory file record by record into the other format, renaming each table's files on
// the way. The old directory file is removed only at the very end, so after a failure inside the
// loop both are present, and check_mero_dir will refuse a further run as a mixture.
bool convert_mero_dir(int mode, const std::string& workspace, const std::string& name) {
  const fs::path dir = fs::path(workspace) / name;
  const fs::path src = dir / (mode == 2 ? "vokdr9" : "vok.dir");
  const fs::path srcnsp = dir / (mode == 2 ? "voknsp" : "vok.nsp");
  const fs::path dst = dir / (mode == 2 ? "vok.dir" : "vokdr9");
  const fs::path dstnsp = dir / (mode == 2 ? "vok.nsp" : "voknsp");
  if (!entry_exists(src)) {
    inform1("ERROR: \"%1%\" does not exist.", src.string());
    return false;
  }
  const int in = ::open(src.c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW);
  if (in < 0) {
    inform1("ERROR: Cannot open \"%1%\"", src.string());
    return false;
  }
  const int out = ::open(dst.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC | O_NOFOLLOW, 0666);
  if (out < 0) {
    ::close(in);
    inform1("ERROR: Cannot open \"%1%\"", dst.string());
    return false;
  }
  bool ok = true;
  std::array<char, vm::feat::kDirRecord> rec{};
  int i = 0;
  while (ok && ::read(in, rec.data(), rec.size()) == static_cast<ssize_t>(rec.size())) {
    // Free records are not copied and do not advance i, so the new directory file holds the used
    // tables without gaps.
    if (vm::feat::dir_record_free(rec.data())) continue;
    const std::string oldn(vm::feat::dir_record_number(rec.data()).substr(0, mode == 1 ? 4 : 3));
    if (!all_digits(oldn)) {
      // A number that is not one names no files; it could name any path.
      inform1("ERROR: Cannot open \"%1%\"", src.string());
      ok = false;
      break;
    }
    std::string newn = mode == 1 ? oldn.substr(1) : oldn;
    // A table whose number differs from its place among the used records is renumbered. With
    // numbers 0000 and 0002 in mode 1, the second has i equal to 1, so newn becomes "001" instead
    // of "002".
    if (std::atoi(oldn.c_str()) != i) {
      if (i > 999) {
        // Three digits name no further table.
        inform1("ERROR: There are too many mero files in \"%1%\"", dir.string());
        ok = false;
        break;
      }
      char b[16];
      std::snprintf(b, sizeof b, "%03d", i);
      newn = b;
    }
    // The record must carry its new number before it is written below, while the file renaming
    // still needs oldn, which was copied out beforehand.
    vm::feat::set_dir_record_number(rec.data(), "VOK", mode == 2 ? "0" + newn : newn);
    const std::string table(vm::feat::dir_record_name(rec.data()));
    if (!rename_mero_files(mode, oldn, newn, table, vm::feat::dir_record_spare(rec.data()) == 0, dir.string())) {
      ok = false;
      break;
    }
    if (::write(out, rec.data(), rec.size()) != static_cast<ssize_t>(rec.size())) {
      inform("ERROR: write failed.");
      ok = false;
      break;
    }
    // The data file is opened under its new name, so this must follow rename_mero_files.
    if (vm::feat::dir_record_external(rec.data())) {
      const std::string dat = mode == 1 ? "vok" + newn + "dat" : "vok0" + newn + ".dat";
      if (!fix_external(mode, dir, workspace, table, dat)) ok = false;
    }
    ++i;
  }
  ::close(in);
  // A delayed write error may show only at close, and the old directory file must not be removed
  // after one.
  if (::close(out) != 0) ok = false;
  if (!ok) return false;
  if (entry_exists(srcnsp)) do_rename(srcnsp, dstnsp);
  if (::unlink(src.c_str()) != 0) {
    inform1("ERROR: unlink %1% failed.", src.string());
    return false;
  }
  return true;
}

// A null name is treated like an empty one and reported as missing. Trailing slashes are dropped,
// but a lone "/" is kept.
int CONVERTWORKSPACE(int mode, const char* workspace_in) {
  std::string workspace = workspace_in == nullptr ? std::string() : std::string(workspace_in);
  while (workspace.size() > 1 && workspace.back() == '/') workspace.pop_back();
  if (workspace.empty() || !entry_exists(workspace)) {
    inform1("ERROR: Directory \"%1%\" does not exist.", workspace);
    return kConvertMissing;
  }
  inform1("Processing \"%1%\"", workspace);
  Flags flags;
  // The mode is tested first, so check_workspace sees only 1 or 2. A refusal returns the same
  // kConvertDone as a finished conversion; only the messages differ.
  if ((mode != 1 && mode != 2) || !check_workspace(mode, workspace, flags)) {
    inform1("ERROR: \"%1%\" not eligible for conversion.", workspace);
    return kConvertDone;
  }
  vm::meschrC(workspace.c_str());
  vm::meschrC(mode == 1 ? "NEW" : "PRE-7.0");
  vm::meschrC(mode == 1 ? "PRE-7.0" : "NEW");
  inform("Converting \"%1%\" from %2% file format to %3% file format.");
  struct sigaction act {
  }, old{};
  act.sa_handler = on_break;
  sigemptyset(&act.sa_mask);
  ::sigaction(SIGINT, &act, &old);
  const int r = convert_workspace_dirs(mode, workspace, flags);
  ::sigaction(SIGINT, &old, nullptr);
  // A recorded break takes precedence over the outcome, so the closing messages below are not
  // printed then, whether the conversion succeeded or not.
  if (break_flag) return kConvertMissing;
  if (r == -1) {
    std::fputs("ERROR: Process failed - data must be restored from backup\n", stdout);
    std::fflush(stdout);
    return kConvertPartial;
  }
  if (r == 0) {
    std::fputs("ERROR: Process failed - data still intact\n", stdout);
    std::fflush(stdout);
    return kConvertUntouched;
  }
  return kConvertDone;
}

// Takes its arguments by reference and hands the result back through status. A path longer than
// 131 characters is cut to that length before use.
void CONVERT_WORKSPACE_F(const int& mode, vm::CFStr workspace, int& status) {
  std::string p(workspace.trimmed());
  if (p.size() > 131) p.resize(131);
  status = CONVERTWORKSPACE(mode, p.c_str());
}

namespace testing {
// The hook stays set for later conversions until it is replaced; an empty function switches it
// off.
void set_conversion_step_hook(std::function<void()> hook) { step_hook() = std::move(hook); }
// Needed between tests, because a break recorded in one would decide the result of the next
// conversion in the same process.
void clear_break_for_test() { break_flag = 0; }
}  // namespace testing

}  // namespace vok
