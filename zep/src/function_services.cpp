#include <algorithm>
#include <ctime>
#include <cstring>
#include <string>
#include <string_view>

#include "vmbase/msg.hpp"
#include "zep/records.hpp"
#include "zep/services.hpp"
#include "zep/zepmsg.hpp"

namespace zep {
namespace {

Brackets& brackets() {
  static Brackets b{"[", "]", 1, 1, 0};
  return b;
}

void keep(char (&dst)[16], int& dst_len, vm::CFStr src, int len) {
  const int n = std::clamp(len, 0, std::min(15, src.n));
  std::memcpy(dst, src.p, static_cast<std::size_t>(n));
  dst[n] = '\0';
  dst_len = n;
}

}  // namespace

void zep_set_brackets(vm::CFStr open, const int& open_length, vm::CFStr close, const int& close_length) {
  Brackets& b = brackets();
  keep(b.open, b.open_length, open, open_length);
  keep(b.close, b.close_length, close, close_length);
  b.flag = (std::strcmp(b.open, "[") == 0 && std::strcmp(b.close, "]") == 0) ? 0 : 1;
}

const Brackets& zep_brackets() { return brackets(); }

}  // namespace zep

namespace zep {}  // namespace zep

namespace zep {

void ZEPREX(vm::FStr ext, int& length, const int& kind) {
  const char* e = nullptr;
  switch (kind) {
    case -2: e = ".emf"; break;
    case -1: e = ".eaf"; break;
    case 1: e = ".zep"; break;
    case 2: e = ".menu"; break;
    case 3: e = ".exe"; break;
    case 4: e = ".wat"; break;
    case 5: e = ".icon"; break;
    default: ZEPMSG(kFatal, "Invalid FILTYP (ZEPREX)"); return;
  }
  ext.assign(e);
  length = std::min(ext.n, static_cast<int>(std::strlen(e)));
}

void ZEPEXT(vm::FStr name, const int& declared, const int& kind) {
  char ext[8];
  int n = 0;
  ZEPREX(ext, n, kind);
  vm::FStr field(name.p, std::clamp(declared, 0, name.n));
  const std::string joined = std::string(field.trimmed()) + std::string(ext, static_cast<std::size_t>(n));
  field.assign(joined);
}

}  // namespace zep
