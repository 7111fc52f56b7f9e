// &LISTVAR, &LISTLOCAL, &LISTGLOBAL and &LISTPROGRAM (modes 3, 1, 2, 4):
// list variables on the screen or write them into a file.
#include <cstdio>
#include <vector>

#include "handler_words.hpp"
#include "vmbase/path.hpp"
#include "vmbase/text.hpp"
#include "zep/symbols.hpp"

namespace zep {
namespace {

int usage_code(int mode) { return mode == 1 ? 15 : mode == 2 ? 16 : mode == 4 ? 60 : 14; }

}  // namespace

void ADLSTV(const int& mode, int& status) {
  status = 0;
  if (words::release_line() != 0) {
    status = -1;
    return;
  }
  words::Word w = words::next();
  if (w.none()) {
    if (mode == 1 || mode == 3) SYMLST(1);
    if (mode == 2 || mode == 3) SYMLST(2);
    if (mode == 4 || mode == 3) SYMLST(3);
    return;
  }
  bool has_file = false, has_format = false, append = false;
  std::string file, format = "%1% %2%";
  int last = 0;  // the options come in this order, each at most once
  while (!w.none() && w.text.size() > 1 && w.text[0] == '&') {
    const int k = words::keyword(w.text, {"&FILE", "&FORMAT", "&APPEND"}, 7);
    if (k < 0) {
      status = words::fail("Keyword %1% is ambiguous.", w.text);
      return;
    }
    if (k == 0) break;
    if (k <= last) {
      status = words::usage(usage_code(mode));
      return;
    }
    last = k;
    if (k == 1) {
      const words::Word f = words::next();
      if (f.none()) {
        status = words::fail("Expected a file name after &file");
        return;
      }
      // Kept in lower case; the file is the one that exists under that
      // name, whatever the case of its folders.
      file = vm::base::resolve(vm::base::lower(f.text));
      has_file = true;
    } else if (k == 2) {
      const words::Word f = words::next();
      if (f.none()) {
        status = words::fail("Expected a format string after &format.");
        return;
      }
      char out[1024];
      int len = 0, st = 0;
      FUNUNQ(f.text, static_cast<int>(f.text.size()), out, len, st);
      format = st == 0 ? std::string(out, static_cast<std::size_t>(std::clamp(len, 0, 1024))) : f.text;
      has_format = true;
    } else {
      if (!has_file) {
        status = words::fail("Use &file <file name> with &append");
        return;
      }
      append = true;
    }
    w = words::next();
  }
  std::vector<std::string> names;
  for (; !w.none(); w = words::next()) names.push_back(w.text);
  if (!has_file && !has_format) {
    for (const std::string& n : names) SYMSHW(n);
    return;
  }
  if (has_file) {
    int exists = 0;
    vm::AEXIST(file, exists);
    if (exists != 0 || !append) {
      std::FILE* f = std::fopen(file.c_str(), "w");
      if (!f) {
        status = words::fail("Cannot open file %1%", file);
        return;
      }
      std::fclose(f);
    }
  }
  if (names.empty()) names.emplace_back(" ");
  for (const std::string& n : names) SYMSAV(mode, n, format, file);
}

}  // namespace zep
