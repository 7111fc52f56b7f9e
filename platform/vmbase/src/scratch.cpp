#include "vmbase/scratch.hpp"

#include <fcntl.h>
#include <stdlib.h>
#include <unistd.h>

#include <string>
#include <vector>

#include "vmbase/process.hpp"
#include "vmbase/sfile.hpp"

namespace vm {
namespace base {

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
