/*
 * Supplies the projection code with a temporary switch of the line source, buffered text output, a
 * reader for free-format values, and prompt and message helpers. The switches nest: a successful
 * one pushes the scanner state on a stack and line_source_restore() pops it, so the two calls must
 * be paired. Output lines gather in memory under a number from create_unit() until close_unit()
 * writes or drops them. The stack, the unit table and the remembered prompt are function-local
 * statics shared by the whole process.
 */
#include "prjio.hpp"

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <system_error>

#include "vmbase/atomic.hpp"
#include "vmbase/calltable.hpp"
#include "vmbase/import_batch.hpp"
#include "vmbase/msg.hpp"
#include "vmbase/path.hpp"
#include "vmbase/zepentry.hpp"
#include "voklib/cmdfile.hpp"
#include "voklib/lintrp.hpp"
#include "voklib/parsers.hpp"

namespace prj::detail {
namespace {

struct SavedSource {
  vok::Filtrp file;
  vok::Lntcmn line;
  vok::Prscmn token;
  vok::Prslok eol;
};

std::vector<SavedSource>& source_stack() {
  static std::vector<SavedSource> s;
  return s;
}

struct Unit {
  std::string path;
  std::string text;
};

struct Units {
  std::map<int, Unit> open;
  int next = 1;
};

Units& units() {
  static Units u;
  return u;
}

// The process's file creation mask (read by setting it and putting it back).
std::string& prompt_text() {
  static std::string p;
  return p;
}

}  // namespace

int line_source_file(const std::string& path) {
  SavedSource s{vok::filtrp, vok::lntcmn, vok::prscmn, vok::prslok};
  // Forget the caller's command file without closing it; it comes back at
  // line_source_restore().
  vok::LINFGT();
  int status = 0;
  vok::LINOPN(path, status);
  if (status != 0) {
    // Putting the file handle back is enough here, because this function replaces the line, token
    // and end-of-line state only after a successful open.
    vok::filtrp = s.file;
    return -1;
  }
  vok::lntcmn = vok::Lntcmn{};
  vok::prscmn = vok::Prscmn{};
  vok::prslok = vok::Prslok{};
  source_stack().push_back(std::move(s));
  return 0;
}

void line_source_restore() {
  // With nothing saved the call does nothing, so a surplus restore does not close the caller's own
  // file.
  if (source_stack().empty()) return;
  vok::LINCLS();
  SavedSource s = std::move(source_stack().back());
  source_stack().pop_back();
  vok::filtrp = s.file;
  vok::lntcmn = s.line;
  vok::prscmn = s.token;
  vok::prslok = s.eol;
}

// Hands out a number without touching the target. An empty path, a directory or a missing parent
// is refused here, while lack of write permission shows up only in close_unit(). A bare name such
// as out.txt has no parent path and is checked against ".".
int create_unit(const std::string& path) {
  if (path.empty()) return -1;
  std::error_code ec;
  const std::filesystem::path p(path);
  if (std::filesystem::is_directory(p, ec)) return -1;
  const std::filesystem::path dir = p.has_parent_path() ? p.parent_path() : std::filesystem::path(".");
  if (!std::filesystem::is_directory(dir, ec)) return -1;
  Units& u = units();
  // Numbers count up from 1 and are not reused, so one kept after close_unit() cannot reach a
  // later unit.
  const int unit = u.next++;
  u.open.emplace(unit, Unit{path, {}});
  return unit;
}

bool unit_open(int unit) { return units().open.count(unit) != 0; }

void write_unit(int unit, std::string_view line) {
  auto it = units().open.find(unit);
  if (it == units().open.end()) return;
  it->second.text.append(line);
  it->second.text.push_back('\n');
}

int close_unit(int unit, bool keep) {
  auto it = units().open.find(unit);
  if (it == units().open.end()) return -1;
  // The unit leaves the table before anything is written, so its number is spent whatever happens
  // below.
  Unit u = std::move(it->second);
  units().open.erase(it);
  if (!keep) return 0;
  // The new file is written beside the old one and renamed over it only when
  // complete, so a failure never leaves a dataset without its file.
  // A failure is reported with the file and the system's reason.
  int why = 0;
  const auto failed = [&](int e) {
    // The first error is kept, since later ones may merely follow from it. A zero errno becomes
    // ENOSPC, because why == 0 means success in the steps below.
    if (why == 0) why = e != 0 ? e : ENOSPC;
  };
  const auto report = [&] {
    vm::MESCHR(vm::CFStr(std::string("cannot write: ") + std::strerror(why)));
    vm::MESCHR(vm::CFStr(u.path));
    vm::MESRTN("projection file");
    vm::NONFTL("%1%: %2%");
  };
  // The temporary name lies in the target's directory, so that rename() normally stays within one
  // file system, as it must. mkstemp() replaces the X characters in place.
  std::string tmpl = u.path + ".XXXXXX";
  const int fd = ::mkstemp(tmpl.data());
  if (fd < 0) {
    failed(errno);
    report();
    return -1;
  }
  std::size_t done = 0;
  while (why == 0 && done < u.text.size()) {
    // write() may take only part of the text: of 10000 bytes with a first result of 4096, the next
    // call offers the remaining 5904.
    const ssize_t n = ::write(fd, u.text.data() + done, u.text.size() - done);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) failed(n < 0 ? errno : ENOSPC);
    else done += static_cast<std::size_t>(n);
  }
  vm::base::give_made_mode(fd);
  // A file an import batch makes is flushed at the batch's end, with the
  // others it made.
  if (!vm::base::batch::adopt_if_new(u.path) && ::fsync(fd) != 0) failed(errno);
  // The descriptor is closed even after an earlier error, and the result counts because some file
  // systems report a failed write only here.
  if (::close(fd) != 0) failed(errno);
  if (why == 0 && std::rename(tmpl.c_str(), u.path.c_str()) != 0) failed(errno);
  if (why != 0) {
    std::remove(tmpl.c_str());
    report();
    return -1;
  }
  return 0;
}

