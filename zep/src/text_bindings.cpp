#include "zep/bindings.hpp"

#include <algorithm>
#include <cstring>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "functions.hpp"
#include "show.hpp"
#include "vmbase/cforms.hpp"
#include "vmbase/rdfile.hpp"
#include "vmbase/zepentry.hpp"
#include "zep/workers.hpp"
#include "zep/lifecycle.hpp"
#include "zep/nametab.hpp"
#include "zep/reader.hpp"
#include "zep/registration.hpp"
#include "zep/services.hpp"
#include "zep/zepmsg.hpp"

namespace zep {
namespace {

std::string_view text(const char* s) { return s ? std::string_view(s) : std::string_view(); }

// A blank-padded field of WIDTH bytes made NUL-terminated in place, trailing
// blanks dropped; WIDTH - 1 characters at most.
void terminate(char* buffer, int width) {
  if (!buffer || width <= 0) return;
  int n = width - 1;
  while (n > 0 && (buffer[n - 1] == ' ' || buffer[n - 1] == '\0')) --n;
  buffer[n] = '\0';
}

// The width a caller's buffer of LENGTH bytes gives an answer: one byte is
// kept for the NUL.
int answer_width(const char* buffer, const int* length) { return buffer && length && *length > 0 ? *length - 1 : -1; }

// Ends an answer of N characters in a buffer of WIDTH + 1 bytes.
void end_at(char* buffer, int width, int n) { buffer[std::clamp(n, 0, width)] = '\0'; }

}  // namespace

int zepfilC(const char* file, const char* args) {
  int st = 0;
  vm::ZEPFIL(text(file), text(args), st);
  return st;
}
int zeplinC(const char* line) {
  vm::ZEPLIN(text(line));
  return 0;
}
int zependC() {
  vm::ZEPEND();
  return 0;
}
int zepatlC(const char* command) {
  int st = 0;
  vm::ZEPATL(text(command), st);
  return st;
}
char* zepchsC(int number, char* buffer) {
  if (!buffer) return buffer;
  vm::ZEPCHS(number, vm::FStr(buffer, 128));
  buffer[128] = ' ';
  terminate(buffer, 129);
  return buffer;
}
int zepenvC(int code, const char* text1, int n1, const char* text2, int n2) {
  const std::string_view a = text(text1), b = text(text2);
  ZEPENV(code, vm::CFStr(a.data(), static_cast<int>(a.size())), std::clamp(n1, 0, static_cast<int>(a.size())),
         vm::CFStr(b.data(), static_cast<int>(b.size())), std::clamp(n2, 0, static_cast<int>(b.size())));
  return 0;
}
void zepgraC() { ZEPGRA(); }
int zepinfC(int number) {
  int v = 0;  // a number ZEPINF does not know answers 0
  ZEPINF(number, v);
  return v;
}
void zepiniC() { vm::ZEPINI(); }
int zepintC(int number) {
  int v = 0;
  ZEPIN2(number, v);
  return v;
}
int zeplatC(const char* prefix, int n) {
  const std::string_view p = text(prefix);
  vm::ZEPLAT(p, std::clamp(n, 0, static_cast<int>(p.size())));
  return 0;
}
int zeplogC(int number) {
  int v = 0;
  ZEPLO2(number, v);
  return v ? 1 : 0;
}
int zepnttC() { return vm::ZEPNTT(), 0; }
int zepoffC() { return ZEPOFF(), 0; }
int zepqitC() { return vm::ZEPQIT(), 0; }
int zeprprC() { return vm::ZEPRPR(), 0; }
int zepttdC() { return vm::ZEPTTD(), 0; }
int zepttxC() { return vm::ZEPTTX(), 0; }
int zepttyC() { return vm::ZEPTTY(), 0; }
int zepprgC(const char* name) { return vm::ZEPPRG(text(name)), 0; }
int zepprmC(const char* prompt) { return vm::ZEPPRM(text(prompt)), 0; }
int zepsprC(const char* prompt) { return vm::ZEPSPR(text(prompt)), 0; }
void zepstuC(const char* file) { vm::ZEPSTU(text(file)); }

int rdlineC(char* buffer, int length) {
  if (!buffer || length <= 0) return 0;
  int st = 0;
  vm::RDLINE(vm::FStr(buffer, length - 1), st);
  buffer[length - 1] = ' ';
  terminate(buffer, length);
  return st == 0 ? 1 : 0;
}

int srcfnsC(const char* name, int kind, char* buffer, int length) {
  if (!buffer || length <= 0) return 0;
  vm::SRCFNS(text(name), kind, vm::FStr(buffer, length - 1));
  buffer[length - 1] = ' ';
  terminate(buffer, length);
  return 0;
}

void zepmsgC(int kind, const char* t) { ZEPMSG(kind, text(t)); }
void zepusgC(int code) { ZEPUSG(code); }

int showC(const char* keyword, char* buffer, int length) {
  if (!buffer || length <= 0) return 1;
  std::string answer(1024, ' ');
  int st = 0;
  SHOWS(text(keyword), vm::FStr(answer.data(), 1024), st);
  if (st == 0) {
    const std::size_t n = std::min<std::size_t>(answer.size(), static_cast<std::size_t>(length - 1));
    std::memcpy(buffer, answer.data(), n);
    std::memset(buffer + n, ' ', static_cast<std::size_t>(length) - n);
    terminate(buffer, length);
  }
  return st;
}

char* funnamC(int code, char* buffer, int length) {
  if (!buffer || length <= 0) return buffer;
  char name[kFunWidth];
  FUNNAM(code, name);
  const std::string_view n = vm::CFStr(name).trimmed();
  const std::size_t k = std::min<std::size_t>(n.size(), static_cast<std::size_t>(length - 1));
  std::memcpy(buffer, n.data(), k);
  buffer[k] = '\0';
  return buffer;
}

int funndxC(const char* name) { return FUNFND(text(name)); }

void zepsvrC(const char* name, const char* value) { ZEPSVR(text(name), text(value)); }

int zeptokC(const char* line, int line_length, int* position, char* token, int* token_length, int* kind, int line_width,
            int token_width) {
  if (!position || !token || !token_length || !kind || token_width <= 0) return -1;
  const std::string_view l = text(line);
  const int width = std::clamp(line_width, 0, static_cast<int>(l.size()));
  int len = std::clamp(line_length, 0, width);
  zep_next_token(vm::CFStr(l.data(), width), len, *position, vm::FStr(token, token_width - 1), *token_length, *kind);
  token[std::clamp(*token_length, 0, token_width - 1)] = '\0';
  return *kind;
}

int zeprrvC(char* line, int* length, int* width, int mode) {
  if (!line || !length || !width || *width <= 0) return -1;
  int st = 0;
  ZEPRRV(vm::FStr(line, *width), *width, *length, *width, mode, st);
  return st;
}

void iaclinC(const char* line) {
  const std::string_view l = text(line);
  IACLIN(l, static_cast<int>(l.size()));
}

int rdfileC(const char* file, int* status) {
  int st = 0;
  vm::RDFILE(text(file), st);
  if (status) *status = st;
  return 0;
}

int zepuclC(const char* unit, char* buffer, int* length) {
  const int width = answer_width(buffer, length);
  if (width < 0) return -1;
  int st = 0;
  ZEPUCL(text(unit), vm::FStr(buffer, width), *length, st);
  end_at(buffer, width, *length);
  return st;
}

int zepuflC() {
  ZEPUFL();
  return 0;
}

int zepredC(const char* unit, char* buffer, int* length) {
  const int width = answer_width(buffer, length);
  if (width < 0) return -1;
  int st = 0;
  *length = width;
  ZEPURD(text(unit), vm::FStr(buffer, width), *length, st);
  end_at(buffer, width, *length);
  return st;
}

int zepshoC(const char* keyword, char* buffer, int* length) {
  const int width = answer_width(buffer, length);
  if (width < 0) return -1;
  int st = 0;
  ZEPSHO(text(keyword), vm::FStr(buffer, width), width, *length, st);
  end_at(buffer, width, st == 0 ? *length : 0);
  return st;
}

int zepuwrC(const char* unit, const char* record, char* buffer, int* length) {
  const int width = answer_width(buffer, length);
  if (width < 0) return -1;
  int st = 0;
  ZEPUWR(text(unit), text(record), vm::FStr(buffer, width), *length, st);
  end_at(buffer, width, *length);
  return st;
}

int evlhlpC(int code, const char* const* argv, int argc, char* result, int* length) {
  const int width = answer_width(result, length);
  if (width < 0) return -1;
  // The arguments in fixed fields of 80 characters with their lengths.
  vm::FStrings fields = vm::make_fstrings(std::span<const char* const>(argv, argv && argc > 0 ? argc : 0), 80);
  std::vector<std::string> args;
  for (int i = 0; i < fields.count; ++i) args.emplace_back(fields.text(i));
  vm::free_fstrings(fields);
  std::string answer;
  int st = 0;
  EVLHLP(code, args, answer, st);
  const int n = st == 0 ? static_cast<int>(std::min<std::size_t>(answer.size(), static_cast<std::size_t>(width))) : 0;
  std::memcpy(result, answer.data(), static_cast<std::size_t>(n));
  *length = n;
  end_at(result, width, n);
  return st;
}

}  // namespace zep
