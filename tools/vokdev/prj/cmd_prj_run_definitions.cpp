// "vokdev prj run": projection files, the definition parser, the call table
// and its NUL-terminated entries, side installation, the parameter prompts,
// comparing and describing projections, and dataset units.
#include <array>
#include <cstring>
#include <string>
#include <vector>

#include "prj_script.hpp"
#include "projectsys/prjcall.hpp"
#include "projectsys/prjcmn.hpp"
#include "projectsys/prjdef.hpp"
#include "vmbase/zepentry.hpp"

namespace vokdev::prj_script {
namespace {

using gkscript::Call;
using gkscript::Table;

// A text that fits a field of `width` characters.
std::string text_of(Call& c, std::size_t width, const char* what) {
  // The text is already read from the script when its length is checked, and an over-long one
  // throws instead of being cut. With a width of 3, "abc" passes and "abcd" throws. `what` only
  // names the field in the message.
  std::string t = c.text();
  if (t.size() > width) throw std::runtime_error(std::string(what) + " is longer than " + std::to_string(width));
  return t;
}

// NAME "DATASET" KIND: STATUS
template <auto F>
gkscript::Routine named() {
  return [](Call& c) {
    // Arguments are read into locals one statement at a time because C++ leaves the evaluation
    // order of function arguments unspecified. Two reads inside the call to F could take the kind
    // before the name. The other wrappers here keep the same rule.
    const std::string name = c.text();
    const int kind = c.integer();
    // The status starts at 0, so a routine that never assigns it shows up in the output as 0.
    int st = 0;
    F(vm::CFStr(name), kind, st);
    c.out(st);
  };
}
// NAME "DATASET1" KIND1 "DATASET2" KIND2: STATUS
template <auto F>
gkscript::Routine two_named() {
  return [](Call& c) {
    const std::string a = c.text();
    const int ka = c.integer();
    const std::string b = c.text();
    const int kb = c.integer();
    int st = 0;
    // Both names and both kinds are held in locals by now, so the call itself reads nothing from
    // the script and the pairs cannot be swapped.
    F(vm::CFStr(a), ka, vm::CFStr(b), kb, st);
    c.out(st);
  };
}
// The NUL-terminated entries: NAME "DATASET" KIND: RESULT
template <auto F>
gkscript::Routine named_c() {
  return [](Call& c) {
    const std::string name = c.text();
    // One read inside the call is harmless: the name was taken a statement earlier, and the kind
    // is the only read left, so argument order has nothing to disturb. `name` is a local so that
    // the pointer from c_str() stays valid until F returns.
    c.out(F(name.c_str(), c.integer()));
  };
}
// One prompt on a slot: NAME FIRST-READ SLOT MODE UNIT: SLOT STATUS
template <auto F>
gkscript::Routine slot_prompt() {
  return [](Call& c) {
    const int first = c.integer();
    double slot = c.num();
    // Declarators in one declaration are initialised from left to right, each completed before the
    // next, so mode is read before unit. Swapping the two names would swap the script's arguments.
    const int mode = c.integer(), unit = c.integer();
    int st = 0;
    // The slot is passed as a variable and printed afterwards, so the script sees the value as the
    // prompt left it, whatever the status says.
    F(first, slot, mode, unit, st);
    c.out(slot);
    c.out(st);
  };
}
// In-place angle conversions: NAME VALUE: VALUE
template <auto F>
gkscript::Routine in_place() {
  return [](Call& c) {
    double v = c.num();
    F(v);
    c.out(v);
  };
}

// Prints the unit values in the order that units_of documents, with the status last. Scripts read
// these by position, so a new value in the middle would shift everything after it.
void show_units(Call& c, int iunit, double runit, int izunit, double rzunit, const std::string& czunit, int st) {
  c.out(iunit);
  c.out(runit);
  c.out(izunit);
  c.out(rzunit);
  c.out_text(trimmed(czunit));
  c.out(st);
}

// UNIRD and PRJUNT: "DATASET" KIND: IUNIT RUNIT IZUNIT RZUNIT "CZUNIT" STATUS
template <auto F>
gkscript::Routine units_of() {
  return [](Call& c) {
    const std::string name = c.text();
    const int kind = c.integer();
    int iunit = 0, izunit = 0, st = 0;
    double runit = 0, rzunit = 0;
    // The buffer is created with the same length that is passed to FStr below. The two must stay
    // equal, since FStr is told the length separately from the string's own size.
    std::string czunit = field(prj::kCzunitLen);
    F(vm::CFStr(name), kind, iunit, runit, izunit, rzunit, vm::FStr(czunit, prj::kCzunitLen), st);
    show_units(c, iunit, runit, izunit, rzunit, czunit, st);
  };
}

// CALLPRJGET and PRJGET: "DATASET" KIND: the nineteen values STATUS
template <auto F>
gkscript::Routine reader() {
  return [](Call& c) {
    const std::string name = c.text();
    const int kind = c.integer();
    prj::ProjectionDefinition d;
    int st = 0;
    F(vm::CFStr(name), kind, d, st);
    // The definition is printed before the status and without testing it, so a failed read still
    // yields the full set of values and the status keeps its position in the output.
    show_definition(c, d);
    c.out(st);
  };
}
// CALLPRJCRE and PRJCRE: "DATASET" KIND and the nineteen values: STATUS
template <auto F>
gkscript::Routine writer() {
  return [](Call& c) {
    const std::string name = c.text();
    const int kind = c.integer();
    // take_definition stops at Gener and does not read Idat. The next line must therefore follow
    // directly, to take the nineteenth value from the script before the routine is called.
    prj::ProjectionDefinition d = take_definition(c, true);
    d.Idat = c.integer();
    int st = 0;
    F(vm::CFStr(name), kind, d, st);
    c.out(st);
  };
}

}  // namespace

// Reads eighteen of the nineteen values, or seventeen when with_format is false, and the order of
// the statements is the script's argument order. Idat is left to the caller because its place
// differs: PRJCRE has it straight after Gener, PRJPRS and PRJINI put another argument in between,
// and PRJST1 takes none.
prj::ProjectionDefinition take_definition(Call& c, bool with_format) {
  prj::ProjectionDefinition d;
  d.flip = c.integer();
  d.Xshift = c.num();
  d.Yshift = c.num();
  d.Quadrant = c.integer();
  d.Sys = c.integer();
  d.Zone = c.integer();
  d.Iunit = c.integer();
  d.Runit = c.num();
  d.Izunit = c.integer();
  d.Rzunit = c.num();
  d.Czunit = text_of(c, prj::kCzunitLen, "Czunit");
  d.Sphere = c.integer();
  // Pparm counts as one of the nineteen values but holds fifteen numbers.
  d.Pparm = fixed<15>(c);
  // Without the format nothing may be consumed here: the next argument is then Ideni, and reading
  // a text would shift the rest by one.
  if (with_format) d.Format = text_of(c, prj::kFormatLen, "Format");
  d.Ideni = c.integer();
  d.Densif = c.num();
  d.Igener = c.integer();
  d.Gener = c.num();
  return d;
}

// Prints in the order in which take_definition reads, but with Format and Idat in every case. The
// two functions have to be changed together if a field is added or moved.
void show_definition(Call& c, const prj::ProjectionDefinition& d) {
  c.out(d.flip);
  c.out(d.Xshift);
  c.out(d.Yshift);
  c.out(d.Quadrant);
  c.out(d.Sys);
  c.out(d.Zone);
  c.out(d.Iunit);
  c.out(d.Runit);
  c.out(d.Izunit);
  c.out(d.Rzunit);
  c.out_text(trimmed(d.Czunit));
  c.out(d.Sphere);
  c.out_array(d.Pparm);
  c.out_text(trimmed(d.Format));
  c.out(d.Ideni);
  c.out(d.Densif);
  c.out(d.Igener);
  c.out(d.Gener);
  c.out(d.Idat);
}

// The table is a function-local static: it is built once, on the first call, and the returned
// reference stays valid for later callers. Each entry maps a script name to a routine that reads
// its own arguments and prints its own results.
const Table& definition_routines() {
  // clang-format off
  static const Table table{
      // ---- projection files
      {"PRJGET", reader<prj::PRJGET>()},
      {"PRJCRE", writer<prj::PRJCRE>()},
      // ---- the parser: PRJPRS and the values flip .. Gener, MODE IDAT
      {"PRJPRS", [](Call& c) {
         prj::ProjectionDefinition d = take_definition(c, true);
         // The mode stands between Gener and Idat here, unlike in PRJCRE, so these two reads
         // cannot be merged with those of writer.
         const int mode = c.integer();
         d.Idat = c.integer();
         int st = 0;
         prj::PRJPRS(d, mode, st);
         // Printing after the call shows any change the parser made to the definition, not just
         // the values the script supplied.
         show_definition(c, d);
         c.out(st);
       }},
      // PRJKWD CODE "TEXT" KIND: "TEXT" STATUS (the text's length is the field's)
      {"PRJKWD", [](Call& c) {
         const int code = c.integer();
         std::string text = c.text();
         const int kind = c.integer();
         // The text doubles as the output field, so its length limits the answer: "ABC" gives a
         // field of 3 characters. An empty text would leave a field of length 0, so it is replaced
         // by one of 16.
         if (text.empty()) text = field(16);
         int st = 0;
         prj::PRJKWD(code, vm::FStr(text, static_cast<int>(text.size())), kind, st);
         c.out_text(trimmed(text));
         c.out(st);
       }},
      {"PRJUCK", [](Call& c) {
         const int sys = c.integer(), iunit = c.integer(), third = c.integer();
         int st = 0;
         prj::PRJUCK(sys, iunit, third, st);
         c.out(st);
       }},
      {"DBLEQL", [](Call& c) {
         const double x = c.num(), y = c.num();
         c.out(prj::DBLEQL(x, y) ? 1 : 0);
       }},
      {"PRJSCD", [](Call& c) { prj::PRJSCD(c.integer()); }},
      {"PRJGCD", [](Call& c) {
         int side = 0;
         prj::PRJGCD(side);
         c.out(side);
       }},
      // ---- the call table and its entries
      {"PRJREG", [](Call& c) {
         int st = 0;
         prj::PRJREG(st);
         c.out(st);
       }},
      {"prjregC", [](Call& c) { c.out(prj::prjregC()); }},
      {"CALLPRJGET", reader<prj::CALLPRJGET>()},
      {"CALLPRJCRE", writer<prj::CALLPRJCRE>()},
      // prjgetC "DATASET" KIND: RESULT and the nineteen values
      {"prjgetC", [](Call& c) {
         const std::string name = c.text();
         const int kind = c.integer();
         prj::ProjectionDefinition d;
         // Each buffer has one character more than its field, for the terminating NUL, and starts
         // zeroed, so a call that writes nothing yields an empty text.
         std::array<char, prj::kCzunitLen + 1> czunit{};
         std::array<char, prj::kFormatLen + 1> format{};
         const int r = prj::prjgetC(name.c_str(), kind, &d.flip, &d.Xshift, &d.Yshift, &d.Quadrant, &d.Sys, &d.Zone,
                                    &d.Iunit, &d.Runit, &d.Izunit, &d.Rzunit, czunit.data(), &d.Sphere, d.Pparm.data(),
                                    format.data(), &d.Ideni, &d.Densif, &d.Igener, &d.Gener, &d.Idat);
         // strnlen stops at the end of the array, so a buffer without a NUL is not read past its
         // end.
         d.Czunit = std::string(czunit.data(), strnlen(czunit.data(), czunit.size()));
         d.Format = std::string(format.data(), strnlen(format.data(), format.size()));
         // The result comes first here, ahead of the values, whereas PRJGET and CALLPRJGET print
         // their status last.
         c.out(r);
         show_definition(c, d);
       }},
      // prjcreC "DATASET" KIND and the nineteen values: RESULT
      {"prjcreC", [](Call& c) {
         const std::string name = c.text();
         const int kind = c.integer();
         prj::ProjectionDefinition d = take_definition(c, true);
         // Idat is read before the call, which keeps script reads out of the long argument list
         // below. The pointers passed there refer to members of `d`, which outlives the call.
         d.Idat = c.integer();
         c.out(prj::prjcreC(name.c_str(), kind, d.flip, d.Xshift, d.Yshift, d.Quadrant, d.Sys, d.Zone, d.Iunit, d.Runit,
                            d.Izunit, d.Rzunit, d.Czunit.c_str(), d.Sphere, d.Pparm.data(), d.Format.c_str(), d.Ideni,
                            d.Densif, d.Igener, d.Gener, d.Idat));
       }},
      {"prjsetC", [](Call& c) { prj::prjsetC(c.integer()); }},
      {"prjscmC", [](Call& c) {
         const int side = c.integer(), mode = c.integer(), itype = c.integer();
         const std::string name = c.text();
         c.out(prj::prjscmC(side, mode, itype, name.c_str()));
       }},
      {"prjnamC", [](Call& c) {
         std::array<char, prj::kNamfilLen + 1> buffer{};
         prj::prjnamC(buffer.data(), c.integer());
         c.out_text(trimmed(std::string(buffer.data(), strnlen(buffer.data(), buffer.size()))));
       }},
      {"prjcm1C", named_c<prj::prjcm1C>()},
      {"prjcp1C", named_c<prj::prjcp1C>()},
      {"prjin1C", [](Call& c) { c.out(prj::prjin1C()); }},
      {"prjcmpC", [](Call& c) {
         // Three of the four arguments are read beforehand and only the last kind is read inside
         // the call, so the order of the script's arguments is kept.
         const std::string a = c.text();
         const int ka = c.integer();
         const std::string b = c.text();
         c.out(prj::prjcmpC(a.c_str(), ka, b.c_str(), c.integer()));
       }},
      {"prjexiC", named_c<prj::prjexiC>()},
      {"prjcheckC", named_c<prj::prjcheckC>()},
      // ---- sides: PRJINI and the values flip .. Gener without Format, SIDE IDAT
      {"PRJINI", [](Call& c) {
         // The false skips Format, so Ideni is expected right after the fifteen parameters. A
         // script line written for PRJPRS does not fit here.
         prj::ProjectionDefinition d = take_definition(c, false);
         const int side = c.integer();
         d.Idat = c.integer();
         int st = 0;
         prj::PRJINI(d, side, st);
         c.out(st);
       }},
      {"PRJSAV", [](Call& c) {
         prj::SavedSide record{};
         prj::PRJSAV(c.integer(), record);
         c.out_array(record);
       }},
      // PRJRST SIDE [RECORD of 150 words]
      {"PRJRST", [](Call& c) {
         const int side = c.integer();
         const std::vector<std::int32_t> words = c.ints();
         // The count must match exactly, since std::copy below writes as many words as it is given
         // into an array of fixed size. The check follows the size of SavedSide while the message
         // spells out 150, so a change of the record's size has to be made in both.
         if (words.size() != prj::SavedSide{}.size()) throw std::runtime_error("a record of 150 words was expected");
         prj::SavedSide record{};
         std::copy(words.begin(), words.end(), record.begin());
         prj::PRJRST(side, record);
       }},
      // PRJST1 DIRECTION and the values Xshift .. Gener: STATUS
      {"PRJST1", [](Call& c) {
         // The direction takes the place of flip, the first value read, which lets the common
         // reader serve here too. Idat is not read and keeps the value a new definition has.
         const prj::ProjectionDefinition d = take_definition(c, true);
         int st = 0;
         prj::PRJST1(d.flip, d, st);
         c.out(st);
       }},
      {"PRJGDR", [](Call& c) {
         int v = 0;
         prj::PRJGDR(v);
         c.out(v);
       }},
      // ---- parameter prompts
      // PRJPRM SYS [PPARM] ZONE MODE UNIT: SYS [PPARM] STATUS
      {"PRJPRM", [](Call& c) {
         // sys and the parameters are variables because they are printed again after the prompt;
         // zone, mode and unit are input only.
         int sys = c.integer();
         std::array<double, 15> p = fixed<15>(c);
         const int zone = c.integer(), mode = c.integer(), unit = c.integer();
         int st = 0;
         prj::PRJPRM(sys, p, zone, mode, unit, st);
         c.out(sys);
         c.out_array(p);
         c.out(st);
       }},
      {"DMSRAD", in_place<prj::DMSRAD>()},
      {"RADDMS", in_place<prj::RADDMS>()},
      // PRMDMS FIRST-READ SYS SLOT MODE UNIT: SLOT STATUS
      {"PRMDMS", [](Call& c) {
         // The extra sys between the first-read flag and the slot is why this entry does not use
         // slot_prompt.
         const int first = c.integer(), sys = c.integer();
         double slot = c.num();
         const int mode = c.integer(), unit = c.integer();
         int st = 0;
         prj::PRMDMS(first, sys, slot, mode, unit, st);
         c.out(slot);
         c.out(st);
       }},
      {"PRMDBL", slot_prompt<prj::PRMDBL>()},
      {"PRMSCL", slot_prompt<prj::PRMSCL>()},
      {"PRMOPT", [](Call& c) {
         const std::string text = c.text();
         const int mode = c.integer(), unit = c.integer();
         int st = 0;
         prj::PRMOPT(vm::CFStr(text), mode, unit, st);
         c.out(st);
       }},
      {"DMSTXT", [](Call& c) {
         const int sys = c.integer();
         const double v = c.num();
         // The field's length is repeated in the FStr on the next line, and both numbers must
         // change together.
         std::string text = field(32);
         prj::DMSTXT(sys, v, vm::FStr(text, 32));
         c.out_text(trimmed(text));
       }},
      // ZEPPRM "PROMPT": the macro language's prompt, which labels the prompts.
      {"ZEPPRM", [](Call& c) { vm::ZEPPRM(vm::CFStr(c.text())); }},
      // ---- comparing, checking and describing
      {"PRJCMP", two_named<prj::PRJCMP>()},
      {"PRJCM1", named<prj::PRJCM1>()},
      {"PRJCP1", named<prj::PRJCP1>()},
      {"PRJIN1", [](Call&) { prj::PRJIN1(); }},
      {"PRJEXI", named<prj::PRJEXI>()},
      {"PRJCHECK", named<prj::PRJCHECK>()},
      {"PRJUNT", units_of<prj::PRJUNT>()},
      // PRJSHOW "KEYWORD": "ANSWER" STATUS
      {"PRJSHOW", [](Call& c) {
         const std::string keyword = c.text();
         std::string answer = field(128);
         int st = 0;
         // The answer field is the first argument of the routine and the keyword the second,
         // although the script gives only the keyword.
         prj::PRJSHOW(vm::FStr(answer, 128), vm::CFStr(keyword), st);
         c.out_text(trimmed(answer));
         c.out(st);
       }},
      {"PRJDMP", [](Call&) { prj::PRJDMP(); }},
      // ---- dataset units
      {"UNIRD", units_of<prj::UNIRD>()},
      {"UNIZFC", [](Call& c) {
         const int iunit = c.integer();
         const double runit = c.num();
         const int izunit = c.integer();
         const double rzunit = c.num();
         // The factor is a float while the units around it are doubles, so the printed factor has
         // single precision only.
         float factor = 0;
         prj::UNIZFC(iunit, runit, izunit, rzunit, factor);
         c.out(factor);
       }},
      // UNIPRJ "DATASET" KIND FACTOR: FACTOR STATUS
      {"UNIPRJ", [](Call& c) {
         const std::string name = c.text();
         const int kind = c.integer();
         // The factor is read with real() into a float and serves as both input and output: the
         // same variable goes to the routine and is then printed, whatever the status.
         float factor = c.real();
         int st = 0;
         prj::UNIPRJ(vm::CFStr(name), kind, factor, st);
         c.out(factor);
         c.out(st);
       }},
      {"UNICHK", [](Call& c) {
         const std::string name = c.text();
         const int kind = c.integer();
         prj::UNICHK(vm::CFStr(name), kind, c.real());
       }},
      // UNISET "DATASET" KIND IUNIT RUNIT IZUNIT RZUNIT "CZUNIT": STATUS
      {"UNISET", [](Call& c) {
         const std::string name = c.text();
         const int kind = c.integer(), iunit = c.integer();
         const double runit = c.num();
         const int izunit = c.integer();
         const double rzunit = c.num();
         // The width is checked before the routine is called, so an over-long unit text ends the
         // command with an exception and no status is printed.
         const std::string czunit = text_of(c, prj::kCzunitLen, "CZUNIT");
         int st = 0;
         prj::UNISET(vm::CFStr(name), kind, iunit, runit, izunit, rzunit, vm::CFStr(czunit), st);
         c.out(st);
       }},
      // UNICPY "SOURCE" KIND "TARGET" KIND FACTOR: FACTOR STATUS
      {"UNICPY", [](Call& c) {
         const std::string a = c.text();
         const int ka = c.integer();
         const std::string b = c.text();
         const int kb = c.integer();
         // The factor comes after both dataset and kind pairs in the script, so it must be read
         // last, even though it is printed first.
         float factor = c.real();
         int st = 0;
         prj::UNICPY(vm::CFStr(a), ka, vm::CFStr(b), kb, factor, st);
         c.out(factor);
         c.out(st);
       }},
      {"UNICMP", two_named<prj::UNICMP>()},
  };
  // clang-format on
  return table;
}

}  // namespace vokdev::prj_script
