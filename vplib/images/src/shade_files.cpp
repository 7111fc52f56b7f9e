// Shadeset files: fixed-length records of big-endian words, one layer of one
// symbol each, in five layouts told apart by the record length alone.
#include <array>
#include <cstring>
#include <string>

#include "vmbase/bitmap.hpp"
#include "vmbase/byteorder.hpp"
#include "vmbase/dirservices.hpp"
#include "vmbase/ifile.hpp"
#include "vmbase/msg.hpp"
#include "vplib/kernel.hpp"
#include "vplib/shade.hpp"

namespace vp {

namespace {

constexpr int kLengths[] = {52, 68, 76, 88, 116};

bool exists(const std::string& name) {
  int status = -1;
  vm::IEXIST(vm::CFStr(std::string_view(name)), status);
  return status == 0;
}

// The entry record of one file record of length `len` (words already in
// the machine's order).
ShadeRecord record_of(const std::int32_t* w, const unsigned char* bytes, int len) {
  ShadeRecord r;
  Colour pen0{};
  int status = 0;
  HDWCLR(0, pen0, status);
  shade_set_colour_words(r, kShColour2, pen0);
  shade_set_tile(r, "NONE");
  const std::int32_t* f = w + 2;  // after symbol and layer
  if (len == 52) {
    r.w[kShType] = f[0];
    r.w[kShPattern] = f[1];
    Colour c{};
    HDWCLR(f[2], c, status);
    shade_set_colour_words(r, kShColour, c);
    r.w[kShInt1] = f[3];
    r.w[kShReal1] = f[4];
    for (int i = 0; i < 6; ++i) r.w[static_cast<std::size_t>(kShDist1 + i)] = f[5 + i];
    return r;
  }
  // type .. real2 (15 words), dist7, dist8 (17), pen, int3, int4 (20), colour2 (23).
  const int words = len == 68 ? 15 : len == 76 ? 17 : len == 88 ? 20 : 23;
  for (int i = 0; i < words; ++i) r.w[static_cast<std::size_t>(i)] = f[i];
  if (len == 116) {
    std::memcpy(r.tile.data(), bytes + 100, 16);
    std::string_view t(r.tile.data(), 16);
    const bool blank = t.find_first_not_of(' ') == std::string_view::npos;
    while (!t.empty() && (t.back() == ' ' || t.back() == '\0')) t.remove_suffix(1);
    if (blank || t == "none") shade_set_tile(r, "NONE");
  }
  return r;
}

}  // namespace

void CSHVER(vm::CFStr name, vm::FStr resolved, int& record_length, int& status) {
  record_length = 0;
  status = -1;
  std::string path(name.trimmed().substr(0, 128));
  if (!exists(path)) {
    bool found = false;
    for (int place = 1; place <= 2 && !found; ++place) {
      std::string candidate;
      int st = 0;
      vm::SYMNAM(3, place, vm::CFStr(std::string_view(path)), vm::FStr(candidate, 128), st);
      candidate = std::string(vm::FStr(candidate.data(), 128).trimmed());
      if (st == 0 && exists(candidate)) {
        path = candidate;
        found = true;
      }
    }
    if (!found) return;
  }
  for (int len : kLengths) {
    int unit = 0, st = 0;
    vm::IOPEN(unit, vm::CFStr(std::string_view(path)), len, 1, st);
    if (st != 0) continue;
    int outside = 0;
    for (int k = 1; k <= 10; ++k) {
      std::array<unsigned char, 116> rec{};
      vm::IREAD(unit, rec.data(), len, k, st);
      if (st != 0) break;
      std::int32_t symbol;
      std::memcpy(&symbol, rec.data(), 4);
      vm::SWI4BN(&symbol, 1);
      if (symbol < 1 || symbol > kShadeMax) ++outside;
    }
    vm::ICLOSE(unit);
    if (outside == 0) {
      record_length = len;
      resolved.assign(path);
      status = 0;
      return;
    }
  }
  resolved.assign(path);
}

void CSHSET(vm::CFStr name, int& status) {
  std::string resolved;
  int len = 0;
  CSHVER(name, vm::FStr(resolved, 128), len, status);
  if (status != 0) return;
  status = 0;
  int unit = 0, st = 0;
  const std::string path(vm::FStr(resolved.data(), 128).trimmed());
  vm::IOPEN(unit, vm::CFStr(std::string_view(path)), len, 1, st);
  if (st != 0) return;
  std::array<int, (kShadeMax + 32) / 32> seen{};
  vm::INIMAP(seen.data(), kShadeMax + 1);
  for (int k = 1;; ++k) {
    std::array<unsigned char, 116> bytes{};
    vm::IREAD(unit, bytes.data(), len, k, st);
    if (st != 0) break;
    std::array<std::int32_t, 29> w{};
    std::memcpy(w.data(), bytes.data(), static_cast<std::size_t>(len));
    vm::SWI4BN(w.data(), len == 116 ? 25 : len / 4);
    const int symbol = w[0], layer = w[1];
    if (symbol < 1 || symbol > kShadeMax) continue;
    if (!vm::GETMAP(seen.data(), symbol, 1)) {
      vm::SETMAP(seen.data(), symbol, 1, 1);
      CSHDEL(symbol);
    }
    const ShadeRecord r = record_of(w.data(), bytes.data(), len);
    int put = 0;
    CSHPUT(symbol, layer, r, put);
    if (put == -1) {
      vm::NONFTL("Shade symbol table full");
      break;
    }
  }
  vm::ICLOSE(unit);
  status = 0;
}

}  // namespace vp
