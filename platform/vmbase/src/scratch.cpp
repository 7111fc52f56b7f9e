#include "vmbase/scratch.hpp"

#include <fcntl.h>
#include <stdlib.h>
#include <unistd.h>

#include <mutex>
#include <string>
#include <vector>

#include "vmbase/process.hpp"
#include "vmbase/sfile.hpp"

namespace vm {
namespace base {

namespace {

// The scratch files of this run that go when it ends, each with the
// process that named it (a copy made by fork holds its parent's names but
// removes none of them). The object lives until the static objects of the
// process are destroyed, after a return from main or in std::exit; it is
// made at the first name, so it goes before the channel tables that were
// set up before it (a channel closed after its file is gone writes to no
// name). `gone` stays readable after the object is destroyed: a late
// delete then finds nothing to forget.
struct EndRemoval {
  struct Named {
    std::string path;
    pid_t by;
  };
  std::mutex lock;
  std::vector<Named> names;
  static bool& gone() {
    static bool g = false;
    return g;
  }
  ~EndRemoval() {
    const std::lock_guard<std::mutex> hold(lock);
    const pid_t self = ::getpid();
    for (const Named& n : names)
      if (n.by == self) ::unlink(n.path.c_str());
    names.clear();
    gone() = true;
  }
};

EndRemoval& end_removal() {
  static EndRemoval r;
  return r;
}

}  // namespace

void remove_at_end(const std::string& path) {
  if (path.empty() || EndRemoval::gone()) return;
  EndRemoval& r = end_removal();
  const std::lock_guard<std::mutex> hold(r.lock);
  const pid_t self = ::getpid();
  std::erase_if(r.names, [&](const EndRemoval::Named& n) { return n.path == path; });
  r.names.push_back({path, self});
}

void keep_after_end(std::string_view path) {
  if (path.empty() || EndRemoval::gone()) return;
  EndRemoval& r = end_removal();
  const std::lock_guard<std::mutex> hold(r.lock);
  std::erase_if(r.names, [&](const EndRemoval::Named& n) { return n.path == path; });
}

std::string scratch_file() {
  std::string reason;
  const std::string dir = run_dir(reason);
  if (dir.empty()) return {};
  std::string templ = dir + "/scr-XXXXXX";
  std::vector<char> buf(templ.begin(), templ.end());
  buf.push_back('\0');
  // mkstemp creates the file with O_EXCL and mode 0600 under a random name.
  const int fd = ::mkostemp(buf.data(), O_CLOEXEC);
  if (fd < 0) return {};
  ::close(fd);
  // A name held from a file of the same name deleted by other means is no
  // longer this file's.
  keep_after_end(buf.data());
  return std::string(buf.data());
}

}  // namespace base

void SCRNAM(FStr name, int& status) {
  const std::string s = base::scratch_file();
  name.blank();
  if (s.empty() || static_cast<int>(s.size()) > name.n) {
    if (!s.empty()) ::unlink(s.c_str());
    status = -1;
    return;
  }
  name.assign(s);
  status = 0;
}

void TSKEXE(CFStr program, CFStr infile, CFStr outfile, int& status) {
  status = base::run_program({std::string(program.trimmed())}, 1, std::string(infile.trimmed()),
                             std::string(outfile.trimmed()));
}

int CHRCOL(CFStr a, CFStr b) {
  const std::string_view x = a.trimmed(), y = b.trimmed();
  const int c = x.compare(y);
  return c < 0 ? -1 : c > 0 ? 1 : 0;
}

}  // namespace vm
