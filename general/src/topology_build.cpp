#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstring>
#include <filesystem>
#include <string>
#include <utility>

#include "general/build.hpp"
#include "process/subprogram.hpp"
#include "vmbase/components.hpp"
#include "vmbase/dirservices.hpp"
#include "vmbase/envsect.hpp"
#include "vmbase/msg.hpp"
#include "vmbase/path.hpp"
#include "vmbase/prjsup.hpp"
#include "vmbase/text.hpp"
#include "vmbase/vfile.hpp"
#include "vmfeat/coverage.hpp"
#include "vmfeat/mero.hpp"
#include "voklib/binsys.hpp"

namespace fs = std::filesystem;

namespace gen {

void FC2COD(vm::CFStr feature_class, int& code, vm::FStr subclass) {
  std::string fc = vm::base::upper(feature_class.trimmed());
  std::string sub;
  const std::size_t dot = fc.find('.');
  if (dot != std::string::npos) {
    sub = std::string(feature_class.trimmed()).substr(dot + 1);
    fc = fc.substr(0, dot);
  }
  subclass.assign(sub);
  code = -1;
  if (fc == "POINT") code = 1;
  else if (fc == "LINE" || fc == "ARC") code = 2;
  else if (fc == "POLY" || fc == "POLYGON") code = 3;
  else if (fc == "NODE") code = 4;
  else if (fc == "ANNO" || fc == "ANNOTATION") code = 6;
  else if (fc == "REGION") code = 11;
  if (!sub.empty() && code != 6 && code != 11) code = -1;
}

namespace {

// A name for the temporary coverage beside P that no dataset has; the
// coverage is created at once (CCREAT refuses a name that exists).
bool make_temporary(const std::string& p, std::string& t) {
  static std::atomic<int> counter{0};
  const std::string dir = fs::path(p).parent_path().string();
  const int prec = vm::CTYPE(p);
  for (int i = 0; i < 100; ++i) {
    t = dir + "/xx" + std::to_string(::getpid() % 100000) + "t" + std::to_string(counter++);
    if (static_cast<int>(t.size()) > vm::kPathWidth) return false;
    // A name taken is passed over; a coverage that cannot be made (its
    // report names the file and why) ends the search.
    std::error_code ec;
    if (fs::symlink_status(t, ec).type() != fs::file_type::not_found) continue;
    int st = 0;
    vm::CCREAT(t, prec, st);
    return st == 0;
  }
  return false;
}

// While a polygon build works in its temporary coverage, a fatal report
// that ends the run (a program of the build that handed back no readable
// environment, say) deletes the temporary coverage on its way out, with
// the tables it holds: the coverage being built is still whole, and the
// temporary one would be left as a coverage of its own. Once the original
// is about to be replaced the temporary coverage is the build's result and
// is let go.
class TemporaryAtExit {
 public:
  explicit TemporaryAtExit(std::string name) : name_(std::move(name)) {
    previous_ = vm::base::set_exit_hook([this](int code) {
      if (!name_.empty()) {
        int st = 0;
        vm::CDELET(name_, st);
        name_.clear();
      }
      if (previous_) previous_(code);
    });
  }
  ~TemporaryAtExit() { vm::base::set_exit_hook(std::move(previous_)); }
  TemporaryAtExit(const TemporaryAtExit&) = delete;
  TemporaryAtExit& operator=(const TemporaryAtExit&) = delete;
  void release() { name_.clear(); }

