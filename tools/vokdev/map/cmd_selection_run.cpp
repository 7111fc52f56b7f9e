// "vokdev sel run SCRIPT": the selection-state and lookup-table routines by
// their names, one a line, their inputs in order as in "gk run" (numbers,
// "texts"); outputs and results are printed after the name, texts without
// their trailing blanks.
#include <cstdio>
#include <string>
#include <vector>

#include "gk_script.hpp"
#include "vmbase/ftext.hpp"
#include "voklib/lookup_tables.hpp"
#include "voklib/selection_queries.hpp"
#include "voklib/selection_state.hpp"

namespace vokdev::selection_script {
namespace {

using gkscript::Call;
using gkscript::Table;

// Width of the blank-filled fields that GETTBL and SEATBL write their texts into. The string and
// the vm::FStr laid over it both take their length from here, so a change keeps the two in step.
constexpr int kTextWidth = 256;

// Returns a copy that owns its characters, so it stays valid after the field it came from is gone.
std::string trimmed(const std::string& field) { return std::string(vm::CFStr(field).trimmed()); }

// The table is built on the first call and stays for the whole process, so run() can pass its
// address on. In each entry the order of the c.text(), c.integer() and c.num() calls is the order
// of the script's arguments, and the order of the c.out calls is the order of the printed results.
// Entries with several inputs read them into locals first, because C++ does not fix the order in
// which the arguments of one call are evaluated.
const Table& routines() {
  // clang-format off
  static const Table table{
      {"VALSEL", [](Call& c) { c.out(vok::VALSEL(c.integer())); }},
      {"VALSEL2", [](Call& c) {
         int value = 0;
         // The routine writes straight into these 128 blanks, so the length given to vm::FStr must
         // not exceed the string's size.
         std::string text(128, ' ');
         vok::VALSEL2(c.integer(), value, vm::FStr(text.data(), 128));
         c.out(value);
         c.out_text(trimmed(text));
       }},
      {"SELOPT", [](Call& c) { c.out(vok::SELOPT(c.integer())); }},
      // SELSEK COVER CLASS SUBCLASS CONTEXT: COUNT LARGEST FOUND
      {"SELSEK", [](Call& c) {
         const std::string cover = c.text();
         const int cls = c.integer();
         const std::string sub = c.text();
         const int context = c.integer();
         int count = 0, largest = 0, found = 0;
         vok::SELSEK(vm::CFStr(cover), cls, vm::CFStr(sub), context, count, largest, found);
         c.out(count);
         c.out(largest);
         c.out(found);
       }},
      {"SELDSC", [](Call& c) {
         const std::string cover = c.text();
         const int cls = c.integer();
         const std::string sub = c.text();
         int count = 0, largest = 0, found = 0;
         vok::SELDSC(vm::CFStr(cover), cls, vm::CFStr(sub), count, largest, found);
         c.out(count);
         c.out(largest);
         c.out(found);
       }},
      {"SELGIB", [](Call& c) {
         // The declarators of one declaration are evaluated from left to right, so the script
         // gives name, dir and user in that order.
         const std::string name = c.text(), dir = c.text(), user = c.text();
         int bitmap = 0;
         vok::SELGIB(vm::CFStr(name), vm::CFStr(dir), vm::CFStr(user), bitmap);
         c.out(bitmap);
       }},
      // OPNTBL TABLE ITEM1 ITEM2: CHAN STATUS
      {"OPNTBL", [](Call& c) {
         const std::string table_name = c.text(), item1 = c.text(), item2 = c.text();
         int chan = 0, st = 0;
         vok::OPNTBL(chan, vm::CFStr(table_name), vm::CFStr(item1), vm::CFStr(item2), st);
         // The channel is printed whatever the status is, so the script's output always has both
         // values.
         c.out(chan);
         c.out(st);
       }},
      // GETTBL CHAN REC: VALUE1 TEXT1 VALUE2 TEXT2 STATUS
      {"GETTBL", [](Call& c) {
         const int chan = c.integer(), rec = c.integer();
         double v1 = 0, v2 = 0;
         std::string t1(kTextWidth, ' '), t2(kTextWidth, ' ');
         int st = 0;
         vok::GETTBL(chan, rec, v1, vm::FStr(t1.data(), kTextWidth), v2, vm::FStr(t2.data(), kTextWidth), st);
         c.out(v1);
         c.out_text(trimmed(t1));
         c.out(v2);
         c.out_text(trimmed(t2));
         c.out(st);
       }},
      // SEATBL CHAN KEYVALUE KEYTEXT: VALUE TEXT REC STATUS
      {"SEATBL", [](Call& c) {
         // Key value and key text are both read on each call, so a script line must give both even
         // when the search needs just one of them.
         const int chan = c.integer();
         const double key = c.num();
         const std::string keytext = c.text();
         double value = 0;
         std::string text(kTextWidth, ' ');
         int rec = 0, st = 0;
         vok::SEATBL(chan, key, vm::CFStr(keytext), value, vm::FStr(text.data(), kTextWidth), rec, st);
         c.out(value);
         c.out_text(trimmed(text));
         c.out(rec);
         c.out(st);
       }},
      {"CLSTBL", [](Call& c) { vok::CLSTBL(c.integer()); }},
      {"MERTBL", [](Call& c) {
         const int chan = c.integer();
         // Only one read is left inside the call; with both there, channel and second number could
         // be taken in either order.
         c.out(vok::MERTBL(chan, c.integer()));
       }},
      {"valselC", [](Call& c) { c.out(vok::valselC(c.integer())); }},
      {"valsel2C", [](Call& c) {
         int value = 0;
         // Room for 128 characters and the closing zero. Starting from zeros makes the text an
         // empty string when the routine writes nothing.
         char text[129] = {};
         vok::valsel2C(c.integer(), &value, text);
         c.out(value);
         c.out_text(text);
       }},
      {"selsetC", [](Call& c) { c.out(vok::selsetC(c.integer())); }},
      // selsekC COVER CLASS SUBCLASS CONTEXT: FOUND COUNT LARGEST
      {"selsekC", [](Call& c) {
         const std::string cover = c.text();
         const int cls = c.integer();
         const std::string sub = c.text();
         const int context = c.integer();
         int count = 0, largest = 0;
         // Here the found flag is the return value and is printed first, while the SELSEK entry
         // prints it last. The call has finished before count and largest are printed, so they
         // hold its results.
         c.out(vok::selsekC(cover.c_str(), cls, sub.c_str(), context, &count, &largest));
         c.out(count);
         c.out(largest);
       }},
      {"seldscC", [](Call& c) {
         const std::string cover = c.text();
         const int cls = c.integer();
         const std::string sub = c.text();
         int count = 0, largest = 0;
         c.out(vok::seldscC(cover.c_str(), cls, sub.c_str(), &count, &largest));
         c.out(count);
         c.out(largest);
       }},
  };
  // clang-format on
  return table;
}

}  // namespace

int run(const std::string& path) {
  // The state is set up once, before the first line. Nothing here resets it between lines, so a
  // line can build on what earlier ones left in it.
  vok::SELINI();
  return gkscript::run_file(path, "sel run", {&routines()});
}

}  // namespace vokdev::selection_script
