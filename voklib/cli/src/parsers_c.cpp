// Bindings of the parsers for NUL-terminated texts and values passed
// directly. Each bound routine writes its status into one shared status word,
// whose value the binding returns.
#include <algorithm>
#include <cstring>
#include <string>

#include "voklib/parsers.hpp"

namespace vok {
namespace {

struct BindingStatus {
  int status = 0;
};

// One word serves all bindings, so each call overwrites the status left by the one before.
BindingStatus& binding() {
  static BindingStatus b;
  return b;
}

constexpr int kPeekTextLen = 80;

// The parsers write at most size - 1 characters, so the terminating NUL
// always fits in the caller's buffer.
int read_text(void (*parser)(const int&, vm::FStr, const int&, int&, int&), int mode, char* text, int size,
              int* length) {
  int& st = binding().status;
  int len = 0;
  if (!text || size <= 0) {
    // Without room for text the parser still runs, on a zero-length buffer, so the input is
    // consumed and its status returned.
    char none[1];
    parser(mode, vm::FStr(none, 0), 0, len, st);
  } else {
    // A size of 8 lets the parser write 7 characters, and the NUL goes at index 7 at most.
    const int declared = size - 1;
    parser(mode, vm::FStr(text, declared), declared, len, st);
    text[std::clamp(len, 0, declared)] = '\0';
  }
  if (length) *length = len;
  return st;
}

}  // namespace

int prsdblC(int mode, double* value) {
  // Starting from the caller's value means that a failed parse, which leaves v alone, writes the
  // same value back. With a null pointer the token is still consumed.
  double v = value ? *value : 0.0;
  PRSDBL(mode, v, binding().status);
  if (value) *value = v;
  return binding().status;
}

int prsintC(int mode, int* value) {
  int v = value ? *value : 0;
  PRSINT(mode, v, binding().status);
  if (value) *value = v;
  return binding().status;
}

int prsrlC(int mode, float* value) {
  float v = value ? *value : 0.0f;
  PRSRL(mode, v, binding().status);
  if (value) *value = v;
  return binding().status;
}

int prstokC(int mode, int* code) {
  // PRSTOK sets a code on every path, so the caller's old value need not be passed in.
  int c = 0;
  PRSTOK(mode, c, binding().status);
  if (code) *code = c;
  return binding().status;
}

int prsstrC(int mode, char* text, int size, int* length) { return read_text(PRSSTR, mode, text, size, length); }

int prsrstC(int mode, char* text, int size, int* length) { return read_text(PRSRST, mode, text, size, length); }

// text comes without a size and must hold kPeekTextLen + 1 characters, 81 with the NUL. A longer
// token is cut to 80, and length then reports 80.
int peektokC(int mode, int* kind, char* text, int* length) {
  char buf[kPeekTextLen];
  int k = 0, len = 0;
  PRSLKT(mode, k, buf, len, binding().status);
  const int n = std::clamp(len, 0, kPeekTextLen);
  if (text) {
    std::memcpy(text, buf, static_cast<std::size_t>(n));
    text[n] = '\0';
  }
  if (kind) *kind = k;
  if (length) *length = n;
  return binding().status;
}

int peekkindC(int mode, int* kind) {
  int k = 0;
  PRSPEK(mode, k, binding().status);
  if (kind) *kind = k;
  return binding().status;
}

int prseolC() {
  PRSEOL(binding().status);
  return binding().status;
}

void prsskpC() { PRSSKP(); }

int prssetC(int count, const char* prompt, const int* kinds, std::int32_t* values) {
  const std::string_view p = prompt ? std::string_view(prompt) : std::string_view();
  const std::size_t n = count > 0 ? static_cast<std::size_t>(count) : 0;
  // Null arrays are refused before any input is read, and this -1 does not go into the shared
  // status word.
  if (n > 0 && (!kinds || !values)) return -1;
  // The whole prompt is one slot, so it serves item 0; an item asked for on a later line starts
  // past its end and gets blanks.
  PRSSET(count, vm::CFStr(p), static_cast<int>(p.size()), std::span<const int>(kinds, n),
         std::span<std::int32_t>(values, n), binding().status);
  return binding().status;
}

// The arguments have no effect: PRSPSH answers 9997.
int prspshC(int a, int b, int c) {
  PRSPSH(static_cast<double>(a), static_cast<double>(b), c, binding().status);
  return binding().status;
}

}  // namespace vok