 private:
  std::string name_;
  vm::base::ExitHook previous_;
};

// One file copied into the temporary coverage; false after the report
// naming the copy and the system's reason (the built coverage would lack
// the file).
bool copied(const std::string& from, const std::string& to) {
  int st = 0;
  errno = 0;
  vm::VCOPY(from, to, st);
  if (st == 0) return true;
  const int why = errno;
  vm::MESCHR(std::string_view(why != 0 ? std::strerror(why) : "cannot write"));
  vm::MESCHR(to);
  vm::NONFTL("Cannot copy the coverage's files: %1%: %2%");
  return false;
}

bool copy_component(const std::string& from, const std::string& to, int code) {
  const std::string a = vm::base::component_file(from, "", code), b = vm::base::component_file(to, "", code);
  if (a.empty() || b.empty() || !vm::base::is_file(a)) return true;
  return copied(a, b);
}

// Files of subclasses (annotation text and its tables) copy by extension.
bool copy_by_extension(const std::string& from, const std::string& to, const char* ext) {
  std::error_code ec;
  for (const auto& e : fs::directory_iterator(from, ec)) {
    if (e.is_symlink(ec) || !e.is_regular_file(ec) || e.path().extension() != ext) continue;
    if (!copied(e.path().string(), (fs::path(to) / e.path().filename()).string())) return false;
  }
  return true;
}

int run_program(const char* name, const std::initializer_list<std::string>& texts_before, int integer,
                const std::initializer_list<std::string>& texts_after, bool relate, bool integer_first) {
  vok::ARGSND();
  if (relate) vok::ARGSRE();
  if (integer_first) vok::ARGSIN(integer);
  for (const std::string& t : texts_before) vok::ARGSCH(t);
  if (!integer_first && integer != 0) vok::ARGSIN(integer);
  for (const std::string& t : texts_after) vok::ARGSCH(t);
  int status = 0;
  vok::ARGEXE(std::string_view(name), status);
  return status;
}

void open_close_table(const std::string& p, int code) {
  char dir[129], user[9], stem[33], table[33];
  int st = 0;
  vm::MERARC(p, dir, user, stem, st);
  if (st != 0) return;
  vm::MERNAM(stem, code, table, st);
  if (st != 0) return;
  int ch = 0, n = 0, L = 0;
  vm::MEROPN(table, dir, user, 2, ch, n, L);
  if (ch > 0) vm::MERCLS(ch);
}

void delete_component(const std::string& p, int code) {
  const std::string f = vm::base::component_file(p, "", code);
  if (f.empty() || !vm::base::is_file(f)) return;
  std::error_code ec;
  fs::remove(f, ec);
}

void reset_extent(const std::string& p) {
  double box[4];
  int st = 0;
  vm::BOXCOV(p, box, st);
  if (st == 0) vm::BOXSET(p, box, st);
}

// The tables registered for T that P lacks take P's names; then P's
// external tables point into P's directory and T's remaining entries go.
void rename_tables(const std::string& t, const std::string& p) {
  const fs::path ws = fs::path(p).parent_path();
  const std::string tstem = vm::base::upper(fs::path(t).filename().string()) + ".";
  const std::string pstem = vm::base::upper(fs::path(p).filename().string()) + ".";
  for (const vm::feat::DirEntry& e : vm::feat::list_tables(vm::feat::mero_dir_of(ws), "vok", tstem)) {
    const std::string to = pstem + e.name.substr(tstem.size());
    int st = 0;
    if (vm::MEREXF(to, ws.string(), "VOK") == 0) vm::MERRNF(e.name, to, ws.string(), "VOK", st);
  }
  int st = 0;
  vm::EXMERO(p, st);
  vm::KLMERO(t, 2, st);
}

void finish(const std::string& p, int& status) {
  delete_component(p, 21);
  int st = 0;
  vok::BINDEL(p, 0, st);
  vm::ENDLOG("#", "BUILD");
  // The indexes that could not be taken away (reported) fail the build.
  status = st == 0 ? 0 : -10;
}

}  // namespace

void BUILD(vm::CFStr coverage, vm::CFStr feature_class, int& status) {
  // The full path of the coverage. One longer than a path field holds is
  // refused: cut, it could name another coverage, which the polygon build
  // would then delete and replace.
  const std::string given(coverage.trimmed());
  std::string p = vm::base::aname(given, -5);
  if (!p.empty()) p = vm::base::resolve(p);
  int flag = 0;
  if (p.empty() || static_cast<int>(p.size()) > vm::kPathWidth || vm::CEXIST(p, flag) == 0) {
    vm::MESCHR(given);
    vm::NONFTL("Coverage %1% does not exist");
    status = -1;
    return;
  }
  int code = 0;
  char subclass[128];
  FC2COD(feature_class, code, subclass);
  const std::string sub(vm::CFStr(subclass).trimmed());
  if (code < 0) {
    vm::MESCHR(feature_class.trimmed());
    vm::NONFTL("Illegal feature class %1%");
    status = -5;
    return;
  }
  if (code == 1 && vm::CFCEXI(p, 3, " ") > 0) {
    vm::NONFTL("You can not run BUILD w/POINT on a polygon coverage.");
    status = -5;
    return;
  }
  if (code == 6 && sub.empty()) {
    vm::NONFTL("Can only create attributes for subclassed annotation.");
    status = -5;
    return;
  }
  vm::STALOG("BUILD");
  const fs::path ws = fs::path(p).parent_path();
  if (!vm::feat::is_workspace(ws)) {
    int st = 0;
    vm::CREIFT(ws.string(), st);
  }
  switch (code) {
    case 3:
    case 11: {
      std::string t;
      vm::CMODEC(p);
      if (!make_temporary(p, t)) {
        vm::MESCHR(t);
        vm::NONFTL("Unable to create temporary coverage %1%");
        status = -2;
        return;
      }
      TemporaryAtExit temporary(t);
      int st = 0;
      if (vm::REGEXI(p, "*") == 1) {
        vm::INFORM(" Checking regions...");
        if (run_program("REGIONERRORS", {p, t}, 1, {}, true, false) != 0) {
          vm::CDELET(t, st);
          status = -6;
          return;
        }
      }
      vm::INFORM(" Building polygons...");
      vm::PRJCPY(p, 1, t, 1, st);
      if (!copy_component(p, t, 23) || !copy_component(p, t, 31) || !copy_component(p, t, 8) ||
          !copy_by_extension(p, t, ".txt") || !copy_by_extension(p, t, ".tat")) {
        vm::CDELET(t, st);
        status = -2;
        return;
      }
      vok::CPYADD(p, t, st);
      vok::CPYTRN(p, t, st);
      vm::TOLCPY(p, t, st);
      vok::VSCOPY_HIST(p, t, st);
      if (run_program("BUILD", {p, " ", t}, 1, {}, false, true) != 0) {
        vm::CDELET(t, st);
        status = -10;
        return;
      }
      // Arcs that carry no polygon numbers give no polygon, not even the
      // universe, and no box: put in the coverage's place, the temporary
      // coverage would leave it without both. The coverage stays as it was.
      if (vm::cfcnrecC(t.c_str(), vm::feat::kPolyClass, "") < 1) {
        vm::MESCHR(given);
        vm::NONFTL("No polygons built for coverage %1%: its arcs carry no polygon numbers.");
        vm::CDELET(t, st);
        status = -10;
        return;
      }
      temporary.release();
      vm::DDELET(p, st);
      if (st != 0) {
        vm::MESCHR(given);
        vm::NONFTL("Unable to delete original coverage %1%");
        status = -3;
        return;
      }
      vm::DRENAM(t, p, st);
      if (st != 0) {
        vm::MESCHR(t);
        vm::MESCHR(given);
        vm::NONFTL("Unable to rename %1% to %2%");
        status = -4;
        return;
      }
      rename_tables(t, p);
      open_close_table(p, 1);
      if (vm::base::is_file(vm::base::component_file(p, "", 19))) {
        vm::INFORM(" Re-building AAT...");
        open_close_table(p, 2);
      }
      for (int c : {4, 5, 6}) delete_component(p, c);
      finish(p, status);
      return;
    }
    case 2: {
      vm::INFORM(" Building lines...");
      const bool noded = vm::base::is_file(vm::base::component_file(p, "", 11));
      if (run_program("ARF", {p}, noded ? 1 : 2, {}, false, false) != 0) {
        status = -10;
        return;
      }
      if (!noded) reset_extent(p);
      open_close_table(p, 2);
      finish(p, status);
      return;
    }
    case 1: {
      vm::INFORM(" Building points...");
      if (run_program("PNTPRF", {p}, 2, {}, false, false) != 0) {
        status = -10;
        return;
      }
      reset_extent(p);
      // The polygon file goes; the attribute table that PALDEL's second form
      // would erase with it is the one PNTPRF has just written for the points
      // (points and polygons share the table's name), so it stays.
      int st = 0;
      vm::PALDEL(p, 1, st);
      vm::CNTDEL(p, st);
      open_close_table(p, 1);
      finish(p, status);
      return;
    }
    case 4: {
      vm::INFORM(" Building nodes...");
      if (run_program("RENODE", {p}, 3, {}, false, false) != 0) {
        status = -10;
        return;
      }
      reset_extent(p);
      finish(p, status);
      return;
    }
    case 6: {
      vm::INFORM(" Building annotation...");
      if (run_program("BUILDTAT", {p, sub}, 0, {}, false, false) != 0) {
        status = -10;
        return;
      }
      vm::ENDLOG("#", "BUILD");
      status = 0;
      return;
    }
    default: vm::NONFTL(" Invalid coverage type."); status = -5;
  }
}

int buildC(const char* coverage, const char* feature_class) {
  int st = 0;
  BUILD(std::string_view(coverage ? coverage : ""), std::string_view(feature_class ? feature_class : ""), st);
  return st;
}

}  // namespace gen
