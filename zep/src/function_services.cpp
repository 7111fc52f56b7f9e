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

void ZEPUCA() {
  if (debug.gen) ZEPMSG(kTrace, "Closing user-files");
  // The user file functions that open these units come with the function
  // library; a unit marked open here has no file behind it yet.
  for (int i = 0; i < 20; ++i)
    if (zepufl.mode[i] != 0 && zepufl.handle[i] > 0) zepufl.handle[i] = 0;
}

}  // namespace zep

namespace zep {

void FUNUNQ(vm::CFStr text, const int& length, vm::FStr result, int& result_length, int& status) {
  std::string_view v(text.p, static_cast<std::size_t>(std::clamp(length, 0, text.n)));
  std::string out;
  if (v.size() >= 2 && v.front() == '\'' && v.back() == '\'') {
    v = v.substr(1, v.size() - 2);
    for (std::size_t i = 0; i < v.size(); ++i) {
      out += v[i];
      if (v[i] == '\'' && i + 1 < v.size() && v[i + 1] == '\'') ++i;
    }
  } else {
    out.assign(v);
  }
  result.blank();
  if (static_cast<int>(out.size()) > result.n) {
    status = -1;
    result_length = 0;
    return;
  }
  result.assign(out);
  result_length = static_cast<int>(out.size());
  status = 0;
}

}  // namespace zep

namespace zep {

void FUNDAT(const int& format, vm::FStr text, const int& text_length, int& length, int& status) {
  const int width = std::clamp(text_length, 0, text.n);
  vm::FStr out(text.p, width);
  out.blank();
  length = 0;
  status = -1;
  if (format != 5) return;
  const std::time_t now = std::time(nullptr);
  std::tm tm{};
  if (!::localtime_r(&now, &tm)) return;
  char buf[64];
  const std::size_t n = std::strftime(buf, sizeof buf, "%d %b %Y %H:%M:%S %A", &tm);
  out.assign(std::string_view(buf, n));
  length = std::min(width, static_cast<int>(n));
  status = 0;
}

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
