// "vokdev conv run SCRIPT", continued: the base library operations the
// converters call, by their names: message values, path names, file tests,
// text case and forms, byte order and bit maps. Texts come back in "...",
// paths at most 128 characters.
#include <strings.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <stdexcept>
#include <string>
#include <vector>

#include "gk_script.hpp"
#include "vmbase/byteorder.hpp"
#include "vmbase/cforms.hpp"
#include "vmbase/components.hpp"
#include "vmbase/dirservices.hpp"
#include "vmbase/ifile.hpp"
#include "vmbase/msg.hpp"

namespace vokdev::conv_script {

namespace {

using gkscript::Call;

// A routine of one text in and one text out, with its result: RESULT "TEXT".
template <int (*F)(const char*, char*)>
void path_part(Call& c) {
  const std::string in = c.text();
  char out[160] = {};
  const int r = F(in.c_str(), out);
  c.out(r);
  c.out_text(out);
}

// Two texts in, one out: RESULT "TEXT".
template <int (*F)(const char*, const char*, char*)>
void path_join(Call& c) {
  const std::string a = c.text(), b = c.text();
  char out[160] = {};
  const int r = F(a.c_str(), b.c_str(), out);
  c.out(r);
  c.out_text(out);
}

// A file test of one path: RESULT.
template <int (*F)(const char*)>
void path_test(Call& c) {
  const std::string p = c.text();
  std::fflush(stdout);
  c.out(F(p.c_str()));
}

// A case change in place: "TEXT".
template <void (*F)(char*)>
void in_place(Call& c) {
  std::string t = c.text();
  std::vector<char> buf(t.begin(), t.end());
  buf.push_back('\0');
  F(buf.data());
  c.out_text(buf.data());
}

// A byte order swap of an array: [VALUES].
template <class T, void (*F)(T*, const int&)>
void swapped(Call& c) {
  const std::vector<std::int32_t> in = c.ints();
  std::vector<T> v(in.begin(), in.end());
  F(v.data(), static_cast<int>(v.size()));
  c.out_array(v);
}

}  // namespace

const gkscript::Table& base_routines() {
  static const gkscript::Table table_of = [] {
    gkscript::Table names;
    // clang-format off
    names.insert({
        // Message values and the program's name.
        {"meschrC", [](Call& c) { vm::meschrC(c.text().c_str()); }},
        {"mesintC", [](Call& c) { vm::mesintC(c.integer()); }},
        // mesdblC VALUE DECIMALS
        {"mesdblC", [](Call& c) {
           const double v = c.num();
           vm::mesdblC(v, c.integer());
         }},
        {"MESIAM", [](Call& c) { vm::MESIAM(vm::CFStr(c.text())); }},

        // Paths: anameC "NAME" CODE: RESULT "PATH"; the parts of a path.
        {"anameC", [](Call& c) {
           const std::string name = c.text();
           const int code = c.integer();
           char out[160] = {};
           const int r = vm::anameC(name.c_str(), out, code);
           c.out(r);
           c.out_text(out);
         }},
        {"edirC", path_part<vm::edirC>},
        {"efileC", path_part<vm::efileC>},
        {"enameC", path_part<vm::enameC>},
        {"eextsnC", path_part<vm::eextsnC>},
        {"eextndC", path_join<vm::eextndC>},
        {"ejoinC", path_join<vm::ejoinC>},
        {"esubC", path_join<vm::esubC>},
        // gennamC "PREFIX" "SUFFIX" KIND: RESULT "NAME".
        {"gennamC", [](Call& c) {
           const std::string prefix = c.text(), suffix = c.text();
           const int kind = c.integer();
           char out[160] = {};
           const int r = vm::gennamC(prefix.c_str(), suffix.c_str(), kind, out);
           c.out(r);
           c.out_text(out);
         }},

        // Files.
        {"VexistC", path_test<vm::VexistC>},
        {"aexistC", path_test<vm::aexistC>},
        {"mexistC", path_test<vm::mexistC>},
        {"dexistC", path_test<vm::dexistC>},
        {"dcreatC", path_test<vm::dcreatC>},
        {"adeletC", path_test<vm::adeletC>},
        // acopyC "FROM" "TO": RESULT.
        {"acopyC", [](Call& c) {
           const std::string from = c.text(), to = c.text();
           std::fflush(stdout);
           c.out(vm::acopyC(from.c_str(), to.c_str()));
         }},
        // qnamokC "NAME" KIND: 1 valid, 0 not.
        {"qnamokC", [](Call& c) {
           const std::string name = c.text();
           c.out(vm::qnamokC(name.c_str(), c.integer()));
         }},
        // fc2codC "CLASS": CODE "SUBCLASS" RESULT.
        {"fc2codC", [](Call& c) {
           const std::string text = c.text();
           int code = 0;
           char sub[160] = {};
           const int r = vm::fc2codC(text.c_str(), &code, sub);
           c.out(code);
           c.out_text(sub);
           c.out(r);
         }},
        // Indexed files on a unit: irecsC UNIT RECLEN: RECORDS; ireadC UNIT
        // NBYTES RECNO: STATUS [BYTES]; icloseC UNIT.
        {"irecsC", [](Call& c) {
           const int unit = c.integer();
           c.out(vm::irecsC(unit, c.integer()));
         }},
        {"ireadC", [](Call& c) {
           const int unit = c.integer(), n = c.integer(), rec = c.integer();
           if (n < 0 || n > 65536) throw std::runtime_error("NBYTES is 0 to 65536");
           std::vector<unsigned char> buf(static_cast<std::size_t>(n));
           std::fflush(stdout);
           const int st = vm::ireadC(unit, buf.data(), n, rec);
           c.out(st);
           c.out_array(buf);
         }},
        {"icloseC", [](Call& c) { vm::icloseC(c.integer()); }},

        // Text.
        {"chrcasC", in_place<vm::chrcasC>},
        {"chrlowC", in_place<vm::chrlowC>},
        {"chrfcsC", in_place<vm::chrfcsC>},
        // strcasecmp "A" "B": -1, 0 or 1.
        {"strcasecmp", [](Call& c) {
           const std::string a = c.text(), b = c.text();
           const int r = ::strcasecmp(a.c_str(), b.c_str());
           c.out(r < 0 ? -1 : r > 0 ? 1 : 0);
         }},
        // f772c "FIELD" LENGTH and strchC "FIELD" LENGTH: "TEXT"; cee2f77
        // "TEXT" WIDTH: "FIELD"; VM_StrDup "TEXT": "TEXT".
        {"f772c", [](Call& c) {
           const std::string field = c.text();
           const int length = std::clamp(c.integer(), 0, static_cast<int>(field.size()));
           char out[1024] = {};
           vm::f772c(field.c_str(), length, out, static_cast<int>(sizeof out));
           c.out_text(out);
         }},
        {"strchC", [](Call& c) {
           const std::string field = c.text();
           const int length = std::clamp(c.integer(), 0, static_cast<int>(field.size()));
           char out[1024] = {};
           vm::strchC(field.c_str(), length, out, static_cast<int>(sizeof out));
           c.out_text(out);
         }},
        {"cee2f77", [](Call& c) {
           const std::string text = c.text();
           const int width = c.integer();
           if (width < 0 || width > 1024) throw std::runtime_error("WIDTH is 0 to 1024");
           std::string field(static_cast<std::size_t>(width), ' ');
           vm::cee2f77(text, vm::FStr(field, width));
           c.out_text(field);
         }},
        {"VM_StrDup", [](Call& c) { c.out_text(vm::VM_StrDup(c.text())); }},

        // Byte order, on an array of values: [VALUES].
        {"SWI2BN", swapped<std::int16_t, vm::SWI2BN>},
        {"SWI4NL", swapped<int, vm::SWI4NL>},
        {"SWI4LN", swapped<int, vm::SWI4LN>},
        // SWR4NL [VALUES]: the floats' bit patterns as integers, swapped.
        {"SWR4NL", [](Call& c) {
           const std::vector<double> in = c.array();
           std::vector<float> v(in.begin(), in.end());
           vm::SWR4NL(v.data(), static_cast<int>(v.size()));
           std::vector<std::int64_t> bits;
           for (const float f : v) {
             std::uint32_t b = 0;
             std::memcpy(&b, &f, 4);
             bits.push_back(b);
           }
           c.out_array(bits);
         }},

        // Bit maps: bitcreC: MAP; bitsetC MAP NUMBER VALUE; bitnxtC MAP
        // START: NEXT; bitclsC MAP.
        {"bitcreC", [](Call& c) { c.out(vm::bitcreC()); }},
        {"bitsetC", [](Call& c) {
           const int map = c.integer(), number = c.integer();
           vm::bitsetC(map, number, c.integer());
         }},
        {"bitnxtC", [](Call& c) {
           const int map = c.integer();
           c.out(vm::bitnxtC(map, c.integer()));
         }},
        {"bitclsC", [](Call& c) { vm::bitclsC(c.integer()); }},
    });
    // clang-format on
    return names;
  }();
  return table_of;
}

}  // namespace vokdev::conv_script