// The file datums.par in lib/prj of the installation, wherever it was
// found: $VOKHOME, or beside the running program.
std::string datum_file_path() { return vm::base::vok_home() + "/lib/prj/datums.par"; }

// Line ends are lost in the result, so a record may span lines. Runs of separators count as one:
// 'OLD NAME', 1,,2 gives the three values OLD NAME, 1 and 2. An empty value has to be written as a
// pair of quotes.
bool read_free_format(const std::string& path, std::vector<std::string>& values) {
  values.clear();
  if (!vm::base::exists(path, vm::base::PathKind::regular)) return false;
  std::ifstream in(path, std::ios::binary);
  if (!in) return false;
  std::string line;
  while (std::getline(in, line)) {
    std::size_t i = 0;
    while (i < line.size()) {
      const char ch = line[i];
      if (ch == ' ' || ch == '\t' || ch == ',' || ch == '\r') {
        ++i;
        continue;
      }
      if (ch == '\'' || ch == '"') {
        // A quote without a partner takes the rest of its line; it does not run on into the next.
        const std::size_t end = line.find(ch, i + 1);
        const std::size_t stop = end == std::string::npos ? line.size() : end;
        values.push_back(line.substr(i + 1, stop - i - 1));
        i = stop + 1;
        continue;
      }
      std::size_t j = i;
      while (j < line.size() && line[j] != ' ' && line[j] != '\t' && line[j] != ',' && line[j] != '\r') ++j;
      values.push_back(line.substr(i, j - i));
      i = j;
    }
  }
  return true;
}

void set_prompt(std::string_view text) {
  prompt_text() = std::string(text);
  if (vm::BASE_Call().filled(vm::kZepprmSlot)) vm::ZEPPRM(vm::CFStr(text));
}

std::string prompt() { return prompt_text(); }

void usage(std::string_view command, std::initializer_list<std::string_view> lines) {
  std::string text = "Usage: " + std::string(command);
  // Further lines start below the first text: "Usage: FLIP" has 11 characters, so the indent is 12
  // blanks.
  const std::string indent(text.size() + 1, ' ');
  bool first = true;
  for (std::string_view l : lines) {
    text += first ? " " : "/&" + indent;
    text += l;
    first = false;
  }
  // The texts hold no placeholders; "%" would still be printed literally.
  vm::INFORM(vm::CFStr(text));
}

std::string fixed(double value, int decimals) {
  char buf[64];
  // snprintf() cuts the result at 63 characters, which matters only for very large values or many
  // decimals.
  std::snprintf(buf, sizeof buf, "%.*f", decimals, value);
  return buf;
}

// Text wider than the field comes back uncut, here and in left(), so a long value shifts its
// columns but loses no digits.
std::string right(std::string_view s, int width) {
  std::string r(s);
  if (static_cast<int>(r.size()) < width) r.insert(0, static_cast<std::size_t>(width) - r.size(), ' ');
  return r;
}

std::string left(std::string_view s, int width) {
  std::string r(s);
  if (static_cast<int>(r.size()) < width) r.append(static_cast<std::size_t>(width) - r.size(), ' ');
  return r;
}

}  // namespace prj::detail
